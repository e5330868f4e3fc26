#include "translating/native_app/dictionary/interfacetext.h"

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(PlainTextTest, OnlyTextWithoutMarkersOrCapitalsIsPlain) {
  EXPECT_TRUE(IsPlainText("the house is small, 50 percent"));
  EXPECT_TRUE(IsPlainText("gr\u00FC\u00DFe"));
  for (const char* text :
       {"Delete", "a %s", "{x}", "${x}", "<b>", "a &b", "_open", "\u00C4pfel", "a\tb", "a\nb"}) {
    EXPECT_FALSE(IsPlainText(text)) << text;
  }
  EXPECT_FALSE(NeedsInterfacePass("the house", "en"));
  EXPECT_FALSE(NeedsInterfacePass("The house is small", "en"));
  EXPECT_FALSE(NeedsInterfacePass("Das Haus ist klein", "de"));
  EXPECT_FALSE(NeedsInterfacePass("Neue Scheune", "de"));  // German nouns
  EXPECT_FALSE(NeedsInterfacePass("We sell 50% off", "en"));
  EXPECT_FALSE(NeedsInterfacePass("Tom & Jerry go home", "en"));
  for (const char* text : {"Open Barn", "Settings\u2026", "Last modified: %H:%M",
                           "Open $HOME folder", "Hello %(name)s", "Tab\there", "one\ntwo",
                           "Open the file My_Documents now.", "Visit https://x.org today"}) {
    EXPECT_TRUE(NeedsInterfacePass(text, "en")) << text;
  }
  EXPECT_TRUE(NeedsInterfacePass("DATEI", "de"));
  // A flagged language's directive may open with any character.
  EXPECT_TRUE(NeedsInterfacePass("count ~a", "en", Flagged({"lisp-format"})));
}

// An engine over a table of whole runs; a run it does not know is copied
// and reported, as the package engine copies an unknown word.
class TableEngine : public RunTranslator {
 public:
  explicit TableEngine(std::map<std::string, std::string> table) : table_(std::move(table)) {}
  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>* untranslated) override {
    sent.emplace_back(run);
    if (run == "fail") return false;
    const auto found = table_.find(std::string(run));
    if (found == table_.end()) {
      *translation = std::string(run);
      untranslated->emplace_back(run);
    } else {
      *translation = found->second;
    }
    return true;
  }
  bool IsSourceWord(absl::string_view word) override {
    static const std::set<std::string> kWords = {
        "as",    "barn",   "hidden", "files", "all",        "garden", "Datei", "Scheune", "jones",
        "smith", "delete", "neue",   "\u00F6ffnen", "street", "title", "drive"};
    return kWords.count(std::string(word)) > 0;
  }
  bool IsListedName(absl::string_view word) override { return word == "Smith"; }

  std::vector<std::string> sent;

 private:
  std::map<std::string, std::string> table_;
};

