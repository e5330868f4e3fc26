// Whole sentences through lingoweave-translate on the demo package: nothing
// of the source is lost. Numbers, personal names and unknown words come out
// as written; exactly the lines holding a word that was copied through
// untranslated (a listed name is none) are reported, and the exit code says
// whether there was one.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/translate/program_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using program_testing::ProgramRun;
using program_testing::ReportedLines;
using program_testing::RunTranslator;
using ::translating::native_app::mergeddict::testing::MakeTestDirectory;

// Words of each source language that the demo package translates in any
// sentence.
const std::map<std::string, std::vector<std::string>> kKnownWords = {
    {"en", {"the", "a", "my", "dog", "cat", "house", "tree", "water", "book",
            "garden", "car", "city", "friend", "small", "big", "old", "new",
            "good", "and", "or", "with", "in", "on", "very", "today"}},
    {"de", {"der", "die", "das", "ein", "mein", "Hund", "Katze", "Haus",
            "Baum", "Wasser", "Buch", "Garten", "Auto", "Stadt", "Freund",
            "klein", "gro\xC3\x9F", "alt", "neu", "gut", "und", "oder", "mit",
            "in", "auf", "sehr", "heute"}},
};
// Listed given names and surnames that are no words of the package, and
// words of no language.
const std::vector<std::string> kNames = {
    "Maria",      "J\xC3\xBCrgen", "Xavier",    "Svetlana", "Jacqueline",
    "Katharina",  "Gonzalez",      "Nguyen",    "Hernandez", "Kimberly"};
const std::vector<std::string> kUnknownWords = {
    "xyzzy", "blorft", "quuxle", "frobnitz", "snarfle", "wugga", "zorbex"};

// One generated line and what must survive it.
struct GeneratedLine {
  std::string text;
  std::vector<std::string> kept;          // numbers, names, unknown words
  std::vector<std::string> untranslated;  // unknown words
};

// Lines of 3 to 9 tokens: known words, numbers in several notations, names
// and unknown words in any position; some capitalised, some with a comma,
// some ending in a full stop.
class SentenceGenerator {
 public:
  SentenceGenerator(const std::string& language, uint32_t seed)
      : known_(kKnownWords.at(language)), random_(seed) {}

  GeneratedLine Next() {
    GeneratedLine line;
    const int tokens = 3 + Below(7);
    std::vector<std::string> words;
    for (int i = 0; i < tokens; ++i) {
      const uint32_t kind = Below(20);
      std::string word;
      if (kind < 11) {
        word = known_[Below(known_.size())];
      } else if (kind < 15) {
        word = Number();
        line.kept.push_back(word);
      } else if (kind < 17) {
        word = kNames[Below(kNames.size())];
        line.kept.push_back(word);
      } else {
        word = kUnknownWords[Below(kUnknownWords.size())];
        line.kept.push_back(word);
        line.untranslated.push_back(word);
      }
      words.push_back(word);
    }
    // A known first word in capitals, as a sentence starts.
    if (Below(2) == 0 && absl::ascii_islower(words[0][0]) &&
        std::find(line.kept.begin(), line.kept.end(), words[0]) ==
            line.kept.end()) {
      words[0][0] = absl::ascii_toupper(words[0][0]);
    }
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) line.text += Below(8) == 0 ? ", " : " ";
      line.text += words[i];
    }
    if (Below(2) == 0) line.text += ".";
    return line;
  }

 private:
  uint32_t Below(size_t n) { return random_() % n; }

  std::string Number() {
    switch (Below(6)) {
      case 0:
        return absl::StrCat(Below(10));
      case 1:
        return absl::StrCat(Below(100000));
      case 2:
        return absl::StrCat(1900 + Below(200));
      case 3:
        return absl::StrCat(Below(100), ".", Below(10));
      case 4:
        return absl::StrCat(Below(24), ":", Below(5), Below(10));
      default:
        return absl::StrCat(Below(10), ",", Below(10), Below(10), Below(10));
    }
  }

  const std::vector<std::string>& known_;
  std::mt19937 random_;
};

