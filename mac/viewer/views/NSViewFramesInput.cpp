// The frames view's mouse, wheel and key input: what a press, drag or release of each button does with
// the current tool and the Control and Shift keys, the wheel's function and the tool reset.
#include "NSViewFrames.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSMenu.h"
#include "NSMouseOption.h"
#include "NSObject.h"
#include "NSTool.h"
#include "NSTrackingArea.h"
#include "NSUserOptions.h"
#include "ViewerDelegate.h"

#include "NSTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Moves are asked for as well as enter and exit, because an element drawn click by click follows
// the pointer between clicks, when no button is down and no drag events come. They arrive only
// while the window is the key window.
constexpr NSTrackingAreaOptions kTrackingOptions =
    NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved | NSTrackingActiveInKeyWindow;

// Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3. Callers that want the nearest whole number
// of a value that isn't negative add 0.5 first.
int Trunc(double v)
{
    return int(std::trunc(v));
}

// Packs the two keys into 0 for neither, 1 for Control, 2 for Shift and 3 for both; other
// modifiers are ignored. The select methods read the same four values as new, subtract, add and
// intersect, so the coding must stay the same in both places.
uint8_t KeyStateOf(const NSEvent& event)
{
    const NSEventModifierFlags flags = event.modifierFlags();
    return uint8_t(((flags & NSEventModifierFlagControl) ? 1 : 0) | ((flags & NSEventModifierFlagShift) ? 2 : 0));
}

// All four edges count as inside, so a point exactly on the right or bottom border still hits.
bool Holds(const NSRect& r, const NSPoint& p)
{
    return r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom();
}

// The rectangle between two view points, truncated, left <= right and top <= bottom.
CRect Between(const NSPoint& a, const NSPoint& b)
{
    // The corners are sorted, so a drag up and to the left gives the same rectangle as one down
    // and to the right: (10.7, 40.2) and (3.9, 55.8) give left 3, top 40, right 10, bottom 55.
    return CRect(std::min(Trunc(a.x()), Trunc(b.x())), std::min(Trunc(a.y()), Trunc(b.y())),
                 std::max(Trunc(a.x()), Trunc(b.x())), std::max(Trunc(a.y()), Trunc(b.y())));
}

// The outline grows one point at a time, in the region's own malloc'ed array.
void AppendOutlinePoint(MCRegion& region, const CPoint& p)
{
    // A negative count is taken as an empty outline, so the new point goes to index 0.
    const int n = std::max(region.m_nPointsNum, 0);
    auto* grown = static_cast<CPoint*>(std::realloc(region.m_lpPoint, sizeof(CPoint) * size_t(n + 1)));
    // A failed realloc leaves the old block valid. Leaving before the region is touched drops just
    // this point and keeps the array and its count in step.
    if (!grown) return;
    grown[n] = p;
    region.m_lpPoint = grown;
    region.m_nPointsNum = n + 1;
}

// Gives nullptr for record -1, for a table that isn't loaded and for one too short, so callers
// need a single test for "this tool has no mouse options". The pointer aims into the shared table
// and is meant for the event at hand, not for keeping.
const NSMouseOption* OptionRecord(int record)
{
    if (record < 0 || !g_arMouseOptions || size_t(record) >= g_arMouseOptions->size()) return nullptr;
    return &(*g_arMouseOptions)[size_t(record)];
}

// The mouse-option record of a tool: 0 pan, 1 level/window, 2 the zoom tools, -1 none.
int OptionRecordOf(int tool)
{
    if (tool == 1) return 0;
    if (tool == 3) return 1;
    if (tool == 25 || tool == 26 || tool == 27) return 2;
    return -1;
}

// Every zoom by press or drag here passes through these limits. At 0.2 a step of -0.2 would give 0
// and is held at 0.05; at 7.9 a step of +0.2 would give 8.1 and is held at 8.0.
double ClampScale(double s)
{
    return std::clamp(s, 0.05, 8.0);
}
} // namespace

// ======== shared steps ========

bool NSViewFrames::eventTarget(const NSEvent& event, NSPoint& point, int& tile, CDicomSeries*& series)
{
    // Finds the view point, tile and series of an event and returns true only when there is an
    // image to work on. The three outputs are filled in on false too, and mouseDown relies on that
    // to open a series that has no pixels. The tile can be -1, and the series can be null when the
    // answer is false.
    point = convertPoint_fromView(event.locationInWindow(), nullptr);
    tile = getTileOfPoint(point);
    // In this view every index, -1 included, answers the active series; the subclasses answer per tile.
    series = getDicomSeriesOfTile(uint32_t(tile));
    return series && series->GetImage();
}

// Gives nullptr without a series or an active frame. The sign is tested before the cast, since -1
// as an unsigned long would ask for a huge frame index.
CDicomFrame* NSViewFrames::activeFrameOfTile(int tile)
{
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile));
    const int active = series ? series->GetActiveFrame() : -1;
    return active >= 0 ? series->GetFrame((unsigned long)active) : nullptr;
}

// Any earlier area is taken off first, so the polygon tool can call this on each press and still
// have one area. The area covers the bounds of this moment.
void NSViewFrames::installTrackingArea()
{
    removeTrackingArea();
    trackingArea = new NSTrackingArea(bounds(), kTrackingOptions);
    addTrackingArea(trackingArea);
}

// May be called with no area installed. The pointer is cleared so that a second call doesn't hand
// the base class an area that was already removed.
void NSViewFrames::removeTrackingArea()
{
    if (trackingArea) NSView::removeTrackingArea(trackingArea);
    trackingArea = nullptr;
}

void NSViewFrames::sendToDelegate(const char* action)
{
    // Menu commands travel by name, as the menu's own items send them.
    if (auto* target = dynamic_cast<NSActionTarget*>(NSApp->delegate()))
        target->performAction(QString::fromLatin1(action), nullptr);
}

// Starts a level/window drag. The centre and width are read after a VOI LUT has been switched off,
// so they are the values the drag starts from. The flag is set after the shell has been told, so a
// tool reset caused by that notice, such as the one in onToolChanged, can't end the drag just
// begun.
void NSViewFrames::pressLevelWindow(CDicomSeries* series, const NSPoint& point)
{
    if (series->HasVOILUT() && series->IsVOILUTEnabled())
    {
        series->EnableVOILUT(false);
        if (ViewerDelegate* shell = ViewerDelegate::current()) shell->onSeriesChanged(false);
    }
    bLevelWindow = true;
    ptStart = point;
    // Each drag event works from these start values and the press point, not from the event
    // before, so truncation doesn't add up on the way.
    nKeepWinCenter = series->GetCurrentCenter();
    nKeepWinWidth = series->GetCurrentWidth();
}

