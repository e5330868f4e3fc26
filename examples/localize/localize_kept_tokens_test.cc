// Tokens that are no words through lingoweave-localize, on a file of strings
// and on a template, both directions: each comes out byte for byte, once,
// in its string's localisation. A string left untranslated is the user's
// own text, kept as it was.
#include <map>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/translate/kept_tokens_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::kept_tokens::FramedToken;
using ::lingoweave::examples::kept_tokens::FramedTokens;
using ::lingoweave::examples::kept_tokens::Occurrences;
using ::testing::IsEmpty;

class LocalizeKeptTokensTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    lines_ = FramedTokens(GetParam());
    ASSERT_THAT(Programs().failure, IsEmpty());
  }

  const both_programs::Outputs& Programs() const {
    return both_programs::OutputsFrom(GetParam());
  }

  // The lines whose localisation does not hold their token once.
  std::vector<std::string> Changed(const std::map<std::string, std::string>& localized) {
    std::vector<std::string> changed;
    for (const FramedToken& line : lines_) {
      const auto it = localized.find(line.line);
      if (it == localized.end()) {
        changed.push_back(absl::StrCat(line.line, " -> (missing)"));
      } else if (Occurrences(it->second, line.token) != 1) {
        changed.push_back(absl::StrCat(line.line, " -> ", it->second));
      }
    }
    return changed;
  }

  std::vector<FramedToken> lines_;
};

TEST_P(LocalizeKeptTokensTest, AFileOfStringsKeepsEveryToken) {
  const std::vector<std::string> changed = Changed(Programs().localized);
  EXPECT_THAT(changed, IsEmpty()) << changed.size() << " of " << lines_.size() << " strings:\n"
                                  << absl::StrJoin(changed, "\n");
}

// Entries without a flag, as most catalogues hold them: no grammar of
// placeholders is declared, so nothing in them is read as one.
TEST_P(LocalizeKeptTokensTest, ATemplateKeepsEveryTokenInItsSuggestions) {
  std::map<std::string, std::string> localized;
  int suggested = 0;
  for (const FramedToken& line : lines_) {
    const auto it = Programs().suggested.find(line.line);
    if (it == Programs().suggested.end()) continue;
    // An empty msgstr leaves the entry's own text in use.
    suggested += !it->second.empty();
    localized[line.line] = it->second.empty() ? line.line : it->second;
  }
  const std::vector<std::string> changed = Changed(localized);
  EXPECT_THAT(changed, IsEmpty()) << changed.size() << " of " << lines_.size() << " entries ("
                                  << suggested << " suggested):\n"
                                  << absl::StrJoin(changed, "\n");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, LocalizeKeptTokensTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
