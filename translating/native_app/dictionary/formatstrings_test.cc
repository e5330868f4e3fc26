#include "translating/native_app/dictionary/formatstrings.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FormatLanguageTest, NamesReadBack) {
  for (int i = 0; i < kFormatLanguageCount; ++i) {
    const auto language = static_cast<FormatLanguage>(i);
    EXPECT_EQ(FormatLanguageNamed(FormatLanguageName(language)), language);
  }
  EXPECT_EQ(FormatLanguageNamed("cplusplus"), absl::nullopt);
  EXPECT_EQ(FormatLanguageNamed(""), absl::nullopt);
}

TEST(FormatLanguageTest, FlagsTurnLanguagesOnAndOff) {
  EXPECT_THAT(FormatLanguagesOfFlags({"fuzzy", "c-format", "no-wrap"}),
              ElementsAre(FormatLanguage::kC));
  EXPECT_THAT(FormatLanguagesOfFlags({"possible-python-format", "qt-plural-format"}),
              ElementsAre(FormatLanguage::kPython, FormatLanguage::kQtPlural));
  EXPECT_THAT(FormatLanguagesOfFlags({"c-format", "no-c-format"}), IsEmpty());
  EXPECT_THAT(FormatLanguagesOfFlags({"impossible-sh-format", "sh-format"}),
              ElementsAre(FormatLanguage::kSh));
  EXPECT_THAT(FormatLanguagesOfFlags({"range: 0..10", "cplusplus-format"}), IsEmpty());
  EXPECT_TRUE(FlagsDecideFormat({"no-c-format"}));
  EXPECT_FALSE(FlagsDecideFormat({"fuzzy", "no-wrap"}));
}

TEST(FormatStringMismatchTest, GivesMsgfmtsVerdictOnC) {
  const struct {
    const char* source;
    const char* translation;
    bool rejected;
  } kCases[] = {
      {"100%% sure", "100 % sicher", true},  // "% s" takes an argument
      {"%s of %s", "%2$s: %1$s", false},
      {"%x", "%X", false},
      {"%d files", "%s Dateien", true},
      {"%s: %m", "%s: %m", false},
      {"n %<PRIu64>", "n %<PRIu64>", false},
      {"Click <a href=\"%s\">here</a> to see %d items", "%d Elemente: <a href=\"%s\">hier</a>",
       true},
      // "% o" is a conversion, so the source is a format string of C.
      {"50% off", "50 % Rabatt", true},
      {"100%", "100 %", false},  // the source is no format string of C
      {"%s", "%s %s", true},
  };
  std::vector<testing::FormatPair> pairs;
  for (const auto& c : kCases) {
    EXPECT_EQ(FormatStringMismatch(c.source, c.translation, FormatLanguage::kC).has_value(),
              c.rejected)
        << c.source << " -> " << c.translation;
    pairs.push_back({c.source, c.translation, absl::nullopt, ""});
  }
  ASSERT_TRUE(testing::MsgfmtInstalled());
  EXPECT_EQ(testing::VerdictDifferences(pairs, FormatLanguage::kC), "");
}

TEST(FormatStringMismatchTest, LineBreaksAtEitherEndStayAsMsgfmtWants) {
  const struct {
    const char* source;
    const char* translation;
    bool rejected;
  } kCases[] = {
      {"Done.\n", "Fertig.", true},        {"\nDone.", "Fertig.", true},
      {"Done.", "Fertig.\n", true},        {"Done.\n", "\nFertig.\n", true},
      {"\nDone.\n", "\nFertig.\n", false}, {"%d files\n", "%d Dateien\n", false},
      {"%d files\n", "%d Dateien", true},  {"\n", "\n", false},
  };
  std::vector<testing::FormatPair> pairs;
  for (const auto& c : kCases) {
    EXPECT_EQ(FormatStringMismatch(c.source, c.translation, FormatLanguage::kC).has_value(),
              c.rejected)
        << c.source << " -> " << c.translation;
    pairs.push_back({c.source, c.translation, absl::nullopt, ""});
  }
  EXPECT_THAT(FormatStringMismatch("Done.\n", "Fertig.", FormatLanguage::kQt),
              ::testing::Optional(::testing::HasSubstr("do not both end with '\\n'")));
  pairs.push_back({"%d file\n", "Eine Datei\n", std::string("%d files\n"), "%d Dateien"});
  ASSERT_TRUE(testing::MsgfmtInstalled());
  EXPECT_EQ(testing::VerdictDifferences(pairs, FormatLanguage::kC), "");
}

TEST(FormatStringMismatchTest, FormOfOneNumberMayDropTheNumber) {
  EXPECT_EQ(FormatStringMismatch("%d files", "Eine Datei", FormatLanguage::kC, /*strict=*/false),
            absl::nullopt);
  EXPECT_THAT(FormatStringMismatch("%d files", "Dateien", FormatLanguage::kC, /*strict=*/true,
                                   "msgid_plural", "msgstr[1]"),
              ::testing::Optional(::testing::HasSubstr("'msgid_plural' and 'msgstr[1]'")));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
