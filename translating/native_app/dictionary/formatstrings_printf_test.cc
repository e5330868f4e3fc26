#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/formatstrings.h"
#include "translating/native_app/dictionary/formatstrings_internal.h"
#include "translating/native_app/dictionary/formatstrings_testing.h"

namespace translating::native_app::mergeddict {
namespace printf_family_test {

using ::testing::ElementsAreArray;
using testing::FormatPair;

// Each scanner's reading of the text from its first byte: the directive
// it reads ("" where none opens there).
struct ScannerCase {
  const char* text;
  const char* directive;
};

std::string ReadBy(size_t (*scanner)(absl::string_view, size_t), absl::string_view text) {
  const size_t end = scanner(text, 0);
  EXPECT_LE(end, text.size()) << text;
  return std::string(text.substr(0, end));
}

size_t CWithSpace(absl::string_view text, size_t at) {
  return format_internal::CDirectiveEnd(text, at, /*space_flag=*/true);
}
size_t CWithoutSpace(absl::string_view text, size_t at) {
  return format_internal::CDirectiveEnd(text, at, /*space_flag=*/false);
}

TEST(PrintfScannerTest, ReadsCDirectivesAsGlibcAndGettextDo) {
  const ScannerCase kCases[] = {
      {"%%", "%%"},
      {"%5%", "%5%"},
      {"%d files", "%d"},
      {"%1$s of %2$s", "%1$s"},
      {"%-+#0'Id", "%-+#0'Id"},
      {"%*.*f", "%*.*f"},
      {"%1$*2$.*3$ld", "%1$*2$.*3$ld"},
      {"%hhu", "%hhu"},
      {"%lld%", "%lld"},
      {"%Lf", "%Lf"},
      {"%qd", "%qd"},
      {"%jd %zu %Zd %td", "%jd"},
      {"%lhlqd", "%lhlqd"},  // gettext takes any run of sizes
      {"%m.", "%m"},
      {"%C%S", "%C"},
      {"%a %A %p %n", "%a"},
      {"%<PRIu64> bytes", "%<PRIu64>"},
      {"%-5<PRIdLEAST8>", "%-5<PRIdLEAST8>"},
      {"%<PRIxFAST32>", "%<PRIxFAST32>"},
      {"%<PRIXMAX>%<PRIoPTR>", "%<PRIXMAX>"},
      {"%l<PRIu64>", ""},
      {"%<PRIu128>", ""},
      {"%<PRIs64>", ""},
      {"%<PRIu64", ""},
      {"%0$d", ""},
      {"%*0$d", ""},
      {"%*5d", ""},
      {"%**d", ""},
      {"%.5$d", ""},
      {"%@", ""},
      {"%b", ""},
      {"%", ""},
      {"%1$", ""},
      {"%5.", ""},
      {"%ll", ""},
      {"% d", ""},
      {"50% off", ""},
  };
  for (const ScannerCase& c : kCases) {
    EXPECT_EQ(ReadBy(CWithoutSpace, c.text), c.directive) << c.text;
  }
  EXPECT_EQ(ReadBy(CWithSpace, "% d"), "% d");
  EXPECT_EQ(ReadBy(CWithSpace, "50% off"), "");
  EXPECT_EQ(ReadBy(CWithSpace, "% off"), "% o");
  EXPECT_EQ(ReadBy(CWithSpace, "%  -5d"), "%  -5d");
  EXPECT_EQ(format_internal::CDirectiveEnd("a %s b", 2, false), 4u);
  EXPECT_EQ(format_internal::CDirectiveEnd("a %s b", 1, false), 0u);
}

TEST(PrintfScannerTest, ReadsPythonNamedDirectives) {
  const ScannerCase kCases[] = {
      {"%(name)s", "%(name)s"},
      {"%(count)d files", "%(count)d"},
      {"%(a)-5.3f", "%(a)-5.3f"},
      {"%(a) #0x", "%(a) #0x"},
      {"%(a)ld", "%(a)ld"},
      {"%(a)r", "%(a)r"},
      {"%(a)%", "%(a)%"},
      {"%(two words)s", "%(two words)s"},
      {"%(f(x))s", "%(f(x))s"},  // gettext balances the parentheses
      {"%()s", "%()s"},
      {"%(a)*d", ""},
      {"%(a)lld", ""},
      {"%(a)a", ""},
      {"%(a)", ""},
      {"%(a", ""},
      {"%(f(x)s", ""},
      {"%s", ""},
      {"%", ""},
  };
  for (const ScannerCase& c : kCases) {
    EXPECT_EQ(ReadBy(format_internal::PythonNamedDirectiveEnd, c.text), c.directive) << c.text;
  }
  // A stray "%(" is not followed through a long text.
  const std::string long_name = "%(" + std::string(10000, 'x') + ")s";
  EXPECT_EQ(format_internal::PythonNamedDirectiveEnd(long_name, 0), 0u);
}

TEST(PrintfScannerTest, ReadsShellVariablesAsGettextDoes) {
  const ScannerCase kCases[] = {
      {"$HOME", "$HOME"},
      {"${HOME}", "${HOME}"},
      {"$_a1-b", "$_a1"},
      {"$file.txt", "$file"},
      {"${a_1}x", "${a_1}"},
      {"$1", ""},
      {"${1}", ""},
      {"$$", ""},
      {"$?", ""},
      {"${}", ""},
      {"${a", ""},
      {"${a-b}", ""},
      {"${a }", ""},
      {"$", ""},
      {"$\xc3\xa9", ""},
  };
  for (const ScannerCase& c : kCases) {
    EXPECT_EQ(ReadBy(format_internal::ShVariableEnd, c.text), c.directive) << c.text;
  }
}


// The directives of each language as written, in order; past a fault
// (a "%y", an unterminated name) the text's later directives still count.
TEST(PrintfFamilyTest, ReadsEachLanguagesDirectives) {
  const struct {
    FormatLanguage language;
    const char* text;
    std::vector<std::string> directives;
  } kCases[] = {
      {FormatLanguage::kC, "100%% of %s: %'d files, % d", {"%%", "%s", "%'d", "% d"}},
      {FormatLanguage::kC, "50% off", {"% o"}},  // gettext's space flag
      {FormatLanguage::kC, "%1$*2$.*3$ld and %<PRIu64> bytes", {"%1$*2$.*3$ld", "%<PRIu64>"}},
      {FormatLanguage::kC, "%Id %m %C", {"%Id", "%m", "%C"}},
      {FormatLanguage::kC, "%y and %s", {"%s"}},
      {FormatLanguage::kC, "%@ and %s", {"%s"}},
      {FormatLanguage::kObjC, "%@ and %1$@ %5.2f%%", {"%@", "%1$@", "%5.2f", "%%"}},
      {FormatLanguage::kPython, "%(name)s has %(n)5.1f%% %%", {"%(name)s", "%(n)5.1f", "%%", "%%"}},
      {FormatLanguage::kPython, "%(f(x))s %(a)%", {"%(f(x))s", "%(a)%"}},
      {FormatLanguage::kPython, "%-5s %.*f %ld %r", {"%-5s", "%.*f", "%ld", "%r"}},
      {FormatLanguage::kPython, "%(name s %d", {"%d"}},
      {FormatLanguage::kSh, "$HOME and ${dir}/$1 $$ ${x-y} $\xc3\xa9", {"$HOME", "${dir}"}},
      {FormatLanguage::kAwk, "%1$*2$d %5% %ld", {"%1$*2$d", "%5%"}},
      {FormatLanguage::kLua, "%5.2f %q %% %-5d %5%", {"%5.2f", "%q", "%%"}},
      {FormatLanguage::kJavaScript, "%j %Id %1$s %5% %+05.3f",
       {"%j", "%Id", "%1$s", "%5%", "%+05.3f"}},
      {FormatLanguage::kPhp, "%'*10s %01.2f %% %5% %'ax %ld",
       {"%'*10s", "%01.2f", "%%", "%'ax", "%ld"}},
      {FormatLanguage::kPerl, "%vd %*vX %*2$v.3d %I64d %-10s %_ %lld %hhd",
       {"%vd", "%*vX", "%*2$v.3d", "%I64d", "%-10s", "%_", "%lld"}},
      {FormatLanguage::kTcl, "%s %*d %ld %5%% %lld", {"%s", "%*d", "%ld", "%%"}},
      {FormatLanguage::kElisp, "%S %1$d %*d %-5.2f%%", {"%S", "%1$d", "%*d", "%-5.2f", "%%"}},
      {FormatLanguage::kLibrep, "%S %^5x %1$d %*d", {"%S", "%^5x", "%1$d"}},
      {FormatLanguage::kJavaPrintf, "%1$tY-%<tm %,d %n %s %<s %tq %.2f",
       {"%1$tY", "%<tm", "%,d", "%n", "%s", "%<s", "%.2f"}},
      {FormatLanguage::kObjectPascal, "%0:s %*:*.*d %-10S %.1f %% %:d %5%",
       {"%0:s", "%*:*.*d", "%-10S", "%.1f", "%%", "%:d"}},
      {FormatLanguage::kRuby, "%<a>-5d %{b}s %\n %1$s %.3<c>f %{unterminated",
       {"%<a>-5d", "%{b}", "%\n", "%1$s", "%.3<c>f"}},
      {FormatLanguage::kBoost, "%1% %|2$5d| %T* %td %s %5%",
       {"%1%", "%|2$5d|", "%T*", "%t", "%s", "%5%"}},
      {FormatLanguage::kGccInternal, "%qs %<%q+D%> %m %wu %.*s %l.5s %5d",
       {"%qs", "%<", "%q+D", "%>", "%m", "%wu", "%.*s", "%l.5s"}},
      {FormatLanguage::kGfcInternal, "%s %L %C %ld %1$s", {"%s", "%L", "%C", "%ld", "%1$s"}},
      {FormatLanguage::kYcp, "%1 %10 %% %0 %a", {"%1", "%1", "%%"}},
      {FormatLanguage::kSmalltalk, "%9 %% %1%2 %x", {"%9", "%%", "%1", "%2"}},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> read;
    for (const FormatDirective& d : FormatDirectives(c.text, c.language)) {
      read.emplace_back(absl::string_view(c.text).substr(d.begin, d.end - d.begin));
    }
    EXPECT_THAT(read, ElementsAreArray(c.directives))
        << FormatLanguageName(c.language) << ": " << c.text;
  }
}

TEST(PrintfFamilyTest, LeavesThePositionalLanguagesToTheirFamily) {
  for (const FormatLanguage language :
       {FormatLanguage::kPythonBrace, FormatLanguage::kPerlBrace, FormatLanguage::kCSharp,
        FormatLanguage::kJava, FormatLanguage::kQt, FormatLanguage::kQtPlural,
        FormatLanguage::kKde, FormatLanguage::kKdeKuit, FormatLanguage::kLisp,
        FormatLanguage::kScheme}) {
    std::vector<FormatDirective> directives;
    EXPECT_FALSE(format_internal::FindPrintfFamilyDirectives(language, "%s %1 {0} ~a $HOME",
                                                             &directives))
        << FormatLanguageName(language);
    EXPECT_TRUE(directives.empty());
  }
}

// Faults over and over ("%(" never closed, "%<" with no ">") are read in
// bounded windows: each directive after the first fault still counts.
TEST(PrintfFamilyTest, ReadsPastRepeatedFaults) {
  std::string python;
  std::string ruby;
  for (int k = 0; k < 20000; ++k) {
    python += "%(";
    ruby += "%<";
  }
  python += "%d";
  ruby += "%d";
  EXPECT_THAT(FormatDirectives(python, FormatLanguage::kPython),
              ElementsAreArray({FormatDirective{40000, 40002}}));
  EXPECT_THAT(FormatDirectives(ruby, FormatLanguage::kRuby),
              ElementsAreArray({FormatDirective{40000, 40002}}));
}

// --- Real format strings of each language, from testdata/format_strings/.

// The printf family's languages, each with a directive that a translation
// may add as an argument of its own.
struct LanguageOfTest {
  FormatLanguage language;
  std::vector<std::string> added;
  bool numbers_arguments;  // "%2$s"
};

const std::vector<LanguageOfTest>& LanguagesOfTest() {
  static const auto* const kLanguages = new std::vector<LanguageOfTest>{
      {FormatLanguage::kC, {"%d"}, true},
      {FormatLanguage::kObjC, {"%@"}, true},
      {FormatLanguage::kPython, {"%d", "%(extra)s"}, false},
      {FormatLanguage::kSh, {"$EXTRA"}, false},
      {FormatLanguage::kAwk, {"%d"}, true},
      {FormatLanguage::kLua, {"%d"}, false},
      {FormatLanguage::kJavaScript, {"%d"}, true},
      {FormatLanguage::kPhp, {"%d"}, true},
      {FormatLanguage::kPerl, {"%d"}, true},
      {FormatLanguage::kTcl, {"%d"}, true},
      {FormatLanguage::kGccInternal, {"%d", "%qE"}, true},
      {FormatLanguage::kGfcInternal, {"%d", "%C"}, true},
      {FormatLanguage::kElisp, {"%d"}, true},
      {FormatLanguage::kLibrep, {"%d"}, true},
      {FormatLanguage::kJavaPrintf, {"%d"}, true},
      {FormatLanguage::kObjectPascal, {"%d"}, false},
      {FormatLanguage::kRuby, {"%d", "%{extra}"}, true},
      {FormatLanguage::kBoost, {"%d", "%9%"}, true},
      {FormatLanguage::kYcp, {"%9"}, false},
      {FormatLanguage::kSmalltalk, {"%9"}, false},
  };
  return *kLanguages;
}

std::string Unescaped(absl::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char c = field[++i];
      text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      text += field[i];
    }
  }
  return text;
}

