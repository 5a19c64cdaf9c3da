#include "SeriesMerging.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CUSRegion.h"
#include "CUSRegions.h"
#include "DerivedImage.h"
#include "MCImage.h"
#include "NSPopUpHUD.h"
#include "NSSavePanel.h"
#include "NSSelectSeries.h"
#include "NSSortSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <algorithm>
#include <string>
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

void SetNewSeriesInstanceUID(CDicomFile& file)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, CDicom::m_strSeriesUIDRoot);
    CDicomTag series(0x0020, 0x000E, uid);
    file.AddTag(&series);
}

bool SameShape(const MCImage* a, const MCImage* b)
{
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetImageBitCount() == b->GetImageBitCount();
}
CDicomFile* FirstFile(const CDicomSeries* series)
{
    if (!series) return nullptr;
    for (unsigned long i = 0; i < series->GetFileListCount(); ++i)
        if (CDicomFile* file = series->GetFileAt(i)) return file;
    return nullptr;
}

bool NonSquare(double ratio)
{
    return ratio != 0 && ratio != 1;
}

// The size of a header's pixels made square by its aspect ratio (rows grow when it is above 1,
// columns otherwise), as the frame images are shown.
void SquareSize(const CDicomFile& file, int& columns, int& rows)
{
    columns = file.m_nColumns;
    rows = file.m_nRows;
    const double a = file.m_dAspectRatio;
    if (!NonSquare(a)) return;
    if (a > 1)
        rows = (int)(unsigned int)(rows * a + 0.5);
    else
        columns = (int)(unsigned int)(columns / a + 0.5);
}

// One file's region taken into the merged file's geometry: square pixels, then the merged size when the
// file is not the one the header comes from.
void FitRegion(CUSRegion& region, const CDicomFile& file, bool naming, int columns, int rows)
{
    int c = file.m_nColumns, r = file.m_nRows;
    if (NonSquare(file.m_dAspectRatio))
    {
        int sc = 0, sr = 0;
        SquareSize(file, sc, sr);
        region.SetAspectRatio(1);
        region.Resize(c, r, sc, sr);
        c = sc;
        r = sr;
    }
    if (!naming && (c != columns || r != rows)) region.Resize(c, r, columns, rows);
}

// The ultrasound regions of every merged file in one sequence: those of the first file that has any,
// then each region of another file that is not there yet.
void MergeUSRegions(CDicomFile& merged, const std::vector<CDicomSeries*>& order, const CDicomFile* naming,
                    int columns, int rows)
{
    CDicomFile* first = nullptr;
    for (CDicomSeries* series : order)
    {
        for (unsigned long i = 0; series && !first && i < series->GetFileListCount(); ++i)
        {
            CDicomFile* file = series->GetFileAt(i);
            if (file && file->GetTag(0x0018, 0x6011)) first = file;
        }
        if (first) break;
    }
    if (!first) return;
    auto* sequence = new CDicomTag(first->GetTag(0x0018, 0x6011), false);
    CUSRegions kept;
    kept.Create(sequence, first->m_dAspectRatio);
    for (unsigned long k = 0; k < kept.GetUSRegionCount(); ++k)
        FitRegion(*kept.GetUSRegion(k), *first, first == naming, columns, rows);
    const double keptRatio = NonSquare(first->m_dAspectRatio) ? 1 : first->m_dAspectRatio;
    for (CDicomSeries* series : order)
        for (unsigned long i = 0; series && i < series->GetFileListCount(); ++i)
        {
            CDicomFile* file = series->GetFileAt(i);
            if (!file || file == first) continue;
            CUSRegions& regions = file->GetUSRegions();
            for (unsigned long k = 0; k < regions.GetUSRegionCount(); ++k)
            {
                CUSRegion copy(*regions.GetUSRegion(k));
                if (!copy.GetTag()) continue;
                FitRegion(copy, *file, file == naming, columns, rows);
                // Compared with every region kept so far, so that a region several files share is
                // written once even when the first file lacks it.
                if (kept.Exist(copy)) continue;
                sequence->InsertTag(new CDicomTag(copy.GetTag(), false));
                kept.Create(sequence, keptRatio);
            }
        }
    merged.ReplaceTag(sequence);
    for (CDicomTag* item : sequence->GetSQSubTag())
        if (item) merged.UpdateSQSize(item);
    merged.GetUSRegions().Create(&merged);
}

