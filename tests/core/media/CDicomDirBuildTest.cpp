// Media directory trees built from files, and what a tree does with its records: order, copies,
// sub-trees, the cursor, removal and the memory estimate.
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CFileNames.h"
#include "COpenSeriesRegistry.h"
#include "DicomDirTestSupport.h"
#include "PasswordContainer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace dicomdirtest;
using testsupport::TempDir;

namespace
{
class SwitchGuard
{
  public:
    SwitchGuard() : m_oneMG(CDicomDir::m_bOneSeriesPerMGFile), m_sizes(CDicomDir::m_bUseSizesInDICOMDIR) {}
    ~SwitchGuard()
    {
        CDicomDir::m_bOneSeriesPerMGFile = m_oneMG;
        CDicomDir::m_bUseSizesInDICOMDIR = m_sizes;
    }

  private:
    bool m_oneMG, m_sizes;
};

// One folder of files shared by the tests that only read it.
class DicomDirFiles : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        s_ok = MakeFiles(s_dir->Path(),
                         {
                             // Patient P1: one study, CT series numbered 10, 2 and none.
                             "disc/images/C10A|StudyUID=1.1|SeriesUID=1.1.10|SeriesNumber=10|Instance=3",
                             "disc/images/C10B|StudyUID=1.1|SeriesUID=1.1.10|SeriesNumber=10|Instance=-1",
                             "disc/images/C10C|StudyUID=1.1|SeriesUID=1.1.10|SeriesNumber=10|Instance=",
                             "disc/images/C2|StudyUID=1.1|SeriesUID=1.1.2|SeriesNumber=2",
                             "disc/images/CN|StudyUID=1.1|SeriesUID=1.1.0|SeriesNumber=",
                             // A two-frame CT with the UID of an existing series starts a series of its own.
                             "disc/images/CMF|StudyUID=1.1|SeriesUID=1.1.2|SeriesNumber=2|Frames=2",
                             // Patient with neither name nor ID, nor study or series UIDs: one of each.
                             "disc/images/sub/N1|PatientName=|PatientID=|StudyUID=|SeriesUID=",
                             "disc/images/sub/N2|PatientName=|PatientID=|StudyUID=|SeriesUID=",
                             // Four single-frame MG files of one series.
                             "disc/images/mg/M1|PatientID=P3|StudyUID=3.1|SeriesUID=3.1.1|Modality=MG",
                             "disc/images/mg/M2|PatientID=P3|StudyUID=3.1|SeriesUID=3.1.1|Modality=MG",
                             "disc/images/mg/M3|PatientID=P3|StudyUID=3.1|SeriesUID=3.1.1|Modality=MG",
                             "disc/images/mg/M4|PatientID=P3|StudyUID=3.1|SeriesUID=3.1.1|Modality=MG",
                         });
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string Images() { return s_dir->Path() + "/disc/images"; }

    static TempDir* s_dir;
    static bool s_ok;
};
TempDir* DicomDirFiles::s_dir = nullptr;
bool DicomDirFiles::s_ok = false;

CDicomDirSeries* FindSeries(CDicomDir& dir, const char* uid, unsigned long skip = 0)
{
    for (unsigned long k = 0; CDicomDirSeries* s = dir.GetSeries(k); ++k)
        if (s->GetSeriesInstanceUID() == uid && skip-- == 0) return s;
    return nullptr;
}

unsigned long CountSeries(CDicomDir& dir, const char* uid)
{
    unsigned long n = 0;
    for (unsigned long k = 0; CDicomDirSeries* s = dir.GetSeries(k); ++k)
        n += s->GetSeriesInstanceUID() == uid;
    return n;
}
} // namespace

