/*
 * Checks panoramic curves, the paraxial lines that stand across them, and the images a series cuts
 * along both. The curve tests need no pixels: they edit segments by point and compare coordinates,
 * counts and parent indexes. The image tests build a volume series of 40 frames of 128 × 128, pass
 * a line or a curve to it, and compare the 16-bit result with the source pixels or with another
 * cut. Steps inside a test build on each other, because the same curve, list or series is edited
 * further down, so expected counts and indexes depend on the order of the calls.
 */
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLine.h"
#include "CPanoramic.h"
#include "CPanoramics.h"
#include "CParaxial.h"
#include "MCImage.h"
#include "VolumeFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// A null line gives (-99, -99), a point that no test expects, so a missing segment shows up as a
// failed comparison instead of a null dereference.
CPoint First(const CLine* line)
{
    return line ? line->GetFirstPoint() : CPoint(-99, -99);
}

CPoint Last(const CLine* line)
{
    return line ? line->GetLastPoint() : CPoint(-99, -99);
}

// Reads one pixel as a signed 16-bit value, taking rows as packed at width × 2 bytes. In an image
// 28 wide, pixel (0, 10) starts at byte 560. The copy avoids an unaligned read, and there is no
// bounds check, so callers must stay inside the image.
int Sample(MCImage* image, unsigned x, unsigned y)
{
    int16_t v;
    std::memcpy(&v, image->GetImageBits() + (size_t(y) * image->GetWidth() + x) * 2, 2);
    return v;
}

// Makes the curve `count` horizontal segments along row y, each 10 pixels long.
void Curve(CPanoramic& curve, int count, int y = 10)
{
    // Each added point starts a segment one pixel after the previous end, so the first two
    // segments cover x 0 to 9 and 10 to 19, and no column is counted twice.
    curve.CreatePanoramic(_POINT{0, y}, _POINT{9, y});
    for (int s = 1; s < count; ++s)
        curve.AddPoint(_POINT{10 * s + 9, y});
}
} // namespace

TEST(PanoramicCurve, BuildingAndEditingSegments)
{
    CPanoramic curve;
    // A point can only extend an existing segment, so on an empty curve it is refused and nothing
    // is added.
    EXPECT_FALSE(curve.AddPoint(_POINT{5, 5}));
    EXPECT_EQ(curve.GetLineCount(), 0u);
    _POINT p;
    EXPECT_FALSE(curve.GetFirstPoint(p));

    ASSERT_TRUE(curve.CreatePanoramic(_POINT{10, 10}, _POINT{20, 10}));
    ASSERT_TRUE(curve.AddPoint(_POINT{30, 10}));
    EXPECT_EQ(First(curve.GetLine(1)), CPoint(21, 10));
    // The first segment has 11 points (x 10 to 20) and the second 10 (x 21 to 30). Point indexes
    // run across segments, so index 11 is the start of the second and 21 is already past the end.
    EXPECT_EQ(curve.GetPointCount(), 21u);
    ASSERT_TRUE(curve.GetPoint(11, p));
    EXPECT_EQ(CPoint(p), CPoint(21, 10));
    EXPECT_FALSE(curve.GetPoint(21, p));
    curve.ModifyLastPoint(_POINT{40, 12});
    EXPECT_EQ(Last(curve.GetLine(1)), CPoint(40, 12));
    // The point returned is the start of the last segment, not the (10, 10) at which the curve
    // begins.
    EXPECT_TRUE(curve.GetFirstPoint(p));
    EXPECT_EQ(CPoint(p), CPoint(21, 10));

    // Moving a shared end moves the neighbour's end with it.
    curve.ModifyPoint(curve.GetLine(0), 1, CPoint(20, 15));
    EXPECT_EQ(Last(curve.GetLine(0)), CPoint(20, 15));
    EXPECT_EQ(First(curve.GetLine(1)), CPoint(20, 15));
    curve.ModifyPoint(curve.GetLine(1), 0, CPoint(19, 14));
    EXPECT_EQ(Last(curve.GetLine(0)), CPoint(19, 14));

    // Splitting: too short to split, then at the middle.
    CPanoramic tiny;
    // The two ends are diagonal neighbours with no pixel between them, so the segment stays whole.
    tiny.CreatePanoramic(_POINT{0, 0}, _POINT{1, 1});
    tiny.InsertPoint(tiny.GetLine(0));
    EXPECT_EQ(tiny.GetLineCount(), 1u);
    CPanoramic split;
    split.CreatePanoramic(_POINT{0, 0}, _POINT{10, 4});
    split.InsertPoint(split.GetLine(0));
    ASSERT_EQ(split.GetLineCount(), 2u);
    // The middle of (0, 0) and (10, 4) is (5, 2). Both halves hold it, unlike segments made by
    // AddPoint, which start one pixel further on.
    EXPECT_EQ(Last(split.GetLine(0)), CPoint(5, 2));
    EXPECT_EQ(First(split.GetLine(1)), CPoint(5, 2));
    EXPECT_EQ(Last(split.GetLine(1)), CPoint(10, 4));
    // A line that is not a segment of the curve is left alone.
    CLine stranger(_POINT{0, 0}, _POINT{10, 4}, 1, 1);
    split.InsertPoint(&stranger);
    EXPECT_EQ(split.GetLineCount(), 2u);

    split.DeleteLastLine();
    EXPECT_EQ(split.GetLineCount(), 1u);
    // The offsets are set while one segment is left, so the zero below shows that removing the
    // last segment resets them too.
    split.SetOffsets(3, 4);
    split.DeleteLastLine();
    EXPECT_EQ(split.GetLineCount(), 0u);
    EXPECT_EQ(split.GetOffsetX(), 0);
}