// Whether `word` stands in `text` as a token of its own: between blanks,
// the text's ends or punctuation after it.
bool HoldsToken(absl::string_view text, absl::string_view word) {
  for (size_t at = text.find(word); at != absl::string_view::npos;
       at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    const bool starts = at == 0 || text[at - 1] == ' ';
    const bool ends = end == text.size() ||
                      absl::string_view(" .,?!").find(text[end]) !=
                          absl::string_view::npos;
    if (starts && ends) return true;
  }
  return false;
}

class TranslateSentencesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir_ = MakeTestDirectory("sentences"); }
  std::string dir_;
};

TEST_P(TranslateSentencesTest, GeneratedSentencesLoseNothing) {
  const std::string from = GetParam();
  const std::string to = from == "en" ? "de" : "en";
  constexpr int kLines = 1500;
  SentenceGenerator generator(from, from == "en" ? 20260101 : 20260102);
  std::vector<GeneratedLine> lines;
  std::string input;
  int with_copies = 0;
  for (int i = 0; i < kLines; ++i) {
    lines.push_back(generator.Next());
    absl::StrAppend(&input, lines.back().text, "\n");
    with_copies += !lines.back().untranslated.empty();
  }
  ASSERT_GT(with_copies, 0);
  ASSERT_LT(with_copies, kLines);

  const ProgramRun run = RunTranslator(dir_, {"--from", from, "--to", to}, input);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(out.size(), lines.size() + 1) << run.out;
  const std::map<int, std::string> reported = ReportedLines(run.err);
  int failures = 0;
  for (size_t i = 0; i < lines.size() && failures < 10; ++i) {
    const GeneratedLine& line = lines[i];
    bool ok = true;
    for (const std::string& word : line.kept) {
      if (!HoldsToken(out[i], word)) {
        ADD_FAILURE() << "\"" << word << "\" lost: " << line.text << " -> "
                      << out[i];
        ok = false;
      }
    }
    const auto report = reported.find(static_cast<int>(i) + 1);
    if (line.untranslated.empty() != (report == reported.end())) {
      ADD_FAILURE() << "line " << i + 1 << " " << line.text << " -> " << out[i]
                    << (report == reported.end() ? ": not reported"
                                                 : ": reported: " + report->second);
      ok = false;
    } else if (report != reported.end() &&
               absl::EndsWith(report->second,
                              ": no translation; copied through")) {
      // The whole line is the untranslated item.
      if (out[i] != line.text) {
        ADD_FAILURE() << report->second << " but " << line.text << " -> "
                      << out[i];
        ok = false;
      }
    } else if (report != reported.end()) {
      for (const std::string& word : line.untranslated) {
        if (!absl::StrContains(report->second, absl::StrCat("\"", word, "\""))) {
          ADD_FAILURE() << report->second << " does not name \"" << word << "\"";
          ok = false;
        }
      }
    }
    failures += !ok;
  }

  // Without unknown words, nothing is reported and the exit code is 0.
  std::string translatable;
  for (const GeneratedLine& line : lines) {
    if (line.untranslated.empty()) absl::StrAppend(&translatable, line.text, "\n");
  }
  const ProgramRun clean =
      RunTranslator(dir_, {"--from", from, "--to", to}, translatable);
  EXPECT_EQ(clean.exit_code, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TranslateSentencesTest,
                         ::testing::Values("en", "de"));

// Sentences that once lost or changed words: each comes out with its
// numbers, names and untranslatable words, and the exit code says whether
// a word was copied through.
TEST(TranslateSentencesExamplesTest, NothingLost) {
  const std::string dir = MakeTestDirectory("examples");
  struct Case {
    const char* from;
    const char* to;
    const char* text;
    std::vector<std::string> kept;
    int exit_code;
  } cases[] = {
      {"de", "en", "Der Hund schnarcht.", {"schnarcht"}, 1},
      {"de", "en", "Ich verstehe das nicht.", {}, 0},
      {"en", "de", "Peter and Maria are friends.", {"Peter", "Maria"}, 0},
      {"en", "de", "I have 2 dogs.", {"2"}, 0},
      {"de", "en", "Ich habe 6 Hunde.", {"6"}, 0},
      {"de", "en", "Hund and cat", {"and", "cat"}, 1},
      {"en", "de", "the dog of 2019", {"2019"}, 0},
      {"en", "de", "xyzzy", {"xyzzy"}, 1},
      {"en", "de", "42", {"42"}, 0},
      {"en", "de", "write to peter@example.org or see https://example.com/a",
       {"peter@example.org", "https://example.com/a"}, 0},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunTranslator(dir, {"--from", c.from, "--to", c.to, c.text}, "");
    EXPECT_EQ(run.exit_code, c.exit_code) << c.text << " -> " << run.out << run.err;
    EXPECT_EQ(run.err.empty(), c.exit_code == 0) << c.text << ": " << run.err;
    for (const std::string& word : c.kept) {
      EXPECT_TRUE(HoldsToken(absl::StripTrailingAsciiWhitespace(run.out), word))
          << "\"" << word << "\" lost: " << c.text << " -> " << run.out;
    }
  }
  // A number is never a word of the dictionary ("2" once became
  // "Folioformat").
  EXPECT_THAT(RunTranslator(dir, {"--from", "en", "--to", "de", "2"}, "").out,
              Not(HasSubstr("Folioformat")));
}

// What the translator does not translate comes out as written: symbols,
// numbers with their units, dashes, ellipses, brackets and quotes with the
// source's characters and the source's spacing where they meet a word;
// translated words keep the target language's spacing.
TEST(TranslateSentencesExamplesTest, TextAsWritten) {
  const std::string dir = MakeTestDirectory("written");
  struct Case {
    const char* text;
    // The whole translation, or pieces of it, when the words around them
    // are not what the case is about.
    const char* translation;
    std::vector<std::string> pieces;
  };
  const std::map<std::string, std::vector<Case>> cases = {
      {"de",
       {{"Hund!!!", "Dog!!!", {}},
        {"Hund?!", "Dog?!", {}},
        {"Hund...", "Dog...", {}},
        {"Hund\u2026", "Dog\u2026", {}},
        {"Der Hund \u2014 die Katze \u2013 das Haus.",
         "The dog \u2014 the cat \u2013 the house.", {}},
        {"Hund , Katze", "Dog , cat", {}},
        {"Der Hund, die Katze und das Haus.",
         "The dog, the cat and the house.", {}},
        {"(Hund) [Katze] \u201EHaus\u201C \u00ABBaum\u00BB \"Buch\"",
         nullptr,
         {"(Dog) [cat] \u201Ehouse\u201C \u00ABtree\u00BB \"book\""}},
        {"Ich lerne C++ und C#.", nullptr, {" C++ ", " C#."}},
        // A letter against such a symbol is a name, whatever the letter
        // means alone ("B" is B flat, "A" the note).
        {"Ich spiele A# und B#.", nullptr, {" A# ", " B#."}},
        {"F# ist schnell.", nullptr, {"F# "}},
        {"Es kostet \u20AC5 oder 3,50 \u20AC.", nullptr,
         {" \u20AC5 ", " 3,50 \u20AC."}},
        {"50% der Hunde um 10:30 Uhr", nullptr, {"50% ", " 10:30 "}},
        {"Heute sind es 20\u00B0C.", nullptr, {" 20\u00B0C."}},
        {"\u00D6ffne notes.txt bitte.", nullptr, {" notes.txt "}}}},
      {"en",
       {{"Dog!!!", "Hund!!!", {}},
        {"house?!", "Haus?!", {}},
        {"house...", "Haus...", {}},
        {"house\u2026", "Haus\u2026", {}},
        {"dog , cat", "Hund , Katze", {}},
        {"The dog, the cat and the house.",
         "Der Hund, die Katze und das Haus.", {}},
        {"the dog \u2014 the cat \u2013 the tree", nullptr,
         {" \u2014 ", " \u2013 "}},
        {"(house) [cat] \"book\" \u201Etree\u201C", nullptr,
         {"(Haus) [Katze] \"Buch\" \u201EBaum\u201C"}},
        {"I learn C++ and C#.", nullptr, {" C++ ", " C#."}},
        {"I like F# and A#.", nullptr, {" F# ", " A#."}},
        {"I got an A+ and an F* today.", nullptr, {" A+ ", " F* "}},
        {"It costs $5 or \u20AC5.", nullptr, {" $5 ", " \u20AC5."}},
        {"50% of the dogs at 10:30", nullptr, {"50% ", " 10:30"}},
        {"It is 20\u00B0C today.", nullptr, {" 20\u00B0C "}},
        {"Open notes.txt please.", nullptr, {" notes.txt "}}}},
  };
  for (const auto& [from, lines] : cases) {
    std::string input;
    for (const Case& c : lines) absl::StrAppend(&input, c.text, "\n");
    const ProgramRun run = RunTranslator(
        dir, {"--from", from, "--to", from == "en" ? "de" : "en"}, input);
    const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
    ASSERT_EQ(out.size(), lines.size() + 1) << run.out << run.err;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Case& c = lines[i];
      if (c.translation != nullptr) EXPECT_EQ(out[i], c.translation) << c.text;
      for (const std::string& piece : c.pieces) {
        EXPECT_THAT(out[i], HasSubstr(piece)) << c.text;
      }
    }
    // Symbols are no words: nothing names them as untranslated.
    for (const char* symbol : {"\"+\"", "\"++\"", "\"#\"", "\"%\""}) {
      EXPECT_THAT(run.err, Not(HasSubstr(symbol))) << run.err;
    }
  }
}

