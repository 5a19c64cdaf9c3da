/*
 * Builds one float volume in [0, 1] and its histogram from a range of series frames, then
 * optionally halves or smooths it. The first frame fixes the slice size, serial passes over the
 * files and images find the padding value and the value range, and a parallel loop normalises
 * slice by slice. Each task writes its own output slice and counts into a thread-local histogram,
 * and these are added up once the loop has ended. Halving works on the normalised voxels and
 * finishes with the smoothing step, so both replace or rewrite the buffer the object owns.
 */
#include "MCVolume.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The sample formats a slice can be read in; anything else leaves the slice at zero.
enum class SampleKind
{
    None,
    U8,
    S16,
    U16,
    S32,
};

// Decides from bit depth and file mode together, because depth alone does not tell grey values
// from palette indices. A 16-bit buffer in either palette mode passes none of the tests and ends
// as None, which makes the caller skip the slice.
SampleKind KindOf(MCImage* image)
{
    unsigned char* lp = image->GetImage();
    if (!lp || !image->GetImageBits()) return SampleKind::None;
    const unsigned bits = image->GetImageBitCount();
    const unsigned mode = image->GetFileMode();
    if (bits == 16 && mode != MCImage::kMode8BitPalette && mode != MCImage::kMode16BitPalette)
        return image->IsSigned() ? SampleKind::S16 : SampleKind::U16;
    if (bits == 32 && mode == MCImage::kMode32BitGray) return SampleKind::S32;
    if (bits == 8)
    {
        // An 8-bit buffer always carries its 256 palette entries; only an all-grey one is read.
        const tagINVRGBQUAD* palette = image->GetImagePalette();
        for (int i = 0; i < 256; ++i)
            if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbRed != palette[i].rgbBlue)
                return SampleKind::None;
        return SampleKind::U8;
    }
    return SampleKind::None;
}

