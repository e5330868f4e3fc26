// Interface strings through lingoweave-translate on the demo package:
// placeholders, markup and character references come out as written and in
// order in both directions, are never reported untranslated, and accelerator
// marks and capitals survive the translation of the words around them.
#include <algorithm>
#include <iostream>
#include <iterator>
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
#include "absl/strings/strip.h"
#include "examples/translate/program_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "tools/demo_package/identifier_testing.h"
#include "unicode/locid.h"
#include "unicode/unistr.h"

namespace lingoweave::examples {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::translating::native_app::mergeddict::FindProtectedSpans;
using ::translating::native_app::mergeddict::FormatPlaceholderMismatch;
using ::translating::native_app::mergeddict::FormatPlaceholders;
using ::translating::native_app::mergeddict::IsNegated;
using program_testing::ProgramRun;
using program_testing::ReadWholeFile;
using program_testing::ReportedLines;
using program_testing::RunOverLines;
using program_testing::RunTranslator;

class InterfaceTextProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::translating::native_app::mergeddict::testing::MakeTestDirectory(
        "interface");
  }

  ProgramRun Run(const std::vector<std::string>& args,
                 const std::string& input) {
    return RunTranslator(dir_, args, input);
  }

  // The lines translated in one run of the program.
  std::vector<std::string> TranslateLines(const std::string& from,
                                          const std::string& to,
                                          const std::vector<std::string>& lines,
                                          ProgramRun* run) {
    return RunOverLines(dir_, {"--from", from, "--to", to}, lines, run);
  }

  std::string Translate(const std::string& from, const std::string& to,
                        const std::string& line) {
    ProgramRun run = Run({"--from", from, "--to", to}, line + "\n");
    return std::string(absl::StripSuffix(run.out, "\n"));
  }

  std::string dir_;
};

// Every protected span of a text as written, character references too.
std::vector<std::string> KeptAsWritten(absl::string_view text) {
  std::vector<std::string> kept;
  for (const auto& span : FindProtectedSpans(text)) {
    kept.emplace_back(text.substr(span.begin, span.end - span.begin));
  }
  return kept;
}

TEST_F(InterfaceTextProgramTest, PlaceholdersAndMarkupComeOutAsWritten) {
  const struct {
    const char* from;
    const char* to;
    std::vector<std::string> lines;
  } kDirections[] = {
      {"en",
       "de",
       {"Remove %d items", "Open <i>%s</i>", "Moved %1$s into %2$s",
        "Saved %zu of %ld files, %.2f%% done", "%-5s or %+d or %#x or %08.3f",
        "Width %5.1f, height %u, count %i, name %@, code %x, value %f",
        "Good morning %1, you have %2 new letters", "Good evening, {user}!",
        "Item {0:d} of {1}", "The house of ${owner}",
        "Read the <a href=\"https://example.org/help\">small book</a> first<br/>",
        "Tom &amp; Jerry &#8230; the dog &#x2026;", "The house is big <br />",
        "a < b and the house is small", "We sell 50% off and 100 % more"}},
      {"de",
       "en",
       {"%d Elemente entfernen", "Das Haus von %s", "%1$s in %2$s verschoben",
        "Guten Morgen %1, das Haus ist %2", "Hallo, {name}!",
        "Das Haus von ${besitzer}", "Das <b>kleine</b> Haus<br/>",
        "Der Hund &amp; die Katze", "Noch %.1f%% und %5.1f Meter",
        "Das Haus von %@ und %zu Hunde", "Seite {0:d} von {1}",
        "Das Haus&#8230; der Hund &#x2026;",
        "Lies das <a href=\"https://example.org/\">kleine Buch</a>"}},
  };
  for (const auto& direction : kDirections) {
    ProgramRun run;
    const std::vector<std::string> out =
        TranslateLines(direction.from, direction.to, direction.lines, &run);
    const std::map<int, std::string> reported = ReportedLines(run.err);
    for (size_t i = 0; i < direction.lines.size(); ++i) {
      const std::string& line = direction.lines[i];
      EXPECT_EQ(KeptAsWritten(out[i]), KeptAsWritten(line))
          << line << " -> " << out[i];
      EXPECT_NE(out[i], line) << "nothing translated";
      const auto report = reported.find(static_cast<int>(i) + 1);
      if (report == reported.end()) continue;
      for (const std::string& kept : KeptAsWritten(line)) {
        EXPECT_THAT(report->second, Not(HasSubstr(kept))) << line;
      }
    }
  }
}

