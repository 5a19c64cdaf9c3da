// One open series of the viewer: the core series it owns, its thumbnail, the platform pictures of its
// frames and the patient and series texts that lists and titles show.
#pragma once

#include "CStringA.h"
#include "MacTypes.h"
#include "NSObject.h"

#include <memory>

class CDicomDir;
class CDicomFile;
class CDicomSeries;
class NSImage;

class DICOMSeries : public NSObject
{
  public:
    DICOMSeries();
    // initWithSeries: takes the series (null allowed), switches its VOI LUT on when it has one and makes
    // the thumbnail.
    explicit DICOMSeries(CDicomSeries* series);
    // Frees only the thumbnail: owners send clear before they let a wrapper go.
    ~DICOMSeries() override;
    DICOMSeries(const DICOMSeries&) = delete;
    DICOMSeries& operator=(const DICOMSeries&) = delete;

    // ---- opening; each shows its own warning and answers NO on failure ----
    // A DICOM file, or a JPEG, PNG, BMP or TIFF picture (by extension) as a one-frame series.
    bool openFile(const NSString& path);
    // openFile in three steps, so that the read can leave the main thread: prepareFileRead on the main
    // thread (a protected file asks for its password there; false when the question was given up),
    // readFile on any thread (it touches nothing but the record), and openReadFile on the main thread
    // again (the warnings, the series and its thumbnail). A picture is read by the last step.
    struct FileRead
    {
        FileRead();
        ~FileRead(); // wipes the password
        FileRead(const FileRead&) = delete;
        FileRead& operator=(const FileRead&) = delete;

