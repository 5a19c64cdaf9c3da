#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "PasswordContainer.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
struct Place
{
    unsigned long p, s, r;
};

// Indexes of the first series record whose description is the text.
bool FindSeries(CDicomDir& dir, const char* description, Place& place)
{
    for (unsigned long p = 0; p < dir.GetPatientCount(); ++p)
        for (unsigned long s = 0; s < dir.GetPatient(p)->GetStudyCount(); ++s)
            for (unsigned long r = 0; r < dir.GetPatient(p)->GetStudy(s)->GetSeriesCount(); ++r)
                if (dir.GetSeries(p, s, r)->GetSeriesDescription() == CStringA(description))
                {
                    place = {p, s, r};
                    return true;
                }
    return false;
}

void ExpectFramesInOrder(CDicomSeries& series)
{
    for (unsigned long n = 1; n < series.GetFrameCount(); ++n)
        EXPECT_LE(series.GetFrame(n - 1)->GetDicomFile()->GetInstanceNumber(),
                  series.GetFrame(n)->GetDicomFile()->GetInstanceNumber())
            << n;
}
} // namespace

TEST(OpenSeries, SampleDiscCTGetsItsScout)
{
    const std::string disc = seriesfixtures::SampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc generator";
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(disc.c_str()), CStringA("DICOMDIR")));
    Place axial{}, scout{};
    ASSERT_TRUE(FindSeries(dir, "Axial 2.5 mm", axial));
    ASSERT_TRUE(FindSeries(dir, "Scout", scout));

    CDicomSeries series;
    ASSERT_TRUE(series.OpenSeries(&dir, axial.p, axial.s, axial.r, true));
    EXPECT_EQ(series.GetFrameCount(), 64u);
    ExpectFramesInOrder(series);
    EXPECT_EQ(series.GetCurrentSeries(), axial.r);
    ASSERT_NE(series.GetScoutSeries(), nullptr);
    ASSERT_EQ(series.GetScoutSeries()->GetFrameCount(), 1u);
    EXPECT_EQ(series.GetScoutSeries()->GetDicomFile()->GetSeriesDescription(), CStringA("Scout"));
    EXPECT_EQ(series.GetPath().Right(1), CStringA("/"));

    // The scout itself gets no scout; the same record read on the calling thread builds the same series.
    CDicomSeries self;
    ASSERT_TRUE(self.OpenSeries(&dir, scout.p, scout.s, scout.r, true));
    EXPECT_EQ(self.GetScoutSeries(), nullptr);
    CDicomSeries again;
    ASSERT_TRUE(again.CreateSeries(&dir, axial.p, axial.s, axial.r));
    EXPECT_EQ(again.GetFrameCount(), 64u);
    EXPECT_NE(again.GetScoutSeries(), nullptr);
}

// The axial files put into the password container: the right password opens them, a wrong one leaves
// nothing to open.
TEST(OpenSeries, PasswordContainerNeedsTheRightPassword)
{
    const std::string disc = seriesfixtures::SampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc generator";
    testsupport::TempDir copy;
    std::filesystem::copy(disc, copy.Path(), std::filesystem::copy_options::recursive);
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(copy.Path().c_str()), CStringA("DICOMDIR")));
    Place axial{};
    ASSERT_TRUE(FindSeries(dir, "Axial 2.5 mm", axial));
    CDicomDirSeries* record = dir.GetSeries(axial.p, axial.s, axial.r);
    // Three files stay (encrypted), the others go: OpenSeries skips missing files, CreateSeries fails.
    for (unsigned long i = 0; i < record->GetFileCount(); ++i)
    {
        const CStringA path = CDicomSeries::GetRecordFilePath(record, record->GetPath(), i);
        if (i < 3)
            ASSERT_TRUE(EncryptFile(path, path, "s3cret")) << path.GetString();
        else
            std::filesystem::remove(path.GetString());
    }
    CDicomSeries series;
    dir.SetPassword("wrong");
    EXPECT_FALSE(series.OpenSeries(&dir, axial.p, axial.s, axial.r, true));
    dir.SetPassword("");
    EXPECT_FALSE(series.OpenSeries(&dir, axial.p, axial.s, axial.r, true));
    dir.SetPassword("s3cret");
    ASSERT_TRUE(series.OpenSeries(&dir, axial.p, axial.s, axial.r, true));
    EXPECT_EQ(series.GetFrameCount(), 3u);
    ExpectFramesInOrder(series);
    CDicomSeries whole;
    EXPECT_FALSE(whole.CreateSeries(&dir, axial.p, axial.s, axial.r));
}

