// The texts, colours and number rows of the comparison lists.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CompareRows.h"
#include "TestSupport.h"
#include "Utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace testsupport;
using CompareRows::Colour;

namespace
{
std::unique_ptr<CDicomTag> Element(unsigned short group, unsigned short element, const char* vr, const void* bytes,
                                   unsigned int length)
{
    auto e = std::make_unique<CDicomTag>(group, element);
    e->SetVR(CStringA(vr));
    e->Create(group, element, length, static_cast<const unsigned char*>(bytes));
    e->SetVR(CStringA(vr));
    return e;
}

template <typename T> std::unique_ptr<CDicomTag> Numbers(const char* vr, std::vector<T> values)
{
    return Element(0x0018, 0x1310, vr, values.data(), (unsigned int)(values.size() * sizeof(T)));
}

// "first|second|result" per row, "-" for a missing side.
std::vector<std::string> Text(const std::vector<CompareRows::NumberRow>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.first.value_or("-") + "|" + r.second.value_or("-") + "|" + std::to_string(r.result));
    return out;
}
} // namespace

TEST(CompareRows, TextsOfEachRowKind)
{
    SetShortDatePattern(CStringA());
    CDicomTag date(0x0008, 0x0020, "20240131"), time(0x0008, 0x0030, "101530.25"), name(0x0010, 0x0010, "AB^C");
    CDicomTag sequence(0x0008, 0x1140);
    sequence.SetVR(CStringA("SQ"));
    sequence.Create(0x0008, 0x1140, CStringA("SQ"), 0, 0, CDicomTag::UNDEFINED_LENGTH, nullptr);
    const std::vector<TagMergeRow> rows = {{&date, &date, TagMergeResult::Equal},
                                                 {&time, nullptr, TagMergeResult::FirstOnly},
                                                 {&sequence, &sequence, TagMergeResult::Equal},
                                                 {nullptr, &name, TagMergeResult::SecondOnly}};
    const auto t = CompareRows::Describe(rows, CStringA(), CStringA());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].tag, "0008, 0020");
    EXPECT_EQ(t[0].vr, "DA");
    EXPECT_EQ(t[0].description, "Study Date");
    EXPECT_EQ(t[0].firstValue, "2024/01/31");
    EXPECT_EQ(t[0].secondValue, "2024/01/31");
    EXPECT_EQ(t[0].firstLength, "8");
    EXPECT_EQ(t[1].firstValue, "10:15:30");
    EXPECT_FALSE(t[1].secondLength || t[1].secondValue);
    EXPECT_EQ(t[2].firstLength, "FFFFFFFF");
    EXPECT_EQ(t[3].tag, "0010, 0010");
    EXPECT_FALSE(t[3].firstLength || t[3].firstValue);
    EXPECT_EQ(t[3].secondValue, "AB^C");
    EXPECT_EQ(t[3].second, &name);
    EXPECT_EQ(t[3].result, int(TagMergeResult::SecondOnly));
}

TEST(CompareRows, EachSideDecodedWithItsOwnCharacterSet)
{
    CDicomTag latin(0x0010, 0x0010, "Buc^J\xE9r\xF4me"), utf8(0x0010, 0x0010, "Buc^J\xC3\xA9r\xC3\xB4me");
    const auto t = CompareRows::Describe({{&latin, &utf8, TagMergeResult::Differ}}, CStringA("ISO_IR 100"),
                                         CStringA("ISO_IR 192"));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].firstValue, "Buc^J\xC3\xA9r\xC3\xB4me");
    EXPECT_EQ(t[0].secondValue, t[0].firstValue);
}

TEST(CompareRows, CellColoursInBothAppearances)
{
    const Colour white{1, 1, 1}, darkPlain{0.14, 0.16, 0.18}, grey{0.95, 0.95, 0.9};
    struct Case
    {
        int result;
        const char* column;
        Colour light, dark;
    } cases[] = {
        {0, "Tag", {1.0, 0.7, 0.7}, {0.3, 0.0, 0.1}},
        {0, "First Value", {1.0, 0.7, 0.7}, {0.3, 0.0, 0.1}},
        {1, "Second Length", white, darkPlain},
        {2, "First Length", grey, darkPlain},
        {2, "First Value", grey, darkPlain},
        {2, "Second Value", {0.7, 1.0, 1.0}, {0.0, 0.15, 0.3}},
        {2, "Description", {0.7, 1.0, 1.0}, {0.0, 0.15, 0.3}},
        {3, "Second Length", grey, darkPlain},
        {3, "Second Value", grey, darkPlain},
        {3, "First Value", {0.7, 1.0, 0.7}, {0.0, 0.25, 0.1}},
        {3, "VR", {0.7, 1.0, 0.7}, {0.0, 0.25, 0.1}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CompareRows::CellColour(c.result, c.column, false), c.light) << c.result << " " << c.column;
        EXPECT_EQ(CompareRows::CellColour(c.result, c.column, true), c.dark) << c.result << " " << c.column;
    }
    // The number list colours whole rows.
    EXPECT_EQ(CompareRows::NumberRowColour(2, false), (Colour{0.7, 1.0, 1.0}));
    EXPECT_EQ(CompareRows::NumberRowColour(3, true), (Colour{0.0, 0.25, 0.1}));
    EXPECT_EQ(CompareRows::NumberRowColour(1, true), darkPlain);
    EXPECT_EQ(CompareRows::NumberRowColour(7, false), white);
}

