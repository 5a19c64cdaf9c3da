/*
 * Turns the search form and its date buttons into DICOM query identifiers and works on the answers
 * that come back. The date functions take today as an argument, so only Today reads the clock.
 * BuildStudyIdentifier gathers the form's values for the study-level query, and
 * PassesModalityFilter then sorts the answers locally. For a chosen study, SeriesQueryIdentifier
 * makes the next query's keys and AddStudyElementsToSeries completes its answers.
 */
#include "StudyQuery.h"

#include "MCNetField.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range gets 31 instead of an index outside the table.
    if (month < 1 || month > 12) return 31;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Steps one day at a time, so the cost grows with the number of days; zero returns the date
// unchanged.
CivilDate AddDays(CivilDate date, int days)
{
    for (; days < 0; ++days)
    {
        if (--date.day >= 1) continue;
        if (--date.month < 1)
        {
            date.month = 12;
            --date.year;
        }
        // Looked up after month and year have moved: one day before 2024-03-01 the day falls to 0,
        // the month becomes 2 and the day 29.
        date.day = DaysInMonth(date.year, date.month);
    }
    for (; days > 0; --days)
    {
        // From 2023-12-31 the day becomes 32, which is past the month's end, so day and month go
        // to 1 and the year to 2024.
        if (++date.day <= DaysInMonth(date.year, date.month)) continue;
        date.day = 1;
        if (++date.month > 12)
        {
            date.month = 1;
            ++date.year;
        }
    }
    return date;
}

std::string DicomDate(const CivilDate& date)
{
    char text[32];
    // The zero padding keeps each part at its fixed width: 5 March 2024 gives "20240305".
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

CivilDate Today()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string StudyDateToday(const CivilDate& today)
{
    return DicomDate(today);
}

std::string StudyDateYesterday(const CivilDate& today)
{
    return DicomDate(AddDays(today, -1));
}

std::string StudyDateLast7Days(const CivilDate& today)
{
    // Both ends of a range match, so six days back makes seven: for 10 March 2024 it is
    // "20240304-20240310".
    return StudyDateRange(AddDays(today, -6), today);
}

std::string StudyDateRange(const CivilDate& from, const CivilDate& to)
{
    return DicomDate(from) + "-" + DicomDate(to);
}

namespace
{
bool IsAscii(const std::string& text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

void AddValue(MCNetFieldArray& identifier, unsigned short group, unsigned short element, const std::string& value)
{
    // A blank form value adds no element and so sets no condition on the query.
    if (value.empty()) return;
    MCNetField field;
    field.AddText(group, element, CStringA(value.c_str()));
    identifier.Add(field);
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, which UTF-8 bytes can be where char
    // is signed.
    for (char& c : text) c = char(std::toupper((unsigned char)c));
    return text;
}
} // namespace

std::string QueryCharacterSet(const StudyQueryForm& form)
{
    // Sex and birth date are not tested, as they are sent as a single letter and as digits.
    for (const std::string* text : {&form.patientName, &form.patientID, &form.accessionNumber, &form.institutionName,
                                    &form.referringPhysician})
        if (!IsAscii(*text)) return "ISO_IR 192";
    return "ISO_IR 100";
}

MCNetFieldArray BuildStudyIdentifier(const StudyQueryForm& form, const std::string& studyDate)
{
    MCNetFieldArray identifier;
    // The calls run in ascending tag order, the order DICOM requires of a data set.
    AddValue(identifier, 0x0008, 0x0005, QueryCharacterSet(form));
    AddValue(identifier, 0x0008, 0x0020, studyDate);
    AddValue(identifier, 0x0008, 0x0050, form.accessionNumber);
    AddValue(identifier, 0x0008, 0x0080, form.institutionName);
    AddValue(identifier, 0x0008, 0x0090, form.referringPhysician);
    AddValue(identifier, 0x0010, 0x0010, form.patientName);
    AddValue(identifier, 0x0010, 0x0020, form.patientID);
    AddValue(identifier, 0x0010, 0x0030, form.birthDate);
    static const char* const kSex[] = {"", "M", "F", "O"};
    // Zero and values out of range give an empty text, which AddValue leaves out.
    AddValue(identifier, 0x0010, 0x0040, form.sex >= 1 && form.sex <= 3 ? kSex[form.sex] : "");
    return identifier;
}

const std::vector<std::string>& FilterModalities()
{
    static const std::vector<std::string> kModalities = {"CT", "MR", "US", "NM", "XA", "CR",
                                                         "MG", "DX", "SC", "OT", "PT"};
    return kModalities;
}

bool PassesModalityFilter(const MCNetFieldArray& answer, bool filterOn, const std::vector<std::string>& chosen)
{
    if (!filterOn || chosen.empty()) return true;
    const MCNetField* field = answer.GetField(0x0008, 0x0061);
    if (!field || field->GetDataSize() == 0) return true;
    const std::string value = Upper(answer.GetText(0x0008, 0x0061).GetString());
    // Values are padded with spaces, so one of spaces alone counts as empty and passes.
    if (value.find_first_not_of(' ') == std::string::npos) return true;
    // A substring search is enough for a multi-valued text: "CT\MR" passes when MR is chosen.
    return std::any_of(chosen.begin(), chosen.end(),
                       [&](const std::string& m) { return value.find(Upper(m)) != std::string::npos; });
}

MCNetFieldArray SeriesQueryIdentifier(const MCNetFieldArray& study)
{
    MCNetFieldArray identifier;
    for (const auto& [group, element] : {std::pair<unsigned short, unsigned short>{0x0008, 0x0005}, {0x0020, 0x000D}})
        if (const MCNetField* field = study.GetField(group, element)) identifier.Add(*field);
    return identifier;
}

void AddStudyElementsToSeries(const MCNetFieldArray& study, std::vector<MCNetFieldArray>& series)
{
    for (unsigned long i = 0; i < study.GetFieldCount(); ++i)
    {
        const MCNetField* field = study.GetField(i);
        if (!field || field->GetDataSize() == 0) continue;
        for (MCNetFieldArray& answer : series)
        {
            const MCNetField* own = answer.GetField(field->GetGroup(), field->GetElement());
            // The series' own value wins; for example, a retrieve level it already holds is not
            // overwritten by the study's.
            if (own && own->GetDataSize() != 0) continue;
            answer.AddReplace(*field);
        }
    }
}