// Each line: a source and its translation, or a plural entry's msgid, its
// msgstr[0], msgid_plural and msgstr[1]; tab-separated, with \n \t \\.
std::vector<FormatPair> RealStrings(FormatLanguage language) {
  const std::string path =
      absl::StrCat(LW_FORMAT_STRINGS_TESTDATA, "/", FormatLanguageName(language), ".txt");
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::vector<FormatPair> pairs;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    if (fields.size() == 2) {
      pairs.push_back({Unescaped(fields[0]), Unescaped(fields[1]), absl::nullopt, ""});
    } else if (fields.size() == 4) {
      pairs.push_back({Unescaped(fields[0]), Unescaped(fields[1]), Unescaped(fields[2]),
                       Unescaped(fields[3])});
    } else {
      ADD_FAILURE() << path << ": " << line;
    }
  }
  EXPECT_FALSE(pairs.empty()) << path;
  return pairs;
}

// Every string of the pairs: sources and translations alike.
std::vector<std::string> StringsOf(const std::vector<FormatPair>& pairs) {
  std::vector<std::string> strings;
  for (const FormatPair& pair : pairs) {
    strings.push_back(pair.source);
    strings.push_back(pair.translation);
    if (pair.plural_source.has_value()) {
      strings.push_back(*pair.plural_source);
      strings.push_back(pair.plural_translation);
    }
  }
  return strings;
}