// Paraxial lines follow their segments through inserts and removals.
TEST(PanoramicCurve, ParaxialParentsFollowSegments)
{
    CPanoramic curve;
    Curve(curve, 4, 100);
    for (unsigned long s = 0; s < 4; ++s)
        curve.CreateVerticalParaxialLines(curve.GetLine(s), 512, 512, 100, 5); // one line per segment
    // A spacing of 100 is longer than the 10 points of a segment, so only one line fits on each,
    // and the parents start as 0, 1, 2, 3.
    ASSERT_EQ(curve.GetParaxialCount(), 4);
    auto parents = [&]()
    {
        std::vector<long long> p;
        for (long long i = 0; i < curve.GetParaxialCount(); ++i)
            p.push_back(curve.GetParaxialLine(i)->GetParentLine());
        return p;
    };
    // Each line still stands on the segment its parent index names.
    auto consistent = [&]()
    {
        // The segments are horizontal and the lines upright, so comparing x is enough to show that
        // a line still stands on its parent.
        for (long long i = 0; i < curve.GetParaxialCount(); ++i)
        {
            const CLine* line = curve.GetParaxialLine(i);
            const CLine* segment = curve.GetLine((unsigned long)line->GetParentLine());
            ASSERT_NE(segment, nullptr);
            const int x = line->GetFirstPoint().x;
            EXPECT_TRUE(x >= segment->GetFirstPoint().x && x <= segment->GetLastPoint().x) << x;
        }
    };
    curve.InsertPoint(curve.GetLine(1));
    EXPECT_EQ(curve.GetLineCount(), 5u);
    // Splitting segment 1 drops the line that stood on it, and the later parents move up by one: 2
    // becomes 3 and 3 becomes 4.
    EXPECT_EQ(parents(), (std::vector<long long>{0, 3, 4}));
    consistent();
    EXPECT_TRUE(curve.HasParaxials(curve.GetLine(3)));
    EXPECT_FALSE(curve.HasParaxials(curve.GetLine(1)));

    curve.DeletePoint(curve.GetLine(0), 0); // the first segment goes
    EXPECT_EQ(curve.GetLineCount(), 4u);
    // The line on the removed segment goes with it, and the other parents move down by one, from 3
    // and 4 to 2 and 3.
    EXPECT_EQ(parents(), (std::vector<long long>{2, 3}));
    consistent();
    curve.DeletePoint(curve.GetLine(3), 1); // the last segment goes
    EXPECT_EQ(parents(), (std::vector<long long>{2}));
    consistent();
    curve.DeletePoint(curve.GetLine(0), 1); // segments 0 and 1 merge
    EXPECT_EQ(curve.GetLineCount(), 2u);
    // Merging two segments into one moves the following segment from index 2 to 1, and its line's
    // parent has to follow.
    EXPECT_EQ(parents(), (std::vector<long long>{1}));
    consistent();
    curve.DeletePoint(curve.GetLine(0), 7); // no such end
    EXPECT_EQ(curve.GetLineCount(), 2u);

    // Copies keep segments, paraxial lines and offsets; assigning an empty curve empties.
    curve.SetOffsets(5, -6);
    CPanoramic copy(&curve);
    EXPECT_EQ(copy.GetLineCount(), 2u);
    EXPECT_EQ(copy.GetParaxialCount(), 1);
    EXPECT_EQ(copy.GetOffsetY(), -6);
    const CPanoramic empty;
    copy = empty;
    EXPECT_EQ(copy.GetLineCount(), 0u);
    EXPECT_EQ(copy.GetParaxialCount(), 0);
}

