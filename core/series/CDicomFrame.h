// One displayable frame of a series: frame n of a DICOM file, or a free-standing image. It keeps the
// decoded image with its window and undo lists, the cached platform image, the selection and the
// annotations and measurements drawn over it.
#pragma once

#include "CAnnotations.h"
#include "CCobbAngles.h"
#include "CPolylines.h"
#include "CRect.h"
#include "CRoi.h"
#include "MCRegion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDicomFile;
class CDicomHeader;
class CUSRegion;
class MCImage;

// A traced profile: point count and the x and y coordinates, in malloc'ed arrays the record owns.
struct tagSTRUCT_PROFILE
{
    int32_t nPoints;
    int32_t* x;
    int32_t* y;
};

// The 27 outline colours given in turn to kept selections that come without a colour.
extern const unsigned int SelectionColors[27];

class CDicomFrame
{
  public:
    // The most image undo steps a frame keeps; older ones are folded into the first kept step.
    static constexpr size_t kMaxUndoSteps = 32;

    // One step of the image undo list: the image after an edit and the header after an edit that
    // changed the header; either may be null (an empty step for frames an edit left alone).
    struct UndoStep
    {
        MCImage* image;
        CDicomHeader* header;
    };

    // The eight window values, in stored pixel units.
    struct WindowRecord
    {
        int currentCenter, defaultCenter, minCenter, maxCenter;
        int currentWidth, defaultWidth, minWidth, maxWidth;
    };

    CDicomFrame(CDicomFile* file, CDicomHeader* header, int fileNumber, MCImage* image, int frameNumber,
                bool keepImage);
    explicit CDicomFrame(MCImage* image);
    ~CDicomFrame();
    CDicomFrame(const CDicomFrame&) = delete;
    CDicomFrame& operator=(const CDicomFrame&) = delete;

    // Scalar defaults back; only meaningful on a frame that owns nothing yet.
    void InitializeFrame();

    // ---- the image ----
    MCImage* GetImage();
    // True while a decoded image is at hand (GetImage would not decode).
    bool HasImage() const { return m_pImage != nullptr; }
    // The bytes of the decoded image the frame holds (0 without one).
    size_t DecodedBytes() const;
    // Gives back the decoded image (and the file's pixels read for it) when the file can make it again:
    // a frame without edits to its image. An image decoded ahead into the file's slot and never shown
    // goes too. False when nothing went; the next GetImage decodes again.
    bool DropDecodedImage();
    // Gives back only an image decoded ahead into the file's slot that the frame does not use.
    bool DropAheadImage();
    // When the frame was last shown or decoded, on a counter the series keeps; the oldest go first.
    uint64_t GetLastUse() const { return m_nLastUse; }
    void SetLastUse(uint64_t stamp) { m_nLastUse = stamp; }
    bool SetNewImage(MCImage* image);
    void DiscardImage();

    // ---- processing ----
    // Notes that `operation` (the name a user knows it by) made the current image out of the image
    // whose fingerprint is `before`.
    void NoteProcessing(const char* operation, uint64_t before);
    // The operations that made the current image, in the order they ran ("Blur, Sharpen"); empty when
    // none did (none ran, or undo went back past them).
    std::string GetProcessing();
    // What NoteProcessing takes of an image: its bytes, size and depth (0 without an image).
    static uint64_t ImageFingerprint(MCImage* image);
    MCImage* Get24BitImage(unsigned int frame);
    void SetCreateSingleImage(bool on);
    bool GetCreateSingleImage() const { return m_bCreateSingleImage; }
    void SetPalette(int palette) { m_nPalette = palette; }
    int GetPalette() const { return m_nPalette; }
    CDicomFile* GetDicomFile() const { return m_pDicomFile; }
    CDicomHeader* GetOriginalDicomHeader() const { return m_pOriginalDicomHeader; }
    // For a frame made before its file's header of record was taken; the series owns the header.
    void SetOriginalDicomHeader(CDicomHeader* header) { m_pOriginalDicomHeader = header; }
    int GetDicomFileNumber() const { return m_nDicomFileNumber; }
    // The series renumbers its frames when it reorders its files.
    void SetDicomFileNumber(int number) { m_nDicomFileNumber = number; }
    int GetFrameNumber() const { return m_nFrameNumber; }
    unsigned int GetWidth() const { return m_nWidth; }
    unsigned int GetHeight() const { return m_nHeight; }
    bool GetOrigSpacing(double& horizontal, double& vertical) const;
    bool IsMonochrome1() const { return m_bMonochrome1; }

