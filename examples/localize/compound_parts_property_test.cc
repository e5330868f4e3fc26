// Compounds whose parts are number words or adjectives, generated from this
// test's own tables, both ways, in the slots of a sentence and of a label
// (subject, command object, question, label, command label), through
// lingoweave-translate and lingoweave-localize (a file of strings and a
// template): "Ein-Klick-Bestellung", "Rot-Grün-Ansicht",
// "Dunkel-Vorschau"; "one-click order", "red-green view", "small-icon
// view". The judge reads each output by the tables: every number word and
// adjective of the compound said in the other language, none copied as
// the source writes it, and the compound never copied whole. An output
// that is not right is reported by its program or counted silent; the
// counts per form and program are printed, and no line may be silent.

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using programs_run::RunPrograms;
using programs_run::SmallLetters;
using programs_run::Written;

// The runs of letters of a text in small letters (a byte above 0x7f is a
// letter's): "one-click" is "one", "click".
std::vector<std::string> WordsOf(absl::string_view text) {
  return programs_run::WordsAsWritten(SmallLetters(text));
}

// A part of a compound as the source writes it, and its words in the
// other language (small letters).
struct Part {
  std::string written;
  std::vector<std::string> read;
};

// Whether the output says the part: into English a word of its reading
// stands whole; into German, which writes compounds together, inside a
// word ("schwarzweiß" says "schwarz").
bool Says(const std::vector<std::string>& words, const Part& part, bool into_german) {
  for (const std::string& read : part.read) {
    for (const std::string& word : words) {
      if (into_german ? absl::StrContains(word, read) : word == read) return true;
    }
  }
  return false;
}

struct Probe {
  std::string form;
  std::string line;
  // The compound as written, and its parts the judge reads.
  std::string compound;
  std::vector<Part> parts;
};

// What is wrong with `out` for the probe, empty where it is right.
std::string Fault(const Probe& probe, const std::string& out, bool into_german) {
  if (absl::StrContains(out, probe.compound)) return "the compound copied";
  const std::vector<std::string> words = WordsOf(out);
  for (const Part& part : probe.parts) {
    if (!Says(words, part, into_german)) return absl::StrCat("\"", part.written, "\" not said");
    const std::string source = SmallLetters(part.written);
    if (std::find(part.read.begin(), part.read.end(), source) == part.read.end() &&
        std::find(words.begin(), words.end(), source) != words.end()) {
      return absl::StrCat("\"", part.written, "\" copied");
    }
  }
  return "";
}

const std::vector<Part>& NumbersFrom(bool english) {
  static const auto* const kEnglish = new std::vector<Part>{
      {"one", {"ein", "eins"}}, {"two", {"zwei"}},  {"three", {"drei"}},
      {"four", {"vier"}},       {"five", {"fünf"}}, {"six", {"sechs"}},
      {"eight", {"acht"}},      {"ten", {"zehn"}},  {"twelve", {"zwölf"}}};
  static const auto* const kGerman = new std::vector<Part>{
      {"Ein", {"one"}},   {"Zwei", {"two"}},  {"Drei", {"three"}},
      {"Vier", {"four"}}, {"Fünf", {"five"}}, {"Sechs", {"six"}},
      {"Acht", {"eight"}}, {"Zehn", {"ten"}}, {"Zwölf", {"twelve"}}};
  return english ? *kEnglish : *kGerman;
}

// Pairs of adjectives a compound joins.
const std::vector<std::pair<Part, Part>>& AdjectivePairsFrom(bool english) {
  static const auto* const kEnglish = new std::vector<std::pair<Part, Part>>{
      {{"black", {"schwarz"}}, {"white", {"weiß"}}},
      {{"red", {"rot"}}, {"green", {"grün"}}},
      {{"blue", {"blau"}}, {"yellow", {"gelb"}}}};
  static const auto* const kGerman = new std::vector<std::pair<Part, Part>>{
      {{"Schwarz", {"black"}}, {"Weiß", {"white"}}},
      {{"Rot", {"red"}}, {"Grün", {"green"}}},
      {{"Blau", {"blue"}}, {"Gelb", {"yellow"}}},
      {{"Hell", {"light", "bright"}}, {"Dunkel", {"dark"}}}};
  return english ? *kEnglish : *kGerman;
}

// Adjectives before a noun of the compound.
const std::vector<Part>& AdjectivesFrom(bool english) {
  static const auto* const kEnglish = new std::vector<Part>{
      {"dark", {"dunkel"}}, {"small", {"klein"}}, {"large", {"groß"}},
      {"red", {"rot"}},     {"blue", {"blau"}},   {"new", {"neu"}}};
  static const auto* const kGerman = new std::vector<Part>{
      {"Dunkel", {"dark"}}, {"Hell", {"light", "bright"}}, {"Klein", {"small"}},
      {"Rot", {"red"}},     {"Blau", {"blue"}},            {"Neu", {"new"}}};
  return english ? *kEnglish : *kGerman;
}

// The noun after a number and the head of the compound (German heads are
// feminine, so that one article serves every slot).
const std::vector<std::pair<std::string, std::string>>& CountedNounsFrom(bool english) {
  static const auto* const kEnglish = new std::vector<std::pair<std::string, std::string>>{
      {"click", "order"}, {"finger", "gesture"}, {"column", "view"}};
  static const auto* const kGerman = new std::vector<std::pair<std::string, std::string>>{
      {"Klick", "Bestellung"}, {"Finger", "Geste"}, {"Spalten", "Ansicht"}};
  return english ? *kEnglish : *kGerman;
}

