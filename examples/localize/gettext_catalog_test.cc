#include "examples/localize/gettext_catalog.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace lingoweave::localize {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kEveryPartTemplate[] = R"(# SOME DESCRIPTIVE TITLE.
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: notes 1.0\n"
"Content-Type: text/plain; charset=CHARSET\n"

#. TRANSLATORS: the window's title
#: src/main.c:12 src/main.c:40
#, c-format, no-wrap
msgctxt "window"
msgid "Notes of %s"
msgstr ""

#: src/list.c:7
#, c-format
msgid "One note"
msgid_plural "%d notes"
msgstr[0] ""
msgstr[1] ""

  msgid ""
  "First line\n"
  "Tab\there, \"quoted\", back\\slash, bell\a, \101\x42"
msgstr ""

#~ msgid "Gone"
#~ msgstr "Weg"
)";

TEST(GettextCatalogTest, ReadsEveryPartOfATemplateAndWritesWhatItReads) {
  const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(kEveryPartTemplate);
  ASSERT_TRUE(read.ok()) << read.status();
  ASSERT_EQ(read->entries.size(), 4u);

  const GettextEntry& header = read->entries[0];
  EXPECT_TRUE(header.IsHeader());
  EXPECT_EQ(header.line, 3);
  EXPECT_THAT(header.Flags(), ElementsAre("fuzzy"));
  EXPECT_EQ(header.translations,
            std::vector<std::string>{"Project-Id-Version: notes 1.0\n"
                                     "Content-Type: text/plain; charset=CHARSET\n"});

  const GettextEntry& title = read->entries[1];
  EXPECT_FALSE(title.IsHeader());
  EXPECT_EQ(title.line, 11);
  EXPECT_EQ(title.context, "window");
  EXPECT_EQ(title.id, "Notes of %s");
  EXPECT_THAT(title.comments,
              ElementsAre("#. TRANSLATORS: the window's title", "#: src/main.c:12 src/main.c:40",
                          "#, c-format, no-wrap"));
  EXPECT_THAT(title.Flags(), ElementsAre("c-format", "no-wrap"));
  EXPECT_EQ(title.translations, std::vector<std::string>{""});

  const GettextEntry& plural = read->entries[2];
  EXPECT_EQ(plural.id, "One note");
  EXPECT_EQ(plural.pluralId, "%d notes");
  EXPECT_EQ(plural.translations, (std::vector<std::string>{"", ""}));

  EXPECT_EQ(read->entries[3].id, "First line\nTab\there, \"quoted\", back\\slash, bell\a, AB");
  EXPECT_THAT(read->trailingComments, ElementsAre("#~ msgid \"Gone\"", "#~ msgstr \"Weg\""));

  // Written and read again, the catalogue is the same; written again, the
  // same bytes.
  const std::string written = WriteGettextCatalog(*read);
  const absl::StatusOr<GettextCatalog> again = ReadGettextCatalog(written);
  ASSERT_TRUE(again.ok()) << again.status() << "\n" << written;
  EXPECT_EQ(again->entries, read->entries);
  EXPECT_EQ(again->trailingComments, read->trailingComments);
  EXPECT_EQ(WriteGettextCatalog(*again), written);
  EXPECT_THAT(written, HasSubstr("msgid \"\"\n\"First line\\n\"\n\"Tab\\there"));

  // CRLF lines read as LF lines.
  std::string crlf;
  for (const char c : std::string(kEveryPartTemplate)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const absl::StatusOr<GettextCatalog> fromCrlf = ReadGettextCatalog(crlf);
  ASSERT_TRUE(fromCrlf.ok()) << fromCrlf.status();
  EXPECT_EQ(fromCrlf->entries, read->entries);
}

TEST(GettextCatalogTest, BrokenTemplatesNameTheLineAndTheFault) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"msgid \"a\nmsgstr \"\"\n", "line 1: unterminated string"},
      {"msgid \"a\\\"\nmsgstr \"\"\n", "line 1: unterminated string"},
      {"msgid \"a\"\nmsgstr \"\"\n\"b\n", "line 3: unterminated string"},
      {"msgid \"a\\q\"\nmsgstr \"\"\n", "line 1: bad escape '\\q'"},
      {"msgid \"a\\x\"\nmsgstr \"\"\n", "line 1: bad escape '\\x' without hex digits"},
      {"msgid \"a\\400\"\nmsgstr \"\"\n", "line 1: bad escape: octal value above"},
      {"msgid \"a\\0\"\nmsgstr \"\"\n", "line 1: the string's escapes make a NUL byte or bytes"},
      {"msgid \"\\xff\"\nmsgstr \"\"\n", "line 1: the string's escapes make a NUL byte or bytes"},
      {"msgstr \"\"\n", "line 1: msgstr without msgid"},
      {"msgctxt \"c\"\nmsgstr \"\"\n", "line 2: msgstr without msgid"},
      {"msgid \"a\"\nmsgstr \"\"\nmsgtxt \"b\"\n", "line 3: unknown keyword 'msgtxt'"},
      {"msgid \"a\"\nmsgstr \"\"\nhello\n", "line 3: unknown keyword 'hello'"},
      {"\"a\"\n", "line 1: a string outside an entry"},
      {"msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", "line 3: msgid after a msgid without msgstr"},
      {"msgid \"a\"\n", "line 1: msgid without msgstr"},
      {"msgctxt \"c\"\n", "line 1: msgctxt without msgid"},
      {"msgid \"a\"\n# note\nmsgstr \"\"\n", "line 2: a comment inside an entry"},
      {"msgid \"a\" x\nmsgstr \"\"\n", "line 1: text after the closing quote: 'x'"},
      {"msgid a\nmsgstr \"\"\n", "line 1: expected a quoted string, found 'a'"},
      {"msgid \"a\"\nmsgstr \"\"\nmsgstr \"\"\n", "line 3: msgstr without msgid"},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"\"\n", "line 3: msgstr in a plural entry"},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"\"\n", "line 3: msgstr[1] out of order"},
      {"msgid \"a\"\nmsgstr[0] \"\"\n", "line 2: msgstr[0] in an entry without msgid_plural"},
      {"msgid \"a\"\nmsgid_plural \"b\"\n", "line 1: msgid_plural without msgstr[0]"},
      {"msgid_plural \"b\"\n", "line 1: msgid_plural without msgid"},
      {"msgid \"a\"\nmsgstr \"\"\n\nmsgid \"a\"\nmsgstr \"x\"\n",
       "line 4: a second entry for msgid 'a' (the first is at line 1)"},
      {"msgid \"a\"\nmsgstr \"\xC3\"\n", "line 2, byte 9: bytes that are not UTF-8"},
      {std::string("msgid \"a\"\nmsgstr \"\"\n#\0\n", 23), "line 3, byte 2: a NUL byte"},
  };
  for (const Case& c : cases) {
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(c.text);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.status().code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(std::string(read.status().message()), HasSubstr(c.error)) << c.text;
  }
  // The same msgid under another context is another entry; a long keyword
  // is clipped in the error.
  EXPECT_TRUE(
      ReadGettextCatalog("msgid \"a\"\nmsgstr \"\"\nmsgctxt \"b\"\nmsgid \"a\"\nmsgstr \"\"\n")
          .ok());
  const auto clipped = ReadGettextCatalog(std::string(5000, 'k'));
  ASSERT_FALSE(clipped.ok());
  EXPECT_LT(clipped.status().message().size(), 100u);
}

