// The series every viewer drives: the frames of its DICOM files (or of free-standing images) with the
// visible frame list and processing range, the active frame, volume ranges, windows, measurement unit
// and the series derived from it.
#pragma once

#include "CDicomAnnotation.h"
#include "CDicomHeader.h"
#include "CFrameInfo.h"
#include "CImageProc.h"
#include "CPanoramics.h"
#include "CParaxial.h"
#include "CRect.h"
#include "CStringA.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDicomDir;
class CDicomDirSeries;
class CDicomFile;
class CDicomFrame;
class CDicomTag;
class CDicomTag7FE0;
class CFrameDecodeAhead;
class COpenSeriesRegistry;
class CPolyline;
class CRoi;
class CUSRegion;
class MCImage;
class MCRegion;

// One volume range: first and last visible frame, inclusive.
struct _VOLINFO
{
    uint64_t nStartFrame;
    uint64_t nEndFrame;
};

// Measurement unit of a series: 0 pixels, 1 millimetres, 2 centimetres, 3 ultrasound region units.
typedef int32_t MC_UNIT;
// Tool of a remembered selection.
typedef int32_t MC_TOOL;

class CDicomSeries : public CDicomAnnotation
{
  public:
    CDicomSeries();
    CDicomSeries(CDicomDir* dir, CDicomDirSeries* record);
    CDicomSeries(CDicomFile* file, CDicomDir* dir);
    explicit CDicomSeries(std::vector<CDicomFile*>& files);
    virtual ~CDicomSeries();

    // ---- the frame accessors every series operation goes through ----
    CDicomFrame* GetFrame() override;
    CDicomFrame* GetFrame(unsigned long n) override;
    unsigned long GetFrameCount() override;
    int GetActiveFrame() override;
    unsigned long GetFrameRangeFrom() override;
    unsigned long GetFrameRangeTo() override;

    // ---- lifecycle ----
    void InitializeValues();
    void CloseAllFiles();
    static unsigned long CreateSeriesID(unsigned long& id);
    unsigned long GetSeriesID() const { return (unsigned long)m_nSeriesID; }
    void SetSeriesID(unsigned long id) { m_nSeriesID = id; }
    // The directory trees of the series now alive, for the keeper of directory trees.
    static const COpenSeriesRegistry& GetOpenSeries();

    // ---- accessors ----
    CDicomDir* GetDicomDir() const { return m_pDicomDir; }
    CDicomDirSeries* GetActiveSeries() const;
    // The DICOMDIR record the series was made from; null for a series of loose files.
    CDicomDirSeries* GetDicomDirSeries() const { return m_pDicomDirSeries; }
    uint64_t GetCurrentPatient() const { return m_nCurrentPatient; }
    uint64_t GetCurrentStudy() const { return m_nCurrentStudy; }
    uint64_t GetCurrentSeries() const { return m_nCurrentSeries; }
    bool IsDicomFile() const { return m_bDicomFile; }
    bool IsDicomSeries() const { return m_bDicomSeries; }
    CDicomSeries* GetParentSeries() const { return m_pParentSeries; }
    CDicomSeries* GetScoutSeries() const { return m_pScoutSeries; }
    CDicomSeries* GetXZSeries() const;
    CDicomSeries* GetYZSeries() const;
    MC_UNIT GetUnit() const { return m_nUnit; }
    bool SetUnit(MC_UNIT unit);
    bool HasPixelSpacing();
    bool HasUSRegions();
    CStringA GetSeriesInstanceUID();
    bool IsCTModality();
    bool IsMRModality();
    bool IsPTModality();
    bool IsUSModality();
    bool IsMGModality();
    bool IsOTModality();
    bool IsRTDOSEModality();
    bool IsEnhancedUSModality();
    CStringA GetOrientation(int edge) const
    {
        return edge >= 0 && edge < 4 ? m_strOrientation[edge] : CStringA();
    }
    CStringA GetPatientLabel() const { return m_strPatientLabel; }
    void SetPatientLabel(const CStringA& label) { m_strPatientLabel = label; }

    // ---- volume ranges ----
    unsigned long GetVolumeCount() const { return (unsigned long)m_vVolumes.size(); }
    unsigned long GetCurrentVolume() const { return (unsigned long)m_nCurrentVolume; }
    void SetCurrentVolume(unsigned long volume);
    unsigned long GetVolumeStartFrame(unsigned long volume) const;
    unsigned long GetVolumeEndFrame(unsigned long volume) const;
    unsigned long GetVolumeStartFrame() const { return GetVolumeStartFrame((unsigned long)m_nCurrentVolume); }
    unsigned long GetVolumeEndFrame() const { return GetVolumeEndFrame((unsigned long)m_nCurrentVolume); }
    void SetVolumeStartFrame(unsigned long frame);
    void SetVolumeEndFrame(unsigned long frame);

    // ---- settings ----
    bool GetCropEnabled() const { return m_bCropEnabled; }
    void SetCropEnabled(bool on) { m_bCropEnabled = on; }
    bool GetFlippedCurvedMPR() const { return m_bFlippedCurvedMPR; }
    void SetFlippedCurvedMPR(bool on) { m_bFlippedCurvedMPR = on; }
    CRect GetCropRectangle() const { return m_rcCrop; }
    void SetCropRectangle(CRect rc) { m_rcCrop = rc; }
    CRect GetPreviousCropRectangle() const { return m_rcPreviousCrop; }
    void SetPreviousCropRectangle(CRect rc) { m_rcPreviousCrop = rc; }
    int GetPalette() const { return m_nPalette; }
    void SetPalette(int palette);
    bool GetFromDatabase() const { return m_bFromDatabase; }
    void SetFromDatabase(bool on) { m_bFromDatabase = on; }
    bool IsXZRotated() const { return m_bXZRotated; }
    bool IsYZRotated() const { return m_bYZRotated; }
    bool HadAnnotations() const { return m_bHadAnnotations; }
    CStringA GetExportFolder() const { return m_strExportFolder; }
    void SetExportFolder(CStringA folder) { m_strExportFolder = folder; }
    CStringA GetVideoFile() const { return m_strVideoFile; }
    void SetVideoFile(CStringA path) { m_strVideoFile = path; }
    void RefreshThumbnail() {}
    bool GetCreateSingleImage() const { return m_bCreateSingleImage; }

