// Tokens that are no words through lingoweave-translate on the demo package:
// web addresses, e-mail addresses, paths, file names, identifiers, key
// combinations, names joined by `&`, doubled marks, units after
// placeholders, MessageFormat arguments. In labels and sentences, both
// directions, each comes out byte for byte, once, in its line, and in a
// sentence it changes nothing around it.
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/translate/kept_tokens_testing.h"
#include "examples/translate/program_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using kept_tokens::FramedToken;
using kept_tokens::FramedTokens;
using kept_tokens::Occurrences;
using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::RunTranslator;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::translating::native_app::mergeddict::testing::MakeTestDirectory;

class TranslateKeptTokensTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { dir_ = MakeTestDirectory("kept_tokens"); }
  std::string dir_;
};

TEST_P(TranslateKeptTokensTest, EveryTokenComesOutAsWrittenOnce) {
  const std::string from = GetParam();
  const std::string to = from == "en" ? "de" : "en";
  const std::vector<FramedToken> lines = FramedTokens(from);
  std::string input;
  for (const FramedToken& line : lines) absl::StrAppend(&input, line.line, "\n");

  // One run over every line, as a filter.
  const ProgramRun run = RunTranslator(dir_, {"--from", from, "--to", to}, input);
  ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1) << run.exit_code << run.err;
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(out.size(), lines.size() + 1) << run.out;
  std::vector<std::string> changed;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Occurrences(out[i], lines[i].token) != 1) {
      changed.push_back(absl::StrCat(lines[i].line, " -> ", out[i]));
    }
  }
  EXPECT_THAT(changed, IsEmpty())
      << changed.size() << " of " << lines.size() << " lines:\n"
      << absl::StrJoin(changed, "\n");
}

// A sentence holding an address, path or placeholder reads as the same
// sentence holding a listed personal name in its place, which the sentence
// path passes through as a noun phrase: the token changes nothing around
// it. Frames put it at the sentence's start, middle and end; each is one
// the sentence path translates with the name whole ("Anna ist bereit.",
// "I gave Anna the book.").
constexpr char kStandIn[] = "Anna";

std::vector<std::string> StandInFrames(const std::string& language) {
  if (language == "de") {
    return {"<X> ist fertig.",
            "<X> schickte mir das Buch.",
            "Ich schreibe <X> morgen.",
            "Ich gab <X> das Buch.",
            "Bitte schick den Bericht an <X>.",
            "Der Brief ist f\xC3\xBCr <X>."};
  }
  return {"<X> is ready.",
          "<X> sent me the book.",
          "Please write the letter to <X> today.",
          "Yesterday I met <X> in the park.",
          "Please write the letter to <X>.",
          "The letter is for <X>."};
}

TEST_P(TranslateKeptTokensTest, ATokenInASentenceChangesNothingAroundIt) {
  const std::string from = GetParam();
  const std::string to = from == "en" ? "de" : "en";
  const std::vector<std::string> tokens = {
      "bob@example.org", "https://example.com/docs", "example.com", "/usr/share/doc",
      "~/notes",         "./run.sh",                 "%s",          "{name}",
      "%1"};
  const std::vector<std::string> frames = StandInFrames(from);
  std::string input;
  for (const std::string& frame : frames) {
    absl::StrAppend(&input, absl::StrReplaceAll(frame, {{"<X>", kStandIn}}), "\n");
    for (const std::string& token : tokens) {
      absl::StrAppend(&input, absl::StrReplaceAll(frame, {{"<X>", token}}), "\n");
    }
  }
  const ProgramRun run = RunTranslator(dir_, {"--from", from, "--to", to}, input);
  ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1) << run.exit_code << run.err;
  const std::vector<std::string> in = absl::StrSplit(input, '\n');
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(out.size(), in.size()) << run.out;
  std::vector<std::string> changed;
  for (size_t frame = 0; frame < frames.size(); ++frame) {
    const size_t stand_in_line = frame * (tokens.size() + 1);
    const std::string& with_stand_in = out[stand_in_line];
    ASSERT_EQ(Occurrences(with_stand_in, kStandIn), 1)
        << in[stand_in_line] << " -> " << with_stand_in;
    for (size_t t = 0; t < tokens.size(); ++t) {
      const size_t line = stand_in_line + 1 + t;
      const std::string expected =
          absl::StrReplaceAll(with_stand_in, {{kStandIn, tokens[t]}});
      if (out[line] != expected) {
        changed.push_back(
            absl::StrCat(in[line], " -> ", out[line], " (expected ", expected, ")"));
      }
    }
  }
  EXPECT_THAT(changed, IsEmpty()) << changed.size() << " sentences:\n"
                                  << absl::StrJoin(changed, "\n");
}