std::vector<std::string> HeadsFrom(bool english) {
  return english ? std::vector<std::string>{"view", "preview"}
                 : std::vector<std::string>{"Ansicht", "Vorschau"};
}

// The slots a compound fills: a statement's subject, a command's object,
// a question, a label, a command label.
std::vector<std::string> SlotsFrom(bool english) {
  return english ? std::vector<std::string>{"The {C} is off.", "Open the {C}.", "Is the {C} on?",
                                            "{Capital}", "Show {C}"}
                 : std::vector<std::string>{"Die {C} ist aus.", "Öffnen Sie die {C}.",
                                            "Ist die {C} an?", "{Capital}", "{C} anzeigen"};
}

std::vector<Probe> ProbesFrom(bool english) {
  // Each compound with its form and parts.
  std::vector<std::tuple<std::string, std::string, std::vector<Part>>> compounds;
  const std::string joiner = english ? " " : "-";
  for (const Part& number : NumbersFrom(english)) {
    for (const auto& [noun, head] : CountedNounsFrom(english)) {
      compounds.emplace_back("number word and noun",
                             absl::StrCat(number.written, "-", noun, joiner, head),
                             std::vector<Part>{number});
    }
  }
  for (const auto& [first, second] : AdjectivePairsFrom(english)) {
    for (const std::string& head : HeadsFrom(english)) {
      compounds.emplace_back(
          "two adjectives",
          absl::StrCat(first.written, english && first.written == "black" ? "-and-" : "-",
                       second.written, joiner, head),
          std::vector<Part>{first, second});
    }
  }
  for (const Part& adjective : AdjectivesFrom(english)) {
    for (const std::string& head : HeadsFrom(english)) {
      const std::string compound = english ? absl::StrCat(adjective.written, "-icon ", head)
                                           : absl::StrCat(adjective.written, "-", head);
      compounds.emplace_back("adjective and noun", compound, std::vector<Part>{adjective});
    }
  }
  std::vector<Probe> probes;
  for (const std::string& slot : SlotsFrom(english)) {
    for (const auto& [form, compound, parts] : compounds) {
      // English writes the head apart: the compound's joined word is what
      // must not be copied.
      const std::string joined = compound.substr(0, compound.rfind(joiner));
      std::string capital = compound;
      capital[0] = absl::ascii_toupper(capital[0]);
      probes.push_back(
          {form, absl::StrReplaceAll(slot, {{"{C}", compound}, {"{Capital}", capital}}),
           english ? joined : compound, parts});
      if (slot == "{Capital}") probes.back().compound = english ? capital.substr(0, joined.size())
                                                                : compound;
    }
  }
  return probes;
}

// Right, reported and silent outputs of one form through one program.
struct Counts {
  int right = 0;
  int reported = 0;
  int silent = 0;
};

class CompoundPartsPropertyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CompoundPartsPropertyTest, EveryPartSaidOrReported) {
  const bool english = GetParam() == "en";
  const std::vector<Probe> probes = ProbesFrom(english);
  std::vector<std::string> lines;
  for (const Probe& probe : probes) lines.push_back(probe.line);
  std::string failure;
  const std::vector<Written> written = RunPrograms(GetParam(), lines, &failure);
  ASSERT_EQ(written.size(), 3u) << failure;
  ASSERT_TRUE(failure.empty()) << failure;
  std::map<std::pair<std::string, std::string>, Counts> counts;
  std::vector<std::string> silent;
  for (const Written& run : written) {
    ASSERT_EQ(run.out.size(), probes.size()) << run.program;
    for (size_t i = 0; i < probes.size(); ++i) {
      Counts& count = counts[{probes[i].form, run.program}];
      const std::string fault = Fault(probes[i], run.out[i], /*into_german=*/english);
      if (fault.empty()) {
        ++count.right;
      } else if (run.reported[i].any()) {
        ++count.reported;
      } else {
        ++count.silent;
        silent.push_back(absl::StrCat(run.program, ": ", lines[i], " -> ", run.out[i], " (",
                                      fault, ")"));
      }
    }
  }
  for (const auto& [key, count] : counts) {
    std::cout << GetParam() << " " << key.first << ", " << key.second << ": right "
              << count.right << " reported " << count.reported << " silent " << count.silent
              << "\n";
  }
  EXPECT_TRUE(silent.empty()) << silent.size() << " silent:\n" << absl::StrJoin(silent, "\n");
}

// The judge: a part said, copied, the compound copied whole.
TEST(CompoundPartsJudgeTest, TellsRightFromWrong) {
  const Probe german{"number word and noun", "Die Ein-Klick-Bestellung ist aus.",
                     "Ein-Klick-Bestellung", {{"Ein", {"one"}}}};
  EXPECT_EQ(Fault(german, "The one-click order is off.", false), "");
  EXPECT_EQ(Fault(german, "The an-click-order is off.", false), "\"Ein\" not said");
  EXPECT_EQ(Fault(german, "The Ein-Klick-Bestellung is off.", false), "the compound copied");
  const Probe pair{"two adjectives", "The black-and-white preview is on.", "black-and-white",
                   {{"black", {"schwarz"}}, {"white", {"weiß"}}}};
  EXPECT_EQ(Fault(pair, "Die schwarzweiß Vorschau ist an.", true), "");
  EXPECT_EQ(Fault(pair, "Die schwarz/Weiß white Vorschau ist an.", true), "\"white\" copied");
  EXPECT_EQ(Fault(pair, "Die Vorschau ist an.", true), "\"black\" not said");
}

INSTANTIATE_TEST_SUITE_P(BothWays, CompoundPartsPropertyTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
