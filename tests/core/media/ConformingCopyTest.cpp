// The conforming copy of a user's file set: every file copied byte for byte under SER/FILE numbers,
// a DICOMDIR over the copies that dciodvfy finds no fault with and pydicom reads, and the folders it
// refuses to mix a copy into.
#include "CDicomDir.h"
#include "CDicomDirWriteReport.h"
#include "ConformingCopy.h"
#include "DciodvfyReport.h"
#include "DicomDirTestSupport.h"
#include "FileSetCopyNames.h"
#include "FileSetPath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using dicomdirtest::MakeFiles;

TEST(ConformingCopy, EveryFileIsCopiedUnderANumberedNameAndTheCopysDicomdirValidates)
{
    testsupport::TempDir src, dest;
    // Names no strict reader takes: long, lower case, with blanks and dots, nested nine deep.
    ASSERT_TRUE(
        MakeFiles(src.Path(), {"ct/a long name 1.dcm|Instance=1", "ct/image.2.dcm|Instance=2",
                               "mr/x|Modality=MR|SeriesUID=1.2.3.4.2|SeriesNumber=2",
                               "a/b/c/d/e/f/g/h/i/IM1|PatientID=P2|PatientName=Roe^Rick|StudyUID=1.2.5"}));
    CDicomDir tree;
    ASSERT_TRUE(tree.CreateFromPath(CStringA(src.Path().c_str()), true, CStringA(), false));
    CDicomDirWriteReport sourceReport;
    ASSERT_TRUE(CDicomDir::CreateDICOMDIRFile(tree, true, &sourceReport));
    EXPECT_EQ(sourceReport.m_vNonConformingNames.size(), 4u);

    const ConformingCopy::Report report = ConformingCopy::CopyFileSet(tree, CStringA(dest.Path().c_str()));
    ASSERT_EQ(report.result, ConformingCopy::Result::Copied);
    EXPECT_EQ(report.copied, 4u);
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.dicomdir.m_vNonConformingNames.empty());
    EXPECT_TRUE(testsupport::DciodvfyLines(dest.File("DICOMDIR")).empty());

    // pydicom: the copy's DICOMDIR lists each source instance once, under a conforming name, and every
    // copy holds its source's bytes.
    const auto check = testsupport::Run({testsupport::kPython, "-c", R"(
import sys, os, filecmp, pydicom
from pydicom.fileset import FileSet
src, dest = sys.argv[1], sys.argv[2]
sources = {}
for dirpath, _, names in os.walk(src):
    for n in names:
        if n != 'DICOMDIR':
            sources[str(pydicom.dcmread(os.path.join(dirpath, n)).SOPInstanceUID)] = os.path.join(dirpath, n)
ids, same = [], 0
for i in FileSet(pydicom.dcmread(os.path.join(dest, 'DICOMDIR'))):
    ids.append('/'.join(i.ReferencedFileID))
    same += filecmp.cmp(i.path, sources[i.SOPInstanceUID], shallow=False)
print(sorted(ids), same, len(sources))
)",
                                         src.Path(), dest.Path()});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out,
              "['SER0001/FILE0001', 'SER0001/FILE0002', 'SER0002/FILE0001', 'SER0003/FILE0001'] 4 4\n");
}

