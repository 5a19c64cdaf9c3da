/*
 * Turns the identifier of a peer's query into searches of the patient, study, series and image
 * tables. The constructor does all the reading: it first copies the raw bytes of the elements it
 * knows and only then decodes them, because the character set that rules the decoding is itself
 * one of them. A key that is too long or cannot be decoded sets m_matchNothing, and every search
 * built afterwards then matches nothing instead of silently losing a condition and finding too
 * much. The first such problem is kept as text for Unusable, which callers can ask why a query
 * cannot be answered. The search builders only read the members, so one object serves many
 * searches.
 */
#include "QueryKeys.h"

#include "MCNetFieldArray.h"
#include "NSDicomString.h"
#include "NSSQLServer.h"

namespace
{
// The value bytes as text: the element's own length, NUL padding and anything after a NUL dropped.
CStringA Bytes(const MCNetField& field)
{
    const unsigned char* data = field.GetData();
    if (!data || field.GetDataSize() == 0) return CStringA();
    return CStringA(reinterpret_cast<const char*>(data), field.GetDataSize());
}

CStringA Trimmed(const CStringA& text)
{
    CStringA out(text);
    out.Trim();
    return out;
}

// Padding and letter case do not matter, so "study " gives Study. An empty or unknown word gives
// None, which Unusable reports with the value that was sent.
QueryKeys::Level LevelOf(const CStringA& value)
{
    const CStringA word = Trimmed(value);
    if (word.CompareNoCase("PATIENT") == 0) return QueryKeys::Level::Patient;
    if (word.CompareNoCase("STUDY") == 0) return QueryKeys::Level::Study;
    if (word.CompareNoCase("SERIES") == 0) return QueryKeys::Level::Series;
    if (word.CompareNoCase("IMAGE") == 0) return QueryKeys::Level::Image;
    return QueryKeys::Level::None;
}

// Codes of a key; a universal "*" or no code at all asks for no condition.
std::vector<CStringA> Codes(const CStringA& value)
{
    std::vector<CStringA> codes = DatabaseSearch::SplitCodes(value);
    for (const CStringA& code : codes)
        if (code == "*") return {};
    return codes;
}

// A key pattern in the cleaned form the database keeps its texts in: the characters the cleaning
// turns into blanks become blanks, except the wildcards. quotes: the cleaning of the column also
// blanks backslashes and apostrophes.
CStringA CleanedPattern(const CStringA& pattern, bool quotes)
{
    // With quotes set, "O'NEIL^A*" becomes "O NEIL A*"; without it the apostrophe stays. The
    // wildcards "*" and "?" are not among the replaced characters and keep their meaning.
    CStringA out(pattern);
    for (char c : {'^', '/', ':', '<', '>', '"', '|'})
        out.Replace(c, ' ');
    if (quotes)
    {
        out.Replace('\\', ' ');
        out.Replace('\'', ' ');
    }
    out.Trim();
    return out;
}

// An empty list adds no condition, so a caller that must not match everything checks for UIDs
// beforehand, as the file search does with HasSeriesUIDs and HasSOPInstanceUIDs.
void AddUIDs(DatabaseSearch& search, DatabaseSearch::Column column, const std::vector<CStringA>& uids)
{
    if (uids.size() == 1)
        search.Equals(column, uids.front());
    else if (!uids.empty())
        search.OneOf(column, uids);
}
} // namespace

