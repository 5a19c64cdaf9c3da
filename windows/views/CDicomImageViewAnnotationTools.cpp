// The text and arrow tools of the frames view, the drags of whole annotations and arrow ends, the lookup
// and selection of annotations, their context menus and the commands of those menus.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CAnnotations.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDlgAddAnnotation.h"
#include "CFontDialog.h"
#include "CLocale.h"
#include "CMenu.h"
#include "CommandIds.h"
#include "FontFitting.h"
#include "FrontEndServices.h"
#include "ITextMeasurer.h"
#include "MCColorDialog.h"
#include "MCImage.h"
#include "MouseTools.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace
{
// Menu resource identifiers given to LoadMenu. ShowAnnotationMenu uses 0 for "no menu", so none of
// these may become 0.
constexpr UINT kTextMenu = 424;
constexpr UINT kArrowMenu = 425;
constexpr UINT kMeasurementMenu = 426;
constexpr UINT kUSRegionMenu = 431;

// The tolerance is a square, both edges included: (100,50) and (103,47) are near, (104,50) is not.
// MoveArrowPoint passes image coordinates, so the 3 is in image pixels and covers more of the
// screen as the image is enlarged.
bool NearPoint(CPoint a, CPoint b)
{
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
}

bool IsType(const CAnnotation* pAnno, std::initializer_list<int> types)
{
    // A null annotation matches no type. GetSelectedOfType relies on this, so its callers need no
    // null check of their own.
    if (!pAnno) return false;
    for (int t : types)
        if (static_cast<int>(pAnno->GetType()) == t) return true;
    return false;
}

// Every point shifted by the offset stays on the parent's pixels.
bool PointsInsideParent(const CAnnotation& a, int ox, int oy)
{
    // The offset passed in is the whole new offset, not the step of the drag, because GetPoint
    // gives points without it. In a parent 512 wide, a shifted x of 511 passes and 512 fails. One
    // point outside refuses the whole move, and an annotation without points passes.
    const CRect parent = a.GetParentRect();
    for (int k = 0; k < a.GetPointCount(); ++k)
    {
        const CPoint p = a.GetPoint(k);
        const int x = p.x + ox, y = p.y + oy;
        if (x < 0 || y < 0 || x > parent.Width() - 1 || y > parent.Height() - 1) return false;
    }
    return true;
}

// The text box shifted by the offset stays inside the parent, its right and bottom edges short of it.
bool BoxInsideParent(const CAnnotation& a, int ox, int oy)
{
    // The comparison on the right and bottom is strict: with parent.right at 512, a shifted right
    // edge of 511 passes and 512 fails.
    const CRect parent = a.GetParentRect();
    const CRect box = a.GetBoundaryRect();
    return box.left + ox >= 0 && box.top + oy >= 0 && box.right + ox < parent.right &&
           box.bottom + oy < parent.bottom;
}
} // namespace

// ---------------------------------------------------------------- text and arrow tools

bool CDicomImageView::OnToolText(CPoint pt)
{
    // A false return means the press was not on an image and nothing was done. Once the dialog has
    // been shown the result is true, even if the user cancelled, because the press has been used
    // up.
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame && pFrame->HasImage() ? pFrame->GetImage() : nullptr;
    if (!pImage || !IsPointInImage(nTile, pt)) return false;

    ITextMeasurer* pMeasurer = GetTextMeasurer();
    // The suggested size depends on the image width, so the image has to be known before the
    // dialog is built. Without a measurer it is 12.
    const int nSize =
        pMeasurer ? GetAnnotationFontSize(*pMeasurer, static_cast<int>(pImage->GetWidth())) : 12;
    CDlgAddAnnotation dlg(m_pDoc, pSeries, nSize);
    dlg.m_fnPickFromHeader = m_fnPickFromHeader;
    if (dlg.DoModal() == IDOK)
    {
        // The text is placed through its offset, in image coordinates, so the client point is
        // converted on a copy first. The same offset goes to each target frame.
        CPoint p = pt;
        ClientToImageClamped(nTile, &p, true);
        dlg.m_annotation.SetOffsetX(p.x);
        dlg.m_annotation.SetOffsetY(p.y);
        // The dialog's box decides the range here, not the document's switch.
        if (dlg.m_bApplyToRange)
        {
            // The end of the range is inclusive and may lie past the last frame, hence the second
            // test: from 2 to 9 in a series of 5 frames visits 2, 3 and 4.
            for (unsigned long i = pSeries->GetFrameRangeFrom();
                 i <= pSeries->GetFrameRangeTo() && i < pSeries->GetFrameCount(); ++i)
                if (CDicomFrame* pTarget = pSeries->GetFrame(i))
                    pSeries->InsertTextAnnotation(pTarget, dlg.m_annotation);
        }
        else
            pSeries->InsertTextAnnotation(pFrame, dlg.m_annotation);
        UpdateTileImageSizes(false);
    }
    // The modal dialog ran while the press was still being handled, so the view may never see the
    // matching button release. Capture and the button flag are cleared here, otherwise later mouse
    // moves would count as a drag.
    if (GetCapture() == this) ReleaseCapture();
    m_bLButtonDown = false;
    return true;
}

