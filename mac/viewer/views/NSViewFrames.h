// The frames view: the frames of the document's active series in a grid of tiles, tile i showing frame
// (first visible frame + i), with rulers, grid, corner texts and overlays. The series and MPR views
// derive from it and replace what a tile shows; every operation is dynamically bound so that their
// answers decide it in all three views.
#pragma once

#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CMode.h"
#include "CPolyline.h"
#include "CRect.h"
#include "MCRegion.h"
#include "MacTypes.h"
#include "NSActionTarget.h"
#include "PixelShape.h"
#include "NSView.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class CDicomFrame;
class CDicomSeries;
class CLine;
class CPlaneGeometry;
class CRoi;
class DICOMDocument;
class NSColor;
class NSImage;
class NSEvent;
class NSMenu;
class NSMenuItem;
class NSObject;
class NSTrackingArea;
class NSTimer;

class NSViewFrames : public NSView, public NSRegisteredActionTarget<NSViewFrames>
{
  public:
    explicit NSViewFrames(QWidget* parent = nullptr);
    ~NSViewFrames() override;
    NSViewFrames(const NSViewFrames&) = delete;
    NSViewFrames& operator=(const NSViewFrames&) = delete;

    // ======== set-up and responder behaviour (NSViewFrames.cpp) ========
    // Reads the stored layout, clears the tool state and loads the pictures; the constructor runs it.
    virtual void awakeFromNib();
    // The rows and columns a view ("FramesView", "SeriesView") keeps in the defaults: the user-defined
    // pair while "<view> User Defined" is set, else the chosen one; as stored.
    static void storedLayout(const NSString& view, NSInteger& rows, NSInteger& columns);
    bool isFlipped() override { return true; }
    bool acceptsMouseMovedEvents() override { return true; }
    bool acceptsFirstResponder() override { return true; }
    void viewWillStartLiveResize() override;
    void viewDidEndLiveResize() override;
    void viewWillChangeFullScreen();
    void viewDidChangeFullScreen();
    // Everything is disabled without an active series with an image; then by the item's action.
    bool validateMenuItem(NSMenuItem* item) override;

    // ======== document, series, frame and picture of a tile (NSViewFrames.cpp) ========
    DICOMDocument* getDocument() const;
    // Here every tile shows the document's active series; null when there is none.
    virtual CDicomSeries* getDicomSeriesOfTile(uint32_t tile);
    bool hasManyFrames(uint32_t tile);
    virtual int getFrameOfTile(uint32_t tile);
    void setFirstVisibleFrame(unsigned long frame) { clViewMode.SetFirstVisible(uint32_t(frame)); }
    unsigned long getFirstVisibleFrame() const { return clViewMode.GetFirstVisible(); }
    int getSeriesIDOfTile(uint32_t tile);
    // The frame's platform picture (the frame owns it), the SR or PDF picture for such files; null when
    // the tile has no series or the frame no picture.
    NSImage* getImageOfTile(uint32_t tile);
    NSImage* getImageOfTile_andFrame(uint32_t tile, int frame);
    NSString getPatientNameOfSeries(CDicomSeries* series);
    NSString getPatientSexOfSeries(CDicomSeries* series);

    // ======== tiles (NSViewFrames.cpp) ========
    CTile* getTile(uint32_t tile) const { return clViewMode.GetTile(tile); }
    long getTilesCount() const { return clViewMode.GetTileCount(); }
    // The tile showing the active frame, -1 when it is not on screen or there is no active series.
    virtual int getActiveTile();
    // The first tile whose inner rectangle holds the point strictly; -1 on a ruler strip, in a gap or
    // outside every tile.
    int getTileOfPoint(const NSPoint& point);
    virtual void setTilesLayoutWithRows_andColumns_andFirstSize(uint32_t rows, uint32_t columns,
                                                                uint32_t firstSize);
    void getTilesLayoutWithRows_andColumns_andFirstSize(uint32_t* rows, uint32_t* columns,
                                                        uint32_t* firstSize) const;
    // Both are 0 while the shell hides the rulers; a shown ruler is one 9-point text line thick.
    void calculateRulerWidth_andHeight(int* width, int* height);
    void calculateTileSizes(bool redraw);
    // Also gives each tile min(its fit factor, its current scale): a tile shrinks to fit, never grows.
    virtual void calculateTileSizesAndScales(bool redraw);
    // Times calculateTileSizesAndScales ran, for the shell's tests.
    int layoutCount() const { return m_nLayoutCount; }
    // The colour panel's colour onto the selected arrow of the frame under the context menu.
    void changeAnnotationColor(const NSColor& color);

