// The stored form of the default corner-annotation lines and the built-in sets.
#include "AnnotationDetails.h"

#include <array>
#include <gtest/gtest.h>

TEST(AnnotationDetails, StoredFormIsPrefixDecimalGroupAndElementSuffix)
{
    EXPECT_EQ(FormatAnnotationDetail({u"", 0x0008, 0x0080, u""}), u"|8|128|");
    EXPECT_EQ(FormatAnnotationDetail({}), u"|0|0|");
    EXPECT_EQ(FormatAnnotationDetail({u"DFOV: ", 0x0018, 0x1100, u""}), u"DFOV: |24|4352|");
    EXPECT_EQ(FormatAnnotationDetail({u"TR: ", 0x0018, 0x0080, u" ms"}), u"TR: |24|128| ms");
}

TEST(AnnotationDetails, ReaderSplitsAtTheFirstThreeBars)
{
    struct Case
    {
        const char16_t* stored;
        bool usable;
        ANNOTATIONDETAIL expected;
    };
    const Case cases[] = {
        {u"kV: |24|96|", true, {u"kV: ", 0x0018, 0x0060, u""}},
        // A suffix keeps its own bars.
        {u"a|24|96| x|y", true, {u"a", 0x0018, 0x0060, u" x|y"}},
        // A literal line: no element, the suffix is the text.
        {u"|0|0|Study", true, {u"", 0, 0, u"Study"}},
        {u"p|0|0|", false, {}},
        {u"p||96|", false, {}},
        {u"p|24||", false, {}},
        {u"p|24|96", false, {}},
        {u"no bars", false, {}},
        // 16-bit numbers as a short keeps them.
        {u"|65535|-1|", true, {u"", 0xFFFF, 0xFFFF, u""}},
        {u"|x|y|", false, {}},
    };
    for (const Case& c : cases)
    {
        ANNOTATIONDETAIL item{u"old", 1, 2, u"old"};
        EXPECT_EQ(ParseAnnotationDetail(c.stored, item), c.usable) << CString(c.stored).ToUtf8();
        EXPECT_EQ(item, c.expected) << CString(c.stored).ToUtf8();
    }
}

TEST(AnnotationDetails, BuiltInLinesPerSection)
{
    std::array<ANNOTATIONDETAIL, kAnnotationDetailCount> items;
    items[12].strSuffix = u"left over";
    ApplyBuiltInAnnotationDetails(u"CTDetails", items);
    EXPECT_EQ(items[0], (ANNOTATIONDETAIL{u"", 0x0008, 0x0080, u""}));
    EXPECT_EQ(items[2], (ANNOTATIONDETAIL{u"", 0x0008, 0x0070, u""}));
    EXPECT_TRUE(items[3].IsEmpty());
    EXPECT_EQ(items[4], (ANNOTATIONDETAIL{u"kV: ", 0x0018, 0x0060, u""}));
    EXPECT_EQ(items[9], (ANNOTATIONDETAIL{u"DFOV: ", 0x0018, 0x1100, u" mm"}));
    for (int i = 10; i < kAnnotationDetailCount; ++i)
        EXPECT_TRUE(items[size_t(i)].IsEmpty()) << i;

    ApplyBuiltInAnnotationDetails(u"MRDetails", items);
    EXPECT_EQ(items[3], (ANNOTATIONDETAIL{u"", 0x0018, 0x1030, u""}));
    EXPECT_EQ(items[7], (ANNOTATIONDETAIL{u"Flip Angle: ", 0x0018, 0x1314, u"\u00B0"}));
    EXPECT_EQ(items[10], (ANNOTATIONDETAIL{u"DFOV: ", 0x0018, 0x1100, u" mm"}));

    ApplyBuiltInAnnotationDetails(u"MGDetails", items);
    EXPECT_EQ(items[3], (ANNOTATIONDETAIL{u"Breast: ", 0x0020, 0x0062, u""}));
    EXPECT_TRUE(items[6].IsEmpty());

    // Any other section, and a modality named in another case, get lines 1 to 3 only.
    for (const char16_t* section : {u"USDetails", u"ctDetails"})
    {
        ApplyBuiltInAnnotationDetails(section, items);
        EXPECT_EQ(items[1], (ANNOTATIONDETAIL{u"", 0x0008, 0x0090, u""}));
        for (int i = 3; i < kAnnotationDetailCount; ++i)
            EXPECT_TRUE(items[size_t(i)].IsEmpty()) << i;
    }
}

TEST(AnnotationDetails, PrefixRefusesTheSeparator)
{
    EXPECT_TRUE(IsValidAnnotationPrefix(u"DFOV: "));
    EXPECT_FALSE(IsValidAnnotationPrefix(u"a|b"));
    // What a prefix with a bar would have done to the stored line: every field shifted.
    ANNOTATIONDETAIL item;
    ParseAnnotationDetail(FormatAnnotationDetail({u"a|b", 0x0018, 0x0060, u""}), item);
    EXPECT_EQ(item, (ANNOTATIONDETAIL{u"a", 0, 24, u"96|"}));
}
