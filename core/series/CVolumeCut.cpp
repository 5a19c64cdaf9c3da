#include "CVolumeCut.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
unsigned BytesOf(unsigned bits)
{
    return bits / 8;
}

// The nearest-pixel resample for sides the bilinear grid cannot span (it maps corner to corner).
MCImage* NearestStretch(MCImage* image, unsigned width, unsigned height)
{
    const unsigned w0 = image->GetWidth(), h0 = image->GetHeight();
    const unsigned bytes = BytesOf(image->GetImageBitCount());
    auto map = [](unsigned j, unsigned target, unsigned source) -> uint64_t
    {
        if (target < 2 || source < 2) return source < 2 ? 0 : uint64_t(j) * source / target;
        return std::min<uint64_t>(uint64_t(double(j) * (source - 1) / (target - 1) + 0.5), source - 1);
    };
    MCImage* out = nullptr;
    {
        const _MIMAGEHEADER* h = image->GetImageHeader();
        if (h->nBitCount == 32 && h->nFileMode == MCImage::kMode32BitGray)
        {
            unsigned char* lp = MCImage::Create32BitMonoEmptyImage(width, height);
            out = lp ? new MCImage(reinterpret_cast<_MIMAGEHEADER*>(lp)) : nullptr;
        }
        else
            out = MCImage::CreateEmptyImage(width, height, h->nBitCount, 0);
    }
    if (!out || !out->GetImage())
    {
        delete out;
        delete image;
        return nullptr;
    }
    _MIMAGEHEADER* oh = out->GetImageHeader();
    const _MIMAGEHEADER* ih = image->GetImageHeader();
    if (ih->nBitCount == 8)
        std::memcpy(out->GetImagePalette(), image->GetImagePalette(), 256 * sizeof(tagINVRGBQUAD));
    oh->nFileMode = ih->nFileMode;
    oh->bSigned = ih->bSigned;
    oh->bMono1 = ih->bMono1;
    oh->nWindowCenter = ih->nWindowCenter;
    oh->nWindowWidth = ih->nWindowWidth;
    oh->nMinValue = ih->nMinValue;
    oh->nMaxValue = ih->nMaxValue;
    out->SetPalette(image->GetPalette());
    const unsigned char* src = image->GetImageBits();
    unsigned char* dst = out->GetImageBits();
    for (unsigned y = 0; y < height; ++y)
    {
        const unsigned char* row = src + map(y, height, h0) * w0 * bytes;
        for (unsigned x = 0; x < width; ++x, dst += bytes)
            std::memcpy(dst, row + map(x, width, w0) * bytes, bytes);
    }
    delete image;
    return out;
}
} // namespace

bool CVolumeCut::Gather(CDicomSeries& series, unsigned long range)
{
    m_images.clear();
    m_width = m_height = m_bits = m_mode = 0;
    m_signed = false;
    if (range >= series.GetVolumeCount()) return false;
    const unsigned long first = series.GetVolumeStartFrame(range), last = series.GetVolumeEndFrame(range);
    if (last < first) return false;
    std::vector<MCImage*> images;
    images.reserve(last - first + 1);
    for (unsigned long n = first; n <= last; ++n)
    {
        CDicomFrame* frame = series.GetFrame(n);
        MCImage* image = frame ? frame->GetImage() : nullptr;
        if (!image || !image->GetImage()) return false;
        images.push_back(image);
    }
    const MCImage* lead = images.front();
    const unsigned bits = lead->GetImageBitCount();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // Every cut reads the first image's geometry into every frame: a frame of another size or depth
    // would be read past its end.
    for (const MCImage* image : images)
        if (image->GetWidth() != lead->GetWidth() || image->GetHeight() != lead->GetHeight() ||
            image->GetImageBitCount() != bits)
            return false;
    if (lead->GetWidth() == 0 || lead->GetHeight() == 0) return false;
    m_images.swap(images);
    m_width = lead->GetWidth();
    m_height = lead->GetHeight();
    m_bits = bits;
    m_mode = lead->GetFileMode();
    m_signed = lead->IsSigned();
    return true;
}

MCImage* CVolumeCut::NewImage(unsigned width, unsigned height, int fill) const
{
    if (m_images.empty() || width == 0 || height == 0) return nullptr;
    MCImage* image = nullptr;
    if (m_bits == 32 && m_mode == MCImage::kMode32BitGray)
    {
        unsigned char* lp = MCImage::Create32BitMonoEmptyImage(width, height);
        if (lp) image = new MCImage(reinterpret_cast<_MIMAGEHEADER*>(lp));
    }
    else
        image = MCImage::CreateEmptyImage(width, height, (unsigned char)m_bits, fill);
    if (!image) return nullptr;
    if (!image->GetImage())
    {
        delete image;
        return nullptr;
    }
    if (m_bits == 8)
    {
        // All 256 entries; the reserved byte of each stays the new image's own.
        const tagINVRGBQUAD* from = m_images.front()->GetImagePalette();
        tagINVRGBQUAD* to = image->GetImagePalette();
        if (from && to)
            for (int k = 0; k < 256; ++k)
            {
                to[k].rgbRed = from[k].rgbRed;
                to[k].rgbGreen = from[k].rgbGreen;
                to[k].rgbBlue = from[k].rgbBlue;
            }
    }
    if (m_bits == 16 || (m_bits == 32 && m_mode == MCImage::kMode32BitGray)) image->SetSigned(m_signed);
    return image;
}

