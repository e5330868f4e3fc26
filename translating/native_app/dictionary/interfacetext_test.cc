#include "translating/native_app/dictionary/interfacetext.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(FormatPlaceholdersTest, FindsEachFormAsWritten) {
  const struct {
    const char* text;
    std::vector<std::string> placeholders;
  } kCases[] = {
      {"Delete %s", {"%s"}},
      {"Copied %1$s to %2$s", {"%1$s", "%2$s"}},
      {"%d %i %u %ld %zu %x %f %.2f %5.1f %@ %%",
       {"%d", "%i", "%u", "%ld", "%zu", "%x", "%f", "%.2f", "%5.1f", "%@",
        "%%"}},
      {"%-5s|%+d|%#x|%08.3f|%'d|%*d|%.*s|%hhd|%lld|%Lf|%qd|%jd|%td",
       {"%-5s", "%+d", "%#x", "%08.3f", "%'d", "%*d", "%.*s", "%hhd", "%lld",
        "%Lf", "%qd", "%jd", "%td"}},
      {"Progress: %.1f%%", {"%.1f", "%%"}},
      {"%dpx wide, %s's file", {"%d", "%s"}},
      // A percent sign in ordinary text opens nothing: no space flag.
      {"50% off, 100 % sure, 20%-30% more, 100%", {}},
      {"eine 50%ige L\u00F6sung, a 5%discount", {}},
      {"5%s and 5%d%%, %1%sx", {"%s", "%d", "%%", "%1", "%s"}},
      {"%1 of %2 (%10)", {"%1", "%2", "%10"}},
      {"{0} {name} {0:d} {} {count:>5} {{ total }} ${HOME} {user.name}",
       {"{0}", "{name}", "{0:d}", "{}", "{count:>5}", "{{ total }}",
        "${HOME}", "{user.name}"}},
      {"{{ literal, { not closed, $HOME, ${ }", {}},
      {"Press <b>Enter</b> to continue<br/><br />",
       {"<b>", "</b>", "<br/>", "<br />"}},
      {"Read <a href=\"https://x.org/?a=1&b=2\" target='_blank'>this</a>",
       {"<a href=\"https://x.org/?a=1&b=2\" target='_blank'>", "</a>"}},
      {"<span class=big>x</span>", {"<span class=big>", "</span>"}},
      // A "<" that opens no well-formed tag is text.
      {"a < b, x<y and z>w, <3, <a href=\"open>", {}},
      // Character references and "&&" are kept but are no placeholders.
      {"Tom &amp; Jerry &#8230; &#x2026; Search && Replace", {}},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(FormatPlaceholders(c.text), ElementsAreArray(c.placeholders))
        << c.text;
  }
}

TEST(FormatPlaceholdersTest, KindsOfTextSpans) {
  const std::string text = "&lt;%1&&&#38;<i>{x}";
  const std::vector<TextSpan> spans = FindProtectedSpans(text);
  std::vector<SpanKind> kinds;
  std::vector<std::string> written;
  for (const TextSpan& span : spans) {
    kinds.push_back(span.kind);
    written.push_back(text.substr(span.begin, span.end - span.begin));
  }
  EXPECT_THAT(written, ElementsAre("&lt;", "%1", "&&", "&#38;", "<i>", "{x}"));
  EXPECT_THAT(kinds, ElementsAre(SpanKind::kCharReference,
                                 SpanKind::kQtArgument, SpanKind::kAmpersand,
                                 SpanKind::kCharReference, SpanKind::kTag,
                                 SpanKind::kField));
}

TEST(FormatPlaceholdersTest, LongUnclosedOpenersEndTheScan) {
  // Stray openers in a long text are each scanned only a bounded way.
  const std::string text = std::string(20000, '<') + std::string(20000, '{') +
                           "<a href=\"" + std::string(20000, 'x');
  EXPECT_THAT(FormatPlaceholders(text), IsEmpty());
}

