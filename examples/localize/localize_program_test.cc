// Runs lingoweave-localize as a user would and reads what it printed.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "examples/localize/gettext_catalog.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace {

namespace fs = std::filesystem;
using ::lingoweave::localize::GettextCatalog;
using ::lingoweave::localize::GettextMessage;
using ::lingoweave::localize::ReadGettextCatalog;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::translating::native_app::mergeddict::FormatPlaceholders;

struct LocalizeRun {
  int exit_code;
  std::string out;  // standard output, or standard error when asked
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// How often `sign` stands in `text`.
int Count(absl::string_view text, absl::string_view sign) {
  int count = 0;
  for (size_t at = text.find(sign); at != absl::string_view::npos; at = text.find(sign, at + 1)) {
    ++count;
  }
  return count;
}

// Runs the program with the shell arguments and redirections given.
LocalizeRun RunLocalize(const std::string& arguments) {
  FILE* pipe = popen(absl::StrCat(LW_LOCALIZE_PROGRAM, " ", arguments).c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  LocalizeRun run;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, read);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(LocalizeProgramTest, OptionsAndOutputErrorsAsTheTranslator) {
  const LocalizeRun help = RunLocalize("--help 2>/dev/null");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(absl::StartsWith(help.out, "usage: lingoweave-localize")) << help.out;
  for (const char* part : {"--verbose", "--output OUT", "4096 bytes", " 4 FILE cannot be used",
                           "  --             end of the options"}) {
    EXPECT_TRUE(absl::StrContains(help.out, part)) << part << "\n" << help.out;
  }

  const std::vector<std::pair<std::string, std::string>> wrong = {
      {"--bogus", "unknown option '--bogus'"},
      {"-x", "unknown option '-x'"},
      {"one two", "unexpected argument 'two'"},
      {"--output out.txt", "--from, --to and --output need a FILE"},
      {"--from fr strings.txt", "unknown language 'fr'"},
      {"--from de --to DE strings.txt", "--from and --to name the same language"},
      {"strings.txt --to", "--to needs a value"},
  };
  for (const auto& [arguments, message] : wrong) {
    const LocalizeRun usage = RunLocalize(absl::StrCat(arguments, " 2>&1 >/dev/null"));
    EXPECT_EQ(usage.exit_code, 2) << arguments;
    EXPECT_TRUE(absl::StrContains(usage.out, "usage: lingoweave-localize")) << usage.out;
    EXPECT_TRUE(absl::StrContains(usage.out, "lingoweave-localize: " + message)) << usage.out;
  }

  for (const char* arguments : {"", "--help"}) {
    const LocalizeRun full =
        RunLocalize(absl::StrCat(arguments, " 2>&1 >/dev/full"));
    EXPECT_EQ(full.exit_code, 3) << arguments;
    EXPECT_TRUE(absl::StrContains(
        full.out, "lingoweave-localize: cannot write output: no space left on device"))
        << full.out;
  }
}

TEST(LocalizeProgramTest, PrintsTheDemoScreenBeforeAndAfter) {
  const LocalizeRun run = RunLocalize("2>/dev/null");
  const std::string& out = run.out;
  EXPECT_EQ(run.exit_code, 0) << out;

  const size_t after = out.find("After (German):");
  ASSERT_NE(after, std::string::npos) << out;
  const std::string before_part = out.substr(0, after);
  const std::string after_part = out.substr(after);
  EXPECT_TRUE(absl::StrContains(before_part, "  label: house\n")) << out;
  // Translated: label, button, the field that is not editable, toolbar
  // items, segments and the placeholder.
  for (const char* line : {"  label: house\n", "  button: dog\n",
                           "  text field, not editable: good morning\n",
                           "  toolbar item 1: book\n", "  toolbar item 2: water\n",
                           "  segment 1: yes\n", "  segment 2: no\n",
                           "  search bar placeholder: search\n"}) {
    EXPECT_FALSE(absl::StrContains(after_part, line)) << line << out;
  }
  // Kept: the editable field and the label inside a container.
  EXPECT_TRUE(absl::StrContains(after_part, "  text field, editable: cat\n")) << out;
  EXPECT_TRUE(absl::StrContains(after_part, "  label inside a container: tree\n")) << out;
  // Each translation is the translator's with its first letter in the
  // source's case: the segments read alike (a lone "no" is the answer
  // "nein", not the determiner "keine", and not the noun "Nein" beside
  // "ja"), the greeting keeps the translator's "!", and the noun keeps its
  // capital.
  for (const char* line : {"  label: Haus\n", "  segment 1: ja\n", "  segment 2: nein\n",
                           "  text field, not editable: guten Morgen!\n"}) {
    EXPECT_TRUE(absl::StrContains(after_part, line)) << line << out;
  }
  // Only --verbose says why controls stay in English.
  EXPECT_FALSE(absl::StrContains(out, "left in English")) << out;
}

TEST(LocalizeProgramTest, VerboseSaysWhichControlsStayInEnglishAndWhy) {
  const LocalizeRun run = RunLocalize("--verbose 2>/dev/null");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const size_t after = run.out.find("After (German):");
  ASSERT_NE(after, std::string::npos) << run.out;
  EXPECT_TRUE(absl::EndsWith(
      run.out,
      "  label inside a container: tree\n"
      "text field, editable: left in English: the user edits it\n"
      "label inside a container: left in English: it is not one of the controller view's own "
      "subviews, the only views the localiser walks\n"))
      << run.out;
}

// Runs the program on files in a directory of its own.
class LocalizeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/localize_program_test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string dir_;
};

TEST_F(LocalizeFileTest, InputThatCannotBeUsedAndOutputThatCannotBeWrittenLeaveNothing) {
  Write("keep.txt", "old\n");
  fs::create_directory(Path("folder"));
  Write("latin1.txt", "fine\nna\xEFve\n");
  Write("unterminated.pot", "msgid \"Open\nmsgstr \"\"\n");
  Write("escape.pot", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"Tab\\e\"\nmsgstr \"\"\n");
  Write("orphan.pot", "msgid \"\"\nmsgstr \"\"\n\nmsgstr \"Offen\"\n");
  Write("keyword.pot", "msgid \"Open\"\nmsgstring \"\"\n");
  Write("long.txt", "short\n" + std::string(5000, 'a') + "\n");
  Write("fine.txt", "house\n");
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Path("missing.txt"), 4,
       absl::StrCat("cannot read ", Path("missing.txt"), ": no such file or directory")},
      {Path("folder"), 4, absl::StrCat(Path("folder"), " is a directory, not a file")},
      {Path("latin1.txt"), 4, "latin1.txt: line 2, byte 3: bytes that are not UTF-8"},
      {Path("unterminated.pot"), 4, "unterminated.pot: line 1: unterminated string"},
      {Path("escape.pot"), 4, "escape.pot: line 4: bad escape '\\e'"},
      {Path("orphan.pot"), 4, "orphan.pot: line 4: msgstr without msgid"},
      {Path("keyword.pot"), 4, "keyword.pot: line 2: unknown keyword 'msgstring'"},
      {Path("long.txt"), 4,
       "long.txt: line 2: a string of 5000 bytes, longer than the 4096 bytes a string may have"},
      // Bad input leaves the output as it was.
      {absl::StrCat("--output ", Path("keep.txt"), " ", Path("latin1.txt")), 4, "not UTF-8"},
      {absl::StrCat("--output ", Path("none/out.txt"), " ", Path("fine.txt")), 3,
       absl::StrCat("cannot write ", Path("none/out.txt"), ": no such file or directory")},
      {absl::StrCat("--output ", Path("folder"), " ", Path("fine.txt")), 3,
       absl::StrCat("cannot write ", Path("folder"), ": a directory")},
      {absl::StrCat("--output ", Path("fine.txt/out.txt"), " ", Path("fine.txt")), 3,
       "cannot write"},
  };
  const std::set<std::string> before = Names();
  for (const Case& c : cases) {
    const LocalizeRun run = RunLocalize(c.arguments + " 2>&1");
    EXPECT_EQ(run.exit_code, c.exitCode) << c.arguments;
    // One line on standard error, nothing on standard output.
    EXPECT_THAT(run.out, StartsWith("lingoweave-localize: ")) << c.arguments;
    EXPECT_THAT(run.out, HasSubstr(c.message)) << c.arguments;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  }
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Read("keep.txt"), "old\n");
}

