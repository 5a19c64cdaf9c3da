// Header data that follows image edits: orientation cosines and letters, graphic overlays and ultrasound
// regions are turned, flipped, resized and cropped with the frames.
#include "CDicomHeader.h"
#include "PatientDirection.h"

#include "CDicomTag.h"
#include "CRect.h"
#include "MCImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
enum class Turn
{
    Left,
    Right,
    Semicircle,
    FlipHorizontal,
    FlipVertical
};


size_t FirstSeparator(const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] == '\\' || p[i] == '/') return i;
    return n;
}

void Opposites(unsigned char* p, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        p[i] = (unsigned char)OppositeDirectionLetter((char)p[i]);
}

// Patient Orientation letters change in place, byte by byte.
void TurnPatientOrientation(CDicomTag* e, Turn turn)
{
    unsigned char* p = e->GetData();
    const size_t n = p ? e->GetDataSize() : 0;
    if (n == 0) return;
    switch (turn)
    {
    case Turn::Left:
        Opposites(p, 0, FirstSeparator(p, n));
        std::reverse(p, p + n);
        break;
    case Turn::Right:
        std::reverse(p, p + n);
        Opposites(p, 0, FirstSeparator(p, n));
        break;
    case Turn::Semicircle:
        Opposites(p, 0, n);
        break;
    case Turn::FlipHorizontal:
        Opposites(p, 0, FirstSeparator(p, n));
        break;
    case Turn::FlipVertical:
        if (const size_t s = FirstSeparator(p, n); s < n) Opposites(p, s + 1, n);
        break;
    }
}

// Overlay rows and columns are unsigned, 16 or 32 bits by their stored length; 0 when unusable.
uint32_t OverlaySize(const CDicomTag* e)
{
    if (!e || !e->GetData()) return 0;
    if (e->GetDataSize() == 2)
    {
        uint16_t v;
        memcpy(&v, e->GetData(), 2);
        return v;
    }
    if (e->GetDataSize() == 4)
    {
        uint32_t v;
        memcpy(&v, e->GetData(), 4);
        return v;
    }
    return 0;
}

void StoreOverlaySize(CDicomHeader& h, unsigned short group, unsigned short element, uint32_t value)
{
    CDicomTag* old = h.GetTag(group, element);
    CDicomTag e(group, element);
    e.SetVR(old ? old->GetVR() : CStringA("US"));
    if (old && old->GetDataSize() == 4)
        e.SetData(reinterpret_cast<const unsigned char*>(&value), 4);
    else
    {
        const uint16_t v16 = (uint16_t)value;
        e.SetData(reinterpret_cast<const unsigned char*>(&v16), 2);
    }
    h.AddTag(&e);
}
} // namespace

// ---------------------------------------------------------------- orientation

static void TurnOrientation(CDicomHeader& h, unsigned long frame, CDicomTag*& orientation,
                            CDicomTag*& patientOrientation, Turn turn)
{
    orientation = patientOrientation = nullptr;
    double r[3], c[3];
    if (h.GetImageOrientation(frame, r[0], r[1], r[2], c[0], c[1], c[2]))
    {
        double nr[3], nc[3];
        for (int i = 0; i < 3; ++i)
        {
            switch (turn)
            {
            case Turn::Left:
                nr[i] = c[i], nc[i] = -r[i];
                break;
            case Turn::Right:
                nr[i] = -c[i], nc[i] = r[i];
                break;
            case Turn::Semicircle:
                nr[i] = -r[i], nc[i] = -c[i];
                break;
            case Turn::FlipHorizontal:
                nr[i] = -r[i], nc[i] = c[i];
                break;
            case Turn::FlipVertical:
                nr[i] = r[i], nc[i] = -c[i];
                break;
            }
        }
        CStringA text;
        text.Format("%f\\%f\\%f\\%f\\%f\\%f", nr[0], nr[1], nr[2], nc[0], nc[1], nc[2]);
        if (text.GetLength() % 2) text += " ";
        // Orientation held only in functional groups is left as it is.
        if (h.GetTag(0x0020, 0x0037))
        {
            CDicomTag e((unsigned short)0x0020, (unsigned short)0x0037, (const char*)text);
            h.AddTag(&e);
            orientation = h.GetTag(0x0020, 0x0037);
        }
    }
    if (CDicomTag* patient = h.GetTag(0x0020, 0x0020))
    {
        TurnPatientOrientation(patient, turn);
        patientOrientation = patient;
    }
}

