// A parsed DICOM data set with its file meta information and what the program
// remembers of the file it came from. It reads files and memory blocks (CDicomHeader.cpp),
// writes and serialises them (CDicomHeaderWrite.cpp), builds the meta group, converts between
// encodings and keeps templates (CDicomHeaderConvert.cpp), and edits elements (CDicomHeaderEdit.cpp).
#pragma once

#include "ByteReader.h"
#include "CStringA.h"
#include "CTagArray.h"
#include "CUSRegions.h"
#include "FileStamp.h"
#include "LazyInflater.h"
#include "PlatformShims.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CDicomTag;
class CDicomTag7FE0;
class CRect;
class ElementArena;
struct DeferredValueSource;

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

    // The pixel kind of a new object: 2 is 16-bit grey, 3 RGB, 4 ARGB, anything else 8-bit grey.
    enum FileMode : int32_t
    {
        FILEMODE_MONO8 = 0,
        FILEMODE_MONO16 = 2,
        FILEMODE_RGB = 3,
        FILEMODE_ARGB = 4,
        FILEMODE_MONO32 = 6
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
    // What a header-only read does with a declared frame count when bounding it by the data after the
    // header takes more than the header: Bounded cuts it to the frames that data holds, inflating a
    // deflated data set to its end for that; Declared keeps the count as declared there. A plain file
    // is bounded either way, since its size costs nothing to learn.
    enum class HeaderFrames
    {
        Bounded,
        Declared
    };
    // Where a header-only read ends: after the pixel description (group 0028), or at the pixel data
    // element, keeping every element before it and noting where it lies so that it can be read later.
    enum class HeaderEnd
    {
        PixelModule,
        PixelData
    };
    // Reads no pixel data. Elements up to group 0028 only, or with HeaderEnd::PixelData everything
    // before the pixel data element.
    bool ReadHeader(CStringA path, bool buffered, HeaderFrames frames = HeaderFrames::Bounded,
                    HeaderEnd end = HeaderEnd::PixelModule);
    bool ReadHeader(FILE* file, bool buffered, HeaderFrames frames = HeaderFrames::Bounded,
                    HeaderEnd end = HeaderEnd::PixelModule);
    // What a read that ended at the pixel data found about it and about the file it came from.
    struct PixelDataLocation
    {
        bool found = false;         // the read ended at a pixel data element
        bool deflated = false;      // the offsets are in the inflated data set
        uint64_t elementOffset = 0; // of the element's tag
        uint64_t valueOffset = 0;   // of its value (the first item of encapsulated data)
        uint64_t length = 0;        // the value's length as declared; 0xFFFFFFFF when undefined
        bool encapsulated = false;
        CStringA transferSyntax;
        // Encapsulated data: each item's value offset and length, the offset table first.
        std::vector<std::pair<uint64_t, uint32_t>> fragments;
        // Those items end as a whole read needs them to: at their delimiter or the end of the file.
        bool itemsComplete = false;
        // The file as it was read, to tell a file changed or replaced on disc since.
        FileStamp file;
        // The encoding the elements were read in (an edit before the pixels are read may change it).
        bool explicitVR = true, littleEndian = true;
    };
    const PixelDataLocation& GetPixelDataLocation() const { return m_PixelDataLocation; }
    // A read that ended at the pixel data and the element not read since.
    bool IsPixelDataDeferred() const;
    // Reads the pixel data element, and what follows it, from the file a read that ended at the pixel
    // data came from; true at once when nothing is deferred. False, with GetPixelDataProblem saying why,
    // when the file is gone, changed since it was read or no longer parses there.
    bool ReadDeferredPixelData();
    const CStringA& GetPixelDataProblem() const { return m_strPixelDataProblem; }
    // Why the last read was refused, when it was for a bound of this machine rather than for damage
    // (a deflated data set that inflates, or whose element claims, more than a read may hold); empty
    // otherwise.
    const CStringA& GetReadProblem() const { return m_strReadProblem; }
    // Why the last write or serialisation failed when it was not the target's fault: a value left in the
    // file the data set was read from could not be copied from there (the file is gone or changed).
    const CStringA& GetWriteProblem() const { return m_strWriteProblem; }
    // Top-level and item values from DeferredValue::Limit() bytes on are left in the file by reads from a
    // path (little-endian data sets, deflated ones too) and read when asked for; this counts them.
    unsigned long CountDeferredValues() const;
    // Removes the pixel data element read by ReadDeferredPixelData again, when it is the last element,
    // so that the next use reads it anew. False, with nothing changed, otherwise.
    bool DropDeferredPixelData();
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
    // What the tolerant read kept as raw bytes (VR UN) because it could not parse it: a sequence whose
    // items do not fit its length, for example. Written back unchanged.
    struct UnparsedValue
    {
        unsigned short group;
        unsigned short element;
        uint64_t offset; // of the value in the (inflated) data
    };
    const std::vector<UnparsedValue>& GetUnparsedValues() const { return m_vUnparsedValues; }

    // Detection tests at the read position of a read in progress (the file
    // argument is kept for the interface; the bytes come from the read buffer).
    bool IsPapyrusFile(FILE* file);
    bool IsDicomFile(FILE* file);
    bool IsLittleEndianFile(FILE* file);
    bool IsBigEndianFile(FILE* file);
    // Whether an element with these tag numbers may be the first of a data set, as the reader
    // guesses it (in either byte order) when no meta group element comes first.
    static bool MayOpenDataSet(unsigned short group, unsigned short element);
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

    // ---- writing (CDicomHeaderWrite.cpp) ----
    // The memory file of the serialisers: the caller's buffer pointer, which moves when the buffer grows.
    struct _MEMFILE
    {
        unsigned char** buffer = nullptr;
        uint64_t capacity = 0;
        uint64_t position = 0;
    };

    // Replaces the file atomically (temporary file beside it, then rename); the umask decides its mode.
    bool WriteFile(CStringA path);
    bool WriteFile(FILE* file);
    bool WriteTagItem(FILE* file, CDicomTag* element);
    bool WritePreable(FILE* file);
    bool WritePart10Tags(FILE* file);
    bool WriteTags(FILE* file);
    bool WriteVR(FILE* file, CDicomTag* element);
    bool WriteShort(FILE* file, unsigned short value);
    bool WriteLong(FILE* file, unsigned int value);
    bool WriteVRAndSizes(FILE* file, CDicomTag* element);
    bool WriteTagData(FILE* file, CDicomTag* element);
    bool WriteSequence(FILE* file, CDicomTag* element);
    bool WriteImageSequence(FILE* file, CDicomTag* element);
    bool WriteSequenceDelimiter(FILE* file);
    bool WriteSequenceItemDelimiter(FILE* file);
    bool WriteSequenceItemStart(FILE* file);
    void WriteTag(FILE*, CDicomTag*, int, CStringA) {}

    // Byte counts of what the writer produces under the current settings.
    unsigned long CalculateFileSize();
    unsigned long CalculatePreableSize() const { return GetHasPreable() ? 132 : 0; }
    unsigned long CalculatePart10TagsSize();
    unsigned long CalculateTagItemSize(CDicomTag* element);
    unsigned long CalculateSequenceSize(CDicomTag* element);
    unsigned long CalculateImageSequenceSize(CDicomTag* element);
    unsigned long CalculateVRAndSizesSize(CDicomTag* element);
    unsigned long CalculateTagDataSize(CDicomTag* element);
    // Settles the lengths of a sequence and every container above it after an edit.
    void CalculateSQSize(CDicomTag* element);

    // The same bytes as WriteFile(FILE*), into a malloc'ed buffer that grows when too small.
    bool SerializeFile(unsigned char*& buffer, unsigned long& capacity);
    // The element list alone, in the current encoding (no preamble, no meta-group treatment).
    bool SerializeFileForNetTransfer(unsigned char*& buffer, unsigned long& capacity);
    _MEMFILE* MemOpen(unsigned char*& buffer, unsigned long capacity);
    unsigned long MemWrite(const void* data, unsigned long size, unsigned long count, _MEMFILE* file);
    void MemClose(_MEMFILE*& file);
    bool SerializePreable(_MEMFILE* file);
    bool SerializePart10Tags(_MEMFILE* file);
    bool SerializeTagItem(_MEMFILE* file, CDicomTag* element);
    bool SerializeTags(_MEMFILE* file);
    bool SerializeVR(_MEMFILE* file, CDicomTag* element);
    bool SerializeShort(_MEMFILE* file, unsigned short value);
    bool SerializeLong(_MEMFILE* file, unsigned int value);
    bool SerializeVRAndSizes(_MEMFILE* file, CDicomTag* element);
    bool SerializeTagData(_MEMFILE* file, CDicomTag* element);
    bool SerializeSequence(_MEMFILE* file, CDicomTag* element);
    bool SerializeImageSequence(_MEMFILE* file, CDicomTag* element);
    bool SerializeSequenceDelimiter(_MEMFILE* file);
    bool SerializeSequenceItemDelimiter(_MEMFILE* file);
    bool SerializeSequenceItemStart(_MEMFILE* file);

    // Length normalisation between the VR modes (and group lengths to match).
    void ConvertToExplicitVR();
    void ConvertToImplicitVR();
    void ConvertToExplicitVR(std::vector<CDicomTag*>& list);
    void ConvertToImplicitVR(std::vector<CDicomTag*>& list);
    void SetPreable(bool on);
    void SetImplicitVR(bool implicit) { m_bExplicitVRFile = !implicit; }
    void SetEndian(bool littleEndian) { SetLittleEndianFlag(littleEndian); }
    bool GetFirstSave() const { return m_bFirstSave; }

    // ---- meta group, conversions, templates (CDicomHeaderConvert.cpp) ----
    void CreateMetaHeader(const char* transferSyntax, const char* sopClassUID, const char* sopInstanceUID);
    // The meta group names this system as the writer: (0002,0012) and (0002,0013) become its own,
    // whoever wrote the file read (an anonymised copy must not name the source's program). Nothing is
    // added to a data set without a meta group. Every write of a file does this first.
    void StampImplementation();
    // This system's name as the writer of files: Implementation Class UID and Version Name.
    static const char* ImplementationClassUID();
    static const char* ImplementationVersionName();
    void ConvertToPart10();
    void ConvertToPart10(CStringA transferSyntax);
    void ConvertToPart10Uncompressed();
    void ConvertToBigEndian();
    void ConvertToNema2();
    void SetTransferSyntax(CStringA uid);
    void SetPatientName(CStringA name);
    void SetPatientID(CStringA id);
    bool WriteTemplate(CStringA path, bool keepValues);
    bool WriteTemplate(FILE* file, bool keepValues);
    bool ReadTemplate(CStringA path);
    bool ReadTemplate(FILE* file);
    // The transfer syntax UID of the data set's current encoding.
    CStringA GetEncodingTransferSyntax() const;

    // ---- editing (CDicomHeaderEdit.cpp) ----
    bool AddTag(CDicomTag* element);
    bool ReplaceTag(CDicomTag* element);
    bool AddDICOMDIRTag(CDicomTag* element);
    bool ModifyWrongCodePageTag(CDicomTag* element);
    using CTagArray::RemoveTag;
    bool CreateTag(unsigned short group, unsigned short element);
    bool Create(unsigned short group, unsigned short element, unsigned int offset, unsigned short shortSize,
                unsigned int longSize, unsigned char* data);
    bool ModifyValue(unsigned short group, unsigned short element, short value);
    bool ModifyValue(unsigned short group, unsigned short element, int value);
    bool ModifyValue(unsigned short group, unsigned short element, unsigned short value);
    bool ModifyValue(unsigned short group, unsigned short element, unsigned int value);
    bool ModifyValue(unsigned short group, unsigned short element, float value);
    bool ModifyValue(unsigned short group, unsigned short element, double value);
    bool ModifyValue(unsigned short group, unsigned short element, const char* text, unsigned int length);
    bool GetPaddingValue(int& value);
    // Re-encodes SH, LO, ST, LT, PN and UT values from one character set to another.
    void ChangeCodePage(CStringA oldCharset, CStringA newCharset);
    void ChangeSQCodePage(CDicomTag* sequence, CStringA oldCharset, CStringA newCharset);
    CDicomTag* GetSQTag(CDicomTag* sequence, unsigned long item, unsigned short group,
                        unsigned short element);
    void InsertSQTag(CDicomTag* sequence, unsigned long item, CDicomTag* element, CStringA charset);
    void AddSQTag(CDicomTag* sequence, unsigned long item, CDicomTag* element, CStringA charset);
    void RemoveSQTag(CDicomTag* sequence, unsigned long item, unsigned short group, unsigned short element,
                     CStringA charset);
    long ModifyTagValue(CDicomTag* match, CDicomTag* replacement, int mode);
    long ModifySQTagValue(CDicomTag* sequence, CDicomTag* match, CDicomTag* replacement, int mode,
                          CStringA charset);
    // Gives every directory record's offsets, and the root's, the positions the records are written
    // at. The tree the stored offsets describe is kept when they link every record; otherwise the
    // records' order gives it. Every write of a DICOMDIR data set does this.
    void ValidateDICOMDIROffsets();
    // The directory records (items of (0004,1220), by index) as their offsets link them: each
    // record's next and first lower-level record (-1: none), the root records, and all records in
    // tree order (a record, its lower-level records, then its next). False when the offsets do not
    // link every record in use exactly once (missing or zero root offset, an offset that is no
    // record's, a loop): the caller then goes by the records' order.
    struct DirectoryLinks
    {
        std::vector<long> next, lower;
        std::vector<size_t> roots, treeOrder;
    };
    bool LinkDICOMDIRRecords(DirectoryLinks& links) const;
    static bool IsEditableTag(unsigned short group, unsigned short element);
    static bool IsAlphaNumeric(unsigned short group, unsigned short element);
    static bool TagCanDeleted(unsigned short group, unsigned short element);
    void SetPathFileName(CStringA path) { CreatePathStrings(path); }
    void SetFileName(CStringA name) { m_strFileName = name; }
    CStringA GetFilePath() const { return m_strFolder; }
    CStringA GetPathFileName() const { return m_strFullPath; }
    char* CStringToChar(const CStringA& text);
    char* CStringToChar(const CStringA& text, CStringA charset);
    char* CStringToCharSimple(const CStringA& text);
    char* CStringToCharSimple(const CStringA& text, const CStringA& charset);
    CStringA CharToCString(const char* text);
    CStringA CharToCString(const char* text, CStringA charset);
    CStringA CharToCStringSimple(const char* text);
    CStringA CharToCStringSimple(const char* text, const CStringA& charset);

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
    bool ParseFileOrThrow(FILE* file);
    bool ParseFileChecker(FILE* file);
    // Opens the file at path for read(FILE*), closes it after; a file that does not open clears the
    // header. namePath: the header takes the path's strings (a probe that clears itself does not).
    template <class Read> bool ReadOpened(CStringA path, bool namePath, Read read);
    // Where the data set starts: past the preamble and file meta group, or at the start of a file
    // without them, whose byte order and VR mode its first element shows.
    bool ReadDataSetStart(FILE* file);
    // Back to where the data set started, for another read of it in the given modes.
    bool RewindDataSet(uint64_t start, const std::vector<CDicomTag*>& before, bool explicitVR, bool little);
    // An item of encapsulated pixel data whose group, element and length are read: its value taken,
    // the reader left at its start (null when the value cannot be read).
    CDicomTag* ReadFragment(FILE* file, unsigned short group, unsigned short element, unsigned int length);
    bool ParsePart10Tags(FILE* file);
    bool CheckTransferSyntax();
    bool ParseDicomFile(FILE* file);
    bool ReadVRAndSizes(FILE* file, CDicomTag* element);
    // After an implicit-VR read: "US or SS" elements take SS when Pixel Representation is 1.
    void SettleImplicitVRs();
    bool SetTagData(FILE* file, CDicomTag* element, bool topLevel);
    // Top-level native pixel data whose frames go from the file straight into memory of their own:
    // not held in the read buffer yet, read in part from a plain file, in a byte order kept as stored.
    bool ReadsFramesDirect(uint64_t length);
    // Reads such pixel data, its frames from the file, any bytes after them through the buffer; the
    // read goes on after the value. False as for a value the file does not hold, or on a read error.
    bool ReadFramesDirect(CDicomTag7FE0* pixel, uint64_t length);
    // Bytes of one native frame as the reader splits pixel data.
    uint64_t ReadFrameSize();
    // The most frames the bytes from `from` to the end of the file can hold under the pixel
    // description read so far (-1 when it describes no frame).
    int64_t FramesTheFileCanHold(uint64_t from);

    // Native frames lent from the read buffer: with m_bLendNativeFrames set for a whole-file read, the
    // pixel data element's frames point into the buffer, which then outlives the read until
    // SettleLentFrames. A caller that turns the frames into images first is spared copying them twice.
    // A read of a regular file with m_bLendNativeFrames set reads the file in part instead, and native
    // frames not yet buffered go from the file straight into their own memory: into the memory
    // NativeFrameDestination gives (lent, and it must outlive SettleLentFrames), or into frames of the
    // element's own. No frame then passes through the read buffer.
    void SettleLentFrames();
    bool m_bLendNativeFrames = false;
    // Memory of `bytes` bytes for native frame `frame` of the pixel data being read, or null for a
    // frame of the element's own. The description of the pixels is known when it is asked.
    virtual unsigned char* NativeFrameDestination(uint64_t frame, uint64_t bytes);
    // Bytes [from, from + count) of such memory have just been read, in order, while still in the cache.
    virtual void NativeFrameBandRead(const unsigned char* frame, uint64_t from, uint64_t count);

    // Read buffer handling: every byte comes through m_clReader, whose view is
    // the part of the file held in memory.
    // Each read takes the memory budget once as it starts (budget, when the caller took it already) and
    // bounds every element by that value: asking the system per element would cost calls per element.
    bool StartRead(FILE* file, bool whole, uint64_t firstBytes, uint64_t budget = 0);
    bool StartRead(const unsigned char* data, uint64_t size);
    // What the read in progress may hold inflated, and the length from which it leaves a value in its
    // file: both from the budget the read took as it started.
    uint64_t MaxInflatedSize() const;
    uint64_t DeferLimit() const;
    void EndRead();
    bool Ensure(uint64_t count);
    bool SeekTo(uint64_t offset);
    bool ReadTagNumbers(unsigned short& group, unsigned short& element);
    // Whether a ReadCancelScope on this thread asks the read to stop (looked at every few thousand
    // calls, or now); sets the read problem when it does.
    bool CancelRequested(bool now = false);
    // The read buffer holds bytes m_nWindowBase to m_nBufferedBytes of the data: a value left in the file
    // moves the window past it, so nothing before it need be held again.
    uint64_t Position() const { return m_nWindowBase + m_clReader.Position(); }
    const uint8_t* Here() const { return m_pReadData + m_clReader.Position(); }
    const uint8_t* At(uint64_t offset) const { return m_pReadData + (offset - m_nWindowBase); }
    // Moves the read position to offset at or before the end of the buffer; before the window only a
    // plain file can go, by reading from there again.
    bool Rewind(uint64_t offset);
    void RebindWindow();
    // Whether the element's value of length bytes is left in the file, and leaving it there: the read
    // goes on after it. False when the value runs past the data.
    bool DefersValue(const CDicomTag* element, uint64_t length) const;
    bool DeferValue(CDicomTag* element, uint64_t length);
    bool SkipTo(uint64_t offset);
    // The file a read of path may leave values in; none for memory reads and streams without a path.
    void StartDeferring(FILE* file, const CStringA& path);
    // What fstat tells of file: taken once as the read of that file started, else asked now (null when
    // it cannot tell).
    const struct stat* ReadStatOf(FILE* file);
    struct stat m_ReadStat
    {
    };
    struct stat m_OtherStat
    {
    };
    bool m_bReadStatted = false;
    bool AtEndOfFile() { return !DataHolds(Position(), 1); }
    // Whether count bytes of the data set follow offset from; a lazily inflated data set is
    // inflated as far as that takes.
    // claimant: the element whose value is at from, named in the read problem when the claim passes
    // what a deflated data set may inflate to.
    bool DataHolds(uint64_t from, uint64_t count, const CDicomTag* claimant = nullptr);
    void ApplyByteOrder();
    bool InflateDataSet();
    // A header-only read inflates a deflated data set as it goes rather than whole.
    bool StartLazyInflation();
    void InflateUpTo(uint64_t target);
    bool DeclaresOneFrameAtMost();

    // Element-loop helpers.
    bool IsSequenceLike(CDicomTag* element) const;
    bool LastIsPixelData() const;
    // Lists an element the read made at the top level. An element of a tag already listed is dropped
    // (the first one holds, and `element` then names it); one out of tag order is appended and the
    // list is sorted once, when the read ends, so that no file costs a search or move per element.
    bool StoreTopLevel(CDicomTag*& element);
    void FinishTopLevel();
    void RemoveElementsNotIn(const std::vector<CDicomTag*>& keep);
    void StoreTransferSyntax(const char* uid);
    bool DeclaredSyntaxIsUncompressed();
    void AppendUnparsedRemainder();
    bool FinishFullRead();
    void SetLittleEndianFlag(bool little);
    void SetGroupLengthFlag(bool on);

    // Writer internals: one emitter serves files, memory files and byte counting.
    // Where emitted bytes go: a stream, a memory file, or nowhere (counting only).
    struct Sink
    {
        FILE* file = nullptr;
        _MEMFILE* mem = nullptr;
        CDicomHeader* owner = nullptr;
        uint64_t count = 0;
        bool Counting() const { return !file && !mem; }
        bool Put(const void* data, uint64_t n)
        {
            if (n == 0) return true;
            count += n;
            if (!data) return !file && !mem; // only a count may skip the bytes
            if (file) return std::fwrite(data, 1, size_t(n), file) == n;
            if (mem) return owner->MemWrite(data, (unsigned long)n, 1, mem) == n;
            return true;
        }
    };
    bool EmitTagItem(Sink& sink, CDicomTag* element);
    bool EmitPlain(Sink& sink, CDicomTag* element);
    bool EmitSequence(Sink& sink, CDicomTag* element);
    bool EmitImageSequence(Sink& sink, CDicomTag* element);
    bool EmitItem(Sink& sink, CDicomTag* item, bool rawValue);
    bool EmitMeta(Sink& sink);
    bool EmitDataSet(Sink& sink, bool part10);
    bool EmitTagNumbers(Sink& sink, unsigned short group, unsigned short element);
    bool EmitU16(Sink& sink, unsigned short value);
    bool EmitU32(Sink& sink, unsigned int value);
    bool EmitValue(Sink& sink, CDicomTag* element);
    bool EmitPreamble(Sink& sink);
    bool EmitTags(Sink& sink);
    bool EmitVR(Sink& sink, CDicomTag* element);
    bool EmitVRAndSizes(Sink& sink, CDicomTag* element);
    // A sequence or item delimiter (with its zero length), or an item start (0xE000, no length).
    bool EmitDelimiter(Sink& sink, unsigned short element);
    // Runs one emitter on a sink over a stream or memory file; false without one.
    template <class Stream, class... Params, class... Args>
    bool EmitTo(Stream* stream, bool (CDicomHeader::*emit)(Sink&, Params...), Args... args);
    uint64_t ContentSize(CDicomTag* container);
    CStringA WrittenVR(CDicomTag* element);
    bool IsWrittenAsSequence(CDicomTag* element);
    bool IsEncapsulatedPixelData(CDicomTag* element) const;
    bool IsNativePixelData(CDicomTag* element) const;
    // Bytes per unit whose order a big-endian encoding reverses in a value: by the VR, and for
    // top-level Pixel Data by Bits Allocated (OB never).
    unsigned int ByteOrderUnit(const CDicomTag* element) const;
    // Flags from (0002,0010), element VRs for explicit output, lengths settled for the current mode.
    void PrepareWrite();
    // PrepareWrite for a whole file; a DICOMDIR's offsets then follow the positions written.
    void PrepareFileWrite();
    void AfterTransferSyntaxChange(bool wasExplicit);
    void NormaliseLengths(std::vector<CDicomTag*>& list, bool towardsExplicit);
    void RemoveHeadGroupsBelow(unsigned short group);
    void ResolveSopUids(CStringA& sopClass, CStringA& sopInstance);
    void ReencodeList(std::vector<CDicomTag*>& list, const CStringA& oldCharset, const CStringA& newCharset,
                      CDicomTag* sequence);

    bool m_bImplicitVR = false;
    CStringA m_strFileName;
    CStringA m_strFolder;
    CStringA m_strFullPath;
    bool m_bFirstSave = true;
    // Bytes read from a file are overwritten at once: growing the buffer leaves them uninitialised
    // instead of zeroing them first.
    template <class T> struct NoFillAllocator : std::allocator<T>
    {
        template <class U> struct rebind
        {
            using other = NoFillAllocator<U>;
        };
        NoFillAllocator() = default;
        template <class U> NoFillAllocator(const NoFillAllocator<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... A> void construct(U* p, A&&... a)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
        // Page-aligned: the kernel copies a file into a buffer that starts a few bytes into a page
        // several times more slowly (an 8 MB read into a malloc'ed block takes 6 ms instead of 1.2).
        static constexpr std::align_val_t kAlignment{4096};
        T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
        void deallocate(T* p, size_t) noexcept { ::operator delete(p, kAlignment); }
    };
    using ReadBuffer = std::vector<uint8_t, NoFillAllocator<uint8_t>>;
    // One read buffer per thread outlives the reads: the next read takes it back, so a run of files
    // reuses pages already mapped instead of faulting fresh ones in for every file.
    static ReadBuffer& SpareReadBuffer();
    ReadBuffer m_vReadBuffer;    // owned read buffer
    ReadBuffer m_vLendingBuffer; // the read buffer after the read while frames point into it
    // Hands a buffer back to the thread's spare when it is the larger one and not too large.
    static void ReturnReadBuffer(ReadBuffer& buffer);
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
    FILE* m_pReadFile = nullptr;               // source for growing a partial buffer
    bool m_bReadError = false;                 // a short read while growing: the whole read fails
    bool m_bDeflated = false;                  // the data set after the meta group is deflated
    bool m_bLazyInflation = false;             // inflate it only as far as the read goes
    std::unique_ptr<LazyInflater> m_pInflater; // while a lazily inflated data set goes on
    // The lazily inflated data set's bound is this machine's, not the most its stream could make.
    bool m_bInflateBoundIsOurs = false;
    int m_nDepth = 0;                          // nesting of sequences, bounded against hostile files
    uint64_t m_nWindowBase = 0;                // data offset of m_pReadData[0]
    uint64_t m_nReadBudget = 0;                // OneTaskMemoryBudget as the read started
    CStringA m_strSourcePath;                  // set by the path reads for the read they make
    std::shared_ptr<DeferredValueSource> m_pDeferSource; // while a read may leave values in its file
    std::vector<UnparsedValue> m_vUnparsedValues;
    // While a read has met elements out of tag order: the top-level elements by tag, and the one of
    // the highest tag (what the list's last element is once sorted).
    std::unordered_map<uint32_t, CDicomTag*> m_TopLevelIndex;
    CDicomTag* m_pTopLevelLast = nullptr;
    bool m_bTopLevelUnsorted = false;
    int64_t m_nFileFrameBound = -1; // frames the file can hold after its header; -1 unknown
    // Set while a read ends at the pixel data element.
    bool m_bStopAtPixelData = false;
    PixelDataLocation m_PixelDataLocation;
    CStringA m_strPixelDataProblem;
    CStringA m_strReadProblem;
    CStringA m_strWriteProblem;
    // While WriteFile(path) writes: the deferred values it wrote and their offsets in the file.
    std::vector<std::pair<CDicomTag*, uint64_t>>* m_pWrittenDeferred = nullptr;
    // Notes the encapsulated items of the element whose value starts at `from` in a plain file.
    void ListFragments(FILE* file, uint64_t from);
    // Where this header's reads put their elements; held until Clear, and by each element drawn from it.
    ElementArena* ReadArena();
    ElementArena* m_pArena = nullptr;
};