TEST(GettextCatalogTest, FlagsCommentsAndHeaderFields) {
  struct FlagCase {
    std::vector<std::string> comments;
    std::vector<std::string> added;  // after AddFlag("fuzzy")
  };
  const std::vector<FlagCase> flagCases = {
      {{}, {"#, fuzzy"}},
      {{"#: a.c:1", "#, c-format"}, {"#: a.c:1", "#, fuzzy, c-format"}},
      {{"#, fuzzy, c-format"}, {"#, fuzzy, c-format"}},
      {{"#. note", "#| msgid \"old\""}, {"#. note", "#, fuzzy", "#| msgid \"old\""}},
  };
  for (const FlagCase& c : flagCases) {
    GettextEntry entry;
    entry.comments = c.comments;
    entry.AddFlag("fuzzy");
    EXPECT_EQ(entry.comments, c.added);
    entry.RemoveFlag("fuzzy");
    std::vector<std::string> without = c.comments;
    if (c.comments == std::vector<std::string>{"#, fuzzy, c-format"}) without = {"#, c-format"};
    EXPECT_EQ(entry.comments, without);
  }

  GettextEntry entry;
  entry.comments = {"#: a.c:1"};
  entry.AddTranslatorComment("why\nit stays");
  EXPECT_THAT(entry.comments, ElementsAre("# why", "# it stays", "#: a.c:1"));

  std::string header =
      "Project-Id-Version: x\nlanguage: \nContent-Type: text/plain; charset=CHARSET";
  SetHeaderField(&header, "Language", "de");
  SetHeaderField(&header, "Content-Type", "text/plain; charset=UTF-8");
  SetHeaderField(&header, "Plural-Forms", "nplurals=2; plural=(n != 1);");
  EXPECT_EQ(header,
            "Project-Id-Version: x\nLanguage: de\nContent-Type: text/plain; charset=UTF-8\n"
            "Plural-Forms: nplurals=2; plural=(n != 1);\n");
}

}  // namespace
}  // namespace lingoweave::localize
