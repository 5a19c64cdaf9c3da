// The folder tree: patient folders owned by their rows, study and series folders named safely.
#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "NSSQLServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace dbtest;
namespace fs = std::filesystem;

namespace
{
std::unique_ptr<CDicomFile> Patient(const char* name, const char* id, const char* charset = nullptr)
{
    auto file = std::make_unique<CDicomFile>();
    auto add = [&](unsigned short g, unsigned short e, const char* text)
    {
        CDicomTag tag(g, e, text);
        file->ValidateTag(&tag);
        file->AddTag(&tag);
    };
    if (charset) add(0x0008, 0x0005, charset);
    if (name) add(0x0010, 0x0010, name);
    if (id) add(0x0010, 0x0020, id);
    return file;
}

std::string Leaf(const CStringA& path)
{
    return fs::path(path.GetString()).filename().string();
}
} // namespace

TEST(Folders, APatientFolderIsReusedOnlyByTheRowThatOwnsIt)
{
    Archive archive;
    NSSQLServer server;
    ASSERT_TRUE(server.Open(archive.Database().c_str(), ""));
    auto folderOf = [&](CDicomFile* file)
    {
        CStringA path, error;
        EXPECT_TRUE(server.CreatePatientDBFolder(file, path, error)) << error.GetString();
        EXPECT_TRUE(fs::is_directory(path.GetString()));
        EXPECT_EQ(fs::path(path.GetString()).parent_path(), fs::path(archive.Images()).parent_path());
        return Leaf(path);
    };
    EXPECT_EQ(folderOf(Patient("DOE^JOHN", "123").get()), "DOE JOHN (0001)");
    EXPECT_EQ(folderOf(Patient("DOE^JOHN", "123").get()), "DOE JOHN (0001)");
    // A prefix of another patient's ID is another patient with a folder of its own.
    EXPECT_EQ(folderOf(Patient("DOE^JOHN", "12").get()), "DOE JOHN (0002)");
    EXPECT_EQ(folderOf(Patient("DOE^JOHN", "456").get()), "DOE JOHN (0003)");
    // Unnamed patients are numbered too; a name of cleaned characters only, or one that cannot be
    // decoded, counts as no name.
    EXPECT_EQ(folderOf(Patient(nullptr, "7").get()), "Anonymous Patient (0001)");
    EXPECT_EQ(folderOf(Patient("^^^", "8").get()), "Anonymous Patient (0002)");
    EXPECT_EQ(folderOf(Patient("M\xfcller", "9").get()), "Anonymous Patient (0003)");
    EXPECT_EQ(folderOf(Patient("M\xfcller", "9", "ISO_IR 100").get()), "M\xc3\xbcller (0001)");
    EXPECT_EQ(Query(archive.Database(), "SELECT PATIENT_NAME FROM PATIENT WHERE PATIENT_ID IN ('7', '8')"),
              (std::vector<std::string>{"Anonymous", "Anonymous"}));

    // A folder that is gone is not reused: the row gets a new one.
    fs::remove(archive.Images() + "DOE JOHN (0001)");
    EXPECT_EQ(folderOf(Patient("DOE^JOHN", "123").get()), "DOE JOHN (0001)");
    EXPECT_EQ(QueryOne(archive.Database(), "SELECT count(*) FROM PATIENT WHERE PATIENT_NAME = 'DOE JOHN'"),
              "3");

    // A very long decoded name still makes a folder name the file system takes.
    const std::string longName(120, '\xe9');
    EXPECT_LE(folderOf(Patient(longName.c_str(), "10", "ISO_IR 100").get()).size(), 255u);
}

TEST(Folders, StudyAndSeriesFoldersNeedTheirUidAndAFolderInPlace)
{
    Archive archive;
    NSSQLServer server;
    ASSERT_TRUE(server.Open(archive.Database().c_str(), ""));
    auto file = Patient("ROE^JANE", "1");
    CDicomTag study(0x0020, 0x000D, "   ");
    file->AddTag(&study);
    CStringA patient, path, error;
    ASSERT_TRUE(server.CreatePatientDBFolder(file.get(), patient, error));
    EXPECT_FALSE(server.CreateStudyDBFolder(file.get(), patient, path, error));
    EXPECT_STREQ(error, "The files do not contain Study Instance UID!");

    CDicomTag real(0x0020, 0x000D, "1.2.3");
    file->AddTag(&real);
    CDicomTag series(0x0020, 0x000E, "../../x");
    file->AddTag(&series);
    CStringA studyFolder;
    ASSERT_TRUE(server.CreateStudyDBFolder(file.get(), patient, studyFolder, error));
    EXPECT_EQ(Leaf(studyFolder), "1.2.3");
    ASSERT_TRUE(server.CreateSeriesDBFolder(file.get(), studyFolder, path, error));
    EXPECT_EQ(Leaf(path), NSSQLServer::GetSafeUIDName("../../x").GetString());
    EXPECT_EQ(fs::path(path.GetString()).parent_path(), fs::path(studyFolder.GetString()));

    // A file where the folder belongs is not a folder.
    fs::remove(path.GetString());
    testsupport::WriteWholeFile(path.GetString(), "x");
    error.Empty();
    EXPECT_FALSE(server.CreateSeriesDBFolder(file.get(), studyFolder, path, error));
    EXPECT_EQ(std::string(error), "The series folder (" + std::string(path) + ") could not be created!");
}
