// Header edits of the series' files in memory: anonymising, applying a user's edit, new UIDs and the
// Part 10 layout. Each edit leaves one undo step on every visible frame; the first visible frame of
// each edited file carries a copy of the edited header, so Undo takes the edit back with the images.
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MCImage.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr size_t kMaxUIDLength = 64;

void WriteUID(CDicomFile& file, unsigned short group, unsigned short element, const char* uid)
{
    CDicomTag tag(group, element, uid);
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}

size_t Digits(unsigned long n)
{
    size_t d = 1;
    while (n >= 10)
    {
        n /= 10;
        ++d;
    }
    return d;
}

// The base of numbered SOP Instance UIDs: the caller's, unless "base.count" would pass 64 characters;
// then one the core generates, which leaves room for the suffixes.
std::string SOPBase(const char* base, unsigned long count)
{
    if (base && *base && std::strlen(base) + 1 + Digits(count) <= kMaxUIDLength) return base;
    char generated[128] = {};
    GenerateDICOMUniqueIdentifier(generated, CStringA());
    return generated;
}

std::string Numbered(const std::string& base, unsigned long number)
{
    return base + "." + std::to_string(number);
}

// Samples per Pixel as the element holds it: binary when its representation is US, else text.
int Samples(CDicomHeader& header)
{
    CDicomTag* e = header.GetTag((unsigned short)0x0028, (unsigned short)0x0002);
    if (!e) return 0;
    if (e->GetVR() == "US" && e->GetData() && e->GetDataSize() >= 2)
    {
        const unsigned char* b = e->GetData();
        return header.IsBigEndian() ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]);
    }
    return CPixelModule::GetSamplePerPixelFromHeader(header);
}

// 3 or 4 samples before (0 counting as 1) and 0 or 1 after: the edit turns colour files grey.
bool TurnsGrey(int samplesBefore, int samplesAfter)
{
    return (samplesBefore == 3 || samplesBefore == 4) && samplesAfter <= 1;
}

// Writes into target every element of edited that reference lacks or holds with another value, and
// removes from target the elements of reference (pixel data excepted) that edited lacks.
void ApplyEdit(CDicomFile& target, CDicomHeader& reference, CDicomHeader& edited)
{
    std::vector<std::pair<unsigned short, unsigned short>> removed;
    for (CDicomTag* element : reference)
        if (element && element->GetGroup() != 0x7FE0 && !edited.GetTag(element->GetGroup(), element->GetElement()))
            removed.emplace_back(element->GetGroup(), element->GetElement());
    for (CDicomTag* element : edited)
    {
        if (!element) continue;
        CDicomTag* before = reference.GetTag(element->GetGroup(), element->GetElement());
        if (before && CDicomTag::IsEqualTags(before, element)) continue;
        // A corrected character set must not re-encode the texts it now describes.
        if (before && element->GetGroup() == 0x0008 && element->GetElement() == 0x0005)
            target.ModifyWrongCodePageTag(element);
        else
            target.AddTag(element);
        if (CDicomTag* added = target.GetTag(element->GetGroup(), element->GetElement()))
            target.UpdatePixelModule(added);
    }
    for (const auto& [group, number] : removed)
        target.RemoveTag(group, number);
}
} // namespace

void CDicomSeries::AnonymizeTag(CDicomTag* element)
{
    if (!element) return;
    CDicomFile blanker;
    blanker.AnonymizeTag(element);
}

void CDicomSeries::AnonymizeFile(CDicomFile& file, CStringA name, CStringA id, char* studyUID, char* seriesUID,
                                 char* sopUID)
{
    if (file.GetTagCount() == 0) return;
    for (unsigned long i = 0; i < file.GetTagCount(); ++i)
    {
        CDicomTag* element = file.GetTag(i);
        if (!element) continue;
        if (g_uAnonOptions[38] == 1)
        {
            if (element->GetGroup() & 1)
                CDicomTag::AnonymizePrivatePNTags(element);
            else
                CDicomTag::AnonymizePrivatePNTags(element->GetSQSubTag());
        }
        file.AnonymizeTag(element);
    }
    CDicomFile::RemoveIdentificationSequences(file);
    file.StampImplementation();
    // The given values are written after the blanking, so they stand wherever the blanked element was.
    if (studyUID) WriteUID(file, 0x0020, 0x000D, studyUID);
    if (seriesUID) WriteUID(file, 0x0020, 0x000E, seriesUID);
    if (sopUID)
    {
        WriteUID(file, 0x0002, 0x0003, sopUID);
        WriteUID(file, 0x0008, 0x0018, sopUID);
    }
    if (!name.IsEmpty()) file.SetPatientName(name);
    if (!id.IsEmpty()) file.SetPatientID(id);
}

void CDicomSeries::EditFiles(const std::function<void(CDicomFile&, unsigned long)>& edit,
                             const std::function<void()>& beforePush)
{
    // The frames' images and files change under what the workers read.
    StopDecodeAhead();
    KeepOriginalHeaders();
    const unsigned long n = GetFrameCount();
    std::vector<tagFRAMEUNDODATA> records(n);
    for (unsigned long k = 0; k < n; ++k)
        if (CDicomFrame* frame = GetFrame(k)) records[k].pFile = frame->GetDicomFile();
    for (unsigned long i = 0; i < GetDicomFileCount(); ++i)
    {
        CDicomFile* file = GetDicomFile(i);
        if (!file) continue;
        edit(*file, i);
        for (tagFRAMEUNDODATA& record : records)
            if (record.pFile == file)
            {
                record.pHeader = CopyHeader(file);
                break;
            }
    }
    if (beforePush) beforePush();
    for (unsigned long k = 0; k < n; ++k)
    {
        // A frame of a single-image file keeps no undo even in a series that does.
        CDicomFrame* frame = GetFrame(k);
        if (!frame || m_bCreateSingleImage || !frame->AddToUndoBuffer(frame->GetImage(), records[k].pHeader))
            delete records[k].pHeader;
    }
}

