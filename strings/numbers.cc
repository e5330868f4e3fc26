#include "strings/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "strings/string_view_utils.h"

namespace VANTRx_strings {
namespace {

// A NUL-terminated copy of a view for the C conversions; short texts stay
// on the stack.
class TerminatedCopy {
 public:
  explicit TerminatedCopy(absl::string_view s) {
    if (s.size() < sizeof(buffer_)) {
      memcpy(buffer_, s.data(), s.size());
      buffer_[s.size()] = '\0';
      text_ = buffer_;
    } else {
      heap_.assign(s.data(), s.size());
      text_ = heap_.c_str();
    }
  }
  TerminatedCopy(const TerminatedCopy&) = delete;
  TerminatedCopy& operator=(const TerminatedCopy&) = delete;

  const char* c_str() const { return text_; }

 private:
  char buffer_[48];
  std::string heap_;
  const char* text_;
};

// Runs `convert(text, &end)` on a terminated copy of `s`; `default_value`
// when nothing was consumed.
template <typename T, typename Convert>
T ParseLeading(absl::string_view s, T default_value, Convert convert) {
  const TerminatedCopy copy(s);
  char* end = nullptr;
  const T value = convert(copy.c_str(), &end);
  return end == copy.c_str() ? default_value : value;
}

int32_t ClampToInt32(long v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

uint32_t WrapToUInt32(long v) {
  constexpr long kMax = 0xFFFFFFFFL;
  if (v < -kMax || v > kMax) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 36;
}

bool ConsumeHexPrefix(absl::string_view* text) {
  if (text->size() >= 2 && (*text)[0] == '0' && ((*text)[1] == 'x' || (*text)[1] == 'X')) {
    text->remove_prefix(2);
    return true;
  }
  return false;
}

constexpr char kBase36Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* NameOrXxx(const char* const* names, int count, int index) {
  return index >= 0 && index < count ? names[index] : "Xxx";
}

// Ten units in the last place below the largest finite double: above it,
// 15-digit text can round up past the largest value.
constexpr double kMax15DigitDouble = 0x1.ffffffffffff5p+1023;

}  // namespace

int32_t ParseLeadingInt32Value(absl::string_view s, int32_t default_value) {
  return ParseLeading<int32_t>(s, default_value, [](const char* p, char** end) {
    return ClampToInt32(strtol(p, end, 0));
  });
}

uint32_t ParseLeadingUInt32Value(absl::string_view s, uint32_t default_value) {
  return ParseLeading<uint32_t>(s, default_value, [](const char* p, char** end) {
    return WrapToUInt32(strtol(p, end, 0));
  });
}

int32_t ParseLeadingDec32Value(absl::string_view s, int32_t default_value) {
  return ParseLeading<int32_t>(s, default_value, [](const char* p, char** end) {
    return ClampToInt32(strtol(p, end, 10));
  });
}

uint32_t ParseLeadingUDec32Value(absl::string_view s, uint32_t default_value) {
  return ParseLeading<uint32_t>(s, default_value, [](const char* p, char** end) {
    return WrapToUInt32(strtol(p, end, 10));
  });
}

int64_t ParseLeadingInt64Value(absl::string_view s, int64_t default_value) {
  return ParseLeading<int64_t>(s, default_value, [](const char* p, char** end) {
    return static_cast<int64_t>(strtoll(p, end, 0));
  });
}

uint64_t ParseLeadingUInt64Value(absl::string_view s, uint64_t default_value) {
  return ParseLeading<uint64_t>(s, default_value, [](const char* p, char** end) {
    return static_cast<uint64_t>(strtoull(p, end, 0));
  });
}

uint64_t ParseLeadingHex64Value(absl::string_view s, uint64_t default_value) {
  return ParseLeading<uint64_t>(s, default_value, [](const char* p, char** end) {
    return static_cast<uint64_t>(strtoull(p, end, 16));
  });
}

int64_t ParseLeadingDec64Value(absl::string_view s, int64_t default_value) {
  return ParseLeading<int64_t>(s, default_value, [](const char* p, char** end) {
    return static_cast<int64_t>(strtoll(p, end, 10));
  });
}

uint64_t ParseLeadingUDec64Value(absl::string_view s, uint64_t default_value) {
  return ParseLeading<uint64_t>(s, default_value, [](const char* p, char** end) {
    return static_cast<uint64_t>(strtoull(p, end, 10));
  });
}

double ParseLeadingDoubleValue(const char* s, double default_value) {
  errno = 0;
  char* end = nullptr;
  const double value = strtod(s, &end);
  if (end == s || errno != 0) return default_value;
  return value;
}

bool ParseLeadingBoolValue(absl::string_view s, bool default_value) {
  RemoveLeadingWhitespace(&s);
  size_t n = 0;
  while (n < s.size() && absl::ascii_isalnum(static_cast<unsigned char>(s[n]))) ++n;
  const absl::string_view word = s.substr(0, n);
  if (word == "1" || word == "y" || word == "Y" ||
      absl::EqualsIgnoreCase(word, "yes") || absl::EqualsIgnoreCase(word, "true")) {
    return true;
  }
  if (word == "0" || word == "n" || word == "N" ||
      absl::EqualsIgnoreCase(word, "no") || absl::EqualsIgnoreCase(word, "false")) {
    return false;
  }
  return default_value;
}

bool safe_strtosize_t_base(absl::string_view text, size_t* value, int base) {
  *value = 0;
  RemoveWhitespaceContext(&text);
  if (text.empty()) return false;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (text.empty()) return false;
  }
  if (base == 16) {
    if (ConsumeHexPrefix(&text) && text.empty()) return false;
  } else if (base == 0) {
    if (ConsumeHexPrefix(&text)) {
      if (text.empty()) return false;
      base = 16;
    } else if (text[0] == '0') {
      text.remove_prefix(1);
      base = 8;
    } else {
      base = 10;
    }
  } else if (base < 2 || base > 36) {
    return false;
  }
  if (negative) return false;
  // Only the "0" that selected octal: a plain zero.
  if (text.empty()) return true;
  constexpr size_t kMax = std::numeric_limits<size_t>::max();
  size_t v = 0;
  for (const char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) {
      *value = v;
      return false;
    }
    if (v > (kMax - digit) / base) {
      *value = kMax;
      return false;
    }
    v = v * base + digit;
  }
  *value = v;
  return true;
}