TEST(TranslateInterfaceTextTest, StructureSurvivesAndRunsAreLookedUp) {
  const struct {
    const char* source_language;
    const char* text;
    bool interface_string;
    const char* expected;
    std::vector<std::string> sent;
    std::vector<std::string> untranslated;
  } kCases[] = {
      {"en", "Remove %d items", false, "Entfernen %d Elemente", {"Remove", "items"}, {}},
      {"en", "Open <i>%s</i> now", false, "\u00D6ffnen <i>%s</i> jetzt", {"Open", "now"}, {}},
      {"en", "Hello, {user}!", false, "Hallo, {user}!", {"Hello,"}, {}},
      {"en", "&Help", false, "&Hilfe", {"Help"}, {}},
      {"en", "_Edit", true, "B_earbeiten", {"Edit"}, {}},
      {"en", "_Edit", false, "B_earbeiten", {"Edit"}, {}},
      {"en", "Save &Barn\u2026", false, "&Scheune speichern\u2026", {"Save barn"}, {}},
      {"en", "E&xit", false, "&Beenden", {"Exit"}, {}},
      {"en", "E_xit", true, "_Beenden", {"Exit"}, {}},
      {"en", "Cut && Sow", false, "Schneiden && S\u00E4en", {"Cut", "Sow"}, {}},
      {"en", "DELETE", false, "L\u00D6SCHEN", {"Delete"}, {}},
      {"en", "Print Garden", false, "Garten drucken", {"Print garden"}, {}},
      {"en", "Ask Smith and Jones", false, "Ask Smith and Jones", {"Ask Smith and jones"},
       {"Ask Smith and Jones"}},
      {"en", "Eject USB Drive", false, "USB-Laufwerk auswerfen", {"Eject USB drive"}, {}},
      {"en", "Total:", false, "Summe:", {"Total"}, {}},
      {"de", "SCHEUNE \u00D6FFNEN", false, "OPEN BARN", {"Scheune \u00F6ffnen"}, {}},
      {"de", "NEUE SCHEUNE", false, "NEW BARN", {"Neue Scheune"}, {}},
      // Copied through: the mark and the capitals stay as written.
      {"en", "Fil_ename", true, "Fil_ename", {"Filename"}, {"Fil_ename"}},
      // No mark in a file name, path or running text.
      {"en", "Open Report_final.pdf", true, "\u00D6ffnen Report_final.pdf", {"Open Report_final.pdf"},
       {}},
      {"en", "Copy the file to Backup_old first.", true, "Copy the file to Backup_old first.",
       {"Copy the file to Backup_old first."}, {"Copy the file to Backup_old first."}},
      // "__" is GTK's literal underscore: no mark, kept as written.
      {"en", "Sow __Oats", true, "S\u00E4en __Oats", {"Sow __Oats"}, {}},
      {"en", "Qw&zx", false, "Qw&zx", {"Qwzx"}, {"Qw&zx"}},
      {"en", "NASA", false, "NASA", {"NASA"}, {"NASA"}},
      {"en", "DELETE USB", false, "L\u00D6SCHEN USB", {"Delete USB"}, {}},
      // Kept as written, never sent: identifiers, names' "&" stay text.
      {"en", "Fil_ename", false, "Fil_ename", {}, {}},
      {"en", "QW&ZX", false, "QW&ZX", {}, {}},
      // A piece of no more than words holding digits is no word to look up.
      {"en", "Open %s v2", false, "\u00D6ffnen %s v2", {"Open"}, {}},
      {"en", "%d MP3 x64", false, "%d MP3 x64", {}, {}},
      {"en", "Open $HOME folder", false, "\u00D6ffnen $HOME Ordner", {"Open", "folder"}, {}},
      {"en", "Delete %S now", false, "L\u00F6schen %S jetzt", {"Delete", "now"}, {}},
      {"en", "${HOME}/Pictures", false, "${HOME}/Pictures", {}, {}},
      // Nothing but placeholders and punctuation: nothing is sent.
      {"en", "%s: %d%%", false, "%s: %d%%", {}, {}},
      {"en", " <br/>  %1 ", false, " <br/>  %1 ", {}, {}},
      {"en", "%d/%m/%Y %H:%M:%S", false, "%d/%m/%Y %H:%M:%S", {}, {}},
  };
  for (const auto& c : kCases) {
    TableEngine engine({{"Remove", "Entfernen"},
                        {"items", "Elemente"},
                        {"Open", "\u00D6ffnen"},
                        {"now", "jetzt"},
                        {"Hello,", "Hallo,"},
                        {"Help", "Hilfe"},
                        {"Edit", "Bearbeiten"},
                        {"Save barn", "Scheune speichern"},
                        {"Exit", "Beenden"},
                        {"Cut", "Schneiden"},
                        {"Sow", "S\u00E4en"},
                        {"Delete", "L\u00F6schen"},
                        {"Delete USB", "L\u00F6schen USB"},
                        {"Print garden", "Garten drucken"},
                        {"Total", "Summe"},
                        {"folder", "Ordner"},
                        {"Eject USB drive", "USB-Laufwerk auswerfen"},
                        {"Scheune \u00F6ffnen", "Open barn"},
                        {"Neue Scheune", "New barn"},
                        {"Open Report_final.pdf", "\u00D6ffnen Report_final.pdf"},
                        {"Sow __Oats", "S\u00E4en __Oats"}});
    InterfaceTextOptions options;
    options.interface_string = c.interface_string;
    InterfaceTextTranslation out;
    ASSERT_TRUE(TranslateInterfaceText(c.text, c.source_language,
                                       c.source_language == std::string("en") ? "de" : "en",
                                       engine, &out, options))
        << c.text;
    EXPECT_EQ(out.text, c.expected) << c.text;
    EXPECT_THAT(engine.sent, ElementsAreArray(c.sent)) << c.text;
    EXPECT_THAT(out.untranslated, ElementsAreArray(c.untranslated)) << c.text;
    EXPECT_EQ(out.nothing_to_translate, c.sent.empty()) << c.text;
  }
}

