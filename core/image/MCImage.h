// The in-memory bitmap of the system: one malloc'ed block holding a 42-byte header, a palette and unpadded
// rows.
#pragma once

#include "CRect.h"
#include "DisplayColourMaps.h"

#include <atomic>
#include <cstdint>

// Regions appear here just as pointers, so this declaration is enough and users of the header need
// not include the region class.
class MCRegion;

// The buffer header; every layer reads it as bytes, so it is packed and little-endian.
#pragma pack(push, 1)
struct _MIMAGEHEADER
{
    // Pixels in a row. Rows carry no padding, so together with height and depth this fixes the
    // size of the pixel data.
    uint32_t nWidth;
    uint32_t nHeight;
    // Bits in one pixel. It decides how the bytes are read and whether a palette is expected; the
    // constructor from raw bytes stores depths of 9 to 15 as 16.
    uint8_t nBitCount;
    // Either 0 or 1. Setting it changes nothing but this byte, so the pixels keep their stored
    // values.
    uint8_t bMono1;
    // Decides how the minimum and maximum scan interprets the stored bits. Changing it does not
    // update the value range.
    uint8_t bSigned;
    uint8_t nReserved1;
    // One of the kMode values. Several creators leave it at 0 whatever the depth, so take the
    // depth from nBitCount and not from here.
    uint32_t nFileMode;
    uint8_t bPlanar;
    uint8_t nReserved2;
    // Bytes of pixel data alone, without header or palette: 512 x 512 pixels of 16 bits give
    // 524288. It lies at byte 18, where natural alignment would have moved it to byte 20.
    uint32_t nDataSize;
    // The centre and width given to a constructor are kept as metadata; storing them does not
    // alter the pixels.
    int32_t nWindowCenter;
    int32_t nWindowWidth;
    // Recorded range of the stored values. It goes stale when pixels are edited and stays so until
    // CalculateMinMaxValues or a setter updates it.
    int32_t nMinValue;
    int32_t nMaxValue;
    // The unit depends on the depth: the 16-bit palette constructor stores the number of entries,
    // while the 8-bit builders store the palette's size in bytes. Code that needs entries should
    // call GetPalette, which caps an 8-bit count at 256.
    uint32_t nPaletteSize;
};
#pragma pack(pop)
// Stops the build if the packing is lost. With natural alignment the fields would spread to 44
// bytes, and the palette and pixels of existing buffers would be read from the wrong place.
static_assert(sizeof(_MIMAGEHEADER) == 42);

// A colour 0x00BBGGRR: red in the low byte.
typedef uint32_t MCOLOR;

// Owns at most one buffer, and an object without one is a normal state. Many operations come in
// pairs: a static form that works on any raw buffer, and a member form that applies it to the
// object's own. Raw buffers returned by the copying methods belong to the caller until an object
// adopts them. The class has no lock, so threads that share an object must arrange among
// themselves who replaces or edits its buffer.
class MCImage
{
  public:
    // File modes: the kind of pixel data a buffer holds.
    enum
    {
        // Also what a freshly cleared header says, so it does not prove that a buffer is 8-bit.
        kMode8Bit = 0,
        kMode8BitPalette = 1,
        kMode16BitGray = 2,
        // Differs from kMode8BitPalette by the value 2 alone, and IsPaletteColor relies on that to
        // test both at once. Renumbering the modes would break it.
        kMode16BitPalette = 3,
        kMode24BitRGB = 4,
        kMode32BitColor = 5,
        // The single mode that makes a 32-bit buffer grey; any other value there, 0 included, is
        // treated as colour.
        kMode32BitGray = 6,
    };

