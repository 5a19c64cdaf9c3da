// Saving an edited DICOMDIR made by dcmmkdir: the backup holds the file as it was, the new file passes
// dciodvfy and opens as pydicom's FileSet with the edited patient name and every record offset right;
// a second save keeps only the newest backup; a write that fails (the file-size limit) leaves the
// original; a backup that cannot be made stops the save.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomdirSave.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using testsupport::ReadWholeFile;
using testsupport::Run;
using testsupport::TempDir;

namespace
{
// Two patients in a file set made by dcmmkdir.
bool MakeFileSet(const TempDir& tmp)
{
    const auto made = Run({testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/core/fixtures/dicomdir/make_files.py",
                           tmp.Path(), "DATA/P1/IM1|PatientID=P1|StudyUID=1.2.1|SeriesUID=1.2.1.1",
                           "DATA/P2/IM1|PatientID=P2|PatientName=Roe^Ann|StudyUID=1.2.2|SeriesUID=1.2.2.1"});
    if (made.exitCode != 0) return false;
    return Run({"dcmmkdir", "-q", "+id", tmp.Path(), "+D", tmp.File("DICOMDIR"), "+r", "+I", "DATA"}).exitCode == 0;
}

// The first PATIENT record's name set to a text.
void RenameFirstPatient(CDicomHeader& dicomdir, const char* name)
{
    CDicomTag* records = dicomdir.GetTag(0x0004, 0x1220);
    ASSERT_NE(records, nullptr);
    for (CDicomTag* item : records->GetSQSubTag())
    {
        const CDicomTag* type = item->GetSQTag((unsigned short)0x0004, (unsigned short)0x1430);
        if (!type || CStringA(type->DataToCString("ISO_IR 100")).Trim() != "PATIENT") continue;
        CDicomTag value(0x0010, 0x0010, CStringA("PN"), CStringA(name), CStringA());
        value.ValidateTag(nullptr);
        item->AddTag(&value);
        dicomdir.CalculateSQSize(item);
        return;
    }
    ADD_FAILURE() << "no patient record";
}

int DciodvfyErrors(const std::string& path)
{
    const auto r = testsupport::Run({"dciodvfy", path});
    int errors = 0;
    for (const std::string& text : {r.out, r.err})
        for (size_t at = text.find("Error"); at != std::string::npos; at = text.find("Error", at + 1))
            if (at == 0 || text[at - 1] == '\n') ++errors;
    return errors;
}
} // namespace

TEST(DicomdirSave, EditedPatientRecordIsSavedBesideItsBackup)
{
    if (!testsupport::HaveProgram("dcmmkdir")) GTEST_SKIP() << "dcmmkdir missing";
    TempDir tmp;
    ASSERT_TRUE(MakeFileSet(tmp));
    const std::string path = tmp.File("DICOMDIR");
    const std::string original = ReadWholeFile(path);
    const int errorsBefore = DciodvfyErrors(path);

    CDicomHeader dicomdir;
    ASSERT_TRUE(dicomdir.ReadDICOMDIR(CStringA(path.c_str()), CStringA()));
    RenameFirstPatient(dicomdir, "Edited^Longer^Name");
    ASSERT_EQ(DicomdirSave::Save(dicomdir, path), DicomdirSave::Result::Saved);
    EXPECT_EQ(ReadWholeFile(DicomdirSave::BackupPath(path)), original);
    EXPECT_LE(DciodvfyErrors(path), errorsBefore);

    // pydicom follows every offset of the file set; the names and the referenced files come back.
    const auto check = testsupport::Run({testsupport::kPython, "-c",
                            "import sys\n"
                            "from pydicom.fileset import FileSet\n"
                            "fs = FileSet(sys.argv[1])\n"
                            "print(len(fs), sorted(str(i.PatientName) for i in fs))\n",
                            path});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "2 ['Edited^Longer^Name', 'Roe^Ann']\n");

    // A second save keeps only the newest backup: the file as the first save wrote it.
    const std::string first = ReadWholeFile(path);
    RenameFirstPatient(dicomdir, "Second^Edit");
    ASSERT_EQ(DicomdirSave::Save(dicomdir, path), DicomdirSave::Result::Saved);
    EXPECT_EQ(ReadWholeFile(DicomdirSave::BackupPath(path)), first);

    // Deleted meanwhile: written anew, no backup made.
    std::filesystem::remove(path);
    std::filesystem::remove(DicomdirSave::BackupPath(path));
    ASSERT_EQ(DicomdirSave::Save(dicomdir, path), DicomdirSave::Result::Saved);
    EXPECT_FALSE(std::filesystem::exists(DicomdirSave::BackupPath(path)));
    CDicomHeader again;
    EXPECT_TRUE(again.ReadDICOMDIR(CStringA(path.c_str()), CStringA()));
}

TEST(DicomdirSave, FailuresLeaveTheOriginal)
{
    if (!testsupport::HaveProgram("dcmmkdir")) GTEST_SKIP() << "dcmmkdir missing";
    TempDir tmp;
    ASSERT_TRUE(MakeFileSet(tmp));
    const std::string path = tmp.File("DICOMDIR");
    const std::string original = ReadWholeFile(path);
    CDicomHeader dicomdir;
    ASSERT_TRUE(dicomdir.ReadDICOMDIR(CStringA(path.c_str()), CStringA()));
    RenameFirstPatient(dicomdir, "A^Much^Longer^Patient^Name^Than^Before");

    // No file may grow past the original's size: the backup is made, the new file cannot be written.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved;
    cap.rlim_cur = original.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    const auto result = DicomdirSave::Save(dicomdir, path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, DicomdirSave::Result::WriteFailed);
    EXPECT_EQ(ReadWholeFile(path), original);
    EXPECT_EQ(ReadWholeFile(DicomdirSave::BackupPath(path)), original);

    // The backup's place is taken by a folder that holds a file: no backup, nothing written.
    std::filesystem::remove(DicomdirSave::BackupPath(path));
    std::filesystem::create_directories(DicomdirSave::BackupPath(path) + "/inside");
    EXPECT_EQ(DicomdirSave::Save(dicomdir, path), DicomdirSave::Result::BackupFailed);
    EXPECT_EQ(ReadWholeFile(path), original);
}
