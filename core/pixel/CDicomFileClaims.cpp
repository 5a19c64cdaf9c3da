// What a frame's coded data says of the image it holds, read from the stream's own header before any
// codec runs, and the refusal of a frame whose claims disagree with the data set, could not be held by
// so few bytes, or would take more memory to decode than one frame may.
#include "CDicomFile.h"

#include "ByteReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace
{
struct Claim
{
    bool found = false; // the stream's own header was read
    unsigned rows = 0, columns = 0, samples = 0, bits = 0;
    uint64_t tiles = 1;
    bool lossless = false, progressive = false, arithmetic = false;
};

// Frames up to this size are decoded whatever their coded length, so that a cut-off stream still
// shows what it holds; above it, a stream too short to code the frame is refused.
constexpr uint64_t kShortStreamFloor = uint64_t(64) << 20;
// OpenJPEG keeps the decoded components and the tile being decoded as 32-bit samples each, and a
// record of some kilobytes for every tile the stream declares.
constexpr uint64_t kJ2kBytesPerSample = 8;
constexpr uint64_t kJ2kBytesPerTile = 8192;

const char* FamilyName(CDicomFile::Codec codec)
{
    switch (codec)
    {
    case CDicomFile::Codec::JPEG:
        return "JPEG";
    case CDicomFile::Codec::JPEG_LS:
        return "JPEG-LS";
    case CDicomFile::Codec::JPEG2000:
        return "JPEG 2000";
    case CDicomFile::Codec::RLE:
        return "RLE";
    }
    return "coded";
}

// The frame header of a JPEG or JPEG-LS stream: the first start-of-frame marker (SOF55 for JPEG-LS).
Claim ReadJpegClaim(const unsigned char* d, size_t n, bool jpegLs)
{
    Claim c;
    ByteReader r(d, n, ByteOrder::Big);
    uint16_t soi = 0;
    if (!r.ReadU16(soi) || soi != 0xFFD8) return c;
    while (r.Remaining() >= 4)
    {
        uint8_t ff = 0, marker = 0;
        r.ReadU8(ff);
        if (ff != 0xFF) return c;
        r.ReadU8(marker);
        if (marker == 0xFF)
        {
            r.Seek(r.Position() - 1);
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        uint16_t length = 0;
        if (!r.ReadU16(length) || length < 2) return c;
        const bool sof =
            jpegLs ? marker == 0xF7
                   : marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof)
        {
            uint8_t precision = 0, components = 0;
            uint16_t rows = 0, columns = 0;
            if (!r.ReadU8(precision) || !r.ReadU16(rows) || !r.ReadU16(columns) || !r.ReadU8(components))
                return c;
            c.found = true;
            c.bits = precision;
            c.rows = rows;
            c.columns = columns;
            c.samples = components;
            c.lossless = jpegLs || marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
            c.progressive = !jpegLs && (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE);
            c.arithmetic = !jpegLs && marker >= 0xC9;
            return c;
        }
        if (!r.Skip(size_t(length) - 2)) return c;
    }
    return c;
}

// The SIZ segment of a JPEG 2000 code stream, bare or in the contiguous code-stream box of a JP2 file.
Claim ReadJ2kClaim(const unsigned char* d, size_t n)
{
    Claim c;
    static const unsigned char jp2[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (n >= sizeof jp2 && std::memcmp(d, jp2, sizeof jp2) == 0)
    {
        ByteReader boxes(d, n, ByteOrder::Big);
        while (boxes.Remaining() >= 8)
        {
            const size_t start = boxes.Position();
            uint32_t length = 0, type = 0;
            boxes.ReadU32(length);
            boxes.ReadU32(type);
            uint64_t size = length;
            if (length == 1 && !boxes.ReadU64(size)) return c;
            const size_t header = boxes.Position() - start;
            if (type == 0x6A703263) // 'jp2c'
                return ReadJ2kClaim(d + boxes.Position(), n - boxes.Position());
            if (length == 0 || size < header || size > n - start) return c;
            boxes.Seek(start + size_t(size));
        }
        return c;
    }
    ByteReader r(d, n, ByteOrder::Big);
    uint16_t soc = 0, siz = 0, length = 0, capabilities = 0, components = 0;
    uint32_t xsiz = 0, ysiz = 0, xo = 0, yo = 0, xt = 0, yt = 0, xto = 0, yto = 0;
    if (!r.ReadU16(soc) || soc != 0xFF4F || !r.ReadU16(siz) || siz != 0xFF51 || !r.ReadU16(length) ||
        !r.ReadU16(capabilities) || !r.ReadU32(xsiz) || !r.ReadU32(ysiz) || !r.ReadU32(xo) ||
        !r.ReadU32(yo) || !r.ReadU32(xt) || !r.ReadU32(yt) || !r.ReadU32(xto) || !r.ReadU32(yto) ||
        !r.ReadU16(components))
        return c;
    if (xsiz <= xo || ysiz <= yo || xt == 0 || yt == 0 || xto > xo || yto > yo) return c;
    unsigned bits = 0;
    for (unsigned k = 0; k < components; ++k)
    {
        uint8_t ssiz = 0, dx = 0, dy = 0;
        if (!r.ReadU8(ssiz) || !r.ReadU8(dx) || !r.ReadU8(dy)) return c;
        bits = std::max(bits, unsigned(ssiz & 0x7F) + 1);
    }
    c.found = true;
    c.columns = xsiz - xo;
    c.rows = ysiz - yo;
    c.samples = components;
    c.bits = bits;
    c.tiles = (uint64_t(xsiz - xto) + xt - 1) / xt * ((uint64_t(ysiz - yto) + yt - 1) / yt);
    return c;
}

Claim ReadClaim(CDicomFile::Codec codec, const unsigned char* data, size_t length)
{
    switch (codec)
    {
    case CDicomFile::Codec::JPEG:
        return ReadJpegClaim(data, length, false);
    case CDicomFile::Codec::JPEG_LS:
        return ReadJpegClaim(data, length, true);
    case CDicomFile::Codec::JPEG2000:
        return ReadJ2kClaim(data, length);
    case CDicomFile::Codec::RLE:
        break;
    }
    return {};
}

// Bytes decoding the frame holds at its peak: the frame itself and what the decoder keeps beside it.
uint64_t LayoutBytes(const FrameLayout& frame);

uint64_t DecodingBytes(CDicomFile::Codec codec, const Claim& claim, const FrameLayout& frame, size_t length)
{
    const uint64_t out = LayoutBytes(frame);
    const uint64_t samples = uint64_t(frame.PixelCount()) * frame.samplesPerPixel;
    switch (codec)
    {
    case CDicomFile::Codec::JPEG:
    {
        // A staging copy when the stream's sample width or layout is not the frame's, and the library's
        // coefficients of the whole image for a stream coded in several scans.
        const uint64_t streamBytes = claim.found && claim.bits > 8 ? 2 : 1;
        const bool staged = streamBytes != frame.BytesPerSample() || frame.planarConfiguration == 1;
        return out + (staged ? samples * streamBytes : 0) + (claim.lossless ? 0 : samples * 2);
    }
    case CDicomFile::Codec::JPEG_LS:
        return out + (frame.samplesPerPixel > 1 ? out : 0) + length;
    case CDicomFile::Codec::JPEG2000:
        return out + samples * kJ2kBytesPerSample + claim.tiles * kJ2kBytesPerTile;
    case CDicomFile::Codec::RLE:
        return out + (frame.BytesPerSample() > 1 || frame.planarConfiguration == 0 ? out : 0);
    }
    return out;
}

// The fewest coded bytes that can hold the frame: RLE codes at most 128 bytes in two; a Huffman code
// spends a bit at least on each sample of a lossless stream and on each block of eight by eight of
// the smallest component of a DCT one; JPEG-LS a bit at least on each row. Arithmetic coding and
// JPEG 2000 have no such floor.
uint64_t FewestCodedBytes(CDicomFile::Codec codec, const Claim& claim, const FrameLayout& frame)
{
    const uint64_t samples = uint64_t(frame.PixelCount()) * frame.samplesPerPixel;
    switch (codec)
    {
    case CDicomFile::Codec::RLE:
        return LayoutBytes(frame) / 64;
    case CDicomFile::Codec::JPEG:
        if (!claim.found || claim.arithmetic) return 0;
        return claim.lossless ? samples / 8 : frame.PixelCount() / (8 * 64 * 16);
    case CDicomFile::Codec::JPEG_LS:
        return frame.rows / 8;
    case CDicomFile::Codec::JPEG2000:
        break;
    }
    return 0;
}
// The frame's size in 64 bits, whatever FrameBytes makes of a size past what one buffer holds.
// "W x H pixels of N samples of B bits".
CStringA Shape(unsigned columns, unsigned rows, unsigned samples, unsigned bits)
{
    CStringA text;
    text.Format("%u x %u pixels of %u sample%s of %u bits", columns, rows, samples, samples == 1 ? "" : "s",
                bits);
    return text;
}

uint64_t LayoutBytes(const FrameLayout& frame)
{
    return uint64_t(frame.rows) * frame.columns * std::max(frame.samplesPerPixel, 1u) *
           std::max<unsigned>(frame.bitsAllocated / 8, 1);
}
} // namespace

CStringA CDicomFile::FrameClaimProblem(Codec codec, const unsigned char* data, size_t length,
                                       const FrameLayout& frame, uint64_t budget)
{
    CStringA problem;
    const char* family = FamilyName(codec);
    const Claim claim = ReadClaim(codec, data, length);
    if (claim.found && (claim.columns != frame.columns || (claim.rows != 0 && claim.rows != frame.rows) ||
                        claim.samples != frame.samplesPerPixel || claim.bits > frame.bitsAllocated))
    {
        problem.Format(
            "its %s code stream claims %s, where the header gives %s", family,
            (const char*)Shape(claim.columns, claim.rows, claim.samples, claim.bits),
            (const char*)Shape(frame.columns, frame.rows, frame.samplesPerPixel, frame.bitsAllocated));
        return problem;
    }
    const uint64_t out = LayoutBytes(frame);
    const uint64_t fewest = FewestCodedBytes(codec, claim, frame);
    if (out > kShortStreamFloor && length < fewest)
    {
        problem.Format(
            "its %s (%" PRIu64 " bytes) cannot be coded in the %zu bytes of its %s data",
            (const char*)Shape(frame.columns, frame.rows, frame.samplesPerPixel, frame.bitsAllocated), out,
            length, family);
        return problem;
    }
    const uint64_t needed = DecodingBytes(codec, claim, frame, length);
    if (needed > budget)
        problem.Format(
            "decoding its %s (%s) takes %" PRIu64 " bytes, more than the %" PRIu64
            " bytes one frame may take on this machine",
            (const char*)Shape(frame.columns, frame.rows, frame.samplesPerPixel, frame.bitsAllocated), family,
            needed, budget);
    return problem;
}
