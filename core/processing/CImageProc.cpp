// The processor's frame: construction, the processing rectangle, the image copy, the packed selection
// blocks and the geometric operations.
#include "CImageProc.h"
#include "CImageProcDetail.h"

#include <cstdlib>

using namespace imageproc;

CImageProc::CImageProc(MCImage* pImage) : CImageProc(pImage, nullptr) {}

CImageProc::CImageProc(MCImage* pImage, MCRegion* pRegion) : m_pImage(pImage)
{
    // A selection that covers everything is dropped, so the rest of the class needs to know only
    // two cases: no selection, or a partial one.
    m_pRegion = pRegion && !pRegion->IsAllSelected() ? pRegion : nullptr;
    // The corners are inclusive: a 512 x 512 image gives 0, 0, 511, 511.
    if (m_pImage && m_pImage->GetImage())
        m_rect = CRect(0, 0, int(m_pImage->GetWidth()) - 1, int(m_pImage->GetHeight()) - 1);
}

CImageProc::~CImageProc() = default;

MCImage* CImageProc::CreateImageCopy()
{
    if (!m_pImage || !m_pImage->GetImage()) return nullptr;
    MCImage* copy = new (std::nothrow) MCImage(m_pImage);
    // The copy can exist without a pixel buffer; such a copy is deleted here so that callers get
    // either a usable image, which they own, or null.
    if (copy && !copy->GetImage())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CImageProc::SetRect(CRect rect)
{
    // Every operation walks this rectangle and reads its pixels, so it never reaches past the image.
    const int w = m_pImage && m_pImage->GetImage() ? int(m_pImage->GetWidth()) : 0;
    // Without an image both sizes are 0, so right and bottom become -1 at most and the rectangle
    // ends up empty.
    const int h = m_pImage && m_pImage->GetImage() ? int(m_pImage->GetHeight()) : 0;
    CRect r(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, w - 1),
            std::min(rect.bottom, h - 1));
    // A rectangle wholly outside the image takes one fixed empty form, over which a loop from left
    // to right inclusive runs zero times.
    if (r.left > r.right || r.top > r.bottom) r = CRect(0, 0, -1, -1);
    m_rect = r;
}

// ---- Packed selection blocks ---------------------------------------------------------------------

bool CImageProc::RegionRect(CRect& rect) const
{
    // False tells the callers that there is nothing to copy. The selection is asked again whether
    // it covers everything, as it may have changed since construction.
    if (!m_pImage || !m_pImage->GetImage() || !m_pRegion || m_pRegion->IsAllSelected()) return false;
    // A selection made for an image of another size must not move pixels past this one's rows.
    const CRect r = m_pRegion->GetRegionRect();
    // A selection spanning columns 100 to 700 on an image 512 wide is cut to 100 to 511.
    rect = CRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, int(m_pImage->GetWidth()) - 1),
                 std::min(r.bottom, int(m_pImage->GetHeight()) - 1));
    return rect.left <= rect.right && rect.top <= rect.bottom;
}

// Copies the selection's bounding rectangle into a block whose rows follow each other without
// gaps. The block comes from malloc, so the caller must release it with free. Null means no
// partial selection, an unsupported format or no memory.
unsigned char* CImageProc::GetRegionBits()
{
    CRect r;
    if (!RegionRect(r)) return nullptr;
    const int bpp = BytesPerPixel(FormatOf(m_pImage));
    if (bpp == 0) return nullptr;
    // Columns 10 to 19 at two bytes a pixel make rows of 20 bytes in the block, while rows in the
    // image stay a full image width apart.
    const size_t rowBytes = size_t(r.right - r.left + 1) * size_t(bpp);
    auto* block = static_cast<unsigned char*>(std::malloc(rowBytes * size_t(r.bottom - r.top + 1)));
    if (!block) return nullptr;
    const unsigned char* bits = m_pImage->GetImageBits();
    const size_t line = size_t(m_pImage->GetWidth()) * size_t(bpp);
    for (int y = r.top; y <= r.bottom; ++y)
        std::memcpy(block + size_t(y - r.top) * rowBytes, bits + size_t(y) * line + size_t(r.left) * bpp,
                    rowBytes);
    return block;
}

// The same block serves both uses, since it holds the unselected pixels of the rectangle too; the
// selection's shape matters only when a block is put back.
unsigned char* CImageProc::GetRegionRectBits()
{
    return GetRegionBits();
}

