// The study query's pieces that need no window: calendar dates of the date buttons, the study-level
// identifier built from the search form, and the modality filter applied to the answers.
#pragma once

#include "MCNetFieldArray.h"

#include <string>
#include <vector>

struct CivilDate
{
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to the month's length
};

// Gregorian leap years: divisible by 4, centuries only when divisible by 400 (2000 is one, 2100 not).
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// The date the given number of days later (earlier when negative), across month and year ends.
CivilDate AddDays(CivilDate date, int days);
// Eight digits, year, month and day.
std::string DicomDate(const CivilDate& date);
// The local calendar's date today.
CivilDate Today();

// The Study Date matching values of the date buttons for the day given as today.
std::string StudyDateToday(const CivilDate& today);
std::string StudyDateYesterday(const CivilDate& today);
std::string StudyDateLast7Days(const CivilDate& today);
std::string StudyDateRange(const CivilDate& from, const CivilDate& to);

// The search form as typed; texts in UTF-8.
struct StudyQueryForm
{
    std::string patientName, patientID, accessionNumber, institutionName, referringPhysician;
    int sex = 0;           // 0 any, 1 male, 2 female, 3 other
    std::string birthDate; // eight digits when the birth-date box is on, else empty
};

// The character set the identifier declares: "ISO_IR 192" when any text it sends is not plain ASCII,
// else "ISO_IR 100".
std::string QueryCharacterSet(const StudyQueryForm& form);
// The identifier: each non-empty form value under its tag (texts unchanged, sex as "M", "F" or "O"),
// the Study Date when given, and the character set always. No Modalities in Study value is sent.
MCNetFieldArray BuildStudyIdentifier(const StudyQueryForm& form, const std::string& studyDate);

// The two-letter modalities of the filter boxes, in the order they are tested.
const std::vector<std::string>& FilterModalities();
// Whether an answer passes: with the filter on and at least one modality chosen, an answer passes
// when it has no or an empty Modalities in Study value, or when that value in upper case contains a
// chosen modality; otherwise every answer passes.
bool PassesModalityFilter(const MCNetFieldArray& answer, bool filterOn, const std::vector<std::string>& chosen);
// The series-level identifier of a study answer: its character set and Study Instance UID only. A
// peer refuses values of the study's other keys at series level (they are no unique keys there).
MCNetFieldArray SeriesQueryIdentifier(const MCNetFieldArray& study);
// Copies into each series answer every valued element of the study answer that the series answer lacks
// or holds empty.
void AddStudyElementsToSeries(const MCNetFieldArray& study, std::vector<MCNetFieldArray>& series);
