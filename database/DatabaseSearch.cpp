/*
 * Builds a parameterised SELECT on one table from typed conditions. The builder methods pass
 * through Add, which stores a condition, drops one that restricts nothing, or marks the whole
 * search as matching nothing; Wildcard may return before that, and WithStudyIn keeps its range
 * apart. Compose then turns the stored conditions into SQL in the order they were added,
 * collecting each compared value as it writes its placeholder. SQL names come from fixed tables
 * here, so values from outside reach the statement only as bound parameters. The remaining static
 * functions split stored lists and escape text for LIKE and GLOB.
 */
#include "DatabaseSearch.h"

#include <cctype>
#include <cstdio>

namespace
{
struct ColumnInfo
{
    DatabaseSearch::Column column;
    DatabaseSearch::Table table;
    // Pasted into the statement as it stands, so it may be a plain column or a bracketed SQL
    // expression.
    const char* name;
};

using C = DatabaseSearch::Column;
using T = DatabaseSearch::Table;
// Plain names need no table prefix because the statement selects from a single table. Inside the
// subqueries the outer key is written with its table, as in PATIENT.PATIENT_PRKEY, since the bare
// name would mean the inner table's column of the same name and the test would no longer depend on
// the outer row.
constexpr ColumnInfo kColumns[] = {
    {C::PatientPrKey, T::Patient, "PATIENT_PRKEY"},
    {C::PatientID, T::Patient, "PATIENT_ID"},
    {C::PatientName, T::Patient, "PATIENT_NAME"},
    {C::PatientNameAsSent, T::Patient,
     "IFNULL((SELECT N.PATIENT_NAME FROM PATIENT_NAME_AS_SENT N WHERE N.PATIENT_PRKEY = "
     "PATIENT.PATIENT_PRKEY), "
     "PATIENT.PATIENT_NAME)"},
    {C::PatientIDAsSent, T::Patient,
     "IFNULL((SELECT N.PATIENT_ID FROM PATIENT_ID_AS_SENT N WHERE N.PATIENT_PRKEY = PATIENT.PATIENT_PRKEY), "
     "PATIENT.PATIENT_ID)"},
    {C::PatientBirthDate, T::Patient, "PATIENT_BIRTHDATE"},
    {C::PatientSex, T::Patient, "PATIENT_SEX"},
    {C::StudyPrKey, T::Study, "STUDY_PRKEY"},
    {C::StudyStatus, T::Study, "STUDY_STATUS"},
    {C::StudyInstanceUID, T::Study, "STUDY_INSTANCE_UID"},
    {C::StudyDate, T::Study, "STUDY_DATE"},
    {C::StudyTime, T::Study, "STUDY_TIME"},
    {C::StudyID, T::Study, "STUDY_ID"},
    {C::StudyDescription, T::Study, "STUDY_DESCRIPTION"},
    {C::AccessionNumber, T::Study, "ACCESSION_NUMBER"},
    {C::ReferPhysician, T::Study, "REFER_PHYSICIAN"},
    {C::ReferPhysicianAsSent, T::Study,
     "IFNULL((SELECT N.REFER_PHYSICIAN FROM REFER_PHYSICIAN_AS_SENT N WHERE N.STUDY_PRKEY = "
     "STUDY.STUDY_PRKEY), "
     "STUDY.REFER_PHYSICIAN)"},
    {C::InstitutionName, T::Study, "INSTITUTION_NAME"},
    {C::ModalitiesInStudy, T::Study, "MODALITIES_IN_STUDY"},
    {C::ModalitiesOfSeries, T::Study,
     "(SELECT GROUP_CONCAT(S.MODALITY, '\\') FROM SERIES S WHERE S.STUDY_PRKEY = STUDY.STUDY_PRKEY)"},
    {C::StudyPatientPrKey, T::Study, "PATIENT_PRKEY"},
    {C::SeriesPrKey, T::Series, "SERIES_PRKEY"},
    {C::SeriesInstanceUID, T::Series, "SERIES_INSTANCE_UID"},
    {C::SeriesStudyInstanceUID, T::Series, "STUDY_INSTANCE_UID"},
    {C::SeriesNumber, T::Series, "SERIES_NUMBER"},
    {C::SeriesTime, T::Series, "SERIES_TIME"},
    {C::Modality, T::Series, "MODALITY"},
    {C::SeriesStudyPrKey, T::Series, "STUDY_PRKEY"},
    {C::ImagePrKey, T::Image, "IMAGE_PRKEY"},
    {C::SOPInstanceUID, T::Image, "SOP_INSTANCE_UID"},
    {C::ImageNumber, T::Image, "IMAGE_NUMBER"},
    {C::AcquisitionTime, T::Image, "ACQUISITION_TIME"},
    {C::ContentTime, T::Image, "IMAGE_TIME"},
    {C::ImageSeriesPrKey, T::Image, "SERIES_PRKEY"},
};

const ColumnInfo& Info(C column)
{
    for (const ColumnInfo& info : kColumns)
        if (info.column == column) return info;
    // A column without a row in the table ends up here as the patient key, so a new enumerator
    // needs its row in kColumns.
    return kColumns[0];
}

const char* KeyColumn(T table)
{
    switch (table)
    {
    case T::Patient:
        return "PATIENT_PRKEY";
    case T::Study:
        return "STUDY_PRKEY";
    case T::Series:
        return "SERIES_PRKEY";
    case T::Image:
        return "IMAGE_PRKEY";
    }
    return "rowid";
}

// Stores the value first, so the new size is its 1-based number: the third value gives "?3". One
// statement must use the same vector throughout, or numbers and values no longer agree.
std::string Parameter(std::vector<DatabaseSearch::Value>& values, DatabaseSearch::Value value)
{
    values.push_back(std::move(value));
    return "?" + std::to_string(values.size());
}

// Lists up to this length are bound one parameter a text.
constexpr size_t kShortList = 64;

// The texts as a JSON array of strings, every byte kept: quotes, backslashes and control bytes
// escaped, the rest as it is.
CStringA JsonArray(const std::vector<CStringA>& texts)
{
    std::string out = "[";
    for (const CStringA& text : texts)
    {
        // The opening bracket alone has size 1, so a comma is written only from the second text
        // on.
        if (out.size() > 1) out += ',';
        out += '"';
        for (int i = 0; i < text.GetLength(); ++i)
        {
            // Unsigned, because a UTF-8 byte such as 0xC3 would be negative as a signed char and
            // be taken for a control byte below.
            const unsigned char c = (unsigned char)text[i];
            if (c == '"' || c == '\\')
            {
                out += '\\';
                out += (char)c;
            }
            else if (c < 0x20)
            {
                char escaped[8];
                snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            }
            else
                out += (char)c;
        }
        out += '"';
    }
    out += ']';
    return CStringA(out.c_str(), (int)out.size());
}

// The backslash must stay in this set: SplitCodes uses it as the end mark that completes the last
// code.
bool IsCodeSeparator(char c)
{
    return c == '\\' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A date range as conditions on one column; an empty stored date is in no range.
std::string RangeTest(const std::string& column, const DateRange& range,
                      std::vector<DatabaseSearch::Value>& values)
{
    // Without this test an open start would let undated rows in, since '' sorts before any upper
    // end. Eight-digit dates sort as text in calendar order, so plain comparisons suffice.
    std::string sql = "(" + column + " <> ''";
    if (!range.From().IsEmpty()) sql += " AND " + column + " >= " + Parameter(values, range.From());
    if (!range.To().IsEmpty()) sql += " AND " + column + " <= " + Parameter(values, range.To());
    return sql + ")";
}

// A time range as conditions on one column, compared in the normalised form; a stored text that is no
// time is in no range.
std::string TimeRangeTest(const std::string& column, const TimeRange& range,
                          std::vector<DatabaseSearch::Value>& values)
{
    // The function's result stands in for the column in each comparison, so stored times written
    // in different forms compare alike.
    const std::string time = std::string(DatabaseSearch::kTimeOfDayFunction) + "(" + column + ")";
    std::string sql = "(" + time + " <> ''";
    if (!range.From().IsEmpty()) sql += " AND " + time + " >= " + Parameter(values, range.From());
    if (!range.To().IsEmpty()) sql += " AND " + time + " <= " + Parameter(values, range.To());
    return sql + ")";
}
} // namespace

const char* DatabaseSearch::TableName(Table table)
{
    switch (table)
    {
    case Table::Patient:
        return "PATIENT";
    case Table::Study:
        return "STUDY";
    case Table::Series:
        return "SERIES";
    case Table::Image:
        return "IMAGE";
    }
    return "PATIENT";
}

const char* DatabaseSearch::ColumnName(Column column)
{
    return Info(column).name;
}

DatabaseSearch::Table DatabaseSearch::TableOf(Column column)
{
    return Info(column).table;
}

// The mark for matching nothing is only ever set here, so no later condition can undo it. The
// table is checked first: even a range that restricts nothing spoils the search when its column
// belongs to another table.
DatabaseSearch& DatabaseSearch::Add(const Condition& condition)
{
    if (TableOf(condition.column) != m_table) m_nothing = true;
    switch (condition.match)
    {
    case Match::Equals:
        // Compose reads the first text when there is no number, so an empty list must not get that
        // far.
        if (!condition.number && condition.texts.size() != 1) m_nothing = true;
        break;
    case Match::BeginsWith:
    case Match::Wildcard:
        if (condition.texts.size() != 1) m_nothing = true;
        break;
    case Match::OneOf:
    case Match::HasCode:
        // HasCode without codes would leave an empty pair of brackets in the statement, which is
        // no valid SQL.
        if (condition.texts.empty()) m_nothing = true;
        break;
    case Match::InRange:
        if (condition.range.IsNothing()) m_nothing = true;
        // Stored as a condition, a range without limits would still drop the rows whose date is
        // empty.
        if (condition.range.IsAny()) return *this;
        break;
    case Match::InTimeRange:
        if (condition.time.IsNothing()) m_nothing = true;
        if (condition.time.IsAny()) return *this;
        break;
    }
    m_conditions.push_back(condition);
    return *this;
}

DatabaseSearch& DatabaseSearch::Equals(Column column, const CStringA& text)
{
    // The braces follow the member order of Condition: column, match, texts, number, range. The
    // time range is left at its default.
    return Add({column, Match::Equals, {text}, std::nullopt, {}});
}

DatabaseSearch& DatabaseSearch::Equals(Column column, int64_t number)
{
    return Add({column, Match::Equals, {}, number, {}});
}

DatabaseSearch& DatabaseSearch::OneOf(Column column, std::vector<CStringA> texts)
{
    return Add({column, Match::OneOf, std::move(texts), std::nullopt, {}});
}

DatabaseSearch& DatabaseSearch::BeginsWith(Column column, const CStringA& prefix)
{
    return Add({column, Match::BeginsWith, {prefix}, std::nullopt, {}});
}

DatabaseSearch& DatabaseSearch::Wildcard(Column column, const CStringA& pattern)
{
    // Starts true so that an empty pattern also counts as universal; "**" does too, but "*?" does
    // not.
    bool universal = true;
    for (int i = 0; i < pattern.GetLength(); ++i)
        universal = universal && pattern[i] == '*';
    // A GLOB test with "*" would still lose rows where the column is NULL. This return also skips
    // the table check in Add.
    if (universal) return *this;
    return Add({column, Match::Wildcard, {pattern}, std::nullopt, {}});
}

DatabaseSearch& DatabaseSearch::InRange(Column column, const DateRange& range)
{
    return Add({column, Match::InRange, {}, std::nullopt, range});
}

DatabaseSearch& DatabaseSearch::InTimeRange(Column column, const TimeRange& range)
{
    Condition condition{column, Match::InTimeRange, {}, std::nullopt, {}};
    condition.time = range;
    return Add(condition);
}

DatabaseSearch& DatabaseSearch::HasCode(Column column, std::vector<CStringA> codes)
{
    return Add({column, Match::HasCode, std::move(codes), std::nullopt, {}});
}

DatabaseSearch& DatabaseSearch::WithStudyIn(const DateRange& range)
{
    if (m_table != Table::Patient || range.IsNothing()) m_nothing = true;
    // Held outside the condition list because Add would refuse a STUDY column on a patient search.
    // A second call replaces the range.
    m_studyDate = range;
    return *this;
}

DatabaseSearch DatabaseSearch::SeriesOfStudy(long long studyKey, const CStringA& studyUID)
{
    DatabaseSearch search(Table::Series);
    search.Equals(Column::SeriesStudyPrKey, int64_t(studyKey));
    if (!studyUID.IsEmpty()) search.Equals(Column::SeriesStudyInstanceUID, studyUID);
    return search;
}

DatabaseSearch& DatabaseSearch::MatchNothing()
{
    m_nothing = true;
    return *this;
}

// The columns text goes into the statement unbound, so it must be fixed text of the program. For
// SeriesOfStudy(7, "1.2") and columns "*" the result is SELECT * FROM SERIES WHERE STUDY_PRKEY =
// ?1 AND STUDY_INSTANCE_UID = ?2 ORDER BY SERIES_PRKEY, with the values 7 and "1.2". Both outputs
// are cleared first, so a false return leaves nothing of an earlier search in them.
bool DatabaseSearch::Compose(const char* columns, std::string& sql, std::vector<Value>& values) const
{
    sql.clear();
    values.clear();
    if (m_nothing) return false;
    std::string where;
    // Tests are joined by AND, so one that contains OR has to bring its own brackets.
    auto join = [&](const std::string& test) { where += (where.empty() ? " WHERE " : " AND ") + test; };
    for (const Condition& c : m_conditions)
    {
        const std::string column = ColumnName(c.column);
        switch (c.match)
        {
        case Match::Equals:
            if (c.number)
                join(column + " = " + Parameter(values, *c.number));
            else
                join(column + " = " + Parameter(values, c.texts.front()));
            break;
        case Match::OneOf:
        {
            // A long list (a peer may name thousands of UIDs) goes as one JSON array, since a
            // statement takes a bounded number of parameters.
            if (c.texts.size() > kShortList)
            {
                // 64 texts take 64 parameters, 65 take just one.
                join(column + " IN (SELECT value FROM json_each(" + Parameter(values, JsonArray(c.texts)) +
                     "))");
                break;
            }
            std::string list;
            for (const CStringA& text : c.texts)
                list += (list.empty() ? "" : ", ") + Parameter(values, text);
            join(column + " IN (" + list + ")");
            break;
        }
        case Match::BeginsWith:
            // The text is escaped before the "%" is added, so only that last sign acts as a
            // wildcard: "A_1" is bound as "A\_1%".
            join(column + " LIKE " + Parameter(values, EscapeLike(c.texts.front()) + "%") + " ESCAPE '\\'");
            break;
        case Match::InRange:
            join(RangeTest(column, c.range, values));
            break;
        case Match::InTimeRange:
            join(TimeRangeTest(column, c.time, values));
            break;
        case Match::Wildcard:
            // GLOB, unlike LIKE, heeds letter case, as the matching of a peer's keys must.
            if (HasWildcards(c.texts.front()))
                join(column + " GLOB " + Parameter(values, GlobPattern(c.texts.front())));
            else
                join(column + " = " + Parameter(values, c.texts.front()));
            break;
        case Match::HasCode:
        {
            // Separators become blanks and the list is framed by blanks, so " CODE " finds whole codes.
            const std::string framed =
                "(' ' || REPLACE(REPLACE(IFNULL(" + column + ", ''), '\\', ' '), '/', ' ') || ' ')";
            std::string any;
            // A stored "CT\MR" is framed as " CT MR ": the code "MR" gives "% MR %" and is found,
            // while "M" gives "% M %" and is not.
            for (const CStringA& code : c.texts)
                any += (any.empty() ? "" : " OR ") + framed + " LIKE " +
                       Parameter(values, CStringA("% ") + EscapeLike(code) + " %") + " ESCAPE '\\'";
            join("(" + any + ")");
            break;
        }
        }
    }
    if (m_table == Table::Patient && !m_studyDate.IsAny())
        join("EXISTS (SELECT 1 FROM STUDY WHERE STUDY.PATIENT_PRKEY = PATIENT.PATIENT_PRKEY AND " +
             RangeTest("STUDY.STUDY_DATE", m_studyDate, values) + ")");
    sql = std::string("SELECT ") + columns + " FROM " + TableName(m_table) + where + " ORDER BY " +
          KeyColumn(m_table);
    return true;
}

std::vector<CStringA> DatabaseSearch::SplitCodes(const CStringA& list)
{
    std::vector<CStringA> codes;
    CStringA code;
    const int length = list.GetLength();
    for (int i = 0; i <= length; ++i)
    {
        // One step past the end counts as a separator, so the last code is stored by the same
        // branch as the others. Neighbouring separators, as in "CT//MR", add no empty code.
        const char c = i < length ? list[i] : '\\';
        if (IsCodeSeparator(c))
        {
            if (!code.IsEmpty()) codes.push_back(code);
            code.Empty();
        }
        else
        {
            code += c;
        }
    }
    return codes;
}

// The counterpart in memory of the HasCode test; an empty list on either side gives false.
bool DatabaseSearch::CodesMeet(const CStringA& stored, const std::vector<CStringA>& codes)
{
    for (const CStringA& have : SplitCodes(stored))
        for (const CStringA& want : codes)
            if (have.CompareNoCase(want) == 0) return true;
    return false;
}

CStringA DatabaseSearch::EscapeLike(const CStringA& text)
{
    CStringA out;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const char c = text[i];
        // SQLite's LIKE has no escape character of its own, so the result works only in a test
        // that says ESCAPE '\'.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

bool DatabaseSearch::HasWildcards(const CStringA& key)
{
    return key.Find('*') >= 0 || key.Find('?') >= 0;
}

CStringA DatabaseSearch::GlobPattern(const CStringA& key)
{
    CStringA out;
    for (int i = 0; i < key.GetLength(); ++i)
    {
        if (key[i] == '[')
            out += "[[]";
        else
            out += key[i];
    }
    return out;
}

std::vector<CStringA> DatabaseSearch::SplitUIDs(const CStringA& list)
{
    std::vector<CStringA> uids;
    int start = 0;
    const int length = list.GetLength();
    for (int i = 0; i <= length; ++i)
    {
        // At i == length the loop falls through, which stores the last piece: "1.2\1.3" is cut at
        // 3 and again at 7.
        if (i < length && list[i] != '\\') continue;
        CStringA uid = list.Mid(start, i - start);
        uid.Trim();
        if (!uid.IsEmpty()) uids.push_back(uid);
        start = i + 1;
    }
    return uids;
}
