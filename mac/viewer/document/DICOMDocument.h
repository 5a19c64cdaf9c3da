// The viewer's one model object: the open series in the order they were opened, the active one among
// them, opening files and DICOMDIR series into new series, scout links, closing, and undo and redo of
// the active series.
#pragma once

#include "DICOMSeries.h"
#include "MacTypes.h"
#include "NSIndexSet.h"
#include "NSObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDicomDir;
class CRect;
class MCRegion;
class CDicomSeries;

// What the document asks of the application while it makes a series active (the shell supplies it).
class DICOMDocumentDelegate
{
  public:
    virtual ~DICOMDocumentDelegate() = default;
    virtual void updateFrameSlider() = 0;
    // 0 series view, 1 frames view, 2 multiplanar view.
    virtual int getSelectedTab() = 0;
    virtual void redrawPane() = 0;
    // Opening records of a DICOMDIR the shell has read, asked for by the DICOMDIR windows; a shell
    // without them opens nothing.
    virtual void openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir*, unsigned long, unsigned long) {}
    virtual void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir*, unsigned long,
                                                                          unsigned long, const NSIndexSet&)
    {
    }
    virtual void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir*, unsigned long, unsigned long,
                                                                     unsigned long)
    {
    }
};

class DICOMDocument : public NSObject
{
  public:
    DICOMDocument() = default;
    ~DICOMDocument() override;
    DICOMDocument(const DICOMDocument&) = delete;
    DICOMDocument& operator=(const DICOMDocument&) = delete;

    // The application shell; null leaves setActiveSeries: without its views.
    void setDelegate(DICOMDocumentDelegate* delegate) { m_pDelegate = delegate; }

