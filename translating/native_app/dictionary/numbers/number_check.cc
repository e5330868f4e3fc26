#include "translating/native_app/dictionary/numbers/number_check.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/numbers/measure_nouns.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

// Nouns a count leaves in the singular ("5 Prozent", "3 Mal", "10 Euro";
// "5 percent"): their singular after a count is no fault. The units and
// currencies CLDR names alike after one and more, and the counters.
bool IsMeasureNoun(absl::string_view noun, absl::string_view language) {
  const auto nouns_of = [](const std::vector<absl::string_view>& cldr, const WordSet& counters) {
    std::vector<std::string> nouns(cldr.begin(), cldr.end());
    nouns.insert(nouns.end(), counters.members().begin(), counters.members().end());
    return new WordSet(nouns);
  };
  static const WordSet* const kGermanMeasureNouns =
      nouns_of(CldrDeMeasureNouns(), Closed().german_counters);
  static const WordSet* const kEnglishMeasureNouns =
      nouns_of(CldrEnMeasureNouns(), Closed().english_counters);
  return language == "de" ? kGermanMeasureNouns->HoldsIgnoringAsciiCase(noun)
                          : kEnglishMeasureNouns->Holds(noun);
}

// Whether a German noun may be spelt alike in both numbers: those in
// "-er", "-el", "-en", "-chen", "-lein" ("Ordner", "Schlüssel", "Zeichen")
// and the neuters of "Ge-" and "-e" ("Gebäude").
bool MayBeGermanAlike(absl::string_view noun) {
  return absl::EndsWith(noun, "er") || absl::EndsWith(noun, "el") || absl::EndsWith(noun, "en") ||
         absl::EndsWith(noun, "chen") || absl::EndsWith(noun, "lein") ||
         (absl::StartsWith(noun, "Ge") && absl::EndsWith(noun, "e"));
}

// The German singulars of an English noun counted by more than one whose
// plural differs ("pictures": "Bild", whose plural is "Bilder"): the senses
// with a capital of its singular, each where a sense of the plural or the
// package's answer for it is its plural, or where it ends as no noun alike
// in both numbers does. None where the source's noun is no plural.
std::vector<std::string> GermanSingularsOfCounted(const MergedDictState& state,
                                                  absl::string_view noun) {
  const std::string plural = absl::AsciiStrToLower(noun);
  if (!IsEnglishPluralNoun(plural)) return {};
  Lexicon senses;
  std::vector<std::string> singulars;
  for (const std::string& singular : EnglishSingularsOf(plural)) {
    SensesOf(state, singular, &senses);
    for (const auto& [part, sense] : senses) {
      const absl::string_view word = absl::StripAsciiWhitespace(sense);
      if (OpensWithCapital(word) && word.find(' ') == absl::string_view::npos &&
          !IsMeasureNoun(word, "de")) {
        AddNew(std::string(word), &singulars);
      }
    }
    if (!singulars.empty()) break;
  }
  if (singulars.empty()) return {};
  // What the package says of the plural itself.
  std::vector<std::string> plurals;
  SensesOf(state, plural, &senses);
  for (const auto& [part, sense] : senses) AddNew(sense, &plurals);
  std::string answer;
  if (GetSTT(state, plural, &answer)) AddNew(answer, &plurals);
  std::vector<std::string> differing;
  for (std::string& singular : singulars) {
    if (IsIn(singular, plurals)) continue;  // spelt alike
    const bool listed = std::any_of(plurals.begin(), plurals.end(), [&](const std::string& p) {
      return IsGermanPluralOf(p, singular);
    });
    if (listed || !MayBeGermanAlike(singular)) differing.push_back(std::move(singular));
  }
  return differing;
}

