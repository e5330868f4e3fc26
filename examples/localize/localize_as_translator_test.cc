// The localiser writes what the translator writes: every string of
// both_programs_testing.h (the composed kept-token lines, the frames, the
// held-out catalogues' strings, found faults and tokens at the edges of
// signs, quotes and braces) through lingoweave-translate and
// lingoweave-localize, both directions. A string's localisation is the
// translator's line but for the localiser's own fitting: the first letter's
// case where the line's first word is letters, closing punctuation the line
// lacks, and an accelerator mark where the localiser reads one that the
// translator does not (the line is then the translator's for the string
// without the mark). A string the localiser keeps is one whose line breaks
// its placeholders. Each suggestion of the template is the file's
// localisation, and msgfmt accepts the catalogue.

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/types/optional.h"
#include "examples/localize/both_programs_testing.h"
#include "examples/localize/gettext_catalog.h"
#include "examples/translate/kept_tokens_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace lingoweave::localize {
namespace {

using ::lingoweave::examples::kept_tokens::Occurrences;
using ::testing::IsEmpty;
using ::translating::native_app::mergeddict::FormatPlaceholderMismatch;
using ::translating::native_app::mergeddict::InterfaceTextOptions;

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
  return code == 0x2026 ||
         (code >= 0 && code < 0x80 &&
          absl::string_view(".,:;!?").find(static_cast<char>(code)) != absl::string_view::npos);
}
bool IsMarkCode(UChar32 code) { return code == '&' || code == '_'; }

// The index of the first letter of the line's first word, where that word
// (after blanks, quotes and brackets, and an accelerator mark) is letters
// alone up to the closing punctuation, quotes or brackets after it; none
// otherwise.
absl::optional<size_t> FirstLetterOfAWordOfLetters(const std::vector<UChar32>& codes) {
  size_t first = 0;
  while (first < codes.size() &&
         (IsBlankCode(codes[first]) || IsQuoteOrBracketCode(codes[first]))) {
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
    const bool letter =
        codes[i] >= 0 && (u_isalpha(codes[i]) || (U_GET_GC_MASK(codes[i]) & U_GC_M_MASK));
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

class LocalizeAsTranslatorTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lingoweave_as_translator_test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_THAT(Programs().failure, IsEmpty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  const both_programs::Outputs& Programs() const {
    return both_programs::OutputsFrom(GetParam());
  }

  std::string dir_;
};

// What the localiser wrote for a string (in a file of strings, or as a
// template's suggestion), when it is not the translator's line but for its
// fitting: why.
absl::optional<std::string> NotTheTranslatorsLine(const both_programs::Outputs& programs,
                                                  const std::string& source,
                                                  const std::string& localization) {
  const std::string& line = programs.translated.at(source);
  bool fits = false;
  if (const auto mark = both_programs::MarkOnlyTheLocaliserReads(source)) {
    // The line of the string without its mark, and the localisation
    // without the mark placed in it.
    const std::string& unmarked =
        programs.translated.at(both_programs::WithoutByteAt(source, mark->position));
    for (size_t at = localization.find(mark->mark); !fits && at != std::string::npos;
         at = localization.find(mark->mark, at + 1)) {
      fits = DiffersOnlyByFitting(unmarked, both_programs::WithoutByteAt(localization, at));
    }
  } else {
    fits = DiffersOnlyByFitting(line, localization);
  }
  // Kept: only where the translator's line would break a placeholder.
  if (!fits && localization == source) {
    const InterfaceTextOptions control{/*interface_string=*/true, {}};
    fits = FormatPlaceholderMismatch(source, line, control).has_value();
  }
  if (fits) return absl::nullopt;
  return absl::StrCat(source, "\n  translator: ", line, "\n  localiser:  ", localization);
}

// In a file of strings and as suggestions of a template, and msgfmt
// accepts the template's catalogue.
TEST_P(LocalizeAsTranslatorTest, EachLocalisationIsTheTranslatorsLineButForItsFitting) {
  const both_programs::Outputs& programs = Programs();
  std::vector<std::string> faults;
  for (const std::string& source : programs.strings) {
    if (auto fault = NotTheTranslatorsLine(programs, source, programs.localized.at(source))) {
      faults.push_back(*std::move(fault));
    }
    const auto suggested = programs.suggested.find(source);
    if (suggested == programs.suggested.end()) {
      faults.push_back(absl::StrCat(source, ": no entry in the catalogue"));
    } else if (!suggested->second.empty()) {
      if (auto fault = NotTheTranslatorsLine(programs, source, suggested->second)) {
        faults.push_back(absl::StrCat("suggestion: ", *std::move(fault)));
      }
    }
  }
  EXPECT_THAT(faults, IsEmpty()) << faults.size() << " faults in " << programs.strings.size()
                                 << " strings:\n"
                                 << absl::StrJoin(faults, "\n");

  ASSERT_EQ(std::system("msgfmt --version >/dev/null 2>&1"), 0)
      << "msgfmt is not installed (scripts/install-deps.sh installs gettext)";
  std::ofstream(dir_ + "/strings.po", std::ios::binary) << programs.catalogue;
  EXPECT_EQ(std::system(absl::StrCat("msgfmt --check --use-fuzzy -o /dev/null ", dir_,
                                     "/strings.po 2>", dir_, "/msgfmt")
                            .c_str()),
            0)
      << both_programs::ReadFileBytes(dir_ + "/msgfmt");
}

// The found catalogue, as it came: msgfmt accepts its localisation, and
// each suggestion holds every quote, brace and bracket of its source as
// often.
TEST(LocalizeAsTranslatorFoundCatalogueTest, KeepsEveryQuoteAndBraceAndMsgfmtAccepts) {
  char pattern[] = "/tmp/lingoweave_found_catalogue_test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string po = dir + "/de.po";
  const int status = std::system(absl::StrCat(LW_LOCALIZE_PROGRAM, " --output ", po, " ",
                                              LW_LOCALIZE_TESTDATA,
                                              "/localize_en_de_fronted_token_edges.po 2>", dir,
                                              "/err")
                                     .c_str());
  EXPECT_EQ(status, 0) << both_programs::ReadFileBytes(dir + "/err");
  EXPECT_EQ(std::system(absl::StrCat("msgfmt --check --use-fuzzy -o /dev/null ", po).c_str()), 0);
  const absl::StatusOr<GettextCatalog> catalog =
      ReadGettextCatalog(both_programs::ReadFileBytes(po));
  ASSERT_TRUE(catalog.ok()) << catalog.status();
  int entries = 0;
  int suggestions = 0;
  for (const GettextEntry& entry : catalog->entries()) {
    const GettextMessage message = catalog->Message(entry);
    if (message.IsHeader()) continue;
    ++entries;
    if (message.translations.empty() || message.translations[0].empty()) continue;
    ++suggestions;
    for (const char* sign : {"\"", "{", "}", "(", ")"}) {
      EXPECT_EQ(Occurrences(message.translations[0], sign), Occurrences(message.id, sign))
          << sign << " in " << message.id << " -> " << message.translations[0];
    }
  }
  EXPECT_EQ(suggestions, entries) << both_programs::ReadFileBytes(po);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, LocalizeAsTranslatorTest, ::testing::Values("en", "de"));

}  // namespace
}  // namespace lingoweave::localize
