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
#include "examples/localize/gettext_catalog.h"
#include "examples/localize/program_run_testing.h"
#include "examples/translate/kept_tokens_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::kept_tokens::FramedToken;
using ::lingoweave::examples::kept_tokens::FramedTokens;
using ::lingoweave::examples::kept_tokens::Occurrences;
using ::testing::IsEmpty;

class LocalizeKeptTokensTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    lines_ = FramedTokens(from_);
  }

  // Localises `input`, written to `name`; the program's standard output.
  std::string Localize(const std::string& name, const std::string& input) {
    EXPECT_EQ(Run(LW_LOCALIZE_PROGRAM, name, input, false), 0) << Read("err");
    return Read("out");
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
  std::string input;
  for (const FramedToken& line : lines_) absl::StrAppend(&input, line.line, "\n");
  const std::vector<std::string> out = absl::StrSplit(Localize("strings.txt", input), '\n');
  ASSERT_EQ(out.size(), lines_.size() + 1) << absl::StrJoin(out, "\n");
  std::map<std::string, std::string> localized;
  for (size_t i = 0; i < lines_.size(); ++i) localized[lines_[i].line] = out[i];
  const std::vector<std::string> changed = Changed(localized);
  EXPECT_THAT(changed, IsEmpty()) << changed.size() << " of " << lines_.size() << " strings:\n"
                                  << absl::StrJoin(changed, "\n");
}

// Entries without a flag, as most catalogues hold them: no grammar of
// placeholders is declared, so nothing in them is read as one.
TEST_P(LocalizeKeptTokensTest, ATemplateKeepsEveryTokenInItsSuggestions) {
  std::string pot =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const FramedToken& line : lines_) {
    pot += "\n";
    AppendField("msgid", line.line, "\n", "\n", &pot);
    AppendField("msgstr", "", "\n", "\n", &pot);
  }
  const std::string po = Localize("strings.pot", pot);
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(po);
  ASSERT_TRUE(catalog.ok()) << catalog.status() << "\n" << po;
  std::map<std::string, std::string> localized;
  int suggested = 0;
  for (const GettextEntry& entry : catalog->entries()) {
    GettextMessage message = catalog->Message(entry);
    if (message.IsHeader()) continue;
    ASSERT_EQ(message.translations.size(), 1u) << message.id;
    // An empty msgstr leaves the entry's own text in use.
    const std::string& translation = message.translations[0];
    suggested += !translation.empty();
    localized[message.id] = translation.empty() ? message.id : translation;
  }
  const std::vector<std::string> changed = Changed(localized);
  EXPECT_THAT(changed, IsEmpty()) << changed.size() << " of " << lines_.size() << " entries ("
                                  << suggested << " suggested):\n"
                                  << absl::StrJoin(changed, "\n");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, LocalizeKeptTokensTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
