// Pixel data built again from the frame images, for the uncompressed transfer syntaxes.
#include "CDicomFile.h"
#include "TransferSyntaxUIDs.h"

#include "CDicomTag7FE0.h"
#include "FrameFingerprint.h"
#include "LargeBlockCache.h"
#include "MCImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace
{
int EffectiveBits(const CPixelModule& m)
{
    return m.m_nBitsAllocated == 16 && m.m_nBitsStored == 8 ? 8 : m.m_nBitsAllocated;
}

// Syntaxes whose pixel data is native frames; the reader holds their samples in the machine's order.
bool UncompressedSyntax(CStringA uid)
{
    uid.Trim();
    return uid == TransferSyntaxUID::kImplicitLittle || uid == TransferSyntaxUID::kExplicitLittle || uid == TransferSyntaxUID::kExplicitBig ||
           uid == TransferSyntaxUID::kDeflated;
}

// The VR of native pixel data built from images: words from 9 bits up; below, the VR of the native
// element it replaces when there is one, since a big-endian syntax orders OB and OW samples differently.
CStringA RebuiltPixelVR(const CPixelModule& m, bool bigEndian, const CDicomTag* nativeStored)
{
    if (EffectiveBits(m) >= 9) return "OW";
    // Big endian swaps the bytes of every OW word: samples of one byte are OB there, or a reader that
    // takes them byte by byte gets each pair the wrong way round.
    if (bigEndian) return "OB";
    if (nativeStored && (nativeStored->GetVR() == "OB" || nativeStored->GetVR() == "OW"))
        return nativeStored->GetVR();
    return CDicomTag7FE0(0x7FE0, 0x0010).GetPossibleVR();
}

// One frame's image for encoding: a copy of the list's image or, for an empty entry, of the file's decoded
// frame. Null when the frame has no image.
std::unique_ptr<MCImage> FrameCopy(CDicomFile* file, std::vector<MCImage*>& images, unsigned int i)
{
    if (images[i]) return std::make_unique<MCImage>(images[i]);
    MCImage* decoded = file->GetImage(i);
    if (!decoded) return nullptr;
    auto copy = std::make_unique<MCImage>(decoded);
    // Single-image mode holds at most one decoded frame at a time.
    if (file->GetCreateSingleImage()) file->DiscardImage(i);
    return copy;
}

// Bytes of one frame in the model; 0 when the frame size or depth gives no frame. Three samples of a file's
// own wide RGB (16 or 32 bits each) take bits / 8 bytes each; other models' colour samples one.
uint64_t FrameBytes(CDicomFile::ColourModel model, uint64_t pixels, int bits, bool oneFrame, bool wideRGB)
{
    using M = CDicomFile::ColourModel;
    switch (model)
    {
    case M::Monochrome:
        // Packed 12-bit pixels take one and a half bytes each, as the reader expects them.
        if (pixels * (uint64_t)std::max(bits, 0) < 8) return 0;
        // A single frame ending in half a byte keeps that byte, as the reader reads it.
        if (bits == 12) return pixels * 12 / 8 + (oneFrame && (pixels & 1) ? 1 : 0);
        return bits == 8 || bits == 16 || bits == 32 ? pixels * (uint64_t)bits / 8 : 0;
    case M::Palette:
        return bits == 8 || bits == 16 ? pixels * (uint64_t)bits / 8 : 0;
    case M::RGB:
        return wideRGB && (bits == 16 || bits == 32) ? 3 * pixels * (uint64_t)bits / 8 : 3 * pixels;
    case M::YBRFull:
    case M::YBRICT:
        return 3 * pixels;
    case M::ARGB:
    case M::RGBA:
    case M::CMYK:
        return 4 * pixels;
    case M::YBRFull422:
    case M::YBRPartial422:
    {
        // One luma a pixel, one blue and one red difference a pair of pixels; the chroma count is even.
        const uint64_t half = pixels / 2 + ((pixels / 2) & 1);
        return pixels + 2 * half;
    }
    }
    return 0;
}

// The frame's copy converted into the model's layout (already of the frame size, except palette images,
// which are resized by the caller after they become indices).
bool Convert(MCImage* image, CDicomFile::ColourModel model, int bits, char planar)
{
    using M = CDicomFile::ColourModel;
    switch (model)
    {
    case M::Monochrome:
        if (bits == 8) return image->ConvertTo8Bit() && image->ConvertToGrayscale();
        if (bits == 12 || bits == 16) return image->ConvertTo16Bit() != 0;
        return image->GetImageBitCount() == 32; // 32-bit samples are written as the image holds them
    case M::RGB:
        return image->ConvertTo24Bit() && image->ConvertToRGB(planar);
    case M::ARGB:
        return image->ConvertTo32Bit() && image->ConvertToARGB(planar);
    case M::RGBA:
        return image->ConvertTo32Bit() && image->ConvertToRGBA(planar);
    case M::CMYK:
        // The CMYK layout is worked out from red, green and blue samples.
        return image->ConvertTo24Bit() && image->ConvertToCMYK(planar);
    case M::YBRFull:
        return image->ConvertTo24Bit() && image->ConvertToYBRFull(planar);
    case M::YBRICT:
        return image->ConvertTo24Bit() && image->ConvertToYBRICT(planar);
    case M::YBRFull422:
        return image->ConvertTo24Bit() && image->ConvertToYBRFull422(planar);
    case M::YBRPartial422:
        return image->ConvertTo24Bit() && image->ConvertToYBRPartial422(planar);
    case M::Palette:
        return image->ConvertToPalette() && image->GetImageBitCount() == bits;
    }
    return false;
}
} // namespace