// Each string's placeholders, so that a line can be compared with its
// source whatever the engine answers.
std::vector<std::string> PlaceholdersOfLines(const std::string& text) {
  std::vector<std::string> placeholders;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    placeholders.push_back(absl::StrJoin(FormatPlaceholders(line), " "));
  }
  return placeholders;
}

// A string spelling a key of the package's label entries ("__noun_
// folder", the literal "_noun_ folder" of a catalogue) is text: none of the
// entries' answers comes out ("_m_ Ord_ner Ordner ordner" once did).
// "--" ends the options, so a FILE may be named with a leading '-'; without
// it that name is an unknown option, and the message says to use "--".
TEST_F(LocalizeFileTest, AFileNamedWithADashGoesAfterTheEndOfTheOptions) {
  Write("-house.txt", "house\n");
  Write("--verbose", "dog\n");
  const auto runInDir = [this](const std::string& arguments) {
    FILE* pipe = popen(
        absl::StrCat("cd ", dir_, " && ", LW_LOCALIZE_PROGRAM, " ", arguments, " 2>&1").c_str(),
        "r");
    LocalizeRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, read);
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  };
  for (const auto& [arguments, out] :
       {std::pair<std::string, std::string>{"-- -house.txt", "Haus\n"},
        {"--from en --to de -- -house.txt", "Haus\n"},
        {"-- --verbose", "Hund\n"}}) {
    const LocalizeRun run = runInDir(arguments);
    EXPECT_EQ(run.exit_code, 0) << arguments << "\n" << run.out;
    EXPECT_EQ(run.out, out) << arguments;
  }
  const LocalizeRun refused = runInDir("-house.txt");
  EXPECT_EQ(refused.exit_code, 2) << refused.out;
  EXPECT_THAT(refused.out, HasSubstr("unknown option '-house.txt' (a FILE whose name begins with "
                                     "'-' goes after --)"));
  const LocalizeRun two = runInDir("-- -house.txt --verbose");
  EXPECT_EQ(two.exit_code, 2) << two.out;
  EXPECT_THAT(two.out, HasSubstr("unexpected argument '--verbose'"));
}

TEST_F(LocalizeFileTest, StringsSpellingPackageKeysReachNoEntry) {
  const std::string found = absl::StrCat(
      LW_LOCALIZE_TESTDATA, "/localize_doubled_marks_and_marker_entries.txt");
  std::ifstream in(found);
  const std::string lines((std::istreambuf_iterator<char>(in)),
                          std::istreambuf_iterator<char>());
  Write("keys.txt", absl::StrCat(lines, "__verb_ open\n__adj_ new\n"));
  const LocalizeRun run = RunLocalize(Path("keys.txt"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::vector<std::string> source = absl::StrSplit(Read("keys.txt"), '\n');
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(out.size(), source.size()) << run.out;
  for (size_t i = 0; i < source.size(); ++i) {
    if (!absl::StartsWith(source[i], "__")) continue;
    SCOPED_TRACE(absl::StrCat(source[i], " -> ", out[i]));
    const std::vector<std::string> words = absl::StrSplit(out[i], ' ');
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], source[i].substr(0, source[i].find(' ')));
    EXPECT_THAT(words[1], ::testing::Not(HasSubstr("_")));
  }
}

