/*
 * Cuts new images across a stack of equally sized frames: one pixel row or column is taken from
 * the frames and laid side by side along the depth axis. Gather must succeed first, as the cuts
 * read the image pointers and the shared size and depth it leaves behind. Depth is then either
 * stretched after a one-line-per-frame cut, or sampled at a regular step by blending neighbouring
 * frames. Window, value range and an optional turn are applied last. Results are new images that
 * the caller must delete, or null on failure.
 */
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
    // Takes over the source image: it is deleted on success and on failure, so the caller must go
    // on with the returned pointer alone.
    const unsigned w0 = image->GetWidth(), h0 = image->GetHeight();
    const unsigned bytes = BytesOf(image->GetImageBitCount());
    auto map = [](unsigned j, unsigned target, unsigned source) -> uint64_t
    {
        if (target < 2 || source < 2) return source < 2 ? 0 : uint64_t(j) * source / target;
        // Maps the first pixel to the first and the last to the last: 5 source pixels on 3 target
        // pixels give 0, 2 and 4. The cap guards the final index.
        return std::min<uint64_t>(uint64_t(double(j) * (source - 1) / (target - 1) + 0.5), source - 1);
    };
    MCImage* out = nullptr;
    {
        // The bit count alone does not tell 32-bit grey from 32-bit colour, so the file mode picks
        // the creation call.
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
        // Rows are addressed as width times pixel bytes, with no padding between them, here and
        // throughout the cuts.
        const unsigned char* row = src + map(y, height, h0) * w0 * bytes;
        for (unsigned x = 0; x < width; ++x, dst += bytes)
            std::memcpy(dst, row + map(x, width, w0) * bytes, bytes);
    }
    delete image;
    return out;
}
} // namespace

// Clears the old stack before testing anything, so after a failure the object is empty and the
// cuts return null. It keeps pointers to the frames' images, not copies of their pixels: those
// images must stay alive and unchanged while cuts are made.
bool CVolumeCut::Gather(CDicomSeries& series, unsigned long range)
{
    m_images.clear();
    m_width = m_height = m_bits = m_mode = 0;
    m_signed = false;
    if (range >= series.GetVolumeCount()) return false;
    const unsigned long first = series.GetVolumeStartFrame(range), last = series.GetVolumeEndFrame(range);
    // Without this test the unsigned count below would wrap around for an end before the start.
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
    // The members are filled after the last test, so a half-collected stack is never visible.
    m_images.swap(images);
    m_width = lead->GetWidth();
    m_height = lead->GetHeight();
    m_bits = bits;
    m_mode = lead->GetFileMode();
    m_signed = lead->IsSigned();
    return true;
}

// Makes an output image in the stack's pixel layout, with the palette colours and sign that its
// samples need. The 32-bit grey path ignores fill; the cuts lose nothing by that, because they
// write every pixel.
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

// Output line k is the chosen row of frame k, or of frame n - 1 - k when reversed, giving an image
// m_width wide and n high. Each task writes its own line, so the tasks need no lock.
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

// Runs the other way from CutRow: unreversed, the first frame becomes the last column. With 4
// frames, column 0 shows frame 3 and column 3 shows frame 0; reversed, column j shows frame j.
// Tasks share output lines but write different pixels.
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

// Rounds to the nearest length and keeps it within 1 to 65535: 40 frames at 2.5 give 100. The
// negated comparison also sends a NaN scale to 1.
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
    // The stretch changes the depth axis alone, which is the height of a row cut and the width of
    // a column cut. It has to come before the turn, which may swap the two.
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

