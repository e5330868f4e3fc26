#include "base/time_support.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/time/civil_time.h"
#include "absl/time/time.h"

namespace {

constexpr int kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                      181, 212, 243, 273, 304, 334};
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
constexpr uint32_t kPowersOfTen[10] = {1,      10,      100,      1000,
                                       10000,  100000,  1000000,  10000000,
                                       100000000, 1000000000};

constexpr int kUnixEpochJulian = 2440588;

// The 32-bit wrap-around result of 64-bit arithmetic: the day-number
// formulas are 32-bit, and far-out years must not overflow a signed int.
int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int64_t UtcSeconds(int64_t year, int64_t month, int64_t day, int64_t hour,
                   int64_t minute, int64_t second) {
  return absl::ToUnixSeconds(absl::FromCivil(
      absl::CivilSecond(year, month, day, hour, minute, second),
      absl::UTCTimeZone()));
}

int64_t TmSeconds(const struct tm* t) {
  return UtcSeconds(int64_t{t->tm_year} + 1900, int64_t{t->tm_mon} + 1,
                    t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec);
}

int64_t Clip32(int64_t seconds) {
  return seconds < 0 || seconds > INT_MAX ? -1 : seconds;
}

int64_t ClipNegative(int64_t seconds) { return seconds < 0 ? -1 : seconds; }

// ⌈x / k⌉ with truncating division, as the day-number formula states it.
int64_t CeilDiv(int64_t x, int64_t k) {
  const int64_t q = x / k;
  return q * k < x ? q + 1 : q;
}

// Days, hours, minutes and seconds of a magnitude.
struct Fields {
  uint64_t days, hours, minutes, seconds;
};

Fields Split(uint64_t magnitude) {
  return {magnitude / 86400, magnitude / 3600 % 24, magnitude / 60 % 60,
          magnitude % 60};
}

std::string FormatFields(const char* sign, uint64_t magnitude,
                         int min_fields) {
  const Fields f = Split(magnitude);
  if (min_fields > 3 || magnitude >= 86400) {
    return absl::StrFormat("%s%u:%02u:%02u:%02u", sign, f.days, f.hours,
                           f.minutes, f.seconds);
  }
  if (min_fields > 2 || f.hours != 0) {
    return absl::StrFormat("%s%u:%02u:%02u", sign, f.hours, f.minutes,
                           f.seconds);
  }
  if (min_fields > 1 || f.minutes != 0) {
    return absl::StrFormat("%s%u:%02u", sign, f.minutes, f.seconds);
  }
  return absl::StrFormat("%s%u", sign, f.seconds);
}

uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value)
                   : static_cast<uint64_t>(value);
}

const char* Plural(int n) { return n == 1 ? "" : "s"; }

}  // namespace

int64_t mkgmtime(const struct tm* t) { return Clip32(TmSeconds(t)); }

int64_t mkgmtime_timet(const struct tm* t) {
  return ClipNegative(TmSeconds(t));
}

char* gstrptime(const char* text, const char* format, struct tm* t) {
  return strptime(text, format, t);
}

bool rfc_strptime(const char* text, struct tm* t) {
  static constexpr const char* kFormats[] = {
      "%a, %e %b %Y %H:%M:%S", "%a, %e-%b-%y %H:%M:%S",
      "%a %b %e %H:%M:%S %Y", "%a, %b %e %H:%M:%S %Y"};
  memset(t, 0, sizeof(*t));
  for (const char* format : kFormats) {
    if (strptime(text, format, t) != nullptr) return true;
  }
  return false;
}

int YMDToJulian(int year, int month, int day) {
  if (month < 1 || month > 12) {
    LOG(ERROR) << "month out of range: " << month;
    return 0;
  }
  const int64_t c = month > 2 ? int64_t{year} + 1 : year;
  return Wrap32(int64_t{day} + 365 * int64_t{year} + CeilDiv(c, 400) +
                CeilDiv(c, 4) - CeilDiv(c, 100) +
                kDaysBeforeMonth[month - 1] + 1721059);
}

void JulianToYMD(int julian, int* year, int* month, int* day) {
  // Fliegel and Van Flandern, in 32-bit arithmetic (wrapping far out).
  int32_t l = Wrap32(int64_t{julian} + 68569);
  const int32_t n = Wrap32(4 * int64_t{l}) / 146097;
  l = Wrap32(l - (146097 * int64_t{n} + 3) / 4);
  const int32_t i = Wrap32(4000 * (int64_t{l} + 1)) / 1461001;
  l = Wrap32(l - 1461 * int64_t{i} / 4 + 31);
  const int32_t k = Wrap32(80 * int64_t{l}) / 2447;
  *day = Wrap32(l - 2447 * int64_t{k} / 80);
  l = k / 11;
  *month = Wrap32(int64_t{k} + 2 - 12 * int64_t{l});
  *year = Wrap32(100 * (int64_t{n} - 49) + i + l);
}