    // ---- opening; the new series is appended and returned, or null (the wrapper warned) ----
    DICOMSeries* openFile(const NSString& path);
    // The last step of openFile on a file read already (DICOMSeries::FileRead).
    DICOMSeries* openReadFile(DICOMSeries::FileRead& read);
    DICOMSeries* openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                                     unsigned long study,
                                                                     unsigned long series);
    // The last step of openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries on a series read already
    // (DICOMSeries::readSeries; null when it could not be read).
    DICOMSeries* openReadSeries(std::unique_ptr<CDicomSeries> read);
    // While one lives, the tree is kept although no open series uses it yet (a job builds it or reads a
    // series from it, and closing a series meanwhile deletes the trees no series uses). Made and
    // destroyed on the main thread.
    class TreeHold
    {
      public:
        explicit TreeHold(CDicomDir* dir);
        ~TreeHold();
        TreeHold(const TreeHold&) = delete;
        TreeHold& operator=(const TreeHold&) = delete;

      private:
        CDicomDir* m_pDir;
    };
    // Appends the wrapper as it is (the DICOMDIR loader fills it afterwards); the document owns it.
    void addSeries(DICOMSeries* series);
    // Offers the series scouts of its study, or offers it to the study's series when it is a scout.
    void searchForScoutSeries(CDicomSeries* series);

    // ---- queries; an index outside the list stands for no series ----
    uint64_t getSeriesCount() const { return m_vcSeries.size(); }
    DICOMSeries* getSeries(uint64_t index) const;
    DICOMSeries* getSeries() const;
    int32_t getActiveSeries() const { return m_nActiveSeries; }
    DICOMSeries* getSeriesOfID(unsigned long id) const;
    bool isTheActiveSeries(const DICOMSeries* series) const;
    // True only when it built the coronal and sagittal reconstructions.
    bool setActiveSeries(int32_t index);
    void setActiveSeriesFromID(unsigned long id);
    // Frames of the open series of the active series' study that show an image.
    unsigned long getStudyFrames() const;

    // ---- closing ----
    void closeSeries(DICOMSeries* series);
    void closeSeriesOfNumber(int32_t index);
    void clear();
    void closeAllSeries() { clear(); }


    // ---- pixel selections of the active frame, or of every frame of the processing range while the
    // apply-to-range switch is on (a progress window then counts the frames; an active frame outside
    // the range only warns). A null series does nothing; the shapes stay the caller's. ----
    void newRegion_Region(CDicomSeries* series, MCRegion* region);
    void addRegion_Region(CDicomSeries* series, MCRegion* region);
    void intersectRegion_Region(CDicomSeries* series, MCRegion* region);
    void subRegion_Region(CDicomSeries* series, MCRegion* region);
    void newRegion_Rect(CDicomSeries* series, CRect& rect);
    void addRegion_Rect(CDicomSeries* series, CRect& rect);
    void intersectRegion_Rect(CDicomSeries* series, CRect& rect);
    void subRegion_Rect(CDicomSeries* series, CRect& rect);
    void newRegion_CenterX_CenterY_Radius(CDicomSeries* series, int x, int y, int radius);
    void addRegion_CenterX_CenterY_Radius(CDicomSeries* series, int x, int y, int radius);
    void intersectRegion_CenterX_CenterY_Radius(CDicomSeries* series, int x, int y, int radius);
    void subRegion_CenterX_CenterY_Radius(CDicomSeries* series, int x, int y, int radius);
    void newRegion_CenterX_CenterY_RadiusX_RadiusY(CDicomSeries* series, int x, int y, int rx, int ry);
    void addRegion_CenterX_CenterY_RadiusX_RadiusY(CDicomSeries* series, int x, int y, int rx, int ry);
    void intersectRegion_CenterX_CenterY_RadiusX_RadiusY(CDicomSeries* series, int x, int y, int rx, int ry);
    void subRegion_CenterX_CenterY_RadiusX_RadiusY(CDicomSeries* series, int x, int y, int rx, int ry);
    // Over a range every frame grows its own area from the same point.
    void newMagicWand_XPos_YPos(CDicomSeries* series, int x, int y);
    void addMagicWand_XPos_YPos(CDicomSeries* series, int x, int y);
    void intersectMagicWand_XPos_YPos(CDicomSeries* series, int x, int y);
    void subMagicWand_XPos_YPos(CDicomSeries* series, int x, int y);
    // Over a range every frame selects the colour picked on the active frame.
    void newColorPicker_XPos_YPos(CDicomSeries* series, int x, int y);
    void addColorPicker_XPos_YPos(CDicomSeries* series, int x, int y);
    void intersectColorPicker_XPos_YPos(CDicomSeries* series, int x, int y);
    void subColorPicker_XPos_YPos(CDicomSeries* series, int x, int y);
    // Modifications of the active series' selection (the similar-of-series one names its series).
    void modifySelectionFeather(unsigned int pixels);
    void modifySelectionSimilar();
    void modifySelectionSmartSimilar();
    void modifySelectionSimilarOfSeries_minValue_maxValue(CDicomSeries* series, int low, int high);
    void modifySelectionGrow();
    void modifySelectionSmartGrow();
    void modifySelectionExpand(unsigned int pixels);
    void modifySelectionContract(unsigned int pixels);
    void modifySelectionTraceContour(unsigned int pixels);
    void modifySelectionSurround(unsigned int pixels);
    void modifySelectionAddInterior();
    // A copy of the current selection kept in the colour (null: the frame chooses), on the frames the
    // switch names; an active frame outside the range keeps nothing and says nothing.
    void keepSelection(unsigned int* color);

    // ---- undo and redo of image edits of the active series ----
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

  private:
    // The range rule of every selection operation: op(frame index) once for the active frame, or for
    // each frame of the range under a progress window of the two texts (1-based position, count).
    void applySelection(CDicomSeries* series, const char* firstText, const char* frameText,
                        const std::function<void(unsigned long)>& op);
    CDicomSeries* activeDicomSeries() const;
    // Common selection tolerance and window limits of a newly opened series.
    static void PrepareSeries(CDicomSeries* series);
    // Deletes the kept DICOMDIRs no open series refers to any more.
    static void DeleteUnusedDicomDirs();

    std::vector<std::unique_ptr<DICOMSeries>> m_vcSeries;
    int32_t m_nActiveSeries = -1;
    DICOMDocumentDelegate* m_pDelegate = nullptr;
};