TEST(PanoramicCurve, VerticalParaxialLines)
{
    CPanoramic curve;
    curve.CreatePanoramic(_POINT{0, 5}, _POINT{34, 5});
    ASSERT_EQ(curve.GetLine(0)->GetPointCount(), 35u);
    curve.CreateVerticalParaxialLines(512, 512, 10, 20);
    // 35 points at a spacing of 10 give lines at x 0, 10, 20 and 30. The last argument is the
    // reach to each side: 5 + 20 is row 25, while 5 - 20 would be row -15 and is clipped.
    ASSERT_EQ(curve.GetParaxialCount(), 4);
    for (int k = 0; k < 4; ++k)
    {
        const CLine* line = curve.GetParaxialLine(k);
        EXPECT_EQ(line->GetParentLine(), 0);
        // Across the segment, the end above clipped to row 0.
        EXPECT_EQ(First(line), CPoint(10 * k, 0));
        EXPECT_EQ(Last(line), CPoint(10 * k, 25));
    }
    EXPECT_EQ(curve.GetCurrentParaxial(), 3);

    CPanoramic low;
    low.CreatePanoramic(_POINT{500, 500}, _POINT{510, 510});
    low.CreateVerticalParaxialLines(512, 512, 0, 40); // spacing below 1 is 1
    EXPECT_EQ(low.GetParaxialCount(), 11);
    for (long long k = 0; k < low.GetParaxialCount(); ++k)
        for (const CPoint& q : {First(low.GetParaxialLine(k)), Last(low.GetParaxialLine(k))})
            EXPECT_TRUE(q.x >= 0 && q.x <= 511 && q.y >= 0 && q.y <= 511);
    // The last line stands at (510, 510) and reaches 40 pixels across a diagonal, so one end must
    // have been clipped to the border at 511.
    EXPECT_TRUE(Last(low.GetParaxialLine(10)).x == 511 || Last(low.GetParaxialLine(10)).y == 511 ||
                First(low.GetParaxialLine(10)).x == 511 || First(low.GetParaxialLine(10)).y == 511);

    // A circle's lines run along its radius.
    CPanoramic ring;
    ASSERT_TRUE(ring.CreatePanoramic(_POINT{100, 100}, 30, 511, 511));
    // The spacing exceeds the circumference of about 188 pixels, which leaves a single line.
    ring.CreateVerticalParaxialLines(512, 512, 1000, 10);
    ASSERT_EQ(ring.GetParaxialCount(), 1);
    EXPECT_EQ(ring.GetParaxialLine(0)->GetFirstPoint().x, ring.GetParaxialLine(0)->GetLastPoint().x);

    curve.DeleteCurrentVerticalParaxialLines();
    EXPECT_EQ(curve.GetParaxialCount(), 0);
}