TEST(ConformingCopy, ACopyGoesOnlyIntoAnEmptyFolder)
{
    testsupport::TempDir src, dest;
    ASSERT_TRUE(MakeFiles(src.Path(), {"IM1|Instance=1"}));
    CDicomDir tree;
    ASSERT_TRUE(tree.CreateFromPath(CStringA(src.Path().c_str()), false, CStringA(), false));
    // Into the set itself, or beside other files: refused, nothing written.
    EXPECT_EQ(ConformingCopy::CopyFileSet(tree, CStringA(src.Path().c_str())).result,
              ConformingCopy::Result::NotEmpty);
    EXPECT_EQ(ConformingCopy::CopyFileSet(tree, CStringA(dest.File("missing").c_str())).result,
              ConformingCopy::Result::NoDestination);
    ASSERT_TRUE(testsupport::WriteWholeFile(dest.File("notes.txt"), "the user's"));
    EXPECT_EQ(ConformingCopy::CopyFileSet(tree, CStringA(dest.Path().c_str())).result,
              ConformingCopy::Result::NotEmpty);
    EXPECT_EQ(std::distance(fs::directory_iterator(dest.Path()), fs::directory_iterator()), 1);

    // A file that went missing after the tree was built: the others are copied and listed, the
    // result says the copy is not whole.
    testsupport::TempDir two, out;
    ASSERT_TRUE(MakeFiles(two.Path(), {"IM1|Instance=1", "IM2|Instance=2"}));
    CDicomDir pair;
    ASSERT_TRUE(pair.CreateFromPath(CStringA(two.Path().c_str()), false, CStringA(), false));
    fs::remove(two.File("IM2"));
    const ConformingCopy::Report report = ConformingCopy::CopyFileSet(pair, CStringA(out.Path().c_str()));
    EXPECT_EQ(report.result, ConformingCopy::Result::Failed);
    EXPECT_EQ(report.copied, 1u);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_TRUE(fs::exists(out.File("DICOMDIR")));
}

TEST(FileSetPath, FreeNumberedNamesPassOverWhatTheFolderHolds)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("FILE0001"), "x"));
    fs::create_directory(dir.File("SER0002"));
    fs::create_symlink(dir.File("gone"), dir.File("FILE0002"));
    unsigned long next = 0;
    const CStringA folder(dir.Path().c_str());
    EXPECT_EQ(FileSetPath::FreeNumberedFileID(folder, next), "FILE0003");
    EXPECT_EQ(FileSetPath::FreeNumberedFileID(folder, next), "FILE0004") << "goes on from the last one";
    next = 0;
    EXPECT_EQ(FileSetPath::FreeNumberedFolderID(folder, next), "SER0001");
    EXPECT_EQ(FileSetPath::FreeNumberedFolderID(folder, next), "SER0003");
    for (unsigned long n : {1ul, 9999ul, 10000ul, 9999999ul})
    {
        EXPECT_TRUE(FileSetPath::IsConformingFileID(FileSetPath::NumberedFolderID(n))) << n;
        EXPECT_TRUE(FileSetPath::IsConformingFileID(FileSetPath::NumberedFileID(n))) << n;
    }
    EXPECT_NE(FileSetPath::NumberedFolderID(9999), FileSetPath::NumberedFolderID(10000));
}

// An earlier copy of an instance (a numbered name) is replaced; the user's own file of the same
// instance, named otherwise, and the index are never taken.
TEST(FileSetCopyNames, OnlyAnEarlierNumberedCopyOfTheInstanceIsReplaced)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(MakeFiles(dir.Path(), {"FILE0001|SOPInstance=1.2.3.1", "mine.dcm|SOPInstance=1.2.3.2",
                                       "SER0001/FILE0001|SOPInstance=1.2.3.3|SeriesUID=1.2.9"}));
    FileSetCopyNames names(CStringA(dir.Path().c_str()));
    EXPECT_EQ(names.NameFor("1.2.3.1"), "FILE0001");
    EXPECT_EQ(names.NameFor("1.2.3.1"), "FILE0002")
        << "a second copy in one run does not write over the first";
    EXPECT_EQ(names.NameFor("1.2.3.2"), "FILE0003");
    EXPECT_EQ(names.NameFor(""), "FILE0004");
    unsigned long next = 0;
    const CStringA root(dir.Path().c_str());
    EXPECT_EQ(FileSetCopyNames::SeriesFolderFor(root, "1.2.9", true, next),
              CStringA((dir.Path() + "/SER0001/").c_str()));
    EXPECT_EQ(FileSetCopyNames::SeriesFolderFor(root, "1.2.9", false, next),
              CStringA((dir.Path() + "/SER0002/").c_str()));
    EXPECT_EQ(FileSetCopyNames::SeriesFolderFor(root, "1.2.8", true, next),
              CStringA((dir.Path() + "/SER0003/").c_str()));
}
