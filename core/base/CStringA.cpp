#include "CStringA.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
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

CStringA::CStringA() = default;

CStringA::CStringA(const CStringA& other)
{
    Assign(other.Data(), strlen(other.Data()));
}

CStringA::CStringA(CStringA&& other) noexcept : m_pszHeap(other.m_pszHeap)
{
    if (!m_pszHeap) memcpy(m_szInline, other.m_szInline, kInline);
    other.m_pszHeap = nullptr;
    other.m_szInline[0] = 0;
}

CStringA::CStringA(const char* text)
{
    if (text) Assign(text, strlen(text));
}

CStringA::CStringA(const char* text, unsigned long maxCount)
{
    if (text) Assign(text, strnlen(text, maxCount));
}

CStringA::CStringA(char c, int count)
{
    // A NUL fill is an empty string.
    const size_t n = count > 0 && c != 0 ? static_cast<size_t>(count) : 0;
    if (n < kInline)
    {
        memset(m_szInline, c, n);
        m_szInline[n] = 0;
    }
    else if (char* p = static_cast<char*>(malloc(n + 1)))
    {
        memset(p, c, n);
        p[n] = 0;
        m_pszHeap = p;
    }
}

CStringA::~CStringA()
{
    free(m_pszHeap);
}

int CStringA::GetLength() const
{
    return static_cast<int>(strlen(Data()));
}
bool CStringA::IsEmpty() const
{
    return Data()[0] == 0;
}

void CStringA::Empty()
{
    free(m_pszHeap);
    m_pszHeap = nullptr;
    m_szInline[0] = 0;
}

void CStringA::Assign(const char* text, size_t length)
{
    if (length < kInline)
    {
        // memmove: the text may be this string's own, inline or on the heap freed just after.
        memmove(m_szInline, text, length);
        m_szInline[length] = 0;
        free(m_pszHeap);
        m_pszHeap = nullptr;
        return;
    }
    char* p = static_cast<char*>(malloc(length + 1));
    if (!p) return;
    memcpy(p, text, length);
    p[length] = 0;
    free(m_pszHeap);
    m_pszHeap = p;
}

void CStringA::Append(const char* text, size_t length)
{
    if (length == 0) return;
    const size_t old = strlen(Data());
    if (!m_pszHeap && old + length < kInline)
    {
        memmove(m_szInline + old, text, length);
        m_szInline[old + length] = 0;
        return;
    }
    char* p;
    if (m_pszHeap)
    {
        p = static_cast<char*>(realloc(m_pszHeap, old + length + 1));
        if (!p) return;
    }
    else
    {
        p = static_cast<char*>(malloc(old + length + 1));
        if (!p) return;
        memcpy(p, m_szInline, old);
    }
    memmove(p + old, text, length);
    p[old + length] = 0;
    m_pszHeap = p;
}

void CStringA::Adopt(char* heap)
{
    free(m_pszHeap);
    m_pszHeap = heap;
}

char CStringA::GetAt(int i) const
{
    return (i >= 0 && i < GetLength()) ? Data()[i] : 0;
}

void CStringA::SetAt(int i, char c)
{
    if (i >= 0 && i < GetLength()) Data()[i] = c;
}

CStringA& CStringA::operator=(const CStringA& other)
{
    if (this != &other) Assign(other.Data(), strlen(other.Data()));
    return *this;
}

CStringA& CStringA::operator=(CStringA&& other) noexcept
{
    if (this != &other)
    {
        std::swap(m_pszHeap, other.m_pszHeap);
        std::swap(m_szInline, other.m_szInline);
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
    else if (text != Data())
        Assign(text, strlen(text));
    return *this;
}

CStringA CStringA::operator+(const CStringA& s) const
{
    return *this + s.Data();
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
        Append(copy.Data(), strlen(copy.Data()));
    }
    else
        Append(s.Data(), strlen(s.Data()));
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
        if (s >= Data() && s <= Data() + strlen(Data()))
        {
            CStringA copy(s);
            Append(copy.Data(), strlen(copy.Data()));
        }
        else
            Append(s, strlen(s));
    }
    return *this;
}