// pydicom's DICOMDIR test set: every series record opens with one frame set per file, in order.
TEST(OpenSeries, PydicomDicomdirSetOpensSeriesBySeries)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no pydicom corpus";
    const std::string folder = corpus + "/dicomdirtests";
    CDicomDir dir;
    ASSERT_TRUE(dir.CreateFromDICOMDIR(CStringA(folder.c_str()), CStringA("DICOMDIR")));
    unsigned long opened = 0;
    for (unsigned long p = 0; p < dir.GetPatientCount(); ++p)
        for (unsigned long s = 0; s < dir.GetPatient(p)->GetStudyCount(); ++s)
            for (unsigned long r = 0; r < dir.GetPatient(p)->GetStudy(s)->GetSeriesCount(); ++r)
            {
                CDicomSeries series;
                ASSERT_TRUE(series.OpenSeries(&dir, p, s, r, true)) << p << s << r;
                EXPECT_EQ(series.GetFileListCount(), dir.GetSeries(p, s, r)->GetFileCount());
                EXPECT_GE(series.GetFrameCount(), series.GetFileListCount());
                ExpectFramesInOrder(series);
                ++opened;
            }
    EXPECT_GT(opened, 3u);
}

// A DICOM file whose frames no decoder makes has no frame images, and the series says which feature is
// missing, for the viewers' messages; a readable file leaves no reason behind.
TEST(OpenSeries, AFileOfAnUndecodedLayoutSaysWhatIsMissing)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("bits24.dcm");
    ASSERT_EQ(testsupport::Run({testsupport::kPython,
                                std::string(QM_SOURCE_DIR) + "/tests/core/fixtures/odd_layout.py", path})
                  .exitCode,
              0);
    CDicomSeries series;
    CStringA file(path.c_str());
    if (series.OpenFile(file))
    {
        for (unsigned long f = 0; f < series.GetDicomFileCount(); ++f)
            EXPECT_EQ(series.GetDicomFile(f)->GetImage(0), nullptr);
    }
    EXPECT_NE(std::string(series.GetOpenProblem()).find("24 bits allocated"), std::string::npos)
        << series.GetOpenProblem();
    CStringA sample((testsupport::PydicomTestFiles() + "/CT_small.dcm").c_str());
    if (testsupport::PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's test files are not installed";
    EXPECT_TRUE(series.OpenFile(sample));
    EXPECT_TRUE(series.GetOpenProblem().IsEmpty());
}

// A file whose frame claims more than it can hold or the machine can give opens to the reason, which
// both viewers show with the file's name.
TEST(OpenSeries, AFrameClaimingTooMuchSaysWhatItClaims)
{
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::Run({testsupport::kPython,
                                std::string(QM_SOURCE_DIR) + "/tests/core/pixel/hostile_frames.py", dir.Path()})
                  .exitCode,
              0);
    for (const char* name : {"j2k.dcm", "jpeg.dcm", "jpegls.dcm", "rle.dcm"})
    {
        SCOPED_TRACE(name);
        CDicomSeries series;
        CStringA file(dir.File(name).c_str());
        EXPECT_FALSE(series.OpenFile(file));
        EXPECT_NE(std::string(series.GetOpenProblem()).find("frame 0 is not decoded: "), std::string::npos)
            << series.GetOpenProblem();
        EXPECT_NE(std::string(series.GetOpenProblem()).find("65535 x 65535 pixels"), std::string::npos)
            << series.GetOpenProblem();
    }
}