// Lines whose token a negated frame, the plainer wording of a negation or
// a name rule once changed: the token comes out as written, and the words
// around it are translated.
TEST(FoundKeptTokensTest, FoundTokensComeOutAsWritten) {
  const struct {
    const char* file;
    const char* token;
    // What the translation must not hold: the changed token, or a word
    // left untranslated.
    std::vector<std::string> not_held;
  } kFound[] = {
      {"translate_en_de_negated_frame_capitalises_file_name.txt", "notes.txt", {"Notes.txt", "open"}},
      {"translate_en_de_negated_frame_capitalises_email.txt", "bob@example.org",
       {"Bob@", "copy"}},
      {"translate_de_en_negated_frame_lowercases_file_name.txt", "Report_final.json",
       {"report_final", "gel\u00F6scht"}},
      {"translate_en_de_negation_retry_rewrites_file_name.txt", "unable.txt",
       {" able.txt", "Nicht able", "open"}},
      {"translate_en_de_negation_retry_rewrites_host.txt", "unable.com",
       {"nicht able", " now"}},
      {"translate_de_en_negation_retry_rewrites_word_with_digits.txt", "fehlgeschlagen87",
       {"erfolgreich87", "Reparieren"}},
      {"translate_en_de_capitals_after_host_kept_as_names.txt", "example.org",
       {"Needs", "Attention"}},
      {"translate_de_en_article_after_leading_address_kept.txt", "example.org",
       {"Die", "T\u00FCr"}},
  };
  const std::string dir = MakeTestDirectory("found_kept_tokens");
  for (const auto& found : kFound) {
    const std::string line = ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file));
    const bool german = absl::StrContains(found.file, "_de_en_");
    const ProgramRun run =
        RunTranslator(dir, {"--from", german ? "de" : "en", "--to", german ? "en" : "de", line}, "");
    SCOPED_TRACE(absl::StrCat(found.file, ": ", line, " -> ", run.out));
    EXPECT_EQ(Occurrences(run.out, found.token), 1);
    for (const std::string& changed : found.not_held) {
      EXPECT_THAT(run.out, Not(HasSubstr(changed)));
    }
  }
}

// A label holding a kept token is composed around it as around a name: a
// German command's object before its infinitive, an English one after
// its verb, each token kind alike; a noun beside it makes no compound.
TEST(KeptTokensInLabelsTest, ALabelIsComposedAroundItsToken) {
  const struct {
    const char* from;
    const char* label;
    const char* expected;  // with "<T>" for the token
  } kLabels[] = {
      {"en", "Open <T>", "<T> \u00F6ffnen"},
      {"en", "Delete <T>", "<T> l\u00F6schen"},
      {"de", "<T> \u00F6ffnen", "Open <T>"},
      {"de", "<T> l\u00F6schen", "Delete <T>"},
  };
  const std::vector<std::string> tokens = {"notes.txt", "bob@example.org", "~/Work_notes",
                                           "Ctrl+S", "\u201Cnotes.txt\u201D"};
  const std::string dir = MakeTestDirectory("labels_with_tokens");
  for (const auto& label : kLabels) {
    const bool english = std::string(label.from) == "en";
    for (const std::string& token : tokens) {
      const std::string line = absl::StrReplaceAll(label.label, {{"<T>", token}});
      const ProgramRun run =
          RunTranslator(dir, {"--from", label.from, "--to", english ? "de" : "en", line}, "");
      EXPECT_EQ(run.out, absl::StrReplaceAll(label.expected, {{"<T>", token}}) + "\n")
          << line;
      EXPECT_EQ(run.exit_code, 0) << line << ": " << run.err;
    }
  }
  // A noun before the token would join it into a compound.
  const ProgramRun run = RunTranslator(dir, {"--from", "en", "--to", "de", "New barn (Ctrl+B)"}, "");
  EXPECT_THAT(run.out, Not(HasSubstr("-(Ctrl+B)")));
}