// A message whose negated frame fronts its object keeps the quotes or
// brackets around the object paired with it ("%s” konnte nicht gefunden
// werden”." once lost the opening quote and doubled the closing one).
TEST_F(LocalizeFileTest, QuotesAroundAFrontedObjectStayPaired) {
  const std::string found =
      ReadWholeFile(absl::StrCat(LW_LOCALIZE_TESTDATA, "/localize_quotes_around_fronted_token.txt"));
  const std::vector<std::string> wrapped = {
      "\u201C%s\u201D", "(%s)", "\u2018%s\u2019", "\u00AB%s\u00BB", "[%s]", "\"%s\"", "'notes.txt'"};
  const std::vector<std::string> source = absl::StrSplit(found, '\n', absl::SkipEmpty());
  ASSERT_EQ(source.size(), wrapped.size());
  const LocalizeRun run = RunLocalize(Write("quotes.txt", found));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::vector<std::string> out = absl::StrSplit(run.out, '\n', absl::SkipEmpty());
  ASSERT_EQ(out.size(), source.size()) << run.out;
  for (size_t i = 0; i < source.size(); ++i) {
    SCOPED_TRACE(absl::StrCat(source[i], " -> ", out[i]));
    EXPECT_NE(out[i], source[i]) << "not localised";
    EXPECT_TRUE(absl::StartsWith(out[i], wrapped[i]));
    // Each quote or bracket as often as in the source.
    for (const char* sign : {"\u201C", "\u201D", "(", ")", "\u2018", "\u2019", "\u00AB",
                             "\u00BB", "[", "]", "\"", "'"}) {
      EXPECT_EQ(Count(out[i], sign), Count(source[i], sign)) << sign;
    }
  }
}

TEST_F(LocalizeFileTest, ATextFileComesBackLineForLineWithItsPlaceholders) {
  const std::string input =
      "house\n\n%d dogs in the garden\nSaving <b>%s</b>…\nThe {count} books\n\ngood morning\n";
  const std::string file = Write("strings.txt", input);
  const LocalizeRun run = RunLocalize(absl::StrCat("--verbose ", file, " 2>", Path("reasons")));
  ASSERT_EQ(run.exit_code, 0) << Read("reasons");
  const std::vector<std::string> lines = absl::StrSplit(run.out, '\n');
  const std::vector<std::string> sources = absl::StrSplit(input, '\n');
  ASSERT_EQ(lines.size(), sources.size()) << run.out;
  EXPECT_EQ(lines[0], "Haus");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "guten Morgen!");
  EXPECT_EQ(PlaceholdersOfLines(run.out), PlaceholdersOfLines(input)) << run.out;
  // --verbose names each string kept in the source, and those alone stay.
  for (absl::string_view reason : absl::StrSplit(Read("reasons"), '\n', absl::SkipEmpty())) {
    ASSERT_TRUE(absl::ConsumePrefix(&reason, file + ":")) << reason;
    const int line = std::stoi(std::string(reason));
    EXPECT_THAT(std::string(reason), HasSubstr(": left untranslated: "));
    EXPECT_EQ(lines.at(line - 1), sources.at(line - 1));
  }

  // With --output, the same in the file, nothing on standard output, and no
  // temporary file beside it.
  const LocalizeRun toFile =
      RunLocalize(absl::StrCat("--output ", Path("out.txt"), " ", file, " 2>/dev/null"));
  EXPECT_EQ(toFile.exit_code, 0);
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(Read("out.txt"), run.out);
  EXPECT_EQ(Names(), (std::set<std::string>{"out.txt", "reasons", "strings.txt"}));

  // The other way round, German into English.
  const LocalizeRun back = RunLocalize(
      absl::StrCat("--from de --to en ", Write("german.txt", "Haus\nHund\n"), " 2>/dev/null"));
  EXPECT_EQ(back.exit_code, 0);
  EXPECT_EQ(back.out, "House\nDog\n");
}

// What the translator reports of a string reaches the localiser's user
// without --verbose: a note per line of a text file, a comment on the
// catalogue's entry, a closing count, and exit status 1, with the output
// written all the same; a file of which nothing is reported exits 0 and
// says nothing.
TEST_F(LocalizeFileTest, ReportedStringsAreNamedCountedAndTheExitStatusSaysSo) {
  const std::string input = "house\nThe flurbish is zorped.\n\nflurbish zorped\ndog\n";
  const std::string file = Write("strings.txt", input);
  const std::string copied = "not all kept: no translation for \"flurbish\", \"zorped\"";
  const std::string count =
      "lingoweave-localize: 2 of 4 strings reported (not all kept, or kept as names)\n";
  const LocalizeRun run = RunLocalize(absl::StrCat(file, " 2>", Path("notes")));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "Haus\nDie flurbish ist zorped.\n\nflurbish zorped\nHund\n");
  EXPECT_EQ(Read("notes"),
            absl::StrCat(file, ":2: ", copied, "\n", file, ":4: ", copied, "\n", count));
  // In the translator's words: its report of the line holds the same note.
  FILE* translator = popen(
      absl::StrCat(LW_TRANSLATE_PROGRAM, " --from en --to de < ", file, " 2>&1 >/dev/null").c_str(),
      "r");
  ASSERT_NE(translator, nullptr);
  std::string reports;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof(buffer), translator)) > 0;) {
    reports.append(buffer, read);
  }
  EXPECT_EQ(WEXITSTATUS(pclose(translator)), 1);
  EXPECT_THAT(reports, HasSubstr(absl::StrCat(
                           "line 2: partly translated; ",
                           absl::string_view(copied).substr(strlen("not all kept: ")), "\n")));

  // Into a file: written all the same.
  const LocalizeRun toFile =
      RunLocalize(absl::StrCat("--output ", Path("out.txt"), " ", file, " 2>/dev/null"));
  EXPECT_EQ(toFile.exit_code, 1);
  EXPECT_EQ(Read("out.txt"), run.out);

  // A catalogue: the comment on each reported entry; --verbose adds its
  // notes on standard error.
  std::string pot = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (absl::string_view line : absl::StrSplit(input, '\n', absl::SkipEmpty())) {
    absl::StrAppend(&pot, "\nmsgid \"", line, "\"\nmsgstr \"\"\n");
  }
  const std::string pot_file = Write("strings.pot", pot);
  const LocalizeRun catalogue = RunLocalize(absl::StrCat(pot_file, " 2>", Path("notes")));
  EXPECT_EQ(catalogue.exit_code, 1);
  EXPECT_EQ(Read("notes"), count);
  EXPECT_THAT(catalogue.out,
              HasSubstr(absl::StrCat("\n# ", copied,
                                     "\n#, fuzzy\nmsgid \"The flurbish is zorped.\"\n"
                                     "msgstr \"Die flurbish ist zorped.\"\n")));
  EXPECT_THAT(catalogue.out, HasSubstr(absl::StrCat("\n# ", copied,
                                                    "\n#, fuzzy\nmsgid \"flurbish zorped\"\n")));
  EXPECT_EQ(Count(catalogue.out, "# not all kept:"), 2) << catalogue.out;
  const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(catalogue.out);
  ASSERT_TRUE(read.ok()) << read.status();
  const LocalizeRun verbose =
      RunLocalize(absl::StrCat("--verbose ", pot_file, " 2>", Path("notes")));
  EXPECT_EQ(verbose.exit_code, 1);
  EXPECT_EQ(verbose.out, catalogue.out);
  EXPECT_THAT(Read("notes"), HasSubstr(absl::StrCat(pot_file, ":7: ", copied, "\n")));

  // Nothing reported: exit 0, not a word.
  const LocalizeRun passed =
      RunLocalize(absl::StrCat(Write("passed.txt", "house\ndog\n"), " 2>", Path("notes")));
  EXPECT_EQ(passed.exit_code, 0);
  EXPECT_EQ(passed.out, "Haus\nHund\n");
  EXPECT_EQ(Read("notes"), "");
}

