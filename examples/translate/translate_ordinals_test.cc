// Ordinals through lingoweave-translate on the demo package: an ordinal is
// the other language's ordinal, declined for its noun, in labels and in
// sentences alike ("Open the tenth file": "Die zehnte Datei öffnen", "The
// thousandth visitor ...": "Der tausendste Besucher ..."), never a
// fraction's noun nor a compound's part; fractions and "second" the unit
// of time stay what they are.
#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::ReportedLines;
using program_testing::RunOverLines;

// A line and what its translation must hold and must not.
struct OrdinalCase {
  std::string source;
  std::vector<std::string> holds;
  std::vector<std::string> lacks = {};
  // Whether the line comes out with nothing reported.
  bool kept = true;
};

// The German names of fractions and of a thousandth part that an ordinal
// came out as, and the cardinals an English ordinal came out as.
const std::vector<std::string> kNotGermanOrdinals = {
    "Zehntel", "Achtel", "Neuntel", "Zw\u00f6lftel", "Dezim", "Promille", "Drei\u00dfigstel"};
const std::vector<std::string> kNotEnglishOrdinals = {"eight file", "Eight Error", "ten folder"};

class OrdinalsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("ordinals");
  }

  // Each case's translation holds its phrases and lacks the others, English
  // judged without regard to letter case; a kept line is reported nowhere.
  void Expect(const std::string& from, const std::string& to,
              const std::vector<OrdinalCase>& cases) {
    std::vector<std::string> lines;
    for (const OrdinalCase& c : cases) lines.push_back(c.source);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    ASSERT_NE(run.exit_code, 2) << run.err;
    const std::map<int, std::string> reported = ReportedLines(run.err);
    const bool into_english = to == "en";
    const auto in_case = [&](const std::string& text) {
      return into_english ? absl::AsciiStrToLower(text) : text;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
      const OrdinalCase& c = cases[i];
      const std::string said = in_case(out[i]);
      for (const std::string& phrase : c.holds) {
        EXPECT_TRUE(absl::StrContains(said, in_case(phrase)))
            << c.source << " -> " << out[i] << " lacks " << phrase;
      }
      std::vector<std::string> lacks = c.lacks;
      const std::vector<std::string>& wrong = into_english ? kNotEnglishOrdinals : kNotGermanOrdinals;
      lacks.insert(lacks.end(), wrong.begin(), wrong.end());
      for (const std::string& phrase : lacks) {
        EXPECT_FALSE(absl::StrContains(out[i], phrase))
            << c.source << " -> " << out[i] << " holds " << phrase;
      }
      if (c.kept) {
        const auto report = reported.find(static_cast<int>(i) + 1);
        EXPECT_TRUE(report == reported.end()) << c.source << " -> " << out[i] << ": "
                                              << report->second;
      }
    }
  }

  std::string dir_;
};

std::vector<std::string> FoundLines(const char* name) {
  return absl::StrSplit(absl::StripTrailingAsciiWhitespace(
                            ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", name))),
                        '\n');
}

// Each found line with the forms its ordinal takes, in the file's order.
std::vector<OrdinalCase> Found(const char* name,
                               const std::vector<std::vector<std::string>>& holds) {
  const std::vector<std::string> lines = FoundLines(name);
  EXPECT_EQ(lines.size(), holds.size()) << name;
  std::vector<OrdinalCase> cases;
  for (size_t i = 0; i < lines.size() && i < holds.size(); ++i) {
    cases.push_back({lines[i], holds[i]});
  }
  return cases;
}

TEST_F(OrdinalsProgramTest, FoundOrdinalsComeOutAsOrdinals) {
  std::vector<OrdinalCase> english =
      Found("translate_en_de_ordinal_label_made_fraction_or_compound.txt",
            {{"zehnte Datei"},
             {"achte Datei"},
             {"neunte Seite"},
             {"Zw\u00f6lfter Apfel"},
             {"drei\u00dfigsten Kontakt"}});
  const std::vector<OrdinalCase> thousandth =
      Found("translate_en_de_thousandth_read_as_per_mille.txt",
            {{"Der tausendste Besucher"}, {"tausendste Seite"}});
  english.insert(english.end(), thousandth.begin(), thousandth.end());
  Expect("en", "de", english);
  Expect("de", "en",
         Found("translate_de_en_ordinal_eighth_made_cardinal.txt",
               {{"the eighth file"}, {"eighth error"}}));
}

// The same ordinals where the found lines did not put them: last, after a
// preposition, in a command with a count, as a masculine object, in
// capitals, and bare scales, both ways.
TEST_F(OrdinalsProgramTest, OrdinalsStayOrdinalsInOtherPlaces) {
  Expect("en", "de",
         {{"The winner is the tenth.", {"zehnte"}},
          {"The file is in the twelfth folder.", {"zw\u00f6lften Ordner"}},
          {"Move to the eighth folder", {"achten Ordner"}},
          {"Copy three files to the tenth folder.", {"drei Dateien", "zehnten Ordner"}},
          {"Open the tenth folder.", {"den zehnten Ordner"}},
          {"Never open the tenth file", {"zehnte Datei"}},
          {"Open the twenty-first file", {"einundzwanzigste Datei"}},
          {"OPEN THE TENTH FILE", {"ZEHNTE DATEI"}},
          {"THE THOUSANDTH VISITOR GETS A PRIZE.", {"DER TAUSENDSTE BESUCHER"}},
          {"The millionth visitor gets a prize.", {"Der millionste Besucher"}},
          {"Today is the hundredth day.", {"hundertste Tag"}}});
  Expect("de", "en",
         {{"\u00d6ffnen Sie die achte Datei.", {"eighth file"}},
          {"Die Datei liegt im achten Ordner.", {"eighth folder"}},
          {"Sie ist die zehnte.", {"tenth"}},
          {"Der tausendste Besucher bekommt einen Preis.", {"thousandth visitor"}, {"one"}},
          {"Kopieren Sie drei Dateien in den zehnten Ordner.", {"three files", "tenth folder"}},
          {"Die hundertste Seite drucken", {"hundredth page"}},
          {"\u00d6FFNEN SIE DIE ACHTE DATEI.", {"EIGHTH"}, {}, false}});
}

// Fractions stay fractions and "second" the unit of time stays the unit;
// "second" before a noun is the ordinal.
TEST_F(OrdinalsProgramTest, FractionsAndTheUnitSecondStayWhatTheyAre) {
  Expect("en", "de",
         {{"Select the second item.", {"zweiten"}},
          {"Wait one second.", {"eine Sekunde"}, {"zweite"}},
          {"One third of the disk is free.", {"Drittel"}, {"dritte"}},
          {"Wait one thousandth of a second.", {"Tausendstel", "Sekunde"}, {"tausendste "}}});
  // A tenth part is the fraction's noun, which the ordinals' judge forbids.
  ProgramRun run;
  const std::vector<std::string> tenth = RunOverLines(
      dir_, {"--from", "en", "--to", "de"}, {"Only a tenth of the files were copied."}, &run);
  EXPECT_TRUE(absl::StrContains(tenth[0], "Zehntel")) << tenth[0];
  EXPECT_FALSE(absl::StrContains(tenth[0], "zehnte ")) << tenth[0];
  Expect("de", "en",
         {{"Drei Viertel des Speichers sind frei.", {"Three quarters"}, {}, false},
          {"Ein Drittel der Dateien ist weg.", {"third"}, {}, false},
          {"Warten Sie eine Sekunde.", {"second"}, {"two"}}});
}

}  // namespace
}  // namespace lingoweave::examples