// A word with a hyphen is one word: where the package translates its parts
// apart and the second's translation holds the first ("Mail" is
// "e-mail"), the word comes out once ("E-Mail" was "E-e-mail"), wherever
// it stands.
TEST(TranslateSentencesExamplesTest, AHyphenatedWordComesOutOnce) {
  const std::string dir = MakeTestDirectory("hyphenated");
  const std::vector<std::string> lines = {"E-Mail ist schnell.", "Die E-Mail ist da.",
                                          "Ich schicke eine E-Mail.", "Schick mir eine E-Mail!"};
  std::string input;
  for (const std::string& line : lines) absl::StrAppend(&input, line, "\n");
  const ProgramRun run = RunTranslator(dir, {"--from", "de", "--to", "en"}, input);
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(out.size(), lines.size() + 1) << run.out << run.err;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string lower = absl::AsciiStrToLower(out[i]);
    EXPECT_THAT(lower, HasSubstr("e-mail")) << lines[i] << " -> " << out[i];
    EXPECT_THAT(lower, Not(HasSubstr("e-e-mail"))) << lines[i] << " -> " << out[i];
  }
}

// The full stops that end a sentence: before a blank and a capital or a
// quote, or at the end, a closing quote after it.
int SentenceFullStops(absl::string_view text) {
  int stops = absl::EndsWith(text, ".") || absl::EndsWith(text, ".\"");
  for (size_t at = 0; at + 2 < text.size(); ++at) {
    stops += text[at] == '.' && text[at + 1] == ' ' &&
             (absl::ascii_isupper(text[at + 2]) || text[at + 2] == '"');
  }
  return stops;
}

