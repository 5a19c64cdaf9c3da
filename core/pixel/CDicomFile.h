// A DICOM data set together with the decoded images of its frames, and the rules for who makes, owns
// and frees those images.
#pragma once

#include "CDicomHeader.h"
#include "CStringA.h"
#include "FrameFingerprint.h"
#include "FrameLayout.h"
#include "PlatformShims.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class MCImage;
class CDicomTag7FE0;
struct Jpeg2000Details;
class CUSRegion;
class IVideoFrames;
class CRect;

// ---- new objects, anonymisation, header adjustments ----
// One already-compressed frame handed to a new object; the object takes over `data` (malloc'ed).
struct _COMPRESSEDFRAME
{
    int32_t width;
    int32_t height;
    uint32_t size;
    unsigned char* data;
};

// The anonymising switches: 0 off, 1 on. The core defines them all on; a front end loads the user's
// values over them at start and saves them when they change. Indexes 0-35 blank one element each (see
// CDicomFile::AnonymizeTag), 38 blanks person names in private groups and inside sequences; 36, 39 and
// 40 are the front ends' own, 37 is unused.
constexpr int kAnonOptionCount = 41;
constexpr int kAnonPrivatePersonNames = 38;
extern unsigned char g_uAnonOptions[kAnonOptionCount];
// ---- end new objects, anonymisation, header adjustments ----

class CDicomFile : public CDicomHeader
{
  public:
    CDicomFile();
    explicit CDicomFile(CStringA path);
    CDicomFile(CDicomFile* source, bool bWithPixelData);
    explicit CDicomFile(CDicomHeader* header);
    CDicomFile(unsigned char* buffer, unsigned long size, bool bCreateImages);
    ~CDicomFile() override;
    CDicomFile(const CDicomFile&) = delete;
    CDicomFile& operator=(const CDicomFile&) = delete;

    void Clear();

    // Reading.
    bool ReadFile(const CStringA& path, bool bCreateImages);
    bool ReadFile(FILE* stream, bool bCreateImages);
    bool ReadFile(unsigned char* buffer, unsigned long size, bool bCreateImages);
    bool ReadFileForSerialization(const CStringA& path, bool bCreateImages);
    bool ReadFileInSafeMode(const CStringA& path, bool bKeepPixelData);
    // Every element before the pixel data, which is read from the file only when something first needs
    // it (a frame image, a write, a copy with pixels); see ReadPixelData. A deflated data set is read
    // whole at once. False as ReadFile.
    bool ReadFileDeferringPixels(const CStringA& path);
    // Reads the pixel data a ReadFileDeferringPixels left in the file; true when it is here. False when
    // the file is gone or changed since, with GetDecodeProblem saying so: nothing made from such a file
    // shows or writes another file's pixels.
    bool ReadPixelData();
    // Gives back the memory of pixel data read on demand while nothing made from it needs it: no frame
    // image of the file's own, and the element as it was read. The next use reads it again.
    bool ReleaseDeferredPixelData();
    // Decodes a frame into its slot when the slot is empty, for a thread working ahead of the display;
    // true when this call decoded it. Safe beside GetImage on another thread: one of them decodes.
    bool DecodeImageAhead(unsigned int frame);
    // The image in a frame's slot, or null; never decodes.
    MCImage* PeekImage(unsigned int frame);
    // True when the image holds what decoding the frame's stored pixels gave, so decoding them again
    // makes it anew: no edit since, and the description of the pixels unchanged.
    bool IsImageAsDecoded(unsigned int frame, MCImage* image);
    // Frame `frame` decoded again into an image of the caller's at the size it is stored at, when `shown`
    // (the frame's image) is still what was decoded from the stored pixels: images of non-square pixels
    // are stretched for display, so values read off them are blends of neighbours. Null otherwise.
    std::unique_ptr<MCImage> StoredSizeImage(unsigned int frame, MCImage* shown);
    // A new object for a plain or password-protected file; null on any failure. The caller deletes it.
    static CDicomFile* ReadFile(const CStringA& path, const CStringA& password);
    static bool IsEncryptedFile(const CStringA& path);
    bool PreviewFile(CStringA path);
    bool PreviewFile(FILE* stream);
    bool IsDicomImage(CStringA path);
    bool IsDicomImage(FILE* stream);

    // Frame images. The file keeps each slot; see the ownership rules of SetFreeImages and single-image mode.
    MCImage* GetImage(unsigned int frame);
    bool IsImageNull(unsigned int frame) const;
    void SetImageNull(unsigned int frame);
    void DiscardImage(unsigned int frame);
    void DiscardImages();
    // Empties slot n when it holds this image, in either mode, without freeing it: for an owner that is
    // about to free an image the file still points at. True when the slot was emptied.
    bool ReleaseImageSlot(unsigned int frame, const MCImage* image);
    void SetFreeImages(bool on) { m_bFreeImages = on; }
    bool GetFreeImages() const { return m_bFreeImages; }
    void SetCreateSingleImage(bool on) { m_bCreateSingleImage = on; }
    bool GetCreateSingleImage() const { return m_bCreateSingleImage; }
    bool GetCreateImages() const { return m_bCreateImages; }
    // Off for a copy whose pixel data element is its only pixels: a write must not drop it then.
    void SetCreateImages(bool on) { m_bCreateImages = on; }
    unsigned long GetImageSlotCount() const { return (unsigned long)m_vImages.size(); }
    static void SetDisableUndoInUS(bool on) { m_bDisableUndoInUS = on; }
    static bool GetDisableUndoInUS() { return m_bDisableUndoInUS; }
    // The frame as an uncompressed RGB TIFF file in a new malloc'ed buffer; null without an image.
    unsigned char* GetTIFFImage(unsigned int frame, unsigned long& size);

