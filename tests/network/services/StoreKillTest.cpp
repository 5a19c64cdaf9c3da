// A node killed with SIGKILL in the middle of a 500-file store keeps a sound database and tree: the
// database passes its integrity check, every IMAGE row has its file and every object the sender saw
// acknowledged has its row; once restarted, and before anything is sent again, rows equal files (an
// object left without its row is listed, looked for in the series the killed association noted) and no
// temporary file is left; the sender's second try then leaves exactly one file and one row per object.
// The node runs as a process of its own (store_node).
#include "DatabaseTestSupport.h"
#include "NetTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace
{
constexpr int kFiles = 500;

pid_t StartNode(const dbtest::Archive& archive, const std::string& logs, int port)
{
    const pid_t pid = nettest::Spawn(
        {QM_STORE_NODE, archive.Database(), archive.Images(), logs + "/", std::to_string(port), "QUILL"});
    nettest::Close(nettest::Connect(port, 10000 * nettest::TimeScale()));
    return pid;
}

// Every file below the image folder: stored objects by path, and temporary files apart.
void ListTree(const std::string& images, std::set<std::string>& stored, std::vector<std::string>& temps)
{
    for (const auto& entry : fs::recursive_directory_iterator(images))
    {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        auto endsWith = [&](const char* tail)
        { return name.size() > 4 && name.compare(name.size() - 4, 4, tail) == 0; };
        // Files being written, and the copies a replacement keeps until its row commits.
        if (endsWith(".tmp") || endsWith(".old"))
            temps.push_back(entry.path().string());
        else
            stored.insert(entry.path().string());
    }
}

std::set<std::string> RowPaths(const std::string& db)
{
    const auto rows = dbtest::Query(db, "SELECT IMAGE_PATH_NAME FROM IMAGE");
    return std::set<std::string>(rows.begin(), rows.end());
}

// The files storescu saw answered with success, from its verbose output.
std::set<std::string> Acknowledged(const std::string& log)
{
    std::set<std::string> out;
    std::istringstream lines(log);
    std::string line, sending;
    while (std::getline(lines, line))
    {
        if (size_t at = line.find("Sending file: "); at != std::string::npos)
            sending = line.substr(at + 14);
        else if (line.find("Received Store Response (Success)") != std::string::npos && !sending.empty())
            out.insert(fs::path(sending).filename().string());
    }
    return out;
}
} // namespace

