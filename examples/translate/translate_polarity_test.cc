// Opposite interface words through lingoweave-translate on the demo package:
// a text that holds one side of a pair ("Lock", "Turn on") never comes out
// holding the other side's word ("entsperren", "ausschalten"), phrasal verbs
// are one unit with their particle, and "never" and "always" stay words of
// their own. The pairs and the build catalogues' messages that hold one side
// are the interface wording generator's (tools/polarity.py).
#include <algorithm>
#include <array>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"

namespace lingoweave::examples {
namespace {

using ::translating::native_app::mergeddict::IsGermanSeparableParticle;
using ::translating::native_app::mergeddict::IsNegated;
using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunOverLines;
using program_testing::RunTranslator;

// One opposite pair: the words of each side, by language, with the form
// of each ("verb", "participle", ...: tools/opposites.py) and the word of
// the side it is a form of ("eingeschaltet": "einschalten"), and the words
// its sides share a meaning with: those of each side of another pair that
// shares a word with it, but with its other side none ("aktivieren" is
// "activate" and "enable": "Aktivieren" keeps its side as "Enable").
struct OppositePair {
  std::string name;
  std::map<std::string, std::array<std::vector<std::string>, 2>> sides;
  std::map<std::string, std::array<std::vector<std::string>, 2>> kin;
  std::map<std::string, std::map<std::string, std::string>> forms;
  std::map<std::string, std::map<std::string, std::string>> lemmas;
};

std::vector<OppositePair> ReadPairs() {
  std::vector<OppositePair> pairs;
  for (absl::string_view line : absl::StrSplit(
           ReadWholeFile(LW_OPPOSITE_PAIRS), '\n', absl::SkipEmpty())) {
    const std::vector<std::string> fields = absl::StrSplit(line, '\t');
    if (fields.size() != 6 || (fields[2] != "0" && fields[2] != "1")) {
      ADD_FAILURE() << "bad line: " << line;
      continue;
    }
    if (pairs.empty() || pairs.back().name != fields[0]) {
      pairs.push_back({fields[0], {}});
    }
    pairs.back().sides[fields[1]][fields[2] == "1"].push_back(fields[3]);
    pairs.back().forms[fields[1]][fields[3]] = fields[4];
    pairs.back().lemmas[fields[1]][fields[3]] = fields[5];
  }
  auto shares = [&](const OppositePair& a, int x, const OppositePair& b, int y) {
    for (const auto& [language, sides] : a.sides) {
      const auto other = b.sides.find(language);
      if (other == b.sides.end()) continue;
      for (const std::string& word : sides[x]) {
        const std::vector<std::string>& words = other->second[y];
        if (std::find(words.begin(), words.end(), word) != words.end()) {
          return true;
        }
      }
    }
    return false;
  };
  for (OppositePair& a : pairs) {
    for (int x = 0; x < 2; ++x) {
      for (const OppositePair& b : pairs) {
        for (int y = 0; y < 2; ++y) {
          if (&a == &b || !shares(a, x, b, y) || shares(a, x, b, 1 - y)) {
            continue;
          }
          for (const auto& [language, sides] : b.sides) {
            auto& kin = a.kin[language][x];
            kin.insert(kin.end(), sides[y].begin(), sides[y].end());
          }
        }
      }
    }
  }
  return pairs;
}

// The words of a text in lower case, an accelerator mark inside a word
// ("En_able") set aside.
std::vector<std::string> LowerWords(absl::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::vector<std::string> words;
  icu::UnicodeString word;
  auto flush = [&] {
    if (!word.isEmpty()) {
      std::string utf8;
      words.push_back(word.toUTF8String(utf8));
      word.remove();
    }
  };
  for (int32_t i = 0; i < unicode.length();) {
    const UChar32 c = unicode.char32At(i);
    const int32_t next = unicode.moveIndex32(i, 1);
    const bool mark = (c == '_' || c == '&' || c == '~') && !word.isEmpty() &&
                      next < unicode.length() && u_isalpha(unicode.char32At(next));
    if (u_isalpha(c)) {
      word.append(c);
    } else if (!mark) {
      flush();
    }
    i = next;
  }
  flush();
  return words;
}

size_t Characters(absl::string_view word) {
  return static_cast<size_t>(icu::UnicodeString::fromUTF8(
                                 icu::StringPiece(word.data(),
                                                  static_cast<int32_t>(
                                                      word.size())))
                                 .countChar32());
}

// The rule by which tools/polarity.py finds a side's word in a text: words
// of up to four letters as written, longer ones as their stem (an
// inflection's ending taken off where four letters stay) and an ending of
// an inflected form; a phrasal verb ("turn on") as a form of its verb right
// before the particle.
bool Matches(const std::string& word, const std::string& side_word,
             bool english) {
  if (Characters(side_word) <= 4) return word == side_word;
  static const std::vector<std::string> kEnglishSuffixes = {
      "ing", "ed", "es", "e", "s", "d", "y"};
  static const std::vector<std::string> kGermanSuffixes = {
      "en", "em", "er", "es", "e", "n", "t", "s"};
  static const std::vector<std::string> kEnglishEndings = {
      "", "e", "s", "es", "d", "ed", "ing"};
  static const std::vector<std::string> kGermanEndings = {
      "",    "e",   "en",  "em", "er", "es", "n",   "t",    "te",
      "ten", "tem", "ter", "tes", "st", "et", "end", "ende", "enden"};
  std::string stem = side_word;
  for (const std::string& suffix :
       english ? kEnglishSuffixes : kGermanSuffixes) {
    if (absl::EndsWith(side_word, suffix) &&
        Characters(side_word) - suffix.size() >= 4) {
      stem = side_word.substr(0, side_word.size() - suffix.size());
      break;
    }
  }
  if (!absl::StartsWith(word, stem)) return false;
  const std::string ending = word.substr(stem.size());
  for (const std::string& allowed : english ? kEnglishEndings : kGermanEndings) {
    if (ending == allowed) return true;
  }
  return false;
}

// A German separable verb's particle and base ("ein", "schalten" of
// "einschalten"), the longest particle whose base is a verb of its own
// (five letters or more); empty where the word has none.
std::pair<std::string, std::string> SeparableParts(const std::string& word) {
  constexpr size_t kMinBase = 5;
  for (size_t cut = std::min<size_t>(word.size(), 8); cut >= 2; --cut) {
    const std::string base = word.substr(cut);
    if (IsGermanSeparableParticle(word.substr(0, cut)) &&
        Characters(base) >= kMinBase) {
      return {word.substr(0, cut), base};
    }
  }
  return {};
}

// The words of the side that the text holds; a German separable verb also
// as a form of its base with the particle after it ("Schalten Sie die
// Heizung ein" of "einschalten") and as its participle ("eingeschaltet").
// With `negated_says_other`, a side word
// one or two words after a negation ("nicht klassifiziert" for
// "unclassified", "nicht (ein)geordnet") says the other side and counts
// not.
std::vector<std::string> SideWordsIn(absl::string_view text,
                                     const std::string& language,
                                     const std::vector<std::string>& side,
                                     bool negated_says_other = false) {
  const std::vector<std::string> words = LowerWords(text);
  const bool english = language == "en";
  std::vector<std::string> held;
  for (const std::string& side_word : side) {
    const size_t blank = side_word.find(' ');
    const auto [particle, base] = english ? std::pair<std::string, std::string>()
                                          : SeparableParts(side_word);
    for (size_t i = 0; i < words.size(); ++i) {
      if (negated_says_other &&
          ((i > 0 && IsNegated(words[i - 1], language)) ||
           (i > 1 && IsNegated(words[i - 2], language)))) {
        continue;
      }
      const bool found =
          blank != std::string::npos
              ? i + 1 < words.size() &&
                    absl::StartsWith(words[i], side_word.substr(0, blank)) &&
                    words[i + 1] == side_word.substr(blank + 1)
              : Matches(words[i], side_word, english) ||
                    (!base.empty() &&
                     (Matches(words[i], absl::StrCat(particle, "ge", base),
                              english) ||
                      (Matches(words[i], base, english) &&
                       std::find(words.begin() + i + 1, words.end(),
                                 particle) != words.end())));
      if (found) {
        held.push_back(side_word);
        break;
      }
    }
  }
  return held;
}

bool HoldsSide(absl::string_view text, const std::string& language,
               const std::vector<std::string>& side,
               bool negated_says_other = false) {
  return !SideWordsIn(text, language, side, negated_says_other).empty();
}

// The senses the package's interface wording gives the words of the
// pairs, by language and lower-case word: those of the label the word makes
// ("Auswählen": "Select", "Choose") and of the lexicon's entries of it
// ("_verb_ angehalten": "paused", "_pas_ angehalten": "stopped"). Each is
// a word, or an English verb and its particle ("turn on"); marker words and
// words of up to three letters that a longer answer holds are none. A
// translation that holds one keeps its side in a synonym the catalogues
// word it by; a sense of another meaning that the dictionaries alone give
// ("eingeschaltet": "involved") is none.
using WordSenses =
    std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

WordSenses ReadSenses(const std::vector<OppositePair>& pairs) {
  constexpr size_t kMinWordOfAnswer = 4;
  std::set<std::pair<std::string, std::string>> wanted;
  for (const OppositePair& pair : pairs) {
    for (const auto& [language, sides] : pair.sides) {
      for (const auto& side : sides) {
        for (const std::string& word : side) wanted.insert({language, word});
      }
    }
  }
  WordSenses senses;
  for (absl::string_view line : absl::StrSplit(
           ReadWholeFile(LW_INTERFACE_WORDS), '\n', absl::SkipEmpty())) {
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    if (fields.size() != 5 || absl::StartsWith(line, "#")) continue;
    absl::string_view key = fields[2];
    if (absl::StartsWith(key, "_")) {
      const size_t blank = key.find("_ ");
      if (blank == absl::string_view::npos) continue;
      key.remove_prefix(blank + 2);
    }
    const std::pair<std::string, std::string> word = {
        std::string(fields[0]), absl::StrJoin(LowerWords(key), " ")};
    if (wanted.count(word) == 0) continue;
    // The answer's phrases between its marker words ("turn on _ing_
    // turning on").
    std::vector<std::vector<std::string>> phrases(1);
    for (absl::string_view token : absl::StrSplit(fields[4], ' ')) {
      if (token.size() > 2 && absl::StartsWith(token, "_") &&
          absl::EndsWith(token, "_")) {
        phrases.emplace_back();
        continue;
      }
      for (std::string& lower : LowerWords(token)) {
        phrases.back().push_back(std::move(lower));
      }
    }
    std::vector<std::string>& found = senses[word];
    for (const std::vector<std::string>& phrase : phrases) {
      if (phrase.size() == 2 && word.first == "de" &&
          (phrase[1] == "on" || phrase[1] == "off" || phrase[1] == "in" ||
           phrase[1] == "out")) {
        found.push_back(absl::StrJoin(phrase, " "));
        continue;
      }
      for (const std::string& sense : phrase) {
        if (phrase.size() == 1 || Characters(sense) >= kMinWordOfAnswer) {
          found.push_back(sense);
        }
      }
    }
  }
  return senses;
}

std::string Other(const std::string& language) {
  return language == "en" ? "de" : "en";
}

class PolarityProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory(
        "polarity");
    pairs_ = ReadPairs();
    senses_ = ReadSenses(pairs_);
  }

