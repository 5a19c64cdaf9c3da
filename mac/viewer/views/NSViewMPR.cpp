// The multiplanar view's tiles, drawing, crossing and input.
#include "NSViewMPR.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPlaneGeometry.h"
#include "CTileTransform.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSTool.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "ViewerDelegate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const NSColor kHeaderBlue = NSColor::colorWithCalibratedRed_green_blue_alpha(0.25, 0.5, 1.0, 1.0);
const NSColor kCoronalGreen = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0.8, 0, 1);
const NSColor kSagittalTeal = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0.8, 0.8, 1);
const NSString kModeKey = QStringLiteral("MPR Mode");

bool Holds(const NSRect& r, const NSPoint& p)
{
    // All four edges count as inside.
    return r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom();
}

NSRect ToNSRect(const CRect& r)
{
    // NSRect takes an origin and a size, not the far edges.
    return NSRect(r.left, r.top, r.Width(), r.Height());
}

NSPoint ClampInto(const NSPoint& p, const CRect& d)
{
    // std::clamp needs its lower bound not to exceed the upper one. For a rectangle with right <
    // left, the inner maximum makes both bounds equal to left.
    return NSPoint(std::clamp(p.x(), double(d.left), double(std::max(d.left, d.right))),
                   std::clamp(p.y(), double(d.top), double(std::max(d.top, d.bottom))));
}

bool HasCurrentImage(CDicomSeries* series)
{
    CDicomFrame* frame = series ? series->GetFrame() : nullptr;
    return frame && frame->GetImage();
}
} // namespace

NSViewMPR::NSViewMPR(QWidget* parent) : NSViewFrames(parent)
{
    // Named with its class because a virtual call from a constructor would not reach a derived
    // override anyway.
    NSViewMPR::awakeFromNib();
}

void NSViewMPR::awakeFromNib()
{
    // The frames view's own set-up (tools, timer, pictures) ran in its constructor; this one adds the
    // mode and its layout.
    m_nActiveTile = -1;
    // A key that was never saved reads as 0, which selects the layout of one row and three
    // columns.
    m_bImgMPRChecked = NSUserDefaults::standardUserDefaults().integerForKey(kModeKey) != 0;
    setTilesLayoutWithRows_andColumns_andFirstSize(m_bImgMPRChecked ? 2 : 1, m_bImgMPRChecked ? 2 : 3, 1);
    m_bShowAllLocalizerLines = false;
    m_bDrawCrossReferenceLines = true;
    m_bMoveMPRZ = m_bMoveMPRY = m_bMoveMPRX = false;
    m_bImgCloseChecked = false;
}

// Maps a tile to its series. In the 2 by 2 layout the tiles are scout, source, XZ and YZ; in the
// single row the scout is left out and the others start at 0.
CDicomSeries* NSViewMPR::getDicomSeriesOfTile(uint32_t tile)
{
    DICOMDocument* doc = getDocument();
    DICOMSeries* wrapper = doc ? doc->getSeries() : nullptr;
    CDicomSeries* S = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!S) return nullptr;
    if (m_bImgMPRChecked)
    {
        if (tile == 0) return S->GetScoutSeries();
        // From here both layouts share one numbering: tile 2 of the 2 by 2 layout becomes 1, the
        // XZ series.
        --tile;
    }
    switch (tile)
    {
    case 0:
        return S;
    case 1:
        return S->GetXZSeries();
    case 2:
        return S->GetYZSeries();
    default:
        return nullptr;
    }
}

int NSViewMPR::getFrameOfTile(uint32_t tile)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    return series ? series->GetActiveFrame() : -1;
}

int NSViewMPR::planeOfTile(int tile) const
{
    // Planes are 0 for the source, 1 for XZ and 2 for YZ, whatever the layout. The scout lies
    // before the source tile and gives -1, as does a tile past the third plane.
    const int plane = tile - sourceTile();
    return tile < 0 || plane < 0 || plane > 2 ? -1 : plane;
}

void NSViewMPR::setShowAllLocalizerLines(bool on)
{
    m_bShowAllLocalizerLines = on;
    setNeedsDisplay(true);
}

void NSViewMPR::setDrawCrossReferenceLines(bool on)
{
    m_bDrawCrossReferenceLines = on;
    setNeedsDisplay(true);
}