    // ---- the platform image (the bool arguments have no effect) ----
    void* GetUIImage(bool unused);
    void* GetUIImageCopy(bool unused);
    void* GetEmptyUIImage(bool unused);
    bool CreateUIImage(bool unused);
    void DiscardUIImage();
    void DiscardBitmap() { DiscardUIImage(); }
    // The cached platform image the views draw; null when none is cached.
    void* GetCachedUIImage() const { return m_pUIImage; }
    // Hands the cached platform image over to the caller, leaving the frame without one, and gives one
    // back (discarding any cached meanwhile): a composition renders a fresh image of the frame without
    // drawing on the one shown.
    void* TakeUIImage()
    {
        void* image = m_pUIImage;
        m_pUIImage = nullptr;
        return image;
    }
    void RestoreUIImage(void* image)
    {
        DiscardUIImage();
        m_pUIImage = image;
    }

    // ---- selection, regions of interest, kept selections ----
    MCRegion* GetRegion() { return &m_Region; }
    std::vector<CRoi>& GetRois() { return m_vRois; }
    std::vector<std::unique_ptr<MCRegion>>& GetSelections() { return m_vSelections; }
    MCRegion* GetZoomedRegion() const { return m_pZoomedRegion.get(); }
    void SetZoomedRegion(MCRegion* region) { m_pZoomedRegion.reset(region); }

    // ---- selection: combining a shape, a wand or a picker mask into it ----
    void NewRegion(MCRegion* region);
    void AddRegion(MCRegion* region);
    void IntersectRegion(MCRegion* region);
    void SubRegion(MCRegion* region);
    void NewRegion(CRect& rc);
    void AddRegion(CRect& rc);
    void IntersectRegion(CRect& rc);
    void SubRegion(CRect& rc);
    void NewRegion(int x, int y, int radius);
    void AddRegion(int x, int y, int radius);
    void IntersectRegion(int x, int y, int radius);
    void SubRegion(int x, int y, int radius);
    void NewRegion(int x, int y, int a, int b);
    void AddRegion(int x, int y, int a, int b);
    void IntersectRegion(int x, int y, int a, int b);
    void SubRegion(int x, int y, int a, int b);
    void NewMagicWand(int x, int y, int tolerance);
    void AddMagicWand(int x, int y, int tolerance);
    void IntersectMagicWand(int x, int y, int tolerance);
    void SubMagicWand(int x, int y, int tolerance);
    bool NewMagicWand(MCRegion* guide, int grey, unsigned char red, unsigned char green, unsigned char blue,
                      int tolerance);
    bool AddMagicWand(MCRegion* guide, int grey, unsigned char red, unsigned char green, unsigned char blue,
                      int tolerance);
    bool IntersectMagicWand(MCRegion* guide, int grey, unsigned char red, unsigned char green,
                            unsigned char blue, int tolerance);
    bool SubMagicWand(MCRegion* guide, int grey, unsigned char red, unsigned char green, unsigned char blue,
                      int tolerance);
    void NewColorPicker(int x, int y, int tolerance);
    void AddColorPicker(int x, int y, int tolerance);
    void IntersectColorPicker(int x, int y, int tolerance);
    void SubColorPicker(int x, int y, int tolerance);
    void NewColorPicker(int grey, unsigned char red, unsigned char green, unsigned char blue, int tolerance);
    void AddColorPicker(int grey, unsigned char red, unsigned char green, unsigned char blue, int tolerance);
    void IntersectColorPicker(int grey, unsigned char red, unsigned char green, unsigned char blue,
                              int tolerance);
    void SubColorPicker(int grey, unsigned char red, unsigned char green, unsigned char blue, int tolerance);
    // Ready masks stay the caller's.
    void NewMagicWand(unsigned char* mask, int x, int y);
    void NewColorPicker(unsigned char* mask);

