/*
 * Runs series-wide operations on fixture files and compares pixels and header elements before the
 * operation, after it and after Undo. Filters, conversions, image replacement, turns, resizing and
 * header edits are covered. The helpers take copies of the pixels or read trimmed header text, so
 * a state can be compared after the series has moved on. Whether processing covers the frame range
 * depends on the global front end services, so a ProcessingRange has to be alive before the
 * operation is called. Some geometry and header tests also write a file and let an external DICOM
 * tool judge it.
 */
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CImageProc.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "SeriesFixtures.h"

#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A fixture file by name.
CDicomFile* Read(const std::string& name)
{
    // Reads headers only, as withImages keeps its default of false.
    return seriesfixtures::ReadDicomFile(seriesfixtures::File(name));
}

// The trimmed text of an element, "<none>" when the data set lacks it.
std::string Text(CDicomFile* file, unsigned short group, unsigned short element)
{
    CDicomTag* tag = file->GetTag(group, element);
    if (!tag) return "<none>";
    CStringA text = tag->GetAsciiString();
    text.Trim();
    return std::string(text.GetString());
}

// Copies the pixels, so the snapshot outlives a change of the frame's image. A null image gives an
// empty vector. The size counts rows without padding: 8 x 8 pixels of 16 bits are 128 bytes.
std::vector<unsigned char> Bytes(MCImage* image)
{
    if (!image) return {};
    const size_t size = (size_t)image->GetWidth() * image->GetHeight() * image->GetImageBitCount() / 8;
    const unsigned char* bits = image->GetImageBits();
    return std::vector<unsigned char>(bits, bits + size);
}

// Entry k belongs to visible frame k, so two snapshots of a series can be compared as a whole or
// frame by frame.
std::vector<std::vector<unsigned char>> AllBytes(CDicomSeries& series)
{
    std::vector<std::vector<unsigned char>> all;
    for (unsigned long k = 0; k < series.GetFrameCount(); ++k)
        all.push_back(Bytes(series.GetFrame(k)->GetImage()));
    return all;
}

// Processing applies to the range while one of these lives.
struct ProcessingRange
{
    ProcessingRange()
    {
        // Starting from the defaults leaves the other services at their usual behaviour and
        // changes this one answer.
        FrontEndServices services = FrontEndServices::Defaults();
        services.getApplyProcessingToRange = [] { return true; };
        SetFrontEndServices(services);
    }
    // Puts back the defaults, not what was set before, so these scopes must not be nested: the end
    // of an inner one would switch the range off for the outer one too.
    ~ProcessingRange() { SetFrontEndServices(FrontEndServices::Defaults()); }
};

// Frame numbers start at 0 and the range includes both ends: 2 and 4 mean the frames 2, 3 and 4.
// The range has an effect only while a ProcessingRange lives.
std::unique_ptr<CDicomSeries> NoiseSeries(unsigned long from, unsigned long to, unsigned long active)
{
    auto series = std::make_unique<CDicomSeries>(Read("noise10.dcm"), nullptr);
    EXPECT_EQ(series->GetFrameCount(), 10u);
    series->SetFrameRangeFrom(from);
    series->SetFrameRangeTo(to);
    series->SetActiveFrame(active);
    return series;
}
} // namespace

