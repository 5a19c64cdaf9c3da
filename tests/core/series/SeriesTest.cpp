/*
 * Runs CDicomSeries, with the frames, frame list and files under it, through loading, sorting,
 * navigation, windowing, bitmap import and closing, and compares the results with fixture pixels
 * or with what dcmdump and pydicom report. Most tests read files through the fixtures and pass the
 * bare pointers to a series, which from then on answers for them; the tests free none themselves.
 * Frames point back to their file and header by a file number, so many checks are about those
 * links surviving a sort or an edit. Two things outlast a single test: the directory trees held by
 * theAppl and the undo switch of CDicomFile. Tests that touch them sweep or count first, or set
 * the switch back at the end.
 */
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CFrameInfo.h"
#include "MCImage.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
using seriesfixtures::File;
using seriesfixtures::ReadDicomFile;
using seriesfixtures::Sorted;

// Keeps the order of the paths, which the sorting test relies on to pair files with Instance
// Numbers. Results go into the list unchecked, and the caller must hand them on to a series.
std::vector<CDicomFile*> ReadAll(const std::vector<std::string>& paths)
{
    std::vector<CDicomFile*> files;
    for (const auto& p : paths)
        files.push_back(ReadDicomFile(p));
    return files;
}

// A series of free-standing 8-bit frames whose first pixel is their index.
std::unique_ptr<CDicomSeries> ImageSeries(int frames)
{
    auto series = std::make_unique<CDicomSeries>();
    std::vector<MCImage*> images;
    for (int i = 0; i < frames; ++i)
    {
        MCImage* image = MCImage::CreateEmptyImage(4, 4, 8, 0);
        // 4 x 4 pixels of one byte make the 16 bytes filled here. The index has to fit in a byte,
        // so this serves up to 256 distinct frames.
        std::memset(image->GetImageBits(), i, 16);
        images.push_back(image);
    }
    CStringA path("/tmp/frames.dcm");
    // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(series->CreateFromImages(images, path));
    return series;
}

// Gives -1 for a missing image, a value no unsigned pixel can have, so a comparison fails with a
// readable message instead of crashing.
int FirstPixel(MCImage* image)
{
    if (!image) return -1;
    // 16-bit images are read as whole words: 1043 would come back as 19 if only its low byte were
    // taken.
    if (image->GetImageBitCount() == 16) return reinterpret_cast<const uint16_t*>(image->GetImageBits())[0];
    return image->GetImageBits()[0];
}
} // namespace

TEST(FrameList, VisibilityOrderAndRange)
{
    // The list gets bare pointers, so the frames belong to this vector. It is declared before the
    // list and therefore outlives it.
    std::vector<std::unique_ptr<CDicomFrame>> owned;
    std::vector<CDicomFrame*> frames;
    for (int i = 0; i < 5; ++i)
    {
        owned.push_back(std::make_unique<CDicomFrame>(MCImage::CreateEmptyImage(2, 2, 8, 0)));
        frames.push_back(owned.back().get());
    }
    CFrameInfo list;
    list.Create(frames);
    list.SetFrameVisibility(1, false);
    EXPECT_EQ(list.GetFrameCount(), 4u);
    // With frame 1 hidden the visible positions 0 to 3 stand for frames 0, 2, 3 and 4, so position
    // 1 is frames[2]. The actual count still includes the hidden one.
    EXPECT_EQ(list.GetFrame(1), frames[2]);
    EXPECT_EQ(list.GetActualFrameCount(), 5u);
    list.SetFrameVisibility(1, true);
    list.InvertFrameOrder();
    EXPECT_EQ(list.GetFrame(0), frames[4]);
    // The name stays with the frame and not with the position: the last frame is now shown first
    // and is still called 4.
    EXPECT_EQ(list.GetFrameName(0), 4u);

    // The range must keep from <= to, and the end set last wins. From 0..1, setting from to 3
    // pulls to up and gives 3..3; setting to back to 1 then pulls from down and gives 1..1.
    list.SetFrameRangeTo(1);
    EXPECT_EQ(list.GetFrameRangeFrom(), 0u);
    list.SetFrameRangeFrom(3);
    EXPECT_EQ(list.GetFrameRangeFrom(), 3u);
    EXPECT_EQ(list.GetFrameRangeTo(), 3u);
    list.SetFrameRangeTo(1);
    EXPECT_EQ(list.GetFrameRangeFrom(), 1u);
    EXPECT_EQ(list.GetFrameRangeTo(), 1u);
    list.SetFrameRangeFrom(10); // past the list: kept
    EXPECT_EQ(list.GetFrameRangeFrom(), 1u);

    std::vector<CDicomFrame*> none;
    list.Create(none);
    // An empty list has no last index, and the end of the range is the largest unsigned long, as 0
    // - 1 would give. Code that loops up to it must look at the frame count first.
    EXPECT_EQ(list.GetFrameRangeTo(), ~0ul);
    EXPECT_EQ(list.GetFrameCount(), 0u);
    EXPECT_EQ(list.GetFrame(0), nullptr);
}

