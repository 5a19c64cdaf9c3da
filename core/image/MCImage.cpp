/*
 * Builds, owns, copies and inspects image buffers that start with a packed header, followed by an
 * optional palette and then the pixels. The buffer-building constructors compute the byte count in
 * 64 bits, allocate, fill in header and palette, copy the samples and finish in Adopt, which takes
 * ownership and records the size. The static methods read or change whatever raw buffer they are
 * given, and many member forms simply pass them the object's own buffer. Depth, file mode and
 * palette together decide whether a buffer counts as colour or grey. All objects share one
 * colour-to-grey table, which the constructors make sure is ready before they do anything else.
 */
#include "MCImage.h"
#include "MCImageDetail.h"

#include <mutex>

using namespace mcimage;

namespace
{
// The size, depth and sign of a new buffer's image, and the bytes its pixels take.
_MIMAGEHEADER* Describe(unsigned char* lp, unsigned int nWidth, unsigned int nHeight, unsigned char nBitCount,
                        bool bSigned, uint64_t data)
{
    // The caller must have cleared the header first: file mode, palette size, window and value
    // range are not written here and keep the zeros they had.
    _MIMAGEHEADER* h = Hdr(lp);
    h->nWidth = nWidth;
    h->nHeight = nHeight;
    h->nBitCount = nBitCount;
    h->bSigned = bSigned ? 1 : 0;
    h->nDataSize = uint32_t(data);
    return h;
}

// The value range and the window an image is shown with.
void SetLevels(_MIMAGEHEADER* h, int nMinValue, int nMaxValue, int nWindowCenter, unsigned int nWindowWidth)
{
    h->nMinValue = nMinValue;
    h->nMaxValue = nMaxValue;
    h->nWindowCenter = nWindowCenter;
    // The header keeps the width as a signed field although callers pass it unsigned, hence the
    // cast.
    h->nWindowWidth = int32_t(nWindowWidth);
}

// A zeroed grey buffer of 16 or 32 bits a pixel with its levels, the values copied in when given; null
// when it cannot be had.
unsigned char* GreyBuffer(const void* values, unsigned int nWidth, unsigned int nHeight,
                          unsigned char nBitCount, bool bSigned, int nMinValue, int nMaxValue,
                          int nWindowCenter, unsigned int nWindowWidth)
{
    // Widening the first factor keeps the whole product in 64 bits: 50000 x 50000 pixels of 16
    // bits take 5,000,000,000 bytes, which would wrap in 32-bit arithmetic.
    const uint64_t data = uint64_t(nBitCount / 8) * nWidth * nHeight;
    unsigned char* lp = AllocImage(kHeaderSize + data, true);
    if (!lp) return nullptr;
    _MIMAGEHEADER* h = Describe(lp, nWidth, nHeight, nBitCount, bSigned, data);
    // The mode matters most at 32 bits, where it is what separates grey values from colour pixels
    // for IsColorImage and CalculateMinMaxValues.
    h->nFileMode = nBitCount == 32 ? MCImage::kMode32BitGray : MCImage::kMode16BitGray;
    SetLevels(h, nMinValue, nMaxValue, nWindowCenter, nWindowWidth);
    // With no values the pixels stay at the zeros of the allocation, so a null pointer gives a
    // black image rather than a failure.
    if (values && data) std::memcpy(lp + kHeaderSize, values, size_t(data));
    return lp;
}
} // namespace

unsigned char MCImage::m_Gray[16777216];
std::atomic<bool> MCImage::m_bFGray{false};

void MCImage::GreateGrayArray()
{
    // Images are built on many threads at once; the table is filled by exactly one of them and
    // published by the flag only when complete.
    static std::once_flag once;
    // Once the table is ready, this acquire load is the whole cost of a call. It pairs with the
    // release store below, so a thread that sees true also sees the finished bytes.
    if (m_bFGray.load(std::memory_order_acquire)) return;
    // Threads that arrive during the fill wait here until it is complete, so the table can be read
    // as soon as this method returns.
    std::call_once(once,
                   []
                   {
                       // Running the pointer straight through works because red is the outermost
                       // loop and blue the innermost: colour 1, 2, 3 lands at 65536 + 512 + 3 =
                       // 66051.
                       unsigned char* p = m_Gray;
                       for (int r = 0; r < 256; ++r)
                           for (int g = 0; g < 256; ++g)
                               for (int b = 0; b < 256; ++b)
                               {
                                   // The added half turns truncation into rounding: pure red gives
                                   // 76.245 + 0.5 = 76.745, stored as 76, and pure blue 29.07 +
                                   // 0.5 = 29.57, stored as 29. White comes to about 255.5, which
                                   // the cap on the next line holds at 255.
                                   const double d = ((0.299 * r + 0.587 * g) + 0.114 * b) + 0.5;
                                   *p++ = d >= 255.0 ? 255 : static_cast<unsigned char>(d);
                               }
                       // This store has to stay last; set any earlier, it would let other threads
                       // read entries that are not filled yet.
                       m_bFGray.store(true, std::memory_order_release);
                   });
}