TEST(StoreKill, AKilledNodeKeepsEveryAcknowledgedObjectAndASoundDatabase)
{
    dbtest::Archive archive;
    TempDir logs, files;
    // Small CT images, each SOP Instance UID ending in its file's number.
    dbtest::Python("import sys, numpy as np, pydicom\n"
                   "from pydicom.dataset import Dataset, FileMetaDataset\n"
                   "from pydicom.uid import ExplicitVRLittleEndian\n"
                   "root = '1.2.826.0.1.3680043.8.498.84'\n"
                   "for i in range(int(sys.argv[2])):\n"
                   "    ds = Dataset()\n"
                   "    ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.2'\n"
                   "    ds.SOPInstanceUID = f'{root}.3.{i + 1}'\n"
                   "    ds.StudyInstanceUID, ds.SeriesInstanceUID = root + '.1', root + '.2'\n"
                   "    ds.PatientName, ds.PatientID, ds.Modality = 'Kill^Test', 'KILL1', 'CT'\n"
                   "    ds.InstanceNumber = i + 1\n"
                   "    ds.Rows = ds.Columns = 64\n"
                   "    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, 'MONOCHROME2'\n"
                   "    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0\n"
                   "    ds.PixelData = np.full((64, 64), i, np.uint16).tobytes()\n"
                   "    ds.file_meta = FileMetaDataset()\n"
                   "    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID\n"
                   "    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID\n"
                   "    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
                   "    ds.is_little_endian, ds.is_implicit_VR = True, False\n"
                   "    ds.save_as(f'{sys.argv[1]}/{i + 1:04d}.dcm', write_like_original=False)\n",
                   {files.Path(), std::to_string(kFiles)});
    ASSERT_EQ(testsupport::ListFiles(files.Path(), false).size(), (size_t)kFiles);
    const int port = nettest::FreePort();
    const std::string db = archive.Database();

    pid_t node = StartNode(archive, logs.Path(), port);
    ASSERT_GT(node, 0);
    testsupport::CommandResult first;
    std::thread sender(
        [&]
        {
            first = testsupport::Run(
                {"storescu", "-v", "-aec", "QUILL", "+sd", "127.0.0.1", std::to_string(port), files.Path()});
        });
    // The kill comes once about a fifth of the objects are in.
    nettest::WaitUntil(
        [&]
        {
            std::set<std::string> stored;
            std::vector<std::string> temps;
            ListTree(archive.Images(), stored, temps);
            return stored.size() >= kFiles / 5;
        },
        60);
    kill(node, SIGKILL);
    waitpid(node, nullptr, 0);
    sender.join();
    const std::set<std::string> acknowledged = Acknowledged(first.out + first.err);
    ASSERT_LT(acknowledged.size(), (size_t)kFiles) << "the store ended before the kill";
    ASSERT_GT(acknowledged.size(), 0u);

    // Right after the kill, before anything ran again.
    EXPECT_EQ(dbtest::QueryOne(db, "PRAGMA integrity_check"), "ok");
    std::set<std::string> stored;
    std::vector<std::string> temps;
    ListTree(archive.Images(), stored, temps);
    const std::set<std::string> rows = RowPaths(db);
    for (const std::string& row : rows)
        EXPECT_TRUE(stored.count(row)) << "a row without its file: " << row;
    std::set<std::string> rowNames;
    for (const std::string& row : rows)
        rowNames.insert(fs::path(row).filename().string());
    for (const std::string& file : acknowledged)
    {
        // The stored file is named by its SOP Instance UID, which ends in the sent file's number.
        const std::string uid = "1.2.826.0.1.3680043.8.498.84.3." + std::to_string(std::stoi(file));
        EXPECT_TRUE(rowNames.count(uid)) << "acknowledged but not filed: " << file;
    }
    // A file is renamed into place just before its row commits: at most the one in flight has no row.
    EXPECT_LE(stored.size(), rows.size() + 1);
    // The killed association's note of its series is left, and the first start looked through every
    // folder (of none): the restart looks through the noted series only. That the kill left an object
    // without its row is made certain by taking one row away.
    EXPECT_NE(dbtest::QueryOne(db, "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER <> ''"), "0");
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER = ''"), "1");
    dbtest::Query(db, "DELETE FROM IMAGE WHERE IMAGE_PRKEY = (SELECT MIN(IMAGE_PRKEY) FROM IMAGE)");

    // Started anew, the node mends what the kill left beside its listener: the object renamed into
    // place before its row committed gets its row, the temporary files go.
    node = StartNode(archive, logs.Path(), port);
    ASSERT_GT(node, 0);
    nettest::WaitUntil(
        [&]
        {
            stored.clear();
            temps.clear();
            ListTree(archive.Images(), stored, temps);
            return temps.empty() && RowPaths(db) == stored;
        },
        30);
    EXPECT_EQ(RowPaths(db), stored) << "rows and files differ after the restart";
    EXPECT_TRUE(temps.empty()) << temps.size() << " temporary files after the restart";
    EXPECT_EQ(dbtest::QueryOne(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER <> ''"), "0");
    // The counts the killed association never brought up to date are the rows' again.
    const std::string listed = std::to_string(RowPaths(db).size());
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT FILES_IN_SERIES FROM SERIES"), listed);
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT FILES_IN_STUDY FROM STUDY"), listed);

    // The sender tries again and ends with one file and one row per object.
    const auto second = testsupport::Run(
        {"storescu", "-aec", "QUILL", "+sd", "127.0.0.1", std::to_string(port), files.Path()});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The second association ends cleanly, a moment after the sender's release: it takes its note back.
    const std::string notes = "SELECT COUNT(*) FROM SERIES_IN_FILING WHERE OWNER <> ''";
    nettest::WaitUntil([&] { return dbtest::QueryOne(db, notes) == "0"; }, 20);
    EXPECT_EQ(dbtest::QueryOne(db, notes), "0");
    nettest::Stop(node);
    EXPECT_EQ(dbtest::QueryOne(db, "PRAGMA integrity_check"), "ok");
    stored.clear();
    temps.clear();
    ListTree(archive.Images(), stored, temps);
    EXPECT_EQ(RowPaths(db), stored);
    EXPECT_EQ(stored.size(), (size_t)kFiles);
    EXPECT_TRUE(temps.empty()) << temps.size() << " temporary files, the first " << temps.front();
}