TEST(Series, NavigationAndRemovingFramesKeepIndexesValid)
{
    auto series = ImageSeries(4);
    ASSERT_EQ(series->GetFrameCount(), 4u);
    EXPECT_TRUE(series->IsDicomFile());
    // Index 9 is past the last frame, 3, so the call changes nothing and frame 0 stays active.
    series->SetActiveFrame(9);
    EXPECT_EQ(series->GetActiveFrame(), 0);
    series->LastFrame();
    EXPECT_EQ(series->GetActiveFrame(), 3);
    EXPECT_FALSE(series->ExistNextFrame());
    // Next on the last frame stays there and does not wrap round to the first.
    series->NextFrame();
    EXPECT_EQ(series->GetActiveFrame(), 3);
    EXPECT_EQ(FirstPixel(series->GetImage()), 3);

    // Both indexes mean positions before the call. If frame 0 went first and the rest closed up,
    // index 2 would hit the frame with pixel 3; the survivors must be the ones with pixels 1 and
    // 3.
    series->RemoveFrames({0, 2});
    EXPECT_EQ(series->GetFrameCount(), 2u);
    EXPECT_EQ(series->GetFrameRangeFrom(), 0u);
    EXPECT_EQ(series->GetFrameRangeTo(), 1u);
    EXPECT_EQ(series->GetActiveFrame(), 1); // was 3: moved onto the last frame left
    EXPECT_EQ(series->GetVolumeEndFrame(), 1u);
    EXPECT_EQ(FirstPixel(series->GetImage(0)), 1);
    // Without an argument GetImage uses the active frame. The frame shown before the removal,
    // pixel 3, is still the one shown, now at index 1.
    EXPECT_EQ(FirstPixel(series->GetImage()), 3);

    // With the last frames gone, lookups must give null and no volume may be left, as the old
    // active index no longer points at anything.
    series->RemoveFrames({0, 1});
    EXPECT_EQ(series->GetFrameCount(), 0u);
    EXPECT_EQ(series->GetFrame(0), nullptr);
    EXPECT_EQ(series->GetFrame(), nullptr);
    EXPECT_EQ(series->GetVolumeCount(), 0u);
}

TEST(Series, NumbersAreUniqueAndSettable)
{
    CDicomSeries a, b;
    // Each new series takes the next number, so this holds only while no other series is made
    // between a and b.
    EXPECT_EQ(b.GetSeriesID(), a.GetSeriesID() + 1);
    a.SetSeriesID(77);
    EXPECT_EQ(a.GetSeriesID(), 77u);
    // A unit that needs a pixel spacing is refused on an empty series and the old one stays. The
    // CT series in the next test has a spacing and reports unit 1.
    EXPECT_FALSE(a.SetUnit(1)); // no pixel spacing
    EXPECT_EQ(a.GetUnit(), 0);
    EXPECT_TRUE(a.SetUnit(0));
}

