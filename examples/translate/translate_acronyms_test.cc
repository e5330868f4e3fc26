// Acronyms through lingoweave-translate on the demo package: alone, joined
// to codes by a slash or hyphen, after an accelerator mark, before a state
// word, a colon or a bracket, between stars, and opening a key of the
// dictionaries whose answer expands them. The found lines replayed, then
// each form in positions of our own, both ways.
#include <string>
#include <vector>

#include "absl/strings/match.h"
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

struct AcronymCase {
  std::string line;
  // Tokens the translation holds once as written, and words it must not
  // hold (an expansion, a sense of the acronym's small letters).
  std::vector<std::string> kept;
  std::vector<std::string> absent;
};

class AcronymsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("acronyms");
  }

  // Translates the lines in one run: no report says a token was lost, and
  // each line holds and lacks its words.
  void ExpectCases(const std::string& from, const std::vector<AcronymCase>& cases) {
    std::vector<std::string> lines;
    for (const AcronymCase& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", from == "en" ? "de" : "en"}, lines, &run);
    ASSERT_EQ(out.size(), cases.size()) << run.err;
    EXPECT_FALSE(absl::StrContains(run.err, " lost")) << run.err;
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(absl::StrCat(lines[i], " -> ", out[i]));
      for (const std::string& token : cases[i].kept) {
        EXPECT_EQ(WholeOccurrences(out[i], token), 1u) << token;
      }
      for (const std::string& word : cases[i].absent) {
        EXPECT_FALSE(absl::StrContains(out[i], word)) << word;
      }
    }
  }

  // The lines of a found file.
  static std::vector<std::string> Found(const std::string& file) {
    return absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)), '\n',
                          absl::SkipEmpty());
  }

  std::string dir_;
};

TEST_F(AcronymsProgramTest, FoundAcronymsAreKept) {
  std::vector<std::string> alone = Found("translate_en_de_acronym_alone_translated.txt");
  ASSERT_EQ(alone.size(), 2u);
  std::vector<std::string> read = Found("translate_en_de_acronym_expanded_or_read_as_word.txt");
  ASSERT_EQ(read.size(), 8u);
  std::vector<std::string> joined =
      Found("translate_en_de_acronym_joined_or_before_state_translated.txt");
  ASSERT_EQ(joined.size(), 5u);
  std::vector<std::string> keys = Found("translate_en_de_acronym_key_expanded.txt");
  ASSERT_EQ(keys.size(), 3u);
  std::vector<std::string> doubled = Found("translate_en_de_doubled_ampersand_acronym_split.txt");
  ASSERT_EQ(doubled.size(), 1u);
  ExpectCases("en", {{alone[0], {"JS"}},
                     {alone[1], {"TBF"}},
                     {read[0], {"JS"}},
                     {read[1], {"TBF"}},
                     {read[2], {"(UPS)"}},
                     {read[3], {"(CR)"}},
                     {read[4], {"MIST"}, {"Nebel"}},
                     {read[5], {"CAT"}, {"Katze"}},
                     // A short label in capitals the package holds as an
                     // abbreviation apart from its word in small letters.
                     {read[6], {"AM"}, {"UHR", "MORGENS"}},
                     {read[7], {"ENTER"}},
                     {joined[0], {"GN", "an"}, {"Leitzahl"}},
                     {joined[1], {"KT/PAU"}, {"KILOTONNE"}},
                     {joined[2], {"HH/N6PC"}},
                     {joined[3], {"&BMR/ENCL"}, {"anbei"}},
                     {joined[4], {"HO"}, {"NUTTE"}},
                     {keys[0], {"DNS-Server"}, {"Domänennamen"}},
                     {keys[1], {"CPU-Auslastung"}, {"Rechner"}},
                     {keys[2], {"PIN"}, {"Pin "}},
                     {doubled[0], {"R&&D"}}});
  const std::vector<std::string> german =
      Found("translate_de_en_acronym_after_mark_or_joined_translated.txt");
  ASSERT_EQ(german.size(), 4u);
  ExpectCases("de", {{german[0], {"&GW"}, {"Guinea"}},
                     {german[1], {"&KH"}, {"Cambodia"}},
                     {german[2], {"W8BW/KPL"}},
                     {german[3], {"CT8-RO", "on"}, {"Romania"}}});
}

// Each form first, inside and last, with acronyms whose small letters are
// words of the package ("kt", "wt", "ho") or that the package expands
// ("GW": Guinea-Bissau); and what stays translated: a heading that is a
// word, a word written for weight.
TEST_F(AcronymsProgramTest, AcronymFormsInPositionsOfOurOwn) {
  ExpectCases("en", {{"KT", {"KT"}, {"KILOTONNE"}},
                     {"KT: %s", {"KT"}, {"KILOTONNE"}},
                     {"Select WT: %s", {"WT"}, {"GEWICHT", "Gewicht"}},
                     {"The sensor shows *WT* now.", {"*WT*"}, {"GEWICHT", "Gewicht"}},
                     {"Read KT/PAU first.", {"KT/PAU"}},
                     {"The value is KT-PAU.", {"KT-PAU"}},
                     {"WT off", {"WT", "aus"}},
                     {"Set the level (KT) now.", {"(KT)"}},
                     {"HO and KT are codes.", {"HO", "KT"}, {"Nutte", "Kilotonne"}},
                     {"Open &KT settings", {"&KT"}},
                     // A mark opening the acronym of a label that ends with
                     // an ellipsis.
                     {"Export as _PDF\u2026", {"_PDF", "exportieren\u2026"}, {"Verfrachtung"}},
                     {"Open as _KT\u2026", {"_KT", "\u00f6ffnen"}, {"Offen"}},
                     {"Send &SMS...", {"&SMS", "senden"}},
                     {"The CPU load is high.", {"CPU-Auslastung"}, {"Rechner"}},
                     {"Restart the DNS server.", {"DNS-Server"}, {"Domänennamen"}},
                     {"Enter the PIN code now.", {"PIN"}, {"Pin "}},
                     {"ERROR: %s", {"FEHLER"}, {"ERROR"}},
                     {"Do NOT touch the cable.", {"NICHT"}, {"NOT"}}});
  ExpectCases("de", {{"KH", {"KH"}, {"Cambodia"}},
                     {"GW: %s", {"GW"}, {"Guinea"}},
                     {"Status: GW aus", {"GW", "off"}, {"Guinea"}},
                     {"Die Verbindung KH/GW ist aus.", {"KH/GW"}},
                     {"RO-CT8 ist bereit.", {"RO-CT8"}, {"Romania"}},
                     {"*KH* ist bereit.", {"*KH*"}, {"Cambodia"}},
                     {"Der Wert (GW) ist hoch.", {"(GW)"}},
                     {"Der Wert ist RO.", {"RO"}, {"Romania"}},
                     {"FEHLER: %s", {"ERROR"}, {"FEHLER"}},
                     {"Als _PDF exportieren\u2026", {"Export as _PDF\u2026"}}});
}

}  // namespace
}  // namespace lingoweave::examples