TEST(SeriesOperations, RangeStepsEveryFrameMatchesTheProcessorAndUndoesExactly)
{
    ProcessingRange range;
    // The active frame 3 lies inside the range 2 to 4; outside it, a range operation would do
    // nothing.
    auto series = NoiseSeries(2, 4, 3);
    const auto before = AllBytes(*series);
    std::vector<int> counts;
    for (unsigned long k = 0; k < 10; ++k)
        counts.push_back(series->GetFrame(k)->GetUndoCount());
    // What the processor makes of each frame directly.
    std::vector<std::vector<unsigned char>> expected = before;
    // Has to run before the series is filtered, because afterwards these frames hold the filtered
    // pixels and the median would be applied twice.
    for (unsigned long k = 2; k <= 4; ++k)
    {
        CDicomFrame* frame = series->GetFrame(k);
        CImageProc proc(frame->GetImage(), frame->GetRegion());
        std::unique_ptr<MCImage> result(proc.Median(1));
        expected[k] = Bytes(result.get());
    }

    series->FilterMedianMask(1);
    const auto after = AllBytes(*series);
    EXPECT_EQ(after, expected);
    for (unsigned long k = 0; k < 10; ++k)
    {
        // Frames outside the range get a step as well, although their pixels stay the same. That
        // keeps the undo stacks level, so one Undo on the series can move all ten frames together.
        EXPECT_EQ(series->GetFrame(k)->GetUndoCount(), counts[k] + 1) << k;
        EXPECT_TRUE(series->GetFrame(k)->CanUndo()) << k;
        if (k < 2 || k > 4) { EXPECT_EQ(after[k], before[k]) << k; }
        else { EXPECT_NE(after[k], before[k]) << k; }
    }

    // One worker gives the same bytes as many.
    {
        // TBB keeps to one thread while this object lives, and the closing brace lifts the limit
        // again. A fresh series is needed, since the first one is already filtered.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        auto serial = NoiseSeries(2, 4, 3);
        serial->FilterMedianMask(1);
        EXPECT_EQ(AllBytes(*serial), after);
    }

    // One call is enough: afterwards no frame has a step left to undo.
    series->Undo();
    EXPECT_EQ(AllBytes(*series), before);
    for (unsigned long k = 0; k < 10; ++k)
        EXPECT_FALSE(series->GetFrame(k)->CanUndo()) << k;
    series->Redo();
    EXPECT_EQ(AllBytes(*series), after);
}

TEST(SeriesOperations, ActiveFrameOutsideTheRangeChangesNothing)
{
    ProcessingRange range;
    // Frame 7 is active and the range is 3 to 5. The operation is dropped as a whole, so not even
    // an empty undo step appears.
    auto series = NoiseSeries(3, 5, 7);
    const auto before = AllBytes(*series);
    series->InvertIntensity();
    EXPECT_EQ(AllBytes(*series), before);
    for (unsigned long k = 0; k < 10; ++k)
        EXPECT_FALSE(series->GetFrame(k)->CanUndo());
}

TEST(SeriesOperations, WithoutTheRangeSwitchOnlyTheActiveFrameChanges)
{
    // The range spans all ten frames, but no ProcessingRange lives here, so the range is ignored
    // and only frame 6 is filtered.
    auto series = NoiseSeries(0, 9, 6);
    const auto before = AllBytes(*series);
    series->FilterLaplacianOfGaussian();
    const auto after = AllBytes(*series);
    for (unsigned long k = 0; k < 10; ++k)
    {
        if (k == 6) { EXPECT_NE(after[k], before[k]); }
        else { EXPECT_EQ(after[k], before[k]) << k; }
        // The nine untouched frames get a step too, as in the range case.
        EXPECT_TRUE(series->GetFrame(k)->CanUndo());
    }
    // The same as the Gaussian followed by the Laplacian, in one step.
    auto twice = NoiseSeries(0, 9, 6);
    twice->FilterGaussianBlur();
    twice->FilterLaplacian();
    EXPECT_EQ(AllBytes(*twice), after);
    // A single Undo takes back both filter stages, whereas the series that ran them as two calls
    // holds two steps.
    series->Undo();
    EXPECT_EQ(AllBytes(*series), before);
}

TEST(SeriesOperations, SubtractionUsesTheMaskFramesOldImageAndClearNeedsASelection)
{
    ProcessingRange range;
    auto series = NoiseSeries(2, 4, 2);
    const auto before = AllBytes(*series);
    // Frame 3 is the mask and also lies in the range, so it is replaced during the run. The copy
    // fixes its old pixels; subtracting an already processed frame 3 from frame 4 would give other
    // bytes.
    std::unique_ptr<MCImage> mask(new MCImage(series->GetFrame(3)->GetImage()));
    std::vector<std::vector<unsigned char>> expected = before;
    for (unsigned long k = 2; k <= 4; ++k)
    {
        CImageProc proc(series->GetFrame(k)->GetImage());
        std::unique_ptr<MCImage> result(proc.Subtraction(mask.get(), 0, 0, false));
        expected[k] = Bytes(result.get());
    }
    series->FilterSubtraction(3, 0, 0, false);
    EXPECT_EQ(AllBytes(*series), expected);

    // A mask frame past the visible frames changes nothing and pushes no step.
    const int steps = series->GetFrame(0)->GetUndoCount();
    // Frames count from 0, so 10 is the first number past the ten frames.
    series->FilterSubtraction(10, 0, 0, false);
    EXPECT_EQ(AllBytes(*series), expected);
    EXPECT_EQ(series->GetFrame(0)->GetUndoCount(), steps);

    // Clearing touches only frames with a selection.
    auto cleared = NoiseSeries(2, 4, 2);
    CRect rc(1, 1, 4, 4);
    // The selection is set on frame 3 directly, so frames 2 and 4 are in the range but have none
    // and must keep their pixels.
    cleared->GetFrame(3)->GetRegion()->NewRegion(rc);
    cleared->ClearImage();
    const auto after = AllBytes(*cleared);
    for (unsigned long k = 0; k < 10; ++k)
        if (k == 3) { EXPECT_NE(after[k], before[k]); }
        else { EXPECT_EQ(after[k], before[k]) << k; }
    // This series was read from the same file as the first one, so the earlier snapshot serves for
    // it as well.
    cleared->Undo();
    EXPECT_EQ(AllBytes(*cleared), before);
}