// Zooms one step at a click: 1.0 becomes 1.2, or 0.8 with Control. The image point under the
// pointer is taken before the scale changes, because the same view point shows another part of the
// image afterwards; the view is then centred on it. If the point can't be converted, nothing
// changes.
void NSViewFrames::pressZoomClick(int tile, bool control)
{
    // The pointer's point of the shown image: centring moves the visible part of the shown picture.
    NSPoint q;
    if (!getXYPosOfTile_ofPoint_ChangeAspect(tile, &q, false)) return;
    const double s = ClampScale(getScaleFactorOfTile(uint32_t(tile)) + (control ? -0.2 : 0.2));
    setScaleFactorOfTile_Scale_Redraw(uint32_t(tile), s, true);
    centerViewOfTile_onPoint(tile, q);
}

// The window starts as an empty rectangle at the press and has to start inside the image.
// dragCommon spreads it, and releaseCommon hands over to zoomWindow.
void NSViewFrames::pressZoomWindow(int tile, const NSPoint& point)
{
    if (!cursorInsideImage_Point(uint32_t(tile), point)) return;
    bZoomWindow = true;
    rectWindow = CRect(Trunc(point.x()), Trunc(point.y()), Trunc(point.x()), Trunc(point.y()));
    ptStart = point;
}

// ptFirst is the image point that stays centred through the whole drag, while ptStart is a view
// point that moves along with the pointer. If the press has no image point, no drag begins.
void NSViewFrames::pressDynamicZoom(int tile, const NSPoint& point)
{
    if (!getXYPosOfTile_ofPoint_ChangeAspect(tile, &ptFirst, false)) return;
    bZoomDynamic = true;
    ptStart = point;
}

// Horizontal travel changes the width and vertical travel the centre, both at the same rate. With
// a maximum width of 4096 and sensitivity 50 the rate is 4096 / (2 * 1024) = 2, so 10 points to
// the right widen the window by 20.
void NSViewFrames::levelWindowAt(CDicomSeries* series, const NSPoint& point, int& center, int& width)
{
    // The stored sensitivity is clamped to 1-100, so the rate never divides by zero.
    const double f = series->GetMaxWidth() / ((100.0 / GetMouseSensitivity()) * 1024.0);
    width = nKeepWinWidth + Trunc((point.x() - ptStart.x()) * f);
    center = nKeepWinCenter + Trunc((point.y() - ptStart.y()) * f);
    // Keeps the width at 1 or more however far the drag goes left: from 100 at rate 2, 80 points
    // left would give -60 and ends as 1.
    if (width < 2) width = 1;
}

// Carries on the drag modes that left, middle and right button share, one flag per mode. True
// means that a mode was on and has taken the event, even when nothing could be done with it, as
// with a scale of 0 or no tile; false means that no shared mode is on.
bool NSViewFrames::dragCommon(int tile, CDicomSeries* series, const NSPoint& p)
{
    if (bScroll)
    {
        const double s = getScaleFactorOfTile(uint32_t(tile));
        if (s == 0) return true;
        // View travel becomes image travel by dividing by the scale: at scale 2, 10 points of the
        // pointer scroll by 5. A scale of 0 was turned away above, as it would divide by zero.
        // ptStart then moves to the pointer, so each event scrolls by its own part.
        const int dx = Trunc((p.x() - ptStart.x()) / s), dy = Trunc((p.y() - ptStart.y()) / s);
        ptStart = p;
        scrollToPosition_posX_posY(uint32_t(tile), dx, -dy);
        return true;
    }
    if (bLevelWindow)
    {
        int center = 0, width = 0;
        levelWindowAt(series, p, center, width);
        // During the drag the series gets just a temporary window; releaseCommon passes the final
        // one to the shell.
        series->SetTemporaryWindow(center, width);
        setNeedsDisplay(true);
        return true;
    }
    if (bFrameBrowser)
    {
        const CTile* pTile = getTile(uint32_t(tile));
        const unsigned long count = series->GetFrameCount();
        if (!pTile || count == 0) return true;
        // All frames pass within two thirds of the tile's height. With 600 points and 40 frames a
        // step is 600 / 40 / 1.5 = 10 points, so 25 points down give 25 / 10 + 0.5 = 3 frames
        // forward.
        const double step = pTile->m_rcInner.Height() / double(count) / 1.5;
        if (step == 0) return true;
        const int n = Trunc((p.y() - ptStart.y()) / step + 0.5);
        // ptStart stays where it is until a whole step is reached, so a slow drag made of tiny
        // moves still adds up to a frame change.
        if (n == 0) return true;
        ptStart = p;
        // The sum is made in signed long, because an unsigned one would wrap round when the drag
        // goes back past the first frame. The count is at least 1 here, which keeps the upper
        // limit from falling below 0.
        const long frame = std::clamp<long>(long(series->GetActiveFrame()) + n, 0, long(count) - 1);
        if (ViewerDelegate* shell = ViewerDelegate::current()) shell->setActiveFrame_ofSeries(int(frame), series);
        return true;
    }
    if (bZoomWindow || bSelRectangle)
    {
        const CTile* pTile = getTile(uint32_t(tile));
        if (!pTile) return true;
        // The rectangle is cut to the tile's destination rectangle, so a pointer dragged past an
        // edge leaves the selection at that edge. ptEnd keeps the uncut pointer position.
        CRect r = Between(ptStart, p);
        const CRect d = pTile->GetDestRect();
        r.left = std::max(r.left, d.left);
        r.top = std::max(r.top, d.top);
        r.right = std::min(r.right, d.right);
        r.bottom = std::min(r.bottom, d.bottom);
        rectWindow = r;
        ptEnd = p;
        setNeedsDisplay(true);
        return true;
    }
    if (bZoomDynamic)
    {
        // Travel toward smaller y zooms in, 0.02 for each point, so 10 points add 0.2. The current
        // scale is read afresh and ptStart's y moves along, so each event adds just its own
        // travel.
        const double s = ClampScale(getScaleFactorOfTile(uint32_t(tile)) + (ptStart.y() - p.y()) * 0.02);
        setScaleFactorOfTile_Scale_Redraw(uint32_t(tile), s, false);
        // Every change of scale is followed by centring on the image point of the press, otherwise
        // the picture would drift away from it.
        centerPoint_ofTile(ptFirst, uint32_t(tile));
        ptStart.setY(p.y());
        return true;
    }
    return false;
}

