// Coronal and sagittal reconstruction series: one of each per volume range, every image wrapped in
// a DICOM file derived from the series' first file.
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CVolumeCut.h"
#include "MCImage.h"
#include "PixelShape.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
using Turn = CVolumeCut::Turn;

// A UID buffer of its own for every call: reconstructions may run side by side.
using UIDText = std::array<char, 128>;

// -0 is written as 0.
double Plain(double v)
{
    return v + 0.0;
}

const char* PlaneName(int plane, bool rows)
{
    switch (plane)
    {
    case 0:
        return rows ? "CORONAL" : "SAGITTAL";
    case 1:
        return rows ? "AXIAL" : "SAGITTAL";
    case 2:
        return rows ? "AXIAL" : "CORONAL";
    default:
        return nullptr;
    }
}

// Image Orientation (Patient) of every image of a reconstruction, from the first file's directions.
void OrientationText(char* out, size_t size, int plane, bool rows, const double r[3], const double c[3])
{
    double v[6] = {};
    bool empty = false;
    switch (plane)
    {
    case 0:
        if (c[0] != 0)
            v[3] = c[2], v[4] = c[1], v[5] = -c[0];
        else if (c[1] != 0)
            v[3] = c[0], v[4] = c[2], v[5] = -c[1];
        else
            empty = true;
        break;
    case 1:
    case 2:
        v[3] = c[0], v[4] = rows ? -c[2] : c[1], v[5] = rows ? c[1] : c[2];
        break;
    default:
        empty = true;
    }
    const bool swap = !rows || plane == 2;
    v[0] = swap ? r[1] : r[0];
    v[1] = swap ? r[0] : r[1];
    v[2] = r[2];
    if (empty)
    {
        out[0] = 0;
        return;
    }
    std::snprintf(out, size, "%.5f\\%.5f\\%.5f\\%.5f\\%.5f\\%.5f", Plain(v[0]), Plain(v[1]), Plain(v[2]),
                  Plain(v[3]), Plain(v[4]), Plain(v[5]));
}

// How the cut of one image is turned upright for each plane of the stack.
Turn BuilderTurn(int plane, bool rows, bool enhancedUS)
{
    if (rows) return plane == 2 ? Turn::ClockwiseMirror : Turn::None;
    return plane == 0 && !enhancedUS ? Turn::CounterClockwise : Turn::Mirror;
}

void PutText(CDicomFile& file, unsigned short group, unsigned short element, const char* text)
{
    const auto length = (unsigned int)std::min<size_t>(std::strlen(text), 0xFFFF);
    CDicomTag tag(group, element, length, reinterpret_cast<unsigned char*>(const_cast<char*>(text)));
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}
} // namespace

void CDicomSeries::CreateCoronalAndSagittalSeries(
    bool rebuild, const std::function<void(unsigned long, unsigned long)>& progress)
{
    if (!(IsCTModality() || IsMRModality() || IsPTModality() || IsEnhancedUSModality() || IsMGModality() ||
          IsOTModality()))
        return;
    const unsigned long frames = GetFrameCount();
    CDicomFile* firstFile = GetDicomFile(0);
    if (frames <= 4 || !firstFile) return;
    if (!rebuild && !m_vXZSeries.empty() && !m_vYZSeries.empty()) return;
    for (unsigned long n = 1; n < frames; ++n)
    {
        CDicomFrame* before = GetFrame(n - 1);
        CDicomFrame* frame = GetFrame(n);
        MCImage* a = before ? before->GetImage() : nullptr;
        MCImage* b = frame ? frame->GetImage() : nullptr;
        if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return;
    }
    const int plane = GetSeriesOrientation();
    if (plane == 3) return;
    if (frames >= 2 && GetDicomFileCount() >= 2)
        for (unsigned long n = 1; n < frames; ++n)
            if (GetFrameOrientation(n) != plane) return;

    DeleteDerivedSeries();
    CDicomFrame* active = GetFrame();
    MCImage* image = active ? active->GetImage() : nullptr;
    if (!image) return;
    const unsigned long width = image->GetWidth(), height = image->GetHeight();
    CStringA uid = firstFile->GetStudyInstanceUID();
    uid.Trim();
    if (uid.IsEmpty() || uid.GetLength() > 64) return;
    UIDText study{};
    std::snprintf(study.data(), study.size(), "%s", uid.GetString());

    const unsigned long count = 2 * GetVolumeCount();
    if (progress) progress(0, count);
    for (unsigned long v = 0; v < GetVolumeCount(); ++v)
    {
        CreateMPRVolume(v, study.data(), height, true);
        if (progress) progress(2 * v + 1, count);
        CreateMPRVolume(v, study.data(), width, false);
        if (progress) progress(2 * v + 2, count);
    }
    // A list in which nothing could be built is left empty, so a later call tries again.
    for (auto* list : {&m_vXZSeries, &m_vYZSeries})
        if (std::all_of(list->begin(), list->end(), [](CDicomSeries* s) { return s == nullptr; }))
            list->clear();
}