// An abbreviation's full stop that ends the sentence ends its translation
// too, whatever the abbreviation becomes ("5 p.m." is "5 Uhr abends"); it
// ends no sentence that goes on in lower case.
TEST(TranslateSentencesExamplesTest, AbbreviationsKeepTheSentencesFullStop) {
  const std::string dir = MakeTestDirectory("full_stop");
  const std::vector<std::string> lines = {
      "We meet at 5 p.m.",
      "The train leaves at 7 a.m.",
      "We met at 5 p.m. Then we ate.",
      "We eat at 6 p.m. \"Good,\" he said.",
      "It is 3 p.m. now.",
      "I met him at 5 p.m.\t\"Hello.\"",
  };
  const ProgramRun run = RunTranslator(
      dir, {"--from", "en", "--to", "de"}, absl::StrJoin(lines, "\n") + "\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(out.size(), lines.size() + 1) << run.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<absl::string_view> sources = absl::StrSplit(lines[i], '\t');
    const std::vector<absl::string_view> columns = absl::StrSplit(out[i], '\t');
    ASSERT_EQ(columns.size(), sources.size()) << out[i];
    for (size_t k = 0; k < sources.size(); ++k) {
      EXPECT_EQ(SentenceFullStops(columns[k]), SentenceFullStops(sources[k]))
          << lines[i] << " -> " << out[i];
    }
    EXPECT_FALSE(absl::StrContains(out[i], "..")) << out[i];
  }
}