// Counts the samples at a step measured in frames. For 11 frames, step 3 gives 4 samples at 0, 3,
// 6 and 9; step 4 also gives 4, and the last, at 12, is pulled back to frame 10 by Around.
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
// Linear blend of two samples of one unit, rounded half away from zero to the nearest value of the
// unit's type. The rounding is done on the integer part, which equals std::round for every blend of
// these types (all lie well inside 2^52) at a fraction of the cost of the library call.
template <typename T> T Blend(T x, T y, double f)
{
    // The difference is taken in double because it could overflow a 32-bit sample type. A blend of
    // 10 and 13 at 0.5 is 11.5 and becomes 12; -11.5 becomes -12.
    const double v = double(x) + (double(y) - double(x)) * f;
    auto r = int64_t(v);
    const double rest = v - double(r);
    if (rest >= 0.5)
        ++r;
    else if (rest <= -0.5)
        --r;
    return T(std::clamp<int64_t>(r, int64_t(std::numeric_limits<T>::lowest()),
                                 int64_t(std::numeric_limits<T>::max())));
}

// Blends n pixels of `units` samples each, the pixels `from` bytes apart in both sources and `to`
// bytes apart in the output.
template <typename T>
void BlendRun(const unsigned char* a, const unsigned char* b, size_t from, unsigned char* out, size_t to,
              size_t n, unsigned units, double f)
{
    auto one = [f](const unsigned char* p, const unsigned char* q, unsigned char* o)
    {
        T x, y;
        // Samples are copied out of the byte buffers, since the addresses need not be aligned for
        // T.
        std::memcpy(&x, p, sizeof x);
        std::memcpy(&y, q, sizeof y);
        const T r = Blend(x, y, f);
        std::memcpy(o, &r, sizeof r);
    };
    const size_t pixel = units * sizeof(T);
    if (from == pixel && to == pixel)
    {
        // Pixels side by side: one run of samples.
        for (size_t i = 0, samples = n * units; i < samples; ++i)
            one(a + i * sizeof(T), b + i * sizeof(T), out + i * sizeof(T));
        return;
    }
    for (size_t i = 0; i < n; ++i, a += from, b += from, out += to)
        for (unsigned u = 0; u < units; ++u)
            one(a + u * sizeof(T), b + u * sizeof(T), out + u * sizeof(T));
}

// Copies one pixel of 1 to 4 bytes without a library call.
inline void CopyPixel(unsigned char* to, const unsigned char* from, size_t bytes)
{
    switch (bytes)
    {
    case 1:
        *to = *from;
        break;
    case 2:
        std::memcpy(to, from, 2);
        break;
    case 3:
        std::memcpy(to, from, 3);
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    default:
        std::memcpy(to, from, bytes);
    }
}

// An 8-bit image whose palette is not a grey ramp holds indices, which do not blend.
bool HoldsIndices(const MCImage* image)
{
    if (image->GetImageBitCount() != 8) return false;
    const tagINVRGBQUAD* palette = image->GetImagePalette();
    if (!palette) return false;
    // A single entry with unequal red, green and blue is enough to rule out blending.
    for (int k = 0; k < 256; ++k)
        if (palette[k].rgbRed != palette[k].rgbGreen || palette[k].rgbGreen != palette[k].rgbBlue)
            return true;
    return false;
}
} // namespace

// Settles once per cut how pixels are blended, so the inner loops need not test the layout. The
// stack must not be empty, and the first frame's palette decides for all frames whether values are
// indices.
CVolumeCut::Sampler CVolumeCut::SamplerOf(double step, unsigned count, bool reverse) const
{
    Sampler s;
    s.bytes = BytesOf(m_bits);
    s.nearest = HoldsIndices(m_images.front());
    s.step = step;
    s.count = count;
    s.reverse = reverse;
    // Colour layouts blend each byte on its own; grey layouts blend whole samples of their sign.
    const bool colour = m_bits == 24 || (m_bits == 32 && m_mode != MCImage::kMode32BitGray);
    // The unit count is the number of samples per pixel: 1 for 8-bit images, 3 for 24-bit and 4
    // for 32-bit colour.
    if (colour || m_bits == 8)
        s.run = &BlendRun<uint8_t>, s.units = s.bytes;
    else if (m_bits == 16)
        s.run = m_signed ? &BlendRun<int16_t> : &BlendRun<uint16_t>, s.units = 1;
    else
        s.run = m_signed ? &BlendRun<int32_t> : &BlendRun<uint32_t>, s.units = 1;
    return s;
}

