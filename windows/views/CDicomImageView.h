// The frames view: the active series' frames in a grid of tiles, drawn with a title band, borders and the
// frame bitmaps; base of the series and MPR views, which override its virtual operations.
#pragma once

#include "CDicomDocView.h"
#include "CView.h"
#include "CMode.h"
#include "CRect.h"
#include "GfxTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class CDicomDoc;
class CDicomFrame;
class CDicomSeries;
class ICanvas;

class CDicomImageView : public CView, public CDicomDocView
{
  public:
    // The placeholder shown where a frame has no bitmap.
    enum class Placeholder
    {
        NonImage,
        StructuredReport,
        Mpeg
    };

    // dDesktopScale is the desktop height over 1080; the title band and fonts grow with it.
    explicit CDicomImageView(CDicomDoc* pDoc, double dDesktopScale = 1.0);
    ~CDicomImageView() override;

    // Window life: registers with the document and lays out the grid; the window's creation reads the
    // grid from "ImageView Tiles Layout".
    int OnCreate() override;
    void OnCreate(unsigned nRows, unsigned nColumns);
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSize(int cx, int cy);
    void OnMove(int x, int y) override;
    void OnDestroy() override;
    void OnDraw(ICanvas& canvas) override;

    // ---- document view ----
    Kind GetViewKind() const override { return Kind::Image; }
    void OnSeriesChanged(bool bFit) override;
    void UpdateTileImageSizes(bool bErase) override;
    int GetTileCount() const override { return m_clViewMode.GetTileCount(); }
    unsigned GetFirstVisible() const override { return m_clViewMode.GetFirstVisible(); }
    void SetFirstVisible(unsigned nFrame) override { m_clViewMode.SetFirstVisible(nFrame); }

    // ---- layout ----
    virtual CDicomSeries* GetTileSeries(int nTile);
    virtual int64_t GetTileSeriesID(int nTile);
    virtual void RecalcLayout(bool bRedraw);
    virtual void RecalcLayoutAndFit();
    virtual void SetTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize);
    virtual void FitAllTiles();
    virtual int GetTileFrame(int nTile) { return nTile + static_cast<int>(m_clViewMode.GetFirstVisible()); }
    virtual int GetActiveTile();
    virtual bool GetApplyZoomToRange();
    virtual bool GetApplyAnnotationsToRange();
    int GetTileAtPoint(CPoint pt) const;
    double GetFitScale(int nTile) const;

    const CMode& GetMode() const { return m_clViewMode; }
    CMode& GetMode() { return m_clViewMode; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    CRect GetClientRect() const { return m_rcClient; }
    CRect GetTilesButtonRect() const { return m_rcTiles; }
    CRect GetCloseButtonRect() const { return m_rcClose; }
    std::u16string GetTitleText();
    static Placeholder ChoosePlaceholder(CDicomSeries& series);

    // A repaint request watcher; without one the view's window is invalidated.
    std::function<void(bool bErase)> m_fnInvalidate;

    // Colours of the cycle.
    static constexpr GfxColor kBlue{59, 135, 255, 255};
    static constexpr GfxColor kMagenta{204, 64, 204, 255};
    static constexpr GfxColor kWhite{255, 255, 255, 255};

  protected:
    virtual void DrawTitleBar(ICanvas& canvas);
    virtual void DrawFrameImage(ICanvas& canvas, int nTile, int nFrame, const CRect& rcDest, const CRect& rcSource);
    // Overlays drawn over each shown frame, in this order; each belongs to its own drawing unit and draws
    // nothing until that unit overrides it.
    virtual void DrawRulers(ICanvas&, int /*nTile*/) {}
    virtual void DrawCornerTexts(ICanvas&, const CRect& /*rcSource*/, const CRect& /*rcBorder*/, int /*nFrame*/,
                                 int /*nTile*/)
    {
    }
    virtual void DrawImageRulers(ICanvas&, const CRect& /*rc*/, int /*nFrame*/, int /*nTile*/) {}
    virtual void DrawUSRegions(ICanvas&, int /*nTile*/) {}
    virtual void DrawKeptSelections(ICanvas&, int /*nFrame*/, int /*nTile*/) {}
    virtual void DrawAnnotationsAndMeasurements(ICanvas&, int /*nFrame*/, int /*nTile*/) {}
    virtual void DrawPixelValueAndROIs(ICanvas&, int /*nFrame*/, int /*nTile*/) {}
    virtual void DrawGrid(ICanvas&, int /*nTile*/) {}
    virtual void DrawWindowRectangle(ICanvas&) {}
    virtual void DrawSelection(ICanvas&, int /*nTile*/) {}

    void InvalidateView(bool bErase);
    // Image size of a tile's frame: its decoded image, else the series' current frame, else 512 x 512.
    void RefreshTileImageSize(int nTile);

    CDicomDoc* m_pDoc;
    CMode m_clViewMode;
    double m_dDesktopScale;
    int m_nTitleHeight;
    int m_nFontIncrement = 0;
    std::u16string m_strRulerFont = u"Lucida";
    CRect m_rcClient;
    CRect m_rcTiles;
    CRect m_rcClose;
    bool m_bImgTilesChecked = false;
    bool m_bImgCloseChecked = false;
};