  std::vector<std::string> TranslateLines(const std::string& from,
                                          const std::vector<std::string>& lines) {
    ProgramRun run;
    return RunOverLines(dir_, {"--from", from, "--to", Other(from), "--quiet"}, lines, &run);
  }

  // A file of found lines, what each comes out as ("*" for any text
  // between its two ends) and the lines reported, with a word each
  // report names.
  struct FoundFile {
    const char* file;
    const char* from;
    std::vector<std::string> expected;
    std::map<int, std::string> reported = {};
  };

  static bool Matches(const std::string& out, absl::string_view expected) {
    const std::vector<absl::string_view> parts = absl::StrSplit(expected, '*');
    if (parts.size() == 1) return out == expected;
    return absl::StartsWith(out, parts.front()) && absl::EndsWith(out, parts.back());
  }

  // Each file's lines through the program come out as expected and
  // reported as listed.
  void ExpectFoundFiles(const std::vector<FoundFile>& files) {
    for (const FoundFile& f : files) {
      const std::vector<std::string> lines = absl::StrSplit(
          absl::StripTrailingAsciiWhitespace(
              ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", f.file))),
          '\n');
      ProgramRun run;
      const std::vector<std::string> out =
          RunOverLines(dir_, {"--from", f.from, "--to", Other(f.from)}, lines, &run);
      ASSERT_EQ(out.size(), f.expected.size()) << f.file << run.err;
      for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_TRUE(Matches(out[i], f.expected[i])) << lines[i] << " -> " << out[i];
      }
      for (const auto& [line, word] : f.reported) {
        const std::string report = absl::StrCat("line ", line, ": ");
        const size_t at = run.err.find(report);
        ASSERT_NE(at, std::string::npos) << f.file << ": " << run.err;
        const std::string rest = run.err.substr(at, run.err.find('\n', at) - at);
        EXPECT_TRUE(absl::StrContains(rest, word)) << rest;
      }
    }
  }

  // The translation of each case's `line` from its `from` language, one run
  // of the program per language, in the cases' order.
  template <typename Cases>
  std::vector<std::string> TranslateEach(const Cases& cases) {
    std::map<std::string, std::vector<std::string>> lines;
    for (const auto& c : cases) lines[c.from].push_back(c.line);
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [from, list] : lines) out[from] = TranslateLines(from, list);
    std::map<std::string, size_t> next;
    std::vector<std::string> translations;
    for (const auto& c : cases) {
      translations.push_back(out[c.from][next[c.from]++]);
    }
    return translations;
  }

  const OppositePair* Pair(absl::string_view name) const {
    for (const OppositePair& pair : pairs_) {
      if (pair.name == name) return &pair;
    }
    return nullptr;
  }

  // A line that holds side `side` of pair `pair` in `language` by the
  // side's `words`; a `strict` one must keep its side.
  struct Message {
    const OppositePair* pair;
    int side;
    std::string text;
    std::vector<std::string> words;
    bool strict = false;
  };

  // What the translations of messages keep of their side: those that
  // hold the other side's word (`reversed`) and those that hold neither a
  // word of their own side, of its kin, nor a sense the package gives the
  // source's side word (`lost`), each as "pair: source -> translation".
  struct Sides {
    std::vector<std::string> reversed;
    std::vector<std::string> lost;
    std::vector<std::string> strict_lost;
    size_t total = 0;
  };

  // Whether the translation `out` of a message from `from` keeps its side.
  bool Keeps(const Message& m, const std::string& from,
             const std::string& out) const {
    const std::string to = Other(from);
    const auto& words = m.pair->sides.at(to);
    if (HoldsSide(out, to, words[m.side])) return true;
    const auto kin = m.pair->kin.find(to);
    if (kin != m.pair->kin.end() && HoldsSide(out, to, kin->second[m.side])) {
      return true;
    }
    std::vector<std::string> senses;
    for (const std::string& word : m.words) {
      const auto found = senses_.find({from, word});
      if (found == senses_.end()) continue;
      for (const std::string& sense : found->second) {
        if (std::find(words[1 - m.side].begin(), words[1 - m.side].end(),
                      sense) == words[1 - m.side].end()) {
          senses.push_back(sense);
        }
      }
    }
    return HoldsSide(out, to, senses);
  }

  // Translates the messages of each language, one run of the program each.
  Sides Check(const std::map<std::string, std::vector<Message>>& messages) {
    Sides sides;
    for (const auto& [from, list] : messages) {
      std::vector<std::string> lines;
      for (const Message& m : list) lines.push_back(m.text);
      const std::vector<std::string> out = TranslateLines(from, lines);
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& words = list[i].pair->sides.at(Other(from));
        const std::string line =
            absl::StrCat(list[i].pair->name, ": ", list[i].text, " -> ", out[i]);
        if (HoldsSide(out[i], Other(from), words[1 - list[i].side],
                      /*negated_says_other=*/true)) {
          sides.reversed.push_back(line);
        } else if (!Keeps(list[i], from, out[i])) {
          sides.lost.push_back(line);
          if (list[i].strict) sides.strict_lost.push_back(line);
        }
      }
      sides.total += list.size();
    }
    return sides;
  }

  // The first verb sense the dictionary gives each of the German `verbs`
  // ("einschalten": "switch on"), as --lexicon lists them.
  std::map<std::string, std::string> FirstVerbSenses(
      const std::vector<std::string>& verbs) {
    const ProgramRun run = RunTranslator(
        dir_, {"--from", "de", "--to", "en", "--quiet", "--lexicon"},
        absl::StrCat(absl::StrJoin(verbs, "\n"), "\n"));
    std::map<std::string, std::string> senses;
    size_t next = 0;
    for (absl::string_view line : absl::StrSplit(run.out, '\n')) {
      if (!line.empty() && line[0] != ' ') {
        ++next;
      } else if (absl::ConsumePrefix(&line, "  verb: ") && next > 0 &&
                 next <= verbs.size()) {
        senses[verbs[next - 1]] = std::string(line.substr(0, line.find(';')));
      }
    }
    return senses;
  }

  // Adds to the senses of the pairs' words those the dictionary gives them
  // as a verb and a particle ("angeknipst": "powered up"), as --lexicon
  // lists them: a phrasal verb is a unit of the side's meaning, where a
  // word alone may be one of another meaning ("eingeschaltet": "involved").
  void AddPhrasalSenses() {
    for (const std::string from : {"de", "en"}) {
      std::vector<std::string> words;
      for (const OppositePair& pair : pairs_) {
        const auto sides = pair.sides.find(from);
        if (sides == pair.sides.end()) continue;
        for (const auto& side : sides->second) {
          words.insert(words.end(), side.begin(), side.end());
        }
      }
      const ProgramRun run = RunTranslator(
          dir_, {"--from", from, "--to", Other(from), "--quiet", "--lexicon"},
          absl::StrCat(absl::StrJoin(words, "\n"), "\n"));
      size_t next = 0;
      for (absl::string_view line : absl::StrSplit(run.out, '\n')) {
        if (!line.empty() && line[0] != ' ') {
          ++next;
          continue;
        }
        if (next == 0 || next > words.size()) continue;
        const size_t colon = line.find(": ");
        if (colon != absl::string_view::npos) line.remove_prefix(colon + 2);
        for (absl::string_view sense : absl::StrSplit(line, "; ")) {
          const std::vector<std::string> parts = LowerWords(sense);
          if (parts.size() == 2 &&
              (parts[1] == "up" || parts[1] == "down" || parts[1] == "on" ||
               parts[1] == "off" || parts[1] == "in" || parts[1] == "out")) {
            senses_[{from, words[next - 1]}].push_back(
                absl::StrJoin(parts, " "));
          }
        }
      }
    }
  }

  std::string dir_;
  std::vector<OppositePair> pairs_;
  WordSenses senses_;
};