    // ---- selection: modifying it ----
    void FeatherRegion(int n);
    void ExpandRegion(int n);
    void ContractRegion(int n);
    void TraceContourRegion(int n);
    void SurroundRegion(int n);
    void AddInteriorRegion();
    void ModifySelectionSimilar();
    void ModifySelectionSimilar(int low, int high);
    void ModifySelectionSmartSimilar(double& deviation);
    void ModifySelectionSmartSimilar(int low, int high, double deviation);
    void ModifySelectionGrow();
    bool ModifySelectionGrow(MCRegion* guide, int low, int high);
    void ModifySelectionSmartGrow(double& deviation);
    bool ModifySelectionSmartGrow(MCRegion* guide, int low, int high, double deviation);
    bool CanInvertSelection() const { return m_Region.CanInvertSelection(); }
    void InvertSelection();
    bool RegionCanUndo() const { return m_Region.CanUndo(); }
    bool RegionCanRedo() const { return m_Region.CanRedo(); }
    bool UndoRegion();
    bool RedoRegion();
    void RemovePreviousRegion() { m_Region.RemovePreviousUndo(); }
    void RemovePreviousSelections() { m_Region.ClearUndoBuffer(); }
    CRect GetRegionRect() const { return m_Region.GetRegionRect(); }
    // The selection scaled to a zoom factor; kept until the selection or the factor changes.
    MCRegion* GetZoomedRegion(double zoom);
    static void ConnectPoints(tagSTRUCT_PROFILE* profile);

    // ---- kept selections ----
    bool KeepSelection(unsigned int* color);
    void InsertSelection(MCRegion* region, unsigned int* color);
    void SeparateAndKeepSelection(int minimum);
    void SetSelectionColor(unsigned long n, unsigned int color);
    void RestoreKeptSelection(unsigned long n, unsigned char mode);
    // The frame keeps ownership of the region handed out.
    bool GetSelection(unsigned long n, MCRegion** region);
    void DeleteSelection(unsigned long n);
    void DeleteAllSelections() { m_vSelections.clear(); }
    void RemoveROIs() { m_vSelections.clear(); }
    unsigned long GetSelectionCount() const { return (unsigned long)m_vSelections.size(); }
    unsigned long GetSelectionPixelNum(unsigned long n) const;
    static unsigned long GetSelectionPixelNum(MCRegion* region);

    // ---- statistics in display units (the file's rescale of this frame applied) ----
    // Slope and intercept of this frame in its file; false (1 and 0) when the file has none for it.
    bool GetRescale(double& slope, double& intercept) const;
    int GetMinValue(MCRegion* region);
    int GetMaxValue(MCRegion* region);
    double GetMeanValue(MCRegion* region);
    double GetStdDeviation(MCRegion* region);
    // Non-square pixels: the minimum, maximum, mean and deviation of the stored pixels a selection of
    // the shown image holds (a stored pixel is in when the shown pixel at its block's centre is), into
    // `values`, with their count and their area in cm² at the file's spacing (0 without one); false, and
    // nothing measured, for square pixels, an edited image or an empty selection.
    bool MeasureStoredSelection(MCRegion* shown, CRoi& values);
    // The same stored pixels: the frame decoded at its stored size into `stored`, and into `sampled` (of
    // the stored size) the stored pixels whose block's centre the shown selection holds; false, and
    // nothing made, for square pixels, an edited image or an empty selection.
    bool StoredSelection(MCRegion* shown, std::unique_ptr<MCImage>& stored, std::unique_ptr<MCRegion>& sampled);

