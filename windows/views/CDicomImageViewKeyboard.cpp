// The frames view's keys: frame stepping, cancelling and stepping back the tools' constructions, the
// cursor after Shift or Ctrl, and one-key level/window presets and tools.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CWinApp.h"
#include "CommandIds.h"
#include "MouseTools.h"

namespace
{
// Sent, not posted: the tool has changed (and the view's construction is cancelled) when this returns.
void SendToMainWindow(UINT nID)
{
    if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(WM_COMMAND, nID, 0);
}
} // namespace

void CDicomImageView::OnKeyDown(UINT nChar, UINT, UINT)
{
    CDicomSeries* pSeries = GetTileSeries(GetActiveTile());
    // While the rubber rectangle of an ROI is dragged no key acts in the view.
    if (!pSeries || m_bRectROITool)
    {
        Default();
        return;
    }
    const auto stepFrame = [this](void (CDicomDoc::*step)())
    {
        if (!m_pDoc) return;
        (m_pDoc->*step)();
        UpdateTileImageSizes(false);
    };
    switch (nChar)
    {
    case VK_SHIFT:
    case VK_CONTROL:
        SetToolCursor(pSeries);
        if (g_nMouseTool == TOOL_ROI || g_nMouseTool == TOOL_RECT_ROI) UpdateTileImageSizes(false);
        break;
    case VK_ESCAPE:
        if (m_bArrow && m_nClicks == 1) EndMeasurement(m_bArrow);
        if (m_bMeasureDistance && m_nClicks == 1) EndMeasurement(m_bMeasureDistance);
        if (m_bMeasureAngle && (m_nClicks == 1 || m_nClicks == 2)) EndMeasurement(m_bMeasureAngle);
        if (m_bPolyline)
        {
            m_clPolyline.DeleteLine();
            m_bPolyline = false;
            m_nClicks = 0;
            UpdateTileImageSizes(false);
        }
        if (m_bMeasureCobbAngle)
        {
            m_clCobbAngle.DeleteAllLines();
            m_bMeasureCobbAngle = false;
            m_nClicks = 0;
            UpdateTileImageSizes(false);
        }
        break;
    case VK_PRIOR:
    case VK_HOME:
    case VK_UP:
        stepFrame(&CDicomDoc::FirstFrame);
        break;
    case VK_NEXT:
    case VK_END:
    case VK_DOWN:
        stepFrame(&CDicomDoc::LastFrame);
        break;
    case VK_LEFT:
        stepFrame(&CDicomDoc::PreviousFrame);
        break;
    case VK_RIGHT:
        stepFrame(&CDicomDoc::NextFrame);
        break;
    case VK_BACK:
        if (m_bPolyline)
        {
            m_clPolyline.DeleteLastLine();
            if (m_clPolyline.GetLineCount() == 0)
            {
                m_clPolyline.DeleteLine();
                m_bPolyline = false;
                m_nClicks = 0;
            }
            else
                OnToolPolyline(1, 0, GetCursorClientPos()); // the new last segment follows the mouse
            UpdateTileImageSizes(false);
        }
        else if (m_bMeasureCobbAngle && m_nClicks > 0)
        {
            const int nFrom = m_nClicks--;
            if (nFrom == 1)
            {
                m_clCobbAngle.DeleteAllLines();
                m_bMeasureCobbAngle = false;
            }
            else if (nFrom == 3)
            {
                if (m_clCobbAngle.GetLineCount() == 1)
                    m_clCobbAngle.DeleteAllLines();
                else
                    m_clCobbAngle.DeleteLastLine();
            }
            else if (nFrom == 2)
                OnToolCobbAngle(1, 0, GetCursorClientPos()); // the first line's end follows the mouse again
            UpdateTileImageSizes(false);
        }
        break;
    default:
        break;
    }
    Default();
}

void CDicomImageView::OnKeyUp(UINT, UINT, UINT)
{
    // Shift or Ctrl let go: the cursor of the tile under the pointer shows the plain tool again.
    SetToolCursor(GetTileSeries(GetTileAtPoint(GetCursorClientPos())));
    UpdateTileImageSizes(false);
    Default();
}

void CDicomImageView::OnChar(UINT nChar, UINT, UINT)
{
    if (nChar >= '0' && nChar <= '9')
        SendToMainWindow(ID_WINDOW_PRESET_DEFAULT + (nChar - '0'));
    else
        switch (nChar)
        {
        case 'P':
        case 'p':
            SendToMainWindow(ID_TOOL_PAN_HAND);
            break;
        case 'W':
        case 'w':
            SendToMainWindow(ID_TOOL_LEVEL_WINDOW);
            break;
        case 'R':
        case 'r':
            SendToMainWindow(ID_TOOL_ROI);
            break;
        case 'D':
        case 'd':
            SendToMainWindow(ID_TOOL_DYNAMIC_ZOOM);
            break;
        default:
            break;
        }
    Default();
}