std::unique_ptr<MCImage> CDicomFile::EncodingCopy(CDicomFile* file, std::vector<MCImage*>& images, unsigned i)
{
    return i < images.size() ? FrameCopy(file, images, i) : nullptr;
}

bool CDicomFile::ColourModelOf(const CDicomFile* file, ColourModel& model)
{
    // First match wins, in this order.
    if (file->IsRGBColor())
        model = ColourModel::RGB;
    else if (file->IsARGBColor())
        model = ColourModel::ARGB;
    else if (file->IsYBRFullColor())
        model = ColourModel::YBRFull;
    else if (file->IsYBRFull422Color())
        model = ColourModel::YBRFull422;
    else if (file->IsYBRPartial422Color())
        model = ColourModel::YBRPartial422;
    else if (file->IsYBR_ICT())
        model = ColourModel::YBRICT;
    else if (file->IsMonochrome())
        model = ColourModel::Monochrome;
    else if (file->IsPaletteColor())
        model = ColourModel::Palette;
    else if (file->IsCMYKColor())
        model = ColourModel::CMYK;
    else
        return false;
    return true;
}

bool CDicomFile::BuildNativeFrames(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element,
                                   ColourModel model, std::unique_ptr<MCImage>* firstFrame)
{
    if (!file || !element) return false;
    const uint64_t columns = (uint64_t)std::max(file->m_nColumns, 0),
                   rows = (uint64_t)std::max(file->m_nRows, 0);
    const uint64_t pixels = columns * rows;
    const int bits = EffectiveBits(*file);
    const int frames = file->m_nFrames;
    const bool wide = model == ColourModel::RGB && file->WideRGB();
    const uint64_t frameBytes = FrameBytes(model, pixels, bits, file->m_nFrames <= 1, wide);
    if (frameBytes == 0 || frameBytes > 0xFFFFFFFEull) return false;
    if (frames == 0) return true;
    if (frames < 0 || images.size() < (size_t)frames) return false;
    const char planar = (char)file->m_nPlanarConfiguration;
    const bool palette = model == ColourModel::Palette;
    // A frame whose image has not changed since it was made from the stored samples keeps those
    // samples: an image reshaped for display (non-square pixels) would not give them back exactly.
    auto* stored = dynamic_cast<CDicomTag7FE0*>(file->GetTag(0x7FE0, 0x0010));
    if (stored && (stored == element || file->IsEncapsulatedPixelData(stored))) stored = nullptr;
    // Stored samples mean what the header now says only while it describes them as they were read.
    if (stored && file->m_nPixelModuleSum != file->PixelModuleSum()) stored = nullptr;
    auto unchanged = [&](int i)
    {
        if (!stored || &images != &file->m_vImages || (unsigned long)i >= stored->GetFrameCount() ||
            stored->GetFrameSize((unsigned long)i) != frameBytes || !stored->GetFrame((unsigned long)i))
            return false;
        if (!images[(size_t)i]) return true; // never decoded: the stored frame is all there is
        return (size_t)i < file->m_vImageSums.size() && file->m_vImageSums[(size_t)i] != 0 &&
               file->m_vImageSums[(size_t)i] == ImageSum(images[(size_t)i]);
    };
    // Coded frames of the file itself that nobody changed are decoded again rather than taken from
    // their images, which may have been reshaped for display.
    const bool coded =
        &images == &file->m_vImages && file->IsEncapsulatedPixelData(file->GetTag(0x7FE0, 0x0010));
    // A copy takes the samples of the files it is made of for the frames they vouch for, when both
    // describe the samples alike.
    const size_t module = file->HasStoredFramesSource() ? file->PixelModuleSum() : 0;
    for (int i = 0; i < frames; ++i)
    {
        unsigned int codedSize = 0;
        unsigned int number = (unsigned)i;
        CDicomFile* source = file->StoredFrameOrigin((size_t)i, number);
        if (source == file || (source && source->PixelModuleSum() != module)) source = nullptr;
        CDicomFile* from = source ? source : coded ? file : nullptr;
        if (!source) number = (unsigned)i;
        const unsigned char* decoded = nullptr;
        if (from && images[(size_t)i]) decoded = from->StoredSamplesOf(number, images[(size_t)i], codedSize);
        // A coded frame of the file itself that was never decoded (a file read without its images):
        // its decoded samples are what it holds, in every depth its images could not carry.
        else if (from == file && coded)
            decoded = file->StoredSamplesOf(number, nullptr, codedSize);
        if (decoded && codedSize == frameBytes)
        {
            auto* copy = static_cast<unsigned char*>(malloc((size_t)frameBytes));
            if (!copy) return false;
            memcpy(copy, decoded, (size_t)frameBytes);
            element->AddFrame(copy, (unsigned int)frameBytes);
            continue;
        }
        if (unchanged(i))
        {
            if (file->m_bLendStoredFrames)
            {
                element->AddLentFrame(stored->GetFrame((unsigned long)i), (unsigned int)frameBytes);
                continue;
            }
            auto* copy = static_cast<unsigned char*>(malloc((size_t)frameBytes));
            if (!copy) return false;
            memcpy(copy, stored->GetFrame((unsigned long)i), (size_t)frameBytes);
            element->AddFrame(copy, (unsigned int)frameBytes);
            continue;
        }
        // A wide RGB frame without its stored samples cannot be built: its image holds 8 bits a sample.
        if (wide) return false;
        // A grey 16-bit image of the frame's size already holds the words written: it is read in place
        // rather than copied and converted to what it already is.
        MCImage* held = images[(size_t)i];
        const bool inPlace = model == ColourModel::Monochrome && (bits == 12 || bits == 16) && held &&
                             held->GetImage() && held->GetImageBitCount() == 16 &&
                             held->GetWidth() == columns && held->GetHeight() == rows;
        std::unique_ptr<MCImage> copy;
        MCImage* image = held;
        if (!inPlace)
        {
            // A frame that cannot be had fails the whole build: the element would disagree with the header.
            copy = FrameCopy(file, images, (unsigned int)i);
            image = copy.get();
            if (!image || !image->GetImage()) return false;
            const bool resize = image->GetWidth() != columns || image->GetHeight() != rows;
            // Indices are resized by the nearest pixel, after they are made, so no new colours appear.
            if (!palette && resize && !image->Resize((unsigned)columns, (unsigned)rows, 1)) return false;
            if (!Convert(image, model, bits, planar)) return false;
            if (palette && resize && !image->Resize((unsigned)columns, (unsigned)rows, 0)) return false;
            if (image->GetWidth() != columns || image->GetHeight() != rows) return false;
        }
        const unsigned char* src = image->GetImageBits();
        const uint64_t available = (uint64_t)image->GetLineWidth() * image->GetHeight();
        // For one write, the file's own images lend their words instead of having them copied.
        if (inPlace && bits == 16 && file->m_bLendImageFrames && &images == &file->m_vImages &&
            available >= frameBytes)
        {
            element->AddLentFrame(src, (unsigned int)frameBytes);
            continue;
        }
        auto* out = static_cast<unsigned char*>(LargeBlockCache::Take((size_t)frameBytes));
        if (!out) return false;
        const bool packed = model == ColourModel::Monochrome && bits == 12;
        // Bytes the image does not cover stay zero.
        if (packed)
            memset(out, 0, (size_t)frameBytes);
        else if (available < frameBytes)
            memset(out + available, 0, (size_t)(frameBytes - available));
        if (packed)
        {
            // Two 12-bit pixels in three bytes.
            for (uint64_t k = 0, j = 0; k < pixels && 2 * k + 1 < available; k += 2, j += 3)
            {
                const unsigned a = (unsigned)(src[2 * k] | src[2 * k + 1] << 8);
                const unsigned b = k + 1 < pixels ? (unsigned)(src[2 * k + 2] | src[2 * k + 3] << 8) : 0;
                if (j < frameBytes) out[j] = (unsigned char)(a & 0xFF);
                if (j + 1 < frameBytes) out[j + 1] = (unsigned char)(((b & 0x0F) << 4) | ((a >> 8) & 0x0F));
                if (j + 2 < frameBytes) out[j + 2] = (unsigned char)((b >> 4) & 0xFF);
            }
        }
        else
            memcpy(out, src, (size_t)std::min(frameBytes, available));
        element->AddFrame(out, (unsigned int)frameBytes);
        if (i == 0 && firstFrame && copy) *firstFrame = std::move(copy);
    }
    return true;
}

