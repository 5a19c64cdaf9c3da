// Encapsulated pixel data built from frame images: RLE, JPEG, JPEG-LS and JPEG 2000, whole data sets and
// single frames.
#include "CDicomFile.h"

#include "CDicomTag7FE0.h"
#include "Jpeg2000Codec.h"
#include "JpegCodec.h"
#include "JpegLsCodec.h"
#include "MCImage.h"
#include "RleCodec.h"
#include "TransferSyntaxUIDs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
using TransferSyntaxUID::kJpegLossless;

int EffectiveBits(const CPixelModule& m)
{
    return m.m_nBitsAllocated == 16 && m.m_nBitsStored == 8 ? 8 : m.m_nBitsAllocated;
}

// The stored 8-bit samples of a YBR_FULL (either planar configuration) or YBR_FULL_422 frame as
// interleaved YBR_FULL triples: each chroma pair of 4:2:2 data goes to both pixels that share it, so no
// value changes. False when the bytes are too few for the frame.
bool WidenedYbr(const CDicomFile& origin, const unsigned char* samples, size_t size, std::vector<unsigned char>& out)
{
    const size_t n = (size_t)std::max(origin.m_nRows, 0) * (size_t)std::max(origin.m_nColumns, 0);
    out.assign(3 * n, 0);
    if (origin.IsYBRFull422Color())
    {
        // Y1 Y2 Cb Cr for each two pixels, as the reader pairs them.
        if (size < 2 * n || n % 2) return false;
        for (size_t p = 0; p < n; ++p)
        {
            const size_t g = p / 2;
            out[3 * p] = samples[4 * g + (p & 1)];
            out[3 * p + 1] = samples[4 * g + 2];
            out[3 * p + 2] = samples[4 * g + 3];
        }
        return true;
    }
    if (size < 3 * n) return false;
    if (origin.m_nPlanarConfiguration == 1)
        for (size_t k = 0; k < n; ++k)
            for (size_t c = 0; c < 3; ++c)
                out[3 * k + c] = samples[c * n + k];
    else
        std::memcpy(out.data(), samples, 3 * n);
    return true;
}

void SetUS(CDicomFile* file, unsigned short element, unsigned value)
{
    const uint16_t v = (uint16_t)value;
    CDicomTag e((unsigned short)0x0028, element, 2u, (unsigned char*)&v);
    file->ValidateTag(&e);
    file->AddTag(&e);
    file->UpdatePixelModule(file->GetTag((unsigned short)0x0028, element));
}

void SetText(CDicomFile* file, unsigned short group, unsigned short element, const char* text)
{
    CDicomTag e(group, element, text);
    file->ValidateTag(&e);
    file->AddTag(&e);
    if (group == 0x0028)
        file->UpdatePixelModule(file->GetTag((unsigned short)group, (unsigned short)element));
}

// A new item (FFFE,E000) holding a malloc'ed copy of the bytes, padded to even length.
CDicomTag* NewItem(const unsigned char* bytes, size_t size)
{
    auto* item = new CDicomTag((unsigned short)0xFFFE, (unsigned short)0xE000);
    item->SetVR(CStringA("OB"));
    const size_t padded = size + (size & 1);
    if (padded == 0) return item;
    auto* copy = static_cast<unsigned char*>(calloc(padded, 1));
    if (!copy)
    {
        delete item;
        return nullptr;
    }
    memcpy(copy, bytes, size);
    item->SetData(0, (unsigned int)padded, copy);
    return item;
}

// The Basic Offset Table for the fragments that follow it, one fragment a frame.
std::vector<unsigned char> OffsetTable(const std::vector<CDicomTag*>& items)
{
    std::vector<unsigned char> table(4 * (items.size() > 1 ? items.size() - 1 : 0));
    uint64_t offset = 0;
    for (size_t i = 1; i < items.size(); ++i)
    {
        const uint32_t v = (uint32_t)offset;
        memcpy(table.data() + 4 * (i - 1), &v, 4);
        offset += 8 + uint64_t(items[i] ? items[i]->GetDataSize() : 0);
    }
    return table;
}
} // namespace