    // ---- frame list and navigation ----
    CDicomFrame* GetActualFrame(unsigned long p) { return m_FrameInfo.GetActualFrame(p); }
    unsigned long GetActualFrameCount() { return m_FrameInfo.GetActualFrameCount(); }
    void SetFrameRangeFrom(unsigned long n) { m_FrameInfo.SetFrameRangeFrom(n); }
    void SetFrameRangeTo(unsigned long n) { m_FrameInfo.SetFrameRangeTo(n); }
    void SetFrameVisibility(unsigned long p, bool visible) { m_FrameInfo.SetFrameVisibility(p, visible); }
    bool IsVisibleFrame(unsigned long p) { return m_FrameInfo.IsVisibleFrame(p); }
    unsigned long GetFrameName(unsigned long p) { return m_FrameInfo.GetFrameName(p); }
    void InvertFrameOrder();
    void SetActiveFrame(unsigned long n);
    void FirstFrame();
    void PreviousFrame();
    void NextFrame();
    void LastFrame();
    bool ExistPreviousFrame();
    bool ExistNextFrame();
    void DiscardAllImages();
    void RemoveFrame(CDicomFrame* frame);
    void RemoveFrames(std::vector<unsigned long> positions);
    // Every frame, file by file, as built (frame-vector positions).
    unsigned long GetFrameVectorCount() const { return (unsigned long)m_vFrames.size(); }
    CDicomFrame* GetFrameAt(unsigned long position) const;

    // ---- building ----
    bool OpenSeries(unsigned long patient, unsigned long study, unsigned long series);
    bool OpenSeries(CDicomDir* dir, unsigned long patient, unsigned long study, unsigned long series,
                    bool useDirectory);
    bool CreateSeries(CDicomDir* dir, unsigned long patient, unsigned long study, unsigned long series);
    bool CreateSeries(CDicomDir* dir, std::vector<CDicomFile*>& files);
    // The full path of file i of a record: inside the file set when the folder is given (names that
    // would leave it give an empty path), else the record's own full path of the file.
    static CStringA GetRecordFilePath(CDicomDirSeries* record, const CStringA& folder, unsigned long i);

    // ---- scout and localiser ----
    void SearchForScoutLocalizer(CDicomDirSeries* record);
    void SearchForScoutLocalizer();
    bool SelectScoutLocalizer(CDicomDirSeries* candidate);
    bool SelectScoutLocalizer(unsigned long patient, unsigned long study, unsigned long series);
    bool SelectScoutLocalizer(CDicomSeries* candidate);
    bool OpenFile(CStringA& path);
    // OpenFile in two halves, so that a viewer can read on a worker thread and build on its own: the
    // read touches nothing but the new file (null when it does not read, with why in `problem` when
    // there is a reason to give); OpenReadFile takes that file (null included) and does the rest.
    static CDicomFile* ReadFileToOpen(const CStringA& path, CStringA& problem);
    bool OpenReadFile(CDicomFile* file, const CStringA& path, const CStringA& problem);
    // Why frames of the file the last OpenFile read have no image, or why it failed although the file is
    // DICOM: the pixel feature its frames need that the decoders lack, or the frame that could not be
    // decoded; or why the read stopped at a bound of this machine (a deflate bomb). Empty when every
    // frame decoded.
    const CStringA& GetOpenProblem() const { return m_strOpenProblem; }
    bool CreateFromFile(CDicomFile* file, CStringA const& path);
    bool CreateFromFiles(std::vector<CDicomFile*>& files);
    bool Recreate();
    void InsertFile(CDicomFile* file);
    // With listFrames false the frame list is left to the caller's ListAddedFrames, so that a loader
    // adding thousands of files lists their frames once a batch rather than once a file.
    // The file's header of record is taken by the first edit (KeepOriginalHeaders), not here.
    bool AddDicomFile(CDicomFile* file, bool keepImages, bool listFrames = true);
    // Lists the frames of files added without listing them, in the order they were added.
    void ListAddedFrames() { BuildFrameList(); }
    unsigned long FinishAddFiles();
    bool CreateFromImage(MCImage* image, CStringA& path);
    bool CreateFromImages(std::vector<MCImage*> images, CStringA& path);
    // A Windows bitmap file held in memory; the form without a length trusts the size its file header
    // gives. 8-bit (with its colour table), 24- and 32-bit uncompressed bitmaps are taken, upright.
    bool CreateFromBitmap(unsigned char* bitmap, CStringA& path);
    bool CreateFromBitmap(unsigned char* bitmap, size_t length, CStringA& path);
    bool CreateFile(CDicomFile* file, bool withFrames);
    bool CreateFile(MCImage* image);
    bool CreateFile(const char* path, const char* transferSyntax, const char* sopInstanceUID,
                    const char* studyInstanceUID, const char* seriesInstanceUID, int width, int height,
                    double frameTime, std::vector<MCImage*>& images);
    bool CreateFile(const char* path, const char* transferSyntax, const char* sopInstanceUID,
                    const char* studyInstanceUID, const char* seriesInstanceUID, int width, int height,
                    unsigned char* pixels);
    bool CreateFile(const char* path, const char* transferSyntax, const char* sopInstanceUID,
                    const char* studyInstanceUID, const char* seriesInstanceUID, int width, int height,
                    CDicomHeader::FileMode mode, unsigned char* pixels);
    void AdjustCreateSingleImage();