TEST_F(InterfaceTextProgramTest, OnlyPlaceholdersIsNothingToTranslate) {
  for (const char* from : {"en", "de"}) {
    const std::string to = from == std::string("en") ? "de" : "en";
    ProgramRun run = Run({"--from", from, "--to", to, "--show-path"},
                         "%s\n<b>%d</b>: {0}\n%1 %% ${x}\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "%s\tnone\n<b>%d</b>: {0}\tnone\n%1 %% ${x}\tnone\n");
    EXPECT_EQ(run.err, "");
  }
  // A line with words says which path translated them; an unknown word
  // beside a placeholder is reported alone.
  ProgramRun path = Run({"--from", "en", "--to", "de", "--show-path"},
                        "house %s\nhouse %s xyzzyq\n");
  EXPECT_EQ(path.exit_code, 1);
  EXPECT_THAT(path.out, ::testing::StartsWith("Haus %s\tdictionary\nHaus %s xyzzyq\t"));
  EXPECT_THAT(path.err, HasSubstr("line 2: partly translated; no translation "
                                  "for \"xyzzyq\"\n"));
  EXPECT_THAT(path.err, Not(HasSubstr("%s")));
}

TEST_F(InterfaceTextProgramTest, AcceleratorMarksGoBackIntoTheTranslation) {
  const struct {
    const char* from;
    const char* to;
    const char* line;
    char mark;
  } kCases[] = {
      {"en", "de", "&Help", '&'},       {"en", "de", "_Edit", '_'},
      {"en", "de", "E&xit", '&'},       {"en", "de", "&House", '&'},
      {"en", "de", "Big _house", '_'},  {"de", "en", "&Haus", '&'},
      {"de", "en", "_Hund", '_'},       {"en", "de", "&Open %s", '&'},
  };
  for (const auto& c : kCases) {
    const std::string marked = Translate(c.from, c.to, c.line);
    std::string unmarked_source = c.line;
    unmarked_source.erase(unmarked_source.find(c.mark), 1);
    const std::string plain = Translate(c.from, c.to, unmarked_source);
    ASSERT_NE(plain, unmarked_source) << c.line << " is not translated";
    // The translation of the label, with one mark before a letter.
    const size_t at = marked.find(c.mark);
    ASSERT_NE(at, std::string::npos) << c.line << " -> " << marked;
    EXPECT_EQ(std::string(marked).erase(at, 1), plain) << c.line;
    EXPECT_EQ(marked.find(c.mark, at + 1), std::string::npos) << marked;
    ASSERT_LT(at + 1, marked.size());
    EXPECT_NE(marked[at + 1], ' ') << marked;
    // Before the same letter where the translation has it; an "_" inside
    // a word of a line would make it an identifier ("B_earbeiten"), so it
    // goes before the word.
    const char mnemonic = c.line[std::string(c.line).find(c.mark) + 1];
    const size_t same = absl::AsciiStrToLower(plain).find(
        absl::ascii_tolower(mnemonic));
    if (same != std::string::npos && (c.mark == '&' || same == 0)) {
      EXPECT_EQ(at, same) << marked;
    }
  }
  // What comes back copied keeps its mark where it was; "&&" stays; an
  // "_" inside a word of a line is an identifier's, kept as written.
  ProgramRun copied = Run({"--from", "en", "--to", "de"},
                          "xyzzy_name\nXy&zzyq\nhouse && dog\nH_ouse\n");
  EXPECT_THAT(copied.out,
              ::testing::StartsWith("xyzzy_name\nXy&zzyq\n"));
  EXPECT_THAT(copied.out, ::testing::EndsWith("\nH_ouse\n"));
  EXPECT_THAT(copied.out, HasSubstr(" && "));
}

TEST_F(InterfaceTextProgramTest, CapitalsAndTitleCase) {
  // A text in capitals comes out in capitals.
  for (const auto& [from, to, line, lower] :
       {std::make_tuple("en", "de", "DELETE", "delete"),
        std::make_tuple("en", "de", "THE BIG HOUSE", "the big house"),
        std::make_tuple("de", "en", "DAS HAUS", "das Haus"),
        std::make_tuple("en", "de", "OPEN %s", "open %s")}) {
    const std::string capitals = Translate(from, to, line);
    const std::string plain = Translate(from, to, lower);
    EXPECT_NE(capitals, line);
    std::string upper;
    icu::UnicodeString::fromUTF8(plain).toUpper(icu::Locale(to)).toUTF8String(
        upper);
    // Placeholders keep their case.
    EXPECT_EQ(capitals, absl::StrReplaceAll(upper, {{"%S", "%s"}}))
        << line;
  }
  // The quote that closes around a placeholder is the placeholder's: the
  // words after it open no sentence, quoted or not.
  for (const auto& [from, to, quoted, bare] :
       {std::make_tuple("en", "de", "\u201C%s\u201D into a valid file name",
                        "%s into a valid file name"),
        std::make_tuple("en", "de", "'%s' into the garden", "%s into the garden"),
        std::make_tuple("de", "en", "\u201E%s\u201C in den Garten", "%s in den Garten")}) {
    const std::string out = Translate(from, to, quoted);
    const std::string expected = Translate(from, to, bare);
    EXPECT_EQ(absl::StrReplaceAll(out, {{"\u201C", ""}, {"\u201D", ""}, {"\u201E", ""},
                                        {"'", ""}}),
              expected)
        << quoted;
  }
  // Every word of an English title-case label is looked up in lower case.
  for (const auto& [title, sentence] :
       {std::make_pair("Print Garden Plan", "Print garden plan"),
        std::make_pair("Show Hidden Doors", "Show hidden doors"),
        std::make_pair("Close All Doors", "Close all doors"),
        std::make_pair("Copy to Garden", "Copy to garden"),
        std::make_pair("Show Page Numbers", "Show page numbers")}) {
    EXPECT_EQ(Translate("en", "de", title), Translate("en", "de", sentence))
        << title;
  }
}

TEST_F(InterfaceTextProgramTest, HeldOutFormatStringsKeepTheirPlaceholders) {
  const std::string text = ReadWholeFile(
      absl::StrCat(LW_TRANSLATE_TESTDATA, "/heldout_format_strings.txt"));
  std::vector<std::string> lines = absl::StrSplit(text, '\n', absl::SkipEmpty());
  ASSERT_FALSE(lines.empty());
  ProgramRun run;
  const std::vector<std::string> out = TranslateLines("en", "de", lines, &run);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(FormatPlaceholders(out[i]), FormatPlaceholders(lines[i]))
        << lines[i] << " -> " << out[i];
  }
}

// Messages in the frames of a failed action come out as the catalogues word
// the frame, the object moved where it goes, at the start, before a colon
// or a parenthesis, with verbs and objects no catalogue pairs in one.
TEST_F(InterfaceTextProgramTest, NegatedFramesAsTheCatalogueWordThem) {
  const struct {
    const char* from;
    const char* to;
    const char* line;
    const char* expected;
  } kCases[] = {
      {"en", "de", "Cannot open %s", "%s kann nicht ge\u00f6ffnet werden"},
      {"en", "de", "Cannot write", "Kann nicht schreiben"},
      {"en", "de", "Failed to print the invoice",
       "Die Rechnung konnte nicht gedruckt werden"},
      {"en", "de", "Unable to read file", "Datei kann nicht gelesen werden"},
      {"en", "de", "Couldn't sort the list.",
       "Die Liste konnte nicht sortiert werden."},
      {"en", "de", "Could not export %d recipes: %s",
       "%d Rezepte konnten nicht exportiert werden: %s"},
      {"de", "en", "%s konnte nicht exportiert werden",
       "Could not export %s"},
      {"de", "en", "Kann nicht drucken (%s)", "Cannot print (%s)"},
      {"de", "en", "Importieren von %s fehlgeschlagen", "Failed to import %s"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Translate(c.from, c.to, c.line), c.expected) << c.line;
  }
}

