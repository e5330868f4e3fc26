// Calendar and interval helpers: broken-down UTC times to Unix seconds,
// RFC-style date texts, Julian day numbers of the proleptic Gregorian
// calendar (day 2440588 is 1970-01-01), leap years and month lengths,
// ISO 8601 dates and date ranges, and readable interval texts.
#ifndef BASE_TIME_SUPPORT_H_
#define BASE_TIME_SUPPORT_H_

#include <time.h>

#include <cstdint>
#include <string>

// Unix seconds of `t` read as UTC; -1 when negative or above 2147483647.
int64_t mkgmtime(const struct tm* t);
// The same; -1 only for negative results.
int64_t mkgmtime_timet(const struct tm* t);

// The C library's strptime.
char* gstrptime(const char* text, const char* format, struct tm* t);
// Clears *t and tries the formats "%a, %e %b %Y %H:%M:%S",
// "%a, %e-%b-%y %H:%M:%S", "%a %b %e %H:%M:%S %Y" and
// "%a, %b %e %H:%M:%S %Y" in turn.
bool rfc_strptime(const char* text, struct tm* t);

// A month outside 1-12 logs "month out of range: N" and gives 0.
int YMDToJulian(int year, int month, int day);
void JulianToYMD(int julian, int* year, int* month, int* day);
int64_t JulianToSeconds(int julian);
int SecondsToJulian(int64_t seconds);

// Unix seconds of a UTC civil time (fields normalised as civil-time
// arithmetic does); the ...ToSeconds forms give -1 when negative or above
// 2147483647, the ...ToTimet forms only when negative.
int64_t YMDToSeconds(int year, int month, int day);
int64_t YMDHMSToSeconds(int year, int month, int day, int hour, int minute,
                        int second);
int64_t YMDToTimet(int year, int month, int day);
int64_t YMDHMSToTimet(int year, int month, int day, int hour, int minute,
                      int second);

bool IfLeapYear(int year);
bool IfDayExists(int year, int month, int day);
// 0 for a month outside 1-12.
int GetDaysInMonth(int year, int month);

// "YYYY-MM-DD" with nothing after it, naming a day that exists.
bool Iso8601DateToJulian(const char* text, int* julian);
// "START..END" where either side may be empty (open: -2147483648 and
// 2147483647); false unless both dates exist and END is not before START.
bool Iso8601DateRangeToJulian(const char* text, int* start, int* end);

// "[-]D:HH:MM:SS".
std::string TimeIntervalString(int seconds);
// Leading fields dropped while zero, keeping at least `min_fields`.
std::string TimeIntervalString(int seconds, int min_fields);
// `value` in units of 10^-power seconds (power 0-9, else fatal), followed
// by the fraction when power > 0.
std::string TimeIntervalStringSubsecond(int64_t value, int min_fields,
                                        int power);
// "N sec", "N min N sec", "N hours N mins", "N days N hours".
std::string MakeIntervalString(int seconds);

#endif  // BASE_TIME_SUPPORT_H_
