// A frames view over one series of the test files, with the drawing steps and the tool state open to tests.
#pragma once

#include "CDicomDoc.h"
#include "CDicomImageView.h"
#include "CDisplaySwitches.h"
#include "MouseTools.h"
#include "ViewTestFiles.h"

class TestView : public CDicomImageView
{
  public:
    using CDicomImageView::CDicomImageView;
    using CDicomImageView::DrawAnnotationsAndMeasurements;
    using CDicomImageView::DrawGrid;
    using CDicomImageView::DrawImageRulers;
    using CDicomImageView::DrawKeptSelections;
    using CDicomImageView::DrawPixelValueAndROIs;
    using CDicomImageView::DrawRulers;
    using CDicomImageView::DrawSelection;
    using CDicomImageView::DrawWindowRectangle;
    using CDicomImageView::GetImagePoint;
    using CDicomImageView::m_bLevelWindow;
    using CDicomImageView::m_bScroll;
    using CDicomImageView::m_bZoomWindow;
    using CDicomImageView::m_nDashPhase;
    using CDicomImageView::m_pActiveRoi;
    using CDicomImageView::m_pAnnotation;
    using CDicomImageView::m_ptGlobal;
    // Measurement tool state.
    using CDicomImageView::EndPolyline;
    using CDicomImageView::m_bChangeROITool;
    using CDicomImageView::m_bEraser;
    using CDicomImageView::m_bMoveCobbAnglePoint;
    using CDicomImageView::m_bMoveCobbAngleText;
    using CDicomImageView::m_bMovePolylinePoint;
    using CDicomImageView::m_bMovePolylineText;
    using CDicomImageView::m_bMoveROITool;
    using CDicomImageView::m_bRectROITool;
    using CDicomImageView::m_bROITool;
    using CDicomImageView::m_ptStart;
    using CDicomImageView::m_rcChangeROI;
    using CDicomImageView::m_rcNewROI;
    CRoi* ActiveRoi() const { return m_pActiveRoi; }
};

// Lays a tile out by hand: the source part of its image drawn at scale s into dest, the area inside the
// tile's border one pixel larger on each side.
inline void LayTile(CTile& t, double s, const CRect& dest, const CRect& source)
{
    t.m_dScaleX = t.m_dScaleY = s;
    t.m_rcDest = dest;
    t.m_rcSource = source;
    t.m_rcInner = CRect(dest.left - 1, dest.top - 1, dest.right + 1, dest.bottom + 1);
}

// A view of rows x columns tiles showing the file, laid out in an 808 x 630 window. The switches and
// the mouse tool go back to their defaults when it ends.
struct Viewer
{
    explicit Viewer(const char* file, unsigned rows = 1, unsigned columns = 1) : view(&doc)
    {
        view.OnCreate(rows, columns);
        view.OnSize(808, 630);
        doc.AddSeries(OpenViewTestSeries(file));
    }
    ~Viewer()
    {
        g_DisplaySwitches = CDisplaySwitches();
        g_nMouseTool = TOOL_PAN_HAND;
    }
    CTile& Tile(int n = 0) { return *view.GetMode().GetTile(static_cast<uint32_t>(n)); }
    CDicomSeries& Series() { return *doc.GetActiveSeries(); }
    // Places the tile's image at scale s with its visible range starting at (sx, sy) drawn from (dx, dy).
    void Place(double s, int dx, int dy, int sx, int sy, int n = 0)
    {
        CTile& t = Tile(n);
        t.m_dScaleX = t.m_dScaleY = s;
        t.m_rcDest = CRect(dx, dy, dx + 400, dy + 400);
        t.m_rcSource = CRect(sx, sy, sx + 200, sy + 200);
    }
    CPoint Client(int x, int y, int n = 0)
    {
        view.ImageToClient(n, &x, &y);
        return CPoint(x, y);
    }

    CDicomDoc doc;
    TestView view;
};
