#include "examples/localize/string_file.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every string of every group localised by `localize`.
Localizations LocalizeAll(
    const StringFile& file,
    const std::function<Localization(const StringGroup&, absl::string_view)>& localize) {
  Localizations localizations;
  for (const StringGroup& group : file.Groups()) {
    std::vector<Localization>& localized = localizations.emplace_back();
    for (const SourceString& string : group.strings) {
      localized.push_back(localize(group, string.text));
    }
  }
  return localizations;
}

// A fixed table of localisations, whatever the group.
Localizations FromTable(const StringFile& file, const std::map<std::string, Localization>& table) {
  Localizations localizations;
  for (const StringGroup& group : file.Groups()) {
    std::vector<Localization>& localized = localizations.emplace_back();
    for (const SourceString& string : group.strings) {
      const auto it = table.find(std::string(string.text));
      // A string missing from the table ends the group's list: the rest
      // were not localised.
      if (it == table.end()) break;
      localized.push_back(it->second);
    }
  }
  return localizations;
}

StringFile ReadOrDie(absl::string_view path, absl::string_view bytes) {
  absl::StatusOr<StringFile> file = StringFile::Read(path, std::string(bytes));
  EXPECT_TRUE(file.ok()) << file.status() << "\n" << bytes;
  if (!file.ok()) std::abort();
  return *std::move(file);
}

// The entries of a catalogue, by msgctxt and msgid.
using EntryKey = std::pair<absl::optional<std::string>, std::string>;

TEST(StringFileTest, LinesComeBackInOrderWithTheirEndings) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::map<std::string, Localization> table = {
      {"Close %s", {"", "its translation \"Zu\n\" would not keep its placeholders"}},
      {"Open", {"Öffnen", absl::nullopt}},
  };
  const std::vector<Case> cases = {
      {"Open\n\nClose %s\nOpen\n", "Öffnen\n\nClose %s\nÖffnen\n"},
      {"Open\r\n\r\nOpen", "Öffnen\r\n\r\nÖffnen"},
      {"\n\n", "\n\n"},
      {"", ""},
      {"Open\r", "Öffnen\r"},
      {"Unknown\n", "Unknown\n"},  // a string with no localisation stays
  };
  for (const Case& c : cases) {
    const StringFile file = ReadOrDie("strings.txt", c.input);
    EXPECT_FALSE(file.IsTemplate());
    std::vector<std::string> notes;
    EXPECT_EQ(file.Write(FromTable(file, table), "de",
                         [&notes](int line, NoteKind, absl::string_view note) {
                           notes.push_back(absl::StrCat(line, ": ", note));
                         }),
              c.output)
        << c.input;
    if (absl::StrContains(c.input, "Close")) {
      // On one line.
      EXPECT_THAT(notes, ElementsAre("3: left untranslated: its translation \"Zu \" would not "
                                     "keep its placeholders"));
    }
  }
  const StringFile file = ReadOrDie("strings.txt", "\nOpen\nClose %s\nOpen\n");
  ASSERT_EQ(file.Groups().size(), 1u);
  EXPECT_TRUE(file.Groups()[0].formatFlags.empty());
  const std::vector<SourceString>& strings = file.Groups()[0].strings;
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].text, "Close %s");
  EXPECT_EQ(strings[0].line, 3);
  EXPECT_EQ(strings[1].text, "Open");
  EXPECT_EQ(strings[1].line, 2);
}

TEST(StringFileTest, StringsPastTheLimitAndBytesThatAreNotTextAreRefused) {
  const std::string longest(kMaxStringBytes, 'a');
  const std::string tooLong(kMaxStringBytes + 1, 'a');
  EXPECT_TRUE(StringFile::Read("a.txt", "x\n" + longest + "\n").ok());
  struct Case {
    std::string path;
    std::string input;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a.txt", "x\n" + tooLong + "\n", "line 2: a string of 4097 bytes, longer than the 4096"},
      {"a.pot", "msgid \"" + tooLong + "\"\nmsgstr \"\"\n", "line 1: a msgid of 4097 bytes"},
      {"a.po", "msgid \"a\"\nmsgid_plural \"" + tooLong + "\"\nmsgstr[0] \"\"\n",
       "line 1: a msgid_plural of 4097 bytes"},
      {"a.txt", "ok\nbad \xE4 byte\n", "line 2, byte 5: bytes that are not UTF-8"},
      {"a.pot", "msgid \"a\"\nmsgstr \"\"\nmsgid \"b\"\n", "line 3: msgid without msgstr"},
      // Recognised by its header, whatever its name.
      {"a.txt", "# title\nmsgid \"\"\nmsgstr \"\"\n\nmsgid \"x\n", "line 5: unterminated string"},
      {"a.pot",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH\\n\"\n",
       "the header's charset 'NO-SUCH' is not one that can be read"},
      {"a.pot",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-8\\n\"\n\nmsgid \"\xFB\"\n"
       "msgstr \"\"\n",
       "line 4, byte 8: bytes that are not ISO-8859-8"},
  };
  for (const Case& c : cases) {
    const absl::StatusOr<StringFile> file = StringFile::Read(c.path, c.input);
    ASSERT_FALSE(file.ok()) << c.error;
    EXPECT_THAT(std::string(file.status().message()), HasSubstr(c.error));
  }
  // A translated entry is not localised, so its length is no matter.
  EXPECT_TRUE(StringFile::Read("a.po", "msgid \"" + tooLong + "\"\nmsgstr \"x\"\n").ok());
}