TEST(CompareRows, NumberRowsPerValueAndType)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        std::unique_ptr<CDicomTag> first, second;
        std::vector<std::string> rows;
    };
    Case cases[] = {
        {"US with 3 values against 5", Numbers<uint16_t>("US", {1, 2, 3}), Numbers<uint16_t>("US", {1, 2, 4, 5, 6}),
         {"1|1|1", "2|2|1", "3|4|0", "-|5|2", "-|6|2"}},
        {"the first longer", Numbers<int32_t>("SL", {-1, 7}), Numbers<int32_t>("SL", {-1}), {"-1|-1|1", "7|-|3"}},
        {"the same bits by type", Numbers<uint16_t>("US", {0xFFFF}), Numbers<int16_t>("SS", {-1}),
         {"65535|65535|1", "-1|-1|1"}},
        {"UL in full", Numbers<uint32_t>("UL", {0xFFFFFFFFu}), nullptr, {"4294967295|-|3"}},
        {"a NaN equals nothing", Numbers<float>("FL", {nan, 0.5f}), Numbers<float>("FL", {nan, 0.5f}),
         {"nan|nan|0", "0.500000|0.500000|1"}},
        // Each block reads both elements as its own type: the OF block finds two floats in the FD value.
        {"FD and OF", Numbers<double>("FD", {0.25}), Numbers<float>("OF", {0.25f}),
         {"0.000000|0.250000|0", "1.625000|-|3", "0.250000|-|3"}},
        {"neither of the table", Numbers<uint16_t>("OW", {1}), Numbers<uint16_t>("OB", {1}), {}},
    };
    for (auto& c : cases)
        EXPECT_EQ(Text(CompareRows::NumberRows(c.first.get(), c.second.get())), c.rows) << c.name;

    // An odd length leaves its last byte out.
    const unsigned char odd[] = {1, 0, 2, 0, 3};
    auto e = Element(0x0028, 0x0010, "US", odd, 5);
    EXPECT_EQ(Text(CompareRows::NumberRows(e.get(), e.get())), (std::vector<std::string>{"1|1|1", "2|2|1"}));
    for (const char* vr : {"US", "SS", "UL", "SL", "FL", "FD"})
        EXPECT_TRUE(CompareRows::IsNumberVR(vr)) << vr;
    for (const char* vr : {"OW", "OF", "OB", "SQ", "IS"})
        EXPECT_FALSE(CompareRows::IsNumberVR(vr)) << vr;
}

// Values of a big-endian file are compared in host order: against its little-endian copy (both
// written by pydicom), every numeric element gives only equal rows, as many as dcmdump's values.
TEST(CompareRows, BigEndianValuesEqualTheirLittleEndianCopy)
{
    const std::string corpus = PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/mac/framework/model/compare_files.py";
    TempDir dir;
    const CommandResult made = testsupport::Run(
        {kPython, script, "endian", corpus + "/ExplVR_BigEnd.dcm", dir.File("be.dcm"), dir.File("le.dcm")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CDicomFile big, little;
    ASSERT_TRUE(big.ReadFile(CStringA(dir.File("be.dcm").c_str()), false));
    ASSERT_TRUE(little.ReadFile(CStringA(dir.File("le.dcm").c_str()), false));
    ASSERT_TRUE(big.IsBigEndian());
    size_t compared = 0;
    for (CDicomTag* e : big)
    {
        if (!e || e->GetGroup() == 0x0002 || !CompareRows::IsNumberVR(e->GetVR().GetString())) continue;
        CDicomTag* other = little.GetTag(e->GetGroup(), e->GetElement());
        ASSERT_TRUE(other);
        const auto rows = CompareRows::NumberRows(e, other);
        char tag[16];
        std::snprintf(tag, sizeof tag, "%04x,%04x", e->GetGroup(), e->GetElement());
        const CommandResult dump = testsupport::Run({"dcmdump", "+P", tag, "+L", dir.File("le.dcm")});
        // "... # length, VM Name"
        const size_t hash = dump.out.rfind('#');
        ASSERT_NE(hash, std::string::npos) << dump.out;
        const unsigned long vm = std::stoul(dump.out.substr(dump.out.find(',', hash) + 1));
        EXPECT_EQ(rows.size(), vm) << dump.out;
        for (const auto& r : rows)
            EXPECT_EQ(r.result, int(TagMergeResult::Equal)) << dump.out << r.first.value_or("-") << " " << r.second.value_or("-");
        ++compared;
    }
    EXPECT_GE(compared, 8u);
}
