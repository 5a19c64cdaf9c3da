#include "FrameSplitting.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "DerivedImage.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitProgressCancel.h"

#include <memory>
#include <vector>

NSString FrameSplitting::outputPath(const NSString& folder, const char* sourcePath, int frameNumber)
{
    return QString::asprintf("%s/%s-frame%03d.dcm", folder.toUtf8().constData(),
                             NSUtilities::removePathAndExtension(CStringA(sourcePath)).toUtf8().constData(),
                             frameNumber + 1);
}

FrameSplitting::Report FrameSplitting::splitSeries(CDicomSeries* series, const NSString& folder)
{
    Report report;
    if (!series) return report;
    const unsigned long count = series->GetFrameCount();
    NSWaitProgressSession progress(
        LoadLocaleText(QStringLiteral("Exporting frame %1 from %2")).arg(1).arg(count), count);
    // Generated UIDs leave room for the ".<position>" suffix within 64 characters.
    char base[128] = {};
    GenerateDICOMUniqueIdentifier(base, CDicom::m_strSOPInstanceUIDRoot);
    // The processed frames of one split make one new series.
    const std::string derivedSeries = DerivedImage::newSeriesUID();
    for (unsigned long i = 1; i <= count; ++i)
    {
        if (progress.isCanceled())
        {
            report.canceled = true;
            break;
        }
        progress.step(LoadLocaleText(QStringLiteral("Exporting frame %1 from %2")).arg(i).arg(count),
                      double(i));
        CDicomFrame* frame = series->GetFrame(i - 1);
        CDicomFile* source = frame ? frame->GetDicomFile() : nullptr;
        if (!source) continue;
        const NSString path = outputPath(folder, source->GetPathFileName(), frame->GetFrameNumber());
        const std::unique_ptr<CDicomFile> copy =
            oneFrameCopy(series, i - 1, std::string(base) + "." + std::to_string(i), int(i), derivedSeries);
        // The core's write replaces an existing file only once the new one is complete.
        if (!copy || !copy->WriteFile(CStringA(path.toUtf8().constData())))
            report.failed << path;
        else
            ++report.written;
    }
    return report;
}

std::unique_ptr<CDicomFile> FrameSplitting::oneFrameCopy(CDicomSeries* series, unsigned long index,
                                                         const std::string& uid, int instanceNumber,
                                                         const std::string& derivedSeriesUID)
{
    CDicomFrame* frame = series ? series->GetFrame(index) : nullptr;
    CDicomFile* source = frame ? frame->GetDicomFile() : nullptr;
    MCImage* image = source ? series->GetImage(index) : nullptr;
    // The frame's values are those of its own number in its file, not of its place in the series.
    std::unique_ptr<CDicomFile> copy =
        frame ? oneFrameCopy(source, (unsigned long)frame->GetFrameNumber(), image, uid, instanceNumber)
              : nullptr;
    if (copy) DerivedImage::mark(*copy, DerivedImage::processingOf(series, index), derivedSeriesUID);
    return copy;
}

std::unique_ptr<CDicomFile> FrameSplitting::oneFrameCopy(CDicomFile* source, unsigned long frame,
                                                         MCImage* image, const std::string& uid,
                                                         int instanceNumber)
{
    if (!source || !image) return nullptr;
    auto copy = std::make_unique<CDicomFile>(source, false);
    copy->SetCreateImages(false);
    copy->SetCreateSingleImage(false);
    // A one-frame file's header already describes its one frame: its functional groups (which some
    // objects require) and its lack of a frame count stay.
    if (source->m_nFrames != 1 || frame != 0) copy->ConvertMultiFrameHeaderToSingleFrame(frame);
    copy->ChangeInstanceNumber(instanceNumber);
    if (copy->GetTag(0x0002, 0x0003))
    {
        CDicomTag media(0x0002, 0x0003, uid.c_str());
        copy->AddTag(&media);
    }
    CDicomTag sop(0x0008, 0x0018, uid.c_str());
    copy->AddTag(&sop);
    std::vector<MCImage*> images{image};
    // A one-frame file nobody changed gives its pixel data element as it stands; otherwise the frame
    // is written from what is stored (its coded bytes under the same syntax, its samples), unless its
    // image changed: an image reshaped for display or recoded would not give the stored values back.
    if (source->m_nFrames == 1 && frame == 0 && copy->TakeStoredPixelData(source, images)) return copy;
    copy->SetStoredFramesSource({CDicomFile::StoredFrame{source, (unsigned int)frame}});
    const bool built = copy->ReplaceImages(copy.get(), images);
    copy->SetStoredFramesSource(nullptr);
    if (!built) return nullptr;
    return copy;
}

void FrameSplitting::splitToIndividualFiles(CDicomSeries* series, QUrl& lastFolder)
{
    if (!series) return;
    NSOpenPanel panel =
        NSUtilities::folderPanel(QStringLiteral("Select Folder"), false, QStringLiteral("Select Folder"));
    panel.setDirectoryURL(lastFolder);
    if (panel.runModal() != NSModalResponseOK) return;
    lastFolder = panel.URL();
    panel.close();
    QString folder = panel.URL().toLocalFile();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty()) return;
    const Report report = splitSeries(series, folder);
    if (report.failed.isEmpty()) return;
    NSUtilities::showWarningMessage(
        LoadLocaleText(QStringLiteral("%1 of the frame files could not be written:\n%2"))
            .arg(report.failed.size())
            .arg(report.failed.mid(0, 10).join(QStringLiteral("\n"))));
}