int CStringA::Compare(const char* s) const
{
    int r = strcmp(Data(), s ? s : kEmpty);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CStringA::CompareNoCase(const char* s) const
{
    // Both sides upper-cased character by character, compared as strcmp does: no copies.
    const char* a = Data();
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
    return strcoll(Data(), s ? s : kEmpty);
}

int CStringA::CollateNoCase(const char* s) const
{
    char* a = UpperCopy(Data());
    char* b = UpperCopy(s ? s : kEmpty);
    int r = (a && b) ? strcoll(a, b) : strcoll(Data(), s ? s : kEmpty);
    free(a);
    free(b);
    return r;
}

CStringA& CStringA::MakeUpper()
{
    for (char* p = Data(); *p; ++p)
        *p = static_cast<char>(toupper(static_cast<signed char>(*p)));
    return *this;
}

CStringA& CStringA::MakeLower()
{
    for (char* p = Data(); *p; ++p)
        *p = static_cast<char>(tolower(static_cast<signed char>(*p)));
    return *this;
}

CStringA& CStringA::MakeReverse()
{
    size_t n = strlen(Data());
    for (size_t i = 0; i < n / 2; ++i)
    {
        char t = Data()[i];
        Data()[i] = Data()[n - 1 - i];
        Data()[n - 1 - i] = t;
    }
    return *this;
}

CStringA CStringA::Mid(int pos) const
{
    int len = GetLength();
    if (pos < 0) pos = 0;
    if (pos >= len) return CStringA();
    return CStringA(Data() + pos);
}

CStringA CStringA::Mid(int pos, int count) const
{
    int len = GetLength();
    if (pos < 0) pos = 0;
    if (pos >= len) return CStringA();
    if (count >= 0 && count < len) return CStringA(Data() + pos, static_cast<unsigned long>(count));
    return CStringA(Data() + pos);
}

CStringA CStringA::Left(int count) const
{
    int len = GetLength();
    if (count < 0 || count >= len) return *this;
    return CStringA(Data(), static_cast<unsigned long>(count));
}

CStringA CStringA::Right(int count) const
{
    int len = GetLength();
    if (count == len) return *this;
    if (count > len || count < 0) return CStringA();
    return CStringA(Data() + len - count);
}

int CStringA::Find(char c, int start) const
{
    int len = GetLength();
    if (start < 0) start = 0;
    for (int i = start; i < len; ++i)
        if (Data()[i] == c) return i;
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
    const char* p = strstr(Data() + start, s);
    return p ? static_cast<int>(p - Data()) : -1;
}

int CStringA::ReverseFind(char c) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (Data()[i] == c) return i;
    return -1;
}

int CStringA::FindOneOf(const char* set) const
{
    if (!set || !*set) return -1;
    size_t i = strcspn(Data(), set);
    return Data()[i] ? static_cast<int>(i) : -1;
}

int CStringA::Replace(char oldChar, char newChar)
{
    for (char* p = Data(); *p; ++p)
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
    const std::string_view from(oldText);
    if (from.empty()) return 0;
    const std::string_view to(newText);
    const std::string_view text(Data());
    // Transcripts of long associations run to megabytes: the search skips to each candidate rather
    // than comparing at every position.
    int count = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, at + from.size()))
        ++count;
    if (count == 0) return 0;
    const size_t outLen = text.size() + count * to.size() - count * from.size();
    char* out = static_cast<char*>(malloc(outLen + 1));
    if (!out) return 0;
    size_t o = 0, i = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, i))
    {
        memcpy(out + o, text.data() + i, at - i);
        o += at - i;
        memcpy(out + o, to.data(), to.size());
        o += to.size();
        i = at + from.size();
    }
    memcpy(out + o, text.data() + i, text.size() - i);
    o += text.size() - i;
    out[o] = 0;
    Adopt(out);
    return count;
}

int CStringA::Remove(char c)
{
    int removed = 0;
    int len = GetLength();
    for (int i = 0; i < len; ++i)
    {
        if (Data()[i] == c)
        {
            memmove(Data() + i, Data() + i + 1, static_cast<size_t>(len - i));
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
    r += Data() + i;
    *this = std::move(r);
    return GetLength();
}

int CStringA::Delete(int pos, int count)
{
    int len = GetLength();
    if (pos < 0 || count <= 0 || pos >= len) return len;
    if (pos + count > len) count = len - pos;
    memmove(Data() + pos, Data() + pos + count, static_cast<size_t>(len - pos - count + 1));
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
    // Most texts fit a buffer on the stack; longer ones are formatted again into a heap buffer.
    char small[256];
    va_list first;
    va_copy(first, args);
    const int length = vsnprintf(small, sizeof small, fmt, first);
    va_end(first);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof small)
    {
        Assign(small, static_cast<size_t>(length));
        return;
    }
    size_t size = 512;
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
    char* p = Data();
    while (*p && IsTrimSpace(*p))
        ++p;
    if (p != Data()) memmove(Data(), p, strlen(p) + 1);
    return *this;
}

CStringA& CStringA::TrimRight()
{
    size_t n = strlen(Data());
    while (n > 0 && IsTrimSpace(Data()[n - 1]))
        Data()[--n] = 0;
    return *this;
}

CStringA& CStringA::TrimLeft(char c)
{
    char* p = Data();
    while (*p && *p == c)
        ++p;
    if (p != Data()) memmove(Data(), p, strlen(p) + 1);
    return *this;
}

CStringA& CStringA::TrimRight(char c)
{
    size_t n = strlen(Data());
    while (n > 0 && Data()[n - 1] == c)
        Data()[--n] = 0;
    return *this;
}

CStringA& CStringA::TrimLeft(const char* set)
{
    if (!set || !*set) return *this;
    size_t skip = strspn(Data(), set);
    // A text made only of bytes of the set is left unchanged.
    if (Data()[skip] == 0) return *this;
    if (skip) memmove(Data(), Data() + skip, strlen(Data() + skip) + 1);
    return *this;
}

CStringA& CStringA::TrimRight(const char* set)
{
    if (!set || !*set) return *this;
    size_t n = strlen(Data());
    if (strspn(Data(), set) == n) return *this;
    while (n > 0 && strchr(set, Data()[n - 1]))
        Data()[--n] = 0;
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
