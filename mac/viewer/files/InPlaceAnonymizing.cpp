#include "InPlaceAnonymizing.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FolderCopying.h"
#include "NSAutoNames.h"
#include "SeriesScopes.h"

#include <map>
#include <string>

namespace
{
std::string NewUID(const CStringA& root)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, root);
    return uid;
}

char* Given(std::string& uid)
{
    return uid.empty() ? nullptr : uid.data();
}

bool AnySwitch()
{
    for (int i = 0; i <= 35; ++i)
        if (g_uAnonOptions[i] != 0) return true;
    return false;
}

struct Identity
{
    CStringA name, id;
};

// The series with the Study UID the caller chose (none: kept), then its scout with the same identity,
// the same study and a Series UID of its own; a scout left in the old study would no longer belong to
// the series it locates.
void AnonymizeWithScout(CDicomSeries* series, const Identity& who, std::string study, bool newUIDs)
{
    std::string seriesUID = newUIDs ? NewUID(CDicom::m_strSeriesUIDRoot) : std::string();
    series->Anonymize(who.name, who.id, Given(study), Given(seriesUID));
    if (CDicomSeries* scout = series->GetScoutSeries())
    {
        std::string scoutUID = newUIDs ? NewUID(CDicom::m_strSeriesUIDRoot) : std::string();
        scout->Anonymize(who.name, who.id, Given(study), Given(scoutUID));
    }
}
} // namespace

bool InPlaceAnonymizing::anonymize(const std::vector<CDicomSeries*>& open, CDicomSeries* active,
                                   EditScope scope)
{
    // Without an active series only the switch check speaks; the attention window comes first for
    // the all-series command alone.
    if (!active && scope != EditScope::All)
    {
        if (!AnySwitch()) FolderCopying::mayAnonymize();
        return false;
    }
    if (!FolderCopying::mayAnonymize() || !active) return false;

    const bool newUIDs = g_uAnonOptions[37] != 0;
    const bool autoNames = g_uAnonOptions[36] != 0;
    Identity drawn;
    if (autoNames && scope != EditScope::All) NSAutoNames::getNextAutoName_andID(drawn.name, drawn.id);

    switch (scope)
    {
    case EditScope::File:
    {
        std::string study, series, sop;
        if (newUIDs)
        {
            study = NewUID(CDicom::m_strStudyUIDRoot);
            series = NewUID(CDicom::m_strSeriesUIDRoot);
            sop = NewUID(CDicom::m_strSOPInstanceUIDRoot);
        }
        active->AnonymizeCurrentFile(drawn.name, drawn.id, Given(study), Given(series), Given(sop));
        return true;
    }
    case EditScope::Series:
        AnonymizeWithScout(active, drawn, newUIDs ? NewUID(CDicom::m_strStudyUIDRoot) : std::string(),
                           newUIDs);
        return true;
    case EditScope::Study:
    {
        const std::string study = newUIDs ? NewUID(CDicom::m_strStudyUIDRoot) : std::string();
        for (CDicomSeries* series : SeriesOfScope(open, active, SeriesScope::Study))
            AnonymizeWithScout(series, drawn, study, newUIDs);
        return true;
    }
    case EditScope::Patient:
    case EditScope::All:
        break;
    }

    FolderCopying::StudyUIDMap studies;
    if (newUIDs) FolderCopying::MapNewStudyUIDs(open, studies);
    // Every series draws a pair; a patient met again keeps the pair of its first series.
    std::map<std::string, CStringA> names, ids;
    if (scope == EditScope::All && autoNames)
        for (CDicomSeries* series : open)
            if (CDicomFile* first = series ? series->GetDicomFile(0) : nullptr)
            {
                Identity pair;
                NSAutoNames::getNextAutoName_andID(pair.name, pair.id);
                names.emplace(first->GetPatientName().GetString(), pair.name);
                ids.emplace(first->GetPatientID().GetString(), pair.id);
            }
    const SeriesScope members = scope == EditScope::All ? SeriesScope::All : SeriesScope::Patient;
    for (CDicomSeries* series : SeriesOfScope(open, active, members))
    {
        CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
        if (!first) continue;
        Identity who = drawn;
        if (scope == EditScope::All && autoNames)
        {
            who.name = names[first->GetPatientName().GetString()];
            who.id = ids[first->GetPatientID().GetString()];
        }
        const std::string study = newUIDs ? studies[first->GetStudyInstanceUID().GetString()] : std::string();
        AnonymizeWithScout(series, who, study, newUIDs);
    }
    return true;
}