// Every form of placeholder and markup, both ways: the engine keeps them, so
// the localiser writes each translation back and holds none in the source.
TEST_F(LocalizeFileTest, EveryPlaceholderAndMarkupFormComesBackAsWritten) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> directions = {
      {"--from en --to de",
       {"%s houses", "%d dogs", "%i cats", "%u trees", "%ld books", "%zu windows", "%x doors",
        "%f water", "%.2f milk", "%5.1f bread", "Removed %1$s from %2$s", "%@ and the dog",
        "100%% water", "%1 houses and %2 dogs", "{0} dogs", "The {name} house",
        "${user} sleeps", "<b>house</b> and dog", "the <a href=\"help.html\">book</a>",
        "house<br/>dog", "cat &amp; dog", "&lt;house&gt;", "good morning&#8230;"}},
      {"--from de --to en",
       {"%s Häuser", "%d Hunde", "%.1f Wasser", "Hund %1$s und Katze %2$s", "%1 Bücher",
        "{0} Katzen", "Das {name} Haus", "${user} schläft", "<i>Haus</i> und Hund",
        "Hund &amp; Katze", "Baum&#x2026;"}},
  };
  for (const auto& [languages, strings] : directions) {
    const std::string input = absl::StrCat(absl::StrJoin(strings, "\n"), "\n");
    const std::string file = Write("forms.txt", input);
    const LocalizeRun run =
        RunLocalize(absl::StrCat(languages, " --verbose ", file, " 2>", Path("reasons")));
    ASSERT_EQ(run.exit_code, 0) << languages << Read("reasons");
    EXPECT_EQ(Read("reasons"), "") << languages;
    EXPECT_EQ(PlaceholdersOfLines(run.out), PlaceholdersOfLines(input)) << run.out;
    const std::vector<std::string> lines = absl::StrSplit(run.out, '\n');
    ASSERT_EQ(lines.size(), strings.size() + 1) << run.out;
    for (size_t i = 0; i < strings.size(); ++i) {
      EXPECT_NE(lines[i], strings[i]) << "not translated: " << strings[i];
      for (const char* reference : {"&amp;", "&lt;", "&gt;", "&#8230;", "&#x2026;"}) {
        EXPECT_EQ(absl::StrContains(lines[i], reference),
                  absl::StrContains(strings[i], reference))
            << strings[i] << " -> " << lines[i];
      }
    }
  }
}

// What is no word comes back as written in a suggestion: no mark is made
// or lost in it, and the words around it are translated.
TEST_F(LocalizeFileTest, WhatIsNoWordComesBackAsWrittenWithoutMarks) {
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Open R&&D", "R&&D"},
      {"Open AT&&T", "AT&&T"},
      {"Sow __Oats", "__Oats"},
      {"Visit example.org/search?q=dog&lang=en", "example.org/search?q=dog&lang=en"},
      {"Open ~/Work_notes", "~/Work_notes"},
      {"Open Report_final.pdf", "Report_final.pdf"},
      {"Copy the file to Backup_old first.", "Backup_old"},
      {"Mail a&b@example.org", "a&b@example.org"},
      {"Press Ctrl+S to save.", "Ctrl+S"},
      {"Please write the letter to bob@example.org.", "bob@example.org"},
      {"Elevation gain: %1% m", "%1% m"},
      {"Average speed {speed:.1f} km/h", "{speed:.1f} km/h"},
      {"Read {0,number,integer} of {1} chapters", "{0,number,integer}"},
  };
  std::string input;
  for (const auto& [source, kept] : strings) absl::StrAppend(&input, source, "\n");
  const LocalizeRun run = RunLocalize(absl::StrCat(Write("kept.txt", input), " 2>/dev/null"));
  ASSERT_EQ(run.exit_code, 0);
  const std::vector<std::string> lines = absl::StrSplit(run.out, '\n');
  ASSERT_EQ(lines.size(), strings.size() + 1) << run.out;
  for (size_t i = 0; i < strings.size(); ++i) {
    const auto& [source, kept] = strings[i];
    SCOPED_TRACE(absl::StrCat(source, " -> ", lines[i]));
    EXPECT_THAT(lines[i], HasSubstr(kept));
    EXPECT_NE(lines[i], source) << "nothing translated";
    for (const char mark : {'&', '_'}) {
      EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), mark),
                std::count(source.begin(), source.end(), mark));
    }
  }
}

