#include "examples/localize/string_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

TEST(StringFileTest, LinesComeBackInOrderWithTheirEndings) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Localizations localizations = {
      {"Open", {"Öffnen", absl::nullopt}},
      {"Close %s", {"Close %s", "its translation would not keep its placeholders"}},
  };
  const std::vector<Case> cases = {
      {"Open\n\nClose %s\nOpen\n", "Öffnen\n\nClose %s\nÖffnen\n"},
      {"Open\r\n\r\nOpen", "Öffnen\r\n\r\nÖffnen"},
      {"\n\n", "\n\n"},
      {"", ""},
      {"Unknown\n", "Unknown\n"},  // a string with no localisation stays
  };
  for (const Case& c : cases) {
    const absl::StatusOr<StringFile> file = StringFile::Read("strings.txt", c.input);
    ASSERT_TRUE(file.ok()) << file.status();
    EXPECT_FALSE(file->IsTemplate());
    EXPECT_EQ(file->Write(localizations, "de"), c.output) << c.input;
  }
  const absl::StatusOr<StringFile> file =
      StringFile::Read("strings.txt", "\nOpen\nClose %s\nOpen\n");
  ASSERT_TRUE(file.ok());
  EXPECT_THAT(file->Strings(), UnorderedElementsAre(Pair("Open", 2), Pair("Close %s", 3)));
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
      {"a.pot", "msgid \"a\"\nmsgid_plural \"" + tooLong + "\"\nmsgstr[0] \"\"\n",
       "line 1: a msgid_plural of 4097 bytes"},
      {"a.txt", "ok\nbad \xE4 byte\n", "line 2, byte 5: bytes that are not UTF-8"},
      {"a.pot", "msgid \"a\"\nmsgstr \"\"\nmsgid \"b\"\n", "line 3: msgid without msgstr"},
      // Recognised by its header, whatever its name.
      {"a.txt", "# title\nmsgid \"\"\nmsgstr \"\"\n\nmsgid \"x\n", "line 5: unterminated string"},
  };
  for (const Case& c : cases) {
    const absl::StatusOr<StringFile> file = StringFile::Read(c.path, c.input);
    ASSERT_FALSE(file.ok()) << c.error;
    EXPECT_THAT(std::string(file.status().message()), HasSubstr(c.error));
  }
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

#: src/list.c:7
#, c-format
msgid "One note"
msgid_plural "%d notes"
msgstr[0] ""
msgstr[1] ""

#, c-format
msgid "%s: %d left"
msgstr ""

msgid "Quit"
msgstr "Beenden"
)";