// The English singulars of a German noun counted by more than one whose
// plural differs ("Dateien": "file"). The source's noun must read as a
// plural: one of a singular the package knows ("Dateien" of "Datei"), one
// whose senses are English plurals, or one spelt as both numbers may be
// ("Ordner").
std::vector<std::string> EnglishSingularsOfCounted(const MergedDictState& state,
                                                   absl::string_view noun, bool surely_counts) {
  Lexicon senses;
  SensesOf(state, noun, &senses);
  std::vector<std::string> nouns = OneWordSenses(senses, "noun");
  // A noun that may be spelt alike in both numbers ("Ordner", "Zimmer") is
  // a plural after a count that surely counts it: one in words or with a
  // scale word ("neun Ordner", "4 Millionen Ordner"), or before a noun in
  // capitals, as labels write it ("547 ORDNER"). Digits alone before a
  // noun in a sentence may be a number of another kind ("Haus 97714
  // Garten").
  bool plural = (surely_counts && MayBeGermanAlike(noun)) ||
                std::any_of(nouns.begin(), nouns.end(),
                            [](const std::string& sense) { return IsEnglishPluralNoun(sense); });
  for (absl::string_view ending : {"nen", "en", "er", "n", "e", "s"}) {
    if (plural && !nouns.empty()) break;
    if (noun.size() <= ending.size() + 2 || !absl::EndsWith(noun, ending)) continue;
    const absl::string_view singular = noun.substr(0, noun.size() - ending.size());
    if (!IsGermanPluralOf(noun, singular)) continue;
    SensesOf(state, singular, &senses);
    std::vector<std::string> found = OneWordSenses(senses, "noun");
    if (found.empty()) continue;
    plural = true;
    if (nouns.empty()) nouns = std::move(found);
  }
  if (!plural) return {};
  std::vector<std::string> singulars;
  for (const std::string& sense : nouns) {
    if (IsMeasureNoun(sense, "en")) continue;
    if (IsEnglishPluralNoun(sense)) {
      for (std::string& singular : EnglishSingularsOf(sense)) {
        if (EnglishPluralOf(singular) == sense) AddNew(std::move(singular), &singulars);
      }
    } else if (!EnglishPluralOf(sense).empty()) {
      AddNew(sense, &singulars);
    }
  }
  return singulars;
}

// The digits of a number in digits without its separators ("1,000":
// "1000"), and its value where it is whole or grouped by thousands.
struct Digits {
  std::string digits;
  absl::optional<uint64_t> value;
};

Digits DigitsOf(absl::string_view text) {
  Digits read;
  bool grouped = true;
  char separator = 0;
  size_t since_separator = 0;
  for (char c : text) {
    if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      read.digits.push_back(c);
      ++since_separator;
      continue;
    }
    if (separator != 0 && (c != separator || since_separator != 3)) grouped = false;
    separator = c;
    since_separator = 0;
  }
  if (separator != 0 && since_separator != 3) grouped = false;
  if ((separator == 0 || grouped) && !read.digits.empty() && read.digits.size() <= 18) {
    uint64_t value = 0;
    for (char c : read.digits) value = value * 10 + static_cast<uint64_t>(c - '0');
    read.value = value;
  }
  return read;
}

// A number of the answer: a token or tokens of their own, or digits inside
// a token ("3-mal", "2/3", "1st").
struct AnswerNumber {
  size_t token = 0;
  size_t end_token = 0;  // one past: where what it counts stands
  bool whole_tokens = false;
  bool in_words = false;
  NumberKind kind = NumberKind::kCardinal;
  absl::optional<uint64_t> value;
  std::string digits;
  bool used = false;
};

std::vector<AnswerNumber> NumbersOf(const TextReading& read) {
  std::vector<AnswerNumber> numbers;
  for (size_t i = 0; i < read.tokens().size(); ++i) {
    const TextToken& token = read.tokens()[i];
    const absl::string_view text = read.TokenText(i);
    if (token.number.has_value()) {
      AnswerNumber& number = numbers.emplace_back();
      number.token = i;
      number.end_token = i + std::max<size_t>(token.number->tokens, 1);
      number.whole_tokens = true;
      number.in_words = token.number->in_words;
      number.kind = token.number->kind;
      if (number.in_words) {
        number.value = token.number->value;
      } else {
        Digits digits = DigitsOf(text);
        number.value = digits.value;
        number.digits = std::move(digits.digits);
      }
      continue;
    }
    for (size_t at = 0; at < text.size();) {
      if (!absl::ascii_isdigit(static_cast<unsigned char>(text[at]))) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < text.size() &&
             (absl::ascii_isdigit(static_cast<unsigned char>(text[end])) ||
              ((text[end] == '.' || text[end] == ',') && end + 1 < text.size() &&
               absl::ascii_isdigit(static_cast<unsigned char>(text[end + 1]))))) {
        ++end;
      }
      AnswerNumber& number = numbers.emplace_back();
      number.token = i;
      number.end_token = i + 1;
      Digits digits = DigitsOf(text.substr(at, end - at));
      number.value = digits.value;
      number.digits = std::move(digits.digits);
      at = end;
    }
  }
  return numbers;
}

