// Filling a media directory tree from a DICOMDIR or from files.
#include "CDicomDir.h"

#include <sys/stat.h>

#include "CDicomDirImage.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CFileNames.h"
#include "FileSetPath.h"
#include "ReadCancel.h"

#include <cassert>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// DICOM pads text of odd length with a space, so "IMAGE" is stored as "IMAGE " and "PATIENT" as
// "PATIENT ". Both forms match, in upper or lower case.
bool IsRecordType(const CStringA& type, const char* level)
{
    CStringA padded = CStringA(level) + " ";
    return type.CompareNoCase(level) == 0 || type.CompareNoCase(padded) == 0;
}

} // namespace

// The stored folder ends in a slash, so a name can be appended to it directly.
void CDicomDir::SetFolderText(const CStringA& folder)
{
    m_strPath = FileSetPath::WithSlash(folder);
}

// An empty answer means the name must be skipped, as BuildFromNames does. The choice rests on
// m_bFollowsLinks, which ClearMemory leaves alone, so a builder has to set it before names are
// resolved.
CStringA CDicomDir::ResolveFileName(const CStringA& folder, const CStringA& name) const
{
    return m_bFollowsLinks ? FileSetPath::Join(folder, name) : FileSetPath::Resolve(folder, name);
}

// False means the file could not be read or is no DICOMDIR; the tree is then empty but already
// points at the new folder. True says only that a DICOMDIR was read, even if no record of it could
// be placed.
bool CDicomDir::CreateFromDICOMDIR(CStringA folder, CStringA name)
{
    ClearMemory();
    // A disc's names are kept inside its folder, links or not.
    m_bFollowsLinks = false;
    SetFolderText(folder);
    CDicomHeader dicomdir;
    // The password opens a DICOMDIR kept in a password-protected container.
    if (!dicomdir.ReadDICOMDIR(m_strPath + name, m_strPassword)) return false;
    if (dicomdir.GetFileType() != CDicomHeader::FILETYPE_DICOMDIR) return false;
    CreateFromDICOMDIR(folder, &dicomdir);
    return true;
}

// Takes the record elements out of the given header, so afterwards its directory record items are
// empty and it cannot be used to build a second tree. The header object itself stays with the
// caller.
void CDicomDir::CreateFromDICOMDIR(CStringA folder, CDicomHeader* dicomdir)
{
    assert(dicomdir);
    ClearMemory();
    SetFolderText(folder);
    if (!dicomdir) return;
    if (CDicomTag* records = dicomdir->GetTag(0x0004, 0x1220))
    {
        // Records in the order their offsets link them (a record, then the records below it), so a
        // set stored out of order builds the tree it describes; without usable offsets, in the order
        // they are stored.
        CDicomHeader::DirectoryLinks links;
        std::vector<size_t> order;
        if (dicomdir->LinkDICOMDIRRecords(links))
            order = links.treeOrder;
        else
            for (size_t i = 0; i < records->GetSQSubTag().size(); ++i)
                order.push_back(i);
        for (const size_t i : order)
        {
            CDicomTag* item = records->GetSQTag((unsigned long)i);
            // An item without elements has no record type and would only add an empty header.
            if (!item || item->GetSQTagCount() == 0) continue;
            auto* header = new CDicomHeader();
            // The elements move from the parsed item to the record: a copy would hold a directory of
            // many thousands of records twice while it is read.
            std::vector<CDicomTag*>& elements = item->GetSQSubTag();
            for (CDicomTag*& element : elements)
            {
                CDicomTag* taken = element;
                // The slot is emptied before the insert, so the element has one owner at a time.
                // If the insert is refused, it belongs to nobody and is deleted here.
                element = nullptr;
                if (taken && !header->InsertTag(taken, true)) delete taken;
            }
            elements.clear();
            m_vHeaders.push_back(header);
        }
    }
    FillStudies();
}