// The two frames around sample k and the weight of the second.
void CVolumeCut::Around(const Sampler& s, size_t k, const unsigned char*& a, const unsigned char*& b,
                        double& f) const
{
    const size_t n = m_images.size();
    // With 5 frames and step 0.75, sample 3 lies at 2.25: frames 2 and 3 with weight 0.25 for the
    // second. Sample 6 would lie at 4.5, is held at 4 and takes the last frame unblended.
    const double t = std::min(double(k) * s.step, double(n - 1));
    size_t j = size_t(t);
    f = t - double(j);
    if (j >= n - 1) j = n - 1, f = 0;
    // Reversal is applied to the frame index after the position is found, so positions then count
    // from the far end of the stack.
    auto frame = [&](size_t m) { return m_images[s.reverse ? n - 1 - m : m]->GetImageBits(); };
    a = frame(j);
    b = frame(std::min(j + 1, n - 1));
    // Indices take the nearer frame, the second one at exactly half. A zero weight then makes the
    // callers copy instead of blend.
    if (s.nearest)
    {
        if (f >= 0.5) a = b;
        f = 0;
    }
}

// A zero weight copies the first source unchanged, which covers positions exactly on a frame as
// well as palette indices. The strides let the same code walk along a row or down a column.
void CVolumeCut::BlendPixels(const Sampler& s, const unsigned char* a, const unsigned char* b, size_t from,
                             unsigned char* out, size_t to, size_t n, double f)
{
    if (f == 0)
    {
        for (size_t i = 0; i < n; ++i, a += from, out += to)
            CopyPixel(out, a, s.bytes);
        return;
    }
    s.run(a, b, from, out, to, n, s.units, f);
}

// Samples the stack count times along depth without an intermediate image. The step must be
// positive and finite, which is not tested here; ReformatSpaced sends other values to Reformat.
// Each task writes one line or one column of its own.
MCImage* CVolumeCut::CutSpaced(bool rows, int index, double step, unsigned count, bool reverse) const
{
    const size_t n = m_images.size();
    if (n == 0 || count == 0 || index < 0 || unsigned(index) >= (rows ? m_height : m_width)) return nullptr;
    MCImage* out = rows ? NewImage(m_width, count, 0) : NewImage(count, m_height, 0);
    if (!out) return nullptr;
    const Sampler s = SamplerOf(step, count, reverse);
    const size_t bytes = s.bytes, line = size_t(m_width) * bytes;
    unsigned char* dst = out->GetImageBits();
    const size_t outLine = size_t(rows ? m_width : count) * bytes;
    tbb::parallel_for(size_t(0), size_t(count),
                      [&](size_t k)
                      {
                          const unsigned char *a, *b;
                          double f;
                          Around(s, k, a, b, f);
                          if (rows)
                          {
                              const size_t at = size_t(index) * line;
                              if (f == 0)
                                  std::memcpy(dst + k * outLine, a + at, line);
                              else
                                  BlendPixels(s, a + at, b + at, bytes, dst + k * outLine, bytes, m_width, f);
                              return;
                          }
                          // The top frame is the last column, as in CutColumn.
                          const size_t at = size_t(index) * bytes;
                          BlendPixels(s, a + at, b + at, line, dst + (count - 1 - k) * bytes, outLine,
                                      m_height, f);
                      });
    return out;
}

