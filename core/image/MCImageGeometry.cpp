// Geometry that keeps pixel values: crop, canvas size, merges, flips and quarter and half turns.
#include "MCImage.h"
#include "MCImageDetail.h"

using namespace mcimage;

// ---- Result buffers ------------------------------------------------------------------------------

unsigned char* mcimage::NewLike(unsigned char* lpSource, uint32_t nWidth, uint32_t nHeight)
{
    // Returns a buffer of the source's pixel kind at the new size, or null for an unsupported kind
    // or a failed allocation. The source's pixels are not taken over: the caller writes them, then
    // calls FinishLike, and owns the buffer.
    const _MIMAGEHEADER* s = Hdr(lpSource);
    unsigned char* lp = nullptr;
    switch (KindOf(s))
    {
    case PixelKind::Index8:
        lp = MCImage::Create8BitEmptyImage(nWidth, nHeight);
        // Pixels are indices, so without the source's palette the copied bytes would show other
        // colours.
        if (lp)
            std::memcpy(MCImage::GetImagePalette(lp), MCImage::GetImagePalette(lpSource), kGrayPaletteBytes);
        break;
    case PixelKind::Value16:
        if (s->nPaletteSize == 0)
            lp = MCImage::Create16BitEmptyImage(nWidth, nHeight, 0);
        else
        {
            // The palette travels with the image: header and palette are copied, then the size is set.
            const uint64_t info = InfoSize64(s);
            // The leading uint64_t makes the whole product 64-bit: 70000 x 70000 pixels give
            // 9,800,000,000 bytes instead of a wrapped 32-bit value.
            const uint64_t data = uint64_t(2) * nWidth * nHeight;
            lp = AllocImage(info + data, true);
            if (lp)
            {
                // This copy brings the old width, height and data size along, so the three
                // assignments below have to follow it.
                std::memcpy(lp, lpSource, size_t(info));
                Hdr(lp)->nWidth = nWidth;
                Hdr(lp)->nHeight = nHeight;
                Hdr(lp)->nDataSize = uint32_t(data);
            }
        }
        break;
    case PixelKind::Rgb24:
        lp = MCImage::Create24BitEmptyImage(nWidth, nHeight);
        break;
    case PixelKind::Rgba32:
        lp = MCImage::Create32BitEmptyImage(nWidth, nHeight);
        break;
    case PixelKind::Value32:
        lp = MCImage::Create32BitMonoEmptyImage(nWidth, nHeight);
        break;
    default:
        return nullptr;
    }
    if (!lp) return nullptr;
    _MIMAGEHEADER* h = Hdr(lp);
    h->nFileMode = s->nFileMode;
    h->nPaletteSize = s->nPaletteSize;
    h->nWindowCenter = s->nWindowCenter;
    h->nWindowWidth = s->nWindowWidth;
    // Sign and bMono1 are carried over for the two grey kinds; indices and colour channels are
    // plain unsigned bytes, so their flags are cleared.
    const bool grey = KindOf(s) == PixelKind::Value16 || KindOf(s) == PixelKind::Value32;
    h->bSigned = grey ? s->bSigned : 0;
    h->bMono1 = grey ? s->bMono1 : 0;
    return lp;
}

// Runs after the pixels are written. The extremes are worked out from the result, since a crop can
// cut away the brightest or darkest pixel, while the window stays that of the source.
void mcimage::FinishLike(unsigned char* lpResult, unsigned char* lpSource)
{
    Hdr(lpResult)->nWindowCenter = Hdr(lpSource)->nWindowCenter;
    Hdr(lpResult)->nWindowWidth = Hdr(lpSource)->nWindowWidth;
    MCImage::CalculateMinMaxValues(lpResult);
}

