// The frames view's mouse: presses, moves, releases and the wheel turned into steps of the current tool,
// the right and middle buttons and the wheel as the mouse options map them, cursors and the band timer.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CMouseOptions.h"
#include "CWinApp.h"
#include "CommandIds.h"
#include "MouseTools.h"
#include "WinInput.h"

#include <algorithm>

namespace
{
// GetKeyState sets the top bit of its result while a key is down, which makes the short negative;
// the low toggle bit does not affect this test.
bool IsHeld(int nVirtKey)
{
    return GetKeyState(nVirtKey) < 0;
}

// The left-button tools whose sets the mouse options map the other buttons for.
bool HasButtonSet(int nTool)
{
    return CMouseOptions::ToolSet(nTool) >= 0;
}

// The title-band buttons count their right and bottom edges in.
bool InButton(const CRect& rc, CPoint pt)
{
    return rc.left <= pt.x && pt.x <= rc.right && rc.top <= pt.y && pt.y <= rc.bottom;
}

void ShowCursor(int nCursor)
{
    SetCursor(nCursor);
}

void ShowArrow()
{
    SetCursor(LoadStandardCursor(IDC_ARROW));
}

// The command is queued rather than sent, so the mouse handler that asks for it finishes first:
// OnLButtonUp still clears its flags and ends the tool step before the main window acts. Without a
// main window nothing is posted.
void PostToMainWindow(UINT nID)
{
    if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_COMMAND, nID, 0);
}
} // namespace

// ---- left button ----

void CDicomImageView::OnLButtonDown(UINT nFlags, CPoint pt)
{
    // The two title-band buttons are tested before the tiles. A press on one takes no capture and
    // starts no tool; it sets a flag, and OnLButtonUp posts the command if the release lands on
    // the same button.
    if (InButton(m_rcTiles, pt))
    {
        m_bImgTilesChecked = true;
        UpdateTileImageSizes(false);
        return;
    }
    if (InButton(m_rcClose, pt))
    {
        m_bImgCloseChecked = true;
        UpdateTileImageSizes(false);
        return;
    }
    const int t = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(t);
    if (m_pDoc && pSeries && TileHasImage(t))
    {
        if (t != -1 && t != GetActiveTile())
        {
            // The press works on the tile it lands on: its frame becomes the active one first.
            m_pDoc->SetActiveFrame(GetTileFrame(t));
            UpdateTileImageSizes(false);
        }
        // Capture keeps the moves and the release coming to this view when the pointer leaves it
        // during a drag; OnLButtonUp gives it back.
        SetCapture(this);
        m_bLButtonDown = true;
        OnToolButtonDown(g_nMouseTool, nFlags, pt);
        // The cursor is set after the tool step, because SetToolCursor looks first at the mode
        // flags that the step has just raised.
        SetToolCursor(pSeries);
    }
    Default();
}

// The release runs the tool's end step whatever the press did, even after a press on a title-band
// button. OnToolButtonUp goes mainly by the mode flags, so with no drag under way most of its
// branches are passed over.
void CDicomImageView::OnLButtonUp(UINT nFlags, CPoint pt)
{
    if (GetCapture() == this) ReleaseCapture();
    m_bLButtonDown = false;
    if (m_bImgTilesChecked && InButton(m_rcTiles, pt))
        PostToMainWindow(ID_TILES_LAYOUT);
    else if (m_bImgCloseChecked && InButton(m_rcClose, pt))
    {
        // Series still loading from a directory keep the view open; the user may press again later.
        if (!m_pDoc || !m_pDoc->m_fnReleaseSeriesLoads || m_pDoc->m_fnReleaseSeriesLoads())
            PostToMainWindow(ID_CLOSE_ALL);
    }
    // Both flags are dropped wherever the release falls, so a press dragged off its button is
    // forgotten and cannot fire at a later release.
    m_bImgTilesChecked = false;
    m_bImgCloseChecked = false;
    UpdateTileImageSizes(false);
    OnToolButtonUp(g_nMouseTool, nFlags, pt);
    SetToolCursor(GetTileSeries(GetTileAtPoint(pt)));
    Default();
}

