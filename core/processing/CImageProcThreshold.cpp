// Thresholds: values mapped by two bounds by clipping, stretching, a two-level mask or compression.
#include "CImageProc.h"
#include "CImageProcDetail.h"

using namespace imageproc;

namespace
{
// The 256-entry table of the stretch (the span low..high over 0..255) or of the compression (0..255 into
// low..high). Bounds are used as given, in either order.
void ByteTable(CImageProc::THRESHOLDTYPE type, int low, int high, int table[256])
{
    // The difference is taken in 64 bits because two int bounds can lie further apart than an int
    // can hold. A reversed pair gives a negative span: with low 200 and high 100 the stretch sends
    // 200 to 0 and 100 to 255, so the levels run downward.
    const int64_t span = int64_t(high) - low;
    for (int v = 0; v < 256; ++v)
    {
        if (type == CImageProc::THRESHOLD_STRETCH)
        {
            // Equal bounds would divide by zero, so the stretch becomes a test for that one level.
            // Otherwise, with bounds 50 and 150, level 100 gives 50 / 100 * 255 = 127.5, and the
            // added half makes it 128.
            if (span == 0)
                table[v] = v == low ? 255 : 0;
            else
                table[v] = ByteOf(double(float(int64_t(v) - low) / float(span) * 255.0f) + 0.5);
        }
        else
            table[v] = ByteOf(double(float(v) / 255.0f * float(span) + float(low)) + 0.5);
    }
}

// Calls at(x, y, channels, grey, table) for every selected pixel of a colour plane; the table is the
// stretch or compression table of the bounds, filled for those two types only.
template <typename P, typename At>
void ForColourPixels(const Job& job, const P& plane, CImageProc::THRESHOLDTYPE type, int low, int high,
                     At&& at)
{
    // Clip and bilevel leave this array unset, so a callback must not read the table for those two
    // types; both callbacks below keep to that.
    int table[256];
    if (type == CImageProc::THRESHOLD_STRETCH || type == CImageProc::THRESHOLD_COMPRESS)
        ByteTable(type, low, high, table);
    ForSelected(job,
                [&](int x, int y)
                {
                    int b[3];
                    for (int c = 0; c < 3; ++c)
                        b[c] = int(plane.Get(x, y, c));
                    // The three channels form a 24-bit index with channel 0 in the high byte.
                    // GreateGrayArray has to run before this lookup, which is why both callers
                    // invoke it ahead of Process.
                    at(x, y, b, MCImage::m_Gray[(b[0] << 16) | (b[1] << 8) | b[2]], table);
                });
}

// An integer cast to the enum can hold other values. Without this test such a value would reach
// the table branches of the colour code with a table that was never filled.
bool Known(CImageProc::THRESHOLDTYPE type)
{
    return int(type) >= 0 && int(type) <= 3;
}
} // namespace