    // The series or its frames changed; reset (YES) starts the tiles over.
    virtual void onSeriesChanged(bool reset);

    // ======== drawing (NSViewFramesDrawing.cpp) ========
    void drawRect(const NSRect& dirtyRect) override;
    // Tiles whose frame picture changed size take the new size and their fit factor.
    void setImageSizes();
    virtual void onDrawPaneN1xN2();
    // The header strip with its title and the tile-layout and close buttons (sets rectTiles, rectClose).
    void drawHeaderWithTitle(const NSString& title);
    // Two one-point frames: the tile rectangle inflated by 2, and by 1.
    static void drawTileOutline(const CRect& tile);
    // What follows a tile's picture, corner texts and image rulers: probe, selection outline, regions,
    // kept selections, annotations, measurements, the shape being drawn, ROI and crop, grid.
    void drawOverlaysOnTile_andFrame(uint32_t tile, int frame);
    // A tile's picture clipped to its inner rectangle, then its corner texts and image rulers; the
    // caller saves the graphics state before and restores it after what it draws over them. Returns
    // the rectangle the picture was drawn into.
    CRect drawPictureOfTile_andFrame(uint32_t tile, int frame);
    void drawImageOnTile_andFrame_andDestRect_andSrcRect(uint32_t tile, int frame, const CRect* dest,
                                                         const CRect* source);
    void drawRulersOnTile(uint32_t tile);
    void drawGridOfTile(uint32_t tile);
    CRect getHorizontalRulerRect(const CRect& tileRect);
    CRect getVerticalRulerRect(const CRect& tileRect);
    void drawWindowRectangle(int phase);
    // View y of image row 0 as the picture is drawn (its source counted from the lower edge), from
    // which the vertical ruler and the grid count; equal to CTile::GetImageOriginY while the image is
    // centred.
    int getImageOriginYOfTile(uint32_t tile);

    // ======== corner texts and image rulers (NSViewFramesOverlays.cpp) ========
    void drawDefaultAnnotationsOnTile_andFrame_andScale_andFontScale(uint32_t tile, int frame, double scale,
                                                                     double fontScale);
    void drawImageRulersOnTile_andFrame(uint32_t tile, int frame);

    // ======== overlays drawn by the tool issues; empty here until they are built ========
    virtual void drawColorProbeOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawMovingElemOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawUSRegionsOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawKeptSelectionsOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawAnnotationTextsOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawAnnotationArrowsOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawDistancesOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawAnglesOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawCobbAnglesOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawPolylinesOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawROIToolPosOnTile_andFrame_andRect(uint32_t tile, int frame, const NSRect& rect);
    virtual void drawROIToolRectangleOnTile_andFrame(uint32_t tile, int frame);
    virtual void drawCropRectangleOnTile_andFrame(uint32_t tile, int frame);
    // The annotation of the tile's frame that is selected; null when none (the annotation tools).
    virtual CAnnotation* getSelectedAnnotationOfTile(int tile);