// The folder's files are in shuffled order; dcmdump tells the Instance Numbers. Instance 4 is a 3-frame
// file whose frames, header copy and file numbers must move together.
TEST(Series, ShuffledFilesSortByInstanceNumberWithTheirFrames)
{
    const auto paths = Sorted(testsupport::ListFiles(File("ct"), false));
    ASSERT_EQ(paths.size(), 6u);
    std::vector<int> numbers;
    for (const auto& p : paths)
    {
        const auto r = testsupport::Run({"dcmdump", "+P", "0020,0013", p});
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("IS \\[(\\d+)\\]"))) << r.out;
        numbers.push_back(std::stoi(m[1]));
    }
    auto files = ReadAll(paths);
    CDicomSeries series(files);
    // Five files of one frame and one of three: 5 + 3 = 8 frames from 6 files.
    ASSERT_EQ(series.GetFrameCount(), 8u);
    std::vector<int> expected = numbers;
    std::sort(expected.begin(), expected.end());
    std::vector<int> seen;
    for (unsigned long p = 0; p < series.GetFileListCount(); ++p)
    {
        seen.push_back(series.GetFileAt(p)->GetInstanceNumber());
        // Files and headers sit in parallel lists. Comparing the UIDs shows that the sort moved
        // both the same way.
        EXPECT_EQ(series.GetHeaderAt(p)->GetSOPInstanceUID(), series.GetFileAt(p)->GetSOPInstanceUID());
    }
    EXPECT_EQ(seen, expected);
    int frameOfFour = 0;
    for (unsigned long n = 0; n < series.GetFrameCount(); ++n)
    {
        CDicomFrame* frame = series.GetFrame(n);
        CDicomFile* file = frame->GetDicomFile();
        // A frame's file number is an index into the sorted list, so it has to be renumbered when
        // the files change places. A stale number would lead to another file and another header.
        EXPECT_EQ(series.GetFileAt((unsigned long)frame->GetDicomFileNumber()), file);
        EXPECT_EQ(frame->GetOriginalDicomHeader(),
                  series.GetHeaderAt((unsigned long)frame->GetDicomFileNumber()));
        const int number = file->GetInstanceNumber();
        // The frames of instance 4 must turn up as 0, 1, 2 in display order; every other file has
        // just frame 0.
        const int f = number == 4 ? frameOfFour++ : 0;
        EXPECT_EQ(frame->GetFrameNumber(), f);
        EXPECT_EQ(series.GetDicomFrameFromFrame(n), (unsigned long)f);
        // The fixture codes the origin into the pixel: frame 2 of instance 4 holds 1000 + 40 + 2 =
        // 1042. A frame joined to the wrong file or the wrong frame number shows up here.
        EXPECT_EQ(FirstPixel(series.GetImage(n)), 1000 + number * 10 + f) << n;
    }
    EXPECT_EQ(frameOfFour, 3);
    EXPECT_EQ(series.GetDicomFileCount(), 6u);

    // Geometry: slice locations 2.5 apart over the files, axial, running up the patient axis.
    double t = 0;
    // The thickness comes from the step between files, so the three frames of instance 4, which
    // share a file, must not pull it down.
    EXPECT_TRUE(series.GetEstimThickness(t));
    EXPECT_DOUBLE_EQ(t, 2.5);
    EXPECT_EQ(series.GetSeriesOrientation(), 0);
    EXPECT_TRUE(series.IsInverted());
    double x, y, z;
    ASSERT_TRUE(series.GetSliceLocation(7, x, y, z));
    EXPECT_DOUBLE_EQ(z, 15.0);
    double h, v;
    // Index 5 is three frames ahead of the multi-frame file plus its frame 2. The spacing of the
    // file has to be found for its later frames as well.
    EXPECT_TRUE(series.GetPixelSpacing(5, h, v)); // frame 2 of the 3-frame file
    EXPECT_DOUBLE_EQ(h, 0.5);
    EXPECT_EQ(series.GetUnit(), 1);
}

