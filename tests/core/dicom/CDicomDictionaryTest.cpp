/*
 * Checks the dictionary that maps a group and element to a VR and a name. The first tests read the
 * shared g_clDicomDictionary: single lookups, the order and form of its rows, repeating groups,
 * and a comparison with pydicom in both directions. The DictionaryFile tests work on a dictionary
 * of their own, which they extend from text files or with SetRecord and rebuild with
 * InitializeDictionary. One of them rebuilds it while other threads look elements up. The last
 * test looks at the process-wide objects.
 */
#include "CDicomDictionary.h"
#include "DicomLib.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using Entry = CDicomDictionary::CDictionaryData;

namespace
{
std::string VR(const CDicomDictionary& d, unsigned short g, unsigned short e)
{
    return std::string(d.GetVR(g, e));
}

std::string Name(const CDicomDictionary& d, unsigned short g, unsigned short e)
{
    return std::string(d.GetDescription(g, e));
}

// Gives one field more than there are tabs. getline reports nothing after a closing tab, so a
// pydicom entry without a name would yield three fields instead of four if the empty one were not
// added. An empty line gives no fields at all.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back(); // an empty last field
    return fields;
}
} // namespace

TEST(CDicomDictionary, BuiltInLookups)
{
    const CDicomDictionary& d = g_clDicomDictionary;
    EXPECT_EQ(VR(d, 0x0010, 0x0010), "PN");
    EXPECT_EQ(Name(d, 0x0010, 0x0010), "Patient's Name");
    EXPECT_EQ(VR(d, 0x0008, 0x0060), "CS");
    EXPECT_EQ(Name(d, 0x0028, 0x0010), "Rows");
    EXPECT_EQ(VR(d, 0x7FE0, 0x0010), "OW");
    EXPECT_EQ(VR(d, 0x0028, 0x0106), "US");
    // Element 0000 of a group is its length, always UL; the name is the same for the groups except
    // 0002 and 0000, which TableShape leaves out of its name check.
    EXPECT_EQ(VR(d, 0x0008, 0x0000), "UL");
    EXPECT_EQ(Name(d, 0x0008, 0x0000), "Group Length");
    EXPECT_EQ(Name(d, 0x0002, 0x0000), "File Meta Information Group Length");
    EXPECT_EQ(Name(d, 0x2671, 0x0010), "A.I. Provider");
    EXPECT_EQ(VR(d, 0x2671, 0x0010), "LO");
    EXPECT_EQ(VR(d, 0x2671, 0x0020), "UT");
    EXPECT_EQ(Name(d, 0x2671, 0x0030), "A.I. Absolute URL");
    EXPECT_EQ(VR(d, 0xFFFF, 0xFFFF), "OB");
    EXPECT_EQ(Name(d, 0xFFFF, 0xFFFF), "Unparsed Data");
    // Items and delimiters are not dictionary entries.
    EXPECT_EQ(VR(d, 0xFFFE, 0xE000), "");
    EXPECT_EQ(VR(d, 0xFFFE, 0xE0DD), "");
    // The retired (0028,0400) is found before the repeating (0028,04x0) that shares its key.
    EXPECT_EQ(Name(d, 0x0028, 0x0400), "Transform Label");
    EXPECT_EQ(VR(d, 0x0028, 0x0400), "LO");

    // Unknown elements give empty texts and add nothing.
    EXPECT_EQ(VR(d, 0x0009, 0x1001), "");
    EXPECT_EQ(Name(d, 0x0009, 0x1001), "");
    // Asked a second time, because an entry inserted by the first lookup would only show now.
    EXPECT_EQ(Name(d, 0x0009, 0x1001), "");
}