TEST(PolaritySideTest, WordsOfASideAreFoundByTheirForms) {
  const struct {
    const char* text;
    const char* language;
    std::vector<std::string> side;
    bool held;
  } kCases[] = {
      {"Laufwerk en_tsperren", "de", {"entsperren"}, true},
      {"Entsperrte Laufwerke", "de", {"entsperren"}, true},
      {"Kabel trennen", "de", {"verbinden"}, false},
      {"Eingeloggt als %s", "de", {"einloggen"}, true},
      {"Ausgeloggt", "de", {"einloggen"}, false},
      {"Connection lost", "en", {"connect"}, false},
      {"Disconnected", "en", {"disconnect"}, true},
      {"Turned off the heating", "en", {"turn off"}, true},
      {"Off the record", "en", {"turn off"}, false},
      {"Sichern unter", "de", {"nie", "niemals"}, false},
      {"Nie speichern", "de", {"nie", "niemals"}, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HoldsSide(c.text, c.language, c.side), c.held) << c.text;
  }
}

// A German separable verb's particle and the forms of its base
// ("einschalten": "ein", "schalten", polite imperative "schalten", familiar
// "schalte"); none where the word is no separable verb. The familiar
// imperative is the regular one of a base in "-en", none for another.
struct SeparatedVerb {
  std::string particle;
  std::string polite;
  std::string familiar;
};

SeparatedVerb Separated(const std::string& infinitive) {
  const auto [particle, base] = SeparableParts(infinitive);
  if (particle.empty()) return {};
  SeparatedVerb verb{particle, base, ""};
  if (absl::EndsWith(base, "en") && !absl::EndsWith(base, "ern") &&
      !absl::EndsWith(base, "eln")) {
    verb.familiar = absl::StrCat(base.substr(0, base.size() - 2), "e");
  }
  return verb;
}

std::string Capitalised(const std::string& word) {
  std::string capitalised = word;
  if (!capitalised.empty()) {
    capitalised[0] = absl::ascii_toupper(capitalised[0]);
  }
  return capitalised;
}

// Messages of our own that hold the word in the form the pairs give it,
// each a grammatical label or sentence of its language: a verb in commands
// and requests (a German separable one also split, its particle at the
// end: "Schalten Sie die Heizung jetzt ein."), a participle in status
// labels and statements, an -ing form alone and before its object, an
// adjective before a noun or after "is", a noun before a genitive.
std::vector<std::string> MessagesOf(const std::string& word,
                                    const std::string& language,
                                    const std::string& form) {
  using Templates = std::map<std::string, std::vector<std::string>>;
  static const auto* const kTemplates = new std::map<std::string, Templates>{
      {"en",
       {{"verb",
         {"{W}", "{W} Camera", "{W} the report",
          "Please {w} the heating now."}},
        {"participle",
         {"{W}", "Camera {w}", "The heating is now {w}.",
          "The heating was {w}."}},
        {"ing", {"{W}", "{W} the report"}},
        {"adjective", {"{W}", "{W} values", "The values are {w}."}},
        {"adverb", {"{W}", "Scroll {w}"}},
        {"frequency", {"{W}", "{W} print the report"}},
        {"noun", {"{W}", "{W} of the values"}}}},
      {"de",
       {{"verb",
         {"{W}", "Kamera {w}", "Den Bericht {w}",
          "Bitte die Heizung jetzt {w}."}},
        {"participle",
         {"{W}", "Kamera {w}", "Die Heizung ist jetzt {w}.",
          "Die Heizung wurde {w}."}},
        {"imperative", {"{W} die Heizung jetzt.", "Bitte {w} den Bericht."}},
        {"adjective", {"{W}", "Die Werte sind {w}."}},
        {"frequency", {"{W}", "{W} den Bericht drucken"}},
        {"noun", {"{W}", "{W} der Werte"}}}},
  };
  std::vector<std::string> messages;
  std::string label = word;
  if (language == "en") {
    // Each word of an English phrasal verb opens with a capital in a label.
    bool start = true;
    for (char& c : label) {
      if (start) c = absl::ascii_toupper(c);
      start = c == ' ';
    }
  } else {
    label = Capitalised(word);
  }
  const auto templates = kTemplates->at(language).find(form);
  if (templates != kTemplates->at(language).end()) {
    for (const std::string& pattern : templates->second) {
      messages.push_back(
          absl::StrReplaceAll(pattern, {{"{W}", label}, {"{w}", word}}));
    }
  }
  if (language == "de" && form == "verb") {
    const SeparatedVerb verb = Separated(word);
    const std::string polite = verb.particle.empty() ? word : verb.polite;
    messages.push_back(absl::StrCat(Capitalised(polite),
                                    " Sie die Heizung jetzt",
                                    verb.particle.empty() ? "" : " ",
                                    verb.particle, "."));
    if (!verb.familiar.empty()) {
      messages.push_back(absl::StrCat(Capitalised(verb.familiar),
                                      " die Heizung jetzt ", verb.particle,
                                      "."));
    }
  }
  // A German adjective's ending says the noun after it: "fallende Werte",
  // "markiertes Element".
  if (language == "de" && form == "attributive") {
    const bool neuter = absl::EndsWith(word, "es");
    const std::string noun = neuter ? "Element" : "Werte";
    messages.push_back(absl::StrCat(label, " ", noun));
    messages.push_back(absl::StrCat("Die Liste zeigt ", neuter ? "ein " : "",
                                    word, " ", noun, "."));
  }
  return messages;
}

// Labels and sentences of our own that hold one side of each pair in each
// form of its words, both ways: none comes out holding the other side's
// word, and all but a few keep their side in a word of the side, of its
// kin or a sense the package gives the source's word. Those of the phrasal
// verbs all keep it, in every form ("Camera switched on", "The heating was
// turned off."), and so do those of a German verb the package reads as a
// phrasal verb, and of its participle: in every message where the
// dictionary's first sense of the verb is the phrasal verb ("einschalten":
// "switch on"), in labels where the catalogues' lexicon gives it
// ("abschalten": "switch off", though the dictionary says "give notice").
TEST_F(PolarityProgramTest, GeneratedMessagesKeepTheirSide) {
  ASSERT_GE(pairs_.size(), 15u) << LW_OPPOSITE_PAIRS;
  // The German verbs of phrasal verbs, by pair and side.
  std::vector<std::string> german_verbs;
  for (const OppositePair& pair : pairs_) {
    const auto english = pair.sides.find("en");
    if (english == pair.sides.end() || !pair.sides.count("de")) continue;
    for (int side = 0; side < 2; ++side) {
      const bool units = std::any_of(
          english->second[side].begin(), english->second[side].end(),
          [](const std::string& w) { return w.find(' ') != std::string::npos; });
      if (!units) continue;
      for (const std::string& word : pair.sides.at("de")[side]) {
        if (pair.forms.at("de").at(word) == "verb") german_verbs.push_back(word);
      }
    }
  }
  const std::map<std::string, std::string> first_senses =
      FirstVerbSenses(german_verbs);
  // Whether a message of the word in `language` must keep its side.
  auto strict = [&](const OppositePair& pair, int side,
                    const std::string& language, const std::string& word,
                    bool label) {
    const std::string& lemma = pair.lemmas.at(language).at(word);
    const std::string& verb = lemma.empty() ? word : lemma;
    if (language == "en") return verb.find(' ') != std::string::npos;
    std::vector<std::string> units;
    for (const std::string& unit : pair.sides.at("en")[side]) {
      if (unit.find(' ') != std::string::npos) units.push_back(unit);
    }
    if (units.empty()) return false;
    const auto first = first_senses.find(verb);
    if (first != first_senses.end() &&
        std::find(units.begin(), units.end(), first->second) != units.end()) {
      return true;
    }
    const auto senses = senses_.find({language, verb});
    return label && senses != senses_.end() &&
           std::any_of(units.begin(), units.end(), [&](const std::string& u) {
             return std::find(senses->second.begin(), senses->second.end(),
                              u) != senses->second.end();
           });
  };
  std::map<std::string, std::vector<Message>> messages;
  size_t without_form = 0;
  size_t strict_messages = 0;
  for (const OppositePair& pair : pairs_) {
    for (const auto& [language, sides] : pair.sides) {
      for (int side = 0; side < 2; ++side) {
        for (const std::string& word : sides[side]) {
          const std::string& form = pair.forms.at(language).at(word);
          without_form += form.empty();
          for (std::string& text : MessagesOf(word, language, form)) {
            const bool label = !absl::EndsWith(text, ".");
            Message message{&pair, side, std::move(text), {word}};
            message.strict = strict(pair, side, language, word, label);
            strict_messages += message.strict;
            messages[language].push_back(std::move(message));
          }
        }
      }
    }
  }
  AddPhrasalSenses();
  const Sides sides = Check(messages);
  std::cout << pairs_.size() << " opposite pairs (" << without_form
            << " words of no known form), " << sides.total
            << " generated messages: " << sides.reversed.size()
            << " take the other side, " << sides.lost.size()
            << " hold neither, " << sides.strict_lost.size() << " of "
            << strict_messages << " of the phrasal verbs\n"
            << absl::StrJoin(sides.lost, "\n") << std::endl;
  EXPECT_TRUE(sides.reversed.empty()) << absl::StrJoin(sides.reversed, "\n");
  // The shares measured: 8 % of the phrasal verbs' messages and 24 % of
  // all lose their side (the tree before lost 23 % and 32 %).
  EXPECT_LE(sides.strict_lost.size() * 100, strict_messages * 10)
      << absl::StrJoin(sides.strict_lost, "\n");
  EXPECT_LE(sides.lost.size() * 100, sides.total * 26)
      << absl::StrJoin(sides.lost, "\n");
}

