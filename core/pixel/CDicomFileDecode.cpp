// Encapsulated pixel data decoded through the codec glue into plain frames.
#include "CDicomFile.h"

#include "CDicomTag7FE0.h"
#include "Jpeg2000Codec.h"
#include "JpegCodec.h"
#include "JpegLsCodec.h"
#include "MemoryBudget.h"
#include "RleCodec.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

namespace
{
// Turns the encapsulated items of the pixel data element into plain frames, or hands back the
// coded bytes of one frame. The Decompress calls build a frame layout from the header fields, map
// fragments to frames, let AdmitFrame check a frame's claim against a memory budget, then decode
// through DecodeFrameInto and DecodeFragments. Frames run in parallel when the whole element is
// decoded, so the refusal and colour transform notes sit behind mutexes. Results go to the
// element's own frame list, to buffers the caller supplies, or to a malloc block the caller must
// free. Running out of memory is caught and reported as false.
struct Fragment
{
    const unsigned char* data;
    size_t size;
};

// A missing item, one without data and one of undefined length come back as a null pointer with
// size 0, so callers can add up sizes without testing first and need to check data only before
// reading.
Fragment FragmentOf(const CDicomTag* item)
{
    if (!item || !item->GetData() || item->IsUndefinedLength()) return {nullptr, 0};
    return {item->GetData(), item->GetDataSize()};
}

bool StartsWith(const Fragment& f, const unsigned char* magic, size_t n)
{
    return f.data && f.size >= n && memcmp(f.data, magic, n) == 0;
}

// True when the fragment opens a new coded image of the family, so that frames split over several
// fragments can be told apart without an offset table.
bool OpensFrame(const Fragment& f, CDicomFile::Codec codec)
{
    // JPEG and JPEG-LS streams open with the same two bytes, so one test serves both. JPEG 2000
    // may come as a bare code stream or inside its file wrapper, hence two signatures.
    static const unsigned char soi[2] = {0xFF, 0xD8};
    static const unsigned char soc[4] = {0xFF, 0x4F, 0xFF, 0x51};
    static const unsigned char jp2[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    switch (codec)
    {
    case CDicomFile::Codec::JPEG:
    case CDicomFile::Codec::JPEG_LS:
        return StartsWith(f, soi, 2);
    case CDicomFile::Codec::JPEG2000:
        return StartsWith(f, soc, 4) || StartsWith(f, jp2, 12);
    case CDicomFile::Codec::RLE:
        // Nothing in an RLE fragment marks a start here, so each one counts as an opening.
        // MapFragments reaches this test only with more fragments than frames, so for RLE the
        // count of openings cannot match and it falls through to one fragment a frame.
        return true;
    }
    return false;
}

// The first fragment and fragment count of each frame: one fragment per frame when the counts agree,
// all fragments for a one-frame data set, else by the Basic Offset Table or, failing that, by the
// fragments that open a coded image. Frames without fragments get a count of 0.
struct Span
{
    // An index into the element's items, where item 0 is the offset table, so a mapped frame has
    // first at 1 or above. The default of 0 and 0 marks a frame without fragments.
    size_t first = 0, count = 0;
};

std::vector<Span> MapFragments(const CDicomTag* element, size_t frames, CDicomFile::Codec codec)
{
    std::vector<Span> map(frames);
    const auto& items = element->GetSQSubTag();
    // Item 0 is the offset table and not a fragment, so it is left out of the count; an element
    // holding just the table has no fragments.
    const size_t fragments = items.size() > 1 ? items.size() - 1 : 0;
    if (frames == 0 || fragments == 0) return map;
    if (fragments > frames && frames == 1)
    {
        map[0] = {1, fragments};
        return map;
    }
    if (fragments > frames)
    {
        // Offset table: entry k is the byte position of frame k's first item after the table.
        const Fragment table = FragmentOf(items[0]);
        // The table is used when it has one 4-byte entry per frame; an empty or odd-sized one
        // sends the mapping on to the search for opening fragments.
        if (table.size == 4 * frames)
        {
            std::vector<size_t> starts;
            uint64_t position = 0;
            size_t k = 0;
            // Walks the items once, matching entry k against the running byte position. With 2
            // frames, fragments of 100, 50 and 80 bytes and entries 0 and 166, the positions are
            // 0, 108 and 166, so starts becomes 1 and 3: frame 0 gets items 1 and 2, frame 1 gets
            // item 3.
            for (size_t i = 1; i < items.size() && k < frames; ++i)
            {
                uint32_t offset;
                // Copied out with memcpy because the entry may not be aligned for a 32-bit read.
                memcpy(&offset, table.data + 4 * k, 4);
                if (offset == position)
                {
                    starts.push_back(i);
                    ++k;
                }
                else if (offset < position)
                    break;
                // An item takes 8 bytes of tag and length ahead of its data, and the offsets count
                // those too.
                position += 8 + uint64_t(FragmentOf(items[i]).size);
            }
            // A table that matched for some frames only is dropped whole, since a partial map
            // would give fragments to the wrong frames.
            if (starts.size() == frames)
            {
                for (size_t f = 0; f < frames; ++f)
                    map[f] = {starts[f], (f + 1 < frames ? starts[f + 1] : items.size()) - starts[f]};
                return map;
            }
        }
        std::vector<size_t> starts;
        for (size_t i = 1; i < items.size(); ++i)
            if (OpensFrame(FragmentOf(items[i]), codec)) starts.push_back(i);
        // The openings are believed only if there is exactly one per frame and the first fragment
        // is one of them; otherwise leading fragments would belong to no frame.
        if (starts.size() == frames && starts[0] == 1)
        {
            for (size_t f = 0; f < frames; ++f)
                map[f] = {starts[f], (f + 1 < frames ? starts[f + 1] : items.size()) - starts[f]};
            return map;
        }
    }
    // Frame f takes item f + 1. With fewer fragments than frames, the later frames keep a count of
    // 0 and fail on their own when decoded.
    for (size_t f = 0; f < frames && f < fragments; ++f)
        map[f] = {f + 1, 1};
    return map;
}

// Precision and process of the stream's frame header; false when there is none.
bool JpegFrameHeader(const unsigned char* d, size_t n, int& precision, bool& lossless)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= n)
    {
        if (d[i] != 0xFF) return false;
        const unsigned marker = d[i + 1];
        // Extra 0xFF bytes may pad the space before a marker, so step one byte and look again.
        if (marker == 0xFF)
        {
            ++i;
            continue;
        }
        // These markers stand alone without a length field; reading one would take the bytes of
        // the next marker as a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            i += 2;
            continue;
        }
        const size_t length = size_t(d[i + 2]) << 8 | d[i + 3];
        // The range 0xC0 to 0xCF holds the frame headers, but 0xC4, 0xC8 and 0xCC within it are
        // other segments whose fifth byte is not a precision.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof)
        {
            // The loop guarantees four bytes from i, while the precision is the fifth, so it needs
            // its own bound.
            if (i + 4 >= n) return false;
            precision = d[i + 4];
            lossless = marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
            return true;
        }
        // The length includes its own two bytes but not the marker's two. Even a length of 0 moves
        // i forward by 2, so the walk ends.
        i += 2 + length;
    }
    return false;
}

