#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FrontEndServices.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
CDicomFile* ReadRamp()
{
    auto* file = new CDicomFile();
    const std::string path = seriesfixtures::File("ramp10.dcm");
    if (!file->ReadFile(CStringA(path.c_str()), false))
    {
        delete file;
        return nullptr;
    }
    return file;
}

// Selections apply to the range while one of these lives.
struct RangeSwitch
{
    RangeSwitch()
    {
        FrontEndServices services = FrontEndServices::Defaults();
        services.getApplySelectionToRange = [] { return true; };
        SetFrontEndServices(services);
    }
    ~RangeSwitch() { SetFrontEndServices(FrontEndServices::Defaults()); }
};
} // namespace

TEST(SeriesSelection, RangeCommandsStepEveryFrameAndUndoTogether)
{
    CDicomSeries series(ReadRamp(), nullptr);
    ASSERT_EQ(series.GetFrameCount(), 10u);
    for (unsigned long n = 0; n < 10; ++n)
    {
        CRect rc(2, 2, 5, 5);
        series.NewRegion(n, rc);
    }
    RangeSwitch on;
    series.SetFrameRangeFrom(2);
    series.SetFrameRangeTo(4);
    series.SetActiveFrame(3);
    series.RemoveRegions();
    for (unsigned long n = 0; n < 10; ++n)
        EXPECT_EQ(series.GetRegion(n)->Exists(), n < 2 || n > 4) << n;
    ASSERT_TRUE(series.RegionUndo());
    for (unsigned long n = 0; n < 10; ++n)
        EXPECT_EQ(series.GetRegion(n)->GetPixelNumber(), 16) << n;
    ASSERT_TRUE(series.RegionRedo());
    EXPECT_FALSE(series.GetRegion(2)->Exists());

    // With the active frame outside the range a range command changes nothing, while undo still runs
    // over the range.
    series.SetActiveFrame(6);
    ASSERT_EQ(series.GetActiveFrame(), 6);
    series.InvertSelection();
    EXPECT_FALSE(series.GetRegion(3)->Exists());
    EXPECT_EQ(series.GetRegion(6)->GetPixelNumber(), 16);
    EXPECT_TRUE(series.RegionUndo());
    EXPECT_EQ(series.GetRegion(3)->GetPixelNumber(), 16);
}

// A wand at column 0 reaches one more column per 10 of tolerance; a tolerance change redraws it.
TEST(SeriesSelection, ToleranceChangeRecomputesTheWand)
{
    CDicomSeries series(ReadRamp(), nullptr);
    series.SetSelectionTolerance(15);
    series.NewMagicWand(0, 0, 8);
    EXPECT_EQ(series.GetRegion()->GetPixelNumber(), 2 * 16);
    EXPECT_TRUE(series.KeepSelectionInfo(9, CPoint(0, 8), true));
    series.SetSelectionTolerance(35);
    EXPECT_EQ(series.GetSelectionTolerance(), 35);
    EXPECT_EQ(series.GetRegion()->GetPixelNumber(), 4 * 16);
    // A point off the image forgets the remembered tool: the next change only stores the value.
    EXPECT_FALSE(series.KeepSelectionInfo(9, CPoint(-1, 5), true));
    series.SetSelectionTolerance(5);
    EXPECT_EQ(series.GetRegion()->GetPixelNumber(), 4 * 16);
    // The picker takes every matching pixel, connected or not.
    series.NewColorPicker(0, 0, 0, 0, 0);
    EXPECT_EQ(series.GetRegion()->GetPixelNumber(), 16);
}

TEST(FrameSelection, KeptSelectionsColoursRestoreAndZoom)
{
    CDicomSeries series(ReadRamp(), nullptr);
    CDicomFrame* frame = series.GetFrame(0);
    CRect rc(0, 0, 3, 3);
    frame->NewRegion(rc);
    for (int k = 0; k < 28; ++k)
        ASSERT_TRUE(frame->KeepSelection(nullptr));
    EXPECT_EQ(frame->GetSelectionCount(), 28u);
    MCRegion* kept = nullptr;
    ASSERT_TRUE(frame->GetSelection(27, &kept));
    EXPECT_EQ((unsigned)kept->GetColor(), SelectionColors[0]);
    ASSERT_TRUE(frame->GetSelection(1, &kept));
    EXPECT_EQ((unsigned)kept->GetColor(), SelectionColors[1]);
    EXPECT_FALSE(frame->GetSelection(28, &kept));

    // Restoring the second into an empty selection adds it and moves the third down.
    MCRegion* third = nullptr;
    frame->GetSelection(2, &third);
    CRect empty(0, 0, 0, 0);
    frame->NewRegion(empty);
    frame->RestoreKeptSelection(1, 1);
    EXPECT_EQ(frame->GetRegion()->GetPixelNumber(), 16);
    EXPECT_EQ(frame->GetSelectionCount(), 27u);
    frame->GetSelection(1, &kept);
    EXPECT_EQ(kept, third);

    MCRegion* zoomed = frame->GetZoomedRegion(2.0);
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(frame->GetZoomedRegion(2.0), zoomed);
    EXPECT_EQ(zoomed->GetScaleFactor(), 2.0);
    EXPECT_EQ(frame->GetZoomedRegion(1.5)->GetScaleFactor(), 1.5);
}

TEST(FrameSelection, SeparateKeepsLargeAreasAndSingleImageNewDropsHistory)
{
    CDicomSeries series(ReadRamp(), nullptr);
    CDicomFrame* frame = series.GetFrame(0);
    CRect small(1, 1, 2, 2), large(8, 8, 14, 14);
    frame->NewRegion(small);
    frame->AddRegion(large);
    frame->SeparateAndKeepSelection(10);
    ASSERT_EQ(frame->GetSelectionCount(), 1u);
    EXPECT_EQ(frame->GetSelectionPixelNum(0ul), 49u);

    // A single-image frame keeps no selection history across a New step: undo leads back to nothing,
    // not to the two areas before.
    frame->SetCreateSingleImage(true);
    frame->NewRegion(small);
    EXPECT_EQ(frame->GetRegion()->GetPixelNumber(), 4);
    ASSERT_TRUE(frame->UndoRegion());
    EXPECT_FALSE(frame->GetRegion()->Exists());
    EXPECT_FALSE(frame->RegionCanUndo());
}

TEST(FrameSelection, ConnectPointsFillsTheGap)
{
    tagSTRUCT_PROFILE profile{2, static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t))),
                              static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)))};
    profile.x[0] = 0, profile.y[0] = 0, profile.x[1] = 5, profile.y[1] = 2;
    CDicomFrame::ConnectPoints(&profile);
    ASSERT_EQ(profile.nPoints, 6);
    const int xs[] = {0, 1, 2, 3, 4, 5}, ys[] = {0, 0, 1, 1, 2, 2};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(profile.x[k], xs[k]) << k;
        EXPECT_EQ(profile.y[k], ys[k]) << k;
    }
    std::free(profile.x);
    std::free(profile.y);
}