void NSViewMPR::onSeriesChanged(bool)
{
    // Without a source series there is nothing to show, so no tile is active.
    if (!getDicomSeriesOfTile(uint32_t(sourceTile())))
    {
        m_nActiveTile = -1;
        setNeedsDisplay(true);
        return;
    }
    m_nActiveTile = sourceTile();
    for (long i = 0; i < getTilesCount(); ++i)
    {
        CDicomSeries* series = getDicomSeriesOfTile(uint32_t(i));
        CTile* tile = getTile(uint32_t(i));
        if (!series || !tile) continue;
        MCImage* image = series->GetImage();
        const bool sized = image && image->GetWidth() && image->GetHeight();
        // A tile whose image is missing or has no size gets 512 by 512, so that the fit does not
        // work with zero. The size is set before the fit is made.
        tile->SetImageSize(sized ? int(image->GetWidth()) : 512, sized ? int(image->GetHeight()) : 512);
        tile->Fit();
        setScaleFactorOfTile_Scale_Redraw(uint32_t(i), getFitFactorOfTile(int(i)), true);
    }
}

void NSViewMPR::synchronizeFieldOfView()
{
    matchFieldOfViewOfTile_placeholder(m_nActiveTile, imageStop);
}

void NSViewMPR::toggleMPRMode()
{
    // Flipped first, because the layout, the active tile and the saved setting all follow from the
    // new value.
    m_bImgMPRChecked = !m_bImgMPRChecked;
    setTilesLayoutWithRows_andColumns_andFirstSize(m_bImgMPRChecked ? 2 : 1, m_bImgMPRChecked ? 2 : 3, 1);
    // The source becomes the active tile: it is 1 behind the scout, 0 in the single row.
    m_nActiveTile = m_bImgMPRChecked ? 1 : 0;
    setNeedsDisplay(true);
    NSUserDefaults::standardUserDefaults().setInteger_forKey(m_bImgMPRChecked ? 1 : 0, kModeKey);
}

// ======== planes and the crossing ========

bool NSViewMPR::readPlanes(CMPRPlanes& planes)
{
    // The planes are read from the source at each use, so they follow a change of frame made
    // elsewhere.
    CDicomSeries* source = getDicomSeriesOfTile(uint32_t(sourceTile()));
    return source && planes.Read(*source);
}

NSPoint NSViewMPR::shownToScreen(int tile, double x, double y)
{
    // The reconstructions are cut from the shown images: no stored-pixel correction on the way.
    if (CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile)))
        CTileTransform(*pTile, PixelShape()).ImageToView(x, y);
    return NSPoint(x, y);
}

bool NSViewMPR::screenToShown(int tile, NSPoint& point)
{
    // Unrounded: a drag names the pixel the pointer is in (truncated), not the nearest one.
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    // On false the point is left as it was.
    if (!pTile) return false;
    double x = point.x(), y = point.y();
    CTileTransform(*pTile, PixelShape()).ViewToShownUnrounded(x, y);
    point = NSPoint(x, y);
    return true;
}

bool NSViewMPR::cursorInCenter(NSPoint point)
{
    const int tile = getTileOfPoint(point);
    const int plane = planeOfTile(tile);
    // Tested before the conversion below, while the point is still in view coordinates.
    if (plane < 0 || !cursorInsideImage_Point(uint32_t(tile), point)) return false;
    CMPRPlanes planes;
    int64_t cx = 0, cy = 0;
    if (!readPlanes(planes) || !planes.Crossing(CMPRPlanes::Plane(plane), cx, cy)) return false;
    if (!screenToShown(tile, point)) return false;
    // The distances are in shown pixels, so the area that can be grabbed grows on screen with the
    // zoom. They are truncated: with the crossing at 100, a pointer at 110.9 counts as 10 and
    // hits, and at 111 it misses.
    return std::abs(int64_t(cx - point.x())) < 11 && std::abs(int64_t(cy - point.y())) < 11;
}

void NSViewMPR::setFrame(CDicomSeries* series, int64_t frame)
{
    // A frame outside the series is ignored and the series stays where it is. The sign is tested
    // before the cast to unsigned.
    if (!series || frame < 0 || uint64_t(frame) >= series->GetFrameCount()) return;
    series->SetActiveFrame((unsigned long)frame);
}