TEST(CDicomDictionary, TableShape)
{
    const CDicomDictionary& d = g_clDicomDictionary;
    const unsigned long count = d.GetDictionaryDataCount();
    ASSERT_GT(count, 4000u);
    // Valid indexes end at count - 1; from count on the result is null, so a loop may also stop on
    // null.
    EXPECT_EQ(d.GetDictionaryData(count), nullptr);
    EXPECT_EQ(d.GetDictionaryData(count + 100), nullptr);

    const Entry* first = d.GetDictionaryData(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_nGroup, 0x0002);
    EXPECT_EQ(first->m_nElement, 0x0000);
    EXPECT_STREQ(first->m_szDescription, "File Meta Information Group Length");
    EXPECT_STREQ(first->m_szVR1, "UL");
    const Entry* last = d.GetDictionaryData(count - 1);
    EXPECT_EQ(last->m_nGroup, 0xFFFF);
    EXPECT_EQ(last->m_nElement, 0xFFFF);
    EXPECT_STREQ(last->m_szVR1, "OB");
    EXPECT_STREQ(last->m_szVR2, "OW");

    // Each group stands in one run, elements ascending within it; groups ascend after 0002 and 0000.
    std::set<unsigned short> seen;
    // seen catches a group that returns after another group has begun, while runs keeps the groups
    // in table order for the checks after the loop.
    std::vector<unsigned short> runs;
    int withAlternatives = 0, duplicates = 0;
    for (unsigned long i = 0; i < count; ++i)
    {
        const Entry* e = d.GetDictionaryData(i);
        ASSERT_NE(e, nullptr);
        if (runs.empty() || runs.back() != e->m_nGroup)
        {
            EXPECT_TRUE(seen.insert(e->m_nGroup).second) << std::hex << "group " << e->m_nGroup << " split";
            runs.push_back(e->m_nGroup);
        }
        else
        {
            // This branch needs a non-empty runs, so i is at least 1 and the index i - 1 is valid.
            const Entry* previous = d.GetDictionaryData(i - 1);
            // Equal neighbours are allowed here because a retired and a repeating entry may share
            // one key. They are counted, and the exact number is checked after the loop.
            EXPECT_LE(previous->m_nElement, e->m_nElement) << std::hex << e->m_nGroup << "," << e->m_nElement;
            duplicates += previous->m_nElement == e->m_nElement;
        }
        EXPECT_NE(e->m_nGroup, 0xFFFE);
        // strnlen stops at the array size, so a description without a terminator fails the check
        // instead of being read past its end.
        EXPECT_LT(strnlen(e->m_szDescription, sizeof e->m_szDescription), sizeof e->m_szDescription);
        EXPECT_EQ(strlen(e->m_szVR1), 2u);
        // Each VR field holds two letters and a zero. The third byte must be zero for the unused
        // alternatives as well, so that they read as empty strings.
        EXPECT_TRUE(e->m_szVR1[2] == 0 && e->m_szVR2[2] == 0 && e->m_szVR3[2] == 0 && e->m_cPad == 0);
        withAlternatives += e->m_szVR2[0] != 0;
        if (e->m_nElement == 0 && e->m_nGroup != 0x0000 && e->m_nGroup != 0x0002)
        {
            EXPECT_STREQ(e->m_szDescription, "Group Length");
            EXPECT_STREQ(e->m_szVR1, "UL");
        }
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0], 0x0002);
    EXPECT_EQ(runs[1], 0x0000);
    // Starts at 3 so that the first pair compared is runs[2] and runs[3]. The two leading groups,
    // 0002 and then 0000, do not ascend and are checked by value above.
    for (size_t i = 3; i < runs.size(); ++i)
        EXPECT_LT(runs[i - 1], runs[i]);
    // Every group but FFFF has its group length entry.
    for (unsigned short group : runs)
    {
        if (group == 0xFFFF) continue;
        EXPECT_EQ(VR(d, group, 0x0000), "UL") << std::hex << group;
    }
    EXPECT_EQ(duplicates, 4); // (0028,0400) to (0028,0403)
    EXPECT_GE(withAlternatives, 30);

    // Scans the table rows directly instead of using the lookup, so a repeating group is not
    // mapped to its base: (6002,3000) has no row although GetVR answers for it. Where a key occurs
    // twice, the first row is returned.
    auto row = [&](unsigned short g, unsigned short e) -> const Entry*
    {
        for (unsigned long i = 0; i < count; ++i)
            if (d.GetDictionaryData(i)->m_nGroup == g && d.GetDictionaryData(i)->m_nElement == e)
                return d.GetDictionaryData(i);
        return nullptr;
    };
    // The VR alternatives stand in order of preference, and lookups return the first. Gray Lookup
    // Table Descriptor may be US, SS or OW, and GetVR would say US.
    const Entry* gray = row(0x0028, 0x1200);
    ASSERT_NE(gray, nullptr);
    EXPECT_STREQ(gray->m_szVR1, "US");
    EXPECT_STREQ(gray->m_szVR2, "SS");
    EXPECT_STREQ(gray->m_szVR3, "OW");
    const Entry* pixel = row(0x7FE0, 0x0010);
    ASSERT_NE(pixel, nullptr);
    EXPECT_STREQ(pixel->m_szVR1, "OW");
    EXPECT_STREQ(pixel->m_szVR2, "OB");
    EXPECT_STREQ(pixel->m_szVR3, "");
    const Entry* overlay = row(0x6000, 0x3000);
    ASSERT_NE(overlay, nullptr);
    EXPECT_STREQ(overlay->m_szDescription, "Overlay Data");
    EXPECT_EQ(row(0x6002, 0x3000), nullptr); // repeats are folded onto 6000
}

