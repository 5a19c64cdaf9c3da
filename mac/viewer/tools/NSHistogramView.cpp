/*
 * Counts the pixels of the series' current image into 512 bins, draws them and lets the user drag
 * two handles that bound a range. setDicomSeries counts first, which also places the handles, and
 * then previews the range they mark. Handles are bin positions, and valueOfPosition turns them
 * into pixel values when a selection is made. Drawing stores the handle rectangles that the mouse
 * methods test against, so a handle can be hit only after it has been drawn. A drag moves just the
 * handle; the frame's selection is replaced on release.
 */
#include "NSHistogramView.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"
#include "NSAffineTransform.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"
#include "NSNib.h"
#include "NSStringDrawing.h"
#include "ViewerDelegate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Registers the factory during static initialization, so a nib can create the view by its class
// name. The comma expression merely gives the constant a value.
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSHistogramView"),
                                                [](QWidget* parent) { return new NSHistogramView(parent); }),
                           true);

NSColor Rgb(int r, int g, int b)
{
    return NSColor::colorWithCalibratedRed_green_blue_alpha(r / 255.0, g / 255.0, b / 255.0, 1);
}

void Line(double x0, double y0, double x1, double y1)
{
    NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(x0, y0), NSPoint(x1, y1));
}

// Edges count as inside, which is what getControlPoint promises for the handles.
bool Inside(const NSRect& r, const NSPoint& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}
} // namespace

NSHistogramView::NSHistogramView(QWidget* parent) : NSView(parent)
{
    awakeFromNib();
}

