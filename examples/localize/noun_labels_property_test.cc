// Labels of two words, a verb-like opener and a noun, made of the build
// catalogues' own openers and heads (the words of the demo package's label
// entries, interface_words.tsv), through lingoweave-translate and
// lingoweave-localize (a file of strings and a template), in title case,
// in sentence case, before "for" and a name and before a kept token. Each
// form's labels are those whose reading the catalogues settle:
//   - noun labels whose two words the catalogues hold as one German
//     compound ("_cpd_"), though the opener opens commands;
//   - noun labels of an opener of a verb sense that opens noun labels at
//     least as often as commands and a head that ends noun labels three
//     times as often as commands at least;
//   - command labels of an opener that opens commands ten times as often
//     as noun labels at least and a head that ends commands three times as
//     often as noun labels at least.
// No label any catalogue holds whole is made, no opener is an adjective or
// adverb, a form other than the base form, or one whose commands the
// labels give "for" (before "for QRT" it commands), and no head an
// adjective. The judge is this
// test's own: a command label's German ends with an infinitive in small
// letters, a noun label's with a capitalised word, neither is the source
// copied, and the tail stays (a command's before its infinitive, a name
// after the preposition the command's verb takes).
// Each output is right, reported, or silently wrong; the counts per form
// are printed, and none may be silently wrong.
#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/localize/programs_run_testing.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {
namespace noun_labels {

// What the demo package's label entries say of the English words.
struct Vocabulary {
  // The uses counts of "_uses_": opens commands, opens noun labels, ends
  // commands, ends noun labels.
  std::map<std::string, std::vector<int>> uses;
  // Words whose "_verb_" entry opens commands ("_cmd_"), one German word.
  std::set<std::string> command_verbs;
  // Words with a "_verb_" entry of one German word.
  std::set<std::string> verbs;
  // Words whose commands the labels give a preposition "for" ("_prep_ for").
  std::set<std::string> commands_with_for;
  // Words with a "_noun_" entry.
  std::set<std::string> nouns;
  // Words with an "_adj_" entry: of an adjective with endings, or of an
  // uninflected word that is no German infinitive (an adverb: "außen").
  std::set<std::string> adjectives;
  // "_cpd_ <opener> <noun>".
  std::set<std::pair<std::string, std::string>> compounds;
  // The English labels of two words that are whole-input keys.
  std::set<std::string> whole_labels;
};

bool PlainLetters(absl::string_view word) {
  return word.size() >= 3 && std::all_of(word.begin(), word.end(), absl::ascii_islower);
}

Vocabulary ReadVocabulary() {
  Vocabulary vocabulary;
  for (absl::string_view line :
       absl::StrSplit(both_programs::ReadFileBytes(LW_INTERFACE_WORDS), '\n')) {
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    if (fields.size() != 5 || fields[0] != "en" || fields[1] != "=") continue;
    const std::vector<absl::string_view> key = absl::StrSplit(fields[2], ' ');
    const std::vector<absl::string_view> answer = absl::StrSplit(fields[4], ' ');
    if (key.size() == 2 && key[0] == "_uses_" && answer.size() >= 4) {
      std::vector<int>& counts = vocabulary.uses[std::string(key[1])];
      for (size_t k = 0; k < 4; ++k) {
        int count = 0;
        counts.push_back(absl::SimpleAtoi(answer[k], &count) ? count : 0);
      }
    } else if (key.size() == 2 && key[0] == "_verb_" && !answer.empty() &&
               !absl::StartsWith(answer[0], "_") &&
               (answer.size() == 1 || (answer.size() == 2 && answer[1] == "_cmd_"))) {
      vocabulary.verbs.insert(std::string(key[1]));
      if (answer.size() == 2) vocabulary.command_verbs.insert(std::string(key[1]));
    } else if (key.size() == 3 && key[0] == "_prep_" && key[1] == "for") {
      vocabulary.commands_with_for.insert(std::string(key[2]));
    } else if (key.size() == 2 && key[0] == "_noun_") {
      vocabulary.nouns.insert(std::string(key[1]));
    } else if (key.size() == 2 && key[0] == "_adj_" &&
               (answer[0] != "_u_" || answer.size() != 2 || !absl::EndsWith(answer[1], "en"))) {
      vocabulary.adjectives.insert(std::string(key[1]));
    } else if (key.size() == 3 && key[0] == "_cpd_") {
      vocabulary.compounds.insert({std::string(key[1]), std::string(key[2])});
    } else if (key.size() == 2 && PlainLetters(key[0]) && PlainLetters(key[1])) {
      vocabulary.whole_labels.insert(absl::StrCat(key[0], " ", key[1]));
    }
  }
  return vocabulary;
}

enum class Kind { kCompoundNounLabel, kNounLabel, kCommand };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kCompoundNounLabel: return "noun label, compound held";
    case Kind::kNounLabel: return "noun label by counts";
    case Kind::kCommand: return "command label";
  }
  return "";
}

