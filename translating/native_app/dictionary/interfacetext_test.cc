#include "translating/native_app/dictionary/interfacetext.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

InterfaceTextOptions InterfaceString(std::vector<std::string> flags = {}) {
  InterfaceTextOptions options;
  options.interface_string = true;
  options.format_flags = std::move(flags);
  return options;
}

InterfaceTextOptions Flagged(std::vector<std::string> flags) {
  InterfaceTextOptions options;
  options.format_flags = std::move(flags);
  return options;
}

// The spans of `kind` in the text, as written.
std::vector<std::string> SpansOfKind(const std::string& text, SpanKind kind,
                                     const InterfaceTextOptions& options = {}) {
  std::vector<std::string> written;
  for (const TextSpan& span : FindProtectedSpans(text, options)) {
    if (span.kind == kind) written.push_back(text.substr(span.begin, span.end - span.begin));
  }
  return written;
}

TEST(FormatPlaceholdersTest, FindsEachFormAsWritten) {
  const struct {
    const char* text;
    std::vector<std::string> placeholders;
  } kCases[] = {
      {"Delete %s", {"%s"}},
      {"Copied %1$s to %2$s", {"%1$s", "%2$s"}},
      {"%d %i %u %ld %zu %x %f %.2f %5.1f %@ %%",
       {"%d", "%i", "%u", "%ld", "%zu", "%x", "%f", "%.2f", "%5.1f", "%@", "%%"}},
      {"%-5s|%+d|%#x|%08.3f|%'d|%*d|%.*s|%hhd|%lld|%Lf|%qd|%jd|%td",
       {"%-5s", "%+d", "%#x", "%08.3f", "%'d", "%*d", "%.*s", "%hhd", "%lld", "%Lf", "%qd",
        "%jd", "%td"}},
      // glibc's conversions and flags.
      {"Error opening \u201C%s\u201D: %m", {"%s", "%m"}},
      {"Delete %S now, %C, %a, %n, %Id, %1$*2$d, n %<PRIu64>",
       {"%S", "%C", "%a", "%n", "%Id", "%1$*2$d", "%<PRIu64>"}},
      {"Progress: %.1f%%", {"%.1f", "%%"}},
      // strftime.
      {"%d/%m/%Y %H:%M:%S", {"%d", "%m", "%Y", "%H", "%M", "%S"}},
      {"%e %-d %Ey %^a %B %k", {"%e", "%-d", "%Ey", "%^a", "%B", "%k"}},
      // Python's named conversions.
      {"Hello %(name)s, %(count)5d left", {"%(name)s", "%(count)5d"}},
      // A percent sign in ordinary text opens nothing: no space flag.
      {"50% off, 100 % sure, 20%-30% more, 100%", {}},
      // A number's percent sign before a word is text, strftime's letters
      // too.
      {"eine 50%ige L\u00F6sung, a 5%discount, 50%Off, 5%Heads", {}},
      {"5%s and 5%d%%, %1%sx", {"%s", "%d", "%%", "%1", "%s"}},
      {"%1 of %2 (%10), %L1", {"%1", "%2", "%10", "%L1"}},
      // MessageFormat's simple arguments keep their type and style.
      {"Read {0,number,integer} of {1} chapters on {2, date, short}",
       {"{0,number,integer}", "{1}", "{2, date, short}"}},
      {"{0,plural,one{# file}other{# files}} {x,colour}", {}},
      {"{0} {name} {0:d} {} {count:>5} {{ total }} ${HOME} {user.name}",
       {"{0}", "{name}", "{0:d}", "{}", "{count:>5}", "{{ total }}", "${HOME}", "{user.name}"}},
      {"Open $HOME folder, ${XDG_DATA_HOME}", {"$HOME", "${XDG_DATA_HOME}"}},
      {"{{ literal, { not closed, ${ }", {}},
      {"Press <b>Enter</b> to continue<br/><br />", {"<b>", "</b>", "<br/>", "<br />"}},
      {"Read <a href=\"https://x.org/?a=1&b=2\" target='_blank'>this</a>",
       {"<a href=\"https://x.org/?a=1&b=2\" target='_blank'>", "</a>"}},
      {"<span class=big>x</span>", {"<span class=big>", "</span>"}},
      // A "<" that opens no well-formed tag is text.
      {"a < b, x<y and z>w, <3, <a href=\"open>", {}},
      // Character references, "&&" and kept words are no placeholders.
      {"Tom &amp; Jerry &#8230; &#x2026; Cut && Sow", {}},
      {"See https://x.org/?q=%s or x_y@z.org, v2 and My_Documents", {"%s"}},
      // A web address's escapes are part of it; its conversions and those
      // outside one stay placeholders.
      {"Open example.org/?q=a%20b%2F%C3%A4 or https://x.org/%1/%d%20", {"%1", "%d"}},
      {"Page %20 of example.org/%de", {"%20", "%d"}},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(FormatPlaceholders(c.text), ElementsAreArray(c.placeholders)) << c.text;
  }
}