TEST(SeriesOperations, ConversionsCoverEveryFrameWhateverTheRange)
{
    ProcessingRange range;
    auto series = NoiseSeries(2, 4, 3);
    // Range 2 to 4 is switched on here, yet all ten frames go from 16 to 24 bits: a conversion
    // does not look at the range.
    series->ConvertToRGB(nullptr);
    for (unsigned long k = 0; k < 10; ++k)
        EXPECT_EQ(series->GetFrame(k)->GetImage()->GetImageBitCount(), 24) << k;
    series->Undo();
    for (unsigned long k = 0; k < 10; ++k)
        EXPECT_EQ(series->GetFrame(k)->GetImage()->GetImageBitCount(), 16) << k;

    // Header conversions leave the images alone.
    series->ConvertHeadersToMono2();
    CDicomFile* file = series->GetDicomFile();
    EXPECT_EQ(file->m_nBitsAllocated, 8);
    EXPECT_EQ(series->GetFrame(0)->GetImage()->GetImageBitCount(), 16);
}

TEST(SeriesOperations, ReplaceImageWritesRescaleAndPixelDescription)
{
    // One row for either form of ReplaceImage. With shortForm set, slope and intercept are passed
    // and rescale is ignored; otherwise only rescale counts.
    struct Case
    {
        const char* name;
        bool shortForm;
        short slope, intercept;
        std::optional<CDicomSeries::RescaleValues> rescale;
        bool hasRescale;
        const char* slopeText;
        const char* interceptText;
    };
    // The texts "1.0" and "-1024.0" are the file's own, so finding them shows that nothing was
    // written. In the short form a slope of -1 means no rescale, and the intercept 5 beside it is
    // dropped. An empty optional does the same in the other form.
    const Case cases[] = {
        {"short none", true, -1, 5, std::nullopt, false, "1.0", "-1024.0"},
        {"short values", true, 2, -7, std::nullopt, true, "2", "-7"},
        {"double", false, 0, 0, CDicomSeries::RescaleValues{0.5, -1}, true, "0.5", "-1"},
        {"double none", false, 0, 0, std::nullopt, false, "1.0", "-1024.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read again for each row, so that values written by one case cannot satisfy the next.
        CDicomSeries series(Read("single.dcm"), nullptr);
        ASSERT_EQ(series.GetFrameCount(), 1u);
        MCImage* image = MCImage::CreateEmptyImage(8, 8, 16, 0);
        // 8 x 8 pixels of 2 bytes make 128; clearing them gives the image a defined content.
        std::memset(image->GetImageBits(), 0, 128);
        if (c.shortForm)
            series.ReplaceImage(0, image, c.slope, c.intercept, true);
        else
            series.ReplaceImage(0, image, c.rescale, true);
        CDicomFile* file = series.GetDicomFile();
        // A file can report no rescale for the frame while the slope and intercept elements are
        // still in the header, as the two rows without values show.
        EXPECT_EQ(file->HasRescale(0), c.hasRescale);
        // Without a rescale the elements stay as they were.
        EXPECT_EQ(Text(file, 0x0028, 0x1053),
                     c.slopeText);
        EXPECT_EQ(Text(file, 0x0028, 0x1052),
                     c.interceptText);
        // In the short form rescale is empty, so it is read only in the other branch.
        if (c.hasRescale) { EXPECT_DOUBLE_EQ(file->GetRescaleSlope(0), c.shortForm ? c.slope : c.rescale->slope); }
        EXPECT_TRUE(series.GetFrame(0)->CanUndo());
    }

    // A 24-bit image of another size turns the file into RGB; Undo brings back image and header.
    CDicomSeries series(Read("single.dcm"), nullptr);
    const auto before = Bytes(series.GetFrame(0)->GetImage());
    // Present only so that the check below can show that replacing the image removes it.
    series.GetFrame(0)->CreateTextAnnotation("gone");
    MCImage* colour = MCImage::CreateEmptyImage(4, 6, 24, 0);
    // The new image differs in width, height and depth at once, so the pixel description has to
    // follow all three. The slope of -1 again means no rescale.
    series.ReplaceImage(0, colour, -1, -1, true);
    CDicomFile* file = series.GetDicomFile();
    EXPECT_EQ(Text(file, 0x0028, 0x0004), "RGB");
    EXPECT_EQ(file->m_nSamplesPerPixel, 3);
    EXPECT_EQ(file->m_nBitsAllocated, 8);
    EXPECT_EQ(file->m_nBitsStored, 8);
    EXPECT_EQ(file->m_nHighBit, 7);
    EXPECT_EQ(file->m_nColumns, 4);
    EXPECT_EQ(file->m_nRows, 6);
    // Unlike the grey cases above, where they stayed, the window centre and rescale slope elements
    // are removed for a colour image.
    EXPECT_EQ(file->GetTag((unsigned short)0x0028, (unsigned short)0x1050), nullptr);
    EXPECT_EQ(file->GetTag((unsigned short)0x0028, (unsigned short)0x1053), nullptr);
    // The image position stays in the header as an element without a value; it is emptied, not
    // removed.
    EXPECT_EQ(file->GetTag((unsigned short)0x0020, (unsigned short)0x0032)->GetDataSize(), 0u);
    EXPECT_EQ(series.GetFrame(0)->GetAnnotationCount(), 0u);
    double x = 0, y = 0;
    // The covered area stays the same: 8 pixels of 0.5 are 4 mm, which gives 4 / 4 = 1.0 across 4
    // columns and 4 / 6 = 0.667 down 6 rows. The second value has no exact decimal text, hence the
    // tolerance.
    ASSERT_TRUE(file->GetPixelSpacing(0ul, x, y));
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_NEAR(y, 0.5 * 8 / 6, 1e-6);
    // The step holds the header as well as the pixels, so elements that were removed come back
    // too.
    series.Undo();
    EXPECT_EQ(Bytes(series.GetFrame(0)->GetImage()), before);
    EXPECT_EQ(Text(file, 0x0028, 0x0004),
                 "MONOCHROME2");
    EXPECT_EQ(file->m_nBitsAllocated, 16);
    EXPECT_EQ(file->m_nColumns, 8);
    EXPECT_EQ(file->m_nRows, 8);
    EXPECT_NE(file->GetTag((unsigned short)0x0028, (unsigned short)0x1053), nullptr);
}

namespace
{
// Two files with one frame each, 512 columns by 256 rows. As the sides differ, a turn that forgets
// to swap them shows up.
std::unique_ptr<CDicomSeries> GeometrySeries()
{
    std::vector<CDicomFile*> files = {Read("geo/g1.dcm"), Read("geo/g2.dcm")};
    return std::make_unique<CDicomSeries>(files);
}

// Pixel (x, y) of a 16-bit frame.
int At(MCImage* image, unsigned x, unsigned y)
{
    // Rows are taken as packed without padding, and the caller must keep x and y inside the image,
    // as nothing is checked here. The cast makes the index arithmetic run in size_t.
    return reinterpret_cast<const uint16_t*>(image->GetImageBits())[(size_t)y * image->GetWidth() + x];
}

// The numbers dcmdump shows for one element of a written file.
std::vector<double> Dumped(const std::string& dump, const std::string& tag)
{
    std::vector<double> values;
    // The tag is given as dcmdump prints it, such as "0028,0010", and the first match counts. A
    // missing element gives an empty vector, which then fails the comparison in the test.
    const size_t line = dump.find("(" + tag + ")");
    if (line == std::string::npos) return values;
    const size_t open = dump.find('[', line), close = dump.find(']', line), end = dump.find('\n', line);
    // Text values stand in brackets and binary numbers stand bare. A bracket beyond the end of the
    // line belongs to a later element, so it is not used. The bare form starts looking at the
    // tag's closing parenthesis, line + 10, so that the digits of the tag itself are not read as
    // the value.
    if (open < end && close < end)
    {
        std::string text = dump.substr(open + 1, close - open - 1);
        // Splits at the backslashes. For 0\-1\0 the parts end at 1, 4 and 6; the last search finds
        // nothing and std::min turns that into the text length. Then p becomes 7, past the size of
        // 6, and the loop ends. A part must hold a number, as std::stod throws on an empty one.
        for (size_t p = 0; p <= text.size();)
        {
            const size_t q = std::min(text.find('\\', p), text.size());
            values.push_back(std::stod(text.substr(p, q - p)));
            p = q + 1;
        }
    }
    else if (size_t digits = dump.find_first_of("0123456789", dump.find(' ', line + 10)); digits < end)
        values.push_back(std::stod(dump.substr(digits)));
    return values;
}
} // namespace

TEST(SeriesGeometry, QuarterTurnSavesTurnedHeaderAndUndoesPixelsAndHeader)
{
    auto series = GeometrySeries();
    ASSERT_EQ(series->GetFrameCount(), 2u);
    const auto before = AllBytes(*series);
    CDicomFrame* frame = series->GetFrame(0);
    // The annotation, selection and ROI are placed on the old pixel grid, so the turn has to drop
    // them.
    frame->CreateTextAnnotation("note");
    CRect rc(2, 2, 9, 9);
    frame->GetRegion()->NewRegion(rc);
    frame->CreateRoi(rc, CPoint(0, 0), true);

    series->Rotate90Right();
    MCImage* turned = frame->GetImage();
    ASSERT_EQ(turned->GetWidth(), 256u);
    ASSERT_EQ(turned->GetHeight(), 512u);
    // Clockwise: the old bottom-left pixel is the new top-left one.
    EXPECT_EQ(At(turned, 0, 0), (0 + 7 * 255) % 4096);
    // The expected numbers fit pixels of (x + 7 * y) % 4096. Old (0, 255) gives 1785 for the new
    // top left, and old (0, 0) gives 0 for the new top right.
    EXPECT_EQ(At(turned, 255, 0), 0);
    EXPECT_EQ(frame->GetAnnotationCount(), 0u);
    EXPECT_EQ(frame->GetRoiCount(), 0u);
    EXPECT_FALSE(frame->GetRegion()->Exists());
    for (unsigned long k = 0; k < 2; ++k)
        EXPECT_TRUE(series->GetFrame(k)->CanUndo());

    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/turned.dcm";
    // Writing the file and reading it with dcmdump checks the header as it is saved, not just the
    // values held in memory. The tool has to be installed where the test runs.
    ASSERT_TRUE(series->WriteFile(0ul, CStringA(path.c_str())));
    const std::string dump = testsupport::Run({"dcmdump", path}).out;
    EXPECT_EQ(Dumped(dump, "0028,0010"), std::vector<double>{512}) << dump;
    EXPECT_EQ(Dumped(dump, "0028,0011"), std::vector<double>{256});
    // The rows used to run along +x and the columns along +y. After a clockwise turn the new rows
    // run up the old columns, 0, -1, 0, and the new columns run along the old rows, 1, 0, 0.
    EXPECT_EQ(Dumped(dump, "0020,0037"), (std::vector<double>{0, -1, 0, 1, 0, 0}));
    // The first pixel is now another corner of the image, so the old position would be wrong; the
    // element is kept without a value.
    EXPECT_NE(dump.find("(0020,0032) DS (no value available)"), std::string::npos);

    series->Undo();
    EXPECT_EQ(AllBytes(*series), before);
    CDicomFile* file = series->GetDicomFile(0ul);
    EXPECT_EQ(file->m_nRows, 256);
    EXPECT_EQ(file->m_nColumns, 512);
    // Comparing text instead of numbers shows that the header returns character for character.
    EXPECT_EQ(Text(file, 0x0020, 0x0037), "1.0\\0.0\\0.0\\0.0\\1.0\\0.0");
    EXPECT_EQ(Text(file, 0x0020, 0x0032), "0.0\\0.0\\2.5");

    // Redo returns to what the turn left, and left then right restores the pixels.
    series->Redo();
    // The file pointer from before the Redo is still in use, so header steps must change the same
    // file object and not put another in its place.
    EXPECT_EQ(file->m_nRows, 512);
    EXPECT_EQ(Text(file, 0x0020, 0x0032), "");
    // This is a new operation, not an Undo, and only the pixels are compared with the start.
    series->Rotate90Left();
    EXPECT_EQ(AllBytes(*series), before);
}

TEST(SeriesGeometry, ResizeScalesSpacingAndImpossibleChangesLeaveEverythingAsItWas)
{
    CDicomSeries series(Read("square512.dcm"), nullptr);
    CDicomFile* file = series.GetDicomFile();
    series.ResizeImage(256, 256, 1);
    EXPECT_EQ(series.GetFrame(0)->GetImage()->GetWidth(), 256u);
    EXPECT_EQ(file->m_nRows, 256);
    EXPECT_EQ(file->m_nColumns, 256);
    double x = 0, y = 0;
    ASSERT_TRUE(file->GetPixelSpacing(0ul, x, y));
    // Half as many pixels cover the same area, so the spacing doubles from 0.5 to 1.0.
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    series.Undo();
    ASSERT_TRUE(file->GetPixelSpacing(0ul, x, y));
    EXPECT_DOUBLE_EQ(x, 0.5);

    // Below 2 x 2 the resize refuses: headers and pixels stay, and no step is pushed.
    const auto before = AllBytes(series);
    const int steps = series.GetFrame(0)->GetUndoCount();
    // Kept to show that the refusal comes before the header is touched, not just before the pixels
    // are.
    const std::string position = Text(file, 0x0020, 0x0032);
    series.ResizeImage(1, 1, 1);
    EXPECT_EQ(AllBytes(series), before);
    EXPECT_EQ(series.GetFrame(0)->GetUndoCount(), steps);
    EXPECT_EQ(file->m_nRows, 512);
    EXPECT_EQ(Text(file, 0x0020, 0x0032), position);

    // The corners count as part of the selection: 109 - 10 + 1 = 100 columns and 69 - 20 + 1 = 50
    // rows. CRect's own Width() would give 99.
    series.CropToSelection(CRect(10, 20, 109, 69));
    EXPECT_EQ(series.GetFrame(0)->GetImage()->GetWidth(), 100u);
    EXPECT_EQ(series.GetFrame(0)->GetImage()->GetHeight(), 50u);
    EXPECT_EQ(file->m_nColumns, 100);
    EXPECT_EQ(file->m_nRows, 50);
}

TEST(SeriesGeometry, MirrorsDropWhatWouldBeMisplaced)
{
    auto series = GeometrySeries();
    CDicomFrame* frame = series->GetFrame(1);
    CRect rc(0, 0, 9, 9);
    frame->GetRegion()->NewRegion(rc);
    frame->CreateRoi(rc, CPoint(0, 0), true);
    frame->CreateDistanceAnnotation(CPoint(0, 0), CPoint(5, 5));
    const auto before = AllBytes(*series);
    series->FlipHorizontal();
    // The new first pixel is the old (511, 0), whose value is 511.
    EXPECT_EQ(At(frame->GetImage(), 0, 0), 511);
    EXPECT_EQ(frame->GetRoiCount(), 0u);
    EXPECT_EQ(frame->GetAnnotationCount(), 0u);
    EXPECT_FALSE(frame->GetRegion()->Exists());
    series->FlipVertical();
    // A horizontal and a vertical flip together make a half turn, so another half turn leads back
    // to the starting pixels. None of the three swaps rows and columns.
    series->Rotate180();
    EXPECT_EQ(AllBytes(*series), before);
    EXPECT_EQ(series->GetDicomFile(0ul)->m_nRows, 256);
}

namespace
{
// The files go in by name, f00 to f05. One of them has three frames, so frame numbers and file
// numbers differ in this series.
std::unique_ptr<CDicomSeries> CTSeries()
{
    std::vector<CDicomFile*> files;
    for (int k = 0; k < 6; ++k)
    {
        char name[32];
        std::snprintf(name, sizeof name, "ct/f%02d.dcm", k);
        files.push_back(Read(name));
    }
    return std::make_unique<CDicomSeries>(files);
}

void AddUS(CDicomFile& file, unsigned short group, unsigned short element, unsigned short value)
{
    // Low byte first, as in little endian data: 3 becomes 03 00.
    unsigned char bytes[2] = {(unsigned char)(value & 0xFF), (unsigned char)(value >> 8)};
    CDicomTag tag(group, element, 2u, bytes);
    tag.ValidateTag(nullptr);
    file.AddTag(&tag);
}

void AddText(CDicomFile& file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag tag(group, element, text);
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}
} // namespace

TEST(SeriesHeaderEdits, AnonymiseNumbersSOPUIDsInFileOrderAndUndoes)
{
    auto series = CTSeries();
    ASSERT_EQ(series->GetDicomFileCount(), 6u);
    const std::string study = Text(series->GetDicomFile(0ul), 0x0020, 0x000D);
    series->Anonymize("Anon^Patient", "ANON1", nullptr, nullptr);
    std::string base;
    for (unsigned long i = 0; i < 6; ++i)
    {
        CDicomFile* file = series->GetDicomFile(i);
        const std::string sop = Text(file, 0x0008, 0x0018);
        // The base is generated, so it is taken from the first file by cutting off the last
        // component. The other files must then continue it with .2 to .6.
        if (i == 0) base = sop.substr(0, sop.rfind('.'));
        EXPECT_EQ(sop, base + "." + std::to_string(i + 1));
        EXPECT_LE(sop.size(), 64u);
        // The file meta header repeats the SOP Instance UID, and DICOM requires the two to agree.
        EXPECT_EQ(Text(file, 0x0002, 0x0003), sop);
        EXPECT_EQ(Text(file, 0x0020, 0x000D), study);
        EXPECT_EQ(Text(file, 0x0010, 0x0010), "Anon^Patient");
        EXPECT_EQ(Text(file, 0x0010, 0x0020), "ANON1");
    }
    // The three-frame file's copy sits with its first visible frame only.
    for (unsigned long k = 0; k + 1 < series->GetFrameCount(); ++k)
    {
        CDicomFrame* a = series->GetFrame(k);
        CDicomFrame* b = series->GetFrame(k + 1);
        if (a->GetDicomFile() != b->GetDicomFile()) continue;
        // Finds the first two neighbouring frames that share a file. If both held a header copy,
        // the same file would be kept twice in one step, so only the first may have one.
        EXPECT_NE(a->GetUndoStep(a->GetUndoPosition())->header, nullptr);
        EXPECT_EQ(b->GetUndoStep(b->GetUndoPosition())->header, nullptr);
        break;
    }
    series->Undo();
    for (unsigned long i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Text(series->GetDicomFile(i), 0x0010, 0x0010), "Series^Test");
        EXPECT_EQ(Text(series->GetDicomFile(i), 0x0010, 0x0020), "S1");
    }
}