// Personal names from Debian's lists (python3-fake-factory), many of them
// dictionary words ("Bill", "Smith", "Ernst", "M\u00fcller"), come out
// unchanged in English and German sentences, unreported: a sentence whose
// only copied words are names exits 0. German surnames stand where German
// marks them as names: after a title or a given name; an English word of
// no entry that opens a sentence before its verb or possessive is a name.
TEST(TranslateSentencesNamesTest, NamesStayNamesInSentenceFrames) {
  const std::string dir = MakeTestDirectory("names");
  const std::vector<std::string> given = {
      "Peter",  "Bill",  "Tom",  "Mark",  "Jack",  "Rose",  "Andrew",
      "Michael", "Ernst", "Rosa", "Wolf", "J\u00fcrgen", "Gisela", "Horst"};
  const std::vector<std::string> surnames = {
      "Smith", "Baker", "Cook", "Hunter", "Miller", "Nguyen", "M\u00fcller",
      "Schmidt", "Fuchs", "Wei\u00df", "Koch", "Klein", "Lehmann"};
  // Words of no entry, which open an English sentence as names.
  const std::vector<std::string> coined = {"Zorblax", "Quilvane", "Brimtor"};
  struct Frames {
    const char* from;
    const char* to;
    const std::vector<std::string>* names;
    std::vector<const char*> frames;  // "%" stands for the name
  } cases[] = {
      {"en", "de", &given, {"Yesterday I met % in the park.",
                            "I gave the book to % today."}},
      {"en", "de", &surnames, {"This is the house of % and his wife.",
                               "Yesterday I met % in the park."}},
      // Before its possessive too, and the possessive is the name's.
      {"en", "de", &coined, {"%'s files were deleted.", "%\u2019s inbox is full."}},
      {"de", "en", &given, {"Gestern traf ich % im Park.",
                            "Ich habe % das Buch gegeben."}},
      {"de", "en", &surnames, {"Herr % wohnt hier.",
                               "Das ist das Haus von Anna % und ihrem Mann."}},
  };
  for (const Frames& c : cases) {
    for (const char* frame : c.frames) {
      std::string input;
      for (const std::string& name : *c.names) {
        absl::StrAppend(&input, absl::StrReplaceAll(frame, {{"%", name}}), "\n");
      }
      const ProgramRun run = RunTranslator(dir, {"--from", c.from, "--to", c.to}, input);
      EXPECT_EQ(run.exit_code, 0) << frame << "\n" << run.err;
      EXPECT_EQ(run.err, "") << frame;
      const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
      ASSERT_EQ(out.size(), c.names->size() + 1) << run.out;
      // What the frame glues to the name ("'s") goes with it.
      const absl::string_view after_name = absl::string_view(frame).substr(
          absl::string_view(frame).find('%') + 1);
      const absl::string_view glued = after_name.substr(0, after_name.find(' '));
      for (size_t i = 0; i < c.names->size(); ++i) {
        EXPECT_TRUE(HoldsToken(out[i], absl::StrCat((*c.names)[i], glued)))
            << (*c.names)[i] << " in \"" << frame << "\" -> " << out[i];
      }
    }
  }
}

// What nothing marks as a name is reported when it is copied through: in
// German a capitalised word the package does not know after a determiner
// or an adjective, and a name of neither list after a noun. Each comes out
// as written and is named on its line's report.
TEST(TranslateSentencesNamesTest, UnknownCapitalisedWordsAndUnlistedNamesAreReported) {
  const std::string dir = MakeTestDirectory("unlisted");
  const std::vector<std::string> unknown = {"Brombax", "Zilpert", "Quorbel",
                                            "Plimsack"};
  const std::vector<std::string> unlisted = {"Kwabena", "Thandiwe", "Ifeoma",
                                             "Nnamdi"};
  struct Frames {
    const char* from;
    const char* to;
    const std::vector<std::string>* words;
    std::vector<const char*> frames;  // "%" stands for the word
  } cases[] = {
      {"de", "en", &unknown, {"Der % schl\u00e4ft.", "Das alte % ist rot.",
                              "Ich sehe den kleinen % im Garten."}},
      {"de", "en", &unlisted, {"Mein Nachbar % hat einen Hund.",
                               "Die Lehrerin % arbeitet in Berlin.",
                               "Ich kenne den B\u00e4cker %."}},
  };
  for (const Frames& c : cases) {
    for (const char* frame : c.frames) {
      std::string input;
      for (const std::string& word : *c.words) {
        absl::StrAppend(&input, absl::StrReplaceAll(frame, {{"%", word}}), "\n");
      }
      const ProgramRun run = RunTranslator(dir, {"--from", c.from, "--to", c.to}, input);
      EXPECT_EQ(run.exit_code, 1) << frame << "\n" << run.err;
      const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
      ASSERT_EQ(out.size(), c.words->size() + 1) << run.out;
      const std::map<int, std::string> reported = ReportedLines(run.err);
      for (size_t i = 0; i < c.words->size(); ++i) {
        const std::string& word = (*c.words)[i];
        EXPECT_TRUE(HoldsToken(out[i], word))
            << word << " in \"" << frame << "\" -> " << out[i];
        const auto report = reported.find(static_cast<int>(i) + 1);
        ASSERT_NE(report, reported.end()) << word << " in \"" << frame << "\"";
        EXPECT_THAT(report->second, HasSubstr(absl::StrCat("\"", word, "\"")));
      }
    }
  }
}