    // ---- regions of interest, measured when they are made ----
    void CreateRoi(CRect rect, CPoint offsets, bool rectangle);
    void CreateRoi(int x, int y, int w, int h, CPoint offsets, CUSRegion* region, bool rectangle);
    void AddRoi(CRoi& roi) { m_vRois.push_back(roi); }
    void DeleteRoi(CRoi& roi);
    void DeleteRoi(unsigned long n);
    void DeleteAllRois() { m_vRois.clear(); }
    CRoi* GetRoi(unsigned long n) { return n < m_vRois.size() ? &m_vRois[n] : nullptr; }
    unsigned long GetRoiCount() const { return (unsigned long)m_vRois.size(); }

    // ---- annotations and measurements ----
    CAnnotations* GetAnnotations() { return &m_Annotations; }
    CAnnotation* CreateTextAnnotation(const char* text) { return m_Annotations.CreateTextAnnotation(text); }
    CAnnotation* CreateArrowAnnotation(CPoint a, CPoint b)
    {
        return m_Annotations.CreateArrowAnnotation(a, b);
    }
    CAnnotation* CreateDistanceAnnotation(CPoint a, CPoint b)
    {
        return m_Annotations.CreateDistanceAnnotation(a, b);
    }
    CAnnotation* CreateAngleAnnotation(CPoint v, CPoint a, CPoint b)
    {
        return m_Annotations.CreateAngleAnnotation(v, a, b);
    }
    CAnnotation* InsertAnnotation(CAnnotation* a) { return m_Annotations.InsertAnnotation(a); }
    unsigned long GetAnnotationCount() const { return m_Annotations.GetAnnotationCount(); }
    CAnnotation* GetAnnotationByID(int id) const { return m_Annotations.GetAnnotationByID((unsigned)id); }
    CAnnotation* GetAnnotation(unsigned long index) const { return m_Annotations.GetAnnotation(index); }
    CAnnotation* GetAnnotation(CPoint p) const { return m_Annotations.GetAnnotation(p); }
    CAnnotation* GetAnnotation(CDicomTag* element) const { return m_Annotations.GetAnnotation(element); }
    CAnnotation* GetAnnotation(unsigned short group, unsigned short element) const
    {
        return m_Annotations.GetAnnotation(group, element);
    }
    int IsInsideAnnotation(CPoint p) const { return m_Annotations.IsInsideAnnotation(p); }
    void DeleteAnnotation(unsigned int id) { m_Annotations.DeleteAnnotation(id); }
    void DeleteAllAnnotations() { m_Annotations.DeleteAllAnnotations(); }
    void ModifyAnnotation(CAnnotation* a) { m_Annotations.ModifyAnnotation(a); }
    void ModifyAnnotation(CAnnotation* a, int w, int h) { m_Annotations.ModifyAnnotation(a, w, h); }
    void OffsetAnnotation(int x, int y) { m_Annotations.OffsetAnnotation(x, y); }
    void ChangeAnnotationPoints(CPoint a, CPoint b) { m_Annotations.ChangeAnnotationPoints(a, b); }
    void ChangeAnnotationPoints(CPoint a, CPoint b, CPoint c)
    {
        m_Annotations.ChangeAnnotationPoints(a, b, c);
    }
    void ChangeAnnotationFontName(const char* name, int w, int h)
    {
        m_Annotations.ChangeAnnotationFontName(name, w, h);
    }
    void ChangeAnnotationFontSize(int size, int w, int h)
    {
        m_Annotations.ChangeAnnotationFontSize(size, w, h);
    }
    void ChangeAnnotationColor(_MRGBQUAD c) { m_Annotations.ChangeAnnotationColor(c); }

    // Keeps a copy measured with this frame's pixel spacing, so its angle is the one on the patient.
    bool AddCobbAngle(CCobbAngle* angle);
    long long GetCobbAngleCount() const { return m_CobbAngles.GetCobbAngleCount(); }
    CCobbAngle* GetCobbAngle(long long i) const { return m_CobbAngles.GetCobbAngle(i); }
    void DeleteCobbAngle(long long i) { m_CobbAngles.DeleteCobbAngle(i); }
    bool AddPolyline(CPolyline* polyline) { return m_Polylines.AddPolyline(polyline); }
    long long GetPolylineCount() const { return m_Polylines.GetPolylineCount(); }
    CPolyline* GetPolyline(long long i) const { return m_Polylines.GetPolyline(i); }
    void DeletePolyline(long long i) { m_Polylines.DeletePolyline(i); }
    void DeleteAllPolylines() { m_Polylines.DeleteAllPolylines(); }