bool CDicomFile::BuildImageData(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element,
                                ColourModel model)
{
    if (!file || !element) return false;
    const unsigned long before = element->GetFrameCount();
    std::unique_ptr<MCImage> first;
    const bool palette = model == ColourModel::Palette;
    bool ok = BuildNativeFrames(file, images, element, model, palette ? &first : nullptr);
    if (ok && palette && file->m_nFrames > 0)
    {
        // Frame 0 kept its stored samples: its image, when there is one, gives the palette; without one
        // the palette elements read with those samples stand.
        if (!first && !images.empty() && images[0])
        {
            first = std::make_unique<MCImage>(images[0]);
            if (!first->ConvertToPalette()) first.reset();
        }
        ok = first ? CreatePalettes(file, first.get()) : file->GetTag(0x0028, 0x1201) != nullptr;
    }
    if (!ok) element->TruncateFrames(before);
    return ok;
}

bool CDicomFile::BuildOwnImageData(CDicomTag7FE0* element, ColourModel model)
{
    // Empty entries: each frame is taken from this file as it is needed (GetImage), and in single-image
    // mode given back right after.
    std::vector<MCImage*> images((size_t)std::max(m_nFrames, 0), nullptr);
    return BuildImageData(this, images, element, model);
}

#define QM_IMAGE_DATA(Name, Model)                                                                           \
    bool CDicomFile::Name(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element)           \
    {                                                                                                        \
        return BuildImageData(file, images, element, ColourModel::Model);                                    \
    }                                                                                                        \
    bool CDicomFile::Name(CDicomTag7FE0* element)                                                            \
    {                                                                                                        \
        return BuildOwnImageData(element, ColourModel::Model);                                               \
    }