TEST(CDicomDictionary, RepeatingGroups)
{
    const CDicomDictionary& d = g_clDicomDictionary;
    EXPECT_EQ(Name(d, 0x5410, 0x0100), Name(d, 0x5400, 0x0100));
    EXPECT_EQ(VR(d, 0x5410, 0x0100), "SQ");
    EXPECT_EQ(VR(d, 0x5411, 0x0100), "");
    // The repeats are the sixteen even groups from 6000 to 601E; this list takes both ends and two
    // between them.
    for (unsigned short group : {0x6000, 0x6002, 0x6010, 0x601E})
    {
        EXPECT_EQ(Name(d, group, 0x3000), "Overlay Data") << std::hex << group;
        EXPECT_EQ(VR(d, group, 0x3000), "OW") << std::hex << group;
        EXPECT_EQ(VR(d, group, 0x0010), "US") << std::hex << group;
        EXPECT_EQ(Name(d, group, 0x0000), "Group Length") << std::hex << group;
    }
    // Odd groups are private, and 6020 and above are not overlay groups.
    for (unsigned short group : {0x6001, 0x6003, 0x601F, 0x6020, 0x6100, 0x60FF})
    {
        EXPECT_EQ(VR(d, group, 0x3000), "") << std::hex << group;
        EXPECT_EQ(Name(d, group, 0x0010), "") << std::hex << group;
    }
    EXPECT_EQ(Name(d, 0x5002, 0x3000), "Curve Data");
    // 501E is the last repeat of 5000, and its element 0005 is answered by the row (5000,0005).
    EXPECT_EQ(VR(d, 0x501E, 0x0005), "US");
    EXPECT_EQ(VR(d, 0x5001, 0x3000), "");
    EXPECT_EQ(Name(d, 0x7F02, 0x0010), "Variable Pixel Data");
    // 7F03 is private, not a repeat of 7F00: its (7F03,0010) is a Private Creator.
    EXPECT_EQ(VR(d, 0x7F03, 0x0010), "LO");
    EXPECT_EQ(Name(d, 0x7F03, 0x0010), "");
    EXPECT_EQ(Name(d, 0x7FE0, 0x0010), "Pixel Data");
    EXPECT_EQ(Name(d, 0x5400, 0x0100), "Waveform Sequence");

    // An even group up to 1E above a repeating base is mapped to that base, as 501C is to 5000.
    // Other groups come back unchanged: 6001 because it is odd, 6020 because it is past the range,
    // and 7FE0 because it lies far above 7F1E.
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x6002), 0x6000);
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x6001), 0x6001);
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x6020), 0x6020);
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x501C), 0x5000);
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x7F1E), 0x7F00);
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x7FE0), 0x7FE0);
    EXPECT_EQ(CDicomDictionary::GetBaseGroup(0x0010), 0x0010);
}

