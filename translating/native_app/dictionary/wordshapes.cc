#include "translating/native_app/dictionary/wordshapes.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "unicode/unistr.h"
#include "unicode/locid.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {

std::string WholeOfCutShortWord(absl::string_view side, absl::string_view partner,
                                absl::FunctionRef<bool(absl::string_view lower_whole)> known) {
  if (side.size() < 2 || side.back() != '-') return "";
  const absl::string_view part = side.substr(0, side.size() - 1);
  const std::string lower_partner = absl::AsciiStrToLower(partner);
  constexpr size_t kShortestHead = 2;
  constexpr size_t kShortestEnd = 3;
  for (size_t head = kShortestHead; head + kShortestEnd <= partner.size(); ++head) {
    // Cut between letters only, never inside one written in several bytes.
    if ((static_cast<unsigned char>(partner[head]) & 0xC0) == 0x80) continue;
    std::string whole = absl::StrCat(part, lower_partner.substr(head));
    if (known(absl::AsciiStrToLower(whole))) return whole;
  }
  return "";
}

// The code point at `at` and its length in bytes; a byte that opens no
// well-formed sequence is itself, one byte long.
uint32_t CodePointAt(absl::string_view text, size_t at, size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  *length = 1;
  if (lead < 0x80) return lead;
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || extra >= text.size() - at) return lead;
  uint32_t point = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return lead;
    point = (point << 6) | (next & 0x3F);
  }
  *length = extra + 1;
  return point;
}

// Letters of the Latin scripts and of every script beyond them; marks,
// quotes and other punctuation of Latin-1 and General Punctuation are none.
bool IsLetter(uint32_t point) {
  if (point < 0x80) return absl::ascii_isalpha(static_cast<char>(point));
  if (point < 0xC0) return point == 0xAA || point == 0xB5 || point == 0xBA;
  if (point == 0xD7 || point == 0xF7) return false;
  if (point >= 0x2000 && point < 0x2070) return false;
  return true;
}

bool IsWordOfLetters(absl::string_view word) {
  if (word.empty() || word[0] == '_') return false;
  for (size_t at = 0; at < word.size();) {
    size_t length = 1;
    if (!IsLetter(CodePointAt(word, at, &length))) return false;
    at += length;
  }
  return true;
}

bool IsLowerWord(absl::string_view word) {
  return IsWordOfLetters(word) && WithFirstLetter(word, /*upper=*/false) == word &&
         !absl::ascii_isupper(word.back());
}

std::string WithFirstLetter(absl::string_view text, bool upper) {
  if (text.empty()) return std::string(text);
  int32_t at = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at,
          static_cast<int32_t>(text.size()), c);
  if (c < 0) return std::string(text);
  icu::UnicodeString first(c);
  if (upper) {
    first.toUpper(icu::Locale::getRoot());
  } else {
    first.toLower(icu::Locale::getRoot());
  }
  std::string out;
  first.toUTF8String(out);
  out.append(text.data() + at, text.size() - at);
  return out;
}

bool HasParticipleGe(absl::string_view lower_word) {
  if (absl::StartsWith(lower_word, "ge")) return true;
  for (absl::string_view prefix : Closed().german_prefixes_before_ge.members()) {
    if (absl::StartsWith(lower_word, prefix) &&
        absl::StartsWith(lower_word.substr(prefix.size()), "ge")) {
      return true;
    }
  }
  return false;
}

bool HasParticipleShape(absl::string_view lower_word,
                        absl::string_view language) {
  if (!IsLowerWord(lower_word)) return false;
  if (language == "en") {
    return absl::EndsWith(lower_word, "ed") || absl::EndsWith(lower_word, "en") ||
           absl::EndsWith(lower_word, "wn");
  }
  if (language != "de") return false;
  return absl::EndsWith(lower_word, "t") ||
         (absl::EndsWith(lower_word, "en") && HasParticipleGe(lower_word));
}

bool IsRegularParticiple(absl::string_view lower_word,
                         absl::string_view language) {
  if (!IsLowerWord(lower_word)) return false;
  if (language == "en") return absl::EndsWith(lower_word, "ed");
  if (language != "de" || !absl::EndsWith(lower_word, "t")) return false;
  // "ge" before a stem of three letters at least, after any first part
  // ("gespeichert", "stummgeschaltet").
  const size_t ge = lower_word.find("ge");
  return (ge != absl::string_view::npos && lower_word.size() >= ge + 5) ||
         absl::EndsWith(lower_word, "iert");
}

// Whether a word of the target language reads as a past participle by a
// rule its adjectives and infinitives do not follow: English "-ed", "-en",
// "-wn"; German "-t" or "-en" with the participle's "ge", or "-iert"
// ("gesperrt", "angehalten"; not "erhalt" or "empfangen").
bool IsTargetParticiple(absl::string_view word, absl::string_view target) {
  if (!HasParticipleShape(word, target)) return false;
  return target == "en" || HasParticipleGe(word) ||
         IsRegularParticiple(word, target);
}

absl::string_view EnglishIndefiniteArticle(absl::string_view word) {
  return !word.empty() && absl::string_view("aeiouAEIOU").find(word[0]) != absl::string_view::npos
             ? "an"
             : "a";
}

bool IsAcronymShaped(absl::string_view word, bool digits) {
  return word.size() >= 2 && absl::ascii_isupper(static_cast<unsigned char>(word[0])) &&
         std::all_of(word.begin(), word.end(), [digits](char c) {
           return absl::ascii_isupper(static_cast<unsigned char>(c)) ||
                  (digits && absl::ascii_isdigit(static_cast<unsigned char>(c)));
         });
}

bool IsLabelEntryMarker(absl::string_view word) {
  if (word.size() < 3 || word.front() != '_' || word.back() != '_') {
    return false;
  }
  bool letter = false;
  for (const char c : word) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      letter = true;
    } else if (c != '_') {
      return false;
    }
  }
  return letter;
}

}  // namespace translating::native_app::mergeddict
