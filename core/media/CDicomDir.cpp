/*
 * Manages the lifetime, lookup, selection and removal of records in a media directory tree. The
 * tree owns its patients, and through them studies and series are reached; it also owns the record
 * headers that a DICOMDIR build leaves behind. The current series is kept as three indices rather
 * than a pointer, so it is looked up again on each use and the removal methods bring the indices
 * back into range. Some lookups take the tree's mutex, while copying into, clearing and removing
 * from a tree do not, so the caller must keep other threads away during those.
 */
#include "CDicomDir.h"

#include "CDicomDirImage.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "DeleteOwned.h"

#include <algorithm>
#include <openssl/crypto.h>

// With these defaults FillStudies gives each MG image its own series and leaves US images together
// in theirs.
std::atomic<bool> CDicomDir::m_bSeriesPerMGFile = true;
std::atomic<bool> CDicomDir::m_bOneSeriesPerMGFile = true;
std::atomic<bool> CDicomDir::m_bSeriesPerUSFile = false;
std::atomic<bool> CDicomDir::m_bOneSeriesPerUSFile = false;
bool CDicomDir::m_bUseSizesInDICOMDIR = false;

CDicomDir::CDicomDir()
{
    m_hMutex = CreateMutex(nullptr, false, nullptr);
}

CDicomDir::CDicomDir(const CDicomDir& source)
{
    // The copy needs a mutex of its own, because each tree closes its handle when destroyed.
    m_hMutex = CreateMutex(nullptr, false, nullptr);
    CopyFrom(source);
}

CDicomDir& CDicomDir::operator=(const CDicomDir& source)
{
    // Without this check, ClearMemory would delete the very records that are about to be copied.
    if (this == &source) return *this;
    ClearMemory();
    CopyFrom(source);
    return *this;
}

CDicomDir::~CDicomDir()
{
    // The handle is gone before the records are deleted, so nothing ClearMemory does may take the
    // tree lock.
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    ClearMemory();
    // The password does not linger in freed memory.
    OPENSSL_cleanse(m_strPassword.GetBuffer(), size_t(m_strPassword.GetLength()));
}

// Appends to whatever the tree holds, so an assignment clears first. The password is not copied.
void CDicomDir::CopyFrom(const CDicomDir& source)
{
    m_strPath = source.m_strPath;
    const unsigned long patients = source.GetPatientCount();
    for (unsigned long i = 0; i < patients; ++i)
    {
        const CDicomDirPatient* from = source.GetPatient(i);
        // Count and entry are read under separate locks. If the source's list shrinks in between,
        // the getter answers null and the entry is skipped.
        if (!from) continue;
        auto* patient = new CDicomDirPatient(this, *from);
        // The last-patient pointer is translated to the matching copy; the source's own pointer
        // would dangle once the source is cleared.
        if (from == source.m_pLastPatient) m_pLastPatient = patient;
        m_vPatients.push_back(patient);
    }
    const unsigned long headers = source.GetHeaderCount();
    for (unsigned long i = 0; i < headers; ++i)
    {
        const CDicomHeader* from = source.GetHeader(i);
        if (!from) continue;
        auto* header = new CDicomHeader();
        for (unsigned long k = 0; k < from->GetTagCount(); ++k)
            if (CDicomTag* copy = from->GetTagCopy(k)) header->InsertTag(copy, false);
        m_vHeaders.push_back(header);
    }
}

// The folder must survive this call: CreateFromPath and CreateFromFile set it and then call a
// builder that clears again. Patients go before the headers, since FillStudies hands them pointers
// to those headers.
void CDicomDir::ClearMemory()
{
    DeleteOwned(m_vPatients);
    DeleteOwned(m_vHeaders);
    m_nActivePatient = m_nActiveStudy = m_nActiveSeries = 0;
    m_pLastPatient = nullptr;
    m_vFailedFileNames.clear();
    m_vRefusedFileIDs.clear();
    m_vFileIDRefusals.clear();
}

// The count and the entries (null past the end) of a list other threads may change.
#define QM_LOCKED_LIST(Count, Get, Type, list)                                                               \
    unsigned long CDicomDir::Count() const                                                                   \
    {                                                                                                        \
        CMutexLock lock(m_hMutex);                                                                           \
        return (unsigned long)list.size();                                                                   \
    }                                                                                                        \
    Type* CDicomDir::Get(unsigned long i) const                                                              \
    {                                                                                                        \
        CMutexLock lock(m_hMutex);                                                                           \
        return i < list.size() ? list[i] : nullptr;                                                          \
    }
// The range check and the read share one lock, so the list cannot shrink between them. The lock
// ends with the call, and the returned record still belongs to the tree.
QM_LOCKED_LIST(GetPatientCount, GetPatient, CDicomDirPatient, m_vPatients)
QM_LOCKED_LIST(GetHeaderCount, GetHeader, CDicomHeader, m_vHeaders)
#undef QM_LOCKED_LIST

CDicomDirStudy* CDicomDir::GetStudy(unsigned long k) const
{
    CMutexLock lock(m_hMutex);
    for (const CDicomDirPatient* patient : m_vPatients)
    {
        if (!patient) continue;
        // With patients holding 2 and 3 studies, k = 3 passes the first patient, becomes 1 and
        // picks the second patient's study 1.
        if (k < patient->GetStudyCount()) return patient->GetStudy(k);
        k -= patient->GetStudyCount();
    }
    return nullptr;
}