QM_IMAGE_DATA(CreateMonochromeImageData, Monochrome)
QM_IMAGE_DATA(CreateRGBImageData, RGB)
QM_IMAGE_DATA(CreateARGBImageData, ARGB)
QM_IMAGE_DATA(CreateRGBAImageData, RGBA)
QM_IMAGE_DATA(CreateCMYKImageData, CMYK)
QM_IMAGE_DATA(CreateYBRFullImageData, YBRFull)
QM_IMAGE_DATA(CreateYBRICTImageData, YBRICT)
QM_IMAGE_DATA(CreateYBRFull422ImageData, YBRFull422)
QM_IMAGE_DATA(CreateYBRPartial422ImageData, YBRPartial422)
QM_IMAGE_DATA(CreatePaletteImageData, Palette)
#undef QM_IMAGE_DATA

bool CDicomFile::ReplaceImages(CDicomFile* file, std::vector<MCImage*>& images)
{
    if (file) file->ReadPixelData();
    if (!file || images.empty()) return false;
    // Frames nobody changed keep the element they were decoded from, every byte of it. Native frames
    // are held alike under every uncompressed syntax, so a change between those keeps them too.
    if (&images == &file->m_vImages && file->PixelDataAsStored(images, true))
    {
        file->m_strPixelSyntax = file->GetTransferSyntax();
        return true;
    }
    // Native frames handed over from the files a copy is made of, each still what its image shows, keep
    // the colour model and VR they were stored with (YBR samples stay YBR, big-endian bytes stay OB).
    bool allStored = file->HasStoredFramesSource() && !file->IsCompressed();
    CDicomTag* handedOverElement = nullptr;
    const size_t module = allStored ? file->PixelModuleSum() : 0;
    for (size_t i = 0; allStored && i < images.size(); ++i)
    {
        unsigned int number = 0;
        CDicomFile* origin = file->StoredFrameOrigin(i, number);
        CDicomTag* element = origin && origin != file && origin->ReadPixelData() ? origin->GetTag(0x7FE0, 0x0010) : nullptr;
        allStored = element && !origin->IsEncapsulatedPixelData(element) && origin->PixelModuleSum() == module &&
                    origin->FrameAsStored(number, images[i], false);
        if (allStored && !handedOverElement) handedOverElement = element;
    }
    if (!file->IsCompressed() && !allStored)
    {
        const int samples = std::max<int>(file->m_nSamplesPerPixel, 1);
        const char* photometric = "";
        // Run-length frames, and JPEG 2000 ones without component transform, decode to the samples as
        // stored: unchanged YBR_FULL ones are written as such, since turning them into RGB would round
        // values of a lossless object.
        if (samples == 3 && file->IsYBRFullColor() && &images == &file->m_vImages &&
            file->CodedFramesDecodeAsStored() && file->PixelDataAsStored(images, true, true))
            photometric = nullptr;
        else if (samples <= 2)
            photometric = file->IsPaletteColor()  ? "PALETTE COLOR "
                          : file->IsMonochrome1() ? "MONOCHROME1 "
                                                  : "MONOCHROME2 ";
        else if (samples == 3)
            photometric = "RGB ";
        else if (samples == 4)
            photometric = "ARGB";
        if (photometric)
        {
            CDicomTag pi((unsigned short)0x0028, (unsigned short)0x0004, photometric);
            file->AddTag(&pi);
        }
    }
    else if (file->IsCompressed())
        return ReplaceCompressedImages(file, images);
    auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
    auto* stored = dynamic_cast<CDicomTag7FE0*>(file->GetTag(0x7FE0, 0x0010));
    element->SetVR(RebuiltPixelVR(*file, file->IsBigEndian(),
                                  stored && stored->GetSQTagCount() == 0 ? stored : handedOverElement));
    ColourModel model;
    file->m_bLendStoredFrames = stored != nullptr;
    const bool built = ColourModelOf(file, model) && BuildImageData(file, images, element, model);
    file->m_bLendStoredFrames = false;
    if (!built)
    {
        delete element;
        return false;
    }
    // The stored element goes below; the frames the new one borrowed from it become its own.
    if (stored) element->TakeOverLentFrames(*stored);
    element->SetLongSize((unsigned int)std::min<uint64_t>(element->GetFramesSize(), 0xFFFFFFFEull));
    file->ValidateTag(element);
    file->ReplaceTag(element);
    file->m_strPixelSyntax = file->GetTransferSyntax();
    file->m_bPixelsBigEndian = false; // the frames hold the images' little-endian words
    // The element is now what the slots' images give: the next write takes it as it stands.
    if (&images == &file->m_vImages)
        file->RecordImageSums();
    else
        file->m_vImageSums.clear();
    return true;
}