namespace
{
uint32_t PixelBytes(const _MIMAGEHEADER* h)
{
    return h->nBitCount / 8u;
}

bool Supported(const _MIMAGEHEADER* h)
{
    return KindOf(h) != PixelKind::None;
}

// Copies a block of whole pixels between two buffers of the same kind.
void CopyBlock(unsigned char* lpFrom, uint64_t fromX, uint64_t fromY, unsigned char* lpTo, uint64_t toX,
               uint64_t toY, uint64_t nColumns, uint64_t nRows)
{
    // Nothing is clipped here: callers have to pass a block that lies inside both buffers. The
    // pixel size is taken from the target and used for both sides.
    const uint32_t bytes = PixelBytes(Hdr(lpTo));
    const uint64_t fromLine = LineWidth64(Hdr(lpFrom)), toLine = LineWidth64(Hdr(lpTo));
    const unsigned char* src = MCImage::GetImageBits(lpFrom) + fromY * fromLine + fromX * bytes;
    unsigned char* dst = MCImage::GetImageBits(lpTo) + toY * toLine + toX * bytes;
    // The two line widths can differ, so each pointer advances by its own and the copy goes row by
    // row.
    for (uint64_t r = 0; r < nRows; ++r, src += fromLine, dst += toLine)
        std::memcpy(dst, src, size_t(nColumns * bytes));
}

// Moves every source pixel (x, y) to place(x, y) in a result of the given size.
template <class F> unsigned char* Remap(unsigned char* lpImage, uint32_t nWidth, uint32_t nHeight, F place)
{
    // place returns the target column first and the row second. Targets are not checked, so they
    // have to lie inside the result and differ for each source pixel.
    if (!lpImage || !Supported(Hdr(lpImage))) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    unsigned char* lp = NewLike(lpImage, nWidth, nHeight);
    if (!lp) return nullptr;
    const uint32_t bytes = PixelBytes(h);
    const uint64_t line = LineWidth64(h), outLine = LineWidth64(Hdr(lp));
    const unsigned char* src = MCImage::GetImageBits(lpImage);
    unsigned char* dst = MCImage::GetImageBits(lp);
    for (uint32_t y = 0; y < h->nHeight; ++y)
        for (uint32_t x = 0; x < h->nWidth; ++x)
        {
            const auto [tx, ty] = place(uint64_t(x), uint64_t(y));
            std::memcpy(dst + ty * outLine + tx * bytes, src + y * line + uint64_t(x) * bytes, bytes);
        }
    FinishLike(lp, lpImage);
    return lp;
}

// At most one of the two is non-zero: a growing side shifts the picture inside the canvas, a
// shrinking side skips old columns or rows.
struct Offsets
{
    int64_t destination = 0;
    int64_t source = 0;
};

// Where the old picture starts in the new canvas and which old column (row) comes first, for a
// placement of 0 (left/top), 1 (centre) or 2 (right/bottom); odd remainders go right (down).
Offsets Place(int placement, int64_t oldSize, int64_t newSize)
{
    const int64_t d = newSize - oldSize;
    Offsets o;
    if (placement == 1)
    {
        // Division drops the fraction. From 10 to 13, d is 3 and the picture starts at column 1,
        // with 2 new columns on the right. From 10 to 7, d is -3 and old column 1 comes first, so
        // 1 column is lost on the left and 2 on the right.
        if (d >= -1)
            o.destination = d / 2;
        else
            o.source = -d / 2;
    }
    else if (placement == 2)
    {
        if (d > 0)
            o.destination = d;
        else if (d < 0)
            o.source = -d;
    }
    return o;
}
} // namespace

// ---- Crop ----------------------------------------------------------------------------------------

unsigned char* MCImage::Crop(unsigned char* lpImage, unsigned int x, unsigned int y, unsigned int nWidth,
                             unsigned int nHeight)
{
    if (!lpImage) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const uint32_t W = h->nWidth, H = h->nHeight;
    // The origin must lie inside the image and the rectangle must hold a pixel; the far edges are cut.
    if (x >= W || y >= H || nWidth == 0 || nHeight == 0 || !Supported(h)) return nullptr;
    // W - x is at least 1 after the check above, and comparing with it avoids the overflow that x
    // + nWidth could have. With W 100, x 90 and nWidth 50, 10 columns remain.
    const uint32_t w = uint32_t(std::min<uint64_t>(nWidth, W - x));
    const uint32_t hh = uint32_t(std::min<uint64_t>(nHeight, H - y));
    unsigned char* lp = NewLike(lpImage, w, hh);
    if (!lp) return nullptr;
    CopyBlock(lpImage, x, y, lp, 0, 0, w, hh);
    FinishLike(lp, lpImage);
    return lp;
}

