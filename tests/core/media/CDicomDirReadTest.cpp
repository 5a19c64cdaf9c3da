// Media directory trees built from DICOMDIRs: pydicom's test set, DCMTK's dcmmkdir, hostile file
// IDs, and the record walk's own rules.
#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomDirSeries.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomDirTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

using namespace dicomdirtest;
using testsupport::kPython;
using testsupport::TempDir;

namespace
{
// Keeps the one-series-per-file switches of a test from leaking into the next.
class SwitchGuard
{
  public:
    // The switches are static members shared by every CDicomDir in the process, so the guard saves
    // their values when it is created. Declare it before the first assignment to a switch;
    // declared later, it would save the changed value and put that one back.
    SwitchGuard()
        : m_mg(CDicomDir::m_bSeriesPerMGFile), m_us(CDicomDir::m_bSeriesPerUSFile),
          m_oneMG(CDicomDir::m_bOneSeriesPerMGFile), m_oneUS(CDicomDir::m_bOneSeriesPerUSFile),
          m_sizes(CDicomDir::m_bUseSizesInDICOMDIR)
    {
    }
    // Runs on every way out of the test body, including the early return of a failed ASSERT, so a
    // failing test still hands the switches back as it found them.
    ~SwitchGuard()
    {
        CDicomDir::m_bSeriesPerMGFile = m_mg;
        CDicomDir::m_bSeriesPerUSFile = m_us;
        CDicomDir::m_bOneSeriesPerMGFile = m_oneMG;
        CDicomDir::m_bOneSeriesPerUSFile = m_oneUS;
        CDicomDir::m_bUseSizesInDICOMDIR = m_sizes;
    }

  private:
    // One saved value per switch. A new switch needs a member here, an initialiser in the
    // constructor and an assignment in the destructor; without the last it is saved but never put
    // back.
    bool m_mg, m_us, m_oneMG, m_oneUS, m_sizes;
};

// Writes a DICOMDIR with pydicom from a list of records given as Python literals.
bool WriteDicomdir(const std::string& path, const std::string& records)
{
    // The records text is pasted in as Python source, so it must be a valid list of (type,
    // attributes) pairs, while the path travels as an argument and needs no quoting. The raw
    // literal leaves backslashes such as the one in b"\0" for Python to interpret. The root, next
    // and lower-level offsets are all written as zero, so nothing links the records and a reader
    // has just their order to build a tree from.
    const std::string script = R"PY(
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
records = )PY" + records + R"PY(
ds = Dataset()
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.1.3.10"
meta.MediaStorageSOPInstanceUID = "1.2.3.99"
meta.TransferSyntaxUID = "1.2.840.10008.1.2.1"
ds.file_meta = meta
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.preamble = b"\0" * 128
ds.FileSetID = "T"
ds.OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity = 0
ds.OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity = 0
ds.FileSetConsistencyFlag = 0
seq = []
for rec in records:
    item = Dataset()
    item.OffsetOfTheNextDirectoryRecord = 0
    item.RecordInUseFlag = 0xFFFF
    item.OffsetOfReferencedLowerLevelDirectoryEntity = 0
    item.DirectoryRecordType = rec[0]
    for k, v in rec[1].items():
        setattr(item, k, v)
    seq.append(item)
ds.DirectoryRecordSequence = Sequence(seq)
ds.save_as(sys.argv[1], write_like_original=False)
)PY";
    // Any Python error, such as a bad literal or an attribute value pydicom cannot write, gives a
    // non-zero exit code. Callers should assert on the result, or the test would go on without its
    // DICOMDIR.
    return testsupport::Run({kPython, "-c", script, path}).exitCode == 0;
}
} // namespace

