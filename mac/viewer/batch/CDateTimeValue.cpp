/*
 * Holds a date and time as six separate fields, filled directly or through SetTime, which both the
 * clock and the file-time setters go through. Format turns the fields into text, and all
 * comparison operators rest on Compare, so a change of order there changes every one of them.
 */
#include "CDateTimeValue.h"

#include <array>
#include <sys/stat.h>

CDateTimeValue::CDateTimeValue(int16_t year, int8_t month, int8_t day, int8_t hour, int8_t minute,
                               int8_t second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

void CDateTimeValue::SetDateTime(int16_t year, int8_t month, int8_t day, int8_t hour, int8_t minute,
                                 int8_t second)
{
    // Fields are stored as given, without a range check or carry into the next field.
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
}

bool CDateTimeValue::SetTime(time_t stamp)
{
    tm local{};
    if (!localtime_r(&stamp, &local)) return false;
    // The tm year counts from 1900 and its month from 0, so 124 and 2 become 2024 and 3. The
    // fields are set only after the conversion succeeded.
    SetDateTime(int16_t(local.tm_year + 1900), int8_t(local.tm_mon + 1), int8_t(local.tm_mday),
                int8_t(local.tm_hour), int8_t(local.tm_min), int8_t(local.tm_sec));
    return true;
}

void CDateTimeValue::SetCurrentDateTime()
{
    SetTime(std::time(nullptr));
}

bool CDateTimeValue::SetFileDateTime(const char* path)
{
    struct stat st
    {
    };
    // A null path is caught before stat sees it, and on either failure the old value stays.
    if (!path || stat(path, &st) != 0) return false;
    return SetTime(st.st_mtime);
}

CDateTimeValue CDateTimeValue::GetCurrentDateTime()
{
    CDateTimeValue value;
    value.SetCurrentDateTime();
    return value;
}

CDateTimeValue CDateTimeValue::GetFileDateTime(const char* path)
{
    CDateTimeValue value;
    value.SetFileDateTime(path);
    return value;
}

CStringA CDateTimeValue::Format(int type, int separator) const
{
    const char sep = separator == 0 ? '.' : separator == 2 ? ':' : '/';
    const int year = m_nYear, month = m_nMonth, day = m_nDay;
    CStringA text;
    switch (type)
    {
    case 0:
        text.Format("%04d%c%02d%c%02d", year, sep, month, sep, day);
        break;
    case 1:
        text.Format("%02d%c%02d%c%04d", month, sep, day, sep, year);
        break;
    case 2:
        // Only the last two year digits are written, so 1924 and 2024 both give 24.
        text.Format("%02d%c%02d%c%02d", month, sep, day, sep, year % 100);
        break;
    case 3:
        text.Format("%02d%c%02d%c%04d", day, sep, month, sep, year);
        break;
    case 4:
        text.Format("%02d%c%02d%c%02d", day, sep, month, sep, year % 100);
        break;
    case 5:
        // The separator applies to the date alone; the time keeps its colons.
        text.Format("%04d%c%02d%c%02d %02d:%02d:%02d", year, sep, month, sep, day, int(m_nHour),
                    int(m_nMinute), int(m_nSecond));
        break;
    default:
        break;
    }
    return text;
}

int CDateTimeValue::Compare(const CDateTimeValue& other) const
{
    const std::array<int, 6> mine{m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond};
    const std::array<int, 6> theirs{other.m_nYear, other.m_nMonth,  other.m_nDay,
                                    other.m_nHour, other.m_nMinute, other.m_nSecond};
    // The fields run from year down to second and the first difference decides: 2023-12-31 lies
    // before 2024-01-01 because the year settles it.
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
    return 0;
}

bool operator==(const CDateTimeValue& a, const CDateTimeValue& b)
{
    return a.Compare(b) == 0;
}