// Makes the same images as CutSpaced would for adjacent columns, but in one pass over the frames
// on the calling thread. On failure out still has one entry per column, all null. The step has the
// same precondition.
bool CVolumeCut::CutSpacedColumns(int first, unsigned columns, double step, unsigned count, bool reverse,
                                  std::vector<MCImage*>& out) const
{
    out.assign(columns, nullptr);
    const size_t n = m_images.size();
    if (n == 0 || count == 0 || first < 0 || size_t(first) + columns > m_width) return false;
    for (auto& image : out)
        if (!(image = NewImage(count, m_height, 0)))
        {
            // Deletes the images made so far; the remaining entries are null, for which delete
            // does nothing.
            for (auto* made : out)
                delete made;
            out.assign(columns, nullptr);
            return false;
        }
    const Sampler s = SamplerOf(step, count, reverse);
    const size_t bytes = s.bytes, line = size_t(m_width) * bytes, outLine = size_t(count) * bytes;
    const size_t at = size_t(first) * bytes;
    std::vector<unsigned char*> dst(columns);
    for (unsigned c = 0; c < columns; ++c)
        dst[c] = out[c]->GetImageBits();
    // The columns side by side are read a whole cache line at a time; a band of rows keeps the output
    // lines in cache while every sample of the stack passes over them.
    std::vector<unsigned char> blended(size_t(columns) * bytes);
    constexpr unsigned kBand = 32;
    // The last band may be shorter: a height of 70 is done as 32, 32 and 6 rows. All depth samples
    // are repeated for each band.
    for (unsigned y0 = 0; y0 < m_height; y0 += kBand)
    {
        const unsigned y1 = std::min(m_height, y0 + kBand);
        for (size_t k = 0; k < count; ++k)
        {
            const unsigned char *a, *b;
            double f;
            Around(s, k, a, b, f);
            const size_t column = (count - 1 - k) * bytes;
            for (unsigned y = y0; y < y1; ++y)
            {
                const size_t row = size_t(y) * line + at;
                // One source row holds the wanted columns next to each other, so they are blended
                // as one run and then dealt out, pixel c going to image c.
                BlendPixels(s, a + row, b + row, bytes, blended.data(), bytes, columns, f);
                const size_t to = size_t(y) * outLine + column;
                for (unsigned c = 0; c < columns; ++c)
                    CopyPixel(dst[c] + to, blended.data() + size_t(c) * bytes, bytes);
            }
        }
    }
    return true;
}

// A single frame, an unusable step or a zero count falls back to one line per frame, so the depth
// of the result is then the number of frames and not count.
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

// Returns one entry per requested cut, in order, with null where a cut failed, so an entry's
// position always tells its column or row. Just the column cuts have the shared pass; row cuts are
// made one at a time.
std::vector<MCImage*> CVolumeCut::ReformatSpacedRun(bool rows, int first, unsigned cuts, double step,
                                                    unsigned count, int maxValue, int minValue, bool reverse,
                                                    const CDicomFrame* active, Turn turn) const
{
    std::vector<MCImage*> images;
    if (rows || m_images.size() < 2 || !(step > 0) || !std::isfinite(step) || count == 0 || first < 0 ||
        size_t(first) + cuts > m_width)
    {
        // A run reaching past the image also comes here, so its valid part survives: with width
        // 512, first 510 and 4 cuts, two images are followed by two nulls.
        images.reserve(cuts);
        for (unsigned c = 0; c < cuts; ++c)
            images.push_back(
                ReformatSpaced(rows, first + int(c), step, count, maxValue, minValue, reverse, active, turn));
        return images;
    }
    if (!CutSpacedColumns(first, cuts, step, count, reverse, images)) return images;
    for (auto& image : images)
    {
        if (active) image->SetWindow(active->GetCurrentCenter(), (unsigned)active->GetCurrentWidth());
        image->SetMinValue(minValue);
        image->SetMaxValue(maxValue);
        image = Apply(image, turn);
    }
    return images;
}

// Consumes its argument: the result is the same image, a replacement, or null once the image has
// been deleted. Callers must not touch the old pointer afterwards.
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
    // Puts back the palette selection read before the resize.
    image->SetPalette(palette);
    return image;
}

// Turns the image in place and returns the same pointer. If a step fails the image is deleted and
// null returned, so callers can pass the result straight on.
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
        // The order matters: turning clockwise and then mirroring brings the top left pixel back
        // to the top left, while mirroring first would leave it at the bottom right. A failed turn
        // skips the mirror.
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