TEST(CDicomDirRead, PydicomDicomdirSetReadsLikePydicom)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom corpus missing";
    SwitchGuard guard;
    // Switched off so that series stay as the records group them, which is what the tree pydicom
    // reads is compared with.
    CDicomDir::m_bSeriesPerMGFile = false;
    // Three encodings of one file set, one with its records stored out of order (linked by their
    // offsets) and one without the offset elements whose value is zero.
    for (const char* name :
         {"DICOMDIR", "DICOMDIR-implicit", "DICOMDIR-bigEnd", "DICOMDIR-reordered", "DICOMDIR-nooffset"})
    {
        // Names the file set in each failure message, since the five passes share the same
        // assertions.
        SCOPED_TRACE(name);
        const std::string folder = corpus + "/dicomdirtests";
        CDicomDir dir;
        ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(folder.c_str()), CStringA(name)));
        // The folder goes in without a trailing slash and comes back with one, so a file name can
        // be appended to the path directly.
        EXPECT_EQ(dir.GetPath(), CStringA((folder + "/").c_str()));
        // The expected tree is read by pydicom from the same file, so no listing has to be kept by
        // hand. The emptiness check matters: if pydicom produced nothing, an empty tree on our
        // side would compare equal and prove nothing.
        const auto expected = PydicomLines(folder + "/" + name);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(TreeLines(dir), expected);
        EXPECT_EQ(dir.GetPatientCount(), 2UL);
        EXPECT_TRUE(dir.GetRefusedFileIDs().empty());
        // Every image record points at a file of the set.
        for (unsigned long k = 0; dir.GetSeries(k); ++k)
            for (unsigned long i = 0; i < dir.GetSeries(k)->GetFileCount(); ++i)
                EXPECT_TRUE(std::filesystem::exists(std::string(dir.GetSeries(k)->GetPathName(i))));
        // Series of a study come in Series Number order.
        for (unsigned long k = 0; dir.GetStudy(k); ++k)
            for (unsigned long r = 1; r < dir.GetStudy(k)->GetSeriesCount(); ++r)
                EXPECT_LE(
                    CDicomDirContent::IntegerValue(dir.GetStudy(k)->GetSeries(r - 1)->GetSeriesNumber()),
                    CDicomDirContent::IntegerValue(dir.GetStudy(k)->GetSeries(r)->GetSeriesNumber()));
        EXPECT_FALSE(dir.HasEncryptedSeries());
    }
}

TEST(CDicomDirRead, NotADicomdirIsRefused)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom corpus missing";
    CDicomDir dir;
    // An ordinary image is a readable DICOM file but holds no directory, so being DICOM is not
    // enough. The next call covers a name that does not exist.
    EXPECT_FALSE(dir.CreateFromDICOMDIR(CStringA(corpus.c_str()), CStringA("CT_small.dcm")));
    EXPECT_FALSE(dir.CreateFromDICOMDIR(CStringA(corpus.c_str()), CStringA("no-such-file")));
    // The same object went through both failed reads, and neither may leave patients behind.
    EXPECT_EQ(dir.GetPatientCount(), 0UL);
}