bool CDicomFile::RefreshImages()
{
    // Frames never asked for are decoded from the element while it is still there.
    if (m_vImages.empty() && m_nFrames > 0 && !PrepareSlots()) return false;
    return ReplaceImages(this, m_vImages);
}

void CDicomFile::ChangeFrameCount(int count)
{
    ReadPixelData();
    char text[16];
    snprintf(text, sizeof text, "%d", count);
    CDicomTag e((unsigned short)0x0028, (unsigned short)0x0008, text);
    ValidateTag(&e);
    AddTag(&e);
    m_nFrames = count;
}

bool CDicomFile::EnsurePixelData()
{
    // Pixels left in the file come first: without them the frames would be coded again from images.
    if (!ReadPixelData()) return false;
    CDicomTag* pixels = GetTag(0x7FE0, 0x0010);
    bool haveImages = false;
    for (MCImage* image : m_vImages)
        haveImages = haveImages || image;
    if (pixels && m_strPixelSyntax == GetTransferSyntax() && ImagesMatchPixelData()) return true;
    // Native frames are held as little-endian samples whatever syntax they were read in, and the
    // writer gives them the byte order and VR of the syntax written: between the uncompressed
    // syntaxes they go out as stored, never rebuilt from images made for display.
    if (pixels && IsNativePixelData(pixels) && UncompressedSyntax(m_strPixelSyntax) &&
        UncompressedSyntax(GetTransferSyntax()) && ImagesMatchPixelData())
    {
        m_strPixelSyntax = GetTransferSyntax();
        return true;
    }
    if (!pixels && !haveImages) return true; // a data set without pixels
    return RefreshImages();
}

bool CDicomFile::EnsurePixelDataForWrite()
{
    m_bLendImageFrames = true;
    const bool ok = EnsurePixelData();
    m_bLendImageFrames = false;
    return ok;
}

void CDicomFile::EndWrite()
{
    if (m_bCreateImages) ReleaseRebuildablePixelData();
    // An element that stays must not point into images that may change or go.
    if (auto* frames = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010)))
        if (frames->HasLentFrames()) frames->OwnFrames();
}