// The text as its directives and the runs of text between them.
struct Pieces {
  std::vector<std::string> directives;
  std::vector<std::string> runs;  // one more than the directives

  std::string Joined() const {
    std::string text = runs[0];
    for (size_t k = 0; k < directives.size(); ++k) {
      absl::StrAppend(&text, directives[k], runs[k + 1]);
    }
    return text;
  }
};

// msgfmt wants a line break that begins or ends the source to begin or end
// the translation too.
std::string WithEdgeBreaks(absl::string_view text, std::string kept) {
  if (!text.empty() && text.front() == '\n' && (kept.empty() || kept.front() != '\n')) {
    kept.insert(0, "\n");
  }
  if (!text.empty() && text.back() == '\n' && (kept.empty() || kept.back() != '\n')) {
    kept.push_back('\n');
  }
  return kept;
}

Pieces PiecesOf(absl::string_view text, FormatLanguage language) {
  Pieces pieces;
  size_t at = 0;
  for (const FormatDirective& d : FormatDirectives(text, language)) {
    pieces.runs.emplace_back(text.substr(at, d.begin - at));
    pieces.directives.emplace_back(text.substr(d.begin, d.end - d.begin));
    at = d.end;
  }
  pieces.runs.emplace_back(text.substr(at));
  return pieces;
}