TEST_F(DicomDirFiles, FolderBuildGroupsByIdentifiers)
{
    ASSERT_TRUE(s_ok);
    SwitchGuard guard;
    CDicomDir::m_bOneSeriesPerMGFile = true;
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(Images().c_str()), true, CStringA(), false));
    EXPECT_EQ(dir.GetPath(), CStringA((Images() + "/").c_str()));
    ASSERT_EQ(dir.GetPatientCount(), 3UL);

    // Series of P1's study in Series Number order: none (0), 2, 2 (the multi-frame file), 10.
    CDicomDirPatient* p1 = nullptr;
    for (unsigned long p = 0; p < dir.GetPatientCount(); ++p)
        if (dir.GetPatient(p)->GetPatientID() == "P1") p1 = dir.GetPatient(p);
    ASSERT_NE(p1, nullptr);
    ASSERT_EQ(p1->GetStudyCount(), 1UL);
    const CDicomDirStudy* study = p1->GetStudy(0);
    ASSERT_EQ(study->GetSeriesCount(), 4UL);
    EXPECT_EQ(study->GetSeries(0)->GetSeriesNumber(), "");
    EXPECT_EQ(study->GetSeries(1)->GetSeriesNumber(), "2");
    EXPECT_EQ(study->GetSeries(2)->GetSeriesNumber(), "2");
    EXPECT_EQ(study->GetSeries(3)->GetSeriesNumber(), "10");
    EXPECT_EQ(CountSeries(dir, "1.1.2"), 2UL);

    // Images ordered by Instance Number: none (0) first, -1 after every non-negative number.
    const CDicomDirSeries* s10 = study->GetSeries(3);
    ASSERT_EQ(s10->GetFileCount(), 3UL);
    EXPECT_EQ(s10->GetFileName(0), "C10C");
    EXPECT_EQ(s10->GetFileName(1), "C10A");
    EXPECT_EQ(s10->GetFileName(2), "C10B");
    EXPECT_EQ(s10->GetPathName(1), CStringA((Images() + "/C10A").c_str()));
    EXPECT_EQ(s10->GetRows(), 4);
    EXPECT_EQ(s10->GetBitsStored(), 12);
    EXPECT_GT(s10->GetMemRequired(), 0u);
    EXPECT_EQ(s10->GetFrameCount(), 0u); // nothing loaded

    // Files without identifiers group together; names keep their folder with "/".
    const CDicomDirSeries* anonymous = FindSeries(dir, "");
    ASSERT_NE(anonymous, nullptr);
    EXPECT_EQ(anonymous->GetFileCount(), 2UL);
    EXPECT_EQ(anonymous->GetFileName(0).Left(4), "sub/");

    // MG files one series each.
    EXPECT_EQ(CountSeries(dir, "3.1.1"), 4UL);
    CDicomDir::m_bOneSeriesPerMGFile = false;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(Images().c_str()), true, CStringA(), false));
    EXPECT_EQ(CountSeries(dir, "3.1.1"), 1UL);
}

TEST_F(DicomDirFiles, UpperLevelRootsTheTreeInTheParentFolder)
{
    ASSERT_TRUE(s_ok);
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromPath(CStringA(Images().c_str()), false, CStringA(), true));
    EXPECT_EQ(dir.GetPath(), CStringA((s_dir->Path() + "/disc/").c_str()));
    unsigned long images = 0;
    for (unsigned long k = 0; CDicomDirSeries* s = dir.GetSeries(k); ++k)
        for (unsigned long i = 0; i < s->GetFileCount(); ++i, ++images)
        {
            EXPECT_EQ(s->GetFileName(i).Left(7), "images/");
            EXPECT_TRUE(std::filesystem::exists(std::string(s->GetPathName(i))));
        }
    EXPECT_EQ(images, 6UL); // not recursive: the six files directly in images
}

