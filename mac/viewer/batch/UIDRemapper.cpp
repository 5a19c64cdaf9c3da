/*
 * Gives files new study, series and instance UIDs while keeping together what belonged together. A
 * plan is made by building a DICOMDIR tree from the paths and walking it, with a key for each
 * study and series; next turns the keys into UIDs and remembers them in m_studies and m_series.
 * Because these maps outlast a single call, a key met again gets the same study and series UIDs.
 * The plan can then be turned into a lookup by path, and apply writes a file's identity into its
 * header.
 */
#include "UIDRemapper.h"

#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kMaxUIDLength = 64;

CStringA NewUID(const CStringA& root)
{
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, root);
    return CStringA(uid);
}

// Keys join their parts with a character no UID, name or ID of a key holds.
std::string Join(const CStringA& a, const CStringA& b)
{
    // Without the separator, "AB" with "C" and "A" with "BC" would both give the key "ABC".
    return std::string(a.GetString()) + '\x1f' + b.GetString();
}

// The user's splitting options hold while the tree is built, as for every other tree made from files.
struct SplittingOptions
{
    // The flags are static and so affect every tree built while this object lives; keep its scope
    // to the building of one tree.
    SplittingOptions()
    {
        CDicomDir::m_bSeriesPerUSFile = CDicomDir::m_bOneSeriesPerUSFile.load();
        CDicomDir::m_bSeriesPerMGFile = CDicomDir::m_bOneSeriesPerMGFile.load();
    }
    ~SplittingOptions()
    {
        // Fixed values are set here, not the ones found on entry.
        CDicomDir::m_bSeriesPerUSFile = false;
        CDicomDir::m_bSeriesPerMGFile = true;
    }
};

void SetUID(CDicomHeader& header, unsigned short group, unsigned short element, const CStringA& uid)
{
    CDicomTag tag(group, element, uid.GetString());
    header.AddTag(&tag);
}
} // namespace

UIDRemapper::Identity UIDRemapper::next(const CStringA& studyKey, const CStringA& seriesKey)
{
    Series single;
    CStringA study;
    if (studyKey.IsEmpty())
        study = NewUID(CDicom::m_strStudyUIDRoot);
    else
    {
        // Looked up first so that a UID is generated only for a key not seen before.
        auto known = m_studies.find(studyKey.GetString());
        if (known == m_studies.end())
            known = m_studies.emplace(studyKey.GetString(), NewUID(CDicom::m_strStudyUIDRoot)).first;
        study = known->second;
    }
    // Points to the local entry or to the one in the map. For a known series the count must be
    // raised in the map itself, or the next file would get the same number again.
    Series* series = &single;
    if (seriesKey.IsEmpty())
    {
        // A file without a key belongs with nothing: it gets UIDs of its own.
        single = Series{NewUID(CDicom::m_strSeriesUIDRoot), NewUID(CDicom::m_strSOPInstanceUIDRoot), 0};
    }
    else
    {
        const std::string key = Join(studyKey, seriesKey);
        auto known = m_series.find(key);
        if (known == m_series.end())
            known = m_series
                        .emplace(key, Series{NewUID(CDicom::m_strSeriesUIDRoot),
                                             NewUID(CDicom::m_strSOPInstanceUIDRoot), 0})
                        .first;
        series = &known->second;
    }
    ++series->count;
    char number[24];
    // The count is raised first, so numbering starts at 1 and the third file of a series ends in
    // ".3". With a base of 56 characters, ".1234567" makes exactly 64 and still fits; an eighth
    // digit makes 65, and the file gets a newly generated instance UID while keeping its series
    // UID.
    snprintf(number, sizeof number, ".%lu", series->count);
    // Generated UIDs leave room for seven digits; a series longer than that gets UIDs of their own.
    CStringA instance = series->base.GetLength() + strlen(number) <= kMaxUIDLength
                            ? series->base + number
                            : NewUID(CDicom::m_strSOPInstanceUIDRoot);
    return {study, series->uid, instance};
}

std::vector<UIDRemapper::Planned> UIDRemapper::planTree(const CDicomDir& tree)
{
    std::vector<Planned> plan;
    for (unsigned long p = 0; p < tree.GetPatientCount(); ++p)
    {
        const CDicomDirPatient* patient = tree.GetPatient(p);
        if (!patient) continue;
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            const CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            // Patient name and ID are part of the key, so two patients whose files carry the same
            // Study Instance UID get different new studies.
            const CStringA studyKey =
                CStringA(Join(patient->GetPatientName(), patient->GetPatientID()).c_str()) + '\x1f' +
                study->GetStudyInstanceUID();
            // A series split by the tree shares its Series UID with its siblings; its place among them
            // keeps the new UIDs apart.
            std::map<std::string, unsigned long> seen;
            for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
            {
                const CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                const CStringA uid = series->GetSeriesInstanceUID();
                // Gives the number of earlier series in this study with the same UID. Three
                // siblings with UID 1.2 get places 0, 1 and 2; the first keeps the plain UID as
                // its key and the others have their place appended.
                const unsigned long place = seen[uid.GetString()]++;
                CStringA seriesKey = uid;
                if (place) seriesKey += ('\x1f' + std::to_string(place)).c_str();
                for (unsigned long f = 0; f < series->GetFileCount(); ++f)
                    plan.push_back({series->GetPathFileName(f), next(studyKey, seriesKey)});
            }
        }
    }
    return plan;
}

std::vector<UIDRemapper::Planned> UIDRemapper::planFiles(const std::vector<CStringA>& paths)
{
    CDicomDir tree;
    {
        SplittingOptions options;
        // The tree builder is handed a copy, so the caller's list stays as it was whatever the
        // builder does with it.
        std::vector<CStringA> copy = paths;
        tree.CreateFromFileNames(copy);
    }
    return planTree(tree);
}

std::unordered_map<std::string, UIDRemapper::Identity> UIDRemapper::byPath(const std::vector<Planned>& plan)
{
    std::unordered_map<std::string, Identity> lookup;
    // emplace does not overwrite, so when a path occurs twice in the plan its first identity
    // stands.
    for (const Planned& file : plan)
        lookup.emplace(file.path.GetString(), file.uids);
    return lookup;
}

void UIDRemapper::apply(CDicomHeader& header, const Identity& uids, Which which)
{
    if (which.study) SetUID(header, 0x0020, 0x000D, uids.study);
    if (which.series) SetUID(header, 0x0020, 0x000E, uids.series);
    if (which.instance)
    {
        // In a Part 10 file the meta group repeats the instance UID, and the two must agree. A
        // file without a preamble has no meta group, so none is started here.
        if (header.GetHasPreable()) SetUID(header, 0x0002, 0x0003, uids.instance);
        SetUID(header, 0x0008, 0x0018, uids.instance);
    }
}