// How the frames of a data set are coded; worked out from the header before any frame is touched.
struct CDicomFile::CodingPlan
{
    Codec codec = Codec::RLE;
    int quality = 0;     // JPEG: 0 lossless; JPEG-LS: NEAR; JPEG 2000: 100 lossless
    bool colour = false; // three samples, coded from RGB
    bool palette = false;
    unsigned bits = 8; // bits allocated of the coded samples (8 or 16)
    unsigned stored = 8;
    bool isSigned = false;
    int jpegBitsPerPixel = 8;
    CStringA syntax; // transfer syntax the data is coded in
    const char* photometric = nullptr;
    bool lossy = false;
    const char* method = "";
    bool componentTransform = true; // JPEG 2000: three samples through the reversible/irreversible transform
};

bool CDicomFile::PlanCoding(CDicomFile* file, CodingPlan& plan)
{
    const int quality = file->GetQuality() & 0xFF;
    plan = CodingPlan();
    plan.syntax = file->GetTransferSyntax();
    plan.palette = file->IsPaletteColor();
    const bool monochrome = file->IsMonochrome();
    const int bits = EffectiveBits(*file);
    // Palette indices are coded as they are by the lossless processes, so the tables stay; a lossy
    // process codes the colours instead (indices that drift would point at other colours).
    const bool lossless = file->IsRLE() || file->IsJPEGLossless() || file->IsJPEG_LS_Lossless() ||
                          file->IsJPEG2000_Lossless() || (file->IsJPEG2000() && quality >= 100) ||
                          (file->IsJPEG_LS() && quality >= 100);
    plan.colour = !monochrome && (!plan.palette || !lossless);
    // Three samples of more than 8 bits have no coder here: refused rather than cut to 8 bits. One-bit
    // samples neither: refused rather than stored as bytes under a header that no longer says 1 bit.
    if (!monochrome && !plan.palette && bits > 8) return false;
    if (bits == 1) return false;
    plan.isSigned = file->m_nPixelRepresentation == 1 && !plan.colour;
    if (plan.colour || bits <= 8)
        plan.bits = 8, plan.stored = 8;
    else if (bits <= 16)
        plan.bits = 16, plan.stored = (unsigned)std::clamp<int>(file->m_nBitsStored, 9, 16);
    else
        return false; // 32-bit samples have no coder here
    if (plan.palette && file->IsRLE()) plan.bits = (unsigned)bits, plan.stored = (unsigned)bits;
    if (file->IsRLE())
    {
        plan.codec = Codec::RLE;
        plan.photometric = plan.colour ? "RGB " : nullptr;
        return true;
    }
    if (file->IsJPEG() || file->IsJPEGLossless())
    {
        plan.codec = Codec::JPEG;
        bool lossy = file->IsJPEG();
        // Only 8- and 12-bit unsigned samples have a lossy process; the rest is coded lossless.
        if (lossy && plan.bits == 16 && (plan.stored > 12 || plan.isSigned))
        {
            lossy = false;
            plan.syntax = kJpegLossless;
        }
        plan.quality = lossy ? std::clamp(quality, 1, 100) : 0;
        if (lossy && plan.bits == 16)
        {
            plan.stored = 12;
            plan.jpegBitsPerPixel = 12;
            plan.syntax = TransferSyntaxUID::kJpegExtended;
        }
        else if (lossy)
            plan.syntax = TransferSyntaxUID::kJpegBaseline;
        else
            plan.jpegBitsPerPixel = plan.colour ? 24 : plan.bits == 16 ? 16 : 8;
        if (lossy && plan.colour) plan.jpegBitsPerPixel = 24;
        plan.photometric = plan.colour ? (lossy ? "YBR_FULL_422" : "RGB ") : nullptr;
        plan.lossy = lossy;
        plan.method = "ISO_10918_1";
        return true;
    }
    if (file->IsJPEG_LS() || file->IsJPEG_LS_Lossless())
    {
        plan.codec = Codec::JPEG_LS;
        plan.quality = file->IsJPEG_LS() && quality < 100 ? std::max(1, (100 - quality) / 2) : 0;
        plan.photometric = plan.colour ? "RGB " : nullptr;
        plan.lossy = plan.quality > 0;
        plan.method = "ISO_14495_1";
        return true;
    }
    if (file->IsJPEG2000() || file->IsJPEG2000_Lossless())
    {
        plan.codec = Codec::JPEG2000;
        plan.quality = file->IsJPEG2000() ? std::clamp(quality, 0, 100) : 100;
        plan.lossy = plan.quality < 100;
        plan.photometric = plan.colour ? (plan.lossy ? "YBR_ICT " : "YBR_RCT ") : nullptr;
        plan.method = "ISO_15444_1";
        return true;
    }
    return false;
}

