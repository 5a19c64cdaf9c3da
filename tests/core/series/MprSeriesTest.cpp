#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DciodvfyReport.h"
#include "MCImage.h"
#include "SeriesFixtures.h"
#include "VolumeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using volumefixtures::VolumeSeries;

// Writes every file of a reconstruction series as folder/IM%04d.dcm.
void WriteAll(CDicomSeries* series, const std::string& folder)
{
    ASSERT_NE(series, nullptr);
    std::filesystem::create_directories(folder);
    for (unsigned long p = 0; p < series->GetFileListCount(); ++p)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/IM%04lu.dcm", p);
        ASSERT_TRUE(series->WriteFile(p, CStringA((folder + name).c_str()))) << p;
    }
}

// The error lines dciodvfy reports for a file.
std::set<std::string> Errors(const std::string& path)
{
    const std::vector<std::string> lines = testsupport::DciodvfyLines(path);
    return {lines.begin(), lines.end()};
}

void CheckAgainstReslice(CDicomSeries& series, const std::string& sourceFolder)
{
    testsupport::TempDir out;
    WriteAll(series.GetXZSeries(), out.File("xz"));
    WriteAll(series.GetYZSeries(), out.File("yz"));
    const auto r =
        testsupport::Run({testsupport::kPython, volumefixtures::Script(), "mpr", sourceFolder, out.Path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (!testsupport::HaveProgram("dciodvfy")) return;
    const auto sources = testsupport::ListFiles(sourceFolder, false);
    ASSERT_FALSE(sources.empty());
    const std::set<std::string> baseline = Errors(sources.front());
    for (const char* derived : {"xz/IM0000.dcm", "yz/IM0005.dcm"})
        for (const std::string& e : Errors(out.File(derived)))
            EXPECT_TRUE(baseline.count(e)) << derived << ": " << e;
}
} // namespace

// The sample disc's CT (ascending slices, so the stack is reversed) against a reslice of pydicom's
// volume: pixels, geometry and the derived elements of every file.
TEST(MprSeries, SampleCTMatchesReslice)
{
    const std::string disc = seriesfixtures::SampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc generator";
    const std::string folder = disc + "/DICOM/P0001/S0001/SE0002";
    std::vector<CDicomFile*> files;
    for (const auto& p : testsupport::ListFiles(folder, false))
        if (CDicomFile* f = seriesfixtures::ReadDicomFile(p)) files.push_back(f);
    ASSERT_EQ(files.size(), 64u);
    CDicomSeries series(files);
    ASSERT_TRUE(series.IsInverted());
    series.CreateCoronalAndSagittalSeries(false);
    ASSERT_NE(series.GetXZSeries(), nullptr);
    ASSERT_NE(series.GetYZSeries(), nullptr);
    EXPECT_EQ(series.GetXZSeries()->GetFrameCount(), 128u);
    EXPECT_EQ(series.GetYZSeries()->GetFrameCount(), 128u);
    EXPECT_EQ(series.GetXZSeries()->GetParentSeries(), &series);
    EXPECT_EQ(series.GetXZSeries()->GetActiveFrame(), 64);
    EXPECT_FALSE(series.IsXZRotated());
    EXPECT_TRUE(series.IsYZRotated());
    // 64 slices 2.5 mm apart sampled every 1.5 mm: 63 × 2.5 / 1.5 = 105 steps.
    EXPECT_EQ(series.GetXZSeries()->GetFrame(0)->GetImage()->GetHeight(), 106u);
    CheckAgainstReslice(series, folder);
}

// Descending slices: the first frame is on top.
TEST(MprSeries, SyntheticVolumeMatchesReslice)
{
    auto series = VolumeSeries(40);
    ASSERT_FALSE(series->IsInverted());
    series->CreateCoronalAndSagittalSeries(false);
    ASSERT_NE(series->GetXZSeries(), nullptr);
    // 40 slices 1 mm apart sampled every 0.5 mm: every other row is a slice.
    EXPECT_EQ(series->GetXZSeries()->GetFrame(0)->GetImage()->GetHeight(), 79u);
    CheckAgainstReslice(*series, volumefixtures::Volume(40));
}

namespace
{
// The row (of an image whose rows run along the stack) that looks most like row or column `index` of
// source frame `slice`.
unsigned NearestRow(MCImage* image, CDicomSeries& source, unsigned long slice, int index, bool rows)
{
    MCImage* frame = source.GetFrame(slice)->GetImage();
    const auto* mpr = reinterpret_cast<const int16_t*>(image->GetImageBits());
    const auto* src = reinterpret_cast<const int16_t*>(frame->GetImageBits());
    const unsigned w = image->GetWidth(), fw = frame->GetWidth();
    unsigned best = 0;
    double bestSum = -1;
    for (unsigned m = 0; m < image->GetHeight(); ++m)
    {
        double sum = 0;
        for (unsigned x = 0; x < w; ++x)
            sum +=
                std::abs(double(mpr[m * w + x]) - double(rows ? src[index * fw + x] : src[x * fw + index]));
        if (bestSum < 0 || sum < bestSum) bestSum = sum, best = m;
    }
    return best;
}
} // namespace

// Slices 0.7566 mm apart under pixels of 0.78125 mm and a Slice Thickness of 0.78125 mm: the
// reconstructions follow the slices' positions. Their pixels are square at the in-plane spacing,
// every row lies at the depth its position says, and a ruler between two slices on the coronal or
// sagittal image measures what the slices' positions say to within half a row.
TEST(MprSeries, SliceDistanceGivesSpacingPositionsAndLengths)
{
    const volumefixtures::Geometry geometry{"0.78125", "0.7566", "0.78125"};
    const int frames = 78;
    auto series = VolumeSeries(frames, 32, geometry);
    double distance = 0;
    ASSERT_TRUE(series->GetSliceDistance(0, distance));
    EXPECT_NEAR(distance, 0.7566, 1e-9);
    series->CreateCoronalAndSagittalSeries(false);
    CDicomSeries* xz = series->GetXZSeries();
    CDicomSeries* yz = series->GetYZSeries();
    ASSERT_TRUE(xz && yz);
    // 77 × 0.7566 / 0.78125 = 74.57 steps: 76 rows, the last 0.34 mm short of the last slice.
    for (CDicomSeries* mpr : {xz, yz})
    {
        MCImage* image = mpr->GetFrame(3)->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetHeight(), 76u);
        EXPECT_EQ(image->GetWidth(), 32u);
        double horizontal = 0, vertical = 0;
        ASSERT_TRUE(mpr->GetPixelSpacing(3, horizontal, vertical));
        EXPECT_DOUBLE_EQ(horizontal, 0.78125);
        EXPECT_DOUBLE_EQ(vertical, 0.78125);
        const double depth = (frames - 1) * 0.7566;
        EXPECT_LE(std::fabs((image->GetHeight() - 1) * vertical - depth), vertical / 2);
        // Slices 10 and 70 are 45.396 mm apart.
        const bool rows = mpr == xz;
        const unsigned a = NearestRow(image, *series, 10, 3, rows),
                       b = NearestRow(image, *series, 70, 3, rows);
        const double ruler =
            CAnnotation::CalculateDistance(CPoint(5, int(a)), CPoint(5, int(b)), horizontal, vertical);
        EXPECT_NEAR(ruler, 60 * 0.7566, vertical / 2) << a << ' ' << b;
    }
    CheckAgainstReslice(*series, volumefixtures::Volume(frames, 32, geometry));
}