TEST(Series, OneFileSeriesNeverDividesByZero)
{
    // One file with a single frame and one with three, since the frame count alone does not tell
    // whether there are two files to measure between.
    for (const char* name : {"single.dcm", "ct/f03.dcm"})
    {
        CDicomSeries series(ReadDicomFile(File(name)), nullptr);
        double t = -1;
        if (series.GetFrameCount() < 2)
            EXPECT_FALSE(series.GetEstimThickness(t));
        else
            EXPECT_FALSE(series.GetEstimThickness(t)) << t; // one multi-frame file: no second file to compare
        // With no thickness to be had, the depth must still come out above zero.
        EXPECT_GT(series.GetVolumeDepth(), 0) << name;
        EXPECT_EQ(series.GetVolumeCount(), 1u);
        // The only volume spans all frames: it ends at 0 for the single frame and at 2 for the
        // three.
        EXPECT_EQ(series.GetVolumeEndFrame(), series.GetFrameCount() - 1);
    }
}

TEST(Series, NullEntryOrEmptyListLeavesAnEmptySeries)
{
    // One null spoils the whole list: the good file ahead of it is not kept either. The
    // constructor can show this only by an empty series, while CreateFromFiles returns false.
    std::vector<CDicomFile*> files{ReadDicomFile(File("single.dcm")), nullptr};
    CDicomSeries series(files);
    EXPECT_EQ(series.GetFrameCount(), 0u);
    EXPECT_EQ(series.GetFileListCount(), 0u);
    // A file after the null is freed too (the leak checker sees it otherwise).
    std::vector<CDicomFile*> nullFirst{nullptr, ReadDicomFile(File("single.dcm"))};
    EXPECT_FALSE(series.CreateFromFiles(nullFirst));
    EXPECT_EQ(series.GetFileListCount(), 0u);
    std::vector<CDicomFile*> none;
    EXPECT_FALSE(series.CreateFromFiles(none));
}

TEST(Series, EnhancedUltrasoundVolumesFollowTheFirstDimensionIndex)
{
    CDicomSeries series(ReadDicomFile(File("us.dcm")), nullptr);
    ASSERT_TRUE(series.IsEnhancedUSModality());
    ASSERT_EQ(series.GetFrameCount(), 6u);
    ASSERT_EQ(series.GetVolumeCount(), 3u);
    // First and last frame of each volume, both inclusive: 3 + 2 + 1 frames make up the 6 of the
    // file.
    const unsigned long want[3][2] = {{0, 2}, {3, 4}, {5, 5}};
    for (unsigned long v = 0; v < 3; ++v)
    {
        EXPECT_EQ(series.GetVolumeStartFrame(v), want[v][0]);
        EXPECT_EQ(series.GetVolumeEndFrame(v), want[v][1]);
    }
    // The volume follows the active frame: 4 lies in 3..4, which is volume 1. It works the other
    // way too, as choosing volume 2 moves the active frame to 5.
    series.SetActiveFrame(4);
    EXPECT_EQ(series.GetCurrentVolume(), 1u);
    series.SetCurrentVolume(2);
    EXPECT_EQ(series.GetActiveFrame(), 5);
    series.SetCurrentVolume(9); // past the list: the volume stays
    EXPECT_EQ(series.GetCurrentVolume(), 2u);
}

TEST(Series, AddedFilesFinishSortedWithCommonWindowLimits)
{
    CDicomSeries series;
    for (const char* name : {"ct/f00.dcm", "ct/f01.dcm", "ct/f02.dcm"})
        ASSERT_TRUE(series.AddDicomFile(ReadDicomFile(File(name)), true));
    // Called once after the last file has been added; the order and the shared window limits
    // checked below are what must hold from then on.
    EXPECT_EQ(series.FinishAddFiles(), 3u);
    int previous = -1;
    for (unsigned long n = 0; n < 3; ++n)
    {
        const int number = series.GetDicomFileFromFrame(n)->GetInstanceNumber();
        // Strictly greater, so a file listed twice would fail as well as a wrong order.
        EXPECT_GT(number, previous);
        previous = number;
        // Centre and width limits are those of the series, so every frame must agree with frame 0
        // whatever its own pixels are.
        EXPECT_EQ(series.GetFrame(n)->GetMaxCenter(), series.GetFrame(0)->GetMaxCenter());
        EXPECT_EQ(series.GetFrame(n)->GetMinWidth(), series.GetFrame(0)->GetMinWidth());
        EXPECT_NE(series.GetImage(n), nullptr);
    }
    CDicomSeries empty;
    EXPECT_EQ(empty.FinishAddFiles(), 0u);
}

