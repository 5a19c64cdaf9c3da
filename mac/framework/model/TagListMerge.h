// Two element lists side by side: one row per element number, the element of each list (null on the
// side that lacks it) and whether the two are equal. The lists may hold empty slots and need not be in
// order: copies of both are sorted by (group, element) as unsigned numbers before they are walked, so
// each element of either list appears in exactly one row, in ascending number. The comparison list, the
// sequence comparison and the HTML report all pair elements this way.
#pragma once

#include <vector>

class CDicomFile;
class CDicomTag;
class CTagArray;

enum class TagMergeResult
{
    Differ = 0,     // in both lists, not equal
    Equal = 1,      // in both lists, equal
    SecondOnly = 2, // only in the second list
    FirstOnly = 3,  // only in the first list
};

struct TagMergeRow
{
    CDicomTag* first = nullptr;  // borrowed from the first list
    CDicomTag* second = nullptr; // borrowed from the second list
    TagMergeResult result = TagMergeResult::Differ;
};

// The files own the lists (they measure pixel data held as frames); either may be null, and the elements
// are then compared by their values and children alone.
std::vector<TagMergeRow> MergeTagLists(const std::vector<CDicomTag*>& first, CDicomFile* firstFile,
                                       const std::vector<CDicomTag*>& second, CDicomFile* secondFile);

// The top-level elements of two data sets, either of which may be null (its side is then empty); two
// DICOM files compare pixel data held as frames by their frames.
std::vector<TagMergeRow> MergeDataSets(CTagArray* first, CTagArray* second);

// The children of two sequence items, either of which may be null.
std::vector<TagMergeRow> MergeItems(const CDicomTag* first, const CDicomTag* second);