    // ---- sorting and geometry ----
    void SortSeries();
    void FillVolumeInfo();
    double GetVolumeDepth();
    bool GetSliceLocation(unsigned long n, double& x, double& y, double& z);
    bool GetSliceThickness(unsigned long n, double& t);
    bool GetOrgSliceThickness(unsigned long n, double& t);
    bool GetPixelSpacing(unsigned long n, double& horizontal, double& vertical);
    bool GetOrgPixelSpacing(unsigned long n, double& horizontal, double& vertical);
    bool GetEstimThickness(double& t);
    // The distance between neighbouring slices of a volume range, measured along the normal of its
    // first frame from the positions of its first and last frames (the plain distance when the frame
    // gives no orientation): what the slices really are apart, whatever Slice Thickness or Slice
    // Location say. False for a range of one frame or without distinct positions.
    bool GetSliceDistance(unsigned long range, double& t);
    int GetSeriesOrientation();
    bool IsInverted();
    bool IsXZInverted() { return IsInverted(); }
    bool IsYZInverted() { return IsInverted(); }

    // ---- orthogonal cuts across the stack of a volume range (new images, owned by the caller) ----
    // XZ: row `row` of every frame of the range, one image row per frame (the last frame on top when
    // reversed); YZ: column `column` of every frame, one image column per frame (the last frame on
    // the left unless reversed). The stacking direction is stretched by the depth scale; the window is
    // the active frame's and the minimum and maximum are the given ones. Null when the range is not
    // valid, a frame has no image or another size or depth than the first, or the row or column lies
    // outside the frames.
    MCImage* CreateXZImage(unsigned long range, int row, double depthScale, int maxValue, int minValue,
                           bool reverse);
    MCImage* CreateXZImageRotated(unsigned long range, int row, double depthScale, int maxValue, int minValue,
                                  bool reverse);
    MCImage* CreateXZImageFlipped(unsigned long range, int row, double depthScale, int maxValue, int minValue,
                                  bool reverse);
    MCImage* CreateXZImageRotatedAndFlipped(unsigned long range, int row, double depthScale, int maxValue,
                                            int minValue, bool reverse);
    MCImage* CreateYZImage(unsigned long range, int column, double depthScale, int maxValue, int minValue,
                           bool reverse);
    MCImage* CreateYZImageRotated(unsigned long range, int column, double depthScale, int maxValue,
                                  int minValue, bool reverse);
    MCImage* CreateYZImageFlipped(unsigned long range, int column, double depthScale, int maxValue,
                                  int minValue, bool reverse);
    MCImage* CreateYZImageRotatedAndFlipped(unsigned long range, int column, double depthScale, int maxValue,
                                            int minValue, bool reverse);
    // Frames in a volume range (0 past the list), and in the current one.
    unsigned long GetVolumeFrameCount(unsigned long range);
    unsigned long GetVolumeFrameCount();
    // Plane of one frame: 0 axial, 1 coronal, 2 sagittal, 3 without file or orientation.
    int GetFrameOrientation(unsigned long n);
    // End points of two crossing lines through (x, y) at an angle in degrees, clipped to the image:
    // points[0..1] the line at the angle, points[2..3] the one across it.
    static void CalculateLinePoints(int width, int height, int x, int y, double angle, CPoint* points);

    // ---- coronal and sagittal reconstruction series, one of each per volume range ----
    // Builds them for a CT, MR, PT, enhanced ultrasound, MG or OT series of more than 4 equally sized
    // frames in one plane; without rebuild, reconstructions that exist are kept. When given, progress is
    // told (done, count) once the building starts and after each reconstruction, on the calling thread;
    // it is not called when nothing is to be built.
    void
    CreateCoronalAndSagittalSeries(bool rebuild,
                                   const std::function<void(unsigned long, unsigned long)>& progress = {});
    // One reconstruction series of `count` images (rows: one per row of the frames, else one per
    // column) appended to its list; its slot stays null when nothing could be built.
    void CreateMPRVolume(unsigned long range, char* studyUID, unsigned long count, bool rows);
    // Writes the derived elements of reconstructed image `index` into the file, which takes the image.
    void CreateMPRFile(MCImage* image, CDicomFile* file, int index, char* studyUID, char* seriesUID,
                       char* plane, char* position, char* orientation);

    // ---- panoramic curves and paraxial lines ----
    bool AddPanoramic(CPanoramic* panoramic) { return m_Panoramics.AddPanoramic(panoramic); }
    long long GetPanoramicCount() const { return m_Panoramics.GetPanoramicCount(); }
    CPanoramic* GetPanoramic(long long index) const { return m_Panoramics.GetPanoramic(index); }
    long long GetCurrentPanoramic() const { return m_Panoramics.GetCurrentPanoramic(); }
    void DeleteCurrentPanoramic() { m_Panoramics.DeleteCurrentPanoramic(); }
    void DeleteAllPanoramics() { m_Panoramics.DeleteAllPanoramics(); }
    void FirstPanoramic() { m_Panoramics.First(); }
    void PreviousPanoramic() { m_Panoramics.Previous(); }
    void NextPanoramic() { m_Panoramics.Next(); }
    void LastPanoramic() { m_Panoramics.Last(); }
    // The two free-standing paraxial sets the paraxial images are cut along; the viewers fill them.
    CParaxial& GetParaxial() { return m_Paraxial; }
    CParaxial& GetVerticalParaxial() { return m_VerticalParaxial; }

    // ---- images cut along lines through the stack of a volume range (new images, owned by the caller) ----
    // One row per frame, one column per point of the line, the curve shifted by up to the offsets from
    // the first frame to the last (samples shifted off the frames keep the first image's minimum);
    // stretched to the line's length and the stack's thickness unless keepSize. The line records that
    // size. Null for a line of fewer than 2 points or with a point off the frames, a range of fewer
    // than 2 frames, or frames of different sizes.
    MCImage* CreateParaxialImage(unsigned long range, CLine* line, int xOffset, int yOffset, bool keepSize);
    // Along line `index` of GetParaxial() (first set) or GetVerticalParaxial().
    MCImage* CreateParaxialImage(unsigned long range, int index, bool firstSet, bool keepSize);
    // The cuts along the curve's segments side by side; each segment's count scale is set so that
    // points along it map to columns of the image. Segments whose cut fails are left out.
    MCImage* CreatePanoramicImage(unsigned long range, CPanoramic* curve);