MCImage* CImageProc::Threshold(int nLow, int nHigh, THRESHOLDTYPE type)
{
    if (!Handled(m_pImage) || !Known(type)) return nullptr;
    // Palette indices are not brightness, so the bounds cannot be compared with them. The same
    // call is repeated, with the same bounds and type, on the processor that ThroughColour hands
    // to the lambda.
    if (m_pImage->GetImageBitCount() == 8 && m_pImage->IsColorImage())
        return ThroughColour([&](CImageProc& p) { return p.Threshold(nLow, nHigh, type); });
    MCImage::GreateGrayArray();
    const int64_t low = nLow, high = nHigh;
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       using P = std::decay_t<decltype(plane)>;
                       if constexpr (P::kColour)
                       {
                           // Clip and bilevel judge a pixel by its grey level and write one value
                           // to all three channels. With bounds 50 and 200, clip turns grey 30
                           // into black and grey 220 into white, while a pixel of grey 100 keeps
                           // its colour. Stretch and compression ignore the grey level and map
                           // each channel through the table.
                           ForColourPixels(job, plane, type, nLow, nHigh,
                                           [&](int x, int y, const int(&b)[3], int L, const int* table)
                                           {
                                               // -1 means no fixed value. Clip leaves it so between
                                               // the bounds, and then neither Put below runs.
                                               int set = -1;
                                               if (type == THRESHOLD_CLIP)
                                                   set = L < low ? 0 : L > high ? 255 : -1;
                                               else if (type == THRESHOLD_BILEVEL)
                                                   set = L >= low && L <= high ? 255 : 0;
                                               for (int c = 0; c < 3; ++c)
                                                   if (set >= 0)
                                                       plane.Put(x, y, c, set);
                                                   else if (type != THRESHOLD_CLIP)
                                                       plane.Put(x, y, c, table[b[c]]);
                                           });
                       }
                       else if constexpr (P::kByte)
                       {
                           int table[256];
                           // Deciding once per level leaves a single lookup per pixel. The 0 given
                           // to stretch and compression is a filler that ByteTable overwrites.
                           for (int v = 0; v < 256; ++v)
                               table[v] = type == THRESHOLD_CLIP      ? (v < low    ? 0
                                                                         : v > high ? 255
                                                                                    : v)
                                          : type == THRESHOLD_BILEVEL ? (v >= low && v <= high ? 255 : 0)
                                                                      : 0;
                           if (type == THRESHOLD_STRETCH || type == THRESHOLD_COMPRESS)
                               ByteTable(type, nLow, nHigh, table);
                           ForSelected(job,
                                       [&](int x, int y) { plane.Put(x, y, 0, table[plane.Get(x, y)]); });
                       }
                       else
                       {
                           // Values below the minimum pass through; one above the maximum is mapped as the
                           // maximum.
                           const int64_t m = job.lo, M = job.hi, span = high - low;
                           // The function receives j, the offset from m. The last argument is true
                           // just for the two types whose branch below calls map(v).
                           const RangeMap map(
                               m, M,
                               [=](int64_t j)
                               {
                                   const int64_t v = m + j;
                                   if (type == THRESHOLD_STRETCH)
                                   {
                                       if (span == 0) return v == low ? M : m;
                                       // With a range of 0..4095 and bounds 1000 and 2000, the
                                       // value 1500 gives 0.5 * 4095 = 2047.5 and becomes 2048.
                                       // The value 500 comes out negative and is clamped to 0.
                                       const float q = float(v - low) / float(span) * float(M - m);
                                       return std::clamp(m + Trunc(double(q) + 0.5), m, M);
                                   }
                                   // A range of one value would divide by zero in the next step.
                                   if (M == m) return v;
                                   // The opposite direction of the stretch: with the same range
                                   // and bounds, 0 goes to 1000 and 4095 to 2000. The clamp
                                   // matters when a bound lies outside m..M.
                                   const float q = float(v - m) / float(M - m) * float(span) + float(low);
                                   return std::clamp(Trunc(double(q) + 0.5), m, M);
                               },
                               type == THRESHOLD_STRETCH || type == THRESHOLD_COMPRESS);
                           ForSelected(job,
                                       [&](int x, int y)
                                       {
                                           const int64_t v = plane.Get(x, y);
                                           if (v < m) return;
                                           // Each branch gives the pixel's own value or one inside m..M.
                                           int64_t u;
                                           // The extremes are those of the image's range, not 0
                                           // and 255. With a range of -1000..3000 and bounds 0 and
                                           // 100, clip turns -50 into -1000, keeps 50 and turns
                                           // 150 into 3000.
                                           if (type == THRESHOLD_CLIP)
                                               u = v < low ? m : v > high ? M : v;
                                           else if (type == THRESHOLD_BILEVEL)
                                               u = v >= low && v <= high ? M : m;
                                           else
                                               u = map(v);
                                           plane.Put(x, y, 0, u);
                                       });
                       }
                   });
}

// Clip and bilevel test the grey level of the whole pixel, as Threshold does, but the outcome is
// written to one channel and the other two stay. nChannel is used directly as an index, so it has
// to be 0, 1 or 2.
MCImage* CImageProc::ThresholdChannel(int nChannel, int nLow, int nHigh, THRESHOLDTYPE type)
{
    if (!Handled(m_pImage) || !Known(type)) return nullptr;
    const Format f = FormatOf(m_pImage);
    if (f == Format::Grey8 && m_pImage->IsColorImage())
        return ThroughColour([&](CImageProc& p) { return p.ThresholdChannel(nChannel, nLow, nHigh, type); });
    // Grey images have no separate channels and give null instead of a copy. Palette images share
    // the Grey8 format, so they have to be caught before this test.
    if (f != Format::Rgb24 && f != Format::Rgba32) return nullptr;
    MCImage::GreateGrayArray();
    return Process(m_pImage, m_pRegion, m_rect,
                   [&](const Job& job, const auto& plane)
                   {
                       ForColourPixels(job, plane, type, nLow, nHigh,
                                       [&](int x, int y, const int(&b)[3], int L, const int* table)
                                       {
                                           int v = b[nChannel];
                                           if (type == THRESHOLD_CLIP)
                                               v = L < nLow ? 0 : L > nHigh ? 255 : v;
                                           else if (type == THRESHOLD_BILEVEL)
                                               v = L >= nLow && L <= nHigh ? 255 : 0;
                                           else
                                               v = table[v];
                                           plane.Put(x, y, nChannel, v);
                                       });
                   });
}

MCImage* CImageProc::ThresholdRed(int nLow, int nHigh, THRESHOLDTYPE type)
{
    return ThresholdChannel(0, nLow, nHigh, type);
}

MCImage* CImageProc::ThresholdGreen(int nLow, int nHigh, THRESHOLDTYPE type)
{
    return ThresholdChannel(1, nLow, nHigh, type);
}

MCImage* CImageProc::ThresholdBlue(int nLow, int nHigh, THRESHOLDTYPE type)
{
    return ThresholdChannel(2, nLow, nHigh, type);
}