TEST(PrintfFamilyTest, RealStringsKeepEveryDirectiveGettextCounts) {
  for (const LanguageOfTest& tested : LanguagesOfTest()) {
    SCOPED_TRACE(FormatLanguageName(tested.language));
    for (const std::string& text : StringsOf(RealStrings(tested.language))) {
      Pieces pieces = PiecesOf(text, tested.language);
      EXPECT_EQ(pieces.Joined(), text);
      EXPECT_FALSE(pieces.directives.empty()) << text;
      // The directives alone, and with other words where the text was.
      const std::string alone = WithEdgeBreaks(text, absl::StrJoin(pieces.directives, " "));
      EXPECT_EQ(FormatStringMismatch(text, alone, tested.language), absl::nullopt)
          << text << " -> " << alone;
      for (size_t k = 0; k < pieces.runs.size(); ++k) {
        pieces.runs[k] = absl::StrCat(" Wort", k, " ");
      }
      const std::string reworded = WithEdgeBreaks(text, pieces.Joined());
      EXPECT_EQ(FormatStringMismatch(text, reworded, tested.language), absl::nullopt)
          << text << " -> " << reworded;
    }
  }
}

// The conversion a type change puts in place of one, within msgfmt's
// classes of arguments ("%d" -> "%i") and across them ("%d" -> "%s").
std::vector<char> ChangedConversions(char conversion) {
  switch (conversion) {
    case 'd': return {'i', 's'};
    case 'i': return {'d'};
    case 's': return {'d', 'S'};
    case 'S': return {'s'};
    case 'u': return {'x', 'd'};
    case 'x': return {'X', 'd'};
    case 'X': return {'x'};
    case 'o': return {'x'};
    case 'f': return {'g', 'd'};
    case 'e': return {'f'};
    case 'g': return {'e'};
    case 'c': return {'s'};
    case 'p': return {'s'};
    case 'D': return {'T'};
    case 'L': return {'C'};
    case 'q': return {'s'};
    case 'j': return {'s'};
    case 'r': return {'s'};
    default: return {};
  }
}