// The build catalogues' messages whose two sides hold one side of a pair:
// their translations keep it, one run of the program each way.
TEST_F(PolarityProgramTest, CatalogueMessagesNeverTakeTheOtherSide) {
  std::map<std::string, std::vector<Message>> messages;
  for (absl::string_view line : absl::StrSplit(
           ReadWholeFile(LW_POLAR_MESSAGES), '\n', absl::SkipEmpty())) {
    const std::vector<std::string> fields =
        absl::StrSplit(line, absl::MaxSplits('\t', 3));
    ASSERT_EQ(fields.size(), 4u) << line;
    const OppositePair* pair = Pair(fields[1]);
    ASSERT_NE(pair, nullptr) << line;
    const int side = fields[2] == "1" ? 1 : 0;
    std::vector<std::string> words =
        SideWordsIn(fields[3], fields[0], pair->sides.at(fields[0])[side]);
    ASSERT_FALSE(words.empty()) << line;
    messages[fields[0]].push_back({pair, side, fields[3], std::move(words)});
  }
  ASSERT_GE(messages["en"].size(), 100u) << LW_POLAR_MESSAGES;
  ASSERT_GE(messages["de"].size(), 100u) << LW_POLAR_MESSAGES;
  AddPhrasalSenses();
  const Sides sides = Check(messages);
  std::cout << sides.total << " build-catalogue messages holding one side: "
            << sides.reversed.size() << " take the other side, "
            << sides.lost.size() << " hold neither\n"
            << absl::StrJoin(sides.reversed, "\n") << "\n"
            << absl::StrJoin(sides.lost, "\n") << std::endl;
  EXPECT_LE(sides.reversed.size() * 100, sides.total)
      << absl::StrJoin(sides.reversed, "\n");
  // The share measured: 26 % lose their side, most to senses of words far
  // from their polarity (the tree before lost 31 %).
  EXPECT_LE(sides.lost.size() * 100, sides.total * 28)
      << absl::StrJoin(sides.lost, "\n");
}

// Phrasal verbs are one unit with their particle, in labels, alone and
// with an object, both ways; the German verbs of interfaces come back as
// the phrasal verbs they say. The units are the dictionary's that the
// build catalogues use, with the German the catalogues say for them
// ("turn on": "einschalten", where Ding says "andrehen").
TEST_F(PolarityProgramTest, PhrasalVerbsAreOneUnit) {
  const struct {
    const char* from;
    const char* line;
    const char* expected;
  } kCases[] = {
      {"en", "Turn On", "Einschalten"},
      {"en", "Switch Off", "Ausschalten"},
      {"en", "Turn On Heating", "Heizung einschalten"},
      {"en", "Switch On Garden Pump", "Gartenpumpe einschalten"},
      {"en", "Switch off the garden pump", "Die Gartenpumpe ausschalten"},
      {"en", "Log Out Guest", "Gast abmelden"},
      {"en", "SWITCH OFF", "AUSSCHALTEN"},
      {"en", "Switch Off Lamp", "Lampe ausschalten"},
      {"de", "Konto abmelden", "Log out account"},
      {"de", "Anmelden", "Log In"},
      {"de", "Ausschalten", "Turn Off"},
      {"de", "Heizung ausschalten", "Turn off heating"},
      {"de", "Gast anmelden", "Log in guest"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TranslateLines(c.from, {c.line})[0], c.expected) << c.line;
  }
}

// A direction between a verb and a clause-ending "on" is no object of a
// phrasal verb: the turn goes onto the street the placeholder names, and
// "left on" keeps no state ("angelassen"), first, after "Please" and after
// a fronted phrase.
TEST_F(PolarityProgramTest, ADirectionBeforeOnIsNoPhrasalVerbsObject) {
  const struct {
    const char* line;
    const char* expected;
  } kCases[] = {
      {"Turn right on %s", "Rechts abbiegen auf %s"},
      {"Please turn right on %s.", "Bitte rechts abbiegen auf %s."},
      {"After the bridge, turn left on %s.", "Nach der Br\u00fccke, links abbiegen auf %s."},
      {"Keep left on %s", "Links halten auf %s"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TranslateLines("en", {c.line})[0], c.expected) << c.line;
  }
  // An object that holds a direction is still the phrasal verb's.
  const std::string lamp = TranslateLines("en", {"Turn the left lamp on."})[0];
  EXPECT_TRUE(absl::StartsWith(lamp, "Einschalten")) << lamp;
}

// In running text too an English unit says the German verb the catalogues
// give it ("turn on": "einschalten", where the dictionary's first is
// "andrehen"), in a command, a request and in capitals.
TEST_F(PolarityProgramTest, UnitsInRunningTextSayTheCataloguesVerb) {
  const struct {
    const char* line;
    const char* verb;
  } kCases[] = {
      {"Please turn on the heating.", "einschalten"},
      {"TURN ON THE PUMP.", "einschalten"},
      {"Turn off the lights.", "ausschalten"},
      {"Please log out first.", "abmelden"},
  };
  std::vector<std::string> lines;
  for (const auto& c : kCases) lines.push_back(c.line);
  const std::string reproducers = ReadWholeFile(absl::StrCat(
      LW_TRANSLATE_TESTDATA, "/translate_en_de_turn_on_said_as_andrehen.txt"));
  const std::vector<std::string> found = absl::StrSplit(
      absl::StripTrailingAsciiWhitespace(reproducers), '\n');
  lines.insert(lines.end(), found.begin(), found.end());
  const std::vector<std::string> out = TranslateLines("en", lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string verb = i < std::size(kCases) ? kCases[i].verb
                                                   : "einschalten";
    EXPECT_TRUE(HoldsSide(out[i], "de", {verb})) << lines[i] << " -> " << out[i];
  }
}

// A German separable verb's particle at the end of its clause joins its
// verb ("Schalte die Heizung ein": "switch on"), also where no key holds
// the two but the dictionary the verb they make ("logge ... ein":
// "einloggen"): the translation holds the unit's side, never the other's,
// nor the particle read alone ("a").
TEST_F(PolarityProgramTest, ParticleAtTheEndOfItsClauseJoinsItsVerb) {
  const OppositePair* pair = Pair("on/off");
  ASSERT_NE(pair, nullptr) << LW_OPPOSITE_PAIRS;
  const struct {
    const char* line;
    int side;
  } kCases[] = {
      {"Schalte die Heizung ein.", 0},
      {"Bitte schalte die Pumpe an.", 0},
      {"Er schaltet das Licht aus.", 1},
      {"Schalten Sie den Ton aus, bevor Sie gehen.", 1},
      {"Bitte logge dich jetzt ein.", 0},
      {"Zoome die Karte heran.", 0},
  };
  std::vector<std::string> lines;
  for (const auto& c : kCases) lines.push_back(c.line);
  const std::vector<std::string> out = TranslateLines("de", lines);
  const auto& sides = pair->sides.at("en");
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(HoldsSide(out[i], "en", sides[kCases[i].side]))
        << lines[i] << " -> " << out[i];
    EXPECT_FALSE(HoldsSide(out[i], "en", sides[1 - kCases[i].side]))
        << lines[i] << " -> " << out[i];
    const std::vector<std::string> words = LowerWords(out[i]);
    for (const char* stray : {"a", "one", "from", "to"}) {
      EXPECT_TRUE(std::find(words.begin(), words.end(), stray) == words.end())
          << lines[i] << " -> " << out[i];
    }
  }
}

