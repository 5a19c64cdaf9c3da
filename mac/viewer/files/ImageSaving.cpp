/*
 * Each saveAs command looks up the active frame, asks for a path in a modal save panel and passes
 * both to a write function, which reports only by its return value; the command turns false into a
 * warning. Cancelling a panel ends the command without a message. writeActiveFrame serves both the
 * DICOM and the zip command, while pictures go through writePicture to pictureBytes, where the
 * path's extension picks the coding. Paths stay NSString until the file calls, which take them as
 * UTF-8 bytes.
 */
#include "ImageSaving.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "FrameSplitting.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSSavePanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "ZipArchive.h"

#include "Utility.h"

#include <QFileInfo>
#include <cmath>
#include <memory>

namespace
{
NSString Utf8(const CStringA& text)
{
    return QString::fromUtf8(text.GetString());
}

// The counterpart of Utf8: a valid UTF-8 name taken from a file's path and put back into one keeps
// its bytes.
CStringA Native(const NSString& path)
{
    return CStringA(path.toUtf8().constData());
}

// The chosen path of a save panel run modally; empty after Cancel or without a path.
NSString RunSavePanel(const NSString& name, const QStringList& types, const NSString& folder)
{
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setAllowedFileTypes(types);
    panel.setNameFieldStringValue(name);
    // Without a folder the panel opens wherever it does by itself.
    if (!folder.isEmpty()) panel.setDirectoryURL(QUrl::fromLocalFile(folder));
    if (panel.runModal() != NSModalResponseOK) return {};
    panel.orderOut();
    panel.close();
    return panel.URL().toLocalFile();
}
} // namespace

NSString ImageSaving::proposedDICOMName(CDicomSeries* series)
{
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file) return {};
    NSString path = Utf8(file->GetPathFileName());
    if (path.isEmpty()) path = QStringLiteral("Untitled");
    const NSString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Only the last extension goes: "scan.v2.dcm" gives "scan.v2". For a name without a dot
    // lastIndexOf is -1, and left(-1) would return the whole name; the max with 0 makes the stem
    // empty instead, which is how the placeholder "Untitled" becomes "Untitled.dcm" below.
    const NSString stem =
        NSUtilities::hasArithmeticExtension(name) ? name : name.left(std::max<qsizetype>(name.lastIndexOf(u'.'), 0));
    if (stem.isEmpty()) return QStringLiteral("Untitled.dcm");
    if (file->m_nFrames < 2) return LoadLocaleText(QStringLiteral("copy of %1")).arg(stem) + QStringLiteral(".dcm");
    // The index counts from 0, so active frame 4 of "heart.dcm" proposes "heart_frame_5.dcm".
    return QStringLiteral("%1_frame_%2.dcm").arg(stem).arg(series->GetActiveFrame() + 1);
}

bool ImageSaving::writeActiveFrame(CDicomSeries* series, const NSString& path, NSString* problem)
{
    if (!series || path.isEmpty()) return false;
    const int active = series->GetActiveFrame();
    // A negative index means that no frame is active; it has to stop here, before the cast to
    // unsigned long makes a huge index of it.
    if (active < 0) return false;
    char uid[128] = {};
    // The copy needs a UID of its own, because DICOM takes two files with the same SOP Instance
    // UID for the same instance.
    GenerateDICOMUniqueIdentifier(uid, CDicom::m_strSOPInstanceUIDRoot);
    const std::unique_ptr<CDicomFile> copy = FrameSplitting::oneFrameCopy(series, (unsigned long)active, uid, active + 1);
    if (!copy) return false;
    if (copy->WriteFile(Native(path))) return true;
    // Only a failed WriteFile sets the problem; the earlier exits leave it as the caller passed
    // it, so a caller should start with an empty one.
    if (problem) *problem = QString::fromUtf8(copy->GetWriteProblem().GetString());
    return false;
}

void ImageSaving::saveAsDICOM(CDicomSeries* series)
{
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file) return;
    const NSString source = Utf8(file->GetPathFileName());
    // Stays empty for a file without a path, so that RunSavePanel sets no folder.
    const NSString folder = source.isEmpty() ? NSString() : QFileInfo(source).absolutePath();
    const NSString path = RunSavePanel(proposedDICOMName(series), {QStringLiteral("dcm")}, folder);
    if (path.isEmpty()) return;
    NSString problem;
    // The problem is still empty when the one-frame copy could not be made; the warning then has
    // its first line only.
    if (!writeActiveFrame(series, path, &problem))
        NSUtilities::showWarningMessage(problem.isEmpty() ? QStringLiteral("The file could not be saved.")
                                                          : QStringLiteral("The file could not be saved.") +
                                                                QLatin1Char('\n') + problem);
}

QByteArray ImageSaving::pictureBytes(const NSImage& picture, const NSString& path, double quality)
{
    // The suffix is what follows the last dot, so "a.b.JPG" is coded as JPEG.
    const NSString ext = QFileInfo(path).suffix().toLower();
    NSBitmapImageFileType type;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
        type = NSBitmapImageFileTypeJPEG;
    else if (ext == "png")
        type = NSBitmapImageFileTypePNG;
    else if (ext == "tif" || ext == "tiff")
        type = NSBitmapImageFileTypeTIFF;
    else if (ext == "bmp")
        type = NSBitmapImageFileTypeBMP;
    else
        return {};
    return picture.representationUsingType(type, quality);
}

