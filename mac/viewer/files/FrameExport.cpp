/*
 * Writes a series to disk as one picture file per frame and tells the user how it went.
 * exportSeriesFrames walks the frames by their position in the series and names each file with
 * framePath. It then takes one of two routes: TIFF16 writes the stored samples through Tiff16Copy,
 * while the other formats encode the frame's rendered picture. Each write ends up in the Report as
 * a success or a failed path, and showCompletion turns the Report into one message. A skipped
 * frame is counted in neither, so a Report can stay empty although the series has frames.
 */
#include "FrameExport.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSOpenPanel.h"
#include "NSPopUpHUD.h"
#include "NSSelectAnnotations.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "Tiff16File.h"
#include "Utility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kAbsent = 65535;

// TIFF and TIFF16 share "tif", so exporting one series in both formats to one folder gives the
// same paths twice.
const char* ExtensionOf(FrameExport::Format format)
{
    switch (format)
    {
    case FrameExport::Format::JPEG:
        return "jpg";
    case FrameExport::Format::TIFF:
    case FrameExport::Format::TIFF16:
        return "tif";
    case FrameExport::Format::PNG:
        return "png";
    case FrameExport::Format::BMP:
        return "bmp";
    }
    return "";
}

// The default also covers TIFF16, but exportSeriesFrames finishes that format before it asks for
// an encoder.
NSBitmapImageFileType EncoderOf(FrameExport::Format format)
{
    switch (format)
    {
    case FrameExport::Format::JPEG:
        return NSBitmapImageFileTypeJPEG;
    case FrameExport::Format::PNG:
        return NSBitmapImageFileTypePNG;
    case FrameExport::Format::BMP:
        return NSBitmapImageFileTypeBMP;
    default:
        return NSBitmapImageFileTypeTIFF;
    }
}

CStringA Native(const NSString& path)
{
    return CStringA(path.toUtf8().constData());
}

// Empty bytes mean the encoder produced nothing. That returns false without touching the disk, and
// the caller lists the path as failed.
bool WriteBytes(const NSString& path, const QByteArray& bytes)
{
    return !bytes.isEmpty() && WriteBinaryFile(Native(path), bytes.constData(), (unsigned long)bytes.size());
}

// Palette images are refused although they may have 16 bits: their words are indices into a colour
// table, so raising or comparing them as intensities would be meaningless.
bool IsGrey16(const MCImage* image)
{
    return image && image->GetImage() && image->GetImageBitCount() == 16 && image->GetImageBits() &&
           image->GetFileMode() != MCImage::kMode16BitPalette && image->GetPaletteSize() == 0;
}
} // namespace

bool WriteTiff16Image(const CStringA& path, const MCImage* image, int centre, int width, int slope, int intercept)
{
    Tiff16File::Values values;
    // A pair goes in only when both halves are present: centre 40, width 400, slope 65535 and
    // intercept 0 give a window and no rescale.
    if (slope != kAbsent && intercept != kAbsent) values.rescale = std::pair{int32_t(slope), int32_t(intercept)};
    if (centre != kAbsent && width != kAbsent) values.window = std::pair{int32_t(centre), int32_t(width)};
    return Tiff16File::Write(path.GetString(), image, values);
}

bool FrameExport::chooseBurnIn()
{
    NSSelectAnnotations panel;
    return panel.runModal() != 0;
}

NSString FrameExport::chooseFolder(QUrl& lastFolder)
{
    NSOpenPanel panel =
        NSUtilities::folderPanel(QStringLiteral("Select Folder"), false, QStringLiteral("Select Folder"));
    panel.setDirectoryURL(lastFolder);
    // Cancel returns before lastFolder is assigned, so the caller's folder stays as it was.
    if (panel.runModal() != NSModalResponseOK) return {};
    lastFolder = panel.URL();
    panel.close();
    // framePath adds its own '/', so trailing ones are cut here: "/out/" becomes "/out". The size
    // test keeps the root folder "/" from turning into an empty string, which callers read as
    // Cancel.
    QString folder = panel.URL().toLocalFile();
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

void FrameExport::showCompletion(const Report& report)
{
    // Failures come first, even when other files were written. The count covers every failure, but
    // only the first ten paths are listed to keep the message short.
    if (!report.failed.isEmpty())
    {
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("%1 of the exported files could not be written:\n%2"))
                .arg(report.failed.size())
                .arg(report.failed.mid(0, 10).join(QStringLiteral("\n"))));
        return;
    }
    // Reached when every frame was skipped, for example a TIFF16 export of an 8-bit series.
    if (report.written == 0)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Nothing was exported: no frame could be written in this format."));
        return;
    }
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The series was exported successfully"), 1.0);
}