TEST(PanoramicCurve, CrossingColumn)
{
    CPanoramic curve;
    Curve(curve, 2);
    // The count scale is the number of image columns per curve point, so the result of CommonPoint
    // is an image column and not a point index.
    curve.GetLine(0)->SetCountScale(1.2);
    curve.GetLine(1)->SetCountScale(0.8);
    CLine across(_POINT{15, 0}, _POINT{15, 20}, 1, 1);
    _POINT at{};
    EXPECT_EQ(curve.CommonPoint(&across, at), 16); // 12 columns for segment 0, then 5 × 0.8
    EXPECT_EQ(CPoint(at), CPoint(15, 10));
    // This line has the same x but lies wholly below the curve's row 10, so it does not cross.
    CLine away(_POINT{15, 30}, _POINT{15, 40}, 1, 1);
    EXPECT_EQ(curve.CommonPoint(&away, at), -1);
    EXPECT_EQ(curve.CommonPoint(nullptr, at), -1);
}

TEST(PanoramicLists, CurrentIndices)
{
    CParaxial set;
    set.Last();
    EXPECT_EQ(set.GetCurrentLine(), -1);
    EXPECT_TRUE(set.AddLine(_POINT{0, 0}, _POINT{4, 4}, 1, 1));
    EXPECT_TRUE(set.AddLine(_POINT{0, 0}, _POINT{2, 4}, 2, 0.5));
    // The factors 2 and 0.5 scale x and y before the line is stored: (2, 4) becomes (4, 2).
    EXPECT_EQ(Last(set.GetLine(1)), CPoint(4, 2));
    EXPECT_FALSE(set.AddLine(nullptr));
    set.First();
    set.Previous();
    EXPECT_EQ(set.GetCurrentLine(), 0);
    set.Next();
    set.Next();
    EXPECT_EQ(set.GetCurrentLine(), 1);
    // The line is picked by a point on it: (2, 2) lies on the first line, while the second passes
    // through (2, 1).
    set.DeleteLine(_POINT{2, 2});
    EXPECT_EQ(set.GetLineCount(), 1);
    EXPECT_EQ(set.GetCurrentLine(), 0);
    EXPECT_EQ(set.ModifyLine(5, _POINT{0, 0}, _POINT{1, 1}), nullptr);
    set.DeleteCurrentLine();
    EXPECT_EQ(set.GetCurrentLine(), -1);

    CPanoramics list;
    list.Last();
    EXPECT_EQ(list.GetCurrentPanoramic(), -1);
    EXPECT_FALSE(list.AddPanoramic(nullptr));
    CPanoramic one, two;
    Curve(one, 1);
    Curve(two, 2);
    EXPECT_TRUE(list.AddPanoramic(&one));
    EXPECT_TRUE(list.AddPanoramic(&two));
    EXPECT_EQ(list.GetPanoramic(1)->GetLineCount(), 2u);
    EXPECT_EQ(list.GetCurrentPanoramic(), 1);
    list.DeleteCurrentPanoramic();
    EXPECT_EQ(list.GetCurrentPanoramic(), 0);
    // Unlike the paraxial set, which stops at its first line, this index keeps counting down below
    // zero, so callers must expect a null panoramic.
    list.Previous();
    EXPECT_EQ(list.GetCurrentPanoramic(), -1);
    list.Previous();
    EXPECT_EQ(list.GetCurrentPanoramic(), -2);
    EXPECT_EQ(list.GetPanoramic(-2), nullptr);

    CDicomSeries series;
    EXPECT_TRUE(series.AddPanoramic(&two));
    EXPECT_EQ(series.GetPanoramicCount(), 1);
    series.CloseAllFiles();
    EXPECT_EQ(series.GetPanoramicCount(), 0);
}

