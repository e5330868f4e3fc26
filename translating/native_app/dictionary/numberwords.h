// Numbers written in words, English and German, read and written by one
// table. ICU's spellout rules fill it once (LoadNumberWords, when a package
// loads): every number from 0 to 999 as each cardinal rule set spells it
// (German "ein", "eine", "einen", "einem", "einer", "eines", "eins") and
// as each ordinal rule set does ("zweite", "zweiten", ...), and the scale
// words ("thousand", "Millionen"). Reading and writing then look the
// table up only: ICU's own lenient parse is far too slow for every word
// of a line and takes a prefix for the whole ("Elfen" as 11).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERWORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERWORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

enum class NumberKind {
  kCardinal,  // "twenty-one", "einundzwanzig"
  kOrdinal,   // "twenty-first", "einundzwanzigste"
  kFraction,  // a denominator: "thirds", "Drittel", "half", "Viertel"
};

// The German form a number word takes by its ending: the bare "ein" and
// an ordinal's "-e" form, and the forms in "-e", "-en", "-er", "-es",
// "-em" ("eine", "einen", "einer", "eines", "einem"; "zweiten", ...).
enum class GermanEnding { kBare, kE, kEn, kEr, kEs, kEm };

// A number in words as it stands among a sentence's tokens.
struct NumberWords {
  uint64_t value = 0;  // a fraction's denominator
  NumberKind kind = NumberKind::kCardinal;
  size_t tokens = 0;  // tokens it takes, hyphens and "and" between its words too
  GermanEnding ending = GermanEnding::kBare;
  bool plural = false;  // a fraction's plural: "thirds", "halves", "Hälften"
};

// Builds what a package of the direction needs of the table from ICU's
// rules: the source language's keys and the target language's spellings,
// each once for the process; later calls return at once. Reading and
// writing build what they need on first use too.
void LoadNumberWords(absl::string_view source_language, absl::string_view target_language);

// The number in words that opens at tokens[i] ("en" or "de"), in any
// letter case, German "ß" written "SS" too ("DREISSIG"): the longest run
// of whole tokens the table reads, German compounds by the longest part
// first ("zweitausenddreihundert"), English words joined by blanks,
// hyphens ("forty-two" or "forty", "-", "two"; a hyphen between blanks
// comes from the preprocessor as "--") and "and" ("one hundred and one"):
// a hyphen joins a ten to its unit only, so that "five - six" is a range. A fraction's name reads as a fraction
// after a cardinal only ("two thirds", "drei Viertel"). The articles "a",
// "an", "ein", "eine", ... alone are no number here (the count reader,
// countreading.h, reads them).
absl::optional<NumberWords> ReadNumberWords(const std::vector<std::string>& tokens, size_t i,
                                            absl::string_view language);

// Byte k of a text in small letters: ASCII's capitals and the Latin-1
// ones of two bytes ("Ä", "Ü") lowered, every other byte as it is.
// Inline: every comparison of words without regard to case runs it on
// each byte.
inline unsigned char LowerByteAt(absl::string_view text, size_t k) {
  const auto c = static_cast<unsigned char>(text[k]);
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  if (c >= 0x80 && c <= 0x9E && c != 0x97 && k > 0 &&
      static_cast<unsigned char>(text[k - 1]) == 0xC3) {
    return c + 0x20;
  }
  return c;
}

// ReadNumberWords of one token that it takes whole.
absl::optional<NumberWords> ReadNumberWord(absl::string_view word, absl::string_view language);

// The number in words of the language, in small letters: a cardinal
// ("twenty-one", "einundzwanzig", "zwei Millionen dreihunderttausend"),
// an ordinal ("second", "zweiten") or a fraction's name ("thirds",
// "Drittel", "Hälften"). German takes `ending` on "ein" and on an
// ordinal; a count before a scale word written apart takes the scale
// word's feminine ("eine Million", "einhunderteine Millionen"). Empty for a number the table cannot write (a trillion and more,
// an ordinal or a fraction from a million on).
std::string WriteNumberWords(uint64_t value, NumberKind kind, absl::string_view language,
                             GermanEnding ending = GermanEnding::kBare, bool plural = false);

// Whether the word is one the table holds whole, alone or as a word of a
// number ("seven", "hundred", "Millionen"), in any letter case.
bool IsNumberWordPart(absl::string_view word, absl::string_view language);

// Whether a number in words may open with the word: false where no key of
// the language's number words opens it, as ReadNumberWords and
// ReadNumberWord tell before they read.
bool MayOpenNumberWords(absl::string_view word, absl::string_view language);

// Whether a number sign ("no.", "Nr.") numbers the word after it: digits,
// a placeholder (opening with "%" or "{"), a number in words ("six",
// "SIEBEN") or, in English, "of" ("the no. of copies"). The record's
// reading of number signs and the search for acronyms ask it alike: such
// a sign is no negation and no acronym ("NR. 6").
bool IsNumberedBySign(absl::string_view next, absl::string_view language);

// The value of a scale word standing alone ("billion", "Milliarden",
// "tausend"), as after digits ("3 billion"); none for another word.
absl::optional<uint64_t> ReadScaleWord(absl::string_view word, absl::string_view language);

// Digits and the scale word after them, read as one number ("5
// Milliarden", "3 billion"): its value, two tokens. None where tokens[i] is
// not digits alone or tokens[i + 1] no scale word. The text's record and
// the count reader read such a number by it (ReadNumberAt,
// countreading.h).
absl::optional<NumberWords> ReadDigitsAndScaleWord(const std::vector<std::string>& tokens,
                                                   size_t i, absl::string_view language);

// The scale word of the language for `value` after a count of one or of
// more ("Milliarde", "Milliarden"; "billion"); empty for no scale.
std::string WriteScaleWord(uint64_t value, bool after_one, absl::string_view language);

// A number in words as the source writes it, in the other language: the
// same number and kind, the letter case of the source's first word ("Drei",
// "DREI"). `german_ending` is the ending a German translation takes.
std::string TranslateNumberWords(const std::vector<std::string>& tokens, size_t i,
                                 const NumberWords& number, absl::string_view source_language,
                                 GermanEnding german_ending);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_NUMBERWORDS_H_