// Case separates words: an acronym is not the lower-case word ("US", "us"),
// a German noun not the adjective or verb of its letters; capitalised
// entries of their own (days, languages, countries) translate inside a
// sentence; a capital that opens a sentence and capitals throughout still
// find the lower-case word (and capitals come out in capitals).
TEST(TranslateSentencesNamesTest, CaseSeparatesWords) {
  const std::string dir = MakeTestDirectory("case");
  struct Case {
    const char* from;
    const char* to;
    const char* text;
    std::vector<std::string> wanted;    // each a word of the output
    std::vector<std::string> unwanted;  // none of them in the output
  } cases[] = {
      {"en", "de", "Can you help us?", {"uns"}, {"Vereinigte", "Staaten"}},
      {"en", "de", "The US army is big.", {}, {"uns"}},
      {"en", "de", "We met on Monday in Germany.", {"Montag", "Deutschland"}, {}},
      {"en", "de", "I speak English.", {"Englisch"}, {}},
      {"en", "de", "I was born in May.", {"Mai"}, {}},
      {"en", "de", "The house is small.", {"Haus", "klein"}, {}},
      {"en", "de", "THE HOUSE IS SMALL.", {"HAUS"}, {"HOUSE"}},
      {"de", "en", "Er ist arm.", {"poor"}, {}},
      {"de", "en", "Sein Arm ist gebrochen.", {}, {"poor"}},
      {"de", "en", "Wir essen Brot.", {"eat"}, {}},
      {"de", "en", "Das Essen ist gut.", {}, {"eat"}},
      {"de", "en", "Gut gemacht.", {}, {"Gut"}},
      {"de", "en", "Das Haus ist klein.", {"house", "small"}, {}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunTranslator(dir, {"--from", c.from, "--to", c.to, c.text}, "");
    const std::string out(absl::StripTrailingAsciiWhitespace(run.out));
    for (const std::string& word : c.wanted) {
      EXPECT_TRUE(HoldsToken(out, word)) << c.text << " -> " << out;
    }
    for (const std::string& word : c.unwanted) {
      EXPECT_FALSE(HoldsToken(out, word)) << c.text << " -> " << out;
    }
  }
}

// A line without sentence punctuation longer than the decoder's 16-bit
// positions is translated, not copied through.
TEST(TranslateSentencesExamplesTest, VeryLongLineIsTranslated) {
  const std::string dir = MakeTestDirectory("long");
  std::string line;
  for (int i = 0; i < 40000; ++i) absl::StrAppend(&line, i == 0 ? "" : " ", "dog");
  const ProgramRun run = RunTranslator(dir, {"--from", "en", "--to", "de"}, line + "\n");
  EXPECT_EQ(run.exit_code, 0) << run.err.substr(0, 200);
  const std::vector<absl::string_view> words =
      absl::StrSplit(absl::StripTrailingAsciiWhitespace(run.out), ' ');
  EXPECT_EQ(words.size(), 40000u);
  EXPECT_EQ(std::count(words.begin(), words.end(), "Hund"), 40000)
      << run.out.substr(0, 200);
}

}  // namespace
}  // namespace lingoweave::examples