TEST(SeriesHeaderEdits, ModifyToMonochromeTurnsFramesGreyAndUndoesBoth)
{
    auto series = CTSeries();
    // Header and pixels are both made RGB first, so that the edit below has to turn both back to
    // grey.
    series->ConvertHeadersToRGB();
    series->ConvertToRGB(nullptr);
    // These stand for the header before and after editing, and Modify applies the difference to
    // the series: the colour model is changed, 0008,0080 is added, and 0010,0020, found only in
    // the first, is deleted.
    CDicomFile unedited, edited;
    AddUS(unedited, 0x0028, 0x0002, 3);
    AddText(unedited, 0x0028, 0x0004, "RGB");
    AddText(unedited, 0x0010, 0x0020, "S1");
    AddUS(edited, 0x0028, 0x0002, 1);
    AddText(edited, 0x0028, 0x0004, "MONOCHROME2");
    AddText(edited, 0x0008, 0x0080, "Clinic");
    series->Modify(&unedited, &edited);
    for (unsigned long i = 0; i < series->GetDicomFileCount(); ++i)
    {
        CDicomFile* file = series->GetDicomFile(i);
        EXPECT_EQ(Text(file, 0x0028, 0x0004), "MONOCHROME2");
        EXPECT_EQ(Text(file, 0x0008, 0x0080), "Clinic");
        // Deleted in the editor: gone from every file.
        EXPECT_EQ(Text(file, 0x0010, 0x0020), "<none>");
    }
    // The grey images have 8 bits, not the 16 they had before the colour conversion.
    for (unsigned long k = 0; k < series->GetFrameCount(); ++k)
        EXPECT_EQ(series->GetFrame(k)->GetImage()->GetImageBitCount(), 8);
    // Leads back to the state just before Modify, which is the RGB one, not the one in which the
    // files were read.
    series->Undo();
    for (unsigned long i = 0; i < series->GetDicomFileCount(); ++i)
    {
        CDicomFile* file = series->GetDicomFile(i);
        EXPECT_EQ(Text(file, 0x0008, 0x0080), "<none>");
        EXPECT_EQ(Text(file, 0x0010, 0x0020), "S1");
    }
    for (unsigned long k = 0; k < series->GetFrameCount(); ++k)
        EXPECT_EQ(series->GetFrame(k)->GetImage()->GetImageBitCount(), 24);
}