// The answer's numbers filed by what a number of the source matches them
// by, each list in the answer's order: a number takes the first of the
// answer's that matches it and that no number took. Digits match the same
// digits, or a count in words of their value; a number in words matches
// the same value and kind in words, or its value in digits.
class AnswerNumbersByMatch {
 public:
  explicit AnswerNumbersByMatch(std::vector<AnswerNumber>* numbers) : numbers_(*numbers) {
    for (size_t i = 0; i < numbers_.size(); ++i) {
      const AnswerNumber& number = numbers_[i];
      if (!number.in_words) {
        by_digits_[number.digits].places.push_back(i);
      } else if (number.value.has_value()) {
        by_words_[ValueOfKind(*number.value, number.kind)].places.push_back(i);
      }
    }
  }

  // Marks the match used; false where none is left.
  bool Take(const ReadNumber& source, const Digits& source_digits) {
    Places* digits = nullptr;
    Places* words = nullptr;
    if (!source.in_words) {
      digits = Find(&by_digits_, source_digits.digits);
      if (source_digits.value.has_value()) {
        words = Find(&by_words_, ValueOfKind(*source_digits.value, NumberKind::kCardinal));
      }
    } else {
      words = Find(&by_words_, ValueOfKind(source.value, source.kind));
      digits = Find(&by_digits_, absl::StrCat(source.value));
    }
    const size_t first = std::min(FirstUnused(digits), FirstUnused(words));
    if (first == kNone) return false;
    numbers_[first].used = true;
    return true;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  using ValueOfKind = std::pair<uint64_t, NumberKind>;
  struct Places {
    std::vector<size_t> places;
    size_t next = 0;
  };
  template <typename Map, typename Key>
  static Places* Find(Map* map, const Key& key) {
    const auto found = map->find(key);
    return found != map->end() ? &found->second : nullptr;
  }
  size_t FirstUnused(Places* list) const {
    if (list == nullptr) return kNone;
    while (list->next < list->places.size() && numbers_[list->places[list->next]].used) {
      ++list->next;
    }
    return list->next < list->places.size() ? list->places[list->next] : kNone;
  }

  std::vector<AnswerNumber>& numbers_;
  absl::flat_hash_map<std::string, Places> by_digits_;
  absl::flat_hash_map<ValueOfKind, Places> by_words_;
};

// What the answer's words say of numbers without being numbers, read
// once: one or two in a word of its own (an article for one, "eine Datei"
// for "1 file"; "both" for two, "die beiden Dateien": "the two files"),
// and its words in small letters, which may be made of a number in words
// ("dreimal", "zweifach", "threefold").
struct NumbersInWordsOfAnswer {
  explicit NumbersInWordsOfAnswer(const TextReading& read) {
    const absl::string_view language = read.language();
    for (size_t i = 0; i < read.tokens().size(); ++i) {
      const absl::string_view text = read.TokenText(i);
      const std::string lower = InSmallLetters(text);
      if (HasLetter(text)) {
        says_one = says_one || read.CountOfToken(i) == Count::kOne;
        says_two = says_two || (language == "de" ? absl::StartsWith(lower, "beid") || lower == "paar"
                                                 : lower == "both" || lower == "pair" ||
                                                       lower == "couple" || lower == "twice");
      }
      if (!read.tokens()[i].number.has_value()) words.insert(lower);
    }
  }

  bool SaysOneOrTwo(uint64_t value) const {
    return (value == 1 && says_one) || (value == 2 && says_two);
  }

  // Whether a word is the number in words with an ending that says how
  // often. Only a count makes such a word: "Achteldatei" holds a
  // fraction, not the ordinal "achte".
  bool SaysInCompound(const ReadNumber& number, absl::string_view language) const {
    if (number.kind != NumberKind::kCardinal) return false;
    const std::string spelled = WriteNumberWords(number.value, number.kind, language);
    if (spelled.empty() || spelled.find(' ') != std::string::npos) return false;
    for (absl::string_view times : {"mal", "malig", "fach", "fache", "fachen", "fold"}) {
      if (words.contains(absl::StrCat(spelled, times))) return true;
    }
    return false;
  }

