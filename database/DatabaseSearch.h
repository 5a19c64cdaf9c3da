// A search of the study tables as a value: the table, its conditions and the values they compare
// with. Callers build it from typed parts; only the runners of NSSQLServer turn it into a statement,
// made of fixed column names, with every value bound.
#pragma once

#include "CStringA.h"
#include "DateRange.h"
#include "TimeRange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class DatabaseSearch
{
  public:
    enum class Table
    {
        Patient,
        Study,
        Series,
        Image
    };

    // The columns a search may test; each belongs to one table.
    enum class Column
    {
        PatientPrKey,
        PatientID,
        PatientName,
        // The name as the data sets had it (an expression over PATIENT, not a column of it).
        PatientNameAsSent,
        // The ID as the data sets had it (an expression over PATIENT).
        PatientIDAsSent,
        PatientBirthDate,
        PatientSex,
        StudyPrKey,
        StudyStatus,
        StudyInstanceUID,
        StudyDate,
        StudyTime,
        StudyID,
        StudyDescription,
        AccessionNumber,
        ReferPhysician,
        // The referring physician as the data sets had it (an expression over STUDY).
        ReferPhysicianAsSent,
        InstitutionName,
        ModalitiesInStudy,
        // The modalities of the study's SERIES rows, "\"-joined (an expression over STUDY).
        ModalitiesOfSeries,
        StudyPatientPrKey,
        SeriesPrKey,
        SeriesInstanceUID,
        SeriesStudyInstanceUID,
        SeriesNumber,
        SeriesTime,
        Modality,
        SeriesStudyPrKey,
        ImagePrKey,
        SOPInstanceUID,
        ImageNumber,
        AcquisitionTime,
        ContentTime,
        ImageSeriesPrKey
    };

    enum class Match
    {
        Equals,      // the text or number exactly
        OneOf,       // any text of a list exactly
        BeginsWith,  // a prefix, ignoring the case of ASCII letters
        InRange,     // a stored date inside a date range
        InTimeRange, // a stored time of day inside a time range, compared by value
        HasCode,     // a stored list of codes holds one of the given codes as a whole code
        Wildcard     // the whole stored text, exactly and with its case; "*" and "?" are wildcards
    };

    struct Condition
    {
        Column column;
        Match match;
        std::vector<CStringA> texts;
        std::optional<int64_t> number;
        DateRange range;
        TimeRange time;
    };

    using Value = std::variant<CStringA, int64_t>;

    explicit DatabaseSearch(Table table = Table::Patient) : m_table(table) {}

    Table GetTable() const { return m_table; }
    const std::vector<Condition>& GetConditions() const { return m_conditions; }
    bool MatchesNothing() const { return m_nothing; }

    // Each adds one condition; every condition must hold. A condition on a column of another table,
    // an empty OneOf or HasCode list and a range that matches nothing make the search match nothing.
    DatabaseSearch& Equals(Column column, const CStringA& text);
    DatabaseSearch& Equals(Column column, int64_t number);
    DatabaseSearch& OneOf(Column column, std::vector<CStringA> texts);
    DatabaseSearch& BeginsWith(Column column, const CStringA& prefix);
    DatabaseSearch& InRange(Column column, const DateRange& range);
    // Needs the time-of-day function every connection of NSSQLServer has (kTimeOfDayFunction).
    DatabaseSearch& InTimeRange(Column column, const TimeRange& range);
    DatabaseSearch& HasCode(Column column, std::vector<CStringA> codes);
    // A peer's key: the whole value exactly, or a pattern where "*" stands for any run of characters
    // and "?" for one. An empty pattern or one of "*" alone sets no condition.
    DatabaseSearch& Wildcard(Column column, const CStringA& pattern);
    DatabaseSearch& Add(const Condition& condition);
    // Patients only: those with at least one study dated inside the range.
    DatabaseSearch& WithStudyIn(const DateRange& range);
    DatabaseSearch& MatchNothing();

    // The fixed search of the database window: the series of a study, by its key and, when given, its
    // Study Instance UID.
    static DatabaseSearch SeriesOfStudy(long long studyKey, const CStringA& studyUID = CStringA());

    // For the runners: "SELECT <columns> FROM <table> WHERE ... ORDER BY <key>" with its values in
    // parameter order; false when the search matches nothing, so that no statement need run.
    bool Compose(const char* columns, std::string& sql, std::vector<Value>& values) const;

    // Codes of a modality list: split at "\", "/" and white space, empty pieces dropped.
    static std::vector<CStringA> SplitCodes(const CStringA& list);
    // Whether a stored list holds one of the codes as a whole code, ignoring the case of ASCII letters.
    static bool CodesMeet(const CStringA& stored, const std::vector<CStringA>& codes);
    // The text as the pattern of a LIKE test with "\" as escape: "\", "%" and "_" stand for themselves.
    static CStringA EscapeLike(const CStringA& text);
    // A key with DICOM wildcards as a GLOB pattern: "*" and "?" keep their meaning and "[", GLOB's
    // only other special character, stands for itself.
    static CStringA GlobPattern(const CStringA& key);
    static bool HasWildcards(const CStringA& key);
    // A "\" list of UIDs: each value without its surrounding blanks and NUL padding, empty ones dropped.
    static std::vector<CStringA> SplitUIDs(const CStringA& list);

    // The SQL function that gives a stored time in TimeRange's normalised form ('' for no time).
    static constexpr const char* kTimeOfDayFunction = "QM_TIME_OF_DAY";

    static const char* TableName(Table table);
    static const char* ColumnName(Column column);
    static Table TableOf(Column column);

  private:
    Table m_table;
    std::vector<Condition> m_conditions;
    DateRange m_studyDate;
    bool m_nothing = false;
};