TEST(SeriesHeaderEdits, LongSOPBaseIsReplacedAndWrittenFilesPassTheValidator)
{
    auto series = CTSeries();
    std::string base = "1.2.826.0.1.3680043.8.498";
    // The base has 25 characters and grows by 2 until it reaches 63. With ".1" added it would be
    // 65, over the 64 that DICOM allows for a UID.
    while (base.size() < 62)
        base += ".9";
    series->ChangeSOPInstanceUID(base.data());
    testsupport::TempDir dir;
    for (unsigned long i = 0; i < series->GetDicomFileCount(); ++i)
    {
        const std::string sop = Text(series->GetDicomFile(i), 0x0008, 0x0018);
        EXPECT_LE(sop.size(), 64u) << sop;
        // Searching backwards from position 0 can match only at the very start, so npos means that
        // the UID does not begin with the given base. The file number is still appended to
        // whatever replaces it.
        EXPECT_EQ(sop.rfind(base, 0), std::string::npos);
        EXPECT_EQ(sop.substr(sop.rfind('.')), "." + std::to_string(i + 1));
    }
    const std::string path = dir.Path() + "/f.dcm";
    ASSERT_TRUE(series->WriteFile(0ul, CStringA(path.c_str())));
    const auto r = testsupport::Run({"dciodvfy", path});
    // Both output streams are joined, so it does not matter where the tool reports. Only the two
    // messages below are looked for, and its exit code is not checked.
    const std::string report = r.out + r.err;
    EXPECT_EQ(report.find("Length invalid for this VR"), std::string::npos) << report;
    EXPECT_EQ(report.find("SOP Instance UID  UI"), std::string::npos) << report;

    // Only the series UID changes, the same in every file.
    const std::string sop0 = Text(series->GetDicomFile(0ul), 0x0008, 0x0018);
    // A writable array, because the UID parameters are not const.
    char uid[] = "1.2.826.0.1.3680043.8.498.77";
    series->ChangeUIDs(nullptr, uid, nullptr, false, true, false);
    EXPECT_EQ(Text(series->GetDicomFile(0ul), 0x0008, 0x0018), sop0);
    for (unsigned long i = 0; i < series->GetDicomFileCount(); ++i)
        EXPECT_EQ(Text(series->GetDicomFile(i), 0x0020, 0x000E), uid);
}