    // ======== zoom, fit and scroll (NSViewFramesGeometry.cpp) ========
    void setScaleFactorOfTile_Scale_Redraw(uint32_t tile, double scale, bool redraw);
    // CTile::GetScale of the tile; 1.0 without a tile.
    double getScaleFactorOfTile(uint32_t tile);
    // Scale at which the whole image fits the tile's inner rectangle less 2 pixels a side; 1.0 without
    // a tile or image. Unlike the layout's own fit these enlarge small images.
    double getFitFactorOfTile(int tile);
    // The point size of the texts drawn over a tile's image (labels of measurements, ROIs and text
    // annotations) in the annotation or the measurement face: fitted to the width the image takes on
    // the screen, at most the tile's, rather than to the image's matrix, so that a label reads alike
    // on 128 and 512 columns and at every zoom; never below kMinimumTextPoints.
    static double screenTextSizeOfTile(const CTile* tile, bool measurement);
    // The same size in image pixels, for the texts laid out in image coordinates.
    static double imageTextSizeOfTile(const CTile* tile, bool measurement);
    static constexpr double kMinimumTextPoints = 9;
    double getFitWidthFactorOfTile(uint32_t tile);
    double getFitHeightFactorOfTile(uint32_t tile);
    // The Image menu's zoom commands: the active tile, or every tile while the zoom range switch is on
    // (fitAllOnScreen always every tile, each at its own fit).
    void zoomActualSize();
    void zoomIn();
    void zoomOut();
    void fitOnScreen();
    void fitWidth();
    void fitHeight();
    void fitAllOnScreen();
    // Zooms the active tile so that rectWindow fills it, centred on the rectangle's middle.
    void zoomWindow();
    // Moves the visible part of a zoomed image by image pixels, kept within the image.
    void scrollToPosition_posX_posY(uint32_t tile, int dx, int dy);
    void setScrollPositionOfTile_withX_andY(int tile, int dx, int dy);
    void setScrollPositionOfTile_withPoint(int tile, const NSPoint* point);
    // Scrolls so that the image point (shown pixels) lies in the tile's middle (every tile of its series
    // while the zoom range switch is on); relative to a visible part that a scale change has just centred.
    void centerPoint_ofTile(NSPoint point, uint32_t tile);
    void centerViewOfTile_onPoint(int tile, NSPoint point);

