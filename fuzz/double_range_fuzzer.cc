// Numeric ranges from untrusted text: a counted text is never read past its
// length (the copy has no NUL after it), `*end` stays inside the text, and
// the counted and NUL-terminated forms of one text agree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "strings/double_range.h"

namespace s = VANTRx_strings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  static const char* const kSeparators[] = {"-", "-.", ".", "", "-:"};
  static const char* const kTerminators[] = {"", ",", ",.", ";) "};
  s::DoubleRangeOptions options;
  options.separator_chars = kSeparators[in.Below(5)];
  options.terminator_chars = kTerminators[in.Below(4)];
  const uint8_t flags = in.Byte();
  options.separator_required = flags & 1;
  options.end_of_text_ok = flags & 2;
  options.question_mark_unbounded = flags & 4;
  options.keep_unbounded = flags & 8;
  options.currency_allowed = flags & 16;
  options.comparators_allowed = flags & 32;
  options.required_bounds = in.Below(3);
  const std::string text(in.TakeRest());

  std::unique_ptr<char[]> counted(new char[text.size() + 1]);
  std::memcpy(counted.get(), text.data(), text.size());
  const long len = static_cast<long>(text.size());
  const char* end1 = nullptr;
  double from1 = 1, to1 = 2;
  bool currency1 = false;
  const bool ok1 = s::ParseDoubleRange(counted.get(), len, &end1, &from1, &to1,
                                       &currency1, options);
  if (end1 != nullptr) {
    CHECK(end1 >= counted.get() && end1 <= counted.get() + len);
  }

  if (text.find('\0') == std::string::npos) {
    const char* end2 = nullptr;
    double from2 = 1, to2 = 2;
    bool currency2 = false;
    const bool ok2 = s::ParseDoubleRange(text.c_str(), -1, &end2, &from2, &to2,
                                         &currency2, options);
    CHECK_EQ(ok1, ok2);
    CHECK_EQ(end1 == nullptr, end2 == nullptr);
    if (end1 != nullptr) CHECK_EQ(end1 - counted.get(), end2 - text.c_str());
    CHECK(currency1 == currency2);
    // NaN compares unequal to itself: compare the bit patterns.
    CHECK(std::memcmp(&from1, &from2, sizeof(double)) == 0);
    CHECK(std::memcmp(&to1, &to2, sizeof(double)) == 0);
  }
  return 0;
}