  bool says_one = false;
  bool says_two = false;
  absl::flat_hash_set<std::string> words;
};

void CheckNumbers(const TextReading& reading, const TextReading& read,
                  std::vector<AnswerNumber>* numbers, std::vector<AnswerFinding>* findings) {
  AnswerNumbersByMatch by_match(numbers);
  absl::optional<NumbersInWordsOfAnswer> in_words;
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    if (!IsCheckedNumber(reading, i)) continue;
    const ReadNumber& number = *reading.tokens()[i].number;
    const Digits digits = number.in_words ? Digits() : DigitsOf(reading.TokenText(i));
    if (by_match.Take(number, digits)) continue;
    if (!in_words.has_value()) in_words.emplace(read);
    const uint64_t value = number.in_words ? number.value : digits.value.value_or(0);
    if (number.kind == NumberKind::kCardinal && (value == 1 || value == 2) &&
        (number.in_words || digits.digits.size() == 1) && in_words->SaysOneOrTwo(value)) {
      continue;
    }
    if (number.in_words && in_words->SaysInCompound(number, read.language())) continue;
    const size_t last = std::min(i + std::max<size_t>(number.tokens, 1), reading.tokens().size());
    const absl::string_view text = reading.text().substr(
        reading.tokens()[i].begin, reading.tokens()[last - 1].end - reading.tokens()[i].begin);
    AddFinding(AnswerFault::kNumberChanged,
               number.in_words ? absl::StrCat("\"", text, "\" (", number.value, ") lost")
                               : absl::StrCat("\"", text, "\" lost"),
               findings);
  }
}

}  // namespace

bool IsCheckedNumber(const TextReading& reading, size_t i) {
  const TextToken& token = reading.tokens()[i];
  if (!token.number.has_value()) return false;
  if (!token.number->in_words) return true;
  return !token.time_unit && token.number->value > 1;
}

NumberExpectations NumberExpectations::Of(const TextReading& reading,
                                          const MergedDictState& state,
                                          absl::string_view target_language) {
  NumberExpectations expected;
  const bool english_german = reading.language() == "en" && target_language == "de";
  const std::vector<TextToken>& tokens = reading.tokens();
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TextToken& token = tokens[i];
    if (!token.number.has_value() || token.number->kind != NumberKind::kCardinal ||
        token.number->value < 2 || token.number->noun < 0 ||
        static_cast<size_t>(token.number->noun) >= tokens.size()) {
      continue;
    }
    // A noun in capitals is looked up as a noun is written ("ORDNER":
    // "Ordner", "FILES": "files").
    std::string noun(reading.TokenText(token.number->noun));
    if (tokens[token.number->noun].letter_case == LetterCase::kCapitals) {
      noun = english_german ? InSmallLetters(noun) : WithFirstLetter(InSmallLetters(noun), true);
    }
    const bool surely_counts = token.number->in_words || token.number->tokens > 1 ||
                               tokens[token.number->noun].letter_case == LetterCase::kCapitals;
    std::vector<std::string> singulars =
        english_german ? GermanSingularsOfCounted(state, noun)
                       : EnglishSingularsOfCounted(state, noun, surely_counts);
    if (!singulars.empty()) expected.counted_singulars.emplace_back(i, std::move(singulars));
  }
  return expected;
}

void CheckNumbersAndCounts(const TextReading& reading, const TextReading& read,
                           const NumberExpectations& expected,
                           std::vector<AnswerFinding>* findings) {
  std::vector<AnswerNumber> numbers = NumbersOf(read);
  CheckNumbers(reading, read, &numbers, findings);
  for (const auto& [i, singulars] : expected.counted_singulars) {
    const uint64_t value = reading.tokens()[i].number->value;
    for (const AnswerNumber& number : numbers) {
      // Digits with a scale word count as the reading reads them ("4
      // million": 4000000).
      const absl::optional<ReadNumber>& whole = read.tokens()[number.token].number;
      const absl::optional<uint64_t> said =
          whole.has_value() ? absl::optional<uint64_t>(whole->value) : number.value;
      if (!number.whole_tokens || number.kind != NumberKind::kCardinal || said != value ||
          number.end_token >= read.tokens().size()) {
        continue;
      }
      const absl::string_view after = read.TokenText(number.end_token);
      if (!HasLetter(after)) continue;
      const auto singular =
          std::find_if(singulars.begin(), singulars.end(),
                       [after](const std::string& s) { return IsSameWord(s, after); });
      if (singular == singulars.end()) continue;
      AddFinding(AnswerFault::kCountedNounNumber,
                 absl::StrCat("\"", after, "\" after ", value, " in the singular"), findings);
    }
  }
}

}  // namespace translating::native_app::mergeddict