QueryKeys::QueryKeys(const MCNetFieldArray& identifier)
{
    // Raw bytes wait here until the whole identifier has been read. m_accession and m_studyUIDs,
    // which are members, also hold raw bytes at first and are converted in place further down.
    CStringA name, patientID, birthDate, sex, studyDate, institution, physician, seriesUIDs, modality,
        sopUIDs, studyID, studyDescription, seriesNumber, instanceNumber, studyTime, seriesTime,
        acquisitionTime, contentTime;
    struct Key
    {
        unsigned short group, element;
        CStringA* target;
    };
    // An element with a tag outside this table is ignored. The order of the rows has no effect,
    // since nothing is decoded before the loop over the fields has ended.
    const Key keys[] = {
        {0x0008, 0x0005, &m_charset},
        {0x0010, 0x0010, &name},
        {0x0010, 0x0020, &patientID},
        {0x0010, 0x0030, &birthDate},
        {0x0010, 0x0040, &sex},
        {0x0008, 0x0020, &studyDate},
        {0x0008, 0x0080, &institution},
        {0x0008, 0x0090, &physician},
        {0x0008, 0x0050, &m_accession},
        {0x0020, 0x000D, &m_studyUIDs},
        {0x0008, 0x0061, &m_modalitiesInStudy},
        {0x0008, 0x0052, &m_levelValue},
        {0x0020, 0x000E, &seriesUIDs},
        {0x0008, 0x0060, &modality},
        {0x0008, 0x0018, &sopUIDs},
        {0x0020, 0x0010, &studyID},
        {0x0008, 0x1030, &studyDescription},
        {0x0020, 0x0011, &seriesNumber},
        {0x0020, 0x0013, &instanceNumber},
        {0x0008, 0x0030, &studyTime},
        {0x0008, 0x0031, &seriesTime},
        {0x0008, 0x0032, &acquisitionTime},
        {0x0008, 0x0033, &contentTime},
    };
    for (unsigned long i = 0; i < identifier.GetFieldCount(); ++i)
    {
        const MCNetField* field = identifier.GetField(i);
        if (!field) continue;
        for (const Key& key : keys)
        {
            if (field->GetGroup() != key.group || field->GetElement() != key.element) continue;
            // A later element with the same tag replaces an earlier one.
            *key.target = Bytes(*field);
            // Measured without the padding that makes its length even.
            CStringA value(*key.target);
            value.TrimRight();
            // UID lists are exempt from the length limit, because a single key may name many
            // instances: (0020,000D), (0020,000E) and (0008,0018).
            const bool uidList = key.group == 0x0020 ? key.element == 0x000D || key.element == 0x000E
                                                     : key.group == 0x0008 && key.element == 0x0018;
            if (!uidList && value.GetLength() > kMaxKeyBytes)
            {
                m_matchNothing = true;
                if (m_problem.IsEmpty())
                    m_problem.Format("the key (%04X,%04X) is longer than %d bytes", key.group, key.element,
                                     kMaxKeyBytes);
            }
        }
    }
    // Without a character set the texts are read as UTF-8, which ISO_IR 192 stands for. This must
    // come before the first decoding, since both decoding functions use m_charset.
    if (Trimmed(m_charset).IsEmpty()) m_charset = "ISO_IR 192";
    m_level = LevelOf(m_levelValue);
    m_name = DecodedPattern(name, "PN");
    // IDs, accession numbers and descriptions are matched as the data sets had them.
    m_patientID = DecodedPattern(patientID, "LO");
    m_birthDate = Decoded(birthDate, "DA");
    // Compared with a column that holds cleaned text, so the pattern is cleaned the same way;
    // otherwise a character blanked in the database could never match.
    m_sex = CleanedPattern(DecodedPattern(sex, "CS"), true);
    m_studyDate = Decoded(studyDate, "DA");
    m_institution = CleanedPattern(DecodedPattern(institution, "LO"), false);
    // Not cleaned, because StudySearch compares it with the physician's name as sent.
    m_physician = DecodedPattern(physician, "PN");
    m_studyID = CleanedPattern(DecodedPattern(studyID, "SH"), true);
    m_studyDescription = DecodedPattern(studyDescription, "LO");
    m_seriesNumber = CleanedPattern(DecodedPattern(seriesNumber, "IS"), true);
    m_instanceNumber = CleanedPattern(DecodedPattern(instanceNumber, "IS"), true);
    m_accession = DecodedPattern(m_accession, "SH");
    // Kept as one text and split later by GetStudyQueryString, while the series and instance UIDs
    // are split here.
    m_studyUIDs = Trimmed(m_studyUIDs);
    m_seriesUIDs = DatabaseSearch::SplitUIDs(seriesUIDs);
    m_sopUIDs = DatabaseSearch::SplitUIDs(sopUIDs);
    m_modality = Codes(modality);
    // A universal "*" asks for no condition, as with the other keys.
    for (auto [text, range] :
         {std::pair{&studyTime, &m_studyTime}, std::pair{&seriesTime, &m_seriesTime},
          std::pair{&acquisitionTime, &m_acquisitionTime}, std::pair{&contentTime, &m_contentTime}})
    {
        const CStringA value = Trimmed(*text);
        *range = value == "*" ? TimeRange() : TimeRange::Parse(value);
    }
}