// Writes a packed block back into pBits, which must be a full pixel buffer with the size and
// format of this object's image. The rectangle is worked out anew, so the selection must not have
// changed since the block was made, or the rows would no longer line up.
void CImageProc::PutRegion(unsigned char* pBits, unsigned char* pBlock, bool bSelectedOnly)
{
    CRect r;
    if (!pBits || !pBlock || !RegionRect(r)) return;
    const size_t bpp = size_t(BytesPerPixel(FormatOf(m_pImage)));
    if (bpp == 0) return;
    const size_t line = size_t(m_pImage->GetWidth()) * bpp;
    const size_t rowBytes = size_t(r.right - r.left + 1) * bpp;
    for (int y = r.top; y <= r.bottom; ++y)
    {
        const unsigned char* from = pBlock + size_t(y - r.top) * rowBytes;
        unsigned char* to = pBits + size_t(y) * line + size_t(r.left) * bpp;
        // The whole rectangle goes back row by row; otherwise each pixel is tested against the
        // selection, and those outside its shape keep what pBits holds.
        if (!bSelectedOnly)
        {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (int x = r.left; x <= r.right; ++x)
            if (m_pRegion->IsInsideRegion(x, y))
                std::memcpy(to + size_t(x - r.left) * bpp, from + size_t(x - r.left) * bpp, bpp);
    }
}

void CImageProc::SetRegionBits(unsigned char* pBits, unsigned char* pBlock)
{
    PutRegion(pBits, pBlock, true);
}

void CImageProc::SetRegionEightBitBits(unsigned char* pBits, unsigned char* pBlock)
{
    // For any other bit depth the call leaves pBits untouched and reports nothing.
    if (m_pImage && m_pImage->GetImage() && m_pImage->GetImageBitCount() == 8) PutRegion(pBits, pBlock, true);
}

void CImageProc::SetRegionRectBits(unsigned char* pBits, unsigned char* pBlock)
{
    PutRegion(pBits, pBlock, false);
}

void CImageProc::SetRegionRectEightBitBits(unsigned char* pBits, unsigned char* pBlock)
{
    if (m_pImage && m_pImage->GetImage() && m_pImage->GetImageBitCount() == 8)
        PutRegion(pBits, pBlock, false);
}

// ---- Geometry ------------------------------------------------------------------------------------

template <typename Op> MCImage* CImageProc::Geometric(Op op)
{
    // Each geometric operation runs on a copy, so this object's image and its rectangle stay as
    // they were. The caller owns the result, and null stands for a failed copy as well as a failed
    // operation.
    MCImage* copy = CreateImageCopy();
    if (!copy) return nullptr;
    // The image's members keep the old buffer when they fail; a caller must not take that for a result.
    if (!op(*copy) || !copy->GetImage())
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

MCImage* CImageProc::Crop(int x, int y, int nWidth, int nHeight)
{
    // The casts turn a negative argument into a very large one: -1 arrives as 4294967295.
    return Geometric([&](MCImage& i)
                     { return i.Crop(unsigned(x), unsigned(y), unsigned(nWidth), unsigned(nHeight)); });
}

MCImage* CImageProc::Crop(_RECT rect)
{
    // The corners are inclusive, hence the + 1: left 10 and right 19 make a width of 10.
    return Crop(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
}

MCImage* CImageProc::Crop(CRect& rect)
{
    // The corners are handed on as a plain _RECT, so the image works out the size itself, unlike
    // in the overload above.
    const _RECT r = rect;
    return Geometric([&](MCImage& i) { return i.Crop(r); });
}

MCImage* CImageProc::Resize(int nWidth, int nHeight, int nMethod)
{
    return Geometric([&](MCImage& i) { return i.Resize(unsigned(nWidth), unsigned(nHeight), nMethod); });
}

MCImage* CImageProc::CanvasSize(int nWidth, int nHeight, int nAnchor)
{
    return Geometric([&](MCImage& i) { return i.CanvasSize(unsigned(nWidth), unsigned(nHeight), nAnchor); });
}

MCImage* CImageProc::Transform(CPoint* pCorners, MCOLOR colour)
{
    // The array must hold four points in the order top left, top right, bottom right, bottom left.
    if (!pCorners) return nullptr;
    return Transform(pCorners[0], pCorners[1], pCorners[2], pCorners[3], colour);
}

MCImage* CImageProc::Transform(CPoint topLeft, CPoint topRight, CPoint bottomRight, CPoint bottomLeft,
                               MCOLOR colour)
{
    return Geometric([&](MCImage& i)
                     { return i.Transform(topLeft, topRight, bottomRight, bottomLeft, colour); });
}

MCImage* CImageProc::FlipHorizontally()
{
    return Geometric([](MCImage& i) { return i.FlipHorizontally(); });
}

MCImage* CImageProc::FlipVertically()
{
    return Geometric([](MCImage& i) { return i.FlipVertically(); });
}

MCImage* CImageProc::Rotate90Degrees(int nDirection)
{
    return Geometric([&](MCImage& i) { return i.Rotate90Degrees(nDirection); });
}

MCImage* CImageProc::Rotate180Degrees()
{
    return Geometric([](MCImage& i) { return i.Rotate180Degrees(); });
}

MCImage* CImageProc::Rotate(double dAngle, int nDirection, int nMethod, MCOLOR colour)
{
    return Geometric([&](MCImage& i) { return i.Rotate(dAngle, nDirection, nMethod, colour); });
}

// ---- Thread entry --------------------------------------------------------------------------------

unsigned int ThreadProc(void* pStart)
{
    auto* start = static_cast<tagTHREADSTART*>(pStart);
    // The record is read on the thread that runs this, so it must stay alive until the routine has
    // been called. It is not freed here, and the exit code is 0 whatever the routine does.
    if (start && start->pRoutine) start->pRoutine(start->pArgument);
    return 0;
}