// Ends whichever shared mode is on and returns true if there was one. A rectangle selection is
// dragged by dragCommon but isn't ended here: mouseUp does that, because it needs the tile to
// convert the rectangle.
bool NSViewFrames::releaseCommon(CDicomSeries* series, const NSPoint& p)
{
    if (bScroll || bFrameBrowser || bZoomDynamic)
    {
        bScroll = bFrameBrowser = bZoomDynamic = false;
        setNeedsDisplay(true);
        return true;
    }
    if (bLevelWindow)
    {
        bLevelWindow = false;
        if (!series->GetFrame()) return true;
        int center = 0, width = 0;
        // The window is worked out again from the release point, which can differ from the point
        // of the last drag event.
        levelWindowAt(series, p, center, width);
        if (ViewerDelegate* shell = ViewerDelegate::current()) shell->updateWindowCenter_andWidth(center, width);
        return true;
    }
    if (bZoomWindow)
    {
        bZoomWindow = false;
        zoomWindow();
        return true;
    }
    return false;
}

bool NSViewFrames::dragElementPart(int action, const NSPoint& p)
{
    if (bMoveArrowPoint) return onMoveArrowPointAction_inPoint(action, p) || true;
    if (bMoveDistancePoint) return onMoveDistancePointAction_inPoint(action, p) || true;
    if (bMoveAnglePoint) return onMoveAnglePointAction_inPoint(action, p) || true;
    if (bMoveCobbAnglePoint) return onMoveCobbAnglePointAction_inPoint(action, p) || true;
    if (bMoveCobbAngleText) return onMoveCobbAngleTextAction_inPoint(action, p) || true;
    if (bMovePolylinePoint) return onMovePolylinePointAction_inPoint(action, p) || true;
    if (bMovePolylineText) return onMovePolylineTextAction_inPoint(action, p) || true;
    return false;
}

// Tries to pick up a handle of a finished element that belongs to the tool. A true answer means
// the drag has already begun, so this isn't a mere test. Where two actions are joined, the text is
// tried only if no point was hit.
bool NSViewFrames::pressOnHandle(int tool, const NSPoint& p)
{
    switch (tool)
    {
    case 13:
        return onMoveDistancePointAction_inPoint(0, p);
    case 14:
    case 15:
        return onMoveAnglePointAction_inPoint(0, p);
    case 16:
        return onMoveCobbAnglePointAction_inPoint(0, p) || onMoveCobbAngleTextAction_inPoint(0, p);
    case 22:
        return onMoveArrowPointAction_inPoint(0, p);
    case 33:
        return onMovePolylinePointAction_inPoint(0, p) || onMovePolylineTextAction_inPoint(0, p);
    case 31:
    case 32:
        // Only a region's corner and edge handles: a press inside a region begins a new one there.
        if (!onMoveROIToolAction_inPoint(0, p)) return false;
        // The action may pick up a whole region as well as a handle, and bChangeROITool tells the
        // handle. Otherwise the pick-up is undone below, flag, active region and position
        // together, so the new region starts without traces of the old one.
        if (bChangeROITool) return true;
        bMoveROITool = false;
        pActiveRoi = nullptr;
        nRectPos = 0;
        return false;
    default:
        return false;
    }
}

// Lets an element be drawn by press, drag and release too: a release far enough from the press
// counts as the next click. Action 1 first brings the loose end to the release point, then action
// 0 sets it there. False leaves the release to mouseUp's ordinary action 2.
bool NSViewFrames::releaseStep(int tool, CDicomSeries* series, const NSPoint& p)
{
    // A release within a few points of its press is a click: the click-by-click way of drawing goes on.
    constexpr double kDragSlop = 4;
    // A press at (100, 100) released at (103, 102) is about 3.6 points away and stays a click;
    // released at (110, 100) it is 10 away and sets the next point.
    if (std::hypot(p.x() - ptPress.x(), p.y() - ptPress.y()) <= kDragSlop) return false;
    switch (tool)
    {
    case 13:
        // With no element under construction there is no next point to set, for example when the
        // press picked up a handle or erased something.
        if (!bMeasureDistance) return false;
        if (series->IsUSModality() && series->GetDicomFile() && series->GetDicomFile()->GetUSRegion())
        {
            onUSMeasurementAction_inPoint(1, p);
            onUSMeasurementAction_inPoint(0, p);
        }
        else
            onMeasureDistanceAction_inPoint(0, p);
        return true;
    case 14:
    case 15:
        if (!bMeasureAngle) return false;
        onMeasureAngleAction_inPoint(1, p);
        onMeasureAngleAction_inPoint(0, p);
        return true;
    case 16:
        if (!bMeasureCobbAngle) return false;
        onMeasureCobbAngleAction_inPoint(1, p);
        onMeasureCobbAngleAction_inPoint(0, p);
        return true;
    case 22:
        if (!bArrow) return false;
        onAnnotationArrowAction_inPoint(0, p);
        return true;
    case 33:
        if (!bPolyline) return false;
        onPolylineAction_inPoint(1, p);
        onPolylineAction_inPoint(0, p);
        return true;
    default:
        return false;
    }
}

// The move tool tries each element in turn; the first that picks the point up (or lets it go) ends it.
void NSViewFrames::moveChain(int action, const NSPoint& p)
{
    // What was picked up is dragged and let go by its own action, whatever the others would answer.
    if (action != 0 && dragElementPart(action, p)) return;
    // The order decides who wins where elements overlap, because the first true answer stops the
    // chain. The end points of arrows, distances and angles come before whole annotations, so a
    // press on an end moves that end and not the entire element.
    if (onMoveArrowPointAction_inPoint(action, p) || onMoveDistancePointAction_inPoint(action, p) ||
        onMoveAnglePointAction_inPoint(action, p) || onMoveCobbAnglePointAction_inPoint(action, p) ||
        onMoveCobbAngleTextAction_inPoint(action, p) || onMoveAnnotationAction_inPoint(action, p) ||
        onMoveROIToolAction_inPoint(action, p) || onMoveROITextAction_inPoint(action, p) ||
        onMovePolylinePointAction_inPoint(action, p))
        return;
    onMovePolylineTextAction_inPoint(action, p);
}

// ======== presses ========

