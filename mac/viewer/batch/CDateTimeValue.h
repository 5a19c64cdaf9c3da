// A calendar date with a time of day in local time, without a time zone: set from the clock or from a
// file's modification time, compared field by field and written in six fixed text forms.
#pragma once

#include "CStringA.h"

#include <cstdint>
#include <ctime>

class CDateTimeValue
{
  public:
    CDateTimeValue() = default;
    CDateTimeValue(int16_t year, int8_t month, int8_t day, int8_t hour, int8_t minute, int8_t second);

    void SetDateTime(int16_t year, int8_t month, int8_t day, int8_t hour, int8_t minute, int8_t second);
    void SetYear(int16_t year) { m_nYear = year; }
    void SetMonth(int8_t month) { m_nMonth = month; }
    void SetDay(int8_t day) { m_nDay = day; }
    void SetHour(int8_t hour) { m_nHour = hour; }
    void SetMinute(int8_t minute) { m_nMinute = minute; }
    void SetSecond(int8_t second) { m_nSecond = second; }
    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    int GetHour() const { return m_nHour; }
    int GetMinute() const { return m_nMinute; }
    int GetSecond() const { return m_nSecond; }

    void SetCurrentDateTime();
    // The file's modification time; false (the value unchanged) when its status cannot be read.
    bool SetFileDateTime(const char* path);
    // The local calendar time of a time stamp (seconds since the epoch); false when the platform
    // cannot break it down.
    bool SetTime(time_t stamp);
    static CDateTimeValue GetCurrentDateTime();
    // All zero when the file's status cannot be read.
    static CDateTimeValue GetFileDateTime(const char* path);

    // Type 0 Y-M-D, 1 M-D-Y, 2 M-D-YY, 3 D-M-Y, 4 D-M-YY, 5 Y-M-D hh:mm:ss; separator 0 ".", 2 ":",
    // anything else "/". Any other type gives an empty text.
    CStringA Format(int type, int separator) const;

    friend bool operator==(const CDateTimeValue& a, const CDateTimeValue& b);
    friend bool operator!=(const CDateTimeValue& a, const CDateTimeValue& b) { return !(a == b); }
    friend bool operator<(const CDateTimeValue& a, const CDateTimeValue& b) { return a.Compare(b) < 0; }
    friend bool operator<=(const CDateTimeValue& a, const CDateTimeValue& b) { return a.Compare(b) <= 0; }
    friend bool operator>(const CDateTimeValue& a, const CDateTimeValue& b) { return a.Compare(b) > 0; }
    friend bool operator>=(const CDateTimeValue& a, const CDateTimeValue& b) { return a.Compare(b) >= 0; }

  private:
    // Negative, zero or positive as this value lies before, at or after the other.
    int Compare(const CDateTimeValue& other) const;

    int16_t m_nYear = 0;
    int8_t m_nMonth = 0;
    int8_t m_nDay = 0;
    int8_t m_nHour = 0;
    int8_t m_nMinute = 0;
    int8_t m_nSecond = 0;
};