TEST(CDicomDirRead, DcmmkdirDicomdirReadsIntoTheExpectedTree)
{
    if (!testsupport::HaveProgram("dcmmkdir")) GTEST_SKIP() << "dcmmkdir missing";
    TempDir tmp;
    // Each entry is a relative path followed by attributes. What an entry leaves out is filled in
    // by MakeFiles: the name Doe^Jane, the date 20240102, the modality CT and the series number 1
    // checked below are such defaults.
    ASSERT_TRUE(
        MakeFiles(tmp.Path(), {
                                  "DATA/P1/IM1|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=2",
                                  "DATA/P1/IM2|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=1",
                                  "DATA/P1/IM3|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.2|Modality=MR|"
                                  "SeriesNumber=2",
                                  "DATA/P2/IM1|PatientID=P2|PatientName=Roe^Ann|StudyUID=1.2.2|"
                                  "SeriesUID=1.2.2.1",
                              }));
    // DATA is looked up relative to the input directory, so the file IDs start with DATA and
    // resolve against the folder that holds the DICOMDIR.
    const auto r = testsupport::Run(
        {"dcmmkdir", "-q", "+id", tmp.Path(), "+D", tmp.File("DICOMDIR"), "+r", "+I", "DATA"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    EXPECT_EQ(TreeLines(dir), PydicomLines(tmp.File("DICOMDIR")));
    ASSERT_EQ(dir.GetPatientCount(), 2UL);
    const CDicomDirPatient* p1 = dir.GetPatient(0);
    EXPECT_EQ(p1->GetPatientID(), "P1");
    EXPECT_EQ(p1->GetPatientName(), "Doe^Jane");
    ASSERT_EQ(p1->GetStudyCount(), 1UL);
    const CDicomDirStudy* study = p1->GetStudy(0);
    EXPECT_EQ(study->GetStudyInstanceUID(), "1.2.1");
    EXPECT_EQ(study->GetStudyDate(), "20240102");
    ASSERT_EQ(study->GetSeriesCount(), 2UL);
    EXPECT_EQ(study->GetSeries(0)->GetModality(), "CT");
    EXPECT_EQ(study->GetSeries(0)->GetFileCount(), 2UL);
    EXPECT_EQ(study->GetSeries(1)->GetModality(), "MR");
    // Records keep their DICOMDIR order and the file ID's separators until asked for a name.
    EXPECT_EQ(study->GetSeries(0)->GetFileName(0).Left(8), "DATA/P1/");
    EXPECT_EQ(study->GetSeries(0)->GetSeriesNumber(), "1");
    // Zero means the files were looked at and are not encrypted. Where the files are missing the
    // value is -1, as the record walk test shows.
    EXPECT_EQ(study->GetSeries(0)->GetEncrypted(), 0);
    // Fails just when the image has neither an instance UID nor a record header behind it; either
    // one is enough to pass.
    EXPECT_FALSE(study->GetSeries(0)->GetImage(0)->GetSOPInstanceUID().IsEmpty() &&
                 study->GetSeries(0)->GetFileDicomHeader(0) == nullptr);
    // One header per directory record: 2 patients + 2 studies + 3 series + 4 images = 11.
    EXPECT_EQ(dir.GetHeaderCount(), 11UL);

    // Every image carries its file's UIDs, as pydicom reads them from the file itself.
    int images = 0;
    // GetSeries on the directory numbers the series across all patients and studies and returns
    // null past the last one, which ends the loop.
    for (unsigned long k = 0; dir.GetSeries(k); ++k)
        for (unsigned long i = 0; i < dir.GetSeries(k)->GetFileCount(); ++i)
        {
            const CDicomDirImage* image = dir.GetSeries(k)->GetImage(i);
            const std::string path(dir.GetSeries(k)->GetPathName(i));
            const auto file = testsupport::Run({kPython, "-c", R"PY(
import sys, pydicom
ds = pydicom.dcmread(sys.argv[1])
print(ds.SOPInstanceUID, ds.SOPClassUID, ds.file_meta.TransferSyntaxUID)
)PY",
                                                path});
            ASSERT_EQ(file.exitCode, 0) << file.err;
            // The closing newline matches the one Python's print adds, so the two strings can be
            // compared whole.
            const std::string ours = std::string(dir.GetSeries(k)->GetSOPInstanceUID(i)) + " " +
                                     std::string(image->GetSOPClassUID()) + " " +
                                     std::string(image->GetTransferSyntaxUID()) + "\n";
            EXPECT_EQ(ours, file.out) << path;
            ++images;
        }
    // Guards the loops above: with no series or no files they would run zero times and pass
    // without comparing anything.
    EXPECT_EQ(images, 4);
}

// A directory of many thousands of records is not held twice: an image record points at the directory's
// own record, while a copy of the directory holds records of its own that outlive the original.
TEST(CDicomDirRead, ImageRecordsShareTheDirectorysRecordsAndCopiesOwnTheirs)
{
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"DATA/IM1|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=1",
                                       "DATA/IM2|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1|Instance=2"}));
    const auto r = testsupport::Run(
        {"dcmmkdir", "-q", "+id", tmp.Path(), "+D", tmp.File("DICOMDIR"), "+r", "+I", "DATA"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Held by pointer so that the original can be destroyed in the middle of the test while its
    // copy lives on.
    auto dir = std::make_unique<CDicomDir>();
    ASSERT_TRUE(dir->CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    ASSERT_TRUE(dir->GetSeries(0UL) && dir->GetSeries(0UL)->GetFileCount() == 2);
    std::vector<const CDicomHeader*> records;
    for (unsigned long i = 0; i < dir->GetHeaderCount(); ++i)
        records.push_back(dir->GetHeader(i));
    // Compares addresses, not contents: a record with equal values but its own storage would fail
    // here, because it would mean the directory is held twice.
    for (unsigned long i = 0; i < 2; ++i)
        EXPECT_NE(std::find(records.begin(), records.end(), dir->GetSeries(0UL)->GetFileDicomHeader(i)),
                  records.end());

    const CDicomDir copy(*dir);
    // From here on the pointers gathered in records dangle and must not be used. If the copy still
    // pointed into the original's headers, the reads below would touch freed memory.
    dir.reset();
    const CDicomDirSeries* series = copy.GetSeries(0UL);
    ASSERT_TRUE(series && series->GetFileCount() == 2);
    for (unsigned long i = 0; i < 2; ++i)
    {
        const CDicomHeader* record = series->GetFileDicomHeader(i);
        ASSERT_NE(record, nullptr);
        const CDicomTag* id = record->GetTag(0x0004, 0x1500);
        ASSERT_TRUE(id && id->GetData());
        // The header keeps the file ID as it is stored, with backslashes between its parts.
        // DATA\IM1 is eight characters, an even length that needs no padding, so the raw bytes
        // equal the text. For i = 0 the expected ID is DATA\IM1, for i = 1 DATA\IM2.
        EXPECT_EQ(std::string((const char*)id->GetData(), id->GetDataSize()).substr(0, 9),
                  "DATA\\IM" + std::to_string(i + 1));
    }
}

TEST(CDicomDirRead, HostileFileIdsNeverLeaveTheFolder)
{
    TempDir outside;
    TempDir tmp;
    // The file set sits one level below the temporary folder, so a path that climbs out of it
    // still ends inside the test's own area.
    const std::string set = tmp.Path() + "/set";
    std::filesystem::create_directories(set + "/A");
    ASSERT_TRUE(MakeFiles(set, {"A/GOOD|PatientID=P1"}));
    ASSERT_TRUE(MakeFiles(outside.Path(), {"SECRET|PatientID=X"}));
    // A link on the disc that leads out of the file set.
    std::filesystem::create_symlink(outside.File("SECRET"), set + "/A/LINK");
    // A pipe would block the first read of it for ever.
    ASSERT_EQ(::mkfifo((set + "/A/PIPE").c_str(), 0600), 0);
    // Nine image records, of which just A/GOOD may be accepted. Two leading parts are in the raw
    // text for Python to read: the doubled backslash in C:\\WINDOWS becomes a single one, and the
    // empty first part of the eighth ID makes it start with a separator, like an absolute path.
    const std::string records = R"([
        ("PATIENT", {"PatientID": "P1", "PatientName": "Doe"}),
        ("STUDY", {"StudyInstanceUID": "1.2.3.4", "StudyDate": "20240101", "StudyTime": "1", "StudyID": "1"}),
        ("SERIES", {"SeriesInstanceUID": "1.2.3.4.1", "Modality": "CT", "SeriesNumber": "1"}),
        ("IMAGE", {"ReferencedFileID": ["..", "x"], "InstanceNumber": "1"}),
        ("IMAGE", {"ReferencedFileID": "/etc/passwd", "InstanceNumber": "2"}),
        ("IMAGE", {"ReferencedFileID": ["A", "..", "..", "SECRET"], "InstanceNumber": "3"}),
        ("IMAGE", {"ReferencedFileID": "C:\\WINDOWS", "InstanceNumber": "4"}),
        ("IMAGE", {"ReferencedFileID": ["A", "LINK"], "InstanceNumber": "5"}),
        ("IMAGE", {"ReferencedFileID": ["A", "GOOD"], "InstanceNumber": "6"}),
        ("IMAGE", {"ReferencedFileID": ["A", "PIPE"], "InstanceNumber": "7"}),
        ("IMAGE", {"ReferencedFileID": ["", "dev", "zero"], "InstanceNumber": "8"}),
        ("IMAGE", {"ReferencedFileID": "A", "InstanceNumber": "9"}),
    ])";
    ASSERT_TRUE(WriteDicomdir(set + "/DICOMDIR", records));
    CDicomDir dir;
    // Refused file IDs do not fail the read: the directory loads, and the refused images are
    // simply left out of their series.
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(set.c_str()), CStringA("DICOMDIR")));
    CDicomDirSeries* series = dir.GetSeries(0UL);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetFileCount(), 1UL);
    EXPECT_EQ(series->GetFileName(0), "A/GOOD");
    EXPECT_EQ(series->GetPathName(0), CStringA((set + "/A/GOOD").c_str()));
    using Why = CDicomDir::FileIDRefusal;
    // The two lists run in parallel: the reason at an index belongs to the file ID at the same
    // index. Nine images less the accepted one leaves 8.
    ASSERT_EQ(dir.GetRefusedFileIDs().size(), 8u);
    ASSERT_EQ(dir.GetFileIDRefusals().size(), 8u);
    const std::vector<Why> why(dir.GetFileIDRefusals().begin(), dir.GetFileIDRefusals().end());
    // Follows record order with the accepted image skipped. A path that climbs out counts as
    // LeavesFolder even if nothing exists there, and so does LINK, whose name lies inside the set
    // but whose target does not. The pipe and the directory A are inside, but are not regular
    // files, hence NotAFile.
    EXPECT_EQ(why,
              (std::vector<Why>{Why::LeavesFolder, Why::LeavesFolder, Why::LeavesFolder, Why::LeavesFolder,
                                Why::LeavesFolder, Why::NotAFile, Why::LeavesFolder, Why::NotAFile}));
    // Index 5 is instance 7, since the accepted instance 6 takes no place in the list. Refused IDs
    // are reported as recorded, with backslashes, unlike the slashes of GetFileName.
    EXPECT_EQ(dir.GetRefusedFileIDs()[5], "A\\PIPE");
    EXPECT_EQ(dir.GetRefusedFileIDs()[6], "\\dev\\zero");
    // The memory estimate reads only files inside the set.
    series->CalcMemRequired();
    EXPECT_GT(series->GetMemRequired(), 0u);
}

