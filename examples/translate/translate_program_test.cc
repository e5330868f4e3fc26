// Runs lingoweave-translate as a user would, on the demo package and on
// packages written by the test.
#include <minizip/zip.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/translate/line_report.h"
#include "examples/translate/program_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "platform/tflite/writer/copy_networks.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/linetranslator.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "translating/offline/translator/api/translator.h"
#include "translating/offline/translator/api/translator_testing.h"

namespace lingoweave::examples {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using program_testing::ProgramRun;
using program_testing::Quote;
using program_testing::ReadWholeFile;
using program_testing::ReportedLines;
using program_testing::RunTranslator;
using ::translating::native_app::mergeddict::testing::MakeTestDirectory;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTestDirectory("program"); }

  // Runs the program with the arguments and standard input.
  ProgramRun RunProgram(const std::vector<std::string>& args,
                        const std::string& input = "") {
    return RunTranslator(dir_, args, input);
  }

  // A package root holding a dictionary-only German-English package, which
  // translates no whole sentence.
  std::string DictionaryOnlyPackages() {
    const std::string root = dir_ + "/dictionary_only";
    mkdir(root.c_str(), 0755);
    ::translating::native_app::mergeddict::testing::WriteTestPackage(
        root,
        ::translating::native_app::mergeddict::testing::GermanEnglishWords(),
        "de", "en");
    return root;
  }

  // A package root holding a copy of the demo package.
  std::string CopyOfDemoPackage() {
    const std::string root = dir_ + "/root";
    const std::string copy = root + "/dict.de_en_25";
    mkdir(root.c_str(), 0755);
    mkdir(copy.c_str(), 0755);
    for (const char* name : {"both", "from_de", "from_en", "update"}) {
      const std::string file = absl::StrCat("/merged_dict_de_en_25_", name, ".bin");
      std::ofstream(copy + file, std::ios::binary)
          << ReadWholeFile(LW_DEMO_PACKAGE_DIR + file);
    }
    return root;
  }

  // Adds "translate_ende/" with the hybrid copy model: it turns the word
  // pieces "a", "b", "c" into "b", "c", "x".
  void AddNeuralModel(const std::string& package) {
    using ::translating::offline::translator::Translator;
    const std::string model = package + "/translate_ende";
    mkdir(model.c_str(), 0755);
    constexpr char kBow[] = "\xE2\x96\x81";
    nlp::WordPieceModelBuilder word_pieces;
    word_pieces.Basics({kBow, "\xE2\x96\x85", "a", "b", "c"});
    for (const char* piece : {"a", "b", "c"}) word_pieces.Merge(kBow, piece);
    namespace cn = ::tflite::copy_networks;
    Translator::TranslationModelSpec spec =
        ::translating::offline::translator::testing::HybridCopyModelSpec();
    Translator::PrePostProcessorSpec processor;
    processor.add_source_languages("en");
    processor.add_target_languages("de");
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::string>>{
             {"translation_model.pb", spec.SerializeAsString()},
             {"processor_spec.pb", processor.SerializeAsString()},
             {"enc.tflite", cn::EncoderModel()},
             {"init.tflite", cn::DecoderInitModel()},
             {"step.tflite", cn::DecoderStepModel()},
             {"wpm.pb", word_pieces.Serialized()},
             {"vocab.txt", absl::StrCat("<s>\n<unk>\n</s>\n", kBow, "a\n", kBow,
                                        "b\n", kBow, "c\nx\ny\n")}}) {
      std::ofstream(model + "/" + name, std::ios::binary) << bytes;
    }
  }

  std::string dir_;
};