constexpr char kNotesTemplate[] = R"(# Notes, a small program.
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: notes 1.0\n"
"Language: \n"
"Content-Type: text/plain; charset=CHARSET\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

#. TRANSLATORS: the window's title
#: src/main.c:12
#, c-format
msgctxt "window"
msgid "Notes of %s"
msgstr ""

#~ msgid "Old"
#~ msgstr ""

#: src/list.c:7
#, c-format
#, no-wrap
msgid "One note"
msgid_plural "%d notes"
msgstr[0] ""
msgstr[1] ""

#, c-format
msgid "%s: %d left"
msgstr ""

msgid "Notes of %s"
msgstr ""

msgid "Quit"
msgstr "Beenden"
)";

TEST(StringFileTest, ATemplateBecomesACatalogueOfFuzzySuggestions) {
  const StringFile file = ReadOrDie("notes.pot", kNotesTemplate);
  EXPECT_TRUE(file.IsTemplate());
  // Grouped by the flags that decide the format; a string in two groups
  // is in each; the entry a translator filled in and the obsolete one are
  // not asked for.
  ASSERT_EQ(file.Groups().size(), 2u);
  std::map<std::vector<std::string>, std::vector<std::pair<std::string, int>>> groups;
  for (const StringGroup& group : file.Groups()) {
    for (const SourceString& string : group.strings) {
      groups[group.formatFlags].emplace_back(string.text, string.line);
    }
  }
  using Strings = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(groups[{"c-format"}],
            (Strings{{"%d notes", 23}, {"%s: %d left", 29}, {"Notes of %s", 13}, {"One note", 23}}));
  EXPECT_EQ(groups[{}], (Strings{{"Notes of %s", 32}}));

  Localizations localizations = LocalizeAll(file, [](const StringGroup& group, absl::string_view text) {
    const std::map<std::string, Localization> table = {
        {"Notes of %s", {"Notizen von %s", absl::nullopt}},
        {"One note", {"Eine Notiz", absl::nullopt}},
        {"%d notes", {"%d Notizen", absl::nullopt}},
        {"%s: %d left", {"", "its translation \"%s: übrig\" would lose %d"}},
    };
    Localization localization = table.at(std::string(text));
    // Outside C's format, the engine kept its words.
    if (group.formatFlags.empty()) localization = {"Notizen von %s", absl::nullopt};
    return localization;
  });
  std::vector<std::string> notes;
  const std::string po =
      file.Write(localizations, "de", [&notes](int line, NoteKind, absl::string_view note) {
        notes.push_back(absl::StrCat(line, ": ", note));
      });
  EXPECT_EQ(po, R"(# Notes, a small program.
msgid ""
msgstr ""
"Project-Id-Version: notes 1.0\n"
"Language: de\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
"MIME-Version: 1.0\n"
"Content-Transfer-Encoding: 8bit\n"

#. TRANSLATORS: the window's title
#: src/main.c:12
#, fuzzy, c-format
msgctxt "window"
msgid "Notes of %s"
msgstr "Notizen von %s"

#~ msgid "Old"
#~ msgstr ""

#: src/list.c:7
#, fuzzy, c-format, no-wrap
msgid "One note"
msgid_plural "%d notes"
msgstr[0] "Eine Notiz"
msgstr[1] "%d Notizen"

# left untranslated: its translation "%s: übrig" would lose %d
#, c-format
msgid "%s: %d left"
msgstr ""

#, fuzzy
msgid "Notes of %s"
msgstr "Notizen von %s"

msgid "Quit"
msgstr "Beenden"
)");
  EXPECT_THAT(notes, ElementsAre("29: left untranslated: its translation \"%s: übrig\" would lose %d"));

  // A plural entry of which one form is kept stays untranslated whole; a
  // string not localised at all says so; a template without a header gets
  // one, and its line endings.
  const StringFile bare = ReadOrDie(
      "bare.pot",
      "msgid \"One note\"\r\nmsgid_plural \"%d notes\"\r\nmsgstr[0] \"\"\r\nmsgstr[1] \"\"\r\n\r\n"
      "msgid \"Quit\"\r\nmsgstr \"\"\r\n");
  const std::string written = bare.Write(
      FromTable(bare, {{"%d notes", {"", "its translation failed"}}, {"One note", {"Eine", {}}}}),
      "en");
  EXPECT_EQ(written,
            "msgid \"\"\r\nmsgstr \"\"\r\n\"Language: en\\n\"\r\n\"MIME-Version: 1.0\\n\"\r\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\r\n"
            "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\r\n\r\n"
            "# left untranslated: plural: its translation failed\r\n"
            "msgid \"One note\"\r\nmsgid_plural \"%d notes\"\r\nmsgstr[0] \"\"\r\nmsgstr[1] \"\"\r\n"
            "\r\n# left untranslated: it was not localised\r\nmsgid \"Quit\"\r\nmsgstr \"\"\r\n");
}

