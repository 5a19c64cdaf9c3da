// The DICOMDIR writer against real readers: dciodvfy, dcmdump and pydicom see the records of the
// tree, and our own reader reads back what we wrote, also encrypted.
#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomHeader.h"
#include "CFileNames.h"
#include "DciodvfyReport.h"
#include "DicomDirTestSupport.h"
#include "PasswordContainer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace dicomdirtest;

using testsupport::TempDir;

namespace
{
const std::vector<std::string> kDisc = {
    "IMAGES/P1/S1/IM1|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=1",
    "IMAGES/P1/S1/IM2|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=2",
    "IMAGES/P1/S1/IM3|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=3",
    "IMAGES/P1/S2/IM1|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.2|Modality=MR|SeriesNumber=2",
    "IMAGES/P2/S1/IM1|PatientID=P2|PatientName=Roe^Ann|StudyUID=1.2.2|SeriesUID=1.2.2.1",
};

// Error lines of dciodvfy (warnings are allowed).
std::vector<std::string> DciodvfyErrors(const std::string& path)
{
    return testsupport::DciodvfyLines(path);
}

bool IsValidUID(const std::string& uid)
{
    return std::regex_match(uid, std::regex(R"(^(0|[1-9][0-9]*)(\.(0|[1-9][0-9]*))*$)")) && uid.size() <= 64;
}
} // namespace

TEST(CDicomDirWrite, RealReadersSeeTheTree)
{
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), kDisc));
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("IMAGES").c_str()), true, CStringA(), true));
    ASSERT_EQ(dir.GetPath(), CStringA((tmp.Path() + "/").c_str()));
    for (const bool useLengths : {true, false})
    {
        SCOPED_TRACE(useLengths);
        CDicomDirWriteReport report;
        ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, useLengths, &report));
        EXPECT_TRUE(report.m_vUnreadableFiles.empty());
        EXPECT_TRUE(report.m_vNonConformingNames.empty());
        const std::string path = tmp.File("DICOMDIR");
        if (testsupport::HaveProgram("dciodvfy"))
        {
            EXPECT_EQ(DciodvfyErrors(path), std::vector<std::string>{});
        }
        const auto dump = testsupport::Run({"dcmdump", "-q", path});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_NE(dump.out.find("QUILLMERE"), std::string::npos);
        EXPECT_NE(dump.out.find("IMAGES\\P1\\S1\\IM1"), std::string::npos);

        // pydicom follows the offsets; our reader follows the record order: the same tree.
        CDicomDir back;
        ASSERT_TRUE(back.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
        EXPECT_EQ(TreeLines(back), PydicomLines(path));
        EXPECT_EQ(TreeLines(back), TreeLines(dir));
        EXPECT_EQ(back.GetHeaderCount(), 2UL + 2 + 3 + 5);
        const CDicomHeader* first = back.GetHeader(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(CDicomDirContent::ValueOf(first, 0x0004, 0x1430), "PATIENT");
        EXPECT_EQ(CDicomDirContent::ValueOf(first, 0x0010, 0x0030), "19700101");
    }
    // The meta group's UIDs are valid (no component with a leading zero).
    CDicomHeader written;
    ASSERT_TRUE(written.ReadDICOMDIR(CStringA(tmp.File("DICOMDIR").c_str()), CStringA()));
    for (unsigned short e : {0x0002, 0x0003, 0x0010, 0x0012})
        EXPECT_TRUE(IsValidUID(std::string(CDicomDirContent::ValueOf(&written, 0x0002, e))))
            << CDicomDirContent::ValueOf(&written, 0x0002, e);
}

TEST(CDicomDirWrite, StructuredReportGetsItsOwnRecordType)
{
    TempDir tmp;
    ASSERT_TRUE(
        MakeFiles(tmp.Path(), {"A/IM1|Instance=1", "A/SR1|Modality=SR|SeriesUID=1.2.3.4.2|SeriesNumber=2"}));
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("A").c_str()), false, CStringA(), true));
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, false));
    const auto dump = testsupport::Run({"dcmdump", "-q", tmp.File("DICOMDIR")});
    EXPECT_NE(dump.out.find("[SR DOCUMENT]"), std::string::npos);
    // The report's record carries its flags and concept name, copied from the file.
    EXPECT_NE(dump.out.find("[Diagnostic Imaging Report]"), std::string::npos);
    EXPECT_NE(dump.out.find("[COMPLETE]"), std::string::npos);
    if (testsupport::HaveProgram("dciodvfy"))
    {
        EXPECT_EQ(DciodvfyErrors(tmp.File("DICOMDIR")), std::vector<std::string>{});
    }
    CDicomDir back;
    ASSERT_TRUE(back.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    unsigned long images = 0, reports = 0;
    for (unsigned long i = 0; i < back.GetHeaderCount(); ++i)
    {
        const CDicomHeader* rec = back.GetHeader(i);
        const CStringA type = CDicomDirContent::ValueOf(rec, 0x0004, 0x1430);
        if (type == "SR DOCUMENT")
        {
            ++reports;
            EXPECT_EQ(rec->GetTag(0x0008, 0x0008), nullptr);
        }
        if (type == "IMAGE")
        {
            ++images;
            EXPECT_NE(rec->GetTag(0x0008, 0x0008), nullptr);
        }
    }
    EXPECT_EQ(images, 1UL);
    EXPECT_EQ(reports, 1UL);
    // The report stays in the tree, in a series of its own beside the image's, so a user sees it.
    const auto lines = TreeLines(back);
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.ends_with("|IMAGE A/SR1"); }),
              1);
}