TEST_F(ProgramTest, TranslatesOnTheDemoPackage) {
  ProgramRun run = RunProgram({"--from", "en", "--to", "de", "house"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Haus\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(RunProgram({"--from", "en", "--to", "de", "good morning"}).out,
            "Guten Morgen!\n");
  EXPECT_EQ(RunProgram({"--from", "de", "--to", "en", "Hund"}).out, "Dog\n");
}

TEST_F(ProgramTest, OneOutputLinePerInputLine) {
  ProgramRun run = RunProgram({"--from", "en", "--to", "de"}, "house\ndog\n\ngood morning\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0], "Haus");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Guten Morgen!");
}

TEST_F(ProgramTest, LexiconAndPath) {
  ProgramRun lexicon = RunProgram({"--from", "en", "--to", "de", "--lexicon", "house"});
  EXPECT_EQ(lexicon.exit_code, 0) << lexicon.err;
  EXPECT_THAT(lexicon.out, HasSubstr("Haus\n"));
  EXPECT_THAT(lexicon.out, HasSubstr("  noun: Haus"));
  // A verb's forms say they are verbs; senses of no given part of speech
  // carry no label.
  for (const auto& [from, to, word] : {std::make_tuple("en", "de", "left"),
                                       std::make_tuple("de", "en", "kommt")}) {
    ProgramRun senses = RunProgram({"--from", from, "--to", to, "--lexicon", word});
    EXPECT_EQ(senses.exit_code, 0) << senses.err;
    EXPECT_THAT(senses.out, HasSubstr("  verb: ")) << word;
    EXPECT_THAT(senses.out, Not(HasSubstr("unknown"))) << word;
  }
  ProgramRun path = RunProgram({"--from", "en", "--to", "de", "--show-path", "house"});
  EXPECT_EQ(path.out, "Haus\tdictionary\n");
  // A line that nothing translated says so, whichever path copied it.
  ProgramRun copied = RunProgram({"--from", "en", "--to", "de", "--show-path"},
                                 "xyzzy\nhouse xyzzy\n\n\xFF\n");
  EXPECT_EQ(copied.out,
            "xyzzy\tcopied\nHaus xyzzy\tphrase-based\n\tnone\n\xFF\tcopied\n");
  EXPECT_EQ(RunProgram({"--from", "de", "--to", "de-AT", "--show-path"}, "Hund\n")
                .out,
            "Hund\tcopied\n");
}

// The character as UTF-8.
std::string Utf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

// A line in parts: text (the even places) and what is kept as written
// between (the odd places).
using Parts = std::vector<std::string>;

struct ApartRun {
  int exit_code;
  std::map<int, std::string> reports;  // of the whole lines, by index
};

// Translates the lines, and each of their text parts as a line of its own,
// in one run of the program: each line must come out as its text parts
// translated alone, with the kept parts between them unchanged.
ApartRun ExpectTranslatedApart(const std::string& dir, const std::string& from,
                               const std::vector<Parts>& lines) {
  std::string input;
  for (const Parts& parts : lines) {
    absl::StrAppend(&input, absl::StrJoin(parts, ""), "\n");
  }
  for (const Parts& parts : lines) {
    for (size_t i = 0; i < parts.size(); i += 2) {
      absl::StrAppend(&input, parts[i], "\n");
    }
  }
  const ProgramRun run = RunTranslator(
      dir, {"--from", from, "--to", from == "en" ? "de" : "en"}, input);
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  const size_t inputs = std::count(input.begin(), input.end(), '\n');
  EXPECT_EQ(out.size(), inputs + 1) << run.err;
  if (out.size() != inputs + 1) return {run.exit_code, {}};
  size_t alone = lines.size();
  for (size_t l = 0; l < lines.size(); ++l) {
    std::string expected;
    for (size_t i = 0; i < lines[l].size(); ++i) {
      expected += i % 2 == 0 ? out[alone++] : lines[l][i];
    }
    EXPECT_EQ(out[l], expected)
        << from << ": " << absl::CEscape(absl::StrJoin(lines[l], ""));
  }
  ApartRun result{run.exit_code, {}};
  for (const auto& [number, report] : ReportedLines(run.err)) {
    if (number <= static_cast<int>(lines.size())) {
      result.reports[number - 1] = report;
    }
  }
  return result;
}

// The names a report quotes.
std::vector<std::string> QuotedNames(absl::string_view report) {
  std::vector<std::string> names;
  const std::vector<absl::string_view> pieces = absl::StrSplit(report, '"');
  for (size_t i = 1; i + 1 < pieces.size(); i += 2) {
    names.emplace_back(pieces[i]);
  }
  return names;
}

// A line to translate beside another that it is compared with.
struct LinePair {
  std::string from;
  std::string line;
  std::string other;
};

// Translates the lines of the pairs, one run of the program per source
// language: both translations of each pair, in the pairs' order. The runs
// go to `runs` by source language.
std::vector<std::pair<std::string, std::string>> TranslatePairs(
    const std::string& dir, const std::vector<LinePair>& pairs,
    std::map<std::string, ProgramRun>* runs = nullptr) {
  std::vector<std::pair<std::string, std::string>> translations(pairs.size());
  for (const char* from : {"de", "en"}) {
    std::string input;
    for (const LinePair& pair : pairs) {
      if (pair.from == from) absl::StrAppend(&input, pair.line, "\n", pair.other, "\n");
    }
    if (input.empty()) continue;
    const ProgramRun run = RunTranslator(
        dir, {"--from", from, "--to", from == absl::string_view("en") ? "de" : "en"},
        input);
    const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
    EXPECT_EQ(out.size(), std::count(input.begin(), input.end(), '\n') + 1u)
        << run.out;
    size_t i = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
      if (pairs[k].from != from || 2 * i + 1 >= out.size()) continue;
      translations[k] = {out[2 * i], out[2 * i + 1]};
      ++i;
    }
    if (runs != nullptr) (*runs)[from] = run;
  }
  return translations;
}

// Control characters, format characters, line and paragraph separators,
// noncharacters, the tatweel and the spaces the engine would not keep (it
// deletes the narrow no-break space and normalises the quads) are no text:
// each stays in place, and the text on either side is translated as if it
// stood alone; nothing is glued and nothing is reported.
TEST_F(ProgramTest, ControlAndFormatCharactersPartTheText) {
  std::vector<std::string> characters;
  for (char32_t c = 0; c <= 0x9F; ++c) {
    if (c != '\n' && (c < 0x20 || c >= 0x7F)) characters.push_back(Utf8(c));
  }
  for (char32_t c :
       {0x00AD, 0x061C, 0x180E, 0x2000, 0x2001, 0x200B, 0x200E, 0x200F,
        0x2028, 0x2029, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x202F,
        0x2060, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF, 0xE0001,
        // Noncharacters and the tatweel, which the engine deletes.
        0x0640, 0xFDD0, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x10FFFF}) {
    characters.push_back(Utf8(c));
  }
  // Between numbers and words, at the line's start and end, beside
  // punctuation, in a sentence that holds a name.
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>>
      frames = {
          {"de",
           {{"3", "50 Euro"},
            {"Der Hund", "die Katze."},
            {"", "Der Hund schl\u00E4ft."},
            {"Der Hund schl\u00E4ft.", ""},
            {"Hund,", " Katze!"},
            {"Gestern traf ich Peter", "im Park."}}},
          {"en",
           {{"Call 030", "123456."},
            {"the dog", "the cat."},
            {"", "I am a teacher."},
            {"I am a teacher.", ""},
            {"dog,", " cat!"},
            {"Yesterday I met Peter", "in the park."}}},
      };
  for (const auto& [from, pairs] : frames) {
    std::vector<Parts> lines;
    for (const auto& [left, right] : pairs) {
      for (const std::string& c : characters) {
        // A CR that ends the line ends it as CRLF.
        if (c == "\r" && right.empty()) continue;
        // Between two letters or digits these are part of the word.
        if ((c == "\u00AD" || c == "\uFEFF") && !left.empty() &&
            !right.empty() && absl::ascii_isalnum(left.back()) &&
            absl::ascii_isalnum(right.front())) {
          continue;
        }
        lines.push_back({left, c, right});
      }
    }
    const ApartRun run = ExpectTranslatedApart(dir_, from, lines);
    EXPECT_EQ(run.exit_code, 0) << from;
    for (const auto& [index, report] : run.reports) {
      ADD_FAILURE() << absl::CEscape(absl::StrJoin(lines[index], "")) << ": "
                    << report;
    }
  }
}

// Lines that once lost a character between two words or numbers, gluing
// them ("3\v50 Euro" gave "350 euro") or deleting it.
TEST_F(ProgramTest, FoundLinesKeepEveryCharacter) {
  const struct {
    const char* file;
    std::vector<std::string> not_text;  // in line order
  } found[] = {
      {"translate_de_en_vt_glues_numbers.txt", {"\v"}},
      {"translate_de_en_esc_glues_numbers.txt", {"\x1B"}},
      {"translate_de_en_cr_inside_line_glues_words.txt", {"\r"}},
      {"translate_de_en_line_separator_dropped.txt", {"\u2028"}},
      {"translate_de_en_untranslatable_line_changed.txt", {"\x01"}},
      {"translate_en_de_control_glues_phone_number.txt", {"\x01"}},
      {"translate_en_de_rlo_glues_numbers.txt", {"\u202E"}},
      {"translate_de_en_noncharacter_deleted.txt", {"\uFFFE", "\uFDD0"}},
      {"translate_en_de_tatweel_deleted.txt", {"\u0640"}},
      {"translate_de_en_lone_mark_deleted.txt", {"\u0301"}},
      {"translate_en_de_mark_after_bom_deleted.txt", {"\uFEFF", "\u0301"}},
  };
  for (const auto& [file, not_text] : found) {
    SCOPED_TRACE(file);
    std::string line = ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file));
    if (absl::EndsWith(line, "\n")) line.pop_back();
    Parts parts;
    absl::string_view rest = line;
    for (const std::string& character : not_text) {
      const size_t at = rest.find(character);
      ASSERT_NE(at, absl::string_view::npos) << absl::CEscape(character);
      parts.emplace_back(rest.substr(0, at));
      parts.push_back(character);
      rest.remove_prefix(at + character.size());
    }
    parts.emplace_back(rest);
    const ApartRun run = ExpectTranslatedApart(
        dir_, absl::StrContains(file, "_de_en_") ? "de" : "en", {parts});
    // A report names words of the line only.
    const auto report = run.reports.find(0);
    EXPECT_EQ(run.exit_code, report == run.reports.end() ? 0 : 1);
    if (report == run.reports.end()) continue;
    for (const std::string& name : QuotedNames(report->second)) {
      EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                              [&name](const std::string& part) {
                                return absl::StrContains(part, name);
                              }))
          << report->second;
    }
  }
}