// The directive with argument number `number` written into it: "%2$s",
// or Object Pascal's "%1:s" (counted from 0).
std::string Numbered(absl::string_view directive, int number, FormatLanguage language) {
  if (language == FormatLanguage::kObjectPascal) {
    return absl::StrCat("%", number - 1, ":", directive.substr(1));
  }
  return absl::StrCat("%", number, "$", directive.substr(1));
}

// Translations made from a real string that each test one way of getting
// the arguments wrong (or right): all must get msgfmt's verdict.
std::vector<FormatPair> PairsMadeFrom(const std::string& text, const LanguageOfTest& tested) {
  const FormatLanguage language = tested.language;
  const Pieces pieces = PiecesOf(text, language);
  const size_t count = pieces.directives.size();
  std::vector<FormatPair> pairs;
  // An empty translation is an untranslated one, which msgfmt passes by.
  const auto add = [&](const Pieces& translated) {
    std::string translation = translated.Joined();
    if (translation.empty()) translation = "-";
    pairs.push_back({text, std::move(translation), absl::nullopt, ""});
  };
  // An argument dropped, duplicated, or one added.
  for (size_t k = 0; k < count && k < 3; ++k) {
    Pieces dropped = pieces;
    dropped.directives[k].clear();
    add(dropped);
  }
  if (count > 0) {
    Pieces duplicated = pieces;
    duplicated.runs.back() += " " + pieces.directives[0];
    add(duplicated);
  }
  for (const std::string& added : tested.added) {
    pairs.push_back({text, text + " " + added, absl::nullopt, ""});
  }
  // Reordered, and numbered in order and out of it.
  if (count >= 2) {
    Pieces swapped = pieces;
    std::swap(swapped.directives[0], swapped.directives[1]);
    add(swapped);
  }
  if (tested.numbers_arguments || language == FormatLanguage::kObjectPascal) {
    Pieces numbered = pieces;
    int number = 0;
    for (std::string& directive : numbered.directives) {
      if (directive != "%%") directive = Numbered(directive, ++number, language);
    }
    add(numbered);
    if (count >= 2) {
      std::swap(numbered.directives[0], numbered.directives[1]);
      add(numbered);
    }
  }
  // A type changed, within and across msgfmt's classes.
  for (size_t k = 0; k < count && k < 2; ++k) {
    for (const char changed : ChangedConversions(pieces.directives[k].back())) {
      Pieces retyped = pieces;
      retyped.directives[k].back() = changed;
      add(retyped);
    }
  }
  // "%%" against "% " and a lone "%", both ways.
  if (text.find("%%") != std::string::npos) {
    for (const absl::string_view percent : {"% ", "%"}) {
      pairs.push_back({text, absl::StrReplaceAll(text, {{"%%", percent}}), absl::nullopt, ""});
    }
  }
  for (size_t k = 0; k < count; ++k) {
    if (absl::StartsWith(pieces.directives[k], "% ")) {
      Pieces escaped = pieces;
      escaped.directives[k].replace(0, 2, "%% ");
      add(escaped);
    }
  }
  if (count > 0) {
    // A directive inside a tag's attribute, in the translation and in both.
    Pieces tagged = pieces;
    tagged.directives[0] = absl::StrCat("<a href=\"", pieces.directives[0], "\">Link</a>");
    add(tagged);
    const std::string tagged_text = tagged.Joined();
    Pieces moved = tagged;
    moved.directives[0] = "<a href=\"\">Link</a>";
    moved.runs.back() += " " + pieces.directives[0];
    pairs.push_back({tagged_text, moved.Joined(), absl::nullopt, ""});
    // Plural forms: the form of one may drop the number, the others not.
    Pieces one = pieces;
    one.directives[0] = "eine";
    pairs.push_back({text, one.Joined(), text, text});
    pairs.push_back({text, text, text, one.Joined()});
  }
  return pairs;
}