// The VR and name of every element of pydicom's dictionary (the standard's, PS3.6) agree with ours.
TEST(CDicomDictionary, AgreesWithPydicom)
{
    // Prints one line per entry with four tab-separated fields: T or R, the tag, the VR and the
    // name. T lines carry an eight-digit hex tag; R lines carry a mask with X for the repeating
    // digits, put in upper case so that the test below can look for XX.
    const char* script = "from pydicom._dicom_dict import DicomDictionary as D, RepeatersDictionary as R\n"
                         "for t, v in sorted(D.items()):\n"
                         "    print('T\\t%08X\\t%s\\t%s' % (t, v[0], v[2]))\n"
                         "for m, v in sorted(R.items()):\n"
                         "    print('R\\t%s\\t%s\\t%s' % (m.upper(), v[0], v[2]))\n";
    // A failed import makes Python exit with a nonzero code, so a machine without pydicom skips
    // the comparison instead of failing it.
    auto result = testsupport::Run({testsupport::kPython, "-c", script});
    if (result.exitCode != 0) GTEST_SKIP() << "pydicom is not available: " << result.err;

    const CDicomDictionary& d = g_clDicomDictionary;
    // A set keeps one copy of each triple, so the count for a repeating entry below is 1 or 0 even
    // if several elements of a group share a name and VR.
    std::set<std::tuple<unsigned short, std::string, std::string>> rows; // group, name, VR 1
    for (unsigned long i = 0; i < d.GetDictionaryDataCount(); ++i)
    {
        const Entry* e = d.GetDictionaryData(i);
        rows.emplace(e->m_nGroup, e->m_szDescription, e->m_szVR1);
    }

    std::stringstream lines(result.out);
    std::string line;
    int compared = 0, repeaters = 0;
    std::set<std::string> names;
    while (std::getline(lines, line))
    {
        auto f = SplitTabs(line);
        ASSERT_EQ(f.size(), 4u) << line;
        // Ours puts OW before OB: words are the safe implicit-VR reading of pixel and overlay data.
        std::string firstVR = f[2] == "OB or OW" ? "OW" : f[2].substr(0, f[2].find(' '));
        // Collected for both kinds of line and before items are skipped, because the check after
        // the loop needs the full list of names.
        names.insert(f[3]);
        if (f[0] == "T")
        {
            unsigned long tag = std::stoul(f[1], nullptr, 16);
            // The tag 7FE00010 splits into group 7FE0 and element 0010.
            auto g = static_cast<unsigned short>(tag >> 16), e = static_cast<unsigned short>(tag & 0xFFFF);
            if (g == 0xFFFE) continue;
            EXPECT_EQ(VR(d, g, e), firstVR) << f[1] << " " << f[3];
            EXPECT_EQ(Name(d, g, e), f[3]) << f[1];
            ++compared;
        }
        else
        {
            // A repeating entry has one row in the table, under its base group.
            std::string mask = f[1];
            // In 60XX3000 the X digits stand in the group, so the base becomes 6000. In 002804X0
            // they stand in the element; the group 0028 is taken as it is, and the element is not
            // parsed because it is no plain number.
            bool groupRepeats = mask.substr(2, 2) == "XX";
            auto base = static_cast<unsigned short>(
                std::stoul(groupRepeats ? mask.substr(0, 2) + "00" : mask.substr(0, 4), nullptr, 16));
            EXPECT_EQ(rows.count({base, f[3], firstVR}), 1u) << mask << " " << f[3];
            if (groupRepeats)
            {
                auto e = static_cast<unsigned short>(std::stoul(mask.substr(4), nullptr, 16));
                // Tries the first and last repeat after the base and the odd group next to it. For
                // 6000 these are 6002, 601E and 6001, and the odd one must find nothing.
                EXPECT_EQ(VR(d, base + 2, e), firstVR) << mask;
                EXPECT_EQ(Name(d, base + 0x1E, e), f[3]) << mask;
                EXPECT_EQ(Name(d, base + 1, e), "") << mask;
            }
            ++repeaters;
        }
    }
    // Without these minimums an empty or shortened script output would pass, since the loop would
    // have had little to compare.
    EXPECT_GT(compared, 4000);
    EXPECT_GT(repeaters, 50);

    // Every row of ours is an entry of pydicom's, a group length, or one of the four additions.
    const std::set<std::string> additions = {"Group Length", "A.I. Provider", "A.I. Relative URL",
                                             "A.I. Absolute URL", "Unparsed Data"};
    // The other direction needs names only: the VR and name of pydicom's entries were compared
    // above, and this finds rows of ours that it does not know.
    for (const auto& [group, name, vr] : rows)
        EXPECT_TRUE(names.count(name) || additions.count(name)) << name;
}