void CDicomSeries::CreateMPRVolume(unsigned long range, char* studyUID, unsigned long count, bool rows)
{
    CDicomSeries* built = BuildMPRVolume(range, studyUID ? studyUID : "", count, rows);
    // The slot stays even when empty, so slot v is always volume range v.
    (rows ? m_vXZSeries : m_vYZSeries).push_back(built);
}

CDicomSeries* CDicomSeries::BuildMPRVolume(unsigned long range, const char* studyUID, unsigned long count,
                                           bool rows)
{
    if (count == 0 || count > 0xFFFF) return nullptr;
    double sh = 0, sv = 0;
    if (!GetPixelSpacing(0, sh, sv)) return nullptr;
    CDicomFile* firstFile = GetDicomFile(0);
    CDicomFrame* frame0 = GetFrame(0);
    if (!firstFile || !frame0 || !frame0->GetImage()) return nullptr;
    const int plane = GetSeriesOrientation();
    const char* planeName = PlaneName(plane, rows);
    if (!planeName) return nullptr;

    double r[3] = {}, c[3] = {};
    if (!firstFile->GetImageOrientation(0, r[0], r[1], r[2], c[0], c[1], c[2]))
        r[0] = r[1] = r[2] = c[0] = c[1] = c[2] = 0;
    // The frame images are the shown ones: a stack of non-square pixels was stretched to square pixels
    // of the smaller spacing, so the cut's pixels measure the spacing of the shown image.
    const PixelShape shape = PixelShape::Of(*firstFile);
    const double shownColumns = sh / shape.ScaleX(), shownRows = sv / shape.ScaleY();
    // `across` separates the pixels along one image, `between` one image from the next.
    const double across = rows ? shownColumns : shownRows, between = rows ? shownRows : shownColumns;
    // The stack is sampled at the in-plane spacing, so the images have square pixels of that size and
    // every row lies where its position says: the depth comes from the slices' own positions, and
    // only without them from the estimate or the slice thickness.
    double distance = 0;
    if (!GetSliceDistance(range, distance) && !(GetEstimThickness(distance) && distance > 0) &&
        !GetSliceThickness(0, distance))
        distance = across;
    if (!std::isfinite(distance) || distance <= 0) distance = across;
    const double step = across / distance;

    int minValue = std::numeric_limits<int>::max(), maxValue = std::numeric_limits<int>::min();
    for (unsigned long n = 0, frames = GetFrameCount(); n < frames; ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        if (!frame) continue;
        MCImage* image = frame->GetImage();
        if (!image) return nullptr;
        minValue = std::min(minValue, image->GetMinValue());
        maxValue = std::max(maxValue, image->GetMaxValue());
    }
    const bool reverse = IsInverted();
    CVolumeCut cut;
    if (!cut.Gather(*this, range)) return nullptr;

    // The top row of every image is the frame at the top of the cut: the range's last frame when the
    // stack is reversed, else its first. Its position is that of the image's top-left pixel, moved
    // along the rows or the columns of the frames to the row or column cut.
    const unsigned long top = reverse ? GetVolumeEndFrame(range) : GetVolumeStartFrame(range);
    double origin[3] = {};
    if (!GetSliceLocation(top, origin[0], origin[1], origin[2])) origin[0] = origin[1] = origin[2] = 0;
    const double* along = rows ? c : r;
    const unsigned samples = CVolumeCut::SpacedLength(cut.GetFrameCount(), step);
    char spacing[64];
    std::snprintf(spacing, sizeof spacing, "%.10g\\%.10g", across, across);
    // Only a source that says how far its slices are apart hands that on, as the images' distance.
    char slices[32] = {};
    if (firstFile->GetTag(0x0018, 0x0088)) std::snprintf(slices, sizeof slices, "%.10g", between);

    char orientation[160];
    OrientationText(orientation, sizeof orientation, plane, rows, r, c);
    UIDText series{};
    GenerateDICOMUniqueIdentifier(series.data(), CDicom::m_strSeriesUIDRoot);
    const Turn turn = BuilderTurn(plane, rows, IsEnhancedUSModality());
    const CDicomFrame* active = GetFrame();

    // Owners until the new series takes the files: an early stop frees whatever was made.
    std::vector<std::unique_ptr<CDicomFile>> files(count);
    // Neighbouring columns are cut together so that each task reads whole cache lines of the frames.
    constexpr size_t kRun = 16;
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, size_t(count), kRun),
        [&](const tbb::blocked_range<size_t>& run)
        {
            const std::vector<MCImage*> images =
                cut.ReformatSpacedRun(rows, int(run.begin()), unsigned(run.size()), step, samples, maxValue,
                                      minValue, reverse, active, turn);
            for (size_t i = run.begin(); i < run.end(); ++i)
            {
                MCImage* image = images[i - run.begin()];
                if (!image) continue;
                auto file = std::make_unique<CDicomFile>();
                file->CreateDerivedFromFile(firstFile);
                file->ChangeImageSize(0, (unsigned short)image->GetWidth(),
                                      (unsigned short)image->GetHeight(), false);
                char position[160];
                std::snprintf(position, sizeof position, "%.5f\\%.5f\\%.5f",
                              Plain(origin[0] + double(i) * between * along[0]),
                              Plain(origin[1] + double(i) * between * along[1]),
                              Plain(origin[2] + double(i) * between * along[2]));
                CreateMPRFile(image, file.get(), int(i), const_cast<char*>(studyUID), series.data(),
                              const_cast<char*>(planeName), position, orientation);
                // The pixels are square and measure the sampling distance both ways.
                PutText(*file, 0x0028, 0x0030, spacing);
                if (file->GetTag(0x0028, 0x0034))
                {
                    file->RemoveTag(0x0028, 0x0034);
                    file->m_dAspectRatio = 0;
                }
                if (slices[0]) PutText(*file, 0x0018, 0x0088, slices);
                files[i] = std::move(file);
            }
        },
        tbb::simple_partitioner());
    std::vector<CDicomFile*> made;
    for (auto& file : files)
        if (file) made.push_back(file.get());
    // An image that could not be built leaves no empty file behind.
    if (made.empty()) return nullptr;
    for (auto& file : files)
        (void)file.release();
    auto* derived = new CDicomSeries(made);
    derived->m_pParentSeries = this;
    derived->SetActiveFrame(derived->GetFrameCount() / 2);
    derived->FillVolumeInfo();
    if (rows && plane == 2) m_bXZRotated = true;
    if (!rows && plane == 0 && !IsEnhancedUSModality()) m_bYZRotated = true;
    return derived;
}