// The build catalogues' negated messages (both sides of each pair negated:
// the interface wording's generator writes them) keep a negation, one run
// of the program each way: at least 99 % of them.
TEST_F(InterfaceTextProgramTest, NegatedCatalogueMessagesKeepANegation) {
  std::map<std::string, std::vector<std::string>> messages;
  for (absl::string_view line :
       absl::StrSplit(ReadWholeFile(LW_NEGATED_MESSAGES), '\n',
                      absl::SkipEmpty())) {
    const std::pair<absl::string_view, absl::string_view> fields =
        absl::StrSplit(line, absl::MaxSplits('\t', 1));
    messages[std::string(fields.first)].emplace_back(fields.second);
  }
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"en", "de"},
                                 {"de", "en"}}) {
    const std::vector<std::string>& lines = messages[from];
    ASSERT_GE(lines.size(), 100u) << from << ": " << LW_NEGATED_MESSAGES;
    ProgramRun run;
    const std::vector<std::string> out = TranslateLines(from, to, lines, &run);
    std::vector<std::string> lost;
    for (size_t i = 0; i < lines.size(); ++i) {
      ASSERT_TRUE(IsNegated(lines[i], from)) << lines[i];
      if (!IsNegated(out[i], to)) {
        lost.push_back(absl::StrCat(lines[i], " -> ", out[i]));
      }
    }
    std::cout << from << " to " << to << ": " << lines.size() - lost.size()
              << " of " << lines.size() << " negated messages keep a negation"
              << std::endl;
    EXPECT_LE(lost.size() * 100, lines.size())
        << lost.size() << " of " << lines.size() << " lost it:\n"
        << absl::StrJoin(lost, "\n");
  }
}

// Acronyms the catalogues never translate, program names of small letters
// and hyphens, words the catalogues keep, and capitals after a number: each
// comes out as written wherever it stands, in labels and sentences, both
// ways, and counts as translated. Ordinary hyphened words, words in
// capitals the dictionaries hold in small letters and texts in capitals
// are still translated.
TEST_F(InterfaceTextProgramTest, NamesStayNames) {
  struct Probe {
    const char* line;
    std::vector<std::string> kept;
    std::vector<std::string> absent;
  };
  const std::map<std::string, std::vector<Probe>> kProbes = {
      {"en",
       {{"CSD windows have no border.", {"CSD "}, {}},
        {"The border of CSD windows is thin.", {" CSD "}, {}},
        {"Print it as \u201CCSD\u201D.", {"\u201CCSD\u201D"}, {}},
        {"gnome-weather shows the weather.", {"gnome-weather "}, {}},
        {"Install webp-pixbuf-loader", {"webp-pixbuf-loader"}, {}},
        {"Start gnome-weather now.", {" gnome-weather "}, {}},
        {"Nautilus", {"Nautilus"}, {}},
        {"\"-2.5 EV\"", {"\"-2.5 EV\""}, {}},
        {"5 LUFS:", {"5 LUFS:"}, {}},
        {"Insert XML Attribute", {"XML-Attribut"}, {}},
        {"THE CSD WINDOWS ARE OPEN.", {}, {"CSD"}},
        {"Do NOT open the file.", {}, {"NOT"}},
        {"Send an e-mail", {}, {"e-mail"}}}},
      {"de",
       {{"CSD ist aktiv.", {"CSD "}, {}},
        {"Die Fenster mit CSD sind offen.", {" CSD "}, {}},
        {"gnome-weather zeigt das Wetter.", {"gnome-weather "}, {}},
        {"Starte jetzt gnome-weather.", {" gnome-weather."}, {}},
        {"Nautilus", {"Nautilus"}, {}},
        {"-2.5 EV: Ein", {"-2.5 EV: On"}, {}},
        {"\"-2.5 EV\"", {"\"-2.5 EV\""}, {}}}},
  };
  for (const auto& [from, probes] : kProbes) {
    std::vector<std::string> lines;
    for (const Probe& probe : probes) lines.push_back(probe.line);
    ProgramRun run;
    const std::vector<std::string> out =
        TranslateLines(from, from == "en" ? "de" : "en", lines, &run);
    const std::map<int, std::string> reported = ReportedLines(run.err);
    for (size_t i = 0; i < probes.size(); ++i) {
      SCOPED_TRACE(absl::StrCat(from, ": ", lines[i], " -> ", out[i]));
      for (const std::string& kept : probes[i].kept) {
        EXPECT_TRUE(absl::StrContains(out[i], kept)) << kept;
        // Kept, it is translated: no report names it.
        const auto report = reported.find(static_cast<int>(i) + 1);
        if (report != reported.end()) {
          EXPECT_FALSE(absl::StrContains(
              report->second, absl::StrCat("\"", absl::StripAsciiWhitespace(kept), "\"")))
              << report->second;
        }
      }
      for (const std::string& absent : probes[i].absent) {
        EXPECT_FALSE(absl::StrContains(out[i], absent)) << absent;
      }
    }
  }
}

// The plainer wording a negation is translated again in replaces words
// only: a field named like a negation word keeps its name.
TEST_F(InterfaceTextProgramTest, TheNegationRetryKeepsPlaceholders) {
  for (const auto& [line, placeholders] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"Printing {failed} failed because the paper is out.", {"{failed}"}},
           {"The scanner was unable to read {0}, {unable}.", {"{0}", "{unable}"}}}) {
    const std::string translation = Translate("en", "de", line);
    for (const std::string& placeholder : placeholders) {
      EXPECT_TRUE(absl::StrContains(translation, placeholder)) << line << " -> " << translation;
    }
    EXPECT_EQ(FormatPlaceholderMismatch(line, translation), absl::nullopt) << translation;
  }
}