TEST(TranslateInterfaceTextTest, BlanksAtRunEdgesStayAsWritten) {
  TableEngine engine({{"Press", "Dr\u00FCcken"}, {"Enter", "Eingabe"}});
  InterfaceTextTranslation out;
  ASSERT_TRUE(TranslateInterfaceText("  Press <b> Enter  </b>", "en", "de", engine, &out));
  EXPECT_EQ(out.text, "  Dr\u00FCcken <b> Eingabe  </b>");
}

// Quotes and brackets that close around a placeholder and the words after
// it are the text's, not the words': the run goes to the engine without
// them, and without the marks after them; a pair the run opens is its own.
TEST(TranslateInterfaceTextTest, ClosersAroundMoreThanTheRunStayOutsideIt) {
  const struct {
    const char* text;
    const char* expected;
    std::vector<std::string> sent;
  } kCases[] = {
      {"(%d files)", "(%d Dateien)", {"files"}},
      {"[%1 files].", "[%1 Dateien].", {"files"}},
      {"\u201E{n} files\u201C!", "\u201E{n} Dateien\u201C!", {"files"}},
      {"%s (files)", "%s (Dateien)", {"(files)"}},
  };
  for (const auto& c : kCases) {
    TableEngine engine({{"files", "Dateien"}, {"(files)", "(Dateien)"}});
    InterfaceTextTranslation out;
    ASSERT_TRUE(TranslateInterfaceText(c.text, "en", "de", engine, &out)) << c.text;
    EXPECT_EQ(out.text, c.expected);
    EXPECT_THAT(engine.sent, ElementsAreArray(c.sent)) << c.text;
  }
}

TEST(TranslateInterfaceTextTest, TabsAndLinesPartTheTextEachLineWithItsOwnCase) {
  TableEngine engine({{"Tab", "Reiter"},
                      {"here", "hier"},
                      {"Delete", "L\u00F6schen"},
                      {"Second line", "zweite Zeile"},
                      {"Name", "Name"},
                      {"Open barn", "Scheune \u00F6ffnen"}});
  InterfaceTextTranslation out;
  ASSERT_TRUE(TranslateInterfaceText("Tab\there", "en", "de", engine, &out));
  EXPECT_EQ(out.text, "Reiter\thier");
  EXPECT_THAT(engine.sent, ElementsAre("Tab", "here"));

  // Capitals, title case, a label's colon and the opening capital are each
  // line's own.
  engine.sent.clear();
  ASSERT_TRUE(TranslateInterfaceText("DELETE\nSecond line\r\nName:\nOpen Barn", "en", "de",
                                     engine, &out, InterfaceString()));
  EXPECT_EQ(out.text, "L\u00D6SCHEN\nZweite Zeile\r\nName:\nScheune \u00F6ffnen");
  EXPECT_THAT(engine.sent, ElementsAre("Delete", "Second line", "Name", "Open barn"));
}

TEST(TranslateInterfaceTextTest, AFailingRunFailsTheText) {
  TableEngine engine({});
  InterfaceTextTranslation out;
  EXPECT_FALSE(TranslateInterfaceText("%s fail", "en", "de", engine, &out));
}