// Gives each test a temporary folder and a separate dictionary, so overrides never reach
// g_clDicomDictionary and the tests on the shared table do not depend on the order in which they
// run.
class DictionaryFile : public ::testing::Test
{
  protected:
    std::string Write(const std::string& content)
    {
        std::string path = m_dir.File("dictionary.txt");
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // string, so this reports a failed write and goes on.
        EXPECT_TRUE(testsupport::WriteWholeFile(path, content));
        return path;
    }

    testsupport::TempDir m_dir;
    CDicomDictionary m_dictionary;
};

TEST_F(DictionaryFile, OverridesAndAddsEntries)
{
    // The part after the 2000 x characters is a well-formed entry of its own. A reader that cut
    // the line at its buffer size and took the rest as a new line could add (0009,1010).
    const std::string longLine = "0009 1007 LO " + std::string(2000, 'x') + " 0009 1010 LO Tail\n";
    // Group and element are hex numbers without fixed width: 10 10 means (0010,0010), and 12345
    // ABCDE1005 is reduced to (2345,1005).
    std::string path = Write("0009 1001 LO Private   Creator  Code\n"
                             "10 10 LO Name Override\r\n"
                             "# a comment is skipped\n"
                             "zz 12 LO Not a number\n"
                             "0009 1002\n"
                             "0009 1003 SH\n"
                             "0009 1004 ABCD Long VR token\n"
                             "12345 ABCDE1005 LO Only the low 16 bits count\n"
                             "7fe1 1a lo lower case hex\n"
                             "6002 3000 OW Overlay Data Of Group 6002\n"
                             "0009 1006 DS " +
                             std::string(200, 'd') + "\n" + longLine +
                             "0009 1008 LO First\n"
                             "0009 1008 UT Second\n"
                             "0009 1009 LO Before blank\n"
                             "   \t \n"
                             "0009 1011 LO After blank\n");
    const unsigned long count = m_dictionary.GetDictionaryDataCount();
    EXPECT_TRUE(m_dictionary.InitializeDictionary(path.c_str()));
    const CDicomDictionary& d = m_dictionary;

    EXPECT_EQ(VR(d, 0x0009, 0x1001), "LO");
    EXPECT_EQ(Name(d, 0x0009, 0x1001), "Private   Creator  Code");
    EXPECT_EQ(VR(d, 0x0010, 0x0010), "LO");
    EXPECT_EQ(Name(d, 0x0010, 0x0010), "Name Override"); // cut at the carriage return
    // A line needs at least a group, an element and a VR. This one has no VR and is dropped, while
    // 0009 1003 SH below is kept with an empty name.
    EXPECT_EQ(VR(d, 0x0009, 0x1002), "");
    EXPECT_EQ(Name(d, 0x0009, 0x1002), "");
    EXPECT_EQ(VR(d, 0x0009, 0x1003), "SH");
    EXPECT_EQ(Name(d, 0x0009, 0x1003), "");
    // Only two letters of ABCD fit the VR, but the whole token is consumed, so the name begins
    // after it and not with CD.
    EXPECT_EQ(VR(d, 0x0009, 0x1004), "AB");
    EXPECT_EQ(Name(d, 0x0009, 0x1004), "Long VR token");
    EXPECT_EQ(Name(d, 0x2345, 0x1005), "Only the low 16 bits count");
    // The VR keeps the case it has in the file, whereas hex digits are accepted in either case.
    EXPECT_EQ(VR(d, 0x7FE1, 0x001A), "lo");
    EXPECT_EQ(VR(d, 0x6002, 0x3000), "OW"); // the group's own entry comes first
    EXPECT_EQ(VR(d, 0x6004, 0x3000), "OW"); // other repeats still find (6000,3000)
    // A name is cut to 127 characters, which leaves one byte of the stored text for the
    // terminator.
    EXPECT_EQ(Name(d, 0x0009, 0x1006), std::string(127, 'd'));
    EXPECT_EQ(Name(d, 0x0009, 0x1007), std::string(127, 'x'));
    EXPECT_EQ(VR(d, 0x0009, 0x1010), "");   // the rest of an over-long line is not a line of its own
    EXPECT_EQ(VR(d, 0x0009, 0x1008), "UT"); // a later line replaces an earlier one
    EXPECT_EQ(Name(d, 0x0009, 0x1009), "Before blank");
    EXPECT_EQ(VR(d, 0x0009, 0x1011), "");   // a blank line ends the file
    EXPECT_EQ(VR(d, 0x0008, 0x0060), "CS"); // built-in entries stay

    // Entries from the file are not in the built-in table.
    EXPECT_EQ(d.GetDictionaryDataCount(), count);
    for (unsigned long i = 0; i < count; ++i)
        EXPECT_NE(d.GetDictionaryData(i)->m_nGroup, 0x0009);

    // Without a path the built-in dictionary is back.
    EXPECT_TRUE(m_dictionary.InitializeDictionary(nullptr));
    EXPECT_EQ(VR(d, 0x0010, 0x0010), "PN");
    EXPECT_EQ(VR(d, 0x0009, 0x1001), "");
}

