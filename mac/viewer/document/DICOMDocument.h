// The viewer's one model object: the open series in the order they were opened, the active one among
// them, opening files and DICOMDIR series into new series, scout links, closing, and undo and redo of
// the active series.
#pragma once

#include "MacTypes.h"
#include "NSObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomSeries;
class DICOMSeries;

// What the document asks of the application while it makes a series active (the shell supplies it).
class DICOMDocumentDelegate
{
  public:
    virtual ~DICOMDocumentDelegate() = default;
    virtual void updateFrameSlider() = 0;
    // 0 series view, 1 frames view, 2 multiplanar view.
    virtual int getSelectedTab() = 0;
    virtual void redrawPane() = 0;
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
    DICOMSeries* openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                                     unsigned long study,
                                                                     unsigned long series);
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

    // ---- undo and redo of image edits of the active series ----
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

  private:
    // Common selection tolerance and window limits of a newly opened series.
    static void PrepareSeries(CDicomSeries* series);
    // Deletes the kept DICOMDIRs no open series refers to any more.
    static void DeleteUnusedDicomDirs();

    std::vector<std::unique_ptr<DICOMSeries>> m_vcSeries;
    int32_t m_nActiveSeries = -1;
    DICOMDocumentDelegate* m_pDelegate = nullptr;
};
