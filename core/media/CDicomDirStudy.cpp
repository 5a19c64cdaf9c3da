#include "CDicomDirStudy.h"

#include "CDicomDirPatient.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "DeleteOwned.h"
#include "DirRecordLife.h"

#include <algorithm>
#include <cassert>

QM_DIR_RECORD_LIFE(CDicomDirStudy, CDicomDirPatient)

void CDicomDirStudy::CopyTexts(const CDicomDirStudy& source)
{
    m_strStudyDate = source.m_strStudyDate;
    m_strStudyID = source.m_strStudyID;
    m_strStudyInstanceUID = source.m_strStudyInstanceUID;
    m_strStudyDescription = source.m_strStudyDescription;
    m_strStudyComments = source.m_strStudyComments;
    m_strAccessionNumber = source.m_strAccessionNumber;
    m_strInstitutionName = source.m_strInstitutionName;
    m_strReferringPhysician = source.m_strReferringPhysician;
    m_strCharacterSet = source.m_strCharacterSet;
}

void CDicomDirStudy::CopyFrom(const CDicomDirStudy& source)
{
    CopyTexts(source);
    for (const CDicomDirSeries* from : source.m_vSeries)
    {
        if (!from) continue;
        auto* series = new CDicomDirSeries(this, *from);
        if (from == source.m_pLastSeries) m_pLastSeries = series;
        AddSeries(series);
    }
}

void CDicomDirStudy::CreateSubDir(CDicomDirStudy* source, unsigned long seriesIndex)
{
    ClearMemory();
    if (!source) return;
    CopyTexts(*source);
    CDicomDirSeries* from = source->GetSeries(seriesIndex);
    if (!from) return;
    auto* series = new CDicomDirSeries(this, *from);
    if (from == source->m_pLastSeries) m_pLastSeries = series;
    AddSeries(series);
}

void CDicomDirStudy::ClearMemory()
{
    DeleteOwned(m_vSeries);
    m_strStudyDate.Empty();
    m_strStudyID.Empty();
    m_strStudyInstanceUID.Empty();
    m_strStudyDescription.Empty();
    m_strStudyComments.Empty();
    m_strAccessionNumber.Empty();
    m_strInstitutionName.Empty();
    m_strReferringPhysician.Empty();
    m_strCharacterSet.Empty();
    m_pLastSeries = nullptr;
}

CStringA CDicomDirStudy::GetPath() const
{
    return m_pParent ? m_pParent->GetPath() : CStringA();
}

CDicomDirSeries* CDicomDirStudy::GetSeries(unsigned long i) const
{
    return i < m_vSeries.size() ? m_vSeries[i] : nullptr;
}

void CDicomDirStudy::SortSeries()
{
    // Stable: series with equal numbers (one series per image of a split) keep the order they came in.
    std::stable_sort(m_vSeries.begin(), m_vSeries.end(),
                     [](const CDicomDirSeries* a, const CDicomDirSeries* b) {
                         return (a ? IntegerValue(a->GetSeriesNumber()) : 0) <
                                (b ? IntegerValue(b->GetSeriesNumber()) : 0);
                     });
}

void CDicomDirStudy::AddSeries(CDicomDirSeries* series)
{
    if (!series) return;
    m_vSeries.push_back(series);
    SortSeries();
}

void CDicomDirStudy::RemoveSeries(CDicomDirSeries* series)
{
    auto it = std::find(m_vSeries.begin(), m_vSeries.end(), series);
    if (it == m_vSeries.end() || !series) return;
    if (m_pLastSeries == series) m_pLastSeries = nullptr;
    delete series;
    m_vSeries.erase(it);
}

#define FROM_PATIENT(name)                                                                                   \
    CStringA CDicomDirStudy::name() const                                                                    \
    {                                                                                                        \
        return m_pParent ? m_pParent->name() : CStringA();                                                   \
    }
FROM_PATIENT(GetPatientName)
FROM_PATIENT(GetPatientID)
FROM_PATIENT(GetPatientBirthDate)
FROM_PATIENT(GetPatientSex)
#undef FROM_PATIENT

void CDicomDirStudy::TakeStudyValues(CDicomFile* file)
{
    m_strStudyDate = ValueOf(file, 0x0008, 0x0020);
    m_strStudyID = ValueOf(file, 0x0020, 0x0010);
    m_strStudyInstanceUID = ValueOf(file, 0x0020, 0x000D);
    m_strStudyDescription = ValueOf(file, 0x0008, 0x1030);
    m_strStudyComments = ValueOf(file, 0x0032, 0x4000);
    m_strAccessionNumber = ValueOf(file, 0x0008, 0x0050);
    m_strInstitutionName = ValueOf(file, 0x0008, 0x0080);
    m_strReferringPhysician = ValueOf(file, 0x0008, 0x0090);
}

bool CDicomDirStudy::AddFile(CDicomFile* file, bool keep, CDicomHeader* seriesTemplate)
{
    if (!file) return false;
    return AddFile(file, file->GetFileName(), file->GetFullPath(), keep, seriesTemplate);
}

bool CDicomDirStudy::AddFile(CDicomFile* file, const CStringA& fileName, const CStringA& pathFileName,
                             bool keep, CDicomHeader* seriesTemplate)
{
    assert(file);
    if (!file) return false;
    // A negative Instance Number becomes a large key, so it sorts after the others.
    const unsigned long order = (unsigned long)(uint32_t)file->m_nInstanceNumber;
    if (m_vSeries.empty())
        TakeStudyValues(file);
    else
    {
        if (ValueOf(file, 0x0020, 0x000D) != m_strStudyInstanceUID) return false;
        for (CDicomDirSeries* series : m_vSeries)
            if (series && series->AddFile(file, fileName, pathFileName, order, keep, seriesTemplate))
            {
                m_pLastSeries = series;
                return true;
            }
    }
    auto* series = new CDicomDirSeries(this, nullptr);
    series->AddFile(file, fileName, pathFileName, order, keep, seriesTemplate);
    AddSeries(series);
    m_pLastSeries = series;
    return true;
}
