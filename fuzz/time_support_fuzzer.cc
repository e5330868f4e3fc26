// Date texts from untrusted input: ISO 8601 dates read back from the day
// they name, ranges are ordered, RFC-style dates convert without harm.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/str_format.h"
#include "base/time_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parsers take C strings: stop at the first NUL.
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));

  int julian = 0;
  if (Iso8601DateToJulian(text.c_str(), &julian)) {
    int year = 0, month = 0, day = 0;
    CHECK_EQ(sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day), 3);
    CHECK(IfDayExists(year, month, day));
    // Within the range where the 32-bit day arithmetic cannot wrap.
    if (year >= -4000 && year <= 1000000) {
      int y = 0, m = 0, d = 0;
      JulianToYMD(julian, &y, &m, &d);
      CHECK_EQ(y, year) << text;
      CHECK_EQ(m, month) << text;
      CHECK_EQ(d, day) << text;
      int again = 0;
      const std::string printed = absl::StrFormat("%d-%d-%d", y, m, d);
      CHECK(Iso8601DateToJulian(printed.c_str(), &again)) << printed;
      CHECK_EQ(again, julian);
    }
  }

  int start = 0, end = 0;
  if (Iso8601DateRangeToJulian(text.c_str(), &start, &end)) {
    CHECK_LE(start, end) << text;
    CHECK(text.find("..") != std::string::npos);
  }

  struct tm t;
  if (rfc_strptime(text.c_str(), &t)) {
    const int64_t seconds = mkgmtime_timet(&t);
    CHECK_GE(seconds, -1);
    const int64_t clipped = mkgmtime(&t);
    CHECK(clipped == -1 || clipped == seconds);
  }
  return 0;
}