MCImage* CVolumeCut::CutRow(int row, bool reverse) const
{
    const size_t n = m_images.size();
    if (n == 0 || row < 0 || unsigned(row) >= m_height) return nullptr;
    MCImage* out = NewImage(m_width, unsigned(n), 0);
    if (!out) return nullptr;
    const size_t line = size_t(m_width) * BytesOf(m_bits);
    unsigned char* dst = out->GetImageBits();
    tbb::parallel_for(size_t(0), n,
                      [&](size_t k)
                      {
                          const MCImage* source = m_images[reverse ? n - 1 - k : k];
                          std::memcpy(dst + k * line, source->GetImageBits() + size_t(row) * line, line);
                      });
    return out;
}

MCImage* CVolumeCut::CutColumn(int column, bool reverse) const
{
    const size_t n = m_images.size();
    if (n == 0 || column < 0 || unsigned(column) >= m_width) return nullptr;
    MCImage* out = NewImage(unsigned(n), m_height, 0);
    if (!out) return nullptr;
    const size_t bytes = BytesOf(m_bits), line = size_t(m_width) * bytes, outLine = n * bytes;
    unsigned char* dst = out->GetImageBits();
    tbb::parallel_for(size_t(0), n,
                      [&](size_t j)
                      {
                          const MCImage* source = m_images[reverse ? j : n - 1 - j];
                          const unsigned char* from = source->GetImageBits() + size_t(column) * bytes;
                          unsigned char* to = dst + j * bytes;
                          for (unsigned y = 0; y < m_height; ++y, from += line, to += outLine)
                              std::memcpy(to, from, bytes);
                      });
    return out;
}

unsigned CVolumeCut::ScaledLength(size_t n, double scale)
{
    const double v = double(n) * scale + 0.5;
    if (!(v >= 1)) return 1;
    if (v >= double(std::numeric_limits<uint16_t>::max())) return std::numeric_limits<uint16_t>::max();
    return unsigned(v);
}

MCImage* CVolumeCut::Reformat(bool rows, int index, double depthScale, int maxValue, int minValue,
                              bool reverse, const CDicomFrame* active, Turn turn) const
{
    MCImage* image = rows ? CutRow(index, reverse) : CutColumn(index, reverse);
    if (!image) return nullptr;
    // The range is the caller's, not the pixels'; the stretch keeps its samples inside it.
    auto finish = [&](MCImage* im)
    {
        if (active) im->SetWindow(active->GetCurrentCenter(), (unsigned)active->GetCurrentWidth());
        im->SetMinValue(minValue);
        im->SetMaxValue(maxValue);
    };
    finish(image);
    const unsigned target = ScaledLength(m_images.size(), depthScale);
    if (target != m_images.size())
    {
        image = rows ? Stretch(image, m_width, target) : Stretch(image, target, m_height);
        if (!image) return nullptr;
        // Some layouts are resampled through another one and come back with their own range.
        finish(image);
    }
    return Apply(image, turn);
}

unsigned CVolumeCut::SpacedLength(size_t n, double step)
{
    if (n < 2 || !(step > 0) || !std::isfinite(step)) return 1;
    // The last sample is the one nearest the last frame: it lies at most half a step past it.
    const double v = std::floor(double(n - 1) / step + 0.5) + 1;
    if (!(v >= 1)) return 1;
    if (v >= double(std::numeric_limits<uint16_t>::max())) return std::numeric_limits<uint16_t>::max();
    return unsigned(v);
}

namespace
{
// Linear blend of two samples of one unit, rounded to the nearest value of the unit's type.
template <typename T> void Blend(const unsigned char* a, const unsigned char* b, double f, unsigned char* out)
{
    T x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    const double v = std::round(double(x) + (double(y) - double(x)) * f);
    const double lo = double(std::numeric_limits<T>::lowest()), hi = double(std::numeric_limits<T>::max());
    const T r = T(std::clamp(v, lo, hi));
    std::memcpy(out, &r, sizeof r);
}

// An 8-bit image whose palette is not a grey ramp holds indices, which do not blend.
bool HoldsIndices(const MCImage* image)
{
    if (image->GetImageBitCount() != 8) return false;
    const tagINVRGBQUAD* palette = image->GetImagePalette();
    if (!palette) return false;
    for (int k = 0; k < 256; ++k)
        if (palette[k].rgbRed != palette[k].rgbGreen || palette[k].rgbGreen != palette[k].rgbBlue)
            return true;
    return false;
}
} // namespace