    // Writing and serialising. Each first brings the pixel data in step with the frame images and the
    // transfer syntax it writes, and fails rather than write pixels that disagree with it.
    bool WriteFile(CStringA path);
    bool WriteFile(FILE* stream);
    bool SerializeFile(unsigned char*& buffer, unsigned long& size);
    bool SerializeFileForNetTransfer(unsigned char*& buffer, unsigned long& size);

    // Pixel values and windows.
    int GetMinValue() const { return m_nMinValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    void SetMinMaxValues(int min, int max)
    {
        m_nMinValue = min;
        m_nMaxValue = max;
    }
    bool GetSmallestPixelValue(int& value) const;
    bool GetLargestPixelValue(int& value) const;
    bool CreateWindowValues(unsigned int frame);
    int GetWindowCenter(unsigned long frame) const;
    int GetDefWindowCenter(unsigned long frame) const;
    int GetMinWindowCenter(unsigned long frame) const;
    int GetMaxWindowCenter(unsigned long frame) const;
    int GetWindowWidth(unsigned long frame) const;
    int GetDefWindowWidth(unsigned long frame) const;
    int GetMinWindowWidth(unsigned long frame) const;
    int GetMaxWindowWidth(unsigned long frame) const;
    // A rescaled value as shown and measured: the nearest integer (halves away from zero), limited to
    // the range of int. Truncating would show values up to one unit low for slopes such as 0.684.
    static int DisplayValue(double value);
    int GetSlopedWindowCenter(unsigned long frame, int center) const;
    int GetSlopedWindowWidth(unsigned long frame, int width) const;
    void GetSlopedWindowValues(unsigned long frame, int& center, int& width) const;
    void GetTrueWindowValues(unsigned long frame, int& center, int& width) const;

    // File names.
    static CStringA GetPathFromFullName(CStringA& name);
    static CStringA GetFileNameFromFullName(CStringA& name);
    static CStringA GetFileTitleFromFullName(CStringA& name);
    static CStringA GetCurrentDirectory();
    CStringA GetFileTitle() const;

    // Ultrasound regions of the header.
    void UpdateUSRegion();
    unsigned long GetUSRegionCount() const;
    CUSRegion* GetUSRegion() const;
    CUSRegion* GetUSRegion(unsigned long index) const;
    CUSRegion* GetUSRegionTissue() const;
    unsigned long GetCurrentUSRegion() const;
    void SetCurrentUSRegion(unsigned long index);
    bool GetUSRegionRect(CRect& rect) const;
    bool GetUSRegionRect(unsigned long index, CRect& rect) const;
    bool GetShowAllUSRegions() const;
    void SetShowAllUSRegions(bool on);

    // Frame image creation.
    bool CreateImages();
    bool CreateImage(unsigned int frame);
    // CreateImage without the pixel shape's correction: the frame's samples at their stored size.
    void DecodeImage(unsigned int frame);
    // The pixel data is a video stream and the front end installed a decoder for it.
    bool IsDecodableVideo() const;
    void CreateImagesUncompressed(unsigned int width, unsigned int height, char depth);
    void CreateImagesJPEG(unsigned int width, unsigned int height, char depth);
    void CreateImagesJPEGLossless(unsigned int width, unsigned int height, char depth);
    void CreateImagesJPEG_LS_Lossless(unsigned int width, unsigned int height, char depth);
    void CreateImagesJPEG_LS_Lossy(unsigned int width, unsigned int height, char depth);
    void CreateImagesJPEG2000Lossless(unsigned int width, unsigned int height, char depth);
    void CreateImagesJPEG2000Lossy(unsigned int width, unsigned int height, char depth);
    void CreateImagesRLE(unsigned int width, unsigned int height, char depth);
    void CreateImageUncompressed(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageJPEG(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageJPEGLossless(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageJPEG_LS_Lossless(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageJPEG_LS_Lossy(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageJPEG2000Lossless(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageJPEG2000Lossy(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateImageRLE(unsigned int frame, unsigned int width, unsigned int height, char depth);

    // Compressed-data decoders: every frame appended to the pixel element's frame list (frame i at index i),
    // or one frame into a new malloc'ed buffer that the caller frees.
    bool DecompressJPEG();
    bool DecompressJPEG_LS();
    bool DecompressJPEG2000();
    bool DecompressRLE();
    bool DecompressJPEGFrame(unsigned int frame, unsigned char** out, unsigned int& size);
    bool DecompressJPEG_LSFrame(unsigned int frame, unsigned char** out, unsigned int& size);
    bool DecompressJPEG2000Frame(unsigned int frame, unsigned char** out, unsigned int& size);
    bool DecompressRLEFrame(unsigned int frame, unsigned char** out, unsigned int& size);
    enum class Codec
    {
        JPEG,
        JPEG_LS,
        JPEG2000,
        RLE
    };
    // The layout of one decoded frame: 8- or 16-bit samples, colour as three samples, the data set's
    // planar configuration.
    FrameLayout DecodedFrameLayout() const;
    // Why a frame coded as `length` bytes must not be decoded into `frame`, before anything is allocated
    // for it: the code stream's own header claims another size, samples or depth; the frame is too
    // large for so few bytes to code it; or decoding it would take more than `budget` bytes
    // (OneTaskMemoryBudget). Empty when it may be decoded.
    static CStringA FrameClaimProblem(Codec codec, const unsigned char* data, size_t length,
                                      const FrameLayout& frame, uint64_t budget);

    // Samples of a frame in the layouts the image buffer holds; new malloc'ed buffers, byte size out.
    unsigned char* GetCharImage(unsigned int frame, unsigned int* size);
    unsigned char* GetCharImage(unsigned char* data, unsigned int* size);
    short* GetShortImage(unsigned int frame, unsigned int* size);
    short* GetShortImage(unsigned char* data, unsigned int* size);
    int* GetIntImage(unsigned int frame, unsigned int* size);
    int* GetIntImage(unsigned char* data, unsigned int* size);
    int CalculateMinMaxValues(unsigned char* data, unsigned int size, int& max, int& min, bool& isSigned);
    int CalculateMinMaxValues(short* data, unsigned int size, int& max, int& min, bool& isSigned);
    int CalculateMinMaxValues(int* data, unsigned int size, int& max, int& min, bool& isSigned);
    // As CalculateMinMaxValues for 16-bit samples, copying them to copyTo (when given) in the same pass;
    // with print given, the copy is also fingerprinted on the way, band by band while it is in the cache.
    int CopyWithMinMaxValues(const short* data, short* copyTo, unsigned int size, int& max, int& min,
                             bool& isSigned, class FrameFingerprint* print = nullptr);
    void CreateWindowValues(unsigned int frame, int max, int min);
    void InsertOverlay(unsigned char* bits, unsigned int size);
    // The file takes the images as its frames; the ones it held and owned are freed unless handed back
    // in the list. Nothing for an empty list. Number of Frames follows a count that changed.
    void SetImages(std::vector<MCImage*>& images) { SetImages(this, images); }
    void SetImages(CDicomFile* file, std::vector<MCImage*>& images);
    unsigned char* Convert12To16Bits(unsigned char* data, unsigned int length);
    unsigned char* Convert16To8Bits(unsigned long frame, short* samples, unsigned int count);
    unsigned char* ConvertPaletteToRGBColor(unsigned char* data);

    // Why the last image creation left a frame without an image: the feature of the pixel data that is
    // not decoded, or the frame whose coded data did not decode. Empty when every frame has its image.
    const CStringA& GetDecodeProblem() const { return m_strDecodeProblem; }
    // The feature of the pixel description that no image can be made of; empty when it is decoded.
    CStringA UnsupportedPixelFeature() const;
    // Display images.
    MCImage* Get24BitImage(unsigned int frame, bool invert, bool useVOILUT, int voiLUTIndex);
    MCImage* GetThumbImage(unsigned int frame, unsigned int edge, bool invert, bool useVOILUT,
                           int voiLUTIndex);
    MCImage* GetPreviewImage(unsigned int edge, bool invert, bool useVOILUT, int voiLUTIndex);

    // Pixel data from the frame images (uncompressed transfer syntaxes).
    bool RefreshImages();
    bool ReplaceImages(std::vector<MCImage*>& images) { return ReplaceImages(this, images); }
    bool ReplaceImages(CDicomFile* file, std::vector<MCImage*>& images);
    void ChangeFrameCount(int count);
    // The stored native samples of `frame` when `image` is what they were decoded into and nothing
    // changed it since: a copy of an unchanged frame takes these bytes, because an image reshaped for
    // display (non-square pixels) does not resize back to the samples it came from. Coded frames are
    // decoded again (the bytes stay valid until the next call). A null image asks for a frame the file
    // never decoded (it holds no image for it): its stored samples are all there is. Null otherwise.
    const unsigned char* StoredSamplesOf(unsigned int frame, MCImage* image, unsigned int& size);
    // True when the pixel data element is what `images` (one entry a frame, in order; an empty entry is
    // a frame never decoded) were made from, none changed since, and the pixel description and transfer
    // syntax are those it was read or built under: written as it stands, it keeps every stored byte
    // (coded fragments, padding after the frames, the colour model it was stored in).
    // With `anyNativeSyntax`, native frames also count as stored under another uncompressed syntax than
    // the one they were read in (the writer gives them its byte order); with `anySyntax`, whatever
    // syntax has been set since.
    bool PixelDataAsStored(const std::vector<MCImage*>& images, bool anyNativeSyntax = false,
                           bool anySyntax = false);
    // True when the pixel data is coded so that a decoded frame holds the samples as stored in every
    // colour model, not turned into RGB: run-length coding, and JPEG 2000 while no frame decoded so far
    // used the component transform.
    bool CodedFramesDecodeAsStored();
    // Whether the frame, when it was last decoded, came from a JPEG 2000 stream that used the
    // multi-component transform: its decoder gave RGB samples, whatever the label says (a stream labelled
    // YBR_FULL should have none, but some writers use it).
    bool FrameDecodedAsRgb(unsigned int frame) const;
    // This copy of `source` takes source's pixel data element as it stands when PixelDataAsStored holds
    // for `images` and the copy describes and codes the frames as source does (native frames: under any
    // uncompressed syntax). False, with nothing changed, otherwise.
    bool TakeStoredPixelData(CDicomFile* source, const std::vector<MCImage*>& images);
    // For a copy of `source` whose frame images are source's frames in order: the next ReplaceImages
    // writes each frame whose image source still vouches for from source's stored data (its coded
    // bytes in the same syntax, its samples otherwise). Null ends it. Source must outlive the call.
    void SetStoredFramesSource(CDicomFile* source)
    {
        m_pStoredFramesSource = source;
        m_vStoredFrames.clear();
    }
    // One frame of a file a copy is made of: the file and the frame's number in it.
    struct StoredFrame
    {
        CDicomFile* file = nullptr;
        unsigned int frame = 0;
    };
    // The same for frames taken from anywhere (one frame of a multi-frame file, frames of several
    // files): image i of the next ReplaceImages is frame frames[i].frame of frames[i].file. An entry
    // without a file is built from its image. Empty ends it; the files must outlive the call.
    void SetStoredFramesSource(std::vector<StoredFrame> frames)
    {
        m_pStoredFramesSource = nullptr;
        m_vStoredFrames = std::move(frames);
    }
    // Encapsulated pixel data from images (null when a frame image cannot be had or coded; the header
    // is changed only on success). quality: JPEG 0 lossless, JPEG 2000 100 lossless, JPEG-LS by the
    // syntax (near-lossless NEAR from the quality).
    static CDicomTag7FE0* CompressRLE(CDicomFile* file, std::vector<MCImage*>& images);
    static CDicomTag7FE0* CompressJPEG(CDicomFile* file, std::vector<MCImage*>& images,
                                       unsigned char quality);
    static CDicomTag7FE0* CompressJPEG_LS(CDicomFile* file, std::vector<MCImage*>& images,
                                          unsigned char quality);
    static CDicomTag7FE0* CompressJPEG2000(CDicomFile* file, std::vector<MCImage*>& images,
                                           unsigned char quality);
    // The palette elements of a palette-colour data set from the image's palette.
    static bool CreatePalettes(CDicomFile* file, MCImage* image);
    // The red, green and blue palette data elements from the image's palette, 16-bit entries holding
    // the colour in the high byte, replacing any already there. False without a palette.
    static bool WritePaletteData(CDicomFile* file, MCImage* image);

    // The colour models of the uncompressed builders.
    enum class ColourModel
    {
        Monochrome,
        RGB,
        ARGB,
        RGBA,
        CMYK,
        YBRFull,
        YBRICT,
        YBRFull422,
        YBRPartial422,
        Palette
    };
    // Uncompressed frames in one colour model appended to `element`: frame i from images[i] (an empty
    // entry is decoded from the file), converted on a copy and resized to the frame size. The list needs
    // an entry for every frame. False, with nothing appended, when a frame cannot be had or converted or a
    // frame would hold less than a byte; true at once for a file without frames.
    static bool CreateMonochromeImageData(CDicomFile* file, std::vector<MCImage*>& images,
                                          CDicomTag7FE0* element);
    static bool CreateRGBImageData(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element);
    static bool CreateARGBImageData(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element);
    static bool CreateRGBAImageData(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element);
    static bool CreateCMYKImageData(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element);
    static bool CreateYBRFullImageData(CDicomFile* file, std::vector<MCImage*>& images,
                                       CDicomTag7FE0* element);
    static bool CreateYBRICTImageData(CDicomFile* file, std::vector<MCImage*>& images,
                                      CDicomTag7FE0* element);
    static bool CreateYBRFull422ImageData(CDicomFile* file, std::vector<MCImage*>& images,
                                          CDicomTag7FE0* element);
    static bool CreateYBRPartial422ImageData(CDicomFile* file, std::vector<MCImage*>& images,
                                             CDicomTag7FE0* element);
    // Palette indices; the palette elements then come from frame 0's converted image (CreatePalettes).
    static bool CreatePaletteImageData(CDicomFile* file, std::vector<MCImage*>& images,
                                       CDicomTag7FE0* element);
    // The same over every frame of this file.
    bool CreateMonochromeImageData(CDicomTag7FE0* element);
    bool CreateRGBImageData(CDicomTag7FE0* element);
    bool CreateARGBImageData(CDicomTag7FE0* element);
    bool CreateRGBAImageData(CDicomTag7FE0* element);
    bool CreateCMYKImageData(CDicomTag7FE0* element);
    bool CreateYBRFullImageData(CDicomTag7FE0* element);
    bool CreateYBRICTImageData(CDicomTag7FE0* element);
    bool CreateYBRFull422ImageData(CDicomTag7FE0* element);
    bool CreateYBRPartial422ImageData(CDicomTag7FE0* element);
    bool CreatePaletteImageData(CDicomTag7FE0* element);
    // One frame replaced: in the slot, or (single-image mode) coded into the pixel data in place.
    void ReplaceImage(unsigned int frame, MCImage* image, bool bResize, bool bUpdateOffsets);
    bool InsertFrame(unsigned int frame, MCImage* image, bool bResize, bool bUpdateOffsets);
    // The same for a given syntax only; false when element or image is null or the syntax differs.
    bool InsertJPEGFrame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                         bool bUpdateOffsets);
    bool InsertJPEGLosslessFrame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                                 bool bUpdateOffsets);
    bool InsertJPEG2000Frame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                             bool bUpdateOffsets);
    bool InsertJPEG2000LosslessFrame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                                     bool bUpdateOffsets);
    bool InsertJPEG_LSFrame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                            bool bUpdateOffsets);
    bool InsertJPEG_LS_LosslessFrame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                                     bool bUpdateOffsets);
    bool InsertRLEFrame(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,
                        bool bUpdateOffsets);
    // Hands every frame's stored window to its image.
    void UpdateImageWindowValues();
    // A copy with its pixel data coded anew (mode 0: JPEG 2000 lossless, 1: JPEG lossless, 2: the file's
    // own syntax, other: explicit little endian; compressed files keep theirs, unchanged coded data is
    // copied as it stands). Null when a frame cannot be had. The caller deletes it.
    CDicomFile* CreateCompressedTempFile(int mode, bool bPaletteToRGB);
    // The lock behind m_hDicomFileMutex, made on first use.
    static HANDLE FileMutexHandle();

    // One lock for all file objects: frame decoding on demand of multi-frame files is serialised by it.
    static HANDLE m_hDicomFileMutex;

    // ---- new objects, anonymisation, header adjustments (CDicomFileDerived.cpp, CDicomFileAnonymize.cpp,
    // CDicomFileAdjust.cpp) ----
    // New Secondary Capture objects: from frame images (taken over), from compressed frames (their data
    // taken over), or from one raw frame (copied; null gives a zero frame).
    CDicomFile(const char* path, const char* transferSyntaxUID, const char* sopInstanceUID,
               const char* studyInstanceUID, const char* seriesInstanceUID, int columns, int rows,
               CDicomHeader::FileMode mode, double frameTime, std::vector<MCImage*>& images);
    CDicomFile(const char* path, const char* transferSyntaxUID, const char* sopInstanceUID,
               const char* studyInstanceUID, const char* seriesInstanceUID, int columns, int rows,
               CDicomHeader::FileMode mode, double frameTime, unsigned int frameCount,
               _COMPRESSEDFRAME* frames);
    CDicomFile(const char* path, const char* transferSyntaxUID, const char* sopInstanceUID,
               const char* studyInstanceUID, const char* seriesInstanceUID, int columns, int rows,
               CDicomHeader::FileMode mode, unsigned char* pixels);
    // The picture takes the model's depth (8: grey) and, keeping its proportions, is resized (nearest
    // neighbour) to the model's width or height and centred on a canvas of the model's size.
    static void FitImageTo(MCImage* image, const MCImage& model);
    // The header format of a new object for an image of that bit count: 16 grey words, 24 RGB, 32 ARGB,
    // anything else grey bytes.
    static CDicomHeader::FileMode ModeForBitCount(unsigned bits);
    bool CreateOTFile();
    // A new encapsulated pixel data element holding the frames (data taken over); the caller owns it.
    static CDicomTag7FE0* InsertCompressedFrames(CDicomFile* file, _COMPRESSEDFRAME* frames);
    void UpdateCompressedFramesOffsets();
    void CreateDerivedFromFile(CDicomFile* source);
    void ModifyFile(CDicomFile* other, bool removeMissing);
    // Becomes an encapsulated document of the same patient and study; takes over `document` (malloc'ed).
    void ConvertToEncaptulatedFile(unsigned char* document, unsigned int size, int seriesNumber,
                                   const char* mimeType);

    // Anonymisation by g_uAnonOptions. False when something the call was asked to do could not be done
    // (a frame that could not be painted or written back); the elements are still anonymised then.
    bool Anonymize(unsigned int index, CDicomFile* templateFile, CRect* rectangles, bool skipElements);
    // Whether a template's element may go into a file: never the meta group (it follows the data set),
    // group lengths, or the pixels and their description, which belong to the file's own frames.
    static bool TemplateMayReplace(const CDicomTag* element);
    void AnonymizeTag(CDicomTag* element);
    // Takes out of the list every identification sequence (Other Patient IDs, Institution Code, the
    // physician identification sequences...) whose switch is on.
    static void RemoveIdentificationSequences(std::vector<CDicomTag*>& list);
    static bool IsRemovedIdentificationSequence(const CDicomTag* element);
    void ModifyDate(char* date);
    void ModifyTime(char* time);
    // Paints the four rectangles over in every frame image; false when a frame could not be had.
    bool RemoveBurnedInAnnotations(CRect* rectangles);
    // Paints one rectangle over with the colour of its clipped top-left pixel; false when it is empty or
    // outside the image, or the image depth is not handled.
    static bool PaintRectangle(MCImage* image, const CRect& rectangle);

    void ChangeImageSize(unsigned long frame, unsigned short columns, unsigned short rows, bool scaleSpacing);
    void ChangeImageNumber(int number);
    void ChangeInstanceNumber(int number);
    void ChangeSeriesNumber(int number);
    void RemoveAspectRatio();
    void ConvertHeaderToRGB();
    void ConvertHeaderToMono2();
    // The header of frame `frame` alone: its own values wherever the object keeps them once a frame
    // (see KeepFrameValues). A class that keeps them in functional groups keeps the shared groups and the
    // frame's own item; another takes its frame's geometry and value mapping out of any groups it has.
    void ConvertMultiFrameHeaderToSingleFrame(unsigned long frame);
    // Reduces every element held once a frame to the values of `frames` (frame numbers of this header,
    // ascending): the elements the Frame Increment Pointer names, the frame label, time, angle
    // and nuclear medicine vectors, an RT Dose grid's offsets (its position moving to the first kept
    // plane) and the per-frame functional groups' items. An element whose count of values is not the
    // frame count says nothing per frame and stays. The frame count itself is the caller's to set.
    void KeepFrameValues(const std::vector<unsigned long>& frames);
    // Whether objects of the class keep their frames' values in functional groups.
    static bool IsFunctionalGroupClass(const CStringA& sopClass);
    // Whether an object of the class may hold several frames (its IOD has the multi-frame module, or
    // functional groups).
    static bool IsMultiFrameClass(const CStringA& sopClass);
    bool ConvertToMultiFrame(std::vector<MCImage*>& images, std::vector<CDicomTag*>& positions,
                             std::vector<CDicomTag*>& orientations);
    // For an object of several frames made from objects of a single-frame class: the class a multi-frame
    // object of its samples takes (the source class's multi-frame form where it has one and a frame time
    // to step by, else Multi-frame Grayscale Byte or Word, or True Color, Secondary Capture) with the
    // elements that class needs and a single-frame header lacks. The stored samples are not touched:
    // false when none of those classes holds them as they are (MONOCHROME1, palette colour, more than 16
    // bits, negative values; `images` are the frames, to look for those), with nothing changed but the
    // frame vectors a single frame had, which get a value for each frame.
    // CT, MR and PET images take their legacy converted enhanced classes instead (a secondary image whose
    // samples fit a secondary capture goes there), with functional groups built from each frame's own
    // file: `sources` names it per frame as SetStoredFramesSource does (empty: this header for all).
    // RT Dose keeps its class: the first frame's plane, each frame's offset along its normal and the
    // Frame Increment Pointer to them; false when the frames do not lie on one grid with one scaling.
    bool ConvertToMultiFrameClass(const std::vector<MCImage*>& images, const std::vector<StoredFrame>& sources = {});
    // The Shared Functional Groups Sequence with the pixel measures every frame has (Pixel Spacing and
    // Slice Thickness as the header gives them), which per-frame groups need beside them; false, with
    // nothing added, without a pixel spacing.
    bool AddSharedPixelMeasures();
    // See ConvertToMultiFrameClass.
    void ConvertToLegacyEnhanced(const CStringA& sopClass, const std::vector<StoredFrame>& sources);
    bool ConvertToDoseGrid(const std::vector<StoredFrame>& sources);
    // A header of packed 12-bit samples about to hold several frames says 16 bits allocated, so that the
    // frames are built a word a sample with their values; false for other depths.
    bool WidenPackedSamples();
    bool InterleaveColourPlanes();
    bool LegacyDepthFits(const CStringA& sopClass);
    void WriteNuclearFrameVectors(const std::vector<StoredFrame>& sources, bool pointTo = true);
    static bool IsEqualTags(CDicomFile* file1, CDicomTag* tag1, CDicomFile* file2, CDicomTag* tag2);
    static bool CompareFiles(FILE* file1, FILE* file2);
    static bool CompareTags(CDicomTag& tag1, CDicomTag& tag2);
    // ---- end new objects, anonymisation, header adjustments ----

  protected:
    // The depth of the images made from this data set (8, 16, 24 or 32).
    char ImageDepth() const;
    // The frame's samples and their size, null when the element or frame is missing.
    unsigned char* FrameData(unsigned int frame, uint64_t& size) const;
    // Bodies shared by the whole-file and single-frame routines; they write slot `frame` only.
    void Create8BitBody(unsigned int frame, unsigned char* samples, unsigned int size, unsigned int width,
                        unsigned int height, char depth);
    void CreateColourBody(unsigned int frame, unsigned char* samples, unsigned int size, unsigned int width,
                          unsigned int height, char depth);
    void Create32BitBody(unsigned int frame, int* samples, unsigned int size, unsigned int width,
                         unsigned int height);
    void Create16BitBody(unsigned int frame, short* samples, unsigned int size, unsigned int width,
                         unsigned int height, char depth);
    // A 16-bit frame image from stored or decoded bytes, converted straight into the image's buffer.
    void Create16BitFrame(unsigned int frame, const unsigned char* data, uint64_t available,
                          unsigned int width, unsigned int height, char depth);
    // Sets the window and range of a filled 16-bit frame image and puts it in slot `frame`.
    void Finish16BitFrame(unsigned int frame, std::unique_ptr<MCImage> image, int min, int max,
                          bool isSigned);
    void CreateNativeFrame(unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CreateDecodedFrame(unsigned int frame, unsigned char* decoded, unsigned long decodedSize,
                            unsigned int width, unsigned int height, char depth);
    // Frees the samples a frame image was made from and puts the image in slot `frame`; an image that
    // holds no pixels (memory ran out) is deleted instead and the slot left as it was (false).
    bool KeepFrameImage(unsigned int frame, MCImage* image, void* samples);
    void CreateImagesCompressed(Codec codec, unsigned int width, unsigned int height, char depth);
    // The whole-file route for grey 16-bit frames of a codec that decodes whole frames: false, with
    // nothing done, when the file is not such a case.
    bool CreateImagesDecodedInPlace(Codec codec, unsigned int width, unsigned int height, char depth);
    void CreateImageCompressed(bool (CDicomFile::*decoder)(unsigned int, unsigned char**, unsigned int&),
                               unsigned int frame, unsigned int width, unsigned int height, char depth);
    void CorrectPixelShape(MCImage* image, double ratio) const;
    // The sample conversions behind GetCharImage, GetShortImage and GetIntImage, reading at most
    // `available` bytes of data.
    // decodedRgb: the frame's JPEG 2000 stream undid a component transform, so its three samples are RGB
    // whatever the label says.
    unsigned char* CharSamples(const unsigned char* data, uint64_t available, unsigned int* size,
                               bool decodedRgb = false);
    short* ShortSamples(const unsigned char* data, uint64_t available, unsigned int* size);
    // Whether `available` bytes hold a frame's samples, and the conversion itself into PixelCount()
    // 16-bit samples at out.
    bool ShortSamplesFit(uint64_t available) const;
    void ShortSamplesInto(const unsigned char* data, short* out) const;
    int* IntSamples(const unsigned char* data, uint64_t available, unsigned int* size);
    uint64_t PixelCount() const;
    // RGB of more than 8 bits a sample: shown as 24-bit colour scaled over the range of bits stored.
    bool WideRGB() const;
    // The palette's first mapped value (0028,1101), signed for signed pixels; 0 without a descriptor.
    int PaletteFirstMapped() const;
    // Red, green and blue planes of `size` entries each: entry k the colour of stored value k through the
    // palette tables and their first mapped value (signed 16-bit data indexed by the stored word).
    std::vector<unsigned char> PaletteChannels(unsigned int size) const;
    // The palette length a 16-bit palette image needs for its values; 0 without all three tables.
    unsigned int PaletteSize16() const;
    void FinishRead();
    // ReadPixelData for a caller that holds the file lock already.
    bool ReadPixelDataLocked();
    // Records what the pixel data just read belongs to; passes the read's result through.
    bool Parsed(bool ok);
    bool CompleteRead(bool parsed, bool bCreateImages, bool allowSingleImage);
    // Runs a whole-file header read that lends native frames from its buffer when images follow.
    template <class Read> bool ReadLendingFrames(bool bCreateImages, Read&& read);
    // Makes the slot list when it is still empty; false when the frame count cannot be honoured.
    bool PrepareSlots();
    // Encodes the frames when the pixel data element is missing or stale for the transfer syntax.
    bool EnsurePixelData();
    // The same for one write, which may borrow the frame images' words; EndWrite then drops what the
    // images can rebuild (files read with images) and copies what stays borrowed.
    bool EnsurePixelDataForWrite();
    void EndWrite();
    // Decoding behind the Decompress members: every frame (false when any failed; a failed frame stays
    // an empty entry of the frame list) or one frame into a new buffer.
    // Memory running out while decoding fails the call; the OrThrow forms are their bodies.
    bool DecompressAll(Codec codec);
    bool DecompressOne(Codec codec, unsigned int frame, unsigned char** out, unsigned int& size);
    bool DecompressAllOrThrow(Codec codec);
    bool DecompressOneOrThrow(Codec codec, unsigned int frame, unsigned char** out, unsigned int& size);
    bool DecompressIntoOrThrow(Codec codec, const std::vector<unsigned char*>& targets, size_t targetBytes,
                               const std::function<void(size_t)>& decoded,
                               const std::function<void(size_t, size_t, size_t)>* rowsDone);
    // Frames may decode on several threads at once: with j2k given, what the JPEG 2000 decoder tells of
    // the code stream (its format, its component transform) goes there instead of into the file object.
    unsigned char* DecodeFrame(Codec codec, const CDicomTag* element, size_t first, size_t count,
                               const FrameLayout& frame, unsigned int& size, Jpeg2000Details* j2k = nullptr);
    // The same into a buffer of the caller's (outputSize bytes, at least a frame); false when it failed.
    // rowsDone, when given, hears of the frame's rows as they land in the output (first row, count):
    // band by band, while they are still in the cache, where the decoder writes them there itself, else
    // all at once when the frame is done.
    bool DecodeFrameInto(Codec codec, const CDicomTag* element, size_t first, size_t count,
                         const FrameLayout& frame, unsigned char* output, size_t outputSize,
                         Jpeg2000Details* j2k = nullptr,
                         const std::function<void(size_t, size_t)>* rowsDone = nullptr);
    // Whether the codec's decoder writes every byte of a frame it reports decoded, so that it may fill a
    // buffer nobody cleared.
    static bool DecodesWholeFrames(Codec codec);
    // Every frame straight into targets[i] (targetBytes each, uncleared), decoded() called on the decoding
    // thread for each frame that decoded; the element's list of decoded frames is emptied. False when a
    // frame failed, and for a codec that does not decode whole frames (then nothing is decoded). rowsDone
    // (frame, first row, count), when given, hears of each frame's rows as DecodeFrameInto tells them.
    bool DecompressInto(Codec codec, const std::vector<unsigned char*>& targets, size_t targetBytes,
                        const std::function<void(size_t)>& decoded,
                        const std::function<void(size_t, size_t, size_t)>* rowsDone = nullptr);
    bool DecodeFragments(Codec codec, const unsigned char* data, size_t length, const FrameLayout& frame,
                         unsigned char* output, size_t outputSize, Jpeg2000Details* j2k = nullptr,
                         const std::function<void(size_t, size_t)>* rowsDone = nullptr); // told by JPEG alone
    // After frame creation: native pixel data is dropped (the images hold it); encapsulated data is kept
    // without its decoded frames, so that unchanged frames are written with their original fragments.
    void ReleaseRebuildablePixelData();
    // Whether every frame image, built again into native samples, gives the stored frame byte for byte.
    bool ImagesGiveStoredSamples();
    // Fingerprints of the images made from encapsulated pixel data, to tell whether they changed since.
    static size_t ImageSum(MCImage* image);
    // The same from the FrameFingerprint of the image's bits, taken as they were decoded.
    static size_t ImageSum(MCImage* image, uint64_t bitsFingerprint);
    // A fingerprint of what the stored samples mean: their layout and colour model.
    size_t PixelModuleSum();
    void RecordImageSum(unsigned int frame);
    void RecordImageSums();
    bool ImagesMatchPixelData();
    struct CodingPlan;
    static bool PlanCoding(CDicomFile* file, CodingPlan& plan);
    bool CodeImage(const CodingPlan& plan, MCImage* image, std::vector<unsigned char>& out) const;
    // Codes one frame of samples laid out as the plan codes them.
    bool CodeSamples(const CodingPlan& plan, const unsigned char* pixels, size_t size,
                     std::vector<unsigned char>& out) const;
    // Whether `image` is still what stored frame `frame` was decoded into (an empty entry counts when
    // the frame was never decoded here, `own`), with the header describing the samples as read.
    bool FrameAsStored(unsigned int frame, MCImage* image, bool own);
    // IsImageAsDecoded with the file's lock already held.
    bool IsImageAsDecodedLocked(unsigned int frame, MCImage* image);
    static void ApplyCodingPlan(CDicomFile* file, const CodingPlan& plan, uint64_t raw, uint64_t coded);
    static CDicomTag7FE0* CompressFrames(CDicomFile* file, std::vector<MCImage*>& images, Codec codec);
    // What a copy of `source` takes besides its elements: byte order, group lengths and the transfer
    // syntax checked, then its windows, rescales, image creation, value range and JPEG 2000 codec.
    void TakeCodingSettings(const CDicomFile* source);
    // The pixel module of 8-bit frames of `samples` samples in `photometric`, palette elements dropped.
    void ConvertHeaderTo8Bit(unsigned short samples, const char* photometric);
    // The same at `quality`; the file keeps its own quality afterwards.
    static CDicomTag7FE0* CompressFrames(CDicomFile* file, std::vector<MCImage*>& images, Codec codec,
                                         unsigned char quality);
    static bool ReplaceCompressedImages(CDicomFile* file, std::vector<MCImage*>& images);
    // A copy of frame i's image for encoding: the list's entry, else the file's decoded frame.
    static std::unique_ptr<MCImage> EncodingCopy(CDicomFile* file, std::vector<MCImage*>& images, unsigned i);
    // The compression name of the syntax the pixel data element was read or built in.
    CStringA PixelCompression() const;
    // The codec of the coded pixel data element as read or built; false for native data.
    bool StoredCodec(Codec& codec);
    // The coded bytes of one stored frame, its fragments joined; false when there are none.
    bool StoredFrameCode(unsigned int frame, std::vector<unsigned char>& out);
    // The model the data set's photometric interpretation names; false for one no builder writes.
    static bool ColourModelOf(const CDicomFile* file, ColourModel& model);
    // The frame loop of the builders; BuildImageData adds the palettes and keeps a failed build from
    // leaving frames behind in the element.
    static bool BuildNativeFrames(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element,
                                  ColourModel model, std::unique_ptr<MCImage>* firstFrame);
    static bool BuildImageData(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element,
                               ColourModel model);
    bool BuildOwnImageData(CDicomTag7FE0* element, ColourModel model);

    std::vector<MCImage*> m_vImages;
    // The decoder of a video stream, opened at the first frame asked for and kept for the next ones.
    std::shared_ptr<IVideoFrames> m_pVideoFrames;
    void CreateVideoImage(unsigned int frame, unsigned int width, unsigned int height);
    std::vector<unsigned char*> m_vDecodedFrames;
    std::vector<unsigned long> m_vDecodedSizes;
    bool m_bFreeImages = true;
    bool m_bCreateImages = true;
    int32_t m_nMinValue = 0;
    int32_t m_nMaxValue = 0;
    bool m_bCreateSingleImage = false;
    // A whole-file decode left at least one frame without data.
    bool m_bFrameDecodeFailed = false;
    // What GetDecodeProblem reports; set by CreateImages and CreateImage.
    CStringA m_strDecodeProblem;
    // Sets m_strDecodeProblem from the first of the frames [from, to) without an image.
    void NoteMissingFrames(size_t from, size_t to);
    // The first frame whose decoding was refused by FrameClaimProblem, and why; frames of one file may
    // be refused on several threads at once.
    std::mutex m_refusalMutex;
    size_t m_nRefusedFrame = SIZE_MAX;
    CStringA m_strRefusal;
    // Per frame, whether its JPEG 2000 stream used the multi-component transform when it was last
    // decoded (the decoder then gave RGB); frames of one file may be decoded on several threads at once.
    mutable std::mutex m_transformMutex;
    std::vector<char> m_vColourTransformed;
    void NoteColourTransform(size_t frame, bool used);
    // True when the frame may be decoded; else records why not and returns false.
    bool AdmitFrame(Codec codec, const CDicomTag* element, size_t first, size_t count, const FrameLayout& frame,
                    size_t index, uint64_t budget);
    void ForgetRefusals();
    // AdmitFrame for frames [0, count) of the pixel data element; true when every one may be decoded.
    bool AdmitFrames(Codec codec, size_t count);
    // Per slot: the fingerprint of the image as decoded from encapsulated data (0: none recorded).
    std::vector<size_t> m_vImageSums;
    // While CreateImages makes the images of native frames: per slot, the image made as a byte-for-byte
    // copy of its stored frame (null for the others), so that the release of the stored samples that
    // ends the read need not rebuild and compare what it knows to be equal. Empty at any other time.
    std::vector<const MCImage*> m_vStoredCopies;
    bool m_bTakingStoredCopies = false;
    // Grey 16-bit frames are read from the file straight into images of the stored size: the images,
    // by the address of their bits, until CreateImages takes them (one that is not taken is only
    // memory, freed once the frames lent from it are settled).
    // Each image's range and fingerprint are taken as its bands are read, as CopyWithMinMaxValues takes
    // them, under the sign and the left-out sample it knew then (CreateImages measures again if those
    // changed, or the bands were not all told in order).
    struct FrameTarget
    {
        MCImage* image = nullptr;
        bool isSigned = false, skipping = false;
        int skip = 0, min = 268435455, max = -268435455;
        uint64_t measured = 0; // bytes measured in order; UINT64_MAX: not in order
        FrameFingerprint print;
    };
    unsigned char* NativeFrameDestination(uint64_t frame, uint64_t bytes) override;
    void NativeFrameBandRead(const unsigned char* frame, uint64_t from, uint64_t count) override;
    // The target whose bits are `bits`, when its image is width x height: its image, and with `measure`
    // given and the frame measured whole under the sign and left-out sample given, its measure.
    MCImage* TakeFrameTarget(const unsigned char* bits, unsigned int width, unsigned int height,
                             std::unique_ptr<FrameTarget>& measure);
    void FreeFrameTargets();
    // How CopyWithMinMaxValues leaves samples out: the sign, whether any is left out, and which.
    void SampleRangeRules(bool& isSigned, bool& skipping, int& skip);
    std::unordered_map<const unsigned char*, std::unique_ptr<FrameTarget>> m_mFrameTargets;
    // PixelModuleSum when those fingerprints were taken: a header changed since vouches for none.
    size_t m_nPixelModuleSum = 0;
    // The pixel data element's value as ReadPixelData read it, so that one changed since is kept.
    size_t m_nReadPixelElementSum = 0;
    // See SetStoredFramesSource.
    CDicomFile* m_pStoredFramesSource = nullptr;
    std::vector<StoredFrame> m_vStoredFrames;
    // The file and frame number image i of a build comes from by SetStoredFramesSource; null if none.
    CDicomFile* StoredFrameOrigin(size_t i, unsigned int& frame) const;
    bool HasStoredFramesSource() const { return m_pStoredFramesSource || !m_vStoredFrames.empty(); }
    // StoredSamplesOf's answer for coded pixel data: the frame decoded again.
    std::vector<unsigned char> m_vStoredSamples;
    // The transfer syntax the current pixel data element was built for (empty: as read from the file).
    CStringA m_strPixelSyntax;
    // The frames of the pixel data element hold big-endian words. The reader swaps samples into
    // little-endian ones, so nothing sets this any more.
    bool m_bPixelsBigEndian = false;
    // Set only between EnsurePixelDataForWrite and its write: native frames may borrow image words.
    bool m_bLendImageFrames = false;
    // Set only while ReplaceImages builds the element that replaces the stored one: unchanged stored
    // frames are borrowed, then handed over whole instead of being copied.
    bool m_bLendStoredFrames = false;

    // Set by the user interface, read by series-loading threads.
    static std::atomic<bool> m_bDisableUndoInUS;
};

// Widens packed 12-bit samples of a width x height image into a new malloc'ed buffer of 16-bit samples.
unsigned char* Convert12To16Bits(unsigned char* data, unsigned int width, unsigned int height);
