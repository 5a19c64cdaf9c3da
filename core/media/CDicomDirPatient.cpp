/*
 * Sorts files into the studies of one patient and owns those studies. The first file supplies the
 * patient's texts; a later one must match name and ID, is then offered to the studies in order,
 * and gets a new study when none accepts it. m_pLastStudy follows the study that took the latest
 * file, so code that copies or deletes studies has to keep it in step.
 */
#include "CDicomDirPatient.h"

#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "DeleteOwned.h"
#include "DirRecordLife.h"

#include <algorithm>
#include <cassert>

QM_DIR_RECORD_LIFE(CDicomDirPatient, CDicomDir)

void CDicomDirPatient::CopyTexts(const CDicomDirPatient& source)
{
    m_strPatientName = source.m_strPatientName;
    m_strPatientID = source.m_strPatientID;
    m_strPatientBirthDate = source.m_strPatientBirthDate;
    m_strPatientSex = source.m_strPatientSex;
    m_strCharacterSet = source.m_strCharacterSet;
}

// Appends deep copies without emptying the list first, so the patient must hold no studies when
// this is called.
void CDicomDirPatient::CopyFrom(const CDicomDirPatient& source)
{
    CopyTexts(source);
    for (const CDicomDirStudy* from : source.m_vStudies)
    {
        if (!from) continue;
        auto* study = new CDicomDirStudy(this, *from);
        // The last study is translated to its own copy; the source's pointer would lead to a study
        // that another patient owns and may delete.
        if (from == source.m_pLastStudy) m_pLastStudy = study;
        m_vStudies.push_back(study);
    }
}

void CDicomDirPatient::CreateSubDir(CDicomDirPatient* source, unsigned long studyIndex,
                                    unsigned long seriesIndex)
{
    // Emptying comes before the null test, so a null source leaves an empty patient. The source
    // must be a different patient, or its studies would be gone before they are read.
    ClearMemory();
    if (!source) return;
    CopyTexts(*source);
    CDicomDirStudy* from = source->GetStudy(studyIndex);
    if (!from) return;
    auto* study = new CDicomDirStudy(this, nullptr);
    study->CreateSubDir(from, seriesIndex);
    if (from == source->m_pLastStudy) m_pLastStudy = study;
    m_vStudies.push_back(study);
}

void CDicomDirPatient::ClearMemory()
{
    DeleteOwned(m_vStudies);
    m_strPatientName.Empty();
    m_strPatientID.Empty();
    m_pLastStudy = nullptr;
}

CStringA CDicomDirPatient::GetPath() const
{
    return m_pParent ? m_pParent->GetPath() : CStringA();
}

CDicomDirStudy* CDicomDirPatient::GetStudy(unsigned long i) const
{
    return i < m_vStudies.size() ? m_vStudies[i] : nullptr;
}

void CDicomDirPatient::AddStudy(CDicomDirStudy* study)
{
    if (study) m_vStudies.push_back(study);
}

void CDicomDirPatient::RemoveStudy(CDicomDirStudy* study)
{
    auto it = std::find(m_vStudies.begin(), m_vStudies.end(), study);
    if (it == m_vStudies.end() || !study) return;
    // Forgotten before the delete, so GetLastStudy cannot hand out a deleted study.
    if (m_pLastStudy == study) m_pLastStudy = nullptr;
    delete study;
    m_vStudies.erase(it);
}

bool CDicomDirPatient::AddFile(CDicomFile* file, bool keep, CDicomHeader* seriesTemplate)
{
    if (!file) return false;
    return AddFile(file, file->GetFileName(), file->GetFullPath(), keep, seriesTemplate);
}

bool CDicomDirPatient::AddFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName,
                               bool keep, CDicomHeader* seriesTemplate)
{
    assert(file);
    if (!file) return false;
    if (m_vStudies.empty())
    {
        m_strPatientName = ValueOf(file, 0x0010, 0x0010);
        m_strPatientID = ValueOf(file, 0x0010, 0x0020);
        m_strPatientBirthDate = ValueOf(file, 0x0010, 0x0030);
        m_strPatientSex = ValueOf(file, 0x0010, 0x0040);
        m_strCharacterSet = ValueOf(file, 0x0008, 0x0005);
    }
    else
    {
        // Name and ID together are the identity: the same name with another ID is refused, while a
        // different birth date or sex is not looked at.
        if (ValueOf(file, 0x0010, 0x0010) != m_strPatientName ||
            ValueOf(file, 0x0010, 0x0020) != m_strPatientID)
            return false;
        for (CDicomDirStudy* study : m_vStudies)
            if (study && study->AddFile(file, fileName, pathFileName, keep, seriesTemplate))
            {
                m_pLastStudy = study;
                return true;
            }
    }
    auto* study = new CDicomDirStudy(this, nullptr);
    study->AddFile(file, fileName, pathFileName, keep, seriesTemplate);
    m_vStudies.push_back(study);
    m_pLastStudy = study;
    return true;
}