    // ======== coordinate transforms and hit tests (NSViewFramesGeometry.cpp) ========
    // View point to image pixel in place; with aspect, to the stored pixel the core stretched into the
    // shown one. Nothing without a series or tile.
    void screenToImageNoTransformOfTile_Point_ChangeAspect(int tile, NSPoint* point, bool aspect);
    // The same, clamped into the (stored, with aspect) image; false when the tile does not exist.
    bool screenToImageOfTile_Point_ChangeAspect(int tile, NSPoint* point, bool aspect);
    bool screenToImageOfTile_Rect_ChangeAspect(int tile, CRect* rect, bool aspect);
    // The pointer's current position in the view, converted as above.
    bool getXYPosOfTile_ofPoint_ChangeAspect(int tile, NSPoint* point, bool aspect);
    // Shown image pixel clamped into the current ultrasound region; true when it lay inside.
    bool screenToUSRegionOfTile_Point(int tile, NSPoint* point);
    // Stored image point back to the view.
    void imageToScreenOfTile_Point(int tile, NSPoint* point);
    void imageToScreenOfTile_XPos_YPos(int tile, int* x, int* y);
    void imageToScreenOfTile_Rect(int tile, CRect* rect);
    // Moves the point along the line from the centre into the stored image of the tile's frame.
    bool setPointInsideImageOfTile_centerPoint_Point(int tile, NSPoint center, NSPoint* point);
    // Moves p2 along the line from p1 into the tile's destination rectangle.
    void setPointInsideDestinationRectOfTile_Point1_Point2(int tile, NSPoint p1, NSPoint* p2);
    // Where the reference plane of the geometry cuts the tile's image, in view points (the ends in the
    // tile's stored pixels, mapped unrounded through the pixel shape); false when the planes give no line.
    bool planeLineOnTile_geometry(int tile, const CPlaneGeometry& geometry, NSPoint& a, NSPoint& b);
    // Every other tile takes the zoom of the active tile: its scale and visible part when its image has
    // the same size (or the active tile has no fit), else the same zoom relative to its own fit. An
    // image of no size counts as the placeholder picture's size, 512 when that has none.
    void matchFieldOfViewOfTile_placeholder(int active, NSImage* placeholder);
    // How the core stretched the stored pixels of the tile's frame into its picture.
    PixelShape getPixelShapeOfTile(int tile);
    // 1 + the tile whose destination rectangle holds the point (bounds included), 0 for none.
    int cursorInsideImage_Point(uint32_t tile, NSPoint point);
    bool cursorInsideUSRegion_Point(uint32_t tile, NSPoint point);
    // The kind of annotation under the point: text, arrow, distance, angle.
    bool cursorInsideText_Point(uint32_t tile, NSPoint point);
    bool cursorInsideArrow_Point(uint32_t tile, NSPoint point);
    bool cursorInsideDistance_Point(uint32_t tile, NSPoint point);
    bool cursorInsideAngle_Point(uint32_t tile, NSPoint point);
    // The point lies within 3 image pixels of a point of the active frame's arrows, distances, angles,
    // or of a line end of its Cobb angles or polylines.
    bool cursorInArrowPoint_Point(uint32_t tile, NSPoint point);
    bool cursorInDistancePoint_Point(uint32_t tile, NSPoint point);
    bool cursorInAnglePoint_Point(uint32_t tile, NSPoint point);
    bool cursorInCobbAnglePoint_Point(uint32_t tile, NSPoint point);
    bool cursorInPolylinePoint_Point(uint32_t tile, NSPoint point);
    // Part of the crop rectangle, of a region of interest (also setting pActiveRoi) under the point.
    int cursorInsideCrop_Point(uint32_t tile, NSPoint point);
    int cursorInsideROITool_Point(uint32_t tile, NSPoint point);
    int cursorInsideROICorner_Point(uint32_t tile, NSPoint point);
    bool cursorInsideROIText_Point(uint32_t tile, NSPoint point);
    // The label box of a Cobb angle under the point; the angle (index, or the one under ptGlobal) whose
    // line end or label is under it, -1 or null for none; the size of a label as drawn.
    bool cursorInCobbAngleText_Point(uint32_t tile, NSPoint point);
    long getCobbAngleOfTile_Point(int tile, NSPoint point);
    CCobbAngle* getActiveCobbAngleOfTile(int tile);
    NSSize getCobbAngleTextSizeOfTile_andValue(int tile, const NSString& value);


    // ======== selection timer, region-of-interest and crop tools (NSViewFramesTools.cpp) =
    // The 0.033 s timer that marches the selection outline; it runs only while the active tile's series
    // has a selection.
    void startTimer();
    void stopTimer();
    void selectionTimer();
    // Tool actions: 0 pressed, 1 moved, 2 released, at a view point.
    void onROIToolAction_inPoint(int action, NSPoint point);
    void onRectROIToolAction_inPoint(int action, NSPoint point);
    bool onMoveROIToolAction_inPoint(int action, NSPoint point);
    bool onMoveROITextAction_inPoint(int action, NSPoint point);
    bool onEraseROIToolAction_inPoint(int action, NSPoint point);
    // Top-left of a region's statistics text (image pixels): below it, or above it in the lower half,
    // right-aligned in the right half; (0, 0) without a series, tile, frame or image.
    NSPoint getROITextPosOfFrame_andTile_andRect(int frame, int tile, const CRect& rect);
    void onCropAction_inPoint(int action, NSPoint point);
    void onCropRightAction_inPoint(int action, NSPoint point);
    // Replaces pActiveRoi by a region of the same kind in the rectangle (image pixels).
    void createROIOfSeries_inRect_onTile(CDicomSeries* series, const CRect& rect, int tile);

