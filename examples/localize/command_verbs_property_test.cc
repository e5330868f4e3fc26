// English commands into German through both programs (programs_run_testing.h):
// commands opened by a verb the package's sentence candidates hold only as
// a noun or adjective, phrasal verbs written apart (before their object or
// a preposition) and as one word, a command joined by "and" before a
// count, "never" before a phrasal verb, and "let", its object and a verb,
// each in several slots (first, after "Please", after "Then", after a first
// command and "and", asked, without a mark). The judge is this file's own:
// the German verbs each command may say, in small letters, one of which
// its clause opens with (after the words that lead a German command) or
// closes with; a "let" command says "lassen" too, a "never" command "nie"
// or "niemals". Each form's lines are counted right, reported (wrong, but
// the program said so) or silent (wrong and not reported): none may be
// silent.

#include <algorithm>
#include <array>
#include <iostream>
#include <iterator>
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

namespace lingoweave::localize {
namespace {

using programs_run::RunPrograms;
using programs_run::SmallLetters;
using programs_run::Written;

// The words of a text in small letters (a byte above 0x7f is a letter's),
// split into clauses at marks and at "und".
std::vector<std::vector<std::string>> ClausesOf(absl::string_view text) {
  std::vector<std::vector<std::string>> clauses(1);
  std::string word;
  const auto end_word = [&]() {
    if (word.empty()) return;
    if (word == "und") {
      clauses.emplace_back();
    } else {
      clauses.back().push_back(word);
    }
    word.clear();
  };
  for (char c : SmallLetters(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (absl::ascii_isalnum(byte) || byte >= 0x80) {
      word += c;
      continue;
    }
    end_word();
    if ((c == '.' || c == '?' || c == '!' || c == ',') && !clauses.back().empty()) {
      clauses.emplace_back();
    }
  }
  end_word();
  std::vector<std::vector<std::string>> kept;
  for (auto& clause : clauses) {
    if (!clause.empty()) kept.push_back(std::move(clause));
  }
  return kept;
}

// Whether the words from `at` on say the verb (its words, or them written
// as one: "stumm schalten", "stummschalten").
bool SaysAt(const std::vector<std::string>& words, size_t at, absl::string_view verb) {
  const std::vector<std::string> parts = absl::StrSplit(verb, ' ');
  if (at < words.size() && words[at] == absl::StrJoin(parts, "")) return true;
  if (at + parts.size() > words.size()) return false;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (words[at + k] != parts[k]) return false;
  }
  return true;
}

// Whether a clause opens with one of the verbs, after the words that lead
// a German command, or closes with one.
bool VerbFirstOrLast(const std::vector<std::string>& clause, const std::vector<std::string>& verbs) {
  static const char* const kLeads[] = {"bitte", "dann", "zuerst", "nie", "niemals", "jetzt"};
  size_t first = 0;
  while (first < clause.size() &&
         std::find(std::begin(kLeads), std::end(kLeads), clause[first]) != std::end(kLeads)) {
    ++first;
  }
  for (const std::string& verb : verbs) {
    const size_t words = absl::StrContains(verb, ' ') ? std::count(verb.begin(), verb.end(), ' ') + 1
                                                      : 1;
    if (SaysAt(clause, first, verb) ||
        (clause.size() >= words && SaysAt(clause, clause.size() - words, verb)) ||
        (!clause.empty() && SaysAt(clause, clause.size() - 1, verb))) {
      return true;
    }
    // Said to the reader, the verb first before "Sie", its particle or the
    // word before it last ("Schalten Sie … aus", "Schalten Sie … stumm").
    if (first + 2 < clause.size() && clause[first + 1] == "sie") {
      const std::string& said = clause[first];
      const std::string& closing = clause.back();
      if (verb == absl::StrCat(closing, said) || verb == absl::StrCat(closing, " ", said)) {
        return true;
      }
    }
  }
  return false;
}

// A generated command and what its answer must say.
struct Line {
  std::string form;
  std::string text;
  // The German verbs the judged clause may say.
  std::vector<std::string> verbs;
  // Which clause is judged: the command's (0) or the one "and" joins (1).
  size_t clause = 0;
  // A word the answer must also hold ("lassen"), one of '|'.
  std::string also;
};

std::string Fault(const Line& line, const std::string& out) {
  const std::vector<std::vector<std::string>> clauses = ClausesOf(out);
  if (clauses.size() <= line.clause) return "a clause is lost";
  if (!VerbFirstOrLast(clauses[line.clause], line.verbs)) {
    return absl::StrCat("no clause verb of ", absl::StrJoin(line.verbs, "|"), " first or last");
  }
  if (!line.also.empty()) {
    bool held = false;
    for (absl::string_view word : absl::StrSplit(line.also, '|')) {
      for (const std::string& said : clauses[line.clause]) held = held || said == word;
    }
    if (!held) return absl::StrCat("lacks ", line.also);
  }
  return "";
}

std::string Capitalised(std::string text) {
  if (!text.empty()) text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  return text;
}

// The slots of a command "{v} {o}": its words, and which clause says it.
struct Slot {
  const char* pattern;
  size_t clause;
};
constexpr Slot kSlots[] = {
    {"{V} {o}.", 0},  {"Please {v} {o}.", 0}, {"Then {v} {o}.", 0},
    {"Open the menu and {v} {o}.", 1}, {"{V} {o}?", 0}, {"{V} {o}", 0},
};

struct Command {
  const char* verb;
  const char* object;
  std::vector<std::string> german;
};

std::vector<Line> Lines() {
  std::vector<Line> lines;
  const auto add_slots = [&lines](const std::string& form, const std::vector<Command>& commands) {
    for (const Command& command : commands) {
      for (const Slot& slot : kSlots) {
        const std::string text =
            absl::StrReplaceAll(slot.pattern, {{"{V}", Capitalised(command.verb)},
                                               {"{v}", command.verb},
                                               {"{o}", command.object}});
        lines.push_back({form, text, command.german, slot.clause, ""});
      }
    }
  };
  // Verbs the sentence candidates hold only as a noun or an adjective.
  add_slots("opener held as a noun or adjective",
            {{"mute", "the speaker", {"stumm schalten", "stummschalten"}},
             {"view", "the log", {"anzeigen", "ansehen"}},
             {"mark", "all messages", {"markieren", "kennzeichnen"}},
             {"clean", "the cache", {"putzen", "reinigen", "s\u00e4ubern", "bereinigen", "leeren"}},
             {"control", "the volume", {"steuern", "regeln", "kontrollieren"}},
             {"comment", "this line", {"kommentieren"}}});
  add_slots("phrasal verb apart",
            {{"sign out of", "the app", {"austragen", "abmelden"}},
             {"back up", "your files", {"sichern"}},
             {"shut down", "the laptop", {"herunterfahren"}},
             {"log out of", "your account", {"abmelden", "ausloggen"}}});
  add_slots("phrasal verb joined",
            {{"backup", "your files", {"sichern"}},
             {"shutdown", "the laptop", {"herunterfahren"}},
             {"logout", "your account", {"abmelden", "ausloggen"}}});
  // A second command before a count.
  const struct {
    const char* verb;
    const char* counted;
    std::vector<std::string> german;
  } kCounted[] = {{"print", "two pages", {"drucken"}},
                  {"copy", "three files", {"kopieren"}},
                  {"delete", "4 folders", {"l\u00f6schen"}},
                  {"move", "eleven lists", {"verschieben"}}};
  for (const auto& counted : kCounted) {
    for (const char* pattern : {"Open the folder and {v} {o}.", "Please open the folder and {v} {o}.",
                                "Open the folder and {v} {o}?", "Save the list and {v} {o}"}) {
      lines.push_back({"joined command before a count",
                       absl::StrReplaceAll(pattern, {{"{v}", counted.verb}, {"{o}", counted.counted}}),
                       counted.german, 1, ""});
    }
  }
  const struct {
    const char* verb;
    const char* object;
    std::vector<std::string> german;
  } kNever[] = {{"turn off", "the computer", {"ausschalten", "abschalten"}},
                {"shut down", "the server", {"herunterfahren"}},
                {"switch off", "the router", {"ausschalten", "abschalten"}},
                {"delete", "the log", {"l\u00f6schen"}}};
  for (const auto& never : kNever) {
    for (const char* pattern : {"Never {v} {o}.", "Please never {v} {o}.", "Never {v} {o}!"}) {
      lines.push_back({"never before a phrasal verb",
                       absl::StrReplaceAll(pattern, {{"{v}", never.verb}, {"{o}", never.object}}),
                       never.german, 0, "nie|niemals"});
    }
  }
  const struct {
    const char* object;
    const char* verb;
    std::vector<std::string> german;
  } kLet[] = {{"the list", "update", {"aktualisieren"}},
              {"the window", "close", {"schlie\u00dfen"}},
              {"your computer", "start", {"starten"}},
              {"the music", "stop", {"anhalten", "stoppen", "beenden"}}};
  for (const auto& let : kLet) {
    for (const char* pattern : {"Let {o} {v}.", "Please let {o} {v}.", "Let {o} {v}"}) {
      lines.push_back({"let, its object and a verb",
                       absl::StrReplaceAll(pattern, {{"{v}", let.verb}, {"{o}", let.object}}),
                       let.german, 0, "lassen"});
    }
  }
  return lines;
}

TEST(CommandVerbsPropertyTest, EveryCommandSaysItsVerbOrIsReported) {
  const std::vector<Line> lines = Lines();
  std::vector<std::string> texts;
  for (const Line& line : lines) texts.push_back(line.text);
  std::string failure;
  const std::vector<Written> written = RunPrograms("en", texts, &failure);
  EXPECT_EQ(failure, "");
  ASSERT_EQ(written.size(), 3u);
  std::vector<std::string> silent;
  for (const Written& program : written) {
    ASSERT_EQ(program.out.size(), lines.size()) << program.program;
    // form -> right, reported, silent
    std::map<std::string, std::array<int, 3>> counts;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string fault = Fault(lines[i], program.out[i]);
      std::array<int, 3>& count = counts[lines[i].form];
      if (fault.empty()) {
        ++count[0];
      } else if (program.reported[i].any()) {
        ++count[1];
      } else {
        ++count[2];
        silent.push_back(absl::StrCat(program.program, ": ", lines[i].text, " -> ",
                                      program.out[i], " (", fault, ")"));
      }
    }
    for (const auto& [form, count] : counts) {
      std::cout << program.program << ", " << form << ": right " << count[0] << ", reported "
                << count[1] << ", silent " << count[2] << "\n";
    }
  }
  EXPECT_TRUE(silent.empty()) << silent.size() << " lines wrong and not reported:\n"
                              << absl::StrJoin(silent, "\n");
}

// The judge passes a right answer and names what a wrong one lacks, on
// answers of its own.
TEST(CommandVerbsPropertyTest, TheJudgeReadsTheClausesVerb) {
  const Line mute{"", "Please mute the speaker.", {"stumm schalten", "stummschalten"}, 0, ""};
  EXPECT_EQ(Fault(mute, "Bitte stumm schalten die Lautsprecher."), "");
  EXPECT_EQ(Fault(mute, "Lautsprecher stummschalten"), "");
  EXPECT_NE(Fault(mute, "Bitte stumm die Lautsprecher."), "");
  // Said to the reader: the verb before "Sie", the word that goes with it
  // last, a separable verb's particle too.
  EXPECT_EQ(Fault(mute, "Schalten Sie dann den Lautsprecher stumm."), "");
  EXPECT_NE(Fault(mute, "Schalten Sie dann den Lautsprecher."), "");
  const Line joined{"", "Open the folder and print two pages.", {"drucken"}, 1, ""};
  EXPECT_EQ(Fault(joined, "\u00d6ffnen den Ordner und drucken zwei Seiten."), "");
  EXPECT_NE(Fault(joined, "\u00d6ffnen den Ordner und Druck zwei Seiten."), "");
  EXPECT_NE(Fault(joined, "Drucken zwei Seiten."), "");
  const Line let{"", "Let the window close.", {"schlie\u00dfen"}, 0, "lassen"};
  EXPECT_EQ(Fault(let, "Lassen das Fenster schlie\u00dfen."), "");
  EXPECT_NE(Fault(let, "Lassen das Fenster Schluss."), "");
  EXPECT_NE(Fault(let, "Das Fenster schlie\u00dfen."), "");
  // A verb of two words, apart or as one.
  const Line mute_alone{"", "Mute", {"stumm schalten"}, 0, ""};
  EXPECT_EQ(Fault(mute_alone, "Stummschalten"), "");
  EXPECT_EQ(Fault(mute_alone, "Ton stumm schalten"), "");
  const Line never{"", "Never turn off the computer.", {"ausschalten"}, 0, "nie|niemals"};
  EXPECT_EQ(Fault(never, "Nie ausschalten den Computer."), "");
  EXPECT_EQ(Fault(never, "Schalten Sie den Computer nie aus."), "");
  EXPECT_NE(Fault(never, "Drehen nie von den Computer."), "");
}

}  // namespace
}  // namespace lingoweave::localize