// Lines that once lost what they hold (a URL's "&" taken for a mark, a
// strftime directive translated, a version's digits) come out keeping it:
// each piece as written and never reported, every placeholder, nothing
// the line lost (a mark moved onto a word that holds none), and something
// translated.
// Names and code as a user wrote them: a code span with its placeholder,
// a word joined by hyphens (translated whole or kept whole, never part by
// part, and no part taken by a key with the next word), an acronym wherever
// it stands, a mark on none of them nor on a unit or time word after a
// number nor stranded before a closing mark, and every pair with its bytes.
TEST_F(InterfaceTextProgramTest, NamesAndCodeOfFoundLinesStayAsWritten) {
  const struct {
    const char* file;
    size_t line;  // from 0
    std::vector<std::string> kept;
    std::vector<std::string> absent = {};
  } kFound[] = {
      {"translate_en_de_code_span_split_by_placeholder.txt", 0, {"`git add %s`"}},
      {"translate_en_de_code_span_split_by_placeholder.txt", 1, {"`rm {path}`"}},
      {"translate_en_de_hyphen_word_translated_in_parts.txt", 0, {"Kamera"}, {"Ausschluss"}},
      {"translate_en_de_hyphen_word_translated_in_parts.txt", 1, {}, {"Tropfen"}},
      {"translate_en_de_hyphen_word_translated_in_parts.txt", 2, {}, {"Anzeichen"}},
      {"translate_en_de_hyphen_word_translated_in_parts.txt", 3, {"dun-panel"}},
      {"translate_en_de_hyphen_word_translated_in_parts.txt", 4, {"kerb-meter-tools"}},
      {"translate_en_de_hyphen_word_translated_in_parts.txt", 5, {"D-BUS"}},
      {"translate_en_de_hyphenated_program_name_translated.txt", 0, {"dun-panel"}},
      {"translate_de_en_hyphenated_program_name_translated.txt", 0, {"fix-zinik"}},
      {"translate_en_de_acronym_alone_translated.txt", 0, {"JS"}},
      {"translate_en_de_acronym_alone_translated.txt", 1, {"TBF"}},
      {"translate_en_de_acronym_expanded_or_read_as_word.txt", 2, {"(UPS)"}},
      {"translate_en_de_acronym_expanded_or_read_as_word.txt", 3, {"(CR)"}},
      {"translate_en_de_acronym_expanded_or_read_as_word.txt", 4, {"MIST"}, {"Nebel"}},
      {"translate_en_de_acronym_expanded_or_read_as_word.txt", 5, {"CAT"}, {"Katze"}},
      {"translate_en_de_acronym_expanded_or_read_as_word.txt", 7, {"ENTER"}},
      {"translate_en_de_mark_into_file_name_or_acronym.txt", 0, {"notes.desktop: "}},
      {"translate_en_de_mark_into_file_name_or_acronym.txt", 1, {"gekux.desktop: "}},
      {"translate_en_de_mark_into_file_name_or_acronym.txt", 2, {"(CFD): "}},
      {"translate_en_de_mark_into_file_name_or_acronym.txt", 3, {"PG"}, {"_PG"}},
      {"translate_en_de_mark_into_file_name_or_acronym.txt", 4, {"\uFE47std::string\uFE48"}},
      {"translate_de_en_mark_into_file_name_or_acronym.txt", 0, {"gonifux.desktop: "}},
      {"translate_de_en_mark_into_file_name_or_acronym.txt", 1, {"(LXN) "}},
      {"translate_en_de_mark_on_time_unit_after_number.txt", 0, {"3 Wochen"}},
      {"translate_en_de_mark_on_time_unit_after_number.txt", 1, {"2 Stunden"}},
      {"translate_de_en_mark_on_time_unit_after_number.txt", 0, {"5 minutes"}},
      {"translate_de_en_mark_on_time_unit_after_number.txt", 1, {"2 hours"}},
      {"translate_de_en_mark_stranded_before_full_stop.txt", 0, {"raxak-tafoz."}, {"&."}},
      {"translate_de_en_mark_stranded_before_full_stop.txt", 1, {"zadik_name."}, {"&."}},
      {"translate_en_de_token_in_vertical_or_ornate_brackets_translated.txt", 0,
       {"\uFD3Fmain()\uFD3E"}},
      {"translate_en_de_token_in_vertical_or_ornate_brackets_translated.txt", 1,
       {"\uFE355 km/h\uFE36"}},
      {"translate_en_de_angle_bracket_wrapper_normalised.txt", 0, {"\u2329UTF-8\u232A"}},
  };
  std::map<std::string, std::vector<std::string>> lines;  // by "en" or "de"
  std::vector<std::pair<std::string, size_t>> where;  // of each found line
  for (const auto& found : kFound) {
    const std::vector<std::string> file_lines = absl::StrSplit(
        ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file)), '\n');
    ASSERT_LT(found.line, file_lines.size()) << found.file;
    const std::string from = absl::StrContains(found.file, "_de_en_") ? "de" : "en";
    where.emplace_back(from, lines[from].size());
    lines[from].push_back(file_lines[found.line]);
  }
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [from, source] : lines) {
    ProgramRun run;
    out[from] = TranslateLines(from, from == "en" ? "de" : "en", source, &run);
    ASSERT_EQ(out[from].size(), source.size()) << run.err;
  }
  for (size_t i = 0; i < std::size(kFound); ++i) {
    const auto& [from, index] = where[i];
    const std::string& translation = out[from][index];
    SCOPED_TRACE(absl::StrCat(kFound[i].file, ": ", lines[from][index], " -> ", translation));
    for (const std::string& kept : kFound[i].kept) {
      EXPECT_TRUE(absl::StrContains(translation, kept)) << kept;
    }
    for (const std::string& absent : kFound[i].absent) {
      EXPECT_FALSE(absl::StrContains(translation, absent)) << absent;
    }
    // A mark stands before a letter, never inside what is kept.
    for (size_t at = 0; at < translation.size(); ++at) {
      if (translation[at] != '&' && translation[at] != '_') continue;
      const unsigned char next = at + 1 < translation.size() ? translation[at + 1] : 0;
      EXPECT_TRUE(absl::ascii_isalpha(next) || next == 0xC3) << "mark at " << at;
    }
  }
}

// A word of small letters joined by hyphens is one word, translated whole
// where an entry holds it whole; a dash is no hyphen and joins nothing,
// and capitals joined to a word are no emphasis.
TEST_F(InterfaceTextProgramTest, HyphensJoinWordsAndDashesDoNot) {
  const std::vector<std::string> lines = {"The garden\u2014a big one\u2014is green.",
                                          "Print the tab-width now."};
  ProgramRun run;
  const std::vector<std::string> out = TranslateLines("en", "de", lines, &run);
  ASSERT_EQ(out.size(), lines.size()) << run.err;
  EXPECT_THAT(out[0], HasSubstr("Garten")) << out[0];
  EXPECT_THAT(out[1], HasSubstr("Tabulatorbreite")) << out[1];
  const std::vector<std::string> german = {"Die Prozess-ID anzeigen"};
  const std::vector<std::string> english = TranslateLines("de", "en", german, &run);
  ASSERT_EQ(english.size(), german.size()) << run.err;
  EXPECT_THAT(english[0], Not(HasSubstr("INDONESIA"))) << english[0];
}