    // ---- annotations and measurements stored in the file ----
    // Each returns a new sequence of undefined length, owned by the caller, with one item per object of
    // its kind on the frame; text items only for texts that have a text.
    CDicomTag* GetTextSequence();
    CDicomTag* GetArrowSequence();
    CDicomTag* GetDistanceSequence();
    CDicomTag* GetAngleSequence();
    CDicomTag* GetROISequence();
    CDicomTag* GetCobbAngleSequence();
    CDicomTag* GetPolylineSequence();
    // Reads the objects the file keeps for this frame; a malformed object is skipped, a foreign or
    // missing block yields nothing.
    void CreateAnnotationsFromFile();
    // True when the frame carries an annotation, a region of interest, a polyline or a Cobb angle.
    bool HasStoredObjects() const;

    // ---- window (stored pixel units) ----
    void SetWindow(int center, int width);
    void SetWindow(MCImage* image);
    void SetWindow(CDicomFile* file);
    void SetImageWindow(CDicomFile* file);
    void GetWindow(int& center, int& width) const
    {
        center = m_nCurrentCenter;
        width = m_nCurrentWidth;
    }
    int GetWindowCenter() const { return m_nCurrentCenter; }
    int GetWindowWidth() const { return m_nCurrentWidth; }
    int GetCurrentCenter() const { return m_nCurrentCenter; }
    int GetCurrentWidth() const { return m_nCurrentWidth; }
    int GetDefaultCenter() const { return m_nDefaultCenter; }
    int GetDefaultWidth() const { return m_nDefaultWidth; }
    int GetMinCenter() const { return m_nMinCenter; }
    int GetMaxCenter() const { return m_nMaxCenter; }
    int GetMinWidth() const { return m_nMinWidth; }
    int GetMaxWidth() const { return m_nMaxWidth; }
    void SetMinCenter(int v) { m_nMinCenter = v; }
    void SetMaxCenter(int v) { m_nMaxCenter = v; }
    void SetMinWidth(int v) { m_nMinWidth = v; }
    void SetMaxWidth(int v) { m_nMaxWidth = v; }
    long long AddToUndoWindowBuffer();
    bool UndoWindow();
    bool RedoWindow();
    bool CanUndoWindow() const;
    bool CanRedoWindow() const;
    void FreeExtraUndoWindow();
    void ClearWindowBuffer();
    size_t GetUndoWindowCount() const { return m_vUndoWindow.size(); }

    // ---- VOI LUT ----
    void EnableVOILUT(bool on) { m_bEnableVOILUT = on; }
    bool GetEnableVOILUT() const { return m_bEnableVOILUT; }
    void SetVOILUT(int index) { m_nVOILUT = index; }
    int GetVOILUT() const { return m_nVOILUT; }
    bool HasVOILUT() const;
    int GetVOILUTCount() const;

    // ---- image undo ----
    // False when the frame keeps no undo (a single-image file): the caller keeps what it passed.
    bool AddToUndoBuffer(MCImage* image, CDicomHeader* header);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void FreeExtraUndo();
    void ClearUndoBuffer();
    int GetUndoCount() const { return (int)m_vUndo.size(); }
    int GetUndoPosition() const { return m_nUndoPosition; }
    const UndoStep* GetUndoStep(int i) const
    {
        return i >= 0 && (size_t)i < m_vUndo.size() ? &m_vUndo[(size_t)i] : nullptr;
    }

    // A frame that holds one decoded image (its file keeps the frame's pixels) cannot keep earlier
    // images as steps: it keeps copies of them instead, owned here, which the series bounds in memory.
    // A null copy is a step of an edit that left this frame alone. Pushing drops the redo copies.
    void PushSingleImageUndo(MCImage* before);
    void DropOldestSingleImageUndo();
    void ClearSingleImageRedo();
    void ClearSingleImageUndo();
    size_t GetSingleImageUndoCount() const { return m_vSingleUndo.size(); }
    // The bytes the copies of both directions hold.
    size_t GetSingleImageUndoBytes() const;