// A suggestion that did not keep something of its source is written, fuzzy
// as every suggestion, with what it did not keep as a translator's comment
// and the words it kept as names undecided as another; such a comment an
// earlier run left goes as the other notes do. The writer counts the
// strings it localised and those it reported.
TEST(StringFileTest, AReportedSuggestionSaysWhatInComments) {
  const std::map<std::string, Localization> table = {
      {"Update interval is too short.",
       {"Aktualisieren Abstand ist zu kurz.", absl::nullopt, "the statement came out as a command"}},
      {"One file", {"Eine Datei", absl::nullopt, absl::nullopt, {"Cedar"}}},
      {"Two files", {"Zwei Datei", absl::nullopt, "\"Datei\" after 2 in the singular", {"Cedar"}}},
      {"Quit", {"Beenden", absl::nullopt, absl::nullopt}},
      {"Sync with Paper Moon", {"Mit Paper Moon abgleichen", absl::nullopt, absl::nullopt,
                                {"Paper Moon", "Oak"}}},
      {"Close %s", {"", "its translation failed", absl::nullopt, {"Oak"}}},
  };
  const StringFile catalogue = ReadOrDie(
      "files.pot",
      "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n"
      "msgid \"Update interval is too short.\"\nmsgstr \"\"\n\n"
      "msgid \"One file\"\nmsgid_plural \"Two files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
      "# not all kept: an earlier run's\n# kept as written, as names: \"X\"\n"
      "msgid \"Quit\"\nmsgstr \"\"\n\n"
      "msgid \"Sync with Paper Moon\"\nmsgstr \"\"\n\n"
      "msgid \"Close %s\"\nmsgstr \"\"\n\n"
      "msgid \"Done\"\nmsgstr \"Fertig\"\n");
  std::vector<std::string> notes;
  const auto hear = [&notes](int line, NoteKind kind, absl::string_view note) {
    notes.push_back(
        absl::StrCat(line, kind == NoteKind::kReported ? " reported: " : " other: ", note));
  };
  std::string written;
  const WriteCounts counts = catalogue.Write(
      FromTable(catalogue, table), "de",
      [&written](absl::string_view bytes) { absl::StrAppend(&written, bytes); }, hear);
  EXPECT_EQ(written,
            "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"MIME-Version: 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n"
            "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
            "# not all kept: the statement came out as a command\n#, fuzzy\n"
            "msgid \"Update interval is too short.\"\n"
            "msgstr \"Aktualisieren Abstand ist zu kurz.\"\n\n"
            "# not all kept: plural: \"Datei\" after 2 in the singular\n"
            "# kept as written, as names: \"Cedar\"\n#, fuzzy\n"
            "msgid \"One file\"\nmsgid_plural \"Two files\"\n"
            "msgstr[0] \"Eine Datei\"\nmsgstr[1] \"Zwei Datei\"\n\n"
            "#, fuzzy\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
            "# kept as written, as names: \"Paper Moon\", \"Oak\"\n#, fuzzy\n"
            "msgid \"Sync with Paper Moon\"\nmsgstr \"Mit Paper Moon abgleichen\"\n\n"
            "# left untranslated: its translation failed\nmsgid \"Close %s\"\nmsgstr \"\"\n\n"
            "msgid \"Done\"\nmsgstr \"Fertig\"\n");
  EXPECT_THAT(notes, ElementsAre("4 reported: not all kept: the statement came out as a command",
                                 "7 reported: not all kept: plural: \"Datei\" after 2 in the "
                                 "singular",
                                 "7 reported: kept as written, as names: \"Cedar\"",
                                 "17 reported: kept as written, as names: \"Paper Moon\", \"Oak\"",
                                 "20 other: left untranslated: its translation failed"));
  // Of the five entries it localised (a translator's own stays), three
  // were reported; one left untranslated is not.
  EXPECT_EQ(counts.strings, 5);
  EXPECT_EQ(counts.reported, 3);

  // A text file's line is written with a note for each report.
  const StringFile lines = ReadOrDie(
      "strings.txt", "Quit\nUpdate interval is too short.\n\nSync with Paper Moon\nClose %s\n");
  notes.clear();
  written.clear();
  const WriteCounts lineCounts = lines.Write(
      FromTable(lines, table), "de",
      [&written](absl::string_view bytes) { absl::StrAppend(&written, bytes); }, hear);
  EXPECT_EQ(written, "Beenden\nAktualisieren Abstand ist zu kurz.\n\nMit Paper Moon abgleichen\n"
                     "Close %s\n");
  EXPECT_THAT(notes, ElementsAre("2 reported: not all kept: the statement came out as a command",
                                 "4 reported: kept as written, as names: \"Paper Moon\", \"Oak\"",
                                 "5 other: left untranslated: its translation failed"));
  EXPECT_EQ(lineCounts.strings, 4);
  EXPECT_EQ(lineCounts.reported, 2);
}