void CDicomImageView::OnLButtonDblClk(UINT, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(GetTileAtPoint(pt));
    if (!pSeries) return;
    // Reports and encapsulated documents have no image to work on: a double click opens their contents.
    if (ChoosePlaceholder(*pSeries) == Placeholder::StructuredReport)
    {
        SendMessage(WM_COMMAND, ID_FILE_CONTENTS, 0);
        return;
    }
    // A double click ends an open polyline and keeps its last line, while the right button ends it
    // without that line. If EndPolyline finds no frame it changes nothing, and the handler returns
    // with the polyline still open.
    if (g_nMouseTool == TOOL_POLYLINE && m_bPolyline && m_nClicks >= 1)
    {
        if (!EndPolyline(false)) return;
    }
    Default();
}

// ---- right and middle buttons ----

void CDicomImageView::OnRButtonDown(UINT nFlags, CPoint pt)
{
    const int t = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(t);
    // Without a document, a series and an image under the pointer, the press gets default handling
    // alone: no capture is taken and m_bRButtonDown stays as it was.
    if (!m_pDoc || !pSeries || !TileHasImage(t))
    {
        Default();
        return;
    }
    if (t != -1 && t != GetActiveTile())
    {
        m_pDoc->SetActiveFrame(GetTileFrame(t));
        UpdateTileImageSizes(false);
    }
    SetCapture(this);
    m_bRButtonDown = true;
    // A tool mapped to the right button takes the press whole and returns before the switch. The
    // annotation menu and the end of a polyline are reached when the current tool has no button
    // set or its mapping is negative.
    if (HasButtonSet(g_nMouseTool))
    {
        const int nTool = GetMouseOptions().RightButtonTool(g_nMouseTool);
        if (nTool >= 0)
        {
            OnToolButtonDown(nTool, nFlags, pt);
            SetToolCursor(pSeries);
            return;
        }
    }
    switch (g_nMouseTool)
    {
    case TOOL_DISTANCE:
    case TOOL_ANGLE_VERTEX_FIRST:
    case TOOL_ANGLE_VERTEX_SECOND:
    case TOOL_TEXT:
    case TOOL_ARROW:
    case TOOL_MOVE:
    case TOOL_ERASE:
        ShowAnnotationMenu(pt);
        break;
    case TOOL_POLYLINE:
        // The argument true removes the last line before the polyline is stored. If no line is
        // left after that, EndPolyline adds nothing to the frame but still resets the tool.
        if (m_bPolyline && m_nClicks >= 1) EndPolyline(true);
        break;
    default:
        break;
    }
    Default();
}

// The end step depends on the mapping, not on m_bRButtonDown, which here guards only the capture.
// Default() is not called, so the Windows default handling that turns a right release into
// WM_CONTEXTMENU does not run from this handler.
void CDicomImageView::OnRButtonUp(UINT nFlags, CPoint pt)
{
    if (m_bRButtonDown)
    {
        if (GetCapture() == this) ReleaseCapture();
        m_bRButtonDown = false;
    }
    // The value -1 means that no tool gets the release. The ROI tool without a button set is the
    // exception: the right press has no case for it, yet the right release still goes through
    // OnToolButtonUp and can end an ROI being drawn.
    int nTool = -1;
    if (HasButtonSet(g_nMouseTool))
        nTool = GetMouseOptions().RightButtonTool(g_nMouseTool);
    else if (g_nMouseTool == TOOL_ROI)
        nTool = TOOL_ROI;
    if (nTool >= 0)
    {
        OnToolButtonUp(nTool, nFlags, pt);
        SetToolCursor(GetTileSeries(GetTileAtPoint(pt)));
    }
}

void CDicomImageView::OnMButtonDown(UINT nFlags, CPoint pt)
{
    const int t = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(t);
    if (pSeries && TileHasImage(t))
    {
        // A middle press on a tile other than the active one makes that tile's frame active and
        // stops there: no capture, no flag and no tool step. The mapped tool starts from a press
        // on the active tile.
        if (t != -1 && t != GetActiveTile())
            pSeries->SetActiveFrame(static_cast<unsigned long>(GetTileFrame(t)));
        else
        {
            SetCapture(this);
            m_bMButtonDown = true;
            const int nTool =
                HasButtonSet(g_nMouseTool) ? GetMouseOptions().MiddleButtonTool(g_nMouseTool) : -1;
            if (nTool >= 0)
            {
                OnToolButtonDown(nTool, nFlags, pt);
                SetToolCursor(pSeries);
            }
        }
    }
    Default();
}