TEST(StringFileTest, ATemplateBecomesACatalogueOfFuzzySuggestions) {
  const absl::StatusOr<StringFile> file = StringFile::Read("notes.pot", kNotesTemplate);
  ASSERT_TRUE(file.ok()) << file.status();
  EXPECT_TRUE(file->IsTemplate());
  // The entry a translator filled in is not asked for.
  EXPECT_THAT(file->Strings(), UnorderedElementsAre(Pair("Notes of %s", 13), Pair("One note", 19),
                                                    Pair("%d notes", 19), Pair("%s: %d left", 25)));
  const Localizations localizations = {
      {"Notes of %s", {"Notizen von %s", absl::nullopt}},
      {"One note", {"Eine Notiz", absl::nullopt}},
      {"%d notes", {"%d Notizen", absl::nullopt}},
      {"%s: %d left", {"%s: %d left", "its translation \"%s: übrig\" would lose %d"}},
  };
  const std::string po = file->Write(localizations, "de");
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(po);
  ASSERT_TRUE(catalog.ok()) << catalog.status() << "\n" << po;
  ASSERT_EQ(catalog->entries.size(), 5u);

  const GettextEntry& header = catalog->entries[0];
  EXPECT_TRUE(header.Flags().empty());
  EXPECT_EQ(header.comments, std::vector<std::string>{"# Notes, a small program."});
  EXPECT_EQ(header.translations.at(0),
            "Project-Id-Version: notes 1.0\nLanguage: de\n"
            "Content-Type: text/plain; charset=UTF-8\n"
            "Plural-Forms: nplurals=2; plural=(n != 1);\n"
            "MIME-Version: 1.0\nContent-Transfer-Encoding: 8bit\n");

  const GettextEntry& title = catalog->entries[1];
  EXPECT_EQ(title.comments, (std::vector<std::string>{"#. TRANSLATORS: the window's title",
                                                      "#: src/main.c:12", "#, fuzzy, c-format"}));
  EXPECT_EQ(title.context, "window");
  EXPECT_EQ(title.translations, std::vector<std::string>{"Notizen von %s"});

  const GettextEntry& plural = catalog->entries[2];
  EXPECT_EQ(plural.pluralId, "%d notes");
  EXPECT_EQ(plural.translations, (std::vector<std::string>{"Eine Notiz", "%d Notizen"}));
  EXPECT_EQ(plural.Flags(), (std::vector<std::string>{"fuzzy", "c-format"}));

  const GettextEntry& kept = catalog->entries[3];
  EXPECT_EQ(kept.translations, std::vector<std::string>{""});
  EXPECT_EQ(kept.comments, (std::vector<std::string>{
                               "# left untranslated: its translation \"%s: übrig\" would lose %d",
                               "#, c-format"}));

  EXPECT_EQ(catalog->entries[4].translations, std::vector<std::string>{"Beenden"});
  EXPECT_TRUE(catalog->entries[4].Flags().empty());

  // A plural entry of which one form is kept stays untranslated whole; a
  // template without a header gets one.
  const absl::StatusOr<StringFile> bare = StringFile::Read(
      "bare.pot",
      "msgid \"One note\"\nmsgid_plural \"%d notes\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n");
  ASSERT_TRUE(bare.ok()) << bare.status();
  Localizations pluralKept = localizations;
  pluralKept["%d notes"] = {"%d notes", "its translation failed"};
  const absl::StatusOr<GettextCatalog> bareCatalog =
      ReadGettextCatalog(bare->Write(pluralKept, "en"));
  ASSERT_TRUE(bareCatalog.ok()) << bareCatalog.status();
  ASSERT_EQ(bareCatalog->entries.size(), 2u);
  EXPECT_TRUE(bareCatalog->entries[0].IsHeader());
  EXPECT_THAT(bareCatalog->entries[0].translations.at(0), HasSubstr("Language: en\n"));
  EXPECT_EQ(bareCatalog->entries[1].translations, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(bareCatalog->entries[1].comments,
            std::vector<std::string>{"# left untranslated: plural: its translation failed"});
}

// msgfmt, as a translator's tools would, accepts the catalogue and checks
// its formats (fuzzy entries too).
TEST(StringFileTest, MsgfmtAcceptsTheCatalogue) {
  if (std::system("msgfmt --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "msgfmt (Debian's gettext) is not installed";
  }
  const absl::StatusOr<StringFile> file = StringFile::Read("notes.pot", kNotesTemplate);
  ASSERT_TRUE(file.ok()) << file.status();
  const Localizations localizations = {
      {"Notes of %s", {"Notizen von %s", absl::nullopt}},
      {"One note", {"Eine Notiz", absl::nullopt}},
      {"%d notes", {"%d Notizen", absl::nullopt}},
      {"%s: %d left", {"%s: %d left", "its translation lost %d"}},
  };
  char path[] = "/tmp/string_file_test-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << file->Write(localizations, "de");
  const std::string check = std::string("msgfmt --check-format --use-fuzzy -o /dev/null ") + path;
  EXPECT_EQ(std::system((check + " 2>&1").c_str()), 0) << check;
  std::remove(path);
}

}  // namespace
}  // namespace lingoweave::localize
