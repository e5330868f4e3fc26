// Number words and number signs through lingoweave-translate on the demo
// package: a German number word is a number where it counts or stands as a
// value, and the verb, the noun or a verb's particle where its slot makes it
// one ("Wir sieben das Mehl", "Zuerst sieben die Kinder …": "sieve"); "no.",
// "No." and "Nr." in any letter case before what they number (digits, a
// placeholder, a number word) are the number sign, one sentence and never
// a negation.
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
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

// What a line's translation must hold and must not: each of `some` is a
// list of which one word or phrase stands whole, and none of `none` stands.
struct NumberLineJudged {
  const char* line;
  std::vector<std::vector<const char*>> some;
  std::vector<const char*> none;
};

// The English number words the German ones of these lines mean, and the
// German words of a negation: a number word read as a number, or a number
// sign read as "no", shows in one of them.
const std::vector<const char*> kEnglishOfNumberWords = {"seven", "Seven", "eight", "Eight",
                                                  "eleven", "Eleven"};
const std::vector<const char*> kGermanWordsOfNo = {"nein", "Nein", "kein", "keine", "Keine",
                                                   "KEINE", "nicht"};

class NumberWordsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory("number_words");
  }

  // Translates the lines in one run, with the reports expected, and judges
  // each line.
  void ExpectJudged(const std::string& from, const std::string& to,
                    const std::vector<NumberLineJudged>& cases, const std::string& reported = "") {
    std::vector<std::string> lines;
    for (const NumberLineJudged& c : cases) lines.push_back(c.line);
    ProgramRun run;
    const std::vector<std::string> out =
        RunOverLines(dir_, {"--from", from, "--to", to}, lines, &run);
    EXPECT_EQ(run.err, reported) << from << "-" << to;
    for (size_t i = 0; i < cases.size(); ++i) {
      for (const std::vector<const char*>& one_of : cases[i].some) {
        bool holds = false;
        for (const char* word : one_of) holds = holds || WholeOccurrences(out[i], word) > 0;
        EXPECT_TRUE(holds) << cases[i].line << " -> " << out[i] << " (lacks " << one_of[0]
                           << ")";
      }
      for (const char* word : cases[i].none) {
        EXPECT_EQ(WholeOccurrences(out[i], word), 0u)
            << cases[i].line << " -> " << out[i] << " (holds " << word << ")";
      }
    }
  }

  static std::vector<std::string> FoundLines(const char* file) {
    return absl::StrSplit(ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file)), '\n',
                          absl::SkipEmpty());
  }

  std::string dir_;
};

// The found lines: "sieben" last after a modal is the verb, "Gib Acht" the
// idiom, "Der Elf" the noun (the package's sense of the masculine "Elf"),
// each never the number; then the same in other slots, and the numbers
// that stay numbers beside them.
TEST_F(NumberWordsProgramTest, ANumberWordIsTheVerbNounOrIdiomItsSlotMakesIt) {
  const std::vector<std::vector<const char*>> kFoundSenses = {
      {"sieve", "screen"}, {"attention", "look out"}, {"fairy", "elf"}};
  const std::vector<std::string> found = FoundLines("translate_de_en_number_homograph_read_as_number.txt");
  ASSERT_EQ(found.size(), kFoundSenses.size());
  std::vector<NumberLineJudged> cases;
  for (size_t i = 0; i < found.size(); ++i) {
    cases.push_back({found[i].c_str(), {kFoundSenses[i]}, kEnglishOfNumberWords});
  }
  // A subordinate clause, a question, an idiom asked, a noun as an object.
  cases.push_back({"Weil wir den Sand sieben, dauert es lange.", {{"sieve", "screen"}},
                   kEnglishOfNumberWords});
  cases.push_back({"Sieben wir den Sand?", {{"sieve", "Sieve", "screen"}}, kEnglishOfNumberWords});
  cases.push_back({"Wann gibst du Acht?", {{"attention", "look out"}}, kEnglishOfNumberWords});
  cases.push_back({"Sie sieht einen Elf.", {{"fairy", "elf"}}, kEnglishOfNumberWords});
  // Numbers by their slot: a team or a number after "die", a count.
  cases.push_back({"Die Elf spielt heute.", {{"eleven", "Eleven"}}, {}});
  cases.push_back({"Die Sieben ist eine Primzahl.", {{"seven", "Seven"}}, {"sieve"}});
  cases.push_back({"Sieben Dateien fehlen.", {{"Seven", "seven"}}, {"sieve"}});
  // The verb and the idiom come out right in the German order, which the
  // check reports.
  ExpectJudged("de", "en", cases,
               "lingoweave-translate: line 5: translated, not all kept; the question came out in "
               "a statement's order\n"
               "lingoweave-translate: line 6: translated, not all kept; the question came out in "
               "a statement's order\n");
}

