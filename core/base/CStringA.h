// The core's narrow text string: uninterpreted bytes ending in one NUL.
#pragma once

#include <cstdarg>
#include <cstddef>

class CStringA
{
  public:
    CStringA();
    CStringA(const CStringA& other);
    CStringA(CStringA&& other) noexcept;
    CStringA(const char* text);
    CStringA(const char* text, unsigned long maxCount);
    CStringA(char c, int count);
    ~CStringA();

    int GetLength() const;
    bool IsEmpty() const;
    operator const char*() const { return m_pszData; }
    char* GetBuffer() { return m_pszData; }
    const char* GetString() const { return m_pszData; }
    void Empty();

    char GetAt(int i) const;
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char c);

    CStringA& operator=(const CStringA& other);
    CStringA& operator=(CStringA&& other) noexcept;
    CStringA& operator=(char c);
    CStringA& operator=(const char* text);

    CStringA operator+(const CStringA& s) const;
    CStringA operator+(char c) const;
    CStringA operator+(const char* s) const;
    friend CStringA operator+(const char* a, const CStringA& b);
    CStringA& operator+=(const CStringA& s);
    CStringA& operator+=(char c);
    CStringA& operator+=(const char* s);
    void AppendChar(char c) { *this += c; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const;
    int CollateNoCase(const char* s) const;

    CStringA& MakeUpper();
    CStringA& MakeLower();
    CStringA& MakeReverse();

    CStringA Mid(int pos) const;
    CStringA Mid(int pos, int count) const;
    CStringA Left(int count) const;
    CStringA Right(int count) const;

    int Find(char c, int start = 0) const;
    int Find(const char* s, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    int Replace(char oldChar, char newChar);
    int Replace(const char* oldText, const char* newText);
    int Remove(char c);
    int Insert(int i, char c);
    int Insert(int i, const char* s);
    int Delete(int pos, int count = 1);

    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);

    CStringA& Trim();
    CStringA& TrimLeft();
    CStringA& TrimRight();
    CStringA& TrimLeft(char c);
    CStringA& TrimRight(char c);
    CStringA& TrimLeft(const char* set);
    CStringA& TrimRight(const char* set);

  private:
    void Assign(const char* text, size_t length);
    void Append(const char* text, size_t length);

    char* m_pszData;
};

bool operator==(const CStringA& a, const CStringA& b);
bool operator==(const CStringA& a, const char* b);
bool operator==(const char* a, const CStringA& b);
bool operator!=(const CStringA& a, const CStringA& b);
bool operator!=(const CStringA& a, const char* b);
bool operator!=(const char* a, const CStringA& b);
bool operator<(const CStringA& a, const CStringA& b);
bool operator<(const CStringA& a, const char* b);
bool operator>(const CStringA& a, const CStringA& b);
bool operator>(const CStringA& a, const char* b);
bool operator<=(const CStringA& a, const CStringA& b);
bool operator<=(const CStringA& a, const char* b);
bool operator>=(const CStringA& a, const CStringA& b);
bool operator>=(const CStringA& a, const char* b);