void CDicomHeader::RotateOrientationLeft(unsigned long frame, CDicomTag*& o, CDicomTag*& p)
{
    TurnOrientation(*this, frame, o, p, Turn::Left);
}
void CDicomHeader::RotateOrientationRight(unsigned long frame, CDicomTag*& o, CDicomTag*& p)
{
    TurnOrientation(*this, frame, o, p, Turn::Right);
}
void CDicomHeader::RotateOrientationSemicircle(unsigned long frame, CDicomTag*& o, CDicomTag*& p)
{
    TurnOrientation(*this, frame, o, p, Turn::Semicircle);
}
void CDicomHeader::FlipOrientationHorizontal(unsigned long frame, CDicomTag*& o, CDicomTag*& p)
{
    TurnOrientation(*this, frame, o, p, Turn::FlipHorizontal);
}
void CDicomHeader::FlipOrientationVertical(unsigned long frame, CDicomTag*& o, CDicomTag*& p)
{
    TurnOrientation(*this, frame, o, p, Turn::FlipVertical);
}

// ---------------------------------------------------------------- overlays

namespace
{
enum class Rewrite
{
    InPlace,    // same size: the existing value is rewritten
    NewElement, // new size: a new value of ceil(w x h / 8) bytes
};

// An overlay plane larger than this is not unpacked (its bytes alone would be gigabytes).
constexpr uint64_t kMaxOverlayPixels = uint64_t(1) << 31;

void TransformOverlays(CDicomHeader& h, const std::function<bool(MCImage&)>& operation, Rewrite rewrite,
                       bool exchangeSizes, bool storeNewSizes)
{
    for (unsigned int group = 0x6000; group <= 0x6096; group += 2)
    {
        const unsigned short g = (unsigned short)group;
        CDicomTag* type = h.GetTag(g, (unsigned short)0x0040);
        if (!type) break;
        CStringA text = type->DataToCString("ISO_IR 100");
        text.MakeUpper();
        if (text != "G" && text != "G " && text != " G") continue;
        CDicomTag* rowsTag = h.GetTag(g, (unsigned short)0x0010);
        CDicomTag* colsTag = h.GetTag(g, (unsigned short)0x0011);
        CDicomTag* data = h.GetTag(g, (unsigned short)0x3000);
        const uint32_t rows = OverlaySize(rowsTag), cols = OverlaySize(colsTag);
        if (!rows || !cols || !data) continue;
        const uint64_t pixels = (uint64_t)rows * cols;
        if (pixels > kMaxOverlayPixels) continue;
        // Unpack one bit a pixel from bit 0 upwards; data shorter than the plane leaves the rest clear.
        std::vector<unsigned char> plane((size_t)pixels, 0);
        const unsigned char* bits = data->GetData();
        const uint64_t bytes = bits ? data->GetDataSize() : 0;
        for (uint64_t n = 0; n < pixels && n / 8 < bytes; ++n)
            if (bits[n / 8] & (1u << (n % 8))) plane[(size_t)n] = 0xFF;
        MCImage image(plane.data(), cols, rows, 8, false, 0, 255, 0, 0);
        if (!image.GetImage() || !operation(image)) continue;
        const uint64_t w = image.GetWidth(), hgt = image.GetHeight(), count = w * hgt;
        const unsigned char* src = image.GetImageBits();
        if (rewrite == Rewrite::InPlace)
        {
            unsigned char* value = data->GetData();
            const uint64_t length = value ? data->GetDataSize() : 0;
            if (value) memset(value, 0, (size_t)length);
            // Only the bits the value can hold are written.
            for (uint64_t n = 0; n < count && n / 8 < length; ++n)
                if (src[n]) value[n / 8] |= (unsigned char)(1u << (n % 8));
        }
        else
        {
            const uint64_t length = (count + 7) / 8;
            if (length > 0xFFFFFFFEull) continue;
            std::vector<unsigned char> packed((size_t)length, 0);
            for (uint64_t n = 0; n < count; ++n)
                if (src[n]) packed[(size_t)(n / 8)] |= (unsigned char)(1u << (n % 8));
            CDicomTag e(g, (unsigned short)0x3000);
            e.SetVR(data->GetVR());
            if (!packed.empty()) e.SetData(packed.data(), (unsigned int)packed.size());
            h.AddTag(&e);
        }
        if (exchangeSizes)
        {
            CDicomTag newRows(*colsTag), newCols(*rowsTag);
            CDicomTag r(g, (unsigned short)0x0010), c(g, (unsigned short)0x0011);
            r.SetVR(newRows.GetVR());
            c.SetVR(newCols.GetVR());
            r.SetData(newRows.GetData(), newRows.GetDataSize());
            c.SetData(newCols.GetData(), newCols.GetDataSize());
            h.AddTag(&r);
            h.AddTag(&c);
        }
        if (storeNewSizes)
        {
            StoreOverlaySize(h, g, 0x0010, (uint32_t)hgt);
            StoreOverlaySize(h, g, 0x0011, (uint32_t)w);
        }
    }
}

// Overlays are drawn on square pixels' grid: a pixel-spacing ratio shrinks one side of the new size.
void AdjustForRatio(double ratio, int& width, int& height)
{
    if (ratio == 0) return;
    const int k = (int)(ratio + 0.5);
    if (k == 0) return;
    if (ratio > 1)
        height /= k;
    else
        width /= k;
}
} // namespace