  private:
    // One processing step: the fingerprint of the image it left and the operation's name. A step
    // taken on an image no step left starts the list again.
    struct ProcessingStep
    {
        uint64_t image;
        std::string operation;
    };
    std::vector<ProcessingStep> m_vProcessing;

    enum class Combine
    {
        New,
        Add,
        Intersect,
        Sub
    };
    // Drops the zoomed copy; a New step on a single-image frame first empties the selection and its
    // history, so such frames never gather selection undo.
    void BeginSelectionChange(Combine mode);
    void CombineMask(Combine mode, bool wand, const unsigned char* mask, int x, int y);
    void MaskAtPoint(Combine mode, bool wand, int x, int y, int tolerance);
    void MaskByValue(Combine mode, int grey, unsigned char red, unsigned char green, unsigned char blue,
                     int tolerance);
    bool GuidedWand(Combine mode, MCRegion* guide, unsigned char* mask);
    // Measures the pixels of the selection into the region of interest; false without an image.
    bool MeasureRoi(CRoi& roi, MCRegion& selection);
    // Non-square pixels: the ROI's values measured again on the stored pixels of `rect` (stored pixel
    // coordinates), when the frame's image is still as decoded from them.
    void MeasureStoredPixels(CRoi& roi, MCImage* image, const CRect& rect, bool rectangle);
    void SetImageSize(unsigned int width, unsigned int height);
    void TakeWindowFrom(MCImage* image);
    // True while a step or the displayed image still refers to the image.
    bool IsImageInUse(const MCImage* image) const;
    // Frees an image after emptying the file slot that may still point at it.
    void FreeImage(MCImage* image);
    void FreeImageIfUnused(MCImage* image);
    void FreeHeaderIfUnused(CDicomHeader* header);
    // What the frame shows at undo position p: the nearest image and header at or before p (the header
    // of record when no step has one).
    MCImage* ImageAt(int position) const;
    CDicomHeader* HeaderAt(int position) const;
    void MoveUndoPosition(int position);
    void RestoreHeader(CDicomHeader* header);
    void DropOldestUndoStep();

    int32_t m_nDicomFileNumber = -1;
    int32_t m_nFrameNumber = 0;
    CDicomFile* m_pDicomFile = nullptr;
    CDicomHeader* m_pOriginalDicomHeader = nullptr;
    MCRegion m_Region;
    std::unique_ptr<MCRegion> m_pZoomedRegion;
    CAnnotations m_Annotations;
    std::vector<UndoStep> m_vUndo;
    int m_nUndoPosition = -1;
    // Single-image mode: copies of the images before each edit and, after undoing, of those undone.
    std::vector<MCImage*> m_vSingleUndo, m_vSingleRedo;
    MCImage* m_pImage = nullptr;
    void* m_pUIImage = nullptr;
    bool m_bMonochrome1 = false;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    int32_t m_nPalette = 0;
    int32_t m_nCurrentCenter = 128, m_nDefaultCenter = 128, m_nMinCenter = 0, m_nMaxCenter = 255;
    int32_t m_nCurrentWidth = 256, m_nDefaultWidth = 256, m_nMinWidth = 0, m_nMaxWidth = 256;
    int64_t m_nUndoWindowPosition = -1;
    bool m_bEnableVOILUT = false;
    int32_t m_nVOILUT = 0;
    std::vector<std::unique_ptr<MCRegion>> m_vSelections;
    std::vector<WindowRecord> m_vUndoWindow;
    std::vector<CRoi> m_vRois;
    CCobbAngles m_CobbAngles;
    CPolylines m_Polylines;
    bool m_bCreateSingleImage = false;
    // Made before its file's pixels were read: the first image made gives the frame its window.
    bool m_bWindowFromFirstImage = false;
    uint64_t m_nLastUse = 0;
};
