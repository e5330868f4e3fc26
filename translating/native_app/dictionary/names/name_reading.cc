#include "translating/native_app/dictionary/names/name_reading.h"

#include <algorithm>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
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
    const absl::string_view before =
        i > 0 && (*tokens)[i - 1].letter_case != LetterCase::kNoLetters ? reading.TokenText(i - 1) : absl::string_view();
    const bool quoted = token.begin > 0 && token.end < text.size() &&
                        absl::string_view("\"'").find(text[token.begin - 1]) !=
                            absl::string_view::npos &&
                        text[token.end] == text[token.begin - 1];
    const bool before_colon = token.end < text.size() && text[token.end] == ':';
    const absl::string_view after = i + 1 < tokens->size() &&
                                            (*tokens)[i + 1].letter_case != LetterCase::kNoLetters
                                        ? reading.TokenText(i + 1)
                                        : absl::string_view();
    switch (ReadWordInCapitals(state, reading.TokenText(token), before, after, quoted,
                               before_colon)) {
      case CapitalsRead::kName:
        token.kept = KeptAs::kAcronym;
        break;
      case CapitalsRead::kEmphasis:
        token.kept = KeptAs::kNotKept;
        token.emphasis = true;
        break;
      case CapitalsRead::kAcronym:
        // An acronym that opens a key with the word after it is kept in
        // the key's answer, whatever its small letters spell ("PIN code",
        // "DNS server": KeepAcronymsOfKeys).
        if (token.kept == KeptAs::kNotKept && !after.empty() &&
            token.end - token.begin <= kMaxAcronymLength &&
            IsAcronymShaped(reading.TokenText(token), /*digits=*/true) &&
            AcronymOpensKey(state, reading.TokenText(token), after)) {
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