// Up to `count` labels of each kind, the words paired in byte order, each
// opener and head once per kind.
std::vector<std::pair<Kind, std::pair<std::string, std::string>>> Labels(
    const Vocabulary& v, size_t count) {
  const auto counts = [&](const std::string& word) {
    const auto found = v.uses.find(word);
    return found == v.uses.end() ? std::vector<int>{0, 0, 0, 0} : found->second;
  };
  // An opener in its base form that is no adjective, as the reading asks;
  // with no head, the opener alone.
  const auto usable = [&](const std::string& opener, const std::string& head) {
    if (head.empty()) {
      return PlainLetters(opener) && !absl::EndsWith(opener, "ed") &&
             !absl::EndsWith(opener, "ing") && !absl::EndsWith(opener, "s") &&
             v.adjectives.count(opener) == 0 && v.commands_with_for.count(opener) == 0;
    }
    // A head the name lists hold as a given name stays a name in title
    // case ("Bin").
    return opener != head && PlainLetters(opener) && PlainLetters(head) && head != "bin" &&
           v.adjectives.count(head) == 0 && !absl::EndsWith(opener, "ed") &&
           !absl::EndsWith(opener, "ing") &&
           !absl::EndsWith(opener, "s") && v.adjectives.count(opener) == 0 &&
           v.commands_with_for.count(opener) == 0 &&
           v.nouns.count(head) != 0 && v.whole_labels.count(absl::StrCat(opener, " ", head)) == 0;
  };
  std::vector<std::pair<Kind, std::pair<std::string, std::string>>> labels;
  std::set<std::string> used;
  for (const auto& [opener, head] : v.compounds) {
    if (labels.size() == count) break;
    if (v.command_verbs.count(opener) == 0 || counts(opener)[0] < counts(opener)[1] ||
        !usable(opener, head) || used.count(opener) != 0 || used.count(head) != 0) {
      continue;
    }
    used.insert(opener);
    used.insert(head);
    labels.push_back({Kind::kCompoundNounLabel, {opener, head}});
  }
  std::vector<std::string> noun_openers, noun_heads, command_openers, objects;
  for (const auto& [word, c] : v.uses) {
    if (v.verbs.count(word) != 0 && c[1] >= 2 && c[1] >= c[0]) noun_openers.push_back(word);
    if (c[3] >= 5 && c[3] >= 3 * std::max(1, c[2])) noun_heads.push_back(word);
    if (v.command_verbs.count(word) != 0 && c[0] >= 10 && c[0] >= 10 * std::max(1, c[1])) {
      command_openers.push_back(word);
    }
    if (c[2] >= 5 && c[2] >= 3 * std::max(1, c[3])) objects.push_back(word);
  }
  for (const auto& [kind, openers, heads] :
       {std::make_tuple(Kind::kNounLabel, &noun_openers, &noun_heads),
        std::make_tuple(Kind::kCommand, &command_openers, &objects)}) {
    size_t made = 0;
    size_t h = 0;
    for (const std::string& opener : *openers) {
      if (!usable(opener, "")) continue;
      while (h < heads->size() && !usable(opener, (*heads)[h])) ++h;
      if (made == count || h == heads->size()) break;
      labels.push_back({kind, {opener, (*heads)[h++]}});
      ++made;
    }
  }
  return labels;
}