// printf's blank flag is read where no word can be meant, by text and
// catalogue alike: what the common grammars read, a c-format entry reads.
TEST(FormatPlaceholdersTest, BlankFlagWhereNoWordCanBeMeant) {
  const struct {
    const char* text;
    std::vector<std::string> placeholders;
  } kConversions[] = {
      {"% d Tage", {"% d"}},
      {"Noch % d Tage, % s frei", {"% d", "% s"}},
      {"Tage: % d", {"% d"}},
      {"Gel\u00F6scht (% i).", {"% i"}},
      {"%1$ d von %2$ d", {"%1$ d", "%2$ d"}},
      {"% 5d|%- 8s|% .2f|%+ d|% 'd|% #x|% 05.2f|%  ld",
       {"% 5d", "%- 8s", "% .2f", "%+ d", "% 'd", "% #x", "% 05.2f", "%  ld"}},
      {"% d%% done", {"% d", "%%"}},
      // A lone letter after a percentage is no word: the conversion.
      {"100 % d", {"% d"}},
  };
  for (const auto& c : kConversions) {
    EXPECT_THAT(FormatPlaceholders(c.text), ElementsAreArray(c.placeholders)) << c.text;
    EXPECT_THAT(FormatPlaceholders(c.text, Flagged({"c-format"})),
                ElementsAreArray(c.placeholders))
        << c.text;
  }
  // A percentage before a word, an abbreviation or the article; a "%"
  // glued to a number or placeholder is its sign.
  for (const char* text :
       {"50 % der Nutzer", "100 % sure", "30 % more", "5 % d\u00E4mpfen", "% dB", "% 5dB",
        "50 % d. h. die H\u00E4lfte", "5 % u.a. hier", "Save 10 % a year", "Grade: 90 % A",
        "20 % x2", "Only 5% d"}) {
    EXPECT_THAT(FormatPlaceholders(text), IsEmpty()) << text;
  }
}

TEST(FormatPlaceholdersTest, FlagsDecideWhatIsAPlaceholder) {
  const struct {
    const char* text;
    std::vector<std::string> flags;
    std::vector<std::string> placeholders;
  } kCases[] = {
      // Only the flagged language's directives, with tags.
      {"%s of {0} in $HOME <b>", {"c-format"}, {"%s", "<b>"}},
      {"%s of {0} in $HOME <b>", {"python-brace-format"}, {"{0}", "<b>"}},
      {"%s of {0} in $HOME <b>", {"sh-format"}, {"$HOME", "<b>"}},
      {"%1 of %2", {"qt-format"}, {"%1", "%2"}},
      // "no-c-format" decides too: "%" is text.
      {"%d%% of %s", {"no-c-format"}, {}},
      {"100% sure", {"c-format"}, {"% s"}},
      // Flags that decide nothing leave the common grammars.
      {"%s of {0}", {"fuzzy", "no-wrap"}, {"%s", "{0}"}},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(FormatPlaceholders(c.text, Flagged(c.flags)), ElementsAreArray(c.placeholders))
        << c.text << " " << absl::StrJoin(c.flags, ",");
  }
}

TEST(FormatPlaceholdersTest, KindsOfTextSpans) {
  const std::string text = "&lt;%1&&&#38;<i>{x}%H%dpx";
  const std::vector<TextSpan> spans = FindProtectedSpans(text);
  std::vector<SpanKind> kinds;
  std::vector<std::string> written;
  for (const TextSpan& span : spans) {
    kinds.push_back(span.kind);
    written.push_back(text.substr(span.begin, span.end - span.begin));
  }
  EXPECT_THAT(written, ElementsAre("&lt;", "%1", "&&", "&#38;", "<i>", "{x}", "%H", "%d", "px"));
  EXPECT_THAT(kinds, ElementsAre(SpanKind::kCharReference, SpanKind::kQtArgument,
                                 SpanKind::kAmpersand, SpanKind::kCharReference, SpanKind::kTag,
                                 SpanKind::kField, SpanKind::kStrftime, SpanKind::kPrintf,
                                 SpanKind::kKeptText));
}

