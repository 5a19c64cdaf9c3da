// One study of a media directory tree, holding its series in Series Number order.
#pragma once

#include "CDicomDirContent.h"
#include "CDicomDirSeries.h"
#include "CStringA.h"

#include <vector>

class CDicomDirPatient;
class CDicomHeader;

class CDicomDirStudy : public CDicomDirContent
{
  public:
    CDicomDirStudy(CDicomDirPatient* lpParent, CDicomHeader* header);
    CDicomDirStudy(CDicomDirPatient* lpParent, const CDicomDirStudy& source);
    CDicomDirStudy(const CDicomDirStudy& source);
    CDicomDirStudy& operator=(const CDicomDirStudy& source);
    virtual ~CDicomDirStudy();

    // This study takes source's texts and one copy of its series seriesIndex (when it exists).
    void CreateSubDir(CDicomDirStudy* source, unsigned long seriesIndex);

    void ClearMemory();
    void Clear() { ClearMemory(); }

    CDicomDirPatient* GetParent() const { return m_pParent; }
    CStringA GetPath() const;
    unsigned long GetSeriesCount() const { return (unsigned long)m_vSeries.size(); }
    CDicomDirSeries* GetSeries(unsigned long i) const;
    CDicomDirSeries* GetLastSeries() const { return m_pLastSeries; }
    void AddSeries(CDicomDirSeries* series);
    void RemoveSeries(CDicomDirSeries* series);

    CStringA GetStudyDate() const { return m_strStudyDate; }
    void SetStudyDate(CStringA v) { m_strStudyDate = v; }
    CStringA GetStudyID() const { return m_strStudyID; }
    void SetStudyID(CStringA v) { m_strStudyID = v; }
    CStringA GetStudyInstanceUID() const { return m_strStudyInstanceUID; }
    void SetStudyInstanceUID(CStringA v) { m_strStudyInstanceUID = v; }
    CStringA GetStudyDescription() const { return m_strStudyDescription; }
    void SetStudyDescription(CStringA v) { m_strStudyDescription = v; }
    CStringA GetStudyComments() const { return m_strStudyComments; }
    void SetStudyComments(CStringA v) { m_strStudyComments = v; }
    CStringA GetAccessionNumber() const { return m_strAccessionNumber; }
    void SetAccessionNumber(CStringA v) { m_strAccessionNumber = v; }
    CStringA GetInstitutionName() const { return m_strInstitutionName; }
    void SetInstitutionName(CStringA v) { m_strInstitutionName = v; }
    CStringA GetReferringPhysician() const { return m_strReferringPhysician; }
    void SetReferringPhysician(CStringA v) { m_strReferringPhysician = v; }
    CStringA GetChracterSet() const { return m_strCharacterSet; }
    void SetChracterSet(CStringA v) { m_strCharacterSet = v; }

    CStringA GetPatientName() const;
    CStringA GetPatientID() const;
    CStringA GetPatientBirthDate() const;
    CStringA GetPatientSex() const;

    bool AddFile(CDicomFile* file, bool keep, CDicomHeader* seriesTemplate);
    bool AddFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName, bool keep,
                 CDicomHeader* seriesTemplate);

  protected:
    friend class CDicomDirPatient;
    friend class CDicomDir;
    void CopyFrom(const CDicomDirStudy& source);
    void CopyTexts(const CDicomDirStudy& source);
    void TakeStudyValues(CDicomFile* file);
    // Restores Series Number order after an append.
    void SortSeries();

    CDicomDirPatient* m_pParent;
    std::vector<CDicomDirSeries*> m_vSeries;
    CStringA m_strStudyDate;
    CStringA m_strStudyID;
    CStringA m_strStudyInstanceUID;
    CStringA m_strStudyDescription;
    CStringA m_strStudyComments;
    CStringA m_strAccessionNumber;
    CStringA m_strInstitutionName;
    CStringA m_strReferringPhysician;
    CStringA m_strCharacterSet;
    CDicomDirSeries* m_pLastSeries = nullptr;
};
