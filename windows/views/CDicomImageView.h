// The frames view: the active series' frames in a grid of tiles, drawn with a title band, borders and the
// frame bitmaps; base of the series and MPR views, which override its virtual operations.
#pragma once

#include "CDicomDocView.h"
#include "CView.h"
#include "CCobbAngle.h"
#include "CMode.h"
#include "CPolyline.h"
#include "CRect.h"
#include "CString.h"
#include "CStringA.h"
#include "GfxTypes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAnnotation;
class CDicomDoc;
class CDicomFile;
class CDicomFrame;
class CDicomSeries;
class CLine;
class CRoi;
class ICanvas;
class PixelShape;

// What an ROI hit test found under a point: nothing, the inside, or one of the eight handles.
enum RoiHitCode
{
    ROI_HIT_NONE = 0,
    ROI_HIT_INSIDE = 1,
    ROI_HIT_TOP_LEFT = 2,
    ROI_HIT_TOP = 3,
    ROI_HIT_TOP_RIGHT = 4,
    ROI_HIT_LEFT = 5,
    ROI_HIT_RIGHT = 6,
    ROI_HIT_BOTTOM_LEFT = 7,
    ROI_HIT_BOTTOM = 8,
    ROI_HIT_BOTTOM_RIGHT = 9
};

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
    void SetTilesLayout(unsigned nRows, unsigned nColumns, unsigned nFirstTileSize) override;
    void GetTilesLayout(unsigned& nRows, unsigned& nColumns) const override;
    virtual void FitAllTiles();
    void FitTilesToView() override { FitAllTiles(); }
    void SetTargetTile(int nTile) override;
    int GetTargetTile() const { return m_nTargetTile; }
    virtual int GetTileFrame(int nTile) { return nTile + static_cast<int>(m_clViewMode.GetFirstVisible()); }
    virtual int GetActiveTile();
    virtual bool GetApplyZoomToRange();
    virtual bool GetApplyAnnotationsToRange();
    int GetTileAtPoint(CPoint pt) const;
    double GetFitScale(int nTile) const;

    // ---- tile coordinates ----
    // Client pixels to image pixels of the tile's frame. With bAspect the result counts stored pixels of
    // the frame's file (the points annotations keep); without it, pixels of the shown (shape-corrected)
    // image. Missing series or tile: the point stays.
    void ClientToImage(int nTile, CPoint* pt, bool bAspect);
    // As above, then held inside the image; false when the tile is missing.
    bool ClientToImageClamped(int nTile, CPoint* pt, bool bAspect);
    // Normalises the rectangle and maps both corners with holding; false for a negative tile.
    bool ClientToImageRect(int nTile, CRect* rc, bool bAspect);
    // Shown-image pixels held inside the current ultrasound region; true when nothing had to move.
    bool ClientToUSRegion(int nTile, CPoint* pt);
    // Stored image pixels of the tile's frame to client pixels.
    void ImageToClient(int nTile, int* x, int* y);
    // Keep the free end of a segment from an anchor inside the image (stored pixels) or inside the
    // tile's destination rectangle (client pixels) while it is dragged.
    bool ClipToImage(int nTile, CPoint anchor, CPoint* pt);
    void ClipToTileImage(int nTile, CPoint anchor, CPoint* pt);
    // How the tile's frame is shown: its file's pixel shape (square when the frame has no file).
    PixelShape GetTilePixelShape(int nTile);

    // ---- hit tests (client points) ----
    virtual int IsPointInImage(int nTile, CPoint pt);
    virtual bool IsPointInUSRegion(int nTile, CPoint pt);
    virtual bool IsPointOnText(int nTile, CPoint pt);
    virtual bool IsPointOnDistance(int nTile, CPoint pt);
    virtual bool IsPointOnAngle(int nTile, CPoint pt);
    virtual bool IsPointOnArrow(int nTile, CPoint pt);
    virtual bool IsPointOnArrowPoint(int nTile, CPoint pt);
    virtual bool IsPointOnDistancePoint(int nTile, CPoint pt);
    virtual bool IsPointOnAnglePoint(int nTile, CPoint pt);
    virtual void SelectUSRegionAtPoint(int nTile, CPoint pt);
    // ROI hits look at the frame the tile shows only and remember the ROI found in m_pActiveRoi.
    int GetROIPartAtPoint(int nTile, CPoint pt);
    int GetROIHandleAtPoint(int nTile, CPoint pt);
    bool IsPointOnROIText(int nTile, CPoint pt);
    bool IsPointOnCobbAnglePoint(int nTile, CPoint pt);
    bool IsPointOnPolylinePoint(int nTile, CPoint pt);
    bool IsPointOnCobbAngleText(int nTile, CPoint pt);
    bool IsPointOnPolylineText(int nTile, CPoint pt);
    // Size of a measurement label in the measurement font, unscaled and times the tile scale.
    CSize MeasureMeasurementText(std::u16string_view text, int nTile);
    CSize MeasureScaledMeasurementText(std::u16string_view text, int nTile);

    const CMode& GetMode() const { return m_clViewMode; }
    CMode& GetMode() { return m_clViewMode; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    CRect GetClientRect() const { return m_rcClient; }
    CRect GetTilesButtonRect() const { return m_rcTiles; }
    CRect GetCloseButtonRect() const { return m_rcClose; }
    std::u16string GetTitleText();
    static Placeholder ChoosePlaceholder(CDicomSeries& series);

    // ---- measurement tools and their editing ----
    // Steps of the measurement tools: nKind 0 press, 1 move, 2 release; pt in client pixels. Each
    // works on the tile under pt and its series' active frame, and returns whether it took the event.
    bool OnToolDistance(int nKind, UINT nFlags, CPoint pt);
    bool OnToolDistanceUS(int nKind, UINT nFlags, CPoint pt);
    bool OnToolAngle(int nKind, UINT nFlags, CPoint pt);
    bool OnToolCobbAngle(int nKind, UINT nFlags, CPoint pt);
    bool OnToolPolyline(int nKind, UINT nFlags, CPoint pt);
    bool OnToolROI(int nKind, UINT nFlags, CPoint pt);
    // The press of the rectangle tool is the dispatcher's; this step takes its moves and release.
    bool OnToolRectROI(int nKind, UINT nFlags, CPoint pt);
    // Abandons every measurement construction and drag (the tool changed).
    void CancelMeasurementTools();
    // Editing of finished items: a press grabs (true) or not; moves and the release finish the drag.
    bool MoveDistancePoint(int nKind, UINT nFlags, CPoint pt);
    bool MoveAnglePoint(int nKind, UINT nFlags, CPoint pt);
    bool MoveCobbAnglePoint(int nKind, UINT nFlags, CPoint pt);
    bool MoveCobbAngleText(int nKind, UINT nFlags, CPoint pt);
    bool MovePolylinePoint(int nKind, UINT nFlags, CPoint pt);
    bool MovePolylineText(int nKind, UINT nFlags, CPoint pt);
    bool ChangeROI(int nKind, UINT nFlags, CPoint pt);
    bool MoveROIText(int nKind, UINT nFlags, CPoint pt);
    // Deletes the ROI whose outline or label is under pt; true whenever the tile exists.
    bool EraseROI(CPoint pt);
    // Deletes the annotation, Cobb angle, polyline or ROI under pt (press); the release ends the press.
    bool EraseItem(int nKind, UINT nFlags, CPoint pt);
    // Index in the tile's frame's list of the Cobb angle / polyline at pt (a point or the label), -1 none.
    int GetCobbAngleAtPoint(int nTile, CPoint pt);
    int GetPolylineAtPoint(int nTile, CPoint pt);
    // New measurements between stored image points, for the caller to keep; null without an image.
    std::unique_ptr<CAnnotation> CreateDistanceAnnotation(int nTile, CPoint p0, CPoint p1, int nRegion);
    std::unique_ptr<CAnnotation> CreateAngleAnnotation(int nTile, CPoint p0, CPoint p1, CPoint p2);
    // Top-left corner (stored image pixels) of the statistics label of an ROI with rectangle rc.
    CPoint GetROITextPosition(CDicomFrame* pFrame, int nTile, const CRect& rc);

    // A repaint request watcher; without one the view's window is invalidated.
    std::function<void(bool bErase)> m_fnInvalidate;

    // Colours of the cycle.
    static constexpr GfxColor kBlue{59, 135, 255, 255};
    static constexpr GfxColor kMagenta{204, 64, 204, 255};
    static constexpr GfxColor kWhite{255, 255, 255, 255};

  protected:
    virtual void DrawTitleBar(ICanvas& canvas);
    // Pieces of the caption band the views share: the band filled (and returned), the place of a
    // 16 x 16 button (at scale 1) at its left or right end, the tiles and close buttons drawn in their
    // places, and the caption's font.
    CRect DrawTitleBand(ICanvas& canvas) const;
    CRect TitleButtonRect(const CRect& rcBand, bool bRightEnd) const;
    void DrawTilesButton(ICanvas& canvas, const CRect& rcBand);
    void DrawCloseButton(ICanvas& canvas, const CRect& rcBand);
    GfxFont TitleFont() const;
    virtual void DrawFrameImage(ICanvas& canvas, int nTile, int nFrame, const CRect& rcDest,
                                const CRect& rcSource);
    // Frame nFrame in tile nTile with its overlays, clipped to the tile: the picture, corner texts, image
    // rulers, the ultrasound regions when bUSRegions, kept selections, annotations and measurements, and
    // the pixel value and ROIs.
    void DrawTileFrame(ICanvas& canvas, int nTile, int nFrame, const CTile& tile, const CRect& rcBorder,
                       bool bUSRegions);
    // The tiles laid out in the client area below the caption, with ruler strips when bRulers; bRefit
    // as CMode::SetRect takes it.
    void LayOutTiles(bool bRulers, bool bRefit);
    // Overlays drawn over each shown frame, in this order.
    virtual void DrawRulers(ICanvas& canvas, int nTile);
    // The frame's information texts in the tile's corners.
    virtual void DrawCornerTexts(ICanvas& canvas, const CRect& rcSource, const CRect& rcBorder, int nFrame,
                                 int nTile);
    // rc is the tile's border moved in by 2 pixels at the left and the bottom.
    virtual void DrawImageRulers(ICanvas& canvas, const CRect& rc, int nFrame, int nTile);
    // The ultrasound regions while the distance tool is chosen: the current one green, others red.
    virtual void DrawUSRegions(ICanvas& canvas, int nTile);
    // Outlines of the selections kept on the frame, in each selection's own colour.
    virtual void DrawKeptSelections(ICanvas& canvas, int nFrame, int nTile);
    virtual void DrawAnnotationsAndMeasurements(ICanvas& canvas, int nFrame, int nTile);
    virtual void DrawPixelValueAndROIs(ICanvas& canvas, int nFrame, int nTile);
    virtual void DrawGrid(ICanvas& canvas, int nTile);
    // The zoom-window band as marching ants of the phase, while a zoom-window drag runs.
    virtual void DrawWindowRectangle(ICanvas& canvas, const CRect& rc, int nPhase);
    // The selection outlines of every tile as marching ants; nTile only chooses the series.
    virtual void DrawSelection(ICanvas& canvas, int nTile);

    void DrawTextAnnotations(ICanvas& canvas, int nFrame, int nTile);
    void DrawArrows(ICanvas& canvas, int nFrame, int nTile);
    // Length of an arrowhead in client pixels: odd, growing with the image's columns and the tile scale.
    int GetArrowHeadSize(int nTile);
    // The annotations of one type a tile draws: the one being made (active tile only), then the frame's.
    std::vector<CAnnotation*> GetTileAnnotations(int nFrame, int nTile, int nType);
    static GfxColor AnnotationColor(const CAnnotation& annotation);
    // An annotation's text in the character set of the series' current (or first) file.
    CString AnnotationText(int nTile, const char* text);
    CPoint ToClient(int nTile, CPoint p);
    // Pixels of the shown image (ultrasound regions) to client pixels.
    void ShownToClient(int nTile, int* x, int* y);
    CRect ImageRectToClient(int nTile, const CRect& rc);
    // The frame's size in stored pixels, from the shown size the tile keeps.
    CSize GetStoredImageSize(int nTile);

    // ---- measurements ----
    void DrawDistances(ICanvas& canvas, int nFrame, int nTile);
    void DrawAngles(ICanvas& canvas, int nFrame, int nTile);
    void DrawCobbAngles(ICanvas& canvas, int nFrame, int nTile);
    void DrawPolylines(ICanvas& canvas, int nFrame, int nTile);
    // The label texts of a distance between stored points: one, or for an ultrasound region whose axes
    // have different units, one per axis.
    void GetDistanceLabels(int nFrame, int nTile, const CAnnotation& annotation, CPoint p0, CPoint p1,
                           std::u16string& label1, std::u16string& label2);
    // The arc between two arms at a vertex (client points), after the arms' shadows when asked.
    void DrawAngleArc(ICanvas& canvas, CPoint V, CPoint A, CPoint B, GfxColor color, GfxColor shadow,
                      bool bShadowArms);
    void DrawMeasurementLabel(ICanvas& canvas, int nTile, CPoint anchor, const std::u16string& text,
                              const GfxFont& font, GfxColor color);
    // Measurement labels in client pixels: the fitted size of the tile's image times the tile scale.
    double GetMeasurementFontPixels(int nTile);
    GfxFont GetMeasurementOptionFont(double size);
    bool IsPointOnLabel(int nTile, CPoint anchor, std::u16string_view text, CPoint pt);

    // ---- regions of interest ----
    void DrawROIs(ICanvas& canvas, int nFrame, int nTile);
    void DrawROIText(ICanvas& canvas, int nFrame, int nTile, CRoi& roi, int nIndex);
    // Position and size texts of a rectangle (client pixels) being drawn, moved or resized.
    void DrawROIExtent(ICanvas& canvas, int nFrame, int nTile, const CRect& rcClient);
    void DrawROIOutline(ICanvas& canvas, const CRect& rc, bool bRectangle, bool bCorners);
    GfxFont GetROIFont(int nTile);

    // The readout of the intensity picker beside the pointer.
    void DrawPixelValue(ICanvas& canvas, int nFrame, int nTile);
    // Size of the centimetre ruler labels before the cap of 10.
    virtual int GetImageRulerFontSize(int nTile, int nFrame);
    // Millimetres (or image pixels) per shown pixel along x and y for the strips and the grid, and the
    // unit they count in (0 pixels, 1 millimetres, 2 centimetres).
    void GetRulerSpacing(int nTile, double& sx, double& sy, int& nUnit);

    void InvalidateView(bool bErase);
    CTile* GetTileRecord(int nTile) const
    {
        return nTile >= 0 ? m_clViewMode.GetTile(static_cast<uint32_t>(nTile)) : nullptr;
    }
    // The frame a tile shows, or null.
    CDicomFrame* GetTileFrameObject(int nTile);
    // The data set of the tile's frame, else of the series' current frame, else of its first file.
    CDicomFile* GetTileDicomFile(int nTile);
    // The image point of a client point: stored pixels held inside the frame; false without series,
    // tile or frame.
    bool GetImagePoint(int nTile, CPoint pt, CPoint& ptImage);
    // ROI hits: bHandles leaves out the inside; bText tests the label rectangles instead.
    int HitTestROIs(int nTile, CPoint pt, bool bHandles, bool bText);
    bool IsPointOnAnnotationPoint(int nTile, CPoint pt, int nType);
    // Image size of a tile's frame: its decoded image, else the series' current frame, else 512 x 512.
    void RefreshTileImageSize(int nTile);

    // ---- measurement tools: shared steps ----
    // Places a Cobb angle's label beside the first line, below its end or (bAbove, after a drag) above.
    void PlaceCobbAngleLabel(CCobbAngle& cobb, int nTile, int nWidth, bool bAbove);
    // Places the label of the polyline under construction beside the last click for a text of that size.
    void PlacePolylineLabel(int nTile, std::u16string_view text);
    void PlacePolylineLengthLabel(int nTile);
    // A construction's press in stored pixels of the tile's image, clamped to it; false off the image.
    bool PressInImage(int nTile, CPoint pt, CPoint& p);
    // Starts a distance or angle with its new element as the one shown; false, with bTool dropped, when
    // none could be made.
    bool BeginMeasurement(std::unique_ptr<CAnnotation> pNew, bool& bTool);
    // Ends the arrow, distance or angle under construction (kept or abandoned): its element goes, its
    // tool flag bTool drops, the clicks count from 0 again and the tiles are redrawn.
    void EndMeasurement(bool& bTool);
    // The pointer a construction follows: clipped to the tile's image from the last click, in its
    // stored pixels.
    CPoint FollowedPoint(int nTile, CPoint pt);
    // The rubber rectangle of a new ROI spanning the press point and pt.
    void StretchNewROI(CPoint pt);
    // Whether the ROI pointer still points into the frame's list.
    static bool HoldsRoi(CDicomFrame* pFrame, const CRoi* pRoi);
    // The drag from m_ptStart to pt in stored pixels of the tile's frame, truncated or rounded.
    CPoint DragInStoredPixels(int nTile, CPoint pt, bool bRound);
    // Where the dragged end (m_nChangedPoint) of m_pHitLine goes with the pointer at pt: in stored pixels,
    // cut back to the image along the line from its other end.
    CPoint DraggedLineEnd(int nTile, CPoint pt);
    // The press of an item drag: the frame of the tile under pt (that tile in nTile), or null unless the
    // tile shows a series and the mouse tool is nTool or the move tool.
    CDicomFrame* PressedFrame(CPoint pt, int nTool, int& nTile);
    // Moves the annotation's changed end by a drag to pt, held on the image along the line from its
    // other end; the caller's press stored both ends in m_ptFirst and m_ptSecond.
    void DragChangedEnd(CPoint pt);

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

  public:
    // The tile outlined as a destination while one is chosen, -1 none; and a thumbnail dragged over the
    // view with the pointer's client position (the series view also keeps its context-menu point here).
    int m_nTargetTile = -1;
    bool m_bDragOver = false;
    CPoint m_ptDragOver;

  protected:
    // Tool and drag state; the mouse tools set it, the overlays read it.
    CRoi* m_pActiveRoi = nullptr;
    CAnnotation* m_pAnnotation = nullptr;
    CCobbAngle m_clCobbAngle;
    CPolyline m_clPolyline;
    bool m_bScroll = false;
    // Set while every tile shows the whole of its image as the last fit left it: a new size of the view
    // (a window manager maximising after the first paint) fits again. The user's zoom or pan clears it.
    bool m_bKeepFitted = false;
    bool m_bFrameBrowser = false;
    bool m_bZoomWindow = false;
    bool m_bZoomDynamic = false;
    bool m_bLevelWindow = false;
    bool m_bROITool = false;
    bool m_bRectROITool = false;
    bool m_bChangeROITool = false;
    bool m_bMoveROITool = false;
    bool m_bMeasureCobbAngle = false;
    bool m_bPolyline = false;
    char m_nClicks = 0;
    int m_nDashPhase = 0;
    // The last pointer position over an image, in client pixels.
    CPoint m_ptGlobal;
    CRect m_rcNewROI;
    CRect m_rcChangeROI;
    CRect m_rcWindow;

    // ==== Mouse input, tool dispatch, navigation, zoom, cursors (CDicomImageViewMouse.cpp,
    // CDicomImageViewNavigation.cpp) ====
  public:
    // The timer that animates the zoom-window band.
    static constexpr UINT_PTR TILES_TIMER_ID = 31100;
    // Cursor pictures of the tools (the program's own cursors beside the standard ones).
    enum ToolCursor : int
    {
        CURSOR_ZOOM_LIMIT = 498,
        CURSOR_ZOOM_IN = 499,
        CURSOR_ZOOM_OUT = 500,
        CURSOR_MAGNIFIER = 501,
        CURSOR_TARGET = 518,
        CURSOR_OPEN_HAND = 519,
        CURSOR_POINTING_HAND = 525,
        CURSOR_TEXT = 526,
        CURSOR_ERASER_LIGHT = 527,
        CURSOR_ERASER_DARK = 528,
        CURSOR_STOP = 529,
        CURSOR_SUN = 530
    };

    // The window's mouse messages.
    void OnLButtonDown(UINT nFlags, CPoint pt) override;
    void OnLButtonUp(UINT nFlags, CPoint pt) override;
    void OnRButtonDown(UINT nFlags, CPoint pt) override;
    void OnRButtonUp(UINT nFlags, CPoint pt) override;
    void OnMButtonDown(UINT nFlags, CPoint pt) override;
    void OnMButtonUp(UINT nFlags, CPoint pt) override;
    void OnMouseMove(UINT nFlags, CPoint pt) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnLButtonDblClk(UINT nFlags, CPoint pt) override;
    // The set-cursor message: TRUE when the view chose the cursor.
    virtual BOOL OnSetCursor();
    void OnTimer(UINT_PTR nIDEvent) override;

    // A press of a tool (the left button's tool, or the tool mapped to the right or middle button), and
    // its release.
    virtual void OnToolButtonDown(int nTool, UINT nFlags, CPoint pt);
    virtual void OnToolButtonUp(int nTool, UINT nFlags, CPoint pt);
    // Sets the cursor of the tool, drag and keys over the pointer; FALSE when it leaves the cursor alone.
    virtual BOOL SetToolCursor(CDicomSeries* pSeries);
    // Abandons whatever a tool was doing (the tool changed).
    void CancelMouseTool() override;

    // Navigation steps; nKind 0 press, 1 move, 2 release.
    virtual void OnToolPan(int nKind, UINT nFlags, CPoint pt);
    virtual void OnToolFrameBrowser(int nKind, UINT nFlags, CPoint pt);
    virtual void OnToolLevelWindow(int nKind, UINT nFlags, CPoint pt);
    virtual void OnToolZoom(int nKind, UINT nFlags, CPoint pt);
    virtual void OnToolZoomWindow(int nKind, UINT nFlags, CPoint pt);
    virtual void OnToolDynamicZoom(int nKind, UINT nFlags, CPoint pt);

    // Zoom and pan of tiles. Scales are display pixels per shown image pixel.
    double GetFitWidthScale(int nTile) const;
    double GetFitHeightScale(int nTile) const;
    // Sets the scale of the tile (of every tile of its series with zoom applied to the range); no redraw.
    void SetTileScale(int nTile, double dScale);
    // Brings a point of the shown image to the middle of the visible range.
    void CenterTileOnPoint(int nTile, CPoint ptImage);
    // Moves the visible range by shown-image pixels (positive: the image moves right and down); redraws.
    void PanTile(int nTile, int dx, int dy);
    void ZoomToWindowRect();
    // The zoom commands of the view.
    void OnActualSize();
    void OnZoomIn();
    void OnZoomOut();
    void OnFitOnScreen();
    void OnFitWidth();
    void OnFitHeight();
    void OnUpdateZoomCommand(CCmdUI* pCmdUI);

    // Zoom limits and steps.
    static constexpr double kMinScale = 0.2;
    static constexpr double kMaxScale = 8.0;
    static constexpr double kZoomStep = 0.2;

    // True while a series-loading thread of a disc load runs; the application sets it. Printing waits.
    static std::function<bool()> s_fnSeriesLoading;

  protected:
    // Maps the zoom commands; the constructor calls it.
    void MapZoomCommands();
    // Maps the print commands (through the print dialog, direct, preview); the constructor calls it.
    void MapPrintCommands();
    // Prints the active series with ID_FILE_PRINT (the print dialog) or ID_FILE_PRINT_DIRECT.
    void OnFilePrint(UINT nCommand);
    // True when the tile's series, its current frame and that frame's decoded image exist.
    bool TileHasImage(int nTile);
    // The cursor position in client pixels.
    CPoint GetCursorClientPos();
    // True when the point is on a label, end point or handle that the move and erase tools take.
    bool IsPointOnItem(int nTile, CPoint pt);
    // Ends the polyline under construction (without its last line when asked) and adds what is left to
    // the active frame; false, changing nothing, without that frame.
    bool EndPolyline(bool bDropLast);
    // True on an ultrasound series whose frame has a current ultrasound region: distances measure in it.
    bool UsesUSDistance(int nTile);
    // True when the series of the tile under the point has its active frame.
    bool HasActiveFrame(CPoint pt);
    void SetZoomOnTiles(const std::function<double(int nTile, double dScale)>& fnScale);

    bool m_bLButtonDown = false;
    bool m_bMButtonDown = false;
    bool m_bRButtonDown = false;
    // Point of the press or of the last drag step; the dynamic-zoom anchor (shown image pixels); the last
    // band point.
    CPoint m_ptStart;
    CPoint m_ptFirst;
    CPoint m_ptEnd;
    // The window when a level/window drag began, in rescaled units.
    int m_nKeepWinCenter = 0;
    int m_nKeepWinWidth = 0;

    // ==== Annotation tools, lookup, context menus and commands (CDicomImageViewAnnotationTools.cpp) ====
  public:
    // nKind 0 press, 1 move, 2 release; true when the step took something.
    virtual bool OnToolText(CPoint pt);
    virtual bool OnToolArrow(int nKind, CPoint pt);
    virtual bool MoveAnnotation(int nKind, CPoint pt);
    virtual bool MoveArrowPoint(int nKind, CPoint pt);
    virtual void ShowAnnotationMenu(CPoint pt);
    // Annotations of the active frame of a tile's series: under a client point, under the cursor, the
    // first selected one; null when none.
    virtual CAnnotation* GetAnnotationAtPoint(int nTile, CPoint pt);
    virtual CAnnotation* GetAnnotationAtCursor();
    virtual CAnnotation* GetSelectedAnnotation(int nTile);
    // Selects the annotation under the point (with its copies on the range while the switch is on).
    virtual void SelectAnnotationAtPoint(int nTile, CPoint pt);

    // The commands of the annotation context menus; each works on the active tile's selected annotation.
    void OnEditText();
    void OnDeleteText();
    void OnAddToFrameRange();
    void OnAnnotationColor();
    void OnDeleteOnActiveFrame();
    void OnMeasurementFont();

    // Picks an element of the series' headers for the annotation entry dialog's "From Header...": in,
    // the element to preselect (-1 none); out, the picked element and its value text. True on OK. The
    // application sets it, as the header viewer lies above the views.
    std::function<bool(CDicomSeries* pSeries, UINT nHelpContext, int& nGroup, int& nElement,
                       CString& strValue)>
        m_fnPickFromHeader;

  protected:
    // Maps the annotation commands; the constructor calls it.
    void MapAnnotationCommands();
    // The active tile's series and its active frame, and the selected annotation when it is of one of
    // the types (0 ends the list); false when any is missing.
    bool GetSelectedOfType(CDicomSeries*& pSeries, CDicomFrame*& pFrame, CAnnotation*& pAnno,
                           std::initializer_list<int> types);

    bool m_bMoveAnnotation = false;
    bool m_bMoveArrowPoint = false;
    bool m_bArrow = false;
    // The grabbed annotation's offset at the press.
    int m_nAnnoOffsetX = 0;
    int m_nAnnoOffsetY = 0;

    // ==== Keyboard (CDicomImageViewKeyboard.cpp) ====
  public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  protected:
    // ---- measurement tools and their editing ----
    // m_ptStart (above) is the press point and drag origin: client pixels for constructions and point
    // drags, the clamped image point for label drags. m_ptFirst is the anchor of a dragged end (its other
    // end, image pixels), a distance's first point, an angle's second click (client pixels).
    // Image pixels at the press of the point being dragged; an angle's second and third point.
    CPoint m_ptSecond;
    CPoint m_ptThird;
    // Index of the point being dragged, -1 none.
    int m_nChangedPoint = -1;
    bool m_bMeasureDistance = false;
    bool m_bMeasureAngle = false;
    bool m_bMoveDistancePoint = false;
    bool m_bMoveAnglePoint = false;
    bool m_bMoveCobbAnglePoint = false;
    bool m_bMoveCobbAngleText = false;
    bool m_bMovePolylinePoint = false;
    bool m_bMovePolylineText = false;
    bool m_bMoveROIText = false;
    bool m_bEraser = false;
    // The stored Cobb angle or polyline (and its line) being dragged; they belong to the frame.
    CCobbAngle* m_pHitCobbAngle = nullptr;
    CLine* m_pHitLine = nullptr;
    CPolyline* m_pHitPolyline = nullptr;
    // The RoiHitCode of an ROI grab, and the ROI's rectangle (image pixels) at the press.
    int m_nROIHit = 0;
    CRect m_rcPrevROI;
    // Owns the distance or angle under construction, which m_pAnnotation shows while it lasts.
    std::unique_ptr<CAnnotation> m_pNewAnnotation;
    // A label drag of a Cobb angle or polyline (Item): the press, while the tool is nTool or the move
    // tool, grabs the item findLabel(tile, frame) finds under the pointer into pHit and sets bMoving;
    // the moves shift the label with the pointer, clamped to the image; the release lets it go.
    template <class Item, class FindLabel>
    bool DragItemLabel(int nKind, CPoint pt, int nTool, FindLabel findLabel, Item*& pHit, bool& bMoving);
    // A point drag of a Cobb angle or polyline (Item): the press, while the tool is nTool or the move
    // tool and isOnPoint says the pointer is on a line end, grabs the first of the frame's items
    // (count, item) with a line end under it into pHit and sets bMoving; the moves drag that end,
    // clipped to the image; the release calls finish(item, tile) and lets it go.
    template <class Item, class Finish>
    bool DragItemPoint(int nKind, CPoint pt, int nTool, bool (CDicomImageView::*isOnPoint)(int, CPoint),
                       long long (CDicomFrame::*count)() const, Item* (CDicomFrame::*item)(long long) const,
                       Finish finish, Item*& pHit, bool& bMoving);

    // ==== Localizer and cross-reference lines (CDicomImageViewLocalizer.cpp): where the slices of one
    // series cut the image another tile shows; the series and MPR views draw them ====
  public:
    // The plane of one image: its Image Position (Patient), Image Orientation (Patient) and Pixel
    // Spacing texts and its stored rows and columns.
    struct LocalizerPlane
    {
        CStringA position;
        CStringA orientation;
        CStringA spacing;
        int rows = 0;
        int columns = 0;
    };
    static constexpr GfxColor kLocalizerGreen{0, 191, 0, 255};
    static constexpr GfxColor kLocalizerYellow{255, 255, 0, 255};
    static constexpr GfxColor kLocalizerCyan{0, 255, 255, 255};

    // The plane of frame nFrame of the file (its own elements, else those of its functional groups);
    // false when the file or one of the three elements is missing.
    static bool GetLocalizerPlane(CDicomFile* pFile, unsigned long nFrame, LocalizerPlane& plane);
    // Stored pixels of the tile's image to client pixels, unrounded: the mapping of ImageToClient
    // without its integer steps. False without the tile or its series.
    bool StoredToClient(int nTile, double x, double y, GfxPointF& pt);
    // Where the reference cuts the target image tile nTile shows, in client pixels, cut down to the
    // part inside rcBound; false when the planes do not cross or the line misses rcBound.
    bool GetLocalizerSegment(int nTile, const LocalizerPlane& target, const LocalizerPlane& reference,
                             const CRect& rcBound, GfxPointF& a, GfxPointF& b);
    // On tile nTile (which shows another series of the active series' study, in another orientation)
    // the lines of pActive: with bAllFrames every frame of its current volume in green, otherwise its
    // active frame in yellow; clipped to the tile and kept inside rcDest. Returns the lines drawn.
    int DrawSeriesLocalizerLines(ICanvas& canvas, int nTile, const CRect& rcDest, CDicomSeries* pActive,
                                 bool bAllFrames);
    // On tile nScoutTile, which shows pScout, the lines of pAxial's frames: every frame of its current
    // volume in green when bAllFrames, then its active frame in cyan. Returns the lines drawn.
    int DrawScoutLocalizerLines(ICanvas& canvas, int nScoutTile, CDicomSeries* pScout, CDicomSeries* pAxial,
                                bool bAllFrames);

  private:
    // Draws the line of one reference frame of a target; true when one was drawn.
    bool DrawLocalizerLine(ICanvas& canvas, int nTile, const LocalizerPlane& target,
                           const LocalizerPlane& reference, const CRect& rcBound, GfxColor color,
                           double dWidth);
    // The lines of every frame of the series' current volume in green, up to the first frame without
    // its place in space; returns the lines drawn.
    int DrawVolumeLocalizerLines(ICanvas& canvas, int nTile, const LocalizerPlane& target,
                                 CDicomSeries& series, const CRect& rcBound, double dWidth);
};