TEST(TranslateInterfaceTextTest, CapitalsFollowTheTargetLanguage) {
  TableEngine engine({{"Street", "Stra\u00DFe"}, {"Title", "ba\u015Fl\u0131k"}});
  InterfaceTextTranslation out;
  ASSERT_TRUE(TranslateInterfaceText("STREET", "en", "de", engine, &out));
  EXPECT_EQ(out.text, "STRASSE");
  ASSERT_TRUE(TranslateInterfaceText("TITLE", "en", "tr", engine, &out));
  EXPECT_EQ(out.text, "BA\u015ELIK");
}

TEST(TranslateInterfaceTextTest, ARunThatWouldChangeAPlaceholderStaysAsWritten) {
  // "(the)" next to Qt's %1 would make "%1d"; "über" after a lone "%"
  // would make "%f"; a new "&" would be a second mark.
  TableEngine engine({{"(the) file", "die Datei"},
                      {"%\u00FCber", "%f\u00FCr"},
                      {"Water all", "Alle &gie\u00DFen"}});
  const struct {
    const char* text;
    const char* expected;
    std::vector<std::string> untranslated;
  } kCases[] = {
      {"%1(the) file", "%1(the) file", {"(the) file"}},
      // A "%" that opens nothing keeps the letters glued to it.
      {"%\u00FCber", "%\u00FCber", {}},
      {"&Water all", "&Water all", {"Water all"}},
  };
  for (const auto& c : kCases) {
    InterfaceTextTranslation out;
    ASSERT_TRUE(TranslateInterfaceText(c.text, "en", "de", engine, &out, InterfaceString()));
    EXPECT_EQ(out.text, c.expected) << c.text;
    EXPECT_THAT(out.untranslated, ElementsAreArray(c.untranslated)) << c.text;
    EXPECT_EQ(FormatPlaceholders(out.text), FormatPlaceholders(c.text)) << c.text;
  }
}

// Puts every run in brackets, so that the tests see what was translated.
class BracketEngine : public RunTranslator {
 public:
  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>*) override {
    *translation = absl::StrCat("[", run, "]");
    return true;
  }
  bool IsSourceWord(absl::string_view) override { return false; }
  bool IsListedName(absl::string_view) override { return false; }
};

// Inputs found by fuzzing the translator and the localiser.
TEST(TranslateInterfaceTextTest, FoundInputsKeepWhatIsNoWord) {
  const struct {
    const char* name;
    const char* source_language;
    const char* text;
    const char* expected;
  } kCases[] = {
      // Kept words stay in their sentence, which goes whole to the engine.
      {"translate_en_de_url_ampersand_moved", "en", "Visit https://example.com/?a=1&b=2 today",
       "[Visit https://example.com/?a=1&b=2 today]"},
      {"translate_en_de_url_query_ampersand_moved", "en",
       "Search https://www.example.org/search?q=dog&lang=en for the dog.",
       "[Search https://www.example.org/search?q=dog&lang=en for the dog.]"},
      {"translate_en_de_url_ampersand_into_email", "en",
       "Mail x_y@z.org or https://example.com/a/b?x=1&y=2",
       "[Mail x_y@z.org or https://example.com/a/b?x=1&y=2]"},
      {"translate_en_de_name_ampersand_moved", "en", "She works for Johnson&Johnson.",
       "[She works for Johnson&Johnson.]"},
      {"translate_en_de_identifier_underscore_moved", "en", "Open the file My_Documents now.",
       "[Open the file My_Documents now.]"},
      {"translate_en_de_qt_argument_read_as_printf", "en", "%1the file", "%1the [file]"},
      {"translate_en_de_time_format_translated", "en", "Last modified: %H:%M",
       "[Last modified]: %H:%M"},
      {"translate_de_en_time_format_translated", "de", "Zuletzt ge\u00E4ndert: %H:%M",
       "[Zuletzt ge\u00E4ndert]: %H:%M"},
      {"translate_en_de_date_format_translated", "en", "Date: %d.%m.%Y, updated %a, %b %e",
       "[Date]: %d.%m.%Y[, updated] %a, %b %e"},
      {"localize_unbalanced_source_tag_kept", "en", "Press <b>Enter\n", "[Press] <b>[Enter]\n"},
  };
  for (const auto& c : kCases) {
    for (const bool interface_string : {false, true}) {
      InterfaceTextOptions options;
      options.interface_string = interface_string;
      BracketEngine engine;
      InterfaceTextTranslation out;
      ASSERT_TRUE(TranslateInterfaceText(c.text, c.source_language, "de", engine, &out, options))
          << c.name;
      EXPECT_EQ(out.text, c.expected) << c.name;
      EXPECT_EQ(FormatPlaceholderMismatch(c.text, out.text, options), absl::nullopt) << c.name;
    }
  }
  // The localiser's check does not blame a translation for the source's
  // own unclosed tag.
  EXPECT_EQ(FormatPlaceholderMismatch("Press <b>Enter\n", "Dr\u00FCcken Sie <b>Eingabe\n",
                                      InterfaceString()),
            absl::nullopt);
}