// The found lines: "no. of" is the number of what follows, one sentence
// with no negation; then the sign first, before a number and a
// placeholder, in capitals, and back into English.
TEST_F(NumberWordsProgramTest, NoAndNrBeforeWhatTheyNumberAreTheNumberSign) {
  std::vector<NumberLineJudged> cases;
  const std::vector<std::string> found = FoundLines("translate_en_de_number_sign_read_as_negation.txt");
  ASSERT_EQ(found.size(), 2u);
  for (const std::string& line : found) {
    cases.push_back({line.c_str(), {{"Anzahl"}}, kGermanWordsOfNo});
  }
  cases.push_back({"No. 4 was sent.", {{"Nr"}}, kGermanWordsOfNo});
  cases.push_back({"Open page no. %d now.", {{"Nr"}, {"%d"}}, kGermanWordsOfNo});
  // Before a placeholder that an ordinal follows, which reads it as a count.
  cases.push_back({"Print folder no. {n} second.", {{"Nr"}, {"{n}"}}, kGermanWordsOfNo});
  cases.push_back({"NO. 5 WAS SENT", {{"NR"}}, kGermanWordsOfNo});
  cases.push_back({"Count the no. of files.", {{"Anzahl"}}, kGermanWordsOfNo});
  ExpectJudged("en", "de", cases);
  ExpectJudged("de", "en",
               {{"Nr. 4 ist leer.", {{"No"}}, {"Nr"}},
                {"Seite Nr. 9 ist leer.", {{"no"}}, {"Nr"}}});
}

// The found lines of number words in their clause: "sieben" the verb after
// a fronted adverb, question word or noun subject, "Elf" the noun after an
// article and an adjective that fit it, "acht" a count where a noun
// follows that it counts (no idiom then); the idiom "sich in Acht nehmen",
// which the package lacks, leaves "Acht" as written and reported, never
// the number, and so does "außer Acht lassen". Then the same rules where the found lines do not put them.
TEST_F(NumberWordsProgramTest, FoundNumberWordsTakeTheirClausesReading) {
  const std::vector<std::vector<const char*>> kFoundSenses = {
      {"sieve", "screen"}, {"sieve", "screen"}, {"sieve", "screen"},
      {"fairy", "elf"},    {"Acht"},            {"eight"}};
  const std::vector<std::string> found =
      FoundLines("translate_de_en_number_homograph_read_as_number_or_idiom.txt");
  ASSERT_EQ(found.size(), kFoundSenses.size());
  std::vector<NumberLineJudged> cases;
  for (size_t i = 0; i < found.size(); ++i) {
    std::vector<const char*> none = {"Seven", "seven", "Eight", "Eleven", "eleven"};
    if (i == 5) none = {"attention", "Seven", "Eleven"};
    cases.push_back({found[i].c_str(), {kFoundSenses[i]}, none});
  }
  // The verb after a prepositional phrase, an adjective's noun, before the
  // polite pronoun; before a verb and a noun the number.
  cases.push_back({"Im Garten sieben die Kinder den Sand.", {{"sieve", "screen"}}, kEnglishOfNumberWords});
  cases.push_back(
      {"Die kleinen Kinder sieben heute den Sand.", {{"sieve", "screen"}}, kEnglishOfNumberWords});
  cases.push_back({"Wann sieben wir das Mehl?", {{"sieve", "screen"}}, kEnglishOfNumberWords});
  cases.push_back({"Dann sieben Sie das Mehl.", {{"sieve", "screen"}}, kEnglishOfNumberWords});
  cases.push_back({"Nur sieben sind da.", {{"seven"}}, {"sieve"}});
  cases.push_back({"Heute kommen sieben neue Kinder.", {{"seven"}}, {"sieve"}});
  // The noun after the verb; after a preposition or a noun "der" is no
  // masculine's and the number stays.
  cases.push_back({"Im Wald tanzt ein alter Elf.", {{"fairy", "elf"}}, kEnglishOfNumberWords});
  cases.push_back({"Schl\u00e4ft der kleine Elf?", {{"fairy", "elf"}}, kEnglishOfNumberWords});
  cases.push_back({"Wir spielen mit der Elf.", {{"Eleven", "eleven"}}, {"fairy", "elf"}});
  // A count before adjectives and their noun, in a command and a statement.
  cases.push_back({"Gib acht neue Dateien frei.", {{"eight"}}, {"attention"}});
  cases.push_back({"Morgen gibt es acht kleine \u00c4pfel.", {{"eight"}}, {"attention"}});
  cases.push_back({"Nimm dich in Acht!", {{"Acht"}}, {"Eight", "eight"}});
  // So does "außer Acht lassen", the idiom's words apart or together; before
  // the noun it counts, "acht" after "außer" is the number.
  cases.push_back({"Lass das au\u00dfer Acht.", {{"Acht"}}, {"Eight", "eight"}});
  cases.push_back({"Er lie\u00df die Regel au\u00dfer Acht.", {{"Acht"}}, {"Eight", "eight"}});
  cases.push_back({"Alle au\u00dfer acht Dateien sind da.", {{"eight"}}, {"Acht"}});
  // The questions keep the German order ("Why sieve the bakers …?"), which
  // the check reports.
  ExpectJudged("de", "en", cases,
               "lingoweave-translate: line 2: translated, not all kept; the question came out in "
               "a statement's order\n"
               "lingoweave-translate: line 5: partly translated; no translation for \"Acht\"\n"
               "lingoweave-translate: line 9: translated, not all kept; the question came out in "
               "a statement's order\n"
               "lingoweave-translate: line 18: partly translated; no translation for \"Acht\"\n"
               "lingoweave-translate: line 19: partly translated; no translation for \"Acht\"\n"
               "lingoweave-translate: line 20: partly translated; no translation for \"Acht\"\n");
}