void CDicomImageView::OnMButtonUp(UINT nFlags, CPoint pt)
{
    if (m_bMButtonDown)
    {
        if (GetCapture() == this) ReleaseCapture();
        m_bMButtonDown = false;
    }
    // The mapping is looked up again at the release instead of being kept from the press, so it
    // follows the tool and options in force now. A negative result skips the end step.
    const int nTool = HasButtonSet(g_nMouseTool) ? GetMouseOptions().MiddleButtonTool(g_nMouseTool) : -1;
    if (nTool >= 0)
    {
        OnToolButtonUp(nTool, nFlags, pt);
        SetToolCursor(GetTileSeries(GetTileAtPoint(pt)));
    }
    Default();
}

BOOL CDicomImageView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // The wheel works on the active tile, wherever the pointer is.
    const int t = GetActiveTile();
    CDicomSeries* pSeries = GetTileSeries(t);
    if (!pSeries || zDelta == 0) return FALSE;
    const CTile* pTile = GetTileRecord(t);
    const double z = pTile ? pTile->GetScale() : 1.0;
    switch (GetMouseOptions().WheelActionCode(g_nMouseTool))
    {
    case 0:
        // The raw delta is used as a distance in image rows. One standard notch is 120, so a turn
        // away from the user moves the visible range up 120 rows; with 50 rows left above it,
        // PanTile cuts the step to 50.
        PanTile(t, 0, zDelta);
        break;
    case 1:
    {
        CPoint p = GetCursorClientPos();
        // The pointer is turned into an image point before the scale changes, since the same
        // client position maps to another image point afterwards. The conversion uses the active
        // tile t, and if it fails the wheel does not zoom.
        if (ClientToImageClamped(t, &p, false))
        {
            // One step per message, whatever its delta; a turn away from the user zooms out.
            SetTileScale(t, std::clamp(zDelta > 0 ? z - kZoomStep : z + kZoomStep, kMinScale, kMaxScale));
            CenterTileOnPoint(t, p);
        }
        break;
    }
    case 2:
        if (pSeries->GetFrameCount() > 0 && m_pDoc)
        {
            if (zDelta > 0)
                m_pDoc->PreviousFrame();
            else
                m_pDoc->NextFrame();
            UpdateTileImageSizes(false);
        }
        break;
    default:
        Default();
        return TRUE;
    }
    return FALSE;
}

// ---- tool dispatch ----