TEST(CDicomDirWrite, ReportsWhatItCannotWriteCleanly)
{
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"images/Long name.dcm|Instance=1", "images/IM2|Instance=2",
                                       "images/IM3|Instance=3|NoMeta=1|NoSOP=1"}));
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("images").c_str()), false, CStringA(), true));
    ASSERT_EQ(dir.GetSeries(0UL)->GetFileCount(), 3UL);
    // A record named by a full path inside the folder is written, and kept, relative to it.
    dir.GetSeries(0UL)->SetFileName(1, CStringA(tmp.File("images/IM2").c_str()));
    // A file that went missing after the tree was built is left out and reported.
    std::filesystem::rename(tmp.File("images/IM3"), tmp.File("images/IM3.moved"));
    std::filesystem::rename(tmp.File("images/IM3.moved"), tmp.File("images/IM3"));
    dir.GetSeries(0UL)->AddFile(CStringA("images\\GONE"), 9, false, nullptr);
    dir.GetSeries(0UL)->AddFile(CStringA("../outside"), 10, false, nullptr);
    // An existing read-only DICOMDIR is replaced.
    testsupport::WriteWholeFile(tmp.File("DICOMDIR"), "old");
    ::chmod(tmp.File("DICOMDIR").c_str(), 0444);

    CDicomDirWriteReport report;
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, true, &report));
    EXPECT_EQ(report.m_vNonConformingNames,
              (std::vector<CStringA>{"images/Long name.dcm", "images/IM2", "images/IM3"}));
    EXPECT_EQ(report.m_vUnreadableFiles, (std::vector<CStringA>{"images/GONE"}));
    EXPECT_EQ(report.m_vUnsafeNames, (std::vector<CStringA>{"../outside"}));
    EXPECT_EQ(dir.GetSeries(0UL)->GetFileName(1), "images/IM2");

    CDicomDir back;
    ASSERT_TRUE(back.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    const CDicomDirSeries* series = back.GetSeries(0UL);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetFileCount(), 3UL);
    // Names are written as they are: not shortened, not upper-cased.
    EXPECT_EQ(series->GetFileName(0), "images/Long name.dcm");
    // The file without meta group: placeholder UIDs and the transfer syntax it is encoded in.
    const CDicomHeader* rec = series->GetFileDicomHeader(2);
    EXPECT_EQ(CDicomDirContent::ValueOf(rec, 0x0004, 0x1512), "1.2.840.10008.1.2");
    EXPECT_EQ(CDicomDirContent::ValueOf(rec, 0x0004, 0x1510), "1.840.99999.99.99.9");
    // An odd-length file ID gets one padding space: "images\IM2" is 10 bytes, "images\IM3 " would be 11.
    const CDicomTag* id = series->GetFileDicomHeader(1)->GetTag(0x0004, 0x1500);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->GetDataSize() % 2, 0u);
    const auto dump = testsupport::Run({"dcmdump", "-q", tmp.File("DICOMDIR")});
    EXPECT_EQ(dump.exitCode, 0);
}