// A word that holds digits (a version, a product, a formula) is copied as
// written wherever it stands, never given a dictionary sense ("v2" was
// "sichere Abhebegeschwindigkeit"), nor reported; the words around it are
// translated. An English ordinal is a number the package translates.
TEST_F(ProgramTest, WordsWithDigitsAreCopiedAsWritten) {
  const struct {
    const char* from;
    std::vector<std::pair<std::string, std::string>> lines;  // line, word
  } kDirections[] = {
      {"en",
       {{"v2", "v2"},
        {"Open v2", "v2"},
        {"v2 is here.", "v2"},
        {"The house v2 is big.", "v2"},
        {"MP3", "MP3"},
        {"I like MP3 files.", "MP3"},
        {"Use x86_64 now", "x86_64"},
        {"x86_64 is fast.", "x86_64"},
        {"Water is H2O", "H2O"},
        {"H2O is water.", "H2O"},
        {"4K", "4K"},
        {"The 4K screen is big.", "4K"},
        {"I have a good dog and a 4K", "4K"}}},
      {"de",
       {{"Das Haus v2 ist gro\u00DF.", "v2"},
        {"H2O ist Wasser.", "H2O"},
        {"Ich mag MP3", "MP3"}}},
  };
  for (const auto& [from, cases] : kDirections) {
    std::string input;
    for (const auto& [line, word] : cases) absl::StrAppend(&input, line, "\n");
    const ProgramRun run =
        RunProgram({"--from", from, "--to", from == std::string("en") ? "de" : "en"}, input);
    std::vector<std::string> out = absl::StrSplit(run.out, '\n');
    ASSERT_EQ(out.size(), cases.size() + 1) << run.out;
    for (size_t i = 0; i < cases.size(); ++i) {
      const auto& [line, word] = cases[i];
      SCOPED_TRACE(line + " -> " + out[i]);
      const size_t at = out[i].find(word);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(out[i].find(word, at + 1), std::string::npos);
      if (line != word) EXPECT_NE(out[i], line) << "nothing translated";
    }
    EXPECT_EQ(run.err, "") << from;
    EXPECT_EQ(run.exit_code, 0);
  }
  // No senses either; the ordinal keeps its number.
  const ProgramRun lexicon =
      RunProgram({"--from", "en", "--to", "de", "--lexicon"}, "v2\nMP3\n1st\n");
  EXPECT_THAT(lexicon.out, ::testing::StartsWith("v2\nMP3\n1.\n"));
  EXPECT_EQ(lexicon.err, "");
}

// NUL bytes stay where they are, and the text around them is translated.
// A word holding bytes that are not UTF-8 (a Latin-1 "K\xE4se") is copied
// whole, as written, and named with those bytes shown as \xE4; the rest of
// the line is translated.
TEST_F(ProgramTest, BytesThatAreNoTextStayInPlace) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    std::string translation;
    std::string report;  // after "lingoweave-translate: line N: "
  } cases[] = {
      {"Hund\0Katze"s, "Dog\0Cat"s, ""},
      {"\0\0"s, "\0\0"s, ""},
      {"Hund \0 Katze\0"s, "Dog \0 Cat\0"s, ""},
      {"Hund \xFF", "Dog \xFF",
       "partly translated; not valid UTF-8 in part, copied through: "
       "\"\\xFF\""},
      // A character cut short at the end of the line.
      {"Hund \xC3", "Dog \xC3",
       "partly translated; not valid UTF-8 in part, copied through: "
       "\"\\xC3\""},
      {"Hund xyzzy \xFF\xFE", "Dog xyzzy \xFF\xFE",
       "partly translated; no translation for \"xyzzy\"; not valid UTF-8 in "
       "part, copied through: \"\\xFF\\xFE\""},
      {"\xFF\xFE", "\xFF\xFE", "not valid UTF-8; copied through"},
      {"K\xE4se", "K\xE4se", "not valid UTF-8; copied through"},
      // The whole word, its punctuation with it, at the line's start, end
      // and middle, each named once.
      {"Hund, K\xE4se.", "Dog, K\xE4se.",
       "partly translated; not valid UTF-8 in part, copied through: "
       "\"K\\xE4se.\""},
      {"\xE4Hund Katze M\xFCnchen Hund \xE4Hund", "\xE4Hund Cat M\xFCnchen Dog \xE4Hund",
       "partly translated; not valid UTF-8 in part, copied through: "
       "\"\\xE4Hund\", \"M\\xFCnchen\""},
      // A NUL ends the word.
      {"K\xE4se\0Hund"s, "K\xE4se\0Dog"s,
       "partly translated; not valid UTF-8 in part, copied through: "
       "\"K\\xE4se\""},
  };
  std::string input, output, reports;
  int line = 0;
  for (const Case& c : cases) {
    ++line;
    absl::StrAppend(&input, c.line, "\n");
    absl::StrAppend(&output, c.translation, "\n");
    if (!c.report.empty()) {
      absl::StrAppend(&reports, "lingoweave-translate: line ", line, ": ",
                      c.report, "\n");
    }
  }
  ProgramRun run = RunProgram({"--from", "de", "--to", "en"}, input);
  EXPECT_EQ(run.out, output);
  EXPECT_EQ(run.err, reports);
  EXPECT_EQ(run.exit_code, 1);
  // NUL bytes alone copy nothing through.
  ProgramRun nul = RunProgram({"--from", "de", "--to", "en"}, "Hund\0Katze\n\0\n"s);
  EXPECT_EQ(nul.exit_code, 0) << nul.err;
  EXPECT_EQ(nul.out, "Dog\0Cat\n\0\n"s);

  // In a sentence, the words around the copied one are translated as the
  // text before and after it would be.
  const struct {
    const char* from;
    Parts parts;
    const char* shown;  // the copied word in the report
  } sentences[] = {
      {"de", {"Ich esse gern ", "K\xE4se."}, "K\\xE4se."},
      {"en", {"I like the ", "Br\xF6tchen", " of the city."}, "Br\\xF6tchen"},
  };
  for (const auto& [from, parts, shown] : sentences) {
    const ApartRun apart = ExpectTranslatedApart(dir_, from, {parts});
    EXPECT_EQ(apart.exit_code, 1);
    ASSERT_EQ(apart.reports.count(0), 1u) << parts[1];
    EXPECT_TRUE(absl::EndsWith(
        apart.reports.at(0),
        absl::StrCat("; not valid UTF-8 in part, copied through: \"", shown,
                     "\"")))
        << apart.reports.at(0);
  }
}

