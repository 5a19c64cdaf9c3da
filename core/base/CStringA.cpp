#include "CStringA.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
const char kEmpty[1] = {0};

char* AllocCopy(const char* text, size_t length)
{
    char* p = static_cast<char*>(malloc(length + 1));
    if (p)
    {
        if (length) memcpy(p, text, length);
        p[length] = 0;
    }
    return p;
}

bool IsTrimSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

char* UpperCopy(const char* s)
{
    char* p = AllocCopy(s, strlen(s));
    if (p)
        for (char* q = p; *q; ++q)
            *q = static_cast<char>(toupper(static_cast<signed char>(*q)));
    return p;
}
} // namespace

CStringA::CStringA() : m_pszData(AllocCopy(kEmpty, 0)) {}

CStringA::CStringA(const CStringA& other) : m_pszData(AllocCopy(other.m_pszData, strlen(other.m_pszData))) {}

CStringA::CStringA(CStringA&& other) noexcept : m_pszData(other.m_pszData)
{
    other.m_pszData = AllocCopy(kEmpty, 0);
}

CStringA::CStringA(const char* text) : m_pszData(AllocCopy(text ? text : kEmpty, text ? strlen(text) : 0)) {}

CStringA::CStringA(const char* text, unsigned long maxCount) : m_pszData(nullptr)
{
    size_t n = text ? strnlen(text, maxCount) : 0;
    m_pszData = AllocCopy(text ? text : kEmpty, n);
}

CStringA::CStringA(char c, int count) : m_pszData(nullptr)
{
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    m_pszData = static_cast<char*>(malloc(n + 1));
    if (m_pszData)
    {
        memset(m_pszData, c, n);
        m_pszData[n] = 0;
        if (c == 0) m_pszData[0] = 0;
    }
}

CStringA::~CStringA()
{
    free(m_pszData);
}

int CStringA::GetLength() const
{
    return m_pszData ? static_cast<int>(strlen(m_pszData)) : 0;
}
bool CStringA::IsEmpty() const
{
    return !m_pszData || m_pszData[0] == 0;
}

void CStringA::Empty()
{
    char* p = AllocCopy(kEmpty, 0);
    if (p)
    {
        free(m_pszData);
        m_pszData = p;
    }
}

void CStringA::Assign(const char* text, size_t length)
{
    char* p = AllocCopy(text, length);
    if (p)
    {
        free(m_pszData);
        m_pszData = p;
    }
}

void CStringA::Append(const char* text, size_t length)
{
    if (length == 0) return;
    size_t old = strlen(m_pszData);
    char* p = static_cast<char*>(realloc(m_pszData, old + length + 1));
    if (!p) return;
    memmove(p + old, text, length);
    p[old + length] = 0;
    m_pszData = p;
}

char CStringA::GetAt(int i) const
{
    return (i >= 0 && i < GetLength()) ? m_pszData[i] : 0;
}

void CStringA::SetAt(int i, char c)
{
    if (i >= 0 && i < GetLength()) m_pszData[i] = c;
}

CStringA& CStringA::operator=(const CStringA& other)
{
    if (this != &other) Assign(other.m_pszData, strlen(other.m_pszData));
    return *this;
}

CStringA& CStringA::operator=(CStringA&& other) noexcept
{
    if (this != &other)
    {
        char* p = m_pszData;
        m_pszData = other.m_pszData;
        other.m_pszData = p;
    }
    return *this;
}

CStringA& CStringA::operator=(char c)
{
    Assign(&c, c ? 1 : 0);
    return *this;
}

CStringA& CStringA::operator=(const char* text)
{
    if (!text)
        Assign(kEmpty, 0);
    else if (text != m_pszData)
        Assign(text, strlen(text));
    return *this;
}

CStringA CStringA::operator+(const CStringA& s) const
{
    return *this + s.m_pszData;
}
CStringA CStringA::operator+(char c) const
{
    CStringA r(*this);
    r += c;
    return r;
}
CStringA CStringA::operator+(const char* s) const
{
    CStringA r(*this);
    r += s;
    return r;
}
CStringA operator+(const char* a, const CStringA& b)
{
    CStringA r(a);
    r += b;
    return r;
}

CStringA& CStringA::operator+=(const CStringA& s)
{
    if (&s == this)
    {
        CStringA copy(s);
        Append(copy.m_pszData, strlen(copy.m_pszData));
    }
    else
        Append(s.m_pszData, strlen(s.m_pszData));
    return *this;
}
CStringA& CStringA::operator+=(char c)
{
    if (c) Append(&c, 1);
    return *this;
}
CStringA& CStringA::operator+=(const char* s)
{
    if (s)
    {
        if (s >= m_pszData && s <= m_pszData + strlen(m_pszData))
        {
            CStringA copy(s);
            Append(copy.m_pszData, strlen(copy.m_pszData));
        }
        else
            Append(s, strlen(s));
    }
    return *this;
}