// The constructor calls this to set the start state. Calling it again drops the series, the counts
// and the handles.
void NSHistogramView::awakeFromNib()
{
    pSeries = nullptr;
    clearCounts();
    nMinStart = nMaxStart = 0;
    bMoveMin = bMoveMax = false;
    ptStart = NSPoint();
    rcGraph = rcMin = rcMax = NSRect();
    // Qt sends move events without a pressed button only when tracking is on; mouseMoved needs
    // them to change the cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void NSHistogramView::clearCounts()
{
    arHistogram.fill(0);
    nMinValue = nMaxValue = 0;
    bHasPaddingValue = false;
    nPaddingValue = nTrueMin = 0;
    // Zero handles are the mark for "no range" that hasRange() tests.
    nMin = nMax = 0;
}

void NSHistogramView::setDicomSeries(CDicomSeries* series)
{
    pSeries = series;
    // The order matters: counting sets the value range and handles from which createSelection
    // derives its limits.
    calculateHistogram();
    createSelection();
}

// Starts from cleared state and returns early without an image or file, which leaves no handles.
// 16-bit images without a palette are binned over their own value range; the other formats are
// counted as greys from 0 to 255. Each successful count puts the handles back at their start
// positions.
void NSHistogramView::calculateHistogram()
{
    clearCounts();
    MCImage* image = pSeries ? pSeries->GetImage() : nullptr;
    CDicomFile* file = pSeries ? pSeries->GetDicomFile() : nullptr;
    if (!image || !file) return;
    int padding = 0;
    bHasPaddingValue = file->GetPaddingValue(padding);
    nPaddingValue = padding;
    if (bHasPaddingValue) nTrueMin = file->GetMinValue();

    const unsigned bits = image->GetImageBitCount();
    const bool paletted = image->IsPalettedImage();
    if (bits == 16 && !paletted)
    {
        // With a padding value, the lower end comes from the file instead of the image. Without
        // one, nPaddingValue is set to the minimum, which changes nothing, since the minimum falls
        // into bin 0 anyway.
        nMinValue = image->GetMinValue();
        nMaxValue = image->GetMaxValue();
        if (bHasPaddingValue)
            nMinValue = nTrueMin;
        else
            nPaddingValue = nMinValue;
        // Stopping here also keeps the range above zero for the division in the counting loop.
        if (nMaxValue <= nMinValue)
        {
            // All pixels alike: nothing to tell apart, no handles.
            clearCounts();
            return;
        }
    }
    else
    {
        nMinValue = 0;
        nMaxValue = 255;
    }
    // The handles start at about one and two thirds of the 511 steps. For greys from 0 to 255 they
    // mark the values 85 and 170.
    nMin = 170;
    nMax = 340;

    const uint32_t w = image->GetWidth(), h = image->GetHeight();
    const unsigned char* bitsOf = image->GetImageBits();
    // Rows are addressed by the image's own line width, which may exceed the bytes its pixels
    // fill.
    const uint64_t line = image->GetLineWidth();
    // Spreads 256 greys over 512 bins by counting each pixel in two neighbours: grey 100 goes into
    // bins 200 and 201. Counting it once would leave every second bin empty.
    const auto twice = [this](unsigned g)
    {
        ++arHistogram[2 * g];
        ++arHistogram[2 * g + 1];
    };
    if (bits == 16 && !paletted)
    {
        const bool isSigned = image->IsSigned();
        // 64-bit, so that the multiplication by 511 in the bin formula cannot overflow.
        const int64_t range = int64_t(nMaxValue) - nMinValue;
        for (uint32_t y = 0; y < h; ++y)
        {
            const unsigned char* row = bitsOf + y * line;
            for (uint32_t x = 0; x < w; ++x)
            {
                uint16_t u;
                // Copying the two bytes avoids an unaligned read. The bytes FF FF become -1 in a
                // signed image and 65535 in an unsigned one.
                std::memcpy(&u, row + 2 * x, 2);
                const int sample = isSigned ? int(int16_t(u)) : int(u);
                int64_t bin = 0;
                // Scales the minimum to bin 0 and the maximum to bin 511. With a range from -1000
                // to 3000, sample 0 gives 1000 * 511 / 4000 = 127. Padding stays in bin 0, which
                // drawHistogram empties.
                if (sample != nPaddingValue) bin = (int64_t(sample) - nMinValue) * 511 / range;
                // Samples outside the range, possible when the minimum came from the file, are
                // counted in the end bins instead of writing past the array.
                ++arHistogram[size_t(std::clamp<int64_t>(bin, 0, 511))];
            }
        }
    }
    else if ((bits == 8 || bits == 16) && paletted)
    {
        const tagINVRGBQUAD* palette = image->GetImagePalette();
        int entries = 0;
        tagINVRGBQUAD* copy = nullptr;
        // Called for the number of entries alone; the copied palette is freed at once and the
        // colours are read through the image's own pointer.
        image->GetPalette(&copy, &entries);
        std::free(copy);
        // An index past the palette's entries has no colour to count.
        if (!palette || entries <= 0) return;
        for (uint32_t y = 0; y < h; ++y)
        {
            const unsigned char* row = bitsOf + y * line;
            for (uint32_t x = 0; x < w; ++x)
            {
                unsigned index = row[x];
                if (bits == 16)
                {
                    uint16_t u;
                    std::memcpy(&u, row + 2 * x, 2);
                    index = u;
                }
                if (index >= unsigned(entries)) continue;
                const tagINVRGBQUAD& e = palette[index];
                // The grey table is indexed by the colour as 0xRRGGBB, so red 255, green 128 and
                // blue 0 look up entry 0xFF8000.
                twice(MCImage::m_Gray[(unsigned(e.rgbRed) << 16) | (unsigned(e.rgbGreen) << 8) | e.rgbBlue]);
            }
        }
    }
    else if (bits == 8)
    {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                twice(bitsOf[y * line + x]);
    }
    else if (bits == 24 || bits == 32)
    {
        // 3 or 4 bytes per pixel; the fourth byte of a 32-bit pixel is not read.
        const unsigned step = bits / 8;
        for (uint32_t y = 0; y < h; ++y)
        {
            const unsigned char* row = bitsOf + y * line;
            for (uint32_t x = 0; x < w; ++x)
            {
                const unsigned char* p = row + x * step;
                twice(MCImage::m_Gray[(unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]]);
            }
        }
    }

    // A few towering bins (background, padding) would flatten the rest: none rises above the 21st
    // largest count.
    std::array<uint32_t, kBins> sorted = arHistogram;
    std::sort(sorted.begin(), sorted.end());
    // The sort is ascending, so 20 of the 512 entries lie above index 491.
    const uint32_t cap = sorted[491];
    for (uint32_t& count : arHistogram)
        count = std::min(count, cap);
}

// Inverse of the binning, with a half added before the cut. In a range from -1000 to 3000,
// position 170 gives 1330.7 - 1000 + 0.5, cut to 331, and position 511 gives 3000.
int NSHistogramView::valueOfPosition(int position) const
{
    const double v = double(int64_t(nMaxValue - nMinValue) * position) / 511.0 + nMinValue + 0.5;
    return int(std::trunc(v));
}

// Changes the frame only when there is a range, but redraws the views in either case. mouseUp
// takes this step back before it calls the method again.
void NSHistogramView::createSelection()
{
    CDicomFrame* frame = pSeries ? pSeries->GetFrame() : nullptr;
    if (frame && hasRange()) frame->ModifySelectionSimilar(getMinValue(), getMaxValue());
    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->redrawViews();
}

// ---------------------------------------------------------------- drawing

void NSHistogramView::drawRect(const NSRect&)
{
    const NSRect B = bounds();
    NSColor::lightGrayColor().setFill();
    NSRectFill(B);

    NSStringAttributes texts;
    texts.font = NSFont::fontWithName_size(QStringLiteral("Arial"), 13);
    texts.foregroundColor = Rgb(96, 32, 48);
    const NSSize count = NSStringDrawing::sizeWithAttributes(QStringLiteral("Count"), texts);
    const NSSize intensity = NSStringDrawing::sizeWithAttributes(QStringLiteral("Intensity"), texts);
    const double cw = count.width(), ch = count.height(), iw = intensity.width(), ih = intensity.height();

    // "Count" reads upwards, centred on x = 8, from y = cw + 24 up to y = 24.
    NSGraphicsContext::saveGraphicsState();
    NSAffineTransform turn;
    turn.translateXBy_yBy(8 - std::trunc(ch / 2 + 0.5), cw + 24);
    turn.rotateByDegrees(-90);
    turn.concat();
    NSStringDrawing::drawAtPoint_withAttributes(QStringLiteral("Count"), NSPoint(0, 0), texts);
    NSGraphicsContext::restoreGraphicsState();
    NSStringDrawing::drawAtPoint_withAttributes(QStringLiteral("Intensity"),
                                                NSPoint(B.right() - iw - 4, B.bottom() - ih - 4), texts);

    const double left = std::trunc(ch);
    // Leaves room for "Count" on the left, 20 above, 8 on the right and one and a half text lines
    // below, where the handles also hang. The lowest 20 of this area hold the grey ramp, the rest
    // is the graph.
    const NSRect F(left, 20, B.width() - left - 8, B.height() - 1.5 * ih - 20);
    rcGraph = NSRect(F.left(), F.top(), F.width(), F.height() - 20);
    drawChart(rcGraph);
    drawColorBar(NSRect(F.left() + 1, F.bottom() - 19, F.width() - 2, 18));

    NSColor::blackColor().setStroke();
    Line(F.left(), F.bottom(), F.right(), F.bottom());
    Line(F.left(), F.bottom() - 20, F.right(), F.bottom() - 20);
    Line(F.left(), F.top(), F.left(), F.bottom());
    Line(F.right(), F.bottom() - 20, F.right(), F.bottom());

    // Drawn after the grid, and the handles after the columns, so that the range lines stay
    // visible on top.
    drawHistogram(rcGraph);
    drawControlPoints(rcGraph);
}

// Draws the quarter lines and eighth lines without the bottom and left edges, which drawRect adds
// in black.
void NSHistogramView::drawChart(const NSRect& R)
{
    NSColor::colorWithCalibratedRed_green_blue_alpha(0.5, 0.25, 0.0, 1).setStroke();
    for (int q = 0; q < 4; ++q)
    {
        const double y = R.top() + R.height() * q / 4;
        Line(R.left(), y, R.right(), y);
    }
    for (int e = 0; e < 8; ++e)
    {
        const double x = R.right() - R.width() * e / 8;
        Line(x, R.top(), x, R.bottom());
    }
}

void NSHistogramView::drawColorBar(const NSRect& R)
{
    const int width = int(R.width());
    if (width <= 0) return;
    for (int i = 0; i < width; ++i)
    {
        // Runs from black in the first column to white in the last: with 500 columns, column 250
        // gets 250 * 255 / 499 = 127. A single column is black, which avoids a division by zero.
        const int grey = width > 1 ? std::min(255, int(int64_t(i) * 255 / (width - 1))) : 0;
        Rgb(grey, grey, grey).setStroke();
        Line(R.left() + i, R.top(), R.left() + i, R.bottom());
    }
}

void NSHistogramView::drawHistogram(const NSRect& R)
{
    // Bin 0 collects padding and the lowest values and would set the scale for the rest. This
    // clears the stored count itself, which stays 0 until the next calculateHistogram.
    arHistogram[0] = 0;
    const uint32_t m = *std::max_element(arHistogram.begin(), arHistogram.end());
    // A graph without width has no columns to draw (and no step to divide by).
    if (m == 0 || R.width() <= 0) return;
    Rgb(96, 96, 96).setStroke();
    // At least one bin per column. A graph 256 wide has step 2, so column 10 shows the larger of
    // bins 20 and 21; one wider than 512 uses its first 512 columns.
    const double step = std::max(1.0, double(kBins) / R.width());
    for (int j = 0; j < kBins; ++j)
    {
        const int first = int(std::trunc(j * step + 0.5));
        if (first > 511) continue;
        const int last = int(std::trunc((j + 1) * step + 0.5));
        uint32_t c = arHistogram[size_t(first)];
        for (int k = first + 1; k < std::min(last, kBins); ++k)
            c = std::max(c, arHistogram[size_t(k)]);
        // The view is flipped, so a taller column has a smaller y. The largest count reaches the
        // top of the graph.
        const double top = R.bottom() - std::trunc(double(c) / m * R.height() + 0.5);
        Line(R.left() + j, R.bottom() - 2, R.left() + j, top);
    }
}

void NSHistogramView::drawControlPoints(const NSRect& R)
{
    if (!hasRange()) return;
    const NSColor blue = Rgb(32, 64, 192);
    blue.setStroke();
    blue.setFill();
    Line(R.left() + nMin, R.top(), R.left() + nMin, R.bottom() + 20);
    Line(R.left() + nMax, R.top(), R.left() + nMax, R.bottom() + 20);
    // Each handle is an 11 by 11 box just below the ramp, starting 5 left of its line. Storing the
    // boxes here keeps hit testing in step with what is drawn.
    rcMin = NSRect(R.left() + nMin - 5, R.bottom() + 21, 11, 11);
    rcMax = NSRect(R.left() + nMax - 5, R.bottom() + 21, 11, 11);
    for (const NSRect& handle : {rcMin, rcMax})
    {
        NSBezierPath circle = NSBezierPath::bezierPathWithOvalInRect(handle);
        blue.setFill();
        circle.fill();
        Rgb(128, 32, 16).setStroke();
        circle.setLineWidth(1);
        circle.stroke();
    }
}

// ---------------------------------------------------------------- the handles

NSPoint NSHistogramView::pointOf(const NSEvent& event) const
{
    return convertPoint_fromView(event.locationInWindow(), nullptr);
}

int NSHistogramView::getControlPoint(const NSPoint& point) const
{
    // The rectangles may remain from an earlier image, so they count only while there is a range.
    if (!hasRange()) return -1;
    if (Inside(rcMin, point)) return 0;
    if (Inside(rcMax, point)) return 1;
    return -1;
}

void NSHistogramView::mouseDown(NSEvent& event)
{
    ptStart = pointOf(event);
    if (!hasRange()) return;
    // Dragging measures from these saved positions and from ptStart, not from the previous event,
    // so the truncated distances do not add up to a drift.
    nMinStart = nMin;
    nMaxStart = nMax;
    const int handle = getControlPoint(ptStart);
    bMoveMin = handle == 0;
    bMoveMax = handle == 1;
}

void NSHistogramView::mouseDragged(NSEvent& event)
{
    const int d = int(std::trunc(pointOf(event).x() - ptStart.x()));
    if (bMoveMin)
    {
        const int candidate = nMinStart + d;
        // A candidate outside the limits is ignored, not clamped, so the handle stays at its last
        // accepted position. With nMax at 340 the lower handle can reach 337, and it stays above 0
        // because 0 means no range.
        if (candidate > 0 && candidate < nMax - 2) nMin = uint16_t(candidate);
    }
    if (bMoveMax)
    {
        const int candidate = nMaxStart + d;
        // With nMin at 170 the upper handle stops at 173 on the way down; 511 is the last bin.
        if (candidate <= 511 && candidate > nMin + 2) nMax = uint16_t(candidate);
    }
    setNeedsDisplay(true);
}

// A plain click goes through the same undo and new preview as a drag, so the number of previews on
// the frame does not grow.
void NSHistogramView::mouseUp(NSEvent&)
{
    bMoveMin = bMoveMax = false;
    // One preview step at most lies on the user's own selection: the last one goes before the next.
    CDicomFrame* frame = pSeries ? pSeries->GetFrame() : nullptr;
    // Without handles no preview was made: undoing would take the user's own selection.
    if (frame && hasRange())
    {
        frame->UndoRegion();
        createSelection();
    }
    setNeedsDisplay(true);
}

void NSHistogramView::mouseMoved(NSEvent& event)
{
    const int handle = getControlPoint(pointOf(event));
    setCursor(handle == 0 || handle == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