// Moves pixel-interleaved samples into planes, in place through a copy.
void ToPlanes(unsigned char* data, size_t pixels, size_t samples, size_t bytes)
{
    std::vector<unsigned char> copy(data, data + pixels * samples * bytes);
    for (size_t p = 0; p < pixels; ++p)
        for (size_t s = 0; s < samples; ++s)
            memcpy(data + (s * pixels + p) * bytes, copy.data() + (p * samples + s) * bytes, bytes);
}

// JPEG through the build that suits the stream: the header's bits stored may not be what was coded.
bool DecodeJpeg(const unsigned char* data, size_t length, const FrameLayout& frame, int headerPrecision,
                bool rgb, unsigned char* output, size_t outputSize, const JpegRowsDone* rowsDone)
{
    int precision = headerPrecision;
    bool lossless = false;
    if (JpegFrameHeader(data, length, precision, lossless))
        precision = precision <= 8 ? 8 : !lossless && precision <= 12 ? 12 : 16;
    const size_t pixels = frame.PixelCount();
    const size_t streamBytes = precision <= 8 ? 1 : 2;
    const size_t needed = pixels * frame.samplesPerPixel * streamBytes;
    std::vector<unsigned char> staging;
    // The decoder may write straight to the output only if the sample width matches and no
    // reordering into planes is to follow. Otherwise it writes to staging, and the frame is
    // converted from there.
    const bool direct = streamBytes == frame.BytesPerSample() &&
                        !(frame.planarConfiguration == 1 && frame.samplesPerPixel > 1);
    unsigned char* target = output;
    if (!direct)
    {
        staging.resize(needed);
        target = staging.data();
    }
    FrameLayout decoded;
    // Rows decoded into a staging buffer are not the output's yet.
    if (!JPEG_Decompress(data, length, precision, target, direct ? outputSize : needed, &decoded, rgb,
                         direct ? rowsDone : nullptr))
        return false;
    // A stream of another size or sample count than the header describes is not this frame.
    if (decoded.rows != frame.rows || decoded.columns != frame.columns ||
        decoded.samplesPerPixel != frame.samplesPerPixel || decoded.BytesPerSample() != streamBytes)
        return false;
    if (direct) return true;
    // Two-byte samples would lose their high byte in a one-byte frame, so the frame fails instead.
    if (streamBytes == 2 && frame.BytesPerSample() == 1) return false;
    if (streamBytes == 1 && frame.BytesPerSample() == 2)
    {
        // Widens to 16 bits with the low byte first: a sample of 0x7F becomes 0x7F 0x00. Here
        // needed equals the number of samples, as the stream has one byte each.
        for (size_t k = 0; k < needed; ++k)
        {
            output[2 * k] = staging[k];
            output[2 * k + 1] = 0;
        }
    }
    else
        memcpy(output, staging.data(), needed);
    if (frame.planarConfiguration == 1 && frame.samplesPerPixel > 1)
        ToPlanes(output, pixels, frame.samplesPerPixel, frame.BytesPerSample());
    // With staging the decoder was given no row callback, so the rows are reported in one go,
    // after widening and reordering have finished.
    if (rowsDone) (*rowsDone)(0, frame.rows);
    return true;
}
} // namespace