TEST_F(DicomDirFiles, OpenFilesAndPathListsGroupTheSameWay)
{
    ASSERT_TRUE(s_ok);
    std::vector<CStringA> paths;
    SearchFolderForDicomFiles(Images().c_str(), true, paths);
    EXPECT_EQ(paths.size(), 12u);
    CDicomDir byPaths;
    byPaths.CreateFromFileNames(paths);
    CDicomDir byFolder;
    byFolder.CreateFromPath(CStringA(Images().c_str()), true, CStringA(), false);
    EXPECT_EQ(byPaths.GetPatientCount(), byFolder.GetPatientCount());
    // A full path is the record's name and its path.
    EXPECT_EQ(byPaths.GetSeries(0UL)->GetPathName(0)[0], '/');

    std::vector<CDicomFile*> files;
    for (const CStringA& path : paths)
    {
        auto* header = new CDicomFile();
        ASSERT_TRUE(header->ReadHeader(path, true));
        files.push_back(header);
    }
    CDicomDir open;
    open.AddDicomFiles(files, true); // the series own what they keep
    EXPECT_EQ(open.GetPatientCount(), byFolder.GetPatientCount());
    unsigned long loaded = 0;
    for (unsigned long k = 0; CDicomDirSeries* s = open.GetSeries(k); ++k)
    {
        loaded += s->GetLoadedFileCount();
        EXPECT_EQ(s->GetLoadedFileCount(), s->GetFileCount());
    }
    EXPECT_EQ(loaded, 12UL);
    // The frame count follows the loaded files (the multi-frame CT has two).
    CDicomDirSeries* multi = nullptr;
    for (unsigned long skip = 0; CDicomDirSeries* s = FindSeries(open, "1.1.2", skip); ++skip)
        if (s->GetFrameCount() == 2) multi = s;
    EXPECT_NE(multi, nullptr);
    // Sorting loaded files by Instance Number keeps the order when one lacks it.
    CDicomDirSeries* s10 = FindSeries(open, "1.1.10");
    ASSERT_NE(s10, nullptr);
    CDicomFile* first = s10->GetDicomFile(0UL);
    s10->SortDicomFiles();
    EXPECT_EQ(s10->GetDicomFile(0UL), first);
}

// Both builders from file names (a folder's names and a list of full paths) report each file tried and
// stop at the file after the one their progress refuses, keeping what they read.
TEST_F(DicomDirFiles, BuildersFromNamesReportEachFileAndStopWhenAsked)
{
    ASSERT_TRUE(s_ok);
    std::vector<CStringA> paths;
    SearchFolderForDicomFiles(Images().c_str(), true, paths);
    ASSERT_EQ(paths.size(), 12u);
    struct Case
    {
        bool fromPaths;
        unsigned long stopAfter; // 0: never
        unsigned long calls, files;
    };
    for (const Case c :
         {Case{false, 0, 12, 12}, Case{false, 5, 5, 5}, Case{true, 0, 12, 12}, Case{true, 5, 5, 5}})
    {
        SCOPED_TRACE(::testing::Message() << "from paths " << c.fromPaths << ", stop after " << c.stopAfter);
        CDicomDir dir;
        std::vector<unsigned long> tried;
        dir.SetFileProgress(
            [&](unsigned long done, unsigned long total)
            {
                EXPECT_EQ(total, 12UL);
                tried.push_back(done);
                return c.stopAfter == 0 || done < c.stopAfter;
            });
        if (c.fromPaths)
            dir.CreateFromFileNames(paths);
        else
            dir.CreateFromPath(CStringA(Images().c_str()), true, CStringA(), false);
        ASSERT_EQ(tried.size(), c.calls);
        for (unsigned long i = 0; i < c.calls; ++i)
            EXPECT_EQ(tried[i], i + 1);
        unsigned long files = 0;
        for (unsigned long k = 0; CDicomDirSeries* series = dir.GetSeries(k); ++k)
            files += series->GetFileCount();
        EXPECT_EQ(files, c.files);
    }
}

TEST_F(DicomDirFiles, SeriesTemplateSplitsFilesThatDiffer)
{
    ASSERT_TRUE(s_ok);
    TempDir tmp;
    // The template (explicit VR, no meta group) holds Image Type and values both files share:
    // a file whose Image Type differs from the template's starts a series of its own.
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"A/F1|PatientID=Q|SeriesUID=9.1|Instance=1",
                                       "A/F2|PatientID=Q|SeriesUID=9.1|Instance=2"}));
    const std::string script = R"PY(
import pydicom, sys
f2 = pydicom.dcmread(sys.argv[1])
f2.ImageType = "DERIVED"
f2.save_as(sys.argv[1])
f1 = pydicom.dcmread(sys.argv[2])
t = pydicom.Dataset()
for k in ("ImageType", "Modality", "PatientID", "StudyInstanceUID", "SeriesInstanceUID", "StudyDate", "SeriesNumber"):
    setattr(t, k, getattr(f1, k))
