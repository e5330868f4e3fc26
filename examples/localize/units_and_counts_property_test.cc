// Units, hours and counts in every form, through lingoweave-translate
// (lines of its standard input) and lingoweave-localize (a file of
// strings), both ways: "second" after one is the unit, "ein Uhr" one
// o'clock, digits and a scale word count their noun as more than one,
// counts in capitals (with "SS" for "ß") keep number and plural, a
// hyphen between blanks joins a ten to its unit while a range stays a
// range, and "left" after a count is what remains ("noch … übrig"). Each output is judged
// by this file's own lists: words it must hold and words it must not.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/localize/both_programs_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

// A source line and what its translation must hold: each of `wanted` (one
// of the forms between '|'), none of `unwanted`; compared without regard
// to letter case unless `cased`.
struct Case {
  std::string source;
  std::vector<std::string> wanted;
  std::vector<std::string> unwanted;
  bool cased = false;
};

std::string Judge(const Case& c, const std::string& out) {
  const std::string text = c.cased ? out : absl::AsciiStrToLower(out);
  for (const std::string& wanted : c.wanted) {
    bool found = false;
    for (absl::string_view form : absl::StrSplit(wanted, '|')) {
      found = found || absl::StrContains(text, c.cased ? std::string(form)
                                                       : absl::AsciiStrToLower(form));
    }
    if (!found) return absl::StrCat("lacks \"", wanted, "\"");
  }
  for (const std::string& unwanted : c.unwanted) {
    if (absl::StrContains(text, c.cased ? unwanted : absl::AsciiStrToLower(unwanted))) {
      return absl::StrCat("holds \"", unwanted, "\"");
    }
  }
  return "";
}

// A noun in both languages, singular and plural; `en_plural` may list
// several senses ("errors|mistakes").
struct Noun {
  const char* de;
  const char* de_plural;
  const char* en;
  const char* en_plural;
};

constexpr Noun kNouns[] = {
    {"Datei", "Dateien", "file", "files"},
    {"Ordner", "Ordner", "folder", "folders"},
    {"Benutzer", "Benutzer", "user", "users"},
};

// Counts of more than one: digits, English and German words, and German
// in capitals with "SS".
struct CountForm {
  const char* digits;
  const char* en;
  const char* de;
  const char* de_capitals;  // German with "SS" for "ß"
};

constexpr CountForm kCounts[] = {
    {"30", "thirty", "drei\u00dfig", "DREISSIG"},
    {"33", "thirty-three", "dreiunddrei\u00dfig", "DREIUNDDREISSIG"},
    {"28", "twenty-eight", "achtundzwanzig", "ACHTUNDZWANZIG"},
    {"3", "three", "drei", "DREI"},
    {"960", "nine hundred sixty", "neunhundertsechzig", "NEUNHUNDERTSECHZIG"},
};

// Scale words after digits, German after one and after more.
struct Scale {
  const char* en;
  const char* de_one;
  const char* de_many;
};

constexpr Scale kScales[] = {
    {"million", "Million", "Millionen"},
    {"billion", "Milliarde", "Milliarden"},
};

std::string Upper(absl::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = absl::ascii_toupper(static_cast<unsigned char>(c));
  return upper;
}

