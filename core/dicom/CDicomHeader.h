// A parsed DICOM data set with its file meta information and what the program
// remembers of the file it came from; this side of the class reads files and memory blocks.
#pragma once

#include "ByteReader.h"
#include "CStringA.h"
#include "CTagArray.h"
#include "CUSRegions.h"
#include "PlatformShims.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class CDicomTag;
class CRect;

class CDicomHeader : public CTagArray
{
  public:
    enum FileType : int32_t
    {
        FILETYPE_UNKNOWN = 0,
        FILETYPE_IMAGE = 1,
        FILETYPE_WAVEFORM = 2,
        FILETYPE_DICOMDIR = 3,
        FILETYPE_TEMPLATE = 6
    };

    CDicomHeader();
    CDicomHeader(CDicomHeader* source, bool withPixelData);
    CDicomHeader(const CDicomHeader&) = delete;
    CDicomHeader& operator=(const CDicomHeader&) = delete;
    virtual ~CDicomHeader();

    void Clear();

    // Full read of the data set with all values and frames.
    bool ReadFile(CStringA path, bool inMemory);
    bool ReadFile(FILE* file, bool inMemory);
    // Full read from a block the caller keeps owning.
    bool ReadFile(unsigned char* data, unsigned long size);
    // Elements up to group 0028 only; reads no pixel data.
    bool ReadHeader(CStringA path, bool buffered);
    bool ReadHeader(FILE* file, bool buffered);
    // Everything, but only the first frame or first fragment of the pixel data.
    bool PreviewFile(CStringA path, bool buffered);
    bool PreviewFile(FILE* file, bool buffered);
    // Quick test of an image file (not a DICOMDIR, not a waveform); leaves the header empty.
    bool IsDicomImage(CStringA path);
    bool IsDicomImage(FILE* file);
    // Reads a DICOMDIR, also one in a password-protected container.
    bool ReadDICOMDIR(CStringA path, CStringA const& password);
    bool ReadDICOMDIR(FILE* file, CStringA const& password);
    // Tolerant full read: keeps elements in file order and hands back an
    // unparsable remainder as one (FFFF,FFFF) element; true only for a complete read.
    bool ReadFileChecker(CStringA path);
    bool ReadFileChecker(FILE* file);

    // Detection tests at the read position of a read in progress (the file
    // argument is kept for the interface; the bytes come from the read buffer).
    bool IsPapyrusFile(FILE* file);
    bool IsDicomFile(FILE* file);
    bool IsLittleEndianFile(FILE* file);
    bool IsBigEndianFile(FILE* file);
    static bool IsValidVR(char* vr);

    using CTagArray::GetTag;
    bool IsImageFile();
    void SetFileType();
    void SetFileType(FileType type) { m_nFileType = type; }
    FileType GetFileType() const { return m_nFileType; }
    bool IsPreview() const { return m_bPreviewMode; }
    uint64_t GetFileSize() const { return m_nFileSize; }
    int32_t GetJPEG2000Codec() const { return m_nJPEG2000Codec; }
    uint64_t GetParseEnd() const { return m_nParseEnd; }
    CStringA GetFileName() const { return m_strFileName; }
    CStringA GetFolder() const { return m_strFolder; }
    CStringA GetFullPath() const { return m_strFullPath; }
    const unsigned char* GetPreamble() const { return m_szPreamble; }
    CUSRegions& GetUSRegions() { return m_clUSRegions; }
    HANDLE GetHeaderMutex() const { return m_hMutex; }

    void CreatePathStrings(CStringA path);
    void CalculateMemRequired();
    uint64_t GetMemRequired() const { return m_nMemRequired; }
    bool ParseAspectRatio(double& ratio);
    void ValidateTag(CDicomTag* element);

    // Sequence, item and encapsulated-data parsing (used by the element loop).
    bool ParseSequence(FILE* file, CDicomTag* sequence);
    bool ParseSequenceItem(FILE* file, CDicomTag* item);
    bool ReadSequenceItemStart(FILE* file, unsigned short& group, unsigned short& element);
    bool ReadSequenceDelimiter(FILE* file);
    bool ReadSequenceItemDelimiter(FILE* file);
    bool TestTags(FILE* file, unsigned short group, unsigned short element);
    bool ReadInt(FILE* file, unsigned int& value);
    uint64_t CalculateSequenceItemSize(CDicomTag* element);
    bool ParseImageSequence(FILE* file, CDicomTag* pixelData);
    bool ParseImageHeaderItem(FILE* file, CDicomTag* pixelData);
    bool ParseImageBodyItem(FILE* file, CDicomTag* pixelData);

    // Geometry of a frame: top level first, then the frame's per-frame functional group, then the shared one.
    CDicomTag* GetPixelSpacingTag(unsigned long frame) const;
    CDicomTag* GetImagePositionTag(unsigned long frame) const;
    CDicomTag* GetImageOrientationTag(unsigned long frame) const;
    CDicomTag* GetSliceThicknessTag(unsigned long frame) const;
    CDicomTag* GetWindowCenterTag(unsigned long frame) const;
    CDicomTag* GetWindowWidthTag(unsigned long frame) const;
    CDicomTag* GetRescaleInterceptTag(unsigned long frame) const;
    CDicomTag* GetRescaleSlopeTag(unsigned long frame) const;
    CDicomTag* GetRescaleTypeTag(unsigned long frame) const;
    bool GetSliceThickness(unsigned long frame, double& thickness) const;
    bool GetImagePosition(unsigned long frame, double& x, double& y, double& z) const;
    bool GetImageOrientation(unsigned long frame, double& rowX, double& rowY, double& rowZ, double& colX,
                             double& colY, double& colZ) const;
    // labels: left, right, top and bottom edge.
    bool GetImageOrientation(unsigned long frame, CStringA* labels) const;
    bool GetOrgPixelSpacing(unsigned long frame, double& x, double& y) const;
    bool GetOrgSliceThickness(unsigned long frame, double& thickness) const;
    void SetupPixelSpacing();
    void SetupSliceThickness();
    void SetPixelSpacing(unsigned long frame, double x, double y);
    void SetSliceThickness(unsigned long frame, double thickness);
    bool HasPixelSpacing() const;
    bool HasUSRegions() const { return m_clUSRegions.GetUSRegionCount() > 0; }
    bool HasSequence() const;
    bool HasVOILUT() const;
    unsigned long GetVOILUTCount() const;
    bool GetVOILUT(unsigned long index, std::vector<int>& lut, int& firstMapped) const;
    bool SetPlanarConfiguration(unsigned short value);
    unsigned short GetQuality() const { return m_nQuality; }
    void SetQuality(int quality) { m_nQuality = (unsigned short)quality; }