// An arrow takes two presses. The first (nKind 0, m_nClicks 0) creates it with both ends on one
// point, moves (nKind 1) carry end 1 along, and the second press inserts it into the series. Until
// then it belongs to m_pNewAnnotation and is not yet in any frame.
bool CDicomImageView::OnToolArrow(int nKind, CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return false;
    if (nKind == 0 && m_nClicks == 0)
    {
        m_bArrow = IsPointInImage(nTile, pt) != 0;
        if (!m_bArrow) return false;
        CPoint p = pt;
        ClientToImageClamped(nTile, &p, true);
        CDicomFrame* pFrame = pSeries->GetFrame();
        // The press is reported as handled although no arrow is started. m_nClicks stays 0, so the
        // next press counts as a first one again.
        if (!pFrame || !pFrame->HasImage() || !GetTileRecord(nTile))
        {
            m_pAnnotation = nullptr;
            m_bArrow = false;
            return true;
        }
        m_pNewAnnotation = std::make_unique<CAnnotation>(_MANNOTATION::ARROW);
        const CSize size = GetStoredImageSize(nTile);
        // The parent rectangle is the stored image size with its origin at 0,0. PointsInsideParent
        // later checks drags of an arrow against its parent rectangle.
        m_pNewAnnotation->SetParentRect(CRect(0, 0, size.cx, size.cy));
        m_pNewAnnotation->SetPoint(0, p);
        m_pNewAnnotation->SetPoint(1, p);
        // m_pAnnotation only borrows the object; m_pNewAnnotation owns it. Resetting the owner
        // without clearing this pointer would leave it dangling.
        m_pAnnotation = m_pNewAnnotation.get();
        m_ptFirst = p;
        m_nClicks = 1;
        UpdateTileImageSizes(false);
        return true;
    }
    // m_pAnnotation also serves the drags of existing annotations. Comparing it with the owned
    // pointer makes sure that a move or second press works on the new arrow and not on one already
    // in a frame.
    const bool bBuilding = m_bArrow && m_pNewAnnotation && m_pAnnotation == m_pNewAnnotation.get() &&
                           m_pAnnotation->GetType() == _MANNOTATION::ARROW;
    if (nKind == 0 && m_nClicks == 1)
    {
        if (bBuilding) pSeries->InsertArrowAnnotation(*m_pNewAnnotation);
        // This runs even when no arrow was being built, so a second press ends the click sequence
        // in either case.
        EndMeasurement(m_bArrow);
        return true;
    }
    if (nKind == 1 && bBuilding)
    {
        // Moves are converted with the active tile, not the one under the cursor, so the arrow
        // keeps its coordinate system when the mouse strays over a neighbouring tile.
        const int nActive = GetActiveTile();
        CPoint q = pt;
        ClientToImage(nActive, &q, true);
        // m_ptFirst, the fixed end set by the first press, goes along as the other end of the line
        // being clipped.
        ClipToImage(nActive, m_ptFirst, &q);
        m_pAnnotation->SetPoint(1, q);
        UpdateTileImageSizes(false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- drags

bool CDicomImageView::MoveArrowPoint(int nKind, CPoint pt)
{
    // nKind 0 tries to grab an end, 1 drags it, and any other value finishes the drag. A false
    // return from the grab leaves the press free for another handler.
    if (nKind == 0)
    {
        if (g_nMouseTool != TOOL_ARROW && g_nMouseTool != TOOL_MOVE) return false;
        const int nTile = GetTileAtPoint(pt);
        CDicomFrame* pFrame = GetTileFrameObject(nTile);
        CPoint p;
        if (!GetTileSeries(nTile) || !pFrame || !IsPointOnArrowPoint(nTile, pt) ||
            !GetImagePoint(nTile, pt, p))
            return false;
        // The arrow whose end is near, not whatever other annotation covers the point first.
        for (unsigned long i = 0; i < pFrame->GetAnnotationCount(); ++i)
        {
            CAnnotation* pAnno = pFrame->GetAnnotation(i);
            if (!pAnno || pAnno->GetType() != _MANNOTATION::ARROW) continue;
            // The ends are stored without the annotation's offset, while p is a plain image point.
            // An end stored at (100,100) with offset (20,0) is therefore looked for at (120,100).
            const CPoint off(pAnno->GetOffsetX(), pAnno->GetOffsetY());
            const CPoint P0 = pAnno->GetPoint(0), P1 = pAnno->GetPoint(1);
            // End 0 is tested first, so on an arrow so short that both ends are near the press,
            // end 0 is the one grabbed.
            if (NearPoint(p, CPoint(P0.x + off.x, P0.y + off.y)))
            {
                m_nChangedPoint = 0;
                // m_ptFirst holds the end that stays and m_ptSecond the grabbed one, whichever
                // index they have. Both are kept without the offset.
                m_ptFirst = P1;
                m_ptSecond = P0;
            }
            else if (NearPoint(p, CPoint(P1.x + off.x, P1.y + off.y)))
            {
                m_nChangedPoint = 1;
                m_ptFirst = P0;
                m_ptSecond = P1;
            }
            else
                continue;
            m_pAnnotation = pAnno;
            // m_ptStart is in client coordinates for this drag, whereas MoveAnnotation stores an
            // image point in the same field. The two must not be mixed.
            m_ptStart = pt;
            m_bMoveArrowPoint = true;
            return true;
        }
        return false;
    }
    if (!m_bMoveArrowPoint) return false;
    if (nKind == 1 && m_pAnnotation)
    {
        DragChangedEnd(pt);
        UpdateTileImageSizes(false);
        return true;
    }
    // Reached on the final call, and also on a move when m_pAnnotation is null, so a drag that has
    // lost its annotation ends itself. The arrow keeps the last position it was dragged to.
    m_pAnnotation = nullptr;
    m_bMoveArrowPoint = false;
    m_nChangedPoint = -1;
    UpdateTileImageSizes(false);
    return true;
}

// A drag changes only the annotation's offset and leaves its points alone. nKind 0 picks the
// annotation, 1 moves it by the step since the previous call, and any other value ends the drag.
bool CDicomImageView::MoveAnnotation(int nKind, CPoint pt)
{
    if (nKind == 0)
    {
        const int nTile = GetTileAtPoint(pt);
        CDicomSeries* pSeries = GetTileSeries(nTile);
        CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
        if (!pFrame) return false;
        if (IsPointOnText(nTile, pt) || IsPointOnArrow(nTile, pt) || IsPointOnDistance(nTile, pt) ||
            IsPointOnAngle(nTile, pt))
        {
            m_ptStart = pt;
            // Kept in image coordinates, so that the differences taken on later moves are image
            // pixels whatever the zoom.
            ClientToImageClamped(nTile, &m_ptStart, true);
            m_pAnnotation = GetAnnotationAtPoint(nTile, pt);
            // The hit tests above and the frame's own lookup are separate, so the lookup may still
            // return nothing; then no drag starts.
            m_bMoveAnnotation = m_pAnnotation != nullptr;
            if (m_pAnnotation)
            {
                m_nAnnoOffsetX = m_pAnnotation->GetOffsetX();
                m_nAnnoOffsetY = m_pAnnotation->GetOffsetY();
            }
            return m_bMoveAnnotation;
        }
        // A press on nothing clears the frame's selection.
        m_bMoveAnnotation = false;
        // pSeries cannot be null here, since pFrame was obtained through it. The result is still
        // false, so the caller can use the press for something else.
        pSeries->SelectAnnotation(pFrame, nullptr);
        UpdateTileImageSizes(false);
        return false;
    }
    if (!m_bMoveAnnotation || !m_pAnnotation) return false;
    if (nKind == 1)
    {
        CPoint p = pt;
        ClientToImageClamped(GetActiveTile(), &p, true);
        // The step is measured from the previous move, not from the press. From (100,100) to
        // (105,98) it is 5 and -2, which turns an offset of (10,10) into (15,8).
        const int dx = p.x - m_ptStart.x, dy = p.y - m_ptStart.y;
        if (dx != 0 || dy != 0)
        {
            CAnnotation& a = *m_pAnnotation;
            const int ox = a.GetOffsetX() + dx, oy = a.GetOffsetY() + dy;
            // Arrows and distances are tested by their points, other types by their box.
            const bool bPoints = a.GetType() == _MANNOTATION::ARROW || a.GetType() == _MANNOTATION::DISTANCE;
            // A refused step leaves the annotation where it was; the next one starts from here.
            if (bPoints ? PointsInsideParent(a, ox, oy) : BoxInsideParent(a, ox, oy))
            {
                a.SetOffsetX(ox);
                a.SetOffsetY(oy);
            }
        }
        m_ptStart = p;
        UpdateTileImageSizes(false);
        return true;
    }
    m_pAnnotation = nullptr;
    m_bMoveAnnotation = false;
    UpdateTileImageSizes(false);
    return true;
}

// ---------------------------------------------------------------- lookup and selection

CAnnotation* CDicomImageView::GetAnnotationAtPoint(int nTile, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    // pt is a by-value parameter and is overwritten with the image point, which is what the
    // frame's lookup expects. The caller's client point is unaffected.
    if (!pFrame || !ClientToImageClamped(nTile, &pt, true)) return nullptr;
    return pFrame->GetAnnotation(pt);
}

CAnnotation* CDicomImageView::GetAnnotationAtCursor()
{
    const CPoint pt = GetCursorClientPos();
    const int nTile = GetTileAtPoint(pt);
    // A negative tile means that the cursor is over no tile.
    return nTile < 0 ? nullptr : GetAnnotationAtPoint(nTile, pt);
}

CAnnotation* CDicomImageView::GetSelectedAnnotation(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (!pFrame) return nullptr;
    // If several annotations are selected, the one with the lowest index is returned. Commands
    // that need all of them must walk the frame themselves, as OnDeleteText does.
    for (unsigned long i = 0; i < pFrame->GetAnnotationCount(); ++i)
        if (CAnnotation* pAnno = pFrame->GetAnnotation(i); pAnno && pAnno->IsSelected()) return pAnno;
    return nullptr;
}

void CDicomImageView::SelectAnnotationAtPoint(int nTile, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (!pFrame || !ClientToImageClamped(nTile, &pt, true)) return;
    // A point with no annotation leaves the selection as it is, unlike a press in MoveAnnotation,
    // which clears it.
    if (CAnnotation* pAnno = pFrame->GetAnnotation(pt))
    {
        pSeries->SelectAnnotation(pFrame, pAnno);
        UpdateTileImageSizes(false);
    }
}

// ---------------------------------------------------------------- context menu

void CDicomImageView::ShowAnnotationMenu(CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    if (!pFrame || !pFrame->HasImage()) return;
    // Selecting comes first because the menu's update handlers and commands look for the selected
    // annotation, not for the one under pt. Without it the items would be greyed, or act on an
    // earlier selection.
    SelectAnnotationAtPoint(nTile, pt);

    const CAnnotation* pAnno = GetAnnotationAtPoint(nTile, pt);
    const int nType = pAnno ? static_cast<int>(pAnno->GetType()) : 0;
    const UINT nTextOrArrow = nType == _MANNOTATION::TEXT    ? kTextMenu
                              : nType == _MANNOTATION::ARROW ? kArrowMenu
                                                             : 0;
    const UINT nMeasurement =
        nType == _MANNOTATION::DISTANCE || nType == _MANNOTATION::ANGLE ? kMeasurementMenu : 0;
    UINT nMenu = 0;
    switch (g_nMouseTool)
    {
    case TOOL_TEXT:
    case TOOL_ARROW:
    case TOOL_MOVE:
    case TOOL_ERASE:
        // With these tools the menu follows the annotation under the point, and there is none on
        // empty image.
        nMenu = nTextOrArrow ? nTextOrArrow : nMeasurement;
        break;
    case TOOL_DISTANCE:
    case TOOL_ANGLE_VERTEX_FIRST:
    case TOOL_ANGLE_VERTEX_SECOND:
        // With a measuring tool a measurement under the point wins. Otherwise the distance tool on
        // an ultrasound series shows the region menu, even over a text or arrow, and the remaining
        // cases fall back to the text or arrow menu.
        if (nMeasurement)
            nMenu = nMeasurement;
        else if (g_nMouseTool == TOOL_DISTANCE && pSeries->IsUSModality())
            nMenu = kUSRegionMenu;
        else
            nMenu = nTextOrArrow;
        break;
    default:
        break;
    }
    CMenu menu;
    if (!nMenu || !menu.LoadMenu(nMenu)) return;
    // TrackPopupMenu needs a popup, and the loaded resource is a menu bar whose first entry holds
    // it. The popup belongs to menu, which must live until tracking is over.
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    CLocale::TranslateMenu(*pPopup);
    // The items this view (or its document) cannot run now are greyed, as the frame does for its menus.
    for (int i = 0; i < pPopup->GetMenuItemCount(); ++i)
    {
        const UINT nID = pPopup->GetMenuItemID(i);
        // Separators report 0 and entries that open a submenu report -1; neither has a command to
        // ask about.
        if (nID == 0 || nID == static_cast<UINT>(-1)) continue;
        CCmdUI ui(nID);
        const bool bHandled = OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr) != FALSE;
        // An item is enabled only if some handler answered and left it enabled, so a command
        // without an update handler appears greyed.
        pPopup->EnableMenuItem(nID, MF_BYCOMMAND | (bHandled && ui.m_bEnabled ? MF_ENABLED : MF_GRAYED));
    }
    CPoint screen = pt;
    ClientToScreen(&screen);
    // TPM_RETURNCMD makes the call return the chosen identifier instead of posting a command, and
    // 0 if the menu was dismissed.
    const UINT nChosen = static_cast<UINT>(
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
    // The frame would route the choice to its active view; the menu belongs to this one.
    if (nChosen) OnCmdMsg(nChosen, CN_COMMAND, nullptr, nullptr);
}

// ---------------------------------------------------------------- commands

bool CDicomImageView::GetSelectedOfType(CDicomSeries*& pSeries, CDicomFrame*& pFrame, CAnnotation*& pAnno,
                                        std::initializer_list<int> types)
{
    // The three references are written in either case. On true all of them are non-null, because a
    // selected annotation is found only through a frame and a frame only through a series; on
    // false none may be relied on.
    const int nTile = GetActiveTile();
    pSeries = GetTileSeries(nTile);
    pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    pAnno = pFrame ? GetSelectedAnnotation(nTile) : nullptr;
    return IsType(pAnno, types);
}

void CDicomImageView::MapAnnotationCommands()
{
    // Builds one update handler per command: the item is enabled while the active tile's selected
    // annotation has one of the given types.
    const auto update = [this](std::initializer_list<int> types, bool bRange)
    {
        // The types are copied into a vector because the array behind an initializer_list is gone
        // once this call returns, while the handler lives on in the command map.
        return [this, types = std::vector<int>(types), bRange](CCmdUI* pUI)
        {
            const int nTile = GetActiveTile();
            CDicomSeries* pSeries = GetTileSeries(nTile);
            const CAnnotation* pAnno = pSeries ? GetSelectedAnnotation(nTile) : nullptr;
            bool bOn = false;
            for (int t : types)
                bOn = bOn || (pAnno && static_cast<int>(pAnno->GetType()) == t);
            // A series with a single frame has no other frame to copy to. pSeries is read only
            // when bOn is already true, which implies that it is not null.
            if (bRange) bOn = bOn && pSeries->GetFrameCount() > 1;
            pUI->Enable(bOn);
        };
    };
    constexpr int T = _MANNOTATION::TEXT, A = _MANNOTATION::ARROW, D = _MANNOTATION::DISTANCE,
                  G = _MANNOTATION::ANGLE;
    // The types given to each update handler must be among those the command's own handler
    // accepts, otherwise an enabled item would do nothing. Arrow and measurement items share
    // handlers, which check the type again.
    MapCommand(ID_ANNOTATION_TEXT_EDIT, [this] { OnEditText(); });
    MapUpdateCommandUI(ID_ANNOTATION_TEXT_EDIT, update({T}, false));
    MapCommand(ID_ANNOTATION_TEXT_DELETE, [this] { OnDeleteText(); });
    MapUpdateCommandUI(ID_ANNOTATION_TEXT_DELETE, update({T}, false));
    MapCommand(ID_ANNOTATION_TEXT_ADD_TO_RANGE, [this] { OnAddToFrameRange(); });
    MapUpdateCommandUI(ID_ANNOTATION_TEXT_ADD_TO_RANGE, update({T}, true));
    MapCommand(ID_ANNOTATION_ARROW_COLOR, [this] { OnAnnotationColor(); });
    MapUpdateCommandUI(ID_ANNOTATION_ARROW_COLOR, update({A}, false));
    MapCommand(ID_ANNOTATION_ARROW_DELETE, [this] { OnDeleteOnActiveFrame(); });
    MapUpdateCommandUI(ID_ANNOTATION_ARROW_DELETE, update({A}, false));
    MapCommand(ID_ANNOTATION_ARROW_ADD_TO_RANGE, [this] { OnAddToFrameRange(); });
    MapUpdateCommandUI(ID_ANNOTATION_ARROW_ADD_TO_RANGE, update({A}, true));
    MapCommand(ID_ANNOTATION_MEASURE_FONT, [this] { OnMeasurementFont(); });
    MapUpdateCommandUI(ID_ANNOTATION_MEASURE_FONT, update({D, G}, false));
    MapCommand(ID_ANNOTATION_MEASURE_COLOR, [this] { OnAnnotationColor(); });
    MapUpdateCommandUI(ID_ANNOTATION_MEASURE_COLOR, update({D, G}, false));
    MapCommand(ID_ANNOTATION_MEASURE_DELETE, [this] { OnDeleteOnActiveFrame(); });
    MapUpdateCommandUI(ID_ANNOTATION_MEASURE_DELETE, update({D, G}, false));
    MapCommand(ID_ANNOTATION_MEASURE_ADD_TO_RANGE, [this] { OnAddToFrameRange(); });
    MapUpdateCommandUI(ID_ANNOTATION_MEASURE_ADD_TO_RANGE, update({D, G}, true));
}

void CDicomImageView::OnEditText()
{
    CDicomSeries* pSeries;
    CDicomFrame* pFrame;
    CAnnotation* pAnno;
    if (!GetSelectedOfType(pSeries, pFrame, pAnno, {_MANNOTATION::TEXT})) return;
    CDlgAddAnnotation dlg(m_pDoc, pSeries, 12);
    // The dialog edits a copy, so cancelling leaves the frame's annotation untouched. The copy
    // also carries the identifier by which the text is found again afterwards.
    dlg.m_annotation = *pAnno;
    dlg.m_strTitle = CString(u"Edit Annotation");
    dlg.m_fnPickFromHeader = m_fnPickFromHeader;
    if (dlg.DoModal() != IDOK) return;
    const uint32_t f = dlg.m_annotation.GetID();
    // The document's switch decides the range here; the dialog's box is not read.
    if (GetApplyAnnotationsToRange())
    {
        // The range is limited to existing frames as in OnToolText. The active frame is changed
        // only if it lies within the range.
        for (unsigned long i = pSeries->GetFrameRangeFrom();
             i <= pSeries->GetFrameRangeTo() && i < pSeries->GetFrameCount(); ++i)
            if (CDicomFrame* pTarget = pSeries->GetFrame(i))
                pSeries->ModifyAnnotation(pTarget, &dlg.m_annotation);
    }
    else
        pSeries->ModifyAnnotation(pFrame, &dlg.m_annotation);
    // The annotation is looked up again by its identifier instead of reusing pAnno, so nothing
    // here depends on the old object surviving the change.
    pSeries->SelectAnnotation(pFrame, pFrame->GetAnnotationByID(f));
    UpdateTileImageSizes(false);
}

void CDicomImageView::OnDeleteText()
{
    CDicomSeries* pSeries;
    CDicomFrame* pFrame;
    CAnnotation* pAnno;
    if (!GetSelectedOfType(pSeries, pFrame, pAnno, {_MANNOTATION::TEXT})) return;
    // The identifiers chosen on the active frame, taken before anything goes: what another frame happens
    // to have selected is not the user's choice, and a deletion selects another annotation.
    std::set<uint32_t> ids;
    for (unsigned long i = 0; i < pFrame->GetAnnotationCount(); ++i)
        if (const CAnnotation* pSelected = pFrame->GetAnnotation(i); pSelected && pSelected->IsSelected())
            ids.insert(pSelected->GetID());
    // Capturing ids by reference is fine because the lambda is used only inside this method.
    const auto erase = [&ids](CDicomFrame* pTarget)
    {
        for (uint32_t id : ids)
            pTarget->GetAnnotations()->DeleteAnnotation(id);
    };
    if (GetApplyAnnotationsToRange())
    {
        for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
            if (CDicomFrame* pTarget = pSeries->GetFrame(i)) erase(pTarget);
    }
    else
        erase(pFrame);
    UpdateTileImageSizes(false);
}

void CDicomImageView::OnAddToFrameRange()
{
    CDicomSeries* pSeries;
    CDicomFrame* pFrame;
    CAnnotation* pAnno;
    if (!GetSelectedOfType(
            pSeries, pFrame, pAnno,
            {_MANNOTATION::TEXT, _MANNOTATION::ARROW, _MANNOTATION::DISTANCE, _MANNOTATION::ANGLE}))
        return;
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
    {
        CDicomFrame* pTarget = pSeries->GetFrame(i);
        // The active frame is skipped because it already holds pAnno; inserting it there would add
        // it a second time.
        if (pTarget && pTarget != pFrame) pTarget->GetAnnotations()->InsertAnnotation(pAnno);
    }
    UpdateTileImageSizes(false);
}

void CDicomImageView::OnAnnotationColor()
{
    CDicomSeries* pSeries;
    CDicomFrame* pFrame;
    CAnnotation* pAnno;
    if (!GetSelectedOfType(pSeries, pFrame, pAnno,
                           {_MANNOTATION::ARROW, _MANNOTATION::DISTANCE, _MANNOTATION::ANGLE}))
        return;
    // Identifier and colour are read before the dialog and the change, so that the selection can
    // be restored without touching pAnno again.
    const uint32_t f = pAnno->GetID();
    const _MRGBQUAD c = pAnno->GetColor();
    MCColorDialog dlg;
    dlg.m_cc.rgbResult = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
    if (dlg.DoModal() != IDOK) return;
    const COLORREF chosen = dlg.GetColor();
    // A COLORREF keeps red in its low byte and blue in bits 16 to 23, while the structure starts
    // with blue. Red 255, green 128, blue 0 is 0x0080FF, which gives 0, 128, 255 here.
    pFrame->GetAnnotations()->ChangeAnnotationColor(_MRGBQUAD{static_cast<uint8_t>(chosen >> 16),
                                                              static_cast<uint8_t>(chosen >> 8),
                                                              static_cast<uint8_t>(chosen), 0});
    pSeries->SelectAnnotation(pFrame, pFrame->GetAnnotationByID(f));
    UpdateTileImageSizes(false);
}

void CDicomImageView::OnDeleteOnActiveFrame()
{
    CDicomSeries* pSeries;
    CDicomFrame* pFrame;
    CAnnotation* pAnno;
    if (!GetSelectedOfType(pSeries, pFrame, pAnno,
                           {_MANNOTATION::ARROW, _MANNOTATION::DISTANCE, _MANNOTATION::ANGLE}))
        return;
    // Only the one annotation found by GetSelectedOfType goes, and only from this frame; the
    // document's range switch is not consulted, unlike in OnDeleteText.
    pFrame->GetAnnotations()->DeleteAnnotation(pAnno->GetID());
    UpdateTileImageSizes(false);
}

void CDicomImageView::OnMeasurementFont()
{
    CDicomSeries* pSeries;
    CDicomFrame* pFrame;
    CAnnotation* pAnno;
    if (!GetSelectedOfType(pSeries, pFrame, pAnno, {_MANNOTATION::DISTANCE, _MANNOTATION::ANGLE})) return;
    // The chooser opens at 12 points; the size it returns is not used, since measurement labels are sized
    // to the tile when they are drawn.
    LOGFONT lf = AnnotationLogFont(*pAnno, -MulDiv(12, 96, 72));
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dlg.DoModal() != IDOK) return;
    dlg.GetCurrentFont(&lf);
    // The new font is put on a copy so that the label can be measured with it before the frame's
    // annotation changes; the frame then gets the font and the matching extent in one call.
    CAnnotation c(pAnno);
    TakeChosenFont(c, lf);
    CDicomFile* pFile = pFrame->GetDicomFile();
    // The text is measured under the file's character set, with ISO_IR 100 (Latin-1) used when the
    // frame has no file.
    const CSize extent = GetTextExtent(c, pFile ? pFile->GetCodePageString() : CStringA("ISO_IR 100"));
    pFrame->ModifyAnnotation(&c, extent.cx, extent.cy);
    pSeries->SelectAnnotation(pFrame, pFrame->GetAnnotationByID(static_cast<int>(c.GetID())));
    UpdateTileImageSizes(false);
}