    // ---- files and images ----
    CStringA GetPath();
    CDicomFile* GetDicomFile();
    CDicomFile* GetDicomFile(unsigned long n);
    unsigned long GetDicomFileCount();
    CDicomFile* GetDicomFileFromFrame(unsigned long n);
    unsigned long GetDicomFrameFromFrame(unsigned long n);
    // The full path of the file at position p of the file list; empty past the end.
    CStringA GetDicomFileName(unsigned long p) const;
    unsigned long GetFileListCount() const { return (unsigned long)m_vFiles.size(); }
    CDicomFile* GetFileAt(unsigned long p) const { return p < m_vFiles.size() ? m_vFiles[p] : nullptr; }
    // The header of record of file p (its elements as read, for undo and review): null for a file added one
    // by one that no edit has reached yet, whose own header is still that record.
    CDicomHeader* GetHeaderAt(unsigned long p) const
    {
        return p < m_vHeaders.size() ? m_vHeaders[p] : nullptr;
    }
    // Takes the header of record of every file that has none yet. Files added one by one (a directory of
    // many thousands of records) get theirs only here, so each edit of the files calls this before it
    // changes anything.
    void KeepOriginalHeaders();
    MCImage* GetImage();
    MCImage* GetImage(unsigned long n);
    MCImage* Get24BitImage(unsigned long n);
    void RemoveAspectRatio();
    // The images of the active file's visible frames, in display order, appended to the element as
    // uncompressed frames in one colour model. False without a file, when one of those frames has no
    // image or fewer of them are visible than the file has frames; the element then stays as it was.
    bool CreateRGBImageData(CDicomTag7FE0* element);
    bool CreateARGBImageData(CDicomTag7FE0* element);
    bool CreateRGBAImageData(CDicomTag7FE0* element);
    bool CreateCMYKImageData(CDicomTag7FE0* element);
    bool CreateYBRFullImageData(CDicomTag7FE0* element);
    bool CreateYBRFull422ImageData(CDicomTag7FE0* element);
    bool CreateYBRPartial422ImageData(CDicomTag7FE0* element);
    bool CreateMonochromeImageData(CDicomTag7FE0* element);
    // Also replaces the file's red, green and blue palette data by the first frame's palette: 16-bit
    // entries, the colour in the high byte. False at once for a file without frames.
    bool CreatePaletteImageData(CDicomTag7FE0* element);

    // ---- writing files and making copies of them ----
    // Every write replaces its target through a temporary file beside it, so a failed write keeps the
    // old file; every write reports failure.
    // The visible frames, in display order, as one file at path.
    bool WriteFile(CStringA& path);
    // File p of the file list back to its own path or to another path.
    bool WriteFile(unsigned long p);
    bool WriteFile(unsigned long p, CStringA path);
    // Every file of the file list to its own path; false when any of them failed (the rest are written).
    bool WriteFiles();
    // One file of the series with all its frames' current images, hidden frames included. The frame
    // index is kept for callers that pass one; the frames are found by their file.
    bool WriteFile(CDicomFile* file, CStringA path, unsigned long index);
    // Adds (replacing) or removes an element in every file; never the counts that the frames rest on.
    void ModifyFiles(CDicomTag* element, bool add);
    // New copies of a file (n: distinct file in display order) carrying its visible frames' current
    // images; the caller owns them. Codec: 0 JPEG 2000 lossless, 1 JPEG lossless, 2 the file's own
    // syntax, other explicit little endian.
    CDicomFile* CreateTempFile(unsigned long n, bool toRGB);
    CDicomFile* CreateTempFile(CDicomFile* file, bool toRGB);
    CDicomFile* CreateNema2TempFile(unsigned long n);
    CDicomFile* CreateCompressedTempFile(unsigned long n, int codec, bool toRGB);
    CDicomFile* CreateCompressedTempFile(CDicomFile* file, int codec, bool toRGB);
    // Such a copy written as folder + "File%04d.dcm" with number n + 1.
    bool WriteTempFile(CStringA& folder, int n, bool nema2);
    bool WriteCompressedTempFile(CStringA& folder, int n, int codec);
    // Every distinct file written into an existing folder in the given transfer syntax (empty: each
    // file's own), named as a DICOMDIR may list it (FILE0001 on; an earlier copy of the same instance
    // is replaced, nothing else in the folder written over). The series' own files stay as they are.
    // False when nothing could be written or any write failed.
    bool CopySeriesToFolder(CStringA folder, CStringA transferSyntax);

    // ---- window (display units for a series of DICOM files) and VOI LUT ----
    void UpdateWindow(int center, int width, bool allFrames, bool addUndo);
    void SetDefaultWindow(bool allFrames, bool addUndo);
    void SetTemporaryWindow(int center, int width);
    void ResetWindow(bool addUndo);
    int GetDefaultCenter();
    int GetDefaultWidth();
    int GetCurrentCenter();
    int GetCurrentWidth();
    int GetCurrentCenter(unsigned long n);
    int GetCurrentWidth(unsigned long n);
    int GetMinCenter();
    int GetMaxCenter();
    int GetMinWidth();
    int GetMaxWidth();
    bool HasVOILUT();
    void SetVOILUT(int index);
    void EnableVOILUT(bool on);
    bool IsVOILUTEnabled() const { return m_bVOILUTEnabled; }
    int GetVOILUTCount();
    int GetVOILUT();