TEST_F(InterfaceTextProgramTest, FoundLinesKeepWhatTheyOnceLost) {
  const struct {
    const char* file;
    size_t line;  // from 0
    std::vector<std::string> kept;
    std::vector<std::string> absent = {};
  } kFound[] = {
      {"translate_en_de_url_ampersand_moved.txt", 0,
       {"https://example.com/?a=1&b=2"}},
      {"translate_en_de_url_query_ampersand_moved.txt", 0,
       {"https://www.example.org/search?q=dog&lang=en"}},
      {"translate_en_de_url_ampersand_into_email.txt", 0,
       {"x_y@z.org", "https://example.com/a/b?x=1&y=2"}},
      {"translate_en_de_name_ampersand_moved.txt", 0, {"Johnson&Johnson"}},
      {"translate_en_de_identifier_underscore_moved.txt", 0, {"My_Documents"}},
      {"translate_en_de_time_format_translated.txt", 0, {"%H:%M"}},
      {"translate_de_en_time_format_translated.txt", 0, {"%H:%M"}},
      {"translate_en_de_date_format_translated.txt", 0,
       {"%d.%m.%Y", "%a", "%b", "%e"}},
      {"localize_time_format_written.txt", 0, {"%H:%M"}},
      {"localize_time_format_written.txt", 1, {"%d.%m.%Y"}},
      {"translate_en_de_qt_argument_read_as_printf.txt", 0, {"%1"}},
      {"localize_unbalanced_source_tag_kept.txt", 0, {"<b>"}},
      {"translate_en_de_version_tag_translated.txt", 0, {"v2"}},
      {"translate_en_de_mark_after_bom_deleted.txt", 0,
       {"\uFEFF\u0301 "}},
      // Addresses without a scheme, names joined by "&&", GTK's literal
      // "__": no word, no mark.
      {"translate_en_de_schemeless_url_ampersand_moved.txt", 0,
       {"example.org/search?q=dog&lang=en"}},
      {"translate_en_de_email_local_part_translated.txt", 0, {"a&b@example.org"}},
      {"translate_en_de_doubled_ampersand_name_split.txt", 0, {"AT&&T"}},
      {"translate_en_de_doubled_ampersand_acronym_split.txt", 0, {"R&&D"}},
      {"translate_en_de_doubled_underscore_becomes_marks.txt", 0, {"__As"}},
      {"localize_doubled_marks_and_marker_entries.txt", 0, {"R&&D"}},
      {"localize_doubled_marks_and_marker_entries.txt", 1, {"AT&&T"}},
      {"localize_doubled_marks_and_marker_entries.txt", 2, {"__As"}},
      {"localize_doubled_marks_and_marker_entries.txt", 4,
       {"example.org/search?q=dog&lang=en"}},
      // Character sets, keys joined by "-" or ending in a sign, code.
      {"translate_en_de_charset_name_translated.txt", 0, {"ISO-8859-1"}},
      {"translate_en_de_key_with_hyphen_translated.txt", 0, {"Ctrl-S"}},
      {"translate_en_de_key_with_punctuation_changed.txt", 0, {"Ctrl+."}},
      {"translate_en_de_scoped_identifier_translated.txt", 0, {"std::string"}},
      {"translate_en_de_call_translated.txt", 0, {"main()"}},
      // Marker-shaped words are no marks; a mark goes on a word of letters.
      {"translate_en_de_marker_word_read_as_mark.txt", 0, {"_adj_"}},
      {"translate_en_de_marker_word_mark_moved.txt", 0, {"_noun_"}},
      {"translate_de_en_mark_moved_onto_word_with_digits.txt", 0, {"v2"}, {"&v2"}},
      // A web address keeps its escape and cuts no text.
      {"translate_de_en_percent_escape_in_url_cuts_text.txt", 0, {"example.org/?q=a%20b"}},
      // printf's blank flag opens a conversion, whose letter keeps its case.
      {"translate_de_en_printf_blank_flag_changed.txt", 0, {"% d "}, {"% D"}},
      // Every pair of quotes or brackets holds a token; units in
      // parentheses and capitals after a number are units; a name before
      // a hyphen keeps its bytes.
      {"translate_en_de_path_in_braces_translated.txt", 0, {"{/home/jo/recordings}"}},
      {"translate_en_de_unit_in_single_guillemets_translated.txt", 0, {"\u2039km/h\u203A"}},
      {"translate_en_de_charset_in_single_guillemets_translated.txt", 0,
       {"\u2039ISO-8859-1\u203A"}},
      {"translate_en_de_scoped_name_in_corner_brackets_translated.txt", 0,
       {"\u300Cstd::string\u300D"}},
      {"translate_de_en_unit_in_german_single_guillemets_translated.txt", 0,
       {"\u203Akm/h\u2039"}},
      {"translate_de_en_scoped_name_in_german_single_quotes_translated.txt", 0,
       {"\u201Astd::string\u2018"}},
      {"translate_en_de_unit_in_parentheses_translated.txt", 0, {"(ms):"}},
      {"translate_en_de_unit_in_parentheses_translated.txt", 1, {"(s):"}},
      {"translate_en_de_unit_and_joined_name_translated.txt", 0, {"-2.5 EV"}},
      {"translate_en_de_unit_and_joined_name_translated.txt", 1, {"\u201CHP-LaserJet\u201D"}},
      {"translate_de_en_joined_name_lowercased.txt", 0, {"PowerPoint file"}},
      // A unit after a number before a colon; acronyms and program names
      // of a real catalogue.
      {"translate_en_de_unit_before_colon_translated.txt", 0, {"-2.5 EV: Aus"}},
      {"translate_de_en_unit_before_colon_translated.txt", 0, {"-2.5 EV: On"}},
      {"localize_en_de_names_of_real_catalogue_changed.txt", 1, {"CSD "}},
      // ("webp" alone is a word no entry knows, and reported.)
      {"localize_en_de_names_of_real_catalogue_changed.txt", 2, {"-pixbuf-loader "}},
      {"localize_en_de_names_of_real_catalogue_changed.txt", 3, {"gnome-weather."}},
      // A possessive after the quotes that close a token is no part of it.
      {"translate_en_de_possessive_after_closing_quote_reported.txt", 0,
       {"\u201A@mia\u2018\u2019s"}},
      // Any pair Unicode knows holds a token; code in backticks is kept
      // whole.
      {"translate_en_de_token_in_pair_outside_table_translated.txt", 0, {"`main()`"},
       {"Leitung"}},
      {"translate_en_de_token_in_pair_outside_table_translated.txt", 1,
       {"\u201DHP-LaserJet\u201D"}},
      {"translate_en_de_token_in_pair_outside_table_translated.txt", 2,
       {"\uFF08std::string\uFF09"}},
      {"translate_en_de_token_in_pair_outside_table_translated.txt", 3, {"\u300AiPhone\u300B"}},
      // A mark goes on a word of letters, never into a unit after a
      // number or a token.
      {"translate_en_de_mark_moved_into_unit_after_number.txt", 0, {"-14 ", ": _"}, {"_LUFS"}},
      {"translate_en_de_mark_moved_into_unit_after_number.txt", 1, {"5 ms: "}},
      {"translate_en_de_mark_moved_into_unit_after_number.txt", 2, {"\"5 ms\""}},
      {"translate_en_de_mark_moved_into_unit_after_number.txt", 3, {"-2.5 EV "}},
      {"translate_de_en_mark_moved_into_token.txt", 0, {"`a::b`"}, {"`&", "&`"}},
      {"translate_de_en_mark_moved_into_token.txt", 1, {"-14 ", ": _"}, {"_LUFS"}},
      // A placeholder's possessive is no word ("s" is no "Paragraph").
      {"translate_en_de_possessive_after_placeholder_read_as_word.txt", 0, {"%s's "}},
      {"translate_en_de_possessive_after_placeholder_read_as_word.txt", 1, {"{name}'s "}},
      {"translate_en_de_possessive_after_placeholder_read_as_word.txt", 2, {"%1's "}},
      {"translate_en_de_possessive_after_placeholder_read_as_word.txt", 3, {"%s's "}},
      // One letter in brackets after a label is its key.
      {"translate_en_de_key_letter_in_brackets_translated.txt", 0, {"(M)"}},
      // A noun counted by a placeholder in brackets is a noun.
      {"translate_en_de_counted_noun_in_brackets_read_as_verb.txt", 0, {"(%d Dateien)"}},
      {"translate_en_de_counted_noun_in_brackets_read_as_verb.txt", 1, {"[%d Dateien]"}},
      // A name joined by a hyphen to a noun stays a name, and English
      // writes the two apart.
      {"translate_de_en_name_joined_by_hyphen_in_sentence.txt", 0, {"PowerPoint file"}},
      {"translate_de_en_name_joined_by_hyphen_in_sentence.txt", 1, {"PowerPoint file"}},
      {"translate_de_en_name_joined_by_hyphen_in_sentence.txt", 2, {"YouTube "}, {"YouTube-"}},
      {"translate_de_en_name_joined_by_hyphen_in_sentence.txt", 3, {"WhatsApp group"}},
      {"translate_de_en_name_joined_by_hyphen_in_sentence.txt", 4, {"Firefox "}},
      {"translate_de_en_name_joined_by_hyphen_in_sentence.txt", 5, {"Spotify account"}},
  };
  std::map<std::string, std::vector<std::string>> lines;  // by "en" or "de"
  std::vector<std::pair<std::string, size_t>> where;  // of each found line
  for (const auto& found : kFound) {
    const std::string text = ReadWholeFile(
        absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file));
    std::vector<std::string> file_lines = absl::StrSplit(text, '\n');
    ASSERT_LT(found.line, file_lines.size()) << found.file;
    const std::string from =
        absl::StrContains(found.file, "_de_en_") ? "de" : "en";
    where.emplace_back(from, lines[from].size());
    lines[from].push_back(file_lines[found.line]);
  }
  std::map<std::string, std::vector<std::string>> out;
  std::map<std::string, std::map<int, std::string>> reported;  // by line from 1
  for (const auto& [from, source] : lines) {
    ProgramRun run;
    out[from] = TranslateLines(from, from == "en" ? "de" : "en", source, &run);
    reported[from] = ReportedLines(run.err);
  }
  for (size_t i = 0; i < std::size(kFound); ++i) {
    const auto& found = kFound[i];
    const auto& [from, index] = where[i];
    const std::string& line = lines[from][index];
    const std::string& translation = out[from][index];
    SCOPED_TRACE(absl::StrCat(found.file, ": ", line, " -> ", translation));
    // The names a report of the line quotes: none is a piece of a kept one.
    std::vector<absl::string_view> names;
    if (const auto report = reported[from].find(static_cast<int>(index) + 1);
        report != reported[from].end()) {
      const std::vector<absl::string_view> pieces = absl::StrSplit(report->second, '"');
      for (size_t k = 1; k + 1 < pieces.size(); k += 2) names.push_back(pieces[k]);
    }
    for (const std::string& kept : found.kept) {
      EXPECT_TRUE(absl::StrContains(translation, kept)) << kept;
      for (const absl::string_view name : names) {
        EXPECT_FALSE(kept.size() > 1 && absl::StrContains(kept, name)) << "reported: " << name;
      }
    }
    for (const std::string& absent : found.absent) {
      EXPECT_FALSE(absl::StrContains(translation, absent)) << absent;
    }
    // Outside the kept pieces the translation holds the source's marks.
    const auto marks_outside_kept = [&found](std::string text) {
      for (const std::string& kept : found.kept) {
        text = absl::StrReplaceAll(text, {{kept, " "}});
      }
      return std::count(text.begin(), text.end(), '&') + std::count(text.begin(), text.end(), '_');
    };
    EXPECT_EQ(marks_outside_kept(translation), marks_outside_kept(line));
    EXPECT_EQ(FormatPlaceholderMismatch(line, translation), absl::nullopt);
    EXPECT_NE(translation, line) << "nothing translated";
  }
}

