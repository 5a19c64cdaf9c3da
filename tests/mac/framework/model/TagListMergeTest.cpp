// Pairing two element lists: identical lists, one-sided elements between their neighbours, unsigned
// order, empty slots and lists out of order.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "TagListMerge.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace testsupport;

namespace
{
// Elements "gggg,eeee=value" owned by the fixture; an empty spec is an empty slot.
struct List
{
    std::vector<std::unique_ptr<CDicomTag>> owned;
    std::vector<CDicomTag*> slots;
    List(std::initializer_list<const char*> specs)
    {
        for (const char* spec : specs)
        {
            const std::string s(spec);
            if (s.empty())
            {
                slots.push_back(nullptr);
                continue;
            }
            const auto group = (unsigned short)std::stoul(s.substr(0, 4), nullptr, 16);
            const auto element = (unsigned short)std::stoul(s.substr(5, 4), nullptr, 16);
            owned.push_back(std::make_unique<CDicomTag>(group, element, s.substr(10).c_str()));
            slots.push_back(owned.back().get());
        }
    }
};

// "gggg,eeee:r" per row, r the result code.
std::string Rows(const List& a, const List& b)
{
    std::string out;
    for (const TagMergeRow& row : MergeTagLists(a.slots, nullptr, b.slots, nullptr))
    {
        const CDicomTag* e = row.first ? row.first : row.second;
        char text[24];
        std::snprintf(text, sizeof text, "%04X,%04X:%d ", e->GetGroup(), e->GetElement(), int(row.result));
        out += text;
    }
    return out;
}
// "GGGGEEEE R" per row, R the result.
std::string Text(const std::vector<TagMergeRow>& rows)
{
    std::string out;
    char line[32];
    for (const auto& r : rows)
    {
        const CDicomTag* e = r.first ? r.first : r.second;
        std::snprintf(line, sizeof line, "%04X%04X %d\n", e->GetGroup(), e->GetElement(), int(r.result));
        out += line;
        if (r.first && r.second)
        {
            EXPECT_EQ(r.first->GetGroup(), r.second->GetGroup());
            EXPECT_EQ(r.first->GetElement(), r.second->GetElement());
        }
        EXPECT_EQ(!r.first, r.result == TagMergeResult::SecondOnly);
        EXPECT_EQ(!r.second, r.result == TagMergeResult::FirstOnly);
    }
    return out;
}
} // namespace

TEST(TagListMerge, PairsByUnsignedNumberWhateverTheSlotsAndOrder)
{
    const List a{"0008,0060=CT", "0010,0010=DOE^JOHN", "7FE0,0010=x"};
    const List same{"0008,0060=CT", "0010,0010=DOE^JOHN", "7FE0,0010=x"};
    EXPECT_EQ(Rows(a, same), "0008,0060:1 0010,0010:1 7FE0,0010:1 ");
    // A second-only element between its neighbours; a differing value; (7FE0,0010) before (FFFA,FFFA).
    const List b{"0008,0060=MR", "0008,0070=Maker", "0010,0010=DOE^JOHN", "FFFA,FFFA=y"};
    EXPECT_EQ(Rows(a, b), "0008,0060:0 0008,0070:2 0010,0010:1 7FE0,0010:3 FFFA,FFFA:2 ");
    // Empty slots are skipped and a list out of order pairs as if sorted.
    const List holes{"", "7FE0,0010=x", "", "0008,0060=CT", "0010,0010=DOE^JOHN", ""};
    EXPECT_EQ(Rows(holes, a), "0008,0060:1 0010,0010:1 7FE0,0010:1 ");
    EXPECT_EQ(Rows(List{}, holes), "0008,0060:2 0010,0010:2 7FE0,0010:2 ");
    EXPECT_EQ(Rows(List{""}, List{}), "");
}

TEST(TagListMerge, DataSetsAndItemsMayBeMissing)
{
    CDicomFile file;
    file.AddTag(std::make_unique<CDicomTag>(0x0010, 0x0020, "ID").get());
    file.AddTag(std::make_unique<CDicomTag>(0x0008, 0x0060, "CT").get());
    // AddTag keeps the group lengths, which are elements like any other here.
    EXPECT_EQ(Text(MergeDataSets(nullptr, &file)), "00080000 2\n00080060 2\n00100000 2\n00100020 2\n");
    EXPECT_EQ(Text(MergeDataSets(&file, nullptr)), "00080000 3\n00080060 3\n00100000 3\n00100020 3\n");
    EXPECT_TRUE(MergeDataSets(nullptr, nullptr).empty());

    CDicomTag item(0xFFFE, 0xE000);
    item.GetSQSubTag().push_back(new CDicomTag(0x0008, 0x0100, "T-1"));
    EXPECT_EQ(Text(MergeItems(nullptr, &item)), "00080100 2\n");
    EXPECT_EQ(Text(MergeItems(&item, &item)), "00080100 1\n");
}

// pydicom decides which elements two files share and whether it writes them to the same bytes.
TEST(TagListMerge, FilesAndEditedCopiesAgreeWithPydicom)
{
    const std::string corpus = PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/mac/framework/model/compare_files.py";
    TempDir dir;
    // Pairs in the same encoding only: values are compared in host order, pydicom's bytes in the file's.
    std::vector<std::pair<std::string, std::string>> pairs = {
        {corpus + "/CT_small.dcm", corpus + "/MR_small.dcm"},
        {corpus + "/rtplan.dcm", corpus + "/rtstruct.dcm"},
    };
    for (const char* name : {"rtplan.dcm", "CT_small.dcm", "MR_small_implicit.dcm", "ExplVR_BigEnd.dcm"})
    {
        const std::string edited = dir.File(std::string("edited_") + name);
        const CommandResult made = testsupport::Run({kPython, script, "edit", corpus + "/" + name, edited});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        pairs.push_back({corpus + "/" + name, edited});
        pairs.push_back({edited, corpus + "/" + name});
    }
    for (const auto& [a, b] : pairs)
    {
        SCOPED_TRACE(a + " against " + b);
        CDicomFile first, second;
        ASSERT_TRUE(first.ReadFile(CStringA(a.c_str()), false));
        ASSERT_TRUE(second.ReadFile(CStringA(b.c_str()), false));
        const CommandResult expected = testsupport::Run({kPython, script, "rows", a, b});
        ASSERT_EQ(expected.exitCode, 0) << expected.err;
        EXPECT_EQ(Text(MergeDataSets(&first, &second)), expected.out);
    }
}