TEST(PrintfFamilyTest, VerdictsAgreeWithMsgfmtOnRealStrings) {
  ASSERT_TRUE(testing::MsgfmtInstalled());
  // A few hundred pairs per language, one msgfmt run each.
  constexpr size_t kMaxPairs = 400;
  for (const LanguageOfTest& tested : LanguagesOfTest()) {
    SCOPED_TRACE(FormatLanguageName(tested.language));
    const std::vector<FormatPair> real = RealStrings(tested.language);
    std::vector<FormatPair> made;
    for (const FormatPair& pair : real) {
      for (FormatPair& made_pair : PairsMadeFrom(pair.source, tested)) {
        made.push_back(std::move(made_pair));
      }
    }
    std::vector<FormatPair> pairs = real;
    const size_t stride = made.size() / kMaxPairs + 1;
    for (size_t k = 0; k < made.size(); k += stride) pairs.push_back(made[k]);
    EXPECT_EQ(testing::VerdictDifferences(pairs, tested.language), "");
    // The pairs test both verdicts (ours being msgfmt's).
    const std::vector<bool> rejects = testing::OurRejects(pairs, tested.language);
    EXPECT_NE(std::count(rejects.begin(), rejects.end(), true), 0);
    EXPECT_NE(std::count(rejects.begin(), rejects.end(), false), 0);
  }
}

}  // namespace printf_family_test
}  // namespace translating::native_app::mergeddict