    // Leaves the object without a buffer: its width, height and size read as 0 and the kind
    // queries answer false.
    MCImage();
    // Copies another object's image and display map number. It stands in for the deleted copy
    // constructor, so a copy has to be asked for by passing a pointer.
    explicit MCImage(MCImage* lpImage);
    // The block becomes the object's property, so pass one that nobody else will free. To keep
    // your own buffer, create an empty object and call CreateImage, which copies.
    explicit MCImage(_MIMAGEHEADER* lpImage);
    // Takes packed samples at the stated depth, or null for an image of zeros. Passing 0 for both
    // limits asks for the range to be measured.
    MCImage(unsigned char* lpBits, unsigned int nWidth, unsigned int nHeight, unsigned char nBitCount,
            bool bSigned, int nMinValue, int nMaxValue, int nWindowCenter, unsigned int nWindowWidth);
    // For 32-bit grey values. The values are copied, so the caller keeps its array.
    MCImage(unsigned int* lpValues, unsigned int nWidth, unsigned int nHeight, bool bSigned, int nMinValue,
            int nMaxValue, int nWindowCenter, unsigned int nWindowWidth);
    // Combines three separate planes into one 24-bit image. The value range in its header stays 0
    // to 0.
    MCImage(unsigned char* lpRed, unsigned char* lpGreen, unsigned char* lpBlue, unsigned int nWidth,
            unsigned int nHeight, int nWindowCenter, unsigned int nWindowWidth);
    // Builds a 16-bit image of palette indices. The tables must each hold nPaletteSize bytes;
    // window and value range are left at 0.
    MCImage(short* lpBuffer, unsigned int nWidth, unsigned int nHeight, bool bSigned,
            unsigned int nPaletteSize, unsigned char* lpRedPalette, unsigned char* lpGreenPalette,
            unsigned char* lpBluePalette);
    // Easily confused with the constructor above: here the sign flag comes second and a value
    // range and window follow, and the result is plain 16-bit grey.
    MCImage(short* lpBuffer, bool bSigned, unsigned int nWidth, unsigned int nHeight, int nMinValue,
            int nMaxValue, int nWindowCenter, unsigned int nWindowWidth);
    // Virtual, so that deleting a derived object through an MCImage pointer still gives the buffer
    // back.
    virtual ~MCImage();
    // A memberwise copy would leave two objects owning one block, and both destructors would give
    // it back.
    MCImage(const MCImage&) = delete;
    MCImage& operator=(const MCImage&) = delete;

    // The colour-to-grey table, red * 65536 + green * 256 + blue; built once, then only read.
    static unsigned char m_Gray[16777216];
    // Becomes true once, after the last table entry is written, and is not reset by the code that
    // fills the table.
    static std::atomic<bool> m_bFGray;
    // Returns at once when the table exists. Code that reads m_Gray without ever having created an
    // MCImage must call this first, or it may see zeros.
    static void GreateGrayArray();

    // Empty buffers (new, malloc'ed, owned by the caller; null when they cannot be allocated).
    static unsigned char* Create8BitEmptyImage(unsigned int nWidth, unsigned int nHeight);
    static unsigned char* Create16BitEmptyImage(unsigned int nWidth, unsigned int nHeight, int nFillValue);
    static unsigned char* Create24BitEmptyImage(unsigned int nWidth, unsigned int nHeight);
    static unsigned char* Create32BitEmptyImage(unsigned int nWidth, unsigned int nHeight);
    static unsigned char* Create32BitMonoEmptyImage(unsigned int nWidth, unsigned int nHeight);
    // Returns a new object that the caller deletes, unlike the raw buffers above. Null means an
    // unsupported depth or a failed allocation.
    static MCImage* CreateEmptyImage(unsigned int nWidth, unsigned int nHeight, unsigned char nBitCount,
                                     int nFillValue);
    // A 16-bit grey image whose pixel bytes are not zeroed, for a builder that writes every pixel itself;
    // the header holds no values, window or range yet. Null when the buffer cannot be had.
    static MCImage* CreateUnfilled16BitImage(unsigned int nWidth, unsigned int nHeight);
    // The same for an 8-bit grey image, with the grey palette an 8-bit image made from samples has.
    static MCImage* CreateUnfilled8BitImage(unsigned int nWidth, unsigned int nHeight);
    unsigned char* CreateEmptyImage();