void NSViewFrames::mouseDown(NSEvent& event)
{
    // A press passes through several stages, each of which can end it: header buttons, series
    // without pixels, double click, leaving the cine tool and changing the active tile. What is
    // left goes to the current tool, which mostly just sets a flag that mouseDragged and mouseUp
    // act on.
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    // The header's buttons come before everything else.
    if (Holds(rectTiles, at) || Holds(rectClose, at))
    {
        (Holds(rectTiles, at) ? m_bImgTilesChecked : m_bImgCloseChecked) = true;
        // The press merely marks the button. The command is sent by mouseUp if the pointer is
        // still on it, and mouseDragged drops the mark when the pointer leaves.
        setNeedsDisplay(true);
        return;
    }
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series))
    {
        // A document without pixels (a structured report, a PDF) opens on a double click, as View > File
        // Content opens it; its tile becomes the active one first.
        if (event.clickCount() == 2 && series && !series->GetImage() && series->GetDicomFile())
        {
            DICOMDocument* doc = getDocument();
            DICOMSeries* active = doc ? doc->getSeries() : nullptr;
            if (doc && (!active || active->getDICOMSeries() != series))
            {
                // The command sent below carries no series with it, so the series must have been
                // made active before.
                doc->setActiveSeriesFromID((unsigned long)series->GetSeriesID());
                if (ViewerDelegate* shell = ViewerDelegate::current()) shell->onSeriesChanged(false);
            }
            sendToDelegate("onMenuViewFileContent:");
        }
        return;
    }
    int tool = NSTool::getTool();

    if (event.clickCount() == 2)
    {
        if (tool == 20 && series->GetCropEnabled())
        {
            nRectPos = cursorInsideCrop_Point(uint32_t(tile), p);
            // Position 0 means a double click outside the crop: it is switched off and the press
            // goes on to the tool switch, where the crop tool gets it as an ordinary press.
            // Position 1, inside, applies the crop; other values are a handle and begin a change
            // of size.
            if (nRectPos == 0)
            {
                series->SetCropEnabled(false);
                setNeedsDisplay(true);
            }
            else if (nRectPos == 1)
            {
                series->SetCropEnabled(false);
                MCImage* image = series->GetImage();
                const CRect crop = series->GetCropRectangle();
                // A crop that covers the whole image would change nothing and isn't sent. Right
                // and bottom are inclusive, so for 512 x 512 pixels the full rectangle is (0, 0,
                // 511, 511).
                if (image && crop != CRect(0, 0, int(image->GetWidth()) - 1, int(image->GetHeight()) - 1))
                    if (ViewerDelegate* shell = ViewerDelegate::current()) shell->cropToRectangle_Rect(series, crop);
                setNeedsDisplay(true);
                return;
            }
            else
            {
                bChangeCrop = true;
                series->SetPreviousCropRectangle(series->GetCropRectangle());
                ptStart = p;
                setNeedsDisplay(true);
                return;
            }
        }
        else if (tool == 33 && nStep != 0 && bPolyline)
        {
            // A double click finishes the polyline under construction. The line goes to the active
            // frame before it is emptied, and the tracking area is taken away since no loose end
            // follows the pointer any more. Without an active frame the line stays under
            // construction.
            CDicomFrame* frame = series->GetActiveFrame() >= 0 ? series->GetFrame((unsigned long)series->GetActiveFrame())
                                                               : nullptr;
            if (!frame) return;
            frame->AddPolyline(&clPolyline);
            clPolyline.DeleteLine();
            bPolyline = false;
            nStep = 0;
            removeTrackingArea();
            setNeedsDisplay(true);
            return;
        }
    }

    if (tool == NSTool::kCine)
    {
        NSTool::restoreTool();
        // The tool is read again because this same press goes on with the restored one, unlike
        // keyDown, where the key that leaves the cine tool does nothing else.
        tool = NSTool::getTool();
    }
    // Stored in the view because the selection tools need it at the release as well; flagsChanged
    // keeps it current until then.
    nKeyState = KeyStateOf(event);
    // The first press on another tile only makes that tile active. It leaves without starting a
    // tool, so nothing is drawn or moved by accident when changing tiles. A press on no tile, -1,
    // goes on.
    if (tile != -1 && tile != getActiveTile())
    {
        if (ViewerDelegate* shell = ViewerDelegate::current()) shell->setActiveFrame(getFrameOfTile(uint32_t(tile)));
        return;
    }

    // releaseStep measures from here whether the release was a click or a drag. ptStart can't
    // serve for that, since some modes move it along.
    ptPress = p;
    // Both are exact matches, so with Control and Shift held together neither is true, and the
    // drawing tools take the press as one without modifiers.
    const bool C = nKeyState == 1, S = nKeyState == 2;
    // While an element is under construction nStep isn't 0. The press must then set its next
    // point, even on top of another element's handle and whatever modifier is held.
    const bool first = nStep == 0;
    // Without a modifier, a press on a handle of a finished element of the tool drags that handle;
    // anywhere else it begins a new element.
    const bool handle = !C && !S && first && pressOnHandle(tool, p);
    // When handle is true, pressOnHandle has already begun the drag, so the cases below have only
    // to keep from starting a new element.
    switch (tool)
    {
    case 1:
        bScroll = true;
        ptStart = p;
        break;
    case 2:
        bFrameBrowser = true;
        ptStart = p;
        break;
    case 3:
        pressLevelWindow(series, p);
        break;
    case 4:
        clRegion.ClearRegionPoints();
        bSelRectangle = true;
        rectWindow = CRect(Trunc(p.x()), Trunc(p.y()), Trunc(p.x()), Trunc(p.y()));
        ptStart = p;
        break;
    case 5:
        ptStart = p;
        bSelPolygon = true;
        // Each press adds a corner in view coordinates. The right button closes the polygon and
        // converts the corners, and the tracking area supplies the moves between the presses.
        AppendOutlinePoint(clRegion, CPoint(Trunc(p.x()), Trunc(p.y())));
        if (clRegion.m_nPointsNum == 1) ptEnd = NSPoint(-1, -1);
        installTrackingArea();
        setNeedsDisplay(true);
        break;
    case 6:
    case 7:
        ptStart = ptEnd = p;
        (tool == 6 ? bSelCircle : bSelEllipse) = true;
        rcSel = CRect(Trunc(p.x()), Trunc(p.y()), Trunc(p.x()), Trunc(p.y()));
        break;
    case 8:
        ptStart = p;
        bSelFreeHand = true;
        // The outline is gathered in view coordinates during the drag and converted to image
        // coordinates once, in mouseUp.
        AppendOutlinePoint(clRegion, CPoint(Trunc(p.x()), Trunc(p.y())));
        if (clRegion.m_nPointsNum == 1) ptEnd = NSPoint(-1, -1);
        break;
    case 9:
    case 10:
    {
        if (!cursorInsideImage_Point(uint32_t(tile), p)) break;
        NSPoint q = p;
        screenToImageOfTile_Point_ChangeAspect(tile, &q, false);
        // Rounded to the nearest pixel: 12.6 gives 13. Presses outside the image have already been
        // turned away, since these two tools work from the pixel under the pointer.
        const int x = Trunc(q.x() + 0.5), y = Trunc(q.y() + 0.5);
        // The last argument is true only for a press without modifiers, the case in which
        // selectAtPoint starts a new selection instead of changing the present one.
        series->KeepSelectionInfo(tool, CPoint(x, y), nKeyState == 0);
        selectAtPoint(series, tool, x, y);
        startTimer();
        setNeedsDisplay(true);
        break;
    }
    case 11:
        bLColorProbe = true;
        setNeedsDisplay(true);
        break;
    case 13:
        // The measuring and arrow tools share this pattern. With nothing under construction, Shift
        // erases and Control moves a point or, failing that, the whole annotation. Otherwise the
        // press drags a handle or sets the next point.
        if (S && first)
            onAnnotationEraseAction_inPoint(0, p);
        else if (C && first)
        {
            if (!onMoveDistancePointAction_inPoint(0, p)) onMoveAnnotationAction_inPoint(0, p);
        }
        else if (handle)
            break;
        else if (series->IsUSModality() && series->GetDicomFile() && series->GetDicomFile()->GetUSRegion())
            onUSMeasurementAction_inPoint(0, p);
        else
            onMeasureDistanceAction_inPoint(0, p);
        break;
    case 14:
    case 15:
        if (S && first)
            onAnnotationEraseAction_inPoint(0, p);
        else if (C && first)
        {
            if (!onMoveAnglePointAction_inPoint(0, p)) onMoveAnnotationAction_inPoint(0, p);
        }
        else if (!handle)
            onMeasureAngleAction_inPoint(0, p);
        break;
    case 16:
        if (S && first)
            onAnnotationEraseAction_inPoint(0, p);
        else if (C && first)
        {
            if (!onMoveCobbAnglePointAction_inPoint(0, p)) onMoveAnnotationAction_inPoint(0, p);
        }
        else if (!handle)
            onMeasureCobbAngleAction_inPoint(0, p);
        break;
    case 20:
        onCropAction_inPoint(0, p);
        break;
    case 21:
        if (C)
            onMoveAnnotationAction_inPoint(0, p);
        else if (S)
            onAnnotationEraseAction_inPoint(0, p);
        else
            onAnnotationTextAction_inPoint(0, p);
        break;
    case 22:
        if (S && first)
            onAnnotationEraseAction_inPoint(0, p);
        else if (C && first)
        {
            if (!onMoveArrowPointAction_inPoint(0, p)) onMoveAnnotationAction_inPoint(0, p);
        }
        else if (!handle)
            onAnnotationArrowAction_inPoint(0, p);
        break;
    case 23:
        moveChain(0, p);
        break;
    case 24:
        onAnnotationEraseAction_inPoint(0, p);
        break;
    case 25:
        // Tests the Control flag itself and not C, so Control with Shift zooms out as well.
        pressZoomClick(tile, (event.modifierFlags() & NSEventModifierFlagControl) != 0);
        break;
    case 26:
        pressZoomWindow(tile, p);
        break;
    case 27:
        pressDynamicZoom(tile, p);
        break;
    case 31:
    case 32:
        if (S)
            onEraseROIToolAction_inPoint(0, p);
        else if (C)
        {
            if (!onMoveROIToolAction_inPoint(0, p)) onMoveROITextAction_inPoint(0, p);
        }
        else if (handle)
            break;
        else if (tool == 31)
            onROIToolAction_inPoint(0, p);
        else
            onRectROIToolAction_inPoint(0, p);
        break;
    case 33:
        if (S && first)
            onAnnotationEraseAction_inPoint(0, p);
        else if (S)
            onPolylineAction_inPoint(0, p);
        else if (C && first)
        {
            if (!onMovePolylinePointAction_inPoint(0, p)) onMovePolylineTextAction_inPoint(0, p);
        }
        else if (!handle)
            onPolylineAction_inPoint(0, p);
        break;
    default:
        break;
    }
}