// Tokens in pairs beyond the common ones and code in backticks, first, in
// the middle and last, in capitals and both directions; a label's mark
// beside a unit, a number or a token goes on a word of letters; a fronted
// token leaves the sentence's closing mark at the sentence's end.
TEST_F(InterfaceTextProgramTest, TokensInAnyPairAndMarksBesideThem) {
  const struct {
    const char* from;
    const char* line;
    std::vector<std::string> held;
    std::vector<std::string> absent = {};
  } kLines[] = {
      {"en", "`make install` failed", {"`make install`"}},
      {"en", "Please run `make clean` now.", {"`make clean`"}},
      {"en", "Open the file with `less -R`", {"`less -R`"}},
      {"en", "OPEN `NOTES.TXT` NOW", {"`NOTES.TXT`"}},
      {"en", "\uFF08notes.txt\uFF09 is ready.", {"\uFF08notes.txt\uFF09"}},
      {"en", "Save \u00BBbudget_2024.xlsx\u00AB now", {"\u00BBbudget_2024.xlsx\u00AB"}},
      {"en", "Print *todo.txt* now", {"*todo.txt*"}},
      {"en", "_Volume: -14 LUFS", {"-14 LUFS"}, {"_LUFS"}},
      {"en", "-14 LUFS: _OFF", {"-14 LUFS: "}, {"_LUFS"}},
      {"en", "&Delay: 5 ms", {"5 ms"}, {"&ms"}},
      {"en", "Could not open notes.txt?", {"werden?"}, {"txt?"}},
      {"en", "Cannot delete `notes.txt`!", {"werden!"}, {"`!"}},
      {"de", "`git status` eingeben", {"`git status`"}},
      {"de", "Bitte `make install` ausf\u00FChren.", {"`make install`"}},
      {"de", "\u00D6ffne \u201DReport_final.pdf\u201D jetzt", {"\u201DReport_final.pdf\u201D"}},
      {"de", "\uFF08std::string\uFF09 ist fertig.", {"\uFF08std::string\uFF09"}},
      {"de", "-14 LUFS: _AUS", {"-14 LUFS: "}, {"_LUFS"}},
      {"de", "&Verz\u00F6gerung: 5 ms", {"5 ms"}, {"&ms"}},
      {"de", "`a::b` &\u00D6FFNEN", {"`a::b`"}, {"`&", "&`"}},
      {"de", "notes.txt konnte nicht gefunden werden?", {"notes.txt?"}},
  };
  std::map<std::string, std::vector<std::string>> lines;
  for (const auto& line : kLines) lines[line.from].push_back(line.line);
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [from, source] : lines) {
    ProgramRun run;
    out[from] = TranslateLines(from, from == "en" ? "de" : "en", source, &run);
    ASSERT_EQ(out[from].size(), source.size()) << run.err;
  }
  std::map<std::string, size_t> next;
  for (const auto& line : kLines) {
    const std::string& translation = out[line.from][next[line.from]++];
    SCOPED_TRACE(absl::StrCat(line.line, " -> ", translation));
    for (const std::string& held : line.held) {
      EXPECT_TRUE(absl::StrContains(translation, held)) << held;
    }
    for (const std::string& absent : line.absent) {
      EXPECT_FALSE(absl::StrContains(translation, absent)) << absent;
    }
    // A label's mark, opening a word, survives.
    const std::string source = line.line;
    for (const char mark : {'&', '_'}) {
      const size_t at = source.find(mark);
      if (at == std::string::npos || (at > 0 && source[at - 1] != ' ')) continue;
      EXPECT_NE(translation.find(mark), std::string::npos) << "the mark is lost";
    }
  }
}