void NSViewMPR::onMoveMPRAction_inPoint(int action, NSPoint point)
{
    const int tile = getTileOfPoint(point);
    const int plane = planeOfTile(tile);
    if (action == 0)
    {
        // A press away from the crossing starts nothing. A press that hits goes on below and
        // already moves the planes to the pointer.
        if (!cursorInCenter(point)) return;
        (plane == 0 ? m_bMoveMPRZ : plane == 1 ? m_bMoveMPRY : m_bMoveMPRX) = true;
    }
    // The plane is taken from the tile under the pointer, so a drag has effect only in the tile
    // where it began; over another tile its steps are ignored.
    const bool mine = (plane == 0 && m_bMoveMPRZ) || (plane == 1 && m_bMoveMPRY) || (plane == 2 && m_bMoveMPRX);
    if (!mine) return;
    // Cleared before the planes are moved, so the release still applies its own position.
    if (action == 2) (plane == 0 ? m_bMoveMPRZ : plane == 1 ? m_bMoveMPRY : m_bMoveMPRX) = false;

    CMPRPlanes planes;
    NSPoint at = point;
    if (!readPlanes(planes) || !screenToShown(tile, at)) return;
    // One point in a plane fixes a frame in each of the three series; setFrame() leaves out any
    // that is out of range.
    const CMPRPlanes::Move move = planes.MoveTo(CMPRPlanes::Plane(plane), at.x(), at.y());
    const int a = sourceTile();
    setFrame(getDicomSeriesOfTile(uint32_t(a + 1)), move.nCoronal);
    setFrame(getDicomSeriesOfTile(uint32_t(a + 2)), move.nSagittal);
    setFrame(getDicomSeriesOfTile(uint32_t(a)), move.nSource);
    setNeedsDisplay(true);
}

// ======== drawing ========

void NSViewMPR::onDrawPaneN1xN2()
{
    CDicomSeries* activeSeries = m_nActiveTile >= 0 ? getDicomSeriesOfTile(uint32_t(m_nActiveTile)) : nullptr;
    // The layout button shows the mode; its press state is not used here.
    const bool pressed = m_bImgTilesChecked;
    // The flag is lent to the header drawing and must be put back afterwards, or the mode would be
    // left behind as the button's press state.
    m_bImgTilesChecked = m_bImgMPRChecked;
    drawHeaderWithTitle(
        activeSeries
            ? LoadLocaleText(QStringLiteral("MPR Window - %1")).arg(getPatientNameOfSeries(activeSeries))
            : LoadLocaleText(QStringLiteral("Multiplanar Reconstruction Window")));
    m_bImgTilesChecked = pressed;

    const long count = getTilesCount();
    if (count > 1)
    {
        kHeaderBlue.set();
        // This pass outlines tiles without a series too; the next one skips them.
        for (long i = 0; i < count; ++i)
            if (const CTile* tile = getTile(uint32_t(i))) drawTileOutline(tile->m_rcTile);
    }
    for (long i = 0; i < count; ++i)
    {
        const uint32_t t = uint32_t(i);
        CTile* tile = getTile(t);
        CDicomSeries* series = getDicomSeriesOfTile(t);
        const int frame = series ? series->GetActiveFrame() : -1;
        if (!tile || !series || frame < 0 || (unsigned long)frame >= series->GetFrameCount()) continue;
        drawRulersOnTile(t);
        if (count > 1)
        {
            (int(i) == m_nActiveTile ? NSColor::magentaColor() : kHeaderBlue).set();
            drawTileOutline(tile->m_rcTile);
        }
        // Saved and restored per tile, so colours and clipping set while drawing one do not carry
        // over to the next. The picture comes first, then the lines, then the overlays on top.
        NSGraphicsContext::saveGraphicsState();
        drawPictureOfTile_andFrame(t, frame);
        if (m_bImgMPRChecked && i == 0) drawAllScoutLines();
        drawCrossReferenceLinesOnTile(t);
        drawOverlaysOnTile_andFrame(t, frame);
        NSGraphicsContext::restoreGraphicsState();
    }
}