TEST_F(DictionaryFile, MissingFileKeepsBuiltIns)
{
    // The override comes first so that a failed load can be told from one that does nothing: had
    // the second call left the dictionary alone, the VR below would still be LO.
    std::string path = Write("0010 0010 LO Override\n");
    ASSERT_TRUE(m_dictionary.InitializeDictionary(path.c_str()));
    EXPECT_FALSE(m_dictionary.InitializeDictionary(m_dir.File("absent.txt").c_str()));
    EXPECT_EQ(VR(m_dictionary, 0x0010, 0x0010), "PN"); // rebuilt from the built-in table
    EXPECT_EQ(Name(m_dictionary, 0x0010, 0x0010), "Patient's Name");
    EXPECT_FALSE(m_dictionary.InitializeDictionary(m_dir.Path().c_str())); // a folder is no file
    EXPECT_EQ(VR(m_dictionary, 0x0028, 0x0010), "US");
    // An empty file counts as a successful load without entries, unlike an absent one.
    EXPECT_TRUE(m_dictionary.InitializeDictionary(Write("").c_str())); // empty file: read to its end
    EXPECT_EQ(VR(m_dictionary, 0x0028, 0x0010), "US");
}

TEST_F(DictionaryFile, SetRecordAddsOnlyMissingEntries)
{
    const unsigned long count = m_dictionary.GetDictionaryDataCount();
    // SetRecord looks the element up first and does nothing when there is an answer, so it can
    // neither change a built-in entry nor one that an earlier call added.
    m_dictionary.SetRecord(0x0010, 0x0010, "LO", "Changed");
    EXPECT_EQ(VR(m_dictionary, 0x0010, 0x0010), "PN");
    EXPECT_EQ(Name(m_dictionary, 0x0010, 0x0010), "Patient's Name");
    m_dictionary.SetRecord(0x6002, 0x3000, "LO", "Changed"); // found through its base group
    EXPECT_EQ(VR(m_dictionary, 0x6002, 0x3000), "OW");

    m_dictionary.SetRecord(0x0009, 0x1001, "lo", "Private Creator Code");
    EXPECT_EQ(VR(m_dictionary, 0x0009, 0x1001), "lo");
    EXPECT_EQ(Name(m_dictionary, 0x0009, 0x1001), "Private Creator Code");
    m_dictionary.SetRecord(0x0009, 0x1001, "SH", "Second");
    EXPECT_EQ(Name(m_dictionary, 0x0009, 0x1001), "Private Creator Code");
    m_dictionary.SetRecord(0x6004, 0x0010, "LO", "Not added"); // (6000,0010) answers for it
    EXPECT_EQ(VR(m_dictionary, 0x6004, 0x0010), "US");
    // 6001 is odd and has no base group to answer for it, so the record is added. Its texts are
    // cut like those from a file: LOX to two letters, 300 characters to 127.
    m_dictionary.SetRecord(0x6001, 0x0010, "LOX", std::string(300, 'n').c_str());
    EXPECT_EQ(VR(m_dictionary, 0x6001, 0x0010), "LO");
    EXPECT_EQ(Name(m_dictionary, 0x6001, 0x0010), std::string(127, 'n'));
    EXPECT_EQ(VR(m_dictionary, 0x6003, 0x1010), "");
    // The count covers the built-in table alone, so added records do not change it.
    EXPECT_EQ(m_dictionary.GetDictionaryDataCount(), count);

    m_dictionary.InitializeDictionary(nullptr); // rebuilt: added records are gone
    EXPECT_EQ(VR(m_dictionary, 0x0009, 0x1001), "");
}