// Files added one by one, and a file opened alone, have no header of record until an edit: each kind of
// edit takes it before it changes anything, so the record holds the values as read and the frames point
// at it.
TEST(Series, AddedFilesGetTheirHeaderOfRecordBeforeTheFirstEdit)
{
    // The element has to be one that the edit really alters in these files, or the check for a
    // change below fails.
    struct Case
    {
        const char* name;
        std::function<void(CDicomSeries&)> edit;
        unsigned short group, element; // an element the edit changes
    };
    char sop[] = "1.2.826.0.1.3680043.2.1125.9", uid[] = "1.2.826.0.1.3680043.2.1125.7";
    // The lambdas hold sop and uid by reference, so both arrays must live as long as this table.
    const Case cases[] = {
        {"new UIDs", [&](CDicomSeries& s) { s.ChangeUIDs(sop, uid, nullptr, true, true, false); }, 0x0008,
         0x0018},
        {"file UIDs", [&](CDicomSeries& s) { s.ChangeUIDs(1, sop, uid, nullptr, true, true, false); }, 0x0020,
         0x000E},
        {"anonymised", [](CDicomSeries& s) { s.Anonymize("NOBODY", "0", nullptr, nullptr); }, 0x0010, 0x0010},
        {"rotated", [](CDicomSeries& s) { s.Rotate90Left(); }, 0x0020, 0x0037},
        {"colour header", [](CDicomSeries& s) { s.ConvertHeadersToRGB(); }, 0x0028, 0x0004},
        {"element added",
         [](CDicomSeries& s)
         {
             CDicomTag tag(0x0008, 0x1010, "QUIET-CT");
             s.ModifyFiles(&tag, true);
         },
         0x0008, 0x1010},
    };
    // Six edits, each on added files and on a file opened alone, less the one skipped: 11 runs,
    // each with a fresh series so that no earlier edit has already made the record.
    for (const Case& c : cases)
        for (const bool alone : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (alone ? ", one file opened" : ", files added"));
            // That edit names the second file.
            if (alone && std::string(c.name) == "file UIDs") continue;
            CDicomSeries series;
            if (alone)
            {
                CStringA path(File("ct/f00.dcm").c_str());
                ASSERT_TRUE(series.OpenFile(path));
            }
            else
            {
                for (const char* name : {"ct/f00.dcm", "ct/f01.dcm", "ct/f02.dcm"})
                    ASSERT_TRUE(series.AddDicomFile(ReadDicomFile(File(name)), true));
                series.FinishAddFiles();
            }
            // Values are kept as text because the edit may change or replace the tag itself. A
            // missing element reads as "-", so adding one counts as a change.
            std::vector<std::string> before;
            for (unsigned long p = 0; p < series.GetFileListCount(); ++p)
            {
                EXPECT_EQ(series.GetHeaderAt(p), nullptr);
                const CDicomTag* tag = series.GetFileAt(p)->GetTag(c.group, c.element);
                before.push_back(tag ? std::string(tag->GetAsciiString().GetString()) : "-");
            }
            c.edit(series);
            // Gathered over all files and not asked of each one, since the edit of file UIDs
            // touches only the second.
            bool changed = false;
            for (unsigned long p = 0; p < series.GetFileListCount(); ++p)
            {
                CDicomHeader* record = series.GetHeaderAt(p);
                ASSERT_NE(record, nullptr);
                const CDicomTag* kept = record->GetTag(c.group, c.element);
                // The record must show the value from before the edit. If it were taken too late
                // it would hold the new one and the original would be lost.
                EXPECT_EQ(kept ? std::string(kept->GetAsciiString().GetString()) : "-", before[p]) << p;
                const CDicomTag* now = series.GetFileAt(p)->GetTag(c.group, c.element);
                changed =
                    changed || (now ? std::string(now->GetAsciiString().GetString()) : "-") != before[p];
            }
            EXPECT_TRUE(changed);
            // The record is made after the frames were, so each frame must be pointed at the one
            // of its own file.
            for (unsigned long n = 0; n < series.GetFrameCount(); ++n)
                EXPECT_EQ(series.GetFrame(n)->GetOriginalDicomHeader(),
                          series.GetHeaderAt((unsigned long)series.GetFrame(n)->GetDicomFileNumber()));
    }
}