// A suggestion is written only where msgfmt would take it for the entry and
// it keeps the entry's tags; otherwise the entry stays untranslated, saying
// why.
TEST(StringFileTest, SuggestionsMsgfmtWouldRefuseAreNotWritten) {
  struct Case {
    std::string entry;  // flags, msgid and msgid_plural
    std::map<std::string, Localization> table;
    std::string refusal;  // empty: the suggestion is written
  };
  const std::vector<Case> cases = {
      {"msgid \"Done\\n\"\nmsgstr \"\"", {{"Done\n", {"Fertig", {}}}},
       "'msgid' and 'msgstr' entries do not both end with '\\n'"},
      {"msgid \"\\nDone\"\nmsgstr \"\"", {{"\nDone", {"Fertig", {}}}},
       "'msgid' and 'msgstr' entries do not both begin with '\\n'"},
      {"msgid \"Done\"\nmsgstr \"\"", {{"Done", {"Fertig\n", {}}}},
       "'msgid' and 'msgstr' entries do not both end with '\\n'"},
      {"#, c-format\nmsgid \"%d files\"\nmsgstr \"\"", {{"%d files", {"Dateien", {}}}},
       "number of format specifications in 'msgid' and 'msgstr' does not match"},
      {"#, c-format\nmsgid \"%d of %s\"\nmsgstr \"\"", {{"%d of %s", {"%s von %d", {}}}},
       "format specifications in 'msgid' and 'msgstr' for argument 1 are not the same"},
      {"#, python-format\nmsgid \"%(n)d files\"\nmsgstr \"\"",
       {{"%(n)d files", {"%(m)d Dateien", {}}}},
       "a format specification for argument 'm', as in 'msgstr', doesn't exist in 'msgid'"},
      // Not a format string: msgfmt takes it, the tags still count.
      {"msgid \"%d files\"\nmsgstr \"\"", {{"%d files", {"Dateien", {}}}}, "%d"},
      {"msgid \"<b>Bold</b> text\"\nmsgstr \"\"", {{"<b>Bold</b> text", {"Fetter Text", {}}}},
       "<b>"},
      {"#, no-c-format\nmsgid \"100% sure\"\nmsgstr \"\"",
       {{"100% sure", {"100% sicher", {}}}}, ""},
      // The form of one may leave the number out; the other may not.
      {"#, c-format\nmsgid \"One file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] "
       "\"\"",
       {{"%d files", {"%d Dateien", {}}}, {"One file", {"Eine Datei", {}}}}, ""},
      {"#, c-format\nmsgid \"One file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] "
       "\"\"",
       {{"%d files", {"Dateien", {}}}, {"One file", {"Eine Datei", {}}}},
       "number of format specifications in 'msgid_plural' and 'msgstr[1]' does not match"},
      {"msgid \"One file\"\nmsgid_plural \"Files\\n\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"",
       {{"Files\n", {"Dateien\n", {}}}, {"One file", {"Eine Datei", {}}}},
       "'msgid' and 'msgid_plural' entries do not both end with '\\n'"},
      {"msgid \"Quit\"\nmsgstr \"\"", {{"Quit", {"", {}}}}, "its translation is empty"},
      // msgfmt takes these, but the suggestion does not keep the
      // placeholders as written, in their order: in kind, count or order.
      {"#, c-format\nmsgid \"%x bytes\"\nmsgstr \"\"", {{"%x bytes", {"%X Bytes", {}}}},
       "keep the placeholders as written"},
      {"#, c-format\nmsgid \"%1$s of %2$s\"\nmsgstr \"\"",
       {{"%1$s of %2$s", {"%2$s: %1$s", {}}}}, "(%1$s %2$s -> %2$s %1$s)"},
      {"#, python-brace-format\nmsgid \"{a} and {b}\"\nmsgstr \"\"",
       {{"{a} and {b}", {"{b} und {a}", {}}}}, "keep the placeholders as written"},
      {"msgid \"{0} of {1}\"\nmsgstr \"\"", {{"{0} of {1}", {"{1} von {0}", {}}}},
       "keep the placeholders as written"},
      {"msgid \"% d days\"\nmsgstr \"\"", {{"% d days", {"% D Tage", {}}}},
       "'D' is not a valid conversion specifier"},
      // msgfmt checks nothing of a source it cannot read as a format string.
      {"#, python-brace-format\nmsgid \"Open {item[the file and the folder and the window and "
       "the list and the picture and the account and the user and the message]} now\"\nmsgstr "
       "\"\"",
       {{"Open {item[the file and the folder and the window and the list and the picture and the "
         "account and the user and the message]} now",
         {"{Punkt[die Datei und der Ordner und das Fenster und die Liste und das Bild und das "
          "Konto und der Nutzer und die Nachricht]} jetzt \u00F6ffnen",
          {}}}},
       "keep the placeholders as written"},
      {"#, python-brace-format\nmsgid \"{first} and {second} of {item[a b c]}\"\nmsgstr \"\"",
       {{"{first} and {second} of {item[a b c]}", {"{first} und {second} von {item[a b c]}", {}}}},
       ""},
  };
  for (const Case& c : cases) {
    const StringFile file = ReadOrDie("x.pot", c.entry + "\n");
    const std::string written = file.Write(FromTable(file, c.table), "de");
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(written);
    ASSERT_TRUE(read.ok()) << read.status();
    const GettextMessage message = read->Message(read->entries().back());
    if (c.refusal.empty()) {
      EXPECT_FALSE(message.IsUntranslated()) << written;
      EXPECT_THAT(message.Flags(), ::testing::Contains("fuzzy")) << written;
      continue;
    }
    EXPECT_TRUE(message.IsUntranslated()) << written;
    ASSERT_FALSE(message.comments.empty()) << written;
    EXPECT_THAT(std::string(message.comments[0]), HasSubstr("# left untranslated: ")) << written;
    EXPECT_THAT(std::string(message.comments[0]), HasSubstr(c.refusal)) << written;
    EXPECT_THAT(message.Flags(), ::testing::Not(::testing::Contains("fuzzy"))) << written;
  }
}