// Starts the function that the mouse options give to the middle or right button: the same drags
// that tools 1, 3, 25, 26, 27 and 2 start with the left button. The flags are the same too, so
// dragCommon and releaseCommon carry them on and end them whichever button began them.
void NSViewFrames::pressOption(int option, bool middle, const NSEvent& event, int tile, CDicomSeries* series,
                               const NSPoint& p)
{
    switch (option)
    {
    case 0:
        bScroll = true;
        ptStart = p;
        break;
    case 1:
        pressLevelWindow(series, p);
        break;
    case 2:
        pressZoomClick(tile, (event.modifierFlags() & NSEventModifierFlagControl) != 0);
        break;
    case 3:
        pressZoomWindow(tile, p);
        break;
    case 4:
        pressDynamicZoom(tile, p);
        break;
    case 5:
        // Only the middle button browses frames.
        if (!middle) break;
        bFrameBrowser = true;
        ptStart = p;
        break;
    default:
        break;
    }
}

void NSViewFrames::otherMouseDown(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    ptMenu = p;
    // Tools without an option record get no middle-button function.
    if (const NSMouseOption* option = OptionRecord(OptionRecordOf(NSTool::getTool())))
        pressOption(int(option->middleTool), true, event, tile, series, p);
}

void NSViewFrames::rightMouseDown(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    ptMenu = p;
    const int tool = NSTool::getTool();
    // The order matters: an enabled crop takes the right button first, then the tool's mouse
    // options, then a polygon or polyline under construction. Only a click that none of these
    // claims reaches the annotation under the pointer.
    if (tool == 20 && series->GetCropEnabled())
    {
        onCropRightAction_inPoint(0, p);
        return;
    }
    if (const NSMouseOption* option = OptionRecord(OptionRecordOf(tool)))
    {
        pressOption(int(option->rightTool), false, event, tile, series, p);
        return;
    }
    if (bSelPolygon)
    {
        bSelPolygon = false;
        // An area needs at least three corners; with fewer the outline is thrown away and the
        // selection stays as it was.
        if (clRegion.m_nPointsNum > 2)
        {
            // The region is rebuilt from a copy, because it is cleared and then gets its points
            // back one by one in image coordinates. Each point after the first is joined to the
            // one before: four corners give three joins, and the last to the first makes the
            // fourth.
            MCRegion* copy = clRegion.CopyRegion();
            clRegion.ClearRegionPoints();
            for (int k = 0; copy && k < copy->m_nPointsNum; ++k)
            {
                NSPoint q(copy->m_lpPoint[k].x, copy->m_lpPoint[k].y);
                screenToImageOfTile_Point_ChangeAspect(tile, &q, false);
                AppendOutlinePoint(clRegion, CPoint(Trunc(q.x()), Trunc(q.y())));
                if (k >= 1) clRegion.ConnectLastPoints();
            }
            clRegion.ConnectStartEndPoints();
            delete copy;
            selectOutline(series, &clRegion);
            // The outline still belongs to the view after selectOutline, so it is emptied here,
            // ready for the next one.
            clRegion.DeleteRegion();
            startTimer();
        }
        else
            clRegion.ClearRegionPoints();
        removeTrackingArea();
        setNeedsDisplay(true);
        return;
    }
    if (bPolyline)
    {
        onPolylineRightAction_inPoint(0, p);
        return;
    }
    onRClickAnnotationOnPoint_Event(p, event);
}