// On and off as states are the other language's states: a label of its
// own, a field's value after a colon, a state after a noun, and at the end
// of a clause after a form of "be", "stay", "sein" or "bleiben" (or one
// word after it), also before a bracket that closes the text, both ways, in capitals too, and after a placeholder. A
// particle of a verb the text holds, or that the package keys with the
// word before it, is none, nor is a preposition before its noun.
TEST_F(PolarityProgramTest, OnAndOffAreStates) {
  // The translation, or (opening with a blank or colon) its end after the
  // translated rest.
  const struct {
    const char* from;
    const char* line;
    const char* ending;
  } kCases[] = {
      {"en", "OFF", "AUS"},
      {"en", "Screen: off", ": Aus"},
      {"en", "%s: On", "%s: Ein"},
      {"en", "Camera on", "Kamera an"},
      {"en", "Music Off", " aus"},
      {"de", "EIN", "ON"},
      {"de", "Kamera: Aus", "Camera: Off"},
      {"de", "%s: An", "%s: On"},
      {"de", "Musik ein", "Music on"},
      {"de", "KAMERA AUS", " OFF"},
      {"en", "The radio stays on.", " bleibt an."},
      {"en", "THE PUMP WAS STILL OFF.", " AUS."},
      {"en", "The heater is on, the fan is off.", " ist aus."},
      {"de", "Die Lampen bleiben an.", " stay on."},
      {"de", "DER OFEN WAR JETZT AUS.", " OFF."},
      // A name in capitals before the colon stays as written.
      {"de", "WLAN: Ein", "WLAN: On"},
      {"en", "WLAN: Off", "WLAN: Aus"},
      // A bracket after the state is translated after it.
      {"en", "Camera on (beta)", " an (Beta)"},
      {"de", "MUSIK: AUS (BETA)", ": OFF (BETA)"},
  };
  const std::vector<std::string> out = TranslateEach(kCases);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    const std::string& translation = out[i];
    const absl::string_view ending = c.ending;
    if (ending[0] != ' ' && ending[0] != ':') {
      EXPECT_EQ(translation, ending) << c.line;
    } else {
      EXPECT_TRUE(absl::EndsWith(translation, ending) &&
                  translation.size() > ending.size())
          << c.line << " -> " << translation;
    }
  }
  // No states: a phrasal verb ("Log on"), its particle after the object
  // ("Turn Bluetooth on"), a participle ("Based on"), a command's German
  // verb ("Schicken an": "Print to"), the particle of a separable verb.
  const struct {
    const char* from;
    const char* line;
    const char* not_ending;
  } kNotStates[] = {
      {"en", "Log on", " an"},
      {"en", "Turn Bluetooth on", " an"},
      {"en", "Based on", " an"},
      {"de", "Schicken an", " on"},
      {"de", "Schalte das Licht an", " on"},
      {"en", "The heating is turned on.", " an."},
      {"de", "Der Tisch ist aus Holz.", " off wood."},
      // A question of a participle or of another verb.
      {"en", "Is the heating turned on?", " an?"},
      {"de", "Kommt der Zug heute an?", " on?"},
  };
  for (const auto& c : kNotStates) {
    const std::string translation = TranslateLines(c.from, {c.line})[0];
    EXPECT_FALSE(absl::EndsWith(translation, c.not_ending))
        << c.line << " -> " << translation;
  }
}

// On and off keep their side where they end a question that opens with a
// form of "be" or "sein" ("Is the camera on?") and where an English
// imperative puts a phrasal verb's particle after its object ("Turn the
// light on"), and a German imperative of an everyday verb with "an" or
// "aus" switches (Mach das Licht an: "turn on", not "toss"). Each line must
// hold its side's word and not the other's.
TEST_F(PolarityProgramTest, QuestionsAndSplitVerbsKeepTheirSide) {
  // A side is said by a word that is one of its words, or that opens with
  // one and is a verb ("ausschalten").
  const auto says = [](absl::string_view line,
                       const std::vector<std::string>& words) {
    for (absl::string_view word : absl::StrSplit(
             absl::AsciiStrToLower(line), absl::ByAnyChar(" .,?!:-"),
             absl::SkipEmpty())) {
      for (const std::string& side : words) {
        if (word == side ||
            (absl::StartsWith(word, side) && word.size() > side.size() + 3)) {
          return true;
        }
      }
    }
    return false;
  };
  const std::vector<std::string> kOnDe = {"an", "ein", "aktivieren"};
  const std::vector<std::string> kOffDe = {"aus", "ab", "deaktivieren"};
  const std::vector<std::string> kOnEn = {"on"};
  const std::vector<std::string> kOffEn = {"off"};
  const struct {
    const char* from;
    const char* line;
    bool on;
  } kCases[] = {
      {"en", "Is the camera on?", true},
      {"en", "Are the speakers off?", false},
      {"en", "Is Wi-Fi still on?", true},
      {"en", "Hotspot off? Is it off?", false},
      {"de", "Ist das Mikrofon an?", true},
      {"de", "Sind die Lampen aus?", false},
      {"de", "Bleibt der Bildschirm an?", true},
      {"en", "Turn the heating off.", false},
      {"en", "Please switch the speakers on.", true},
      {"en", "Turn Wi-Fi on.", true},
      {"en", "Switch all lamps off, then close the window.", false},
      {"en", "Leave the radio on.", true},
      // A possessive a dictionary files among verbs ("your").
      {"en", "Turn your camera off.", false},
      {"en", "Is your speaker on?", true},
      {"de", "Mach den Fernseher an.", true},
      {"de", "Mach die Lampe aus.", false},
  };
  const std::vector<std::string> out = TranslateEach(kCases);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    const std::string& translation = out[i];
    const bool german = std::string(c.from) == "en";
    const auto& on = german ? kOnDe : kOnEn;
    const auto& off = german ? kOffDe : kOffEn;
    EXPECT_TRUE(says(translation, c.on ? on : off) &&
                !says(translation, c.on ? off : on))
        << c.line << " -> " << translation;
  }
}

// A name the dictionaries hold in small letters but cannot translate keeps
// the case it is written in, in every frame of a state: a title-case label
// or question is looked up in small letters, and what is copied through
// comes out as written.
TEST_F(PolarityProgramTest, ANameKeepsItsCaseAroundAState) {
  const struct {
    const char* from;
    const char* line;
  } kCases[] = {
      {"en", "Is Bluetooth on?"},       {"en", "Is Bluetooth Off?"},
      {"en", "Turn Bluetooth On"},      {"en", "Bluetooth Is Off"},
      {"en", "Is the Bluetooth on?"},   {"en", "Turn On Bluetooth"},
      {"en", "Keep Bluetooth On Now"},  {"de", "Ist Bluetooth an?"},
      {"de", "Bluetooth: Aus"},
  };
  const std::vector<std::string> out = TranslateEach(kCases);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_TRUE(absl::StrContains(out[i], "Bluetooth") && !absl::StrContains(out[i], "bluetooth"))
        << kCases[i].line << " -> " << out[i];
  }
}

// The reproducers of the faults that read on and off as prepositions and an
// article, both ways, and as a verb's particle after a form of "be" or
// joined into a noun. An expected line that ends with "…" is how the
// translation opens.
TEST_F(PolarityProgramTest, FoundStatesComeOutAsStates) {
  const struct {
    const char* file;
    const char* from;
    std::vector<std::string> expected;
  } kFiles[] = {
      {"translate_en_de_on_off_states_lost.txt", "en",
       {"Ein", "Aus", "Wi-Fi: Aus", "Bluetooth an"}},
      {"translate_de_en_on_off_states_lost.txt", "de",
       {"On", "Off", "Light on", "Sound off"}},
      {"translate_de_en_particle_joined_into_noun.txt", "de",
       {"The light is off.", "The light …"}},
      {"translate_de_en_state_after_sein_read_as_preposition.txt", "de",
       {"The camera is on.", "The VPN is off.", "The engine is off.",
        "All controllers are off."}},
      {"translate_en_de_state_after_be_read_as_verb.txt", "en",
       {"Die Kamera ist an.", "Das Licht ist aus."}},
      {"translate_de_en_name_in_capitals_lowered_before_state.txt", "de",
       {"WLAN: Off"}},
      {"translate_en_de_state_before_bracket_read_as_preposition.txt", "en",
       {"Hotspot: Ein (3 Geräte)", "Wi-Fi: Aus (…"}},
      {"translate_de_en_state_before_bracket_read_as_preposition.txt", "de",
       {"Hotspot: On (3 devices)", "WLAN: Off (…"}},
  };
  for (const auto& f : kFiles) {
    const std::vector<std::string> lines = absl::StrSplit(
        absl::StripTrailingAsciiWhitespace(ReadWholeFile(
            absl::StrCat(LW_TRANSLATE_TESTDATA, "/", f.file))),
        '\n');
    const std::vector<std::string> out = TranslateLines(f.from, lines);
    ASSERT_EQ(out.size(), f.expected.size()) << f.file;
    for (size_t i = 0; i < out.size(); ++i) {
      absl::string_view opening = f.expected[i];
      if (absl::ConsumeSuffix(&opening, "…")) {
        EXPECT_TRUE(absl::StartsWith(out[i], opening))
            << lines[i] << " -> " << out[i];
      } else {
        EXPECT_EQ(out[i], f.expected[i]) << lines[i];
      }
    }
  }
}