    // Buffer access.
    unsigned char* GetImage() const { return m_lpImage; }
    // Merely a cast, as the header is at the start of the block; it is null for an empty object.
    // Size or depth changes written through it are not reflected in m_nSize.
    _MIMAGEHEADER* GetImageHeader() const { return reinterpret_cast<_MIMAGEHEADER*>(m_lpImage); }
    static _MIMAGEHEADER* GetImageHeader(unsigned char* lpImage)
    {
        return reinterpret_cast<_MIMAGEHEADER*>(lpImage);
    }
    tagINVRGBQUAD* GetImagePalette() const { return GetImagePalette(m_lpImage); }
    static tagINVRGBQUAD* GetImagePalette(unsigned char* lpImage);
    // Points to the first pixel inside the object's own block. Fetch it again after any call that
    // replaces the buffer, because the old block is given back at that moment.
    unsigned char* GetImageBits() const { return GetImageBits(m_lpImage); }
    static unsigned char* GetImageBits(unsigned char* lpImage);
    // Also answers whether the image is colour, which callers need in order to interpret the
    // bytes. An empty object gives null and false.
    unsigned char* GetImageBits(bool& bColor) const { return GetImageBits(m_lpImage, bColor); }
    static unsigned char* GetImageBits(unsigned char* lpImage, bool& bColor);
    // Worked out from the header on each call rather than taken from m_nSize, so it follows direct
    // header edits.
    unsigned int GetImageSize() const { return GetImageSize(m_lpImage); }
    static unsigned int GetImageSize(unsigned char* lpImage);
    // The distance from the start of the block to the first pixel, that is header plus palette.
    unsigned int GetImageInfoSize() const { return GetImageInfoSize(m_lpImage); }
    static unsigned int GetImageInfoSize(unsigned char* lpImage);
    unsigned int GetImageInfoHeaderSize() const { return GetImageInfoHeaderSize(m_lpImage); }
    static unsigned int GetImageInfoHeaderSize(unsigned char* lpImage);
    // The step from one row to the next. As rows are not padded, 301 pixels of 24 bits give 903
    // bytes and not 904.
    unsigned int GetLineWidth() const { return GetLineWidth(m_lpImage); }
    static unsigned int GetLineWidth(unsigned char* lpImage);
    unsigned int GetWidth() const { return GetWidth(m_lpImage); }
    static unsigned int GetWidth(unsigned char* lpImage);
    unsigned int GetHeight() const { return GetHeight(m_lpImage); }
    static unsigned int GetHeight(unsigned char* lpImage);
    unsigned char GetImageBitCount() const { return GetImageBitCount(m_lpImage); }
    static unsigned char GetImageBitCount(unsigned char* lpImage);
    // Goes through Require, unlike the width and height getters, so a missing buffer is treated as
    // a failed precondition.
    unsigned int GetFileMode() const { return GetFileMode(m_lpImage); }
    static unsigned int GetFileMode(unsigned char* lpImage);
    unsigned int GetPaletteSize() const { return GetPaletteSize(m_lpImage); }
    static unsigned int GetPaletteSize(unsigned char* lpImage);
    // Returns the recorded number without looking at the pixels. For an empty object the 0 cannot
    // be told from a real minimum of 0.
    int GetMinValue() const { return GetMinValue(m_lpImage); }
    static int GetMinValue(unsigned char* lpImage);
    int GetMaxValue() const { return GetMaxValue(m_lpImage); }
    static int GetMaxValue(unsigned char* lpImage);
    // Writes the header field without comparing it with the maximum, so the caller keeps the two
    // in order. Without a buffer it does nothing.
    void SetMinValue(int nValue) { SetMinValue(m_lpImage, nValue); }
    static void SetMinValue(unsigned char* lpImage, int nValue);
    void SetMaxValue(int nValue) { SetMaxValue(m_lpImage, nValue); }
    static void SetMaxValue(unsigned char* lpImage, int nValue);
    // Call this after editing pixels or changing the sign flag. It reads all pixels of a grey 16-
    // or 32-bit image, so avoid it inside loops.
    void CalculateMinMaxValues() { CalculateMinMaxValues(m_lpImage); }
    static void CalculateMinMaxValues(unsigned char* lpImage);

    // Testing the pointer first lets an empty object answer false without reaching the Require of
    // the static form.
    bool IsMono1() const { return m_lpImage && IsMono1(m_lpImage); }
    static bool IsMono1(unsigned char* lpImage);
    bool IsMonochrome1() const { return IsMono1(); }
    static bool IsMonochrome1(unsigned char* lpImage);
    // Does nothing on an empty object. It flips how the image is labelled, not the pixel values.
    void SetMono1(bool bMono1);
    static void SetMono1(unsigned char* lpImage, bool bMono1);
    bool IsSigned() const { return m_lpImage && IsSigned(m_lpImage); }
    static bool IsSigned(unsigned char* lpImage);
    // Reinterprets the existing bits without converting them: a 16-bit word 0xFFFF changes between
    // 65535 and -1. The recorded range still belongs to the former reading until it is
    // recalculated.
    void SetSigned(bool bSigned);
    static void SetSigned(unsigned char* lpImage, bool bSigned);

    // The display colour map number (not the buffer's palette).
    int GetPalette() const { return m_nPalette; }
    // Stored without a range check and without touching the buffer.
    void SetPalette(int nPalette) { m_nPalette = nPalette; }

