// Names inside a file set: which ones may be opened, and which keep the media file-ID rules.
#include "FileSetPath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FileSetPath, OnlyNamesThatStayInsideTheFolderAreSafe)
{
    // Dots matter only when they make up a whole component: "a..b/c" and "..." pass, "A/.." does
    // not, even though it leads back to the folder itself. Backslashes are refused here, so a file
    // ID has to go through FromFileID first.
    struct Case
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"IM1", true},          {"A/B/IM1", true}, {"a..b/c", true},     {"", false},
        {"/etc/passwd", false}, {"../x", false},   {"A/../../x", false}, {"A/..", false},
        {"./IM1", false},       {"A//IM1", false}, {"A/", false},        {"C:/WINDOWS", false},
        {"C:WINDOWS", false},   {"A\\IM1", false}, {"..", false},        {"...", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSetPath::IsSafeRelativeName(c.name), c.safe) << c.name;
    EXPECT_EQ(FileSetPath::FromFileID("A\\B\\IM1"), "A/B/IM1");
    // The converted name must pass the same rules, otherwise the result is empty: "\x" turns into
    // the absolute "/x".
    EXPECT_EQ(FileSetPath::FromFileID("A\\..\\..\\x"), "");
    EXPECT_EQ(FileSetPath::FromFileID("\\x"), "");
    EXPECT_EQ(FileSetPath::ToFileID("A/B"), "A\\B");
}

TEST(FileSetPath, ResolveFollowsLinksOnlyInsideTheRoot)
{
    testsupport::TempDir outside, root;
    testsupport::WriteWholeFile(outside.File("secret"), "x");
    testsupport::WriteWholeFile(root.File("in"), "x");
    std::filesystem::create_symlink(outside.File("secret"), root.File("out"));
    std::filesystem::create_symlink(root.File("in"), root.File("alias"));
    const CStringA base(root.Path().c_str());
    EXPECT_EQ(FileSetPath::Resolve(base, "in"), CStringA(root.File("in").c_str()));
    // A link that stays inside gives its own path, not its target's, and the extra slash on the
    // base is not doubled.
    EXPECT_EQ(FileSetPath::Resolve(base + "/", "alias"), CStringA(root.File("alias").c_str()));
    EXPECT_EQ(FileSetPath::Resolve(base, "out"), "");
    // A name that does not exist still resolves, so a non-empty result does not prove there is a
    // file.
    EXPECT_EQ(FileSetPath::Resolve(base, "missing"), CStringA(root.File("missing").c_str()));
    EXPECT_EQ(FileSetPath::Resolve(base, "../x"), "");
}

TEST(FileSetPath, MediaFileIdRules)
{
    for (const char* good : {"IM1", "DICOM/P0001/S0001/SE0001/IM000001", "A_1\\B", "A/B/C/D/E/F/G/H"})
        EXPECT_TRUE(FileSetPath::IsConformingFileID(good)) << good;
    for (const char* bad : {"", "im1", "IMAGE0001", "A/B/C/D/E/F/G/H/I", "A.DCM", "A//B", "A B"})
        EXPECT_FALSE(FileSetPath::IsConformingFileID(bad)) << bad;
}