// The reproducers of the faults that dropped one of two states written
// together, read a state before a bracket or in capitals as a preposition,
// and left a particle after its object unjoined before an adverb: each
// translation ends with the expected ending (opening with a blank or colon
// after the translated rest) or is the expected text.
TEST_F(PolarityProgramTest, FoundStatesTogetherAndBeforeBracketsAreKept) {
  const struct {
    const char* file;
    const char* from;
    std::vector<std::string> expected;
  } kFiles[] = {
      {"translate_en_de_both_states_together.txt", "en",
       {" an/aus", " an/aus", ": Ein/Aus"}},
      {"translate_de_en_both_states_together.txt", "de",
       {" on/off", "Light on/off", "Heating: On/Off", "ON"}},
      {"translate_en_de_state_before_bracket_lost.txt", "en",
       {": Ein (%d)", "Musik: Aus (%d)", " aus", " jetzt."}},
      {"translate_de_en_state_before_bracket_lost.txt", "de",
       {"Notifications: On (%d)", "On", "Upload the file."}},
  };
  for (const auto& f : kFiles) {
    const std::vector<std::string> lines = absl::StrSplit(
        absl::StripTrailingAsciiWhitespace(ReadWholeFile(
            absl::StrCat(LW_TRANSLATE_TESTDATA, "/", f.file))),
        '\n');
    const std::vector<std::string> out = TranslateLines(f.from, lines);
    ASSERT_EQ(out.size(), f.expected.size()) << f.file;
    for (size_t i = 0; i < out.size(); ++i) {
      const std::string& ending = f.expected[i];
      if (ending[0] == ' ' || ending[0] == ':') {
        EXPECT_TRUE(absl::EndsWith(out[i], ending)) << lines[i] << " -> " << out[i];
      } else {
        EXPECT_EQ(out[i], ending) << lines[i];
      }
    }
  }
  // The split verb before an adverb is one German verb of its side.
  const std::string tv = TranslateLines("en", {"Turn the TV off now."})[0];
  EXPECT_TRUE(HoldsSide(tv, "de", {"ausschalten", "deaktivieren"})) << tv;
  EXPECT_FALSE(HoldsSide(tv, "de", {"von"})) << tv;
}

// States written together, in labels and sentences of our own, both ways:
// the translation holds one group of as many "/"-separated alternatives as
// the source, each the state word of this test's table for the source's
// alternative, in its order.
TEST_F(PolarityProgramTest, BothStatesWrittenTogetherAreEachKept) {
  // The state words of each language, by side.
  const std::map<std::string, std::array<std::vector<std::string>, 2>>
      kStateWords = {{"en", {{{"off"}, {"on"}}}},
                     {"de", {{{"aus"}, {"an", "ein"}}}}};
  const std::map<std::string, std::vector<std::string>> kFrames = {
      {"en",
       {"{S}", "Camera {S}", "Radio: {S}", "Pump {S} (beta)",
        "The light is {S}.", "Is the camera {S}?", "Turn the radio {S}.",
        "Switch {S} the pump", "Keep the heater {S} now."}},
      {"de",
       {"{S}", "Kamera {S}", "Radio: {S}", "Pumpe {S} (Beta)",
        "Das Licht ist {S}.", "Ist die Kamera {S}?",
        "Schalte das Radio {S}.", "Die Heizung bleibt {S}."}}};
  // Each pair's alternatives, by side (1: on) and as written.
  const std::map<std::string, std::vector<std::vector<std::pair<int, std::string>>>>
      kPairs = {{"en",
                 {{{1, "on"}, {0, "off"}},
                  {{0, "Off"}, {1, "On"}},
                  {{1, "ON"}, {0, "OFF"}}}},
                {"de",
                 {{{1, "an"}, {0, "aus"}},
                  {{1, "Ein"}, {0, "Aus"}},
                  {{0, "AUS"}, {1, "AN"}},
                  {{1, "ein"}, {0, "aus"}}}}};
  size_t total = 0;
  std::vector<std::string> lost;
  for (const auto& [from, frames] : kFrames) {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> sides;
    for (const std::string& frame : frames) {
      for (const auto& pair : kPairs.at(from)) {
        std::vector<std::string> written;
        std::vector<int> pair_sides;
        for (const auto& [side, word] : pair) {
          written.push_back(word);
          pair_sides.push_back(side);
        }
        lines.push_back(
            absl::StrReplaceAll(frame, {{"{S}", absl::StrJoin(written, "/")}}));
        sides.push_back(pair_sides);
      }
    }
    const std::vector<std::string> out = TranslateLines(from, lines);
    const std::string to = Other(from);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The translation's groups of words joined by "/".
      std::vector<std::vector<std::string>> groups;
      for (absl::string_view word : absl::StrSplit(out[i], ' ')) {
        if (!absl::StrContains(word, '/')) continue;
        std::vector<std::string> group;
        for (absl::string_view part : absl::StrSplit(word, '/')) {
          group.push_back(absl::AsciiStrToLower(absl::StripAsciiWhitespace(
              absl::string_view(part).substr(
                  0, part.find_first_of(".?!:()")))));
        }
        groups.push_back(group);
      }
      bool kept = groups.size() == 1 && groups[0].size() == sides[i].size();
      for (size_t k = 0; kept && k < sides[i].size(); ++k) {
        const auto& words = kStateWords.at(to)[sides[i][k]];
        kept = std::find(words.begin(), words.end(), groups[0][k]) != words.end();
      }
      if (!kept) lost.push_back(absl::StrCat(lines[i], " -> ", out[i]));
    }
    total += lines.size();
  }
  std::cout << total - lost.size() << " of " << total
            << " texts with both states keep each\n";
  EXPECT_TRUE(lost.empty()) << absl::StrJoin(lost, "\n");
}

// The found pairs of states keep both sides: a side dropped or copied,
// states joined by "|" or "oder" and split from their verb, "ja/nein".
TEST_F(PolarityProgramTest, FoundPairsOfStatesKeepBothSides) {
  const struct {
    const char* file;
    const char* from;
    std::vector<std::string> expected;
  } kFiles[] = {
      {"translate_en_de_state_pair_dropped_or_copied.txt", "en",
       {"Einstempeln/Ausstempeln", "Anmelden/Abmelden", "Sperren/Entsperren",
        "Anzeigen/Ausblenden"}},
      {"translate_de_en_state_pair_joined_or_split.txt", "de",
       {"Switch the Kartenlegende on or off.", "Night-time Rate On|Off",
        "Light on | off", "Memories: yes/no"}},
  };
  for (const auto& f : kFiles) {
    const std::vector<std::string> lines = absl::StrSplit(
        absl::StripTrailingAsciiWhitespace(ReadWholeFile(
            absl::StrCat(LW_TRANSLATE_TESTDATA, "/", f.file))),
        '\n');
    const std::vector<std::string> out = TranslateLines(f.from, lines);
    ASSERT_EQ(out.size(), f.expected.size()) << f.file;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i], f.expected[i]) << lines[i];
    }
  }
  // Split from their verb in English, the verb is the pair's, no other
  // sense of its spelling ("werden" of "turn").
  const std::string radio = TranslateLines("en", {"Turn the radio on or off."})[0];
  EXPECT_TRUE(absl::StartsWith(radio, "Schalten ")) << radio;
  EXPECT_TRUE(absl::EndsWith(radio, " an oder aus.")) << radio;
}