// Lower-cases every run and records whether it was a whole text.
class LowerCaseEngine : public RunTranslator {
 public:
  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>* untranslated) override {
    return TranslateTextRun(run, true, translation, untranslated);
  }
  bool TranslateTextRun(absl::string_view run, bool whole_text, std::string* translation,
                        std::vector<std::string>*) override {
    sent.push_back(absl::StrCat(whole_text ? "whole:" : "cut:", run));
    *translation = absl::AsciiStrToLower(run);
    return true;
  }
  bool IsSourceWord(absl::string_view) override { return false; }
  bool IsListedName(absl::string_view) override { return false; }

  std::vector<std::string> sent;
};

TEST(TranslateInterfaceTextTest, OnlyAWholeTextMayBeALabelAndKeptWordsComeBackAsWritten) {
  const struct {
    const char* text;
    std::vector<std::string> sent;
    const char* expected;
  } kCases[] = {
      // A sentence holding kept words goes whole; where the engine changed
      // one, the text is cut at it and each run is no whole text.
      {"Write To Bob@Example.org.",
       {"whole:Write To Bob@Example.org.", "cut:Write To"}, "Write to Bob@Example.org."},
      {"Press Ctrl+S Now", {"whole:Press Ctrl+S Now", "cut:Press", "cut:Now"},
       "Press Ctrl+S now"},
      {"Open Report.PDF", {"whole:Open Report.PDF", "cut:Open"}, "Open Report.PDF"},
      {"Open AT&&T Now", {"whole:Open AT&&T Now", "cut:Open", "cut:Now"}, "Open AT&&T now"},
      // Placeholders and literal "&&" cut a text: its runs are no labels.
      {"Remove %d Items", {"cut:Remove", "cut:Items"}, "Remove %d items"},
      {"Save && Close", {"cut:Save", "cut:Close"}, "Save && close"},
      // A mark, tags, a label's ending and other cells leave it whole.
      {"&Open Barn", {"whole:Open Barn"}, "&Open barn"},
      {"<b>Open</b> File", {"cut:Open", "cut:File"}, "<b>Open</b> file"},
      {"<b>Open File</b>", {"whole:Open File"}, "<b>Open file</b>"},
      {"Sow Oats\u2026\tCtrl+Shift+S", {"whole:Sow Oats"}, "Sow oats\u2026\tCtrl+Shift+S"},
      // Running text: a mark opening a word is read, none inside a word.
      {"&Do Not Water The Roses Today.", {"whole:Do Not Water The Roses Today."},
       "&Do not water the roses today."},
      {"Do Not Copy It To Backup_old First.",
       {"whole:Do Not Copy It To Backup_old First.", "cut:Do Not Copy It To", "cut:First."},
       "Do not copy it to Backup_old first."},
  };
  for (const auto& c : kCases) {
    LowerCaseEngine engine;
    InterfaceTextTranslation out;
    ASSERT_TRUE(TranslateInterfaceText(c.text, "en", "de", engine, &out, InterfaceString()))
        << c.text;
    EXPECT_THAT(engine.sent, ElementsAreArray(c.sent)) << c.text;
    EXPECT_EQ(out.text, c.expected) << c.text;
  }
}

