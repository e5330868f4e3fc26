#include "strings/double_range.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace VANTRx_strings {
namespace {

bool InSet(char c, const char* set) {
  return c != '\0' && set != nullptr && std::strchr(set, c) != nullptr;
}

class RangeText {
 public:
  RangeText(const char* text, long len)
      : limit_(len < 0 ? nullptr : text + len) {}

  bool AtEnd(const char* p) const {
    return (limit_ != nullptr && p >= limit_) || *p == '\0';
  }

  // Reads a number at p the way strtod does, only when it starts with a
  // sign, a '.' or a digit. strtod works on a bounded copy so that a counted
  // text without a terminating NUL is never read past its end.
  bool ReadNumber(const char* p, double* value, const char** after) const {
    if (AtEnd(p)) return false;
    char c = *p;
    if (c != '+' && c != '-' && c != '.' && (c < '0' || c > '9')) return false;
    const char* q = p;
    while (!AtEnd(q)) ++q;
    std::string copy(p, q - p);
    char* stop = nullptr;
    double v = std::strtod(copy.c_str(), &stop);
    if (stop == copy.c_str()) return false;
    *value = v;
    *after = p + (stop - copy.c_str());
    return true;
  }

 private:
  const char* limit_;
};

}  // namespace

bool ParseDoubleRange(const char* text, long len, const char** end,
                      double* from, double* to, bool* is_currency,
                      const DoubleRangeOptions& options) {
  const RangeText range(text, len);
  const char* sep = options.separator_chars;
  if (!options.keep_unbounded) {
    *from = -std::numeric_limits<double>::infinity();
    *to = std::numeric_limits<double>::infinity();
  }
  const double unbounded_lower = *from;
  if (is_currency != nullptr && options.currency_allowed) *is_currency = false;

  const char* p = text;
  bool currency_seen = false;

  auto final_check = [&](bool dot_adjust) {
    if (currency_seen && is_currency != nullptr) *is_currency = true;
    *end = p;
    if (range.AtEnd(p)) return options.end_of_text_ok;
    if (!InSet(*p, options.terminator_chars)) return false;
    // Never before the start of the text (a lone "." terminator).
    if (dot_adjust && *p == '.' && p > text) *end = p - 1;
    return true;
  };

  // Comparator form: '<' or '>', an optional '=', then one bound.
  if (options.comparators_allowed && !range.AtEnd(p) &&
      (*p == '<' || *p == '>')) {
    double* bound = *p == '>' ? from : to;
    ++p;
    if (!range.AtEnd(p) && *p == '=') ++p;
    if (range.AtEnd(p)) return false;
    if (options.currency_allowed && *p == '$') {
      ++p;
      if (is_currency != nullptr) *is_currency = true;
      if (range.AtEnd(p)) return false;
    }
    if (options.question_mark_unbounded && *p == '?') {
      ++p;
    } else {
      double v;
      const char* after;
      if (!range.ReadNumber(p, &v, &after)) return false;
      *bound = v;
      p = after;
    }
    *end = p;
    if (range.AtEnd(p)) return options.end_of_text_ok;
    return InSet(*p, options.terminator_chars);
  }

  // Range form.
  if (options.currency_allowed && !range.AtEnd(p) && *p == '$') {
    ++p;
    currency_seen = true;
  }
  bool has_first = false;
  bool dash_prefix = false;
  bool trailing_dot = false;
  double number = 0;
  const char* after = nullptr;
  bool read_number = false;
  if (options.question_mark_unbounded && !range.AtEnd(p) && *p == '?') {
    ++p;
    has_first = true;
  } else if (InSet('-', sep) && !currency_seen &&
             options.required_bounds < 2 && !range.AtEnd(p) && *p == '-' &&
             range.ReadNumber(p + 1, &number, &after)) {
    dash_prefix = true;
    read_number = true;
  } else if (range.ReadNumber(p, &number, &after)) {
    read_number = true;
  }
  if (read_number) {
    has_first = true;
    *from = number;
    p = after;
    if (InSet('.', sep) && p[-1] == '.') {
      --p;
      trailing_dot = true;
    }
  }
  if (!has_first && options.required_bounds == 2) return false;
  if (currency_seen && !has_first) {
    --p;
    currency_seen = false;
  }

  bool separator = false;
  if (!range.AtEnd(p) && InSet(*p, sep)) {
    if (*p != '.') {
      ++p;
      separator = true;
    } else {
      const char* q = p + 1;
      if (range.AtEnd(q)) {
        // A final '.' is no separator.
      } else if (*q == '.') {
        ++q;
        if (trailing_dot && !range.AtEnd(q) && *q == '.') ++q;
        p = q;
        separator = true;
      } else if (InSet(*q, sep)) {
        p = q + 1;
        separator = true;
      }
    }
  }

  if (!separator) {
    if (trailing_dot && !range.AtEnd(p) && *p == '.') ++p;
    if (dash_prefix && has_first) {
      *to = number;
      *from = unbounded_lower;
      return final_check(true);
    }
    if (options.separator_required || options.required_bounds == 2 ||
        (options.required_bounds == 1 && !has_first)) {
      return false;
    }
    return final_check(true);
  }

  if (dash_prefix && has_first) *from = -number;
  const char* dollar = nullptr;
  if (!range.AtEnd(p) && *p == '$' &&
      (currency_seen || (options.currency_allowed && !has_first))) {
    dollar = p;
    ++p;
  }
  bool has_second = false;
  if (options.question_mark_unbounded && !range.AtEnd(p) && *p == '?') {
    ++p;
    has_second = true;
  } else if (range.ReadNumber(p, &number, &after)) {
    *to = number;
    p = after;
    has_second = true;
  }
  const uint32_t present = (has_first ? 1 : 0) + (has_second ? 1 : 0);
  if (present < options.required_bounds) return false;
  if (dollar != nullptr) {
    if (has_second) {
      currency_seen = true;
    } else {
      p = dollar;
    }
  }
  return final_check(true);
}

}  // namespace VANTRx_strings
