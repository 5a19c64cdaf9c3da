// One patient of a media directory tree, holding its studies in order of creation.
#pragma once

#include "CDicomDirContent.h"
#include "CDicomDirStudy.h"
#include "CStringA.h"

#include <vector>

class CDicomDir;
class CDicomHeader;

// Owns its studies through raw pointers, while the parent directory is only pointed at.
class CDicomDirPatient : public CDicomDirContent
{
  public:
    CDicomDirPatient(CDicomDir* lpParent, CDicomHeader* header);
    CDicomDirPatient(CDicomDir* lpParent, const CDicomDirPatient& source);
    CDicomDirPatient(const CDicomDirPatient& source);
    CDicomDirPatient& operator=(const CDicomDirPatient& source);
    virtual ~CDicomDirPatient();

    // Rebuilds this patient from the source's texts with just the chosen study, cut down to the
    // chosen series. An index past the source's studies leaves the texts and no study.
    void CreateSubDir(CDicomDirPatient* source, unsigned long studyIndex, unsigned long seriesIndex);

    // Empties the studies, name and ID; birth date, sex and character set stay.
    void ClearMemory();
    void Clear() { ClearMemory(); }

    CDicomDir* GetParent() const { return m_pParent; }
    CStringA GetPath() const;
    unsigned long GetStudyCount() const { return (unsigned long)m_vStudies.size(); }
    // Null when i is past the list.
    CDicomDirStudy* GetStudy(unsigned long i) const;
    // The study that took the latest file through AddFile; null again once that study is removed
    // or the patient is cleared.
    CDicomDirStudy* GetLastStudy() const { return m_pLastStudy; }
    CDicomDirSeries* GetLastSeries() const { return nullptr; }
    // Takes ownership: RemoveStudy and ClearMemory delete the study. Null is ignored, and the last
    // study does not change.
    void AddStudy(CDicomDirStudy* study);
    void RemoveStudy(CDicomDirStudy* study);

    CStringA GetPatientName() const { return m_strPatientName; }
    void SetPatientName(CStringA v) { m_strPatientName = v; }
    CStringA GetPatientID() const { return m_strPatientID; }
    void SetPatientID(CStringA v) { m_strPatientID = v; }
    CStringA GetPatientBirthDate() const { return m_strPatientBirthDate; }
    void SetPatientBirthDate(CStringA v) { m_strPatientBirthDate = v; }
    CStringA GetPatientSex() const { return m_strPatientSex; }
    void SetPatientSex(CStringA v) { m_strPatientSex = v; }
    CStringA GetChracterSet() const { return m_strCharacterSet; }
    void SetChracterSet(CStringA v) { m_strCharacterSet = v; }

    // False for a null file, or when the patient already has studies and the file's name or ID
    // differs; nothing is changed then.
    bool AddFile(CDicomFile* file, bool keep, CDicomHeader* seriesTemplate);
    bool AddFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName, bool keep,
                 CDicomHeader* seriesTemplate);

  protected:
    friend class CDicomDir;
    void CopyFrom(const CDicomDirPatient& source);
    void CopyTexts(const CDicomDirPatient& source);

    CDicomDir* m_pParent;
    std::vector<CDicomDirStudy*> m_vStudies;
    CStringA m_strPatientName;
    CStringA m_strPatientID;
    CStringA m_strPatientBirthDate;
    CStringA m_strPatientSex;
    CStringA m_strCharacterSet;
    CDicomDirStudy* m_pLastStudy = nullptr;
};