bool CDicomFile::CodeImage(const CodingPlan& plan, MCImage* image, std::vector<unsigned char>& out) const
{
    out.clear();
    if (!image || !image->GetImage()) return false;
    const unsigned columns = (unsigned)std::max(m_nColumns, 0), rows = (unsigned)std::max(m_nRows, 0);
    if (image->GetWidth() != columns || image->GetHeight() != rows)
        if (!image->Resize(columns, rows, plan.palette && !plan.colour ? 0 : 1)) return false;
    bool converted;
    if (plan.colour)
        converted = image->ConvertTo24Bit() && image->ConvertToRGB(0);
    else if (plan.palette)
        converted = image->ConvertToPalette() && image->GetImageBitCount() == (int)plan.bits;
    else if (plan.bits == 8)
        converted = image->ConvertTo8Bit() && image->ConvertToGrayscale();
    else
        converted = image->ConvertTo16Bit() != 0;
    if (!converted || image->GetWidth() != columns || image->GetHeight() != rows) return false;
    return CodeSamples(plan, image->GetImageBits(), (size_t)image->GetLineWidth() * image->GetHeight(), out);
}

bool CDicomFile::CodeSamples(const CodingPlan& plan, const unsigned char* pixels, size_t size,
                             std::vector<unsigned char>& out) const
{
    out.clear();
    const unsigned columns = (unsigned)std::max(m_nColumns, 0), rows = (unsigned)std::max(m_nRows, 0);
    FrameLayout frame;
    frame.rows = rows;
    frame.columns = columns;
    frame.samplesPerPixel = plan.colour ? 3 : 1;
    frame.bitsAllocated = plan.bits;
    frame.bitsStored = plan.stored;
    frame.isSigned = plan.isSigned;
    if (!pixels || size < frame.FrameBytes()) return false;
    switch (plan.codec)
    {
    case Codec::RLE:
        return RleEncodeFrame(pixels, size, frame, out);
    case Codec::JPEG:
    {
        unsigned char* coded = nullptr;
        size_t codedSize = 0;
        if (!JPEG_Compress(pixels, size, columns, rows, plan.jpegBitsPerPixel, plan.quality, &coded,
                           &codedSize))
            return false;
        out.assign(coded, coded + codedSize);
        free(coded);
        return !out.empty();
    }
    case Codec::JPEG_LS:
        return JpegLsEncode(pixels, size, frame, plan.quality, out);
    case Codec::JPEG2000:
        return Jpeg2000Encode(pixels, size, frame, plan.quality, out, nullptr, plan.componentTransform);
    }
    return false;
}

void CDicomFile::ApplyCodingPlan(CDicomFile* file, const CodingPlan& plan, uint64_t raw, uint64_t coded)
{
    if (plan.syntax != file->GetTransferSyntax()) file->SetTransferSyntax(plan.syntax);
    if (plan.colour)
    {
        if (plan.palette)
        {
            for (unsigned short element : {0x1101, 0x1102, 0x1103, 0x1199, 0x1201, 0x1202, 0x1203})
                file->RemoveTag((unsigned short)0x0028, element);
        }
        SetUS(file, 0x0002, 3);
        file->SetPlanarConfiguration(0);
        SetUS(file, 0x0100, 8);
        SetUS(file, 0x0101, 8);
        SetUS(file, 0x0102, 7);
    }
    else
    {
        SetUS(file, 0x0002, 1);
        if (!file->GetTag(0x0028, 0x0004)) SetText(file, 0x0028, 0x0004, "MONOCHROME2 ");
        SetUS(file, 0x0100, plan.bits);
        if (plan.bits == 8 || (int)plan.stored != file->m_nBitsStored)
        {
            SetUS(file, 0x0101, plan.stored);
            SetUS(file, 0x0102, plan.stored - 1);
        }
    }
    if (plan.photometric) SetText(file, 0x0028, 0x0004, plan.photometric);
    if (plan.lossy && coded)
    {
        char ratio[17];
        snprintf(ratio, sizeof ratio, "%.2f", (double)raw / (double)coded);
        SetText(file, 0x0028, 0x2110, "01");
        SetText(file, 0x0028, 0x2112, ratio);
        SetText(file, 0x0028, 0x2114, plan.method);
    }
}

