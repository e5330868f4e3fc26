#include "examples/localize/gettext_catalog.h"

#include <string>
#include <vector>

#include "absl/strings/str_replace.h"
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

#~ msgid "Gone before"
#~ msgstr "Weg davor"

#. TRANSLATORS: the window's title
#: src/main.c:12 src/main.c:40
#, c-format, no-wrap
#| msgid "Notes for %s"
msgctxt "window"
msgid "Notes of %s"
msgstr ""

#: src/list.c:7
#, c-format
#, fuzzy
msgid "One note"
msgid_plural "%d notes"
msgstr[0] ""
msgstr[1] ""

  msgid ""
  "First line\n"
  "Tab\there, \"quoted\", back\\slash, bell\a, \101\x42"
msgstr ""

# An obsolete entry of its own.
#, fuzzy
#~| msgid "Went"
#~ msgid "Gone"
#~ msgstr "Weg"
)";

TEST(GettextCatalogTest, ReadsEveryPartAsGettextDoes) {
  absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(kEveryPartTemplate);
  ASSERT_TRUE(read.ok()) << read.status();
  const std::vector<GettextEntry>& entries = read->entries();
  ASSERT_EQ(entries.size(), 6u);

  const GettextMessage header = read->Message(entries[0]);
  EXPECT_TRUE(header.IsHeader());
  EXPECT_EQ(read->Header(), &entries[0]);
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_THAT(header.Flags(), ElementsAre("fuzzy"));
  EXPECT_EQ(header.translations,
            std::vector<std::string>{"Project-Id-Version: notes 1.0\n"
                                     "Content-Type: text/plain; charset=CHARSET\n"});

  // An obsolete entry is an entry, and its comments are its own.
  const GettextMessage before = read->Message(entries[1]);
  EXPECT_TRUE(entries[1].obsolete);
  EXPECT_TRUE(before.comments.empty());
  EXPECT_EQ(before.id, "Gone before");
  EXPECT_EQ(before.translations, std::vector<std::string>{"Weg davor"});

  const GettextMessage title = read->Message(entries[2]);
  EXPECT_FALSE(title.IsHeader());
  EXPECT_FALSE(entries[2].obsolete);
  EXPECT_EQ(entries[2].line, 15);
  EXPECT_EQ(title.context, "window");
  EXPECT_EQ(title.id, "Notes of %s");
  EXPECT_THAT(title.comments,
              ElementsAre("#. TRANSLATORS: the window's title", "#: src/main.c:12 src/main.c:40",
                          "#, c-format, no-wrap", "#| msgid \"Notes for %s\""));
  EXPECT_THAT(title.Flags(), ElementsAre("c-format", "no-wrap"));
  EXPECT_TRUE(title.IsUntranslated());

  // Of several flag lines, gettext reads the last.
  const GettextMessage plural = read->Message(entries[3]);
  EXPECT_EQ(plural.pluralId, "%d notes");
  EXPECT_EQ(plural.translations, (std::vector<std::string>{"", ""}));
  EXPECT_THAT(plural.Flags(), ElementsAre("c-format", "fuzzy"));
  EXPECT_THAT(plural.FlagsGettextReads(), ElementsAre("fuzzy"));

  EXPECT_EQ(read->Message(entries[4]).id,
            "First line\nTab\there, \"quoted\", back\\slash, bell\a, AB");

  const GettextMessage gone = read->Message(entries[5]);
  EXPECT_TRUE(gone.obsolete);
  EXPECT_FALSE(gone.IsHeader());
  EXPECT_THAT(gone.comments,
              ElementsAre("# An obsolete entry of its own.", "#, fuzzy", "#~| msgid \"Went\""));
  EXPECT_EQ(gone.id, "Gone");

  // Each entry spans its own lines, blank lines between entries outside.
  const std::string text(read->text());
  EXPECT_EQ(text.substr(entries[1].begin, entries[1].end - entries[1].begin),
            "#~ msgid \"Gone before\"\n#~ msgstr \"Weg davor\"\n");
  EXPECT_EQ(text.substr(entries[5].begin), text.substr(text.find("# An obsolete")));

  // CRLF lines read as LF lines.
  const absl::StatusOr<GettextCatalog> crlf =
      ReadGettextCatalog(absl::StrReplaceAll(kEveryPartTemplate, {{"\n", "\r\n"}}));
  ASSERT_TRUE(crlf.ok()) << crlf.status();
  ASSERT_EQ(crlf->entries().size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(crlf->Message(crlf->entries()[i]), read->Message(entries[i])) << i;
  }
}

