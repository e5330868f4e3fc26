#include "translating/native_app/dictionary/interfacetext.h"

#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext_testing.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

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
    EXPECT_THAT(FormatPlaceholders(text), ::testing::IsEmpty()) << text;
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
  EXPECT_THAT(FormatPlaceholders(pairs + "\n}"), ::testing::IsEmpty());
}

}  // namespace
}  // namespace translating::native_app::mergeddict