TEST(MprSeries, RebuildReuseAndConditions)
{
    auto series = VolumeSeries(5);
    series->CreateCoronalAndSagittalSeries(false);
    CDicomSeries* xz = series->GetXZSeries();
    CDicomSeries* yz = series->GetYZSeries();
    ASSERT_TRUE(xz && yz);
    EXPECT_EQ(xz->GetFrameCount(), 64u);
    const CStringA xzUID = xz->GetSeriesInstanceUID(), yzUID = yz->GetSeriesInstanceUID();
    EXPECT_NE(xzUID, yzUID);
    EXPECT_NE(xzUID, series->GetSeriesInstanceUID());

    // Kept reconstructions: nothing is built and no progress is told.
    bool bTold = false;
    series->CreateCoronalAndSagittalSeries(false, [&](unsigned long, unsigned long) { bTold = true; });
    EXPECT_FALSE(bTold);
    EXPECT_EQ(series->GetXZSeries(), xz);
    EXPECT_EQ(series->GetYZSeries(), yz);
    EXPECT_EQ(series->GetXZSeries()->GetSeriesInstanceUID(), xzUID);

    series->CreateCoronalAndSagittalSeries(true);
    ASSERT_TRUE(series->GetXZSeries() && series->GetYZSeries());
    EXPECT_NE(series->GetXZSeries()->GetSeriesInstanceUID(), xzUID);
    EXPECT_NE(series->GetYZSeries()->GetSeriesInstanceUID(), yzUID);

    // Without a Study Instance UID a rebuild drops the old reconstructions and builds none.
    series->GetDicomFile(0)->RemoveTag(0x0020, 0x000D);
    series->CreateCoronalAndSagittalSeries(true);
    EXPECT_EQ(series->GetXZSeries(), nullptr);
    EXPECT_EQ(series->GetYZSeries(), nullptr);

    auto four = VolumeSeries(4);
    four->CreateCoronalAndSagittalSeries(true);
    EXPECT_EQ(four->GetXZSeries(), nullptr);
    EXPECT_EQ(four->GetYZSeries(), nullptr);

    // A frame of another size stops the build.
    auto mixed = VolumeSeries(5);
    mixed->ReplaceImage(2, MCImage::CreateEmptyImage(32, 32, 16, 0), -1, -1, true);
    mixed->CreateCoronalAndSagittalSeries(true);
    EXPECT_EQ(mixed->GetXZSeries(), nullptr);
}