// The operations of a frame added to those of the frames before it, each name once.
void AddProcessing(std::string& all, const std::string& frame)
{
    auto names = [](const std::string& text)
    {
        std::vector<std::string> list;
        for (size_t start = 0; start < text.size();)
        {
            size_t end = text.find(", ", start);
            if (end == std::string::npos) end = text.size();
            list.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return list;
    };
    std::vector<std::string> have = names(all);
    for (const std::string& name : names(frame))
        if (std::find(have.begin(), have.end(), name) == have.end())
        {
            all += (all.empty() ? "" : ", ") + name;
            have.push_back(name);
        }
}

// Every image has an instance number element: an empty one where the merge took the sources' away and
// the object's class gave it none.
void KeepInstanceNumberElement(CDicomFile& file)
{
    if (file.GetTag(0x0020, 0x0013)) return;
    CDicomTag number(0x0020, 0x0013);
    file.ValidateTag(&number);
    file.AddTag(&number);
}

// A dose grid's frames must lie on one grid; the class holds them no other way.
bool IsDose(const CDicomFile& file)
{
    const CDicomTag* sopClass = file.GetTag(0x0008, 0x0016);
    return sopClass && sopClass->GetAsciiString().Trim() == "1.2.840.10008.5.1.4.1.1.481.2";
}

CStringA SecondaryImageType(const CDicomTag& imageType)
{
    CStringA text = imageType.DataToCString(CStringA("ISO_IR 100"));
    text.Replace("PRIMARY", "SECONDARY");
    return text;
}

// Why a frame cannot join the merge: no image, or a size or depth other than the first frame's.
SeriesMerging::Refusal FrameRefusal(const MCImage* first, const MCImage* image)
{
    if (!image) return SeriesMerging::Refusal::NoImage;
    if (first && !SameShape(first, image)) return SeriesMerging::Refusal::DifferentSize;
    return SeriesMerging::Refusal::None;
}

// The merged object starts as a copy of one file's header; its frames come from the merge, not from it.
std::unique_ptr<CDicomFile> MergedHeaderOf(CDicomFile* header)
{
    auto merged = std::make_unique<CDicomFile>(header, false);
    merged->SetCreateImages(false);
    merged->SetCreateSingleImage(false);
    return merged;
}

// The end both merges share, once the frames are built: pixel data there, a class whose objects hold
// frames where one holds the samples, an instance number element, and an instance UID of its own (a new
// object must not claim the UID of a file it came from).
bool FinishMergedFile(CDicomFile& merged, bool built, const std::vector<MCImage*>& images,
                      const std::vector<CDicomFile::StoredFrame>& stored, SeriesMerging::Refusal& refusal)
{
    if (!built || !merged.GetTag(0x7FE0, 0x0010))
    {
        refusal = SeriesMerging::Refusal::NotConverted;
        return false;
    }
    if (!merged.ConvertToMultiFrameClass(images, stored))
    {
        if (IsDose(merged))
        {
            refusal = SeriesMerging::Refusal::NotOneGrid;
            return false;
        }
        // A class of one frame holding several is what validators and other viewers refuse.
        CStringA sopClass = merged.GetTag(0x0008, 0x0016) ? merged.GetTag(0x0008, 0x0016)->GetAsciiString() : CStringA();
        sopClass.Trim();
        if (!CDicomFile::IsMultiFrameClass(sopClass))
        {
            refusal = SeriesMerging::Refusal::NoFrameClass;
            return false;
        }
    }
    KeepInstanceNumberElement(merged);
    merged.SetQuality(96);
    SetNewSOPInstanceUID(merged);
    return true;
}
} // namespace