TEST(FormatPlaceholderMismatchTest, ComparesByArgumentFieldAndTag) {
  const struct {
    const char* source;
    const char* translation;
    const char* why;  // "" when they agree
  } kCases[] = {
      {"Copied %1$s to %2$s", "%2$s: %1$s kopiert", ""},
      {"%5.1f%% done", "%.1f %% fertig", ""},
      {"%i files", "%d Dateien", ""},
      {"100%% sure", "100 % sicher", ""},
      {"Delete %s", "L\u00F6schen", "the translation lost the placeholder %s"},
      {"Delete", "L\u00F6schen %s", "the translation adds the placeholder %s"},
      {"%d files", "%s Dateien",
       "the translation changes the placeholder %d to %s"},
      {"%s of %d", "%d von %s",
       "the translation changes the placeholder %s to %d"},
      {"%1$s of %2$d", "%2$s von %1$s",
       "the translation changes the placeholder %2$d to %2$s"},
      {"%1$s and %2$s", "%1$s und %1$s",
       "the translation lost the placeholder %2$s"},
      {"%*d items", "%d Elemente",
       "the translation changes the placeholder %*d to %d"},
      {"%1 of %2", "%2 von %1", ""},
      {"%1 of %2", "%1 von", "the translation lost the placeholder %2"},
      {"Welcome, {name}!", "Willkommen, {Name}!",
       "the translation lost the placeholder {name}"},
      {"${a} and ${b}", "${b} und ${a}", ""},
      {"{0} of {1}", "{0} von {1} {1}", "the translation adds the placeholder {1}"},
      {"Press <b>Enter</b>", "<b>Eingabe</b> dr\u00FCcken", ""},
      {"Press <b>Enter</b>", "Presse <B>Enter</B>",
       "the translation lost the tag <b>"},
      {"<b>a</b> <i>b</i>", "<i>b</i> <b>a</b>",
       "the translation moves the tag <i> out of the source's order"},
      {"Tom &amp; Jerry", "Tom & Jerry", ""},
  };
  for (const auto& c : kCases) {
    const absl::optional<std::string> why =
        FormatPlaceholderMismatch(c.source, c.translation);
    EXPECT_EQ(why.value_or(""), c.why) << c.source << " -> " << c.translation;
  }
}

TEST(AcceleratorMarkTest, OneCandidateBeforeALetterOrDigitIsTheMark) {
  const struct {
    const char* text;
    int position;  // -1: none
  } kCases[] = {
      {"&File", 0},          {"E&xit", 1},
      {"_Open", 0},          {"Save &As\u2026", 5},
      {"Level &2", 6},       {"&\u00D6ffnen", 0},
      {"&Save && Quit", 0},  {"Search && Replace", -1},
      {"Tom & Jerry", -1},   {"&amp;File", -1},
      {"&File &Edit", -1},   {"_Open file_name", 0},
      {"Trailing &", -1},    {"%s_%d", -1},
      // Joins of a name's parts are no marks.
      {"AT&T", -1},          {"R&D", -1},
      {"MAX_SIZE", -1},      {"file_name", -1},
      {"see user_2", -1},    {"E_xit", 1},
      {"Cu_t", 2},           {"Save _As", 5},
      // Nor one whose removal would make a placeholder or reference.
      {"5%&d", -1},          {"&#&38;", -1},
  };
  for (const auto& c : kCases) {
    const absl::optional<AcceleratorMark> mark =
        FindAcceleratorMark(c.text, FindProtectedSpans(c.text));
    EXPECT_EQ(mark.has_value() ? static_cast<int>(mark->position) : -1,
              c.position)
        << c.text;
  }
}

TEST(AcceleratorMarkTest, GoesBeforeTheSameLetterElseTheFirst) {
  const struct {
    const char* translation;
    char mark;
    const char* mnemonic;
    const char* expected;
  } kCases[] = {
      {"Speichern unter", '&', "U", "Speichern &unter"},
      {"Datei", '&', "F", "&Datei"},
      {"Beenden", '_', "e", "B_eenden"},
      {"\u00D6ffnen", '&', "\u00F6", "&\u00D6ffnen"},
      // Never inside a placeholder or tag.
      {"%s l\u00F6schen", '&', "s", "%s l\u00F6&schen"},
      {"<b>Bild</b>", '&', "b", "<b>&Bild</b>"},
      {"%s", '&', "x", "&%s"},
      // Nor where it would change what a span is ("%9n&d" reads "%9n").
      {"9%9nd", '&', "d", "&9%9nd"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PlaceAcceleratorMark(c.translation, c.mark, c.mnemonic),
              c.expected);
  }
}

TEST(CapitalsTest, TwoCasedLettersAndNoneInLowerCase) {
  EXPECT_TRUE(IsWrittenInCapitals("CANCEL"));
  EXPECT_TRUE(IsWrittenInCapitals("OK"));
  EXPECT_TRUE(IsWrittenInCapitals("USB 3.0"));
  EXPECT_TRUE(IsWrittenInCapitals("\u00C4RGER!"));
  EXPECT_FALSE(IsWrittenInCapitals("A"));
  EXPECT_FALSE(IsWrittenInCapitals("A 1"));
  EXPECT_FALSE(IsWrittenInCapitals("Cancel"));
  EXPECT_FALSE(IsWrittenInCapitals("STRA\u00DFE"));  // ß is lower case
  EXPECT_FALSE(IsWrittenInCapitals("42"));
}