void CDicomImageView::OnToolButtonDown(int nTool, UINT nFlags, CPoint pt)
{
    const bool bCtrl = IsHeld(VK_CONTROL);
    // Ctrl wins when both keys are held: bShift is then false, so a press with Ctrl and Shift
    // moves an item and does not erase one.
    const bool bShift = !bCtrl && IsHeld(VK_SHIFT);
    // Measuring tools take several clicks, counted in m_nClicks. Ctrl and Shift edit existing
    // items only while the count is 0; in the middle of a measurement the same press goes to the
    // tool as its next click.
    const bool bIdle = m_nClicks == 0;
    switch (nTool)
    {
    case TOOL_PAN_HAND:
        OnToolPan(0, nFlags, pt);
        break;
    case TOOL_FRAME_BROWSER:
        OnToolFrameBrowser(0, nFlags, pt);
        break;
    case TOOL_LEVEL_WINDOW:
        OnToolLevelWindow(0, nFlags, pt);
        break;
    case TOOL_ZOOM:
        OnToolZoom(0, nFlags, pt);
        break;
    case TOOL_ZOOM_WINDOW:
        OnToolZoomWindow(0, nFlags, pt);
        break;
    case TOOL_DYNAMIC_ZOOM:
        OnToolDynamicZoom(0, nFlags, pt);
        break;
    case TOOL_CINE:
        // Ends the playback loop at its next turn.
        g_nMouseTool = TOOL_PAN_HAND;
        break;
    case TOOL_TEXT:
        if (bCtrl)
            MoveAnnotation(0, pt);
        else if (bShift)
            EraseItem(0, nFlags, pt);
        else
            OnToolText(pt);
        break;
    case TOOL_ARROW:
        if (bIdle && bCtrl)
        {
            // The end point is tried first and the whole annotation second. In the other order a
            // press near an end could be taken as a move of the whole arrow.
            if (!MoveArrowPoint(0, pt)) MoveAnnotation(0, pt);
        }
        else if (bIdle && bShift)
            EraseItem(0, nFlags, pt);
        else
            OnToolArrow(0, pt);
        break;
    case TOOL_DISTANCE:
        // After the two editing cases, the image under the pointer decides how the distance is
        // measured. OnMouseMove asks UsesUSDistance the same question, so both places must change
        // together.
        if (bIdle && bCtrl)
        {
            if (!MoveDistancePoint(0, nFlags, pt)) MoveAnnotation(0, pt);
        }
        else if (bIdle && bShift)
            EraseItem(0, nFlags, pt);
        else if (UsesUSDistance(GetTileAtPoint(pt)))
            OnToolDistanceUS(0, nFlags, pt);
        else
            OnToolDistance(0, nFlags, pt);
        break;
    case TOOL_ANGLE_VERTEX_FIRST:
    case TOOL_ANGLE_VERTEX_SECOND:
        if (bIdle && bCtrl)
        {
            if (!MoveAnglePoint(0, nFlags, pt)) MoveAnnotation(0, pt);
        }
        else if (bIdle && bShift)
            EraseItem(0, nFlags, pt);
        else
            OnToolAngle(0, nFlags, pt);
        break;
    case TOOL_COBB_ANGLE:
        if (bIdle && bCtrl)
        {
            if (!MoveCobbAnglePoint(0, nFlags, pt)) MoveCobbAngleText(0, nFlags, pt);
        }
        else if (bIdle && bShift)
            EraseItem(0, nFlags, pt);
        else
            OnToolCobbAngle(0, nFlags, pt);
        break;
    // A step that returns true has grabbed something and stops the chain, so the order is the
    // priority where items overlap: arrow, distance and angle points come before whole
    // annotations. MoveROIText comes last, when nothing else took the press.
    case TOOL_MOVE:
        // The first item that takes the press is moved.
        if (!MoveArrowPoint(0, pt) && !MoveDistancePoint(0, nFlags, pt) && !MoveAnglePoint(0, nFlags, pt) &&
            !MoveAnnotation(0, pt) && !ChangeROI(0, nFlags, pt) && !MoveCobbAnglePoint(0, nFlags, pt) &&
            !MoveCobbAngleText(0, nFlags, pt) && !MovePolylinePoint(0, nFlags, pt) &&
            !MovePolylineText(0, nFlags, pt))
            MoveROIText(0, nFlags, pt);
        break;
    case TOOL_ERASE:
        EraseItem(0, nFlags, pt);
        break;
    case TOOL_ROI:
    case TOOL_RECT_ROI:
        // The ROI tools look at Ctrl and Shift without asking bIdle, unlike the measuring tools: a
        // held key edits or erases whatever the click count is.
        if (bCtrl)
        {
            if (!ChangeROI(0, nFlags, pt)) MoveROIText(0, nFlags, pt);
        }
        else if (bShift)
            EraseROI(pt);
        else if (nTool == TOOL_ROI)
            OnToolROI(0, nFlags, pt);
        else if (GetTileSeries(GetTileAtPoint(pt)))
        {
            // The rectangle starts empty at the press point. m_ptStart stays as the fixed corner,
            // from which OnMouseMove rebuilds m_rcNewROI until OnToolRectROI ends the drag at the
            // release.
            m_rcNewROI = CRect(pt.x, pt.y, pt.x, pt.y);
            m_ptStart = pt;
            m_bRectROITool = true;
        }
        break;
    case TOOL_POLYLINE:
        if (bIdle && bCtrl)
        {
            if (!MovePolylinePoint(0, nFlags, pt)) MovePolylineText(0, nFlags, pt);
        }
        else if (bIdle && bShift)
            EraseItem(0, nFlags, pt);
        else
            OnToolPolyline(0, nFlags, pt);
        break;
    default:
        break;
    }
}