    // Copies and replacement.
    static unsigned char* CopyImage(unsigned char* lpImage, unsigned int& nSize);
    // The new block belongs to the caller; it is null when there is nothing to copy or no memory.
    unsigned char* CopyImage() const;
    unsigned char* CopyImage(unsigned int& nSize) const { return CopyImage(m_lpImage, nSize); }
    static unsigned char* CopyImage(unsigned char* lpImage);
    // Copies the given buffer, so the caller still owns its argument. Null or a failed copy leaves
    // the object empty, unlike the Replace-based methods, which keep the image. The result is the
    // new size, 0 when empty.
    unsigned int CreateImage(unsigned char* lpImage);
    // Resampled replacements and copies; the replacing forms keep the image when resampling fails.
    unsigned int CreateImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                             int nInterpolation);
    unsigned int CreateColorImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                  int nInterpolation);
    unsigned int CreateMonoImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                 int nInterpolation);
    unsigned char* GetColorImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                 int nInterpolation) const;
    unsigned char* GetColorImage(unsigned int nWidth, unsigned int nHeight, int nInterpolation) const
    {
        return GetColorImage(m_lpImage, nWidth, nHeight, nInterpolation);
    }
    static unsigned char* GetMonoImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                       int nInterpolation);
    unsigned char* GetMonoImage(unsigned int nWidth, unsigned int nHeight, int nInterpolation) const
    {
        return GetMonoImage(m_lpImage, nWidth, nHeight, nInterpolation);
    }
    static unsigned char* GetImage(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                   int nInterpolation);
    unsigned char* GetImage(unsigned int nWidth, unsigned int nHeight, int nInterpolation) const
    {
        return GetImage(m_lpImage, nWidth, nHeight, nInterpolation);
    }
    // Without a target size there is no resampling: the call goes straight to the 24-bit
    // conversion.
    unsigned char* GetColorImage(unsigned char* lpImage) const { return ConvertTo24Bit(lpImage); }
    unsigned char* GetColorImage() const { return ConvertTo24Bit(m_lpImage); }
    // The same as ConvertToMono; the separate name matches the sized versions.
    static unsigned char* GetMonoImage(unsigned char* lpImage) { return ConvertToMono(lpImage); }
    unsigned char* GetMonoImage() const { return ConvertToMono(m_lpImage); }

    // The buffer's palette.
    bool GetPalette(tagINVRGBQUAD* lpPalette) const { return GetPalette(m_lpImage, lpPalette); }
    // Fills a caller-supplied array of 256 entries. It is false for any depth other than 8,
    // including 16-bit images that do have a palette.
    static bool GetPalette(unsigned char* lpImage, tagINVRGBQUAD* lpPalette);
    // Covers both 8-bit and 16-bit palettes and allocates the result, which the caller must free.
    bool GetPalette(tagINVRGBQUAD** lpPalette, int* nPaletteSize) const
    {
        return GetPalette(m_lpImage, lpPalette, nPaletteSize);
    }
    static bool GetPalette(unsigned char* lpImage, tagINVRGBQUAD** lpPalette, int* nPaletteSize);
    // Leaves the object's own image alone and returns an 8-bit version of the argument with the
    // entries put in. A null palette gives the plain conversion.
    unsigned char* SetPalette(unsigned char* lpImage, tagINVRGBQUAD* lpPalette, int nEntries) const;
    // Converts the object's own image to 8 bits and replaces it. False means that the conversion
    // failed and the old image is still there.
    bool SetPalette(tagINVRGBQUAD* lpPalette, int nEntries);
    // Edits the buffer in place; images of other depths than 32 bits are left unchanged.
    void SetBackgroundColor(MCOLOR color) { SetBackgroundColor(m_lpImage, color); }
    static void SetBackgroundColor(unsigned char* lpImage, MCOLOR color);

    // Kind queries.
    bool IsColorImage() const { return IsColorImage(m_lpImage); }
    // For an 8-bit image this compares up to 256 palette entries on each call, so take the answer
    // once before a pixel loop.
    static bool IsColorImage(unsigned char* lpImage);
    bool IsMonoImage() const { return IsMonoImage(m_lpImage); }
    // False for null, so a true result also guarantees a buffer.
    static bool IsMonoImage(unsigned char* lpImage);
    bool IsPalettedImage() const { return IsPalettedImage(m_lpImage); }
    // True for an 8-bit image with a palette that is not purely grey and for a 16-bit one in
    // palette mode. An 8-bit image with a grey ramp does not count, although it carries entries.
    static bool IsPalettedImage(unsigned char* lpImage);
    bool IsPaletteColor() const { return IsPaletteColor(m_lpImage); }
    // At 8 bits the palette contents decide and the file mode is ignored; at other depths the file
    // mode alone decides.
    static bool IsPaletteColor(unsigned char* lpImage);

    // Depth conversions. Those that window grey values use the window of this object's own buffer.
    unsigned int ConvertTo8Bit();
    unsigned char* ConvertTo8Bit(unsigned char* lpImage) const;
    unsigned int ConvertTo16Bit();
    unsigned char* ConvertTo16Bit(unsigned char* lpImage) const;
    int ConvertTo16Bit(int nLow, int nHigh);
    unsigned int ConvertTo24Bit();
    unsigned char* ConvertTo24Bit(unsigned char* lpImage) const;
    unsigned int ConvertTo32Bit();
    unsigned char* ConvertTo32Bit(unsigned char* lpImage) const;

    unsigned char* Convert16To8Bit(unsigned char* lpImage) const;
    static unsigned char* Convert8To16Bit(unsigned char* lpImage);
    static unsigned char* Convert24To16Bit(unsigned char* lpImage);
    static unsigned char* Convert32To16Bit(unsigned char* lpImage);
    static unsigned char* Convert8To24Bit(unsigned char* lpImage);
    static unsigned char* Convert16To24Bit(unsigned char* lpImage);
    static unsigned char* Convert32To24Bit(unsigned char* lpImage);
    static unsigned char* ConvertMono32To24Bit(unsigned char* lpImage);
    static unsigned char* Convert8To32Bit(unsigned char* lpImage);
    unsigned char* Convert16To32Bit(unsigned char* lpImage) const;
    static unsigned char* Convert24To32Bit(unsigned char* lpImage);
    static unsigned char* ConvertVideo32To24Bit(unsigned char* lpImage);
    unsigned int ConvertVideoImage();
    // Both depths share one reduction routine, and this wrapper does not check that the buffer
    // really has 24 bits.
    static unsigned char* Convert24To8Bit(unsigned char* lpImage) { return ColorToPalette(lpImage); }
    static unsigned char* Convert32To8Bit(unsigned char* lpImage) { return ColorToPalette(lpImage); }
    static unsigned char* Convert24To16BitPalette(unsigned char* lpImage)
    {
        return ColorTo16BitPalette(lpImage);
    }
    static unsigned char* Convert32To16BitPalette(unsigned char* lpImage)
    {
        return ColorTo16BitPalette(lpImage);
    }

    // Grey conversions.
    static unsigned char* ConvertToGrayscale(unsigned char* lpImage);
    unsigned int ConvertToGrayscale();
    static unsigned char* ConvertToMono(unsigned char* lpImage);
    bool ConvertToMono();
    static unsigned char* ConvertToMono(unsigned char* lpImage, double dRed, double dGreen, double dBlue);
    bool ConvertToMono(double dRed, double dGreen, double dBlue);

    // Sample layouts of DICOM photometric interpretations, for the encoders only.
    static unsigned char* ConvertToRGB(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToARGB(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToRGBA(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToCMYK(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToYBRFull(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToYBRICT(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToYBRFull422(unsigned char* lpImage, char bPlanar);
    static unsigned char* ConvertToYBRPartial422(unsigned char* lpImage, char bPlanar);
    unsigned int ConvertToRGB(char bPlanar);
    unsigned int ConvertToARGB(char bPlanar);
    unsigned int ConvertToRGBA(char bPlanar);
    unsigned int ConvertToCMYK(char bPlanar);
    unsigned int ConvertToYBRFull(char bPlanar);
    unsigned int ConvertToYBRICT(char bPlanar);
    unsigned int ConvertToYBRFull422(char bPlanar);
    unsigned int ConvertToYBRPartial422(char bPlanar);

    // Windowing.
    int GetMinWindowCenter() const { return GetMinValue(); }
    // The argument is ignored: the answer comes from this object's own buffer, not the one passed
    // in. The other overloads here that take an unnamed buffer behave the same way.
    int GetMinWindowCenter(unsigned char*) const { return GetMinValue(); }
    // The centre may move over the recorded value range, so these limits are as current as the
    // header's minimum and maximum.
    int GetMaxWindowCenter() const { return GetMaxValue(); }
    int GetMaxWindowCenter(unsigned char*) const { return GetMaxValue(); }
    // The smallest width is 1 and not 0, which keeps a window from being empty.
    int GetMinWindowWidth() const { return 1; }
    int GetMinWindowWidth(unsigned char*) const { return 1; }
    int GetMaxWindowWidth() const;
    int GetMaxWindowWidth(unsigned char*) const { return GetMaxWindowWidth(); }
    void SetWindow(int nCenter, unsigned int nWidth) { SetWindow(m_lpImage, nCenter, nWidth); }
    static void SetWindow(unsigned char* lpImage, int nCenter, unsigned int nWidth);
    int GetWindowCenter() const { return GetWindowCenter(m_lpImage); }
    static int GetWindowCenter(unsigned char* lpImage);
    unsigned int GetWindowWidth() const { return GetWindowWidth(m_lpImage); }
    static unsigned int GetWindowWidth(unsigned char* lpImage);
    void CalculateWindow() { CalculateWindow(m_lpImage); }
    static void CalculateWindow(unsigned char* lpImage);
    // Uses the own buffer both as the image to change and, through this object, as the context of
    // the call.
    void ApplyWindow() { ApplyWindow(m_lpImage); }
    void ApplyWindow(unsigned char* lpImage) const;
    // Measures within a region, unlike the overload without arguments, which returns the header
    // field. A bare nullptr would be ambiguous with the raw-buffer overload, so pass a typed
    // pointer.
    int GetMinValue(MCRegion* lpRegion) const { return GetMinValue(m_lpImage, lpRegion); }
    int GetMaxValue(MCRegion* lpRegion) const { return GetMaxValue(m_lpImage, lpRegion); }
    int GetMinValue(unsigned char* lpImage, MCRegion* lpRegion) const;
    int GetMaxValue(unsigned char* lpImage, MCRegion* lpRegion) const;

    // Palettes and colour reduction.
    unsigned int ConvertTo16BitPalette();
    unsigned char* ConvertTo16BitPalette(unsigned char* lpImage) const;
    unsigned int ConvertToPalette();
    unsigned char* ConvertToPalette(unsigned char* lpImage) const;
    static unsigned char* Convert8To16BitPalette(unsigned char* lpImage);
    unsigned char* Convert16To16BitPalette(unsigned char* lpImage) const;
    static unsigned char* Convert16BitPaletteTo16Bit(unsigned char* lpImage);
    static unsigned char* ColorToPalette(unsigned char* lpImage);
    static unsigned char* ColorTo16BitPalette(unsigned char* lpImage);

    // Small value utilities.
    void ReplaceValue(int nValue, int nReplacement);
    // The buffer argument is ignored and the replacement acts on this object's own image.
    void ReplaceValue(unsigned char*, int nValue, int nReplacement) { ReplaceValue(nValue, nReplacement); }
    static void Sort(short* lpValues, int nCount);

    // Geometry that keeps values. Buffer forms return a new buffer (the caller frees it) or null; member
    // forms adopt the result and keep the image as it was when the operation fails.
    static unsigned char* Crop(unsigned char* lpImage, unsigned int x, unsigned int y, unsigned int nWidth,
                               unsigned int nHeight);
    static unsigned char* Crop(unsigned char* lpImage, _RECT rect);
    bool Crop(unsigned int x, unsigned int y, unsigned int nWidth, unsigned int nHeight);
    bool Crop(_RECT rect);
    static unsigned char* CanvasSize(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                     int nAnchor);
    bool CanvasSize(unsigned int nWidth, unsigned int nHeight, int nAnchor);
    static unsigned char* Merge(unsigned char* lpBase, unsigned char* lpPasted, unsigned int x,
                                unsigned int y);
    bool Merge(MCImage* lpPasted, unsigned int x, unsigned int y);
    static unsigned char* MergeAnnotated(unsigned char* lpImage, unsigned char* lpLayer);
    bool MergeAnnotated(MCImage* lpLayer);

    // Resampling, corner to corner; interpolation 0 nearest neighbour, 1 bilinear, 2 bicubic.
    static unsigned char* NearestNeighbour(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight);
    static unsigned char* BilinearInterpolation(unsigned char* lpImage, unsigned int nWidth,
                                                unsigned int nHeight);
    static unsigned char* BicubicInterpolation(unsigned char* lpImage, unsigned int nWidth,
                                               unsigned int nHeight);
    static unsigned char* Resize(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                 int nInterpolation);
    bool Resize(unsigned int nWidth, unsigned int nHeight, int nInterpolation);

    // Flips and turns; direction 1 is clockwise as displayed, any other value counter-clockwise.
    static unsigned char* FlipHorizontally(unsigned char* lpImage);
    bool FlipHorizontally();
    static unsigned char* FlipVertically(unsigned char* lpImage);
    bool FlipVertically();
    static unsigned char* Rotate90Degrees(unsigned char* lpImage, int nDirection);
    bool Rotate90Degrees(int nDirection);
    static unsigned char* Rotate180Degrees(unsigned char* lpImage);
    bool Rotate180Degrees();
    static unsigned char* Rotate(unsigned char* lpImage, double dAngle, int nDirection, int nInterpolation,
                                 MCOLOR background);
    bool Rotate(double dAngle, int nDirection, int nInterpolation, MCOLOR background);

    // Warps the image so that its corners land on P1 (top left) to P4 (bottom left).
    static unsigned char* Transform(unsigned char* lpImage, CPoint p1, CPoint p2, CPoint p3, CPoint p4,
                                    MCOLOR background);
    bool Transform(CPoint p1, CPoint p2, CPoint p3, CPoint p4, MCOLOR background);
    bool Transform(CPoint* lpPoints, MCOLOR background);

    // Thresholded masks: width x height bytes, 255 where a pixel passes, 0 elsewhere; calloc'ed, the
    // caller frees them. Null without a buffer or for an unsupported depth.
    unsigned char* GetThresholdedRawData(int nValue, unsigned char red, unsigned char green,
                                         unsigned char blue, int nTolerance) const
    {
        // The overloads are told apart by their arguments alone: a value with a colour, a point, a
        // pair of limits or a region. The member forms pass on the own buffer, even when it is
        // null.
        return GetThresholdedRawData(m_lpImage, nValue, red, green, blue, nTolerance);
    }
    static unsigned char* GetThresholdedRawData(unsigned char* lpImage, int nValue, unsigned char red,
                                                unsigned char green, unsigned char blue, int nTolerance);
    unsigned char* GetThresholdedRawData(CPoint point, int nTolerance) const
    {
        return GetThresholdedRawData(m_lpImage, point, nTolerance);
    }
    static unsigned char* GetThresholdedRawData(unsigned char* lpImage, CPoint point, int nTolerance);
    unsigned char* GetThresholdedRawData(int nLow, int nHigh) const
    {
        return GetThresholdedRawData(m_lpImage, nLow, nHigh);
    }
    static unsigned char* GetThresholdedRawData(unsigned char* lpImage, int nLow, int nHigh);
    unsigned char* GetThresholdedRawData(MCRegion* lpRegion, CPoint& seed) const
    {
        return GetThresholdedRawData(m_lpImage, lpRegion, seed);
    }
    unsigned char* GetThresholdedRawData(unsigned char* lpImage, MCRegion* lpRegion, CPoint& seed) const;
    unsigned char* GetSDThresholdedRawData(MCRegion* lpRegion, CPoint& seed, double& dDeviation) const
    {
        return GetSDThresholdedRawData(m_lpImage, lpRegion, seed, dDeviation);
    }
    unsigned char* GetSDThresholdedRawData(unsigned char* lpImage, MCRegion* lpRegion, CPoint& seed,
                                           double& dDeviation) const;
    unsigned char* GetSDThresholdedRawData(int nLow, int nHigh, double dDeviation) const
    {
        return GetSDThresholdedRawData(m_lpImage, nLow, nHigh, dDeviation);
    }
    static unsigned char* GetSDThresholdedRawData(unsigned char* lpImage, int nLow, int nHigh,
                                                  double dDeviation);

    // Histograms (the caller's array; 256 bins, or maximum - minimum + 1 for the selection luminosity
    // of grey images) and statistics over the whole image, a selection (null: everything) or a rectangle
    // with exclusive right and bottom. Buffer forms read only the buffer they are given.
#define MCIMAGE_HISTOGRAM(Name)                                                                              \
    void Name(int* lpHistogram) const                                                                        \
    {                                                                                                        \
        if (m_lpImage) Name(m_lpImage, lpHistogram);                                                         \
    }                                                                                                        \
    static void Name(unsigned char* lpImage, int* lpHistogram);                                              \
    void Name(MCRegion* lpRegion, int* lpHistogram) const                                                    \
    {                                                                                                        \
        if (m_lpImage) Name(m_lpImage, lpRegion, lpHistogram);                                               \
    }                                                                                                        \
    static void Name(unsigned char* lpImage, MCRegion* lpRegion, int* lpHistogram);                          \
    void Name(CRect rect, int* lpHistogram) const                                                            \
    {                                                                                                        \
        if (m_lpImage) Name(m_lpImage, rect, lpHistogram);                                                   \
    }                                                                                                        \
    static void Name(unsigned char* lpImage, CRect rect, int* lpHistogram);
    // Each use declares six functions: whole image, region and rectangle, each as a member and as
    // a static form. On an empty object the member forms return without touching the caller's
    // array, so clear it beforehand if that can happen. The statistic macro below follows the same
    // pattern but returns 0.0 in that case.
    MCIMAGE_HISTOGRAM(GetLuminosity)
    MCIMAGE_HISTOGRAM(GetRedComponent)
    MCIMAGE_HISTOGRAM(GetGreenComponent)
    MCIMAGE_HISTOGRAM(GetBlueComponent)
#undef MCIMAGE_HISTOGRAM
#define MCIMAGE_STATISTIC(Name)                                                                              \
    double Name() const                                                                                      \
    {                                                                                                        \
        return m_lpImage ? Name(m_lpImage) : 0.0;                                                            \
    }                                                                                                        \
    static double Name(unsigned char* lpImage);                                                              \
    double Name(MCRegion* lpRegion) const                                                                    \
    {                                                                                                        \
        return m_lpImage ? Name(m_lpImage, lpRegion) : 0.0;                                                  \
    }                                                                                                        \
    static double Name(unsigned char* lpImage, MCRegion* lpRegion);                                          \
    double Name(CRect rect) const                                                                            \
    {                                                                                                        \
        return m_lpImage ? Name(m_lpImage, rect) : 0.0;                                                      \
    }                                                                                                        \
    static double Name(unsigned char* lpImage, CRect rect);
    MCIMAGE_STATISTIC(GetMeanValue)
    MCIMAGE_STATISTIC(GetMeanValueRed)
    MCIMAGE_STATISTIC(GetMeanValueGreen)
    MCIMAGE_STATISTIC(GetMeanValueBlue)
    MCIMAGE_STATISTIC(GetStdDeviation)
    MCIMAGE_STATISTIC(GetStdDeviationRed)
    MCIMAGE_STATISTIC(GetStdDeviationGreen)
    MCIMAGE_STATISTIC(GetStdDeviationBlue)
#undef MCIMAGE_STATISTIC

    // Pixel readout: outputs zeroed first; the result tells whether the image is a colour image.
    bool GetPixelValue(int x, int y, int& nValue, unsigned char& red, unsigned char& green,
                       unsigned char& blue) const;
    static bool GetPixelValue(unsigned char* lpImage, int x, int y, int& nValue, unsigned char& red,
                              unsigned char& green, unsigned char& blue);
    // Statistic 1 minimum, 2 mean, 3 median, 4 maximum over the square of side 2 * radius + 1.
    bool GetPixelValue(int x, int y, int nRadius, int nStatistic, int& nValue, unsigned char& red,
                       unsigned char& green, unsigned char& blue) const;
    static bool GetPixelValue(unsigned char* lpImage, int x, int y, int nRadius, int nStatistic, int& nValue,
                              unsigned char& red, unsigned char& green, unsigned char& blue);
    // Display colour (MCOLOR layout) of a value, palette index or packed colour through a window.
    MCOLOR WindowOnColor(int nValue, int nCenter, int nWidth, int nMinimum, int nMaximum) const
    {
        // An empty object yields 0, which as a colour is black and so cannot be told from a real
        // result.
        return m_lpImage ? WindowOnColor(m_lpImage, nValue, nCenter, nWidth, nMinimum, nMaximum) : 0;
    }
    static MCOLOR WindowOnColor(unsigned char* lpImage, int nValue, int nCenter, int nWidth, int nMinimum,
                                int nMaximum);

    // Statistic functions of count >= 1 values (0 for fewer), with which custom masks combine results.
    static double Minimum(int* lpValues, int nCount);
    static double Maximum(int* lpValues, int nCount);
    static double ArithmeticMean(int* lpValues, int nCount);
    static double Median(int* lpValues, int nCount);
    static double GeometricMean(int* lpValues, int nCount);
    static double HarmonicMean(int* lpValues, int nCount);
    static double VectorLength(int* lpValues, int nCount);

    static void RGBtoHSV(unsigned char red, unsigned char green, unsigned char blue, double& dHue,
                         double& dSaturation, double& dValue);
    static void HSVtoRGB(double dHue, double dSaturation, double dValue, unsigned char& red,
                         unsigned char& green, unsigned char& blue);
    // Inverts the image's own buffer in place; the header stays.
    void InvertColors();

    // Renders through window, MONOCHROME1 flag and display colour map into an uncompressed RGB TIFF;
    // the caller frees lpData. False when memory runs out.
    bool GetTIFFImage(unsigned char*& lpData, unsigned long& nSize) const;

  private:
    // Frees the buffer and adopts lpNew (which may be null); returns the new size.
    unsigned int Adopt(unsigned char* lpNew);
    // Adopts lpNew when it is not null; otherwise keeps the buffer and returns 0.
    unsigned int Replace(unsigned char* lpNew);

    // The owned block, or null for an empty object. Change it through Adopt or Replace, so that
    // the old block is given back and the size stays in step.
    unsigned char* m_lpImage = nullptr;
    // Size of the block when it was adopted or copied. It is 0 for an empty object and also when
    // the size does not fit 32 bits, so test the pointer to find out whether there is an image.
    unsigned int m_nSize = 0;
    // Starts at 0, the number of the Grayscale map. Adopting another buffer does not reset it, so
    // the chosen map survives conversions and replacements of the image.
    int m_nPalette = 0;
};
