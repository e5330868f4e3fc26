// Both sides of a pair of states, and a state alone after a name, come
// through translated in the sense interfaces use, both ways and through
// both programs: state words of this test's own table × joiners ("/",
// " / ", "|", "or", "oder", the German hyphen of omission) × positions
// (alone, after a noun, after a colon, before a bracket), and a state
// alone after an acronym in its positions. A side whose word the package
// does not know is reported by the translator, never silently copied. The
// judge reads the output by this file's own lists: each side's words in
// the other language, the source's words that must not come out as
// written.

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/letter_runs_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using both_programs::ReadFileBytes;
using both_programs::internal::RunIn;

// Small letters, the German capitals with umlauts too.
std::string Small(absl::string_view text) {
  return absl::StrReplaceAll(absl::AsciiStrToLower(text),
                             {{"\u00c4", "\u00e4"}, {"\u00d6", "\u00f6"}, {"\u00dc", "\u00fc"}});
}

// The words of a text, in small letters.
std::vector<std::string> WordsOf(absl::string_view text) {
  return letter_runs::LetterRuns(Small(text));
}

// Whether the words of `text` hold `phrase` (one word or several) as
// whole words.
bool HoldsPhrase(absl::string_view text, absl::string_view phrase) {
  const std::string words = absl::StrCat(" ", absl::StrJoin(WordsOf(text), " "), " ");
  return absl::StrContains(words, absl::StrCat(" ", absl::StrJoin(WordsOf(phrase), " "), " "));
}

struct Side {
  std::string written;
  // The other language's words for it, small; empty for a word the
  // package does not know, which the translator must report.
  std::vector<std::string> read;
};

struct StatePair {
  Side first;
  Side second;
};

// A line and what its judge expects of it.
struct Probe {
  std::string line;
  std::vector<const Side*> sides;
  // An acronym the line holds, which comes out as written.
  std::string kept;
};

const std::vector<StatePair>& PairsFrom(const std::string& from) {
  static const auto* const kEnglish = new std::vector<StatePair>{
      {{"on", {"an", "ein", "eingeschaltet"}}, {"off", {"aus", "ausgeschaltet"}}},
      {{"Enabled", {"aktiviert", "eingeschaltet"}}, {"Disabled", {"deaktiviert", "ausgeschaltet"}}},
      {{"enabled", {"aktiviert", "eingeschaltet"}}, {"disabled", {"deaktiviert", "ausgeschaltet"}}},
      {{"Visible", {"sichtbar"}}, {"Hidden", {"verborgen", "versteckt", "ausgeblendet"}}},
      {{"active", {"aktiv"}}, {"inactive", {"inaktiv"}}},
      {{"Show", {"anzeigen", "zeigen", "einblenden"}}, {"Hide", {"ausblenden", "verbergen", "verstecken"}}},
      {{"Pause", {"pause", "pausieren", "anhalten"}}, {"Resume", {"fortsetzen", "wieder aufnehmen"}}},
      {{"Mute", {"stumm", "stummschalten"}}, {"Unmute", {}}},
  };
  static const auto* const kGerman = new std::vector<StatePair>{
      {{"an", {"on"}}, {"aus", {"off"}}},
      {{"Ein", {"on"}}, {"Aus", {"off"}}},
      {{"aktiviert", {"enabled", "activated", "on"}}, {"deaktiviert", {"disabled", "deactivated", "off"}}},
      {{"sichtbar", {"visible"}}, {"verborgen", {"hidden", "concealed"}}},
      {{"Aktiv", {"active"}}, {"Inaktiv", {"inactive"}}},
      {{"verbinden", {"connect"}}, {"trennen", {"disconnect", "separate"}}},
  };
  return from == "en" ? *kEnglish : *kGerman;
}

// German pairs whose first side a hyphen of omission cuts short: the part
// before the hyphen, and the whole partner.
const std::vector<StatePair>& CutShortPairs() {
  static const auto* const kPairs = new std::vector<StatePair>{
      {{"ein", {"show", "fade in", "display"}}, {"ausblenden", {"hide", "fade out"}}},
      {{"Ein", {"input"}}, {"Ausgabe", {"output"}}},
      {{"ein", {"switch on", "turn on", "on"}}, {"ausschalten", {"switch off", "turn off", "off"}}},
  };
  return *kPairs;
}

// A state alone after an acronym, and what it says in the other language.
const std::vector<std::pair<std::string, Side>>& StatesAfterAcronyms(const std::string& from) {
  static const auto* const kEnglish = new std::vector<std::pair<std::string, Side>>{
      {"XQ", {"on", {"an", "ein", "eingeschaltet"}}},
      {"BRL", {"off", {"aus", "ausgeschaltet"}}},
      {"QRT", {"disabled", {"deaktiviert"}}},
      {"VKM", {"enabled", {"aktiviert"}}},
  };
  static const auto* const kGerman = new std::vector<std::pair<std::string, Side>>{
      {"QZX", {"aus", {"off"}}},
      {"PZK", {"ein", {"on"}}},
      {"BRL", {"an", {"on"}}},
      {"QRT", {"deaktiviert", {"disabled"}}},
      {"VKM", {"aktiviert", {"enabled"}}},
  };
  return from == "en" ? *kEnglish : *kGerman;
}