void CDicomHeader::RotateOverlaysLeft()
{
    TransformOverlays(
        *this, [](MCImage& i) { return i.Rotate90Degrees(0); }, Rewrite::InPlace, true, false);
}
void CDicomHeader::RotateOverlaysRight()
{
    TransformOverlays(
        *this, [](MCImage& i) { return i.Rotate90Degrees(1); }, Rewrite::InPlace, true, false);
}
void CDicomHeader::RotateOverlaysSemicircle()
{
    TransformOverlays(
        *this, [](MCImage& i) { return i.Rotate180Degrees(); }, Rewrite::InPlace, false, false);
}
void CDicomHeader::FlipOverlaysHorizontal()
{
    TransformOverlays(
        *this, [](MCImage& i) { return i.FlipHorizontally(); }, Rewrite::InPlace, false, false);
}
void CDicomHeader::FlipOverlaysVertical()
{
    TransformOverlays(
        *this, [](MCImage& i) { return i.FlipVertically(); }, Rewrite::InPlace, false, false);
}

void CDicomHeader::ResizeOverlays(int width, int height)
{
    AdjustForRatio(m_dSpacingRatio, width, height);
    if (width <= 0 || height <= 0) return;
    TransformOverlays(
        *this, [=](MCImage& i) { return i.Resize((unsigned)width, (unsigned)height, 0); },
        Rewrite::NewElement, false, true);
}

void CDicomHeader::ResizeOverlayCanvas(int width, int height, int anchor)
{
    AdjustForRatio(m_dSpacingRatio, width, height);
    if (width <= 0 || height <= 0) return;
    TransformOverlays(
        *this, [=](MCImage& i) { return i.CanvasSize((unsigned)width, (unsigned)height, anchor); },
        Rewrite::NewElement, false, true);
}

void CDicomHeader::CropOverlays(CRect& rect)
{
    if (m_dSpacingRatio != 0)
    {
        const int k = (int)(m_dSpacingRatio + 0.5);
        if (k != 0)
        {
            if (m_dSpacingRatio > 1)
                rect.top /= k, rect.bottom /= k;
            else
                rect.left /= k, rect.right /= k;
        }
    }
    const _RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    TransformOverlays(
        *this, [r](MCImage& i) { return i.Crop(r); }, Rewrite::NewElement, false, true);
}

// ---------------------------------------------------------------- ultrasound regions

void CDicomHeader::RotateUSRegionsLeft()
{
    m_clUSRegions.RotateLeft(m_nColumns);
}
void CDicomHeader::RotateUSRegionsRight()
{
    m_clUSRegions.RotateRight(m_nRows);
}
void CDicomHeader::RotateUSRegionsSemicircle()
{
    m_clUSRegions.RotateSemicircle(m_nColumns, m_nRows);
}
void CDicomHeader::FlipUSRegionsHorizontal()
{
    m_clUSRegions.FlipHorizontal(m_nColumns);
}
void CDicomHeader::FlipUSRegionsVertical()
{
    m_clUSRegions.FlipVertical(m_nRows);
}
void CDicomHeader::ResizeUSRegions(int width, int height)
{
    m_clUSRegions.Resize(m_nColumns, m_nRows, width, height);
}
void CDicomHeader::ResizeUSRegionCanvas(int width, int height, int anchor)
{
    m_clUSRegions.ResizeCanvas(m_nColumns, m_nRows, width, height, anchor);
}
void CDicomHeader::CropUSRegions(CRect& rect)
{
    m_clUSRegions.Crop(rect);
}
