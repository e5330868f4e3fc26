// The localiser writes what the translator writes. The composed kept-token
// lines, the frames holding each token, the held-out catalogues' strings,
// the strings of found faults and tokens that open or end with a sign or
// stand beside a lone quote, brace or bracket go through lingoweave-translate
// and through lingoweave-localize (a file of strings and a template of
// them), each program once, both directions. A string's localisation is the
// translator's line but for the localiser's own fitting: the first letter's
// case where the line's first word is letters, closing punctuation the line
// lacks, and an accelerator mark where the localiser reads one that the
// translator does not (the line is then the translator's for the string
// without the mark). A string the localiser keeps is one whose line breaks
// its placeholders. Each suggestion of the template is the file's
// localisation, and msgfmt accepts the catalogue.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/localize/program_run_testing.h"
#include "examples/translate/kept_tokens_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::kept_tokens::CarriedToken;
using ::lingoweave::examples::kept_tokens::CarriedTokens;
using ::lingoweave::examples::kept_tokens::Carrier;
using ::lingoweave::examples::kept_tokens::Carriers;
using ::lingoweave::examples::kept_tokens::FramedToken;
using ::lingoweave::examples::kept_tokens::FramedTokens;
using ::testing::IsEmpty;
using ::translating::native_app::mergeddict::AcceleratorMark;
using ::translating::native_app::mergeddict::FindAcceleratorMark;
using ::translating::native_app::mergeddict::FindProtectedSpans;
using ::translating::native_app::mergeddict::FormatPlaceholderMismatch;
using ::translating::native_app::mergeddict::InterfaceTextOptions;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tokens whose first or last character is a sign (a value's, a dot-file's,
// a glob's, a channel's, a placeholder's brace), words of letters and
// digits, each bare and beside a lone quote or bracket, in every carrier.
std::vector<std::string> EdgeTokenLines(const std::string& language) {
  const std::vector<std::string> tokens = {
      "-14 LUFS",   "+3 dB", ".bashrc", ".config/app.ini", "*.wav",     "#general",
      "i18n",       "mp3",   "x86_64",  "_ABC_",           "~/notes",   "{bob@example.org}",
      "{count,plural,one{# file}other{# files}}",              "100%"};
  const std::vector<std::pair<std::string, std::string>> wrappers = {
      {"", ""}, {"\"", ""}, {"", "\""}, {"(", ""}, {"", ")"}, {"{", "}"}, {"'", ""}};
  std::vector<std::string> lines;
  for (const std::string& token : tokens) {
    for (const auto& [open, close] : wrappers) {
      for (const Carrier& carrier : Carriers(language)) {
        lines.push_back(
            absl::StrReplaceAll(carrier.text, {{"<T>", absl::StrCat(open, token, close)}}));
      }
    }
  }
  return lines;
}

// The strings of the held-out catalogues in `language` ("en" or "de").
std::vector<std::string> HeldOutStrings(const std::string& language) {
  std::vector<std::string> strings;
  const size_t column = language == "en" ? 1 : 2;
  for (absl::string_view row : absl::StrSplit(ReadFile(LW_INTERFACE_HELDOUT), '\n')) {
    if (row.empty() || absl::StartsWith(row, "#")) continue;
    const std::vector<std::string> fields = absl::StrSplit(row, '\t');
    if (fields.size() > column && fields[0] != "package") strings.push_back(fields[column]);
  }
  return strings;
}

// The strings of the found faults from `from` into `to`: the lines of their
// files, and the catalogue's entries.
std::vector<std::string> FoundStrings(const std::string& from, const std::string& to) {
  std::vector<std::string> strings;
  const std::string prefix = absl::StrCat("localize_", from, "_", to, "_");
  for (const auto& file : std::filesystem::directory_iterator(LW_LOCALIZE_TESTDATA)) {
    const std::string name = file.path().filename().string();
    if (!absl::StartsWith(name, prefix)) continue;
    if (absl::EndsWith(name, ".txt")) {
      for (absl::string_view line : absl::StrSplit(ReadFile(file.path()), '\n')) {
        strings.emplace_back(line);
      }
    } else if (absl::EndsWith(name, ".po")) {
      const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(ReadFile(file.path()));
      EXPECT_TRUE(catalog.ok()) << name << ": " << catalog.status();
      if (!catalog.ok()) continue;
      for (const GettextEntry& entry : catalog->entries()) {
        const GettextMessage message = catalog->Message(entry);
        if (!message.IsHeader()) strings.push_back(message.id);
      }
    }
  }
  return strings;
}

std::vector<UChar32> CodePoints(absl::string_view text) {
  std::vector<UChar32> codes;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 code;
    U8_NEXT(bytes, at, length, code);
    codes.push_back(code);
  }
  return codes;
}

bool IsBlankCode(UChar32 code) { return code >= 0 && u_isUWhiteSpace(code); }
// Braces open and close placeholders, not quotes.
bool IsQuoteOrBracketCode(UChar32 code) {
  if (code == '"' || code == '\'') return true;
  if (code == '{' || code == '}') return false;
  const int type = code >= 0 ? u_charType(code) : 0;
  return type == U_START_PUNCTUATION || type == U_END_PUNCTUATION ||
         type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}