// A translator's translation stays as written; where msgfmt would refuse
// it, the entry is marked fuzzy with the reason, so that it stays out of
// the compiled catalogue.
TEST(StringFileTest, TranslationsOfTheFileStayAndBrokenOnesBecomeFuzzy) {
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=n != 1;\\n\"\n";
  const std::string good =
      "\n#, c-format\nmsgid \"%d files\"\nmsgstr \"%d Dateien\"\n"
      "\n# Already fuzzy: not compiled, not checked.\n#, fuzzy, c-format\nmsgid \"%s left\"\n"
      "msgstr \"übrig\"\n";
  const StringFile kept = ReadOrDie("de.po", header + good);
  EXPECT_TRUE(kept.Groups().empty());
  EXPECT_EQ(kept.Write({}, "de"), header + good);
  // Marked fuzzy; with two flag lines gettext read the last, without fuzzy.
  const StringFile broken = ReadOrDie(
      "de.po", header +
                   "\n#, fuzzy\n#, c-format\nmsgid \"%d of %d\"\nmsgstr \"%d von\"\n"
                   "\nmsgid \"Done\\n\"\nmsgstr \"Fertig\"\n");
  std::vector<std::string> notes;
  EXPECT_EQ(broken.Write({}, "de",
                         [&notes](int line, NoteKind, absl::string_view note) {
                           notes.push_back(absl::StrCat(line, ": ", note));
                         }),
            header +
                "\n# marked fuzzy: number of format specifications in 'msgid' and 'msgstr' does "
                "not match\n#, fuzzy, c-format\nmsgid \"%d of %d\"\nmsgstr \"%d von\"\n"
                "\n# marked fuzzy: 'msgid' and 'msgstr' entries do not both end with '\\n'\n"
                "#, fuzzy\nmsgid \"Done\\n\"\nmsgstr \"Fertig\"\n");
  EXPECT_THAT(notes, ElementsAre("11: marked fuzzy: number of format specifications in 'msgid' "
                                 "and 'msgstr' does not match",
                                 "14: marked fuzzy: 'msgid' and 'msgstr' entries do not both end "
                                 "with '\\n'"));
}

// The header changes only where it lacks what a catalogue for the language
// needs.
TEST(StringFileTest, TheHeaderIsCompletedOnlyWhereNeeded) {
  const std::string complete =
      "# Title\nmsgid \"\"\nmsgstr \"\"\n\"Language: de_AT\\n\"\n\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=utf-8\\n\"\n\"Content-Transfer-Encoding: 8BIT\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=n>1;\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n";
  EXPECT_EQ(ReadOrDie("de.po", complete).Write({}, "de"), complete);
  struct Case {
    std::string from;      // in the complete header
    std::string to;        // what it becomes before the write
    std::string language;  // the catalogue's
    std::string written;   // in the header written
  };
  const std::vector<Case> cases = {
      {"", "", "en", "\"Language: en\\n\""},
      {"charset=utf-8", "charset=CHARSET", "de", "charset=UTF-8"},
      {"8BIT", "ENCODING", "de", "Content-Transfer-Encoding: 8bit"},
      {"nplurals=2; plural=n>1;", "nplurals=3; plural=0;", "de", "nplurals=2; plural=(n != 1);"},
      {"\"MIME-Version: 1.0\\n\"\n", "", "de", "MIME-Version: 1.0"},
      {"# Title\n", "# Title\n#, fuzzy\n", "en", "Language: en"},
  };
  const size_t entry = complete.find("\n\nmsgid \"a\"");
  for (const Case& c : cases) {
    const std::string broken =
        c.from.empty() ? complete : absl::StrReplaceAll(complete, {{c.from, c.to}});
    const std::string written = ReadOrDie("de.po", broken).Write({}, c.language);
    // Only the header's msgstr changes, and the fuzzy flag of a template.
    EXPECT_EQ(written.substr(written.find("\n\nmsgid \"a\"")), complete.substr(entry));
    EXPECT_TRUE(absl::StartsWith(written, "# Title\nmsgid \"\"\nmsgstr \"\"\n")) << written;
    EXPECT_THAT(written, HasSubstr(c.written)) << written;
    if (c.language == "de") EXPECT_THAT(written, HasSubstr("Language: de_AT")) << written;
  }
}

// The fuzzer's find: a comment of "#", CR and a blank reads back as written.
TEST(StringFileTest, ACommentOfCarriageReturnAndBlankComesBackAsWritten) {
  const StringFile file = ReadOrDie("x.pot", "#\r ");
  const std::string written = file.Write({}, "de");
  EXPECT_TRUE(absl::EndsWith(written, "\n\n#\r ")) << written;
  EXPECT_EQ(ReadOrDie("x.pot", written).Write({}, "de"), written);
}

// Runs a shell command; its exit code and standard output.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};
ToolRun RunTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The gettext tools the oracles run; missing, their tests fail
// (scripts/install-deps.sh installs gettext).
bool HaveGettextTools() {
  return RunTool("msgfmt --version >/dev/null 2>&1 && msgattrib --version >/dev/null 2>&1 && "
                 "msgconv --version >/dev/null 2>&1")
             .exitCode == 0;
}

class GettextToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveGettextTools()) << "msgfmt, msgattrib or msgconv is not installed";
    char pattern[] = "/tmp/string_file_test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The live entries other than the header that `msgattrib ARGUMENTS` keeps.
  std::set<EntryKey> Msgattrib(const std::string& arguments, const std::string& path) {
    const ToolRun run = RunTool(absl::StrCat("msgattrib --no-wrap ", arguments, " ", path,
                                             " 2>/dev/null"));
    EXPECT_EQ(run.exitCode, 0) << arguments << " " << path;
    std::set<EntryKey> keys;
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(run.out);
    EXPECT_TRUE(read.ok()) << read.status() << "\n" << run.out;
    if (!read.ok()) return keys;
    for (const GettextEntry& entry : read->entries()) {
      const GettextMessage message = read->Message(entry);
      if (!entry.obsolete && !message.IsHeader()) keys.emplace(message.context, message.id);
    }
    return keys;
  }
  // msgfmt --statistics' count of translated entries.
  int Translated(const std::string& path) {
    const ToolRun run = RunTool(absl::StrCat("msgfmt --statistics -o /dev/null ", path, " 2>&1"));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const size_t at = run.out.find(" translated message");
    int count = -1;
    if (at == std::string::npos) return -1;
    const size_t start = run.out.find_last_not_of("0123456789", at - 1) + 1;
    EXPECT_TRUE(absl::SimpleAtoi(run.out.substr(start, at - start), &count)) << run.out;
    return count;
  }

  std::string dir_;
};

// A translation that keeps the text's format: "de " after its leading line
// breaks.
std::string Translated(absl::string_view text) {
  const size_t breaks = std::min(text.find_first_not_of('\n'), text.size());
  return absl::StrCat(text.substr(0, breaks), "de ", text.substr(breaks));
}

// Catalogues of every shape, made from a seed.
class CatalogueMaker {
 public:
  explicit CatalogueMaker(unsigned seed) : random_(seed) {}