std::string Capitalised(std::string word) {
  word[0] = absl::ascii_toupper(word[0]);
  return word;
}

// The positions of a label: where it stands, and what of its German is the
// label's own (the words before the tail).
struct Position {
  const char* name;
  bool title_case;
  const char* tail;         // after the label in the source
  const char* german_tail;  // what the German has there
};

constexpr char kGermanNameTail[] = " f\u00fcr QRT";

constexpr Position kPositions[] = {
    {"each word capitalised", true, "", ""},
    {"first word capitalised", false, "", ""},
    {"before a name", true, " for QRT", kGermanNameTail},
    {"before a kept token", true, " (QZX)", " (QZX)"},
};

// Whether a German word opens with a small letter, umlauts included.
bool OpensSmall(absl::string_view word) {
  const auto first = static_cast<unsigned char>(word[0]);
  if (first == 0xC3 && word.size() > 1) {
    const auto second = static_cast<unsigned char>(word[1]);
    return second >= 0xA0;  // ä ö ü ß, not Ä Ö Ü
  }
  return absl::ascii_islower(first);
}

// What is wrong with the German of a label of `kind` (the source's two
// words `label`, and what stands for the tail after them in German,
// `german_tail`, which a command puts before its infinitive); empty where
// nothing is.
std::string Fault(Kind kind, const std::string& label, const std::string& german_tail,
                  const std::string& out) {
  std::string own = out;
  if (!german_tail.empty()) {
    size_t at = own.find(german_tail);
    // A command's verb takes a preposition of its own before the name
    // ("auf QRT pr\u00fcfen").
    if (at == std::string::npos && kind == Kind::kCommand && german_tail == kGermanNameTail) {
      at = own.find(" QRT");
      const size_t word = at == std::string::npos ? at : own.rfind(' ', at - 1);
      if (word == std::string::npos) return "the tail lost";
      own.erase(word, at + 4 - word);
    } else if (at == std::string::npos) {
      return "the tail lost";
    } else {
      own.erase(at, german_tail.size());
    }
  }
  const std::vector<std::string> words =
      absl::StrSplit(absl::StripAsciiWhitespace(own), ' ', absl::SkipEmpty());
  if (words.empty()) return "no words";
  if (absl::EqualsIgnoreCase(absl::StrJoin(words, " "), label)) return "copied";
  const std::string& last = words.back();
  const bool infinitive_last = OpensSmall(last) && absl::EndsWith(last, "n");
  if (kind == Kind::kCommand) {
    return infinitive_last ? "" : "the command label came out as a noun label";
  }
  return OpensSmall(last) ? "the noun label came out as a command" : "";
}