t.is_little_endian, t.is_implicit_VR = True, False
t.save_as(sys.argv[3], write_like_original=True)
)PY";
    ASSERT_EQ(testsupport::Run(
                  {testsupport::kPython, "-c", script, tmp.File("A/F2"), tmp.File("A/F1"), tmp.File("T")})
                  .exitCode,
              0);
    CDicomDir dir;
    ASSERT_TRUE(
        dir.CreateFromPath(CStringA(tmp.File("A").c_str()), false, CStringA(tmp.File("T").c_str()), false));
    EXPECT_EQ(CountSeries(dir, "9.1"), 2UL);
    ASSERT_NE(FindSeries(dir, "9.1"), nullptr);
    EXPECT_EQ(FindSeries(dir, "9.1")->GetExtraTagCount(), 7UL);
    ASSERT_TRUE(dir.CreateFromPath(CStringA(tmp.File("A").c_str()), false, CStringA(), false));
    EXPECT_EQ(CountSeries(dir, "9.1"), 1UL);
}

TEST(CDicomDirBuild, UndecryptableFileIsReportedNotSwallowed)
{
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"F1|Instance=1", "F2|Instance=2", "F3|Instance=3", "F4|Instance=4"}));
    ASSERT_TRUE(EncryptFile(tmp.File("F3").c_str(), tmp.File("F3").c_str(), "right"));
    CFileNames names;
    for (const char* n : {"F1", "F2", "F3", "F4"})
        names.Add(CStringA(n));
    CDicomDir dir;
    dir.SetPath(CStringA((tmp.Path() + "/").c_str()));
    dir.SetPassword("wrong");
    EXPECT_FALSE(dir.CreateFromFileNames(names, CStringA()));
    ASSERT_EQ(dir.GetFailedFileNames().size(), 1u);
    EXPECT_EQ(dir.GetFailedFileNames()[0], "F3");
    ASSERT_NE(dir.GetSeries(0UL), nullptr);
    EXPECT_EQ(dir.GetSeries(0UL)->GetFileCount(), 3UL);

    dir.SetPassword("right");
    EXPECT_TRUE(dir.CreateFromFileNames(names, CStringA()));
    EXPECT_TRUE(dir.GetFailedFileNames().empty());
    EXPECT_EQ(dir.GetSeries(0UL)->GetFileCount(), 4UL);
    EXPECT_EQ(dir.GetSeries(0UL)->GetFileName(2), "F3");
    EXPECT_EQ(dir.GetSeries(0UL)->GetPassword(), "right");
    // The overload with a root never decrypts: the container is skipped.
    EXPECT_TRUE(dir.CreateFromFileNames(CStringA((tmp.Path() + "/").c_str()), names, CStringA()));
    EXPECT_EQ(dir.GetSeries(0UL)->GetFileCount(), 3UL);
}

// A file that starts like a protected container but whose eighth byte is not the mark's zero is no
// container: with a password set it is skipped as a file that does not read, not reported as one the
// password failed on (which would have the user asked for another password).
TEST(CDicomDirBuild, AFileWhoseMarkDiffersInItsEighthByteIsNoProtectedFile)
{
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"F1|Instance=1", "F2|Instance=2"}));
    ASSERT_TRUE(testsupport::WriteWholeFile(tmp.File("F3"), std::string("KDCMENCX") + std::string(200, '\x01')));
    CFileNames names;
    for (const char* n : {"F1", "F2", "F3"})
        names.Add(CStringA(n));
    CDicomDir dir;
    dir.SetPath(CStringA((tmp.Path() + "/").c_str()));
    dir.SetPassword("any");
    EXPECT_TRUE(dir.CreateFromFileNames(names, CStringA()));
    EXPECT_TRUE(dir.GetFailedFileNames().empty());
    ASSERT_NE(dir.GetSeries(0UL), nullptr);
    EXPECT_EQ(dir.GetSeries(0UL)->GetFileCount(), 2UL);
}

