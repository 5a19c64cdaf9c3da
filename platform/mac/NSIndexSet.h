// A set of row numbers in ascending order, as tables report and take their selections.
#pragma once

#include "MacTypes.h"

#include <climits>
#include <initializer_list>
#include <set>

constexpr NSUInteger NSNotFound = NSUInteger(LONG_MAX);

class NSIndexSet
{
  public:
    NSIndexSet() = default;
    NSIndexSet(std::initializer_list<NSUInteger> indexes) : m_indexes(indexes) {}
    static NSIndexSet indexSetWithIndex(NSUInteger index) { return NSIndexSet{index}; }
    // The indexes from first to first + count - 1.
    static NSIndexSet indexSetWithIndexesInRange(NSUInteger first, NSUInteger count)
    {
        NSIndexSet set;
        for (NSUInteger i = 0; i < count; ++i)
            set.m_indexes.insert(first + i);
        return set;
    }

    NSUInteger count() const { return NSUInteger(m_indexes.size()); }
    bool containsIndex(NSUInteger index) const { return m_indexes.count(index) != 0; }
    // NSNotFound when the set is empty.
    NSUInteger firstIndex() const { return m_indexes.empty() ? NSNotFound : *m_indexes.begin(); }
    NSUInteger lastIndex() const { return m_indexes.empty() ? NSNotFound : *m_indexes.rbegin(); }

    void addIndex(NSUInteger index) { m_indexes.insert(index); }
    void removeIndex(NSUInteger index) { m_indexes.erase(index); }
    void removeAllIndexes() { m_indexes.clear(); }

    auto begin() const { return m_indexes.begin(); }
    auto end() const { return m_indexes.end(); }
    bool operator==(const NSIndexSet& other) const = default;

  private:
    std::set<NSUInteger> m_indexes;
};