// ======== drags ========

void NSViewFrames::mouseDragged(NSEvent& event)
{
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    // Sliding off a header button cancels it for good: coming back with the button still down
    // doesn't mark it again.
    if (m_bImgTilesChecked && !Holds(rectTiles, at))
    {
        m_bImgTilesChecked = false;
        setNeedsDisplay(true);
    }
    if (m_bImgCloseChecked && !Holds(rectClose, at))
    {
        m_bImgCloseChecked = false;
        setNeedsDisplay(true);
    }
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    if (bScroll || bLevelWindow || bFrameBrowser || bZoomWindow || bZoomDynamic || bSelRectangle)
    {
        dragCommon(tile, series, p);
        return;
    }
    if (bSelCircle)
    {
        ptEnd = p;
        // The press is the centre and the distance to the pointer the radius, rounded: 3 across
        // and 4 down give 5. The rectangle is the square around that circle, in view coordinates.
        const int r = Trunc(std::hypot(p.x() - ptStart.x(), p.y() - ptStart.y()) + 0.5);
        rcSel = CRect(Trunc(ptStart.x() - r), Trunc(ptStart.y() - r), Trunc(ptStart.x() + r), Trunc(ptStart.y() + r));
        setNeedsDisplay(true);
        return;
    }
    if (bSelEllipse)
    {
        rcSel = Between(ptStart, p);
        setNeedsDisplay(true);
        return;
    }
    if (bSelFreeHand)
    {
        AppendOutlinePoint(clRegion, CPoint(Trunc(p.x()), Trunc(p.y())));
        clRegion.ConnectLastPoints();
        setNeedsDisplay(true);
        return;
    }
    if (bLColorProbe)
    {
        setNeedsDisplay(true);
        return;
    }

    // A picked-up part comes before the tool's own branches, so its drag can't turn into the
    // drawing of a new element. In the chain below each flag is paired with its tool, so a flag
    // alone doesn't start another tool's action.
    if (dragElementPart(1, p)) return;
    const int tool = NSTool::getTool();
    const bool roiTool = tool == 31 || tool == 32;
    if (bMoveAnnotation)
        onMoveAnnotationAction_inPoint(1, p);
    else if (bEraser && tool == 24)
        onAnnotationEraseAction_inPoint(1, p);
    else if (bROITool && tool == 31)
        onROIToolAction_inPoint(1, p);
    else if (bRectROITool && tool == 32)
        onRectROIToolAction_inPoint(1, p);
    else if (bChangeROITool && roiTool)
        onMoveROIToolAction_inPoint(1, p);
    else if (!bChangeROITool && bMoveROITool && roiTool)
        onMoveROIToolAction_inPoint(1, p);
    else if (!bChangeROITool && bMoveROIText && roiTool)
        onMoveROITextAction_inPoint(1, p);
    else if (series->GetCropEnabled() || bCreateCrop || bChangeCrop)
    {
        // With other tools the drag is passed to mouseMoved, as at the end of the chain. Move
        // events don't come while a button is down, and without this an element drawn by press,
        // drag and release wouldn't follow the pointer.
        if (tool == 23)
            moveChain(1, p);
        else if (tool == 20)
            onCropAction_inPoint(1, p);
        else
            mouseMoved(event);
    }
    else if (bMoveCrop && tool == 20)
        onCropAction_inPoint(1, p);
    else if (tool == 23)
        moveChain(1, p);
    else
        mouseMoved(event);
}

void NSViewFrames::otherMouseDragged(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    dragCommon(tile, series, p);
}

void NSViewFrames::rightMouseDragged(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    // The right button can move the crop; apart from that it has just the shared drag modes.
    if (bMoveCrop && NSTool::getTool() == 20)
    {
        onCropRightAction_inPoint(1, p);
        return;
    }
    dragCommon(tile, series, p);
}

void NSViewFrames::mouseMoved(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    // Set before the target is looked up, so it follows the pointer even where there is no image.
    ptGlobal = convertPoint_fromView(event.locationInWindow(), nullptr);
    if (!eventTarget(event, p, tile, series)) return;
    const int tool = NSTool::getTool();
    if (bSelPolygon && clRegion.m_nPointsNum > 0)
        setNeedsDisplay(true);
    else if (bArrow && tool == 22)
        onAnnotationArrowAction_inPoint(1, p);
    else if (bMeasureDistance && tool == 13)
    {
        // The same test chooses between the two kinds of distance measurement in mouseDown,
        // mouseUp and releaseStep. All four must agree, or a measurement begun one way would be
        // continued the other way.
        if (series->IsUSModality() && series->GetDicomFile() && series->GetDicomFile()->GetUSRegion())
            onUSMeasurementAction_inPoint(1, p);
        else
            onMeasureDistanceAction_inPoint(1, p);
    }
    else if (bMeasureAngle && (tool == 14 || tool == 15))
        onMeasureAngleAction_inPoint(1, p);
    else if (bMeasureCobbAngle && tool == 16)
        onMeasureCobbAngleAction_inPoint(1, p);
    else if (bPolyline && tool == 33)
        onPolylineAction_inPoint(1, p);
    else if (tool == 23 || tool == 24)
        setNeedsDisplay(true);
}

// ======== releases ========