MCImage* CVolumeCut::CutSpaced(bool rows, int index, double step, unsigned count, bool reverse) const
{
    const size_t n = m_images.size();
    if (n == 0 || count == 0 || index < 0 || unsigned(index) >= (rows ? m_height : m_width)) return nullptr;
    MCImage* out = rows ? NewImage(m_width, count, 0) : NewImage(count, m_height, 0);
    if (!out) return nullptr;
    const size_t bytes = BytesOf(m_bits), line = size_t(m_width) * bytes;
    const bool nearest = HoldsIndices(m_images.front());
    // Colour layouts blend each byte on its own; grey layouts blend whole samples of their sign.
    const bool colour = m_bits == 24 || (m_bits == 32 && m_mode != MCImage::kMode32BitGray);
    auto blend = [&](const unsigned char* a, const unsigned char* b, double f, unsigned char* to)
    {
        if (f == 0 || nearest)
        {
            std::memcpy(to, nearest && f >= 0.5 ? b : a, bytes);
            return;
        }
        if (colour || m_bits == 8)
            for (size_t c = 0; c < bytes; ++c)
                Blend<uint8_t>(a + c, b + c, f, to + c);
        else if (m_bits == 16)
            m_signed ? Blend<int16_t>(a, b, f, to) : Blend<uint16_t>(a, b, f, to);
        else
            m_signed ? Blend<int32_t>(a, b, f, to) : Blend<uint32_t>(a, b, f, to);
    };
    // The frame at depth m below the top one.
    auto frame = [&](size_t m) { return m_images[reverse ? n - 1 - m : m]->GetImageBits(); };
    unsigned char* dst = out->GetImageBits();
    const size_t outLine = size_t(rows ? m_width : count) * bytes;
    tbb::parallel_for(size_t(0), size_t(count),
                      [&](size_t k)
                      {
                          const double t = std::min(double(k) * step, double(n - 1));
                          size_t j = size_t(t);
                          double f = t - double(j);
                          if (j >= n - 1) j = n - 1, f = 0;
                          const unsigned char* a = frame(j);
                          const unsigned char* b = frame(std::min(j + 1, n - 1));
                          if (rows)
                          {
                              const size_t at = size_t(index) * line;
                              unsigned char* to = dst + k * outLine;
                              for (size_t x = 0; x < m_width; ++x)
                                  blend(a + at + x * bytes, b + at + x * bytes, f, to + x * bytes);
                              return;
                          }
                          // The top frame is the last column, as in CutColumn.
                          unsigned char* to = dst + (count - 1 - k) * bytes;
                          const size_t at = size_t(index) * bytes;
                          for (unsigned y = 0; y < m_height; ++y, to += outLine)
                              blend(a + y * line + at, b + y * line + at, f, to);
                      });
    return out;
}

MCImage* CVolumeCut::ReformatSpaced(bool rows, int index, double step, unsigned count, int maxValue,
                                    int minValue, bool reverse, const CDicomFrame* active, Turn turn) const
{
    if (m_images.size() < 2 || !(step > 0) || !std::isfinite(step) || count == 0)
        return Reformat(rows, index, 1.0, maxValue, minValue, reverse, active, turn);
    MCImage* image = CutSpaced(rows, index, step, count, reverse);
    if (!image) return nullptr;
    if (active) image->SetWindow(active->GetCurrentCenter(), (unsigned)active->GetCurrentWidth());
    image->SetMinValue(minValue);
    image->SetMaxValue(maxValue);
    return Apply(image, turn);
}

MCImage* CVolumeCut::Stretch(MCImage* image, unsigned width, unsigned height)
{
    if (!image) return nullptr;
    if (image->GetWidth() == width && image->GetHeight() == height) return image;
    if (width < 2 || height < 2 || image->GetWidth() < 2 || image->GetHeight() < 2)
        return NearestStretch(image, width, height);
    const int palette = image->GetPalette();
    if (!image->Resize(width, height, 1))
    {
        delete image;
        return nullptr;
    }
    image->SetPalette(palette);
    return image;
}

MCImage* CVolumeCut::Apply(MCImage* image, Turn turn)
{
    if (!image) return nullptr;
    bool ok = true;
    switch (turn)
    {
    case Turn::None:
        break;
    case Turn::Clockwise:
        ok = image->Rotate90Degrees(1);
        break;
    case Turn::CounterClockwise:
        ok = image->Rotate90Degrees(0);
        break;
    case Turn::Mirror:
        ok = image->FlipHorizontally();
        break;
    case Turn::ClockwiseMirror:
        ok = image->Rotate90Degrees(1) && image->FlipHorizontally();
        break;
    }
    if (!ok || !image->GetImage())
    {
        delete image;
        return nullptr;
    }
    return image;
}