    // A series dragged from the thumbnail strip: its identifier as decimal text of the private type.
    static const NSString kSeriesDragType;
    NSDragOperation draggingEntered(NSDraggingInfo& info) override;
    void draggingExited(NSDraggingInfo* info) override;
    bool prepareForDragOperation(NSDraggingInfo& info) override;
    // Loads the series of the dropped identifier; refuses text that is not a plain decimal number, or
    // that names no open series.
    bool performDragOperation(NSDraggingInfo& info) override;
    // The identifier in the text: digits only, within unsigned long; false otherwise.
    static bool parseSeriesIdentifier(const QByteArray& text, unsigned long& id);

    // ======== mouse, wheel and key input (NSViewFramesInput.cpp) ========
    // What a button does follows the current tool (NSTool), the button and Control/Shift; the view pans,
    // sets level/window, browses frames, zooms and draws selection shapes itself, and hands the other
    // tools to their action methods with 0 pressed, 1 moved or dragged, 2 released.
    void mouseDown(NSEvent& event) override;
    void mouseDragged(NSEvent& event) override;
    void mouseUp(NSEvent& event) override;
    void mouseMoved(NSEvent& event) override;
    void otherMouseDown(NSEvent& event) override;
    void otherMouseDragged(NSEvent& event) override;
    void otherMouseUp(NSEvent& event) override;
    void rightMouseDown(NSEvent& event) override;
    void rightMouseDragged(NSEvent& event) override;
    void rightMouseUp(NSEvent& event) override;
    void scrollWheel(NSEvent& event) override;
    void flagsChanged(NSEvent& event) override;
    void keyDown(NSEvent& event) override;
    // Every tool back to idle: flags, steps, the element under construction, the timer, the crop.
    virtual void onToolChanged();
    void cancelCrop();

    // ======== annotation tools (NSViewFramesAnnotations.cpp) ========
    // New annotations of the tile's frame, the caller's; null without series, frame, image or tile.
    CAnnotation* createTextAnnotationOnTile_Text(int tile, const char* text);
    CAnnotation* createArrowAnnotationOnTile_startPoint_endPoint(int tile, NSPoint start, NSPoint end);
    // The annotation of the tile's frame under the view point (ptGlobal for the active one).
    CAnnotation* getAnnotationOfTile_Point(int tile, NSPoint point);
    CAnnotation* getActiveAnnotationOfTile(int tile);
    NSSize getAnnotationTextSizeOfTile_andValue(int tile, const CStringA& value);
    void selectAnnotationOfTile_Point(int tile, NSPoint point);
    bool onAnnotationTextAction_inPoint(int action, NSPoint point);
    bool onAnnotationArrowAction_inPoint(int action, NSPoint point);
    bool onMoveAnnotationAction_inPoint(int action, NSPoint point);
    bool onMoveArrowPointAction_inPoint(int action, NSPoint point);
    bool onAnnotationEraseAction_inPoint(int action, NSPoint point);
    // The context menu of the annotation, measurement or ultrasound region under the point.
    void onRClickAnnotationOnPoint_Event(NSPoint point, NSEvent& event);
    // Its commands, on the selected annotation of the frame under ptMenu.
    void onMenuTextProperties(NSObject* sender);
    void onMenuTextDelete(NSObject* sender);
    void onMenuTextAddToFrameRange(NSObject* sender);
    void onMenuArrowColor(NSObject* sender);
    void onMenuArrowDelete(NSObject* sender);
    void onMenuArrowAddToFrameRange(NSObject* sender);
    void onMenuMeasurementProperties(NSObject* sender);
    void onMenuMeasurementColor(NSObject* sender);
    void onMenuMeasurementDelete(NSObject* sender);
    void onMenuMeasurementAddToFrameRange(NSObject* sender);
    void changeMeasurementColor(const NSColor& color);
    void onMenuUSRegionEnableFirstRegion(NSObject* sender);
    void onMenuUSRegionEnablePreviousRegion(NSObject* sender);
    void onMenuUSRegionEnableNextRegion(NSObject* sender);
    void onMenuUSRegionEnableLastRegion(NSObject* sender);
    void onMenuUSRegionSetActiveUSRegion(NSObject* sender);