// ZERO WIDTH JOINER and NON-JOINER shape the word they stand in (scripts
// that join letters, emoji sequences): such a word goes through whole, as
// written, and is named when it holds letters. At a word's edge a joiner
// shapes nothing and is no text.
TEST_F(ProgramTest, JoinersKeepTheirWordWhole) {
  const std::string family =
      "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // man, woman, girl
  const ApartRun german = ExpectTranslatedApart(
      dir_, "de",
      {{"Der ", "Hund\u200DKatze", " schl\u00E4ft."},
       {"Ich liebe ", family, " sehr."},
       {"Hund", "\u200C", " Katze"},
       {"", "\u200D", "Hund"}});
  EXPECT_EQ(german.reports,
            (std::map<int, std::string>{
                {0, "lingoweave-translate: line 1: partly translated; no "
                    "translation for \"Hund\u200DKatze\""}}));
  EXPECT_EQ(german.exit_code, 1);
  const ApartRun english = ExpectTranslatedApart(
      dir_, "en", {{"I love ", family, " very much."}, {"the dog", "\u200D", ""}});
  EXPECT_EQ(english.reports, (std::map<int, std::string>{}));
  EXPECT_EQ(english.exit_code, 0);
}

// A tab parts columns: the text on either side is translated apart. Runs
// of blanks and the other space separators come out as written, where the
// words they stood between stay neighbours.
TEST_F(ProgramTest, TabsAndBlanksComeOutAsWritten) {
  const ApartRun german = ExpectTranslatedApart(
      dir_, "de",
      {{"Hund", "\t", "Katze"},
       {"Der Hund", "\t\t", "die Katze.", "\t", ""},
       {"", "\t", "guten Morgen"}});
  EXPECT_EQ(german.exit_code, 0);
  const ApartRun english = ExpectTranslatedApart(
      dir_, "en", {{"house", "\t", "dog", "\t", "good morning"}});
  EXPECT_EQ(english.exit_code, 0);

  // Each line with its blanks as written comes out as with one space there,
  // but with the same blanks.
  struct Case {
    const char* from;
    std::string line;
    std::string blanks;
  } cases[] = {
      {"de", "Der  Hund schl\u00E4ft.", "  "},
      {"de", "Der Hund   schl\u00E4ft.", "   "},
      {"de", "Hund\u00A0und Katze", "\u00A0"},
      {"de", "Der Hund\u2009schl\u00E4ft.", "\u2009"},
      {"de", "Der Hund\u3000schl\u00E4ft.", "\u3000"},
      {"de", "Ich habe\u2002einen Hund.", "\u2002"},
      {"de", "Es ist 10\u00A0km weit.", "\u00A0"},
      // A dictionary phrase, a phrase of the phrase-based path.
      {"de", "guten  Morgen", "  "},
      {"de", "guten\u00A0Morgen", "\u00A0"},
      {"de", "  Hund  ", "  "},
      {"de", "Der Hund schl\u00E4ft.\u2003Die Katze schl\u00E4ft.", "\u2003"},
      {"en", "the  dog", "  "},
      {"en", "the dog  and the cat", "  "},
      {"en", "I have 2\u00A0dogs.", "\u00A0"},
      {"en", "good\u205Fmorning", "\u205F"},
  };
  std::vector<LinePair> pairs;
  for (const Case& c : cases) {
    pairs.push_back({c.from, c.line, absl::StrReplaceAll(c.line, {{c.blanks, " "}})});
  }
  std::map<std::string, ProgramRun> runs;
  const auto out = TranslatePairs(dir_, pairs, &runs);
  for (const auto& [from, run] : runs) EXPECT_EQ(run.exit_code, 0) << run.err;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string& written = out[i].first;
    EXPECT_EQ(absl::StrReplaceAll(written, {{cases[i].blanks, " "}}),
              out[i].second)
        << cases[i].line;
    // As many runs as in the source.
    const std::vector<absl::string_view> in_line =
        absl::StrSplit(cases[i].line, cases[i].blanks);
    const std::vector<absl::string_view> in_out =
        absl::StrSplit(written, cases[i].blanks);
    EXPECT_EQ(in_out.size(), in_line.size()) << cases[i].line << " -> " << written;
  }
}

// Each line keeps its own ending: CRLF, LF, or none on the last line; the
// lexicon's lines end as their line does.
TEST_F(ProgramTest, LinesKeepTheirEndings) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string output;
  } cases[] = {
      {{"--from", "de", "--to", "en"},
       "Hund\r\nKatze\n\r\nHaus\r\nHund",
       "Dog\r\nCat\n\r\nHouse\r\nDog"},
      {{"--from", "de", "--to", "en"}, "Hund\n", "Dog\n"},
      // A CR at the end of the last line, with no LF after it, is no
      // ending: it stays where it was.
      {{"--from", "de", "--to", "en"}, "Hund\r", "Dog\r"},
      {{"--from", "en", "--to", "de", "--show-path"},
       "house\r\nxyzzy\r\n",
       "Haus\tdictionary\r\nxyzzy\tcopied\r\n"},
      {{"--from", "de", "--to", "de-AT"}, "Hund\r\nKatze", "Hund\r\nKatze"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram(c.args, c.input);
    EXPECT_EQ(run.out, c.output) << absl::CEscape(c.input);
  }
  const ProgramRun lexicon =
      RunProgram({"--from", "en", "--to", "de", "--lexicon"}, "house\r\n");
  EXPECT_THAT(lexicon.out, HasSubstr("Haus\r\n  noun: Haus"));
  EXPECT_EQ(absl::StrReplaceAll(lexicon.out, {{"\r\n", ""}}).find('\n'),
            std::string::npos)
      << absl::CEscape(lexicon.out);
  EXPECT_TRUE(absl::EndsWith(lexicon.out, "\r\n"));
}

