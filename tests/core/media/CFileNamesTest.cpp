// Folder collection: which names are candidates, recursion, link loops and the working directory.
#include "Application.h"
#include "CFileNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace
{
// Keeps the order of the list, so the comparisons below check sequence as well as content.
std::vector<std::string> Names(const CFileNames& names)
{
    std::vector<std::string> out;
    for (unsigned long i = 0; i < names.GetFileCount(); ++i)
        out.emplace_back(names.GetFileName(i));
    return out;
}

// The single byte written is no DICOM data, so a file made here can only be collected on the
// strength of its name. Parent folders are made first because the names may be nested.
void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteWholeFile(path, "x");
}
} // namespace

TEST(CFileNames, CollectTakesCandidatesAndWalksSubfoldersOnce)
{
    TempDir tmp;
    // Left out by name are b.jpg, d.000 (although c.001 is taken), DICOMDIR and dicomdir.old. A
    // folder called DICOMDIR is not entered either: sub/DICOMDIR/2.dcm is missing from the deep
    // list, while its neighbour sub/1.dcm is there.
    for (const char* name :
         {"IM1", "a.dcm", "b.jpg", "c.001", "d.000", "e.x", "f.CT", "DICOMDIR", "dicomdir.old", "sub/1.dcm",
          "sub/DICOMDIR/2.dcm", "study.a/IMG", "study.2/IMG", "sub/deep/g.mr"})
        Touch(tmp.File(name));
    // A link back to the top must not make the walk go round for ever.
    std::filesystem::create_directory_symlink(tmp.Path(), tmp.File("sub/loop"));
    // The working directory belongs to the whole process, so both walks must leave it as they
    // found it; the last check compares against this value.
    const std::string before = std::filesystem::current_path();

    CFileNames flat;
    ASSERT_TRUE(flat.Collect(CStringA(tmp.Path().c_str()), false));
    // The expected order puts shorter names first and equal lengths in character code order: IM1
    // and e.x (3), f.CT (4), then a.dcm and c.001 (5).
    EXPECT_EQ(Names(flat), (std::vector<std::string>{"IM1", "e.x", "f.CT", "a.dcm", "c.001"}));

    CFileNames deep;
    ASSERT_TRUE(deep.Collect(CStringA(tmp.Path().c_str()), true));
    // A dot in a folder name does not decide whether the files in it are taken.
    EXPECT_EQ(Names(deep), (std::vector<std::string>{"IM1", "e.x", "f.CT", "a.dcm", "c.001", "sub/1.dcm",
                                                     "study.2/IMG", "study.a/IMG", "sub/deep/g.mr"}));
    EXPECT_EQ(std::string(std::filesystem::current_path()), before);
}

TEST(CFileNames, ListOperations)
{
    TempDir tmp;
    CFileNames names;
    EXPECT_FALSE(names.Collect(CStringA(tmp.File("missing").c_str()), true));
    // This has to run before Touch puts x/F1 into the folder. Finding nothing counts as failure,
    // just like a missing folder.
    EXPECT_FALSE(names.Collect(CStringA(tmp.Path().c_str()), true)); // empty folder
    EXPECT_EQ(names.GetFileCount(), 0UL);
    EXPECT_TRUE(names.Add("a"));
    EXPECT_TRUE(names.Add("b"));
    // A duplicate still returns true but is not stored, so four calls leave three names.
    EXPECT_TRUE(names.Add("a"));
    EXPECT_TRUE(names.Add("c"));
    EXPECT_EQ(names.GetFileCount(), 3UL);
    // An index past the end gives an empty name.
    EXPECT_EQ(names.GetFileName(5), "");
    names.Remove("b");
    EXPECT_EQ(Names(names), (std::vector<std::string>{"a", "c"}));
    // Adding looks names up in an index: it follows every other change of the list.
    EXPECT_TRUE(names.Add("b"));
    // Removing "b" moved "c" from position 2 to 1. It must still be recognised there, while "b"
    // comes back at the end.
    EXPECT_TRUE(names.Add("c"));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"a", "c", "b"}));

    Touch(tmp.File("x/F1"));
    std::vector<CStringA> paths{CStringA(tmp.File("x/F1").c_str()), CStringA(tmp.File("x/none").c_str())};
    // Without a folder the list holds bare file names and drops x/none, which does not exist. With
    // a folder, as in the next call, names are relative to it and x/none stays. Both calls replace
    // the previous list.
    EXPECT_TRUE(names.CreateFromFiles(paths));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"F1"}));
    EXPECT_TRUE(names.CreateFromFiles(CStringA((tmp.Path() + "/").c_str()), paths));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"x/F1", "x/none"}));
    names.Add("x/F1");
    names.Add("a");
    EXPECT_EQ(Names(names), (std::vector<std::string>{"x/F1", "x/none", "a"}));
    // Collect also starts afresh: x/none and "a" are gone, so "a" can be added again while x/F1 is
    // still a duplicate.
    EXPECT_TRUE(names.Collect(CStringA(tmp.Path().c_str()), true));
    names.Add("x/F1");
    names.Add("a");
    EXPECT_EQ(Names(names), (std::vector<std::string>{"x/F1", "a"}));
    EXPECT_FALSE(names.CreateFromFiles(CStringA(tmp.File("missing").c_str()), paths));
    EXPECT_EQ(CFileNames::GetCurrentDirectory().Right(1), "/");
}

TEST(CFileNames, FolderSearchFindsImagesOnly)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "pydicom corpus missing";
    const std::string before = std::filesystem::current_path();
    std::vector<CStringA> files;
    SearchFolderForDicomFiles((corpus + "/dicomdirtests").c_str(), true, files);
    // 81 images; the DICOMDIRs (also one named DICOMDIR-empty.dcm) and the README are not listed.
    EXPECT_EQ(files.size(), 81u);
    for (const CStringA& f : files)
        EXPECT_EQ(std::string(f).find("DICOMDIR"), std::string::npos) << f;
    // A folder that does not exist adds nothing and leaves the earlier results in place.
    SearchFolderForDicomFiles("/no/such/folder", true, files);
    EXPECT_EQ(files.size(), 81u);
    EXPECT_EQ(std::string(std::filesystem::current_path()), before);
}
