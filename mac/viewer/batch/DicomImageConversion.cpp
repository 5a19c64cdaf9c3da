#include "DicomImageConversion.h"

#include "BatchFrame.h"
#include "CDicomFile.h"
#include "CStringA.h"
#include "DicomImage.h"
#include "ImageSaving.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSUtilities.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kExtensions[] = {"jpg", "tif", "png", "bmp"};
constexpr long kHTML = 4;

NSString FromPath(const std::string& path)
{
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
}

// Frame k made ready for its output: scaled, on its new canvas, rendered with its window and with the
// annotations drawn in. Null when the frame has no image or picture (it is then passed over).
std::unique_ptr<NSImage> FramePicture(CDicomFile& file, unsigned long k,
                                      const ImageConversionOptions& options)
{
    MCImage* image = file.GetImage((unsigned int)k);
    if (!image) return nullptr;
    if (options.imageResizing)
    {
        const unsigned int p = unsigned(options.imageScale);
        if (!image->Resize(p * image->GetWidth() / 100, p * image->GetHeight() / 100, 1)) return nullptr;
    }
    if (options.canvasResizing)
    {
        const unsigned int c = unsigned(options.canvasScale);
        // Anchor 4 is the middle of the grid: the frame stays centred, cropped or surrounded.
        if (!image->CanvasSize(c * image->GetWidth() / 100, c * image->GetHeight() / 100, 4)) return nullptr;
    }
    std::unique_ptr<NSImage> picture(DicomImage::getImage(image));
    if (!picture) return nullptr;
    if (options.burnInAnnotations)
    {
        NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(&file, k, picture.get(), k);
        NSUtilities::drawRulers_OfFrame_OnImage(&file, k, picture.get());
    }
    return picture;
}

unsigned long FrameCount(const CDicomFile& file)
{
    return file.m_nFrames > 0 ? (unsigned long)file.m_nFrames : 0;
}
} // namespace

std::string DicomImageConversion::outputPath(const std::string& source, long type, unsigned long frame,
                                             bool oneFrame)
{
    const std::string base = BatchFrame::baseName(source);
    if (type == kHTML) return base + ".html";
    const char* extension = kExtensions[type >= 0 && type < kHTML ? type : 0];
    if (oneFrame) return base + "." + extension;
    char number[32];
    snprintf(number, sizeof number, "_frame%04lu.", frame + 1);
    return base + number + extension;
}

bool DicomImageConversion::convertFile(const std::string& source, const ImageConversionOptions& options,
                                       BatchFrame* frame)
{
    CDicomFile file;
    if (!file.ReadFileForSerialization(CStringA(source.c_str()), true)) return false;
    return options.type == kHTML ? convertToHTMLFile(file, source, options, frame)
                                 : convertToImageFile(file, source, options, frame);
}

bool DicomImageConversion::convertToImageFile(CDicomFile& file, const std::string& source,
                                              const ImageConversionOptions& options, BatchFrame* frame)
{
    const unsigned long frames = FrameCount(file);
    const double quality = options.type == 0 ? options.quality / 100.0 : 1.0;
    unsigned long written = 0, failed = 0;
    for (unsigned long k = 0; k < frames; ++k)
    {
        const std::string path = outputPath(source, options.type, k, frames == 1);
        // Each output is asked about on its own: a "No" passes over this frame only, before it is drawn.
        if (frame && !frame->mayWrite(path)) continue;
        const std::unique_ptr<NSImage> picture = FramePicture(file, k, options);
        if (!picture) continue;
        const QByteArray bytes = ImageSaving::pictureBytes(*picture, FromPath(path), quality);
        const bool ok =
            !bytes.isEmpty() &&
            BatchFrame::writeFileReplacing(path,
                                           [&](FILE* out) {
                                               return std::fwrite(bytes.constData(), 1, size_t(bytes.size()),
                                                                  out) == size_t(bytes.size());
                                           });
        ok ? ++written : ++failed;
    }
    return written > 0 && failed == 0;
}

bool DicomImageConversion::convertToHTMLFile(CDicomFile& file, const std::string& source,
                                             const ImageConversionOptions& options, BatchFrame* frame)
{
    const std::string report = outputPath(source, kHTML, 0, true);
    if (frame && !frame->mayWrite(report)) return false;
    // The file in memory is this run's own copy: anonymised, it gives the report and the drawn-in
    // annotations without the patient's details, and the source stays as it is.
    if (options.anonymized) file.Anonymize(0, nullptr, nullptr, false);
    std::vector<std::unique_ptr<NSImage>> owned;
    std::vector<NSImage*> pictures;
    for (unsigned long k = 0; k < FrameCount(file); ++k)
        if (std::unique_ptr<NSImage> picture = FramePicture(file, k, options))
        {
            pictures.push_back(picture.get());
            owned.push_back(std::move(picture));
        }
    if (BatchFrame::writeFailsForTests(report)) return false;
    const fs::path base(BatchFrame::baseName(source));
    return NSUtilities::exportAsHtmlInFolder_withFileName_theFile_andImages_Quality(
        FromPath(base.parent_path().string()), FromPath(base.filename().string()), &file, pictures,
        options.quality / 100.0);
}
