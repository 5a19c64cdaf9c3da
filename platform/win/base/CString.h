// The Windows viewer's UTF-16 text string, with the member names its code uses, over std::u16string.
#pragma once

#include "WinTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CStringA;

class CString
{
  public:
    CString() = default;
    CString(const char16_t* text);
    CString(const char16_t* text, int length);
    CString(std::u16string text) : m_str(std::move(text)) {}
    CString(std::u16string_view text) : m_str(text) {}
    CString(char16_t ch, int repeat = 1);
    // Narrow text converts through the system code page (Windows-1252).
    explicit CString(const char* text);
    explicit CString(const CStringA& text);

    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
    // The system code page form; units it lacks become '?'.
    std::string ToAnsi() const;

    const std::u16string& str() const { return m_str; }
    std::u16string& str() { return m_str; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    const char16_t* GetString() const { return m_str.c_str(); }
    operator const char16_t*() const { return m_str.c_str(); }
    operator std::u16string_view() const { return m_str; }

    char16_t GetAt(int i) const;
    char16_t operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char16_t ch);

    // A writable buffer of at least minLength units; ReleaseBuffer cuts the
    // text at its first NUL (or at newLength when that is not negative).
    char16_t* GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char16_t* text);
    CString& operator=(char16_t ch);
    CString& operator+=(const CString& s);
    CString& operator+=(const char16_t* s);
    CString& operator+=(char16_t ch);
    void Append(const CString& s) { *this += s; }
    void AppendChar(char16_t ch) { m_str.push_back(ch); }

    int Compare(const char16_t* s) const;
    int CompareNoCase(const char16_t* s) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* s, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const char16_t* set) const;

    int Replace(char16_t oldCh, char16_t newCh);
    int Replace(const char16_t* oldText, const char16_t* newText);
    int Remove(char16_t ch);
    int Insert(int index, char16_t ch);
    int Insert(int index, const char16_t* s);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char16_t ch);
    CString& TrimLeft(char16_t ch);
    CString& TrimRight(char16_t ch);
    CString& TrimLeft(const char16_t* set);
    CString& TrimRight(const char16_t* set);

    // printf formats in UTF-16: %s and %ls take UTF-16 text, %hs and %S narrow
    // text in the system code page, %c a UTF-16 unit; numbers as in C.
    void Format(const char16_t* format, ...);
    void FormatV(const char16_t* format, va_list args);
    void AppendFormat(const char16_t* format, ...);

    // Overwrites the characters before freeing them: used for passwords.
    void SecureEmpty();

  private:
    std::u16string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char16_t* b);
CString operator+(const char16_t* a, const CString& b);
CString operator+(const CString& a, char16_t b);
CString operator+(char16_t a, const CString& b);
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char16_t* b);
bool operator==(const char16_t* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char16_t* b);
bool operator!=(const char16_t* a, const CString& b);
bool operator<(const CString& a, const CString& b);