TEST(GettextCatalogTest, BrokenCataloguesNameTheLineAndTheFault) {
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
      {"msgid \"\"\n\"\\xc3\"\n\"x\"\nmsgstr \"\"\n", "line 1: the string's escapes make"},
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
      // An entry is obsolete in every line or in none, as msgfmt wants.
      {"#~ msgid \"a\"\nmsgstr \"\"\n", "line 2: inconsistent use of #~"},
      {"msgid \"a\"\n#~ msgstr \"\"\n", "line 2: inconsistent use of #~"},
      {"#~ msgid \"\"\n\"a\"\n#~ msgstr \"\"\n", "line 2: inconsistent use of #~"},
      {"#~ garbage\n", "line 1: unknown keyword 'garbage'"},
  };
  for (const Case& c : cases) {
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(c.text);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.status().code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(std::string(read.status().message()), HasSubstr(c.error)) << c.text;
  }
  // The same msgid under another context, or in an obsolete entry, is
  // another entry; a long keyword is clipped in the error.
  EXPECT_TRUE(
      ReadGettextCatalog("msgid \"a\"\nmsgstr \"\"\nmsgctxt \"b\"\nmsgid \"a\"\nmsgstr \"\"\n")
          .ok());
  EXPECT_TRUE(ReadGettextCatalog("msgid \"a\"\nmsgstr \"\"\n#~ msgid \"a\"\n#~ msgstr \"\"\n").ok());
  const auto clipped = ReadGettextCatalog(std::string(5000, 'k'));
  ASSERT_FALSE(clipped.ok());
  EXPECT_LT(clipped.status().message().size(), 100u);
}

// Comments and blanks as gettext's lexer reads them: a lone CR is a blank,
// a comment line keeps every byte.
TEST(GettextCatalogTest, CommentsKeepEveryByte) {
  // The fuzzer's find: "#", CR, blank.
  for (const std::string& text : {std::string("#\r "), std::string("#\r \n"),
                                 std::string("# a\tb  \r\n#~\n\r\n"),
                                 std::string("msgid \"a\"\t\r\nmsgstr \"b\" \r\f\n#\r")}) {
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(text);
    ASSERT_TRUE(read.ok()) << read.status();
    EXPECT_EQ(read->text(), text);
  }
  const absl::StatusOr<GettextCatalog> read =
      ReadGettextCatalog("# a\tb  \r\n#,  c-format ,fuzzy\nmsgid \"x\"\nmsgstr \"\"");
  ASSERT_TRUE(read.ok()) << read.status();
  ASSERT_EQ(read->entries().size(), 1u);
  const GettextMessage message = read->Message(read->entries()[0]);
  EXPECT_THAT(message.comments, ElementsAre("# a\tb  ", "#,  c-format ,fuzzy"));
  EXPECT_THAT(message.Flags(), ElementsAre("c-format", "fuzzy"));
}

// What an edit writes: one flag line in place of all, the note on top, the
// lines it does not change as they were, each line's ending kept.
TEST(GettextCatalogTest, AnEditChangesOnlyWhatItSays) {
  struct Case {
    std::string entry;
    GettextEdit edit;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"#: a.c:1\n#, c-format\n#, no-wrap\nmsgid \"%d\"\nmsgstr \"\"\n",
       {{"fuzzy", "c-format", "no-wrap"}, std::vector<std::string>{"%d x"}, {}},
       "#: a.c:1\n#, fuzzy, c-format, no-wrap\nmsgid \"%d\"\nmsgstr \"%d x\"\n"},
      // No flag line yet: it goes before the previous strings.
      {"#. note\n#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"\"\n",
       {{"fuzzy"}, std::vector<std::string>{"b"}, {}},
       "#. note\n#, fuzzy\n#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
      {"msgid \"a\"\nmsgstr \"\"\n", {{"fuzzy"}, std::vector<std::string>{"b"}, {}},
       "#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n"},
      // A note replaces an earlier edit's; the msgstr lines stay.
      {"# left untranslated: old\n# mine\n#, c-format\nmsgid \"a\"\nmsgstr \"\"\n",
       {{"c-format"}, absl::nullopt, {"left untranslated: why\nnot"}},
       "# left untranslated: why not\n# mine\n#, c-format\nmsgid \"a\"\nmsgstr \"\"\n"},
      // Notes one per line, in order; every earlier edit's note goes.
      {"# kept as written, as names: \"A\"\n# not all kept: x\n# mine\nmsgid \"a\"\nmsgstr \"\"\n",
       {{"fuzzy"},
        std::vector<std::string>{"b"},
        {"not all kept: y", "kept as written, as names: \"B\""}},
       "# not all kept: y\n# kept as written, as names: \"B\"\n# mine\n#, fuzzy\nmsgid \"a\"\n"
       "msgstr \"b\"\n"},
      // Flags removed, the line goes.
      {"#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n", {{}, absl::nullopt, {}},
       "msgid \"a\"\nmsgstr \"b\"\n"},
      // CRLF lines stay CRLF, the lines written too; the last line keeps
      // its missing ending; a plural entry's forms, a line of the text per
      // line.
      {"#, c-format\r\nmsgid \"a\"\r\nmsgid_plural \"b\"\r\nmsgstr[0] \"\"\r\nmsgstr[1] \"\"",
       {{"fuzzy", "c-format"}, std::vector<std::string>{"x", "y\nz"}, {"a note"}},
       "# a note\r\n#, fuzzy, c-format\r\nmsgid \"a\"\r\nmsgid_plural \"b\"\r\n"
       "msgstr[0] \"x\"\r\nmsgstr[1] \"\"\r\n\"y\\n\"\r\n\"z\""},
  };
  for (const Case& c : cases) {
    const absl::StatusOr<GettextCatalog> read = ReadGettextCatalog(c.entry);
    ASSERT_TRUE(read.ok()) << read.status();
    ASSERT_EQ(read->entries().size(), 1u);
    std::string written;
    AppendEditedEntry(*read, read->entries()[0], c.edit, &written);
    EXPECT_EQ(written, c.written) << c.entry;
    const absl::StatusOr<GettextCatalog> again = ReadGettextCatalog(written);
    ASSERT_TRUE(again.ok()) << again.status() << "\n" << written;
    const GettextMessage message = again->Message(again->entries()[0]);
    EXPECT_EQ(message.FlagsGettextReads(), c.edit.flags) << written;
    if (c.edit.translations.has_value()) EXPECT_EQ(message.translations, *c.edit.translations);
  }
}