MCImage::MCImage()
{
    GreateGrayArray();
}

// Makes a deep copy, so the two objects can be changed and destroyed independently. The display
// map number is carried over even when the source has no buffer or the copy fails.
MCImage::MCImage(MCImage* lpImage)
{
    GreateGrayArray();
    if (!Require(lpImage != nullptr, "lpImage")) return;
    m_nPalette = lpImage->m_nPalette;
    if (lpImage->m_lpImage)
    {
        m_lpImage = CopyImage(lpImage->m_lpImage, m_nSize);
        if (!m_lpImage) m_nSize = 0;
    }
}

// Takes over the block itself instead of copying it. From here on the caller must neither free it
// nor hand it to a second object, because the destructor gives it back.
MCImage::MCImage(_MIMAGEHEADER* lpImage)
{
    GreateGrayArray();
    if (!Require(lpImage != nullptr, "lpImage")) return;
    Adopt(reinterpret_cast<unsigned char*>(lpImage));
}

MCImage::MCImage(unsigned char* lpBits, unsigned int nWidth, unsigned int nHeight, unsigned char nBitCount,
                 bool bSigned, int nMinValue, int nMaxValue, int nWindowCenter, unsigned int nWindowWidth)
{
    GreateGrayArray();
    // Decoders hand 9- to 15-bit data as one 16-bit word a pixel.
    if (nBitCount > 8 && nBitCount < 16) nBitCount = 16;
    // An 8-bit image gets a grey palette between header and pixels; at other depths the pixels
    // follow the header directly.
    const uint64_t palette = nBitCount == 8 ? kGrayPaletteBytes : 0;
    const uint64_t data = uint64_t(nBitCount / 8) * nWidth * nHeight;
    // Zeroed memory is asked for when there are no samples; otherwise the copy below overwrites
    // the pixels anyway. Header and palette therefore need their own clearing on the next line.
    unsigned char* lp = AllocImage(kHeaderSize + palette + data, lpBits == nullptr);
    if (!lp) return;
    std::memset(lp, 0, kHeaderSize + palette);
    // The file mode stays 0 at every depth in this constructor. A 16-bit image still counts as
    // grey that way, but a 32-bit one counts as colour, so 32-bit grey values belong in the
    // constructor that takes unsigned int values.
    _MIMAGEHEADER* h = Describe(lp, nWidth, nHeight, nBitCount, bSigned, data);
    SetLevels(h, nMinValue, nMaxValue, nWindowCenter, nWindowWidth);
    if (nBitCount == 8)
    {
        WriteGrayRamp(GetImagePalette(lp));
        h->nPaletteSize = kGrayPaletteBytes;
    }
    if (lpBits && data) std::memcpy(lp + kHeaderSize + palette, lpBits, size_t(data));
    Adopt(lp);
    // A range of 0 to 0 means the caller does not know it, so it is measured. This has to follow
    // Adopt, since the scan works on the object's own buffer.
    if (nMinValue == 0 && nMaxValue == 0) CalculateMinMaxValues();
}

MCImage* MCImage::CreateUnfilled16BitImage(unsigned int nWidth, unsigned int nHeight)
{
    const uint64_t data = uint64_t(2) * nWidth * nHeight;
    unsigned char* lp = AllocImage(kHeaderSize + data, false);
    if (!lp) return nullptr;
    // Clearing the header alone is enough to make the unset fields 0; the pixels hold arbitrary
    // bytes until the builder has written them.
    std::memset(lp, 0, kHeaderSize);
    Describe(lp, nWidth, nHeight, 16, false, data);
    auto* image = new MCImage();
    image->Adopt(lp);
    return image;
}

