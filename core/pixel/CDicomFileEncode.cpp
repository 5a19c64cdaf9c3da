// Pixel data built again from the frame images, for the uncompressed transfer syntaxes.
#include "CDicomFile.h"

#include "CDicomTag7FE0.h"
#include "LargeBlockCache.h"
#include "MCImage.h"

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

enum class Layout
{
    Monochrome,
    RGB,
    ARGB,
    Palette
};
} // namespace

std::unique_ptr<MCImage> CDicomFile::EncodingCopy(CDicomFile* file, std::vector<MCImage*>& images, unsigned i)
{
    return i < images.size() ? FrameCopy(file, images, i) : nullptr;
}

bool CDicomFile::BuildNativeFrames(CDicomFile* file, std::vector<MCImage*>& images, CDicomTag7FE0* element)
{
    Layout layout;
    if (file->IsRGBColor())
        layout = Layout::RGB;
    else if (file->IsARGBColor())
        layout = Layout::ARGB;
    else if (file->IsPaletteColor())
        layout = Layout::Palette;
    else if (file->IsMonochrome())
        layout = Layout::Monochrome;
    else
        return false;
    const uint64_t columns = (uint64_t)std::max(file->m_nColumns, 0),
                   rows = (uint64_t)std::max(file->m_nRows, 0);
    const uint64_t pixels = columns * rows;
    const int bits = EffectiveBits(*file);
    const int frames = file->m_nFrames;
    if (frames == 0) return true;
    if (pixels == 0 || frames < 0 || images.size() < (size_t)frames) return false;
    const char planar = (char)file->m_nPlanarConfiguration;
    uint64_t frameBytes = 0;
    switch (layout)
    {
    case Layout::Monochrome:
        if (bits != 8 && bits != 12 && bits != 16 && bits != 32) return false;
        frameBytes = pixels * (uint64_t)bits / 8;
        break;
    case Layout::RGB:
        frameBytes = 3 * pixels;
        break;
    case Layout::ARGB:
        frameBytes = 4 * pixels;
        break;
    case Layout::Palette:
        if (bits != 8 && bits != 16) return false;
        frameBytes = pixels * (uint64_t)bits / 8;
        break;
    }
    if (frameBytes == 0 || frameBytes > 0xFFFFFFFEull) return false;
    // A frame whose image has not changed since it was made from the stored samples keeps those
    // samples: an image reshaped for display (non-square pixels) would not give them back exactly.
    auto* stored = dynamic_cast<CDicomTag7FE0*>(file->GetTag(0x7FE0, 0x0010));
    if (stored && (stored == element || file->IsEncapsulatedPixelData(stored))) stored = nullptr;
    auto unchanged = [&](int i)
    {
        if (!stored || &images != &file->m_vImages || (unsigned long)i >= stored->GetFrameCount() ||
            stored->GetFrameSize((unsigned long)i) != frameBytes || !stored->GetFrame((unsigned long)i))
            return false;
        if (!images[(size_t)i]) return true; // never decoded: the stored frame is all there is
        return (size_t)i < file->m_vImageSums.size() && file->m_vImageSums[(size_t)i] != 0 &&
               file->m_vImageSums[(size_t)i] == ImageSum(images[(size_t)i]);
    };
    for (int i = 0; i < frames; ++i)
    {
        if (unchanged(i))
        {
            auto* copy = static_cast<unsigned char*>(malloc((size_t)frameBytes));
            if (!copy) return false;
            memcpy(copy, stored->GetFrame((unsigned long)i), (size_t)frameBytes);
            element->AddFrame(copy, (unsigned int)frameBytes);
            continue;
        }
        // A grey 16-bit image of the frame's size already holds the words written: it is read in place
        // rather than copied and converted to what it already is.
        MCImage* held = images[(size_t)i];
        const bool inPlace = layout == Layout::Monochrome && (bits == 12 || bits == 16) && held &&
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
            if (image->GetWidth() != columns || image->GetHeight() != rows)
                if (!image->Resize((unsigned)columns, (unsigned)rows, layout == Layout::Palette ? 0 : 1))
                    return false;
            bool converted = true;
            switch (layout)
            {
            case Layout::Monochrome:
                if (bits == 8)
                    converted = image->ConvertTo8Bit() && image->ConvertToGrayscale();
                else if (bits == 12 || bits == 16)
                    converted = image->ConvertTo16Bit() != 0;
                else
                    converted = image->GetImageBitCount() == 32;
                break;
            case Layout::RGB:
                converted = image->ConvertTo24Bit() && image->ConvertToRGB(planar);
                break;
            case Layout::ARGB:
                converted = image->ConvertTo32Bit() && image->ConvertToARGB(planar);
                break;
            case Layout::Palette:
                converted = image->ConvertToPalette() && image->GetImageBitCount() == bits;
                break;
            }
            if (!converted) return false;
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
        // Bytes the image does not cover stay zero.
        if (layout == Layout::Monochrome && bits == 12)
            memset(out, 0, (size_t)frameBytes);
        else if (available < frameBytes)
            memset(out + available, 0, (size_t)(frameBytes - available));
        if (layout == Layout::Monochrome && bits == 12)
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
    }
    return true;
}