TEST(GettextCatalogTest, HeaderFields) {
  std::string header =
      "Project-Id-Version: x\nlanguage: \nContent-Type: text/plain; charset=CHARSET";
  EXPECT_EQ(HeaderField(header, "Language"), "");
  EXPECT_EQ(HeaderField(header, "Plural-Forms"), absl::nullopt);
  EXPECT_EQ(CharsetOfContentType(*HeaderField(header, "content-type")), "CHARSET");
  SetHeaderField(&header, "Language", "de");
  SetHeaderField(&header, "Content-Type", "text/plain; charset=UTF-8");
  SetHeaderField(&header, "Plural-Forms", "nplurals=2; plural=(n != 1);");
  EXPECT_EQ(header,
            "Project-Id-Version: x\nLanguage: de\nContent-Type: text/plain; charset=UTF-8\n"
            "Plural-Forms: nplurals=2; plural=(n != 1);\n");
}

// A catalogue in another charset is converted as its header says; a charset
// ICU does not know, or bytes invalid in the one declared, are named.
TEST(GettextCatalogTest, CharsetsAsTheHeaderDeclares) {
  const auto withCharset = [](absl::string_view charset, absl::string_view body) {
    return absl::StrCat("# Title\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=",
                        charset, "\\n\"\n\nmsgid \"", body, "\"\nmsgstr \"\"\n");
  };
  EXPECT_EQ(DeclaredCharset(withCharset("ISO-8859-1", "x")), "ISO-8859-1");
  EXPECT_EQ(DeclaredCharset(withCharset("CHARSET", "x")), absl::nullopt);
  EXPECT_EQ(DeclaredCharset("msgid \"a\"\nmsgstr \"\"\n"), absl::nullopt);
  EXPECT_EQ(DeclaredCharset(
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=KOI8-R; x=y\\n\"\n"),
            "KOI8-R");
  struct Case {
    std::string charset;
    std::string bytes;
    std::string utf8;
  };
  const std::vector<Case> converted = {
      {"ISO-8859-1", "Gr\xF6\xDF" "e", "Größe"},
      {"ISO-8859-15", "5 \xA4", "5 €"},
      {"windows-1252", "\x93quoted\x94 \x80", "“quoted” €"},
      {"KOI8-R", "\xE4\xCF\xCD", "Дом"},
      {"Shift_JIS", "\x83\x65\x83\x58\x83\x67\x5C\x5C", "テスト\\\\"},
  };
  for (const Case& c : converted) {
    const absl::StatusOr<std::string> utf8 =
        ConvertToUtf8(withCharset(c.charset, c.bytes), c.charset);
    ASSERT_TRUE(utf8.ok()) << c.charset << ": " << utf8.status();
    EXPECT_EQ(*utf8, withCharset(c.charset, c.utf8));
  }
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"NO-SUCH-CHARSET", "the header's charset 'NO-SUCH-CHARSET' is not one that can be read"},
      {"UTF-16", "the header's charset 'UTF-16' does not write ASCII as ASCII"},
  };
  for (const auto& [charset, error] : refused) {
    const absl::StatusOr<std::string> utf8 = ConvertToUtf8(withCharset(charset, "x"), charset);
    ASSERT_FALSE(utf8.ok()) << charset;
    EXPECT_THAT(std::string(utf8.status().message()), HasSubstr(error));
  }
  const absl::StatusOr<std::string> invalid =
      ConvertToUtf8(withCharset("US-ASCII", "ab\xE4"), "US-ASCII");
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.status().message(), "line 6, byte 10: bytes that are not US-ASCII");
  const absl::StatusOr<std::string> truncated =
      ConvertToUtf8(withCharset("Shift_JIS", "ab") + "\x83", "Shift_JIS");
  ASSERT_FALSE(truncated.ok());
  EXPECT_EQ(truncated.status().message(), "line 8, byte 1: bytes that are not Shift_JIS");
}

}  // namespace
}  // namespace lingoweave::localize