unsigned char* MCImage::Crop(unsigned char* lpImage, _RECT rect)
{
    // Right and bottom are inclusive; a negative origin or an inverted rectangle is refused.
    const int64_t w = int64_t(rect.right) - rect.left + 1, h = int64_t(rect.bottom) - rect.top + 1;
    // Left 10 and right 19 give a width of 10, and left equal to right gives one column.
    if (rect.left < 0 || rect.top < 0 || w <= 0 || h <= 0) return nullptr;
    // The limit keeps the narrowing from wrapping a large extent; the overload called here trims
    // it to the image and checks the image pointer.
    return Crop(lpImage, unsigned(rect.left), unsigned(rect.top), unsigned(std::min<int64_t>(w, UINT32_MAX)),
                unsigned(std::min<int64_t>(h, UINT32_MAX)));
}

// The static overload builds a separate buffer and leaves m_lpImage untouched. Replace is handed
// the result, null included, and its return value decides the outcome.
bool MCImage::Crop(unsigned int x, unsigned int y, unsigned int nWidth, unsigned int nHeight)
{
    return Replace(Crop(m_lpImage, x, y, nWidth, nHeight)) != 0;
}

bool MCImage::Crop(_RECT rect)
{
    return Replace(Crop(m_lpImage, rect)) != 0;
}

// ---- Canvas size ---------------------------------------------------------------------------------

unsigned char* MCImage::CanvasSize(unsigned char* lpImage, unsigned int nWidth, unsigned int nHeight,
                                   int nAnchor)
{
    if (!lpImage) return nullptr;
    // The cast turns negative anchors into large numbers, so one comparison covers both ends. A
    // bad anchor yields an unchanged copy, not null, even when the requested size is 0.
    if (unsigned(nAnchor) > 8) return CopyImage(lpImage);
    const _MIMAGEHEADER* h = Hdr(lpImage);
    if (!Supported(h) || nWidth == 0 || nHeight == 0) return nullptr;
    unsigned char* lp = NewLike(lpImage, nWidth, nHeight);
    if (!lp) return nullptr;
    // Grey canvases start at the header minimum, so the new border shows as the darkest value.
    unsigned char* bits = GetImageBits(lp);
    // Counts the pixels of the new canvas. The fills below treat them as one unbroken run, so they
    // depend on rows stored without gaps.
    const uint64_t n = PixelCount(Hdr(lp));
    // A negative minimum is stored as its bit pattern, -1000 as 64536 in a 16-bit image. A minimum
    // of 0 is not written, which relies on the new buffer being zeroed.
    if (KindOf(h) == PixelKind::Value16 && h->nMinValue != 0)
        for (uint64_t k = 0; k < n; ++k)
            StoreU16(bits + 2 * k, uint16_t(h->nMinValue));
    else if (KindOf(h) == PixelKind::Value32 && h->nMinValue != 0)
        for (uint64_t k = 0; k < n; ++k)
            StoreU32(bits + 4 * k, uint32_t(h->nMinValue));
    // Anchors count row by row through a 3 x 3 grid: 0 is top left and 4 the centre, while 5 gives
    // 5 % 3 = 2 and 5 / 3 = 1, the right edge at middle height.
    const Offsets ox = Place(nAnchor % 3, h->nWidth, nWidth);
    const Offsets oy = Place(nAnchor / 3, h->nHeight, nHeight);
    // The smaller of the two sizes fits from either offset: from 10 to 7 centred, old columns 1 to
    // 7 land on 0 to 6.
    const uint64_t columns = std::min<uint64_t>(h->nWidth, nWidth),
                   rows = std::min<uint64_t>(h->nHeight, nHeight);
    CopyBlock(lpImage, uint64_t(ox.source), uint64_t(oy.source), lp, uint64_t(ox.destination),
              uint64_t(oy.destination), columns, rows);
    FinishLike(lp, lpImage);
    return lp;
}

bool MCImage::CanvasSize(unsigned int nWidth, unsigned int nHeight, int nAnchor)
{
    return Replace(CanvasSize(m_lpImage, nWidth, nHeight, nAnchor)) != 0;
}