void NSViewFrames::mouseUp(NSEvent& event)
{
    const NSPoint at = convertPoint_fromView(event.locationInWindow(), nullptr);
    if (m_bImgTilesChecked || m_bImgCloseChecked)
    {
        // The command goes out only if the release is on the button that was pressed. Marks and
        // redraw are dealt with before it is sent, and nothing of the view is used afterwards,
        // since the command may close the document.
        const bool tiles = m_bImgTilesChecked && Holds(rectTiles, at);
        const bool close = m_bImgCloseChecked && Holds(rectClose, at);
        if (tiles || close)
        {
            m_bImgTilesChecked = m_bImgCloseChecked = false;
            setNeedsDisplay(true);
            sendToDelegate(tiles ? "onMenuOptionsTilesLayout:" : "onMenuFileClose:");
            return;
        }
    }
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    if (releaseCommon(series, p)) return;
    if (bSelRectangle)
    {
        bSelRectangle = false;
        removeTrackingArea();
        nStartPos = 0;
        // The drag kept the rectangle in view coordinates, while the document's regions are in
        // image coordinates, so it is converted just before it is handed over.
        screenToImageOfTile_Rect_ChangeAspect(tile, &rectWindow, false);
        selectRect(series, rectWindow);
        startTimer();
        setNeedsDisplay(true);
        return;
    }
    if (bSelCircle)
    {
        bSelCircle = false;
        const double dx = p.x() - ptStart.x(), dy = p.y() - ptStart.y();
        const double s = getScaleFactorOfTile(uint32_t(tile));
        NSPoint c = ptStart;
        screenToImageNoTransformOfTile_Point_ChangeAspect(tile, &c, false);
        // The radius is rounded in view points as during the drag, then divided by the scale and
        // rounded again. 30 across and 40 down give 50, which at scale 2 is 25 pixels. A scale of
        // 0 gives radius 0 instead of a division by zero.
        const int radius = s == 0 ? 0 : Trunc(Trunc(std::sqrt(dx * dx + dy * dy) + 0.5) / s + 0.5);
        const int x = Trunc(c.x()), y = Trunc(c.y());
        selectCircle(series, x, y, radius);
        startTimer();
        setNeedsDisplay(true);
        return;
    }
    if (bSelEllipse)
    {
        bSelEllipse = false;
        // Integer halves of the dragged rectangle: from 10 to 61 the half width is 25 and the
        // centre 35. At scale 0.5 those 25 points become 50 pixels.
        const int hx = (rcSel.right - rcSel.left) / 2, hy = (rcSel.bottom - rcSel.top) / 2;
        ptStart = NSPoint(rcSel.left + hx, rcSel.top + hy);
        screenToImageOfTile_Point_ChangeAspect(tile, &ptStart, false);
        const double s = getScaleFactorOfTile(uint32_t(tile));
        const int rx = s == 0 ? 0 : Trunc(hx / s + 0.5), ry = s == 0 ? 0 : Trunc(hy / s + 0.5);
        const int x = Trunc(ptStart.x()), y = Trunc(ptStart.y());
        selectEllipse(series, x, y, rx, ry);
        startTimer();
        setNeedsDisplay(true);
        return;
    }
    if (bSelFreeHand)
    {
        bSelFreeHand = false;
        for (int k = 0; clRegion.m_lpPoint && k < clRegion.m_nPointsNum; ++k)
        {
            NSPoint q(clRegion.m_lpPoint[k].x, clRegion.m_lpPoint[k].y);
            screenToImageOfTile_Point_ChangeAspect(tile, &q, false);
            // The points are converted in place, and the outline is joined up after that, so the
            // joins are made between image points.
            clRegion.m_lpPoint[k] = CPoint(Trunc(q.x()), Trunc(q.y()));
        }
        clRegion.ConnectRegionPoints();
        selectOutline(series, &clRegion);
        clRegion.DeleteRegion();
        startTimer();
        setNeedsDisplay(true);
        return;
    }
    if (bLColorProbe)
    {
        bLColorProbe = false;
        setNeedsDisplay(true);
        return;
    }

    if (dragElementPart(2, p)) return;
    const int tool = NSTool::getTool();
    const bool roiTool = tool == 31 || tool == 32;
    // An annotation being moved must be let go by its own action 2 below. The release of such a
    // move is often far from the press, and releaseStep could otherwise take it for the next point
    // of an element.
    if (!bMoveAnnotation && releaseStep(tool, series, p)) return;
    if (bMoveAnnotation)
        onMoveAnnotationAction_inPoint(2, p);
    else if (bArrow && tool == 22)
        onAnnotationArrowAction_inPoint(2, p);
    else if (bMeasureDistance && tool == 13)
    {
        if (series->IsUSModality() && series->GetDicomFile() && series->GetDicomFile()->GetUSRegion())
            onUSMeasurementAction_inPoint(2, p);
        else
            onMeasureDistanceAction_inPoint(2, p);
    }
    else if (bMeasureAngle && (tool == 14 || tool == 15))
        onMeasureAngleAction_inPoint(2, p);
    else if (bMeasureCobbAngle && tool == 16)
        onMeasureCobbAngleAction_inPoint(2, p);
    else if (bEraser && tool == 24)
        onAnnotationEraseAction_inPoint(2, p);
    else if (bROITool && tool == 31)
        onROIToolAction_inPoint(2, p);
    else if (bRectROITool && tool == 32)
        onRectROIToolAction_inPoint(2, p);
    else if (bChangeROITool && roiTool)
        onMoveROIToolAction_inPoint(2, p);
    else if (!bChangeROITool && bMoveROITool && roiTool)
        onMoveROIToolAction_inPoint(2, p);
    else if (!bChangeROITool && bMoveROIText && roiTool)
        onMoveROITextAction_inPoint(2, p);
    else if (bPolyline && tool == 33)
        onPolylineAction_inPoint(2, p);
    else if (series->GetCropEnabled() || bCreateCrop)
    {
        if (tool == 23)
            moveChain(2, p);
        else if (tool == 20)
            onCropAction_inPoint(2, p);
    }
    else if (bChangeCrop && tool == 20)
        onCropAction_inPoint(2, p);
    else if (tool == 23)
        moveChain(2, p);
}

void NSViewFrames::otherMouseUp(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    // The middle button begins nothing but shared modes, so this is all its release has to end.
    releaseCommon(series, p);
}

void NSViewFrames::rightMouseUp(NSEvent& event)
{
    NSPoint p;
    int tile = -1;
    CDicomSeries* series = nullptr;
    if (!eventTarget(event, p, tile, series)) return;
    if (bMoveCrop && NSTool::getTool() == 20)
    {
        onCropRightAction_inPoint(2, p);
        return;
    }
    releaseCommon(series, p);
}

// ======== wheel and keys ========

void NSViewFrames::scrollWheel(NSEvent& event)
{
    // The current tool's own wheel setting comes first, and the general one serves the tools
    // without a record. 0 scrolls the picture, 1 zooms, 2 changes frames, and other values leave
    // the wheel without effect.
    const NSMouseOption* option = OptionRecord(OptionRecordOf(NSTool::getTool()));
    const NSInteger function = option ? option->middleScroll : g_nMiddleScrollType;
    if (function == 0)
    {
        const NSPoint p = convertPoint_fromView(event.locationInWindow(), nullptr);
        const int tile = getTileOfPoint(p);
        if (tile < 0) return;
        const double s = getScaleFactorOfTile(uint32_t(tile));
        scrollToPosition_posX_posY(uint32_t(tile), Trunc(event.deltaX()), Trunc(-event.deltaY() * s));
    }
    else if (function == 1)
        sendToDelegate(event.deltaY() < 0 ? "onMenuImageZoomIn:" : "onMenuImageZoomOut:");
    else if (function == 2)
        sendToDelegate(event.deltaY() < 0 ? "onMenuImageViewNextImage:" : "onMenuImageViewPreviousImage:");
}