    // ======== measurement tools (NSViewFramesMeasurements.cpp) ========
    CAnnotation* createDistanceAnnotationOnTile_startPoint_endPoint_usRegion(int tile, NSPoint start, NSPoint end,
                                                                           unsigned long region);
    CAnnotation* createAngleAnnotationOnTile_startPoint_endPoint1_endPoint2(int tile, NSPoint vertex, NSPoint end1,
                                                                          NSPoint end2);
    CAnnotation* createCoobAngleAnnotationOnTile_startPoint_endPoint1_endPoint2(int tile, NSPoint vertex,
                                                                              NSPoint end1, NSPoint end2);
    // Label sizes in the measurement font: unscaled, and scaled by the tile's zoom for polylines.
    NSSize getMeasurementTextSizeOfTile_Value(int tile, const NSString& value);
    NSSize getMeasurementTextSizeOfTile_andValue(int tile, const CStringA& value);
    NSSize getPolylineTextSizeOfTile_andValue(int tile, const CStringA& value);
    // The polyline of the tile's frame whose line end or drawn label is under the point; -1 or null.
    long getPolylineOfTile_Point(int tile, NSPoint point);
    CPolyline* getActivePolylineOfTile(int tile);
    bool cursorInsidePolylineText_Point(uint32_t tile, NSPoint point);
    bool onMeasureDistanceAction_inPoint(int action, NSPoint point);
    bool onUSMeasurementAction_inPoint(int action, NSPoint point);
    bool onMeasureAngleAction_inPoint(int action, NSPoint point);
    bool onMeasureCobbAngleAction_inPoint(int action, NSPoint point);
    bool onPolylineAction_inPoint(int action, NSPoint point);
    bool onPolylineRightAction_inPoint(int action, NSPoint point);
    bool onMoveDistancePointAction_inPoint(int action, NSPoint point);
    bool onMoveAnglePointAction_inPoint(int action, NSPoint point);
    bool onMoveCobbAnglePointAction_inPoint(int action, NSPoint point);
    bool onMoveCobbAngleTextAction_inPoint(int action, NSPoint point);
    bool onMovePolylinePointAction_inPoint(int action, NSPoint point);
    bool onMovePolylineTextAction_inPoint(int action, NSPoint point);

    // Makes the three views and the thumbnail pane known to the window files.
    static void registerViewClasses();