bool IsClosingCode(UChar32 code) {
  return code == 0x2026 || (code >= 0 && code < 0x80 && absl::string_view(".,:;!?").find(
                                                            static_cast<char>(code)) !=
                                                            absl::string_view::npos);
}
bool IsMarkCode(UChar32 code) { return code == '&' || code == '_'; }

// The index of the first letter of the line's first word, where that word
// (after blanks, quotes and brackets, and an accelerator mark) is letters
// alone up to the closing punctuation, quotes or brackets after it; none
// otherwise.
absl::optional<size_t> FirstLetterOfAWordOfLetters(const std::vector<UChar32>& codes) {
  size_t first = 0;
  while (first < codes.size() && (IsBlankCode(codes[first]) || IsQuoteOrBracketCode(codes[first]))) {
    ++first;
  }
  if (first + 1 < codes.size() && IsMarkCode(codes[first])) ++first;
  size_t end = first;
  while (end < codes.size() && !IsBlankCode(codes[end])) ++end;
  while (end > first && (IsClosingCode(codes[end - 1]) || IsQuoteOrBracketCode(codes[end - 1]))) {
    --end;
  }
  if (end == first) return absl::nullopt;
  for (size_t i = first; i < end; ++i) {
    const bool letter = codes[i] >= 0 && (u_isalpha(codes[i]) || (U_GET_GC_MASK(codes[i]) & U_GC_M_MASK));
    if (!letter && !(i > first && IsMarkCode(codes[i]))) return absl::nullopt;
  }
  return first;
}

// Whether `localized` is the translator's `line` but for the first letter
// of a first word of letters in another case and closing punctuation added
// where the line ends without any (before the blanks that end it).
bool DiffersOnlyByFitting(absl::string_view line, absl::string_view localized) {
  if (line == localized) return true;
  const std::vector<UChar32> t = CodePoints(line);
  const std::vector<UChar32> l = CodePoints(localized);
  size_t tEnd = t.size();
  while (tEnd > 0 && IsBlankCode(t[tEnd - 1])) --tEnd;
  size_t lEnd = l.size();
  while (lEnd > 0 && IsBlankCode(l[lEnd - 1])) --lEnd;
  if (lEnd < tEnd || !std::equal(t.begin() + tEnd, t.end(), l.begin() + lEnd, l.end())) {
    return false;
  }
  if (lEnd > tEnd) {
    for (size_t i = tEnd; i < lEnd; ++i) {
      if (!IsClosingCode(l[i])) return false;
    }
    size_t closed = tEnd;
    while (closed > 0 && IsQuoteOrBracketCode(t[closed - 1])) --closed;
    if (closed > 0 && IsClosingCode(t[closed - 1])) return false;
  }
  const absl::optional<size_t> letter = FirstLetterOfAWordOfLetters(t);
  for (size_t i = 0; i < tEnd; ++i) {
    if (t[i] == l[i]) continue;
    if (letter != i || u_tolower(t[i]) != u_tolower(l[i])) return false;
  }
  return true;
}

// The accelerator mark the localiser reads in a string where the
// translator reads none or another; none where both read the same.
absl::optional<AcceleratorMark> MarkOnlyTheLocaliserReads(const std::string& text) {
  InterfaceTextOptions control;
  control.interface_string = true;
  const InterfaceTextOptions line;
  const auto localiser = FindAcceleratorMark(text, FindProtectedSpans(text, control), control);
  const auto translator = FindAcceleratorMark(text, FindProtectedSpans(text, line), line);
  EXPECT_TRUE(localiser.has_value() || !translator.has_value())
      << "the translator reads a mark the localiser does not: " << text;
  if (!localiser.has_value()) return absl::nullopt;
  if (translator.has_value() && translator->position == localiser->position) return absl::nullopt;
  return localiser;
}

std::string WithoutCharacterAt(absl::string_view text, size_t at) {
  return absl::StrCat(text.substr(0, at), text.substr(at + 1));
}

class LocalizeAsTranslatorTest : public ProgramRunTest {
 protected:
  // Every string of the direction, each once, in order.
  std::vector<std::string> Strings() const {
    std::vector<std::string> all;
    for (const CarriedToken& line : CarriedTokens(from_)) all.push_back(line.text);
    for (const FramedToken& line : FramedTokens(from_)) all.push_back(line.line);
    for (std::string& line : EdgeTokenLines(from_)) all.push_back(std::move(line));
    for (std::string& line : HeldOutStrings(from_)) all.push_back(std::move(line));
    for (std::string& line : FoundStrings(from_, to_)) all.push_back(std::move(line));
    std::vector<std::string> strings;
    std::set<std::string> seen;
    for (std::string& text : all) {
      if (text.empty() || text.find_first_of("\r\n") != std::string::npos) continue;
      if (seen.insert(text).second) strings.push_back(std::move(text));
    }
    return strings;
  }