void NSViewMPR::drawCrossReferenceLinesOnTile(uint32_t tile)
{
    const int plane = planeOfTile(int(tile));
    const int a = sourceTile();
    if (!m_bDrawCrossReferenceLines || plane < 0) return;
    // If one of the three planes has no image, no tile gets lines.
    for (int p = 0; p < 3; ++p)
        if (!HasCurrentImage(getDicomSeriesOfTile(uint32_t(a + p)))) return;
    CMPRPlanes planes;
    int64_t cx = 0, cy = 0;
    CTile* pTile = getTile(tile);
    if (!pTile || !readPlanes(planes) || !planes.Crossing(CMPRPlanes::Plane(plane), cx, cy)) return;

    struct PlaneLine
    {
        double x0, y0, x1, y1;
        // The references are to the colour constants of this file, which outlive the list.
        const NSColor& colour;
    };
    // Frame numbers serve as coordinates: the coronal frame is a row of the source image and the
    // sagittal frame a column.
    const double cor = double(planes.nCoronal), sag = double(planes.nSagittal);
    std::vector<PlaneLine> lines;
    // The source shows both reconstructions as lines, and each reconstruction shows the other. A
    // rotated reconstruction has its line along the other axis. Lines end at the last pixel: a
    // width of 512 runs from 0 to 511.
    if (plane == 0)
    {
        lines.push_back({0, cor, double(planes.nSourceWidth) - 1, cor, kCoronalGreen});
        lines.push_back({sag, 0, sag, double(planes.nSourceHeight) - 1, kSagittalTeal});
    }
    else if (plane == 1)
        lines.push_back(planes.bXZRotated
                            ? PlaneLine{0, sag, double(planes.nCoronalWidth) - 1, sag, kSagittalTeal}
                            : PlaneLine{sag, 0, sag, double(planes.nCoronalHeight) - 1, kSagittalTeal});
    else
        lines.push_back(planes.bYZRotated
                            ? PlaneLine{cor, 0, cor, double(planes.nSagittalHeight) - 1, kCoronalGreen}
                            : PlaneLine{0, cor, double(planes.nSagittalWidth) - 1, cor, kCoronalGreen});

    const CRect D = pTile->GetDestRect();
    const NSPoint C = shownToScreen(int(tile), double(cx), double(cy));
    NSBezierPath::setDefaultLineWidth(2);
    for (const PlaneLine& line : lines)
    {
        const NSPoint s = shownToScreen(int(tile), line.x0, line.y0);
        const NSPoint e = shownToScreen(int(tile), line.x1, line.y1);
        line.colour.set();
        // A square of 7 points centred on the crossing, reaching 3 to each side, in the line's
        // colour.
        if (plane != 0) NSRectFill(NSRect(C.x() - 3, C.y() - 3, 7, 7));
        // Judged from the screen points, so the gap follows the line as the tile shows it.
        const bool horizontal = std::fabs(e.x() - s.x()) > std::fabs(e.y() - s.y());
        const NSPoint gap(horizontal ? 10 : 0, horizontal ? 0 : 10);
        // The line is drawn in two pieces that stop 10 points before and after the crossing. Near
        // an edge the inner end is held in the picture: with the crossing at x 5 and the left edge
        // at 0, -5 becomes 0.
        NSBezierPath::strokeLineFromPoint_toPoint(s, ClampInto(NSPoint(C.x() - gap.x(), C.y() - gap.y()), D));
        NSBezierPath::strokeLineFromPoint_toPoint(ClampInto(NSPoint(C.x() + gap.x(), C.y() + gap.y()), D), e);
    }
}