// The engine composes characters and drops a soft hyphen or zero-width
// no-break space; what it copies through (a word it cannot translate, a
// name, a number) still comes out with the source's bytes, and a word it
// translates is translated as written without them. Each line comes out as
// the line the engine reads does, with the copied words written back.
TEST_F(ProgramTest, CopiedWordsKeepTheirBytes) {
  const struct {
    const char* from;
    std::string line;
    std::string read;  // as the engine reads it
    std::vector<std::pair<std::string, std::string>> written_back;
  } cases[] = {
      // Inside a word: looked up without them, or copied whole as written.
      {"en", "his\u00ADtory", "history", {}},
      {"en", "I like his\uFEFFtory.", "I like history.", {}},
      {"en", "xyz\u00ADzy", "xyzzy", {{"xyzzy", "xyz\u00ADzy"}}},
      {"en", "Yesterday I met Pe\u00ADter in the park.",
       "Yesterday I met Peter in the park.", {{"Peter", "Pe\u00ADter"}}},
      {"de", "Der Hund schl\u00AD\u00E4ft.", "Der Hund schl\u00E4ft.", {}},
      {"de", "3\u00AD50 Euro", "350 Euro", {{"350", "3\u00AD50"}}},
      // Decomposed and composed forms.
      {"en", "I met Rene\u0301e in the park.", "I met Ren\u00E9e in the park.",
       {{"Ren\u00E9e", "Rene\u0301e"}}},
      {"en", "Cafe\u0301 au lait", "Caf\u00E9 au lait",
       {{"Caf\u00E9", "Cafe\u0301"}}},
      {"en", "Caf\u00E9 au lait", "Caf\u00E9 au lait", {}},
      {"de", "Ka\u0308se", "K\u00E4se", {}},
      {"de", "Ich esse gern xyzzy\u0308.", "Ich esse gern xyzz\u00FF.",
       {{"xyzz\u00FF", "xyzzy\u0308"}}},
  };
  std::vector<LinePair> pairs;
  for (const auto& c : cases) pairs.push_back({c.from, c.line, c.read});
  std::map<std::string, ProgramRun> runs;
  const auto out = TranslatePairs(dir_, pairs, &runs);
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(out[i].first,
              absl::StrReplaceAll(out[i].second, cases[i].written_back))
        << absl::CEscape(cases[i].line);
  }
  // Reports of the lines as written (the odd ones) name words as written.
  for (const auto& [from, run] : runs) {
    for (const auto& [number, report] : ReportedLines(run.err)) {
      if (number % 2 == 0) continue;
      for (const std::string& name : QuotedNames(report)) {
        EXPECT_TRUE(std::any_of(
            pairs.begin(), pairs.end(),
            [&name](const LinePair& p) { return absl::StrContains(p.line, name); }))
            << report;
      }
    }
  }
  // Two spellings of one word each keep their own.
  const auto both = TranslatePairs(
      dir_, {{"en", "Rene\u0301e and Ren\u00E9e sleep.",
              "Ren\u00E9e and Rene\u0301e sleep."}});
  const auto& [first, second] = both[0];
  EXPECT_LT(first.find("Rene\u0301e"), first.find("Ren\u00E9e")) << first;
  EXPECT_GT(second.find("Rene\u0301e"), second.find("Ren\u00E9e")) << second;
}

// The blanks of a run of blanks and format characters.
std::string BlanksOf(absl::string_view gap) {
  return absl::StrReplaceAll(gap, {{"\u00AD", ""}, {"\uFEFF", ""}});
}

// A soft hyphen or zero-width no-break space at a word's edge, beside a
// blank, stays there and changes no word around it; where the words around
// it form one phrase of the package, it is no text and the text on each
// side is translated apart.
TEST_F(ProgramTest, FormatCharactersBesideBlanksChangeNoWord) {
  const struct {
    const char* from;
    std::string line;
    std::string gap;
  } cases[] = {
      {"en", "the dog\uFEFF sleeps", "\uFEFF "},
      {"en", "the big \uFEFFdog", " \uFEFF"},
      {"en", "good\u00AD morning", "\u00AD "},
      {"de", "Der Hund\uFEFF  schl\u00E4ft.", "\uFEFF  "},
      {"de", "Der Hund schl\u00E4ft \uFEFF\u00ADgern.", " \uFEFF\u00AD"},
  };
  std::vector<LinePair> pairs;
  for (const auto& c : cases) {
    pairs.push_back({c.from, c.line,
                     absl::StrReplaceAll(c.line, {{c.gap, BlanksOf(c.gap)}})});
  }
  std::map<std::string, ProgramRun> runs;
  const auto out = TranslatePairs(dir_, pairs, &runs);
  for (const auto& [from, run] : runs) EXPECT_EQ(run.exit_code, 0) << run.err;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string& gap = cases[i].gap;
    EXPECT_EQ(absl::StrReplaceAll(out[i].first, {{gap, BlanksOf(gap)}}),
              out[i].second)
        << absl::CEscape(cases[i].line) << " -> " << absl::CEscape(out[i].first);
    EXPECT_TRUE(absl::StrContains(out[i].first, gap))
        << absl::CEscape(cases[i].line) << " -> " << absl::CEscape(out[i].first);
  }
  // "how are you" is one phrase of the package.
  ExpectTranslatedApart(dir_, "en", {{"how are", "\uFEFF", " you"}});
}

// A unit after a number is copied as written wherever its letter also
// stands alone in the line, and that letter is kept as a letter; a unit
// per a unit ("km/h") is copied as written anywhere.
TEST_F(ProgramTest, UnitsBesideTheSameLettersAsAWord) {
  const struct {
    const char* from;
    std::string line;  // or a file of the test data
    const char* quantity;
    const char* symbol;  // also translated elsewhere in the line, or ""
  } cases[] = {
      {"en", "translate_en_de_inch_after_preposition.txt", "5 ft 10 in.", ""},
      {"de", "translate_de_en_volt_becomes_volume.txt", "230 V ", "V"},
      {"en", "translate_en_de_kmh_unit_translated.txt", "100 km/h ", "h"},
      {"en", "Press h for help, it takes 2 h.", "2 h.", "h"},
      {"de", "Das m steht f\u00FCr 5 m.", "5 m.", "m"},
      // A unit per a unit stands alone too, and after a placeholder.
      {"en", "Speed in km/h", " km/h", ""},
      {"en", "Top speed: %s miles/h", "%s miles/h", ""},
      {"de", "Geschwindigkeit in m/s und km/h", " m/s ", ""},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    if (absl::EndsWith(line, ".txt")) {
      line = ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", line));
    }
    const ProgramRun run = RunProgram(
        {"--from", c.from, "--to", c.from == absl::string_view("en") ? "de" : "en"},
        line);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.quantity)) << line;
    if (*c.symbol == '\0') continue;
    // Elsewhere the symbol's letter stands alone, a letter kept as
    // written: as often as in the line, never read as a unit's word.
    const auto count = [&c](absl::string_view text) {
      const std::vector<absl::string_view> words =
          absl::StrSplit(text, absl::ByAnyChar(" .,/\n"), absl::SkipEmpty());
      return std::count(words.begin(), words.end(), absl::string_view(c.symbol));
    };
    EXPECT_EQ(count(run.out), count(line)) << run.out;
  }
}

TEST_F(ProgramTest, VerboseOnAHealthyPackageShowsNoErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--from", "de", "--to", "en", "--verbose"},
        std::vector<std::string>{"--from", "en", "--to", "de", "--verbose",
                                 "--lexicon", "--info"},
        std::vector<std::string>{"--info", "--verbose"}}) {
    ProgramRun run = RunProgram(
        args, "Hund\nDer Hund schl\xC3\xA4" "ft. Die Katze (klein) \xE2\x80\x94 C++!\n");
    EXPECT_NE(run.exit_code, 3) << run.err;
    bool engine_lines = false;
    for (absl::string_view line : absl::StrSplit(run.err, '\n')) {
      // The log's lines start with the severity's letter and the date.
      if (line.size() < 5 || !absl::ascii_isdigit(line[1])) continue;
      engine_lines = true;
      EXPECT_TRUE(line[0] == 'I') << line;
    }
    EXPECT_TRUE(engine_lines) << run.err;
  }
}