    // ---- selections, by frame index (visible frames), on the active frame, over the range ----
    void NewRegion(unsigned long n, MCRegion* region);
    void AddRegion(unsigned long n, MCRegion* region);
    void IntersectRegion(unsigned long n, MCRegion* region);
    void SubRegion(unsigned long n, MCRegion* region);
    void NewRegion(unsigned long n, CRect& rc);
    void AddRegion(unsigned long n, CRect& rc);
    void IntersectRegion(unsigned long n, CRect& rc);
    void SubRegion(unsigned long n, CRect& rc);
    void NewRegion(unsigned long n, int x, int y, int radius);
    void AddRegion(unsigned long n, int x, int y, int radius);
    void IntersectRegion(unsigned long n, int x, int y, int radius);
    void SubRegion(unsigned long n, int x, int y, int radius);
    void NewRegion(unsigned long n, int x, int y, int a, int b);
    void AddRegion(unsigned long n, int x, int y, int a, int b);
    void IntersectRegion(unsigned long n, int x, int y, int a, int b);
    void SubRegion(unsigned long n, int x, int y, int a, int b);
    void NewMagicWand(unsigned long n, int x, int y);
    void AddMagicWand(unsigned long n, int x, int y);
    void IntersectMagicWand(unsigned long n, int x, int y);
    void SubMagicWand(unsigned long n, int x, int y);
    bool NewMagicWand(unsigned long n, MCRegion* guide, int grey, unsigned char red, unsigned char green,
                      unsigned char blue);
    bool AddMagicWand(unsigned long n, MCRegion* guide, int grey, unsigned char red, unsigned char green,
                      unsigned char blue);
    bool IntersectMagicWand(unsigned long n, MCRegion* guide, int grey, unsigned char red,
                            unsigned char green, unsigned char blue);
    bool SubMagicWand(unsigned long n, MCRegion* guide, int grey, unsigned char red, unsigned char green,
                      unsigned char blue);
    void NewColorPicker(unsigned long n, int x, int y);
    void AddColorPicker(unsigned long n, int x, int y);
    void IntersectColorPicker(unsigned long n, int x, int y);
    void SubColorPicker(unsigned long n, int x, int y);
    void NewColorPicker(unsigned long n, int grey, unsigned char red, unsigned char green,
                        unsigned char blue);
    void AddColorPicker(unsigned long n, int grey, unsigned char red, unsigned char green,
                        unsigned char blue);
    void IntersectColorPicker(unsigned long n, int grey, unsigned char red, unsigned char green,
                              unsigned char blue);
    void SubColorPicker(unsigned long n, int grey, unsigned char red, unsigned char green,
                        unsigned char blue);
    void ModifySelectionFeather(unsigned long n, unsigned int count);
    void ModifySelectionExpand(unsigned long n, unsigned int count);
    void ModifySelectionContract(unsigned long n, unsigned int count);
    void ModifySelectionTraceContour(unsigned long n, unsigned int count);
    void ModifySelectionSurround(unsigned long n, unsigned int count);
    void ModifySelectionAddInterior(unsigned long n);
    void ModifySelectionSimilar(unsigned long n);
    void ModifySelectionSimilar(unsigned long n, int low, int high);
    void ModifySelectionSmartSimilar(unsigned long n, double& deviation);
    void ModifySelectionSmartSimilar(unsigned long n, int low, int high, double deviation);
    void ModifySelectionGrow(unsigned long n);
    bool ModifySelectionGrow(unsigned long n, MCRegion* guide, int low, int high);
    void ModifySelectionSmartGrow(unsigned long n, double& deviation);
    bool ModifySelectionSmartGrow(unsigned long n, MCRegion* guide, int low, int high, double& deviation);
    void InvertSelection(unsigned long n);
    bool KeepSelection(unsigned long n);
    MCRegion* GetRegion(unsigned long n);
    bool GetSelection(unsigned long n, unsigned long kept, MCRegion** region);
    unsigned long GetSelectionCount(unsigned long n);
    unsigned long GetSelectionPixelNum(unsigned long n, MCRegion* region);
    bool CanInvertSelection();
    bool RegionExists();
    MCRegion* GetRegion();
    bool RegionCanUndo();
    bool RegionCanRedo();
    void InsertSelection(MCRegion* region, unsigned int* color);
    void SetSelectionColor(int kept, unsigned int color);
    void DeleteSelection(unsigned long kept);
    bool GetSelection(unsigned long kept, MCRegion** region);
    unsigned long GetSelectionCount();
    unsigned long GetSelectionPixelNum(MCRegion* region);
    void InvertSelection();
    void RemoveRegions();
    void RemoveRegions(MC_TOOL tool);
    void RestoreKeptSelection(unsigned long kept, unsigned char mode);
    void DeleteAllSelections();
    bool RegionUndo();
    bool RegionRedo();
    bool AnyRegionExists();
    int GetSelectionTolerance() const { return m_nSelectionTolerance; }
    void SetSelectionTolerance(int tolerance);
    bool KeepSelectionInfo(MC_TOOL tool, CPoint point, bool keep);
    bool IsSelectionKept() const { return m_bSelectionKept; }
    MC_TOOL GetSelectionTool() const { return m_nSelectionTool; }

    // ---- statistics in display units, pixel readout, regions of interest ----
    int GetMinValue(MCRegion* region);
    int GetMaxValue(MCRegion* region);
    double GetMeanValue(MCRegion* region);
    double GetStdDeviation(MCRegion* region);
    int GetMinValue(unsigned long n, MCRegion* region);
    int GetMaxValue(unsigned long n, MCRegion* region);
    double GetMeanValue(unsigned long n, MCRegion* region);
    double GetStdDeviation(unsigned long n, MCRegion* region);
    int GetMinValue();
    int GetMaxValue();
    double GetMeanValue();
    double GetStdDeviation();
    int GetMinValue(unsigned long n);
    int GetMaxValue(unsigned long n);
    double GetMeanValue(unsigned long n);
    double GetStdDeviation(unsigned long n);
    bool GetPixelValue(int x, int y, int& value, unsigned char& red, unsigned char& green,
                       unsigned char& blue);
    bool GetPixelValue(unsigned long n, int x, int y, int& value, unsigned char& red, unsigned char& green,
                       unsigned char& blue);
    bool GetPixelValue(int x, int y, int radius, int statistic, int& value, unsigned char& red,
                       unsigned char& green, unsigned char& blue);
    bool GetPixelValue(unsigned long n, int x, int y, int radius, int statistic, int& value,
                       unsigned char& red, unsigned char& green, unsigned char& blue);
    void AddRoi(CRoi& roi);
    void DeleteRoi(CRoi& roi);
    void DeleteRoi(unsigned long roi);
    void DeleteAllRois();
    CRoi* GetRoi(unsigned long roi);
    unsigned long GetRoiCount();
    void AddRoi(unsigned long n, CRoi& roi);
    void DeleteRoi(unsigned long n, CRoi& roi);
    void DeleteAllRois(unsigned long n);
    CRoi* GetRoi(unsigned long n, unsigned long roi);
    unsigned long GetRoiCount(unsigned long n);
    void CreateRoi(int x, int y, int w, int h, CPoint offsets, bool rectangle);
    void CreateRoi(unsigned long n, int x, int y, int w, int h, CPoint offsets, bool rectangle);
    long long GetCobbAngleCount();
    long long GetPolylineCount();
    void DeleteAllPolylines();
    long long GetCobbAngleCount(unsigned long n);
    long long GetPolylineCount(unsigned long n);
    void DeleteAllPolylines(unsigned long n);
    bool IsTheSamePatient(CDicomSeries& other);
    bool IsTheSameStudy(CDicomSeries& other);
    bool HasTheSameOrientation(CDicomSeries& other);
    CStringA CalculatePolylineLength(int frame, CPolyline* polyline);

