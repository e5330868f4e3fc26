#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"

namespace translating::native_app::mergeddict {
namespace positional_format_test {

// A scanner's reading of the text from its first byte: what it takes as
// the directive there, "" where it takes none.
template <typename Scanner>
std::string DirectiveAtStart(Scanner scanner, absl::string_view text) {
  const size_t end = scanner(text, 0);
  return std::string(text.substr(0, end));
}

size_t BraceFieldEnd(absl::string_view text, size_t at) {
  return format_internal::BraceFieldReader(text).FieldEnd(at);
}

TEST(PositionalScannersTest, QtDirectiveIsOneOrTwoDigitsOrTheCount) {
  const struct {
    const char* text;
    const char* directive;
  } kCases[] = {
      {"%1 file", "%1"},   {"%99 files", "%99"}, {"%100", "%10"},  {"%L1", "%L1"},
      {"%L12x", "%L12"},   {"%0", "%0"},         {"%05", "%05"},   {"%n files", "%n"},
      {"%Ln", "%Ln"},      {"%", ""},            {"%L", ""},       {"%Lx", ""},
      {"% 1", ""},         {"%%1", ""},          {"%x", ""},       {"%N", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DirectiveAtStart(format_internal::QtDirectiveEnd, c.text), c.directive) << c.text;
  }
}

TEST(PositionalScannersTest, BraceFieldWithItsSpecification) {
  const struct {
    const char* text;
    const char* directive;
  } kCases[] = {
      {"{0} files", "{0}"},
      {"{name}", "{name}"},
      {"{}", "{}"},
      {"{0:d}", "{0:d}"},
      {"{count:>5} x}", "{count:>5}"},
      {"{0.attr}", "{0.attr}"},
      {"{x[1]!r:^10}", "{x[1]!r:^10}"},
      {"{a[key].b[0]}", "{a[key].b[0]}"},
      {"{0:{width}}", "{0:{width}}"},
      {"{:{w}.{p}f}", "{:{w}.{p}f}"},
      {"{0:%Y-%m-%d %H:%M}", "{0:%Y-%m-%d %H:%M}"},
      {"{file-name}", "{file-name}"},
      {"{gr\xC3\xB6\xC3\x9F" "e}", "{gr\xC3\xB6\xC3\x9F" "e}"},
      // gettext's readings: a "}" as the fill, "{{" nested.
      {"{0:}<5}", "{0:}<5}"},
      {"{0:}<b>", "{0:}"},
      {"{0:{{}}", "{0:{{}"},
      {"{{ name }}", "{{ name }}"},
      {"{{total}} left", "{{total}}"},
      // Literal braces and text.
      {"{{", ""},
      {"{{0}}", ""},
      {"{{ literal, x", ""},
      {"{ not closed", ""},
      {"{0", ""},
      {"{0:{a:{b}}}", ""},
      {"{0.}", ""},
      {"{0[]}", ""},
      {"{x!q}", ""},
      {"{0:\nx}", ""},
      {"}", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DirectiveAtStart(BraceFieldEnd, c.text), c.directive) << c.text;
  }
}

TEST(PositionalScannersTest, ReadNothingPastTheTextOrALongField) {
  // Each prefix of a field is read within its own bounds.
  const std::string field = "{x[1].attr!r:>{w}.{p}f}";
  for (size_t size = 0; size < field.size(); ++size) {
    const std::string prefix = field.substr(0, size);
    EXPECT_EQ(BraceFieldEnd(prefix, 0), 0u) << prefix;
  }
  EXPECT_EQ(BraceFieldEnd(field, 0), field.size());
  EXPECT_EQ(format_internal::QtDirectiveEnd("%", 0), 0u);
  EXPECT_EQ(format_internal::QtDirectiveEnd("x", 5), 0u);
  EXPECT_EQ(BraceFieldEnd("{0}", 7), 0u);
  // A field of any length is one.
  const std::string long_field = "{" + std::string(1000, 'a') + "}";
  EXPECT_EQ(BraceFieldEnd(long_field, 0), long_field.size());
}

// --- The grammars of the languages.

constexpr FormatLanguage kPositionalLanguages[] = {
    FormatLanguage::kPythonBrace, FormatLanguage::kPerlBrace, FormatLanguage::kCSharp,
    FormatLanguage::kJava,        FormatLanguage::kQt,        FormatLanguage::kQtPlural,
    FormatLanguage::kKde,         FormatLanguage::kKdeKuit,   FormatLanguage::kLisp,
    FormatLanguage::kScheme,
};

std::vector<std::string> DirectiveTexts(absl::string_view text, FormatLanguage language) {
  std::vector<std::string> texts;
  for (const FormatDirective& directive : FormatDirectives(text, language)) {
    texts.emplace_back(text.substr(directive.begin, directive.end - directive.begin));
  }
  return texts;
}

TEST(PositionalDirectivesTest, EachGrammarReadsItsDirectivesAsWritten) {
  using L = FormatLanguage;
  const struct {
    FormatLanguage language;
    const char* text;
    std::vector<std::string> directives;
  } kCases[] = {
      {L::kPythonBrace, "{0} and {{x}} {name:>5}", {"{0}", "{{x}}", "{name:>5}"}},
      {L::kPythonBrace, "{{0}} {a.b[1]!r:^10} }}", {"{{", "}}", "{a.b[1]!r:^10}", "}}"}},
      {L::kPythonBrace, "{:{w}.{p}f}% of {}", {"{:{w}.{p}f}", "{}"}},
      {L::kPythonBrace, "<a href=\"{url}\">{title}</a>", {"{url}", "{title}"}},
      {L::kPythonBrace, "{ not a field } {0", {}},
      {L::kPerlBrace, "{{a}} {b_1} {0} {a.b} {}", {"{a}", "{b_1}"}},
      {L::kCSharp, "{{0}} {0,-5:x} {1 , 3} }}", {"{{", "}}", "{0,-5:x}", "{1 , 3}", "}}"}},
      {L::kCSharp, "{0:yyyy-MM-dd {HH}} {x} {0", {"{0:yyyy-MM-dd {HH}"}},
      {L::kJava,
       "Don''t '{0}' {1} {0,choice,0#none|1<{0} ''x''}",
       {"''", "'{0}'", "{1}", "{0,choice,0#", "|1<", "{0}", "''", "''", "}"}},
      {L::kJava, "{0,choice,0#a|}", {"{0,choice,0#", "|}"}},
      {L::kJava, "{0, Choice , 1.5#x|2\\u00231#y}", {"{0, Choice , 1.5#", "|2\\u00231#", "}"}},
      {L::kJava, "{0,choice,'#'0#a|1#'|'}", {"{0,choice,'#'0#", "|1#", "'|'", "}"}},
      // gettext takes a "≤" for part of a limit.
      {L::kJava, "{0,choice,0\u2264a#b|1#c} {0,choice,0#a|1\u2264b}",
       {"{0,choice,0\u2264a#", "|1#", "}", "{0,choice,0#a|1\u2264b}"}},
      {L::kJava, "{0,number,#,##0.00} {0,date,'at' HH:mm}", {"{0,number,#,##0.00}",
                                                           "{0,date,'at' HH:mm}"}},
      // Choices that ChoiceFormat does not read are one directive each.
      {L::kJava, "{0,choice,0} {0,choice,0#{1|2}} {0,choice,}",
       {"{0,choice,0}", "{0,choice,0#{1|2}}", "{0,choice,}"}},
      {L::kJava, "a } b '{0}", {"'{0}"}},
      {L::kJava, "{0 {1}", {"{1}"}},
      {L::kQt, "%1%2 %L3 %n %Ln %% %x %100", {"%1", "%2", "%L3", "%n", "%Ln", "%10"}},
      {L::kQtPlural, "%n of %1 (%Ln)", {"%n", "%1", "%Ln"}},
      {L::kKde, "%1 %0 %10 %L1 100%", {"%1", "%10"}},
      {L::kKdeKuit,
       "<b>%1</b> &lt; <a href=\"%2\">x</a> & <br/> a < b <!-- %3 -->",
       {"<b>", "%1", "</b>", "&lt;", "<a href=\"%2\">", "</a>", "<br/>", "<!-- %3 -->"}},
      {L::kKdeKuit, "<![CDATA[a<b]]>&#x41;&#65;&#;<emphasis strong='true' >",
       {"<![CDATA[a<b]]>", "&#x41;", "&#65;", "<emphasis strong='true' >"}},
      {L::kKdeKuit, "<a href=\"x<y\">%1 <!-- open", {"%1"}},
      {L::kLisp,
       "~A ~10,'0D ~:@[x~] ~{~A~^, ~} ~~ ~/pkg:fn/ ~',D ~',~D ~v,#d ~% ~q ~-x",
       {"~A", "~10,'0D", "~:@[", "~]", "~{", "~A", "~^", "~}", "~~", "~/pkg:fn/", "~',D",
        "~',~", "~v,#d", "~%"}},
      {L::kLisp, "~@<~A~:>~\n  ~/open", {"~@<", "~A", "~:>", "~\n"}},
      // An iteration without a body takes one from the arguments.
      {L::kLisp, "~{~} ~@{~:} ~{x~}", {"~{~}", "~@{~:}", "~{", "~}"}},
      {L::kScheme, "~a ~/ ~k ~w ~:@y ~", {"~a", "~/", "~k", "~:@y"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DirectiveTexts(c.text, c.language), c.directives)
        << FormatLanguageName(c.language) << ": " << c.text;
  }
}

TEST(PositionalScannersTest, OneReaderReadsEveryBraceOfALongTextInLinearTime) {
  // Read from each "{", the format part "{{:{{:..." runs to the text's
  // end each time; the reader reads it once. So do the fields nested in a
  // format part ("{:{x}{x}...").
  constexpr size_t kRepeats = 100000;
  std::string pairs = "{:";
  std::string nested = "{:";
  for (size_t k = 0; k < kRepeats; ++k) {
    pairs += "{{:";
    nested += "{x}";
  }
  const struct {
    std::string text;
    size_t fields_read;  // at every byte
    size_t directives;   // of python-brace-format
  } kCases[] = {
      {pairs, 0, kRepeats},                // "{{" each
      {pairs + "}", kRepeats + 1, 1},      // the whole text, and each "{:{{:...}"
      {nested, kRepeats, kRepeats},        // "{x}" each
      {nested + "}", kRepeats + 1, 1},
  };
  for (const auto& c : kCases) {
    format_internal::BraceFieldReader reader(c.text);
    size_t fields = 0;
    for (size_t at = 0; at < c.text.size(); ++at) fields += reader.FieldEnd(at) != 0 ? 1 : 0;
    EXPECT_EQ(fields, c.fields_read) << c.text.substr(0, 10);
    EXPECT_EQ(FormatDirectives(c.text, FormatLanguage::kPythonBrace).size(), c.directives)
        << c.text.substr(0, 10);
  }
}

TEST(PositionalDirectivesTest, AnswersForItsOwnLanguagesOnly) {
  std::vector<FormatDirective> directives;
  for (const FormatLanguage language : kPositionalLanguages) {
    EXPECT_TRUE(format_internal::FindPositionalFamilyDirectives(language, "x", &directives))
        << FormatLanguageName(language);
  }
  for (const FormatLanguage language :
       {FormatLanguage::kC, FormatLanguage::kPython, FormatLanguage::kJavaPrintf,
        FormatLanguage::kSh, FormatLanguage::kYcp}) {
    EXPECT_FALSE(format_internal::FindPositionalFamilyDirectives(language, "{0} %1 ~a",
                                                                 &directives))
        << FormatLanguageName(language);
  }
  EXPECT_TRUE(directives.empty());
}

// --- Real format strings (testdata/format_strings_positional/README.md).

std::vector<std::string> RealStrings(FormatLanguage language) {
  const std::string path = absl::StrCat(LW_POSITIONAL_FORMAT_TESTDATA, "/",
                                        FormatLanguageName(language), ".txt");
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::vector<std::string> strings;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    strings.push_back(absl::StrReplaceAll(line, {{"\\\\", "\\"}, {"\\n", "\n"}, {"\\t", "\t"}}));
  }
  EXPECT_FALSE(strings.empty()) << path;
  return strings;
}

// The directives of `text` in text order, with the text before, between
// and after them replaced: by single blanks, or (`words`) by words. A line
// break that begins or ends the text stays, as msgfmt wants.
std::string DirectivesAmong(absl::string_view text, FormatLanguage language, bool words) {
  const std::vector<FormatDirective> directives = FormatDirectives(text, language);
  std::string out;
  if (!text.empty() && text.front() == '\n' &&
      (directives.empty() || directives.front().begin > 0)) {
    out = "\n";
  }
  if (words && (directives.empty() || directives.front().begin > 0)) out += "Wort ";
  size_t end = 0;
  for (size_t k = 0; k < directives.size(); ++k) {
    if (k > 0) out += words ? absl::StrCat(" Wort", k, " ") : " ";
    out += std::string(text.substr(directives[k].begin, directives[k].end - directives[k].begin));
    end = directives[k].end;
  }
  if (end < text.size()) out += words ? " Wort" : " ";
  if (end < text.size() && text.back() == '\n') out += "\n";
  return out;
}

TEST(PositionalDirectivesTest, LispAndSchemeKeepTheirDirectivesAsWritten) {
  // gettext 0.21 crashes on the first, writes past its memory on the
  // second, aborts on the third (Lisp): nothing goes to it.
  for (const FormatLanguage language : {FormatLanguage::kLisp, FormatLanguage::kScheme}) {
    for (const char* text : {"~{~*~}", "~{~a: ~a~[~;, ~]~}", "~[~a~]~v!", "Files: ~{~a~^, ~}."}) {
      EXPECT_EQ(FormatStringMismatch(text, DirectivesAmong(text, language, true), language),
                absl::nullopt)
          << text;
    }
    const struct {
      const char* source;
      const char* translation;
    } kChanged[] = {
        {"~{~a: ~a~[~;, ~]~}", "~{~a~[~;, ~]: ~a~}"},  // moved
        {"~a of ~d", "~d von ~a"},                    // moved
        {"~a", "~s"},                                 // another directive
        {"~a", "~{~a~}"},                             // added
        {"~a ~~ ~a", "~a ~ ~a"},                      // an escape broken
    };
    for (const auto& c : kChanged) {
      EXPECT_THAT(FormatStringMismatch(c.source, c.translation, language),
                  ::testing::Optional(::testing::HasSubstr("as written")))
          << c.source << " -> " << c.translation;
    }
    // The form of one number keeps them too.
    EXPECT_TRUE(FormatStringMismatch("~d file~:p", "eine Datei", language, /*strict=*/false)
                    .has_value());
  }
}

TEST(PositionalDirectivesTest, TextsGettextReadsPastTheEndOfReadTheSameEachTime) {
  // gettext reads past the end of "{10:" and of a Java element that ends
  // in a backslash, and finds there what it happens to find.
  for (int round = 0; round < 50; ++round) {
    EXPECT_EQ(FormatStringMismatch("].[}}{w}:b_{10:", "}} {w} ", FormatLanguage::kPythonBrace),
              absl::nullopt);
    EXPECT_EQ(FormatStringMismatch("Name:", "Name:", FormatLanguage::kPythonBrace), absl::nullopt);
    EXPECT_EQ(FormatStringMismatch("{0,number,0\\} {1,choice,0\\}", "{0,number,0\\}",
                                   FormatLanguage::kJava, /*strict=*/false),
              absl::nullopt);
    EXPECT_TRUE(FormatStringMismatch("{0,number,0\\} {1,choice,0\\}", "{1,choice,0\\}",
                                     FormatLanguage::kJava)
                    .has_value());
  }
}

TEST(PositionalDirectivesTest, KuitTextsWithWindowsLineEndsAreChecked) {
  // gettext 0.21 aborts on a "\r\n" in KUIT text.
  const FormatLanguage kuit = FormatLanguage::kKdeKuit;
  EXPECT_EQ(FormatStringMismatch("Line one\r\n<b>%1</b> left", "Zeile\r\n<b>%1</b> übrig", kuit),
            absl::nullopt);
  EXPECT_EQ(FormatStringMismatch("\xff\r\n!", "\r\n!", kuit), absl::nullopt);
  EXPECT_TRUE(FormatStringMismatch("Line one\r\n%1", "Zeile\r\n%2", kuit).has_value());
  EXPECT_TRUE(FormatStringMismatch("<b>%1\r\n", "<b>%1\r\n</i>", kuit).has_value());
}

TEST(PositionalDirectivesTest, RealStringsKeepEveryDirectiveGettextCounts) {
  for (const FormatLanguage language : kPositionalLanguages) {
    for (const std::string& text : RealStrings(language)) {
      const std::vector<FormatDirective> directives = FormatDirectives(text, language);
      size_t end = 0;
      for (const FormatDirective& directive : directives) {
        EXPECT_LE(end, directive.begin) << text;
        EXPECT_LT(directive.begin, directive.end) << text;
        end = directive.end;
      }
      EXPECT_LE(end, text.size()) << text;
      for (const bool words : {false, true}) {
        const std::string kept = DirectivesAmong(text, language, words);
        EXPECT_EQ(FormatStringMismatch(text, kept, language), absl::nullopt)
            << FormatLanguageName(language) << ": " << text << " -> " << kept;
      }
    }
  }
}

// --- msgfmt's verdict on translations made from the real strings.

// What a translation writes for an argument the source does not take.
std::string ExtraDirective(FormatLanguage language) {
  switch (language) {
    case FormatLanguage::kPythonBrace:
    case FormatLanguage::kPerlBrace:
      return "{extra}";
    case FormatLanguage::kCSharp:
    case FormatLanguage::kJava:
      return "{9}";
    case FormatLanguage::kQtPlural:
      return "%n";
    case FormatLanguage::kLisp:
    case FormatLanguage::kScheme:
      return "~A";
    default:
      return "%9";
  }
}

// The directive changed in its type, name or number; "" for one left alone.
std::string ChangedDirective(FormatLanguage language, const std::string& directive) {
  const size_t colon = directive.find(':');
  switch (language) {
    case FormatLanguage::kPythonBrace:
      if (directive.size() < 3 || directive.back() != '}' || directive[1] == '{') return "";
      if (colon != std::string::npos) return directive.substr(0, colon) + "}";
      return directive.substr(0, directive.size() - 1) + ":d}";
    case FormatLanguage::kPerlBrace:
      return directive.substr(0, directive.size() - 1) + "x}";
    case FormatLanguage::kCSharp:
    case FormatLanguage::kKde:
    case FormatLanguage::kKdeKuit: {
      size_t digits = 1;
      while (digits < directive.size() && absl::ascii_isdigit(directive[digits])) ++digits;
      int number;
      if (!absl::SimpleAtoi(directive.substr(1, digits - 1), &number)) return "";
      return absl::StrCat(directive.substr(0, 1), number + 3, directive.substr(digits));
    }
    case FormatLanguage::kJava:
      if (directive.size() < 3 || directive[0] != '{' || directive.back() != '}') return "";
      if (directive.find(',') == std::string::npos) {
        return directive.substr(0, directive.size() - 1) + ",number}";
      }
      return absl::StrReplaceAll(directive, {{",number", ",date"}});
    case FormatLanguage::kQt:
    case FormatLanguage::kQtPlural:
      return absl::StartsWith(directive, "%L") ? "%" + directive.substr(2)
                                               : "%L" + directive.substr(1);
    case FormatLanguage::kLisp:
    case FormatLanguage::kScheme:
      if (directive == "~A" || directive == "~a") return "~D";
      if (directive == "~D" || directive == "~d") return "~A";
      return "";
    default:
      return "";
  }
}

// An escape as the language writes it, and what breaks it.
const std::pair<std::string, std::string>* BrokenEscape(const std::string& directive) {
  static const auto* const kEscapes = new std::vector<std::pair<std::string, std::string>>{
      {"{{", "{"}, {"}}", "}"}, {"''", "'"}, {"~~", "~"}};
  for (const auto& escape : *kEscapes) {
    if (directive == escape.first) return &escape;
  }
  return nullptr;
}

std::string Without(const std::string& text, const FormatDirective& directive,
                    absl::string_view instead = "") {
  return absl::StrCat(text.substr(0, directive.begin), instead, text.substr(directive.end));
}

std::vector<testing::FormatPair> PairsFromRealStrings(FormatLanguage language) {
  std::vector<testing::FormatPair> pairs;
  // msgfmt takes an empty translation for none.
  const auto add = [&pairs](std::string source, std::string translation) {
    if (translation.empty()) return;
    pairs.push_back({std::move(source), std::move(translation), absl::nullopt, ""});
  };
  for (const std::string& text : RealStrings(language)) {
    const std::vector<FormatDirective> directives = FormatDirectives(text, language);
    add(text, DirectivesAmong(text, language, /*words=*/true));
    add(text, absl::StrCat(text, " ", ExtraDirective(language)));
    if (directives.empty()) continue;
    const auto written = [&text](const FormatDirective& directive) {
      return text.substr(directive.begin, directive.end - directive.begin);
    };
    // An argument dropped, duplicated, moved.
    for (size_t k = 0; k < directives.size() && k < 3; ++k) {
      add(text, Without(text, directives[k]));
    }
    add(text, absl::StrCat(text, " ", written(directives.front())));
    const FormatDirective& first = directives.front();
    const FormatDirective& last = directives.back();
    if (directives.size() >= 2 && written(first) != written(last)) {
      add(text, absl::StrCat(text.substr(0, first.begin), written(last),
                             text.substr(first.end, last.begin - first.end), written(first),
                             text.substr(last.end)));
    }
    // A directive of another type or name, an escape broken.
    for (const FormatDirective& directive : directives) {
      const std::string changed = ChangedDirective(language, written(directive));
      if (changed.empty() || changed == written(directive)) continue;
      add(text, Without(text, directive, changed));
      break;
    }
    for (const FormatDirective& directive : directives) {
      if (const auto* escape = BrokenEscape(written(directive))) {
        add(text, Without(text, directive, escape->second));
        break;
      }
    }
    // Plural forms: the form of one number may drop the number, the other
    // may not.
    const std::string dropped = Without(text, directives.front());
    if (dropped.empty()) continue;
    pairs.push_back({text, dropped, text, text});
    pairs.push_back({text, text, text, dropped});
  }
  return pairs;
}

TEST(PositionalDirectivesTest, BraceFieldsOfAnyLengthAreDirectivesAsMsgfmtReadsThem) {
  ASSERT_TRUE(testing::MsgfmtInstalled());
  const std::string name(127, 'n');
  const std::string sources[] = {
      absl::StrCat("Open {", name, "} now"),
      absl::StrCat("{", name, name, "} and {", name, "x.", name, "}"),
      absl::StrCat("Open {item[", std::string(150, 'i'), "]} and {x}"),
      absl::StrCat("Sent {count:{", std::string(150, 'w'), "}} of {total}"),
  };
  std::vector<testing::FormatPair> kept;
  std::vector<testing::FormatPair> lost;
  for (const std::string& source : sources) {
    const std::vector<FormatDirective> directives =
        FormatDirectives(source, FormatLanguage::kPythonBrace);
    ASSERT_FALSE(directives.empty()) << source;
    kept.push_back({source, DirectivesAmong(source, FormatLanguage::kPythonBrace, true),
                    absl::nullopt, ""});
    lost.push_back({source, Without(source, directives.back(), "Wort"), absl::nullopt, ""});
  }
  EXPECT_THAT(testing::MsgfmtRejects(kept, FormatLanguage::kPythonBrace),
              ::testing::Each(false));
  EXPECT_THAT(testing::MsgfmtRejects(lost, FormatLanguage::kPythonBrace),
              ::testing::Each(true));
}

TEST(PositionalDirectivesTest, MsgfmtAgreesOnTranslationsOfRealStrings) {
  ASSERT_TRUE(testing::MsgfmtInstalled());
  for (const FormatLanguage language : kPositionalLanguages) {
    const std::vector<testing::FormatPair> pairs = PairsFromRealStrings(language);
    if (!format_internal::GettextCheckerIsSound(language)) {
      // Stricter than msgfmt (a translation keeps every directive as
      // written), never looser.
      const std::vector<bool> theirs = testing::MsgfmtRejects(pairs, language);
      const std::vector<bool> ours = testing::OurRejects(pairs, language);
      for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_TRUE(ours[k] || !theirs[k])
            << FormatLanguageName(language) << ": " << pairs[k].source << " -> "
            << pairs[k].translation;
      }
      continue;
    }
    EXPECT_EQ(testing::VerdictDifferences(pairs, language), "");
  }
}

}  // namespace positional_format_test
}  // namespace translating::native_app::mergeddict