TEST_F(DicomDirFiles, CopiesSubTreesCursorAndRemoval)
{
    ASSERT_TRUE(s_ok);
    CDicomDir dir;
    dir.SetPassword("secret");
    ASSERT_TRUE(dir.CreateFromPath(CStringA(Images().c_str()), true, CStringA(), false));
    EXPECT_EQ(dir.GetPassword(), "secret"); // a build keeps folder and password

    CDicomDir copy(dir);
    EXPECT_EQ(TreeLines(copy), TreeLines(dir));
    EXPECT_TRUE(copy.GetPassword().IsEmpty());
    EXPECT_EQ(copy.GetPath(), dir.GetPath());
    ASSERT_NE(copy.GetLastPatient(), nullptr);
    EXPECT_EQ(copy.GetLastPatient()->GetPatientID(), dir.GetLastPatient()->GetPatientID());
    // Copied image records take the series' SOP class and lose their instance UID.
    EXPECT_EQ(copy.GetSeries(0UL)->GetImage(0)->GetSOPClassUID(), dir.GetSeries(0UL)->GetSOPClassUID());
    EXPECT_TRUE(copy.GetSeries(0UL)->GetImage(0)->GetSOPInstanceUID().IsEmpty());

    CDicomDir sub;
    sub.CreateSubDir(dir, 0, 0, 1);
    ASSERT_EQ(sub.GetPatientCount(), 1UL);
    ASSERT_EQ(sub.GetPatient(0)->GetStudyCount(), 1UL);
    ASSERT_EQ(sub.GetPatient(0)->GetStudy(0)->GetSeriesCount(), 1UL);
    EXPECT_EQ(sub.GetSeries(0UL)->GetSeriesInstanceUID(), dir.GetSeries(0, 0, 1)->GetSeriesInstanceUID());
    sub.CreateSubDir(dir, 0, 0, 99);
    EXPECT_EQ(sub.GetPatient(0)->GetStudy(0)->GetSeriesCount(), 0UL);

    // Cursor: only onto series with images.
    EXPECT_TRUE(dir.SetCurrentSeries(0, 0, 1));
    EXPECT_EQ(dir.GetCurrentSeries(), dir.GetSeries(0, 0, 1));
    EXPECT_FALSE(dir.SetCurrentSeries(0, 0, 99));
    EXPECT_EQ(dir.GetActiveSeries(), 1u);
    CDicomDirSeries* current = dir.GetCurrentSeries();
    while (current->GetFileCount())
        current->RemoveFile(0UL);
    EXPECT_EQ(dir.GetCurrentSeries(), nullptr);
    EXPECT_FALSE(dir.SetCurrentSeries(0, 0, 1));

    // Removal resets the cursor and the back pointers.
    CDicomDirStudy* study = dir.GetPatient(0)->GetStudy(0);
    dir.RemoveSeries(study->GetSeries(1));
    EXPECT_EQ(dir.GetActiveSeries(), 1u); // still below the series count
    dir.RemoveStudy(study);
    EXPECT_EQ(dir.GetPatient(0)->GetStudyCount(), 0UL);
    EXPECT_EQ(dir.GetActiveStudy(), 0u);
    while (dir.GetPatientCount())
        dir.RemovePatient(dir.GetPatient(0));
    EXPECT_EQ(dir.GetLastPatient(), nullptr);
}