    // ---- operations over frames, with one undo step on every visible frame ----
    // What one operation leaves for one frame's undo step: the frame's image after the step (null when
    // the step left it alone), a copy of its file's header after the step (the frame's undo takes it
    // over) and, for header edits, the frame's file.
    struct tagFRAMEUNDODATA
    {
        MCImage* pImage = nullptr;
        CDicomHeader* pHeader = nullptr;
        CDicomFile* pFile = nullptr;
        // A copy of the image before the edit, for a frame that holds one decoded image; owned.
        MCImage* pBefore = nullptr;
    };
    // The rescale written with a replaced image.
    struct RescaleValues
    {
        double slope;
        double intercept;
    };
    void Undo();
    void Redo();
    // Rows and Columns of every file from a displayed size, undoing the active file's aspect and
    // spacing ratios; with rescaleSpacing the pixel spacing follows in proportion.
    void UpdateImageSizes(unsigned short width, unsigned short height, bool rescaleSpacing);
    // Puts an image (the series takes it) in place of visible frame `frame`. No rescale switches the
    // file's rescale off for the frame. wholeFile: the file holds only this frame, so its pixel
    // description follows the image.
    void ReplaceImage(unsigned long frame, MCImage* image, std::optional<RescaleValues> rescale,
                      bool wholeFile);
    // The caller's form: -1 in slope or intercept means no rescale.
    void ReplaceImage(unsigned long frame, MCImage* image, short slope, short intercept, bool wholeFile);

    // Whole-series geometry: pixels and the files' headers change together, or nothing changes when
    // any frame cannot be transformed. Annotations, ROIs, polylines, Cobb angles and selections that
    // would no longer sit on what they marked are dropped.
    void Rotate90Left();
    void Rotate90Right();
    void Rotate180();
    void FlipHorizontal();
    void FlipVertical();
    // Right and bottom inclusive.
    void CropToSelection(CRect rect);
    void ResizeImage(int width, int height, int interpolation);
    void ResizeCanvas(int width, int height, int anchor);

    // Filters and tonal operations on the active frame, or on the processing range when processing
    // applies to it (nothing at all when the active frame lies outside the range).
    void InvertIntensity();
    void FilterBlur();
    void FilterBlurMore();
    void FilterGaussianBlur();
    void FilterSmoothing(int radius);
    void FilterLocalAveraging(int radius, int threshold);
    void FilterSharpen();
    void FilterSharpenMore();
    void FilterUnsharpMask(int radius, int amount, int threshold);
    void FilterEnhanceFocus();
    void FilterLaplacian();
    void FilterLaplacianOfGaussian();
    void FilterPrewitt();
    void FilterSobel();
    void FilterKirsch();
    void FilterEdgeEnhancementLaplacian();
    void FilterEdgeEnhancementPrewitt();
    void FilterEdgeEnhancementSobel();
    void FilterEdgeEnhancementKirsch();
    void FilterAdjustEdgeEnhancement(int amount);
    void FilterMinMask(int radius);
    void FilterMedianMask(int radius);
    void FilterMaxMask(int radius);
    void FilterDustAndScratches(int radius, int threshold);
    // Every processed frame is subtracted with visible frame maskFrame's image as it was at the start.
    void FilterSubtraction(int maskFrame, int x, int y, bool invert);
    void FilterMask(tagMASKLIST& list);
    // Frames without a selection are left alone by the forms without a mask.
    void ClearImage();
    void ClearImage(MCRegion* region);
    void FillImage();
    void FillImage(MCRegion* region);
    void BrightnessContrast(short brightness, short contrast, int* table);
    void HueSaturationValue(int hue, int saturation, int value);
    void Equalize();
    void EqualizePerChannel();
    void AutoLevels();
    void AutoContrast();
    void GammaCorrection(double gamma);
    void Curves(double* grey, double* red, double* green, double* blue);
    void Threshold(int low, int high, CImageProc::THRESHOLDTYPE type);
    // Every visible frame to 8-bit grey or 24-bit colour; header (may be null) is a copy of the active
    // frame's file header after the conversion and goes into that frame's undo step.
    void ConvertToMono(CDicomHeader* header);
    void ConvertToRGB(CDicomHeader* header);
    // The files' pixel descriptions alone; no image changes, no undo.
    void ConvertHeadersToRGB();
    void ConvertHeadersToMono2();