FrameLayout CDicomFile::DecodedFrameLayout() const
{
    FrameLayout f;
    // Without a positive size the default layout goes back; callers in this code test FrameBytes()
    // for 0 before they decode.
    if (m_nRows <= 0 || m_nColumns <= 0) return f;
    // Samples of 8 bits in 16-bit cells are decoded into one byte each, so the frame takes half
    // the space the header's allocation suggests. This layout, not the header fields, gives the
    // size of a decoded frame.
    const bool narrow16 = m_nBitsAllocated == 16 && m_nBitsStored == 8;
    f.rows = (unsigned)m_nRows;
    f.columns = (unsigned)m_nColumns;
    f.bitsAllocated = narrow16 ? 8 : (unsigned)std::max<int>(m_nBitsAllocated, 0);
    f.bitsStored = narrow16 ? 8 : (unsigned)std::max<int>(m_nBitsStored, 0);
    f.samplesPerPixel = std::max<unsigned>(m_nSamplesPerPixel, 1);
    // Colour without a samples count is three samples a pixel.
    if (m_nSamplesPerPixel < 2 && !IsMonochrome() && !IsPaletteColor()) f.samplesPerPixel = 3;
    f.planarConfiguration = f.samplesPerPixel > 1 && m_nPlanarConfiguration == 1 ? 1 : 0;
    f.isSigned = m_nPixelRepresentation == 1;
    return f;
}

