// Capitals and English title case: a text in capitals comes out in
// capitals, an English label in title case is looked up word by word in
// lower case, and each word goes to the engine in the case that makes it a
// word of the package.
#include "translating/native_app/dictionary/interfacetext_internal.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "unicode/locid.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"

namespace translating::native_app::mergeddict {
namespace interface_text {

// A label in English title case has no more words than this.
constexpr size_t kMaxTitleCaseWords = 12;

// ICU counts in int32_t: a longer text keeps its case.
constexpr size_t kMaxCasedLength = 1 << 28;

std::string LowerCase(absl::string_view text, const icu::Locale& locale) {
  if (text.size() > kMaxCasedLength) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  s.toLower(locale).toUTF8String(out);
  return out;
}

std::string UpperCase(absl::string_view text, const icu::Locale& locale) {
  if (text.size() > kMaxCasedLength) return std::string(text);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  s.toUpper(locale).toUTF8String(out);
  return out;
}

// The word with its first letter in capitals and the rest in lower case.
std::string SentenceCase(absl::string_view word, const icu::Locale& locale) {
  std::string lower = LowerCase(word, locale);
  for (size_t at = 0; at < lower.size();) {
    size_t length;
    const UChar32 c = CodePointAt(lower, at, &length);
    if (c >= 0 && u_isalpha(c)) {
      return absl::StrCat(lower.substr(0, at),
                          UpperCase(lower.substr(at, length), locale),
                          lower.substr(at + length));
    }
    at += length;
  }
  return lower;
}

// Whether the first letter of the word is a capital and whether any letter
// is lower case.
struct WordCase {
  bool has_letter = false;
  bool capitalised = false;
  bool has_lower = false;
};
WordCase CaseOf(absl::string_view word) {
  WordCase result;
  for (size_t at = 0; at < word.size();) {
    const char byte = word[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      ++at;
      if (!IsAsciiLetter(byte)) continue;
      if (!result.has_letter) {
        result.has_letter = true;
        result.capitalised = absl::ascii_isupper(byte);
      }
      if (absl::ascii_islower(byte)) result.has_lower = true;
      if (result.has_lower) break;  // nothing more to learn
      continue;
    }
    size_t length;
    const UChar32 c = CodePointAt(word, at, &length);
    at += length;
    if (c < 0 || !u_isalpha(c)) continue;
    if (!result.has_letter) {
      result.has_letter = true;
      result.capitalised = u_isUUppercase(c) || u_istitle(c);
    }
    if (u_isULowercase(c)) result.has_lower = true;
    if (result.has_lower) break;
  }
  return result;
}

// Short words that English title case leaves in lower case.
bool IsTitleCaseFunctionWord(absl::string_view word) {
  static constexpr absl::string_view kWords[] = {
      "a",  "an", "and", "as",  "at", "but", "by", "for",  "from", "in",
      "into", "nor", "of", "on", "or", "per", "the", "to", "via", "vs",
      "with"};
  return std::find(std::begin(kWords), std::end(kWords), word) !=
         std::end(kWords);
}

// The blank-separated word of `text` that begins at or after `*at`, and
// `*at` past it; empty at the end.
absl::string_view NextWord(absl::string_view text, size_t* at) {
  while (*at < text.size() && IsBlank(text[*at])) ++*at;
  const size_t begin = *at;
  while (*at < text.size() && !IsBlank(text[*at])) ++*at;
  return text.substr(begin, *at - begin);
}

std::string RunForLookUp(absl::string_view core, bool first_run, bool opens,
                         const TextPlan& plan, RunTranslator& engine,
                         WordForms* forms) {
  if (!plan.capitals && !plan.title_case) return std::string(core);
  std::string sent;
  bool first_word = opens || !plan.capitals;
  // The second side of a pair joined by "/", "|" or "or" keeps the capital
  // its partner has as written ("Enabled / Disabled"): the engine reads
  // the two alike.
  bool partner_capitalised = false;
  bool after_joiner = false;
  size_t at = 0;
  while (at < core.size()) {
    const size_t blank_begin = at;
    while (at < core.size() && IsBlank(core[at])) ++at;
    sent.append(core.data() + blank_begin, at - blank_begin);
    const size_t begin = at;
    while (at < core.size() && !IsBlank(core[at])) ++at;
    if (at == begin) break;
    const absl::string_view word = core.substr(begin, at - begin);
    std::string form(word);
    const WordCase word_case = CaseOf(word);
    const bool pair_side = after_joiner && partner_capitalised;
    const bool joiner = word == "/" || word == "|" || word == "or";
    after_joiner = joiner;
    if (KeptWordIn(word).has_value()) {
      // An address, file name or identifier keeps its letters' case.
    } else if (plan.capitals && word_case.has_letter) {
      // A word is looked up in the case that makes it a word of the
      // package: German nouns keep their capital, the first word takes
      // one; acronyms ("USB", "AT&T") stay as written.
      std::string lower = LowerCase(word, *plan.source_locale);
      std::string title = SentenceCase(word, *plan.source_locale);
      const bool lower_known = engine.IsSourceWord(WordCore(lower));
      if (first_word && (lower_known || engine.IsSourceWord(WordCore(title)))) {
        form = std::move(title);
      } else if (lower_known) {
        form = std::move(lower);
      } else if (engine.IsSourceWord(WordCore(title))) {
        form = std::move(title);
      }
    } else if (plan.title_case && !(first_word && first_run) && !pair_side &&
               word_case.capitalised && word_case.has_lower) {
      const absl::string_view word_core = WordCore(word);
      std::string lower = LowerCase(word, *plan.source_locale);
      if (!engine.IsListedName(word_core) &&
          engine.IsSourceWord(WordCore(lower))) {
        form = std::move(lower);
      }
    }
    // A changed case must not make a placeholder ("100%QD" is no "%qd").
    if (form != word && !FormatPlaceholders(form, *plan.options).empty()) {
      form = std::string(word);
    }
    if (word_case.has_letter ||
        (plan.capitals && std::any_of(word.begin(), word.end(), [](char c) {
           return absl::ascii_isdigit(static_cast<unsigned char>(c));
         }))) {
      first_word = false;
    }
    if (!joiner) partner_capitalised = CaseOf(form).capitalised && word_case.has_lower;
    forms->Note(form, word);
    sent += form;
  }
  return sent;
}


bool IsTitleCaseLabel(const std::vector<absl::string_view>& runs) {
  size_t tokens = 0;
  size_t words = 0;
  size_t capitalised = 0;
  for (const absl::string_view run : runs) {
    size_t at = 0;
    for (absl::string_view word = NextWord(run, &at); !word.empty(); word = NextWord(run, &at)) {
      if (++tokens > 2 * kMaxTitleCaseWords) return false;
      // A kept word has its own case ("example.org Needs Attention").
      if (KeptWordIn(word).has_value()) continue;
      const WordCase word_case = CaseOf(word);
      if (!word_case.has_letter) continue;
      if (++words > kMaxTitleCaseWords) return false;
      if (word_case.capitalised) {
        ++capitalised;
        continue;
      }
      if (!IsTitleCaseFunctionWord(WordCore(word))) return false;
    }
  }
  return words >= 2 && capitalised > 0;
}

bool IsEnglish(absl::string_view code) {
  return code == "en" || absl::StartsWith(code, "en-") ||
         absl::StartsWith(code, "en_");
}

void KeepOpeningCapital(absl::string_view piece, const icu::Locale& locale,
                        std::string* translation) {
  size_t at = 0;
  if (!CaseOf(NextWord(piece, &at)).capitalised) return;
  size_t begin = 0;
  while (begin < translation->size() && IsBlank((*translation)[begin])) ++begin;
  size_t end = begin;
  while (end < translation->size() && !IsBlank((*translation)[end])) ++end;
  const absl::string_view word = absl::string_view(*translation).substr(begin, end - begin);
  const WordCase target = CaseOf(word);
  if (!target.has_letter || target.capitalised) return;
  if (KeptWordIn(word).has_value()) return;  // "bob@example.org" as written
  for (size_t at = 0; at < word.size();) {
    size_t length;
    const UChar32 c = CodePointAt(word, at, &length);
    if (c >= 0 && u_isUUppercase(c)) return;  // "iPhone"
    at += length;
  }
  translation->replace(begin, end - begin, SentenceCase(word, locale));
}

}  // namespace interface_text

bool IsWrittenInCapitals(absl::string_view text) {
  int capitals = 0;
  for (size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (static_cast<unsigned char>(byte) < 0x80) {
      if (absl::ascii_islower(byte)) return false;
      if (absl::ascii_isupper(byte)) ++capitals;
      ++at;
      continue;
    }
    size_t length;
    const UChar32 c = interface_text::CodePointAt(text, at, &length);
    at += length;
    if (c < 0) continue;
    if (u_isULowercase(c) || u_istitle(c)) return false;
    if (u_isUUppercase(c)) ++capitals;
  }
  return capitals >= 2;
}

}  // namespace translating::native_app::mergeddict
