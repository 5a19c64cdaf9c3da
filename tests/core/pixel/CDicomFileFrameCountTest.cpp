// A header that declares far more frames than its pixel data holds: every read form keeps records for
// the frames present (or, where the pixel data is not read, for what the rest of the file can hold).
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"
#include "MCImage.h"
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