CDicomTag7FE0* CDicomFile::CompressFrames(CDicomFile* file, std::vector<MCImage*>& images, Codec codec)
{
    if (!file || images.empty()) return nullptr;
    // Where a frame's stored data is: this file's own, or the file (and frame) a copy takes it from.
    const bool handedOver = file->HasStoredFramesSource();
    auto originOf = [&](unsigned i, unsigned& number) -> CDicomFile*
    {
        number = i;
        if (handedOver) return file->StoredFrameOrigin(i, number);
        return &images == &file->m_vImages ? file : nullptr;
    };
    const size_t fileModule = file->PixelModuleSum();
    // Unchanged frames keep their coded bytes when they are coded as they were (same syntax, the header
    // describing them as before); a frame of another coding is coded from its stored samples, not from
    // an image that may have been reshaped for display. Frames in order are those of the whole origin.
    auto sameCoding = [&](CDicomFile* origin, unsigned number, const CStringA& syntax)
    {
        const size_t module = origin->PixelModuleSum();
        const bool whole = !file->m_vStoredFrames.empty() ? number < (unsigned)std::max(origin->m_nFrames, 1)
                                                          : (int)images.size() == origin->m_nFrames;
        return origin->m_nPixelModuleSum == module && origin->m_strPixelSyntax == syntax &&
               syntax == file->GetTransferSyntax() && fileModule == module && whole;
    };
    auto finish = [&](CDicomTag7FE0& element)
    {
        const std::vector<unsigned char> table = OffsetTable(element.GetSQSubTag());
        auto* tableBytes = static_cast<unsigned char*>(malloc(table.size()));
        if (!tableBytes) return false;
        memcpy(tableBytes, table.data(), table.size());
        element.GetSQSubTag()[0]->SetData(0, (unsigned int)table.size(), tableBytes);
        if ((int)images.size() != file->m_nFrames) file->ChangeFrameCount((int)images.size());
        return true;
    };
    // Every frame kept as it was coded: the header already describes them all, and no coding plan (which
    // some stored layouts, such as RGB of more than 8 bits, have none of) is needed.
    {
        auto element = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
        element->SetVR(CStringA("OB"));
        element->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
        element->InsertTag(NewItem(nullptr, 0));
        const CStringA syntax = file->GetTransferSyntax();
        std::vector<unsigned char> out;
        bool all = true;
        for (unsigned i = 0; all && i < images.size(); ++i)
        {
            unsigned number = i;
            CDicomFile* origin = originOf(i, number);
            CDicomTag* item = nullptr;
            all = origin && origin->FrameAsStored(number, images[i], origin == file) &&
                  sameCoding(origin, number, syntax) && origin->StoredFrameCode(number, out) &&
                  (item = NewItem(out.data(), out.size())) != nullptr;
            if (item) element->InsertTag(item);
        }
        if (all) return finish(*element) ? element.release() : nullptr;
    }
    CodingPlan plan;
    if (!PlanCoding(file, plan) || plan.codec != codec) return nullptr;
    // Unchanged 8-bit YBR_FULL and YBR_FULL_422 frames under a lossless coding that carries any three
    // samples (run-length, JPEG lossless, JPEG-LS lossless, JPEG 2000 lossless with no component
    // transform) are coded from their stored samples as YBR_FULL: the RGB of their images would round
    // every value of a lossless object.
    bool storedYbr = plan.colour && !plan.palette && !plan.lossy && plan.bits == 8 &&
                     (codec == Codec::RLE || (codec == Codec::JPEG && plan.syntax == kJpegLossless) ||
                      codec == Codec::JPEG_LS || codec == Codec::JPEG2000);
    for (unsigned i = 0; storedYbr && i < images.size(); ++i)
    {
        unsigned number = i;
        CDicomFile* origin = originOf(i, number);
        storedYbr = origin && origin->m_nSamplesPerPixel == 3 && EffectiveBits(*origin) == 8 &&
                    (origin->IsYBRFullColor() || origin->IsYBRFull422Color()) &&
                    // A JPEG 2000 stream that used the component transform despite its YBR label holds
                    // RGB: its image is coded, under an RGB label.
                    !origin->FrameDecodedAsRgb(number) && origin->FrameAsStored(number, images[i], origin == file);
    }
    if (storedYbr)
    {
        plan.photometric = "YBR_FULL";
        // The reversible transform is for RGB input: YBR samples are coded each on its own.
        plan.componentTransform = false;
    }
    bool reuse = true;
    for (;;)
    {
        auto element = std::make_unique<CDicomTag7FE0>(0x7FE0, 0x0010);
        element->SetVR(CStringA("OB"));
        element->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
        element->InsertTag(NewItem(nullptr, 0));
        uint64_t raw = 0, coded = 0;
        bool reused = false, codedAnew = false;
        std::vector<unsigned char> out;
        std::unique_ptr<MCImage> paletteSource;
        for (unsigned i = 0; i < images.size(); ++i)
        {
            unsigned number = i;
            CDicomFile* origin = originOf(i, number);
            const bool unchanged = origin && origin->FrameAsStored(number, images[i], origin == file);
            unsigned int storedSize = 0;
            const unsigned char* samples = nullptr;
            if (unchanged && reuse && sameCoding(origin, number, plan.syntax) && origin->StoredFrameCode(number, out))
            {
                reused = true;
                // The kept frame counts in the ratio as the samples it codes.
                raw += (uint64_t)std::max(file->m_nRows, 0) * (uint64_t)std::max(file->m_nColumns, 0) *
                       (uint64_t)std::max<int>(file->m_nSamplesPerPixel, 1) *
                       (uint64_t)((std::max<int>(file->m_nBitsAllocated, 8) + 7) / 8);
            }
            else if (unchanged && !plan.colour && !plan.palette && (int)plan.bits == EffectiveBits(*origin) &&
                     images[i] && (samples = origin->StoredSamplesOf(number, images[i], storedSize)) != nullptr &&
                     file->CodeSamples(plan, samples, storedSize, out))
                codedAnew = true;
            else if (storedYbr)
            {
                // One frame coded otherwise would stand under a label that does not describe it.
                std::vector<unsigned char> widened;
                if (!unchanged || !images[i] || !(samples = origin->StoredSamplesOf(number, images[i], storedSize)) ||
                    !WidenedYbr(*origin, samples, storedSize, widened) ||
                    !file->CodeSamples(plan, widened.data(), widened.size(), out))
                    return nullptr;
                codedAnew = true;
            }
            else
            {
                // A frame without an image fails the whole build: nothing is coded rather than a gap.
                std::unique_ptr<MCImage> image = EncodingCopy(file, images, i);
                if (!image || !file->CodeImage(plan, image.get(), out)) return nullptr;
                raw += (uint64_t)image->GetLineWidth() * image->GetHeight();
                if (i == 0 && plan.palette && !plan.colour) paletteSource = std::move(image);
                codedAnew = true;
            }
            if (samples) raw += storedSize;
            coded += out.size();
            CDicomTag* item = NewItem(out.data(), out.size());
            if (!item) return nullptr;
            element->InsertTag(item);
        }
        if (!finish(*element)) return nullptr;
        // Frames all kept as they were coded keep the header's account of their compression.
        ApplyCodingPlan(file, plan, raw, codedAnew ? coded : 0);
        // A plan that relabelled the samples leaves the kept bytes meaning something else: code them all.
        if (reused && file->PixelModuleSum() != fileModule)
        {
            reuse = false;
            continue;
        }
        if (paletteSource) CreatePalettes(file, paletteSource.get());
        return element.release();
    }
}