// Ends whatever is under way, found mostly by mode flag rather than by tool, because a right or
// middle button may have started a drag that g_nMouseTool does not name. The first flag that is
// set wins, so the order of the tests matters when a new mode is added.
void CDicomImageView::OnToolButtonUp(int nTool, UINT nFlags, CPoint pt)
{
    if (g_nMouseTool == TOOL_INTENSITY_PICKER)
    {
        UpdateTileImageSizes(false);
        return;
    }
    // Zoom acts on the press and has no mode flag, so it is caught by tool number here. OnToolZoom
    // returns at once for step 2, and the early return keeps this release away from the flags
    // below.
    if (nTool == TOOL_ZOOM)
    {
        OnToolZoom(2, nFlags, pt);
        return;
    }
    if (m_bScroll)
        OnToolPan(2, nFlags, pt);
    else if (m_bFrameBrowser)
        OnToolFrameBrowser(2, nFlags, pt);
    else if (m_bLevelWindow)
        OnToolLevelWindow(2, nFlags, pt);
    else if (m_bZoomWindow)
        OnToolZoomWindow(2, nFlags, pt);
    else if (m_bZoomDynamic)
        OnToolDynamicZoom(2, nFlags, pt);
    else if (m_bMoveAnnotation)
    {
        // The annotation is let go when the release lands on a tile with a series. The pointer and
        // the flag are cleared together, so that no later move finds one without the other.
        if (GetTileSeries(GetTileAtPoint(pt)))
        {
            m_pAnnotation = nullptr;
            m_bMoveAnnotation = false;
            UpdateTileImageSizes(false);
        }
    }
    else if (m_bArrow)
    {
        // The second click ends the arrow.
    }
    else if (m_bMoveArrowPoint && nTool != TOOL_MOVE)
        MoveArrowPoint(2, pt); // an arrow end grabbed with Ctrl under the arrow tool
    else if (m_bEraser)
    {
        if (GetTileSeries(GetTileAtPoint(pt))) m_bEraser = false;
    }
    else if (m_bROITool)
        OnToolROI(2, nFlags, pt);
    else if (m_bRectROITool)
        OnToolRectROI(2, nFlags, pt);
    else if (m_bChangeROITool || m_bMoveROITool)
        ChangeROI(2, nFlags, pt);
    else if (m_bMoveROIText)
    {
        if (HasActiveFrame(pt) &&
            (g_nMouseTool == TOOL_MOVE || g_nMouseTool == TOOL_ROI || g_nMouseTool == TOOL_RECT_ROI))
        {
            m_pActiveRoi = nullptr;
            m_bMoveROIText = false;
            UpdateTileImageSizes(false);
        }
    }
    else if (m_bMeasureDistance)
    {
        // The second click ends the distance.
    }
    else if (m_bMeasureAngle)
        OnToolAngle(2, nFlags, pt);
    else if (m_bMeasureCobbAngle)
        OnToolCobbAngle(2, nFlags, pt);
    else if (m_bMoveCobbAnglePoint)
        MoveCobbAnglePoint(2, nFlags, pt);
    else if (m_bMoveCobbAngleText)
    {
        if (HasActiveFrame(pt) && (g_nMouseTool == TOOL_COBB_ANGLE || g_nMouseTool == TOOL_MOVE))
        {
            m_pHitCobbAngle = nullptr;
            m_bMoveCobbAngleText = false;
            UpdateTileImageSizes(false);
        }
    }
    else if (m_bMovePolylinePoint)
    {
        if (HasActiveFrame(pt) && (g_nMouseTool == TOOL_POLYLINE || g_nMouseTool == TOOL_MOVE))
        {
            m_pHitPolyline = nullptr;
            m_pHitLine = nullptr;
            m_bMovePolylinePoint = false;
            UpdateTileImageSizes(false);
        }
    }
    else if (m_bMovePolylineText)
        MovePolylineText(2, nFlags, pt);
    else if (nTool == TOOL_MOVE)
    {
        // Arrow, distance and angle points all keep the grabbed item in m_pAnnotation, so one
        // block can end the three drags. pFlag points at the flag that is set, tested in that
        // order, or is null when none is and the other items are tried.
        bool* pFlag = m_bMoveArrowPoint      ? &m_bMoveArrowPoint
                      : m_bMoveDistancePoint ? &m_bMoveDistancePoint
                      : m_bMoveAnglePoint    ? &m_bMoveAnglePoint
                                             : nullptr;
        if (pFlag && GetTileSeries(GetTileAtPoint(pt)))
        {
            m_pAnnotation = nullptr;
            *pFlag = false;
            UpdateTileImageSizes(false);
        }
        else if (!ChangeROI(2, nFlags, pt) && !MoveCobbAnglePoint(2, nFlags, pt) &&
                 !MoveCobbAngleText(2, nFlags, pt) && !MovePolylineText(2, nFlags, pt))
            MoveROIText(0, nFlags, pt);
    }
}