int CStringA::Compare(const char* s) const
{
    int r = strcmp(m_pszData, s ? s : kEmpty);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CStringA::CompareNoCase(const char* s) const
{
    // Both sides upper-cased character by character, compared as strcmp does: no copies.
    const char* a = m_pszData ? m_pszData : kEmpty;
    const char* b = s ? s : kEmpty;
    for (;; ++a, ++b)
    {
        const auto x = static_cast<unsigned char>(static_cast<char>(toupper(static_cast<signed char>(*a))));
        const auto y = static_cast<unsigned char>(static_cast<char>(toupper(static_cast<signed char>(*b))));
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

int CStringA::Collate(const char* s) const
{
    return strcoll(m_pszData, s ? s : kEmpty);
}

int CStringA::CollateNoCase(const char* s) const
{
    char* a = UpperCopy(m_pszData);
    char* b = UpperCopy(s ? s : kEmpty);
    int r = (a && b) ? strcoll(a, b) : strcoll(m_pszData, s ? s : kEmpty);
    free(a);
    free(b);
    return r;
}

CStringA& CStringA::MakeUpper()
{
    for (char* p = m_pszData; *p; ++p)
        *p = static_cast<char>(toupper(static_cast<signed char>(*p)));
    return *this;
}

CStringA& CStringA::MakeLower()
{
    for (char* p = m_pszData; *p; ++p)
        *p = static_cast<char>(tolower(static_cast<signed char>(*p)));
    return *this;
}

CStringA& CStringA::MakeReverse()
{
    size_t n = strlen(m_pszData);
    for (size_t i = 0; i < n / 2; ++i)
    {
        char t = m_pszData[i];
        m_pszData[i] = m_pszData[n - 1 - i];
        m_pszData[n - 1 - i] = t;
    }
    return *this;
}

CStringA CStringA::Mid(int pos) const
{
    int len = GetLength();
    if (pos < 0) pos = 0;
    if (pos >= len) return CStringA();
    return CStringA(m_pszData + pos);
}

CStringA CStringA::Mid(int pos, int count) const
{
    int len = GetLength();
    if (pos < 0) pos = 0;
    if (pos >= len) return CStringA();
    if (count >= 0 && count < len) return CStringA(m_pszData + pos, static_cast<unsigned long>(count));
    return CStringA(m_pszData + pos);
}

CStringA CStringA::Left(int count) const
{
    int len = GetLength();
    if (count < 0 || count >= len) return *this;
    return CStringA(m_pszData, static_cast<unsigned long>(count));
}

CStringA CStringA::Right(int count) const
{
    int len = GetLength();
    if (count == len) return *this;
    if (count > len || count < 0) return CStringA();
    return CStringA(m_pszData + len - count);
}

int CStringA::Find(char c, int start) const
{
    int len = GetLength();
    if (start < 0) start = 0;
    for (int i = start; i < len; ++i)
        if (m_pszData[i] == c) return i;
    return -1;
}

int CStringA::Find(const char* s, int start) const
{
    if (!s) return -1;
    int len = GetLength();
    int sl = static_cast<int>(strlen(s));
    if (start < 0) start = 0;
    if (sl > len || start > len - sl) return -1;
    if (sl == 0) return len;
    const char* p = strstr(m_pszData + start, s);
    return p ? static_cast<int>(p - m_pszData) : -1;
}

int CStringA::ReverseFind(char c) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pszData[i] == c) return i;
    return -1;
}

int CStringA::FindOneOf(const char* set) const
{
    if (!set || !*set) return -1;
    size_t i = strcspn(m_pszData, set);
    return m_pszData[i] ? static_cast<int>(i) : -1;
}

int CStringA::Replace(char oldChar, char newChar)
{
    for (char* p = m_pszData; *p; ++p)
    {
        if (*p == oldChar)
        {
            *p = newChar;
            if (newChar == 0) break;
        }
    }
    return 0;
}

int CStringA::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !newText || IsEmpty() || strcmp(oldText, newText) == 0) return 0;
    size_t ol = strlen(oldText);
    if (ol == 0) return 0;
    size_t nl = strlen(newText);
    size_t len = strlen(m_pszData);
    int count = 0;
    for (size_t i = 0; i + ol <= len;)
    {
        if (memcmp(m_pszData + i, oldText, ol) == 0)
        {
            ++count;
            i += ol;
        }
        else
            ++i;
    }
    if (count == 0) return 0;
    size_t outLen = len + count * nl - count * ol;
    char* out = static_cast<char*>(malloc(outLen + 1));
    if (!out) return 0;
    size_t o = 0;
    for (size_t i = 0; i < len;)
    {
        if (i + ol <= len && memcmp(m_pszData + i, oldText, ol) == 0)
        {
            memcpy(out + o, newText, nl);
            o += nl;
            i += ol;
        }
        else
            out[o++] = m_pszData[i++];
    }
    out[o] = 0;
    free(m_pszData);
    m_pszData = out;
    return count;
}