TEST(NounLabelsPropertyTest, EveryFormComesOutAsTheCataloguesReadIt) {
  const Vocabulary vocabulary = ReadVocabulary();
  const auto labels = Labels(vocabulary, 12);
  // The package's entries hold each kind.
  for (const Kind kind : {Kind::kCompoundNounLabel, Kind::kNounLabel, Kind::kCommand}) {
    EXPECT_GE(std::count_if(labels.begin(), labels.end(),
                            [&](const auto& label) { return label.first == kind; }),
              6)
        << KindName(kind);
  }
  std::vector<std::string> texts;
  struct Form {
    Kind kind;
    const Position* position;
    std::string label;
  };
  std::vector<Form> forms;
  for (const Position& position : kPositions) {
    for (const auto& [kind, words] : labels) {
      const std::string head = position.title_case ? Capitalised(words.second) : words.second;
      const std::string label = absl::StrCat(Capitalised(words.first), " ", head);
      texts.push_back(absl::StrCat(label, position.tail));
      forms.push_back({kind, &position, label});
    }
  }
  std::string failure;
  const std::vector<programs_run::Written> written = programs_run::RunPrograms("en", texts, &failure);
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_EQ(written.size(), 3u);
  // By form and program: right, reported (wrong, or unsure, and said so),
  // silently wrong.
  std::map<std::string, std::vector<int>> tally;
  std::vector<std::string> silent;
  for (const programs_run::Written& run : written) {
    ASSERT_EQ(run.out.size(), texts.size()) << run.program;
    for (size_t i = 0; i < texts.size(); ++i) {
      const Form& form = forms[i];
      const std::string fault = Fault(form.kind, form.label, form.position->german_tail, run.out[i]);
      std::vector<int>& counts =
          tally[absl::StrCat(KindName(form.kind), ", ", form.position->name, ", ", run.program)];
      counts.resize(3);
      if (fault.empty()) {
        ++counts[0];
      } else if (run.reported[i].any()) {
        ++counts[1];
      } else {
        ++counts[2];
        silent.push_back(absl::StrCat(run.program, ": ", texts[i], " -> ", run.out[i], " (",
                                      fault, ")"));
      }
    }
  }
  for (const auto& [form, counts] : tally) {
    std::cout << form << ": right " << counts[0] << ", reported " << counts[1] << ", silent "
              << counts[2] << "\n";
  }
  EXPECT_TRUE(silent.empty()) << silent.size() << " of " << 3 * texts.size()
                              << " outputs silently wrong:\n"
                              << absl::StrJoin(silent, "\n");
}

// The judge passes what is right and names what is wrong.
TEST(NounLabelsPropertyTest, TheJudgeTellsCommandsFromNounLabels) {
  EXPECT_EQ(Fault(Kind::kCommand, "Paint Fence", "", "Zaun streichen"), "");
  EXPECT_EQ(Fault(Kind::kCommand, "Paint Fence", " f\u00fcr QRT", "Zaun f\u00fcr QRT \u00e4ndern"), "");
  EXPECT_NE(Fault(Kind::kCommand, "Paint Fence", " f\u00fcr QRT", "Zaun \u00c4nderung"), "");
  EXPECT_EQ(Fault(Kind::kCommand, "Paint Fence", " f\u00fcr QRT", "Zaun auf QRT streichen"), "");
  EXPECT_NE(Fault(Kind::kCommand, "Paint Fence", " f\u00fcr QRT", "Zaun streichen"), "");
  EXPECT_NE(Fault(Kind::kCommand, "Paint Fence", "", "Streichzaun"), "");
  EXPECT_NE(Fault(Kind::kCommand, "Paint Fence", "", "Paint Fence"), "");
  EXPECT_EQ(Fault(Kind::kNounLabel, "Sow Time", "", "Saatzeit"), "");
  EXPECT_EQ(Fault(Kind::kNounLabel, "Sow Time", "", "\u00c4rgerzeit"), "");
  EXPECT_NE(Fault(Kind::kNounLabel, "Sow Time", "", "Zeit s\u00e4en"), "");
  EXPECT_NE(Fault(Kind::kNounLabel, "Sow Time", "", "Sow Time"), "");
  EXPECT_EQ(Fault(Kind::kNounLabel, "Sow Time", " f\u00fcr QRT", "Saatzeit f\u00fcr QRT"), "");
  EXPECT_NE(Fault(Kind::kNounLabel, "Sow Time", " f\u00fcr QRT", "Saatzeit"), "");
  EXPECT_NE(Fault(Kind::kCompoundNounLabel, "Sow Time", " (QZX)", "Zeit s\u00e4en (QZX)"), "");
  EXPECT_NE(Fault(Kind::kCompoundNounLabel, "Sow Time", " (QZX)", "Sow time (QZX)"), "");
}

}  // namespace noun_labels
}  // namespace
}  // namespace lingoweave::localize