TEST(CDicomDirRead, RecordWalkPlacesRecordsByTheirOrder)
{
    SwitchGuard guard;
    // With this switch on, each US image becomes a series of its own, which is where the four
    // series named U1 to U4 below come from.
    CDicomDir::m_bSeriesPerUSFile = true;
    TempDir tmp;
    // The first SERIES comes before any patient or study, so it has nowhere to go. The
    // PRESENTATION record sits between two images to show that it neither counts as an image nor
    // ends the series: U4 still belongs to 1.1.1. The last IMAGE has no file ID and adds no file.
    const std::string records = R"([
        ("SERIES", {"SeriesInstanceUID": "9", "Modality": "CT", "SeriesNumber": "1"}),
        ("PATIENT", {"PatientID": "P1"}),
        ("STUDY", {"StudyInstanceUID": "1.1"}),
        ("SERIES", {"SeriesInstanceUID": "1.1.1", "Modality": "US", "SeriesNumber": "3"}),
        ("IMAGE", {"ReferencedFileID": "U1"}),
        ("IMAGE", {"ReferencedFileID": "U2"}),
        ("IMAGE", {"ReferencedFileID": "U3"}),
        ("PRESENTATION", {"ReferencedFileID": "PR"}),
        ("IMAGE", {"ReferencedFileID": "U4"}),
        ("SERIES", {"SeriesInstanceUID": "1.1.2", "Modality": "CT", "SeriesNumber": "2"}),
        ("PATIENT", {"PatientID": "P2"}),
        ("SERIES", {"SeriesInstanceUID": "1.1.3", "Modality": "CT", "SeriesNumber": "1"}),
        ("IMAGE", {"ReferencedFileID": "C1", "ReferencedSOPClassUIDInFile": "1.2", "ReferencedSOPInstanceUIDInFile": "1.3"}),
        ("IMAGE", {}),
    ])";
    ASSERT_TRUE(WriteDicomdir(tmp.File("DICOMDIR"), records));
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
    ASSERT_EQ(dir.GetPatientCount(), 2UL);
    // P2 has no study: its SERIES record joins the last study (of P1); the image-less series 1.1.2 is
    // dropped.
    EXPECT_EQ(dir.GetPatient(1)->GetStudyCount(), 0UL);
    const CDicomDirStudy* study = dir.GetPatient(0)->GetStudy(0);
    // 1.1.1 splits into 4 series, one per US image, and 1.1.3 adds 1, making 5. Series 9 and 1.1.2
    // contribute none.
    ASSERT_EQ(study->GetSeriesCount(), 5UL);
    // 1.1.3 is recorded last but has series number 1, so it sorts ahead of the US series with
    // number 3.
    EXPECT_EQ(study->GetSeries(0)->GetSeriesInstanceUID(), "1.1.3");
    const CDicomDirSeries* ct = study->GetSeries(0);
    EXPECT_EQ(ct->GetFileCount(), 1UL);
    // Image records name their file's UIDs as Referenced ... in File.
    EXPECT_EQ(ct->GetImage(0)->GetSOPClassUID(), "1.2");
    EXPECT_EQ(ct->GetSOPInstanceUID(0), "1.3");
    // Four US images, one series each in image order, repeating the series record's attributes.
    for (unsigned long r = 1; r < 5; ++r)
    {
        // Series 1 to 4 hold U1 to U4. All four share series number 3, so sorting must keep equal
        // numbers in record order for this to hold.
        EXPECT_EQ(study->GetSeries(r)->GetFileName(0), CStringA(("U" + std::to_string(r)).c_str()));
        EXPECT_EQ(study->GetSeries(r)->GetSeriesInstanceUID(), "1.1.1");
        EXPECT_EQ(study->GetSeries(r)->GetModality(), "US");
        EXPECT_EQ(study->GetSeries(r)->GetFileCount(), 1UL);
        // The files are missing: encryption stays unknown.
        EXPECT_EQ(study->GetSeries(r)->GetEncrypted(), -1);
    }
}