int CStringA::Remove(char c)
{
    int removed = 0;
    int len = GetLength();
    for (int i = 0; i < len; ++i)
    {
        if (m_pszData[i] == c)
        {
            memmove(m_pszData + i, m_pszData + i + 1, static_cast<size_t>(len - i));
            --len;
            ++removed;
            // The scan goes on at the next position, so of two adjacent
            // occurrences only the first goes in one call.
        }
    }
    return removed;
}

int CStringA::Insert(int i, char c)
{
    char s[2] = {c, 0};
    return Insert(i, s);
}

int CStringA::Insert(int i, const char* s)
{
    int len = GetLength();
    if (i < 0) i = 0;
    if (i > len) i = len;
    CStringA r = Left(i);
    r += s;
    r += m_pszData + i;
    *this = std::move(r);
    return GetLength();
}

int CStringA::Delete(int pos, int count)
{
    int len = GetLength();
    if (pos < 0 || count <= 0 || pos >= len) return len;
    if (pos + count > len) count = len - pos;
    memmove(m_pszData + pos, m_pszData + pos + count, static_cast<size_t>(len - pos - count + 1));
    return GetLength();
}

void CStringA::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CStringA::FormatV(const char* fmt, va_list args)
{
    if (!fmt) return;
    size_t size = 256;
    while (size <= (size_t(1) << 31))
    {
        char* buf = static_cast<char*>(calloc(size, 1));
        if (!buf) return;
        va_list copy;
        va_copy(copy, args);
        int n = vsnprintf(buf, size, fmt, copy);
        va_end(copy);
        if (n < 0)
        {
            free(buf);
            return;
        }
        if (static_cast<size_t>(n) < size)
        {
            Assign(buf, static_cast<size_t>(n));
            free(buf);
            return;
        }
        free(buf);
        size *= 2;
    }
}

CStringA& CStringA::Trim()
{
    return TrimRight().TrimLeft();
}

CStringA& CStringA::TrimLeft()
{
    char* p = m_pszData;
    while (*p && IsTrimSpace(*p))
        ++p;
    if (p != m_pszData) memmove(m_pszData, p, strlen(p) + 1);
    return *this;
}

CStringA& CStringA::TrimRight()
{
    size_t n = strlen(m_pszData);
    while (n > 0 && IsTrimSpace(m_pszData[n - 1]))
        m_pszData[--n] = 0;
    return *this;
}

CStringA& CStringA::TrimLeft(char c)
{
    char* p = m_pszData;
    while (*p && *p == c)
        ++p;
    if (p != m_pszData) memmove(m_pszData, p, strlen(p) + 1);
    return *this;
}

CStringA& CStringA::TrimRight(char c)
{
    size_t n = strlen(m_pszData);
    while (n > 0 && m_pszData[n - 1] == c)
        m_pszData[--n] = 0;
    return *this;
}

CStringA& CStringA::TrimLeft(const char* set)
{
    if (!set || !*set) return *this;
    size_t skip = strspn(m_pszData, set);
    // A text made only of bytes of the set is left unchanged.
    if (m_pszData[skip] == 0) return *this;
    if (skip) memmove(m_pszData, m_pszData + skip, strlen(m_pszData + skip) + 1);
    return *this;
}

CStringA& CStringA::TrimRight(const char* set)
{
    if (!set || !*set) return *this;
    size_t n = strlen(m_pszData);
    if (strspn(m_pszData, set) == n) return *this;
    while (n > 0 && strchr(set, m_pszData[n - 1]))
        m_pszData[--n] = 0;
    return *this;
}

bool operator==(const CStringA& a, const CStringA& b)
{
    return strcmp(a, b) == 0;
}
bool operator==(const CStringA& a, const char* b)
{
    return strcmp(a, b ? b : "") == 0;
}
bool operator==(const char* a, const CStringA& b)
{
    return strcmp(a ? a : "", b) == 0;
}
bool operator!=(const CStringA& a, const CStringA& b)
{
    return !(a == b);
}
bool operator!=(const CStringA& a, const char* b)
{
    return !(a == b);
}
bool operator!=(const char* a, const CStringA& b)
{
    return !(a == b);
}
bool operator<(const CStringA& a, const CStringA& b)
{
    return strcmp(a, b) < 0;
}
bool operator<(const CStringA& a, const char* b)
{
    return strcmp(a, b ? b : "") < 0;
}
bool operator>(const CStringA& a, const CStringA& b)
{
    return strcmp(a, b) > 0;
}
bool operator>(const CStringA& a, const char* b)
{
    return strcmp(a, b ? b : "") > 0;
}
bool operator<=(const CStringA& a, const CStringA& b)
{
    return strcmp(a, b) <= 0;
}
bool operator<=(const CStringA& a, const char* b)
{
    return strcmp(a, b ? b : "") <= 0;
}
bool operator>=(const CStringA& a, const CStringA& b)
{
    return strcmp(a, b) >= 0;
}
bool operator>=(const CStringA& a, const char* b)
{
    return strcmp(a, b ? b : "") >= 0;
}
