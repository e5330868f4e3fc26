#include "strings/double_range.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr long kUnchanged = -100;

struct RangeCase {
  const char* text;
  std::function<void(DoubleRangeOptions*)> set;
  bool result;
  double from;
  double to;
  long end;  // kUnchanged: *end not written
  bool currency;
  long len = -1;  // >= 0: the text is a buffer of len bytes without a NUL
};

DoubleRangeOptions Options() {
  DoubleRangeOptions o;
  o.separator_chars = "-";
  o.terminator_chars = "";
  o.end_of_text_ok = true;
  return o;
}

void Comparators(DoubleRangeOptions* o) {
  o->comparators_allowed = true;
  o->currency_allowed = true;
  o->question_mark_unbounded = true;
  o->terminator_chars = ",";
}

TEST(ParseDoubleRangeTest, Table) {
  auto none = [](DoubleRangeOptions*) {};
  auto terms = [](DoubleRangeOptions* o) { o->terminator_chars = ",."; };
  auto dots = [](DoubleRangeOptions* o) { o->separator_chars = "-."; };
  auto cur = [](DoubleRangeOptions* o) { o->currency_allowed = true; };
  auto keep = [](DoubleRangeOptions* o) { o->keep_unbounded = true; };
  const std::vector<RangeCase> cases = {
      {"10-20", none, true, 10, 20, 5, false},
      {"-5", none, true, -kInf, 5, 2, false},
      {"5", none, true, 5, kInf, 1, false},
      {"5-", none, true, 5, kInf, 2, false},
      {"-5-10", none, true, -5, 10, 5, false},
      {"1--5", none, true, 1, -5, 4, false},
      {"", none, true, -kInf, kInf, 0, false},
      {"-", none, true, -kInf, kInf, 1, false},
      {"1-x", none, false, 1, kInf, 2, false},
      {"1-5,", terms, true, 1, 5, 3, false},
      {"1-5;", terms, false, 1, 5, 3, false},
      {"1-5..", terms, true, 1, 5, 3, false},
      {".", [](DoubleRangeOptions* o) {
         o->separator_chars = "-.";
         o->terminator_chars = ",.";
       },
       true, -kInf, kInf, 0, false},
      {"1-5",
       [](DoubleRangeOptions* o) {
         o->terminator_chars = ",";
         o->end_of_text_ok = false;
       },
       false, 1, 5, 3, false},
      {"1..5", dots, true, 1, 5, 4, false},
      {"1...5", dots, true, 1, 5, 5, false},
      {"1.5...2", dots, true, 1.5, 0.2, 7, false},
      {"1.", dots, true, 1, kInf, 2, false},
      {"..5", dots, true, -kInf, 5, 3, false},
      {"$5-$10", cur, true, 5, 10, 6, true},
      {"5-$10", cur, false, 5, kInf, 2, false},
      {"$-5", cur, true, -5, kInf, 3, true},
      {"-$5", cur, true, -kInf, 5, 3, true},
      {"$x", cur, false, -kInf, kInf, 0, false},
      {"?-5", [](DoubleRangeOptions* o) { o->question_mark_unbounded = true; },
       true, -kInf, 5, 3, false},
      {"5", [](DoubleRangeOptions* o) { o->required_bounds = 2; }, false, 5,
       kInf, kUnchanged, false},
      {"5", [](DoubleRangeOptions* o) { o->separator_required = true; }, false,
       5, kInf, kUnchanged, false},
      {"-5", [](DoubleRangeOptions* o) { o->separator_required = true; }, true,
       -kInf, 5, 2, false},
      {"-5", [](DoubleRangeOptions* o) { o->required_bounds = 2; }, false, -5,
       kInf, kUnchanged, false},
      {">=$5", Comparators, true, 5, kInf, 4, true},
      {"<?", Comparators, true, -kInf, kInf, 2, false},
      {"<", Comparators, false, -kInf, kInf, kUnchanged, false},
      {"<5x", Comparators, false, -kInf, 5, 2, false},
      {"1-5xyz", none, true, 1, 5, 3, false, 3},
      // Callers' values before each parse are 7 and 8.
      {"-5", keep, true, 7, 5, 2, false},
      {"5", keep, true, 5, 8, 1, false},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.text);
    DoubleRangeOptions o = Options();
    c.set(&o);
    // Counted texts live in a heap block of exactly len bytes, so that a
    // read past it shows under the address sanitizer.
    std::unique_ptr<char[]> counted;
    const char* text = c.text;
    if (c.len >= 0) {
      counted.reset(new char[c.len]);
      std::memcpy(counted.get(), c.text, c.len);
      text = counted.get();
    }
    const char* sentinel = "sentinel";
    const char* end = sentinel;
    double from = 7, to = 8;
    bool currency = false;
    EXPECT_EQ(ParseDoubleRange(text, c.len, &end, &from, &to, &currency, o),
              c.result);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_EQ(end == sentinel ? kUnchanged : end - text, c.end);
    EXPECT_EQ(currency, c.currency);
  }
}

}  // namespace
}  // namespace VANTRx_strings
