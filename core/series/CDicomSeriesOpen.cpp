// Opening a series of a media directory record, and finding the scout or localiser image of its study.
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FileSetPath.h"

#include <tbb/parallel_for.h>

#include <unistd.h>

#include <memory>

namespace
{
// Reads one record file, decrypting a password-protected one with the tree's password. A parse with
// 7 or fewer top-level elements is no usable DICOM file and is dropped.
CDicomFile* ReadRecordFile(const CStringA& path, const CStringA& password)
{
    std::unique_ptr<CDicomFile> file(CDicomFile::ReadFile(path, password));
    if (!file || file->GetTagCount() <= 7) return nullptr;
    file->CreatePathStrings(path);
    return file.release();
}

// Only blank fields are filled, so a value the record already has wins over the file's. The index
// is the file's position in the record, which may differ from its position in a list of files
// read.
void CompleteRecord(CDicomDirSeries* record, CDicomFile* file, unsigned long index)
{
    if (!record || !file) return;
    // The series has a single frame of reference, so the first file that supplies one settles it
    // for later files.
    if (record->GetFrameOfReferenceUID().IsEmpty())
        record->SetFrameOfReferenceUID(file->GetFrameOfReferenceUID());
    if (record->GetImageType(index).IsEmpty()) record->SetImageType(index, file->GetImageType());
}

// The text comes by value, so lowering its case leaves the caller's string alone. Words match
// anywhere in it: "CT Topogram 0.6" counts, and empty text does not.
bool NamesScout(CStringA text)
{
    text.MakeLower();
    for (const char* word : {"localizer", "scout", "scanogram", "topogram"})
        if (text.Find(word) >= 0) return true;
    return false;
}
} // namespace

// An empty result stands for a name without a usable path, and callers test for that before
// touching the disk. With no folder given, the record's own full name is used.
CStringA CDicomSeries::GetRecordFilePath(CDicomDirSeries* record, const CStringA& folder, unsigned long i)
{
    if (!record) return CStringA();
    if (folder.IsEmpty()) return record->GetPathFileName(i);
    // Names on a disc are untrusted: they are resolved inside the file set or not at all. Names of a
    // folder the user chose follow its links.
    const CDicomDirStudy* study = record->GetParent();
    // The climb from series to study, patient and directory stops at the first missing parent. A
    // record outside a complete tree is then resolved against the folder alone.
    const CDicomDirPatient* patient = study ? study->GetParent() : nullptr;
    const CDicomDir* dir = patient ? patient->GetParent() : nullptr;
    return dir ? dir->ResolveFileName(folder, record->GetFileName(i))
               : FileSetPath::Resolve(folder, record->GetFileName(i));
}

// Opens what it can: files that are absent or unusable are passed over, and the call fails only
// when none is left or the build fails.
bool CDicomSeries::OpenSeries(unsigned long patient, unsigned long study, unsigned long series)
{
    CDicomDir* dir = m_pDicomDir;
    if (!dir || !dir->SetCurrentSeries(patient, study, series)) return false;
    CDicomDirSeries* record = dir->GetCurrentSeries();
    if (!record || record->GetFileCount() == 0) return false;
    m_strPath = FileSetPath::WithSlash(record->GetPath());
    std::vector<CStringA> paths;
    // Keeps each found file's position in the record. If file 2 of five is missing, this holds 0,
    // 1, 3, 4, and the third path still completes entry 3 of the record.
    std::vector<unsigned long> indexes;
    for (unsigned long i = 0; i < record->GetFileCount(); ++i)
    {
        const CStringA path = GetRecordFilePath(record, m_strPath, i);
        if (!path.IsEmpty() && ::access(path, F_OK) == 0)
        {
            paths.push_back(path);
            indexes.push_back(i);
        }
    }
    // This is the last exit before the open files are closed, so a series with no file on disk
    // does not unload the one being shown.
    if (paths.empty()) return false;
    // The path, directory and record are set again from locals after closing, so they do not
    // depend on what CloseAllFiles resets.
    const CStringA keepPath = m_strPath;
    CloseAllFiles();
    m_strPath = keepPath;
    m_pDicomDir = dir;
    m_pDicomDirSeries = record;
    m_nCurrentPatient = patient, m_nCurrentStudy = study, m_nCurrentSeries = series;
    m_bDicomFile = m_bDicomSeries = true;

    std::vector<CDicomFile*> slots(paths.size(), nullptr);
    const CStringA password = dir->GetPassword();
    // Each worker writes only its own slot, so no lock is needed and the order of the record
    // survives whichever read ends first.
    tbb::parallel_for(size_t(0), paths.size(), [&](size_t i) { slots[i] = ReadRecordFile(paths[i], password); });
    std::vector<CDicomFile*> files;
    // Back on one thread, because CompleteRecord changes the record that all the files share.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i])
        {
            CompleteRecord(record, slots[i], indexes[i]);
            files.push_back(slots[i]);
        }
    if (files.empty()) return false;
    if (!BuildFromFiles(files)) return false;
    // The search comes after the build because it asks for this series' modality and current file.
    SearchForScoutLocalizer(record);
    return true;
}