  // The output lines of a program run on `lines` lines.
  std::vector<std::string> OutputLines(size_t lines) const {
    std::vector<std::string> out = absl::StrSplit(Read("out"), '\n');
    EXPECT_EQ(out.size(), lines + 1) << Read("err");
    out.resize(lines);
    return out;
  }
};

TEST_P(LocalizeAsTranslatorTest, EachLocalisationIsTheTranslatorsLineButForItsFitting) {
  const std::vector<std::string> strings = Strings();
  // The translator's lines: each string, then each string without the mark
  // only the localiser reads.
  std::vector<std::string> translatorInput = strings;
  std::map<size_t, std::pair<size_t, char>> unmarked;  // string -> its line, the mark
  for (size_t i = 0; i < strings.size(); ++i) {
    if (const auto mark = MarkOnlyTheLocaliserReads(strings[i])) {
      unmarked[i] = {translatorInput.size(), mark->mark};
      translatorInput.push_back(WithoutCharacterAt(strings[i], mark->position));
    }
  }
  const std::string input = absl::StrCat(absl::StrJoin(translatorInput, "\n"), "\n");
  const int translated = Run(LW_TRANSLATE_PROGRAM, "lines.txt", input, /*as_standard_input=*/true);
  // 1: some word was copied through.
  ASSERT_TRUE(translated == 0 || translated == 1) << Read("err");
  const std::vector<std::string> lines = OutputLines(translatorInput.size());

  const std::string strings_file = absl::StrCat(absl::StrJoin(strings, "\n"), "\n");
  ASSERT_EQ(Run(LW_LOCALIZE_PROGRAM, "strings.txt", strings_file, false), 0) << Read("err");
  const std::vector<std::string> localized = OutputLines(strings.size());

  std::vector<std::string> faults;
  const InterfaceTextOptions control{/*interface_string=*/true, {}};
  for (size_t i = 0; i < strings.size(); ++i) {
    const std::string& source = strings[i];
    const std::string& localization = localized[i];
    const auto found = unmarked.find(i);
    bool fits = false;
    if (found == unmarked.end()) {
      fits = DiffersOnlyByFitting(lines[i], localization);
    } else {
      // The line of the string without its mark, and the localisation
      // without the mark placed in it.
      const auto& [line, mark] = found->second;
      for (size_t at = localization.find(mark); !fits && at != std::string::npos;
           at = localization.find(mark, at + 1)) {
        fits = DiffersOnlyByFitting(lines[line], WithoutCharacterAt(localization, at));
      }
    }
    // Kept: only where the translator's line would break a placeholder.
    if (!fits && localization == source) {
      fits = FormatPlaceholderMismatch(source, lines[i], control).has_value();
    }
    if (!fits) {
      faults.push_back(absl::StrCat(source, "\n  translator: ", lines[i], "\n  localiser:  ",
                                    localization));
    }
  }
  EXPECT_THAT(faults, IsEmpty()) << faults.size() << " of " << strings.size() << " strings:\n"
                                 << absl::StrJoin(faults, "\n");

  // The same strings as a template, without flags: each suggestion is the
  // file's localisation, and msgfmt accepts the catalogue.
  std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
  for (const std::string& text : strings) {
    pot += "\n";
    AppendField("msgid", text, "\n", "\n", &pot);
    AppendField("msgstr", "", "\n", "\n", &pot);
  }
  ASSERT_EQ(Run(LW_LOCALIZE_PROGRAM, "strings.pot", pot, false), 0) << Read("err");
  const std::string po = Read("out");
  std::ofstream(dir_ + "/strings.po", std::ios::binary) << po;
  ASSERT_EQ(std::system("msgfmt --version >/dev/null 2>&1"), 0)
      << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
  EXPECT_EQ(std::system(absl::StrCat("msgfmt --check --use-fuzzy -o /dev/null ", dir_,
                                     "/strings.po 2>", dir_, "/msgfmt")
                            .c_str()),
            0)
      << Read("msgfmt");
  const absl::StatusOr<GettextCatalog> catalog = ReadGettextCatalog(po);
  ASSERT_TRUE(catalog.ok()) << catalog.status();
  std::map<std::string, std::string> localizationOf;
  for (size_t i = 0; i < strings.size(); ++i) localizationOf[strings[i]] = localized[i];
  std::vector<std::string> otherwise;
  for (const GettextEntry& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (message.IsHeader() || message.translations.empty() || message.translations[0].empty()) {
      continue;
    }
    const auto it = localizationOf.find(message.id);
    if (it == localizationOf.end() || it->second != message.translations[0]) {
      otherwise.push_back(absl::StrCat(message.id, " -> ", message.translations[0], "; file: ",
                                       it == localizationOf.end() ? "(none)" : it->second));
    }
  }
  EXPECT_THAT(otherwise, IsEmpty()) << absl::StrJoin(otherwise, "\n");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, LocalizeAsTranslatorTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