TEST(SeriesWindow, CentreFortyStoresTenSixtyFourInEveryCTFrame)
{
    const std::string disc = seriesfixtures::SampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc generator";
    auto files = ReadAll(Sorted(testsupport::ListFiles(disc + "/DICOM/P0001/S0001/SE0002", false)));
    // Guards against an empty or wrong folder, with which the loops below would check nothing and
    // pass.
    ASSERT_GT(files.size(), 10u);
    CDicomSeries series(files);
    ASSERT_TRUE(series.IsCTModality());
    series.UpdateWindow(40, 400, true, true);
    for (unsigned long n = 0; n < series.GetFrameCount(); ++n)
    {
        // The frame keeps the centre shifted up by 1024, 40 + 1024 = 1064, while the series takes
        // the shift off again and answers 40.
        EXPECT_EQ(series.GetFrame(n)->GetCurrentCenter(), 1064) << n;
        EXPECT_EQ(series.GetCurrentCenter(n), 40);
        EXPECT_EQ(series.GetCurrentWidth(n), 400);
    }
    series.UpdateWindow(100, 800, false, true);
    // The same shift: 100 + 1024 = 1124. Undo then brings back the window set before, centre 40.
    EXPECT_EQ(series.GetFrame()->GetCurrentCenter(), 1124);
    EXPECT_TRUE(series.GetFrame()->UndoWindow());
    EXPECT_EQ(series.GetCurrentCenter(), 40);
    series.ResetWindow(false);
    EXPECT_EQ(series.GetCurrentCenter(), 40);
    EXPECT_EQ(series.GetCurrentWidth(), 400);

    // GetFrame and GetImage on different frames from parallel tasks, as the volume builder calls them.
    series.Recreate();
    tbb::parallel_for(0ul, series.GetFrameCount(),
                      [&](unsigned long n)
                      {
                          CDicomFrame* frame = series.GetFrame(n);
                          // ASSERT leaves only this lambda, so the other tasks run on after a
                          // failure.
                          ASSERT_NE(frame, nullptr);
                          EXPECT_NE(frame->GetImage(), nullptr);
                          EXPECT_NE(series.GetImage(n), nullptr);
                      });
}

TEST(SeriesWindow, FramesOfOneFileLoadInParallel)
{
    CDicomSeries series(ReadDicomFile(File("ct/f03.dcm")), nullptr);
    ASSERT_EQ(series.GetFrameCount(), 3u);
    series.Recreate();
    // All three tasks draw on one CDicomFile, so loading has to hold up per file and not just per
    // frame. The values 1040 to 1042 would show a frame that received its neighbour's image.
    tbb::parallel_for(0ul, 3ul,
                      [&](unsigned long n) { EXPECT_EQ(FirstPixel(series.GetImage(n)), 1040 + int(n)); });
}