TEST(CDicomDirTree, RecordRulesWithoutFiles)
{
    CDicomDir dir;
    auto* patient = new CDicomDirPatient(&dir, nullptr);
    auto* study = new CDicomDirStudy(patient, nullptr);
    patient->AddStudy(study);
    // Series numbers "10", "2a" and none order as none, "2a" (2), "10".
    for (const char* number : {"10", "2a", ""})
    {
        auto* series = new CDicomDirSeries(study, nullptr);
        series->SetSeriesNumber(number);
        series->SetModality("CT");
        study->AddSeries(series);
    }
    EXPECT_EQ(study->GetSeries(0)->GetSeriesNumber(), "");
    EXPECT_EQ(study->GetSeries(1)->GetSeriesNumber(), "2a");
    EXPECT_EQ(study->GetSeries(2)->GetSeriesNumber(), "10");

    CDicomDirSeries* series = study->GetSeries(0);
    EXPECT_EQ(series->GetSOPClassUID(), "1.2.840.10008.5.1.4.1.1.2");
    series->SetModality("XYZ");
    EXPECT_EQ(series->GetSOPClassUID(), "1.2.840.10008.5.1.4.1.1.7");

    for (const char* name : {"A\\1", "A\\2", "A\\3"})
    {
        series->AddFile(CStringA(name), 0, false, nullptr);
        series->GetImage(series->GetFileCount() - 1)->SetMemRequired(100);
    }
    EXPECT_EQ(series->GetFileName(0), "A/1");
    series->CalcMemRequired();
    EXPECT_EQ(series->GetMemRequired(), 300u);
    series->RemoveFile(CStringA("x"));
    EXPECT_EQ(series->GetMemRequired(), 300u);
    series->RemoveFile(CStringA("A/2"));
    EXPECT_EQ(series->GetMemRequired(), 200u);
    EXPECT_EQ(series->GetFileCount(), 2UL);
    series->RemoveFile(99UL);
    EXPECT_EQ(series->GetFileCount(), 2UL);
    EXPECT_EQ(series->GetMemRequired(), 0u);
    series->SetFileName(CStringA("a/3"), CStringA("B/3"));
    EXPECT_EQ(series->GetFileName(1), "B/3");
    EXPECT_EQ(series->SetFileOrder(1, 7), 0u);
    EXPECT_EQ(series->SetFileOrder(9, 7), 0u);
    EXPECT_EQ(series->GetFileOrder(1), 7u);
    EXPECT_EQ(series->GetFileName(5), "");
    EXPECT_EQ(series->GetImage(5), nullptr);

    patient->SetPatientName("N");
    patient->SetPatientID("I");
    patient->SetPatientSex("F");
    patient->ClearMemory();
    EXPECT_TRUE(patient->GetPatientName().IsEmpty());
    EXPECT_TRUE(patient->GetPatientID().IsEmpty());
    EXPECT_EQ(patient->GetPatientSex(), "F");
    delete patient;
}

TEST(CDicomDirTree, LocksAreNotTakenTwice)
{
    // A batch add holds the tree lock and the series locks in turn; readers on other threads wait
    // and then see the whole batch. A second acquisition on one thread would hang here.
    TempDir tmp;
    ASSERT_TRUE(MakeFiles(tmp.Path(), {"F1|Instance=1", "F2|Instance=2"}));
    std::vector<CDicomFile*> files;
    for (const char* n : {"F1", "F2"})
    {
        auto* h = new CDicomFile();
        ASSERT_TRUE(h->ReadHeader(CStringA(tmp.File(n).c_str()), true));
        files.push_back(h);
    }
    CDicomDir dir;
    std::thread reader(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                if (CDicomDirSeries* s = dir.GetSeries(0UL)) (void)s->GetLoadedFileCount();
        });
    dir.AddDicomFiles(files, true);
    reader.join();
    ASSERT_NE(dir.GetSeries(0UL), nullptr);
    EXPECT_EQ(dir.GetSeries(0UL)->GetTotalFileCount(), 2UL);
}

namespace
{
class Registry : public COpenSeriesRegistry
{
  public:
    std::vector<CDicomDir*> dirs;
    unsigned long GetOpenSeriesCount() const override { return (unsigned long)dirs.size(); }
    CDicomDir* GetDicomDir(unsigned long i) const override { return dirs[i]; }
};
} // namespace

TEST(CApplication, DeletesTreesNoOpenSeriesUses)
{
    CApplication keeper;
    CDicomDir* a = keeper.CreateDicomDir();
    CDicomDir* b = keeper.CreateDicomDir();
    keeper.CreateDicomDir();
    Registry open;
    open.dirs = {b, b, nullptr};
    keeper.DeleteUnusedDicomDirs(open);
    EXPECT_EQ(keeper.GetDicomDirCount(), 1UL);
    (void)a;
    keeper.DeleteUnusedDicomDirs(Registry());
    EXPECT_EQ(keeper.GetDicomDirCount(), 0UL);
}