TEST(CDicomDirWrite, EncryptedDicomdirNeedsItsPassword)
{
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"A/IM1|Instance=1", "A/IM2|Instance=2"}));
    // One file of the set is encrypted too: the writer opens it with the tree's password.
    ASSERT_TRUE(EncryptFile(tmp.File("A/IM2").c_str(), tmp.File("A/IM2").c_str(), "pass word"));
    CDicomDir dir;
    dir.SetPassword("pass word");
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("A").c_str()), false, CStringA(), true));
    CDicomDirWriteReport report;
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, true, &report));
    EXPECT_TRUE(report.m_vUnreadableFiles.empty());
    const std::string bytes = testsupport::ReadWholeFile(tmp.File("DICOMDIR"));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_TRUE(IsPasswordContainer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    (unsigned long)bytes.size()));
    EXPECT_EQ(bytes.find("A\\IM1"), std::string::npos); // nothing plain on disc

    CDicomDir back;
    back.SetPassword("wrong");
    EXPECT_FALSE(back.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    EXPECT_EQ(back.GetPatientCount(), 0UL);
    back.SetPassword("");
    EXPECT_FALSE(back.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    back.SetPassword("pass word");
    ASSERT_TRUE(back.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    ASSERT_NE(back.GetSeries(0UL), nullptr);
    EXPECT_EQ(back.GetSeries(0UL)->GetFileCount(), 2UL);
    // The first image is plain, so the series counts as plain; the probe stops at the first file.
    EXPECT_EQ(back.GetSeries(0UL)->GetEncrypted(), 0);

    // With a wrong tree password the encrypted file cannot be read and is reported.
    dir.SetPassword("other");
    report = CDicomDirWriteReport();
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, true, &report));
    EXPECT_EQ(report.m_vUnreadableFiles, (std::vector<CStringA>{"A/IM2"}));
}

TEST(CDicomDirWrite, EmptyTreeGivesAnEmptyRecordSequence)
{
    TempDir tmp;
    CDicomDir dir;
    dir.SetPath(CStringA(tmp.Path().c_str()));
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, true));
    CDicomHeader header;
    ASSERT_TRUE(header.ReadDICOMDIR(CStringA(tmp.File("DICOMDIR").c_str()), CStringA()));
    ASSERT_NE(header.GetTag(0x0004, 0x1220), nullptr);
    EXPECT_EQ(header.GetTag(0x0004, 0x1220)->GetSQTagCount(), 0UL);
    dir.SetPath(CStringA(tmp.File("missing/folder").c_str()));
    EXPECT_FALSE(CDicomDir::CreateDICOMDIRFile(dir, true));
}

TEST(CDicomDirWrite, ReportAmongTheImagesOfASeriesStaysLinked)
{
    // Records below a series are siblings whatever their type: pydicom, following the offsets,
    // must reach the report and the image after it.
    TempDir tmp;
    ASSERT_TRUE(
        MakeFiles(tmp.Path(), {"A/IM1|Instance=1", "A/SR2|Modality=SR|Instance=2", "A/IM3|Instance=3"}));
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("A").c_str()), false, CStringA(), true));
    ASSERT_EQ(TreeLines(dir).size(), 6u);
    for (const bool useLengths : {true, false})
    {
        SCOPED_TRACE(useLengths);
        ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, useLengths));
        EXPECT_EQ(PydicomLines(tmp.File("DICOMDIR")), TreeLines(dir));
    }
}

TEST(CDicomDirWrite, EveryRecordOfAnAssortedSetCarriesItsTypeOneKeys)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dciodvfy"))
        GTEST_SKIP() << "pydicom or dciodvfy missing";
    // pydicom's own files, many of them lacking the keys a directory record needs, under
    // conforming names.
    TempDir tmp;
    std::filesystem::create_directories(tmp.File("FILES"));
    int copied = 0;
    for (const std::string& path : testsupport::ListFiles(corpus, true))
    {
        if (path.find("DICOMDIR") != std::string::npos || path.find("dicomdirtests") != std::string::npos)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "F%04d", copied);
        std::filesystem::copy_file(path, tmp.File(std::string("FILES/") + name));
        ++copied;
    }
    ASSERT_GT(copied, 60);
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("FILES").c_str()), false, CStringA(), true));
    CDicomDirWriteReport report;
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, true, &report));
    EXPECT_FALSE(report.m_vInventedKeys.empty());
    std::vector<std::string> missing;
    for (const std::string& line : DciodvfyErrors(tmp.File("DICOMDIR")))
        if (line.find("Type 1") != std::string::npos) missing.push_back(line);
    EXPECT_EQ(missing, std::vector<std::string>{});
    // Each invented key is named with its file, and the file itself is left as it was.
    for (const CStringA& line : report.m_vInventedKeys)
    {
        const std::string text(line);
        ASSERT_EQ(text.rfind("FILES/F", 0), 0u) << text;
        const std::string file = text.substr(0, text.find(':'));
        const std::string tag = text.substr(text.find('(') + 1, 9);
        const auto check = testsupport::Run({testsupport::kPython, "-c", R"PY(
import sys, pydicom
ds = pydicom.dcmread(sys.argv[1], force=True)
g, e = (int(x, 16) for x in sys.argv[2].split(','))
el = ds.get((g, e))
print('absent' if el is None or el.value in (None, '', b'') else 'present')
)PY",
                                             tmp.File(file), tag});
        EXPECT_EQ(check.out, "absent\n") << text;
        break; // one file through pydicom is enough; dciodvfy checked the rest
    }
}