// Turns the flat record list into the tree in a single pass. The latest patient, study and series
// act as the place where the next lower record goes, so a record must follow its parent in
// m_vHeaders. A record with no parent before it is skipped, as is one of a type not handled here.
// A series joins its study only when its first file is accepted, so series without usable files do
// not appear in the tree.
void CDicomDir::FillStudies()
{
    if (m_vHeaders.empty()) return;
    CDicomDirPatient* patient = nullptr;
    CDicomDirStudy* study = nullptr;
    CDicomDirSeries* series = nullptr;
    CDicomHeader* seriesRecord = nullptr;
    // While seriesPlaced is false, the local pointer is the sole owner of the series; once it is
    // true, the study has it and it must not be deleted here.
    bool seriesPlaced = false, isUS = false, isMG = false;
    auto readSeries = [](CDicomDirSeries* s, CDicomHeader* record)
    {
        s->SetSeriesInstanceUID(CDicomDirContent::ValueOf(record, 0x0020, 0x000E));
        s->SetSeriesNumber(CDicomDirContent::ValueOf(record, 0x0020, 0x0011));
        s->SetFrameOfReferenceUID(CDicomDirContent::ValueOf(record, 0x0020, 0x0052));
        s->SetSeriesDescription(CDicomDirContent::ValueOf(record, 0x0008, 0x103E));
        s->SetModality(CDicomDirContent::ValueOf(record, 0x0008, 0x0060));
        s->SetChracterSet(CDicomDirContent::ValueOf(record, 0x0008, 0x0005));
    };
    auto dropUnplaced = [&]()
    {
        if (series && !seriesPlaced) delete series;
        series = nullptr;
    };
    for (CDicomHeader* record : m_vHeaders)
    {
        // A build the reading thread was asked to stop ends here; its caller throws the tree away.
        if (ReadCancelScope::Requested()) break;
        const CDicomTag* typeTag = record ? record->GetTag(0x0004, 0x1430) : nullptr;
        if (!typeTag) continue;
        // The data is taken with its explicit size, since a stored value need not end in a zero
        // byte.
        const CStringA type = typeTag->GetData()
                                  ? CStringA((const char*)typeTag->GetData(), typeTag->GetDataSize())
                                  : CStringA();
        if (IsRecordType(type, "PATIENT"))
        {
            patient = new CDicomDirPatient(this, record);
            patient->SetPatientName(CDicomDirContent::ValueOf(record, 0x0010, 0x0010));
            patient->SetPatientID(CDicomDirContent::ValueOf(record, 0x0010, 0x0020));
            patient->SetChracterSet(CDicomDirContent::ValueOf(record, 0x0008, 0x0005));
            m_vPatients.push_back(patient);
        }
        else if (IsRecordType(type, "STUDY"))
        {
            if (!patient) continue;
            study = new CDicomDirStudy(patient, record);
            study->SetStudyDate(CDicomDirContent::ValueOf(record, 0x0008, 0x0020));
            study->SetStudyID(CDicomDirContent::ValueOf(record, 0x0020, 0x0010));
            study->SetStudyInstanceUID(CDicomDirContent::ValueOf(record, 0x0020, 0x000D));
            study->SetStudyDescription(CDicomDirContent::ValueOf(record, 0x0008, 0x1030));
            study->SetStudyComments(CDicomDirContent::ValueOf(record, 0x0032, 0x4000));
            study->SetChracterSet(CDicomDirContent::ValueOf(record, 0x0008, 0x0005));
            patient->AddStudy(study);
        }
        else if (IsRecordType(type, "SERIES"))
        {
            if (!study) continue;
            // The previous series may have had no accepted file, in which case it is deleted
            // before its pointer is overwritten.
            dropUnplaced();
            series = new CDicomDirSeries(study, record);
            readSeries(series, record);
            isUS = series->GetModality() == "US";
            isMG = series->GetModality() == "MG";
            seriesPlaced = false;
            // Kept so that further series can be made from the same record when each image gets
            // its own.
            seriesRecord = record;
        }
        // A structured report stands among the images of its series, so a user sees the report.
        else if (IsRecordType(type, "IMAGE") || IsRecordType(type, "SR DOCUMENT"))
        {
            if (!series) continue;
            const CDicomTag* idTag = record->GetTag(0x0004, 0x1500);
            if (!idTag || !idTag->GetData() || idTag->GetDataSize() == 0) continue;
            CStringA fileID((const char*)idTag->GetData(), idTag->GetDataSize());
            // One trailing space is padding for an even length and would make the file name wrong:
            // "IM1 " becomes "IM1".
            if (!fileID.IsEmpty() && fileID[fileID.GetLength() - 1] == ' ')
                fileID.Delete(fileID.GetLength() - 1);
            if (fileID.IsEmpty()) continue;
            // The disc is not trusted: a name that could leave the file-set folder is refused.
            const CStringA resolved = FileSetPath::Resolve(m_strPath, fileID);
            struct stat st
            {
            };
            // Only something that exists and is no regular file is refused here. For a missing
            // file stat fails, notAFile stays false and the image is still listed, so an
            // incomplete file set keeps its full tree.
            const bool notAFile = !resolved.IsEmpty() && ::stat(resolved, &st) == 0 && !S_ISREG(st.st_mode);
            if (resolved.IsEmpty() || notAFile)
            {
                // Both lists grow together, which keeps reason i matched to name i.
                m_vRefusedFileIDs.push_back(fileID);
                m_vFileIDRefusals.push_back(notAFile ? FileIDRefusal::NotAFile : FileIDRefusal::LeavesFolder);
                continue;
            }
            // The first file that opens settles whether the series is password-protected.
            if (series->GetEncrypted() == -1 && ::access(resolved, R_OK) == 0)
                series->SetEncrypted(CDicomFile::IsEncryptedFile(resolved) ? 1 : 0);
            // The name is stored as the DICOMDIR gives it, relative to the folder; the resolved
            // path serves only the checks above.
            series->AddFile(fileID, 0, false, record);
            if (!seriesPlaced)
            {
                study->AddSeries(series);
                seriesPlaced = true;
            }
            // An MG series of three images becomes three series with the same UID and description.
            // After the third, a fourth is prepared, gets no file and is deleted by dropUnplaced.
            if ((isUS && m_bSeriesPerUSFile) || (isMG && m_bSeriesPerMGFile))
            {
                series = new CDicomDirSeries(study, seriesRecord);
                readSeries(series, seriesRecord);
                seriesPlaced = false;
            }
        }
    }
    // Also reached when a stop request breaks the loop, so a series not yet placed is not leaked.
    dropUnplaced();
}