CDicomTag7FE0* CDicomFile::CompressRLE(CDicomFile* file, std::vector<MCImage*>& images)
{
    return CompressFrames(file, images, Codec::RLE);
}
CDicomTag7FE0* CDicomFile::CompressFrames(CDicomFile* file, std::vector<MCImage*>& images, Codec codec,
                                          unsigned char quality)
{
    if (!file) return nullptr;
    const unsigned short kept = file->GetQuality();
    file->SetQuality(quality);
    CDicomTag7FE0* element = CompressFrames(file, images, codec);
    file->SetQuality(kept);
    return element;
}
CDicomTag7FE0* CDicomFile::CompressJPEG(CDicomFile* file, std::vector<MCImage*>& images,
                                        unsigned char quality)
{
    return CompressFrames(file, images, Codec::JPEG, quality);
}
CDicomTag7FE0* CDicomFile::CompressJPEG_LS(CDicomFile* file, std::vector<MCImage*>& images,
                                           unsigned char quality)
{
    return CompressFrames(file, images, Codec::JPEG_LS, quality);
}
CDicomTag7FE0* CDicomFile::CompressJPEG2000(CDicomFile* file, std::vector<MCImage*>& images,
                                            unsigned char quality)
{
    return CompressFrames(file, images, Codec::JPEG2000, quality);
}