    // ---- header edits of the files in memory, each one undo step on every visible frame ----
    // Blanks the element (and its items) when the user's switch for its attribute is on.
    void AnonymizeTag(CDicomTag* element);
    // Null UIDs and an empty name or ID leave those attributes as they are; the given ones stand in
    // the result whatever the switches blank.
    void AnonymizeFile(CDicomFile& file, CStringA name, CStringA id, char* studyUID, char* seriesUID,
                       char* sopUID);
    // Every file, each with a new SOP Instance UID "base.n" (n from 1 in file order).
    void Anonymize(CStringA name, CStringA id, char* studyUID, char* seriesUID);
    void AnonymizeCurrentFile(CStringA name, CStringA id, char* studyUID, char* seriesUID, char* sopUID);
    // Applies to every file what the user changed between unedited and edited.
    void Modify(CDicomFile* unedited, CDicomFile* edited);
    void ModifyCurrentFile(CDicomFile* edited);
    // SOP Instance UIDs are "sopBase.n"; a base too long for its suffixes within 64 characters is
    // replaced by a generated one.
    void ChangeUIDs(char* sopBase, char* seriesUID, char* studyUID, bool changeSOP, bool changeSeries,
                    bool changeStudy);
    void ChangeUIDs(unsigned long fileIndex, char* sopBase, char* seriesUID, char* studyUID, bool changeSOP,
                    bool changeSeries, bool changeStudy);
    void ChangeSOPInstanceUID(char* sopBase);
    void ChangeSeriesInstanceUID(char* uid);
    void ChangeStudyInstanceUID(char* uid);
    void ConvertToPart10();

    // ---- undo memory of frames that hold one decoded image ----
    // The bytes the copies kept for undo and redo of such frames may take in one series; an edit whose
    // copies do not fit even alone cannot be undone. 512 MiB unless set (tests set less).
    static void SetSingleImageUndoBudget(size_t bytes);
    static size_t GetSingleImageUndoBudget();

    // ---- decoded frames: decoding ahead of the display and the memory they may take ----
    // How many frames past the active one, in the direction the user moves, are decoded on worker
    // threads as the active frame changes; 0 turns it off. 12 unless set.
    static void SetDecodeAheadFrames(unsigned int frames);
    static unsigned int GetDecodeAheadFrames();
    // The bytes of decoded frame images one series keeps; past it, the images shown longest ago go
    // (they decode again when shown), except those with edits. 384 MiB unless set.
    static void SetDecodedImageBudget(size_t bytes);
    static size_t GetDecodedImageBudget();
    // The bytes of the decoded images its frames hold now.
    size_t GetDecodedImageBytes() const;
    // The workers deciding ahead for this series, null until the active frame first moves.
    CFrameDecodeAhead* GetDecodeAhead() const { return m_pDecodeAhead.get(); }
    // Drops the frames waiting to be decoded ahead and waits for those under way; every change to the
    // series' files or frames comes after it.
    void StopDecodeAhead();

    // ---- progress of long operations ----
    // Told on the calling thread as a filter or tonal operation over the frame range goes: the frames
    // done and their number. Answering false stops it after the frames done so far, which keep their
    // undo step like a finished run. Empty (the default): no reports, one pass over the range.
    using RangeProgress = std::function<bool(unsigned long done, unsigned long total)>;
    void SetRangeProgress(RangeProgress progress) { m_fnRangeProgress = std::move(progress); }

    // ---- annotations stored in the files ----
    // The annotation step of writing a file of the series, run on the copy about to be written (before
    // its images are replaced): the copy gets the block of the given frames (all the file's frames, in
    // file order, hidden ones too) when the series or those frames carry anything, and loses any block
    // otherwise; an uncompressed copy that gets a block becomes explicit VR little endian. The series
    // and its file objects do not change. False when the block could not be stored.
    bool StoreAnnotations(CDicomFile* copy, const std::vector<CDicomFrame*>& frames);
    // True when a visible frame that has a file carries an annotation, ROI, polyline or Cobb angle.
    bool HasAnnotations();
    // Settles HadAnnotations() from the visible frames; unchanged when none of them has a file.
    void SearchForAnnotations();