int64_t JulianToSeconds(int julian) {
  return (int64_t{julian} - kUnixEpochJulian) * 86400;
}

int SecondsToJulian(int64_t seconds) {
  return Wrap32(seconds / 86400 + kUnixEpochJulian);
}

int64_t YMDToSeconds(int year, int month, int day) {
  return YMDHMSToSeconds(year, month, day, 0, 0, 0);
}

int64_t YMDHMSToSeconds(int year, int month, int day, int hour, int minute,
                        int second) {
  return Clip32(UtcSeconds(year, month, day, hour, minute, second));
}

int64_t YMDToTimet(int year, int month, int day) {
  return YMDHMSToTimet(year, month, day, 0, 0, 0);
}

int64_t YMDHMSToTimet(int year, int month, int day, int hour, int minute,
                      int second) {
  return ClipNegative(UtcSeconds(year, month, day, hour, minute, second));
}

bool IfLeapYear(int year) {
  if (year % 4 != 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

int GetDaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IfLeapYear(year)) return 29;
  return kDaysInMonth[month - 1];
}

bool IfDayExists(int year, int month, int day) {
  return day > 0 && month >= 1 && month <= 12 &&
         day <= GetDaysInMonth(year, month);
}

bool Iso8601DateToJulian(const char* text, int* julian) {
  int year, month, day;
  char extra;
  if (sscanf(text, "%d-%d-%d%c", &year, &month, &day, &extra) != 3) {
    return false;
  }
  if (!IfDayExists(year, month, day)) return false;
  *julian = YMDToJulian(year, month, day);
  return true;
}

bool Iso8601DateRangeToJulian(const char* text, int* start, int* end) {
  const char* dots = strstr(text, "..");
  if (dots == nullptr) return false;
  if (dots == text) {
    *start = INT_MIN;
  } else {
    int year, month, day;
    if (sscanf(text, "%d-%d-%d", &year, &month, &day) != 3) return false;
    if (!IfDayExists(year, month, day)) return false;
    *start = YMDToJulian(year, month, day);
  }
  const char* rest = dots + 2;
  if (*rest == '\0') {
    *end = INT_MAX;
    return true;
  }
  int year, month, day;
  char extra;
  if (sscanf(rest, "%d-%d-%d%c", &year, &month, &day, &extra) != 3) {
    return false;
  }
  *end = YMDToJulian(year, month, day);
  if (!IfDayExists(year, month, day)) return false;
  return *end >= *start;
}

std::string TimeIntervalString(int seconds) {
  const Fields f = Split(Magnitude(seconds));
  return absl::StrFormat("%s%d:%02d:%02d:%02d", seconds < 0 ? "-" : "",
                         f.days, f.hours, f.minutes, f.seconds);
}

std::string TimeIntervalString(int seconds, int min_fields) {
  return FormatFields(seconds < 0 ? "-" : "", Magnitude(seconds), min_fields);
}

std::string TimeIntervalStringSubsecond(int64_t value, int min_fields,
                                        int power) {
  CHECK(power >= 0 && power <= 9);
  const uint64_t magnitude = Magnitude(value);
  std::string text =
      FormatFields(value < 0 ? "-" : "", magnitude / kPowersOfTen[power],
                   min_fields);
  if (power > 0) {
    absl::StrAppendFormat(&text, ".%0*u", power,
                          magnitude % kPowersOfTen[power]);
  }
  return text;
}

std::string MakeIntervalString(int seconds) {
  if (seconds < 60) {
    return absl::StrFormat("%d sec%s", seconds, Plural(seconds));
  }
  if (seconds < 3600) {
    const int minutes = seconds / 60, rest = seconds % 60;
    return absl::StrFormat("%d min%s %d sec%s", minutes, Plural(minutes), rest,
                           Plural(rest));
  }
  if (seconds < 86400) {
    const int hours = seconds / 3600, minutes = seconds % 3600 / 60;
    return absl::StrFormat("%d hour%s %d min%s", hours, Plural(hours), minutes,
                           Plural(minutes));
  }
  const int days = seconds / 86400, hours = seconds % 86400 / 3600;
  return absl::StrFormat("%d day%s %d hour%s", days, Plural(days), hours,
                         Plural(hours));
}
