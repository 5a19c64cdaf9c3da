/*
 * Renders structured reports through SRReportBuilder and checks the runs as plain text, as styles
 * and as RTF. The sample files come from a Python script that runs on first use, and the tests
 * share its folder. Most checks flatten the runs with PlainText and split them with Lines, so they
 * compare whole lines, blank ones included. Two outside programs serve as a second opinion:
 * dsrdump for the order of the concept names and unrtf for the copied RTF. The last two tests go
 * to the depth limits, one with a tree built in memory and one with a file the reader refuses.
 */
#include "CDicomHeader.h"
#include "RtfWriter.h"
#include "SRReportBuilder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The pydicom-made reports, once per test program.
const testsupport::TempDir& ReportFiles()
{
    static testsupport::TempDir dir;
    // Set even when the script fails, so a broken generator is reported once, in the first test
    // that asks, and is not started again. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    static bool made = false;
    if (!made)
    {
        const testsupport::CommandResult r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/adapters/make_sr_files.py",
             dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}

// Splits at line feeds and drops one carriage return before each, so "a\r\n\r\nb" gives "a", ""
// and "b". A line break at the very end adds no empty line, and empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string PlainText(const RichTextRuns& runs)
{
    return RtfWriter::PlainText(runs).ToUtf8();
}

// The concept names dsrdump prints, in its content order (the document title first).
std::vector<std::string> DsrdumpConceptNames(const std::string& path)
{
    const testsupport::CommandResult r = testsupport::Run({"dsrdump", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    // Takes the third, quoted field of the concept code: a line starting <contains
    // NUM:(,,"Diameter") yields Diameter. At most one relationship word may stand before the value
    // type. The raw string needs its own delimiter because the pattern itself contains a closing
    // parenthesis followed by a quote.
    const std::regex name(R"re(^\s*<(?:\w+ )?[A-Z]+:\([^,]*,[^,]*,"([^"]*)"\))re");
    for (const std::string& line : Lines(r.out))
    {
        std::smatch m;
        if (std::regex_search(line, m, name)) names.push_back(m[1]);
    }
    return names;
}
} // namespace

TEST(SRReportBuilder, RendersTheBlocksAndTheContentInDsrdumpsOrder)
{
    CDicomHeader header;
    const std::string path = ReportFiles().File("report.dcm");
    ASSERT_TRUE(header.ReadFile(CStringA(path.c_str()), true));
    SRReportBuilder builder(header);
    const RichTextRuns runs = builder.Build();
    const std::vector<std::string> expected = {
        "PATIENT INFORMATION",
        // Empty ID, birth date and sex leave no lines.
        "Patient Name: DOE^JOHN",
        "",
        "STUDY INFORMATION",
        "Study Instance UID: 1.2.3.4",
        "Study ID: S1",
        "Study Date: 2024/01/02, 03:04:05",
        "Model: Model 7",
        "",
        "STRUCTURED REPORT INFORMATION",
        "Completion Flag: COMPLETE",
        "Verification Flag: UNVERIFIED",
        "",
        "",
        "Radiology Report",
        "",
        "Diameter: 12.5 mm",
        "",
        "Findings",
        "\tFinding Site: Lung",
        "\tNote: First line",
        "\tSecond line",
        "",
        "Observed: 2024/01/02, 03:04:05",
        "",
    };
    EXPECT_EQ(Lines(PlainText(runs)), expected);

    // The concept names come in the order of the independent reader's content tree.
    std::vector<std::string> ours;
    // Index 14 is "Radiology Report", the first line after the three information blocks. A line
    // added to or removed from those blocks in the expected list moves this start.
    for (size_t k = 14; k < expected.size(); ++k)
    {
        std::string line = Lines(PlainText(runs))[k];
        // "\tFinding Site: Lung" becomes "Finding Site"; a heading without a colon, such as
        // "Findings", is kept whole. "Second line" is left out below because it continues the
        // value of Note and is no concept name.
        line.erase(0, line.find_first_not_of('\t'));
        const std::string name = line.substr(0, line.find(':'));
        if (!name.empty() && name != "Second line") ours.push_back(name);
    }
    EXPECT_EQ(ours, DsrdumpConceptNames(path));
}

TEST(SRReportBuilder, StylesAndParagraphs)
{
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(ReportFiles().File("report.dcm").c_str()), true));
    const RichTextRuns runs = SRReportBuilder(header).Build();
    // Gives the first run that contains the text, as a pointer into runs. The return type is
    // spelled out because a run's address and nullptr would not deduce to one type.
    const auto runOf = [&](const char16_t* text) -> const RichTextRun*
    {
        for (const RichTextRun& r : runs)
            if (r.text.Find(text) >= 0) return &r;
        return nullptr;
    };
    // The texts also pin where runs are split: "Patient Name: " keeps its colon in the label's
    // run, while the content item "Diameter" leaves the colon to the run of its value.
    struct Case
    {
        const char16_t* text;
        RichTextCharFormat chars;
        bool centred;
    } cases[] = {
        {u"PATIENT INFORMATION", {true, 200, RGB(0, 0, 255)}, false},
        {u"Patient Name: ", {true, 180, 0}, false},
        {u"DOE^JOHN", {false, 180, 0}, false},
        {u"Radiology Report", {true, 280, RGB(96, 0, 192)}, true},
        {u"Diameter", {true, 180, 0}, false},
        {u": 12.5 mm", {false, 180, 0}, false},
    };
    for (const Case& c : cases)
    {
        const RichTextRun* r = runOf(c.text);
        ASSERT_NE(r, nullptr) << CString(c.text).ToUtf8();
        EXPECT_EQ(r->chars, c.chars) << CString(c.text).ToUtf8();
        EXPECT_EQ(r->para.centred, c.centred) << CString(c.text).ToUtf8();
        // Counted in twentieths of a line, so 25 is a spacing of 1.25, the same for headings,
        // labels and values.
        EXPECT_EQ(r->para.lineSpacing20ths, 25);
    }
}

TEST(SRReportBuilder, TheCopiedRtfReadsBackAsTheSameText)
{
    if (!testsupport::HaveProgram("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(ReportFiles().File("report.dcm").c_str()), true));
    const RichTextRuns runs = SRReportBuilder(header).Build();
    const std::string rtf = ReportFiles().File("report.rtf");
    ASSERT_TRUE(testsupport::WriteWholeFile(rtf, RtfWriter::Write(runs)));
    const testsupport::CommandResult r = testsupport::Run({"unrtf", "--text", rtf});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // unrtf opens with a comment block and a rule of its own, and writes a tab as eight spaces and a
    // line break.
    std::vector<std::string> lines;
    // Undoes that tab: the line of eight spaces is dropped and the next line gets the tab back, so
    // "        " and then "Finding Site: Lung" become "\tFinding Site: Lung". One flag is enough
    // because this report is indented by one tab at the most.
    bool tab = false;
    for (const std::string& line : Lines(r.out))
    {
        if (line.rfind("###", 0) == 0 || line == "-----------------") continue;
        if (line == "        ")
        {
            tab = true;
            continue;
        }
        lines.push_back(tab ? "\t" + line : line);
        tab = false;
    }
    std::vector<std::string> ours = Lines(PlainText(runs));
    // Blank lines are trimmed only at the ends, where the two texts may differ in padding; those
    // between the blocks still have to match.
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!ours.empty() && ours.back().empty())
        ours.pop_back();
    EXPECT_EQ(lines, ours);
}

TEST(SRReportBuilder, DeepNestingIsCutAndMarked)
{
    // Built in memory: a chain of containers far deeper than the viewer shows (and than the file reader
    // keeps).
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(ReportFiles().File("report.dcm").c_str()), true));
    SRReportBuilder builder(header);
    CDicomTag root(0x0040, 0xA730);
    CDicomTag* parent = &root;
    // Each level is an item with a concept name sequence, whose code meaning is "Level", and a
    // content sequence that holds the next level. The loop goes on filling children after
    // inserting it, so it relies on the tree keeping that very object and not a copy.
    for (int level = 0; level < 1000; ++level)
    {
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        auto* name = new CDicomTag(0x0040, 0xA043);
        auto* nameItem = new CDicomTag(0xFFFE, 0xE000);
        nameItem->InsertTag(new CDicomTag(0x0008, 0x0104, "Level"));
        name->InsertTag(nameItem);
        item->InsertTag(name);
        parent->InsertTag(item);
        auto* children = new CDicomTag(0x0040, 0xA730);
        item->InsertTag(children);
        parent = children;
    }
    builder.RenderContentItem(CString(), root.GetSQTag(0ul));
    const std::vector<std::string> lines = Lines(PlainText(builder.GetRuns()));
    // Depths 0 to the limit give one line each and the cut mark adds one more. With a limit of 3
    // there would be four "Level" lines, indented by 0 to 3 tabs, and the mark behind 4 tabs: 5
    // lines.
    ASSERT_EQ(lines.size(), size_t(SRReportBuilder::kMaxNestingDepth) + 2);
    EXPECT_EQ(lines[0], "Level");
    EXPECT_EQ(lines[SRReportBuilder::kMaxNestingDepth],
              std::string(SRReportBuilder::kMaxNestingDepth, '\t') + "Level");
    EXPECT_EQ(lines.back(), std::string(SRReportBuilder::kMaxNestingDepth + 1, '\t') +
                                CString(SRReportBuilder::kCutText).ToUtf8());
}

TEST(SRReportBuilder, AFileNested10000DeepIsRefusedWithoutRunningOutOfStack)
{
    // dcmdump runs out of stack on this file; the reader stops at its own depth limit and refuses the
    // data set, so the viewer has nothing to show and ends at once.
    CDicomHeader header;
    EXPECT_FALSE(header.ReadFile(CStringA(ReportFiles().File("nested.dcm").c_str()), true));
    // The builder is run on the header even though reading failed, since it has to cope with one
    // that holds no report.
    const std::vector<std::string> lines = Lines(PlainText(SRReportBuilder(header).Build()));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Level"), 0);
}