NSString SeriesMerging::refusalMessage(Refusal refusal)
{
    switch (refusal)
    {
    case Refusal::None: return {};
    case Refusal::OneFile:
        return LoadLocaleText(QStringLiteral("The series contains only one file."));
    case Refusal::NoImage:
        return LoadLocaleText(QStringLiteral("The image of a frame could not be read."));
    case Refusal::DifferentSize:
        return LoadLocaleText(
            QStringLiteral("The frames have different sizes and cannot be merged into one file."));
    case Refusal::NotConverted:
        return LoadLocaleText(QStringLiteral("The file could not be saved."));
    case Refusal::NoDicomFiles:
        return LoadLocaleText(QStringLiteral("The files/series do not contain DICOM files"));
    case Refusal::NotOneGrid:
        return LoadLocaleText(
            QStringLiteral("The dose frames do not lie on one grid and cannot be merged into one file."));
    case Refusal::NoFrameClass:
        return LoadLocaleText(QStringLiteral(
            "No multi-frame object class holds these frames' samples as they are stored (MONOCHROME1, palette "
            "colour, colour of more than 8 bits, samples of more than 16 bits or below 0), so they cannot be "
            "merged into one file."));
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
    std::vector<CDicomFile::StoredFrame> stored;
    std::string processing;
    for (unsigned long i = 0; i < n; ++i)
    {
        MCImage* image = series->GetImage(i);
        refusal = FrameRefusal(images.empty() ? nullptr : images.front(), image);
        if (refusal != Refusal::None) return nullptr;
        images.push_back(image);
        // Each frame's own plane, from its own file and its number there.
        CDicomFrame* frame = series->GetFrame(i);
        CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
        const unsigned long number = frame ? (unsigned long)frame->GetFrameNumber() : 0;
        positions.push_back(file ? file->GetImagePositionTag(number) : nullptr);
        orientations.push_back(file ? file->GetImageOrientationTag(number) : nullptr);
        stored.push_back({file, (unsigned int)number});
        AddProcessing(processing, DerivedImage::processingOf(series, i));
    }
    if (images.empty())
    {
        refusal = Refusal::NoImage;
        return nullptr;
    }
    std::unique_ptr<CDicomFile> merged = MergedHeaderOf(first);
    const bool groups = merged->IsCTModality() || merged->IsMRModality() || merged->IsUSModality() ||
                        merged->IsMGModality() || merged->IsOTModality();
    merged->WidenPackedSamples();
    // Frames nobody changed go in as their files store them, not rebuilt from images reshaped for display.
    merged->SetStoredFramesSource(stored);
    const bool converted = merged->ConvertToMultiFrame(images, positions, orientations);
    merged->SetStoredFramesSource(nullptr);
    // Other modalities get their frames without per-frame groups, which the conversion reports as false;
    // frames that could not be built (one-bit frames have no builder) leave no pixel data to write.
    if (!FinishMergedFile(*merged, converted || !groups, images, stored, refusal)) return nullptr;
    DerivedImage::mark(*merged, processing);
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
    panel.setNameFieldStringValue(
        QStringLiteral("%1 (%2 Frames).dcm")
            .arg(NSUtilities::removePathAndExtension(series->GetFileAt(0)->GetPathFileName()))
            .arg(series->GetFrameCount()));
    panel.setAllowedFileTypes({QStringLiteral("dcm")});
    if (panel.runModal() != NSModalResponseOK) return;
    const QString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;
    if (merged->WriteFile(CStringA(path.toUtf8().constData())))
        NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, QStringLiteral("The file was saved successfully"),
                                                      1.0);
    else
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}

CDicomFile* SeriesMerging::namingFile(const std::vector<CDicomSeries*>& order)
{
    for (CDicomSeries* series : order)
        if (CDicomFile* file = FirstFile(series)) return file;
    return nullptr;
}