TEST(PlainTextTest, OnlyTextWithoutMarkersOrCapitalsIsPlain) {
  EXPECT_TRUE(IsPlainText("the house is small, 50 percent"));
  EXPECT_TRUE(IsPlainText("gr\u00FC\u00DFe"));
  for (const char* text : {"Delete", "a %s", "{x}", "${x}", "<b>", "a &b",
                           "_open", "\u00C4pfel"}) {
    EXPECT_FALSE(IsPlainText(text)) << text;
  }
  EXPECT_FALSE(NeedsInterfacePass("the house", "en"));
  EXPECT_FALSE(NeedsInterfacePass("The house is small", "en"));
  EXPECT_FALSE(NeedsInterfacePass("Das Haus ist klein", "de"));
  EXPECT_FALSE(NeedsInterfacePass("Neue Datei", "de"));  // German nouns
  EXPECT_TRUE(NeedsInterfacePass("Open Recent", "en"));
  EXPECT_TRUE(NeedsInterfacePass("Settings\u2026", "en"));
  EXPECT_TRUE(NeedsInterfacePass("DATEI", "de"));
}

// An engine over a table of whole runs; a run it does not know is copied
// and reported, as the package engine copies an unknown word.
class TableEngine : public RunTranslator {
 public:
  explicit TableEngine(std::map<std::string, std::string> table)
      : table_(std::move(table)) {}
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
        "as",     "recent", "hidden", "files",  "all",   "preview",
        "Datei",  "jones",  "smith",  "delete", "neue",  "\u00F6ffnen",
        "street", "title",  "drive"};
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
    const char* expected;
    std::vector<std::string> sent;
    std::vector<std::string> untranslated;
  } kCases[] = {
      {"en", "Remove %d items", "Entfernen %d Elemente", {"Remove", "items"},
       {}},
      {"en", "Open <i>%s</i> now", "\u00D6ffnen <i>%s</i> jetzt",
       {"Open", "now"}, {}},
      {"en", "Hello, {user}!", "Hallo, {user}!", {"Hello,"}, {}},
      {"en", "&Help", "&Hilfe", {"Help"}, {}},
      {"en", "_Edit", "B_earbeiten", {"Edit"}, {}},
      {"en", "Save &As\u2026", "&Speichern unter\u2026", {"Save as"}, {}},
      {"en", "E&xit", "&Beenden", {"Exit"}, {}},
      {"en", "Search && Replace", "Suchen && Ersetzen",
       {"Search", "Replace"}, {}},
      {"en", "DELETE", "L\u00D6SCHEN", {"Delete"}, {}},
      {"en", "Print Preview", "Druckvorschau", {"Print preview"}, {}},
      {"en", "Ask Smith and Jones", "Ask Smith and Jones",
       {"Ask Smith and jones"}, {"Ask Smith and Jones"}},
      {"en", "Eject USB Drive", "USB-Laufwerk auswerfen",
       {"Eject USB drive"}, {}},
      {"en", "Total:", "Summe:", {"Total"}, {}},
      {"de", "DATEI \u00D6FFNEN", "OPEN FILE", {"Datei \u00F6ffnen"}, {}},
      {"de", "NEUE DATEI", "NEW FILE", {"Neue Datei"}, {}},
      // Copied through: the mark and the capitals stay as written.
      {"en", "Fil_ename", "Fil_ename", {"Filename"}, {"Fil_ename"}},
      {"en", "QW&ZX", "QW&ZX", {"QW&ZX"}, {"QW&ZX"}},
      {"en", "Qw&zx", "Qw&zx", {"Qwzx"}, {"Qw&zx"}},
      {"en", "NASA", "NASA", {"NASA"}, {"NASA"}},
      {"en", "DELETE USB", "L\u00D6SCHEN USB", {"Delete USB"}, {}},
      // Nothing but placeholders and punctuation: nothing is sent.
      {"en", "%s: %d%%", "%s: %d%%", {}, {}},
      {"en", " <br/>  %1 ", " <br/>  %1 ", {}, {}},
  };
  for (const auto& c : kCases) {
    TableEngine engine({{"Remove", "Entfernen"},
                        {"items", "Elemente"},
                        {"Open", "\u00D6ffnen"},
                        {"now", "jetzt"},
                        {"Hello,", "Hallo,"},
                        {"Help", "Hilfe"},
                        {"Edit", "Bearbeiten"},
                        {"Save as", "Speichern unter"},
                        {"Exit", "Beenden"},
                        {"Search", "Suchen"},
                        {"Replace", "Ersetzen"},
                        {"Delete", "L\u00F6schen"},
                        {"Delete USB", "L\u00F6schen USB"},
                        {"Print preview", "Druckvorschau"},
                        {"Total", "Summe"},
                        {"Eject USB drive", "USB-Laufwerk auswerfen"},
                        {"Datei \u00F6ffnen", "Open file"},
                        {"Neue Datei", "New file"}});
    InterfaceTextTranslation out;
    ASSERT_TRUE(TranslateInterfaceText(c.text, c.source_language,
                                       c.source_language == std::string("en")
                                           ? "de"
                                           : "en",
                                       engine, &out))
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
  ASSERT_TRUE(TranslateInterfaceText("  Press\t<b> Enter  </b>", "en", "de",
                                     engine, &out));
  EXPECT_EQ(out.text, "  Dr\u00FCcken\t<b> Eingabe  </b>");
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

}  // namespace
}  // namespace translating::native_app::mergeddict