bool CDicomFile::ImagesGiveStoredSamples()
{
    auto* stored = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    if (!stored || IsEncapsulatedPixelData(stored) || m_bPixelsBigEndian ||
        !stored->GetTrailingBytes().empty() || m_nFrames <= 0 ||
        stored->GetFrameCount() != (unsigned long)m_nFrames || m_vImages.size() != (size_t)m_nFrames)
        return false;
    // A rebuild labels the frames with the model it writes: only a header that already says so can
    // be rebuilt to what it describes.
    const CStringA photometric = GetPhotometricInterpretation().Trim();
    const int samples = std::max<int>(m_nSamplesPerPixel, 1);
    const bool labelled = samples <= 2 ? photometric == "MONOCHROME1" || photometric == "MONOCHROME2" ||
                                             photometric == "PALETTE COLOR"
                          : samples == 3 ? photometric == "RGB"
                                         : samples == 4 && photometric == "ARGB";
    ColourModel model;
    if (!labelled || !ColourModelOf(this, model)) return false;
    // Nor can a rebuild give back a big-endian element whose VR it would change: 8-bit OB samples
    // would be written as swapped words.
    if (IsBigEndian() && stored->GetVR() != RebuiltPixelVR(*this, true, nullptr)) return false;
    const unsigned columns = (unsigned)std::max(m_nColumns, 0), rows = (unsigned)std::max(m_nRows, 0);
    const int frames = m_nFrames;
    bool same = true;
    // Grey 16-bit images of the frame's size are built back by copying their words as they stand: an
    // image that the read made as a copy of its stored frame gives it back, and any other is compared
    // with the stored frame in place rather than through a built copy.
    const uint64_t frameBytes = 2 * (uint64_t)columns * rows;
    const bool wordsAsTheyStand = model == ColourModel::Monochrome && m_nBitsAllocated == 16 &&
                                  m_nBitsStored != 8 && !HasStoredFramesSource() && frameBytes > 0 &&
                                  frameBytes <= 0xFFFFFFFEull;
    m_nFrames = 1;
    for (int i = 0; same && i < frames; ++i)
    {
        MCImage* image = m_vImages[(size_t)i];
        if (!image || image->GetWidth() != columns || image->GetHeight() != rows)
        {
            same = false;
            break;
        }
        if (wordsAsTheyStand && image->GetImage() && image->GetImageBitCount() == 16 &&
            (uint64_t)image->GetLineWidth() * rows == frameBytes)
        {
            const unsigned char* frame = stored->GetFrame((unsigned long)i);
            same = frame && stored->GetFrameSize((unsigned long)i) == frameBytes &&
                   ((size_t)i < m_vStoredCopies.size() && m_vStoredCopies[(size_t)i] == image
                        ? true
                        : memcmp(image->GetImageBits(), frame, (size_t)frameBytes) == 0);
            continue;
        }
        std::vector<MCImage*> one(1, image);
        CDicomTag7FE0 built(0x7FE0, 0x0010);
        same = BuildNativeFrames(this, one, &built, model, nullptr) && built.GetFrameCount() == 1 &&
               built.GetFrameSize(0) == stored->GetFrameSize((unsigned long)i) &&
               stored->GetFrame((unsigned long)i) &&
               memcmp(built.GetFrame(0), stored->GetFrame((unsigned long)i), built.GetFrameSize(0)) == 0;
    }
    m_nFrames = frames;
    return same;
}

void CDicomFile::ReleaseRebuildablePixelData()
{
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    if (!element) return;
    if (!IsEncapsulatedPixelData(element))
    {
        // Native samples the images give back byte for byte go, so that the file does not hold its
        // pixels twice. The rest stay, so that unchanged frames are written as they were read: images
        // reshaped for display (non-square pixels), YBR samples, one-bit values held as bytes, wide RGB
        // shown scaled to 8 bits, samples the images do not hold as stored.
        if (m_nBitsAllocated != 1 && !WideRGB() && ImagesGiveStoredSamples())
        {
            RemoveTag(0x7FE0, 0x0010);
            return;
        }
        if (m_vImageSums.empty()) RecordImageSums();
        return;
    }
    // The fragments stay: a lossy frame written again unchanged must not lose quality a second time.
    if (auto* frames = dynamic_cast<CDicomTag7FE0*>(element)) frames->FreeFrames();
    if (m_vImageSums.empty()) RecordImageSums();
}

size_t CDicomFile::ImageSum(MCImage* image)
{
    if (!image || !image->GetImage()) return 0;
    const size_t pixels = (size_t)image->GetLineWidth() * image->GetHeight();
    return ImageSum(image, FrameFingerprint::Of(image->GetImageBits(), pixels));
}

