// Globs from untrusted text: every glob becomes an anchored expression that
// RE2 accepts or is refused with INVALID_ARGUMENT, a glob that is a plain
// printable literal becomes an expression that matches exactly that literal,
// and brace expansion leaves no group behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "fuzz/fuzz_input.h"
#include "re2/re2.h"
#include "util/regexp/re2/glob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const util::GlobOptions options{(flags & 1) != 0, (flags & 2) != 0,
                                  (flags & 4) != 0};
  const std::string glob(in.TakeRest());

  // Every glob converts to an expression RE2 accepts, or is refused.
  const absl::StatusOr<std::string> regexp = util::GlobToRegexp(glob, options);
  std::string literal;
  const bool printable_literal =
      util::GlobUnescape(glob, &literal) &&
      std::all_of(literal.begin(), literal.end(),
                  [](char c) { return c >= 0x20 && c < 0x7F; });
  if (regexp.ok()) {
    CHECK(regexp->size() >= 2 && regexp->front() == '^' &&
          regexp->back() == '$');
    RE2::Options quiet;
    quiet.set_log_errors(false);
    RE2 re(*regexp, quiet);
    CHECK(re.ok()) << *regexp << ": " << re.error();
    if (printable_literal) CHECK(RE2::FullMatch(literal, re)) << *regexp;
  } else {
    CHECK(regexp.status().code() == absl::StatusCode::kInvalidArgument)
        << regexp.status();
    CHECK(!printable_literal) << regexp.status();
  }
  CHECK_EQ(util::CleanUpGlob(util::CleanUpGlob(glob)), util::CleanUpGlob(glob));

  // Bounded group count: every group can double the output.
  if (std::count(glob.begin(), glob.end(), '{') <= 8) {
    std::vector<std::string> expanded;
    util::ExpandBraces(glob, &expanded);
    CHECK(!expanded.empty());
    for (const std::string& e : expanded) {
      CHECK(e.find('{') == std::string::npos) << e;
    }
  }
  return 0;
}
