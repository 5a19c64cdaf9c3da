#include "ImageSaving.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FrameSplitting.h"
#include "NSSavePanel.h"
#include "NSUtilities.h"
#include "ZipArchive.h"

#include <QFileInfo>

namespace
{
NSString Utf8(const CStringA& text)
{
    return QString::fromUtf8(text.GetString());
}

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
    const NSString stem =
        NSUtilities::hasArithmeticExtension(name) ? name : name.left(std::max<qsizetype>(name.lastIndexOf(u'.'), 0));
    if (stem.isEmpty()) return QStringLiteral("Untitled.dcm");
    if (file->m_nFrames < 2) return QStringLiteral("copy of %1.dcm").arg(stem);
    return QStringLiteral("%1_frame_%2.dcm").arg(stem).arg(series->GetActiveFrame() + 1);
}

bool ImageSaving::writeActiveFrame(CDicomSeries* series, const NSString& path)
{
    if (!series || path.isEmpty()) return false;
    const int active = series->GetActiveFrame();
    if (active < 0) return false;
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, CDicom::m_strSOPInstanceUIDRoot);
    const std::unique_ptr<CDicomFile> copy = FrameSplitting::oneFrameCopy(series, (unsigned long)active, uid, active + 1);
    return copy && copy->WriteFile(Native(path));
}

void ImageSaving::saveAsDICOM(CDicomSeries* series)
{
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (!file) return;
    const NSString source = Utf8(file->GetPathFileName());
    const NSString folder = source.isEmpty() ? NSString() : QFileInfo(source).absolutePath();
    const NSString path = RunSavePanel(proposedDICOMName(series), {QStringLiteral("dcm")}, folder);
    if (path.isEmpty()) return;
    if (!writeActiveFrame(series, path)) NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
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
    if (removeLater) removeLater(staging);
    NSString name = Utf8(file->GetPathFileName());
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty()) name = QStringLiteral("Untitled.dcm");
    const bool packed = writeActiveFrame(series, staging + QLatin1Char('/') + name) &&
                        PackZipFolder(staging.toStdString(), path.toStdString());
    if (packed)
        NSUtilities::showInformationMessage(QStringLiteral("The zip file created successfully"));
    else
        NSUtilities::showWarningMessage(QStringLiteral("The zip file could not be created"));
}