// The found lines of a number sign before a number word: the sign, no
// negation, one sentence; then first, in capitals, with a capital on the
// number word, and back into English.
TEST_F(NumberWordsProgramTest, FoundSignsBeforeNumberWordsAreNumberSigns) {
  const std::vector<std::string> found =
      FoundLines("translate_en_de_number_sign_before_number_word_read_as_negation.txt");
  ASSERT_EQ(found.size(), 3u);
  const std::vector<std::vector<const char*>> kNumbers = {{"sechs"}, {"dreizehn"}, {"f\u00fcnf"}};
  std::vector<NumberLineJudged> cases;
  for (size_t i = 0; i < found.size(); ++i) {
    cases.push_back({found[i].c_str(), {{"Nr"}, kNumbers[i]}, kGermanWordsOfNo});
  }
  cases.push_back({"NO. SEVEN is free.", {{"NR"}, {"SIEBEN"}}, kGermanWordsOfNo});
  cases.push_back({"Open page No. Twelve.", {{"Nr"}, {"Zw\u00f6lf", "zw\u00f6lf"}}, kGermanWordsOfNo});
  ExpectJudged("en", "de", cases);
  ExpectJudged("de", "en",
               {{"Seite NR. sechs", {{"NO"}, {"six"}}, {"NR"}},
                {"Zimmer nr. Dreizehn ist frei.", {{"no"}, {"Thirteen", "thirteen"}}, {"nr"}}});
}

// A number sign is one sentence with what it numbers: no path of several
// sentences, and "no" at a sentence's end still negates.
TEST_F(NumberWordsProgramTest, TheNumberSignCutsNoSentence) {
  ProgramRun run;
  const std::vector<std::string> out =
      RunOverLines(dir_, {"--from", "en", "--to", "de", "--show-path"},
                   {"Print page no. 7 now.", "Say no. Then go.", "Print page no. seven now."},
                   &run);
  EXPECT_FALSE(absl::StrContains(out[0], "several sentences")) << out[0];
  EXPECT_TRUE(absl::StrContains(out[1], "several sentences")) << out[1];
  EXPECT_FALSE(absl::StrContains(out[2], "several sentences")) << out[2];
}

}  // namespace
}  // namespace lingoweave::examples
