// JPEG 2000 glue over OpenJPEG with memory streams.
#include "Jpeg2000Codec.h"

#include "OpenJpegMemoryStream.h"
#include "PixelPrecision.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// DetectFormat compares these with the start of the data: four bytes mark a bare codestream,
// twelve a JP2 file.
constexpr unsigned char kCodestreamMagic[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr unsigned char kJp2Magic[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// Owns the library objects of one call.
struct OpenJpegCall
{
    // Null until created, so an early return at any point releases just what exists by then.
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    OpenJpegCall() = default;
    // A copy would hold the same pointers and destroy them a second time.
    OpenJpegCall(const OpenJpegCall&) = delete;
    OpenJpegCall& operator=(const OpenJpegCall&) = delete;
    ~OpenJpegCall()
    {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

// Called right after a codec is created, before its setup, so that messages from the setup reach
// these handlers too.
void QuietHandlers(opj_codec_t* codec)
{
    opj_set_info_handler(codec, openjpeg_info, nullptr);
    opj_set_warning_handler(codec, openjpeg_warning, nullptr);
    opj_set_error_handler(codec, openjpeg_error, nullptr);
}

// Only the two forms DICOM carries are tried, picked by their signatures.
bool DetectFormat(const unsigned char* data, size_t length, OPJ_CODEC_FORMAT& format)
{
    // Each length test comes before its memcmp, so data shorter than a signature is never read
    // past its end. The format is left unset when neither matches.
    if (length >= sizeof kCodestreamMagic &&
        std::memcmp(data, kCodestreamMagic, sizeof kCodestreamMagic) == 0)
        format = OPJ_CODEC_J2K;
    else if (length >= sizeof kJp2Magic && std::memcmp(data, kJp2Magic, sizeof kJp2Magic) == 0)
        format = OPJ_CODEC_JP2;
    else
        return false;
    return true;
}

// Guards the unchecked plane reads in Fill. Jpeg2000Decode calls it twice: after the header with
// decoded false, when there are no samples yet, and after decoding with decoded true.
bool ComponentsFitFrame(const opj_image_t* image, const FrameLayout& frame, bool decoded)
{
    if (!image || image->numcomps != frame.samplesPerPixel) return false;
    for (unsigned c = 0; c < image->numcomps; ++c)
    {
        const opj_image_comp_t& comp = image->comps[c];
        // Subsampled components are refused, since Fill reads rows * columns samples from every
        // plane.
        if (comp.dx != 1 || comp.dy != 1 || comp.w != frame.columns || comp.h != frame.rows) return false;
        // A 12-bit component fits a 16-bit frame but not an 8-bit one, where Store would cut off
        // its high bits.
        if (comp.prec == 0 || comp.prec > frame.bitsAllocated) return false;
        if (decoded && !comp.data) return false;
    }
    return true;
}

// Stores one decoded sample (already checked to fit the frame's depth) as a little-endian sample.
template <typename Sample> inline void Store(unsigned char* at, OPJ_INT32 value)
{
    // Going through uint32_t keeps the low bits of a negative value: -5 becomes 0xFFFB in 16 bits
    // and 0xFB in 8, its two's complement form.
    Sample s = Sample(uint32_t(value));
    if constexpr (sizeof(Sample) == 2 && std::endian::native == std::endian::big) s = Sample(s << 8 | s >> 8);
    std::memcpy(at, &s, sizeof s);
}

// One component's plane into samples `stride` apart. The plane into consecutive samples, the case of
// every grey frame and of planar colour, is a loop the compiler vectorises.
template <typename Sample> void Plane(const OPJ_INT32* data, size_t pixels, unsigned char* out, size_t stride)
{
    // The stride counts samples, not bytes, hence the factor sizeof(Sample) in both loops.
    if (stride == 1)
        for (size_t p = 0; p < pixels; ++p)
            Store<Sample>(out + p * sizeof(Sample), data[p]);
    else
        for (size_t p = 0; p < pixels; ++p)
            Store<Sample>(out + p * stride * sizeof(Sample), data[p]);
}

template <typename Sample>
void FillAs(const opj_image_t* image, const FrameLayout& frame, unsigned char* output)
{
    const size_t pixels = frame.PixelCount();
    const unsigned samples = frame.samplesPerPixel;
    if (samples == 1 || frame.planarConfiguration == 1)
    {
        // Planes follow one another: with 100 pixels of 16 bits, plane 2 starts at byte 400.
        for (unsigned s = 0; s < samples; ++s)
            Plane<Sample>(image->comps[s].data, pixels, output + s * pixels * sizeof(Sample), 1);
        return;
    }
    if (samples == 3)
    {
        // Three planes read side by side write each pixel once, rather than three passes over the frame.
        const OPJ_INT32 *r = image->comps[0].data, *g = image->comps[1].data, *b = image->comps[2].data;
        for (size_t p = 0; p < pixels; ++p)
        {
            unsigned char* at = output + 3 * p * sizeof(Sample);
            Store<Sample>(at, r[p]);
            Store<Sample>(at + sizeof(Sample), g[p]);
            Store<Sample>(at + 2 * sizeof(Sample), b[p]);
        }
        return;
    }
    // Two or four interleaved samples take one pass per component, each starting s samples into
    // the first pixel and stepping a whole pixel at a time.
    for (unsigned s = 0; s < samples; ++s)
        Plane<Sample>(image->comps[s].data, pixels, output + s * sizeof(Sample), samples);
}

// Jpeg2000Decode has already refused 32-bit frames, so anything that is not two bytes here is one
// byte.
void Fill(const opj_image_t* image, const FrameLayout& frame, unsigned char* output)
{
    if (frame.BytesPerSample() == 2)
        FillAs<uint16_t>(image, frame, output);
    else
        FillAs<uint8_t>(image, frame, output);
}

void ReadDetails(opj_codec_t* codec, OPJ_CODEC_FORMAT format, Jpeg2000Details* details)
{
    if (!details) return;
    details->codecFormat = int(format);
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    // Missing codestream information does not fail the decode; the caller then gets the format
    // alone.
    if (!info) return;
    details->colourTransform = info->m_default_tile_info.mct != 0;
    // A qmfbid of 1 means the reversible 5-3 wavelet. Only the first component of the default tile
    // is looked at.
    details->reversible =
        info->m_default_tile_info.tccp_info && info->m_default_tile_info.tccp_info[0].qmfbid == 1;
    // The library allocates this structure for the caller, who has to release it.
    opj_destroy_cstr_info(&info);
}
} // namespace

// The output is written only after every check has passed, so a false return leaves both it and
// the details untouched.
bool Jpeg2000Decode(const unsigned char* data, size_t length, const FrameLayout& frame, unsigned char* output,
                    size_t outputSize, Jpeg2000Details* details)
{
    const size_t frameBytes = frame.FrameBytes();
    // FrameBytes gives 0 for an unusable layout, which is refused here along with a buffer too
    // small for the frame.
    if (!data || !length || !output || !frameBytes || outputSize < frameBytes) return false;
    if (frame.bitsAllocated != 8 && frame.bitsAllocated != 16) return false;
    OPJ_CODEC_FORMAT format;
    if (!DetectFormat(data, length, format)) return false;

    OpenJpegCall call;
    call.codec = opj_create_decompress(format);
    if (!call.codec) return false;
    QuietHandlers(call.codec);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(call.codec, &parameters)) return false;
    // Frames decode in parallel one to a thread, so OpenJPEG works in the calling thread alone: a thread
    // count taken from the environment (OPJ_NUM_THREADS) would put a pool of its own under every frame.
    opj_codec_set_threads(call.codec, 0);

    // The stream reads the caller's bytes in place; it never writes to them.
    opj_memory_stream memory{const_cast<OPJ_UINT8*>(data), length, 0, false, 0};
    call.stream = opj_stream_create_default_memory_stream(&memory, 1);
    if (!call.stream) return false;
    if (!opj_read_header(call.stream, call.codec, &call.image)) return false;
    // Checked before decoding, so a header that lies about the frame costs nothing.
    if (!ComponentsFitFrame(call.image, frame, false)) return false;
    // Both steps must succeed: an image whose decompression does not end properly is refused even
    // if opj_decode returned true.
    if (!opj_decode(call.codec, call.stream, call.image) || !opj_end_decompress(call.codec, call.stream))
        return false;
    // Checked again because decoding fills in the component data that Fill is about to read.
    if (!ComponentsFitFrame(call.image, frame, true)) return false;
    Fill(call.image, frame, output);
    ReadDetails(call.codec, format, details);
    return true;
}

// Quality 100 codes losslessly; 0 to 99 code lossily, with a stronger compression the lower the
// number. Since out is cleared first, a false return leaves it empty.
bool Jpeg2000Encode(const unsigned char* pixels, size_t pixelsSize, const FrameLayout& frame, int quality,
                    std::vector<unsigned char>& out, Jpeg2000Details* details, bool componentTransform)
{
    out.clear();
    const size_t frameBytes = frame.FrameBytes();
    if (!pixels || !frameBytes || pixelsSize < frameBytes || quality < 0 || quality > 100) return false;
    if (frame.bitsAllocated != 8 && frame.bitsAllocated != 16) return false;
    const bool lossless = quality == 100;
    const unsigned samples = frame.samplesPerPixel;
    const unsigned precision = CodingPrecision(pixels, frame, frame.isSigned);

    // Four entries are enough, as FrameBytes returns 0 for more than four samples per pixel.
    opj_image_cmptparm_t parts[4];
    std::memset(parts, 0, sizeof parts);
    for (unsigned c = 0; c < samples; ++c)
    {
        parts[c].dx = parts[c].dy = 1;
        parts[c].w = frame.columns;
        parts[c].h = frame.rows;
        parts[c].prec = precision;
        parts[c].sgnd = frame.isSigned ? 1 : 0;
    }
    OpenJpegCall call;
    call.image = opj_image_create(samples, parts, samples >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!call.image) return false;
    call.image->x0 = call.image->y0 = 0;
    // With the origin at 0 and a step of 1, the far corner equals the frame size, matching the w
    // and h of each component.
    call.image->x1 = frame.columns;
    call.image->y1 = frame.rows;

    const size_t count = frame.PixelCount();
    const size_t bytes = frame.BytesPerSample();
    for (size_t s = 0; s < samples; ++s)
    {
        OPJ_INT32* data = call.image->comps[s].data;
        for (size_t p = 0; p < count; ++p)
        {
            // Byte position of sample s of pixel p. For three 16-bit samples, sample 1 of pixel 2
            // is at (2 * 3 + 1) * 2 = 14 when interleaved, and at (100 + 2) * 2 = 204 in planes of
            // 100 pixels.
            const size_t at =
                frame.planarConfiguration == 1 ? (s * count + p) * bytes : (p * samples + s) * bytes;
            if (bytes == 1)
                data[p] = frame.isSigned ? OPJ_INT32(int8_t(pixels[at])) : OPJ_INT32(pixels[at]);
            else
            {
                // Assembled low byte first, so the host's byte order does not matter. Bytes FB FF
                // give 0xFFFB, which is -5 when signed and 65531 otherwise.
                const uint16_t u = uint16_t(pixels[at] | (pixels[at + 1] << 8));
                data[p] = frame.isSigned ? OPJ_INT32(int16_t(u)) : OPJ_INT32(u);
            }
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // The rate is a compression ratio: quality 90 asks for 10 to 1 and quality 0 for 100 to 1,
    // while a rate of 0 sets no limit, as lossless coding needs.
    parameters.tcp_rates[0] = lossless ? 0.0f : float(100 - quality);
    parameters.cp_disto_alloc = 1;
    // The colour transform works on exactly three components, so frames of one, two or four
    // samples go without it whatever the caller asks.
    parameters.tcp_mct = samples == 3 && componentTransform ? 1 : 0;
    parameters.irreversible = lossless ? 0 : 1;
    parameters.cod_format = 0;
    // Each resolution level halves the frame; small frames get fewer.
    parameters.numresolution = 6;
    // Both sides must be at least 2^(numresolution - 1): a frame 20 wide fails at 6, which needs
    // 32, and settles at 5, which needs 16. The count never drops below 1.
    while (parameters.numresolution > 1 && (frame.columns < (1u << (parameters.numresolution - 1)) ||
                                            frame.rows < (1u << (parameters.numresolution - 1))))
        --parameters.numresolution;

    call.codec = opj_create_compress(OPJ_CODEC_J2K);
    if (!call.codec) return false;
    QuietHandlers(call.codec);
    if (!opj_setup_encoder(call.codec, &parameters, call.image)) return false;

    // Starts with no buffer; the encoder's writes fill it, and pData is read back once the stream
    // is closed.
    opj_memory_stream memory{nullptr, 0, 0, true, 0};
    call.stream = opj_stream_create_default_memory_stream(&memory, 0);
    bool ok = call.stream && opj_start_compress(call.codec, call.image, call.stream) &&
              opj_encode(call.codec, call.stream) && opj_end_compress(call.codec, call.stream);
    if (call.stream) opj_stream_destroy(call.stream);
    // Cleared so that the destructor of call does not destroy the stream again.
    call.stream = nullptr;
    // The bytes are copied out before the buffer is freed, and the free runs on failure too.
    if (ok && memory.dataSize) out.assign(memory.pData, memory.pData + memory.dataSize);
    std::free(memory.pData);
    // An encode that reports success but yields no bytes counts as a failure, and the details are
    // then left alone.
    ok = ok && !out.empty();
    if (ok && details)
    {
        details->codecFormat = int(OPJ_CODEC_J2K);
        details->colourTransform = parameters.tcp_mct != 0;
        details->reversible = lossless;
    }
    return ok;
}