// A straight 100-point line over 40 frames of 128 × 128 (pixels 0.5 mm, slices 1 mm).
TEST(PanoramicImage, StraightLineAgainstTheVolume)
{
    auto series = volumefixtures::VolumeSeries(40, 128);
    ASSERT_EQ(series->GetFrameCount(), 40u);
    CLine line(_POINT{3, 7}, _POINT{102, 7}, 1, 1);
    ASSERT_EQ(line.GetPointCount(), 100u);

    std::unique_ptr<MCImage> raw(series->CreateParaxialImage(0, &line, 0, 0, true));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetWidth(), 100u);
    EXPECT_EQ(raw->GetHeight(), 40u);
    // Creating the image also records its display size in the line. That size is in square pixels
    // even for a raw image: 40 slices of 1 mm at 0.5 mm per pixel make 80 rows.
    int w = 0, h = 0;
    line.GetImageDims(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    // Row i is frame i (the stack runs downwards): the volume's pixels along the line, exactly.
    {
        const std::string folder = volumefixtures::Volume(40, 128);
        std::ofstream raw16(folder + "/line.raw", std::ios::binary);
        raw16.write(reinterpret_cast<const char*>(raw->GetImageBits()), 100 * 40 * 2);
        // The file must be closed before Python starts, or buffered rows could be absent from what
        // it reads.
        raw16.close();
        const auto r = testsupport::Run({testsupport::kPython, "-c",
                                         "import numpy as np,sys; v=np.load(sys.argv[1]+'/volume.npy');"
                                         "o=np.fromfile(sys.argv[1]+'/line.raw','<i2').reshape(40,100);"
                                         "sys.exit(0 if (o==v[:,7,3:103]).all() else 1)",
                                         folder});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }

    std::unique_ptr<MCImage> stretched(series->CreateParaxialImage(0, &line, 0, 0, false));
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->GetWidth(), 100u);
    EXPECT_EQ(stretched->GetHeight(), 80u);

    CLine ring(_POINT{64, 64}, 100, 127, 127);
    std::unique_ptr<MCImage> round(series->CreateParaxialImage(0, &ring, 0, 0, true));
    ASSERT_TRUE(round);
    EXPECT_EQ(round->GetWidth(), ring.GetPointCount());
    ring.GetImageDims(w, h);
    // The display width is the circumference, 2π × 100 = 628.3 cut to 628, while the raw image has
    // one column per point of the ring.
    EXPECT_EQ(w, 628);

    std::unique_ptr<MCImage> tilted(series->CreateParaxialImage(0, &line, 30, 40, true));
    ASSERT_TRUE(tilted);
    line.GetImageDims(w, h);
    // The shift of 30 and 40 pixels is 50 pixels long, and with the 80 rows of depth the slanted
    // height is √(80² + 50²) = 94.3, cut to 94.
    EXPECT_EQ(h, 94);

    // Sideways by i pixels on frame i over 31 frames: samples that leave the frame keep the first
    // image's minimum.
    series->SetVolumeEndFrame(30);
    CLine edge(_POINT{100, 9}, _POINT{127, 9}, 1, 1);
    std::unique_ptr<MCImage> shifted(series->CreateParaxialImage(0, &edge, 30, 0, true));
    ASSERT_TRUE(shifted);
    ASSERT_EQ(shifted->GetHeight(), 31u);
    EXPECT_EQ(Sample(shifted.get(), 0, 10), Sample(series->GetFrame(10)->GetImage(), 110, 9));
    EXPECT_EQ(Sample(shifted.get(), 27, 0), Sample(series->GetFrame(0)->GetImage(), 127, 9));
    // Column 27 starts at x 127, and the shift of 10 on frame 10 takes it to 137, outside the 128
    // columns. Column 0 leaves in the same way on frame 30, at x 130.
    EXPECT_EQ(Sample(shifted.get(), 27, 10), series->GetFrame(0)->GetImage()->GetMinValue());
    EXPECT_EQ(Sample(shifted.get(), 0, 30), series->GetFrame(0)->GetImage()->GetMinValue());
}