// For keys without wildcards: the text is decoded and then cleaned by GetValidString. A blank key
// is simply no condition, but bytes that are not blank and decode to nothing are a failure and not
// an empty key.
CStringA QueryKeys::Decoded(const CStringA& bytes, const char* vr)
{
    if (Trimmed(bytes).IsEmpty()) return CStringA();
    const CStringA text = NSDicomString::getString_ofCodepage(bytes, m_charset, vr);
    if (text.IsEmpty()) Undecodable();
    return NSSQLServer::GetValidString(&text);
}

// Differs from Decoded in that the text is only trimmed, so wildcards and the characters as sent
// survive for matching.
CStringA QueryKeys::DecodedPattern(const CStringA& bytes, const char* vr)
{
    if (Trimmed(bytes).IsEmpty()) return CStringA();
    CStringA text = NSDicomString::getString_ofCodepage(bytes, m_charset, vr);
    if (text.IsEmpty()) Undecodable();
    text.Trim();
    return text;
}

void QueryKeys::Undecodable()
{
    m_matchNothing = true;
    // Only the first problem is kept, so the reason reported is that of the key that failed first.
    if (m_problem.IsEmpty())
    {
        CStringA charset(m_charset);
        charset.Trim();
        m_problem.Format("a key cannot be read in the character set \"%s\"", charset.GetString());
    }
}

// An empty result means that the query can be run. The level is checked first, then the keys; the
// UIDs of a SERIES or IMAGE level are demanded only for a retrieve, since a query at these levels
// may leave them open.
CStringA QueryKeys::Unusable(bool forRetrieve) const
{
    if (m_level == Level::None)
    {
        CStringA level(m_levelValue);
        level.Trim();
        CStringA why;
        if (level.IsEmpty())
            why = "the identifier has no Query/Retrieve Level";
        else
            why.Format("the Query/Retrieve Level \"%s\" is unknown", level.GetString());
        return why;
    }
    if (!m_problem.IsEmpty()) return m_problem;
    if (forRetrieve && m_level == Level::Series && m_seriesUIDs.empty())
        return "a SERIES retrieve without Series Instance UIDs";
    if (forRetrieve && m_level == Level::Image && m_sopUIDs.empty())
        return "an IMAGE retrieve without SOP Instance UIDs";
    return CStringA();
}

