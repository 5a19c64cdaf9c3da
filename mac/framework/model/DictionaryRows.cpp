#include "DictionaryRows.h"

#include <cctype>
#include <string>

void DictionaryRows::setGroup(long group)
{
    m_group = group < 0 ? -1 : group;
    m_located = false;
}

void DictionaryRows::Locate() const
{
    if (m_located) return;
    const unsigned long total = m_dictionary.GetDictionaryDataCount();
    m_first = 0;
    m_count = 0;
    if (m_group < 0)
        m_count = total;
    else
    {
        unsigned long i = 0;
        while (i < total && m_dictionary.GetDictionaryData(i)->m_nGroup != m_group)
            ++i;
        m_first = i;
        while (i < total && m_dictionary.GetDictionaryData(i)->m_nGroup == m_group)
            ++i;
        m_count = i - m_first;
    }
    m_located = true;
}

unsigned long DictionaryRows::count() const
{
    Locate();
    return m_count;
}

const CDicomDictionary::CDictionaryData* DictionaryRows::entry(unsigned long row) const
{
    Locate();
    return row < m_count ? m_dictionary.GetDictionaryData(m_first + row) : nullptr;
}

std::vector<unsigned short> DictionaryRows::groups() const
{
    std::vector<unsigned short> out;
    const unsigned long total = m_dictionary.GetDictionaryDataCount();
    for (unsigned long i = 0; i < total; ++i)
    {
        const unsigned short g = m_dictionary.GetDictionaryData(i)->m_nGroup;
        if (out.empty() || out.back() != g) out.push_back(g);
    }
    return out;
}

namespace
{
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper((unsigned char)c));
    return out;
}
} // namespace

long DictionaryRows::find(std::string_view text, long start, bool forward) const
{
    const std::string needle = Upper(text);
    const long n = long(count());
    if (forward)
    {
        for (long r = start < -1 ? 0 : start + 1; r < n; ++r)
            if (Upper(entry((unsigned long)r)->m_szDescription).find(needle) != std::string::npos) return r;
    }
    else
    {
        for (long r = (start > n ? n : start) - 1; r >= 0; --r)
            if (Upper(entry((unsigned long)r)->m_szDescription).find(needle) != std::string::npos) return r;
    }
    return -1;
}