// Control or Shift pressed or let go during a selection drag counts from that moment, so the keys
// held at the release decide whether the shape replaces, subtracts, adds or intersects.
void NSViewFrames::flagsChanged(NSEvent& event)
{
    nKeyState = KeyStateOf(event);
    setNeedsDisplay(true);
}

void NSViewFrames::keyDown(NSEvent& event)
{
    if (NSTool::getTool() == NSTool::kCine)
    {
        NSTool::restoreTool();
        return;
    }
    // The arrow keys step through the frames as in the Windows viewer: left and right by one, up to the
    // first and down to the last. Page Up, Page Down, Home and End are the Image menu's own keys.
    const QString keys = event.characters();
    // An arrow key arrives as a single function-key character. An empty string must be turned away
    // before the first character is read.
    if (keys.size() != 1) return;
    switch (keys.at(0).unicode())
    {
    case NSLeftArrowFunctionKey:
        sendToDelegate("onMenuImageViewPreviousImage:");
        break;
    case NSRightArrowFunctionKey:
        sendToDelegate("onMenuImageViewNextImage:");
        break;
    case NSUpArrowFunctionKey:
        sendToDelegate("onMenuImageViewFirstImage:");
        break;
    case NSDownArrowFunctionKey:
        sendToDelegate("onMenuImageViewLastImage:");
        break;
    default:
        break;
    }
}

// ======== tool state ========

void NSViewFrames::onToolChanged()
{
    // Everything belonging to the tool before is dropped first, the tracking area included; the
    // area is put back afterwards for the two tools that need it. Installing it before the removal
    // would lose it.
    resetToolFlags();
    cancelCrop();
    removeTrackingArea();
    setNeedsDisplay(true);
    const int tool = NSTool::getTool();
    // The move and erase tools highlight what lies under the pointer, so they need its moves.
    if (tool == 23 || tool == 24) installTrackingArea();
}

void NSViewFrames::onSeriesChanged(bool refit)
{
    // A series shown anew starts at its first frame.
    if (refit) setFirstVisibleFrame(0);
    const int active = getActiveTile();
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(active));
    // Without a series there are still tiles to lay out, but no frames to count, nothing to fit
    // and no tool state to reset.
    if (!series)
    {
        calculateTileSizesAndScales(true);
        return;
    }
    if (refit)
        calculateTileSizesAndScales(true);
    else
        calculateTileSizes(true);
    clViewMode.SetFrameCount(uint32_t(series->GetFrameCount()));
    // Resets the tool before the picture is fitted, so a drag or crop begun on the earlier series
    // can't go on in the new one.
    onToolChanged();
    fitOnScreen();
    startTimer();
}

// Only the series of the active tile is touched, and its crop is switched off without changing the
// rectangle. The position is cleared too, so no handle of the old crop stays marked as held.
void NSViewFrames::cancelCrop()
{
    if (CDicomSeries* series = getDicomSeriesOfTile(uint32_t(getActiveTile()))) series->SetCropEnabled(false);
    nRectPos = 0;
}

// ======== selection shapes to the document ========

void NSViewFrames::selectRect(CDicomSeries* series, CRect& rect)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    if (nKeyState == 0) doc->newRegion_Rect(series, rect);
    else if (nKeyState == 1) doc->subRegion_Rect(series, rect);
    else if (nKeyState == 2) doc->addRegion_Rect(series, rect);
    else doc->intersectRegion_Rect(series, rect);
}

// Centre and radius are in image pixels. A click without a drag arrives with radius 0.
void NSViewFrames::selectCircle(CDicomSeries* series, int x, int y, int radius)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    if (nKeyState == 0) doc->newRegion_CenterX_CenterY_Radius(series, x, y, radius);
    else if (nKeyState == 1) doc->subRegion_CenterX_CenterY_Radius(series, x, y, radius);
    else if (nKeyState == 2) doc->addRegion_CenterX_CenterY_Radius(series, x, y, radius);
    else doc->intersectRegion_CenterX_CenterY_Radius(series, x, y, radius);
}

// rx and ry are half the width and half the height, in image pixels, not the full size of the
// dragged rectangle.
void NSViewFrames::selectEllipse(CDicomSeries* series, int x, int y, int rx, int ry)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    if (nKeyState == 0) doc->newRegion_CenterX_CenterY_RadiusX_RadiusY(series, x, y, rx, ry);
    else if (nKeyState == 1) doc->subRegion_CenterX_CenterY_RadiusX_RadiusY(series, x, y, rx, ry);
    else if (nKeyState == 2) doc->addRegion_CenterX_CenterY_RadiusX_RadiusY(series, x, y, rx, ry);
    else doc->intersectRegion_CenterX_CenterY_RadiusX_RadiusY(series, x, y, rx, ry);
}

// The outline must be joined up and in image coordinates before the call. Both callers empty it
// right after the return.
void NSViewFrames::selectOutline(CDicomSeries* series, MCRegion* outline)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    if (nKeyState == 0) doc->newRegion_Region(series, outline);
    else if (nKeyState == 1) doc->subRegion_Region(series, outline);
    else if (nKeyState == 2) doc->addRegion_Region(series, outline);
    else doc->intersectRegion_Region(series, outline);
}

// Tool 9 goes to the magic wand and any other to the colour picker; mouseDown calls this for 9 and
// 10 only. The point is a rounded image position, and it is the press that selects, not the
// release.
void NSViewFrames::selectAtPoint(CDicomSeries* series, int tool, int x, int y)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    if (tool == 9)
    {
        if (nKeyState == 0) doc->newMagicWand_XPos_YPos(series, x, y);
        else if (nKeyState == 1) doc->subMagicWand_XPos_YPos(series, x, y);
        else if (nKeyState == 2) doc->addMagicWand_XPos_YPos(series, x, y);
        else doc->intersectMagicWand_XPos_YPos(series, x, y);
        return;
    }
    if (nKeyState == 0) doc->newColorPicker_XPos_YPos(series, x, y);
    else if (nKeyState == 1) doc->subColorPicker_XPos_YPos(series, x, y);
    else if (nKeyState == 2) doc->addColorPicker_XPos_YPos(series, x, y);
    else doc->intersectColorPicker_XPos_YPos(series, x, y);
}
