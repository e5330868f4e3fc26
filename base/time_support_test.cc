#include "base/time_support.h"

#include <climits>
#include <cstring>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;

TEST(IntervalStringTest, Fields) {
  EXPECT_EQ(TimeIntervalString(-90061), "-1:01:01:01");
  EXPECT_EQ(TimeIntervalString(0), "0:00:00:00");
  EXPECT_EQ(TimeIntervalString(INT_MIN), "-24855:03:14:08");
  struct Case {
    int seconds, min_fields;
    const char* text;
  } cases[] = {{61, 0, "1:01"},       {5, 3, "0:00:05"},
               {5, 0, "5"},           {5, 2, "0:05"},
               {5, 4, "0:00:00:05"},  {3600, 0, "1:00:00"},
               {86400, 0, "1:00:00:00"}, {-61, 1, "-1:01"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TimeIntervalString(c.seconds, c.min_fields), c.text)
        << c.seconds << " " << c.min_fields;
  }
}

TEST(IntervalStringTest, Subsecond) {
  EXPECT_EQ(TimeIntervalStringSubsecond(-1500, 0, 3), "-1.500");
  EXPECT_EQ(TimeIntervalStringSubsecond(61000005, 0, 6), "1:01.000005");
  EXPECT_EQ(TimeIntervalStringSubsecond(42, 2, 0), "0:42");
  EXPECT_EQ(TimeIntervalStringSubsecond(INT64_MIN, 0, 9),
            "-106751:23:47:16.854775808");
}

TEST(IntervalStringDeathTest, PowerOutOfRange) {
  EXPECT_DEATH(TimeIntervalStringSubsecond(1, 0, 10),
               "power >= 0 && power <= 9");
  EXPECT_DEATH(TimeIntervalStringSubsecond(1, 0, -1),
               "power >= 0 && power <= 9");
}

TEST(IntervalStringTest, Readable) {
  EXPECT_EQ(MakeIntervalString(1), "1 sec");
  EXPECT_EQ(MakeIntervalString(0), "0 secs");
  EXPECT_EQ(MakeIntervalString(-1), "-1 secs");
  EXPECT_EQ(MakeIntervalString(61), "1 min 1 sec");
  EXPECT_EQ(MakeIntervalString(7200), "2 hours 0 mins");
  EXPECT_EQ(MakeIntervalString(90000), "1 day 1 hour");
  EXPECT_EQ(MakeIntervalString(2 * 86400 + 7200), "2 days 2 hours");
}