// Lookups on other threads see the old or the new dictionary while it is rebuilt, never a partial one.
TEST_F(DictionaryFile, LookupsDuringRebuild)
{
    std::string path = Write("0010 0010 LO Name Override\n0009 1001 SH Private\n");
    std::atomic<bool> done{false};
    // Readers only count mismatches; the main thread checks the total after the join, which keeps
    // thousands of rounds from flooding the output.
    std::atomic<int> wrong{0};
    std::atomic<long> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&]
            {
                // The body runs before the flag is tested, so each reader completes at least one
                // round however late it starts.
                do
                {
                    // Both answers are right, depending on which dictionary is in place at that
                    // moment. An empty one would mean that the table was seen half built.
                    CStringA name = m_dictionary.GetVR(0x0010, 0x0010);
                    if (name != "PN" && name != "LO") ++wrong;
                    // The file does not touch these three elements, so their answers must stay the
                    // same in every round; the last one also depends on the base group being
                    // present.
                    if (m_dictionary.GetVR(0x0008, 0x0060) != "CS" ||
                        m_dictionary.GetDescription(0x0028, 0x0010) != "Rows" ||
                        m_dictionary.GetVR(0x6002, 0x3000) != "OW")
                        ++wrong;
                    // Judged by itself and not together with the name above, because a rebuild may
                    // fall between the two lookups.
                    CStringA privateVR = m_dictionary.GetVR(0x0009, 0x1001);
                    if (privateVR != "" && privateVR != "SH") ++wrong;
                    ++lookups;
                } while (!done.load());
            });
    // Waits for four finished rounds in total, not one from each thread, so that rebuilding starts
    // while lookups are running.
    while (lookups.load() < 4)
        std::this_thread::yield();
    for (int i = 0; i < 200; ++i)
    {
        // Even rounds load the file and odd ones return to the built-in entries, so the two
        // dictionaries keep replacing each other.
        EXPECT_TRUE(m_dictionary.InitializeDictionary(i % 2 ? nullptr : path.c_str()));
        // Adds a record in 20 of the 200 rounds, each time just after a file load, to bring the
        // second way of changing the dictionary into the race.
        if (i % 10 == 0) m_dictionary.SetRecord(0x0011, 0x1001, "LO", "Added");
        std::this_thread::yield();
    }
    // Must be set before the joins, since the readers loop until they see it.
    done = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(lookups.load(), 0);
}

TEST(DicomLib, ProcessWideObjects)
{
    // These are the values before anyone sets an external dictionary; a test in the same process
    // that changed them would have to put them back.
    EXPECT_FALSE(g_bUseExtDictionary);
    EXPECT_TRUE(g_strExtDictionaryFile.IsEmpty());
    EXPECT_GT(g_clDicomDictionary.GetDictionaryDataCount(), 0u);
    EXPECT_GT(g_clDicomModalities.GetModalityCount(), 0u);
    CDicomLib* lib = &g_clDicomLib;
    EXPECT_NE(lib, nullptr);
}