// Beside words a token keeps its bytes: a unit's symbol in parentheses
// after a label, capitals right after a number, a token before a
// possessive, a name joined by a hyphen to a word, and a token in each
// pair of quotes or brackets. Every line's words are translated and
// nothing is reported.
TEST(KeptTokensBesideWordsTest, TokensBesideWordsKeepTheirBytes) {
  const struct {
    const char* from;
    std::vector<std::string> lines;
    // What each line's translation holds as written.
    std::vector<std::string> kept;
  } kDirections[] = {
      {"en",
       {"Delay (min):", "Free space [MB]:", "Record at 60 FPS.", "Open macOS's settings",
        "The printer \u201CHP-DeskJet\u201D is ready.", "Move {/srv/data} now",
        "Use \u300Ca::b\u300D here.", "Open \u2039m/s\u203A now"},
       {"(min)", "[MB]", "60 FPS", "macOS's", "\u201CHP-DeskJet\u201D", "{/srv/data}",
        "\u300Ca::b\u300D", "\u2039m/s\u203A"}},
      {"de",
       {"Verz\u00F6gerung (min):", "Korrektur: +3 LKFS", "Die YouTube-Seite \u00F6ffnen",
        "Nimm \u201Aa::b\u2018.", "Geschwindigkeit in \u203Am/s\u2039",
        "Verwenden Sie \u00BBUTF-8\u00AB."},
       {"(min)", "+3 LKFS", "YouTube page", "\u201Aa::b\u2018", "\u203Am/s\u2039",
        "\u00BBUTF-8\u00AB"}},
  };
  const std::string dir = MakeTestDirectory("tokens_beside_words");
  for (const auto& direction : kDirections) {
    const std::string from = direction.from;
    std::string input;
    for (const std::string& line : direction.lines) absl::StrAppend(&input, line, "\n");
    const ProgramRun run =
        RunTranslator(dir, {"--from", from, "--to", from == "en" ? "de" : "en"}, input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
    ASSERT_EQ(out.size(), direction.lines.size() + 1) << run.out;
    for (size_t i = 0; i < direction.lines.size(); ++i) {
      EXPECT_EQ(Occurrences(out[i], direction.kept[i]), 1)
          << direction.lines[i] << " -> " << out[i];
      EXPECT_NE(out[i], direction.lines[i]) << "nothing translated";
    }
  }
}

// A text that holds every private-use character of the basic plane gets
// its stand-ins from the supplementary planes: a negated frame fronts its
// token as written, in either direction.
TEST(KeptTokensBesideWordsTest, ATextHoldingThePrivateUseAreaKeepsItsTokens) {
  std::string held;
  for (char32_t code = 0xE000; code <= 0xF8FF; ++code) {
    held.push_back(static_cast<char>(0xE0 | (code >> 12)));
    held.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    held.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  const struct {
    const char* from;
    std::string line;
    const char* token;
    const char* recased;
  } kLines[] = {
      {"en", "Cannot delete budget.xlsx " + held, "budget.xlsx", "Budget.xlsx"},
      {"de", "Report_final.json " + held + " kann nicht gel\u00F6scht werden",
       "Report_final.json", "report_final.json"},
  };
  const std::string dir = MakeTestDirectory("private_use_area");
  for (const auto& l : kLines) {
    const std::string from = l.from;
    const ProgramRun run =
        RunTranslator(dir, {"--from", from, "--to", from == "en" ? "de" : "en", l.line}, "");
    SCOPED_TRACE(l.token);
    EXPECT_EQ(Occurrences(run.out, l.token), 1);
    EXPECT_THAT(run.out, Not(HasSubstr(l.recased)));
    EXPECT_NE(run.out, l.line + "\n") << "nothing translated";
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TranslateKeptTokensTest,
                         ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::examples