// The first patient that accepts the file gets it, so the order of the patients matters. When none
// does, a new patient without a directory record is made. Callers that need the tree lock must
// already hold it, as AddDicomFiles does.
void CDicomDir::GroupFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName, bool keep,
                          CDicomHeader* seriesTemplate)
{
    for (CDicomDirPatient* patient : m_vPatients)
        if (patient && patient->AddFile(file, fileName, pathFileName, keep, seriesTemplate))
        {
            m_pLastPatient = patient;
            return;
        }
    auto* patient = new CDicomDirPatient(this, nullptr);
    patient->AddFile(file, fileName, pathFileName, keep, seriesTemplate);
    m_vPatients.push_back(patient);
    m_pLastPatient = patient;
}

// Shared loop of the two builders that take CFileNames; they clear the tree and set the folder
// first. The result turns false only when an encrypted file does not open with the password. Files
// with an unreadable header are passed over without changing it, and so is a stop. With decrypt
// false, each file goes straight to ReadHeader and the result is true.
bool CDicomDir::BuildFromNames(CFileNames& names, CStringA templatePath, bool decrypt)
{
    std::unique_ptr<CDicomFile> seriesTemplate;
    if (!templatePath.IsEmpty())
    {
        seriesTemplate = std::make_unique<CDicomFile>();
        // A template that cannot be read is dropped, and the files are then grouped without one.
        if (!seriesTemplate->ReadTemplate(templatePath)) seriesTemplate.reset();
    }
    bool allRead = true;
    bool stopped = false;
    for (unsigned long i = 0; i < names.GetFileCount() && !stopped; ++i)
    {
        // The files before this one have been tried.
        if (m_fileProgress && i > 0 && !m_fileProgress(i, names.GetFileCount()))
        {
            stopped = true;
            break;
        }
        // A build the reading thread was asked to stop ends here too (its caller throws the tree away).
        if (ReadCancelScope::Requested())
        {
            stopped = true;
            break;
        }
        const CStringA name = names.GetFileName(i);
        const CStringA path = ResolveFileName(m_strPath, name);
        if (path.IsEmpty()) continue;
        std::unique_ptr<CDicomFile> file;
        if (decrypt && CDicomFile::IsEncryptedFile(path))
        {
            file.reset(CDicomFile::ReadFile(path, m_strPassword));
            if (!file)
            {
                // Reported, not swallowed: the caller asks for the right password.
                m_vFailedFileNames.push_back(name);
                // The loop goes on after a failure, so one pass collects the names of all files
                // the password does not open.
                allRead = false;
                continue;
            }
        }
        else
        {
            file = std::make_unique<CDicomFile>();
            if (!file->ReadHeader(path, true)) continue;
        }
        // A DICOMDIR lying among the files describes images but is none itself, so it must not be
        // grouped.
        if (file->GetFileType() == CDicomHeader::FILETYPE_DICOMDIR) continue;
        file->CalculateMemRequired();
        GroupFile(file.get(), name, path, false, seriesTemplate.get());
    }
    // The last file has no later pass to report it, so its call comes here. The answer is ignored,
    // as nothing is left to stop.
    if (m_fileProgress && !stopped && names.GetFileCount() > 0)
        m_fileProgress(names.GetFileCount(), names.GetFileCount());
    // Runs after a stop as well, so the files read so far are in order.
    ReorderPatientFiles();
    return allRead;
}

