// Globs from untrusted text: translations are anchored, a glob that is a
// plain printable literal becomes an expression that matches exactly that
// literal, and brace expansion leaves no group behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "re2/re2.h"
#include "util/regexp/re2/glob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const util::GlobOptions options{(flags & 1) != 0, (flags & 2) != 0,
                                  (flags & 4) != 0};
  const std::string glob(in.TakeRest());

  const std::string regexp = util::GlobToRegexp(glob, options);
  CHECK(regexp.size() >= 2 && regexp.front() == '^' && regexp.back() == '$');

  std::string literal;
  if (util::GlobUnescape(glob, &literal) &&
      std::all_of(literal.begin(), literal.end(),
                  [](char c) { return c >= 0x20 && c < 0x7F; })) {
    RE2 re(regexp);
    CHECK(re.ok()) << regexp << ": " << re.error();
    CHECK(RE2::FullMatch(literal, re)) << regexp;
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