TEST(TranslateInterfaceTextTest, LongWordOfUnderscoresIsKept) {
  // 160 KB: one identifier, kept as written without sending anything.
  std::string word;
  for (int k = 0; k < 80000; ++k) word += "a_";
  for (const bool interface_string : {false, true}) {
    InterfaceTextOptions options;
    options.interface_string = interface_string;
    TableEngine engine({});
    InterfaceTextTranslation out;
    ASSERT_TRUE(TranslateInterfaceText(word, "en", "de", engine, &out, options));
    EXPECT_EQ(out.text, word);
    EXPECT_THAT(engine.sent, ::testing::IsEmpty());
  }
}

// Shifts every ASCII letter and digit by one: every word changes.
class ShiftingEngine : public RunTranslator {
 public:
  bool TranslateRun(absl::string_view run, std::string* translation,
                    std::vector<std::string>*) override {
    translation->assign(run.data(), run.size());
    for (char& c : *translation) {
      if (c == 'z' || c == 'Z' || c == '9') {
        c = c == '9' ? '0' : c - 25;
      } else if (absl::ascii_isalnum(c)) {
        ++c;
      }
    }
    return true;
  }
  bool IsSourceWord(absl::string_view word) override { return word.size() % 3 == 0; }
  bool IsListedName(absl::string_view) override { return false; }
};

// Random lines of words, URLs with query strings, e-mail addresses,
// identifiers, names with "&" and labels: every URL, address and
// identifier comes out byte for byte, in order, and so do the
// placeholders.
TEST(TranslateInterfaceTextTest, URLsAddressesAndIdentifiersComeOutAsWritten) {
  const std::vector<std::string> kKept = {
      "https://example.com/?a=1&b=2",
      "http://www.example.org/search?q=dog&lang=en",
      "www.example.net/My_Page?x=1&y=2",
      "ftp://files.example.com/a_b/",
      "x_y@z.org",
      "first.last@example.co.uk",
      "My_Documents",
      "file_name",
      "x86_64",
      "MAX_SIZE",
      "user_id2",
      "gtk_widget_show_all"};
  const std::vector<std::string> kOther = {
      "open", "the", "File", "Visit", "today", "Johnson&Johnson", "AT&T", "R&D",
      "&File", "E&xit", "_Open", "Save", "&As", "Tom", "&", "Jerry", "%s", "%d", "{0}"};
  const std::vector<std::string> kEnds = {"", ".", ",", "!", ":", ")", "\u2026"};
  std::mt19937 random(20240613);
  for (int line_number = 0; line_number < 3000; ++line_number) {
    std::vector<std::string> kept;
    std::string line;
    const int words = 1 + static_cast<int>(random() % 8);
    for (int w = 0; w < words; ++w) {
      if (w > 0) line += random() % 10 == 0 ? "\t" : " ";
      if (random() % 3 == 0) {
        const std::string& item = kKept[random() % kKept.size()];
        const bool bracketed = random() % 5 == 0;
        line += bracketed ? "(" + item + ")" : item;
        kept.push_back(item);
      } else {
        line += kOther[random() % kOther.size()];
      }
    }
    line += kEnds[random() % kEnds.size()];
    for (const bool interface_string : {false, true}) {
      InterfaceTextOptions options;
      options.interface_string = interface_string;
      ShiftingEngine engine;
      InterfaceTextTranslation out;
      ASSERT_TRUE(TranslateInterfaceText(line, "en", "de", engine, &out, options)) << line;
      size_t from = 0;
      for (const std::string& item : kept) {
        const size_t found = out.text.find(item, from);
        ASSERT_NE(found, std::string::npos)
            << item << " in " << line << " -> " << out.text
            << (interface_string ? " (interface string)" : "");
        from = found + item.size();
      }
      EXPECT_EQ(FormatPlaceholders(out.text, options), FormatPlaceholders(line, options))
          << line << " -> " << out.text;
    }
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