bool CDicomFile::ReplaceCompressedImages(CDicomFile* file, std::vector<MCImage*>& images)
{
    CDicomTag7FE0* element = nullptr;
    if (file->IsRLE())
        element = CompressFrames(file, images, Codec::RLE);
    else if (file->IsJPEG() || file->IsJPEGLossless())
        element = CompressFrames(file, images, Codec::JPEG);
    else if (file->IsJPEG_LS() || file->IsJPEG_LS_Lossless())
        element = CompressFrames(file, images, Codec::JPEG_LS);
    else if (file->IsJPEG2000() || file->IsJPEG2000_Lossless())
        element = CompressFrames(file, images, Codec::JPEG2000);
    if (!element) return false;
    file->ReplaceTag(element);
    file->m_strPixelSyntax = file->GetTransferSyntax();
    file->m_bPixelsBigEndian = false;
    if (&images == &file->m_vImages)
        file->RecordImageSums();
    else
    {
        file->m_vImageSums.clear();
        file->m_nPixelModuleSum = file->PixelModuleSum();
    }
    return true;
}

// ---------------------------------------------------------------- single frames

bool CDicomFile::InsertFrame(unsigned int frame, MCImage* image, bool bResize, bool bUpdateOffsets)
{
    if (!image || frame >= (unsigned)std::max(m_nFrames, 0)) return false;
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    if (!element) return false;
    const unsigned columns = (unsigned)std::max(m_nColumns, 0), rows = (unsigned)std::max(m_nRows, 0);
    if (bResize && (image->GetWidth() != columns || image->GetHeight() != rows))
        image->Resize(columns, rows, IsPaletteColor() ? 0 : 1);
    if (!IsCompressed())
    {
        // Uncompressed: the frame's bytes as the builders lay them out.
        auto* frames = dynamic_cast<CDicomTag7FE0*>(element);
        if (!frames || element->GetSQTagCount()) return false;
        std::vector<MCImage*> one(1, image);
        CDicomTag7FE0 built(0x7FE0, 0x0010);
        const int kept = m_nFrames;
        m_nFrames = 1;
        ColourModel model;
        const bool ok = ColourModelOf(this, model) && BuildNativeFrames(this, one, &built, model, nullptr) &&
                        built.GetFrameCount() == 1;
        m_nFrames = kept;
        if (!ok) return false;
        auto* copy = static_cast<unsigned char*>(malloc(built.GetFrameSize(0)));
        if (!copy) return false;
        memcpy(copy, built.GetFrame(0), built.GetFrameSize(0));
        frames->InsertFrame(frame, copy, built.GetFrameSize(0));
        return true;
    }
    CodingPlan plan;
    // Frames are replaced in the coding the header already describes; a plan that would change the
    // header (another syntax, depth or colour label) cannot be applied to a single frame.
    if (!PlanCoding(this, plan) || plan.syntax != GetTransferSyntax()) return false;
    if (plan.photometric)
    {
        CStringA want(plan.photometric);
        if (GetPhotometricInterpretation().Trim().CompareNoCase(want.Trim()) != 0) return false;
    }
    if ((int)plan.bits != EffectiveBits(*this)) return false;
    std::vector<unsigned char> out;
    MCImage copy(image);
    if (!CodeImage(plan, &copy, out)) return false;
    CMutexLock lock(FileMutexHandle());
    std::vector<CDicomTag*>& items = element->GetSQSubTag();
    // Only data with one fragment a frame can have one frame replaced in place.
    if (items.size() != (size_t)m_nFrames + 1) return false;
    CDicomTag* item = NewItem(out.data(), out.size());
    if (!item) return false;
    item->SetParentTag(element);
    delete items[frame + 1];
    items[frame + 1] = item;
    element->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    if (auto* frames = dynamic_cast<CDicomTag7FE0*>(element)) frames->FreeFrames();
    if (bUpdateOffsets)
    {
        const std::vector<unsigned char> table = OffsetTable(items);
        auto* bytes = static_cast<unsigned char*>(malloc(table.size()));
        if (!bytes) return false;
        memcpy(bytes, table.data(), table.size());
        items[0]->SetData(0, (unsigned int)table.size(), bytes);
    }
    else if (items[0]->GetDataSize())
    {
        // A table that no longer matches its fragments is worse than none.
        items[0]->SetData(0, 0, nullptr);
    }
    if (plan.lossy) SetText(this, 0x0028, 0x2110, "01");
    // The slot's image is what the element now holds only if it is this image.
    if (frame < m_vImageSums.size())
        m_vImageSums[frame] = frame < m_vImages.size() && m_vImages[frame] == image ? ImageSum(image) : 0;
    return true;
}