MCImage* MCImage::CreateUnfilled8BitImage(unsigned int nWidth, unsigned int nHeight)
{
    const uint64_t data = uint64_t(nWidth) * nHeight;
    unsigned char* lp = AllocImage(kHeaderSize + kGrayPaletteBytes + data, false);
    if (!lp) return nullptr;
    std::memset(lp, 0, kHeaderSize + kGrayPaletteBytes);
    _MIMAGEHEADER* h = Describe(lp, nWidth, nHeight, 8, false, data);
    // The ramp makes red, green and blue equal in the palette, which is what lets IsColorImage
    // report the buffer as grey.
    WriteGrayRamp(GetImagePalette(lp));
    h->nPaletteSize = kGrayPaletteBytes;
    auto* image = new MCImage();
    image->Adopt(lp);
    return image;
}

// Stores 32-bit grey values with the range and window exactly as given; nothing is measured, even
// when both limits are 0.
MCImage::MCImage(unsigned int* lpValues, unsigned int nWidth, unsigned int nHeight, bool bSigned,
                 int nMinValue, int nMaxValue, int nWindowCenter, unsigned int nWindowWidth)
{
    GreateGrayArray();
    if (unsigned char* lp = GreyBuffer(lpValues, nWidth, nHeight, 32, bSigned, nMinValue, nMaxValue,
                                       nWindowCenter, nWindowWidth))
        Adopt(lp);
}

MCImage::MCImage(unsigned char* lpRed, unsigned char* lpGreen, unsigned char* lpBlue, unsigned int nWidth,
                 unsigned int nHeight, int nWindowCenter, unsigned int nWindowWidth)
{
    GreateGrayArray();
    if (!Require(lpRed != nullptr, "lpRed") || !Require(lpGreen != nullptr, "lpGreen") ||
        !Require(lpBlue != nullptr, "lpBlue"))
        return;
    // Each of the three planes must hold this many bytes, one per pixel in row order.
    const uint64_t n = uint64_t(nWidth) * nHeight;
    unsigned char* lp = AllocImage(kHeaderSize + 3 * n, true);
    if (!lp) return;
    _MIMAGEHEADER* h = Describe(lp, nWidth, nHeight, 24, false, 3 * n);
    h->nFileMode = kMode24BitRGB;
    h->nWindowCenter = nWindowCenter;
    h->nWindowWidth = int32_t(nWindowWidth);
    unsigned char* out = lp + kHeaderSize;
    // Interleaves the planes: pixel 0 fills bytes 0 to 2 and pixel 1 bytes 3 to 5, in red, green,
    // blue order.
    for (uint64_t k = 0; k < n; ++k)
    {
        *out++ = lpRed[k];
        *out++ = lpGreen[k];
        *out++ = lpBlue[k];
    }
    Adopt(lp);
}

MCImage::MCImage(short* lpBuffer, unsigned int nWidth, unsigned int nHeight, bool bSigned,
                 unsigned int nPaletteSize, unsigned char* lpRedPalette, unsigned char* lpGreenPalette,
                 unsigned char* lpBluePalette)
{
    GreateGrayArray();
    if (!Require(lpBuffer != nullptr, "lpBuffer")) return;
    // Without its three tables a palette cannot be built; the image is not made rather than left half-filled.
    if (nPaletteSize > 0 && (!Require(lpRedPalette != nullptr, "lpRedPalette") ||
                             !Require(lpGreenPalette != nullptr, "lpGreenPalette") ||
                             !Require(lpBluePalette != nullptr, "lpBluePalette")))
        return;
    // Four bytes an entry, so 256 entries and 512 x 512 words take 42 + 1024 + 524288 = 525354
    // bytes in all.
    const uint64_t palette = uint64_t(nPaletteSize) * 4;
    const uint64_t data = uint64_t(2) * nWidth * nHeight;
    unsigned char* lp = AllocImage(kHeaderSize + palette + data, true);
    if (!lp) return;
    _MIMAGEHEADER* h = Describe(lp, nWidth, nHeight, 16, bSigned, data);
    // The palette mode is what makes the image count as colour. With no entries it is plain 16-bit
    // grey, and the three table pointers are not read and may be null.
    h->nFileMode = nPaletteSize > 0 ? kMode16BitPalette : kMode16BitGray;
    h->nPaletteSize = nPaletteSize;
    tagINVRGBQUAD* pal = GetImagePalette(lp);
    for (unsigned int i = 0; i < nPaletteSize; ++i)
        pal[i] = tagINVRGBQUAD{lpRedPalette[i], lpGreenPalette[i], lpBluePalette[i], 0};
    if (data) std::memcpy(lp + kHeaderSize + palette, lpBuffer, size_t(data));
    Adopt(lp);
}