// An 8-bit enhanced ultrasound file of two volumes: one reconstruction of each kind per volume range,
// in range order, each cut from its own range's frames.
TEST(MprSeries, TwoVolumeRangesInOrder)
{
    testsupport::TempDir dir;
    const auto r =
        testsupport::Run({testsupport::kPython, volumefixtures::Script(), "usvolume", dir.File("us.dcm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CDicomFile* file = seriesfixtures::ReadDicomFile(dir.File("us.dcm"));
    ASSERT_NE(file, nullptr);
    CDicomSeries series(file, nullptr);
    ASSERT_TRUE(series.IsEnhancedUSModality());
    ASSERT_EQ(series.GetVolumeCount(), 2u);
    ASSERT_EQ(series.GetVolumeFrameCount(1), 6u);
    std::vector<std::pair<unsigned long, unsigned long>> steps;
    series.CreateCoronalAndSagittalSeries(false, [&](unsigned long done, unsigned long count)
                                          { steps.emplace_back(done, count); });
    // Told at the start and after each of the four reconstructions.
    EXPECT_EQ(steps,
              (std::vector<std::pair<unsigned long, unsigned long>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    CDicomSeries* xz[2] = {};
    for (unsigned long v = 0; v < 2; ++v)
    {
        series.SetCurrentVolume(v);
        xz[v] = series.GetXZSeries();
        ASSERT_NE(xz[v], nullptr) << v;
        ASSERT_NE(series.GetYZSeries(), nullptr) << v;
        EXPECT_EQ(xz[v]->GetFrameCount(), 6u);
        EXPECT_EQ(series.GetYZSeries()->GetFrameCount(), 8u);
        const bool reverse = series.IsInverted();
        // Row 2 of the range's top frame (the first, or the last when reversed) opens XZ image 2.
        MCImage* image = xz[v]->GetFrame(2)->GetImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetImageBitCount(), 8);
        ASSERT_EQ(image->GetWidth(), 8u);
        const int top = reverse ? 5 : 0;
        for (unsigned x = 0; x < 8; ++x)
            EXPECT_EQ(image->GetImageBits()[x], 40 * top + 16 + x + v) << v << ' ' << x;
    }
    EXPECT_NE(xz[0], xz[1]);
    // Enhanced ultrasound images are mirrored, not turned.
    EXPECT_FALSE(series.IsYZRotated());
}