std::unique_ptr<CDicomFile> SeriesMerging::mergedSeriesFile(const std::vector<CDicomSeries*>& order,
                                                            Refusal& refusal)
{
    refusal = Refusal::None;
    CDicomFile* naming = namingFile(order);
    if (!naming)
    {
        refusal = Refusal::NoDicomFiles;
        return nullptr;
    }
    // Every frame is had and checked before anything is built: one pixel block holds one size.
    std::vector<std::unique_ptr<MCImage>> copies;
    std::string processing;
    // Frames that are all still as their files store them, of one stored size and pixel shape, go in as
    // stored: the header keeps that size rather than the square-pixel one they are shown at.
    std::vector<CDicomFile::StoredFrame> stored;
    bool asStored =
        !naming->IsPaletteColor() && !(naming->IsUSModality() && NonSquare(naming->m_dAspectRatio));
    for (CDicomSeries* series : order)
        for (unsigned long i = 0; series && i < series->GetFrameCount(); ++i)
        {
            MCImage* image = series->GetImage(i);
            AddProcessing(processing, DerivedImage::processingOf(series, i));
            CDicomFrame* frame = series->GetFrame(i);
            CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
            const unsigned number = frame ? (unsigned)frame->GetFrameNumber() : 0;
            asStored = asStored && file && image && file->IsImageAsDecoded(number, image) &&
                       file->m_nRows == naming->m_nRows && file->m_nColumns == naming->m_nColumns &&
                       file->m_dAspectRatio == naming->m_dAspectRatio;
            stored.push_back({file, number});
            refusal = FrameRefusal(copies.empty() ? nullptr : copies.front().get(), image);
            if (refusal != Refusal::None) return nullptr;
            copies.push_back(std::make_unique<MCImage>(image));
        }
    if (copies.empty())
    {
        refusal = Refusal::NoImage;
        return nullptr;
    }

    std::unique_ptr<CDicomFile> merged = MergedHeaderOf(naming);
    int columns = 0, rows = 0;
    if (!asStored)
        SquareSize(*merged, columns, rows);
    else
    {
        columns = merged->m_nColumns;
        rows = merged->m_nRows;
    }
    if (merged->IsUSModality()) MergeUSRegions(*merged, order, naming, columns, rows);
    // Frames built from their images are shown with square pixels; the header then says so.
    if (!asStored)
    {
        if (NonSquare(merged->m_dAspectRatio))
            merged->ChangeImageSize(0, (unsigned short)columns, (unsigned short)rows, false);
        merged->RemoveTag(0x0028, 0x0034);
        merged->m_dAspectRatio = 0;
    }
    if (merged->IsPaletteColor())
    {
        for (auto& image : copies)
            image->ConvertTo24Bit();
        merged->ConvertHeaderToRGB();
    }
    // One plane per frame no longer holds, and per-frame groups of the naming file would describe its
    // own frames, not the merged ones.
    for (auto [g, e] :
         {std::pair{0x0020, 0x0013}, {0x0020, 0x0032}, {0x0020, 0x0037}, {0x0020, 0x1041}, {0x5200, 0x9230}})
        merged->RemoveTag(g, e);
    if (CDicomTag* imageType = merged->GetTag(0x0008, 0x0008))
    {
        CDicomTag secondary(0x0008, 0x0008, SecondaryImageType(*imageType).GetString());
        merged->AddTag(&secondary);
    }
    std::vector<MCImage*> images;
    for (auto& image : copies)
        images.push_back(image.get());
    merged->WidenPackedSamples();
    merged->ChangeFrameCount((int)images.size());
    if (asStored) merged->SetStoredFramesSource(stored);
    const bool built = merged->ReplaceImages(images);
    merged->SetStoredFramesSource(nullptr);
    if (!FinishMergedFile(*merged, built, images, stored, refusal)) return nullptr;
    // A new object of a new series: it must not claim the series of the files it came from either.
    if (order.size() > 1) SetNewSeriesInstanceUID(*merged);
    // Processed frames make it derived; the series UID is already new when several series merged.
    if (!processing.empty())
    {
        CDicomTag* series = order.size() > 1 ? merged->GetTag(0x0020, 0x000E) : nullptr;
        DerivedImage::mark(*merged, processing, series ? series->GetAsciiString().Trim().GetString() : "");
    }
    return merged;
}

void SeriesMerging::mergeSelectedSeries(const std::vector<CDicomSeries*>& list)
{
    std::vector<CDicomSeries*> series;
    for (CDicomSeries* s : list)
        if (s) series.push_back(s);
    if (series.empty()) return;

    std::vector<CDicomSeries*> chosen;
    {
        NSSelectSeries select;
        select.setSeries(&series);
        const NSModalResponse response = select.runModal();
        select.close();
        if (response != 1) return;
        for (long row : select.vSelected)
            if (row >= 0 && size_t(row) < series.size()) chosen.push_back(series[size_t(row)]);
    }
    if (chosen.size() < 2)
    {
        NSUtilities::showWarningMessage(QStringLiteral("Please select more than one file/series"));
        return;
    }
    for (size_t i = 0; i + 1 < chosen.size(); ++i)
    {
        CDicomFile* a = FirstFile(chosen[i]);
        CDicomFile* b = FirstFile(chosen[i + 1]);
        if (a && b && a->GetModality().Compare(b->GetModality()) != 0)
        {
            NSUtilities::showWarningMessage(QStringLiteral("The series must be of the same modality"));
            return;
        }
    }
    std::vector<CDicomSeries*> order;
    {
        NSSortSeries sort;
        sort.vcSeries = chosen;
        const NSModalResponse response = sort.runModal();
        sort.close();
        if (response != 1) return;
        order = sort.vcSeries;
    }
    CDicomFile* naming = namingFile(order);
    if (!naming)
    {
        NSUtilities::showWarningMessage(refusalMessage(Refusal::NoDicomFiles));
        return;
    }
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("%1 (combined).dcm")
                                      .arg(NSUtilities::removePathAndExtension(naming->GetPathFileName())));
    panel.setAllowedFileTypes({QStringLiteral("dcm")});
    if (panel.runModal() != NSModalResponseOK) return;
    const QString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;

    Refusal refusal = Refusal::None;
    std::unique_ptr<CDicomFile> merged = mergedSeriesFile(order, refusal);
    if (!merged)
    {
        NSUtilities::showWarningMessage(refusalMessage(refusal));
        return;
    }
    if (merged->WriteFile(CStringA(path.toUtf8().constData())))
        NSUtilities::showWarningMessage(QStringLiteral("The file was created successfully"));
    else
        NSUtilities::showWarningMessage(QStringLiteral("The file could not be saved."));
}