// Unlike the constructor that takes raw bytes, this one keeps a range of 0 to 0 as it is and does
// not scan the pixels.
MCImage::MCImage(short* lpBuffer, bool bSigned, unsigned int nWidth, unsigned int nHeight, int nMinValue,
                 int nMaxValue, int nWindowCenter, unsigned int nWindowWidth)
{
    GreateGrayArray();
    if (!Require(lpBuffer != nullptr, "lpBuffer")) return;
    if (unsigned char* lp = GreyBuffer(lpBuffer, nWidth, nHeight, 16, bSigned, nMinValue, nMaxValue,
                                       nWindowCenter, nWindowWidth))
        Adopt(lp);
}

MCImage::~MCImage()
{
    LargeBlockCache::Give(m_lpImage);
}

// Comparing the pointers first means that passing the current buffer just refreshes the size;
// without the test the block would be given back while still in use. Pointers obtained earlier
// from the object are invalid once a different buffer is adopted.
unsigned int MCImage::Adopt(unsigned char* lpNew)
{
    if (lpNew != m_lpImage) LargeBlockCache::Give(m_lpImage);
    m_lpImage = lpNew;
    m_nSize = GetImageSize(lpNew);
    return m_nSize;
}

unsigned int MCImage::Replace(unsigned char* lpNew)
{
    if (!lpNew) return 0;
    return Adopt(lpNew);
}

// The fill value is used at 16 bits and ignored at the other depths. A depth other than 8, 16, 24
// or 32 gives null.
MCImage* MCImage::CreateEmptyImage(unsigned int nWidth, unsigned int nHeight, unsigned char nBitCount,
                                   int nFillValue)
{
    unsigned char* lp = nullptr;
    switch (nBitCount)
    {
    case 8:
        lp = Create8BitEmptyImage(nWidth, nHeight);
        break;
    case 16:
        lp = Create16BitEmptyImage(nWidth, nHeight, nFillValue);
        break;
    case 24:
        lp = Create24BitEmptyImage(nWidth, nHeight);
        break;
    case 32:
        lp = Create32BitEmptyImage(nWidth, nHeight);
        break;
    default:
        return nullptr;
    }
    if (!lp) return nullptr;
    return new MCImage(reinterpret_cast<_MIMAGEHEADER*>(lp));
}

// ---- Buffer access -------------------------------------------------------------------------------

tagINVRGBQUAD* MCImage::GetImagePalette(unsigned char* lpImage)
{
    if (!Require(lpImage != nullptr, "lpImage")) return nullptr;
    // This is simply the position after the header. A buffer without a palette has pixels there,
    // so check depth and palette size before reading entries.
    return reinterpret_cast<tagINVRGBQUAD*>(lpImage + kHeaderSize);
}

unsigned char* MCImage::GetImageBits(unsigned char* lpImage)
{
    return lpImage ? lpImage + InfoSize64(Hdr(lpImage)) : nullptr;
}

unsigned char* MCImage::GetImageBits(unsigned char* lpImage, bool& bColor)
{
    bColor = IsColorImage(lpImage);
    return GetImageBits(lpImage);
}

// A total above 4,294,967,295 bytes is reported as 0, so that a truncated count is not taken for a
// real one. The info and line sizes below saturate instead.
unsigned int MCImage::GetImageSize(unsigned char* lpImage)
{
    if (!lpImage) return 0;
    const uint64_t size = ImageSize64(Hdr(lpImage));
    return size > UINT32_MAX ? 0 : uint32_t(size);
}

unsigned int MCImage::GetImageInfoSize(unsigned char* lpImage)
{
    return lpImage ? uint32_t(std::min<uint64_t>(InfoSize64(Hdr(lpImage)), UINT32_MAX)) : 0;
}