TEST(JulianTest, KnownDaysAndRoundTrip) {
  struct Case {
    int year, month, day, julian;
  } cases[] = {{1970, 1, 1, 2440588},
               {2000, 1, 1, 2451545},
               {1, 1, 1, 1721426},
               {2020, 2, 29, 2458909},
               {-4713, 11, 24, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(YMDToJulian(c.year, c.month, c.day), c.julian) << c.year;
    int year, month, day;
    JulianToYMD(c.julian, &year, &month, &day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
  }
  // Every day of four centuries round-trips.
  for (int julian = 2400000; julian < 2400000 + 146097; ++julian) {
    int year, month, day;
    JulianToYMD(julian, &year, &month, &day);
    ASSERT_TRUE(IfDayExists(year, month, day)) << julian;
    ASSERT_EQ(YMDToJulian(year, month, day), julian);
  }
  EXPECT_EQ(JulianToSeconds(2440589), 86400);
  EXPECT_EQ(SecondsToJulian(86400 * 3 + 5), 2440591);
  EXPECT_EQ(SecondsToJulian(-86399), 2440588);
}

TEST(JulianTest, MonthOutOfRange) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(YMDToJulian(2020, 13, 1), 0);
  EXPECT_THAT(capture.Messages(), ElementsAre("month out of range: 13"));
}

TEST(CalendarTest, LeapYearsAndMonths) {
  EXPECT_FALSE(IfLeapYear(1900));
  EXPECT_TRUE(IfLeapYear(2000));
  EXPECT_TRUE(IfLeapYear(2024));
  EXPECT_FALSE(IfLeapYear(2023));
  EXPECT_TRUE(IfLeapYear(-4));
  EXPECT_FALSE(IfLeapYear(-100));
  EXPECT_EQ(GetDaysInMonth(2024, 2), 29);
  EXPECT_EQ(GetDaysInMonth(2023, 2), 28);
  EXPECT_EQ(GetDaysInMonth(2023, 13), 0);
  EXPECT_EQ(GetDaysInMonth(2023, 0), 0);
  EXPECT_TRUE(IfDayExists(2024, 2, 29));
  EXPECT_FALSE(IfDayExists(2023, 2, 29));
  EXPECT_FALSE(IfDayExists(2023, 4, 0));
}

TEST(UtcSecondsTest, Limits) {
  struct tm t;
  memset(&t, 0, sizeof(t));
  t.tm_year = 138;
  t.tm_mon = 0;
  t.tm_mday = 19;
  t.tm_hour = 3;
  t.tm_min = 14;
  t.tm_sec = 8;
  EXPECT_EQ(mkgmtime(&t), -1);
  EXPECT_EQ(mkgmtime_timet(&t), 2147483648);
  t.tm_sec = 7;
  EXPECT_EQ(mkgmtime(&t), 2147483647);
  t.tm_year = 69;
  EXPECT_EQ(mkgmtime(&t), -1);
  EXPECT_EQ(mkgmtime_timet(&t), -1);

  EXPECT_EQ(YMDToSeconds(1970, 1, 2), 86400);
  EXPECT_EQ(YMDHMSToSeconds(1970, 1, 1, 0, 0, 61), 61);
  // Day 0 is the last day of the previous month; seconds carry.
  EXPECT_EQ(YMDToSeconds(1970, 3, 0), YMDToSeconds(1970, 2, 28));
  EXPECT_EQ(YMDHMSToSeconds(1970, 1, 1, 0, 0, 86400), 86400);
  EXPECT_EQ(YMDToSeconds(1969, 12, 31), -1);
  EXPECT_EQ(YMDToSeconds(2100, 1, 1), -1);
  EXPECT_EQ(YMDToTimet(2100, 1, 1), 4102444800);
  EXPECT_EQ(YMDHMSToTimet(1969, 12, 31, 23, 59, 59), -1);
}

TEST(RfcStrptimeTest, FourFormats) {
  struct Case {
    const char* text;
    int year, month, day, hour;
  } cases[] = {{"Sun, 6 Nov 1994 08:49:37", 94, 10, 6, 8},
               {"Sunday, 06-Nov-94 08:49:37", 94, 10, 6, 8},
               {"Sun Nov  6 08:49:37 1994", 94, 10, 6, 8},
               {"Sun, Nov 6 08:49:37 1994", 94, 10, 6, 8}};
  for (const Case& c : cases) {
    struct tm t;
    memset(&t, 0x55, sizeof(t));
    ASSERT_TRUE(rfc_strptime(c.text, &t)) << c.text;
    EXPECT_EQ(t.tm_year, c.year) << c.text;
    EXPECT_EQ(t.tm_mon, c.month) << c.text;
    EXPECT_EQ(t.tm_mday, c.day) << c.text;
    EXPECT_EQ(t.tm_hour, c.hour) << c.text;
    EXPECT_EQ(t.tm_sec, 37) << c.text;
    EXPECT_EQ(mkgmtime(&t), 784111777) << c.text;
  }
  struct tm t;
  EXPECT_FALSE(rfc_strptime("6 Nov 1994", &t));
  EXPECT_FALSE(rfc_strptime("", &t));
}

TEST(Iso8601Test, Dates) {
  int julian = 7;
  EXPECT_TRUE(Iso8601DateToJulian("2020-01-01", &julian));
  EXPECT_EQ(julian, YMDToJulian(2020, 1, 1));
  julian = 7;
  for (const char* bad : {"2020-01-01x", "2020-01-01 ", "2021-02-29",
                          "2020-13-01", "2020-01", "", "x"}) {
    EXPECT_FALSE(Iso8601DateToJulian(bad, &julian)) << bad;
  }
  EXPECT_EQ(julian, 7);
}

TEST(Iso8601Test, Ranges) {
  int start = 0, end = 0;
  EXPECT_TRUE(Iso8601DateRangeToJulian("..2020-02-29", &start, &end));
  EXPECT_EQ(start, -2147483648);
  EXPECT_EQ(end, 2458909);
  EXPECT_TRUE(Iso8601DateRangeToJulian("2020-02-29..", &start, &end));
  EXPECT_EQ(start, 2458909);
  EXPECT_EQ(end, 2147483647);
  EXPECT_TRUE(Iso8601DateRangeToJulian("2020-02-29..2020-02-29", &start,
                                       &end));
  EXPECT_EQ(start, end);
  EXPECT_TRUE(Iso8601DateRangeToJulian("..", &start, &end));
  for (const char* bad :
       {"2021-02-29..2021-03-01", "2020-03-01..2020-02-29", "2020-01-01",
        "2020-01..2020-02-01", "2020-01-01..2020-02-01x",
        "2020-01-01..2020-02-30"}) {
    EXPECT_FALSE(Iso8601DateRangeToJulian(bad, &start, &end)) << bad;
  }
  // The end is stored even when its date does not exist.
  EXPECT_FALSE(Iso8601DateRangeToJulian("..2020-02-30", &start, &end));
  EXPECT_EQ(end, YMDToJulian(2020, 3, 1));
}

}  // namespace