// Uses the folder already stored in the tree, so SetPath or a builder that sets the folder must
// come first.
bool CDicomDir::CreateFromFileNames(CFileNames& names, CStringA templatePath)
{
    ClearMemory();
    return BuildFromNames(names, templatePath, true);
}

// The root is stored as given, with no slash added, and encrypted files are not tried with the
// password.
bool CDicomDir::CreateFromFileNames(CStringA root, CFileNames& names, CStringA templatePath)
{
    ClearMemory();
    m_strPath = root;
    return BuildFromNames(names, templatePath, false);
}

// Each path serves both as record name and as the path to open. The tree's folder plays no part,
// ResolveFileName is not asked, and the password is not used.
void CDicomDir::CreateFromFileNames(std::vector<CStringA>& paths)
{
    ClearMemory();
    const unsigned long total = (unsigned long)paths.size();
    bool stopped = false;
    for (unsigned long i = 0; i < total; ++i)
    {
        // The files before this one have been tried.
        if (m_fileProgress && i > 0 && !m_fileProgress(i, total))
        {
            stopped = true;
            break;
        }
        // A build the reading thread was asked to stop ends here too (its caller throws the tree away).
        if (ReadCancelScope::Requested())
        {
            stopped = true;
            break;
        }
        const CStringA& path = paths[i];
        // The file object lives for one pass only, and GroupFile is called with keep false.
        CDicomFile file;
        if (!file.ReadHeader(path, true) || file.GetFileType() == CDicomHeader::FILETYPE_DICOMDIR) continue;
        file.CalculateMemRequired();
        GroupFile(&file, path, path, false, nullptr);
    }
    if (m_fileProgress && !stopped && total > 0) m_fileProgress(total, total);
    ReorderPatientFiles();
}

