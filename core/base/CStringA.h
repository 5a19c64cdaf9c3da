// The core's narrow text string: uninterpreted bytes ending in one NUL. Short texts (VR codes, most
// values) live inside the object, so making, copying or emptying one allocates nothing.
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
    operator const char*() const { return Data(); }
    // Writable for the string's own length; the object's own bytes, never shared with another string.
    char* GetBuffer() { return Data(); }
    const char* GetString() const { return Data(); }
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
    static constexpr size_t kInline = 16;

    char* Data() { return m_pszHeap ? m_pszHeap : m_szInline; }
    const char* Data() const { return m_pszHeap ? m_pszHeap : m_szInline; }
    // Sets the text (which may lie inside this string); on a failed allocation the old text stays.
    void Assign(const char* text, size_t length);
    void Append(const char* text, size_t length);
    // Takes over a malloc'ed text.
    void Adopt(char* heap);

    // The text when it does not fit inline; null while it does.
    char* m_pszHeap = nullptr;
    char m_szInline[kInline] = {};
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
