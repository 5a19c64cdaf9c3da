// The report content walk over trees built in memory, deeper than the reader keeps: it stops at its
// bound with one cut step and never recurses; the value beside a concept name follows the element
// order both viewers show; a DateTime splits into date and time.
#include "CDicomTag.h"
#include "SRContentTree.h"

#include <gtest/gtest.h>

namespace
{
CDicomTag* Item()
{
    return new CDicomTag(0xFFFE, 0xE000);
}

CDicomTag* Sequence(unsigned short group, unsigned short element, CDicomTag* item)
{
    auto* sequence = new CDicomTag(group, element);
    sequence->InsertTag(item);
    return sequence;
}
} // namespace

TEST(SRContentTree, TheWalkStopsAtItsDepthWithOneCutStepAndKeepsSiblingOrder)
{
    CDicomTag root(0x0040, 0xA730);
    CDicomTag* parent = &root;
    for (int level = 0; level < 1000; ++level)
    {
        CDicomTag* item = Item();
        parent->InsertTag(item);
        auto* children = new CDicomTag(0x0040, 0xA730);
        item->InsertTag(children);
        parent = children;
    }
    std::vector<SRContentStep> steps;
    WalkSRContent(root.GetSQTag(0ul), [&](const SRContentStep& s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), size_t(kMaxSRContentDepth) + 2);
    for (int d = 0; d <= kMaxSRContentDepth; ++d)
    {
        EXPECT_NE(steps[d].item, nullptr);
        EXPECT_EQ(steps[d].depth, d);
    }
    EXPECT_EQ(steps.back().item, nullptr);
    EXPECT_EQ(steps.back().depth, kMaxSRContentDepth + 1);

    // Siblings come in sequence order, each before its own children.
    CDicomTag top(0x0040, 0xA730);
    CDicomTag* a = Item();
    CDicomTag* a1 = Item();
    a->InsertTag(Sequence(0x0040, 0xA730, a1));
    CDicomTag* b = Item();
    auto* content = new CDicomTag(0x0040, 0xA730);
    content->InsertTag(a);
    content->InsertTag(b);
    top.InsertTag(Item());
    top.GetSQTag(0ul)->InsertTag(content);
    steps.clear();
    WalkSRContent(top.GetSQTag(0ul), [&](const SRContentStep& s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1].item, a);
    EXPECT_EQ(steps[2].item, a1);
    EXPECT_EQ(steps[2].depth, 2);
    EXPECT_EQ(steps[3].item, b);
    WalkSRContent(nullptr, [&](const SRContentStep&) { ADD_FAILURE(); });
}

TEST(SRContentTree, TheValueFollowsTheElementOrderAndResolvesItsParts)
{
    // A code wins over a text value in the same item; a measurement's unit is its code value before
    // its meaning; a reference without class keeps its instance.
    CDicomTag coded(0xFFFE, 0xE000);
    CDicomTag* code = Item();
    code->InsertTag(new CDicomTag(0x0008, 0x0104, "Lung"));
    coded.InsertTag(new CDicomTag(0x0040, 0xA160, "text"));
    coded.InsertTag(Sequence(0x0040, 0xA168, code));
    SRContentValue v = GetSRContentValue(coded, 0);
    EXPECT_EQ(v.kind, SRValueKind::Code);
    EXPECT_EQ(v.first, code->GetSQTag(0x0008, 0x0104));
    EXPECT_EQ(GetSRContentValue(coded, 1).first, nullptr);

    CDicomTag measured(0xFFFE, 0xE000);
    CDicomTag* value = Item();
    value->InsertTag(new CDicomTag(0x0040, 0xA30A, "12.5"));
    CDicomTag* unit = Item();
    unit->InsertTag(new CDicomTag(0x0008, 0x0104, "millimeter"));
    unit->InsertTag(new CDicomTag(0x0008, 0x0100, "mm"));
    value->InsertTag(Sequence(0x0040, 0x08EA, unit));
    measured.InsertTag(Sequence(0x0040, 0xA300, value));
    v = GetSRContentValue(measured, 0);
    EXPECT_EQ(v.kind, SRValueKind::Measurement);
    EXPECT_EQ(v.first, value->GetSQTag(0x0040, 0xA30A));
    EXPECT_EQ(v.second, unit->GetSQTag(0x0008, 0x0100));

    CDicomTag referenced(0xFFFE, 0xE000);
    CDicomTag* reference = Item();
    reference->InsertTag(new CDicomTag(0x0008, 0x1155, "1.2.3"));
    referenced.InsertTag(Sequence(0x0008, 0x1199, reference));
    v = GetSRContentValue(referenced, 0);
    EXPECT_EQ(v.kind, SRValueKind::Reference);
    EXPECT_EQ(v.first, nullptr);
    EXPECT_EQ(v.second, reference->GetSQTag(0x0008, 0x1155));

    CDicomTag graphic(0xFFFE, 0xE000);
    graphic.InsertTag(new CDicomTag(0x0070, 0x0023, "POINT"));
    v = GetSRContentValue(graphic, 0);
    EXPECT_EQ(v.kind, SRValueKind::Graphic);
    EXPECT_EQ(v.first, graphic.GetSQTag(0x0070, 0x0023));
    EXPECT_EQ(v.second, nullptr);
    EXPECT_EQ(GetSRContentValue(CDicomTag(0xFFFE, 0xE000), 0).kind, SRValueKind::None);
}

TEST(SRContentTree, ADateTimeShowsItsDateAndTimeJoinedWhenBothAreThere)
{
    const auto date = [](const CStringA& d) { return "D" + d; };
    const auto time = [](const CStringA& t) { return "T" + t; };
    const struct
    {
        const char* value;
        const char* shown;
    } cases[] = {
        {"20200105103000", "D20200105, T103000"},
        {"20200105", "D20200105"},
        {"2020", "D2020"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSRDateTime(c.value, date, time), CStringA(c.shown)) << c.value;
}