// The brackets or quotes that close around a placeholder and the words
// after it are the text's: the words read as they would without them (a
// counted noun stays a noun, not a verb), in either direction, after the
// sentence's end too and in capitals.
TEST_F(InterfaceTextProgramTest, ClosersAroundAPlaceholderLeaveItsWordsAlone) {
  const struct {
    const char* from;
    const char* line;
    const char* held;
  } kLines[] = {
      {"en", "Delete the photos (%1 copies).", "(%1 Kopien)."},
      {"en", "Selected: [{count} files]", "[{count} Dateien]"},
      {"en", "DELETE (%d FILES)", "(%d DATEIEN)"},
      {"en", "Copy (%d file)", "(%d Datei)"},
      {"de", "Kopieren (%d Dateien)", "(%d files)"},
  };
  for (const auto& l : kLines) {
    const std::string from = l.from;
    EXPECT_THAT(Translate(from, from == "en" ? "de" : "en", l.line), HasSubstr(l.held)) << l.line;
  }
}

// A line that holds a kept token comes out as its twin with another token
// of a kind the rule kept before: the words around it are translated as
// they would be beside that one ("%20" inside a URL cut the text into runs
// read as labels; capitals after a host were taken for names).
TEST_F(InterfaceTextProgramTest, FoundLinesComeOutAsTheirTwins) {
  const struct {
    const char* file;
    const char* token;
    const char* twin;
  } kFound[] = {
      {"translate_de_en_percent_escape_in_url_cuts_text.txt", "example.org/?q=a%20b",
       "example.org/?q=ab"},
      {"translate_en_de_capitals_after_host_kept_as_names.txt", "example.org", "Ctrl+S"},
      {"translate_en_de_capitals_after_key_translated.txt", "Ctrl+S", "notes.txt"},
  };
  for (const auto& found : kFound) {
    std::string line = ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", found.file));
    if (absl::EndsWith(line, "\n")) line.pop_back();
    const std::string twin = absl::StrReplaceAll(line, {{found.token, found.twin}});
    const std::string from = absl::StrContains(found.file, "_de_en_") ? "de" : "en";
    ProgramRun run;
    const std::vector<std::string> out =
        TranslateLines(from, from == "en" ? "de" : "en", {line, twin}, &run);
    SCOPED_TRACE(absl::StrCat(found.file, ": ", line, " -> ", out[0]));
    EXPECT_NE(out[0], line) << "nothing translated";
    EXPECT_EQ(absl::StrReplaceAll(out[0], {{found.token, found.twin}}), out[1]);
  }
}