TEST_F(LocalizeFileTest, ATemplateBecomesACatalogueThatMsgfmtAccepts) {
  const std::string pot = R"(# Garden planner.
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: garden 0.1\n"
"Content-Type: text/plain; charset=CHARSET\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

#. The main window's title.
#: src/window.c:10
#, c-format
msgctxt "title"
msgid "The garden of %s"
msgstr ""

#: src/list.c:22
#, c-format
msgid "One tree"
msgid_plural "%d trees"
msgstr[0] ""
msgstr[1] ""

#: src/list.c:30
msgid "house"
msgstr ""

msgid "dog"
msgstr "Köter"
)";
  const std::string file = Write("garden.pot", pot);
  const LocalizeRun run =
      RunLocalize(absl::StrCat("--output ", Path("garden.po"), " ", file, " 2>&1"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::string po = Read("garden.po");
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(po);
  ASSERT_TRUE(catalog.ok()) << catalog.status() << "\n" << po;
  std::vector<GettextMessage> entries;
  for (const auto& entry : catalog->entries()) entries.push_back(catalog->Message(entry));
  ASSERT_EQ(entries.size(), 5u) << po;
  for (const char* field : {"Language: de\n", "Content-Type: text/plain; charset=UTF-8\n",
                            "Plural-Forms: nplurals=2; plural=(n != 1);\n"}) {
    EXPECT_THAT(entries[0].translations.at(0), HasSubstr(field));
  }
  EXPECT_EQ(entries[1].context, "title");
  EXPECT_THAT(entries[1].comments,
              ::testing::IsSupersetOf({"#. The main window's title.", "#: src/window.c:10"}));
  EXPECT_EQ(entries[2].translations.size(), 2u);
  EXPECT_EQ(entries[3].translations, std::vector<std::string>{"Haus"});
  EXPECT_EQ(entries[4].translations, std::vector<std::string>{"Köter"});
  EXPECT_TRUE(entries[4].Flags().empty());
  // Every suggestion is fuzzy and keeps its placeholders; a string kept in
  // English has an empty msgstr and says why.
  for (size_t i = 1; i < 4; ++i) {
    const GettextMessage& entry = entries[i];
    const std::vector<std::string> flags = entry.Flags();
    const bool suggested = !entry.translations.at(0).empty();
    EXPECT_EQ(std::count(flags.begin(), flags.end(), "fuzzy"), suggested ? 1 : 0) << entry.id;
    if (!suggested) {
      EXPECT_THAT(std::string(entry.comments.at(0)), StartsWith("# left untranslated: "))
          << entry.id;
      continue;
    }
    EXPECT_EQ(FormatPlaceholders(entry.translations.back()),
              FormatPlaceholders(entry.pluralId.value_or(entry.id)))
        << entry.id;
  }
  ASSERT_EQ(std::system("msgfmt --version >/dev/null 2>&1"), 0)
      << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
  const std::string check =
      absl::StrCat("msgfmt --check-format --use-fuzzy -o /dev/null ", Path("garden.po"), " 2>&1");
  EXPECT_EQ(std::system(check.c_str()), 0) << po;
}

// Brace fields longer than any bound a reader might set: each suggestion
// holds the entry's field as written (read here from its first "{" to its
// last "}"), or the entry stays untranslated and says why; msgfmt accepts
// the catalogue.
TEST_F(LocalizeFileTest, LongBraceFieldsComeBackAsWrittenOrTheEntryStays) {
  const std::string po = Path("long.po");
  const LocalizeRun run = RunLocalize(absl::StrCat(
      "--verbose --output ", po, " ", LW_LOCALIZE_TESTDATA,
      "/localize_en_de_long_brace_field_translated.pot 2>&1"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(Read("long.po"));
  ASSERT_TRUE(catalog.ok()) << catalog.status();
  int entries = 0;
  for (const auto& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (message.IsHeader()) continue;
    ++entries;
    const std::string field =
        message.id.substr(message.id.find('{'), message.id.rfind('}') + 1 - message.id.find('{'));
    ASSERT_GT(field.size(), 2u) << message.id;
    SCOPED_TRACE(absl::StrCat(message.id, " -> ", message.translations.at(0)));
    if (message.translations.at(0).empty()) {
      ASSERT_FALSE(message.comments.empty());
      EXPECT_THAT(std::string(message.comments.at(0)), StartsWith("# left untranslated: "));
      continue;
    }
    EXPECT_EQ(Count(message.translations.at(0), field), 1);
    EXPECT_EQ(Count(message.translations.at(0), "{"), Count(message.id, "{"));
  }
  EXPECT_EQ(entries, 3);
  ASSERT_EQ(std::system("msgfmt --version >/dev/null 2>&1"), 0)
      << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
  EXPECT_EQ(std::system(absl::StrCat("msgfmt --check-format --use-fuzzy -o /dev/null ", po).c_str()), 0);
}

// The catalogue's project name stays byte for byte, its small letters too,
// first in a suggestion as elsewhere.
TEST_F(LocalizeFileTest, ProjectNameKeepsItsCase) {
  const std::string po = Path("lantern.po");
  const LocalizeRun run = RunLocalize(absl::StrCat(
      "--output ", po, " ", LW_LOCALIZE_TESTDATA, "/localize_en_de_project_name_recased.pot 2>&1"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(Read("lantern.po"));
  ASSERT_TRUE(catalog.ok()) << catalog.status();
  int entries = 0;
  for (const auto& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (message.IsHeader()) continue;
    ++entries;
    SCOPED_TRACE(absl::StrCat(message.id, " -> ", message.translations.at(0)));
    EXPECT_EQ(Count(message.translations.at(0), "lantern"), 1);
    EXPECT_EQ(Count(message.translations.at(0), "Lantern"), 0);
  }
  EXPECT_EQ(entries, 4);
}

// printf's blank flag in a file of strings, both ways: "% d" and the
// conversions with it come back as written, at the start, inside and at
// the end of a line; a percentage before a word stays text.
TEST_F(LocalizeFileTest, BlankFlagConversionsComeBackAsWritten) {
  const struct {
    const char* languages;
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;  // and what it keeps
  } kDirections[] = {
      {"--from de --to en",
       {{"% d Tage", {"% d "}},
        {"Noch % d Tage", {"% d "}},
        {"Gel\u00F6scht: % d", {": % d"}},
        {"%1$ d von %2$ d Dateien", {"%1$ d", "%2$ d"}},
        {"50 % der Nutzer", {"50 % "}}}},
      {"--from en --to de",
       {{"% d days left", {"% d "}},
        {"Files: % d", {": % d"}},
        {"Only %- 8s remain", {"%- 8s"}},
        {"DELETE % d FILES", {" % d "}}}},
  };
  for (const auto& direction : kDirections) {
    std::string input;
    for (const auto& [line, kept] : direction.lines) absl::StrAppend(&input, line, "\n");
    const LocalizeRun run = RunLocalize(absl::StrCat(direction.languages, " ",
                                                     Write("blank.txt", input), " 2>/dev/null"));
    // 1: a line was reported.
    ASSERT_LE(run.exit_code, 1);
    const std::vector<std::string> out = absl::StrSplit(run.out, '\n');
    ASSERT_EQ(out.size(), direction.lines.size() + 1) << run.out;
    for (size_t i = 0; i < direction.lines.size(); ++i) {
      const auto& [line, kept] = direction.lines[i];
      SCOPED_TRACE(absl::StrCat(line, " -> ", out[i]));
      EXPECT_NE(out[i], line) << "nothing translated";
      for (const std::string& piece : kept) EXPECT_EQ(Count(out[i], piece), 1) << piece;
      // "der" is a word, no conversion's letter.
      if (absl::StrContains(line, "% der")) EXPECT_EQ(Count(out[i], "% d"), 0);
    }
  }
}

// The catalogue's project name, from its header, is a name its strings
// keep as written: first, inside and last, quoted; not where an article
// makes it the word. A text file of the same strings has no project.
TEST_F(LocalizeFileTest, TheProjectNameOfTheHeaderIsKeptInItsStrings) {
  const std::vector<std::string> strings = {
      "baobab shows the size of each folder.", "Scan the disk with \"baobab\"",
      "Open baobab", "Plant a baobab in the garden."};
  std::string pot =
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: baobab 44\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const std::string& text : strings) {
    absl::StrAppend(&pot, "\nmsgid \"", absl::StrReplaceAll(text, {{"\"", "\\\""}}),
                    "\"\nmsgstr \"\"\n");
  }
  const LocalizeRun run = RunLocalize(Write("baobab.pot", pot) + " 2>&1");
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(run.out);
  ASSERT_TRUE(catalog.ok()) << catalog.status() << "\n" << run.out;
  std::vector<std::string> translations;
  for (const auto& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (!message.IsHeader()) translations.push_back(message.translations.at(0));
  }
  ASSERT_EQ(translations.size(), strings.size()) << run.out;
  // The dictionaries' word for the tree is "Affenbrotbaum".
  for (size_t i = 0; i + 1 < strings.size(); ++i) {
    EXPECT_THAT(translations[i], HasSubstr("aobab")) << strings[i];
    EXPECT_THAT(translations[i], Not(HasSubstr("Affenbrot"))) << strings[i];
  }
  EXPECT_THAT(translations.back(), HasSubstr("Affenbrot"));

  // The same strings as lines of a text file: the tree's word everywhere.
  std::string lines;
  for (const std::string& text : strings) absl::StrAppend(&lines, text, "\n");
  const LocalizeRun plain = RunLocalize(Write("strings.txt", lines) + " 2>&1");
  ASSERT_EQ(plain.exit_code, 0) << plain.out;
  const std::vector<std::string> plain_lines = absl::StrSplit(plain.out, '\n');
  ASSERT_GE(plain_lines.size(), strings.size()) << plain.out;
  for (size_t i = 0; i < strings.size(); ++i) {
    EXPECT_THAT(plain_lines[i], HasSubstr("Affenbrot")) << strings[i];
  }
}

// --output writes the output and nothing else: into a device or FIFO, the
// file a link leads to in place of that file, never the input.
TEST_F(LocalizeFileTest, OutputGoesWhereItLeadsAndNothingElse) {
  const std::string input = Write("strings.txt", "house\n");
  const LocalizeRun expected = RunLocalize(absl::StrCat(input, " 2>/dev/null"));
  ASSERT_EQ(expected.exit_code, 0);
  ASSERT_EQ(expected.out, "Haus\n");
  const auto localize = [&](const std::string& output) {
    return RunLocalize(absl::StrCat("--output ", output, " ", input, " 2>&1"));
  };

  // Devices stay devices.
  for (const char* device : {"/dev/null", "/dev/stdout"}) {
    const LocalizeRun run = localize(device);
    EXPECT_EQ(run.exit_code, 0) << device << ": " << run.out;
    EXPECT_EQ(run.out, std::string(device) == "/dev/stdout" ? expected.out : "") << device;
  }
  // The file standard output appends to, named /dev/stdout or by its own
  // name, is appended to as without --output: its earlier lines stay.
  for (const std::string& output : {std::string("/dev/stdout"), Path("all.txt")}) {
    Write("all.txt", "an earlier line\n");
    const LocalizeRun run = RunLocalize(
        absl::StrCat("--output ", output, " ", input, " >>", Path("all.txt"), " 2>/dev/null"));
    EXPECT_EQ(run.exit_code, 0) << output;
    EXPECT_EQ(Read("all.txt"), "an earlier line\n" + expected.out) << output;
    fs::remove(Path("all.txt"));
  }
  const LocalizeRun full = localize("/dev/full");
  EXPECT_EQ(full.exit_code, 3);
  EXPECT_EQ(full.out, "lingoweave-localize: cannot write /dev/full: no space left on device\n");
  for (const char* device : {"/dev/null", "/dev/full"}) {
    struct stat status;
    ASSERT_EQ(stat(device, &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << device << " is no longer a device";
  }

  // A FIFO with a reader: the output fits its buffer, so the program ends
  // before the reader reads.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  const int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const LocalizeRun intoFifo = localize(Path("fifo"));
  EXPECT_EQ(intoFifo.exit_code, 0) << intoFifo.out;
  char buffer[256];
  const ssize_t got = read(reader, buffer, sizeof(buffer));
  close(reader);
  EXPECT_EQ(std::string(buffer, std::max<ssize_t>(got, 0)), expected.out);
  EXPECT_EQ(fs::status(Path("fifo")).type(), fs::file_type::fifo);

  // A link leads to the file replaced, and stays a link; a dangling link
  // to the file made.
  fs::create_directory(Path("sub"));
  Write("sub/target.txt", "old\n");
  fs::create_symlink("sub/target.txt", Path("link"));
  fs::create_symlink(Path("sub/new.txt"), Path("dangling"));
  for (const char* link : {"link", "dangling"}) {
    const LocalizeRun run = localize(Path(link));
    EXPECT_EQ(run.exit_code, 0) << link << ": " << run.out;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path(link)))) << link;
  }
  EXPECT_EQ(Read("sub/target.txt"), expected.out);
  EXPECT_EQ(Read("sub/new.txt"), expected.out);
  std::set<std::string> inSub;
  for (const auto& entry : fs::directory_iterator(Path("sub"))) {
    inSub.insert(entry.path().filename().string());
  }
  EXPECT_EQ(inSub, (std::set<std::string>{"new.txt", "target.txt"}));

  // The input, under any name, is refused and kept.
  fs::create_symlink("strings.txt", Path("input-link"));
  fs::create_hard_link(input, Path("input-hard"));
  for (const std::string& same :
       {input, Path("input-link"), Path("input-hard"), Path("sub/../strings.txt")}) {
    const LocalizeRun run = localize(same);
    EXPECT_EQ(run.exit_code, 2) << same;
    EXPECT_EQ(run.out, absl::StrCat("lingoweave-localize: --output ", same,
                                    " is the input file: it would be lost\n"));
    EXPECT_EQ(Read("strings.txt"), "house\n");
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"dangling", "fifo", "input-hard", "input-link", "link",
                                            "strings.txt", "sub"}));
}

// Killed by SIGTERM, SIGINT or SIGHUP, the program removes its data root
// and its temporary output file before it dies.
TEST_F(LocalizeFileTest, ASignalLeavesNoTemporaryFiles) {
  // Every entry's translation is broken, so that --verbose has a line to
  // say of each: more than a pipe holds, which the test does not read, so
  // the program waits, its temporary files made, until the signal comes.
  std::string po =
      "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; "
      "charset=UTF-8\\n\"\n";
  for (int i = 0; i < 5000; ++i) {
    absl::StrAppend(&po, "\n#, c-format\nmsgid \"Number ", i, " of %d\"\nmsgstr \"Nummer\"\n");
  }
  const std::string input = Write("broken.po", po);
  fs::create_directory(Path("tmp"));
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As a shell's foreground command has them, whatever the test's are.
      for (const int taken : {SIGTERM, SIGINT, SIGHUP}) ::signal(taken, SIG_DFL);
      setenv("TMPDIR", Path("tmp").c_str(), 1);
      dup2(errors[1], STDERR_FILENO);
      close(errors[0]);
      close(errors[1]);
      execl(LW_LOCALIZE_PROGRAM, LW_LOCALIZE_PROGRAM, "--verbose", "--output",
            Path("out.po").c_str(), input.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(errors[1]);
    // Waits for the data root, a minute at most.
    bool made = false;
    for (int poll = 0; poll < 6000 && !made; ++poll) {
      made = !fs::is_empty(Path("tmp"));
      if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made) << "no data root";
    ASSERT_EQ(kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(errors[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
    EXPECT_TRUE(fs::is_empty(Path("tmp"))) << signal;
    EXPECT_EQ(Names(), (std::set<std::string>{"broken.po", "tmp"})) << signal;
  }
}

// The program started in the background on a file of 4000 strings, its
// standard output (20 KB) a pipe of one page, so that it waits on its reader
// with everything made, its temporary directory the test's "tmp", standard error
// into the file "errors", the `ignored` signals ignored and the others at
// their default.
class LocalizeBackgroundTest : public LocalizeFileTest {
 protected:
  void Start(const std::vector<int>& ignored) {
    std::string strings;
    for (int i = 0; i < 4000; ++i) absl::StrAppend(&strings, i % 2 == 0 ? "house\n" : "dog\n");
    const std::string input = Write("strings.txt", strings);
    fs::create_directory(Path("tmp"));
    const std::string errors = Path("errors");
    std::vector<std::string> environment = {absl::StrCat("TMPDIR=", Path("tmp"))};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (!absl::StartsWith(*variable, "TMPDIR=")) environment.push_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_GE(fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        const bool ignore = std::find(ignored.begin(), ignored.end(), signal) != ignored.end();
        ::signal(signal, ignore ? SIG_IGN : SIG_DFL);
      }
      const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (error < 0 || dup2(out[1], STDOUT_FILENO) < 0 || dup2(error, STDERR_FILENO) < 0) {
        _exit(127);
      }
      const char* argv[] = {LW_LOCALIZE_PROGRAM, input.c_str(), nullptr};
      execve(LW_LOCALIZE_PROGRAM, const_cast<char**>(argv), envp.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }

  // Reads up to the end of the first line, which the program writes once
  // the translations are done.
  std::string FirstLine() {
    std::string line;
    char byte;
    while (line.empty() || line.back() != '\n') {
      const ssize_t got = read(out_, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      line.push_back(byte);
    }
    return line;
  }

  // The program's wait status, once it ended; the rest of its output is
  // read and dropped.
  int Wait() {
    if (out_ >= 0) {
      char buffer[4096];
      while (read(out_, buffer, sizeof(buffer)) > 0) {
      }
      CloseOutput();
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, 0);
    if (ended == pid_) pid_ = -1;
    return status;
  }
  void CloseOutput() {
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

  void TearDown() override {
    CloseOutput();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    LocalizeFileTest::TearDown();
  }

  // The bytes left under "tmp": files' sizes and links' targets, no link
  // followed.
  uintmax_t BytesLeft() const {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Path("tmp"))) {
      if (entry.is_symlink()) {
        bytes += fs::read_symlink(entry.path()).string().size();
      } else if (entry.is_regular_file()) {
        bytes += entry.file_size();
      }
    }
    return bytes;
  }

  pid_t pid_ = -1;
  int out_ = -1;
};

// The demo package is linked, never copied: a pipe closed early (as by
// `| head -1`) leaves nothing, and kill -9 a few small files at most. The
// package itself gets nothing written into it.
TEST_F(LocalizeBackgroundTest, NoEndLeavesMoreThanAFewKilobytes) {
  // Each directory's time of its last change of entries.
  const auto directoriesOfThePackage = [] {
    std::vector<std::pair<std::string, int64_t>> directories;
    const auto add = [&directories](const std::string& path) {
      struct stat status;
      if (stat(path.c_str(), &status) != 0) return;
      directories.emplace_back(path, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
    };
    add(LW_DEMO_PACKAGE_DIR);
    for (const auto& entry : fs::recursive_directory_iterator(LW_DEMO_PACKAGE_DIR)) {
      if (entry.is_directory()) add(entry.path().string());
    }
    return directories;
  };
  const auto package = directoriesOfThePackage();
  enum class End { kPipeClosed, kPipeClosedSigpipeIgnored, kKilled };
  for (const End end : {End::kPipeClosed, End::kPipeClosedSigpipeIgnored, End::kKilled}) {
    const std::string name = end == End::kPipeClosed               ? "pipe closed"
                             : end == End::kPipeClosedSigpipeIgnored ? "SIGPIPE ignored"
                                                                     : "kill -9";
    Start(end == End::kPipeClosedSigpipeIgnored ? std::vector<int>{SIGPIPE} : std::vector<int>{});
    ASSERT_EQ(FirstLine(), "Haus\n") << name << ": " << Read("errors");
    if (end == End::kKilled) ASSERT_EQ(kill(pid_, SIGKILL), 0);
    CloseOutput();
    const int status = Wait();
    switch (end) {
      case End::kPipeClosed:  // as a filter ends
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        EXPECT_EQ(Read("errors"), "");
        EXPECT_TRUE(fs::is_empty(Path("tmp")));
        break;
      case End::kPipeClosedSigpipeIgnored:  // one line, not one per write
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        EXPECT_EQ(Read("errors"), "lingoweave-localize: cannot write output: broken pipe\n");
        EXPECT_TRUE(fs::is_empty(Path("tmp")));
        break;
      case End::kKilled:
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_LE(BytesLeft(), 16u << 10);
        break;
    }
    fs::remove_all(Path("tmp"));
  }
  EXPECT_EQ(directoriesOfThePackage(), package);
}

// A signal ignored at start (nohup, a background job of a shell) stays
// ignored; SIGTERM after it still ends the program and removes its files.
// Were the ignored signal taken, it would be the one the program dies of:
// a waiting thread takes the lower-numbered of two pending signals first.
TEST_F(LocalizeBackgroundTest, ASignalIgnoredAtStartStaysIgnored) {
  for (const int ignored : {SIGHUP, SIGINT}) {
    Start({ignored});
    ASSERT_EQ(FirstLine(), "Haus\n") << Read("errors");
    ASSERT_EQ(kill(pid_, ignored), 0);
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    const int status = Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << ignored << ": " << status;
    EXPECT_TRUE(fs::is_empty(Path("tmp"))) << ignored;
    fs::remove_all(Path("tmp"));
  }
}

// The README's example, pasted from the project root.
TEST_F(LocalizeFileTest, TheSampleTemplateBecomesACatalogueMsgfmtAccepts) {
  const std::string sample = LW_LOCALIZE_TESTDATA "/notes.pot";
  const LocalizeRun run =
      RunLocalize(absl::StrCat("--output ", Path("de.po"), " ", sample, " 2>&1"));
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::string po = Read("de.po");
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(po);
  ASSERT_TRUE(catalog.ok()) << catalog.status();
  int suggested = 0;
  for (const auto& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (message.IsHeader()) continue;
    const std::vector<std::string> flags = message.Flags();
    const bool fuzzy = std::count(flags.begin(), flags.end(), "fuzzy") == 1;
    EXPECT_EQ(fuzzy, !message.IsUntranslated()) << message.id;
    suggested += fuzzy ? 1 : 0;
  }
  EXPECT_GE(suggested, 10) << po;
  ASSERT_EQ(std::system("msgfmt --version >/dev/null 2>&1"), 0)
      << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
  const std::string check =
      absl::StrCat("msgfmt --check-format --use-fuzzy -o /dev/null ", Path("de.po"), " 2>&1");
  EXPECT_EQ(std::system(check.c_str()), 0) << po;
}

}  // namespace