TEST_F(ProgramTest, VersionAndHelp) {
  ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, absl::StrCat("lingoweave-translate ", LW_VERSION,
                                      " (packages of variant 25)\n"));
  EXPECT_EQ(version.err, "");
  EXPECT_THAT(RunProgram({"--help"}).out, HasSubstr("  --version "));
  EXPECT_THAT(RunProgram({"--help"}).out, HasSubstr("  --              end of the options"));
}

// A text that begins with '-' goes after "--"; it is translated, its
// number and sign kept, and without "--" the usage error says so.
TEST_F(ProgramTest, TextAfterTheEndOfTheOptions) {
  for (const auto& [from, to, text] :
       {std::make_tuple("en", "de", "-2 dB could not be applied."),
        std::make_tuple("de", "en", "-5 Grad in der Nacht.")}) {
    ProgramRun run = RunProgram({"--from", from, "--to", to, "--", text});
    EXPECT_NE(run.exit_code, 2) << run.err;
    EXPECT_NE(run.exit_code, 3) << run.err;
    EXPECT_THAT(run.out, ::testing::StartsWith(std::string(text, 2)));
    EXPECT_EQ(run.out.back(), '\n');

    ProgramRun refused = RunProgram({"--from", from, "--to", to, text});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_THAT(refused.err, HasSubstr("goes after --"));
    EXPECT_EQ(refused.out, "");
  }
}

TEST_F(ProgramTest, SentencesTakeThePhraseBasedPath) {
  namespace md = ::translating::native_app::mergeddict;
  // Longer than any key of the package.
  const std::string sentence = "the dog and the cat";
  md::MergedDictState state;
  ASSERT_TRUE(md::LoadDictionary(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict",
                                 "en", "de", "25", &state));
  std::string expected;
  translating::offline::service::ExecutionInfo info;
  ASSERT_TRUE(md::DoTranslate(state, false, "en", "de", sentence, true,
                              nullptr, &expected, nullptr, &info, nullptr)
                  .ok());
  md::UnloadDictionary(&state);
  EXPECT_EQ(info.source(), translating::offline::service::SOURCE_PBMT_PRIMARY);
  ASSERT_FALSE(expected.empty());

  ProgramRun run = RunProgram({"--from", "en", "--to", "de", sentence});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, expected + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(RunProgram({"--from", "en", "--to", "de", "--show-path", sentence})
                .out,
            expected + "\tphrase-based\n");
}

TEST_F(ProgramTest, InfoDescribesThePackages) {
  ProgramRun info = RunProgram({"--info"});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("dict.de_en_25: German-English, variant 25\n"));
  // The demo package records no build date, and none is made up.
  EXPECT_THAT(info.out,
              HasSubstr("  German to English: dictionary words and phrases, "
                        "sentences\n"));
  EXPECT_THAT(info.out, HasSubstr("  English to German: "));
  EXPECT_THAT(info.out, HasSubstr("    merged_dict_de_en_25_from_en.bin  "));
  EXPECT_THAT(info.out, Not(HasSubstr("PrintDictionarySummary")));
  EXPECT_THAT(RunProgram({"--info", "--verbose"}).out,
              HasSubstr("PrintDictionarySummary"));

  EXPECT_THAT(
      RunProgram({"--packages", DictionaryOnlyPackages(), "--info"}).out,
      HasSubstr("  German to English: dictionary words and phrases; no whole "
                "sentences (no neural or phrase-based model); built "
                "2023-05-17\n"));

  ProgramRun with_text =
      RunProgram({"--from", "en", "--to", "de", "--info", "house"});
  EXPECT_EQ(with_text.exit_code, 0) << with_text.err;
  EXPECT_TRUE(absl::StartsWith(with_text.out, "dict.de_en_25: ")) << with_text.out;
  EXPECT_TRUE(absl::EndsWith(with_text.out, "\nHaus\n")) << with_text.out;
}

TEST_F(ProgramTest, UntranslatableLineIsReportedAndTheOthersGoOn) {
  const std::string root = DictionaryOnlyPackages();
  ProgramRun run = RunProgram({"--packages", root, "--from", "en", "--to", "de"},
                              "house\nthe house is very small today\n42\ndog\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "Haus\nthe house is very small today\n42\nHund\n");
  EXPECT_EQ(run.err,
            "lingoweave-translate: line 2: no translation; copied through\n"
            "lingoweave-translate: line 3: no translation; copied through\n");
  ProgramRun quiet = RunProgram(
      {"--packages", root, "--from", "en", "--to", "de", "--quiet"},
      "house\n42\n");
  EXPECT_EQ(quiet.exit_code, 1);
  EXPECT_EQ(quiet.out, "Haus\n42\n");
  EXPECT_EQ(quiet.err, "");
}

// The report of a line as the engine's answers leave it: what was copied,
// then what the translation did not keep of its source. A line with a note
// is reported, and makes the exit status 1, as a line with copied words.
TEST(LineReportTest, CopiedWordsThenWhatWasNotKept) {
  using ::translating::native_app::mergeddict::LineTranslator;
  struct Case {
    LineTranslator::Copied copied;
    std::vector<std::string> untranslated;
    std::vector<std::string> unchecked;
    std::string report;
    std::vector<std::string> kept_undecided = {};
  };
  const std::vector<Case> cases = {
      {LineTranslator::Copied::kNothing, {}, {}, ""},
      {LineTranslator::Copied::kNothing, {}, {"the statement came out as a command"},
       "line 3: translated, not all kept; the statement came out as a command"},
      {LineTranslator::Copied::kNothing, {}, {"\"%s\" lost", "\"zwei\" (2) lost"},
       "line 3: translated, not all kept; \"%s\" lost; \"zwei\" (2) lost"},
      {LineTranslator::Copied::kPart, {"Hund."}, {"the question lost its question mark"},
       "line 3: partly translated; no translation for \"Hund.\"; the question lost its "
       "question mark"},
      {LineTranslator::Copied::kAll, {"Hund"}, {}, "line 3: no translation; copied through"},
      // A note is text, whatever bytes it quotes.
      {LineTranslator::Copied::kNothing, {}, {"\"M\xFCller\" lost"},
       "line 3: translated, not all kept; \"M\\xFCller\" lost"},
      // Words kept only because nothing showed whether they are names: a
      // reader decides, so the line is reported, with what else it holds.
      {LineTranslator::Copied::kNothing, {}, {},
       "line 3: translated; kept as written, as names: \"Paper Moon\"", {"Paper Moon"}},
      {LineTranslator::Copied::kPart, {"schnarcht"}, {"\"3\" lost"},
       "line 3: partly translated; no translation for \"schnarcht\"; \"3\" lost; kept as "
       "written, as names: \"Cedar Bucket\", \"Oak\"",
       {"Cedar Bucket", "Oak"}},
  };
  for (const Case& c : cases) {
    LineTranslator::Result result;
    result.copied = c.copied;
    result.untranslated = c.untranslated;
    result.unchecked = c.unchecked;
    result.kept_undecided = c.kept_undecided;
    EXPECT_EQ(result.reported(), !c.report.empty()) << c.report;
    EXPECT_EQ(LineReport("line 3", result), c.report);
  }
}

TEST_F(ProgramTest, EverySentenceIsTranslatedOrCopied) {
  const std::string root = DictionaryOnlyPackages();
  ProgramRun partly = RunProgram({"--packages", root, "--from", "de", "--to", "en"},
                                 "Hund. Haus\nHund. Hund.\n  \n");
  EXPECT_EQ(partly.exit_code, 1);
  EXPECT_EQ(partly.out, "Hund. House\nHund. Hund.\n  \n");
  EXPECT_EQ(partly.err,
            "lingoweave-translate: line 1: partly translated; no translation "
            "for \"Hund.\"\n"
            "lingoweave-translate: line 2: no translation; copied through\n");
  ProgramRun text = RunProgram(
      {"--packages", root, "--from", "de", "--to", "en", "Hund. Hund."});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.out, "Hund. Hund.\n");
  EXPECT_EQ(text.err,
            "lingoweave-translate: text: no translation; copied through\n");
}