void NSViewMPR::drawAllScoutLines()
{
    if (!m_bImgMPRChecked || !getTile(0)) return;
    CDicomSeries* scout = getDicomSeriesOfTile(0);
    CDicomSeries* source = getDicomSeriesOfTile(1);
    CDicomFile* scoutFile = scout ? scout->GetDicomFile() : nullptr;
    CDicomFrame* sourceFrame = source ? source->GetFrame() : nullptr;
    CDicomFile* sourceFile = sourceFrame ? sourceFrame->GetDicomFile() : nullptr;
    if (!scoutFile || !sourceFile) return;
    // A scout seen from the source's own direction shows no lines.
    CStringA scoutLabels[4], sourceLabels[4];
    const bool scoutOriented = scoutFile->GetImageOrientation(0, scoutLabels);
    // A negative frame number would turn into a huge unsigned one, so it is raised to 0.
    const bool sourceOriented = sourceFile->GetImageOrientation(
        (unsigned long)std::max(sourceFrame->GetFrameNumber(), 0), sourceLabels);
    if (scoutOriented && sourceOriented && std::equal(scoutLabels, scoutLabels + 4, sourceLabels)) return;
    CStringA p, o, s;
    // This is the last early return; it must stay ahead of the save below, so that each save has
    // its restore.
    if (!CPlaneGeometry::ReadPlaneTexts(*scoutFile, -1, p, o, s)) return;

    NSGraphicsContext::saveGraphicsState();
    NSRectClip(ToNSRect(getTile(0)->GetTileRect()));
    // False means that the two planes could not be set up. A plane that simply gives no line on
    // the tile still counts as success.
    const auto lineOf = [&](CDicomFile& file)
    {
        CPlaneGeometry geometry;
        if (!geometry.SetPlanes(*scoutFile, -1, file, -1)) return false;
        NSPoint a, b;
        if (planeLineOnTile_geometry(0, geometry, a, b)) NSBezierPath::strokeLineFromPoint_toPoint(a, b);
        return true;
    };
    bool complete = true;
    if (m_bShowAllLocalizerLines)
    {
        const NSColor green = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0.5, 0, 1);
        green.set();
        NSBezierPath::setDefaultLineWidth(0.5);
        const unsigned long n = source->GetVolumeFrameCount();
        // The first file that fails ends the loop, and the line of the current frame is then left
        // out as well. Frames without a file are skipped.
        for (unsigned long i = 0; i < n && complete && m_bShowAllLocalizerLines; ++i)
        {
            CDicomFile* file = source->GetDicomFileFromFrame(i);
            if (file) complete = lineOf(*file);
        }
    }
    if (complete)
    {
        // Drawn last and wider than the others, so the current frame's line stays visible over
        // them.
        NSColor::colorWithCalibratedRed_green_blue_alpha(0, 1, 1, 1).set();
        NSBezierPath::setDefaultLineWidth(1.5);
        lineOf(*sourceFile);
    }
    NSGraphicsContext::restoreGraphicsState();
}

// ======== input ========

void NSViewMPR::mouseDown(NSEvent& event)
{
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    // The header buttons are tested before the tiles and take the press for themselves.
    if (Holds(rectTiles, at))
    {
        toggleMPRMode();
        return;
    }
    if (Holds(rectClose, at))
    {
        m_bImgCloseChecked = true;
        setNeedsDisplay(true);
        return;
    }
    const int tile = getTileOfPoint(at);
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    if (!getDocument() || !HasCurrentImage(series))
    {
        NSViewFrames::mouseUp(event);
        return;
    }
    // Set before the shell is told that the tile has changed.
    m_nActiveTile = tile;
    if (ViewerDelegate* shell = ViewerDelegate::current())
    {
        shell->onMPRTileChanged();
        shell->onWindowChanged(series);
        shell->onToleranceChanged(series);
    }
    series->KeepSelectionInfo(MC_TOOL(NSTool::getTool()), CPoint(0, 0), false);
    // The crossing can be grabbed only while its lines are being drawn.
    if (m_bDrawCrossReferenceLines && cursorInCenter(at)) onMoveMPRAction_inPoint(0, at);
    // One press reaches the frames view's handling once, near the crossing or not.
    NSViewFrames::mouseDown(event);
}

void NSViewMPR::mouseDragged(NSEvent& event)
{
    if (m_bMoveMPRZ || m_bMoveMPRY || m_bMoveMPRX)
        onMoveMPRAction_inPoint(1, convertPoint_fromView(event.locationInWindow(), nullptr));
    NSViewFrames::mouseDragged(event);
}

void NSViewMPR::mouseUp(NSEvent& event)
{
    // onMoveMPRAction_inPoint() clears the flag only if the release falls in the tile where the
    // drag began. Clearing all three afterwards ends the drag for a release anywhere else.
    if (m_bMoveMPRZ || m_bMoveMPRY || m_bMoveMPRX)
        onMoveMPRAction_inPoint(2, convertPoint_fromView(event.locationInWindow(), nullptr));
    m_bMoveMPRZ = m_bMoveMPRY = m_bMoveMPRX = false;
    NSViewFrames::mouseUp(event);
}

void NSViewMPR::scrollWheel(NSEvent& event)
{
    // The wheel acts on the active tile, not on the one under the pointer.
    CDicomSeries* series = m_nActiveTile >= 0 ? getDicomSeriesOfTile(uint32_t(m_nActiveTile)) : nullptr;
    // Without this test a purely sideways scroll would count as a step to the next image.
    if (!series || event.deltaY() == 0) return;
    if (ViewerDelegate* shell = ViewerDelegate::current())
    {
        if (event.deltaY() > 0)
            shell->onSeriesPreviousImage(series);
        else
            shell->onSeriesNextImage(series);
    }
    setNeedsDisplay(true);
    NSViewFrames::mouseUp(event);
}