unsigned int MCImage::GetImageInfoHeaderSize(unsigned char* lpImage)
{
    return lpImage ? kHeaderSize : 0;
}

unsigned int MCImage::GetLineWidth(unsigned char* lpImage)
{
    return lpImage ? uint32_t(std::min<uint64_t>(LineWidth64(Hdr(lpImage)), UINT32_MAX)) : 0;
}

unsigned int MCImage::GetWidth(unsigned char* lpImage)
{
    return lpImage ? Hdr(lpImage)->nWidth : 0;
}
unsigned int MCImage::GetHeight(unsigned char* lpImage)
{
    return lpImage ? Hdr(lpImage)->nHeight : 0;
}
unsigned char MCImage::GetImageBitCount(unsigned char* lpImage)
{
    return lpImage ? Hdr(lpImage)->nBitCount : 0;
}

unsigned int MCImage::GetFileMode(unsigned char* lpImage)
{
    return Require(lpImage != nullptr, "lpImage") ? Hdr(lpImage)->nFileMode : 0;
}

unsigned int MCImage::GetPaletteSize(unsigned char* lpImage)
{
    return Require(lpImage != nullptr, "lpImage") ? Hdr(lpImage)->nPaletteSize : 0;
}

int MCImage::GetMinValue(unsigned char* lpImage)
{
    return lpImage ? Hdr(lpImage)->nMinValue : 0;
}
int MCImage::GetMaxValue(unsigned char* lpImage)
{
    return lpImage ? Hdr(lpImage)->nMaxValue : 0;
}

void MCImage::SetMinValue(unsigned char* lpImage, int nValue)
{
    if (lpImage) Hdr(lpImage)->nMinValue = nValue;
}

void MCImage::SetMaxValue(unsigned char* lpImage, int nValue)
{
    if (lpImage) Hdr(lpImage)->nMaxValue = nValue;
}

