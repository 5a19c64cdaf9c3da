// The four-point transform: a two-pass scanline warp that puts the image's corners on four points.
#include "MCImage.h"
#include "MCImageDetail.h"

using namespace mcimage;

namespace
{
// Fills a canvas with the background of its kind; a zero background leaves it zero.
void FillBackground(unsigned char* lpImage, MCOLOR background)
{
    const _MIMAGEHEADER* h = Hdr(lpImage);
    const PixelKind kind = KindOf(h);
    const uint32_t bytes = h->nBitCount / 8u;
    unsigned char px[4] = {};
    switch (kind)
    {
    case PixelKind::Value16:
        if (uint16_t(background) == 0) return;
        StoreU16(px, uint16_t(background));
        break;
    case PixelKind::Value32:
        if (background == 0) return;
        StoreU32(px, background);
        break;
    default:
        if ((background & 0xFFFFFF) == 0) return;
        StoreU32(px, background);
        break;
    }
    unsigned char* p = MCImage::GetImageBits(lpImage);
    for (uint64_t k = 0, n = PixelCount(h); k < n; ++k, p += bytes)
        std::memcpy(p, px, bytes);
}

inline int64_t RoundHalfUp(double d)
{
    return int64_t(d + 0.5);
}

// Where line n of a pass starts and how far from its far end it stops: start + startStep * n / lines and
// (length - 1 - end) + endStep * n / lines, each rounded half up.
struct LineEdges
{
    int64_t start, startStep, end, endStep;
};

// One pass of the warp: each of `lines` lines of `length` pixels (lineStride bytes from one line to the
// next, pixelStride from one pixel to the next) squeezed between its edges. Every target pixel is kept
// inside the line, whatever order the points come in.
void SqueezeLines(const unsigned char* src, unsigned char* dst, int64_t lines, int64_t length,
                  uint64_t lineStride, uint64_t pixelStride, LineEdges edges, uint32_t bytes)
{
    for (int64_t n = 0; n < lines; ++n)
    {
        const int64_t start = RoundHalfUp(double(edges.start) + double(edges.startStep * n) / double(lines));
        const int64_t gap =
            RoundHalfUp(double(length - 1 - edges.end) + double(edges.endStep * n) / double(lines));
        const int64_t span = length - start - gap;
        for (int64_t j = 0; j < length; ++j)
        {
            const int64_t to =
                std::clamp<int64_t>(start + int64_t(double(j * span) / double(length) + 0.5), 0, length - 1);
            std::memcpy(dst + uint64_t(n) * lineStride + uint64_t(to) * pixelStride,
                        src + uint64_t(n) * lineStride + uint64_t(j) * pixelStride, bytes);
        }
    }
}
} // namespace

unsigned char* MCImage::Transform(unsigned char* lpImage, CPoint p1, CPoint p2, CPoint p3, CPoint p4,
                                  MCOLOR background)
{
    if (!lpImage) return nullptr;
    const PixelKind kind = KindOf(Hdr(lpImage));
    if (kind == PixelKind::None) return nullptr;
    const int64_t minX = std::min(p1.x, p4.x), maxX = std::max(p2.x, p3.x);
    const int64_t minY = std::min(p1.y, p2.y), maxY = std::max(p3.y, p4.y);
    const int64_t W = maxX - minX + 1, H = maxY - minY + 1;
    if (W < 2 || H < 2 || W > INT32_MAX || H > INT32_MAX) return nullptr;
    const int64_t x1 = p1.x - minX, y1 = p1.y - minY, x2 = p2.x - minX, y2 = p2.y - minY;
    const int64_t x3 = p3.x - minX, y3 = p3.y - minY, x4 = p4.x - minX, y4 = p4.y - minY;

    if (kind == PixelKind::Index8)
    {
        unsigned char* colour = Convert8To24Bit(lpImage);
        if (!colour) return nullptr;
        unsigned char* warped = Transform(colour, CPoint(int(x1), int(y1)), CPoint(int(x2), int(y2)),
                                          CPoint(int(x3), int(y3)), CPoint(int(x4), int(y4)), background);
        std::free(colour);
        if (!warped) return nullptr;
        unsigned char* lp = IsColorImage(lpImage) ? ColorToPalette(warped) : ConvertToGrayscale(warped);
        std::free(warped);
        return lp;
    }

    unsigned char* scaled = BilinearInterpolation(lpImage, uint32_t(W), uint32_t(H));
    if (!scaled) return nullptr;
    unsigned char* first = NewLike(lpImage, uint32_t(W), uint32_t(H));
    unsigned char* second = first ? NewLike(lpImage, uint32_t(W), uint32_t(H)) : nullptr;
    if (!second)
    {
        std::free(scaled);
        std::free(first);
        return nullptr;
    }
    FillBackground(first, background);
    FillBackground(second, background);
    const uint32_t bytes = Hdr(lpImage)->nBitCount / 8u;
    const uint64_t line = uint64_t(W) * bytes;

    // Vertical pass: each column is squeezed between the top and bottom edges; then the horizontal pass:
    // each row is squeezed between the left and right edges.
    SqueezeLines(GetImageBits(scaled), GetImageBits(first), W, H, bytes, line, {y1, y2 - y1, y4, y4 - y3},
                 bytes);
    SqueezeLines(GetImageBits(first), GetImageBits(second), H, W, line, bytes, {x1, x4 - x1, x2, x2 - x3},
                 bytes);
    std::free(scaled);
    std::free(first);
    CalculateMinMaxValues(second);
    return second;
}

bool MCImage::Transform(CPoint p1, CPoint p2, CPoint p3, CPoint p4, MCOLOR background)
{
    return Replace(Transform(m_lpImage, p1, p2, p3, p4, background)) != 0;
}

bool MCImage::Transform(CPoint* lpPoints, MCOLOR background)
{
    return lpPoints && Transform(lpPoints[0], lpPoints[1], lpPoints[2], lpPoints[3], background);
}