NSString FrameExport::framePath(const NSString& folder, unsigned long frame, const CStringA& sourcePath,
                                const char* extension)
{
    // Frame 0 of scan.dcm going to /out as JPEG gives /out/0001-scan.jpg. The number is the
    // position in the series, which keeps the frames of one multi-frame file apart although they
    // share a source name.
    return QStringLiteral("%1/%2-%3.%4")
        .arg(folder)
        .arg(qulonglong(frame) + 1, 4, 10, QLatin1Char('0'))
        .arg(NSUtilities::removePathAndExtension(sourcePath))
        .arg(QLatin1String(extension));
}

// Works on a copy so the displayed image keeps its values. With a file minimum of -1024 and
// padding -2000, the signed samples -2000, -1024 and 100 first become -1024, -1024 and 100, then
// with shift 1024 end as 0, 0 and 1124.
std::unique_ptr<MCImage> FrameExport::Tiff16Copy(CDicomFile& file, const MCImage& image, int& shift)
{
    shift = 0;
    if (!IsGrey16(&image)) return nullptr;
    auto copy = std::make_unique<MCImage>(const_cast<MCImage*>(&image));
    if (!copy->GetImageBits()) return nullptr;
    const size_t count = size_t(copy->GetWidth()) * copy->GetHeight();
    auto* words = reinterpret_cast<uint16_t*>(copy->GetImageBits());
    const bool isSigned = copy->IsSigned();
    const auto value = [&](uint16_t w) { return isSigned ? int(int16_t(w)) : int(w); };
    const int m = file.GetMinValue();
    int padding = 0;
    // Padding is replaced before the lowest value is sought; otherwise a padding of -32768 would
    // force a shift of 32768 on data that starts at -1024.
    if (file.GetPaddingValue(padding))
    {
        // Compared as 16-bit patterns, so a padding value given signed matches an unsigned sample and back.
        const uint16_t pattern = uint16_t(padding), minimum = uint16_t(m);
        for (size_t k = 0; k < count; ++k)
            if (words[k] == pattern) words[k] = minimum;
    }
    // Whatever the padding did, no negative value may reach the unsigned file.
    int lowest = m;
    if (isSigned)
        for (size_t k = 0; k < count; ++k) lowest = std::min(lowest, value(words[k]));
    if (isSigned && lowest < 0)
    {
        // The widest signed range still fits: a lowest sample of -32768 gives shift 32768, and
        // 32767 becomes 65535.
        shift = -lowest;
        for (size_t k = 0; k < count; ++k) words[k] = uint16_t(value(words[k]) + shift);
    }
    int lo = 65535, hi = 0;
    for (size_t k = 0; k < count; ++k)
    {
        // Shifted words are already unsigned and must not be read as signed again: 32767 raised by
        // 1024 is 33791, which would read as -31745.
        const int v = isSigned && shift == 0 ? value(words[k]) : int(words[k]);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    copy->SetSigned(false);
    // Without pixels, lo and hi still hold their reversed start values 65535 and 0, so both limits
    // are set to 0 instead.
    copy->SetMinValue(count ? lo : 0);
    copy->SetMaxValue(count ? hi : 0);
    return copy;
}

void FrameExport::exportSeriesFrames(DICOMSeries* wrapper, const NSString& folder, Format format, Report& report)
{
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!series || folder.isEmpty()) return;
    const unsigned long count = series->GetFrameCount();
    for (unsigned long f = 0; f < count; ++f)
    {
        CDicomFile* file = series->GetDicomFileFromFrame(f);
        // A skipped frame leaves a gap in the file numbers, because the name comes from f and not
        // from the count of files written.
        if (!file) continue;
        const NSString path = framePath(folder, f, file->GetPathFileName(), ExtensionOf(format));
        if (format == Format::TIFF16)
        {
            // Tested on the file before the image is requested, so frames that cannot be exported
            // this way cost no image lookup.
            if (file->m_nBitsAllocated != 16 || file->IsPaletteColor()) continue;
            MCImage* image = series->GetImage(f);
            int shift = 0;
            std::unique_ptr<MCImage> copy = image ? Tiff16Copy(*file, *image, shift) : nullptr;
            if (!copy) continue;
            if (NSUtilities::write16BitTiffToFile_image(path, copy.get()))
                ++report.written;
            else
                report.failed << path;
            continue;
        }
        std::unique_ptr<NSImage> picture(wrapper->getBurntInImageOfFrame(f));
        if (!picture) continue;
        if (WriteBytes(path, picture->representationUsingType(EncoderOf(format))))
            ++report.written;
        else
            report.failed << path;
    }
}
