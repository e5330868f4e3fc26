// Pairs of states and opposites in their interface sense, generated: each
// pair of this file's table joined by "/", " / ", "|" and "or" ("oder"),
// each side in small letters, capitalised and in capitals, in four slots
// (a label, after a noun, in a command, in a question), both ways and
// through both programs (programs_run_testing.h); German particles of one
// separable verb paired at the end of its clause ("an oder ab") in
// commands, questions and statements. The judge is this file's own: each
// side says one of its words of the other language (none of the other
// side's first: no pair comes out exchanged), the first side before the
// second, neither copied as written, in capitals where the source writes
// it so. A side whose word the package lacks is reported, never copied
// silently. The counts of right, reported and silent lines are printed per
// form; no line may be silent.

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize::state_senses {
namespace {

using programs_run::RunPrograms;
using programs_run::Written;

enum class Form { kSmall, kCapitalised, kCapitals };
constexpr Form kForms[] = {Form::kSmall, Form::kCapitalised, Form::kCapitals};

const char* FormName(Form form) {
  switch (form) {
    case Form::kSmall: return "small letters";
    case Form::kCapitalised: return "capitalised";
    case Form::kCapitals: return "capitals";
  }
  return "";
}

// ASCII and the Latin-1 capitals German writes, in small letters, "ß" as
// "ss" as words in capitals write it.
std::string Small(absl::string_view text) {
  return absl::StrReplaceAll(absl::AsciiStrToLower(text), {{"\u00c4", "\u00e4"},
                                                           {"\u00d6", "\u00f6"},
                                                           {"\u00dc", "\u00fc"},
                                                           {"\u00df", "ss"}});
}

std::string Capitals(absl::string_view text) {
  return absl::StrReplaceAll(absl::AsciiStrToUpper(text), {{"\u00e4", "\u00c4"},
                                                           {"\u00f6", "\u00d6"},
                                                           {"\u00fc", "\u00dc"},
                                                           {"\u00df", "SS"}});
}

std::string InForm(absl::string_view word, Form form) {
  switch (form) {
    case Form::kSmall: return std::string(word);
    case Form::kCapitalised: {
      std::string capitalised(word);
      if (absl::StartsWith(capitalised, "\u00f6")) return absl::StrCat("\u00d6", word.substr(2));
      capitalised[0] = absl::ascii_toupper(static_cast<unsigned char>(capitalised[0]));
      return capitalised;
    }
    case Form::kCapitals: return Capitals(word);
  }
  return "";
}

std::vector<std::string> WordsOf(absl::string_view text) { return programs_run::WordsAsWritten(text); }

// Where the words of `out` hold the words of `phrase`, in any case: the
// first word's position, or -1.
int PositionOf(const std::vector<std::string>& out, absl::string_view phrase) {
  std::vector<std::string> wanted = WordsOf(phrase);
  if (wanted.empty()) return -1;
  for (std::string& word : wanted) word = Small(word);
  std::string text = " ";
  for (const std::string& word : out) absl::StrAppend(&text, Small(word), " ");
  const size_t at = text.find(absl::StrCat(" ", absl::StrJoin(wanted, " "), " "));
  if (at == std::string::npos) return -1;
  return static_cast<int>(std::count(text.begin(), text.begin() + at, ' '));
}

struct Side {
  const char* word;
  // The other language's words for it, in small letters; empty for a word
  // the package lacks, which must be reported.
  std::vector<const char*> said;
};

// A pair, the noun of its slots and whether the reading knows it as a
// pair before it looks into the package: only such a pair reads "|" as
// its joiner, which otherwise joins two labels.
struct Pair {
  Side first;
  Side second;
  bool verbs;
  const char* noun;         // "invitation", "die Einladung"
  bool pipe = true;
};

const std::vector<Pair>& PairsFrom(bool english) {
  static const auto* const kEnglish = new std::vector<Pair>{
      {{"accept", {"annehmen", "akzeptieren"}}, {"decline", {"ablehnen"}}, true, "invitation", false},
      {{"lock", {"sperren"}}, {"unlock", {"entsperren"}}, true, "vault"},
      {{"expand", {"ausklappen", "aufklappen"}}, {"collapse", {"einklappen", "zuklappen"}}, true,
       "group"},
      {{"open", {"\u00f6ffnen"}}, {"close", {"schlie\u00dfen"}}, true, "window"},
      {{"show", {"anzeigen", "einblenden", "zeigen"}}, {"hide", {"ausblenden", "verbergen"}}, true,
       "toolbar"},
      {{"connect", {"verbinden"}}, {"disconnect", {"trennen"}}, true, "drive"},
      {{"select", {"ausw\u00e4hlen"}}, {"deselect", {"abw\u00e4hlen"}}, true, "row"},
      // The package lacks the second side; a pipe joins two labels to the
      // reading where it knows no pair of the two.
      {{"subscribe", {"abonnieren"}}, {"unsubscribe", {}}, true, "channel", false},
      {{"read", {"gelesen"}}, {"unread", {"ungelesen"}}, false, "message"},
      {{"enabled", {"aktiviert"}}, {"disabled", {"deaktiviert"}}, false, "sync"},
      {{"visible", {"sichtbar"}}, {"hidden", {"ausgeblendet", "verborgen", "versteckt"}}, false,
       "toolbar"},
      {{"locked", {"gesperrt"}}, {"unlocked", {"entsperrt"}}, false, "vault"},
      {{"maximum", {"maximum", "h\u00f6chstwert", "maximal"}},
       {"minimum", {"minimum", "mindestwert", "minimal"}}, false, "volume"},
  };
  static const auto* const kGerman = new std::vector<Pair>{
      {{"annehmen", {"accept"}}, {"ablehnen", {"reject", "decline", "refuse"}}, true,
       "die Einladung", false},
      {{"sperren", {"lock"}}, {"entsperren", {"unlock"}}, true, "den Tresor"},
      {{"ausklappen", {"expand"}}, {"einklappen", {"collapse"}}, true, "die Gruppe"},
      {{"\u00f6ffnen", {"open"}}, {"schlie\u00dfen", {"close"}}, true, "das Fenster"},
      {{"anzeigen", {"show", "display"}}, {"ausblenden", {"hide"}}, true, "die Symbolleiste"},
      {{"verbinden", {"connect"}}, {"trennen", {"disconnect"}}, true, "das Laufwerk"},
      {{"starten", {"start"}}, {"stoppen", {"stop"}}, true, "den Zeitmesser"},
      {{"abonnieren", {"subscribe"}}, {"abbestellen", {}}, true, "den Kanal", false},
      {{"gelesen", {"read"}}, {"ungelesen", {"unread"}}, false, "die Nachricht"},
      {{"aktiviert", {"enabled", "activated"}}, {"deaktiviert", {"disabled", "deactivated"}},
       false, "der Abgleich"},
      {{"sichtbar", {"visible"}}, {"verborgen", {"hidden"}}, false, "die Symbolleiste"},
      {{"gesperrt", {"locked"}}, {"entsperrt", {"unlocked"}}, false, "der Tresor"},
  };
  return english ? *kEnglish : *kGerman;
}

// The noun of a slot without its article, capitalised ("Einladung",
// "Invitation").
std::string BareNoun(absl::string_view noun) {
  const size_t blank = noun.find(' ');
  std::string bare(blank == absl::string_view::npos ? noun : noun.substr(blank + 1));
  bare[0] = absl::ascii_toupper(static_cast<unsigned char>(bare[0]));
  return bare;
}

// A generated line and what its judge expects.
struct Line {
  std::string text;
  Form form;
  std::string slot;
  const Side* first;
  const Side* second;
};

// Each pair in each form, slot and joiner.
std::vector<Line> LinesFrom(bool english) {
  std::vector<Line> lines;
  const std::string or_word = english ? " or " : " oder ";
  for (const Pair& pair : PairsFrom(english)) {
    for (Form form : kForms) {
      const std::string a = InForm(pair.first.word, form);
      const std::string b = InForm(pair.second.word, form);
      std::vector<std::string> joiners = {"/", " / ", or_word};
      if (pair.pipe) joiners.push_back("|");
      const std::string noun = BareNoun(pair.noun);
      for (const std::string& joiner : joiners) {
        const std::string both = absl::StrCat(a, joiner, b);
        std::vector<std::pair<std::string, std::string>> slots = {{"label", both}};
        if (english) {
          slots.push_back({"after a noun", pair.verbs ? absl::StrCat(noun, ": ", both)
                                                      : absl::StrCat(noun, " ", both)});
        } else {
          slots.push_back({"after a noun", absl::StrCat(noun, " ", both)});
        }
        if (joiner == "/" || joiner == or_word) {
          std::string command;
          std::string question;
          if (english) {
            // A command opens with a capital.
            command = pair.verbs ? absl::StrCat(form == Form::kSmall
                                                    ? InForm(both, Form::kCapitalised)
                                                    : both,
                                                " the ", pair.noun)
                                 : absl::StrCat("Mark the ", pair.noun, " as ", both, ".");
            question = pair.verbs ? absl::StrCat("Do you want to ", both, " the ", pair.noun, "?")
                                  : absl::StrCat("Is the ", pair.noun, " ", both, "?");
          } else {
            command = pair.verbs ? absl::StrCat("Bitte ", pair.noun, " ", both, ".")
                                 : absl::StrCat("Markieren Sie ", pair.noun, " als ", both, ".");
            question = pair.verbs ? absl::StrCat("M\u00f6chten Sie ", pair.noun, " ", both, "?")
                                  : absl::StrCat("Ist ", pair.noun, " ", both, "?");
          }
          slots.push_back({"command", command});
          slots.push_back({"question", question});
        }
        for (auto& [slot, text] : slots) {
          lines.push_back({std::move(text), form, slot, &pair.first, &pair.second});
        }
      }
    }
  }
  if (!english) {
    // The particles of one separable verb as the pair's two sides.
    static const auto* const kParticles = new std::vector<std::pair<Side, Side>>{
        {{"an", {"log in"}}, {"ab", {"out"}}},
    };
    for (const auto& [on, off] : *kParticles) {
      for (Form form : kForms) {
        const std::string both = absl::StrCat(InForm(on.word, form), " oder ", InForm(off.word, form));
        for (const auto& [slot, text] :
             std::vector<std::pair<std::string, std::string>>{
                 {"command", absl::StrCat("Melden Sie sich ", both, ".")},
                 {"command", absl::StrCat("Bitte melden Sie sich ", both, ".")},
                 {"question", absl::StrCat("Melden Sie sich ", both, "?")},
                 {"after a noun", absl::StrCat("Im Konto melden Sie sich ", both, ".")}}) {
          lines.push_back({text, form, slot, &on, &off});
        }
      }
    }
  }
  return lines;
}

// What is wrong with `out` for the line; empty where nothing is. A side
// the package lacks must be reported (`reported`).
std::string Fault(const Line& line, const std::string& out, bool reported) {
  const std::vector<std::string> words = WordsOf(out);
  int positions[2] = {-1, -1};
  const Side* sides[2] = {line.first, line.second};
  for (int k = 0; k < 2; ++k) {
    const Side& side = *sides[k];
    if (side.said.empty()) {
      if (!reported) return absl::StrCat("\"", side.word, "\" left unreported");
      continue;
    }
    for (const char* said : side.said) {
      const int at = PositionOf(words, said);
      if (at >= 0 && (positions[k] < 0 || at < positions[k])) positions[k] = at;
    }
    if (positions[k] < 0) return absl::StrCat("\"", side.word, "\" not said");
    const std::string source = Small(side.word);
    const bool alike = std::any_of(side.said.begin(), side.said.end(),
                                   [&](const char* said) { return source == Small(said); });
    if (!alike && PositionOf(words, source) >= 0) {
      return absl::StrCat("\"", side.word, "\" copied");
    }
    // The side's own word is the phrase's last ("in" of "log in").
    bool capitals = true;
    for (const char* said : side.said) {
      const int at = PositionOf(words, said);
      if (at != positions[k]) continue;
      const std::string& own = words[at + WordsOf(said).size() - 1];
      capitals = Capitals(own) == own;
      if (line.form == Form::kCapitals && !capitals) {
        return absl::StrCat("\"", own, "\" not in capitals");
      }
      break;
    }
  }
  if (positions[0] >= 0 && positions[1] >= 0 && positions[0] > positions[1]) {
    return "the sides exchanged";
  }
  return "";
}

TEST(StateSensesPropertyTest, EveryPairInItsInterfaceSense) {
  std::vector<std::string> silent;
  for (const bool english : {true, false}) {
    const std::string from = english ? "en" : "de";
    const std::vector<Line> lines = LinesFrom(english);
    std::vector<std::string> texts;
    for (const Line& line : lines) texts.push_back(line.text);
    std::string failure;
    const std::vector<Written> written = RunPrograms(from, texts, &failure);
    EXPECT_EQ(failure, "");
    for (const Written& program : written) {
      std::map<Form, std::array<int, 3>> counts;  // right, reported, silent
      for (size_t i = 0; i < lines.size() && i < program.out.size(); ++i) {
        const bool reported = program.reported[i].any();
        const std::string fault = Fault(lines[i], program.out[i], reported);
        int& count = counts[lines[i].form][reported ? 1 : fault.empty() ? 0 : 2];
        ++count;
        if (!fault.empty() && !reported) {
          silent.push_back(absl::StrCat(program.program, " ", from, " [", FormName(lines[i].form),
                                        ", ", lines[i].slot, "]: ", lines[i].text, " -> ",
                                        program.out[i], " (", fault, ")"));
        }
      }
      for (Form form : kForms) {
        const std::array<int, 3>& count = counts[form];
        std::cout << program.program << " " << from << " " << FormName(form) << ": right "
                  << count[0] << ", reported " << count[1] << ", silent " << count[2] << "\n";
      }
    }
  }
  EXPECT_TRUE(silent.empty()) << silent.size() << " lines wrong and unreported:\n"
                              << absl::StrJoin(silent, "\n");
}

// The judge on translations written here: a right one passes, a wrong one
// fails, whatever the programs do.
TEST(StateSensesPropertyTest, TheJudgeTellsRightFromWrong) {
  const Side read{"read", {"gelesen"}};
  const Side unread{"unread", {"ungelesen"}};
  const Side unknown{"unsubscribe", {}};
  const Line line{"Message read / unread", Form::kSmall, "after a noun", &read, &unread};
  const Line capitals{"Message READ / UNREAD", Form::kCapitals, "after a noun", &read, &unread};
  const Line lacking{"Subscribe/Unsubscribe", Form::kCapitalised, "label", &read, &unknown};
  EXPECT_EQ(Fault(line, "Nachricht gelesen / ungelesen", false), "");
  EXPECT_EQ(Fault(line, "Nachricht lesen / unbelesen", false), "\"read\" not said");
  EXPECT_EQ(Fault(line, "Nachricht ungelesen / gelesen", false), "the sides exchanged");
  EXPECT_EQ(Fault(line, "Nachricht gelesen / unread ungelesen", false), "\"unread\" copied");
  EXPECT_EQ(Fault(capitals, "Nachricht GELESEN / UNGELESEN", false), "");
  EXPECT_EQ(Fault(capitals, "Nachricht gelesen / UNGELESEN", false), "\"gelesen\" not in capitals");
  EXPECT_EQ(Fault(lacking, "Gelesen/Unsubscribe", true), "");
  EXPECT_EQ(Fault(lacking, "Gelesen/Unsubscribe", false), "\"unsubscribe\" left unreported");
}

}  // namespace
}  // namespace lingoweave::localize::state_senses