TEST_F(ProgramTest, ProgressOnlyWhenAskedOrOnATerminal) {
  std::string input, expected;
  for (int i = 0; i < 500; ++i) {
    input += i == 250 ? "xyzzy\n" : "house\n";
    expected += i == 250 ? "xyzzy\n" : "Haus\n";
  }
  // Standard error is a file here: no progress unless asked for, and the
  // error lines are never prefixed.
  ProgramRun quiet = RunProgram({"--from", "en", "--to", "de"}, input);
  EXPECT_EQ(quiet.exit_code, 1);
  EXPECT_EQ(quiet.out, expected);
  EXPECT_EQ(quiet.err,
            "lingoweave-translate: line 251: no translation; copied through\n");
  ProgramRun shown =
      RunProgram({"--from", "en", "--to", "de", "--progress"}, input);
  EXPECT_EQ(shown.out, expected);
  EXPECT_TRUE(absl::EndsWith(shown.err, "translated 500 lines\n")) << shown.err;
  // Whole lines, the report among them unprefixed.
  for (absl::string_view line : absl::StrSplit(shown.err, '\n', absl::SkipEmpty())) {
    EXPECT_TRUE(absl::StartsWith(line, "translated ") ||
                line == "lingoweave-translate: line 251: no translation; "
                        "copied through")
        << line;
  }
  EXPECT_THAT(shown.err, HasSubstr("line 251"));
  EXPECT_EQ(RunProgram({"--from", "en", "--to", "de", "--no-progress"}, input).err,
            quiet.err);
}

TEST_F(ProgramTest, ExitCodesAndErrors) {
  ProgramRun missing = RunProgram({"--from", "en", "--to", "fr", "house"});
  EXPECT_EQ(missing.exit_code, 3);
  EXPECT_THAT(missing.err, HasSubstr("no package for English-French "
                                     "(dict.en_fr_25)"));
  EXPECT_THAT(missing.err, HasSubstr("installed: de_en"));
  EXPECT_EQ(missing.out, "");

  ProgramRun unknown = RunProgram({"--from", "xx", "--to", "de", "house"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_THAT(unknown.err, HasSubstr("unknown language 'xx'"));
  // The message says where the codes are listed.
  EXPECT_THAT(unknown.err, HasSubstr("docs/packages.md"));

  ProgramRun usage = RunProgram({"--from", "en"});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_THAT(usage.err, HasSubstr("--from and --to are required"));

  const std::string none = dir_ + "/none";
  ProgramRun no_root =
      RunProgram({"--packages", none, "--from", "en", "--to", "de", "house"});
  EXPECT_EQ(no_root.exit_code, 3);
  EXPECT_THAT(no_root.err,
              HasSubstr("the package root " + none + " does not exist"));
  std::ofstream(dir_ + "/file") << "x";
  ProgramRun file_root = RunProgram(
      {"--packages", dir_ + "/file", "--from", "en", "--to", "de", "house"});
  EXPECT_EQ(file_root.exit_code, 3);
  EXPECT_THAT(file_root.err, HasSubstr(" is not a directory"));

  // Standard input that cannot be read.
  const std::string command = absl::StrCat(
      Quote(LW_TRANSLATE_PROGRAM), " --from en --to de < ", Quote(dir_),
      " > /dev/null 2>", Quote(dir_ + "/err"));
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_THAT(ReadWholeFile(dir_ + "/err"), HasSubstr("cannot read input: "));
}

TEST_F(ProgramTest, LanguageCodesAreCanonical) {
  EXPECT_EQ(RunProgram({"--from", "EN", "--to", "De", "house"}).out, "Haus\n");
  EXPECT_EQ(RunProgram({"--from", "de-AT", "--to", "en-GB", "Hund"}).out,
            "Dog\n");
  ProgramRun chinese = RunProgram({"--from", "zh-TW", "--to", "en", "x"});
  EXPECT_EQ(chinese.exit_code, 3);
  EXPECT_THAT(chinese.err,
              HasSubstr("no package for Chinese (Traditional)-English "
                        "(dict.en_zh_25)"));
  // The same language on both sides copies through, whichever it is.
  for (const char* code : {"en", "de", "fr"}) {
    ProgramRun same = RunProgram({"--from", code, "--to", code}, "house\n");
    EXPECT_EQ(same.exit_code, 0) << code << same.err;
    EXPECT_EQ(same.out, "house\n");
  }
}

TEST_F(ProgramTest, OutputWriteErrorsFail) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--from", "en", "--to", "de", "house"},
        std::vector<std::string>{"--from", "en", "--to", "de"},
        std::vector<std::string>{"--info"},
        std::vector<std::string>{"--help"}}) {
    std::string command = Quote(LW_TRANSLATE_PROGRAM);
    for (const std::string& arg : args) absl::StrAppend(&command, " ", Quote(arg));
    absl::StrAppend(&command, " <<< house >/dev/full 2>", Quote(dir_ + "/err"));
    const int status = std::system(("bash -c " + Quote(command)).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 3) << command;
    EXPECT_THAT(ReadWholeFile(dir_ + "/err"),
                HasSubstr("cannot write output: no space left on device"));
  }
}