// With useDirectory the series adopts the given directory. Otherwise the chosen series is taken
// into the directory it already has, which must exist, and is then opened there as 0, 0, 0.
bool CDicomSeries::OpenSeries(CDicomDir* dir, unsigned long patient, unsigned long study, unsigned long series,
                              bool useDirectory)
{
    if (!dir) return false;
    if (useDirectory)
    {
        m_pDicomDir = dir;
        return OpenSeries(patient, study, series);
    }
    if (!m_pDicomDir) return false;
    m_pDicomDir->CreateSubDir(*dir, patient, study, series);
    return OpenSeries(0, 0, 0);
}

// Stricter than OpenSeries: each file must be readable, not merely present, and they are read one
// after another.
bool CDicomSeries::CreateSeries(CDicomDir* dir, unsigned long patient, unsigned long study, unsigned long series)
{
    if (!dir) return false;
    m_pDicomDir = dir;
    if (!dir->SetCurrentSeries(patient, study, series)) return false;
    CDicomDirSeries* record = dir->GetCurrentSeries();
    if (!record || record->GetFileCount() == 0) return false;
    const CStringA folder = record->GetPath();
    std::vector<CDicomFile*> files;
    for (unsigned long i = 0; i < record->GetFileCount(); ++i)
    {
        const CStringA path = GetRecordFilePath(record, folder, i);
        if (path.IsEmpty() || ::access(path, R_OK) != 0)
        {
            // A missing file fails the whole record here.
            for (CDicomFile* file : files)
                delete file;
            return false;
        }
        if (CDicomFile* file = ReadRecordFile(path, dir->GetPassword())) files.push_back(file);
    }
    if (!CreateSeries(dir, files))
    {
        for (CDicomFile* file : files)
            delete file;
        return false;
    }
    return true;
}

// The wanted series must already be selected in the directory, since the record and the three
// indexes come from that selection. The open files are closed before any check, so a refused call
// closes them too.
bool CDicomSeries::CreateSeries(CDicomDir* dir, std::vector<CDicomFile*>& files)
{
    CloseAllFiles();
    if (!dir) return false;
    CDicomDirSeries* record = dir->GetCurrentSeries();
    if (!record || record->GetFileCount() == 0) return false;
    // Null entries are refused before any member is set, as the steps below take each file as
    // present.
    for (CDicomFile* file : files)
        if (!file) return false;
    m_pDicomDir = dir;
    m_pDicomDirSeries = record;
    m_strPath = FileSetPath::WithSlash(record->GetPath());
    m_nCurrentPatient = dir->GetActivePatient();
    m_nCurrentStudy = dir->GetActiveStudy();
    m_nCurrentSeries = dir->GetActiveSeries();
    for (size_t i = 0; i < files.size(); ++i)
        CompleteRecord(record, files[i], (unsigned long)i);
    if (!BuildFromFiles(files))
    {
        CloseAllFiles();
        return false;
    }
    SearchForScoutLocalizer(record);
    return true;
}

void CDicomSeries::SearchForScoutLocalizer()
{
    SearchForScoutLocalizer(m_pDicomDirSeries);
}