void CDicomFile::ReplaceImage(unsigned int frame, MCImage* image, bool bResize, bool bUpdateOffsets)
{
    // Pixels left in the file come first: an edit coded into no element would live in its image alone.
    ReadPixelData();
    if (frame >= (unsigned)std::max(m_nFrames, 0)) return;
    if (!PrepareSlots() || frame >= m_vImages.size()) return;
    MCImage* previous = m_vImages[frame];
    if (m_bCreateSingleImage && InsertFrame(frame, image, bResize, bUpdateOffsets))
        m_vImages[frame] = nullptr;
    else
        // Normal mode, or an insertion that failed: the slot keeps the edit and the next write codes it.
        m_vImages[frame] = image;
    if (previous && previous != image) delete previous;
}

namespace
{
// An 8-bit image holds 256 four-byte entries (its palette size counts bytes); a 16-bit palette image
// counts entries.
unsigned PaletteEntries(MCImage* image)
{
    return image->GetImageBitCount() == 8 ? 256u : std::min(image->GetPaletteSize(), 65536u);
}
} // namespace

bool CDicomFile::CreatePalettes(CDicomFile* file, MCImage* image)
{
    if (!file || !image || !image->GetImage() || !image->GetImagePalette()) return false;
    if (file->GetTag(0x0028, 0x1201)) return true;
    if (!file->IsPaletteColor()) return false;
    const unsigned entries = PaletteEntries(image);
    if (entries == 0) return false;
    const uint16_t descriptor[3] = {(uint16_t)(entries == 65536 ? 0 : entries), 0, 16};
    for (unsigned short k = 0; k < 3; ++k)
    {
        CDicomTag d((unsigned short)0x0028, (unsigned short)(0x1101 + k), 6u, (unsigned char*)descriptor);
        d.SetVR(CStringA("US"));
        file->ValidateTag(&d);
        file->AddTag(&d);
    }
    return WritePaletteData(file, image);
}

bool CDicomFile::WritePaletteData(CDicomFile* file, MCImage* image)
{
    if (!file || !image || !image->GetImage() || !image->GetImagePalette()) return false;
    const unsigned entries = PaletteEntries(image);
    if (entries == 0) return false;
    const auto* palette = reinterpret_cast<const unsigned char*>(image->GetImagePalette());
    for (unsigned short k = 0; k < 3; ++k)
    {
        std::vector<uint16_t> table(entries);
        // Palette entries are red, green, blue, reserved; 16-bit table values carry the colour high.
        for (unsigned j = 0; j < entries; ++j)
            table[j] = (uint16_t)(palette[4 * j + k] * 256);
        CDicomTag data((unsigned short)0x0028, (unsigned short)(0x1201 + k), (unsigned)(2 * entries),
                       reinterpret_cast<unsigned char*>(table.data()));
        data.SetVR(CStringA("OW"));
        file->ValidateTag(&data);
        file->AddTag(&data);
    }
    file->FillPalettes(*file);
    return true;
}