// Code in backticks is read over the whole text first: the placeholders
// inside it are its own, and it cuts the text as a placeholder does where
// it holds one. A backtick closed by an apostrophe is a GNU quote.
TEST(FormatPlaceholdersTest, CodeInBackticksHoldsItsPlaceholders) {
  const struct {
    const char* text;
    std::vector<std::string> spans;
    std::vector<bool> inside_run;
  } kCases[] = {
      {"Delete `git add %s` now", {"`git add %s`"}, {false}},
      {"Run `rm {path}` first", {"`rm {path}`"}, {false}},
      {"Copy `cp %1 %2` to %d", {"`cp %1 %2`", "%d"}, {false, false}},
      {"Run `make install` now", {"`make install`"}, {true}},
      {"Run `<b>` and <i>x</i>", {"`<b>`", "<i>", "</i>"}, {false, false, false}},
      {"`%s' and `%d'", {"%s", "%d"}, {false, false}},
      {"Open `%s' with `ls %s`", {"%s", "`ls %s`"}, {false, false}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> written;
    std::vector<bool> inside_run;
    for (const TextSpan& span : FindProtectedSpans(c.text)) {
      written.push_back(std::string(c.text).substr(span.begin, span.end - span.begin));
      inside_run.push_back(span.inside_run);
    }
    EXPECT_EQ(written, c.spans) << c.text;
    EXPECT_EQ(inside_run, c.inside_run) << c.text;
  }
  // The placeholders a check compares are still each of them.
  EXPECT_THAT(FormatPlaceholders("Delete `git add %s` now"), ElementsAre("%s"));
}

TEST(FormatPlaceholdersTest, KeptTextIsURLsAddressesIdentifiersAndGluedWords) {
  const struct {
    const char* text;
    std::vector<std::string> kept;
  } kCases[] = {
      {"Visit https://example.com/?a=1&b=2 today", {"https://example.com/?a=1&b=2"}},
      {"Search https://www.example.org/search?q=dog&lang=en for the dog.",
       {"https://www.example.org/search?q=dog&lang=en"}},
      {"(see www.example.net/x_y.html).", {"www.example.net/x_y.html"}},
      {"Mail x_y@z.org or first.last@example.co.uk.", {"x_y@z.org", "first.last@example.co.uk"}},
      {"Open the file My_Documents now.", {"My_Documents"}},
      {"file_name, MAX_SIZE and x86_64", {"file_name", "MAX_SIZE", "x86_64"}},
      // Words part at Unicode's spaces too.
      {"I have 2\u00A0dogs, x_y\u00A0z and x_y\u2009z", {"x_y", "x_y"}},
      // Words glued to a placeholder: paths, file names, keys, units.
      {"${HOME}/Pictures", {"/Pictures"}},
      {"%s.txt and file_%d.png", {".txt", "file_", ".png"}},
      {"key=%s, %dpx, %1the file", {"key=", "px", "the"}},
      // A placeholder's possessive is its own, the ending of no word.
      {"%s's files, {name}\u2019s photo, on %1's. %s'sake %s' file %S'S",
       {"'s", "\u2019s", "'s", "'S"}},
      // A unit after a placeholder, as after a number.
      {"Speed {speed:.1f} km/h, weight %.1f kg, %d in the box, %d in.",
       {" km/h", " kg", " in"}},
      {"%(weight)s kg, %s MB, %s in the box, %1$s in %2$s", {" kg", " MB"}},
      {"Elevation gain: %1% m; %s m", {"% m", " m"}},
      // Capitals after a placeholder as after a number; not in a text
      // written in capitals.
      {"Record at %d FPS, correct by %.1f LKFS", {" FPS", " LKFS"}},
      {"HAVE %d DOGS", {}},
      // A "%" that opens nothing keeps the letters glued to it.
      {"Open %J@ now", {"%J@"}},
      // Not glued: a blank or punctuation between; tags wrap words.
      {"(%s) \u201C%s\u201D: %m, <b>Bold</b>", {}},
      // Names joined by "&" or "&&"; running text holds no mark, so
      // "E&xit" there is no word either. Numbers and "_Open" are none.
      {"Johnson&Johnson, AT&T, 3.5 and 1,000, _Open, E&xit",
       {"Johnson&Johnson", "AT&T", "E&xit"}},
      {"Open AT&&T or R&&D now", {"AT&&T", "R&&D"}},
      // A label's mark is none: "E&xit", "Sow &Oats".
      {"E&xit", {}},
      {"Sow &Oats", {}},
      // Host names the public-suffix list knows, with or without a path.
      {"Visit example.com/?a=1&b=2 today", {"example.com/?a=1&b=2"}},
      {"Open docs.example.org/x?id=3&lang=de", {"docs.example.org/x?id=3&lang=de"}},
      {"See shop.example.co.uk, or bbc.co.uk.", {"shop.example.co.uk", "bbc.co.uk"}},
      {"Mail a&b@example.org", {"a&b@example.org"}},
      // Paths, file names, key combinations.
      {"Open ~/Work_notes or /usr/bin and ./run.sh", {"~/Work_notes", "/usr/bin", "./run.sh"}},
      {"Open Report_final.pdf and notes.txt", {"Report_final.pdf", "notes.txt"}},
      {"Press Ctrl+S, Alt+Enter or Strg+Umschalt+T.", {"Ctrl+S", "Alt+Enter", "Strg+Umschalt+T"}},
      // No host, file name or path: abbreviations, a missing blank, words
      // joined by a slash.
      {"e.g. z.B. Ph.D. u.s.w. end.It and/or in/out", {}},
      // Units standing alone, code, keys joined by "-" or ending in a sign,
      // versions, numbers joined to a word, character sets, marker words.
      {"Speed in km/h, %s miles/h", {"km/h", "miles/h"}},
      {"Use std::string, call main(), set fontScaleFactor, open org.gnome.Settings.",
       {"std::string", "main()", "fontScaleFactor", "org.gnome.Settings"}},
      {"Press Ctrl-S, Alt-F4 or Ctrl+. to zoom.", {"Ctrl-S", "Alt-F4", "Ctrl+."}},
      {"Install 1.0.0-beta on a 64-bit system as UTF-8 or ISO-8859-1.",
       {"1.0.0-beta", "64-bit", "UTF-8", "ISO-8859-1"}},
      {"Ask @anna about _adj_ words", {"@anna", "_adj_"}},
      // Words stay words.
      {"Send an E-Mail about Drag-and-Drop and well-known file(s)", {}},
      // A web address keeps its escapes: no placeholder cuts it.
      {"Open example.org/?q=a%20b%C3%A4 now", {"example.org/?q=a%20b%C3%A4"}},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(SpansOfKind(c.text, SpanKind::kKeptText), ElementsAreArray(c.kept)) << c.text;
  }
  // In an interface string "Cu_t" is an accelerator mark, not an
  // identifier; "My_Documents" and "file_name" stay identifiers.
  EXPECT_THAT(SpansOfKind("Cu_t My_Documents file_name", SpanKind::kKeptText, InterfaceString()),
              ElementsAre("My_Documents", "file_name"));
  EXPECT_THAT(SpansOfKind("Cu_t", SpanKind::kKeptText), ElementsAre("Cu_t"));
}

TEST(FormatPlaceholdersTest, LongUnclosedOpenersEndTheScan) {
  // Stray openers in a long text are each scanned only a bounded way.
  const std::string text = std::string(20000, '<') + std::string(20000, '{') + "<a href=\"" +
                           std::string(20000, 'x') + std::string(20000, '%');
  EXPECT_THAT(FormatPlaceholders(text), ElementsAreArray(std::vector<std::string>(10000, "%%")));
}

TEST(FormatPlaceholdersTest, BraceFieldsOfAnyLengthInTextAndCatalogue) {
  const std::string index(150, 'i');
  const std::string fields[] = {
      "{" + std::string(129, 'a') + "}",
      "{item[the file and the folder and the window and the list and the picture and the "
      "account and the user and the message and the window]}",
      "{count:" + std::string(200, '>') + "}",
      "{0[" + index + "]." + index + "!r:{" + index + "}}",
  };
  for (const std::string& field : fields) {
    for (const std::string& text : {field, "Open " + field + " now", "Open " + field}) {
      EXPECT_THAT(FormatPlaceholders(text), ElementsAre(field)) << text;
      EXPECT_THAT(FormatPlaceholders(text, Flagged({"python-brace-format"})), ElementsAre(field))
          << text;
    }
  }
  // Read at each "{", a format part of pairs runs to the end each time;
  // the text is still read in linear time.
  std::string pairs = "{:";
  for (int k = 0; k < 100000; ++k) pairs += "{{:";
  EXPECT_THAT(FormatPlaceholders(pairs + "}"), ElementsAre(pairs + "}"));
  EXPECT_THAT(FormatPlaceholders(pairs + "\n}"), IsEmpty());
}

TEST(FormatPlaceholderMismatchTest, ComparesAsMsgfmtByArgumentFieldAndTag) {
  const struct {
    const char* source;
    const char* translation;
    const char* why;  // "" when they agree
  } kCases[] = {
      {"Copied %1$s to %2$s", "%2$s: %1$s kopiert", ""},
      {"%s of %s", "%2$s: %1$s", ""},
      {"%x", "%X", ""},
      {"%5.1f%% done", "%.1f %% fertig", ""},
      {"%i files", "%d Dateien", ""},
      {"Error: %m", "Fehler: %m", ""},
      {"n %<PRIu64>", "%<PRIu64> n", ""},
      // With a conversion in the source, "% s" is one too.
      {"100%% sure", "100 % sicher", "the translation adds the placeholder % s"},
      {"Delete %s", "L\u00F6schen", "the translation lost the placeholder %s"},
      {"Delete", "L\u00F6schen %s", "the translation adds the placeholder %s"},
      {"%d files", "%s Dateien", "the translation changes the placeholder %d to %s"},
      {"%d files", "%ld Dateien", "the translation changes the placeholder %d to %ld"},
      {"%s of %d", "%d von %s", "the translation changes the placeholder %s to %d"},
      {"%1$s of %2$d", "%2$s von %1$s", "the translation changes the placeholder %2$d to %2$s"},
      {"%1$s and %2$s", "%1$s und %1$s", "the translation lost the placeholder %2$s"},
      {"%s and %s", "%s und %1$s",
       "the translation mixes numbered and unnumbered placeholders"},
      {"%*d items", "%d Elemente", "the translation lost the placeholder %*d"},
      // Arguments swapped across a tag's attribute.
      {"Click <a href=\"%s\">here</a> to see %d items", "%d Elemente: <a href=\"%s\">hier</a>",
       "the translation changes the placeholder %s to %d"},
      {"Hello %(name)s", "Hallo %(Name)s", "the translation lost the placeholder %(name)s"},
      {"%(a)s and %(b)d", "%(b)d und %(a)s", ""},
      {"%(n)d", "%(n)s", "the translation changes the placeholder %(n)d to %(n)s"},
      // A printf source's translation gets msgfmt's verdict on the whole
      // string: a "%" that opens no conversion is refused.
      {"Free: %s (%d%%)", "Frei: %s (%d %)",
       "the translation is no valid printf format string: in the directive number 3, the "
       "character ')' is not a valid conversion specifier"},
      {"Progress: %d%%", "Fortschritt: %d%",
       "the translation is no valid printf format string: the string ends in the middle of a "
       "directive"},
      {"Done: %d\n", "Fertig: %d", ""},  // line breaks are msgfmt's check of every entry
      // Without a conversion or "%%" in the source no space flag is read.
      {"50 % off", "Rabatt: 50 %", ""},
      {"50 % off", "%d % Rabatt", "the translation adds the placeholder %d"},
      // msgfmt checks nothing of a source that is no C format string as a
      // whole ("%1 "): its conversions are compared alone.
      {"%1 of %d", "%d von %1 (50 %)", ""},
      {"%1 of %d", "%1 von %s", "the translation changes the placeholder %d to %s"},
      {"Address: %p", "Adresse", "the translation lost the placeholder %p"},
      {"Hello %@", "%@, hallo", ""},
      {"Hello %@", "Hallo", "the translation lost the placeholder %@"},
      // strftime: conversions are no arguments; each part of the date or
      // time the source shows is shown.
      {"%H:%M", "%H.%M Uhr", ""},
      {"%I:%M %p", "%H:%M", ""},
      {"Last modified: %l:%M %P", "Zuletzt ge\u00E4ndert: %k.%M", ""},
      {"%B %d, %Y", "%d. %B %Y", ""},
      {"%d.%m.%Y", "%x", ""},
      {"%a, %b %e", "%a, %e. %m.", ""},
      {"%Y-%m-%d %X", "%c", ""},
      {"%I:%M %p", "%I:%M", "the translation lost the placeholder %p"},
      {"%d.%m.%Y", "%d.%m.", "the translation lost the placeholder %Y"},
      {"%a, %b %e", "%e. %b", "the translation lost the placeholder %a"},
      {"%H:%M", "%H Uhr", "the translation lost the placeholder %M"},
      {"%H:%M", "%H:%M (%5d)", "the translation adds the placeholder %5d"},
      {"%H:%M {0}", "{0} %R", ""},
      {"%H:%M {0}", "%R", "the translation lost the placeholder {0}"},
      {"%1 of %2", "%2 von %1", ""},
      {"%1 of %2", "%1 von", "the translation lost the placeholder %2"},
      {"Welcome, {name}!", "Willkommen, {Name}!", "the translation lost the placeholder {name}"},
      {"${a} and ${b}", "${b} und ${a}", ""},
      {"Open $HOME", "$HOME \u00F6ffnen", ""},
      {"{0} of {1}", "{0} von {1} {1}", "the translation adds the placeholder {1}"},
      // Tags: the source's, in its order; its own are no fault.
      {"Press <b>Enter</b>", "<b>Eingabe</b> dr\u00FCcken", ""},
      {"Line<br>break", "Zeilen<br>umbruch", ""},
      {"Press <b>Enter", "<b>Eingabe</b> dr\u00FCcken", "the translation adds the tag </b>"},
      {"Press <b>Enter", "Dr\u00FCcken Sie <b>Eingabe", ""},
      {"Press <b>Enter</b>", "Presse <B>Enter</B>", "the translation lost the tag <b>"},
      {"<b>a</b> <i>b</i>", "<i>b</i> <b>a</b>",
       "the translation moves the tag <i> out of the source's order"},
      {"Tom &amp; Jerry", "Tom & Jerry", ""},
      {"See https://x.org", "Siehe https://y.org", ""},
  };
  for (const auto& c : kCases) {
    const absl::optional<std::string> why = FormatPlaceholderMismatch(c.source, c.translation);
    EXPECT_EQ(why.value_or(""), c.why) << c.source << " -> " << c.translation;
  }
}

// Where no flag decides, a source holding printf conversions is checked as
// msgfmt checks a c-format entry.
TEST(FormatPlaceholderMismatchTest, AgreesWithMsgfmtOnPrintf) {
  const std::vector<std::pair<std::string, std::string>> kPairs = {
      {"%s of %s", "%2$s: %1$s"}, {"%x", "%X"},           {"%u", "%o"},
      {"%d", "%u"},               {"%d", "%ld"},          {"%hd", "%d"},
      {"%qd", "%lld"},            {"%zu", "%lu"},         {"%Lf", "%f"},
      {"%C", "%lc"},              {"%S", "%ls"},          {"%c", "%lc"},
      {"%p", "%s"},               {"%n", "%d"},           {"%*d", "%d %d"},
      {"%1$*2$d", "%*d"},         {"%s %d", "%d %s"},     {"%s %m", "%m %s"},
      {"%m", "%s"},               {"%s", "%1$s %1$s"},    {"%s %s", "%2$s"},
      {"%<PRIu64>", "%llu"},      {"%<PRIdMAX>", "%jd"},  {"100%% sure", "100 % sicher"},
      {"%d%%", "%d %%"},          {"%e", "%a"},           {"%'d", "%d"},
      {"Click <a href=\"%s\">here</a>, %d", "%d: <a href=\"%s\">hier</a>"},
      // A "%" of the translation that opens no conversion, the space flag.
      {"Free: %s (%d%%)", "Frei: %s (%d %)"}, {"Free: %s (%d%%)", "Frei: %s (%d %%)"},
      {"%d%%", "%d%"},            {"%d%%", "%d %"},        {"%s", "%s 100%"},
      {"%s: 50%% off", "%s: 50 % Rabatt"},                {"%s: 50%% off", "%s: 50 % aus"},
      {"%s: 50% off", "%s: 50 % aus"},                    {"%d of %d", "%d von %d (%)"},
      {"%d files", "%d Dateien %%"},                      {"%s", "%s %y"},
      {"%s", "% s"},              {"%d%%", "%d%% %"},     {"%.1f%%", "%.1f %%"},
      {"%d%%", "%d% %"},          {"%d%%", "%d%%%"},      {"%d of 5%", "%d von 5%"},
      {"%s (%d%%)", "%s (%d %i)"}, {"%s: 50%ige", "%s: 50%"}, {"%s: 50%ige", "%s: 50%ige"},
  };
  std::vector<testing::FormatPair> pairs;
  for (const auto& [source, translation] : kPairs) {
    pairs.push_back({source, translation, absl::nullopt, ""});
  }
  // Generated pairs: valid C format strings of conversions, "%%" and text
  // beside them, and translations that reorder, drop, change or add
  // pieces, among them a "%" that opens no conversion. Each source opens
  // with a conversion without the space flag, or "%%": only where it holds
  // one is "% d" read as msgfmt reads it, and "5%dige" a conversion. No
  // translation is empty (msgfmt takes that for none).
  // Other grammars' "%" forms are no C conversions to msgfmt.
  const std::vector<std::string> kConversions = {"%d",  "%s", "%i", "%5d",  "%-3s", "%'d", "%ld",
                                                 "%%",  "%u", "%m", "%hhd", "%.2f", "% d"};
  const std::vector<std::string> kText = {"x", " ", "5", "(", ")", "ige", ": "};
  const std::vector<std::string> kAdded = {
      "%",  " %", "%)",    "% )",   "%i", "%%", "% x",  "5%",  "%d", "% s", "%q",
      "%lf", "%1", "%L1",  "%5",    "%H", "%@", "%(n)s", "%hhhd", "%m", "%1$s"};
  std::mt19937 random(2026);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  for (int k = 0; k < 300; ++k) {
    std::vector<std::string> pieces = {kConversions[random() % (kConversions.size() - 1)]};
    for (int more = static_cast<int>(random() % 4); more > 0; --more) {
      pieces.push_back(random() % 2 == 0 ? pick(kConversions) : pick(kText));
    }
    std::shuffle(pieces.begin() + 1, pieces.end(), random);
    std::vector<std::string> translated = pieces;
    switch (random() % 4) {
      case 0: std::shuffle(translated.begin(), translated.end(), random); break;
      case 1:
        if (translated.size() > 1) {
          translated.erase(translated.begin() + random() % translated.size());
        }
        break;
      case 2: translated[random() % translated.size()] = pick(kConversions); break;
      default: break;
    }
    if (random() % 2 == 0) {
      translated.insert(translated.begin() + random() % (translated.size() + 1), pick(kAdded));
    }
    pairs.push_back({absl::StrJoin(pieces, ""), absl::StrJoin(translated, ""), absl::nullopt, ""});
  }
  ASSERT_TRUE(testing::MsgfmtInstalled());
  const std::vector<bool> msgfmt = testing::MsgfmtRejects(pairs, FormatLanguage::kC);
  ASSERT_EQ(msgfmt.size(), pairs.size());
  for (size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(FormatPlaceholderMismatch(pairs[k].source, pairs[k].translation).has_value(),
              msgfmt[k])
        << pairs[k].source << " -> " << pairs[k].translation;
  }
}

TEST(FormatPlaceholderMismatchTest, FlagsGiveMsgfmtsVerdictThenTags) {
  // msgfmt's own reason for the flagged language.
  EXPECT_THAT(FormatPlaceholderMismatch("%d files", "%s Dateien", Flagged({"c-format"})),
              ::testing::Optional(::testing::HasSubstr("argument 1")));
  EXPECT_THAT(FormatPlaceholderMismatch("{0} of {1}", "{0} von", Flagged({"python-brace-format"})),
              ::testing::Optional(::testing::HasSubstr("msgstr")));
  // Other languages' forms are text there: "{0}" may go, "%d" may change.
  EXPECT_EQ(FormatPlaceholderMismatch("%d of {0}", "%d von", Flagged({"c-format"})),
            absl::nullopt);
  EXPECT_EQ(FormatPlaceholderMismatch("%d files", "%s Dateien", Flagged({"no-c-format"})),
            absl::nullopt);
  EXPECT_EQ(FormatPlaceholderMismatch("<b>%d</b> files", "%d Dateien", Flagged({"c-format"})),
            "the translation lost the tag <b>");
}

TEST(AcceleratorMarkTest, OneCandidateWhereAMarkCanBe) {
  const struct {
    const char* text;
    bool interface_string;
    int position;  // -1: none
  } kCases[] = {
      {"&File", false, 0},
      {"E&xit", false, 1},
      {"_Open", false, 0},
      {"Save &Barn\u2026", false, 5},
      {"Sa&ve Barn", false, 2},
      {"Level &2", false, 6},
      {"&\u00D6ffnen", false, 0},
      {"&Save && Quit", false, 0},
      {"Cut && Sow", false, -1},
      {"Tom & Jerry", false, -1},
      {"&amp;File", false, -1},
      {"&File &Edit", false, -1},
      {"_Open file_name", false, 0},
      {"Trailing &", false, -1},
      {"%s_%d", false, -1},
      // Names and identifiers hold no mark.
      {"AT&T", false, -1},
      {"R&D", false, -1},
      {"Johnson&Johnson", true, -1},
      {"MAX_SIZE", true, -1},
      {"file_name", true, -1},
      {"see user_2", true, -1},
      {"My_Documents", true, -1},
      // Mid-word underscores are marks in interface strings only.
      {"E_xit", false, -1},
      {"E_xit", true, 1},
      {"Cu_t", true, 2},
      {"Barn Pre_view", true, 8},
      {"Sow _Oats", false, 4},
      // Never in URLs or e-mail addresses.
      {"Visit https://example.com/?a=1&b=2 today", false, -1},
      {"Visit https://example.com/?a=1&b=2 today", true, -1},
      {"Mail x_y@z.org or https://example.com/a/b?x=1&y=2", true, -1},
      // A line for the translator reads one inside a word only in a label;
      // in running text one "&" that opens a word, which would otherwise
      // stay behind when its word moves.
      {"Open the &file now.", false, 9},
      {"Open the &file now.", true, 9},
      {"Please do not touch the &second button today", false, 24},
      {"Mach raxak-tafoz &an.", false, 17},
      {"Please do not touch the sec&ond button today", false, -1},
      {"Please do not touch the _second button today", false, -1},
      // Nor inside a marker-shaped word or a word holding a digit.
      {"Modified Cancel _adj_", false, -1},
      {"Open _noun_", true, -1},
      {"Play MP&3 now", true, -1},
      {"Neues v2 &Verschieben", false, 9},
      // Nor inside code in backticks, or a file name in any quotes.
      {"`a::b` &\u00F6ffnen", false, 7},
      {"`E&xit now` &Open", true, 12},
      {"`Cu_t` it", true, -1},
      {"Schalte \u201DReport_final.pdf\u201D aus.", true, -1},
      {"\u00BBReport_final.pdf\u00AB _Open", true, 21},
      // Nor one whose removal would make a placeholder or reference.
      {"5%&d", false, -1},
      {"&#&38;", false, -1},
  };
  for (const auto& c : kCases) {
    InterfaceTextOptions options;
    options.interface_string = c.interface_string;
    const absl::optional<AcceleratorMark> mark =
        FindAcceleratorMark(c.text, FindProtectedSpans(c.text, options), options);
    EXPECT_EQ(mark.has_value() ? static_cast<int>(mark->position) : -1, c.position)
        << c.text << (c.interface_string ? " (interface string)" : "");
  }
}

TEST(AcceleratorMarkTest, GoesBeforeTheSameLetterElseTheFirst) {
  const struct {
    const char* translation;
    char mark;
    const char* mnemonic;
    bool interface_string;
    const char* expected;
  } kCases[] = {
      {"Speichern als", '&', "A", false, "Speichern &als"},
      {"Datei", '&', "F", false, "&Datei"},
      {"Beenden", '_', "e", true, "B_eenden"},
      {"Beenden", '_', "e", false, "B_eenden"},
      {"\u00D6ffnen", '&', "\u00F6", false, "&\u00D6ffnen"},
      // Never inside a placeholder, a tag or kept text.
      {"%s l\u00F6schen", '&', "s", false, "%s l\u00F6&schen"},
      {"<b>Bild</b>", '&', "b", false, "<b>&Bild</b>"},
      {"%s", '&', "x", false, "%s"},
      {"www.v.org laden", '&', "v", false, "www.v.org &laden"},
      // Nor where it reads as a name's "&", nor on a word in camel case,
      // which is a token.
      {"Datei Speichern", '&', "S", false, "Datei &Speichern"},
      {"DateiSpeichern", '&', "S", false, "DateiSpeichern"},
      // Not in the word glued to a placeholder, nor on the number before
      // it: the label goes without.
      {"9%9nd", '&', "d", false, "9%9nd"},
      // On a word of letters, not on a version or code; a digit on a number.
      {"New v2 shunting", '&', "V", false, "&New v2 shunting"},
      {"Neu v2 verschieben", '&', "v", false, "Neu v2 &verschieben"},
      {"Stufe 2", '&', "2", false, "Stufe &2"},
      {"Stufe v2", '&', "2", false, "&Stufe v2"},
      {"Open _adj_ now", '_', "a", true, "_Open _adj_ now"},
      // Never in the unit after a number, nor in a token or code in
      // backticks: on the first other word of letters, or nowhere.
      {"-14 LUFS: Aus", '_', "O", true, "-14 LUFS: _Aus"},
      {"5 ms: Ein", '&', "O", false, "5 ms: &Ein"},
      {"\"5 ms\" l\u00F6schen", '_', "D", true, "\"5 ms\" _l\u00F6schen"},
      {"-2.5 EV l\u00F6schen", '_', "E", false, "-2.5 EV l\u00F6sch_en"},
      {"-2.5 EV l\u00F6schen", '_', "V", false, "-2.5 EV _l\u00F6schen"},
      {"AUS: -14 LUFS", '_', "L", true, "_AUS: -14 LUFS"},
      {"Gain +3 dB", '&', "d", false, "&Gain +3 dB"},
      {"5 ms", '&', "m", false, "5 ms"},
      {"-14 LUFS", '_', "L", true, "-14 LUFS"},
      {"`a::b` open", '&', "a", false, "`a::b` &open"},
      {"`a::b`", '&', "a", false, "`a::b`"},
      {"`git commit` now", '_', "c", true, "`git commit` _now"},
      {"v2", '&', "v", false, "v2"},
      // Nor in a file name of any extension, an acronym amid small
      // letters, or a unit of time after its number.
      {"notes.desktop: Ein", '_', "O", true, "notes.desktop: _Ein"},
      {"gekux.desktop: Ein", '_', "o", true, "gekux.desktop: _Ein"},
      {"CFD: Ein", '&', "C", false, "CFD: &Ein"},
      {"PG anzeigen", '_', "P", false, "PG _anzeigen"},
      {"3 Wochen lang", '&', "W", false, "3 Wochen &lang"},
      {"vor 5 Minuten", '&', "M", false, "&vor 5 Minuten"},
      {"updated 2 hours ago", '&', "h", false, "&updated 2 hours ago"},
      {"CFD EIN", '&', "C", false, "&CFD EIN"},
  };
  for (const auto& c : kCases) {
    InterfaceTextOptions options;
    options.interface_string = c.interface_string;
    EXPECT_EQ(PlaceAcceleratorMark(c.translation, c.mark, c.mnemonic, options), c.expected)
        << c.translation;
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
    EXPECT_THAT(engine.sent, IsEmpty());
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

TEST(CountStandInsTest, PlaceholdersThatCountReadAsNumbers) {
  // The nouns and their number, as the package would give them.
  const auto nouns = [](absl::string_view word, size_t) {
    if (word == "Zeichen" || word == "messages" || word == "MESSAGES") return Count::kMany;
    if (word == "Datei" || word == "file") return Count::kOne;
    return Count::kNone;
  };
  const struct {
    const char* language;
    const char* text;
    const char* numbered;
  } kCases[] = {
      {"en", "%d minutes ago", "2 minutes ago"},
      {"en", "Updated %'d hours ago", "Updated 2 hours ago"},
      {"en", "%d day ago", "1 day ago"},
      {"en", "in %1 hours", "in 2 hours"},
      {"en", "{count} seconds left", "2 seconds left"},
      {"en", "%.1f more hours", "2 more hours"},
      {"en", "%(n)d years ago", "2 years ago"},
      {"en", "%d min", "2 min"},
      // The text's own numbers are no stand-ins.
      {"en", "%d days and %d hours, 2 left", "3 days and 4 hours, 2 left"},
      {"en", "%1 day, 1 left", "%1 day, 1 left"},
      {"de", "Noch {n} Sekunden", "Noch 2 Sekunden"},
      {"de", "Mindestens %d Zeichen.", "Mindestens 2 Zeichen."},
      {"de", "Verbindung in %d Sekunden\u2026", "Verbindung in 2 Sekunden\u2026"},
      {"de", "vor %d Tag", "vor 1 Tag"},
      // A noun counts as a unit does: one before the singular.
      {"en", "%d messages were archived.", "2 messages were archived."},
      {"en", "ARCHIVED {n} MESSAGES", "ARCHIVED 2 MESSAGES"},
      {"en", "%1 file selected", "1 file selected"},
      {"de", "Datei: %d Datei ausgew\u00e4hlt", "Datei: 1 Datei ausgew\u00e4hlt"},
      {"de", "%d Datei, %d Zeichen", "1 Datei, 2 Zeichen"},
      // Over an adjective; a singular noun before a plural one counts as it.
      {"en", "%d new messages", "2 new messages"},
      {"en", "%d file messages", "2 file messages"},
      {"de", "Noch %d neue Zeichen", "Noch 2 neue Zeichen"},
      {"de", "%d neue", "%d neue"},
      // An article is no adjective: the placeholder counts no noun after it.
      {"de", "Gib %d der Datei", "Gib %d der Datei"},
      {"en", "Give %d the messages", "Give %d the messages"},
      // Strings, dates and counts of no unit or noun stay placeholders.
      {"en", "%s minutes ago", "%s minutes ago"},
      {"en", "{0,date} days", "{0,date} days"},
      {"en", "%d files", "%d files"},
      {"de", "%d neue", "%d neue"},
      // An article is no adjective: the placeholder counts no noun after it.
      {"de", "Gib %d der Datei", "Gib %d der Datei"},
      {"en", "Give %d the messages", "Give %d the messages"},
      {"de", "%d datei", "%d datei"},
      {"en", "%d selected", "%d selected"},
      {"de", "%dTage", "%dTage"},
      {"fr", "%d minutes", "%d minutes"},
  };
  for (const auto& c : kCases) {
    const CountStandIns counts = CountStandIns::Of(c.text, c.language, {}, nouns);
    EXPECT_EQ(counts.text(), c.numbered) << c.text;
    EXPECT_EQ(counts.empty(), std::string(c.text) == c.numbered) << c.text;
    EXPECT_EQ(counts.Restore(counts.text()), std::string(c.text)) << c.text;
  }

  const CountStandIns counts = CountStandIns::Of("%d minutes ago", "en", {}, nouns);
  EXPECT_EQ(counts.Restore("vor 2 Minuten"), "vor %d Minuten");
  // A number lost, doubled or read as part of another is no stand-in.
  for (const char* lost :
       {"vor Minuten", "vor 2 Minuten, 2 Stunden", "vor 2,5 Minuten", "vor 12 Minuten"}) {
    EXPECT_EQ(counts.Restore(lost), absl::nullopt) << lost;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
