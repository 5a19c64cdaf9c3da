// Frame records and samples against the file: a header that declares far more frames than its pixel
// data holds, and non-square pixels written back unchanged.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"
#include "PeerChecks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace testsupport;

namespace
{
class DeclaredFrameCount : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        const CommandResult r = testsupport::Run(
            {kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/frame_count_cases.py", s_dir->Path()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static CStringA Path(const char* name) { return CStringA(s_dir->File(name).c_str()); }
    static TempDir* s_dir;
};
TempDir* DeclaredFrameCount::s_dir = nullptr;

// Records of a read object: frame count, window and rescale records all alike and small.
void ExpectRecords(const CDicomHeader& h, int atMost, const char* form)
{
    EXPECT_GE(h.m_nFrames, 1) << form;
    EXPECT_LE(h.m_nFrames, atMost) << form;
    EXPECT_LE(h.m_vWindowData.size(), size_t(atMost)) << form;
    EXPECT_LE(h.m_vRescaleData.size(), size_t(atMost)) << form;
}
} // namespace

TEST_F(DeclaredFrameCount, EveryReadFormKeepsTheFramesPresentOnly)
{
    for (const char* name : {"native.dcm", "encapsulated.dcm"})
    {
        SCOPED_TRACE(name);
        const bool native = std::string(name) == "native.dcm";
        {
            CDicomHeader h;
            ASSERT_TRUE(h.ReadFile(Path(name), true));
            EXPECT_EQ(h.m_nFrames, 10);
            ExpectRecords(h, 10, "header full read");
            auto* pixels = dynamic_cast<CDicomTag7FE0*>(h.GetTag(0x7FE0, 0x0010));
            ASSERT_NE(pixels, nullptr);
            EXPECT_EQ(native ? pixels->GetFrameCount() : pixels->GetSQTagCount(), native ? 10u : 11u);
        }
        {
            CDicomHeader h;
            h.ReadFileChecker(Path(name));
            ExpectRecords(h, 10, "tolerant read");
        }
        // Without the pixel data read, the rest of the file bounds the count: whole 8 KB frames, or
        // 8-byte items.
        const int fileBound = native ? 11 : 84004 / 8;
        {
            CDicomHeader h;
            ASSERT_TRUE(h.ReadHeader(Path(name), true));
            ExpectRecords(h, fileBound, "header-only read");
        }
        {
            CDicomHeader h;
            ASSERT_TRUE(h.PreviewFile(Path(name), true));
            ExpectRecords(h, fileBound, "preview");
        }
        for (bool images : {false, true})
        {
            CDicomFile file;
            ASSERT_TRUE(file.ReadFile(Path(name), images));
            EXPECT_EQ(file.m_nFrames, 10);
            ExpectRecords(file, 10, "file object");
            EXPECT_NE(file.GetImage(9), nullptr);
            EXPECT_EQ(file.GetImage(10), nullptr);
        }
        {
            CDicomFile file;
            ASSERT_TRUE(file.ReadFileInSafeMode(Path(name), true));
            ExpectRecords(file, 10, "safe mode");
        }
        {
            CDicomFile file;
            ASSERT_TRUE(file.PreviewFile(Path(name)));
            ExpectRecords(file, fileBound, "file preview");
            EXPECT_NE(file.GetImage(0), nullptr);
        }
    }
}

// Non-square pixels: frames are reshaped for display, but a file written again without changes keeps
// its stored samples.
TEST(NonSquarePixels, UnchangedFramesKeepTheirStoredSamples)
{
    TempDir dir;
    const CommandResult made = testsupport::Run(
        {kPython, std::string(QM_SOURCE_DIR) + "/tests/core/pixel/nonsquare_cases.py", dir.Path()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string pairs;
    for (const char* name : {"spacing_native.dcm", "spacing_rle.dcm", "aspect_native.dcm", "aspect_rle.dcm"})
    {
        SCOPED_TRACE(name);
        const std::string source = dir.File(name), copy = dir.File(std::string("copy_") + name);
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(source.c_str()), true));
        // Another read on this thread reuses the read buffer: the stored frames kept must be the file's own.
        {
            CDicomFile other;
            const bool first = std::string(name) == "spacing_native.dcm";
            ASSERT_TRUE(other.ReadFile(CStringA(dir.File(first ? "aspect_native.dcm" : "spacing_native.dcm").c_str()), true));
        }
        MCImage* shown = file.GetImage(0);
        ASSERT_NE(shown, nullptr);
        // The displayed frame keeps its corrected shape.
        EXPECT_TRUE(shown->GetWidth() != 48u || shown->GetHeight() != 40u)
            << shown->GetWidth() << "x" << shown->GetHeight();
        ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str())));
        EXPECT_EQ(file.GetImage(0)->GetWidth(), shown->GetWidth());
        pairs += source + "\t" + copy + "\tsame\n";
    }
    // pydicom decodes source and copy: the samples are the same.
    testsupport::ExpectPairsAgree(R"PY(
import sys, numpy, pydicom
bad = 0
for line in sys.stdin.read().splitlines():
    a, b, how = line.split('\t')
    x = pydicom.dcmread(a).pixel_array; y = pydicom.dcmread(b).pixel_array
    if x.shape != y.shape or not numpy.array_equal(x, y):
        print('differs', b, x.shape, y.shape); bad += 1
print('bad', bad)
)PY",
                                  pairs);
}
