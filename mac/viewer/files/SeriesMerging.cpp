#include "SeriesMerging.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "MCImage.h"
#include "NSPopUpHUD.h"
#include "NSSavePanel.h"
#include "NSUtilities.h"

#include <vector>

namespace
{
void SetNewSOPInstanceUID(CDicomFile& file)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, CDicom::m_strSOPInstanceUIDRoot);
    if (file.GetTag(0x0002, 0x0003))
    {
        CDicomTag media(0x0002, 0x0003, uid);
        file.AddTag(&media);
    }
    CDicomTag sop(0x0008, 0x0018, uid);
    file.AddTag(&sop);
}

bool SameShape(const MCImage* a, const MCImage* b)
{
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetImageBitCount() == b->GetImageBitCount();
}
} // namespace

NSString SeriesMerging::refusalMessage(Refusal refusal)
{
    switch (refusal)
    {
    case Refusal::None: return {};
    case Refusal::OneFile: return QStringLiteral("The series contains only one file.");
    case Refusal::NoImage: return QStringLiteral("The image of a frame could not be read.");
    case Refusal::DifferentSize:
        return QStringLiteral("The frames have different sizes and cannot be merged into one file.");
    case Refusal::NotConverted: return QStringLiteral("The file could not be saved.");
    }
    return {};
}

std::unique_ptr<CDicomFile> SeriesMerging::mergedFile(CDicomSeries* series, Refusal& refusal)
{
    refusal = Refusal::None;
    if (!series) return nullptr;
    if (series->GetFileListCount() < 2)
    {
        refusal = Refusal::OneFile;
        return nullptr;
    }
    CDicomFile* first = series->GetFileAt(0);
    if (!first) return nullptr;
    const unsigned long n = series->GetFrameCount();
    std::vector<MCImage*> images;
    std::vector<CDicomTag*> positions, orientations;
    for (unsigned long i = 0; i < n; ++i)
    {
        MCImage* image = series->GetImage(i);
        if (!image)
        {
            refusal = Refusal::NoImage;
            return nullptr;
        }
        if (!images.empty() && !SameShape(images.front(), image))
        {
            refusal = Refusal::DifferentSize;
            return nullptr;
        }
        images.push_back(image);
        // Each frame's own plane, from its own file and its number there.
        CDicomFrame* frame = series->GetFrame(i);
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        const unsigned long number = frame ? (unsigned long)frame->GetFrameNumber() : 0;
        positions.push_back(file ? file->GetImagePositionTag(number) : nullptr);
        orientations.push_back(file ? file->GetImageOrientationTag(number) : nullptr);
    }
    if (images.empty())
    {
        refusal = Refusal::NoImage;
        return nullptr;
    }
    auto merged = std::make_unique<CDicomFile>(first, false);
    merged->SetCreateImages(false);
    merged->SetCreateSingleImage(false);
    const bool groups = merged->IsCTModality() || merged->IsMRModality() || merged->IsUSModality() ||
                        merged->IsMGModality() || merged->IsOTModality();
    // Other modalities get their frames without per-frame groups, which the conversion reports as false.
    if (!merged->ConvertToMultiFrame(images, positions, orientations) && groups)
    {
        refusal = Refusal::NotConverted;
        return nullptr;
    }
    merged->SetQuality(96);
    // A new object: it must not claim the instance UID of the file its header came from.
    SetNewSOPInstanceUID(*merged);
    return merged;
}

void SeriesMerging::mergeToSingleFile(CDicomSeries* series)
{
    if (!series) return;
    Refusal refusal = Refusal::None;
    std::unique_ptr<CDicomFile> merged = mergedFile(series, refusal);
    if (!merged)
    {
        if (refusal != Refusal::None) NSUtilities::showWarningMessage(refusalMessage(refusal));
        return;
    }
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("%1 (%2 Frames).dcm")
                                      .arg(NSUtilities::removePathAndExtension(series->GetFileAt(0)->GetPathFileName()))
                                      .arg(series->GetFrameCount()));
    panel.setAllowedFileTypes({QStringLiteral("dcm")});
    if (panel.runModal() != NSModalResponseOK) return;
    const QString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;
    if (merged->WriteFile(CStringA(path.toUtf8().constData())))
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The file was saved successfully"), 1.0);
    else
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}
