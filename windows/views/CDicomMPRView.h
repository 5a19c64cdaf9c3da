// The multiplanar reconstruction view: the active series' frames (axial), its coronal and sagittal
// reconstructions, and in the four-tile mode its scout, moved together by dragging the planes' crossing.
#pragma once

#include "CDicomImageView.h"

#include <cstdint>

class CDicomMPRView : public CDicomImageView
{
  public:
    explicit CDicomMPRView(CDicomDoc* pDoc, double dDesktopScale = 1.0);
    ~CDicomMPRView() override;

    // Window life: the mode comes from "Settings"/"MPR Mode" and goes back there.
    int OnCreate() override;
    void OnDestroy() override;
    void OnDraw(ICanvas& canvas) override;

    // ---- document view ----
    Kind GetViewKind() const override { return Kind::MPR; }
    void OnSeriesChanged(bool bFit) override;
    CDicomSeries* GetActiveTileSeries() override { return GetTileSeries(m_nActiveTile); }

    // ---- layout ----
    // Scout (four-tile mode), axial, coronal and sagittal series of the document's active series.
    CDicomSeries* GetTileSeries(int nTile) override;
    void RecalcLayout(bool bRedraw) override;
    void RecalcLayoutAndFit() override;
    void FitAllTiles() override;
    int GetTileFrame(int nTile) override;
    int GetActiveTile() override { return m_nActiveTile; }
    virtual void ApplyTilesLayout(UINT nRows, UINT nColumns, UINT nFirstTileSize);

    bool IsFourTileMode() const { return m_bImgMPRChecked; }
    int GetAxialTile() const { return m_bImgMPRChecked ? 1 : 0; }
    CRect GetModeButtonRect() const { return m_rcMPR; }
    bool GetShowAllLocalizerLines() const { return m_bShowAllLocalizerLines; }
    bool GetDrawCrossReferenceLines() const { return m_bDrawCrossReferenceLines; }

    // ---- crossing of the planes ----
    // True when the point lies within 10 image pixels of the planes' crossing in a plane tile.
    bool IsPointOnCrossing(CPoint pt);
    // One step of the crossing drag: nAction 0 press, 1 move, 2 release.
    virtual void MoveCrossing(int nAction, UINT nFlags, CPoint pt);
    // The crossing in shown pixels of a plane tile; false for other tiles or while it is undefined.
    bool GetCrossing(int nTile, CPoint& pt);

    // ---- mouse ----
    void OnLButtonDown(UINT nFlags, CPoint pt) override;
    void OnLButtonUp(UINT nFlags, CPoint pt) override;
    void OnMouseMove(UINT nFlags, CPoint pt) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL SetToolCursor(CDicomSeries* pSeries) override;
    void OnToolLevelWindow(int nKind, UINT nFlags, CPoint pt) override;

    // The cursor over the crossing: a four-headed move arrow.
    static constexpr int CURSOR_MOVE_CROSSING = 534;
    // Colours of the planes' lines, and of the scout tile's lines (the localizer colours).
    static constexpr GfxColor kCoronalGreen{0, 208, 0, 255};
    static constexpr GfxColor kSagittalCyan{0, 208, 208, 255};

    void DrawCrossReferenceLines(ICanvas& canvas, int nTile);
    void DrawScoutLines(ICanvas& canvas);

  protected:
    void DrawTitleBar(ICanvas& canvas) override;
    // The image view's texts and measurements without Cobb angles: they are not drawn over the planes.
    void DrawAnnotationsAndMeasurements(ICanvas& canvas, int nFrame, int nTile) override;

  private:
    // What the plane geometry reads of the axial series and its two reconstructions.
    struct Planes
    {
        CDicomSeries* A = nullptr;
        CDicomSeries* XZ = nullptr;
        CDicomSeries* YZ = nullptr;
        uint64_t S = 0, E = 0, N = 0, v = 0;
        uint64_t i = 0, j = 0;
        uint64_t Wa = 0, Ha = 0, Wc = 0, Hc = 0, Ws = 0, Hs = 0;
        bool bInverted = false, bXZRotated = false, bYZRotated = false;
    };
    // False unless the three series and the decoded images of their current frames exist and the
    // axial frame lies in its volume.
    bool GetPlanes(Planes& p);
    void SetSeriesFrame(CDicomSeries* pSeries, uint64_t nFrame);
    void MovePlanes(int nTile, CPoint pt);
    void ToggleMode();
    void RefitTiles();

    int m_nActiveTile = -1;
    bool m_bShowAllLocalizerLines = false;
    bool m_bDrawCrossReferenceLines = true;
    bool m_bMoveAxialCross = false;
    bool m_bMoveCoronalCross = false;
    bool m_bMoveSagittalCross = false;
    bool m_bImgMPRChecked = false;
    CRect m_rcMPR;
};