DatabaseSearch QueryKeys::PatientSearch(bool exactID) const
{
    using C = DatabaseSearch::Column;
    // Birth date and the study date range as the database window reads them.
    DatabaseSearch search =
        NSSQLServer::GetPatientQueryString(CStringA(), CStringA(), m_birthDate, CStringA(), m_studyDate);
    // Name, ID and sex were passed empty to the builder above, because it drops stars and matches
    // names and IDs by their beginning. Here they are matched with their wildcards, and name and
    // ID against the form as sent.
    search.Wildcard(C::PatientNameAsSent, m_name);
    // With exactID a star in the ID is an ordinary character, so "A*" finds only the patient whose
    // ID is written that way.
    if (exactID && !m_patientID.IsEmpty())
        search.Equals(C::PatientIDAsSent, m_patientID);
    else
        search.Wildcard(C::PatientIDAsSent, m_patientID);
    // A whole value also gives the cleaned ID the row's identity holds (older rows hold only that),
    // which the index on it finds without reading every patient.
    if (!m_patientID.IsEmpty() && (exactID || !DatabaseSearch::HasWildcards(m_patientID)))
    {
        // This narrows the search further and does not replace the condition above. An ID with
        // wildcards, such as "12*", has no single cleaned value and gets here only with exactID.
        const CStringA cleaned = NSSQLServer::GetValidString(&m_patientID);
        if (!cleaned.IsEmpty()) search.Equals(C::PatientID, cleaned);
    }
    search.Wildcard(C::PatientSex, m_sex);
    if (m_matchNothing) search.MatchNothing();
    return search;
}

DatabaseSearch QueryKeys::StudySearch() const
{
    using C = DatabaseSearch::Column;
    // Only the UIDs and the date go through the shared builder; the text keys are added below,
    // where their wildcards count.
    DatabaseSearch search = NSSQLServer::GetStudyQueryString(0, m_studyUIDs, m_studyDate, CStringA(),
                                                             CStringA(), CStringA(), CStringA());
    // The modalities of the series filed so far: the stored list is brought up to date only after
    // filing ends.
    if (auto filter = NSSQLServer::GetModalityFilter(m_modalitiesInStudy))
    {
        filter->column = C::ModalitiesOfSeries;
        search.Add(*filter);
    }
    search.Wildcard(C::InstitutionName, m_institution);
    search.Wildcard(C::ReferPhysicianAsSent, m_physician);
    search.Wildcard(C::AccessionNumber, m_accession);
    search.Wildcard(C::StudyID, m_studyID);
    search.Wildcard(C::StudyDescription, m_studyDescription);
    search.InTimeRange(C::StudyTime, m_studyTime);
    if (m_matchNothing) search.MatchNothing();
    return search;
}

DatabaseSearch QueryKeys::SeriesSearch(long long studyKey, bool withModality) const
{
    // withModality also governs the series number and time. The file search passes false, so for a
    // retrieve only the study and the Series Instance UIDs narrow the series.
    DatabaseSearch search(DatabaseSearch::Table::Series);
    search.Equals(DatabaseSearch::Column::SeriesStudyPrKey, int64_t(studyKey));
    AddUIDs(search, DatabaseSearch::Column::SeriesInstanceUID, m_seriesUIDs);
    if (withModality && !m_modality.empty()) search.HasCode(DatabaseSearch::Column::Modality, m_modality);
    // Integer strings take no wildcards: "*" or "1*" is a value that no number has.
    if (withModality && !m_seriesNumber.IsEmpty())
        search.Equals(DatabaseSearch::Column::SeriesNumber, m_seriesNumber);
    if (withModality) search.InTimeRange(DatabaseSearch::Column::SeriesTime, m_seriesTime);
    if (m_matchNothing) search.MatchNothing();
    return search;
}

DatabaseSearch QueryKeys::ImageSearch(bool withNumber) const
{
    // Holds no condition on the series: LoadSeries adds that to a copy for each series, so one
    // image search serves a whole study.
    DatabaseSearch search(DatabaseSearch::Table::Image);
    AddUIDs(search, DatabaseSearch::Column::SOPInstanceUID, m_sopUIDs);
    if (withNumber && !m_instanceNumber.IsEmpty())
        search.Equals(DatabaseSearch::Column::ImageNumber, m_instanceNumber);
    // Number and times narrow only when withNumber is set; without it the SOP Instance UIDs alone
    // decide.
    if (withNumber)
    {
        search.InTimeRange(DatabaseSearch::Column::AcquisitionTime, m_acquisitionTime);
        search.InTimeRange(DatabaseSearch::Column::ContentTime, m_contentTime);
    }
    if (m_matchNothing) search.MatchNothing();
    return search;
}