// Only a CT series with a parent study is searched. Siblings are tried in study order, and the
// first that both names a scout and can be attached ends the search.
void CDicomSeries::SearchForScoutLocalizer(CDicomDirSeries* record)
{
    if (!record || !IsCTModality() || !record->GetParent()) return;
    CStringA own = record->GetSeriesDescription();
    if (own.IsEmpty())
        if (CDicomFile* file = GetDicomFile()) own = file->GetImageType();
    // A series that is itself a scout needs none.
    if (NamesScout(own)) return;
    CDicomDirStudy* study = record->GetParent();
    for (unsigned long i = 0; i < study->GetSeriesCount(); ++i)
    {
        CDicomDirSeries* candidate = study->GetSeries(i);
        if (!candidate || candidate == record) continue;
        CStringA text = candidate->GetSeriesDescription();
        // Without a description, the image type in the header of the candidate's first file speaks
        // for the whole series.
        if (text.IsEmpty() && candidate->GetFileCount() > 0)
        {
            CDicomHeader header;
            const CStringA path = GetRecordFilePath(candidate, candidate->GetPath(), 0);
            if (!path.IsEmpty() && header.ReadHeader(path, true, CDicomHeader::HeaderFrames::Declared))
                text = header.GetImageType();
        }
        // A matching name alone is not enough: if the candidate is not accepted, the loop goes on
        // to the next sibling.
        if (NamesScout(text) && SelectScoutLocalizer(candidate)) return;
    }
}

// Takes over the file and replaces the former scout series, so pointers to that series are invalid
// after this call.
void CDicomSeries::AttachScout(CDicomFile* file)
{
    delete m_pScoutSeries;
    m_pScoutSeries = new CDicomSeries(file, m_pDicomDir);
}

// Headers are compared first, and only the first file in the same frame of reference is read in
// full. Sharing that frame is what lets positions in both images be related.
bool CDicomSeries::SelectScoutLocalizer(CDicomDirSeries* candidate)
{
    CDicomFile* own = GetDicomFile();
    if (!candidate || !own || !own->IsCTModality() || candidate->GetFileCount() == 0) return false;
    const CStringA frame = own->GetFrameOfReferenceUID();
    // Without this test a blank UID would match a candidate whose UID is blank too.
    if (frame.IsEmpty()) return false;
    for (unsigned long i = 0; i < candidate->GetFileCount(); ++i)
    {
        const CStringA path = GetRecordFilePath(candidate, candidate->GetPath(), i);
        CDicomHeader header;
        if (path.IsEmpty() || !header.ReadHeader(path, true, CDicomHeader::HeaderFrames::Declared)) continue;
        if (header.GetFrameOfReferenceUID() != frame) continue;
        std::unique_ptr<CDicomFile> file(CDicomFile::ReadFile(path, m_pDicomDir ? m_pDicomDir->GetPassword()
                                                                                 : CStringA()));
        // A scout that cannot be read leaves the former one in place and says so.
        if (!file) return false;
        file->CreatePathStrings(path);
        AttachScout(file.release());
        return true;
    }
    return false;
}

bool CDicomSeries::SelectScoutLocalizer(unsigned long patient, unsigned long study, unsigned long series)
{
    return m_pDicomDir && SelectScoutLocalizer(m_pDicomDir->GetSeries(patient, study, series));
}

// Works on a series already loaded, comparing its files in memory. The match is read again from
// its path, so it must still be readable on disk.
bool CDicomSeries::SelectScoutLocalizer(CDicomSeries* candidate)
{
    CDicomFile* own = GetDicomFile();
    if (!candidate || !own || candidate->GetDicomFileCount() == 0) return false;
    const CStringA frame = own->GetFrameOfReferenceUID();
    if (frame.IsEmpty()) return false;
    for (unsigned long i = 0; i < candidate->GetDicomFileCount(); ++i)
    {
        CDicomFile* other = candidate->GetDicomFile(i);
        if (!other || other->GetFrameOfReferenceUID() != frame) continue;
        // The scout never shares a file object with the candidate series.
        auto file = std::make_unique<CDicomFile>();
        const CStringA path = other->GetPathFileName();
        if (!file->ReadFile(path, true)) return false;
        file->CreatePathStrings(path);
        AttachScout(file.release());
        return true;
    }
    return false;
}