namespace
{
// Smallest and largest of the stored values, seeded from the first one so no start value can hide
// the real extremes; false when there are no pixels.
template <int Bytes>
bool ScanRange(const unsigned char* p, uint64_t n, bool bSigned, int64_t& lo, int64_t& hi)
{
    if (n == 0) return false;
    auto load = [bSigned](const unsigned char* q)
    { return Bytes == 2 ? Load16(q, bSigned) : Load32(q, bSigned); };
    // Starting from the first pixel is what makes all-negative data work: with -50 and -20 the
    // maximum is -20, where a start value of 0 would have won.
    lo = hi = load(p);
    for (uint64_t k = 1; k < n; ++k)
    {
        const int64_t v = load(p + k * Bytes);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return true;
}

// Unsigned 32-bit extremes above the header's signed field saturate rather than wrap.
int32_t Saturate(int64_t v)
{
    // An unsigned value of 4,000,000,000 is thus recorded as 2,147,483,647 instead of turning
    // negative.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// Measures the stored values and writes the result into the header, changing no pixels. It costs
// one pass over grey data of 16 or 32 bits and nothing more than two writes for the other kinds.
void MCImage::CalculateMinMaxValues(unsigned char* lpImage)
{
    if (!lpImage) return;
    _MIMAGEHEADER* h = Hdr(lpImage);
    const bool bSigned = h->bSigned != 0;
    const uint64_t n = PixelCount(h);
    const unsigned char* bits = GetImageBits(lpImage);
    int64_t lo = 0, hi = 0;
    bool have = false;
    // The 16-bit words of a paletted image are indices rather than grey values, so such an image
    // goes to the fixed 0 to 255 range below.
    if (h->nBitCount == 16 && h->nPaletteSize == 0)
    {
        have = ScanRange<2>(bits, n, bSigned, lo, hi);
        // With no pixels, signed data keeps this reversed range, minimum above maximum; unsigned
        // data is reset to 0 to 255 further down.
        if (!have) lo = 65535, hi = bSigned ? -65535 : 0;
    }
    else if (h->nBitCount == 32 && h->nFileMode == kMode32BitGray)
    {
        have = ScanRange<4>(bits, n, bSigned, lo, hi);
        if (!have) lo = 268435455, hi = bSigned ? -268435455 : 0;
    }
    else
    {
        h->nMinValue = 0;
        h->nMaxValue = 255;
        return;
    }
    // Values from 10 to 200 become 0 to 255, and so do values from 10 to 255, while 10 to 4000 is
    // kept as measured. Signed data skips this step.
    if (!bSigned)
    {
        // Unsigned data is shown at least over the 8-bit range.
        if (!have || hi < 255)
            lo = 0, hi = 255;
        else if (hi == 255)
            lo = 0;
    }
    h->nMinValue = Saturate(lo);
    h->nMaxValue = Saturate(hi);
}

bool MCImage::IsMono1(unsigned char* lpImage)
{
    return Require(lpImage != nullptr, "lpImage") && Hdr(lpImage)->bMono1 != 0;
}

// Reads the same flag as IsMono1, but answers false for null without going through Require.
bool MCImage::IsMonochrome1(unsigned char* lpImage)
{
    return lpImage && Hdr(lpImage)->bMono1 != 0;
}

void MCImage::SetMono1(bool bMono1)
{
    if (m_lpImage) SetMono1(m_lpImage, bMono1);
}

void MCImage::SetMono1(unsigned char* lpImage, bool bMono1)
{
    if (Require(lpImage != nullptr, "lpImage")) Hdr(lpImage)->bMono1 = bMono1 ? 1 : 0;
}

bool MCImage::IsSigned(unsigned char* lpImage)
{
    return Require(lpImage != nullptr, "lpImage") && Hdr(lpImage)->bSigned != 0;
}

void MCImage::SetSigned(bool bSigned)
{
    if (m_lpImage) SetSigned(m_lpImage, bSigned);
}

void MCImage::SetSigned(unsigned char* lpImage, bool bSigned)
{
    if (Require(lpImage != nullptr, "lpImage")) Hdr(lpImage)->bSigned = bSigned ? 1 : 0;
}

// ---- Copies ----------------------------------------------------------------------------------

unsigned char* MCImage::CopyImage(unsigned char* lpImage, unsigned int& nSize)
{
    // Cleared before anything can fail, so each early return reports a size of 0 along with null.
    nSize = 0;
    if (!lpImage) return nullptr;
    // The length comes from the header fields, not from the allocation, so the header must
    // describe the block correctly or the copy reads the wrong number of bytes.
    const unsigned int size = GetImageSize(lpImage);
    unsigned char* lp = AllocImage(size, false);
    if (!lp) return nullptr;
    std::memcpy(lp, lpImage, size);
    nSize = size;
    return lp;
}

unsigned char* MCImage::CopyImage() const
{
    unsigned int size;
    return CopyImage(m_lpImage, size);
}

unsigned char* MCImage::CopyImage(unsigned char* lpImage)
{
    unsigned int size;
    return CopyImage(lpImage, size);
}

unsigned int MCImage::CreateImage(unsigned char* lpImage)
{
    // Copy before freeing, so that passing our own buffer is harmless.
    unsigned int size;
    unsigned char* lp = CopyImage(lpImage, size);
    // Adopt is used here rather than Replace, so a null argument or a failed copy leaves the
    // object empty instead of keeping its former image.
    return Adopt(lp);
}

// ---- Palette ---------------------------------------------------------------------------------

bool MCImage::GetPalette(unsigned char* lpImage, tagINVRGBQUAD* lpPalette)
{
    // The caller's array must have room for the full 256-entry palette; at other depths it is left
    // untouched.
    if (!lpImage || !lpPalette || Hdr(lpImage)->nBitCount != 8) return false;
    std::memcpy(lpPalette, GetImagePalette(lpImage), kGrayPaletteBytes);
    return true;
}

// Hands out a malloc'ed copy that the caller frees. The outputs are cleared first, so a false
// result leaves a count of 0 and a null palette pointer.
bool MCImage::GetPalette(unsigned char* lpImage, tagINVRGBQUAD** lpPalette, int* nPaletteSize)
{
    if (!Require(nPaletteSize != nullptr, "nPaletteSize")) return false;
    *nPaletteSize = 0;
    if (lpPalette) *lpPalette = nullptr;
    if (!lpImage || !lpPalette) return false;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    // An 8-bit palette holds 256 entries whatever its count field says (1024 from some creators);
    // other depths carry no palette.
    uint64_t count = h->nPaletteSize;
    if (h->nBitCount == 8)
        count = std::min<uint64_t>(count, 256);
    else if (h->nBitCount != 16)
        count = 0;
    // The count leaves through an int, so larger values are refused here rather than converted.
    if (count == 0 || count > INT32_MAX) return false;
    *nPaletteSize = int(count);
    *lpPalette = static_cast<tagINVRGBQUAD*>(std::malloc(size_t(count) * sizeof(tagINVRGBQUAD)));
    if (*lpPalette) std::memcpy(*lpPalette, GetImagePalette(lpImage), size_t(count) * sizeof(tagINVRGBQUAD));
    return true;
}

unsigned char* MCImage::SetPalette(unsigned char* lpImage, tagINVRGBQUAD* lpPalette, int nEntries) const
{
    unsigned char* lp = ConvertTo8Bit(lpImage);
    if (!lp) return nullptr;
    if (lpPalette && Hdr(lp)->nBitCount == 8)
    {
        // Limits the copy to what the palette can hold: 300 becomes 256 and -5 becomes 0. With
        // fewer than 256 entries, the rest keep what the conversion gave them.
        const int count = std::clamp(nEntries, 0, 256);
        std::memcpy(GetImagePalette(lp), lpPalette, size_t(count) * sizeof(tagINVRGBQUAD));
    }
    return lp;
}

// The entry count argument is not used: 256 entries are read, so a non-null palette must hold that
// many.
bool MCImage::SetPalette(tagINVRGBQUAD* lpPalette, int)
{
    // A failed conversion leaves the image as it was rather than empty.
    return Replace(SetPalette(m_lpImage, lpPalette, 256)) != 0;
}

// Repaints in place the 32-bit pixels whose fourth byte is 255 and leaves that byte as it is, so a
// second call with another colour finds the same pixels again.
void MCImage::SetBackgroundColor(unsigned char* lpImage, MCOLOR color)
{
    if (!lpImage || Hdr(lpImage)->nBitCount != 32) return;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* row = GetImageBits(lpImage);
    const uint64_t line = LineWidth64(h);
    for (uint32_t y = 0; y < h->nHeight; ++y, row += line)
        for (uint32_t x = 0; x < h->nWidth; ++x)
        {
            unsigned char* p = row + 4 * uint64_t(x);
            if (p[3] == 255)
            {
                // The colour is unpacked from its low byte up: 0x00112233 stores 0x33 as red, 0x22
                // as green and 0x11 as blue.
                p[0] = uint8_t(color);
                p[1] = uint8_t(color >> 8);
                p[2] = uint8_t(color >> 16);
            }
        }
}

// ---- Kind queries ------------------------------------------------------------------------------

bool MCImage::IsColorImage(unsigned char* lpImage)
{
    if (!lpImage) return false;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (h->nBitCount == 32) return h->nFileMode != kMode32BitGray;
    if (h->nBitCount > 16) return true;
    // The two queries call each other without looping: this one hands over at 16 bits, and
    // IsPaletteColor calls back at 8 bits.
    if (h->nBitCount == 16) return IsPaletteColor(lpImage);
    // Only 8-bit buffers carry the 256-entry palette; a lower count has none to read.
    if (h->nBitCount != 8) return false;
    const tagINVRGBQUAD* pal = GetImagePalette(lpImage);
    // A single entry with unequal components makes the image colour, whether or not any pixel uses
    // that entry.
    for (int i = 0; i < 256; ++i)
        if (pal[i].rgbBlue != pal[i].rgbGreen || pal[i].rgbBlue != pal[i].rgbRed) return true;
    return false;
}

// Null is neither mono nor colour, so this is not the plain opposite of IsColorImage.
bool MCImage::IsMonoImage(unsigned char* lpImage)
{
    return lpImage && !IsColorImage(lpImage);
}

bool MCImage::IsPalettedImage(unsigned char* lpImage)
{
    return lpImage && Hdr(lpImage)->nBitCount <= 23 && IsColorImage(lpImage);
}

bool MCImage::IsPaletteColor(unsigned char* lpImage)
{
    if (!lpImage) return false;
    if (Hdr(lpImage)->nBitCount == 8) return IsColorImage(lpImage);
    // Clearing the bit of value 2 folds modes 1 and 3, the two palette modes, onto 1. The grey
    // mode 2 becomes 0, and modes 4 to 6 give 4, 5 and 4, so none of them match.
    return (Hdr(lpImage)->nFileMode & ~2u) == 1;
}