    // ======== state ========
    CMode clViewMode;
    // A live resize or full-screen change is under way: drawing only fills the background.
    bool bIsResizing{};
    // 0 none, 1 Control, 2 Shift, 3 both.
    uint8_t nKeyState{};
    // Points a multi-click tool has placed.
    uint8_t nStep{};
    int nRectPos{};
    bool bScroll{};
    bool bLevelWindow{};
    bool bZoomWindow{};
    bool bZoomDynamic{};
    bool bSelRectangle{};
    bool bSelPolygon{};
    bool bSelCircle{};
    bool bSelEllipse{};
    bool bSelFreeHand{};
    bool bArrow{};
    bool bMeasureDistance{};
    bool bMeasureAngle{};
    bool bMeasureCobbAngle{};
    bool bEraser{};
    bool bMoveAnnotation{};
    bool bMoveArrowPoint{};
    bool bMoveDistancePoint{};
    bool bMoveAnglePoint{};
    bool bMoveCobbAnglePoint{};
    bool bMoveCobbAngleText{};
    bool bLColorProbe{};
    bool bRColorProbe{};
    bool bROITool{};
    bool bRectROITool{};
    bool bChangeROITool{};
    bool bMoveROITool{};
    bool bMoveROIText{};
    bool bPolyline{};
    bool bMovePolylinePoint{};
    bool bMovePolylineText{};
    bool bCreateCrop{};
    bool bMoveCrop{};
    bool bChangeCrop{};
    bool bFrameBrowser{};
    int nAnnoOffsetX{};
    int nAnnoOffsetY{};
    bool timerIsOn{};
    // Owned; animates the selection outline every 0.033 s.
    NSTimer* timerSelection{};
    // Phase of that animation, 0 to 11.
    int nStartPos{};
    NSPoint ptStart{};
    NSPoint ptEnd{};
    NSPoint ptFirst{};
    NSPoint ptSecond{};
    NSPoint ptThird{};
    // Last pointer position seen by mouseMoved.
    NSPoint ptGlobal{};
    // Where the left button last went down (view): a release away from it ends a dragged step.
    NSPoint ptPress{};
    CRect rcSel{};
    CRect rectWindow{};
    CRect rcPrevRect{};
    CRect rcROITool{};
    CRect rcPrevROITool{};
    int nKeepWinCenter{};
    int nKeepWinWidth{};
    // Owned while under construction.
    CAnnotation* pAnnotation{};
    // -1 when no point is being moved.
    int nChangedPoint{-1};
    CRoi* pActiveRoi{};
    MCRegion clRegion;
    CPolyline clPolyline;
    CCobbAngle clCobbAngle;
    // Owned by the view's list of tracking areas.
    NSTrackingArea* trackingArea{};
    CCobbAngle* pCobbAngle{};
    CPolyline* pPolyline{};
    CLine* pSelectedLine{};
    // Pictures kept for the run by NSImage::imageNamed; null when the bundle lacks them.
    NSImage* imageStop{};
    NSImage* imageSR{};
    NSImage* imagePDF{};
    NSRect rectTiles{};
    bool m_bImgTilesChecked{};
    NSImage* m_imgTilesChecked{};
    NSImage* m_imgTilesUnchecked{};
    NSRect rectClose{};
    bool m_bImgCloseChecked{};
    NSImage* m_imgCloseChecked{};
    NSImage* m_imgCloseUnchecked{};
    // Where the last context menu was asked for; validation and its actions use the tile under it.
    NSPoint ptMenu{};

  protected:
    int m_nLayoutCount{};

  private:
    // The zoom commands' one rule: the active tile only, or every tile, each at scaleOf(tile).
    void applyScale(const std::function<double(uint32_t)>& scaleOf, bool everyTile);
    // The active tile's scale, 1.0 when the active frame is on no tile.
    double activeTileScale();
    void centerOn(uint32_t tile, const NSPoint& point);
    int annotationKindAt(uint32_t tile, NSPoint point);
    // The series' active frame with the point converted to its stored pixels; null without either.
    CDicomFrame* activeFrameAt(uint32_t tile, NSPoint* point);
    bool annotationPointAt(uint32_t tile, NSPoint point, int kind, bool withOffset);
    int roiPartAt(uint32_t tile, NSPoint point, bool inside);
    bool cobbAngleLabelHolds(int tile, const CCobbAngle& angle, const NSPoint& image);
    // Press and moves of the two region tools draw the rubber band from the press; true for the release
    // that ends a drawing (the flag is cleared).
    bool regionRubberBand(int action, NSPoint point, bool& drawing);
    // A pan, zoom or level/window drag is under way: selections are not drawn meanwhile.
    bool isDraggingViewTool() const;

