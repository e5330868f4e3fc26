// Words in capitals amid small letters: names after a noun that names a
// field or key and in quotes are kept; words of the language written for
// weight are translated and keep their capitals; acronyms are kept.

#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunOverLines;
using program_testing::WholeOccurrences;

struct CapitalsCase {
  std::string line;
  // Words the translation holds as written, and words it must not hold.
  std::vector<std::string> held;
  std::vector<std::string> not_held;
};

class CapitalsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("capitals");
  }

  // Translates the lines in one run: every line translated with nothing
  // reported, each holding its words.
  void ExpectCases(const std::string& from, const std::string& to,
                   const std::vector<CapitalsCase>& cases) {
    std::vector<std::string> lines;
    for (const CapitalsCase& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (size_t i = 0; i < cases.size() && i < out.size(); ++i) {
      for (const std::string& word : cases[i].held) {
        EXPECT_GT(WholeOccurrences(out[i], word), 0u) << lines[i] << " -> " << out[i] << ": " << word;
      }
      for (const std::string& word : cases[i].not_held) {
        EXPECT_EQ(WholeOccurrences(out[i], word), 0u) << lines[i] << " -> " << out[i] << ": " << word;
      }
    }
  }

  std::string dir_;
};

// The found lines: the stressed answers come out translated in capitals.
TEST_F(CapitalsProgramTest, FoundWordsForWeightTranslatedInCapitals) {
  const std::vector<std::string> lines = absl::StrSplit(
      ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA,
                                 "/translate_de_en_weight_word_in_capitals_kept.txt")),
      '\n', absl::SkipEmpty());
  ASSERT_EQ(lines.size(), 2u);
  ExpectCases("de", "en",
              {{lines[0], {"YES", "NO"}, {"JA", "NEIN"}}, {lines[1], {"NEW"}, {"NEU"}}});
}

// The rule in other positions: first, last, before a comma, in a label;
// and where it keeps: a name after its noun or in quotes, a heading, an
// acronym.
TEST_F(CapitalsProgramTest, WordsInCapitalsByTheirPlace) {
  ExpectCases("de", "en",
              {{"NEU ist das Fenster.", {"NEW"}, {"NEU"}},
               {"Bitte entfernen Sie alle DATEN.", {"DATA"}, {"DATEN"}},
               {"DATEN, Bilder und Musik", {"DATA"}, {"DATEN"}},
               {"Alle DATEN drucken", {"DATA"}, {"DATEN"}},
               {"NEUE Liste", {"NEW"}, {"NEUE"}},
               // Read apart from the word after it, whatever phrase the two
               // make in small letters.
               {"Lesen Sie die Liste SEHR genau.", {"VERY"}, {"SEHR"}},
               {"Im Feld TAG steht nichts.", {"TAG"}, {}},
               {"Drücken Sie die Taste ENDE.", {"ENDE"}, {}},
               {"Geben Sie \"NEU\" ein.", {"NEU"}, {}},
               {"FEHLER: %s", {"ERROR"}, {"FEHLER"}},
               {"Die QRT ist mit USB verbunden.", {"QRT", "USB"}, {}}});
  ExpectCases("en", "de",
              {{"NEW opens a window.", {"NEU"}, {"NEW"}},
               {"Then press YES, please.", {"JA"}, {"YES"}},
               {"Print the list, then choose NEW", {"NEU"}, {"NEW"}},
               // In a label the composer words: the weight word before its
               // adjective, never a name joined to the noun.
               {"VERY old window", {"SEHR"}, {"VERY"}},
               {"REALLY small list", {"WIRKLICH"}, {"REALLY"}},
               {"The option SIZE is wrong.", {"SIZE"}, {}},
               {"Set the variable PATH first.", {"PATH"}, {}},
               {"Plug in the USB stick and the XKW.", {"USB", "XKW"}, {}}});
}

}  // namespace
}  // namespace lingoweave::examples