  struct Made {
    std::string bytes;
    bool crlf;
  };
  // Every live entry translated when `allTranslated`, with a complete
  // header; else any mix.
  Made Make(bool allTranslated) {
    lines_.clear();
    used_.clear();
    const int lineEndings = Pick(3);  // LF, CRLF, or mixed
    const bool header = allTranslated || Pick(4) != 0;
    const bool completeHeader = allTranslated || Pick(2) == 0;
    if (header) {
      if (!completeHeader) Line("# SOME DESCRIPTIVE TITLE.");
      if (!completeHeader) Line("#, fuzzy");
      Line("msgid \"\"");
      Line("msgstr \"\"");
      Line("\"Project-Id-Version: made 1.0\\n\"");
      Line(completeHeader ? "\"Language: de\\n\"" : "\"Language: \\n\"");
      Line("\"MIME-Version: 1.0\\n\"");
      Line(completeHeader ? "\"Content-Type: text/plain; charset=UTF-8\\n\""
                          : "\"Content-Type: text/plain; charset=CHARSET\\n\"");
      Line("\"Content-Transfer-Encoding: 8bit\\n\"");
      Line(completeHeader ? "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\""
                          : "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"");
    }
    const int entries = 1 + Pick(10);
    for (int i = 0; i < entries; ++i) {
      if (!lines_.empty()) {
        for (int blank = Pick(3) == 0 ? 0 : 1 + Pick(2); blank > 0; --blank) Line("");
      }
      if (Pick(5) == 0) {
        Obsolete(i);
      } else {
        Entry(allTranslated);
      }
    }
    Made made;
    made.crlf = lineEndings == 1;
    for (size_t i = 0; i < lines_.size(); ++i) {
      made.bytes += lines_[i];
      const bool last = i + 1 == lines_.size();
      if (last && Pick(4) == 0) break;  // no ending on the last line
      made.bytes += lineEndings == 1 || (lineEndings == 2 && Pick(2) == 0) ? "\r\n" : "\n";
    }
    return made;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  void Line(std::string line) { lines_.push_back(std::move(line)); }
  static std::string Quoted(absl::string_view text) {
    return absl::StrCat("\"", absl::StrReplaceAll(text, {{"\\", "\\\\"}, {"\"", "\\\""},
                                                          {"\n", "\\n"}, {"\t", "\\t"}}),
                        "\"");
  }

  void Obsolete(int i) {
    if (Pick(2) == 0) Line("#, fuzzy");
    if (Pick(2) == 0) Line("#~| msgid \"Older\"");
    Line(absl::StrCat("#~ msgid \"Old ", i, "\""));
    Line(Pick(2) == 0 ? "#~ msgstr \"\"" : absl::StrCat("#~ msgstr \"Alt ", i, "\""));
  }

  void Entry(bool translated) {
    struct Source {
      const char* id;
      const char* plural;  // null: none
    };
    static const Source kSources[] = {
        {"Open the file", nullptr},
        {"Save %s", nullptr},
        {"%d of %d done", nullptr},
        {"\nLeading break", nullptr},
        {"Trailing break\n", nullptr},
        {"Tab\there", nullptr},
        {"Größe: %s", nullptr},
        {"<b>Bold</b> text", nullptr},
        {"Copy %1$s to %2$s", nullptr},
        {"100%% done", nullptr},
        {"Deleted {name}", nullptr},
        {"Line one\nline two\n", nullptr},
        {"One file", "%d files"},
        {"%d folder", "%d folders"},
        {"One item\n", "%d items\n"},
    };
    static const char* const kFormats[] = {"c-format", "no-c-format", "python-format",
                                           "python-brace-format"};
    const Source& source = kSources[Pick(sizeof(kSources) / sizeof(kSources[0]))];
    std::vector<std::string> flags;
    if (Pick(3) != 0) flags.push_back(kFormats[Pick(4)]);
    if (Pick(4) == 0) flags.push_back("no-wrap");
    if (Pick(5) == 0) flags.insert(flags.begin() + Pick(static_cast<int>(flags.size()) + 1), "fuzzy");
    if (Pick(3) == 0) Line("# A translator's comment");
    if (Pick(2) == 0) Line("#. TRANSLATORS: made");
    if (Pick(2) == 0) Line(absl::StrCat("#: src/made.c:", Pick(100)));
    // The flags on one line or spread over several.
    std::vector<std::string> flagLines;
    for (const std::string& flag : flags) {
      if (flagLines.empty() || Pick(2) == 0) {
        flagLines.push_back("#, " + flag);
      } else {
        flagLines.back() += ", " + flag;
      }
    }
    for (const std::string& line : flagLines) Line(line);
    if (Pick(4) == 0) Line("#| msgid \"Earlier\"");
    absl::optional<std::string> context;
    if (Pick(3) == 0) context = absl::StrCat("ctx", Pick(3));
    while (!used_.emplace(context, source.id).second) {
      context = absl::StrCat("ctx", used_.size());
    }
    if (context.has_value()) Line("msgctxt " + Quoted(*context));
    const std::string id = source.id;
    if (id.find('\n') != std::string::npos && id.find('\n') + 1 < id.size() && Pick(2) == 0) {
      // As gettext writes it: a line of the text per line.
      Line("msgid \"\"");
      for (absl::string_view rest = id; !rest.empty();) {
        const size_t length = std::min(rest.find('\n'), rest.size() - 1) + 1;
        Line(Quoted(rest.substr(0, length)));
        rest.remove_prefix(length);
      }
    } else {
      Line("msgid " + Quoted(id));
    }
    const bool filled = translated || Pick(3) == 0;
    if (source.plural != nullptr) {
      Line(absl::StrCat("msgid_plural ", Quoted(source.plural)));
      // The form of one with the number, as msgfmt takes it in every format.
      Line(absl::StrCat("msgstr[0] ", Quoted(filled ? Translated(source.plural) : "")));
      Line(absl::StrCat("msgstr[1] ", Quoted(filled ? Translated(source.plural) : "")));
    } else {
      Line(absl::StrCat("msgstr ", Quoted(filled ? Translated(id) : "")));
    }
  }

  std::mt19937 random_;
  std::vector<std::string> lines_;
  std::set<EntryKey> used_;
};

// The localiser's stand-in: most strings translated keeping their format,
// some kept in the source with a reason, some given a translation that
// breaks their format (msgfmt's checks refuse it where the entry's flags
// say so).
Localization FakeLocalization(const StringGroup& group, absl::string_view text) {
  const size_t hash = std::hash<std::string>()(absl::StrCat(text, absl::StrJoin(group.formatFlags, ",")));
  if (hash % 7 == 0) return {"", "the engine kept it"};
  if (hash % 7 == 1) return {"kaputt", absl::nullopt};
  return {Translated(text), absl::nullopt};
}

// Templates and catalogues of every shape through the library, with msgfmt
// and msgattrib as the oracles of what gettext reads.
TEST_F(GettextToolsTest, GettextReadsTheSuggestionsAsSuggestions) {
  int suggested = 0, refused = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    CatalogueMaker maker(seed);
    const CatalogueMaker::Made made = maker.Make(/*allTranslated=*/false);
    const StringFile file = ReadOrDie("in.po", made.bytes);
    // gettext reads a template's placeholder charset, or a catalogue
    // without a header, as ASCII: the oracles read it as the UTF-8 it is.
    const std::string in = Write(
        "in.po", absl::StrCat(file.Catalog()->Header() == nullptr
                                  ? "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                    "charset=UTF-8\\n\"\n\n"
                                  : "",
                              absl::StrReplaceAll(made.bytes,
                                                  {{"charset=CHARSET", "charset=UTF-8"}})));
    const std::string po = file.Write(LocalizeAll(file, FakeLocalization), "de");
    const std::string out = Write("out.po", po);
    SCOPED_TRACE(absl::StrCat("seed ", seed, "\n", made.bytes, "\n---\n", po));

    // What gettext reads: the suggestions, and only they, are new fuzzy
    // entries; the translated entries are those of before; every format
    // checks, the fuzzy suggestions' too.
    const std::set<EntryKey> untranslatedBefore = Msgattrib("--untranslated", in);
    const std::set<EntryKey> translatedAfter = Msgattrib("--translated", out);
    std::set<EntryKey> suggestions;
    std::set_intersection(untranslatedBefore.begin(), untranslatedBefore.end(),
                          translatedAfter.begin(), translatedAfter.end(),
                          std::inserter(suggestions, suggestions.begin()));
    std::set<EntryKey> fuzzy = Msgattrib("--only-fuzzy", in);
    fuzzy.insert(suggestions.begin(), suggestions.end());
    // Besides: an untranslated entry whose "fuzzy" gettext did not read, on
    // a flag line before its last, has it read now, its flags on one line.
    std::map<EntryKey, GettextMessage> before;
    for (const GettextEntry& entry : file.Catalog()->entries()) {
      GettextMessage message = file.Catalog()->Message(entry);
      if (!entry.obsolete) before.emplace(EntryKey(message.context, message.id), message);
    }
    for (const EntryKey& key : Msgattrib("--only-fuzzy", out)) {
      if (fuzzy.count(key)) continue;
      const std::vector<std::string> flags = before.at(key).Flags();
      EXPECT_TRUE(untranslatedBefore.count(key) && !translatedAfter.count(key) &&
                  std::count(flags.begin(), flags.end(), "fuzzy"))
          << "fuzzy: " << key.second;
      fuzzy.insert(key);
    }
    EXPECT_EQ(Msgattrib("--only-fuzzy", out), fuzzy);
    EXPECT_EQ(Translated(out), Translated(in));
    const ToolRun check =
        RunTool(absl::StrCat("msgfmt -c --use-fuzzy -o /dev/null ", out, " 2>&1"));
    EXPECT_EQ(check.exitCode, 0) << check.out;

    // Each entry left untranslated says why; line endings stay.
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(po);
    ASSERT_TRUE(read.ok()) << read.status();
    for (const GettextEntry& entry : read->entries()) {
      const GettextMessage message = read->Message(entry);
      const EntryKey key(message.context, message.id);
      if (entry.obsolete || message.IsHeader() || !untranslatedBefore.count(key)) continue;
      if (suggestions.count(key)) {
        ++suggested;
        continue;
      }
      ++refused;
      ASSERT_FALSE(message.comments.empty());
      EXPECT_THAT(std::string(message.comments[0]), HasSubstr("# left untranslated: "));
    }
    if (made.crlf) {
      for (size_t at = po.find('\n'); at != std::string::npos; at = po.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && po[at - 1] == '\r') << "an LF line at byte " << at;
      }
    }
    // Written again, the same.
    const StringFile again = ReadOrDie("out.po", po);
    EXPECT_EQ(again.Write(LocalizeAll(again, FakeLocalization), "de"), po);
  }
  // The shapes made both.
  EXPECT_GT(suggested, 50);
  EXPECT_GT(refused, 20);
}