void CDicomSeries::CreateMPRFile(MCImage* image, CDicomFile* file, int index, char* studyUID, char* seriesUID,
                                 char* plane, char* position, char* orientation)
{
    if (!file) return;
    auto text = [](const char* s) { return s ? s : ""; };
    char imageType[128];
    std::snprintf(imageType, sizeof imageType, "DERIVED\\SECONDARY\\%s\\VOLUME", text(plane));
    char number[24];
    std::snprintf(number, sizeof number, "%d", index);
    UIDText instance{};
    GenerateDICOMUniqueIdentifier(instance.data(), CDicom::m_strSOPInstanceUIDRoot);

    PutText(*file, 0x0008, 0x0008, imageType);
    PutText(*file, 0x0008, 0x0070, "QUILLMERE MPR");
    PutText(*file, 0x0020, 0x0013, number);
    PutText(*file, 0x0020, 0x0032, text(position));
    PutText(*file, 0x0020, 0x0037, text(orientation));
    PutText(*file, 0x0028, 0x0008, "1");
    PutText(*file, 0x0020, 0x000D, text(studyUID));
    PutText(*file, 0x0020, 0x000E, text(seriesUID));
    PutText(*file, 0x0002, 0x0003, instance.data());
    PutText(*file, 0x0008, 0x0018, instance.data());
    file->RemoveTag(0x0008, 0x1090);
    file->RemoveTag(0x0008, 0x1140);
    file->RemoveTag(0x0020, 0x1041);
    if (image)
    {
        std::vector<MCImage*> images{image};
        file->SetImages(images);
    }
}