size_t CDicomFile::ImageSum(MCImage* image, uint64_t bitsFingerprint)
{
    if (!image || !image->GetImage()) return 0;
    size_t sum = size_t(bitsFingerprint);
    if (image->GetImageBitCount() <= 8 && image->GetImagePalette())
        sum ^= size_t(FrameFingerprint::Of(reinterpret_cast<const unsigned char*>(image->GetImagePalette()),
                                           image->GetPaletteSize())) *
               31;
    sum ^= ((size_t)image->GetWidth() << 40) ^ ((size_t)image->GetHeight() << 16) ^ image->GetImageBitCount();
    return sum ? sum : 1;
}

size_t CDicomFile::PixelModuleSum()
{
    const CStringA photometric = GetPhotometricInterpretation().Trim();
    size_t sum = std::hash<std::string_view>{}(std::string_view(photometric.GetString()));
    for (long long v : {(long long)m_nRows, (long long)m_nColumns, (long long)m_nBitsAllocated,
                        (long long)m_nBitsStored, (long long)m_nHighBit, (long long)m_nSamplesPerPixel,
                        (long long)m_nPlanarConfiguration, (long long)m_nPixelRepresentation})
        sum = sum * 1000003u ^ (size_t)v;
    return sum ? sum : 1;
}

void CDicomFile::RecordImageSum(unsigned int frame)
{
    if (frame >= m_vImages.size()) return;
    if (m_vImageSums.empty()) m_nPixelModuleSum = PixelModuleSum();
    if (m_vImageSums.size() < m_vImages.size()) m_vImageSums.resize(m_vImages.size(), 0);
    m_vImageSums[frame] = ImageSum(m_vImages[frame]);
}

void CDicomFile::RecordImageSums()
{
    m_nPixelModuleSum = PixelModuleSum();
    m_vImageSums.assign(m_vImages.size(), 0);
    for (size_t i = 0; i < m_vImages.size(); ++i)
        m_vImageSums[i] = ImageSum(m_vImages[i]);
}

bool CDicomFile::ImagesMatchPixelData()
{
    // Without fingerprints the element is trusted as it stands (read without images, or built from a
    // list other than the slots).
    if (m_vImageSums.empty()) return true;
    if (m_nPixelModuleSum && m_nPixelModuleSum != PixelModuleSum()) return false;
    for (size_t i = 0; i < m_vImages.size(); ++i)
        if (m_vImages[i] && (i >= m_vImageSums.size() || m_vImageSums[i] != ImageSum(m_vImages[i])))
            return false;
    return true;
}

bool CDicomFile::CodedFramesDecodeAsStored()
{
    Codec codec;
    if (!IsEncapsulatedPixelData(GetTag(0x7FE0, 0x0010)) || !StoredCodec(codec)) return false;
    if (codec == Codec::RLE) return true;
    // JPEG 2000 gives the coded samples back unless its stream used the component transform.
    if (codec != Codec::JPEG2000) return false;
    const std::lock_guard<std::mutex> lock(m_transformMutex);
    return std::none_of(m_vColourTransformed.begin(), m_vColourTransformed.end(), [](char t) { return t != 0; });
}

bool CDicomFile::PixelDataAsStored(const std::vector<MCImage*>& images, bool anyNativeSyntax, bool anySyntax)
{
    if (!ReadPixelData()) return false;
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    if (!element || m_nFrames <= 0 || images.size() != (size_t)m_nFrames) return false;
    const bool native = anyNativeSyntax && IsNativePixelData(element) &&
                        UncompressedSyntax(m_strPixelSyntax) && UncompressedSyntax(GetTransferSyntax());
    if (m_strPixelSyntax.IsEmpty() || (m_strPixelSyntax != GetTransferSyntax() && !native && !anySyntax))
        return false;
    // The header must still describe the samples as they were when read (or last built).
    if (!m_nPixelModuleSum || m_nPixelModuleSum != PixelModuleSum()) return false;
    if (auto* frames = dynamic_cast<CDicomTag7FE0*>(element);
        frames && !IsEncapsulatedPixelData(element) && frames->GetFrameCount() != (unsigned long)m_nFrames)
        return false;
    for (size_t i = 0; i < images.size(); ++i)
    {
        if (!images[i]) continue; // never decoded: the stored frame is all there is
        if (i >= m_vImageSums.size() || m_vImageSums[i] == 0 || m_vImageSums[i] != ImageSum(images[i]))
            return false;
    }
    return true;
}

CDicomFile* CDicomFile::StoredFrameOrigin(size_t i, unsigned int& frame) const
{
    if (m_pStoredFramesSource)
    {
        frame = (unsigned int)i;
        return m_pStoredFramesSource;
    }
    if (i >= m_vStoredFrames.size()) return nullptr;
    frame = m_vStoredFrames[i].frame;
    return m_vStoredFrames[i].file;
}