std::vector<Probe> ProbesFrom(const std::string& from) {
  const bool english = from == "en";
  const std::vector<std::string> positions =
      english ? std::vector<std::string>{"{P}", "Sound {P}", "Status: {P}", "{P} (%d)"}
              : std::vector<std::string>{"{P}", "Ton {P}", "Status: {P}", "{P} (%d)"};
  const std::vector<std::string> joiners =
      english ? std::vector<std::string>{"/", " / ", "|", " or "}
              : std::vector<std::string>{"/", " / ", "|", " oder "};
  std::vector<Probe> probes;
  for (const std::string& position : positions) {
    for (const StatePair& pair : PairsFrom(from)) {
      for (const std::string& joiner : joiners) {
        probes.push_back(
            {absl::StrReplaceAll(position, {{"{P}", absl::StrCat(pair.first.written, joiner,
                                                                  pair.second.written)}}),
             {&pair.first, &pair.second}});
      }
    }
    if (!english) {
      for (const StatePair& pair : CutShortPairs()) {
        for (const std::string& joiner : {"-/", "- oder "}) {
          probes.push_back(
              {absl::StrReplaceAll(position, {{"{P}", absl::StrCat(pair.first.written, joiner,
                                                                    pair.second.written)}}),
               {&pair.first, &pair.second}});
        }
      }
    }
  }
  for (const std::string& position : {"{A} {S}", "({A} {S})", "Status: {A} {S}"}) {
    for (const auto& [acronym, state] : StatesAfterAcronyms(from)) {
      probes.push_back(
          {absl::StrReplaceAll(position, {{"{A}", acronym}, {"{S}", state.written}}), {&state},
           acronym});
    }
  }
  return probes;
}

// What is wrong with `out` for the probe; empty where nothing is. A side
// the package does not know may stay as written (`reported` says whether
// the translator said so).
std::string Fault(const Probe& probe, const std::string& out, bool reported) {
  if (!probe.kept.empty() && !absl::StrContains(out, probe.kept)) {
    return absl::StrCat("\"", probe.kept, "\" lost");
  }
  const std::vector<std::string> words = WordsOf(out);
  for (const Side* side : probe.sides) {
    if (side->read.empty()) {
      if (!reported) return absl::StrCat("\"", side->written, "\" copied unreported");
      continue;
    }
    bool said = false;
    for (const std::string& phrase : side->read) said = said || HoldsPhrase(out, phrase);
    if (!said) return absl::StrCat("\"", side->written, "\" not translated");
    // The source's word as written, unless the other language writes it so
    // too ("Pause").
    const std::string source = Small(side->written);
    const bool same = std::find(side->read.begin(), side->read.end(), source) != side->read.end();
    if (!same && std::find(words.begin(), words.end(), source) != words.end()) {
      return absl::StrCat("\"", side->written, "\" copied");
    }
  }
  return "";
}

class StatePairsPropertyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StatePairsPropertyTest, EverySideTranslatedOrReported) {
  const std::string from = GetParam();
  const std::string to = from == "en" ? "de" : "en";
  const std::vector<Probe> probes = ProbesFrom(from);
  std::vector<std::string> lines;
  for (const Probe& probe : probes) lines.push_back(probe.line);
  char pattern[] = "/tmp/lingoweave_state_pairs-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string input = absl::StrCat(absl::StrJoin(lines, "\n"), "\n");
  const auto outputs = [&dir, &lines]() {
    std::vector<std::string> out = absl::StrSplit(ReadFileBytes(dir + "/out"), '\n');
    if (out.size() == lines.size() + 1) out.pop_back();
    return out;
  };

  const int translated = RunIn(dir, LW_TRANSLATE_PROGRAM, from, to, "lines.txt", input, true);
  const std::vector<std::string> translator = outputs();
  const std::string reports = ReadFileBytes(dir + "/err");
  const int localized = RunIn(dir, LW_LOCALIZE_PROGRAM, from, to, "strings.txt", input, false);
  const std::vector<std::string> localiser = outputs();
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(translated == 0 || translated == 1) << reports;
  ASSERT_EQ(localized, 0);
  ASSERT_EQ(translator.size(), lines.size()) << reports;
  ASSERT_EQ(localiser.size(), lines.size());

  std::vector<std::string> wrong;
  for (size_t i = 0; i < probes.size(); ++i) {
    const bool reported = absl::StrContains(reports, absl::StrCat(": line ", i + 1, ":"));
    const std::string by_translator = Fault(probes[i], translator[i], reported);
    if (!by_translator.empty()) {
      wrong.push_back(absl::StrCat("translator: ", lines[i], " -> ", translator[i], " (",
                                   by_translator, ")"));
    }
    // The localiser reports by comments in catalogues only: its strings
    // are judged for the sides the package knows.
    const std::string by_localiser = Fault(probes[i], localiser[i], /*reported=*/true);
    if (!by_localiser.empty()) {
      wrong.push_back(absl::StrCat("localiser: ", lines[i], " -> ", localiser[i], " (",
                                   by_localiser, ")"));
    }
  }
  std::cout << probes.size() * 2 - wrong.size() << " of " << probes.size() * 2
            << " state lines translated right or reported\n";
  EXPECT_TRUE(wrong.empty()) << absl::StrJoin(wrong, "\n");
}

INSTANTIATE_TEST_SUITE_P(BothWays, StatePairsPropertyTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