    // Every tool flag, step and modifier state back to none, the selection timer stopped, the element
    // under construction dropped and the borrowed ones let go.
    void resetToolFlags();
    // Input helpers (NSViewFramesInput.cpp).
    // The event's view point and its tile; false when the tile's series has no image (ignored).
    bool eventTarget(const NSEvent& event, NSPoint& point, int& tile, CDicomSeries*& series);
    void pressLevelWindow(CDicomSeries* series, const NSPoint& point);
    // What a middle or right press does by its mouse option (0 pan ... 5 frame browser, middle only).
    void pressOption(int option, bool middle, const NSEvent& event, int tile, CDicomSeries* series,
                     const NSPoint& point);
    void pressZoomClick(int tile, bool control);
    void pressZoomWindow(int tile, const NSPoint& point);
    void pressDynamicZoom(int tile, const NSPoint& point);
    // The drags and releases every button shares (pan, level/window, browser, zoom window, dynamic).
    bool dragCommon(int tile, CDicomSeries* series, const NSPoint& point);
    bool releaseCommon(CDicomSeries* series, const NSPoint& point);
    void levelWindowAt(CDicomSeries* series, const NSPoint& point, int& center, int& width);
    void moveChain(int action, const NSPoint& point);
    // The drag (1) or release (2) of an end point or label of a finished element, when one is held.
    bool dragElementPart(int action, const NSPoint& point);
    // A press of a measuring tool on a handle of one of its finished elements picks that handle up.
    bool pressOnHandle(int tool, const NSPoint& point);
    // A release after a drag ends the step the press began, as a second click there would.
    bool releaseStep(int tool, CDicomSeries* series, const NSPoint& point);
    // A finished selection shape (image pixels) to the document, combined by nKeyState: 0 new,
    // 1 subtract, 2 add, 3 intersect; tool 9 grows the magic wand, 10 picks the colour at the point.
    void selectRect(CDicomSeries* series, CRect& rect);
    void selectCircle(CDicomSeries* series, int x, int y, int radius);
    void selectEllipse(CDicomSeries* series, int x, int y, int rx, int ry);
    void selectOutline(CDicomSeries* series, MCRegion* outline);
    void selectAtPoint(CDicomSeries* series, int tool, int x, int y);
    void installTrackingArea();
    void removeTrackingArea();
    // The frame a tool works on: the active frame of the tile's series.
    CDicomFrame* activeFrameOfTile(int tile);
    // Sends a menu command by name to the application's delegate.
    void sendToDelegate(const char* action);
    // Shared by the distance and the angle drags (NSViewFramesMeasurements.cpp).
    void placeAngleLabel(int tile, const NSPoint& vertex, const NSPoint& first, const NSPoint& second);
    void placeCobbLabel(int tile, CCobbAngle& angle, bool creating);
    void placePolylineLabel(int tile, const CStringA& text);
    bool movePolylineOrCobbPoint(int action, NSPoint point, bool polyline);
    bool moveLabel(int action, NSPoint point, bool polyline);
    bool moveAnnotationPoint(int action, NSPoint point, int kind);
    // The stored size of the tile's frame image; false without series, frame, image or tile.
    bool toolImageSize(int tile, int& width, int& height);
    // The tile the tools work on: the active one (presses elsewhere only activate a tile).
    int toolTile(const NSPoint& point);
    void insertMeasurement(bool angle);
    // Starts a distance or angle with its new element in place of the last one; false, with flag
    // dropped, when none could be made.
    bool beginMeasurement(CAnnotation* annotation, bool& flag);
    void refreshAngleText(int tile, CAnnotation& angle);
    bool polylineLabelHolds(int tile, CPolyline& polyline, const NSPoint& view);
    // The annotation of the frame whose point or whole is being dragged: borrowed from the frame's list,
    // so never deleted by the view (pAnnotation is the view's own element under construction).
    CAnnotation* pMovedAnnotation{};

    // The context menu commands' annotation: the active tile's selected one when it is of a kind named,
    // with the series under ptMenu and its current frame (NSViewFramesAnnotations.cpp).
    CAnnotation* menuAnnotation(std::initializer_list<int> kinds, CDicomSeries** series, CDicomFrame** frame);
    void runPropertiesOf(std::initializer_list<int> kinds);
    void deleteFromCurrentFrame(std::initializer_list<int> kinds);
    void addToEveryOtherFrame(std::initializer_list<int> kinds);
    void showColorPanelFor(std::initializer_list<int> kinds, bool measurement);
    // The overlays' colour of an annotation, and the hover highlight (NSViewFramesAnnotationOverlays.cpp).
    void setOverlayColour(const NSColor& colour);
    bool hoverHighlights() const;
};
