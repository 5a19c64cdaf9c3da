/*
 * Runs WriteFolderDicomDir on temporary folders and reads the resulting DICOMDIR back with outside
 * tools, so the writer is not checked by its own reader. A Python script makes the input series,
 * and dcmdump turns the directory into text from which regular expressions pick single values. The
 * tests that need dcmdump are skipped where it is not installed. A return of 1 goes with a written
 * directory, -2 with a folder that offers nothing to list.
 */
#include "CDicomDirWriteReport.h"
#include "TestSupport.h"
#include "WriteFolderDicomDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <sstream>

namespace
{
// Writes a series of count files PREFIX0001.dcm ... into the folder; returns its study and series UIDs.
std::vector<std::string> MakeSeries(const std::string& folder, const char* prefix, int count,
                                    const char* patient)
{
    const testsupport::CommandResult r = testsupport::Run(
        {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/render/make_series_files.py",
         folder, prefix, std::to_string(count), patient});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> uids;
    std::istringstream lines(r.out);
    // The script prints one UID per line; callers rely on the study UID being first and the series
    // UID second.
    for (std::string line; std::getline(lines, line);)
        uids.push_back(line);
    return uids;
}

// The records dcmdump shows: their types, and the values of the keys asked for, in file order.
std::vector<std::string> DumpLines(const std::string& dicomdir, const std::regex& wanted)
{
    // +L prints long values in full; a shortened UID would have no closing bracket for the
    // patterns to match.
    const testsupport::CommandResult r = testsupport::Run({"dcmdump", "-q", "+L", dicomdir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> found;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        // The pattern must have a capture group, as only group 1 is kept. A line gives at most one
        // entry.
        if (std::regex_search(line, m, wanted)) found.push_back(m[1]);
    }
    return found;
}

// True for a folder as well as for a file.
bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0;
}
} // namespace

TEST(WriteFolderDicomDir, ACopiedSeriesGetsItsOwnDirectory)
{
    if (!testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "no dcmdump";
    testsupport::TempDir dir;
    const auto uids = MakeSeries(dir.Path(), "CT", 3, "P1");
    // Must stop the test on failure, since both entries are indexed below.
    ASSERT_EQ(uids.size(), 2u);
    CDicomDirWriteReport report;
    EXPECT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path()), false, CString(), &report), 1);
    const std::string dicomdir = dir.File("DICOMDIR");

    // One record of each upper level, then one per file. The pattern leaves trailing spaces out of
    // the capture, because DICOM pads values of odd length such as PATIENT.
    EXPECT_EQ(DumpLines(dicomdir, std::regex(R"(\(0004,1430\) CS \[(\w+) *\])")),
              (std::vector<std::string>{"PATIENT", "STUDY", "SERIES", "IMAGE", "IMAGE", "IMAGE"}));
    EXPECT_EQ(DumpLines(dicomdir, std::regex(R"(\(0010,0020\) LO \[([^\]]*)\])")),
              std::vector<std::string>{"P1"});
    EXPECT_EQ(DumpLines(dicomdir, std::regex(R"(\(0020,000d\) UI \[([^\]]*)\])")),
              std::vector<std::string>{uids[0]});
    EXPECT_EQ(DumpLines(dicomdir, std::regex(R"(\(0020,000e\) UI \[([^\]]*)\])")),
              std::vector<std::string>{uids[1]});
    EXPECT_EQ(DumpLines(dicomdir, std::regex(R"(\(0004,1500\) CS \[([^\]]*)\])")),
              (std::vector<std::string>{"CT0001.dcm", "CT0002.dcm", "CT0003.dcm"}));

    // dciodvfy finds nothing wrong but the file-ID names, which the copies keep and the writer reports.
    if (!testsupport::HaveProgram("dciodvfy")) return;
    // One entry per file: CT0001.dcm has lower-case letters, a dot and ten characters, while a
    // DICOM file ID component allows eight characters from capitals, digits and underscore.
    EXPECT_EQ(report.m_vNonConformingNames.size(), 3u);
    const testsupport::CommandResult v = testsupport::Run({"dciodvfy", dicomdir});
    // Both streams are read, so an error line counts whichever one it is printed on.
    std::istringstream lines(v.out + v.err);
    for (std::string line; std::getline(lines, line);)
        // Each name error is listed, then summed up in one line.
        if (line.starts_with("Error") &&
            line.find("contains invalid data values for Value Representations") == std::string::npos)
        {
            EXPECT_NE(line.find("Referenced File ID"), std::string::npos) << line;
        }
}

TEST(WriteFolderDicomDir, AFolderWithoutDicomFilesGetsNone)
{
    testsupport::TempDir dir;
    EXPECT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path()), false), -2);
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("notes.txt"), "no DICOM here"));
    // Long enough to hold the DICM mark at byte 128, but with x there instead, so neither a bare
    // name nor sufficient length makes a file count as DICOM.
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("IM0001"), std::string(300, 'x')));
    EXPECT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path()), false), -2);
    EXPECT_FALSE(Exists(dir.File("DICOMDIR")));
    EXPECT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path() + "/missing"), false), -2);
}

TEST(WriteFolderDicomDir, ARescanKeepsTheFilesTheOldDirectoryListsInSubfolders)
{
    if (!testsupport::HaveProgram("dcmdump")) GTEST_SKIP() << "no dcmdump";
    testsupport::TempDir dir;
    ASSERT_EQ(mkdir(dir.File("SUB").c_str(), 0777), 0);
    MakeSeries(dir.File("SUB"), "OLD", 2, "P1");
    // With true the scan enters SUB, which puts the two OLD files into the first directory.
    ASSERT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path()), true), 1);
    // Another series is copied beside them; the copy command rescans without subfolders.
    MakeSeries(dir.Path(), "NEW", 1, "P2");
    // With false the scan itself does not reach SUB, so the OLD entries can only come from the
    // directory written before.
    ASSERT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path()), false), 1);
    auto ids = DumpLines(dir.File("DICOMDIR"), std::regex(R"(\(0004,1500\) CS \[([^\]]*)\])"));
    // Sorted because this test is about which files are listed, not about their order.
    std::sort(ids.begin(), ids.end());
    // File IDs separate their components with a backslash, written double in the literal.
    EXPECT_EQ(ids, (std::vector<std::string>{"NEW0001.dcm", "SUB\\OLD0001.dcm", "SUB\\OLD0002.dcm"}));
    // A listed file that is gone is simply not listed again.
    ASSERT_EQ(std::remove(dir.File("SUB/OLD0002.dcm").c_str()), 0);
    // The directory being replaced still lists three files; with OLD0002.dcm deleted, NEW0001.dcm
    // and OLD0001.dcm make the two expected below.
    ASSERT_EQ(WriteFolderDicomDir(CString::FromUtf8(dir.Path()), false), 1);
    EXPECT_EQ(DumpLines(dir.File("DICOMDIR"), std::regex(R"(\(0004,1500\) CS \[([^\]]*)\])")).size(), 2u);
}
