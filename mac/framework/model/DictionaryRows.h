// The built-in dictionary's entries as the dictionary browser lists them: every entry, or the run of
// one group, in table order; the groups to choose from; and the search of a text in descriptions.
#pragma once

#include "CDicomDictionary.h"

#include <string_view>
#include <vector>

class DictionaryRows
{
  public:
    explicit DictionaryRows(const CDicomDictionary& dictionary) : m_dictionary(dictionary) {}

    // A negative group lists every entry. The run of the group is found once per setting: the table
    // keeps each group's entries together.
    void setGroup(long group);
    long group() const { return m_group; }

    unsigned long count() const;
    // The entry at a row of the list; null outside it.
    const CDicomDictionary::CDictionaryData* entry(unsigned long row) const;

    // Each group once, in table order (the first entry of every run).
    std::vector<unsigned short> groups() const;

    // The first row after (forward) or before start whose description holds the text, compared
    // without regard to case; -1 when none. start may be -1 (nothing selected): forward then begins at
    // row 0, backward finds nothing.
    long find(std::string_view text, long start, bool forward) const;

  private:
    void Locate() const;

    const CDicomDictionary& m_dictionary;
    long m_group = -1;
    // The group's run, found lazily.
    mutable bool m_located = false;
    mutable unsigned long m_first = 0, m_count = 0;
};