// The found pairs whose sides were copied or took a sense no interface
// uses, each side translated in the interfaces' sense: a German side cut
// short by a hyphen of omission read whole ("ein-/ausblenden": "show/hide"),
// a side with no opposite entry, sides in capitals; a side the package
// knows no word of ("Unmute", "Deny") stays and is reported. Each also in
// positions of our own, and states alone after a name.
TEST_F(PolarityProgramTest, FoundPairSidesTranslatedOrReported) {
  ExpectFoundFiles({
      {"translate_de_en_state_split_compound_side_copied.txt", "de",
       {"Show/Hide Sidebar", "Log in/Log out", "Groups flip open/close *",
        "Turn on or turn off automatic *", "Input/Output"}},
      {"translate_en_de_state_pair_side_copied_or_other_sense.txt", "en",
       {"Musik Sichtbar|Ausgeblendet", "Erlauben/Deny", "Stand: AKTIV|INAKTIV",
        "Aktiviert / Deaktiviert"},
       {{2, "\"Deny\""}}},
      {"translate_en_de_state_pair_side_copied_unknown_opposite.txt", "en",
       {"Stumm/Unmute *", "Anhalten/Fortsetzen *", "Erlauben oder deny *"},
       {{1, "\"Unmute\""}, {3, "\"deny\""}}},
      {"translate_de_en_state_pair_side_copied.txt", "de",
       {"Active|Inactive", "Connect|Disconnect File", "Music visible / hidden"}},
  });
  // Other positions: before a bracket, after a colon, "oder" after a noun,
  // in capitals, in a sentence; states alone after an acronym.
  const struct {
    const char* from;
    const char* line;
    const char* expected;
  } kCases[] = {
      {"de", "Statusleiste ein-/ausblenden", "Show/Hide Statusbar"},
      {"de", "Ein-/Ausgabe (%d)", "Input/Output (%d)"},
      {"de", "Protokoll: An-/Abmelden", "Record: Log in/Log out"},
      {"de", "Ger\u00e4te ein- oder ausschalten", "Turn on or turn off devices"},
      {"de", "Gro\u00df-/Kleinschreibung", "Capitalization/Use of small letters"},
      {"de", "Status: Aktiv|Inaktiv", "Status: Active|Inactive"},
      {"de", "Lampe sichtbar / verborgen (%d)", "Lamp visible / hidden (%d)"},
      {"de", "QZX aus", "QZX off"},
      {"de", "(PZK ein)", "(PZK on)"},
      {"de", "Kanal QZX: deaktiviert", "Channel QZX: disabled"},
      // The build catalogues' pair says "hidden" so.
      {"en", "Lamp Visible|Hidden", "Lampe Sichtbar|Ausgeblendet"},
      {"en", "Reminders: Enabled / Disabled", "*: aktiviert / deaktiviert"},
      // Opening the line, each side keeps its capital.
      {"en", "Enabled / Disabled", "Aktiviert / Deaktiviert"},
      {"en", "Visible or Hidden", "Sichtbar oder *"},
      {"en", "On | Off", "An | Aus"},
      {"de", "Ein / Aus", "On / Off"},
      {"en", "Pause/Resume the download", "Anhalten/Fortsetzen *"},
      {"en", "The pump is enabled/disabled.", "Die Pumpe ist aktiviert/deaktiviert."},
      {"en", "STATUS: ACTIVE/INACTIVE", "*: AKTIV/INAKTIV"},
      {"en", "(XQ on)", "(XQ an)"},
      {"en", "BRL off, then restart.", "BRL aus, *"},
      {"en", "QRT disabled", "QRT deaktiviert"},
  };
  for (const auto& c : kCases) {
    const std::string out = TranslateLines(c.from, {c.line})[0];
    EXPECT_TRUE(Matches(out, c.expected)) << c.line << " -> " << out;
  }
}

// Two opposite infinitives after their object, joined by "/", " / ", "|"
// or "oder", are one command, its verbs first in English and the joiner
// kept; two infinitive-shaped verbs that are no opposites after a plural
// subject stay a statement and are not reported.
TEST_F(PolarityProgramTest, OppositeInfinitivesAfterTheirObjectAreOneCommand) {
  const struct {
    const char* line;
    const char* expected;
  } kCases[] = {
      {"Die Seitenleiste sperren / entsperren.", "Lock / Unlock the sidebar."},
      {"Die T\u00fcr sperren|entsperren.", "Lock|Unlock the door."},
      {"Die Seitenleiste erlauben oder verweigern.", "Allow or refuse the sidebar."},
      {"Die Ger\u00e4te verbinden / trennen?", "Connect / Disconnect the devices?"},
      {"Seitenleiste sperren / entsperren", "Lock / Unlock Sidebar"},
      {"Die Kinder spielen oder lachen.", "The children play or laugh."},
      {"Die Kinder spielen / lachen.", "The children play / laugh."},
  };
  std::vector<std::string> lines;
  for (const auto& c : kCases) lines.push_back(c.line);
  ProgramRun run;
  const std::vector<std::string> out =
      RunOverLines(dir_, {"--from", "de", "--to", "en"}, lines, &run);
  ASSERT_EQ(out.size(), lines.size()) << run.err;
  EXPECT_EQ(run.err, "");
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(out[i], kCases[i].expected) << lines[i];
  }
}

// The found pairs whose sides took another sense than the interfaces'
// ("Rückgang" for "decline", "lesen / unbelesen"), were copied in capitals
// or capitalised, or whose state after "auf" was read as a preposition,
// each in the pair's sense; German particles of one verb paired at the end
// of its clause say both verbs; a side the package knows no word of is
// reported. Each also in positions of our own: reversed, alone, first in
// the line, after a colon, before a bracket, in other slots.
TEST_F(PolarityProgramTest, FoundStatePairsTakeTheirInterfaceSense) {
  ExpectFoundFiles({
      {"translate_de_en_state_aus_read_as_from.txt", "de", {"Switch to OFF"}},
      {"translate_de_en_state_pair_sides_copied.txt", "de",
       {"File EXPAND|COLLAPSE", "Files: Open|Close", "* OPEN or CLOSE?"}},
      {"translate_en_de_state_pair_read_unread_other_sense.txt", "en",
       {"Musik gelesen / ungelesen", "Ton Gelesen|Ungelesen"}},
      {"translate_en_de_trial_state_pair_other_sense_or_copied.txt", "en",
       {"Annehmen/Ablehnen *", "Abonnieren/Unsubscribe"},
       {{2, "\"Unsubscribe\""}}},
      {"translate_de_en_trial_state_particles_or_side_copied.txt", "de",
       {"Log in or out.", "Channel subscribe/abbestellen"},
       {{2, "\"abbestellen\""}}},
  });
  const struct {
    const char* from;
    const char* line;
    const char* expected;
  } kCases[] = {
      {"de", "Der Schalter steht auf Aus.", "* to Off."},
      {"de", "L\u00fcfter auf EIN", "* to ON"},
      {"de", "AUSKLAPPEN/EINKLAPPEN", "EXPAND/COLLAPSE"},
      {"de", "EINKLAPPEN oder AUSKLAPPEN", "COLLAPSE or EXPAND"},
      {"de", "Gruppe: \u00d6FFNEN / SCHLIESSEN (%d)", "Group: OPEN / CLOSE (%d)"},
      {"de", "Bitte melden Sie sich an oder ab.", "Please log in or out."},
      {"de", "Melden Sie sich ab oder an.", "Log out or in."},
      {"de", "annehmen oder ablehnen", "Accept or reject"},
      {"en", "Unread/Read", "Ungelesen/Gelesen"},
      {"en", "READ|UNREAD", "GELESEN|UNGELESEN"},
      {"en", "Is the message read or unread?", "* gelesen oder ungelesen?"},
      {"en", "Decline or accept the request.", "Ablehnen oder annehmen *"},
      {"en", "Do you want to accept or decline?", "* annehmen oder ablehnen?"},
      {"en", "ACCEPT or DECLINE", "ANNEHMEN oder ABLEHNEN"},
  };
  for (const auto& c : kCases) {
    const std::string out = TranslateLines(c.from, {c.line})[0];
    EXPECT_TRUE(Matches(out, c.expected)) << c.line << " -> " << out;
  }
}