void CDicomImageView::OnMouseMove(UINT nFlags, CPoint pt)
{
    // The window gets no set-cursor message of its own: the cursor follows every move not captured.
    if (GetCapture() != this) OnSetCursor();
    // Only the cursor follows the pointer while the active tile has no image. The tool steps below
    // are skipped, and m_ptGlobal keeps its last position.
    if (!TileHasImage(GetActiveTile()))
    {
        Default();
        return;
    }
    m_ptGlobal = pt;
    if (g_nMouseTool == TOOL_INTENSITY_PICKER)
        UpdateTileImageSizes(false);
    else if (m_bScroll)
        OnToolPan(1, nFlags, pt);
    else if (m_bFrameBrowser)
        OnToolFrameBrowser(1, nFlags, pt);
    else if (m_bLevelWindow)
        OnToolLevelWindow(1, nFlags, pt);
    else if (m_bZoomWindow)
        OnToolZoomWindow(1, nFlags, pt);
    else if (m_bZoomDynamic)
        OnToolDynamicZoom(1, nFlags, pt);
    else if (m_bMoveAnnotation)
        MoveAnnotation(1, pt);
    else if (m_bArrow)
    {
        const int t = GetTileAtPoint(pt);
        if (GetTileSeries(t) && m_pAnnotation && m_pAnnotation->GetType() == _MANNOTATION::ARROW)
        {
            // The free end of the arrow is point 1. The pointer is converted to image coordinates
            // first, because ClipToImage works on image points and takes the arrow's first point,
            // m_ptFirst, as its reference.
            CPoint p = pt;
            ClientToImage(t, &p, true);
            ClipToImage(t, m_ptFirst, &p);
            m_pAnnotation->SetPoint(1, p.x, p.y);
            UpdateTileImageSizes(false);
        }
    }
    else if (m_bROITool || m_bRectROITool)
    {
        if (GetTileSeries(GetTileAtPoint(pt)))
        {
            // Taking the smaller and larger coordinates keeps the rectangle upright for a drag in
            // any direction: from (100, 80) to (60, 120) it becomes left 60, top 80, right 100,
            // bottom 120.
            m_rcNewROI = CRect(std::min(m_ptStart.x, pt.x), std::min(m_ptStart.y, pt.y),
                               std::max(m_ptStart.x, pt.x), std::max(m_ptStart.y, pt.y));
            UpdateTileImageSizes(false);
        }
    }
    else if (m_bEraser)
    {
    }
    else if (m_bChangeROITool || m_bMoveROITool)
        ChangeROI(1, nFlags, pt);
    else if (m_bMoveROIText)
        MoveROIText(1, nFlags, pt);
    else if (m_bMeasureDistance)
    {
        if (UsesUSDistance(GetTileAtPoint(pt)))
            OnToolDistanceUS(1, nFlags, pt);
        else
            OnToolDistance(1, nFlags, pt);
    }
    else if (m_bMeasureAngle)
        OnToolAngle(1, nFlags, pt);
    else if (m_bMeasureCobbAngle)
        OnToolCobbAngle(1, nFlags, pt);
    else if (m_bPolyline)
        OnToolPolyline(1, nFlags, pt);
    else if (m_bLButtonDown)
    {
        // Reached when the left button is down and none of the modes above is set, as with a
        // grabbed arrow, distance or angle point. Each method is offered the move with step 1, and
        // the first to return true ends the chain.
        if (!MoveArrowPoint(1, pt) && !MoveDistancePoint(1, nFlags, pt) && !MoveAnglePoint(1, nFlags, pt) &&
            !ChangeROI(1, nFlags, pt) && !MoveCobbAnglePoint(1, nFlags, pt) &&
            !MoveCobbAngleText(1, nFlags, pt) && !MovePolylinePoint(1, nFlags, pt) &&
            !MovePolylineText(1, nFlags, pt))
            MoveROIText(0, nFlags, pt);
    }
    Default();
}