TEST_F(ProgramTest, AnswersEachLineBeforeTheNextArrives) {
  int to_program[2], from_program[2];
  ASSERT_EQ(pipe(to_program), 0);
  ASSERT_EQ(pipe(from_program), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(to_program[0], STDIN_FILENO);
    dup2(from_program[1], STDOUT_FILENO);
    for (int fd : {to_program[0], to_program[1], from_program[0],
                   from_program[1]}) {
      close(fd);
    }
    execl(LW_TRANSLATE_PROGRAM, LW_TRANSLATE_PROGRAM, "--from", "en", "--to",
          "de", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_program[0]);
  close(from_program[1]);
  // Reads until `want` has arrived; the pipe to the program stays open, so
  // the answer cannot wait for the end of the input.
  std::string received;
  auto receive = [&](const std::string& want) {
    char buffer[256];
    while (received.find(want) == std::string::npos) {
      const ssize_t n = read(from_program[0], buffer, sizeof(buffer));
      if (n <= 0) return false;
      received.append(buffer, n);
    }
    return true;
  };
  ASSERT_EQ(write(to_program[1], "house\n", 6), 6);
  EXPECT_TRUE(receive("Haus\n"));
  ASSERT_EQ(write(to_program[1], "dog\n", 4), 4);
  EXPECT_TRUE(receive("Haus\nHund\n"));
  close(to_program[1]);
  EXPECT_FALSE(receive("never"));
  close(from_program[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(received, "Haus\nHund\n");
}

TEST_F(ProgramTest, DamagedAndIncompletePackagesNameTheFile) {
  const std::string root = CopyOfDemoPackage();
  const std::string file = root + "/dict.de_en_25/merged_dict_de_en_25_from_en.bin";
  std::string bytes = ReadWholeFile(file);
  bytes[bytes.size() / 2] ^= 0x20;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  ProgramRun damaged =
      RunProgram({"--packages", root, "--from", "en", "--to", "de", "house"});
  EXPECT_NE(damaged.exit_code, 0);
  EXPECT_THAT(damaged.err, HasSubstr("damaged"));
  EXPECT_THAT(damaged.err, HasSubstr(file));
  EXPECT_EQ(damaged.out, "");
  EXPECT_EQ(damaged.exit_code, 3);
  EXPECT_EQ(std::count(damaged.err.begin(), damaged.err.end(), '\n'), 1)
      << damaged.err;

  // --info lists it, says what is wrong and exits as for a damaged package.
  ProgramRun info = RunProgram({"--packages", root, "--info"});
  EXPECT_EQ(info.exit_code, 3) << info.out;
  EXPECT_THAT(info.out, HasSubstr("  English to German: cannot be used: "));
  EXPECT_THAT(info.out, HasSubstr("  German to English: dictionary words"));

  const std::string update = root + "/dict.de_en_25/merged_dict_de_en_25_update.bin";
  unlink(update.c_str());
  ProgramRun incomplete =
      RunProgram({"--packages", root, "--from", "de", "--to", "en", "Hund"});
  EXPECT_NE(incomplete.exit_code, 0);
  EXPECT_THAT(incomplete.err, HasSubstr(update + " is missing"));
}

TEST_F(ProgramTest, StartUpPutsBackAPackageAnInstallLeftAside) {
  const std::string root = DictionaryOnlyPackages();
  ASSERT_EQ(rename((root + "/dict.de_en_25").c_str(),
                   (root + "/.install-Ab12Cd.old").c_str()),
            0);
  ProgramRun run =
      RunProgram({"--packages", root, "--from", "de", "--to", "en", "hund"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "dog\n");
  EXPECT_TRUE(std::filesystem::is_directory(root + "/dict.de_en_25"));
  EXPECT_FALSE(std::filesystem::exists(root + "/.install-Ab12Cd.old"));
}

// German-English files under a directory that names English-French.
TEST_F(ProgramTest, APackageOfAnotherPairIsDamaged) {
  using ::translating::native_app::mergeddict::testing::GermanEnglishWords;
  using ::translating::native_app::mergeddict::testing::WriteTestPackage;
  const std::string root = dir_ + "/mismatch";
  mkdir(root.c_str(), 0755);
  const std::string package =
      WriteTestPackage(root, GermanEnglishWords(), "de", "en");
  const std::string claimed = root + "/dict.en_fr_25";
  ASSERT_EQ(rename(package.c_str(), claimed.c_str()), 0);
  for (const auto& [from, to] : {std::pair("both", "both"),
                                 std::pair("from_de", "from_fr"),
                                 std::pair("from_en", "from_en"),
                                 std::pair("update", "update")}) {
    ASSERT_EQ(rename(absl::StrCat(claimed, "/merged_dict_de_en_25_", from,
                                  ".bin")
                         .c_str(),
                     absl::StrCat(claimed, "/merged_dict_en_fr_25_", to, ".bin")
                         .c_str()),
              0);
  }
  const std::string why =
      "package directory " + claimed + " holds files of de_en";
  ProgramRun info = RunProgram({"--packages", root, "--info"});
  EXPECT_EQ(info.out, "dict.en_fr_25: damaged: " + why + "\n");
  EXPECT_EQ(info.exit_code, 3);
  ProgramRun translate =
      RunProgram({"--packages", root, "--from", "en", "--to", "fr", "dog"});
  EXPECT_EQ(translate.exit_code, 3);
  EXPECT_EQ(translate.out, "");
  EXPECT_EQ(translate.err, "lingoweave-translate: " + why + "\n");
}

TEST_F(ProgramTest, SentencesGoToTheNeuralModel) {
  const std::string root = CopyOfDemoPackage();
  AddNeuralModel(root + "/dict.de_en_25");
  ProgramRun run = RunProgram(
      {"--packages", root, "--from", "en", "--to", "de", "--show-path"},
      // Words of the model's pieces; letters alone ("b") would be kept.
      "house\na ab ca a\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "Haus\tdictionary");
  EXPECT_THAT(lines[1], HasSubstr("\tneural"));
  EXPECT_NE(lines[1], "\tneural");
}

TEST_F(ProgramTest, InstallsAZippedPackage) {
  using ::translating::native_app::mergeddict::testing::GermanEnglishWords;
  using ::translating::native_app::mergeddict::testing::WriteTestPackage;
  const std::string source = MakeTestDirectory("source");
  const std::string package =
      WriteTestPackage(source, GermanEnglishWords(), "de", "en");
  const std::string zip_path = dir_ + "/package.zip";
  zipFile zip = zipOpen(zip_path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const char* name : {"both", "from_de", "from_en", "update"}) {
    const std::string file = absl::StrCat("merged_dict_de_en_25_", name, ".bin");
    const std::string bytes = ReadWholeFile(package + "/" + file);
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zip, ("dict.de_en_25/" + file).c_str(), &info,
                                  nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), bytes.size()), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

  const std::string root = dir_ + "/installed";
  ProgramRun no_root = RunProgram({"--packages", root, "--install", zip_path});
  EXPECT_EQ(no_root.exit_code, 3);
  EXPECT_THAT(no_root.err, HasSubstr("the package root " + root + " does not exist"));
  mkdir(root.c_str(), 0755);
  ProgramRun no_zip = RunProgram({"--packages", root, "--install", dir_ + "/none.zip"});
  EXPECT_EQ(no_zip.exit_code, 3);
  EXPECT_THAT(no_zip.err, HasSubstr("no such file"));

  ProgramRun installed = RunProgram({"--packages", root, "--install", zip_path,
                                     "--from", "de", "--to", "en", "hund"});
  EXPECT_EQ(installed.exit_code, 0) << installed.err;
  EXPECT_THAT(installed.err, HasSubstr("installed " + root + "/dict.de_en_25"));
  EXPECT_EQ(installed.out, "dog\n");
}

}  // namespace
}  // namespace lingoweave::examples
