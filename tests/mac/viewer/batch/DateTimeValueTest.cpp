// The date and time value of the anonymisation log: its six text forms, its ordering, and file times
// read back against date(1).
#include "CDateTimeValue.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace
{
struct FormatCase
{
    CDateTimeValue value;
    // Types 0 to 5 choose the layout. Separator 0 is a dot, 1 a slash and 2 a colon; other numbers
    // fall back to the slash. It applies to the date part, as the time in type 5 keeps its colons
    // even with separator 0.
    int type, separator;
    const char* text;
};

// Types 2 and 4 print the last two digits of the year, so 2005 becomes "05". A type outside 0 to 5
// gives an empty text. A minus sign counts towards the width: year -5 in four places is "-005",
// month -1 in two is "-1".
const FormatCase kFormats[] = {
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 0, 1, "2024/03/07"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 1, 1, "03/07/2024"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 2, 1, "03/07/24"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 3, 1, "07/03/2024"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 4, 1, "07/03/24"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 5, 1, "2024/03/07 09:05:00"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 5, 0, "2024.03.07 09:05:00"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 0, 2, "2024:03:07"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 0, 9, "2024/03/07"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 0, -1, "2024/03/07"},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), 6, 1, ""},
    {CDateTimeValue(2024, 3, 7, 9, 5, 0), -1, 1, ""},
    {CDateTimeValue(2005, 1, 2, 0, 0, 0), 2, 1, "01/02/05"},
    {CDateTimeValue(), 5, 1, "0000/00/00 00:00:00"},
    {CDateTimeValue(), 4, 0, "00.00.00"},
    // Widths are minimum widths: values outside the calendar print in full, unchecked.
    {CDateTimeValue(12345, 99, 100, 24, 61, 60), 5, 1, "12345/99/100 24:61:60"},
    {CDateTimeValue(-5, -1, 1, 0, 0, 0), 0, 1, "-005/-1/01"},
};
} // namespace

TEST(DateTimeValue, FormatsEachTypeAndSeparator)
{
    for (const FormatCase& c : kFormats)
        EXPECT_STREQ(c.value.Format(c.type, c.separator), c.text)
            << "type " << c.type << " separator " << c.separator;
}

TEST(DateTimeValue, OrdersByTheFirstFieldThatDiffers)
{
    // Every field after the year is larger in the earlier value, so comparing in any order but
    // year first would fail here.
    const CDateTimeValue lastOfYear(2024, 12, 31, 23, 59, 59), newYear(2025, 1, 1, 0, 0, 0);
    EXPECT_TRUE(lastOfYear < newYear);
    EXPECT_TRUE(newYear > lastOfYear);
    EXPECT_FALSE(newYear < lastOfYear);
    EXPECT_TRUE(lastOfYear != newYear);

    CDateTimeValue later = lastOfYear;
    EXPECT_TRUE(later == lastOfYear);
    EXPECT_TRUE(later <= lastOfYear);
    EXPECT_TRUE(later >= lastOfYear);
    EXPECT_FALSE(later < lastOfYear);
    // Changes the last field alone, from 59 to 0, to show that seconds decide once all the others
    // are equal.
    later.SetSecond(0);
    EXPECT_TRUE(later < lastOfYear);
    EXPECT_TRUE(later != lastOfYear);

    // Fields compare as signed numbers.
    EXPECT_TRUE(CDateTimeValue(-1, 1, 1, 0, 0, 0) < CDateTimeValue(0, 1, 1, 0, 0, 0));
    EXPECT_TRUE(CDateTimeValue(2024, 1, 1, 0, 0, -1) < CDateTimeValue(2024, 1, 1, 0, 0, 0));
}

TEST(DateTimeValue, SettersStoreWhatTheyAreGiven)
{
    CDateTimeValue v;
    // 30 February at 25 hours is kept as given: the setters neither reject a value nor carry it
    // over into the next field.
    v.SetDateTime(2024, 2, 30, 25, 0, 0);
    v.SetMinute(-3);
    EXPECT_EQ(v.GetYear(), 2024);
    EXPECT_EQ(v.GetMonth(), 2);
    EXPECT_EQ(v.GetDay(), 30);
    EXPECT_EQ(v.GetHour(), 25);
    EXPECT_EQ(v.GetMinute(), -3);
    EXPECT_EQ(v.GetSecond(), 0);
}

TEST(DateTimeValue, FileTimeIsTheLocalModificationTimeDateReports)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamped"));
    QProcess touch;
    // Creates the file and sets its modification time, read as local time.
    touch.start(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2024-03-07 09:05:00"), path});
    ASSERT_TRUE(touch.waitForFinished(10000));
    ASSERT_EQ(touch.exitCode(), 0);
    QProcess date;
    // The pattern matches Format(5, 1), so both texts can be compared directly.
    date.start(QStringLiteral("date"), {QStringLiteral("-r"), path, QStringLiteral("+%Y/%m/%d %H:%M:%S")});
    ASSERT_TRUE(date.waitForFinished(10000));
    const std::string expected = date.readAllStandardOutput().trimmed().toStdString();

    CDateTimeValue v;
    ASSERT_TRUE(v.SetFileDateTime(path.toUtf8().constData()));
    EXPECT_EQ(std::string(v.Format(5, 1)), expected);
    // Checks the two tools against the known stamp; otherwise a touch that set another time would
    // go unnoticed, as both readings would still agree.
    EXPECT_EQ(expected, "2024/03/07 09:05:00");
    EXPECT_TRUE(CDateTimeValue::GetFileDateTime(path.toUtf8().constData()) == v);

    // A missing file leaves the value as it was; the static form gives all zero.
    const QByteArray missing = dir.filePath(QStringLiteral("absent")).toUtf8();
    EXPECT_FALSE(v.SetFileDateTime(missing.constData()));
    EXPECT_EQ(std::string(v.Format(5, 1)), expected);
    EXPECT_TRUE(CDateTimeValue::GetFileDateTime(missing.constData()) == CDateTimeValue());
}

TEST(DateTimeValue, TheClockGivesALocalTimeWithinTheSameSecondRange)
{
    // The clock is read on both sides of the call because a second may pass in between: with 10
    // before and 11 after, either is a correct answer, and an equality test would fail now and
    // then.
    const time_t before = std::time(nullptr);
    const CDateTimeValue now = CDateTimeValue::GetCurrentDateTime();
    const time_t after = std::time(nullptr);
    CDateTimeValue low, high;
    ASSERT_TRUE(low.SetTime(before));
    ASSERT_TRUE(high.SetTime(after));
    EXPECT_TRUE(low <= now && now <= high) << now.Format(5, 1).GetString();
}
