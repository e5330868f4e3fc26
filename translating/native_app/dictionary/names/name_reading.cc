#include "translating/native_app/dictionary/names/name_reading.h"

#include <algorithm>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/names/kept_names.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {

// What a token of letters is kept as, by its shape: an acronym, a slash
// code (IsSlashCode).
KeptAs KeptByShape(const MergedDictState* state, absl::string_view token,
                   absl::string_view language) {
  // An accelerator mark before a name is no part of its shape ("&BMR/ENCL").
  if (token.size() > 2 && (token[0] == '&' || token[0] == '_') &&
      absl::ascii_isupper(static_cast<unsigned char>(token[1]))) {
    token.remove_prefix(1);
  }
  if (IsAcronymShaped(token, /*digits=*/true) &&
      (state == nullptr ? token.size() <= kMaxAcronymLength : IsAcronymOfNoWord(*state, token))) {
    return KeptAs::kAcronym;
  }
  if (token.find('/') != absl::string_view::npos && IsSlashCode(state, token, language)) {
    return KeptAs::kSlashCode;
  }
  return KeptAs::kNotKept;
}

// Words in capitals amid small letters (ReadWordInCapitals, kept_names.h):
// a name is kept, a word written for weight is translated.
void ReadWordsInCapitals(const MergedDictState& state, const TextReading& reading,
                         std::vector<TextToken>* tokens) {
  size_t words = 0;
  bool small = false;
  for (const TextToken& token : *tokens) {
    // A placeholder's letters ("%d") are no text in small letters.
    if (token.kept == KeptAs::kPlaceholder) continue;
    words += token.letter_case != LetterCase::kNoLetters ? 1 : 0;
    small = small || token.letter_case == LetterCase::kLower ||
            token.letter_case == LetterCase::kCapitalised || token.letter_case == LetterCase::kMixed;
  }
  if (words < 2 || !small) return;
  const absl::string_view text = reading.text();
  for (size_t i = 0; i < tokens->size(); ++i) {
    TextToken& token = (*tokens)[i];
    if (token.letter_case != LetterCase::kCapitals ||
        (token.kept != KeptAs::kNotKept && token.kept != KeptAs::kAcronym)) {
      continue;
    }
    CapitalsPlace place;
    // It opens its sentence where only marks (quotes, brackets) stand
    // between it and the text's start or a sentence's end.
    size_t back = i;
    while (back > 0 && (*tokens)[back - 1].letter_case == LetterCase::kNoLetters &&
           (*tokens)[back - 1].kept == KeptAs::kNotKept &&
           absl::string_view(".!?:").find(reading.TokenText(back - 1)) == absl::string_view::npos) {
      --back;
    }
    place.opens_sentence =
        back == 0 || absl::string_view(".!?:").find(reading.TokenText(back - 1)) != absl::string_view::npos;
    if (!place.opens_sentence && back == i) {
      place.before = reading.TokenText(i - 1);
      if (i > 1 && (*tokens)[i - 2].letter_case != LetterCase::kNoLetters) {
        place.before_previous = reading.TokenText(i - 2);
      }
    }
    // In quotes or brackets of its own ("(UPS)").
    const bool opened = i > 0 && (*tokens)[i - 1].end == token.begin &&
                        PairOpenerAt(reading.TokenText(i - 1), 0) == reading.TokenText(i - 1).size();
    const bool closed = i + 1 < tokens->size() && (*tokens)[i + 1].begin == token.end &&
                        PairCloserAt(reading.TokenText(i + 1), 0) == reading.TokenText(i + 1).size();
    place.quoted = (opened && closed) ||
                   (token.begin > 0 && token.end < text.size() &&
                    absl::string_view("\"'").find(text[token.begin - 1]) != absl::string_view::npos &&
                    text[token.end] == text[token.begin - 1]);
    // A side of a pair of states joined by "/" or "|" ("AKTIV|INAKTIV").
    const auto side_at = [&](size_t joiner, size_t other) {
      if (other >= tokens->size()) return false;
      const absl::string_view mark = reading.TokenText(joiner);
      return (mark == "/" || mark == "|") &&
             IsStatePair(reading.TokenText(token), reading.TokenText(other), reading.language());
    };
    place.state_pair = side_at(i + 1, i + 2) || (i >= 2 && side_at(i - 1, i - 2));
    place.before_colon = token.end < text.size() && text[token.end] == ':';
    place.before_hyphen = token.end < text.size() && text[token.end] == '-';
    if (i + 1 < tokens->size() && (*tokens)[i + 1].letter_case != LetterCase::kNoLetters) {
      place.after = reading.TokenText(i + 1);
      if (i + 2 < tokens->size() && (*tokens)[i + 2].letter_case != LetterCase::kNoLetters) {
        place.after_next = reading.TokenText(i + 2);
      }
    }
    switch (ReadWordInCapitals(state, reading.TokenText(token), place)) {
      case CapitalsRead::kName:
        token.kept = KeptAs::kAcronym;
        break;
      case CapitalsRead::kUndecided:
        // Kept where the package's names keep it (PackageNamesIn): the
        // span says so (KeptAs::kUndecided).
        break;
      case CapitalsRead::kEmphasis:
        token.kept = KeptAs::kNotKept;
        token.emphasis = true;
        break;
      case CapitalsRead::kAcronym:
        // An acronym that opens a key with the word after it is kept in
        // the key's answer, whatever its small letters spell ("PIN code",
        // "DNS server": KeepAcronymsOfKeys).
        if (token.kept == KeptAs::kNotKept && !place.after.empty() &&
            token.end - token.begin <= kMaxAcronymLength &&
            IsAcronymShaped(reading.TokenText(token), /*digits=*/true) &&
            AcronymOpensKey(state, reading.TokenText(token), place.after)) {
          token.kept = KeptAs::kAcronym;
        }
        break;
    }
  }
}

void ReadTwoCapitalsAlone(const MergedDictState* state, const TextReading& reading,
                          std::vector<TextToken>* tokens) {
  if (tokens->size() == 1 && (*tokens)[0].kept == KeptAs::kNotKept) {
    TextToken& only = (*tokens)[0];
    const absl::string_view spelled = reading.TokenText(only);
    if (spelled.size() == 2 && IsAcronymShaped(spelled, /*digits=*/false) &&
        !IsWordOfTwoCapitals(state, spelled)) {
      only.kept = KeptAs::kAcronym;
    }
  }
}

bool IsAcronymOfNoWord(const MergedDictState& state, absl::string_view word) {
  if (word.size() > kMaxAcronymLength) return false;
  const std::string lower = absl::AsciiStrToLower(word);
  const uint32_t number = LookupSrcTextWord(state, lower);
  return number == 0 || SrcNumToUTF8(state, number) != lower;
}

std::string LabelWithEmphasisInSmallLetters(const TextReading* reading,
                                            absl::string_view label) {
  if (reading == nullptr) return std::string(label);
  std::vector<std::string> words = absl::StrSplit(label, ' ');
  for (std::string& word : words) {
    const bool stressed =
        std::any_of(reading->tokens().begin(), reading->tokens().end(), [&](const TextToken& token) {
          return token.emphasis && reading->TokenText(token) == word;
        });
    if (stressed) word = InSmallLetters(word);
  }
  return absl::StrJoin(words, " ");
}

}  // namespace translating::native_app::mergeddict