// Widens every format to 64 bits so the caller can subtract the range minimum without overflow:
// 2147483647 - (-2147483648) does not fit in 32 bits. Copying with memcpy means p needs no
// particular alignment.
int64_t ReadSample(const unsigned char* p, SampleKind kind)
{
    switch (kind)
    {
    case SampleKind::U8:
        return *p;
    case SampleKind::S16:
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case SampleKind::U16:
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case SampleKind::S32:
    {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

// The step between samples in a row, so it must agree with the number of bytes ReadSample takes
// for the same kind.
size_t BytesOf(SampleKind kind)
{
    switch (kind)
    {
    case SampleKind::U8:
        return 1;
    case SampleKind::S16:
    case SampleKind::U16:
        return 2;
    case SampleKind::S32:
        return 4;
    default:
        return 0;
    }
}

using LocalHistogram = std::array<uint64_t, MCVolume::kHistogramBins>;
} // namespace

MCVolume::MCVolume() = default;

MCVolume::~MCVolume()
{
    Free();
}

// Releases with free because the buffer comes from calloc or malloc. The pointer and sizes are
// reset together, so a freed object reads as an empty volume and a second call does nothing. The
// histogram is left alone; CreateFromSeries clears it itself.
void MCVolume::Free()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nVoxels = m_nWidth = m_nHeight = m_nDepth = 0;
    m_fScaleX = m_fScaleY = m_fScaleZ = 0;
}

bool MCVolume::CreateFromSeries(CDicomSeries* series, float widthExtent, float heightExtent,
                                float depthExtent, bool downscale, bool filter)
{
    // Dropping the old volume before any check means that each early return below leaves an empty
    // volume and an all-zero histogram, not the previous series.
    Free();
    m_histogram.fill(0);
    if (!series) return false;

    const unsigned long first = series->GetVolumeStartFrame();
    const unsigned long last = series->GetVolumeEndFrame();
    if (last < first) return false;
    const size_t n = size_t(last - first) + 1;

    CDicomFrame* firstFrame = series->GetFrame(first);
    MCImage* firstImage = firstFrame ? firstFrame->GetImage() : nullptr;
    if (!firstImage) return false;
    const size_t W = firstImage->GetWidth(), H = firstImage->GetHeight();
    if (W == 0 || H == 0) return false;
    // Each product is proven to fit before the next test uses it, so W * H * n and its size in
    // bytes cannot wrap. The later offsets and the smaller buffers of Downscale and Filter rely on
    // this.
    if (W > SIZE_MAX / H || W * H > SIZE_MAX / n || W * H * n > SIZE_MAX / sizeof(float)) return false;
    const size_t count = W * H * n;
    // Zeroed, so slices that cannot be read (no image, colour data) and the parts of smaller frames
    // hold 0 rather than stale memory.
    m_pData = static_cast<float*>(std::calloc(count, sizeof(float)));
    if (!m_pData) return false;
    m_nVoxels = count;
    m_nWidth = W;
    m_nHeight = H;
    m_nDepth = n;

    // The padding value of the first file that has one; the smallest file minimum from that file on.
    bool havePadding = false;
    int padding = 0;
    int64_t fileMin = std::numeric_limits<int64_t>::max();
    for (unsigned long a = first; a <= last; ++a)
    {
        CDicomFrame* frame = series->GetFrame(a);
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        if (!file) continue;
        if (!havePadding)
        {
            int value = 0;
            if (!file->GetPaddingValue(value)) continue;
            havePadding = true;
            padding = value;
        }
        fileMin = std::min<int64_t>(fileMin, file->GetMinValue());
    }

    // The value range of the images; this also decodes every image before the parallel loop.
    int64_t imageMin = std::numeric_limits<int64_t>::max(), imageMax = std::numeric_limits<int64_t>::min();
    for (unsigned long a = first; a <= last; ++a)
    {
        CDicomFrame* frame = series->GetFrame(a);
        MCImage* image = frame ? frame->GetImage() : nullptr;
        if (!image) continue;
        imageMin = std::min<int64_t>(imageMin, image->GetMinValue());
        imageMax = std::max<int64_t>(imageMax, image->GetMaxValue());
    }

    // With a padding value, the lower bound comes from the files, so padding does not stretch the
    // range. With a minimum of -1000 and padding of -2000, a sample of -2000 is lifted to -1000
    // and stored as 0.
    const int64_t min = havePadding ? fileMin : imageMin;
    const int64_t pad = havePadding ? int64_t(padding) : min;
    // A range that is empty or upside down (a file minimum above every image's maximum) maps
    // everything to 0 in bin 0 instead of dividing by zero or going negative.
    const int64_t max = std::max(imageMax, min);
    const int64_t span = max - min;
    const float range = float(span);
    const bool reverse = series->IsInverted();

    // One zeroed histogram per thread lets the slices count without locks or atomics.
    tbb::enumerable_thread_specific<LocalHistogram> histograms([] { return LocalHistogram{}; });
    tbb::parallel_for(size_t(0), n,
                      [&](size_t s)
                      {
                          const unsigned long a = first + (unsigned long)s;
                          // Mirrors the index within the range: for frames 10 to 14, slice 0 reads
                          // frame 14 and slice 4 reads frame 10.
                          const unsigned long source = reverse ? first + last - a : a;
                          CDicomFrame* frame = series->GetFrame(source);
                          MCImage* image = frame ? frame->GetImage() : nullptr;
                          if (!image) return;
                          const SampleKind kind = KindOf(image);
                          // Returning here leaves the slice at its zeroed value and out of the
                          // histogram, so the bins may add up to fewer than the voxel count.
                          if (kind == SampleKind::None) return;
                          const size_t bytes = BytesOf(kind);
                          const size_t fw = image->GetWidth(), fh = image->GetHeight();
                          // A frame of another size is read only where it overlaps the first one.
                          const size_t cw = std::min(fw, W), ch = std::min(fh, H);
                          const unsigned char* bits = image->GetImageBits();
                          float* out = m_pData + s * W * H;
                          LocalHistogram& histogram = histograms.local();
                          for (size_t y = 0; y < ch; ++y)
                          {
                              // Source rows are stepped by the frame's own width and output rows
                              // by W. Using one stride for both would shear frames whose width
                              // differs from the first.
                              const unsigned char* row = bits + y * fw * bytes;
                              float* dst = out + y * W;
                              for (size_t x = 0; x < cw; ++x)
                              {
                                  int64_t v = ReadSample(row + x * bytes, kind);
                                  if (v == pad || v < min) v = min;
                                  if (v > max) v = max;
                                  if (span == 0)
                                  {
                                      dst[x] = 0.0f;
                                      ++histogram[0];
                                      continue;
                                  }
                                  // With min -1000 and max 3000, a sample of 0 becomes 1000 / 4000
                                  // = 0.25 and falls in bin 1000 * 8191 / 4000 = 2047. The bin is
                                  // computed in 64-bit integers, multiplying first, so the
                                  // division loses only the final fraction; the maximum lands
                                  // exactly in bin 8191.
                                  dst[x] = float(v - min) / range;
                                  const int64_t bin = (v - min) * int64_t(kHistogramBins - 1) / span;
                                  ++histogram[size_t(std::clamp<int64_t>(bin, 0, kHistogramBins - 1))];
                              }
                          }
                      });
    // Runs after the parallel loop, when no thread is counting any more. The sum is formed in 64
    // bits and held at UINT32_MAX, so a huge bin saturates.
    for (const LocalHistogram& local : histograms)
        for (size_t b = 0; b < kHistogramBins; ++b)
            m_histogram[b] = uint32_t(std::min<uint64_t>(uint64_t(m_histogram[b]) + local[b], UINT32_MAX));

    // Scales are relative to the longest axis, which gets 1: extents of 200, 200 and 100 give 1, 1
    // and 0.5.
    const float m = std::max({widthExtent, heightExtent, depthExtent});
    if (m > 0)
    {
        m_fScaleX = widthExtent / m;
        m_fScaleY = heightExtent / m;
        m_fScaleZ = depthExtent / m;
    }
    else
    {
        // No measurable extent: show the voxels as a cube rather than dividing by zero.
        m_fScaleX = m_fScaleY = m_fScaleZ = 1.0f;
    }

    // Downscale ends by calling Filter, so the filter flag matters only without downscaling;
    // running both would smooth twice.
    if (downscale)
        Downscale();
    else if (filter)
        Filter();
    return true;
}

// Averages blocks of 2 x 2 pixels over two slices into a new buffer. An odd last row or column is
// dropped. If the buffer cannot be allocated, the volume stays at full size and unsmoothed.
void MCVolume::Downscale()
{
    const size_t W = m_nWidth, H = m_nHeight, n = m_nDepth;
    const size_t w2 = W / 2, h2 = H / 2;
    // Depth is halved only while it exceeds a halved side. A 512 x 512 x 300 volume becomes 256 x
    // 256 x 150, whereas 512 x 512 x 200 keeps its 200 slices.
    const bool halveDepth = n > w2 || n > h2;
    const size_t n2 = halveDepth ? n / 2 : n;
    // Halving to nothing would leave no volume to show; the volume is kept as it is.
    if (!m_pData || w2 == 0 || h2 == 0 || n2 == 0) return;
    float* out = static_cast<float*>(std::malloc(w2 * h2 * n2 * sizeof(float)));
    if (!out) return;
    const float* in = m_pData;
    auto at = [&](size_t i, size_t j, size_t a) { return in[(a * H + j) * W + i]; };
    auto quad = [&](size_t i, size_t j, size_t a)
    {
        return at(2 * i, 2 * j, a) + at(2 * i + 1, 2 * j, a) + at(2 * i, 2 * j + 1, a) +
               at(2 * i + 1, 2 * j + 1, a);
    };
    tbb::parallel_for(size_t(0), n2,
                      [&](size_t a)
                      {
                          float* dst = out + a * w2 * h2;
                          // At full depth, slice a is averaged with slice a + 1, which the last
                          // slice does not have, so it uses its own four voxels. With halved
                          // depth, 2 * a + 1 is at most n - 1 and a pair always exists.
                          const bool lastAlone = !halveDepth && a == n - 1;
                          const size_t s0 = halveDepth ? 2 * a : a;
                          for (size_t j = 0; j < h2; ++j)
                              for (size_t i = 0; i < w2; ++i)
                                  dst[j * w2 + i] = lastAlone ? quad(i, j, s0) / 4.0f
                                                              : (quad(i, j, s0) + quad(i, j, s0 + 1)) / 8.0f;
                      });
    // The old buffer may go only now, since the loop above reads from it. All sizes must change
    // with the pointer before Filter runs, because it takes its strides from them.
    std::free(m_pData);
    m_pData = out;
    m_nWidth = w2;
    m_nHeight = h2;
    m_nDepth = n2;
    m_nVoxels = w2 * h2 * n2;
    Filter();
}

// Moves each inner voxel halfway towards the mean of its 3 x 3 neighbourhood across the adjacent
// slices. A single 1 among zeros in a middle slice becomes (1/27 + 1) / 2, about 0.52. Border rows
// and columns keep their values; without memory for the scratch buffer nothing changes.
void MCVolume::Filter()
{
    const size_t W = m_nWidth, H = m_nHeight, n = m_nDepth;
    if (!m_pData || W < 3 || H < 3 || n == 0) return; // every voxel lies on a border row or column
    float* temp = static_cast<float*>(std::malloc(W * H * n * sizeof(float)));
    if (!temp) return;
    float* data = m_pData;
    // Sums nine voxels of slice a around column i and row j. Both must be at least one away from
    // the border, or the unsigned indices wrap or run into a neighbouring row.
    auto plane = [&](size_t a, size_t i, size_t j)
    {
        float s = 0;
        for (size_t y = j - 1; y <= j + 1; ++y)
            for (size_t x = i - 1; x <= i + 1; ++x)
                s += data[(a * H + y) * W + x];
        return s;
    };
    tbb::parallel_for(size_t(0), n,
                      [&](size_t a)
                      {
                          for (size_t j = 1; j + 1 < H; ++j)
                              for (size_t i = 1; i + 1 < W; ++i)
                              {
                                  const float v = data[(a * H + j) * W + i];
                                  float mean;
                                  if (n == 1)
                                      mean = plane(0, i, j) / 9.0f; // no neighbouring slice to read
                                  else if (a == 0)
                                      mean = (plane(0, i, j) + plane(1, i, j)) / 18.0f;
                                  else if (a == n - 1)
                                      mean = (plane(n - 1, i, j) + plane(n - 2, i, j)) / 18.0f;
                                  else
                                      mean =
                                          (plane(a - 1, i, j) + plane(a, i, j) + plane(a + 1, i, j)) / 27.0f;
                                  temp[(a * H + j) * W + i] = std::clamp((mean + v) / 2.0f, 0.0f, 1.0f);
                              }
                      });
    // A separate pass, because the first one needs unmodified neighbours in the slices beside it.
    // Only inner columns are copied: the border cells of temp were never written and hold
    // indeterminate values.
    tbb::parallel_for(size_t(0), n,
                      [&](size_t a)
                      {
                          for (size_t j = 1; j + 1 < H; ++j)
                              std::memcpy(data + (a * H + j) * W + 1, temp + (a * H + j) * W + 1,
                                          (W - 2) * sizeof(float));
                      });
    std::free(temp);
}