// The folder is set before the call because the builder clears the tree again but leaves the
// folder alone.
bool CDicomDir::CreateFromFile(CStringA folder, const CStringA& name)
{
    ClearMemory();
    SetFolderText(folder);
    CFileNames names;
    names.Add(name);
    return CreateFromFileNames(names, CStringA());
}

// With upperLevel the record names gain the folder's own name, and the tree's folder moves up by
// one. False comes only from files the password did not open.
bool CDicomDir::CreateFromPath(CStringA folder, bool recursive, CStringA templatePath, bool upperLevel)
{
    ClearMemory();
    // No folder is not an error: the answer is true and the tree is empty.
    if (folder.IsEmpty()) return true;
    // The folder was walked here, following its links (each folder once).
    m_bFollowsLinks = true;
    SetFolderText(folder);
    CFileNames names;
    // Collecting has to happen while m_strPath still names the chosen folder, before it is moved
    // up.
    names.Collect(m_strPath, recursive);
    if (!upperLevel) return CreateFromFileNames(names, templatePath);
    // Root the tree one folder higher so that its DICOMDIR sits beside the collected folder.
    CStringA path = m_strPath.Left(m_strPath.GetLength() - 1);
    // For "/data/set/" the slash is cut off first, leaving "/data/set". The last slash is at 5, so
    // ownName is "set" and the folder becomes "/data/".
    const int slash = path.ReverseFind('/');
    const CStringA ownName = path.Mid(slash + 1);
    path = path.Left(slash + 1);
    m_strPath = path.IsEmpty() ? folder : path;
    m_strPath = FileSetPath::WithSlash(m_strPath);
    CFileNames upper;
    // Continuing that example, "a.dcm" becomes "set/a.dcm", which still leads to the same file
    // from "/data/".
    for (unsigned long i = 0; i < names.GetFileCount(); ++i)
        upper.Add(ownName + "/" + names.GetFileName(i));
    return CreateFromFileNames(upper, templatePath);
}

// The caller keeps its vector, and null entries are skipped by AddDicomFile. Sorting waits until
// the end, so it runs once for the whole list.
void CDicomDir::CreateFromFiles(std::vector<CDicomFile*> files)
{
    ClearMemory();
    for (CDicomFile* file : files)
        AddDicomFile(file, false);
    ReorderPatientFiles();
}

// Neither locks nor sorts. Whoever adds single files calls ReorderPatientFiles after the last one.
void CDicomDir::AddDicomFile(CDicomFile* file, bool keep)
{
    if (!file) return;
    GroupFile(file, file->GetFileName(), file->GetFullPath(), keep, nullptr);
}

void CDicomDir::AddDicomFiles(std::vector<CDicomFile*> files, bool keep)
{
    // The whole batch under the tree lock; nothing called here takes it again.
    CMutexLock lock(m_hMutex);
    for (CDicomFile* file : files)
        AddDicomFile(file, keep);
    ReorderPatientFiles();
}

// Walks m_vPatients directly instead of through the locking getters, because AddDicomFiles calls
// it with the lock held.
void CDicomDir::ReorderPatientFiles()
{
    for (CDicomDirPatient* patient : m_vPatients)
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                auto& images = series->m_vImages;
                // Exchange sort by ascending order value: 3, 1, 2 becomes 1, 3, 2 and then 1, 2,
                // 3. Null entries keep their positions. Images with equal values may change
                // places: in 2a, 2b, 1 the first swap gives 1, 2b, 2a.
                for (size_t l = 0; l < images.size(); ++l)
                    for (size_t m = l + 1; m < images.size(); ++m)
                        if (images[m] && images[l] && images[m]->GetOrder() < images[l]->GetOrder())
                            std::swap(images[l], images[m]);
            }
        }
}
