#include "translating/native_app/dictionary/interfacetext.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The spans of `kind` in the text, as written.
std::vector<std::string> SpansOfKind(const std::string& text, SpanKind kind,
                                     const InterfaceTextOptions& options = {}) {
  std::vector<std::string> written;
  for (const TextSpan& span : FindProtectedSpans(text, options)) {
    if (span.kind == kind) written.push_back(text.substr(span.begin, span.end - span.begin));
  }
  return written;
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

}  // namespace
}  // namespace translating::native_app::mergeddict