// Ultrasound measuring needs both the US modality and a region in the tile's file. The file is
// looked up only for US series, and a missing series, file or region gives false, which sends the
// caller to the ordinary distance tool.
bool CDicomImageView::UsesUSDistance(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFile* pFile = pSeries && pSeries->IsUSModality() ? GetTileDicomFile(nTile) : nullptr;
    return pFile && pFile->GetUSRegion() != nullptr;
}

bool CDicomImageView::HasActiveFrame(CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(GetTileAtPoint(pt));
    return pSeries && pSeries->GetFrame() != nullptr;
}

// Stores the open polyline in the active tile's frame and resets the tool. Without a frame it
// returns false before touching anything, so the drawn lines are not lost.
bool CDicomImageView::EndPolyline(bool bDropLast)
{
    CDicomSeries* pSeries = GetTileSeries(GetActiveTile());
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (!pFrame) return false;
    if (bDropLast) m_clPolyline.DeleteLastLine();
    if (m_clPolyline.GetLineCount() > 0) pFrame->AddPolyline(&m_clPolyline);
    // The view's own line is emptied only after it has been handed to the frame. Setting m_nClicks
    // back to 0 makes the tool idle again, so Ctrl and Shift once more move and erase items.
    m_clPolyline.DeleteLine();
    m_bPolyline = false;
    m_nClicks = 0;
    UpdateTileImageSizes(false);
    return true;
}

// ---- cursors, timer, cancel ----

BOOL CDicomImageView::SetToolCursor(CDicomSeries* pSeries)
{
    const CPoint pt = GetCursorClientPos();
    const int a = GetTileAtPoint(pt);
    // Off the image the cursor is the arrow, whatever the tool. The client-area test is waived for
    // the cine tool, which still needs the pointer on the image to show its stop cursor.
    if (!pSeries || !IsPointInImage(a, pt) ||
        (g_nMouseTool != TOOL_CINE && !(m_rcClient.left <= pt.x && pt.x < m_rcClient.right &&
                                        m_rcClient.top <= pt.y && pt.y < m_rcClient.bottom)))
    {
        ShowArrow();
        return TRUE;
    }
    // A running drag decides the cursor before the selected tool does, so a level/window drag on
    // the right button shows the sun even when the left button's tool is another one.
    if (m_bScroll)
        ShowCursor(CURSOR_OPEN_HAND);
    else if (m_bFrameBrowser)
        ShowArrow();
    else if (m_bLevelWindow)
        ShowCursor(CURSOR_SUN);
    else if (m_bZoomWindow)
        SetCursor(LoadStandardCursor(IDC_CROSS));
    else if (m_bZoomDynamic)
        ShowCursor(CURSOR_MAGNIFIER);
    else
        switch (g_nMouseTool)
        {
        case TOOL_PAN_HAND:
            if (m_bLButtonDown)
                ShowCursor(CURSOR_OPEN_HAND);
            else
                SetCursor(LoadStandardCursor(IDC_CROSS));
            break;
        case TOOL_LEVEL_WINDOW:
            ShowCursor(CURSOR_SUN);
            break;
        case TOOL_INTENSITY_PICKER:
            ShowCursor(CURSOR_TARGET);
            break;
        case TOOL_DISTANCE:
        case TOOL_ANGLE_VERTEX_FIRST:
        case TOOL_ANGLE_VERTEX_SECOND:
        case TOOL_POLYLINE:
            ShowArrow();
            break;
        case TOOL_CINE:
            ShowCursor(CURSOR_STOP);
            break;
        case TOOL_TEXT:
            ShowCursor(CURSOR_TEXT);
            break;
        case TOOL_ARROW:
        case TOOL_ZOOM_WINDOW:
        case TOOL_ROI:
        case TOOL_RECT_ROI:
            SetCursor(LoadStandardCursor(IDC_CROSS));
            break;
        case TOOL_MOVE:
            if (IsPointOnItem(a, pt))
                ShowCursor(CURSOR_POINTING_HAND);
            else
                SetCursor(LoadStandardCursor(IDC_CROSS));
            break;
        case TOOL_ERASE:
            ShowCursor(IsPointOnItem(a, pt) ? CURSOR_ERASER_LIGHT : CURSOR_ERASER_DARK);
            break;
        case TOOL_ZOOM:
        {
            const CTile* pTile = GetTileRecord(a);
            const double z = pTile ? pTile->GetScale() : 1.0;
            // The picture says whether a click can still zoom; the cursor tests the left Ctrl key alone.
            constexpr double kSlack = 1e-9;
            // The slack absorbs rounding: a scale reached by adding steps may end a hair short of
            // the limit, where an exact comparison would still show that zooming is possible.
            if (IsHeld(VK_LCONTROL))
                ShowCursor(z <= kMinScale + kSlack ? CURSOR_ZOOM_LIMIT : CURSOR_ZOOM_OUT);
            else
                ShowCursor(z >= kMaxScale - kSlack ? CURSOR_ZOOM_LIMIT : CURSOR_ZOOM_IN);
            break;
        }
        case TOOL_DYNAMIC_ZOOM:
            ShowCursor(CURSOR_MAGNIFIER);
            break;
        default:
            // FALSE says that no cursor was set for this tool; OnSetCursor then puts up the arrow
            // itself.
            return FALSE;
        }
    return TRUE;
}