    // Header data following image edits: orientation, graphic overlays and ultrasound regions.
    void RotateOrientationLeft(unsigned long frame, CDicomTag*& orientation, CDicomTag*& patientOrientation);
    void RotateOrientationRight(unsigned long frame, CDicomTag*& orientation, CDicomTag*& patientOrientation);
    void RotateOrientationSemicircle(unsigned long frame, CDicomTag*& orientation,
                                     CDicomTag*& patientOrientation);
    void FlipOrientationHorizontal(unsigned long frame, CDicomTag*& orientation,
                                   CDicomTag*& patientOrientation);
    void FlipOrientationVertical(unsigned long frame, CDicomTag*& orientation,
                                 CDicomTag*& patientOrientation);
    void RotateOverlaysLeft();
    void RotateOverlaysRight();
    void RotateOverlaysSemicircle();
    void FlipOverlaysHorizontal();
    void FlipOverlaysVertical();
    void ResizeOverlays(int width, int height);
    void ResizeOverlayCanvas(int width, int height, int anchor);
    void CropOverlays(CRect& rect);
    void RotateUSRegionsLeft();
    void RotateUSRegionsRight();
    void RotateUSRegionsSemicircle();
    void FlipUSRegionsHorizontal();
    void FlipUSRegionsVertical();
    void ResizeUSRegions(int width, int height);
    void ResizeUSRegionCanvas(int width, int height, int anchor);
    void CropUSRegions(CRect& rect);

  protected:
    bool ParseFile(FILE* file);
    bool ParseFileChecker(FILE* file);
    bool ParsePart10Tags(FILE* file);
    bool CheckTransferSyntax();
    bool ParseDicomFile(FILE* file);
    bool ReadVRAndSizes(FILE* file, CDicomTag* element);
    bool SetTagData(FILE* file, CDicomTag* element, bool topLevel);

    // Read buffer handling: every byte comes through m_clReader, whose view is
    // the part of the file held in memory.
    bool StartRead(FILE* file, bool whole, uint64_t firstBytes);
    bool StartRead(const unsigned char* data, uint64_t size);
    void EndRead();
    bool Ensure(uint64_t count);
    bool SeekTo(uint64_t offset);
    bool ReadTagNumbers(unsigned short& group, unsigned short& element);
    uint64_t Position() const { return m_clReader.Position(); }
    bool AtEndOfFile() const { return Position() >= m_nFileSize; }
    void ApplyByteOrder();
    bool InflateDataSet();

    // Element-loop helpers.
    bool IsSequenceLike(CDicomTag* element) const;
    bool LastIsPixelData() const;
    bool StoreTopLevel(CDicomTag*& element);
    void RemoveElementsNotIn(const std::vector<CDicomTag*>& keep);
    void StoreTransferSyntax(const char* uid);
    bool DeclaredSyntaxIsUncompressed();
    void AppendUnparsedRemainder();
    bool FinishFullRead();
    void SetLittleEndianFlag(bool little);
    void SetGroupLengthFlag(bool on);

    bool m_bImplicitVR = false;
    CStringA m_strFileName;
    CStringA m_strFolder;
    CStringA m_strFullPath;
    bool m_bFirstSave = true;
    std::vector<uint8_t> m_vReadBuffer;   // owned read buffer
    const uint8_t* m_pReadData = nullptr; // the bytes being read (ours or the caller's)
    uint64_t m_nFileSize = 0;
    uint64_t m_nBufferedBytes = 0;
    FileType m_nFileType = FILETYPE_UNKNOWN;
    unsigned char m_szPreamble[128] = {};
    char m_szMagic[5] = {};
    unsigned char* m_pTrailingData = nullptr; // written after the last element by the writer
    uint64_t m_nTrailingDataSize = 0;
    uint64_t m_nParseEnd = 0;
    bool m_bHeaderOnlyMode = false;
    bool m_bProbeMode = false;
    bool m_bPreviewMode = false;
    bool m_bTolerantMode = false;
    unsigned short m_nQuality = 96;
    uint64_t m_nMemRequired = 0;
    CUSRegions m_clUSRegions;
    std::vector<double> m_vOrgPixelSpacingX;
    std::vector<double> m_vOrgPixelSpacingY;
    std::vector<double> m_vOrgSliceThickness;
    int32_t m_nJPEG2000Codec = 0;
    HANDLE m_hMutex = nullptr;

    // State of a read in progress.
    ByteReader m_clReader;
    FILE* m_pReadFile = nullptr; // source for growing a partial buffer
    bool m_bReadError = false;   // a short read while growing: the whole read fails
    bool m_bDeflated = false;    // the data set after the meta group is deflated
    int m_nDepth = 0;            // nesting of sequences, bounded against hostile files
};