CDicomDirSeries* CDicomDir::GetSeries(unsigned long k) const
{
    CMutexLock lock(m_hMutex);
    for (const CDicomDirPatient* patient : m_vPatients)
    {
        if (!patient) continue;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            const CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            // Same counting as in GetStudy, one level deeper: k drops by the size of each study
            // passed, across patient borders.
            if (k < study->GetSeriesCount()) return study->GetSeries(k);
            k -= study->GetSeriesCount();
        }
    }
    return nullptr;
}

CDicomDirSeries* CDicomDir::GetSeries(unsigned long p, unsigned long s, unsigned long r) const
{
    CDicomDirPatient* patient = GetPatient(p);
    CDicomDirStudy* study = patient ? patient->GetStudy(s) : nullptr;
    return study ? study->GetSeries(r) : nullptr;
}

// The three indices change together, and only once the series is known to exist and hold files. On
// false the earlier selection stands.
bool CDicomDir::SetCurrentSeries(unsigned long p, unsigned long s, unsigned long r)
{
    CDicomDirSeries* series = GetSeries(p, s, r);
    if (!series || series->GetFileCount() == 0) return false;
    m_nActivePatient = p;
    m_nActiveStudy = s;
    m_nActiveSeries = r;
    return true;
}

CDicomDirSeries* CDicomDir::GetCurrentSeries() const
{
    CDicomDirSeries* series = GetSeries((unsigned long)m_nActivePatient, (unsigned long)m_nActiveStudy,
                                        (unsigned long)m_nActiveSeries);
    // The selected series may have been removed or emptied since it was chosen, so the file count
    // is checked again here.
    return series && series->GetFileCount() ? series : nullptr;
}

void CDicomDir::WipePassword()
{
    // Writing through volatile keeps the compiler from dropping the zeroing as dead stores. It
    // must come before Empty, after which the length no longer covers the characters.
    volatile char* p = m_strPassword.GetBuffer();
    for (int i = 0; i < m_strPassword.GetLength(); ++i)
        p[i] = 0;
    m_strPassword.Empty();
}

bool CDicomDir::HasEncryptedSeries() const
{
    if (!m_vEncodedFileNames.empty()) return true;
    for (const CDicomDirPatient* patient : m_vPatients)
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            const CDicomDirStudy* study = patient->GetStudy(s);
            // Only 1 counts as encrypted. A series still at -1, where no file could be checked
            // yet, does not.
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
                if (study->GetSeries(r) && study->GetSeries(r)->GetEncrypted() == 1) return true;
        }
    return false;
}

CStringA CDicomDir::GetEncodedFileName(unsigned long i) const
{
    return i < m_vEncodedFileNames.size() ? m_vEncodedFileNames[i] : CStringA();
}

void CDicomDir::RemovePatient(CDicomDirPatient* patient)
{
    auto it = std::find(m_vPatients.begin(), m_vPatients.end(), patient);
    // Only a pointer found in this tree is deleted, so null or another tree's patient changes no
    // records.
    if (it != m_vPatients.end() && patient)
    {
        if (m_pLastPatient == patient) m_pLastPatient = nullptr;
        delete patient;
        m_vPatients.erase(it);
    }
    // With three patients and index 2 active, one removal leaves two, 2 >= 2 holds and the
    // selection returns to the first series. An emptied list also ends at 0.
    if (m_nActivePatient >= m_vPatients.size()) m_nActivePatient = m_nActiveStudy = m_nActiveSeries = 0;
}

void CDicomDir::RemoveStudy(CDicomDirStudy* study)
{
    // The study is offered to each patient in turn, so the caller need not know which one holds
    // it.
    for (CDicomDirPatient* patient : m_vPatients)
        if (patient) patient->RemoveStudy(study);
    if (m_nActivePatient < m_vPatients.size() && m_vPatients[m_nActivePatient] &&
        m_nActiveStudy >= m_vPatients[m_nActivePatient]->GetStudyCount())
        m_nActiveStudy = m_nActiveSeries = 0;
}

void CDicomDir::RemoveSeries(CDicomDirSeries* series)
{
    for (CDicomDirPatient* patient : m_vPatients)
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
            if (CDicomDirStudy* study = patient->GetStudy(s)) study->RemoveSeries(series);
    CDicomDirPatient* patient =
        m_nActivePatient < m_vPatients.size() ? m_vPatients[m_nActivePatient] : nullptr;
    CDicomDirStudy* study = patient ? patient->GetStudy((unsigned long)m_nActiveStudy) : nullptr;
    // If the removal leaves the active index past the end, the selection goes back to the first
    // study and series of the same patient.
    if (study && m_nActiveSeries >= study->GetSeriesCount()) m_nActiveStudy = m_nActiveSeries = 0;
}

void CDicomDir::CreateSubDir(CDicomDir& source, unsigned long p, unsigned long s, unsigned long r)
{
    // Clearing this tree would delete the source records when both are the same object.
    if (&source == this) return;
    ClearMemory();
    m_strPath = source.GetPath();
    CDicomDirPatient* from = source.GetPatient(p);
    // An unknown patient index leaves an empty tree that already carries the source's folder.
    if (!from) return;
    auto* patient = new CDicomDirPatient(this, nullptr);
    patient->CreateSubDir(from, s, r);
    if (from == source.m_pLastPatient) m_pLastPatient = patient;
    m_vPatients.push_back(patient);
}