TEST(PanoramicImage, NullCasesStoredLinesAndInversion)
{
    auto series = volumefixtures::VolumeSeries(40, 128);
    CLine leaving(_POINT{100, 5}, _POINT{140, 5}, 1, 1);
    // The line ends at x 140, beyond the last column 127, and a line partly outside gives no image
    // at all. A line of a single point gives none either.
    EXPECT_EQ(series->CreateParaxialImage(0, &leaving, 0, 0, false), nullptr);
    CLine dot(_POINT{5, 5}, _POINT{5, 5}, 1, 1);
    EXPECT_EQ(series->CreateParaxialImage(0, &dot, 0, 0, false), nullptr);
    EXPECT_EQ(series->CreateParaxialImage(0, nullptr, 0, 0, false), nullptr);
    // The form without a line argument works from lines stored in the series, and none is stored
    // until the AddLine below.
    EXPECT_EQ(series->CreateParaxialImage(1, 0, true, false), nullptr);
    EXPECT_EQ(series->CreateParaxialImage(0, 0, false, false), nullptr);

    CLine line(_POINT{10, 10}, _POINT{60, 40}, 1, 1);
    ASSERT_TRUE(series->GetParaxial().AddLine(&line));
    std::unique_ptr<MCImage> direct(series->CreateParaxialImage(0, &line, 0, 0, true));
    std::unique_ptr<MCImage> stored(series->CreateParaxialImage(0, 0, true, true));
    ASSERT_TRUE(direct && stored);
    // Equal widths have to be established first, since the memcmp below sizes both buffers by the
    // stored image.
    ASSERT_EQ(stored->GetWidth(), line.GetPointCount());
    EXPECT_EQ(
        std::memcmp(direct->GetImageBits(), stored->GetImageBits(), size_t(stored->GetWidth()) * 40 * 2), 0);

    // Reversed frame order makes an inverted series: its first frame fills the bottom row, so the
    // cut stays the same.
    series->InvertFrameOrder();
    ASSERT_TRUE(series->IsInverted());
    std::unique_ptr<MCImage> inverted(series->CreateParaxialImage(0, &line, 0, 0, true));
    ASSERT_TRUE(inverted);
    EXPECT_EQ(
        std::memcmp(direct->GetImageBits(), inverted->GetImageBits(), size_t(direct->GetWidth()) * 40 * 2),
        0);

    // A volume range that ends at frame 0 leaves no depth to cut through, so even a valid line
    // gives null.
    series->SetVolumeEndFrame(0);
    EXPECT_EQ(series->CreateParaxialImage(0, &line, 0, 0, false), nullptr);
}

TEST(PanoramicImage, SegmentsSideBySide)
{
    auto series = volumefixtures::VolumeSeries(40, 128);
    CPanoramic curve;
    ASSERT_TRUE(curve.CreatePanoramic(_POINT{0, 20}, _POINT{69, 20}));
    ASSERT_TRUE(curve.AddPoint(_POINT{119, 20}));
    std::unique_ptr<MCImage> strip(series->CreatePanoramicImage(0, &curve));
    ASSERT_TRUE(strip);
    // The segments have 70 and 50 points, and the strip joins them without a gap, so column 70 + x
    // of the strip is column x of the second segment's own image.
    EXPECT_EQ(strip->GetWidth(), 120u);
    EXPECT_EQ(strip->GetHeight(), 80u);
    EXPECT_DOUBLE_EQ(curve.GetLine(1)->GetCountScale(), 1.0);
    std::unique_ptr<MCImage> second(series->CreateParaxialImage(0, curve.GetLine(1), 0, 0, false));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->GetWidth(), 50u);
    for (unsigned y : {0u, 41u, 79u})
        for (unsigned x : {0u, 25u, 49u})
            EXPECT_EQ(Sample(strip.get(), 70 + x, y), Sample(second.get(), x, y));
    CLine across(_POINT{75, 0}, _POINT{75, 30}, 1, 1);
    _POINT at{};
    EXPECT_EQ(curve.CommonPoint(&across, at), 75);

    // A segment off the frames is left out; a curve with nothing left gives null.
    curve.AddPoint(_POINT{200, 20});
    std::unique_ptr<MCImage> narrower(series->CreatePanoramicImage(0, &curve));
    ASSERT_TRUE(narrower);
    EXPECT_EQ(narrower->GetWidth(), 120u);
    CPanoramic outside;
    outside.CreatePanoramic(_POINT{300, 300}, _POINT{320, 300});
    EXPECT_EQ(series->CreatePanoramicImage(0, &outside), nullptr);
    EXPECT_EQ(series->CreatePanoramicImage(0, nullptr), nullptr);
}