bool ImageSaving::writePicture(const NSImage& picture, const NSString& path)
{
    // Coding comes before any file access: a path ending in ".gif" gives no bytes, and whatever
    // lies at that path is left alone.
    const QByteArray bytes = pictureBytes(picture, path);
    return !bytes.isEmpty() && WriteBinaryFile(Native(path), bytes.constData(), (unsigned long)bytes.size());
}

void ImageSaving::saveAsImage(DICOMSeries* series)
{
    CDicomSeries* s = series ? series->getDICOMSeries() : nullptr;
    if (!s || !FrameExport::chooseBurnIn()) return;
    const int active = s->GetActiveFrame();
    // Drawn after the annotation panel, whose choices it shows, and before the save panel, so that
    // a frame without a picture ends the command before a name is asked for.
    const std::unique_ptr<NSImage> picture(active < 0 ? nullptr : series->getBurntInImageOfFrame((unsigned long)active));
    if (!picture) return;
    const CDicomFile* file = s->GetDicomFile();
    const NSString name = file ? NSUtilities::removePathAndExtension(file->GetPathFileName()) : NSString();
    const NSString path = RunSavePanel(name.isEmpty() ? QStringLiteral("image") : name,
                                       {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif"),
                                        QStringLiteral("bmp")},
                                       {});
    if (path.isEmpty()) return;
    if (!writePicture(*picture, path)) NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}

bool ImageSaving::writeActiveFrameAsTIFF16(CDicomSeries* series, const NSString& path)
{
    const int active = series ? series->GetActiveFrame() : -1;
    if (active < 0) return false;
    CDicomFrame* frame = series->GetFrame((unsigned long)active);
    CDicomFile* file = series->GetDicomFileFromFrame((unsigned long)active);
    MCImage* image = series->GetImage((unsigned long)active);
    if (!frame || !file || !image) return false;
    int shift = 0;
    const std::unique_ptr<MCImage> copy = FrameExport::Tiff16Copy(*file, *image, shift);
    if (!copy) return false;
    // Window and rescale are looked up by the frame's own number, not by its index in the series,
    // which may span several files.
    const unsigned long number = (unsigned long)frame->GetFrameNumber();
    // The window is passed on without the shift: it applies to rescaled values, and the intercept
    // below cancels the shift for those.
    int centre = CPixelModule::GetWindowCenterFromHeader(*file, number);
    int width = CPixelModule::GetWindowWidthFromHeader(*file, number);
    // A header without a window gives no window entries, rather than a width of 0.
    if (width <= 0) centre = width = 65535;
    // 65535 marks a value as absent, as ImageInsertion::kAbsent does. Both keep it when the file
    // has no rescale and no value was shifted.
    int slope = 65535, intercept = 65535;
    if (file->HasRescale(number))
    {
        // Stored value v is written as v + shift: the intercept takes the shift back, b + s * m.
        const double s = file->GetRescaleSlope(number), b = file->GetRescaleIntercept(number);
        slope = int(std::trunc(s));
        // With s = 2, b = -1000 and shift = 100 the intercept is -1200: stored 50 is written as
        // 150, and 2 * 150 - 1200 gives -900, the same as 2 * 50 - 1000.
        intercept = int(std::trunc(b - s * shift));
    }
    else if (shift != 0)
    {
        // Raised values without a rescale would read back as other values: the shift becomes one.
        slope = 1;
        // With a shift of 1024, stored -1024 is written as 0 and reads back as 1 * 0 - 1024.
        intercept = -shift;
    }
    return WriteTiff16Image(Native(path), copy.get(), centre, width, slope, intercept);
}

void ImageSaving::saveAsTIFF16(CDicomSeries* series)
{
    const int active = series ? series->GetActiveFrame() : -1;
    // A null series has already given -1 above, so this test also guards the dereference.
    CDicomFile* file = active < 0 ? nullptr : series->GetDicomFileFromFrame((unsigned long)active);
    if (!file) return;
    const NSString path = RunSavePanel(NSUtilities::removePathAndExtension(file->GetPathFileName()),
                                       {QStringLiteral("tif")}, {});
    if (path.isEmpty()) return;
    if (!writeActiveFrameAsTIFF16(series, path))
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}

void ImageSaving::saveAsZipFile(CDicomSeries* series, const std::function<void(const NSString&)>& removeLater)
{
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file) return;
    const NSString path = RunSavePanel(NSUtilities::removePathAndExtension(file->GetPathFileName()),
                                       {QStringLiteral("zip")}, {});
    if (path.isEmpty()) return;
    // Warns by itself when it cannot make the folder.
    const NSString staging = NSUtilities::createTemporaryZipFolder();
    if (staging.isEmpty()) return;
    // Handed over before anything is written, so that the folder is registered for removal even
    // when writing or packing fails. The test is needed because calling an empty std::function
    // throws.
    if (removeLater) removeLater(staging);
    NSString name = Utf8(file->GetPathFileName());
    // Unlike the name proposed in the panel, the name inside the archive keeps its extension.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty()) name = QStringLiteral("Untitled.dcm");
    // The && keeps PackZipFolder from packing a folder whose file was not written.
    const bool packed = writeActiveFrame(series, staging + QLatin1Char('/') + name) &&
                        PackZipFolder(staging.toStdString(), path.toStdString());
    if (packed)
        NSUtilities::showInformationMessage(QStringLiteral("The zip file was created successfully"));
    else
        NSUtilities::showWarningMessage(QStringLiteral("The zip file could not be created"));
}