        NSString path;
        CStringA filePath;
        bool picture = false;
        bool isProtected = false;
        CStringA password;                // wiped by the read
        std::unique_ptr<CDicomFile> file; // what was read; null when it did not read
        CStringA problem;                 // the core's reason when it did not read
    };
    static bool prepareFileRead(const NSString& path, FileRead& read);
    static void readFile(FileRead& read);
    bool openReadFile(FileRead& read);
    bool openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                             unsigned long study, unsigned long series);
    // The same in two steps: readSeries on any thread (it touches the tree and the new series only;
    // null when the series could not be read), openReadSeries on the main thread (the warning for a
    // null series, else the series taken with its thumbnail).
    static std::unique_ptr<CDicomSeries> readSeries(CDicomDir* dir, unsigned long patient,
                                                    unsigned long study, unsigned long series);
    bool openReadSeries(std::unique_ptr<CDicomSeries> series);
    // Reads the series again from the DICOMDIR it came from, keeping its identifier; the old series
    // stays when the new one cannot be read.
    bool reOpenSeries_ofStudy_andSeries(unsigned long patient, unsigned long study, unsigned long series);
    // Deletes the core series; the thumbnail stays.
    void clear();

    // ---- access; neutral values without a series ----
    CDicomSeries* getDICOMSeries() const { return m_pSeries.get(); }
    unsigned long getSeriesID() const;
    unsigned long getFrameCount() const;
    unsigned long getActualFrameCount() const;
    unsigned long getFileCount() const;
    int getActiveFrame() const;
    void setActiveFrame(int frame);
    CDicomFile* getActiveDicomFile() const;
    NSString getPath() const;

    // ---- platform pictures of frames ----
    // The frame's cached picture (the frame owns it).
    NSImage* getImage() const;
    NSImage* getImageOfFrame(unsigned long frame) const;
    // New pictures the caller owns.
    NSImage* getImageCopy() const;
    NSImage* getImageCopyOfFrame(unsigned long frame) const;
    NSImage* getEmptyImageOfFrame(unsigned long frame) const;
    void discardUIImages();
    // The same for any core series, also one no wrapper holds (a reconstruction); null ignored.
    static void discardUIImagesOf(CDicomSeries* series);
    void discardUIImageOfFrame(unsigned long frame);

    // ---- burn-in: what the frames view paints over a tile, drawn into a picture of the frame at one
    // picture pixel per shown pixel (no zoom, offset or ruler band). Each draws nothing without a series
    // or a frame image; annotation points are stored pixels and are mapped to shown ones by the file's
    // pixel shape, and lengths are the view's. ----
    // frameNumber is the number shown after "Fr:".
    void drawDefaultAnnotationsOfFrame_onImage_FrameNumber(unsigned long frame, NSImage* image, int frameNumber) const;
    void drawRulersOfFrame_onImage(unsigned long frame, NSImage* image) const;
    void drawAnnotationTextsOfFrame_onImage(unsigned long frame, NSImage* image) const;
    void drawAnnotationArrowsOfFrame_onImage(unsigned long frame, NSImage* image) const;
    void drawDistancesOfFrame_onImage(unsigned long frame, NSImage* image) const;
    void drawAnglesOfFrame_onImage(unsigned long frame, NSImage* image) const;
    void drawKeptSelectionsOfFrame_onImage(unsigned long frame, NSImage* image) const;
    void drawROIsOfFrame_onImage(unsigned long frame, NSImage* image) const;
    // The overlay planes are already part of the picture the caller asked for: locks the focus only.
    void drawOverlaysOfFrame_onImage(unsigned long frame, NSImage* image) const;
    // The groups chosen in the annotation selection panel, in their fixed order; the overlay step only
    // when withOverlayStep.
    void drawChosenAnnotationsOfFrame_onImage(unsigned long frame, NSImage* image, bool withOverlayStep) const;
    // A copy of the frame at its current window (with the file's overlays when they are chosen; the
    // overlay switch is set for the copy alone) with the chosen groups drawn on it; the caller owns it.
    // Null without a frame image.
    NSImage* getBurntInImageOfFrame(unsigned long frame) const;
    // The same picture made by getImageCopyOfFrame: or, when empty, getEmptyImageOfFrame:, with the overlay
    // switch set to the overlay choice for that call only.
    NSImage* getPictureOfFrame_empty(unsigned long frame, bool empty) const;

    // ---- thumbnail: 160 x 160, the first frame centred, or the bundle's "text_icon" without one ----
    bool createThumbnail();
    NSImage* getThumbnail() const { return m_pThumbnail.get(); }
    // A series of a DICOMDIR whose files are password-protected and none of which could be read (no
    // password, or a wrong one); the views show it with the bundle's "lock" picture.
    bool isProtectedWithoutFiles() const { return isProtectedWithoutFiles(m_pSeries.get()); }
    static bool isProtectedWithoutFiles(CDicomSeries* series);
    void deleteTumbnail();

    // ---- what the menu and toolbar rules ask of the data sets, taken from them once and kept: each
    // lookup walks the element list, and validation asks for every item, so a file of a million
    // elements made every click a walk of it. Taken again when the file shown or the first file is
    // another, or after forgetDataSetFacts (an edit of the headers). ----
    struct DataSetFacts
    {
        // The series' modality: of the file shown, or of its DICOMDIR record for a series of one.
        bool ct = false, mr = false, pt = false, us = false, enhancedUS = false;
        bool pixelSpacing = false;
        // The first file's patient and study; hasFirst is false without a first file.
        bool hasFirst = false;
        CStringA patientName, patientID, studyDescription, studyDate, studyID;
    };
    const DataSetFacts& getDataSetFacts() const;
    void forgetDataSetFacts() const { m_bFactsTaken = false; }
    // As CDicomSeries::IsTheSamePatient and IsTheSameStudy of the two first files.
    static bool isTheSamePatient(const DataSetFacts& a, const DataSetFacts& b);
    static bool isTheSameStudy(const DataSetFacts& a, const DataSetFacts& b);
    // How often facts were taken from data sets, by every wrapper (tests).
    static unsigned long dataSetFactsTaken();

    // ---- texts of the first file, decoded with its character set ----
    NSString getPatientName() const;
    NSString getPatientNameForPath() const;
    NSString getPatientID() const;
    NSString getPatientIDForPath() const;
    NSString getPatientSex() const;
    NSString getSeriesDescription() const;
    NSString getSeriesDate() const;

  private:
    // Stores a freshly made series with its VOI LUT on and makes the thumbnail; false (and the series
    // deleted) when no thumbnail could be made.
    bool Adopt(std::unique_ptr<CDicomSeries> series);

    std::unique_ptr<CDicomSeries> m_pSeries;
    std::unique_ptr<NSImage> m_pThumbnail;
    // The facts and what they were taken from.
    mutable DataSetFacts m_facts;
    mutable bool m_bFactsTaken = false;
    mutable const CDicomSeries* m_pFactsSeries = nullptr;
    mutable const CDicomFile* m_pFactsFile = nullptr;
    mutable const CDicomFile* m_pFactsFirst = nullptr;
    mutable size_t m_nFactsFileElements = 0, m_nFactsFirstElements = 0;
};