bool CDicomFile::DecodeFragments(Codec codec, const unsigned char* data, size_t length,
                                 const FrameLayout& frame, unsigned char* output, size_t outputSize,
                                 Jpeg2000Details* j2k, const std::function<void(size_t, size_t)>* rowsDone)
{
    switch (codec)
    {
    case Codec::JPEG:
    {
        // A fallback precision, which DecodeJpeg replaces with the one in the stream's frame
        // header if it finds one. For 10 bits stored it is the bits allocated, and for lossless
        // data of 9 bits or more it is 16.
        int precision = m_nBitsStored == 10 ? m_nBitsAllocated : m_nBitsStored;
        if (PixelCompression().CompareNoCase("JPEG Lossless") == 0 && precision >= 9) precision = 16;
        return DecodeJpeg(data, length, frame, precision, IsRGBColor(), output, outputSize, rowsDone);
    }
    case Codec::JPEG_LS:
        return JpegLsDecode(data, length, frame, output, outputSize);
    case Codec::JPEG2000:
    {
        Jpeg2000Details details;
        if (!Jpeg2000Decode(data, length, frame, output, outputSize, &details)) return false;
        // With no details to fill, the format goes straight into the member without a lock. Calls
        // that decode frames in parallel must therefore pass their own details and set the member
        // afterwards.
        if (j2k)
            *j2k = details;
        else
            m_nJPEG2000Codec = details.codecFormat;
        // Signed data coded as unsigned components comes out without its sign; extending from bits
        // stored gives it back and leaves samples that were coded signed as they are.
        const unsigned stored = frame.Precision();
        if (frame.isSigned && frame.BytesPerSample() == 2 && stored > 1 && stored < 16)
            for (size_t k = 0; k + 1 < frame.FrameBytes(); k += 2)
            {
                // With 12 bits stored, 0x0FFF keeps its 12 bits, has bit 11 set and becomes
                // 0xFFFF, which is -1; 0x07FF has bit 11 clear and stays 2047. Bits above the
                // stored ones are masked off first, so a sample already extended gives the same
                // result.
                const unsigned v = unsigned(output[k] | output[k + 1] << 8) & ((1u << stored) - 1);
                const unsigned extended = v & (1u << (stored - 1)) ? v | (0xFFFFu << stored) : v;
                output[k] = uint8_t(extended);
                output[k + 1] = uint8_t(extended >> 8);
            }
        return true;
    }
    case Codec::RLE:
        return RleDecodeFrame(data, length, frame, output, outputSize);
    }
    return false;
}