  private:
    // After the active frame moved from previous: stamps it, queues the frames ahead and keeps the
    // decoded images within their budget.
    void ActiveFrameMoved(unsigned long previous);
    void KeepDecodedImagesInBudget();
    // The per-frame body of a range operation: the frame's new image from a processor bound to its
    // image and selection, or null to leave the frame alone.
    using FrameBody = std::function<MCImage*(CDicomFrame&, MCImage&)>;
    // The range rule, the fan-out and the undo steps shared by the filters and tonal operations; each
    // frame changed notes `operation` (the name a user knows it by) as what made its image.
    void RunRangeOperation(const char* operation, const FrameBody& body);
    // A CImageProc operation on each frame with its own selection, or with the given one.
    void RunFilter(const char* operation, const std::function<MCImage*(CImageProc&)>& op,
                   MCRegion* region = nullptr);
    // Runs body(i) for i in [0, count): in parallel, or in order on the calling thread when a
    // frame's file may be touched by more than one body (single-image frames write into it).
    void ForEachIndex(size_t count, const std::function<void(size_t)>& body);
    // Pushes one record onto every visible frame (unless in single-image mode) and drops the
    // reconstructed series. Frames holding one decoded image get the records' copies of their images
    // before the edit when keepsBefore (within the series' undo memory), else lose their history: an
    // edit they cannot undo must not let an older one be undone over it.
    void PushUndoRecords(std::vector<tagFRAMEUNDODATA>& records, bool keepsBefore = false);
    void PushSingleImageUndo(std::vector<tagFRAMEUNDODATA>& records, bool keepsBefore);
    void WriteBackImageSizes();
    // The size-changing and size-keeping geometry with its header transform per file.
    void RunGeometry(const std::function<MCImage*(CImageProc&)>& op,
                     const std::function<void(CDicomFile&)>& headerTransform, int sizeFlag);
    void ConvertFrames(CDicomHeader* header, bool toGrey);
    // Rows and Columns from a displayed size by the file's ratios, each from the displayed size (true)
    // or chained (false).
    static void StoredSize(CDicomFile& file, unsigned short& width, unsigned short& height, bool chained);
    // The course of the series-wide header edits: edit(file, index) for every file in order, a header
    // copy for each file's first visible frame, beforePush (may be empty), then the undo steps.
    void EditFiles(const std::function<void(CDicomFile&, unsigned long)>& edit,
                   const std::function<void()>& beforePush);
    // One step on every visible frame; the active frame's carries the copy (taken over).
    void PushHeaderStep(CDicomHeader* copy);
    // only: the file index to change, or -1 for every file.
    void ChangeFileUIDs(long only, char* sopBase, char* seriesUID, char* studyUID, bool changeSOP,
                        bool changeSeries, bool changeStudy);
    // The range rule of selection commands: every frame of the processing range when selections apply to
    // the range and the active frame lies in it, else the active frame alone; false when nothing ran.
    template <class Body> bool ForSelectionFrames(Body body);
    // The first 2D ultrasound region of the series' file in centimetres with non-zero deltas.
    CUSRegion* GetAreaUSRegion();
    // A stored-unit statistic of frame n in display units, for a series of DICOM files.
    double ToDisplay(CDicomFrame* frame, double value, bool withIntercept);
    // Building steps shared by the creation paths.
    void CreateOneFileSeries(CDicomFile* file, CDicomDir* dir);
    // The cut along a line shared by both paraxial forms; stored: the form along a stored line (no
    // tilt, no circle, fill 0).
    MCImage* CutAlongLine(unsigned long range, CLine* line, int xOffset, int yOffset, bool keepSize,
                          bool stored);
    // Thickness over column spacing, 1 when either is unknown.
    double GetDepthScale();
    // The reconstruction series of one volume range, or null.
    CDicomSeries* BuildMPRVolume(unsigned long range, const char* studyUID, unsigned long count, bool rows);
    // The building steps after the files are chosen: adopt, header copies, frames, list, finishing.
    bool BuildFromFiles(std::vector<CDicomFile*>& files);
    void AttachScout(CDicomFile* file);
    void AdoptFile(CDicomFile* file, bool withHeaderCopy);
    static CDicomHeader* CopyHeader(CDicomFile* file);
    void BuildFrames(size_t position);
    void BuildFrameList();
    void FillOrientation();
    void SettleUnit();
    // The first volume range that holds the frame; the current one when none does.
    void SelectVolumeOf(unsigned long frame);
    void DeleteDerivedSeries();
    bool ModalityIs(bool (CTagArray::*test)() const, const char* code);
    // A display-unit value of the active frame converted with the series' file.
    int DisplayCenter(int stored);
    int DisplayWidth(int stored);
    bool CreateFromRGB(std::vector<unsigned char>& rgb, int width, int rows, CStringA& path);
    // Writing: every frame of a file (hidden ones too) in frame order; the copies behind the temporary
    // files; and the per-file writer, optionally re-coding into another transfer syntax.
    std::vector<CDicomFrame*> FramesOfFile(CDicomFile* file) const;
    enum class CopyForm
    {
        Plain,
        Nema2,
        Compressed
    };
    CDicomFile* CreateFileCopy(CDicomFile* file, CopyForm form, int codec, bool toRGB);
    bool WriteSeriesFile(CDicomFile* file, const CStringA& path, const CStringA& transferSyntax);
    bool WriteSeriesCopy(CDicomFile* file, const CStringA& path, const CStringA& transferSyntax);
    // The frame images of the active file handed to one of the file's uncompressed builders.
    bool BuildImageData(CDicomTag7FE0* element,
                        bool (*build)(CDicomFile*, std::vector<MCImage*>&, CDicomTag7FE0*), bool palette);

    RangeProgress m_fnRangeProgress;
    CDicomDirSeries* m_pDicomDirSeries = nullptr;
    CStringA m_strPath;
    CStringA m_strOpenProblem;
    bool m_bDicomFile = false;
    bool m_bDicomSeries = false;
    uint64_t m_nCurrentPatient = 0, m_nCurrentStudy = 0, m_nCurrentSeries = 0;
    CDicomDir* m_pDicomDir = nullptr;
    bool m_bVOILUTEnabled = false;
    int32_t m_nSelectionTolerance = 100;
    bool m_bSelectionKept = false;
    MC_TOOL m_nSelectionTool = 0;
    CPoint m_ptSelection;
    MC_UNIT m_nUnit = 0;
    CFrameInfo m_FrameInfo;
    CStringA m_strOrientation[4];
    uint64_t m_nSeriesID = 0;
    CDicomSeries* m_pParentSeries = nullptr;
    CDicomSeries* m_pScoutSeries = nullptr;
    CPanoramics m_Panoramics;
    CParaxial m_Paraxial;
    CParaxial m_VerticalParaxial;
    std::vector<CDicomSeries*> m_vXZSeries;
    std::vector<CDicomSeries*> m_vYZSeries;
    std::vector<CDicomFile*> m_vFiles;
    std::vector<CDicomHeader*> m_vHeaders;
    // Some file has no header of record yet (see KeepOriginalHeaders).
    bool m_bHeadersToTake = false;
    uint64_t m_nActiveFrame = 0;
    std::vector<CDicomFrame*> m_vFrames;
    bool m_bCropEnabled = false;
    CRect m_rcCrop;
    CRect m_rcPreviousCrop;
    int32_t m_nPalette = 0;
    bool m_bFlippedCurvedMPR = false;
    std::vector<_VOLINFO> m_vVolumes;
    uint64_t m_nCurrentVolume = 0;
    bool m_bFromDatabase = false, m_bXZRotated = false, m_bYZRotated = false, m_bHadAnnotations = false;
    CStringA m_strExportFolder;
    CStringA m_strVideoFile;
    bool m_bCreateSingleImage = false;
    // Filled by the directory loader; the core only keeps it.
    CStringA m_strPatientLabel;

    static uint64_t m_nSeriesIDCount;

    std::unique_ptr<CFrameDecodeAhead> m_pDecodeAhead;
    // Frames queued ahead last time, which may hold an image in their file's slot they never took.
    std::vector<CDicomFrame*> m_vAheadFrames;
    uint64_t m_nUseCount = 0;
};
