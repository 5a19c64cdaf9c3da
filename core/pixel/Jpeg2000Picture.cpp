#include "Jpeg2000Picture.h"

#include "MCImage.h"
#include "MemoryBudget.h"
#include "OpenJpegMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// The forms tried in turn; the first that decodes wins, so a code stream named ".jp2" still opens.
constexpr OPJ_CODEC_FORMAT kFormats[] = {OPJ_CODEC_J2K, OPJ_CODEC_JPT, OPJ_CODEC_JP2, OPJ_CODEC_JPP,
                                         OPJ_CODEC_JPX};

constexpr uint64_t kImageHeaderBytes = sizeof(_MIMAGEHEADER);
constexpr uint64_t kGreyPaletteBytes = 1024;

// The library objects of one attempt, released on every path.
struct Attempt
{
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    opj_memory_stream memory{}; // the stream's user data: lives as long as the stream
    Attempt() = default;
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;
    ~Attempt()
    {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

// Bytes a pixel of the image the components become; 0 for a layout that is not shown.
unsigned OutputBytesPerPixel(const opj_image_t& image)
{
    const OPJ_UINT32 prec = image.comps[0].prec;
    if (image.numcomps == 1) return prec == 8 ? 1 : (prec == 12 || prec == 16) ? 2 : 0;
    // Colour needs three components; with two, the second cannot be placed.
    if (image.numcomps >= 3) return prec == 8 ? 3 : 0;
    return 0;
}

// The components must agree in size and precision, since each pixel takes one sample of each; a
// component smaller than the first would be read past its end.
bool ComponentsAgree(const opj_image_t& image, bool decoded)
{
    if (image.numcomps == 0 || !image.comps) return false;
    const opj_image_comp_t& first = image.comps[0];
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c)
    {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.w != first.w || comp.h != first.h || comp.prec != first.prec) return false;
        if (decoded && !comp.data) return false;
    }
    return first.w != 0 && first.h != 0;
}

// Sizes in 64 bits: the library's decoded samples (four bytes each) and the image buffer, which is
// sized in 32 bits.
bool SizesFit(const opj_image_t& image, unsigned bytesPerPixel, uint64_t maxDecodedBytes)
{
    const uint64_t pixels = uint64_t(image.comps[0].w) * image.comps[0].h;
    if (pixels > maxDecodedBytes / 4 / image.numcomps) return false;
    return pixels * bytesPerPixel <=
           std::numeric_limits<uint32_t>::max() - kImageHeaderBytes - kGreyPaletteBytes;
}

enum class Outcome
{
    Decoded,
    Failed,  // the next form is tried
    Refused, // the header read but shows a layout that is not shown: no other form is tried
};

Outcome Decode(std::span<const uint8_t> file, OPJ_CODEC_FORMAT format, uint64_t maxDecodedBytes, Attempt& a)
{
    a.codec = opj_create_decompress(format);
    if (!a.codec) return Outcome::Failed;
    opj_set_info_handler(a.codec, openjpeg_info, nullptr);
    opj_set_warning_handler(a.codec, openjpeg_warning, nullptr);
    opj_set_error_handler(a.codec, openjpeg_error, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(a.codec, &parameters)) return Outcome::Failed;
    // The input stream only reads its block.
    a.memory = opj_memory_stream{const_cast<OPJ_UINT8*>(file.data()), file.size(), 0, false, 0};
    a.stream = opj_stream_create_default_memory_stream(&a.memory, 1);
    if (!a.stream) return Outcome::Failed;
    if (!opj_read_header(a.stream, a.codec, &a.image) || !a.image) return Outcome::Failed;
    // Refused before the samples are decoded, so a crafted header cannot make the library allocate them.
    if (!ComponentsAgree(*a.image, false)) return Outcome::Refused;
    const unsigned bytesPerPixel = OutputBytesPerPixel(*a.image);
    if (bytesPerPixel == 0 || !SizesFit(*a.image, bytesPerPixel, maxDecodedBytes)) return Outcome::Refused;
    if (!opj_decode(a.codec, a.stream, a.image) || !opj_end_decompress(a.codec, a.stream))
        return Outcome::Failed;
    return Outcome::Decoded;
}

MCImage* Convert(const opj_image_t& image)
{
    if (!ComponentsAgree(image, true)) return nullptr;
    const unsigned bytesPerPixel = OutputBytesPerPixel(image);
    if (bytesPerPixel == 0 || !SizesFit(image, bytesPerPixel, std::numeric_limits<uint64_t>::max()))
        return nullptr;
    const opj_image_comp_t& first = image.comps[0];
    const size_t pixels = size_t(first.w) * first.h;
    std::vector<uint8_t> bits;
    try
    {
        bits.resize(pixels * bytesPerPixel);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    std::unique_ptr<MCImage> out;
    if (bytesPerPixel == 1)
    {
        for (size_t k = 0; k < pixels; ++k)
            bits[k] = uint8_t(first.data[k]);
        out = std::make_unique<MCImage>(bits.data(), first.w, first.h, 8, false, 0, 255, 0, 0u);
    }
    else if (bytesPerPixel == 2)
    {
        for (size_t k = 0; k < pixels; ++k)
        {
            const uint16_t v = uint16_t(first.data[k]);
            std::memcpy(&bits[2 * k], &v, 2);
        }
        out = std::make_unique<MCImage>(bits.data(), first.w, first.h, uint8_t(first.prec), first.sgnd != 0,
                                        0, 0, 0, 0u);
    }
    else
    {
        const OPJ_INT32* red = image.comps[0].data;
        const OPJ_INT32* green = image.comps[1].data;
        const OPJ_INT32* blue = image.comps[2].data;
        for (size_t k = 0; k < pixels; ++k)
        {
            bits[3 * k] = uint8_t(red[k]);
            bits[3 * k + 1] = uint8_t(green[k]);
            bits[3 * k + 2] = uint8_t(blue[k]);
        }
        out = std::make_unique<MCImage>(bits.data(), first.w, first.h, 24, false, 0, 255, 0, 0u);
    }
    return out->GetImage() ? out.release() : nullptr;
}
} // namespace

bool HasJpeg2000Extension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot);
    if (ext.size() != 4) return false;
    std::string lower(ext);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower == ".jp2" || lower == ".j2k";
}

MCImage* DecodeJpeg2000Picture(std::span<const uint8_t> file, uint64_t maxDecodedBytes)
{
    if (file.empty()) return nullptr;
    maxDecodedBytes = std::min(maxDecodedBytes, OneTaskMemoryBudget());
    for (OPJ_CODEC_FORMAT format : kFormats)
    {
        Attempt a;
        const Outcome outcome = Decode(file, format, maxDecodedBytes, a);
        if (outcome == Outcome::Decoded) return Convert(*a.image);
        if (outcome == Outcome::Refused) return nullptr;
    }
    return nullptr;
}