bool CDicomFile::DecodeFrameInto(Codec codec, const CDicomTag* element, size_t first, size_t count,
                                 const FrameLayout& frame, unsigned char* output, size_t outputSize,
                                 Jpeg2000Details* j2k, const std::function<void(size_t, size_t)>* rowsDone)
{
    // The output must hold a full frame before a decoder sees it; a count of 0 is how MapFragments
    // marks a frame without fragments.
    if (!element || count == 0 || !output || frame.FrameBytes() == 0 || outputSize < frame.FrameBytes())
        return false;
    const auto& items = element->GetSQSubTag();
    if (first + count > items.size()) return false;
    // Memory that runs out for the joined stream or a decoder's staging fails this frame alone; nothing
    // is thrown across the frame loop.
    try
    {
        Fragment stream = FragmentOf(items[first]);
        // Declared outside the branch because stream points into it until decoding ends. A single
        // fragment is read in place from the element, without a copy.
        std::vector<unsigned char> joined;
        if (count > 1)
        {
            for (size_t i = first; i < first + count; ++i)
            {
                const Fragment f = FragmentOf(items[i]);
                if (f.data) joined.insert(joined.end(), f.data, f.data + f.size);
            }
            stream = {joined.data(), joined.size()};
        }
        if (!stream.data || stream.size == 0) return false;
        if (!DecodeFragments(codec, stream.data, stream.size, frame, output, outputSize, j2k, rowsDone))
            return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The JPEG decoder tells its rows itself; the others give the frame whole.
    if (rowsDone && codec != Codec::JPEG) (*rowsDone)(0, frame.rows);
    return true;
}

bool CDicomFile::AdmitFrame(Codec codec, const CDicomTag* element, size_t first, size_t count,
                            const FrameLayout& frame, size_t index, uint64_t budget)
{
    // Nothing to judge is not a refusal: a frame without fragments or readable data passes here
    // and fails later in decoding, leaving no refusal text.
    if (!element || count == 0) return true;
    const auto& items = element->GetSQSubTag();
    if (first >= items.size()) return true;
    // The stream's header is in its first fragment; its length is that of all of them.
    const Fragment head = FragmentOf(items[first]);
    size_t length = 0;
    for (size_t i = first; i < first + count && i < items.size(); ++i)
        length += FragmentOf(items[i]).size;
    if (!head.data) return true;
    const CStringA problem = FrameClaimProblem(codec, head.data, length, frame, budget);
    if (problem.IsEmpty()) return true;
    const std::lock_guard<std::mutex> lock(m_refusalMutex);
    // Keeps the refusal of the lowest frame, whatever order parallel frames finish in. If frame 5
    // is refused first and frame 2 after it, the text ends up naming frame 2; the reset value
    // SIZE_MAX lets the first refusal in.
    if (index < m_nRefusedFrame)
    {
        m_nRefusedFrame = index;
        m_strRefusal.Format("frame %u is not decoded: %s", (unsigned)index, (const char*)problem);
    }
    return false;
}

// Runs the admission check for the first count frames without decoding them. It returns true if
// there is no encapsulated data to check.
bool CDicomFile::AdmitFrames(Codec codec, size_t count)
{
    auto* element = GetTag(0x7FE0, 0x0010);
    const FrameLayout frame = DecodedFrameLayout();
    if (!element || element->GetSQTagCount() == 0 || count == 0) return true;
    const size_t frames = (size_t)std::max(m_nFrames, 1);
    const std::vector<Span> map = MapFragments(element, frames, codec);
    const uint64_t budget = OneTaskMemoryBudget();
    bool all = true;
    for (size_t i = 0; i < count && i < frames; ++i)
        all = AdmitFrame(codec, element, map[i].first, map[i].count, frame, i, budget) && all;
    return all;
}

void CDicomFile::NoteColourTransform(size_t frame, bool used)
{
    const std::lock_guard<std::mutex> lock(m_transformMutex);
    // Frames may be noted in any order; the gap up to this one is filled with 0, which
    // FrameDecodedAsRgb reads as not transformed.
    if (frame >= m_vColourTransformed.size()) m_vColourTransformed.resize(frame + 1, 0);
    m_vColourTransformed[frame] = used;
}

bool CDicomFile::FrameDecodedAsRgb(unsigned int frame) const
{
    const std::lock_guard<std::mutex> lock(m_transformMutex);
    return frame < m_vColourTransformed.size() && m_vColourTransformed[frame];
}

// Sets the index back to SIZE_MAX, above any frame, so that the next refusal is recorded again.
// AdmitFrame only lowers it.
void CDicomFile::ForgetRefusals()
{
    const std::lock_guard<std::mutex> lock(m_refusalMutex);
    m_nRefusedFrame = SIZE_MAX;
    m_strRefusal.Empty();
}

// Returns a block the caller owns and must release with free(), or null with size 0.
unsigned char* CDicomFile::DecodeFrame(Codec codec, const CDicomTag* element, size_t first, size_t count,
                                       const FrameLayout& frame, unsigned int& size, Jpeg2000Details* j2k)
{
    size = 0;
    const size_t frameBytes = frame.FrameBytes();
    if (!element || count == 0 || frameBytes == 0) return nullptr;
    // An RLE frame that decodes fills every byte; other decoders may leave parts untouched.
    auto* out = static_cast<unsigned char*>(codec == Codec::RLE ? malloc(frameBytes) : calloc(frameBytes, 1));
    if (!out) return nullptr;
    if (!DecodeFrameInto(codec, element, first, count, frame, out, frameBytes, j2k))
    {
        free(out);
        return nullptr;
    }
    size = (unsigned int)frameBytes;
    return out;
}

bool CDicomFile::DecompressAll(Codec codec)
{
    try
    {
        return DecompressAllOrThrow(codec);
    }
    catch (const std::bad_alloc&)
    {
        // Frames not yet handed to the element are still the list's.
        for (unsigned char* frame : m_vDecodedFrames)
            free(frame);
        m_vDecodedFrames.clear();
        m_vDecodedSizes.clear();
        return false;
    }
}

bool CDicomFile::DecompressAllOrThrow(Codec codec)
{
    auto* element = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    const FrameLayout frame = DecodedFrameLayout();
    if (!element || element->GetSQTagCount() == 0 || frame.FrameBytes() == 0 || m_nFrames < 0) return false;
    const size_t frames = (size_t)std::max(m_nFrames, 1);
    // A preview decodes just the first frame, while the map is still built for the full number so
    // that its fragments are found correctly.
    const size_t count = IsPreview() ? 1 : (size_t)m_nFrames;
    const std::vector<Span> map = MapFragments(element, frames, codec);
    m_vDecodedFrames.assign(count, nullptr);
    m_vDecodedSizes.assign(count, 0);
    // Frames decode independently, so they run in parallel; each keeps its own code-stream format and
    // the last frame that decoded sets the file's, as a frame-by-frame loop would.
    std::vector<Jpeg2000Details> streams(count);
    // A vector of char and not of bool: parallel frames write neighbouring entries, and packed
    // bits would share a byte.
    std::vector<char> told(count, 0);
    const uint64_t budget = OneTaskMemoryBudget();
    tbb::parallel_for(size_t(0), count,
                      [&](size_t i)
                      {
                          unsigned int size = 0;
                          if (!AdmitFrame(codec, element, map[i].first, map[i].count, frame, i, budget))
                              return;
                          m_vDecodedFrames[i] =
                              DecodeFrame(codec, element, map[i].first, map[i].count, frame, size, &streams[i]);
                          m_vDecodedSizes[i] = size;
                          told[i] = codec == Codec::JPEG2000 && m_vDecodedFrames[i];
                      });
    bool all = true;
    for (size_t i = 0; i < count; ++i)
    {
        all = all && m_vDecodedFrames[i];
        // Done after the parallel part, in frame order, so the member ends with the format of the
        // highest decoded frame whichever worker finished last.
        if (!told[i]) continue;
        m_nJPEG2000Codec = streams[i].codecFormat;
        NoteColourTransform(i, streams[i].colourTransform);
    }
    // Frame i lands at index i, a frame that failed as an empty entry, so no later frame moves up.
    element->FreeFrames();
    for (size_t i = 0; i < count; ++i)
        element->AddFrame(std::exchange(m_vDecodedFrames[i], nullptr), (unsigned int)m_vDecodedSizes[i]);
    m_vDecodedFrames.clear();
    m_vDecodedSizes.clear();
    return all;
}

bool CDicomFile::DecodesWholeFrames(Codec codec)
{
    // These decoders report a frame decoded only once they have written all of its rows (JPEG), its
    // whole destination (JPEG-LS) or every byte of every segment (RLE); JPEG 2000 may leave parts alone.
    return codec == Codec::JPEG || codec == Codec::JPEG_LS || codec == Codec::RLE;
}

// Decodes frames into buffers the caller owns, one target per frame, each of at least targetBytes.
// A false result can still leave some frames complete: those for which decoded was called.
bool CDicomFile::DecompressInto(Codec codec, const std::vector<unsigned char*>& targets, size_t targetBytes,
                                const std::function<void(size_t)>& decoded,
                                const std::function<void(size_t, size_t, size_t)>* rowsDone)
{
    try
    {
        return DecompressIntoOrThrow(codec, targets, targetBytes, decoded, rowsDone);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CDicomFile::DecompressIntoOrThrow(Codec codec, const std::vector<unsigned char*>& targets,
                                       size_t targetBytes, const std::function<void(size_t)>& decoded,
                                       const std::function<void(size_t, size_t, size_t)>* rowsDone)
{
    // JPEG 2000 is turned away because parts of a caller's buffer could keep old contents. It also
    // means the null details passed below never lead to an unlocked write of the format member.
    if (!DecodesWholeFrames(codec)) return false;
    auto* element = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    const FrameLayout frame = DecodedFrameLayout();
    if (!element || element->GetSQTagCount() == 0 || frame.FrameBytes() == 0 || m_nFrames < 0 ||
        targetBytes < frame.FrameBytes())
        return false;
    const size_t frames = (size_t)std::max(m_nFrames, 1);
    // Extra targets beyond the frame count are ignored, and fewer targets decode just the first
    // frames.
    const size_t count = std::min(targets.size(), IsPreview() ? size_t(1) : (size_t)m_nFrames);
    const std::vector<Span> map = MapFragments(element, frames, codec);
    std::vector<char> ok(count, 0);
    const uint64_t budget = OneTaskMemoryBudget();
    tbb::parallel_for(size_t(0), count,
                      [&](size_t i)
                      {
                          if (!AdmitFrame(codec, element, map[i].first, map[i].count, frame, i, budget))
                              return;
                          // Adds the frame index to the row reports. It is handed on only if
                          // rowsDone is set, so the pointer is not followed when null.
                          const std::function<void(size_t, size_t)> rows = [&](size_t first, size_t n)
                          { (*rowsDone)(i, first, n); };
                          ok[i] = targets[i] && DecodeFrameInto(codec, element, map[i].first, map[i].count,
                                                                frame, targets[i], targetBytes, nullptr,
                                                                rowsDone ? &rows : nullptr);
                          // Runs on the worker that decoded the frame, possibly at the same time
                          // as for others and out of frame order, so the callback must cope with
                          // both. The same holds for rowsDone.
                          if (ok[i]) decoded(i);
                      });
    // Frames decoded before into the element's list are stale beside the ones just made.
    element->FreeFrames();
    return std::all_of(ok.begin(), ok.end(), [](char b) { return b != 0; });
}

bool CDicomFile::DecompressOne(Codec codec, unsigned int frameIndex, unsigned char** out, unsigned int& size)
{
    size = 0;
    if (!out) return false;
    *out = nullptr;
    try
    {
        return DecompressOneOrThrow(codec, frameIndex, out, size);
    }
    catch (const std::bad_alloc&)
    {
        // The frame may already be in *out when noting its colour transform runs out of memory, so
        // it is released here and the caller sees null and size 0.
        free(*out);
        *out = nullptr;
        size = 0;
        return false;
    }
}

bool CDicomFile::DecompressOneOrThrow(Codec codec, unsigned int frameIndex, unsigned char** out,
                                      unsigned int& size)
{
    auto* element = GetTag(0x7FE0, 0x0010);
    const FrameLayout frame = DecodedFrameLayout();
    if (!element || element->GetSQTagCount() == 0 || frame.FrameBytes() == 0) return false;
    const size_t frames = (size_t)std::max(m_nFrames, 1);
    // A frame count of 0 or less is treated as one frame, so index 0 is still accepted.
    if (frameIndex >= frames) return false;
    const std::vector<Span> map = MapFragments(element, frames, codec);
    if (!AdmitFrame(codec, element, map[frameIndex].first, map[frameIndex].count, frame, frameIndex,
                    OneTaskMemoryBudget()))
        return false;
    Jpeg2000Details stream;
    *out = DecodeFrame(codec, element, map[frameIndex].first, map[frameIndex].count, frame, size, &stream);
    if (*out && codec == Codec::JPEG2000)
    {
        m_nJPEG2000Codec = stream.codecFormat;
        NoteColourTransform(frameIndex, stream.colourTransform);
    }
    return *out != nullptr;
}

// Like its three siblings, replaces the element's frame list and returns false if a frame failed,
// though the others are kept in the list.
bool CDicomFile::DecompressJPEG()
{
    return DecompressAll(Codec::JPEG);
}
bool CDicomFile::DecompressJPEG_LS()
{
    return DecompressAll(Codec::JPEG_LS);
}
bool CDicomFile::DecompressJPEG2000()
{
    return DecompressAll(Codec::JPEG2000);
}
bool CDicomFile::DecompressRLE()
{
    return DecompressAll(Codec::RLE);
}
// This and the other single-frame calls leave the element's list alone; on success *out belongs to
// the caller, who releases it with free().
bool CDicomFile::DecompressJPEGFrame(unsigned int frame, unsigned char** out, unsigned int& size)
{
    return DecompressOne(Codec::JPEG, frame, out, size);
}
bool CDicomFile::DecompressJPEG_LSFrame(unsigned int frame, unsigned char** out, unsigned int& size)
{
    return DecompressOne(Codec::JPEG_LS, frame, out, size);
}
bool CDicomFile::DecompressJPEG2000Frame(unsigned int frame, unsigned char** out, unsigned int& size)
{
    return DecompressOne(Codec::JPEG2000, frame, out, size);
}
bool CDicomFile::DecompressRLEFrame(unsigned int frame, unsigned char** out, unsigned int& size)
{
    return DecompressOne(Codec::RLE, frame, out, size);
}

bool CDicomFile::StoredCodec(Codec& codec)
{
    // The coding the element was read or built in, whatever transfer syntax has been set since.
    const CStringA compression = PixelCompression();
    // The longer names go first because the bare "JPEG" prefix matches them too. "JPEG Lossless"
    // starts with "JPEG Lo", so it passes both tests and ends as plain JPEG.
    if (compression.Left(7) == "JPEG-LS")
        codec = Codec::JPEG_LS;
    else if (compression.Left(8) == "JPEG2000")
        codec = Codec::JPEG2000;
    else if (compression.Left(4) == "JPEG")
        codec = Codec::JPEG;
    else if (compression == "RLE")
        codec = Codec::RLE;
    else
        return false;
    // The codec may be set even when this is false, so callers must rely on the return value.
    return IsEncapsulatedPixelData(GetTag(0x7FE0, 0x0010));
}

// Gives the frame's coded bytes undecoded, its fragments joined in order without item headers. No
// admission check runs here, and a frame without fragments gives false and an empty vector.
bool CDicomFile::StoredFrameCode(unsigned int frameIndex, std::vector<unsigned char>& out)
{
    out.clear();
    Codec codec;
    if (!StoredCodec(codec)) return false;
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    const size_t frames = (size_t)std::max(m_nFrames, 1);
    if (frameIndex >= frames) return false;
    const std::vector<Span> map = MapFragments(element, frames, codec);
    const auto& items = element->GetSQSubTag();
    for (size_t k = map[frameIndex].first;
         k < map[frameIndex].first + map[frameIndex].count && k < items.size(); ++k)
    {
        const Fragment f = FragmentOf(items[k]);
        if (f.data) out.insert(out.end(), f.data, f.data + f.size);
    }
    return !out.empty();
}
