#include "translating/native_app/dictionary/states/state_reading.h"

#include "absl/strings/match.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/lookupletters.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"

namespace translating::native_app::mergeddict {

void ReadStates(const MergedDictState* state, absl::string_view language,
                const TextReading& reading, std::vector<TextToken>* tokens) {
  // A side in capitals that its shape alone keeps ("AUSKLAPPEN", which no
  // dictionary holds so) is a word where the two make a pair in small
  // letters ("ausklappen", "einklappen").
  const auto in_capitals = [](const TextToken& token) {
    return token.letter_case == LetterCase::kCapitals && token.kept == KeptAs::kAcronym;
  };
  for (size_t i = 0; i + 2 < tokens->size(); ++i) {
    TextToken& a = (*tokens)[i];
    TextToken& b = (*tokens)[i + 2];
    if ((!a.is_word() && !in_capitals(a)) || (!b.is_word() && !in_capitals(b))) continue;
    const absl::string_view joiner = reading.TokenText((*tokens)[i + 1]);
    char joined = 0;
    if (joiner == "/") joined = '/';
    else if (joiner == "|") joined = '|';
    else if (Closed().state_joining_words.Holds(joiner)) joined = 'o';
    if (joined == 0) continue;
    const absl::string_view left = reading.TokenText(a);
    const absl::string_view right = reading.TokenText(b);
    // A German side cut short by a hyphen of omission ("ein-/ausblenden")
    // is its partner's other half.
    const bool cut_short = language == "de" && left.size() > 1 && absl::EndsWith(left, "-");
    // A pipe joins two labels unless they are states.
    // Two words the package reads as one pair only by their senses
    // ("accept or decline") are no states: each is read as a word, in
    // capitals too ("ACCEPT or DECLINE"), and the sentence path reads
    // their senses as a pair.
    const bool pair = IsStatePairOf(state, left, right, language, /*by_word=*/false);
    if (!cut_short && !(pair || (joined == '/' && AreSidesWrittenTogether(left, right, language)))) {
      if (joined == 'o' && state != nullptr && (!a.is_word() || !b.is_word()) &&
          IsStatePairOf(state, left, right, language, /*by_word=*/true)) {
        if (in_capitals(a)) a.kept = KeptAs::kNotKept;
        if (in_capitals(b)) b.kept = KeptAs::kNotKept;
      }
      continue;
    }
    if (!a.is_word() || !b.is_word()) {
      if (!pair) {
        // A word in capitals the package lacks beside its partner is read
        // as a word, so that the answer says it has no translation.
        if (state != nullptr && joined != '|') {
          if (!a.is_word() && IsWordBesideItsPartner(*state, left, right)) a.kept = KeptAs::kNotKept;
          if (!b.is_word() && IsWordBesideItsPartner(*state, right, left)) b.kept = KeptAs::kNotKept;
        }
        continue;
      }
      a.kept = b.kept = KeptAs::kNotKept;
    }
    a.state_pair = static_cast<int>(i + 2);
    b.state_pair = static_cast<int>(i);
    a.state_joiner = b.state_joiner = joined;
    a.state = b.state = true;
  }
  // A German state after "auf" that ends its clause is the position of a
  // switch ("Schalter auf AUS", "steht auf Ein."), never a preposition.
  if (language == "de") {
    for (size_t i = 1; i < tokens->size(); ++i) {
      TextToken& word = (*tokens)[i];
      if (word.state || !word.is_word() || !(*tokens)[i - 1].is_word() ||
          InSmallLetters(reading.TokenText(i - 1)) != "auf" ||
          !IsStateWordAfterName(InSmallLetters(reading.TokenText(word)), language)) {
        continue;
      }
      const absl::string_view next = i + 1 < tokens->size() ? reading.TokenText(i + 1) : "";
      if (next.empty() || next == "." || next == "!" || next == ")" || next == "," ||
          next == ";" || next == "]") {
        word.state = true;
      }
    }
  }
  // A state alone after what it is the state of, a name kept as written
  // ("XQ on", "(PZK aus)", "QRT disabled:"), where no noun phrase goes on
  // after it ("OK on the dialog"). German "an", "aus", "ein" before a full
  // stop close a separable verb ("Geben Sie die PIN ein.").
  for (size_t i = 1; i < tokens->size(); ++i) {
    TextToken& word = (*tokens)[i];
    const TextToken& before = (*tokens)[i - 1];
    if (word.state || !word.is_word() || before.kept == KeptAs::kNotKept ||
        before.kept == KeptAs::kPlaceholder || !IsStateWordAfterName(reading.TokenText(word), language)) {
      continue;
    }
    if (i + 1 < tokens->size()) {
      const absl::string_view next = reading.TokenText((*tokens)[i + 1]);
      // A question mark closes the state only where the name opens the
      // question or follows a label's colon ("Status: QZX on?"); after a
      // verb it may close a separable one ("Schalten Sie QZX ein?").
      const bool opens_question = i < 2 || reading.TokenText((*tokens)[i - 2]) == ":";
      const bool closes = next == ")" || next == ":" || next == "," || next == "]" ||
                          (next == "?" && opens_question);
      if (language == "de" ? !closes : !closes && (Closed().articles_after_state_word.Holds(next) || !HasLetter(next))) {
        continue;
      }
    }
    word.state = true;
  }
}

bool IsStateWordAfterName(absl::string_view word, absl::string_view language) {
  static const WordSet* const kEnglish = new WordSet({"on", "off", "enabled", "disabled"});
  static const WordSet* const kGerman =
      new WordSet({"an", "aus", "ein", "aktiviert", "deaktiviert"});
  return (language == "de" ? *kGerman : *kEnglish).Holds(word);
}

}  // namespace translating::native_app::mergeddict
