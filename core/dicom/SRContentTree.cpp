/*
 * Works directly on the parsed tag tree: lookups return the pointers GetSQTag gave, and nothing
 * here frees them. A null tag passes through the sequence helpers as an empty or null result, so a
 * damaged report yields missing values. WalkSRContent hands each content item to the viewer's
 * callback, where GetSRContentValue can pick the value beside a concept name, and FormatSRDateTime
 * can shape a date and time.
 */
#include "SRContentTree.h"

#include "CDicomTag.h"

std::vector<const CDicomTag*> GetSRItems(const CDicomTag* sequence)
{
    std::vector<const CDicomTag*> items;
    if (!sequence) return items;
    for (unsigned long k = 0; k < sequence->GetSQTagCount(); ++k)
        if (const CDicomTag* child = sequence->GetSQTag(k); child && child->IsItem()) items.push_back(child);
    return items;
}

// The index counts children of both sorts: with a non-item followed by an item, index 0 gives null
// here, while GetSRItems puts that item at position 0.
const CDicomTag* GetSRItem(const CDicomTag* sequence, unsigned long i)
{
    if (!sequence) return nullptr;
    const CDicomTag* item = sequence->GetSQTag(i);
    return item && item->IsItem() ? item : nullptr;
}

namespace
{
const CDicomTag* Child(const CDicomTag* item, unsigned short group, unsigned short element)
{
    return item ? item->GetSQTag(group, element) : nullptr;
}
} // namespace

SRContentValue GetSRContentValue(const CDicomTag& item, unsigned long i)
{
    // Presence of the sequence settles the kind. With one code and i = 1 the result is Code with a
    // null first; the later elements are not tried.
    if (const CDicomTag* codes = item.GetSQTag(0x0040, 0xA168))
        return {SRValueKind::Code, Child(GetSRItem(codes, i), 0x0008, 0x0104)};
    if (const CDicomTag* measured = item.GetSQTag(0x0040, 0xA300))
    {
        const CDicomTag* value = GetSRItem(measured, i);
        const CDicomTag* number = Child(value, 0x0040, 0xA30A);
        // Without a number the unit is not looked up, so no unit is returned alone.
        const CDicomTag* unit = number ? GetSRItem(Child(value, 0x0040, 0x08EA), 0) : nullptr;
        const CDicomTag* unitText = Child(unit, 0x0008, 0x0100);
        if (!unitText) unitText = Child(unit, 0x0008, 0x0104);
        return {SRValueKind::Measurement, number, unitText};
    }
    if (const CDicomTag* references = item.GetSQTag(0x0008, 0x1199))
    {
        const CDicomTag* reference = GetSRItem(references, i);
        return {SRValueKind::Reference, Child(reference, 0x0008, 0x1150), Child(reference, 0x0008, 0x1155)};
    }
    static constexpr std::pair<unsigned short, SRValueKind> kSingle[] = {
        {0xA120, SRValueKind::DateTime},   {0xA121, SRValueKind::Date}, {0xA122, SRValueKind::Time},
        {0xA123, SRValueKind::PersonName}, {0xA124, SRValueKind::UID},  {0xA160, SRValueKind::Text},
    };
    for (const auto& [element, kind] : kSingle)
        if (const CDicomTag* value = item.GetSQTag(0x0040, element)) return {kind, value};
    const CDicomTag* rangeType = item.GetSQTag(0x0040, 0xA130);
    const CDicomTag* offsets = item.GetSQTag(0x0040, 0xA138);
    if (rangeType || offsets) return {SRValueKind::TemporalRange, rangeType, offsets};
    const CDicomTag* graphicData = item.GetSQTag(0x0070, 0x0022);
    const CDicomTag* graphicType = item.GetSQTag(0x0070, 0x0023);
    if (graphicData || graphicType) return {SRValueKind::Graphic, graphicType, graphicData};
    return {};
}

void WalkSRContent(const CDicomTag* item, const std::function<void(const SRContentStep&)>& visit)
{
    if (!item) return;
    std::vector<SRContentStep> stack{{item, 0}};
    while (!stack.empty())
    {
        const SRContentStep next = stack.back();
        stack.pop_back();
        visit(next);
        if (!next.item) continue;
        const std::vector<const CDicomTag*> children = GetSRItems(next.item->GetSQTag(0x0040, 0xA730));
        if (children.empty()) continue;
        // An item at depth 32 with five children pushes one null step of depth 33, which is popped
        // next and so follows its parent directly.
        if (next.depth + 1 > kMaxSRContentDepth)
        {
            stack.push_back({nullptr, next.depth + 1});
            continue;
        }
        // Pushed in reverse because the last one pushed is popped first: for A, B the stack gets
        // B, then A, and A's whole subtree is visited before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, next.depth + 1});
    }
}

CStringA FormatSRDateTime(const CStringA& value, const std::function<CStringA(const CStringA&)>& date,
                          const std::function<CStringA(const CStringA&)>& time)
{
    const CStringA d = value.Left(8);
    const CStringA t = value.GetLength() > 8 ? value.Mid(8) : CStringA();
    // A formatter is not called for an empty part; one that returns an empty string also drops the
    // comma.
    const CStringA shownDate = d.IsEmpty() ? d : date(d);
    const CStringA shownTime = t.IsEmpty() ? t : time(t);
    if (!shownDate.IsEmpty() && !shownTime.IsEmpty()) return shownDate + ", " + shownTime;
    return shownDate.IsEmpty() ? shownTime : shownDate;
}