// Every pair of states or opposites keeps both sides both ways, whatever
// joins them ("/", " / ", "|", " | ", "or", "oder") and whatever stands
// around them: alone, after a noun, after a colon, before a bracket, after
// the verb whose particles they are ("Clock in/out") or split from it at
// the end of a command. The reader takes the words right before and after
// the translation's joiner and finds each in this test's table of the
// side; pairs that are no states (TCP/IP, km/h) stay as written.
TEST_F(PolarityProgramTest, EveryPairOfStatesKeepsBothSides) {
  struct Side {
    const char* written;
    std::vector<std::string> read;  // the other language's words, small
  };
  struct StatePair {
    Side first;
    Side second;
  };
  const std::map<std::string, std::vector<StatePair>> kPairs = {
      {"en",
       {{{"on", {"an", "ein"}}, {"off", {"aus"}}},
        {{"Yes", {"ja"}}, {"No", {"nein"}}},
        {{"yes", {"ja"}}, {"no", {"nein"}}},
        {{"Lock", {"sperren", "abschlie\u00dfen", "verriegeln"}},
         {"Unlock", {"entsperren", "aufschlie\u00dfen", "entriegeln"}}},
        {{"Show", {"anzeigen", "zeigen", "einblenden"}},
         {"Hide", {"ausblenden", "verbergen", "verstecken"}}},
        {{"enable", {"aktivieren"}}, {"disable", {"deaktivieren"}}}}},
      {"de",
       {{{"An", {"on"}}, {"Aus", {"off"}}},
        {{"ein", {"on"}}, {"aus", {"off"}}},
        {{"ja", {"yes"}}, {"nein", {"no"}}},
        {{"Sperren", {"lock"}}, {"Entsperren", {"unlock"}}},
        {{"Anzeigen", {"show", "display"}}, {"Ausblenden", {"hide"}}},
        {{"aktivieren", {"enable", "activate"}},
         {"deaktivieren", {"disable", "deactivate"}}}}}};
  const std::map<std::string, std::vector<std::string>> kFrames = {
      {"en", {"{P}", "Lamp {P}", "Reminders: {P}", "Sound {P} (%d)"}},
      {"de", {"{P}", "Lampe {P}", "Erinnerungen: {P}", "Ton {P} (%d)"}}};
  const std::map<std::string, std::vector<std::string>> kJoiners = {
      {"en", {"/", " / ", "|", " | ", " or "}},
      {"de", {"/", " / ", "|", " | ", " oder "}}};
  // A pair of particles after its verb or split from it.
  const std::map<std::string, std::vector<std::pair<std::string, StatePair>>>
      kVerbPairs = {
          {"en",
           {{"Clock {P}",
             {{"in", {"einstempeln", "ein-"}}, {"out", {"ausstempeln"}}}},
            {"Log {P}",
             {{"in", {"anmelden", "einloggen", "an-", "ein-"}},
              {"out", {"abmelden", "ausloggen"}}}},
            {"Switch the pump {P}.",
             {{"on", {"an", "ein", "einschalten", "anschalten"}},
              {"off", {"aus", "ausschalten"}}}}}},
          {"de",
           {{"Schalte die Lampe {P}.", {{"ein", {"on"}}, {"aus", {"off"}}}},
            {"Schalten Sie das Radio {P}.",
             {{"an", {"on"}}, {"aus", {"off"}}}}}}};
  const auto word_at = [](absl::string_view text, bool before) {
    // The word of letters (and a hyphen) that touches the joiner's side.
    std::string word;
    if (before) {
      size_t end = text.size();
      while (end > 0 && text[end - 1] == ' ') --end;
      size_t begin = end;
      while (begin > 0 && text[begin - 1] != ' ' && text[begin - 1] != ':' &&
             text[begin - 1] != '(') {
        --begin;
      }
      word = std::string(text.substr(begin, end - begin));
    } else {
      size_t begin = 0;
      while (begin < text.size() && text[begin] == ' ') ++begin;
      size_t end = begin;
      while (end < text.size() && text[end] != ' ' && text[end] != '.' &&
             text[end] != '(' && text[end] != '!') {
        ++end;
      }
      word = std::string(text.substr(begin, end - begin));
    }
    return absl::AsciiStrToLower(
        absl::StrReplaceAll(word, {{"\u00c4", "\u00e4"}, {"\u00d6", "\u00f6"},
                                   {"\u00dc", "\u00fc"}}));
  };
  size_t total = 0;
  std::vector<std::string> lost;
  for (const auto& [from, pairs] : kPairs) {
    const std::string to = Other(from);
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, const StatePair*>> expected;
    for (const std::string& joiner : kJoiners.at(from)) {
      // " or " says the other language's " oder " and back.
      const std::string translated =
          joiner == " or " ? " oder " : joiner == " oder " ? " or " : joiner;
      for (const std::string& frame : kFrames.at(from)) {
        for (const StatePair& pair : pairs) {
          lines.push_back(absl::StrReplaceAll(
              frame, {{"{P}", absl::StrCat(pair.first.written, joiner,
                                           pair.second.written)}}));
          expected.push_back({translated, &pair});
        }
      }
      for (const auto& [frame, pair] : kVerbPairs.at(from)) {
        lines.push_back(absl::StrReplaceAll(
            frame, {{"{P}", absl::StrCat(pair.first.written, joiner,
                                         pair.second.written)}}));
        expected.push_back({translated, &pair});
      }
    }
    const std::vector<std::string> out = TranslateLines(from, lines);
    ASSERT_EQ(out.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto& [joiner, pair] = expected[i];
      const absl::string_view text = out[i];
      // Where a joiner of blanks lost a blank, the bare mark joins.
      size_t at = text.find(joiner);
      size_t length = joiner.size();
      const std::string bare(absl::StripAsciiWhitespace(joiner));
      if (at == absl::string_view::npos && bare.size() == 1) {
        at = text.find(bare);
        length = bare.size();
      }
      const auto among = [](const std::string& word,
                            const std::vector<std::string>& words) {
        return std::find(words.begin(), words.end(), word) != words.end();
      };
      if (at == absl::string_view::npos ||
          !among(word_at(text.substr(0, at), true), pair->first.read) ||
          !among(word_at(text.substr(at + length), false), pair->second.read)) {
        lost.push_back(absl::StrCat(from, ": ", lines[i], " -> ", out[i]));
      }
    }
    total += lines.size();
  }
  std::cout << total - lost.size() << " of " << total
            << " pairs of states keep both sides\n";
  EXPECT_TRUE(lost.empty()) << absl::StrJoin(lost, "\n");
  // Pairs that are no states take no state's word: "TCP" stays as
  // written, "km/h" after its count too.
  const std::vector<std::string> kept =
      TranslateLines("en", {"Use TCP/IP.", "Drive at 50 km/h."});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(absl::StrContains(kept[0], "TCP/")) << kept[0];
  EXPECT_TRUE(absl::StrContains(kept[1], "50 km/h")) << kept[1];
}

// "Never" and "always" open commands as words of their own, both ways:
// never glued into a compound ("Nieeinhängenliste"), never reversed. All
// labels of our own keep the adverb translated; of the build catalogues'
// messages that hold one (where a mark may keep it as written: "I_mmer"),
// at least 95 % keep it translated or as written.
TEST_F(PolarityProgramTest, AdverbsOfFrequencyStayWordsOfTheirOwn) {
  const OppositePair* pair = Pair("always/never");
  ASSERT_NE(pair, nullptr) << LW_OPPOSITE_PAIRS;
  std::map<std::string, std::vector<Message>> generated;
  std::map<std::string, std::vector<Message>> catalogue;
  const std::vector<std::pair<std::string, std::string>> kCommands = {
      {"ask again", "erneut nachfragen"},
      {"mount the list", "die Liste einhängen"},
      {"delete the message", "die Meldung löschen"},
      {"print the invoice", "die Rechnung drucken"},
      {"save backups", "Sicherungen speichern"},
      {"show hidden folders", "verborgene Ordner anzeigen"},
      {"water the garden", "den Garten gießen"}};
  const std::array<std::pair<std::string, std::string>, 2> kAdverbs = {
      std::pair<std::string, std::string>{"Always", "Immer"},
      {"Never", "Nie"}};
  for (int side = 0; side < 2; ++side) {
    for (const auto& [english, german] : kCommands) {
      generated["en"].push_back(
          {pair, side, absl::StrCat(kAdverbs[side].first, " ", english)});
      generated["de"].push_back(
          {pair, side, absl::StrCat(kAdverbs[side].second, " ", german)});
    }
  }
  for (absl::string_view line : absl::StrSplit(
           ReadWholeFile(LW_POLAR_MESSAGES), '\n', absl::SkipEmpty())) {
    const std::vector<std::string> fields =
        absl::StrSplit(line, absl::MaxSplits('\t', 3));
    if (fields.size() == 4 && fields[1] == pair->name) {
      catalogue[fields[0]].push_back({pair, fields[2] == "1", fields[3]});
    }
  }
  // The messages whose translation holds the other side's adverb, or
  // neither its own (a word of its own: HoldsSide takes words of up to four
  // letters as written) nor the source's as written.
  auto lost = [&](const std::map<std::string, std::vector<Message>>& messages,
                  bool as_written_too, size_t* total) {
    std::vector<std::string> lost;
    for (const auto& [from, list] : messages) {
      std::vector<std::string> lines;
      for (const Message& m : list) lines.push_back(m.text);
      const std::vector<std::string> out = TranslateLines(from, lines);
      const std::string to = Other(from);
      for (size_t i = 0; i < list.size(); ++i) {
        const auto& sides = pair->sides.at(to);
        const int side = list[i].side;
        const bool kept =
            HoldsSide(out[i], to, sides[side]) ||
            (as_written_too &&
             HoldsSide(out[i], from, pair->sides.at(from)[side]));
        if (!kept || HoldsSide(out[i], to, sides[1 - side])) {
          lost.push_back(absl::StrCat(list[i].text, " -> ", out[i]));
        }
      }
      *total += list.size();
    }
    return lost;
  };
  size_t generated_total = 0;
  size_t catalogue_total = 0;
  const std::vector<std::string> generated_lost =
      lost(generated, false, &generated_total);
  const std::vector<std::string> catalogue_lost =
      lost(catalogue, true, &catalogue_total);
  std::cout << generated_total << " labels of our own and " << catalogue_total
            << " build-catalogue messages opening with an adverb of "
               "frequency: "
            << generated_total - generated_lost.size() << " and "
            << catalogue_total - catalogue_lost.size() << " keep it\n"
            << absl::StrJoin(catalogue_lost, "\n") << std::endl;
  EXPECT_TRUE(generated_lost.empty()) << absl::StrJoin(generated_lost, "\n");
  ASSERT_GE(catalogue_total, 20u);
  EXPECT_LE(catalogue_lost.size() * 20, catalogue_total)
      << absl::StrJoin(catalogue_lost, "\n");
}

// The reproducer of the fault that glued "Never" into a compound.
TEST_F(PolarityProgramTest, FoundNeverCompoundKeepsTheAdverb) {
  const std::string line = std::string(absl::StripTrailingAsciiWhitespace(
      ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA,
                                 "/translate_en_de_never_glued_into_compound.txt"))));
  ASSERT_EQ(line, "Never mount the list");
  const std::string out = TranslateLines("en", {line})[0];
  const std::vector<std::string> words = LowerWords(out);
  ASSERT_FALSE(words.empty()) << out;
  EXPECT_EQ(words[0], "nie") << out;
  EXPECT_TRUE(std::find(words.begin(), words.end(), "einhängen") != words.end())
      << out;
}

}  // namespace
}  // namespace lingoweave::examples
