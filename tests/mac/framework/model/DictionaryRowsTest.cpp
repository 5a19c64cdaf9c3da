// The dictionary browser's rows over the built-in table (group runs, the group list, the case-blind
// search that neither wraps nor looks outside the listed group) and the rules of typing a new entry.
#include "CDicomDictionary.h"
#include "DictionaryEntryInput.h"
#include "DictionaryRows.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <set>
#include <string>

namespace
{
// Shows a search result as a tag, or "none" for the -1 of a failed search. Other rows must be
// below count(), because entry() gives null past the end and the result is used unchecked.
std::string Tag(const DictionaryRows& rows, long row)
{
    if (row < 0) return "none";
    const auto* e = rows.entry((unsigned long)row);
    char text[16];
    std::snprintf(text, sizeof text, "%04X,%04X", e->m_nGroup, e->m_nElement);
    return text;
}
} // namespace

TEST(DictionaryRowsTest, GroupsAreRunsOfTheTableAndListedOnceEach)
{
    DictionaryRows rows(g_clDicomDictionary);
    EXPECT_EQ(rows.count(), g_clDicomDictionary.GetDictionaryDataCount());
    const auto groups = rows.groups();
    ASSERT_GT(groups.size(), 60u);
    EXPECT_EQ(std::set<unsigned short>(groups.begin(), groups.end()).size(), groups.size());
    EXPECT_EQ(groups.front(), 0x0002);
    EXPECT_EQ(groups.back(), 0xFFFF);
    // Sums the rows of each group. If a group's entries lay in two separate places and only one
    // run were listed, the total would fall short of the table's count.
    unsigned long total = 0;
    for (unsigned short g : groups)
    {
        rows.setGroup(g);
        ASSERT_GT(rows.count(), 0u) << g;
        for (unsigned long r = 0; r < rows.count(); ++r)
            ASSERT_EQ(rows.entry(r)->m_nGroup, g);
        EXPECT_EQ(rows.entry(rows.count()), nullptr);
        total += rows.count();
    }
    // Every entry belongs to exactly one run.
    EXPECT_EQ(total, g_clDicomDictionary.GetDictionaryDataCount());
    // A group the table does not have gives an empty list rather than the whole table.
    rows.setGroup(0x0001);
    EXPECT_EQ(rows.count(), 0u);
    EXPECT_EQ(rows.entry(0), nullptr);
}

// The last argument of find is the direction, and the search begins beside the given row, not on
// it. So -1 with true starts at row 0, and 0 with false has nothing left to look at.
TEST(DictionaryRowsTest, SearchIsCaseBlindInOrderAndStaysInTheListedRows)
{
    DictionaryRows all(g_clDicomDictionary);
    const long first = all.find("patient", -1, true);
    EXPECT_EQ(Tag(all, first), "0008,1120");
    EXPECT_EQ(Tag(all, all.find("PATIENT", first, true)), "0010,0010");
    EXPECT_EQ(all.find("patient", -1, false), -1);
    EXPECT_EQ(all.find("patient", 0, false), -1);
    EXPECT_EQ(all.find("Group Length", long(all.count()) - 1, true), -1);
    EXPECT_EQ(all.find("no such words", -1, true), -1);

    DictionaryRows patient(g_clDicomDictionary);
    patient.setGroup(0x0010);
    const long name = patient.find("patient's name", -1, true);
    EXPECT_EQ(Tag(patient, name), "0010,0010");
    // Searching back from the row after the name finds the name itself.
    EXPECT_EQ(Tag(patient, patient.find("patient", name + 1, false)), "0010,0010");
    // This is the description of 0008,1120, which the search over all rows found first, so only
    // the group limit can hide it.
    EXPECT_EQ(patient.find("Referenced Patient Sequence", -1, true), -1);
}

TEST(DictionaryRowsTest, EntryFieldsKeepFourHexDigitsAndAcceptOnlyEntryVRs)
{
    using namespace DictionaryEntryInput;
    // Only the x is dropped; the 0 before it is a hex digit and stays, giving 010.
    EXPECT_EQ(KeepHexDigits("0x10"), "010");
    EXPECT_EQ(KeepHexDigits("1a2b3"), "1A2B");
    EXPECT_EQ(KeepHexDigits("ghij"), "");
    EXPECT_EQ(HexValue("1A2B"), 0x1A2B);
    // An empty field has the same value as a typed 0, so IsComplete has to look at the text, as
    // the cases with an empty group or element check.
    EXPECT_EQ(HexValue(""), 0);
    const struct
    {
        // One to four digits are enough for a tag field, while the VR must match exactly: lower
        // case, a third letter and OV are all refused.
        const char *group, *element, *vr;
        bool complete;
    } cases[] = {
        {"0010", "0010", "LO", true},  {"9", "10", "SQ", true},       {"0010", "0010", "OV", false},
        {"0010", "0010", "XX", false}, {"0010", "0010", "lo", false}, {"", "0010", "LO", false},
        {"0010", "", "LO", false},     {"0010", "0010", "", false},   {"0010", "0010", "LOX", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsComplete(c.group, c.element, c.vr), c.complete)
            << c.group << " " << c.element << " " << c.vr;
}
