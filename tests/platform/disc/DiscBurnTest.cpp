/*
 * Burns a small folder into an image file through a "stdio:" address and checks the result with
 * means independent of the burner: xorriso lists and extracts the image, and the volume
 * descriptors are read straight from its sectors. A burn is made from a folder and its settings,
 * started, waited for, and only then asked for its status. The failure cases take the same path
 * and look for the cause in the error text. The last test swaps the process-wide list of burners
 * for a stub and puts the system's list back. The first test needs the xorriso program on the
 * machine.
 */
#include "DiscBurn.h"
#include "DiscBurners.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace testsupport;
namespace fs = std::filesystem;

namespace
{
// Parent folders are created first, so callers can name a deep path at once. The ASSERT needs a
// function returning void and leaves only this helper: the calling test is marked as failed but
// runs on.
void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteWholeFile(path, bytes)) << path;
}

// The paths xorriso lists in the image, as its Rock Ridge tree names them.
std::set<std::string> ImagePaths(const std::string& image)
{
    // The image is opened only as input, so listing it does not change it.
    const CommandResult r = Run({"xorriso", "-abort_on", "FAILURE", "-indev", image, "-find", "/"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> paths;
    std::istringstream lines(r.out);
    // Paths are printed in single quotes, one to a line; '/DATA' becomes /DATA. Lines not quoted
    // at both ends, or with nothing between the quotes, are skipped.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.front() == '\'' && line.back() == '\'')
            paths.insert(line.substr(1, line.size() - 2));
    return paths;
}

// The volume descriptors from sector 16 on: 1 primary, 2 supplementary (Joliet when its escape
// sequence names UCS-2), 255 the terminator.
std::vector<std::pair<int, std::string>> Descriptors(const std::string& image)
{
    std::vector<std::pair<int, std::string>> list;
    std::ifstream in(image, std::ios::binary);
    // Sector 16 starts at byte 32768. The upper bound ends the loop even if an image has no
    // terminator.
    for (int sector = 16; sector < 32; ++sector)
    {
        std::string block(2048, '\0');
        in.seekg(std::streamoff(sector) * 2048);
        if (!in.read(block.data(), 2048)) break;
        // Without the cast the terminator's 255 would read as -1 where char is signed, and the
        // loop would run past it.
        const int type = (unsigned char)block[0];
        // The escape sequence stands at byte 88 of a supplementary descriptor; the three bytes
        // kept here are compared with the Joliet ones below.
        list.emplace_back(type, block.substr(88, 3));
        if (type == 255) break;
    }
    return list;
}

TEST(DiscBurnTest, FolderBurntToAnImageFileReadsBackWithItsNamesAndBytes)
{
    TempDir dir;
    const std::string folder = dir.File("disc");
    Write(folder + "/Autorun.inf", "[autorun]\r\n");
    Write(folder + "/Autorun - f.inf", "first\r\n");
    // At 2048 bytes to a sector this file takes 147 sectors, the last one partly filled, so the
    // comparison further down covers both many sectors and an odd end.
    Write(folder + "/DATA/SER0001/FILE0001", std::string(300000, 'x'));
    Write(folder + "/DATA/SER0001/FILE0002", "two");
    Write(dir.File("outside.txt"), "must not reach the disc");
    fs::create_symlink(dir.File("outside.txt"), folder + "/link");
    // A program kept private to its owner, and a data file the same.
    Write(folder + "/Viewer.app/Contents/MacOS/viewer", "#!/bin/sh\n");
    // These modes, 0700 here and 0600 on the next line, would lock out other users if they were
    // copied to the disc unchanged.
    fs::permissions(folder + "/Viewer.app/Contents/MacOS/viewer", fs::perms::owner_all);
    fs::permissions(folder + "/DATA/SER0001/FILE0002", fs::perms::owner_read | fs::perms::owner_write);

    const std::string image = dir.File("disc.iso");
    CDiscBurn burn(folder, DiscBurnSettings{"stdio:" + image, 0, false, false, "Patient disc"});
    burn.Start();
    // Wait comes before the status is read: state and fraction are final only once the burn has
    // ended.
    ASSERT_TRUE(burn.Wait()) << burn.Status().error;
    EXPECT_EQ(burn.Status().state, DiscBurnState::Done);
    EXPECT_DOUBLE_EQ(burn.Status().fraction, 1.0);

    const std::set<std::string> paths = ImagePaths(image);
    for (const char* p :
         {"/Autorun.inf", "/Autorun - f.inf", "/DATA/SER0001/FILE0001", "/DATA/SER0001/FILE0002", "/link"})
        EXPECT_TRUE(paths.count(p)) << p;

    const std::string out = dir.File("out");
    // Extraction writes to the file system, which xorriso refuses until osirrox is switched on.
    const CommandResult x =
        testsupport::Run({"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out});
    ASSERT_EQ(x.exitCode, 0) << x.err;
    EXPECT_EQ(ReadWholeFile(out + "/DATA/SER0001/FILE0001"), std::string(300000, 'x'));
    EXPECT_EQ(ReadWholeFile(out + "/Autorun - f.inf"), "first\r\n");
    // The link stays a link: the file it points to is not on the disc.
    EXPECT_TRUE(fs::is_symlink(out + "/link"));
    // Every file is readable by all; the program stays runnable.
    const auto perms = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    using P = fs::perms;
    // 0600 in the folder becomes 0444 on the disc: read for everyone, write for no one.
    EXPECT_EQ(perms(out + "/DATA/SER0001/FILE0002"), P::owner_read | P::group_read | P::others_read);
    // 0700 becomes 0555: the execute bit of the owner is spread to group and others, and the write
    // bit goes.
    EXPECT_EQ(perms(out + "/Viewer.app/Contents/MacOS/viewer"),
              P::owner_read | P::group_read | P::others_read | P::owner_exec | P::group_exec | P::others_exec);

    const auto descriptors = Descriptors(image);
    // The least that can be there is a primary descriptor, a Joliet one and the terminator.
    ASSERT_GE(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].first, 1);
    bool joliet = false;
    // The three sequences stand for the three Joliet levels; any one of them will do.
    for (const auto& [type, escape] : descriptors)
        joliet = joliet || (type == 2 && (escape == "%/E" || escape == "%/@" || escape == "%/C"));
    EXPECT_TRUE(joliet);
    // The volume label keeps the characters ISO 9660 allows.
    std::ifstream in(image, std::ios::binary);
    std::string pvd(2048, '\0');
    in.seekg(16 * 2048);
    in.read(pvd.data(), 2048);
    // The volume identifier starts at byte 40. "Patient disc" turns into capitals, and its space,
    // which is not allowed there, into an underscore.
    EXPECT_EQ(pvd.substr(40, 12), "PATIENT_DISC");
    // Rock Ridge: the primary tree carries the long names (xorriso reads them back above) and the
    // 8.3 names alongside.
    const CommandResult iso =
        testsupport::Run({"xorriso", "-rockridge", "off", "-indev", image, "-find", "/DATA"});
    // With Rock Ridge off, xorriso falls back on the other names in the image, so finding FILE0001
    // shows that they can be used without the extension.
    ASSERT_EQ(iso.exitCode, 0) << iso.err;
    EXPECT_NE(iso.out.find("FILE0001"), std::string::npos) << iso.out;
}

TEST(DiscBurnTest, FailuresAreReportedWithTheirCause)
{
    TempDir dir;
    Write(dir.File("disc/a.txt"), "a");
    struct Case
    {
        // The expected text is a fragment of the message, so the rest of the wording may change.
        std::string folder, address, expected;
    } cases[] = {
        {dir.File("missing"), "stdio:" + dir.File("a.iso"), "does not exist"},
        // A file used as a folder: the image file cannot be created, whoever runs the test.
        {dir.File("disc"), "stdio:" + dir.File("disc/a.txt/b.iso"), "could not"},
    };
    for (const Case& c : cases)
    {
        CDiscBurn burn(c.folder, DiscBurnSettings{c.address, 0, false, false, ""});
        burn.Start();
        // A failed burn is reported by Wait's return value and by the status alike; nothing is
        // thrown to the caller.
        EXPECT_FALSE(burn.Wait()) << c.address;
        EXPECT_EQ(burn.Status().state, DiscBurnState::Failed);
        EXPECT_NE(burn.Status().error.find(c.expected), std::string::npos) << burn.Status().error;
    }
}

TEST(DiscBurnTest, InstalledBurnersReplaceTheSystemsList)
{
    struct One : IDiscBurners
    {
        std::vector<DiscBurner> Burners() override { return {{"stdio:/tmp/x.iso", "Image file"}}; }
        std::vector<int> WriteSpeeds(const std::string&) override { return {}; }
    } one;
    // The stub is a local object handed over by pointer, so it has to be taken out again before it
    // goes out of scope.
    CDiscBurners::SetBurners(&one);
    ASSERT_EQ(CDiscBurners::Burners().Burners().size(), 1u);
    EXPECT_EQ(CDiscBurners::Burners().Burners()[0].name, "Image file");
    CDiscBurners::SetBurners(nullptr);
    // After the null pointer this question goes to the system's own list, which has no write
    // speeds for an image file.
    EXPECT_TRUE(CDiscBurners::Burners().WriteSpeeds("stdio:/tmp/x.iso").empty());
}
} // namespace