bool CDicomFile::FrameAsStored(unsigned int frame, MCImage* image, bool own)
{
    if (!GetTag(0x7FE0, 0x0010) || !m_nPixelModuleSum || m_nPixelModuleSum != PixelModuleSum()) return false;
    if (!image) return own;
    return frame < m_vImageSums.size() && m_vImageSums[frame] != 0 && m_vImageSums[frame] == ImageSum(image);
}

bool CDicomFile::TakeStoredPixelData(CDicomFile* source, const std::vector<MCImage*>& images)
{
    if (!source || source == this || !source->PixelDataAsStored(images)) return false;
    CDicomTag* element = source->GetTag(0x7FE0, 0x0010);
    // Native frames are held alike under every uncompressed syntax; the writer gives them its own
    // byte order.
    const bool alike = GetTransferSyntax() == source->m_strPixelSyntax ||
                       (source->IsNativePixelData(element) && UncompressedSyntax(source->m_strPixelSyntax) &&
                        UncompressedSyntax(GetTransferSyntax()));
    if (m_nFrames != source->m_nFrames || !alike || PixelModuleSum() != source->PixelModuleSum())
        return false;
    ReplaceTag(CDicomTag7FE0::CopyOf(element));
    m_strPixelSyntax = GetTransferSyntax();
    m_bPixelsBigEndian = source->m_bPixelsBigEndian;
    m_vImageSums.clear();
    m_nPixelModuleSum = PixelModuleSum();
    return true;
}

const unsigned char* CDicomFile::StoredSamplesOf(unsigned int frame, MCImage* image, unsigned int& size)
{
    size = 0;
    if ((image && !image->GetImage()) || !ReadPixelData()) return nullptr;
    auto* stored = dynamic_cast<CDicomTag7FE0*>(GetTag(0x7FE0, 0x0010));
    if (!stored) return nullptr;
    // The samples mean what the header says only while it describes them as they were read.
    if (m_nPixelModuleSum != PixelModuleSum()) return nullptr;
    if (!image)
    {
        // A frame the file decoded has an image that may have been changed since.
        if (frame < m_vImages.size() && m_vImages[frame]) return nullptr;
    }
    // Only a fingerprint taken when the stored samples were decoded vouches for the image.
    else if (frame >= m_vImageSums.size() || m_vImageSums[frame] == 0 ||
             m_vImageSums[frame] != ImageSum(image))
        return nullptr;
    ColourModel model;
    if (!ColourModelOf(this, model)) return nullptr;
    const uint64_t pixels = (uint64_t)std::max(m_nColumns, 0) * (uint64_t)std::max(m_nRows, 0);
    const uint64_t bytes = FrameBytes(model, pixels, EffectiveBits(*this), m_nFrames <= 1,
                                      model == ColourModel::RGB && WideRGB());
    if (bytes == 0) return nullptr;
    if (IsEncapsulatedPixelData(stored))
    {
        // Decoded frames hold the native layout of one- and three-sample data (RGB as stored); the
        // other colour models are decoded into something else. YBR_FULL comes out of run-length
        // frames as stored, and out of JPEG 2000 ones whose stream has no component transform.
        Codec codec;
        if (!StoredCodec(codec)) return nullptr;
        const bool asStored = model == ColourModel::Monochrome || model == ColourModel::Palette ||
                              model == ColourModel::RGB ||
                              (model == ColourModel::YBRFull && CodedFramesDecodeAsStored());
        if (!asStored) return nullptr;
        unsigned char* decoded = nullptr;
        unsigned int decodedSize = 0;
        if (!DecompressOne(codec, frame, &decoded, decodedSize)) return nullptr;
        const bool fits = decodedSize == bytes && !(model == ColourModel::YBRFull && FrameDecodedAsRgb(frame));
        if (fits) m_vStoredSamples.assign(decoded, decoded + decodedSize);
        free(decoded);
        if (!fits) return nullptr;
        size = (unsigned int)bytes;
        return m_vStoredSamples.data();
    }
    // Big-endian words would need swapping: such a frame is built from its image as before.
    if (m_bPixelsBigEndian || stored->HasLentFrames()) return nullptr;
    if (frame >= stored->GetFrameCount() || !stored->GetFrame(frame)) return nullptr;
    if (stored->GetFrameSize(frame) != bytes) return nullptr;
    size = (unsigned int)bytes;
    return stored->GetFrame(frame);
}