// ---- Merges --------------------------------------------------------------------------------------

unsigned char* MCImage::Merge(unsigned char* lpBase, unsigned char* lpPasted, unsigned int x, unsigned int y)
{
    if (!lpBase || !lpPasted) return nullptr;
    const _MIMAGEHEADER* b = Hdr(lpBase);
    const _MIMAGEHEADER* p = Hdr(lpPasted);
    // Bytes of one kind pasted into another would be read as the wrong values (or past the rows).
    if (Supported(b) && KindOf(p) != KindOf(b)) return nullptr;
    unsigned char* lp = CopyImage(lpBase);
    // An unsupported base passes the kind check above and comes back as a plain copy with nothing
    // pasted.
    if (!lp || !Supported(b)) return lp;
    // The pasted image is clipped at the base's right and bottom edges.
    if (x < b->nWidth && y < b->nHeight)
    {
        // A 50-wide picture at x 80 of a 100-wide base loses its last 30 columns. An origin
        // outside the base skips this block, and the copy is still returned.
        const uint64_t columns = std::min<uint64_t>(p->nWidth, b->nWidth - x);
        const uint64_t rows = std::min<uint64_t>(p->nHeight, b->nHeight - y);
        CopyBlock(lpPasted, 0, 0, lp, x, y, columns, rows);
    }
    // Pasted pixels can cover the old extremes or go beyond them.
    CalculateMinMaxValues(lp);
    return lp;
}

// A null lpPasted gives false before Replace is reached, so the current image stays.
bool MCImage::Merge(MCImage* lpPasted, unsigned int x, unsigned int y)
{
    return lpPasted && Replace(Merge(m_lpImage, lpPasted->m_lpImage, x, y)) != 0;
}

unsigned char* MCImage::MergeAnnotated(unsigned char* lpImage, unsigned char* lpLayer)
{
    if (!lpImage || !lpLayer) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const _MIMAGEHEADER* l = Hdr(lpLayer);
    // The layer is read as 24-bit colour of the image's size; anything else would be read out of bounds.
    if (l->nBitCount != 24 || l->nWidth != h->nWidth || l->nHeight != h->nHeight) return nullptr;
    unsigned char* lp = CopyImage(lpImage);
    if (!lp) return nullptr;
    GreateGrayArray();
    const PixelKind kind = KindOf(h);
    // The value that a layer grey of 255 turns into; lower greys scale in proportion. With a
    // maximum of 4095, grey 128 gives 128 * 4095 / 255 = 2055, computed in 64 bits so that large
    // 32-bit extremes do not overflow.
    const int64_t bright = h->bMono1 ? h->nMinValue : h->nMaxValue;
    const unsigned char* layer = GetImageBits(lpLayer);
    unsigned char* bits = GetImageBits(lp);
    const uint64_t n = PixelCount(h);
    for (uint64_t k = 0; k < n; ++k)
    {
        const unsigned char* c = layer + 3 * k;
        const int64_t g = TableGrey(c[0], c[1], c[2]);
        switch (kind)
        {
        case PixelKind::Index8:
            // Grey 0 in the layer counts as transparent and leaves the image pixel as it was.
            if (g) bits[k] = uint8_t(g);
            break;
        case PixelKind::Rgb24:
        case PixelKind::Rgba32:
            // The channels are tested instead of the grey, so a dark tint whose grey comes out as
            // 0 is still drawn. Three bytes are copied, which leaves the fourth byte of a 32-bit
            // pixel alone.
            if (c[0] || c[1] || c[2]) std::memcpy(bits + k * PixelBytes(h), c, 3);
            break;
        case PixelKind::Value16:
            if (g) StoreU16(bits + 2 * k, uint16_t(g * bright / 255));
            break;
        case PixelKind::Value32:
            if (g) StoreU32(bits + 4 * k, uint32_t(g * bright / 255));
            break;
        default:
            // An unsupported kind leaves at the first pixel with the unchanged copy.
            return lp;
        }
    }
    return lp;
}

bool MCImage::MergeAnnotated(MCImage* lpLayer)
{
    return lpLayer && Replace(MergeAnnotated(m_lpImage, lpLayer->m_lpImage)) != 0;
}

