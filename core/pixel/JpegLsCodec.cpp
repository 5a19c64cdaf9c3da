// JPEG-LS glue over CharLS's decoder and encoder classes. CharLS reports errors
// by exceptions; they end here and become a false result.
#include "JpegLsCodec.h"

#include "PixelPrecision.h"

#include <charls/charls.h>

#include <cstring>

namespace
{
// Reorders samples between pixel-interleaved and plane-by-plane layouts.
void Reorder(const unsigned char* from, unsigned char* to, size_t pixels, size_t samples, size_t bytes,
             bool toPlanar)
{
    for (size_t p = 0; p < pixels; ++p)
        for (size_t s = 0; s < samples; ++s)
        {
            const size_t interleaved = (p * samples + s) * bytes;
            const size_t planar = (s * pixels + p) * bytes;
            if (toPlanar)
                std::memcpy(to + planar, from + interleaved, bytes);
            else
                std::memcpy(to + interleaved, from + planar, bytes);
        }
}
// True when the stream ends with FF D9, perhaps followed by one zero byte of padding.
bool EndsWithEndOfImage(const unsigned char* data, size_t length)
{
    if (length && data[length - 1] == 0) --length;
    return length >= 2 && data[length - 2] == 0xFF && data[length - 1] == 0xD9;
}
} // namespace

bool JpegLsDecode(const unsigned char* data, size_t length, const FrameLayout& frame, unsigned char* output,
                  size_t outputSize)
{
    const size_t frameBytes = frame.FrameBytes();
    if (!data || !length || !output || !frameBytes || outputSize < frameBytes) return false;
    if (frame.bitsAllocated != 8 && frame.bitsAllocated != 16) return false;
    // Memory running out, here or inside CharLS, ends the decode like any other error.
    try
    {
        // CharLS spins for seconds over a scan that stops without a marker, so a
        // stream that lacks its end-of-image marker gets one (it then fails fast if
        // it really was cut short).
        std::vector<unsigned char> terminated;
        if (!EndsWithEndOfImage(data, length))
        {
            terminated.reserve(length + 2);
            terminated.assign(data, data + length);
            terminated.push_back(0xFF);
            terminated.push_back(0xD9);
            data = terminated.data();
            length = terminated.size();
        }
        charls::jpegls_decoder decoder;
        decoder.source(data, length);
        decoder.read_header();
        const charls::frame_info info = decoder.frame_info();
        const size_t streamBytesPerSample = info.bits_per_sample > 8 ? 2 : 1;
        if (info.width != frame.columns || info.height != frame.rows ||
            info.component_count != int32_t(frame.samplesPerPixel) ||
            streamBytesPerSample != frame.BytesPerSample())
            return false;
        if (decoder.destination_size() != frameBytes) return false;

        const bool streamPlanar =
            frame.samplesPerPixel > 1 && decoder.interleave_mode() == charls::interleave_mode::none;
        const bool wantPlanar = frame.samplesPerPixel > 1 && frame.planarConfiguration == 1;
        if (streamPlanar == wantPlanar)
        {
            decoder.decode(output, frameBytes);
            return true;
        }
        std::vector<unsigned char> staging(frameBytes);
        decoder.decode(staging.data(), staging.size());
        Reorder(staging.data(), output, frame.PixelCount(), frame.samplesPerPixel, frame.BytesPerSample(),
                wantPlanar);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool JpegLsEncode(const unsigned char* pixels, size_t pixelsSize, const FrameLayout& frame, int nearLossless,
                  std::vector<unsigned char>& out)
{
    out.clear();
    const size_t frameBytes = frame.FrameBytes();
    if (!pixels || !frameBytes || pixelsSize < frameBytes || nearLossless < 0 || nearLossless > 255)
        return false;
    if (frame.bitsAllocated != 8 && frame.bitsAllocated != 16) return false;
    try
    {
        // JPEG-LS codes unsigned samples: signed data is coded as its bit pattern.
        int bits = int(CodingPrecision(pixels, frame, /*asSigned=*/false));
        // CharLS takes the sample width from the precision: keep 16-bit frames two bytes wide.
        if (frame.bitsAllocated == 16 && bits < 9) bits = 9;
        if (bits < 2) bits = 2;
        charls::jpegls_encoder encoder;
        encoder.frame_info({frame.columns, frame.rows, bits, int32_t(frame.samplesPerPixel)});
        if (frame.samplesPerPixel > 1)
            encoder.interleave_mode(frame.planarConfiguration == 1 ? charls::interleave_mode::none
                                                                   : charls::interleave_mode::sample);
        encoder.near_lossless(nearLossless);
        out.resize(encoder.estimated_destination_size());
        encoder.destination(out.data(), out.size());
        out.resize(encoder.encode(pixels, frameBytes));
        return !out.empty();
    }
    catch (...)
    {
        out.clear();
        return false;
    }
}