// Offsets that cannot be followed (a loop, one that names no record, a missing root) leave the
// walk to the records' order; a set stored in order then still gives its whole tree.
TEST(CDicomDirRead, OffsetsThatLinkNoTreeFallBackToTheRecordOrder)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom corpus missing";
    SwitchGuard guard;
    CDicomDir::m_bSeriesPerMGFile = false;
    const std::string original = corpus + "/dicomdirtests/DICOMDIR";
    const auto expected = PydicomLines(original);
    ASSERT_FALSE(expected.empty());
    CDicomHeader header;
    ASSERT_TRUE(header.ReadFile(CStringA(original.c_str()), true));
    CDicomTag* records = header.GetTag(0x0004, 0x1220);
    ASSERT_NE(records, nullptr);
    // The patches use records 1 and 3 by index, so there must be enough of them.
    ASSERT_GT(records->GetSQTagCount(), 4UL);
    // Where a value sits in the file, and where a record starts.
    auto valueAt = [&](unsigned long record, unsigned short element)
    {
        // Gives 0 when the record lacks the element. The check on p.at below stops such a patch
        // before it overwrites the start of the file.
        CDicomTag* e = records->GetSQTag(record)->GetSQTag((unsigned short)0x0004, element);
        return e ? e->GetOffset() : 0;
    };
    // An item starts with a 4-byte tag and a 4-byte length, and GetOffset points past them to the
    // content, so 8 is taken off to reach the item's start, which is what directory offsets refer
    // to. Indexes count from 0, so this is the fourth record. Adding 2, as one patch does, lands
    // inside the item and matches no record.
    const uint64_t third = records->GetSQTag(3UL)->GetOffset() - 8;
    struct Patch
    {
        const char* what;
        // File position of the four value bytes to overwrite, not of the element's tag.
        uint64_t at;
        // Offsets in a DICOMDIR are 32-bit. The bytes are copied in the machine's own order, which
        // fits the little-endian file on a little-endian host.
        uint32_t value;
    } patches[] = {
        {"a record that is its own next", valueAt(3, 0x1400), uint32_t(third)},
        {"a lower-level offset inside a record", valueAt(1, 0x1420), uint32_t(third + 2)},
        {"no root", header.GetTag(0x0004, 0x1200)->GetOffset(), 0},
        {"the root names the last record", header.GetTag(0x0004, 0x1200)->GetOffset(),
         uint32_t(records->GetSQTag(records->GetSQTagCount() - 1)->GetOffset() - 8)},
    };
    TempDir tmp;
    const std::string bytes = testsupport::ReadWholeFile(original);
    for (const Patch& p : patches)
    {
        SCOPED_TRACE(p.what);
        ASSERT_GT(p.at, 0u);
        // Each pass starts from the untouched bytes, so exactly one offset is wrong at a time.
        // Overwriting four bytes in place keeps the length, and every other offset in the file
        // stays valid.
        std::string patched = bytes;
        std::memcpy(patched.data() + p.at, &p.value, 4);
        ASSERT_TRUE(testsupport::WriteWholeFile(tmp.File("DICOMDIR"), patched));
        CDicomDir dir;
        ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(tmp.Path().c_str()), CStringA("DICOMDIR")));
        // The expected tree comes from the unpatched file, so a walk that trusted the bad offset
        // and lost or repeated records would show up here. The image files are not copied along;
        // the tree is built from the records alone.
        EXPECT_EQ(TreeLines(dir), expected);
    }
}