// A kept token counts as translated: a line whose other words are all
// translated exits 0 and reports nothing, in labels and sentences alike
// (camel case, character sets and keys joined by "-" were reported, or
// composed into labels as unknown words; so were hidden files, wildcards
// and channels).
TEST_F(InterfaceTextProgramTest, KeptTokensCountAsTranslated) {
  const struct {
    const char* from;
    std::vector<std::string> lines;
  } kDirections[] = {
      {"en",
       {"Set fontScaleFactor", "Use UTF-8 here", "Use US-ASCII here", "Press Ctrl-S",
        "Ask @anna today", "Call main() first.", "Use std::string here.",
        "Open org.gnome.Settings", "Speed in km/h",
        // Hidden files, wildcards and channels.
        "Edit .gitignore now", "Delete *.wav files", "Join #general now"}},
      {"de",
       {"Dr\u00FCcke Strg-Umschalt-T", "Das Programm braucht UTF-8.", "Frag @anna heute",
        ".profile bearbeiten", "Alle *.tar.gz l\u00F6schen", "Frag #dev-team heute"}},
  };
  for (const auto& direction : kDirections) {
    ProgramRun run;
    const std::string from = direction.from;
    const std::vector<std::string> out =
        TranslateLines(from, from == "en" ? "de" : "en", direction.lines, &run);
    // No kept token is named as a word without a translation. (What the
    // answer check says of a line's wording is another matter: "Call
    // main() first." comes out as "Rufen main() erste.", the verb without
    // its particle, and is reported so.)
    EXPECT_FALSE(absl::StrContains(run.err, "no translation")) << run.err;
    EXPECT_FALSE(absl::StrContains(run.err, "copied")) << run.err;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NE(out[i], direction.lines[i]) << "nothing translated";
    }
  }
}

// What is no word passes through the sentence path whole, also where no
// capital or sign sends the line through the interface pass, and a
// sentence holding it is translated whole, not as runs read as labels.
TEST_F(InterfaceTextProgramTest, WhatIsNoWordPassesThroughSentencesWhole) {
  const struct {
    const char* from;
    const char* line;
    std::vector<std::string> kept;
  } kLines[] = {
      {"en", "press ctrl+s to save the file.", {"ctrl+s"}},
      {"en", "the dog sleeps in ~/work/notes.txt every night.", {"~/work/notes.txt"}},
      {"en", "open report_final.pdf now.", {"report_final.pdf"}},
      {"en", "Please send the books to anna@example.com and the dog to example.org/a?b=1&c=2.",
       {"anna@example.com", "example.org/a?b=1&c=2"}},
      {"de", "dr\u00FCcke strg+umschalt+t, um das fenster zu \u00F6ffnen.", {"strg+umschalt+t"}},
      {"de", "der hund schl\u00E4ft in ~/arbeit/notizen.txt.", {"~/arbeit/notizen.txt"}},
      {"de", "Bitte schick die B\u00FCcher an anna@example.com und den Hund nach example.org/a?b=1&c=2.",
       {"anna@example.com", "example.org/a?b=1&c=2"}},
  };
  for (const auto& l : kLines) {
    const std::string translation = Translate(l.from, l.from == std::string("en") ? "de" : "en",
                                              l.line);
    SCOPED_TRACE(absl::StrCat(l.line, " -> ", translation));
    for (const std::string& kept : l.kept) {
      EXPECT_TRUE(absl::StrContains(translation, kept)) << kept;
    }
    EXPECT_NE(translation, l.line) << "nothing translated";
  }
}

// A line spelling a key of the package's label entries ("_noun_ folder")
// is text: its marker-shaped word stays as written and none of the
// entries' answers comes out.
TEST_F(InterfaceTextProgramTest, LinesSpellingPackageKeysReachNoEntry) {
  for (const char* file : {"translate_en_de_label_marker_entry_leaks.txt",
                           "translate_en_de_label_marker_adjective_leaks.txt"}) {
    const std::string line =
        ReadWholeFile(absl::StrCat(LW_TRANSLATE_TESTDATA, "/", file));
    const std::string translation = Translate("en", "de", line);
    SCOPED_TRACE(absl::StrCat(file, ": ", line, " -> ", translation));
    const std::vector<std::string> words = absl::StrSplit(translation, ' ');
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], line.substr(0, line.find(' ')));
    EXPECT_THAT(words[1], Not(HasSubstr("_")));
  }
}

// Key names are names: a keyboard-label catalogue's German words for a
// key ("Tastaturhelligkeit senken" for "KbdBrightnessDown") are no
// wording of that key's name, as a whole label, as a word's sense in a
// label or in running text, nor is a German identifier an English
// label's wording. No word that comes out is an identifier unless the
// source holds one.
TEST_F(InterfaceTextProgramTest, KeyNamesAnswerForNoWords) {
  const ::translating::native_app::mergeddict::demo::testing::WordingIdentifiers
      identifiers(LW_INTERFACE_WORDS);
  std::map<std::string, std::vector<std::string>> lines = {
      {"de",
       {"Tastaturhelligkeit senken", "Monitorhelligkeit erh\u00f6hen",
        "Touchpad umschalten", "N\u00e4chster Titel", "_Zur\u00fcck spulen",
        "LAUTST\u00c4RKE ERH\u00d6HEN", "Mikrofon ausschalten",
        "Das Mikrofon ist stumm geschaltet.",
        "Die Wiedergabe wurde gestoppt."}},
      {"en", {"Smart Tags", "List Index", "Screen Beans"}}};
  const std::string found = ReadWholeFile(absl::StrCat(
      LW_TRANSLATE_TESTDATA, "/translate_de_en_key_names_as_words.txt"));
  for (absl::string_view line : absl::StrSplit(found, '\n', absl::SkipEmpty())) {
    lines["de"].emplace_back(line);
  }
  for (const auto& [from, source] : lines) {
    ProgramRun run;
    const std::vector<std::string> out =
        TranslateLines(from, from == "en" ? "de" : "en", source, &run);
    for (size_t i = 0; i < source.size(); ++i) {
      SCOPED_TRACE(absl::StrCat(source[i], " -> ", out[i]));
      ASSERT_FALSE(identifiers.HoldsIdentifier(source[i]));
      for (absl::string_view word : absl::StrSplit(out[i], ' ')) {
        while (!word.empty() && absl::ascii_ispunct(word.front())) {
          word.remove_prefix(1);
        }
        while (!word.empty() && absl::ascii_ispunct(word.back())) {
          word.remove_suffix(1);
        }
        EXPECT_FALSE(identifiers.NamesAKey(word)) << word;
      }
    }
  }
}

}  // namespace
}  // namespace lingoweave::examples