bool CDicomImageView::IsPointOnItem(int nTile, CPoint pt)
{
    if (IsPointOnText(nTile, pt) || IsPointOnDistance(nTile, pt) || IsPointOnAngle(nTile, pt) ||
        IsPointOnArrow(nTile, pt) || IsPointOnCobbAnglePoint(nTile, pt) ||
        IsPointOnCobbAngleText(nTile, pt) || IsPointOnPolylinePoint(nTile, pt) ||
        IsPointOnPolylineText(nTile, pt) || IsPointOnROIText(nTile, pt))
        return true;
    // Hovering must not change the ROI a tool works on.
    CRoi* pKept = m_pActiveRoi;
    const bool bHandle = GetROIHandleAtPoint(nTile, pt) >= 2;
    m_pActiveRoi = pKept;
    return bHandle;
}

BOOL CDicomImageView::OnSetCursor()
{
    const CPoint pt = GetCursorClientPos();
    CDicomSeries* pSeries = GetTileSeries(GetTileAtPoint(pt));
    // A series without frames has nothing for a tool to act on, so the arrow is shown before the
    // tool's cursor is considered.
    if (pSeries && pSeries->GetFrameCount() == 0)
    {
        ShowArrow();
        return TRUE;
    }
    if (SetToolCursor(pSeries)) return TRUE;
    // The window's class cursor.
    ShowArrow();
    return FALSE;
}

void CDicomImageView::OnTimer(UINT_PTR nIDEvent)
{
    // The band's dashes crawl, except while a drag repaints the tiles by itself.
    if (nIDEvent == TILES_TIMER_ID && IsWindowVisible() && !m_bZoomDynamic && !m_bLevelWindow)
    {
        // The phase runs through the twelve values 0 to 11 and starts again. At the 50 ms set in
        // OnToolZoomWindow, one round takes about 600 ms.
        m_nDashPhase = m_nDashPhase >= 11 ? 0 : m_nDashPhase + 1;
        UpdateTileImageSizes(false);
    }
    CView::OnTimer(nIDEvent);
}

// Drops the work in progress instead of finishing it: an open zoom band is not zoomed to, and an
// open polyline is emptied without being added to a frame. A new mode flag must be cleared here
// too, or the next mouse move would carry on with the cancelled drag.
void CDicomImageView::CancelMouseTool()
{
    m_bLButtonDown = m_bMButtonDown = m_bRButtonDown = false;
    m_bScroll = m_bFrameBrowser = m_bLevelWindow = m_bZoomWindow = m_bZoomDynamic = false;
    m_bROITool = m_bRectROITool = m_bChangeROITool = m_bMoveROITool = false;
    m_bMeasureCobbAngle = m_bPolyline = false;
    m_bMoveAnnotation = m_bMoveArrowPoint = m_bArrow = false;
    CancelMeasurementTools();
    if (GetCapture() == this) ReleaseCapture();
    KillTimer(TILES_TIMER_ID);
    m_nDashPhase = 0;
    m_pAnnotation = nullptr;
    m_nClicks = 0;
    m_clPolyline.DeleteLine();
    UpdateTileImageSizes(false);
    if (g_nMouseTool == TOOL_CINE) ShowCursor(CURSOR_STOP);
}
