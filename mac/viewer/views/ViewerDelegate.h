// What the views ask of the application's shell: they reach it as the application's delegate and
// never keep a series across events, naming series through the document.
#pragma once

class CDicomSeries;
class CRect;
class DICOMDocument;
class DICOMSeries;
class QScrollArea;

class ViewerDelegate
{
  public:
    virtual ~ViewerDelegate() = default;
    virtual DICOMDocument* getDocument() = 0;
    // The View menu's switches; a shell that has none shows no rulers and no grid.
    virtual bool getShowHorizontalRuler() { return false; }
    virtual bool getShowVerticalRuler() { return false; }
    virtual bool getShowGrid() { return false; }
    // The crop tool's rectangle (stored pixels) applied to the series; a shell without it crops nothing.
    virtual void cropToRectangle_Rect(CDicomSeries* series, const CRect& rect) { (void)series, (void)rect; }
    // A series dropped on a view, by its identifier; the shell knows which identifiers are open.
    virtual void loadSeriesOfID(unsigned long id) { (void)id; }
    // What the thumbnail pane asks and hands over; a shell without a series view shows no tiles.
    virtual int getSeriesTile(DICOMSeries* series) const { return (void)series, -1; }
    virtual bool isTheActiveSeries(DICOMSeries* series) const { return (void)series, false; }
    virtual void closeSeries(DICOMSeries* series) { (void)series; }
    virtual void changeSeriesLoadState(DICOMSeries* series) { (void)series; }
    virtual void activateSeries(DICOMSeries* series) { (void)series; }
    virtual void loadSeries(DICOMSeries* series) { (void)series; }
    virtual QScrollArea* getThumbnailView() const { return nullptr; }

    // What the mouse tools hand over; a shell without them ignores them.
    // The active series goes to the frame (a click on another tile, the frame browser).
    virtual void setActiveFrame(int) {}
    virtual void setActiveFrame_ofSeries(int, CDicomSeries*) {}
    // A level/window drag ended: the window applies for good.
    virtual void updateWindowCenter_andWidth(int, int) {}
    // The series' frames or images changed (a VOI LUT switched off by the level/window tool).
    virtual void onSeriesChanged(bool) {}
    // Marks the visible image view and the thumbnail strip for redisplay.
    virtual void redrawViews() {}

    // What the series and MPR views hand over.
    // The MPR view's active tile changed: the frame controls follow its series.
    virtual void onMPRTileChanged() {}
    // The series of the MPR view's clicked tile, for the level/window and the tolerance panels.
    virtual void onWindowChanged(CDicomSeries*) {}
    virtual void onToleranceChanged(CDicomSeries*) {}
    // One frame back or forward on the series (the MPR view's wheel).
    virtual void onSeriesPreviousImage(CDicomSeries*) {}
    virtual void onSeriesNextImage(CDicomSeries*) {}
    // The MPR view's switch that the series view's lines of all frames follow.
    virtual bool getShowAllLocalizerLines() { return false; }
    // The series view's series-chooser and close commands; a shell without them does nothing.
    virtual void closeActiveSeries() {}
    // The thumbnail pane shows again which series the tiles hold.
    virtual void redrawPane() {}

    // The application's delegate when it is the viewer's shell; null otherwise (tests of single views).
    static ViewerDelegate* current();
};