bool HexDigitsPrefix(const char* s, long len) {
  for (long i = 0; i < len; ++i) {
    if (!absl::ascii_isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

bool HexStringToUint128(absl::string_view s, absl::uint128* value) {
  *value = 0;
  if (s.empty() || s.size() > 32) return false;
  absl::uint128 v = 0;
  for (const char c : s) {
    if (!absl::ascii_isxdigit(static_cast<unsigned char>(c))) return false;
    v = (v << 4) | DigitValue(c);
  }
  *value = v;
  return true;
}

std::string Uint128ToHexString(absl::uint128 v) {
  char buffer[33];
  snprintf(buffer, sizeof(buffer), "%016llx%016llx",
           static_cast<unsigned long long>(absl::Uint128High64(v)),
           static_cast<unsigned long long>(absl::Uint128Low64(v)));
  return buffer;
}

std::string FpToString(uint64_t fp) {
  char buffer[17];
  snprintf(buffer, sizeof(buffer), "%016llx", static_cast<unsigned long long>(fp));
  return buffer;
}

bool StringToFp(absl::string_view s, uint64_t* fp) {
  if (s.size() != 16 || !HexDigitsPrefix(s.data(), 16)) return false;
  uint64_t v = 0;
  for (const char c : s) v = (v << 4) | DigitValue(c);
  *fp = v;
  return true;
}

char* DoubleToBuffer(double d, char* buffer) {
  constexpr int kBufferSize = 32;
  if (std::isnan(d)) {
    strcpy(buffer, "nan");
    return buffer;
  }
  if (std::fabs(d) <= kMax15DigitDouble) {
    snprintf(buffer, kBufferSize, "%.*g", 15, d);
    if (strtod(buffer, nullptr) == d) return buffer;
  }
  snprintf(buffer, kBufferSize, "%.*g", 17, d);
  return buffer;
}

std::string RoundTripDtoa(double d) {
  char buffer[32];
  return DoubleToBuffer(d, buffer);
}

char* FloatToBuffer(float f, char* buffer) {
  constexpr int kBufferSize = 32;
  if (std::isnan(f)) {
    strcpy(buffer, "nan");
    return buffer;
  }
  // Nine significant digits always read back as the same float.
  for (int precision = 1; precision < 9; ++precision) {
    snprintf(buffer, kBufferSize, "%.*g", precision, f);
    if (strtof(buffer, nullptr) == f) return buffer;
  }
  snprintf(buffer, kBufferSize, "%.*g", 9, f);
  return buffer;
}

std::string RoundTripFtoa(float f) {
  char buffer[32];
  return FloatToBuffer(f, buffer);
}

std::string SimpleBtoa(bool b) { return b ? "true" : "false"; }

void ConsumeStrayLeadingZeroes(std::string* s) {
  if (s->size() < 2 || (*s)[0] != '0') return;
  const size_t first = s->find_first_not_of('0');
  s->erase(0, first == std::string::npos ? s->size() - 1 : first);
}

int64_t atoi_kmgt(const char* s) {
  char* end = nullptr;
  uint64_t n = strtoull(s, &end, 10);
  switch (*end) {
    case '\0':
      break;
    case 'k':
    case 'K':
      n *= uint64_t{1} << 10;
      break;
    case 'm':
    case 'M':
      n *= uint64_t{1} << 20;
      break;
    case 'g':
    case 'G':
      n *= uint64_t{1} << 30;
      break;
    case 't':
    case 'T':
      n *= uint64_t{1} << 40;
      break;
    default:
      LOG(ERROR) << "Invalid mnemonic: '" << *end
                 << "'; should be one of 'K', 'M', 'G', and 'T'.";
  }
  return static_cast<int64_t>(n);
}

std::string ItoaKMGT(int64_t n) {
  std::string result;
  uint64_t u = static_cast<uint64_t>(n);
  if (n < 0) {
    result = "-";
    u = 0 - u;
  }
  if (u >= uint64_t{1} << 41) {
    absl::StrAppend(&result, u >> 40, "T");
  } else if (u >= uint64_t{1} << 31) {
    absl::StrAppend(&result, u >> 30, "G");
  } else if (u >= uint64_t{1} << 21) {
    absl::StrAppend(&result, u >> 20, "M");
  } else if (u >= 2048) {
    absl::StrAppend(&result, u >> 10, "K");
  } else {
    absl::StrAppend(&result, u);
  }
  return result;
}

size_t u64tostr_base36(uint64_t value, size_t buf_size, char* buffer) {
  CHECK_GT(buf_size, 0u) << "Buffer size must be positive.";
  CHECK(buffer != nullptr) << "Output buffer must not be nullptr.";
  char* p = buffer + buf_size;
  *--p = '\0';
  do {
    if (p == buffer) return 0;
    *--p = kBase36Digits[value % 36];
    value /= 36;
  } while (value != 0);
  const size_t digits = static_cast<size_t>(buffer + buf_size - 1 - p);
  memmove(buffer, p, digits + 1);
  return digits;
}

int AutoDigitStrCmp(absl::string_view a, absl::string_view b, bool strict) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      size_t a_start = i;
      while (a_start < a.size() && a[a_start] == '0') ++a_start;
      size_t a_end = a_start;
      while (a_end < a.size() && is_digit(a[a_end])) ++a_end;
      size_t b_start = j;
      while (b_start < b.size() && b[b_start] == '0') ++b_start;
      size_t b_end = b_start;
      while (b_end < b.size() && is_digit(b[b_end])) ++b_end;
      const size_t a_len = a_end - a_start;
      const size_t b_len = b_end - b_start;
      if (a_len != b_len) return a_len < b_len ? -1 : 1;
      const int c = memcmp(a.data() + a_start, b.data() + b_start, a_len);
      if (c != 0) return c < 0 ? -1 : 1;
      if (strict) {
        const size_t a_zeros = a_start - i;
        const size_t b_zeros = b_start - j;
        if (a_zeros != b_zeros) return a_zeros > b_zeros ? -1 : 1;
      }
      i = a_end;
      j = b_end;
      continue;
    }
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int AutoDigitStrCmpZ(const char* a, const char* b, bool strict) {
  return AutoDigitStrCmp(a, b, strict);
}

char* FastTimeToBuffer(time_t t, char* buffer) {
  constexpr int kBufferSize = 30;
  if (t == 0) t = time(nullptr);
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < 0 ||
      tm.tm_year + 1900 > 9999) {
    snprintf(buffer, kBufferSize, "Invalid:%lld", static_cast<long long>(t));
    return buffer;
  }
  snprintf(buffer, kBufferSize, "%s, %02d %s %04d %02d:%02d:%02d GMT",
           NameOrXxx(kWeekdays, 7, tm.tm_wday), tm.tm_mday,
           NameOrXxx(kMonths, 12, tm.tm_mon), tm.tm_year + 1900, tm.tm_hour,
           tm.tm_min, tm.tm_sec);
  return buffer;
}

}  // namespace VANTRx_strings