#define QM_INSERT_FRAME(Name, Test)                                                                          \
    bool CDicomFile::Name(CDicomTag* element, unsigned int frame, MCImage* image, bool bResize,              \
                          bool bUpdateOffsets)                                                               \
    {                                                                                                        \
        if (!element || !image || element != GetTag(0x7FE0, 0x0010) || !(Test)) return false;                \
        return InsertFrame(frame, image, bResize, bUpdateOffsets);                                           \
    }
QM_INSERT_FRAME(InsertJPEGFrame, IsJPEG())
QM_INSERT_FRAME(InsertJPEGLosslessFrame, IsJPEGLossless())
QM_INSERT_FRAME(InsertJPEG2000Frame, IsJPEG2000())
QM_INSERT_FRAME(InsertJPEG2000LosslessFrame, IsJPEG2000_Lossless())
QM_INSERT_FRAME(InsertJPEG_LSFrame, IsJPEG_LS())
QM_INSERT_FRAME(InsertJPEG_LS_LosslessFrame, IsJPEG_LS_Lossless())
QM_INSERT_FRAME(InsertRLEFrame, IsRLE())
#undef QM_INSERT_FRAME

void CDicomFile::UpdateImageWindowValues()
{
    for (int i = 0; i < m_nFrames; ++i)
    {
        MCImage* image = GetImage((unsigned)i);
        if (!image) continue;
        // The stored window, not the rescaled one the getter gives with rescale on.
        const bool rescale = HasRescale((unsigned long)i);
        SetHasRescale((unsigned long)i, false);
        const int center = GetWindowCenter((unsigned long)i);
        const int width = (size_t)i < m_vWindowData.size() ? m_vWindowData[(size_t)i].nWidth : 0;
        image->SetWindow(center, (unsigned)std::max(width, 0));
        SetHasRescale((unsigned long)i, rescale);
    }
}

CDicomFile* CDicomFile::CreateCompressedTempFile(int mode, bool bPaletteToRGB)
{
    if (m_nFrames <= 0) return new CDicomFile(this, false);
    const bool recolour = bPaletteToRGB && IsPaletteColor();
    const bool keepsSyntax = mode == 2 || IsCompressed();
    // Coded data that is still what the images show is copied as it stands: a lossy file must not lose
    // quality again on its way to a disc or a peer.
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    if (keepsSyntax && !recolour && IsEncapsulatedPixelData(element) &&
        m_strPixelSyntax == GetTransferSyntax() && ImagesMatchPixelData())
    {
        auto* copy = new CDicomFile(this, true);
        copy->m_bCreateImages = false;
        return copy;
    }
    std::vector<MCImage*> images;
    for (int i = 0; i < m_nFrames; ++i)
    {
        MCImage* image = GetImage((unsigned)i);
        if (!image) return nullptr; // never a copy with a frame missing
        images.push_back(image);
    }
    auto copy = std::make_unique<CDicomFile>(this, false);
    copy->m_bCreateImages = false; // the new pixel data is the copy's only pixels
    if (recolour) copy->ConvertHeaderToRGB();
    if (!keepsSyntax)
    {
        if (!copy->GetHasPreable()) copy->ConvertToPart10();
        copy->SetTransferSyntax(CStringA(mode == 0   ? TransferSyntaxUID::kJ2kLossless
                                         : mode == 1 ? kJpegLossless
                                                     : TransferSyntaxUID::kExplicitLittle));
    }
    // Pixel data nobody changed that the copy codes alike goes into it as it stands (padding, YBR
    // samples, big-endian words); otherwise the images are this file's frames in order, and frames
    // nobody changed are written from what is stored.
    if (!recolour && copy->TakeStoredPixelData(this, images)) return copy.release();
    copy->SetStoredFramesSource(this);
    const bool built = copy->ReplaceImages(copy.get(), images);
    copy->SetStoredFramesSource(nullptr);
    if (!built) return nullptr;
    return copy.release();
}