TEST_F(GettextToolsTest, ACatalogueWithNothingToTranslateComesBackByteForByte) {
  for (unsigned seed = 100; seed <= 130; ++seed) {
    CatalogueMaker maker(seed);
    const std::string bytes = maker.Make(/*allTranslated=*/true).bytes;
    const StringFile file = ReadOrDie("de.po", bytes);
    EXPECT_EQ(file.Write(LocalizeAll(file, FakeLocalization), "de"), bytes) << bytes;
    const ToolRun check =
        RunTool(absl::StrCat("msgfmt -c --use-fuzzy -o /dev/null ", Write("de.po", bytes), " 2>&1"));
    EXPECT_EQ(check.exitCode, 0) << check.out << bytes;
  }
}

// A catalogue in another charset reads as gettext reads it (msgconv is the
// oracle) and is written in UTF-8, which msgfmt takes; bytes invalid in the
// charset are refused at the place msgfmt names.
TEST_F(GettextToolsTest, CharsetsAsGettextReadsThem) {
  struct Case {
    std::string charset;
    std::string text;  // in the charset
  };
  const std::vector<Case> cases = {
      {"ISO-8859-1", "Gr\xF6\xDF" "e"},
      {"ISO-8859-15", "5 \xA4"},
      {"CP1252", "\x93quoted\x94"},
      {"KOI8-R", "\xE4\xCF\xCD"},
      {"EUC-JP", "\xA5\xC6\xA5\xB9\xA5\xC8"},
  };
  for (const Case& c : cases) {
    const std::string bytes = absl::StrCat(
        "#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=", c.charset,
        "\\n\"\n\nmsgid \"", c.text, "\"\nmsgstr \"\"\n\nmsgid \"x\"\nmsgstr \"", c.text,
        "\"\n");
    const std::string in = Write("in.po", bytes);
    const ToolRun converted = RunTool(absl::StrCat("msgconv -t UTF-8 ", in, " 2>&1"));
    ASSERT_EQ(converted.exitCode, 0) << converted.out;
    const absl::StatusOr<GettextCatalog> oracle = ReadGettextCatalog(converted.out);
    ASSERT_TRUE(oracle.ok()) << oracle.status();
    const StringFile file = ReadOrDie("in.po", bytes);
    const std::string po = file.Write({}, "de");
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(po);
    ASSERT_TRUE(read.ok()) << read.status();
    ASSERT_EQ(read->entries().size(), oracle->entries().size()) << po;
    for (size_t i = 1; i < read->entries().size(); ++i) {
      const GettextMessage ours = read->Message(read->entries()[i]);
      const GettextMessage theirs = oracle->Message(oracle->entries()[i]);
      EXPECT_EQ(ours.id, theirs.id) << c.charset;
      EXPECT_EQ(ours.translations, theirs.translations) << c.charset;
    }
    EXPECT_THAT(po, HasSubstr("charset=UTF-8")) << po;
    const ToolRun check =
        RunTool(absl::StrCat("msgfmt --check-format -o /dev/null ", Write("out.po", po), " 2>&1"));
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
  for (const std::string& charset : {"US-ASCII", "Shift_JIS", "ISO-8859-8"}) {
    const std::string bytes = absl::StrCat(
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=", charset,
        "\\n\"\n\nmsgid \"a\xFB\xFE\"\nmsgstr \"b\"\n");
    const ToolRun msgfmt =
        RunTool(absl::StrCat("msgfmt -o /dev/null ", Write("bad.po", bytes), " 2>&1"));
    EXPECT_NE(msgfmt.exitCode, 0);
    EXPECT_THAT(msgfmt.out, HasSubstr("bad.po:5:9: invalid multibyte sequence")) << charset;
    const absl::StatusOr<StringFile> file = StringFile::Read("bad.po", bytes);
    ASSERT_FALSE(file.ok()) << charset;
    EXPECT_EQ(file.status().message(),
              absl::StrCat("line 5, byte 9: bytes that are not ", charset));
  }
}

}  // namespace
}  // namespace lingoweave::localize