TEST(SeriesHeaderEdits, GivenValuesStandEvenWhenTheBlankedElementIsLast)
{
    std::unique_ptr<CDicomFile> file(Read("lastid.dcm"));
    ASSERT_TRUE(file);
    // Makes sure the fixture still has the patient ID as its last element; without that the test
    // would not reach the case it is named after.
    ASSERT_EQ(file->GetTag(file->GetTagCount() - 1)->GetElement(), 0x0020);
    // An empty series is enough, as AnonymizeFile works on the file passed to it. The file
    // therefore stays owned by the test.
    CDicomSeries series;
    series.AnonymizeFile(*file, "Anon", "NEWID", nullptr, nullptr, nullptr);
    // Looked up again after the call: the ID must still be the last element, with the new value in
    // it.
    CDicomTag* last = file->GetTag(file->GetTagCount() - 1);
    EXPECT_EQ(last->GetGroup(), 0x0010);
    EXPECT_EQ(last->GetElement(), 0x0020);
    EXPECT_EQ(Text(file.get(), 0x0010, 0x0020), "NEWID");
    EXPECT_EQ(Text(file.get(), 0x0010, 0x0010), "Anon");

    // Without a given ID the blanked one keeps its length in spaces.
    std::unique_ptr<CDicomFile> blank(Read("lastid.dcm"));
    // Empty strings count as no value given, for the name as well as for the ID.
    series.AnonymizeFile(*blank, "", "", nullptr, nullptr, nullptr);
    CDicomTag* id = blank->GetTag((unsigned short)0x0010, (unsigned short)0x0020);
    // The raw bytes are compared, since Text would trim the eight spaces to nothing and could not
    // tell them from an empty element.
    ASSERT_EQ(id->GetDataSize(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(id->GetData()), 8), std::string(8, ' '));
}