bool CDicomFile::ReplaceImages(CDicomFile* file, std::vector<MCImage*>& images)
{
    if (!file || images.empty()) return false;
    if (!file->IsCompressed())
    {
        const int samples = std::max<int>(file->m_nSamplesPerPixel, 1);
        const char* photometric = "";
        if (samples <= 2)
            photometric = file->IsPaletteColor()  ? "PALETTE COLOR "
                          : file->IsMonochrome1() ? "MONOCHROME1 "
                                                  : "MONOCHROME2 ";
        else if (samples == 3)
            photometric = "RGB ";
        else if (samples == 4)
            photometric = "ARGB";
        CDicomTag pi((unsigned short)0x0028, (unsigned short)0x0004, photometric);
        file->AddTag(&pi);
    }
    else
        return ReplaceCompressedImages(file, images);
    auto* element = new CDicomTag7FE0(0x7FE0, 0x0010);
    element->SetVR(EffectiveBits(*file) >= 9 ? CStringA("OW") : element->GetPossibleVR());
    if (!BuildNativeFrames(file, images, element))
    {
        delete element;
        return false;
    }
    element->SetLongSize((unsigned int)std::min<uint64_t>(element->GetFramesSize(), 0xFFFFFFFEull));
    file->ValidateTag(element);
    file->ReplaceTag(element);
    file->m_strPixelSyntax = file->GetTransferSyntax();
    file->m_bPixelsBigEndian = false; // the frames hold the images' little-endian words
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
    char text[16];
    snprintf(text, sizeof text, "%d", count);
    CDicomTag e((unsigned short)0x0028, (unsigned short)0x0008, text);
    ValidateTag(&e);
    AddTag(&e);
    m_nFrames = count;
}

bool CDicomFile::EnsurePixelData()
{
    CDicomTag* pixels = GetTag(0x7FE0, 0x0010);
    bool haveImages = false;
    for (MCImage* image : m_vImages)
        haveImages = haveImages || image;
    if (pixels && m_strPixelSyntax == GetTransferSyntax() && ImagesMatchPixelData()) return true;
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

void CDicomFile::ReleaseRebuildablePixelData()
{
    CDicomTag* element = GetTag(0x7FE0, 0x0010);
    if (!element) return;
    if (!IsEncapsulatedPixelData(element))
    {
        // Images reshaped for display (non-square pixels) cannot give the stored samples back:
        // those stay, so that unchanged frames are written as they were read.
        bool reshaped = false;
        for (MCImage* image : m_vImages)
            reshaped = reshaped || (image && (image->GetWidth() != (unsigned)std::max(m_nColumns, 0) ||
                                              image->GetHeight() != (unsigned)std::max(m_nRows, 0)));
        if (!reshaped)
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
    size_t sum = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(image->GetImageBits()), pixels));
    if (image->GetImageBitCount() <= 8 && image->GetImagePalette())
        sum ^= std::hash<std::string_view>{}(std::string_view(
                   reinterpret_cast<const char*>(image->GetImagePalette()), image->GetPaletteSize())) *
               31;
    sum ^= ((size_t)image->GetWidth() << 40) ^ ((size_t)image->GetHeight() << 16) ^ image->GetImageBitCount();
    return sum ? sum : 1;
}

void CDicomFile::RecordImageSum(unsigned int frame)
{
    if (frame >= m_vImages.size()) return;
    if (m_vImageSums.size() < m_vImages.size()) m_vImageSums.resize(m_vImages.size(), 0);
    m_vImageSums[frame] = ImageSum(m_vImages[frame]);
}

void CDicomFile::RecordImageSums()
{
    m_vImageSums.assign(m_vImages.size(), 0);
    for (size_t i = 0; i < m_vImages.size(); ++i)
        m_vImageSums[i] = ImageSum(m_vImages[i]);
}

bool CDicomFile::ImagesMatchPixelData()
{
    // Without fingerprints the element is trusted as it stands (read without images, or built from a
    // list other than the slots).
    if (m_vImageSums.empty()) return true;
    for (size_t i = 0; i < m_vImages.size(); ++i)
        if (m_vImages[i] && (i >= m_vImageSums.size() || m_vImageSums[i] != ImageSum(m_vImages[i])))
            return false;
    return true;
}