void CDicomSeries::PushHeaderStep(CDicomHeader* copy)
{
    const unsigned long n = GetFrameCount();
    const long active = GetActiveFrame();
    for (unsigned long k = 0; k < n; ++k)
    {
        CDicomFrame* frame = GetFrame(k);
        CDicomHeader* header = (long)k == active ? copy : nullptr;
        if (!frame || m_bCreateSingleImage || !frame->AddToUndoBuffer(frame->GetImage(), header))
            delete header;
        if ((long)k == active) copy = nullptr;
    }
    delete copy;
}

void CDicomSeries::Anonymize(CStringA name, CStringA id, char* studyUID, char* seriesUID)
{
    const std::string base = SOPBase(nullptr, GetDicomFileCount());
    EditFiles(
        [&](CDicomFile& file, unsigned long i) {
            const std::string sop = Numbered(base, i + 1);
            AnonymizeFile(file, name, id, studyUID, seriesUID, const_cast<char*>(sop.c_str()));
        },
        nullptr);
}

void CDicomSeries::AnonymizeCurrentFile(CStringA name, CStringA id, char* studyUID, char* seriesUID, char* sopUID)
{
    KeepOriginalHeaders();
    CDicomFrame* frame = GetActiveFrame() >= 0 ? GetFrame((unsigned long)GetActiveFrame()) : nullptr;
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    if (!file) return;
    AnonymizeFile(*file, name, id, studyUID, seriesUID, sopUID);
    PushHeaderStep(CopyHeader(file));
}

void CDicomSeries::Modify(CDicomFile* unedited, CDicomFile* edited)
{
    if (!edited) return;
    CDicomFile empty;
    CDicomFile& reference = unedited ? *unedited : empty;
    const bool grey = TurnsGrey(Samples(reference),
                                Samples(*edited));
    EditFiles([&](CDicomFile& file, unsigned long) { ApplyEdit(file, reference, *edited); },
              [&]() {
                  if (!grey) return;
                  for (unsigned long k = 0; k < GetFrameCount(); ++k)
                  {
                      CDicomFrame* frame = GetFrame(k);
                      MCImage* image = frame ? frame->GetImage() : nullptr;
                      if (!image) continue;
                      auto copy = std::make_unique<MCImage>(image);
                      if (copy->ConvertToGrayscale()) frame->SetNewImage(copy.release());
                  }
              });
}

void CDicomSeries::ModifyCurrentFile(CDicomFile* edited)
{
    KeepOriginalHeaders();
    CDicomFrame* frame = GetActiveFrame() >= 0 ? GetFrame((unsigned long)GetActiveFrame()) : nullptr;
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    if (!edited || !file) return;
    const int samplesBefore = Samples(*file);
    // The file is its own reference; a snapshot keeps the comparison stable while it changes.
    std::unique_ptr<CDicomHeader> reference(CopyHeader(file));
    ApplyEdit(*file, *reference, *edited);
    CDicomHeader* copy = CopyHeader(file);
    if (TurnsGrey(samplesBefore, Samples(*edited)))
        ConvertToMono(copy);
    else
        PushHeaderStep(copy);
}

void CDicomSeries::ChangeUIDs(char* sopBase, char* seriesUID, char* studyUID, bool changeSOP, bool changeSeries,
                              bool changeStudy)
{
    ChangeFileUIDs(-1, sopBase, seriesUID, studyUID, changeSOP, changeSeries, changeStudy);
}

void CDicomSeries::ChangeUIDs(unsigned long fileIndex, char* sopBase, char* seriesUID, char* studyUID,
                              bool changeSOP, bool changeSeries, bool changeStudy)
{
    ChangeFileUIDs((long)fileIndex, sopBase, seriesUID, studyUID, changeSOP, changeSeries, changeStudy);
}

void CDicomSeries::ChangeFileUIDs(long only, char* sopBase, char* seriesUID, char* studyUID, bool changeSOP,
                                  bool changeSeries, bool changeStudy)
{
    const std::string base = changeSOP ? SOPBase(sopBase, GetDicomFileCount()) : std::string();
    EditFiles(
        [&](CDicomFile& file, unsigned long i) {
            if (only >= 0 && (unsigned long)only != i) return;
            if (changeSOP)
            {
                const std::string sop = Numbered(base, i + 1);
                WriteUID(file, 0x0008, 0x0018, sop.c_str());
                if (file.GetTag((unsigned short)0x0002, (unsigned short)0x0003))
                    WriteUID(file, 0x0002, 0x0003, sop.c_str());
            }
            if (changeSeries && seriesUID) WriteUID(file, 0x0020, 0x000E, seriesUID);
            if (changeStudy && studyUID) WriteUID(file, 0x0020, 0x000D, studyUID);
        },
        nullptr);
}

void CDicomSeries::ChangeSOPInstanceUID(char* sopBase)
{
    ChangeUIDs(sopBase, nullptr, nullptr, true, false, false);
}

void CDicomSeries::ChangeSeriesInstanceUID(char* uid)
{
    ChangeUIDs(nullptr, uid, nullptr, false, true, false);
}

void CDicomSeries::ChangeStudyInstanceUID(char* uid)
{
    ChangeUIDs(nullptr, nullptr, uid, false, false, true);
}

void CDicomSeries::ConvertToPart10()
{
    EditFiles([](CDicomFile& file, unsigned long) { file.ConvertToPart10(); }, nullptr);
}