// English sources and what their German must hold.
std::vector<Case> EnglishCases() {
  std::vector<Case> cases;
  // "second" after one and no noun is the unit; before a noun or after
  // "the" it is the ordinal.
  for (const char* one : {"a", "one"}) {
    const std::string unit = absl::StrCat(one, " second");
    for (const std::string& line :
         {absl::StrCat("Wait ", unit, "."), absl::StrCat("Just ", unit, ", please."),
          absl::StrCat("Give me ", unit, "."), absl::StrCat("Hold on ", unit, " and retry.")}) {
      cases.push_back({line, {"eine Sekunde"}, {"zweite"}});
    }
    cases.push_back(
        {absl::StrCat("Make ", one, " second copy."), {"zweite"}, {"Sekunde"}});
  }
  cases.push_back({"Take the second.", {"zweite"}, {"Sekunde", "Nachschlag"}});
  // One o'clock.
  for (const std::string& line :
       {std::string("It is one o'clock."), std::string("We meet at one o'clock."),
        std::string("One o'clock")}) {
    cases.push_back({line, {"ein Uhr"}, {"eins Uhr"}});
  }
  // Digits and a scale word count their noun; a count of one in words
  // takes the scale word's gender.
  for (const Scale& scale : kScales) {
    for (const Noun& noun : kNouns) {
      for (const char* digits : {"2", "5", "12"}) {
        const std::string count = absl::StrCat(digits, " ", scale.en, " ", noun.en_plural);
        const std::string wanted = absl::StrCat(digits, " ", scale.de_many, " ", noun.de_plural);
        cases.push_back({count, {wanted}, {}, true});
        cases.push_back({absl::StrCat("There are ", count, "."), {wanted}, {}, true});
      }
    }
    cases.push_back({absl::StrCat("one hundred and one ", scale.en, " files"),
                     {absl::StrCat("einhunderteine ", scale.de_many)}, {}});
    cases.push_back({absl::StrCat("one ", scale.en, " files"),
                     {absl::StrCat("eine ", scale.de_one)}, {}});
  }
  // Counts in capitals come back in capitals, the noun plural.
  for (const CountForm& count : kCounts) {
    if (absl::StrContains(count.en, " ")) continue;
    cases.push_back({Upper(absl::StrCat(count.en, " files")),
                     {absl::StrCat(Upper(absl::StrCat(count.de_capitals)), " DATEIEN")},
                     {},
                     true});
  }
  // A hyphen between blanks joins a ten and its unit; a range stays.
  cases.push_back({"Forty - two files", {"zweiundvierzig Dateien"}, {"vierzig -"}});
  cases.push_back({"Copy thirty - one files.", {"einunddrei\u00dfig Dateien"}, {}});
  cases.push_back({"five - six files", {"f\u00fcnf", "sechs"}, {"elf"}});
  cases.push_back({"Wait twenty - thirty minutes.", {"zwanzig", "drei\u00dfig"}, {"f\u00fcnfzig"}});
  // "left" after a count is what remains.
  for (const Noun& noun : kNouns) {
    cases.push_back({absl::StrCat("3 ", noun.en_plural, " left"),
                     {absl::StrCat("noch 3 ", noun.de_plural), "\u00fcbrig"}, {"abgefahren"}});
    cases.push_back({absl::StrCat("You have %d ", noun.en_plural, " left."),
                     {absl::StrCat("noch %d ", noun.de_plural), "\u00fcbrig"}, {"abgefahren"}});
    cases.push_back({absl::StrCat("Only four ", noun.en_plural, " left."),
                     {absl::StrCat("vier ", noun.de_plural), "\u00fcbrig"}, {"abgefahren"}});
  }
  return cases;
}

