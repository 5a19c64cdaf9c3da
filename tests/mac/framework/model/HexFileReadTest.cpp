// Reading whole files for the hex editors: bytes as they are on disk, empty files, what cannot be
// opened, and a file too large for memory.
#include "HexFileRead.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The process id keeps test processes running side by side apart, but two of these alive in one
// process would share the folder, and the first destroyed would empty it for the other.
struct TempDir
{
    fs::path path = fs::temp_directory_path() / ("hexread-" + std::to_string(getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(HexFileReadTest, FilesAsTheyAreOnDisk)
{
    TempDir dir;
    std::string bytes;
    // 7 is odd, so each run of 256 bytes holds every byte value once, zeros included: i = 256
    // gives 1792, which is 0 again.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(char(i * 7));
    const std::string full = (dir.path / "full.bin").string(), empty = (dir.path / "empty.bin").string();
    ASSERT_TRUE(testsupport::WriteWholeFile(full, bytes));
    ASSERT_TRUE(testsupport::WriteWholeFile(empty, ""));

    auto r = HexFileRead::Read(full);
    EXPECT_EQ(r.status, HexFileRead::Status::Read);
    // Has to stop the test on a mismatch, since the next check reads r.size bytes from r.data.
    ASSERT_EQ(r.size, bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.data), r.size), bytes);
    // The caller owns the buffer and must free it before r is overwritten below.
    std::free(r.data);

    r = HexFileRead::Read(empty);
    EXPECT_EQ(r.status, HexFileRead::Status::Read);
    // Null data with status Read means an empty file; only the status tells it from a failure.
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0u);

    // The folder itself must be refused too, although POSIX can open one for reading.
    for (const std::string& path : {(dir.path / "missing").string(), dir.path.string(), std::string()})
    {
        r = HexFileRead::Read(path);
        EXPECT_EQ(r.status, HexFileRead::Status::CannotOpen) << path;
        EXPECT_EQ(r.data, nullptr);
        EXPECT_EQ(r.size, 0u);
    }
}

TEST(HexFileReadTest, AFileTooLargeForMemoryHoldsNothing)
{
    TempDir dir;
    const std::string path = (dir.path / "some.bin").string();
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "abc"));
    // The allocator passed in always fails, so three readable bytes are enough to reach NoMemory.
    const auto r = HexFileRead::Read(path, [](std::size_t, std::size_t) -> void* { return nullptr; });
    EXPECT_EQ(r.status, HexFileRead::Status::NoMemory);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0u);
}
