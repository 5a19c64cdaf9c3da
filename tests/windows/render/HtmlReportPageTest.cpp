/*
 * Checks the HTML report page against a golden file and against dcmdump, along with its value
 * cells, base names and picture names. The input for the golden page is made by a Python script on
 * first use, while the dcmdump comparison takes its files from the pydicom corpus and leaves the
 * verdict to a second script. The file name helpers are tested here too, because their results
 * serve as base names that the page code may refuse.
 */
#include "CDicomHeader.h"
#include "GetFileNameFromPath.h"
#include "HtmlReportPage.h"
#include "RemoveFileExtension.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Runs the script once and shares the folder until the program ends. `made` is set even when the
// script fails, so the failure is reported once and not by every caller.
const testsupport::TempDir& HtmlFiles()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        const testsupport::CommandResult r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/render/make_html_files.py",
             dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}

// The result is never null: a failed read is recorded as a test failure, and the caller still gets
// a header to work with.
std::unique_ptr<CDicomHeader> ReadHeader(const std::string& path)
{
    auto header = std::make_unique<CDicomHeader>();
    EXPECT_TRUE(header->ReadFile(CStringA(path.c_str()), true)) << path;
    return header;
}
} // namespace

TEST(HtmlReportPage, MatchesThePageWrittenByHand)
{
    // The golden page was written from the report's format strings: CR LF line ends, one numeric
    // reference per character (one for the astral character too), "&nbsp" for the empty Study ID,
    // FFFFFFFF for the undefined-length sequence, and the base name escaped and percent-encoded.
    const auto header = ReadHeader(HtmlFiles().File("report.dcm"));
    const std::string page = HtmlReportPage::Build(CString(u"a<b&\"c"), *header, 2);
    const std::string golden = testsupport::ReadWholeFile(
        std::string(QM_SOURCE_DIR) + "/tests/windows/render/fixtures/html_report.golden");
    // Stops at an empty golden text, before the comparison prints a whole page as the difference.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(page, golden);
}

TEST(HtmlReportPage, ValuesAreCutAt512Units)
{
    EXPECT_EQ(HtmlReportPage::ValueCell(CString()), "&nbsp");
    const std::string cell = HtmlReportPage::ValueCell(CString(std::u16string(600, u'x')));
    // The limit counts characters of the value, not of the output: 512 of the 600 are kept, each
    // written as the five characters "&#120", which makes 2560.
    EXPECT_EQ(cell.size(), 512 * std::string("&#120").size());
}

TEST(HtmlReportPage, BaseNamesThatLeaveTheFolderAreRefused)
{
    // Either kind of slash is refused anywhere in the name, but dots only when the name is exactly
    // "." or "..": "..." and "..a" pass.
    for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"..\\x", u"/abs"})
        EXPECT_FALSE(HtmlReportPage::IsValidBaseName(CString(bad))) << CString(bad).ToUtf8();
    for (const char16_t* good : {u"CT0001", u"a<b&\"c", u"...", u"..a", u"M\u00fcller"})
        EXPECT_TRUE(HtmlReportPage::IsValidBaseName(CString(good))) << CString(good).ToUtf8();
    // The number is padded to four digits.
    EXPECT_EQ(HtmlReportPage::PictureName(CString(u"N"), 12).ToUtf8(), "N_0012.jpg");
}

TEST(HtmlReportPage, RowsOfCorpusFilesMatchDcmdump)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "no corpus or dcmdump";
    testsupport::TempDir out;
    std::string list;
    int nPages = 0;
    for (const std::string& path : testsupport::ListFiles(corpus, false))
    {
        // The length is tested first because size() - 4 is unsigned and would wrap to a huge
        // position for shorter names.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".dcm") != 0) continue;
        CDicomHeader header;
        // Files that cannot be read are passed over and take no page number, so nPages counts the
        // pages really written.
        if (!header.ReadFile(CStringA(path.c_str()), false)) continue;
        const std::string page = out.File(std::to_string(nPages++) + ".html");
        ASSERT_TRUE(testsupport::WriteWholeFile(page, HtmlReportPage::Build(CString(u"p"), header, 0)));
        // One line per page for the script: source path, tab, page path.
        list += path + "\t" + page + "\n";
    }
    // Without a lower bound, a corpus in which hardly any file could be read would pass unnoticed.
    ASSERT_GT(nPages, 50);
    ASSERT_TRUE(testsupport::WriteWholeFile(out.File("list.txt"), list));
    const testsupport::CommandResult r = testsupport::Run(
        {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/render/check_html_rows.py",
         out.File("list.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(RemoveFileExtension, KeepsNumericAndShortEndings)
{
    // Digits alone do not decide: "IMG.0001" keeps its ending while "file.000" loses it. Folders
    // are cut off at both kinds of slash, even when mixed, and a dot in a folder name does not
    // count.
    const struct
    {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"C:\\DICOM\\IM000001", u"IM000001"},
        {u"/media/disc/DICOM/scan.dcm", u"scan"},
        {u"I100", u"I100"},
        {u"image.jpeg", u"image"},
        {u"1.2.3.4567", u"1.2.3.4567"},
        {u"1.2.840.113619.2.55.3.1234", u"1.2.840.113619.2.55.3.1234"},
        {u"IMG.0001", u"IMG.0001"},
        {u"file.-12", u"file.-12"},
        {u"file.000", u"file"},
        {u"archive.tar.gz", u"archive.tar.gz"},
        {u"name.", u"name."},
        {u"dir.d/x", u"x"},
        {u"mixed\\sep/CT.dcm", u"CT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveFileExtension(CString(c.in)).str(), std::u16string(c.out)) << CString(c.in).ToUtf8();
    // Nothing after the last separator: the whole text, which the exports then refuse as a base name.
    EXPECT_EQ(GetFileNameFromPath(CString(u"/tmp/dir/")).str(), u"/tmp/dir/");
    EXPECT_FALSE(HtmlReportPage::IsValidBaseName(RemoveFileExtension(CString(u"/tmp/dir/"))));
}