// German sources and what their English must hold.
std::vector<Case> GermanCases() {
  std::vector<Case> cases;
  for (const std::string& line :
       {std::string("Es ist ein Uhr."), std::string("Um ein Uhr beginnt das Treffen."),
        std::string("Wir treffen uns um ein Uhr.")}) {
    cases.push_back({line, {"one o'clock"}, {"a clock"}});
  }
  cases.push_back({"Seite eins", {"one"}, {"o'clock"}});
  for (const Scale& scale : kScales) {
    for (const Noun& noun : kNouns) {
      for (const char* digits : {"2", "5", "12"}) {
        const std::string count = absl::StrCat(digits, " ", scale.de_many, " ", noun.de_plural);
        const std::string wanted = absl::StrCat(digits, " ", scale.en, " ", noun.en_plural);
        cases.push_back({count, {wanted}, {}, true});
        cases.push_back({absl::StrCat("Es gibt ", count, "."), {wanted}, {}, true});
      }
      cases.push_back({absl::StrCat("1 ", scale.de_one, " ", noun.de_plural, " gefunden"),
                       {absl::StrCat("1 ", scale.en, " ", noun.en_plural)}, {}, true});
    }
  }
  // Counts in capitals, "ß" written "SS", alone and in a sentence.
  for (const CountForm& count : kCounts) {
    for (const Noun& noun : kNouns) {
      const std::string wanted = Upper(absl::StrCat(count.en, " ", noun.en_plural));
      const std::string counted =
          absl::StrCat(count.de_capitals, " ", Upper(noun.de_plural));
      cases.push_back({counted, {wanted}, {}, true});
      cases.push_back({absl::StrCat("ES GIBT ", counted, "."), {wanted}, {}, true});
    }
  }
  // What remains: "noch … übrig".
  for (const Noun& noun : kNouns) {
    cases.push_back({absl::StrCat("noch 3 ", noun.de_plural, " \u00fcbrig"),
                     {absl::StrCat("3 ", noun.en_plural, " left")}, {"more"}});
    cases.push_back({absl::StrCat("Sie haben noch drei ", noun.de_plural, " \u00fcbrig."),
                     {absl::StrCat("three ", noun.en_plural, " left")}, {"more"}});
  }
  // A range stays a range.
  cases.push_back({"zwei - drei Tage", {"two", "three"}, {"five"}});
  cases.push_back({"Es dauert zwei - drei Tage.", {"two", "three"}, {"five"}});
  return cases;
}

// The program's line for each case; empty where it failed (`failure` says
// why).
std::vector<std::string> RunProgram(const std::string& program, bool standard_input,
                                    const std::string& from, const std::vector<Case>& cases,
                                    std::string* failure) {
  char pattern[] = "/tmp/lingoweave_units_and_counts-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *failure = "cannot make a temporary directory";
    return {};
  }
  const std::string dir = pattern;
  std::string input;
  for (const Case& c : cases) absl::StrAppend(&input, c.source, "\n");
  const int exit = both_programs::internal::RunIn(dir, program, from, from == "en" ? "de" : "en",
                                                  "lines.txt", input, standard_input);
  std::vector<std::string> out =
      absl::StrSplit(both_programs::ReadFileBytes(dir + "/out"), '\n');
  // The translator's 1 says a line was reported.
  if ((exit != 0 && exit != 1) || out.size() != cases.size() + 1) {
    *failure = absl::StrCat(program, ": exit ", exit, ", ", out.size(), " lines, ",
                            both_programs::ReadFileBytes(dir + "/err"));
    out.clear();
  } else {
    out.pop_back();
  }
  std::filesystem::remove_all(dir);
  return out;
}

TEST(UnitsAndCountsPropertyTest, UnitsHoursAndCountsAreTranslatedRight) {
  for (const std::string from : {"en", "de"}) {
    const std::vector<Case> cases = from == "en" ? EnglishCases() : GermanCases();
    for (const auto& [program, standard_input] :
         {std::make_pair(std::string(LW_TRANSLATE_PROGRAM), true),
          std::make_pair(std::string(LW_LOCALIZE_PROGRAM), false)}) {
      std::string failure;
      const std::vector<std::string> out =
          RunProgram(program, standard_input, from, cases, &failure);
      ASSERT_EQ(out.size(), cases.size()) << failure;
      std::vector<std::string> wrong;
      for (size_t i = 0; i < cases.size(); ++i) {
        const std::string fault = Judge(cases[i], out[i]);
        if (!fault.empty()) {
          wrong.push_back(absl::StrCat(cases[i].source, " -> ", out[i], " (", fault, ")"));
        }
      }
      EXPECT_TRUE(wrong.empty()) << program << " from " << from << ": " << wrong.size()
                                 << " of " << cases.size() << ":\n"
                                 << absl::StrJoin(wrong, "\n");
    }
  }
}

}  // namespace
}  // namespace lingoweave::localize
