#include "TagListMerge.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CTagArray.h"

#include <algorithm>
#include <cstdint>

namespace
{
uint32_t Number(const CDicomTag* e)
{
    return (uint32_t(e->GetGroup()) << 16) | e->GetElement();
}

// The list without empty slots, in ascending element number; equal numbers keep their stored order.
std::vector<CDicomTag*> Sorted(const std::vector<CDicomTag*>& list)
{
    std::vector<CDicomTag*> sorted;
    sorted.reserve(list.size());
    for (CDicomTag* e : list)
        if (e) sorted.push_back(e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CDicomTag* a, const CDicomTag* b) { return Number(a) < Number(b); });
    return sorted;
}

bool Equal(CDicomFile* firstFile, CDicomTag* a, CDicomFile* secondFile, CDicomTag* b)
{
    if (firstFile && secondFile) return CDicomFile::IsEqualTags(firstFile, a, secondFile, b);
    return CDicomTag::IsEqualTags(a, b);
}
} // namespace

std::vector<TagMergeRow> MergeTagLists(const std::vector<CDicomTag*>& first, CDicomFile* firstFile,
                                       const std::vector<CDicomTag*>& second, CDicomFile* secondFile)
{
    const std::vector<CDicomTag*> a = Sorted(first), b = Sorted(second);
    std::vector<TagMergeRow> rows;
    rows.reserve(std::max(a.size(), b.size()));
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        if (i < a.size() && j < b.size() && Number(a[i]) == Number(b[j]))
        {
            const bool equal = Equal(firstFile, a[i], secondFile, b[j]);
            rows.push_back({a[i], b[j], equal ? TagMergeResult::Equal : TagMergeResult::Differ});
            ++i;
            ++j;
        }
        else if (j >= b.size() || (i < a.size() && Number(a[i]) < Number(b[j])))
            rows.push_back({a[i++], nullptr, TagMergeResult::FirstOnly});
        else
            rows.push_back({nullptr, b[j++], TagMergeResult::SecondOnly});
    }
    return rows;
}

std::vector<TagMergeRow> MergeDataSets(CTagArray* first, CTagArray* second)
{
    static const std::vector<CDicomTag*> none;
    return MergeTagLists(first ? *first : none, dynamic_cast<CDicomFile*>(first), second ? *second : none,
                         dynamic_cast<CDicomFile*>(second));
}

std::vector<TagMergeRow> MergeItems(const CDicomTag* first, const CDicomTag* second)
{
    static const std::vector<CDicomTag*> none;
    return MergeTagLists(first ? first->GetSQSubTag() : none, nullptr, second ? second->GetSQSubTag() : none,
                         nullptr);
}
