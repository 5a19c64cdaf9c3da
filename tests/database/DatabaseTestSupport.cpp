/*
 * Sets up a throwaway archive for the database tests, feeds it data sets as a storage peer would
 * and reads the outcome back with outside programs. A file's path goes through ReadReceived, which
 * cuts off the Part 10 header, and ToNetData, which wraps the remaining bytes, before
 * WriteFileToDatabase files them. Query uses the sqlite3 program, so its answers do not rest on
 * the code under test. The database path, image folder and compression settings belong to the
 * whole process: an Archive must exist before anything is filed, and a second one alive at the
 * same time would replace the first one's paths.
 */
#include "DatabaseTestSupport.h"

#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace dbtest
{
Archive::Archive()
{
    std::filesystem::create_directories(Images());
    // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor, so
    // a failure here is recorded and the test goes on.
    EXPECT_TRUE(DatabaseSchema::CreateMainDatabase(Database().c_str()));
    DNL_InitDBase(Database().c_str(), (m_dir.Path() + "/images").c_str());
    ResetCompression();
}

// The compression settings outlive the object; resetting them here keeps a test that changed them,
// or ended early, from affecting the next. The database path and image folder stay installed until
// another DNL_InitDBase.
Archive::~Archive()
{
    ResetCompression();
}

void ResetCompression()
{
    DNL_SetUSSingleFrameCompression(0);
    DNL_SetUSMultiFrameCompression(0);
    DNL_SetSingleFrameCompression(0);
    DNL_SetMultiFrameCompression(0);
    DNL_SetCompressedUSFileQuality(95);
}

// Walks the elements of group 0002 and treats what follows as the data set. False means no Part 10
// file, an element that runs past the end, or no bytes after the meta group; out may be partly
// filled by then. Without element (0002,0010) the syntax stays empty and the result can still be
// true.
bool ReadReceived(const std::string& path, Received& out)
{
    const std::string file = testsupport::ReadWholeFile(path);
    // 128 bytes of preamble and the four letters "DICM" make 132. The size is tested first because
    // compare throws when its start lies beyond the end.
    if (file.size() < 132 || file.compare(128, 4, "DICM") != 0) return false;
    size_t pos = 132;
    out.syntax.clear();
    // The meta group is explicit VR little endian; long-length VRs have two reserved bytes.
    while (pos + 8 <= file.size())
    {
        // The casts prevent sign extension: a byte 0x80 read as a signed char would set the upper
        // bits of the result.
        auto u16 = [&](size_t at)
        { return unsigned((unsigned char)file[at]) | unsigned((unsigned char)file[at + 1]) << 8; };
        // At the first other group, pos stands on the first byte of the data set.
        if (u16(pos) != 0x0002) break;
        const unsigned element = u16(pos + 2);
        const std::string vr = file.substr(pos + 4, 2);
        size_t length, head;
        if (vr == "OB" || vr == "OW" || vr == "UN" || vr == "SQ" || vr == "UT")
        {
            // The loop condition only vouches for 8 bytes, while this header form takes 12.
            if (pos + 12 > file.size()) return false;
            length = u16(pos + 8) | size_t(u16(pos + 10)) << 16;
            head = 12;
        }
        else
        {
            length = u16(pos + 6);
            head = 8;
        }
        // Keeps pos within the file, which the reads and the final assign depend on.
        if (pos + head + length > file.size()) return false;
        // Values are padded to even length: "1.2.840.10008.1.2.1" has 19 characters and is stored
        // with a NUL as 20 bytes. strnlen stops at the NUL and never reads past the value.
        if (element == 0x0010)
            out.syntax = std::string(file.c_str() + pos + head, strnlen(file.c_str() + pos + head, length));
        pos += head + length;
    }
    while (!out.syntax.empty() && out.syntax.back() == ' ')
        out.syntax.pop_back();
    out.bytes.assign(file.begin() + long(pos), file.end());
    return !out.bytes.empty();
}

// The bytes are copied, so received may go away before the result does. They must not be empty,
// which ReadReceived guarantees when it returns true.
std::unique_ptr<MCNetData> ToNetData(const Received& received)
{
    auto* copy = static_cast<unsigned char*>(std::malloc(received.bytes.size()));
    std::memcpy(copy, received.bytes.data(), received.bytes.size());
    auto data = std::make_unique<MCNetData>();
    data->SetData(copy, (unsigned long)received.bytes.size());
    return data;
}

std::vector<std::string> Query(const std::string& database, const std::string& sql)
{
    // A node filing meanwhile holds the write lock for a moment: the query waits for it instead of
    // answering "database is locked".
    const auto run = testsupport::Run(
        {"sqlite3", "-batch", "-noheader", "-cmd", ".timeout 10000", "-separator", "|", database, sql});
    std::vector<std::string> lines;
    // Failure becomes a line of its own, so a statement expected to print nothing can be checked
    // by comparing with an empty list.
    if (run.exitCode != 0)
    {
        lines.push_back("ERROR: " + run.err);
        return lines;
    }
    std::istringstream in(run.out);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// An empty string means no row or an empty first line; a failed query comes back as its "ERROR: "
// text.
std::string QueryOne(const std::string& database, const std::string& sql)
{
    const auto lines = Query(database, sql);
    return lines.empty() ? std::string() : lines.front();
}

std::string Python(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {testsupport::kPython, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = testsupport::Run(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}
} // namespace dbtest

#include "DcmtkDump.h"

namespace dbtest
{
// Entry i of the result belongs to paths[i]. The exit code is not consulted, because one
// unreadable file in a batch shows up as an empty entry.
std::vector<std::vector<std::string>> DumpAll(const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::string>> out(paths.size());
    // dcmdump starts slowly (it loads its dictionary): one run per batch of files, split by the file
    // headers it prints.
    constexpr size_t kBatch = 64;
    // With 150 paths the runs take 64, 64 and 22 files.
    for (size_t first = 0; first < paths.size(); first += kBatch)
    {
        const size_t count = std::min(kBatch, paths.size() - first);
        std::vector<std::string> argv = {"dcmdump", "-q", "+F", "--print-all", "--load-short"};
        argv.insert(argv.end(), paths.begin() + long(first), paths.begin() + long(first + count));
        const auto run = testsupport::Run(argv);
        std::istringstream in(run.out);
        std::string line, block;
        long current = -1;
        // current is -1 until the first header, so output before it is dropped. Headers count from
        // 1 within a batch: "# dcmdump (3/64):" in the second run fills out[64 + 2].
        auto flush = [&]()
        {
            if (current >= 0) out[first + size_t(current)] = dcmtkdump::DataSetLinesOf(block);
            block.clear();
        };
        while (std::getline(in, line))
        {
            unsigned index = 0, total = 0;
            if (std::sscanf(line.c_str(), "# dcmdump (%u/%u):", &index, &total) == 2 && index >= 1 &&
                index <= count)
            {
                flush();
                current = long(index) - 1;
                continue;
            }
            block += line + "\n";
        }
        // No header follows the last file, so its block is stored here.
        flush();
    }
    return out;
}
} // namespace dbtest

#include "CDicomFile.h"
#include "NSSQLServer.h"

namespace dbtest
{
// "--" closes each spec, so one run of the script can write many files. The ASSERT below leaves
// only this function: the calling test continues after a failure.
void MakeDatasets(const std::vector<std::vector<std::string>>& specs)
{
    std::vector<std::string> argv = {testsupport::kPython,
                                     std::string(QM_DATABASE_TEST_DIR) + "/make_dataset.py"};
    for (const auto& spec : specs)
    {
        argv.insert(argv.end(), spec.begin(), spec.end());
        argv.push_back("--");
    }
    const auto run = testsupport::Run(argv);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

bool FileReceived(const std::string& path, CStringA& report, CDicomFile** header, const char* syntax,
                  NSSQLServer* connection)
{
    Received received;
    if (!ReadReceived(path, received)) return false;
    auto data = ToNetData(received);
    CDicomFile* copy = nullptr;
    // Null takes the syntax found in the file, while an empty string is passed on as it is.
    const bool ok = WriteFileToDatabase(nullptr, data.get(), syntax ? syntax : received.syntax.c_str(), copy,
                                        report, nullptr, connection);
    // Whoever asks for the header has to delete it, also when filing failed; otherwise it is
    // deleted here.
    if (header)
        *header = copy;
    else
        delete copy;
    return ok;
}

std::string Counts(const std::string& database)
{
    return QueryOne(database, "SELECT (SELECT count(*) FROM PATIENT), (SELECT count(*) FROM STUDY), "
                              "(SELECT count(*) FROM SERIES), (SELECT count(*) FROM IMAGE)");
}
} // namespace dbtest