// ---- Flips and turns -----------------------------------------------------------------------------

unsigned char* MCImage::FlipHorizontally(unsigned char* lpImage)
{
    if (!lpImage || !Supported(Hdr(lpImage))) return nullptr;
    unsigned char* lp = CopyImage(lpImage);
    if (!lp) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lp);
    const uint32_t bytes = PixelBytes(h);
    const uint64_t line = LineWidth64(h);
    unsigned char* row = GetImageBits(lp);
    unsigned char t[4];
    for (uint32_t y = 0; y < h->nHeight; ++y, row += line)
        for (uint64_t a = 0, b = h->nWidth; a + 1 < b; ++a, --b)
        {
            // b is one past the right-hand pixel. With width 5 the pairs are 0 and 4, then 1 and
            // 3, and the middle pixel stays. The loop test a + 1 < b also ends at once for width
            // 0, where b - 1 would wrap.
            unsigned char* pa = row + a * bytes;
            unsigned char* pb = row + (b - 1) * bytes;
            std::memcpy(t, pa, bytes);
            std::memcpy(pa, pb, bytes);
            std::memcpy(pb, t, bytes);
        }
    // Pixels have merely traded places, so the extremes do not change and FinishLike is not
    // needed.
    return lp;
}

bool MCImage::FlipHorizontally()
{
    return Replace(FlipHorizontally(m_lpImage)) != 0;
}

unsigned char* MCImage::FlipVertically(unsigned char* lpImage)
{
    // Whole lines are moved without looking at single pixels, so no kind check is made.
    unsigned char* lp = CopyImage(lpImage);
    if (!lp) return nullptr;
    const _MIMAGEHEADER* h = Hdr(lp);
    const uint64_t line = LineWidth64(h);
    const unsigned char* src = GetImageBits(lpImage);
    unsigned char* dst = GetImageBits(lp);
    // Lines are read from the source and written to the copy, so none is overwritten before it is
    // read. With 4 rows, row 0 takes row 3.
    for (uint64_t r = 0; r < h->nHeight; ++r)
        std::memcpy(dst + r * line, src + (h->nHeight - 1 - r) * line, size_t(line));
    return lp;
}

bool MCImage::FlipVertically()
{
    return Replace(FlipVertically(m_lpImage)) != 0;
}

unsigned char* MCImage::Rotate90Degrees(unsigned char* lpImage, int nDirection)
{
    // Tested here because the header is read for the size before Remap makes its own check.
    if (!lpImage) return nullptr;
    const uint64_t W = Hdr(lpImage)->nWidth, H = Hdr(lpImage)->nHeight;
    if (nDirection == 1)
        return Remap(lpImage, uint32_t(H), uint32_t(W),
                     [H](uint64_t x, uint64_t y) {
                         // Clockwise: in a 3 x 2 image, pixel (0, 0) goes to (1, 0), the top right
                         // of the 2 x 3 result, and (2, 1) goes to (0, 2).
                         return std::pair{H - 1 - y, x};
                     });
    return Remap(lpImage, uint32_t(H), uint32_t(W),
                 [W](uint64_t x, uint64_t y) {
                     // Directions other than 1 turn counter-clockwise: in the same image (0, 0)
                     // goes to (0, 2), the bottom left, and (2, 1) to (1, 0).
                     return std::pair{y, W - 1 - x};
                 });
}

bool MCImage::Rotate90Degrees(int nDirection)
{
    return Replace(Rotate90Degrees(m_lpImage, nDirection)) != 0;
}

unsigned char* MCImage::Rotate180Degrees(unsigned char* lpImage)
{
    if (!lpImage) return nullptr;
    const uint64_t W = Hdr(lpImage)->nWidth, H = Hdr(lpImage)->nHeight;
    return Remap(lpImage, uint32_t(W), uint32_t(H),
                 [W, H](uint64_t x, uint64_t y) {
                     // In a 3 x 2 image (0, 0) goes to (2, 1), and a second half turn brings it
                     // back.
                     return std::pair{W - 1 - x, H - 1 - y};
                 });
}

bool MCImage::Rotate180Degrees()
{
    return Replace(Rotate180Degrees(m_lpImage)) != 0;
}
