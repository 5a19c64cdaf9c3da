// The matching keys of a peer's query or retrieve identifier, read once and turned into the searches
// of the study tables; the C-FIND answers and the retrieve file lists share them.
#pragma once

#include "CStringA.h"
#include "DatabaseSearch.h"
#include "TimeRange.h"

class MCNetFieldArray;

class QueryKeys
{
  public:
    enum class Level
    {
        None,
        Patient,
        Study,
        Series,
        Image
    };

    // Text keys longer than this cannot be used (no element they match holds so much, and a cut
    // value would match what the peer did not ask for). UID lists have no such bound: a peer may
    // name any number of UIDs.
    static constexpr int kMaxKeyBytes = 511;

    explicit QueryKeys(const MCNetFieldArray& identifier);

    Level GetLevel() const { return m_level; }
    // The Query/Retrieve Level value as received, for the answers to echo.
    const CStringA& GetLevelValue() const { return m_levelValue; }

    // Text keys match as a peer expects: the whole value, exactly and with its case, or a pattern
    // with "*" and "?"; an empty key or "*" matches everything. Names, IDs, accession numbers and
    // study descriptions match as the data sets had them; other texts in the cleaned form the
    // database keeps.
    //
    // Patients by name, ID (taken literally when exactID), birth date range and sex, limited to
    // those with a study in the Study Date range.
    DatabaseSearch PatientSearch(bool exactID) const;
    // Studies by UID list, date range, time range, Study ID, description, institution, referring
    // physician, accession number and modality codes.
    DatabaseSearch StudySearch() const;
    // The series of one study, narrowed by the Series Instance UID list and, when withModality, the
    // Modality codes, the Series Number and the Series Time.
    DatabaseSearch SeriesSearch(long long studyKey, bool withModality) const;
    // Images narrowed by the SOP Instance UID list and, when withNumber, the Instance Number and the
    // Acquisition and Content Times.
    DatabaseSearch ImageSearch(bool withNumber = false) const;
    // Why the identifier cannot be matched as the peer asked, or empty when it can: no level or an
    // unknown one, a key too long or not in its character set, and for a retrieve a series or image
    // level without the UIDs that name what to send. Such a request is answered with an error, never
    // with an empty success; the searches above match nothing for it.
    CStringA Unusable(bool forRetrieve) const;
    bool HasSeriesUIDs() const { return !m_seriesUIDs.empty(); }
    bool HasSOPInstanceUIDs() const { return !m_sopUIDs.empty(); }

  private:
    // Text keys in the identifier's character set, as UTF-8 with the cleaning stored values had; a key
    // that cannot be decoded makes every search match nothing.
    CStringA Decoded(const CStringA& bytes, const char* vr);
    // The same without the cleaning: "*", "?" and the name's separators stay.
    CStringA DecodedPattern(const CStringA& bytes, const char* vr);
    void Undecodable();

    Level m_level = Level::None;
    CStringA m_levelValue;
    bool m_matchNothing = false;
    CStringA m_problem; // the first key that cannot be used, for Unusable
    CStringA m_name, m_patientID, m_birthDate, m_sex, m_studyDate, m_institution, m_physician;
    CStringA m_accession, m_studyUIDs, m_modalitiesInStudy;
    CStringA m_studyID, m_studyDescription, m_seriesNumber, m_instanceNumber;
    // Time keys, matched by value as single times or ranges.
    TimeRange m_studyTime, m_seriesTime, m_acquisitionTime, m_contentTime;
    std::vector<CStringA> m_seriesUIDs, m_modality, m_sopUIDs;
    CStringA m_charset = "ISO_IR 192";
};