TEST(SeriesWindow, VOILUTOnlyWhenEveryFrameHasOne)
{
    std::vector<CDicomFile*> both{ReadDicomFile(File("voi3.dcm")), ReadDicomFile(File("voi2.dcm"))};
    CDicomSeries series(both);
    EXPECT_TRUE(series.HasVOILUT());
    EXPECT_EQ(series.GetVOILUTCount(), 2);
    // Fills the display cache of frame 0. Without this the null check below would pass even if
    // enabling the LUT left an outdated picture in place.
    series.GetFrame(0)->GetUIImage(false);
    series.EnableVOILUT(true);
    EXPECT_TRUE(series.IsVOILUTEnabled());
    EXPECT_TRUE(series.GetFrame(1)->GetEnableVOILUT());
    EXPECT_EQ(series.GetFrame(0)->GetCachedUIImage(), nullptr);
    // The index counts from zero, so 1 is the last of the two.
    series.SetVOILUT(1);
    EXPECT_EQ(series.GetVOILUT(), 1);

    // One frame without a LUT rules it out for the whole series: the count is 0, enabling is
    // ignored, and even the frame that has one stays switched off.
    std::vector<CDicomFile*> mixed{ReadDicomFile(File("voi3.dcm")), ReadDicomFile(File("single.dcm"))};
    CDicomSeries partial(mixed);
    EXPECT_FALSE(partial.HasVOILUT());
    EXPECT_EQ(partial.GetVOILUTCount(), 0);
    partial.EnableVOILUT(true);
    EXPECT_FALSE(partial.IsVOILUTEnabled());
    EXPECT_FALSE(partial.GetFrame(0)->GetEnableVOILUT());
}

// Bitmaps written with struct come in upright with their colours; pydicom reads the pixels back.
TEST(SeriesBitmap, BottomUpAndPaletteBitmapsImportUpright)
{
    // The first two bitmaps must give the same text, so the order in which a file stores its rows
    // may not show in the result.
    struct Case
    {
        const char* name;
        const char* pixels; // rows top to bottom as pydicom prints them
    } cases[] = {
        {"up24.bmp", "[[255,0,0],[255,255,255],[0,0,255],[0,255,0]]"},
        {"down24.bmp", "[[255,0,0],[255,255,255],[0,0,255],[0,255,0]]"},
        {"pal8.bmp", "[[10,20,30],[200,100,50],[0,255,0],[0,255,0],[200,100,50],[10,20,30]]"},
    };
    testsupport::TempDir out;
    std::vector<std::string> written;
    for (const auto& c : cases)
    {
        const std::string bytes = testsupport::ReadWholeFile(File(c.name));
        std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
        written.push_back(out.File(std::string(c.name) + ".dcm"));
        CStringA path(written.back().c_str());
        CDicomSeries series;
        ASSERT_TRUE(series.CreateFromBitmap(buffer.data(), buffer.size(), path)) << c.name;
        ASSERT_EQ(series.GetFrameCount(), 1u);
        ASSERT_TRUE(series.GetDicomFile()->WriteFile(path)) << c.name;
    }
    // One Python run prints a line per file. reshape(-1, 3) flattens the rows into a single run of
    // pixels from the top left, and the spaces are removed to match the text in the table.
    std::vector<std::string> argv{testsupport::kPython, "-c",
                                  "import sys, pydicom\n"
                                  "for p in sys.argv[1:]:\n"
                                  "    a = pydicom.dcmread(p).pixel_array\n"
                                  "    print(str(a.reshape(-1, 3).tolist()).replace(' ', ''))\n"};
    // The files follow in the order of the table, and the expected text is joined in that order
    // too.
    argv.insert(argv.end(), written.begin(), written.end());
    const auto r = testsupport::Run(argv);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    for (const auto& c : cases)
        expected += std::string(c.pixels) + "\n";
    EXPECT_EQ(r.out, expected);
    // Bitmaps that cannot be imported must be turned down with false and leave no frame behind.
    for (const char* refused : {"rgb16.bmp", "rle8.bmp", "short24.bmp"})
    {
        const std::string bytes = testsupport::ReadWholeFile(File(refused));
        std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
        CStringA path("/tmp/refused.dcm");
        CDicomSeries series;
        EXPECT_FALSE(series.CreateFromBitmap(buffer.data(), buffer.size(), path)) << refused;
        EXPECT_EQ(series.GetFrameCount(), 0u);
    }
    // A buffer cut short of its own header.
    const std::string bytes = testsupport::ReadWholeFile(File("up24.bmp"));
    CStringA path("/tmp/refused.dcm");
    CDicomSeries series;
    // A BMP opens with a 14-byte file header and commonly a 40-byte info header, 54 in all. A
    // length of 40 ends inside the second, so its fields may not be read on trust.
    EXPECT_FALSE(series.CreateFromBitmap((unsigned char*)bytes.data(), 40, path));
}

// Two series of one disc open, one closed: the keeper deletes only the closed one's tree.
TEST(Series, OpenSeriesKeepTheirDirectoryTrees)
{
    const std::string disc = seriesfixtures::SampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc generator";
    CStringA first((disc + "/DICOM/P0001/S0001/SE0002/IM000001").c_str());
    CStringA second((disc + "/DICOM/P0001/S0001/SE0002/IM000002").c_str());
    // Series closed earlier in this process leave their trees to the keeper until it is next asked to
    // sweep; sweep them now so the count below is this test's own.
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
    // Counted as a difference, because series of other tests may hold trees of their own.
    const unsigned long before = theAppl.GetDicomDirCount();
    auto a = std::make_unique<CDicomSeries>();
    auto b = std::make_unique<CDicomSeries>();
    ASSERT_TRUE(a->OpenFile(first));
    ASSERT_TRUE(b->OpenFile(second));
    // Each series gets its own tree, although both files lie in one folder.
    ASSERT_EQ(theAppl.GetDicomDirCount(), before + 2);
    CDicomDir* kept = b->GetDicomDir();
    // Closing comes before the sweep, so that the list of open series no longer names this one.
    // The sweep, not the closing, is what removes the tree.
    a.reset();
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
    EXPECT_EQ(theAppl.GetDicomDirCount(), before + 1);
    EXPECT_EQ(b->GetDicomDir(), kept);
    // Reads through the old pointer, which shows that the tree is still alive and not merely that
    // the address is unchanged.
    EXPECT_GT(kept->GetPatientCount(), 0u);
    EXPECT_EQ(b->GetPath(), CStringA((disc + "/DICOM/P0001/S0001/SE0002/").c_str()));
}

// Ultrasound with undo switched off: frames take their decoded images from the file one at a time and
// hand edits back to it.
TEST(Series, SingleImageModeFramesTakeAndHandBackImages)
{
    // The switch is static and holds for the whole process, so it is set before the file is read.
    // The inner block destroys the series before the switch goes back for later tests.
    CDicomFile::SetDisableUndoInUS(true);
    {
        CDicomSeries series(ReadDicomFile(File("us.dcm")), nullptr);
        ASSERT_EQ(series.GetFrameCount(), 6u);
        EXPECT_TRUE(series.GetCreateSingleImage());
        CDicomFrame* frame = series.GetFrame(1);
        CDicomFile* file = frame->GetDicomFile();
        MCImage* image = frame->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FirstPixel(image), 16);
        // The image has moved from the file to the frame, so the file's own slot is empty. Asking
        // the frame again must return the same image and not decode a second one.
        EXPECT_TRUE(file->IsImageNull(1));
        EXPECT_EQ(frame->GetImage(), image);

        MCImage* edited = new MCImage(image);
        std::memset(edited->GetImageBits(), 99, 16);
        // The frame takes over the edited image and passes it to the file, so it holds none itself
        // until GetImage fetches it back with the 99 in it.
        EXPECT_TRUE(frame->SetNewImage(edited));
        EXPECT_FALSE(frame->HasImage());
        EXPECT_EQ(FirstPixel(frame->GetImage()), 99);
        EXPECT_FALSE(frame->CanUndo());
        // With undo off this call must add nothing, so the count stays 0.
        frame->AddToUndoBuffer(nullptr, nullptr);
        EXPECT_EQ(frame->GetUndoCount(), 0);

        // Goes from frame 1 to 2 and back. Leaving a frame may return its image to the file, and
        // the edit has to survive that.
        series.SetActiveFrame(1);
        series.NextFrame();
        series.PreviousFrame();
        EXPECT_EQ(FirstPixel(series.GetImage()), 99);
        for (unsigned long n = 0; n < 6; ++n)
            EXPECT_NE(series.GetImage(n), nullptr);
    }
    CDicomFile::SetDisableUndoInUS(false);
}
