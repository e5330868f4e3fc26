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
#include "absl/strings/str_split.h"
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
// answer's that matches it and that no number took, of its own form
// first. Digits match the same digits, or a count in words of their value;
// a number in words matches the same value and kind in words, or its value
// in digits.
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
    // The same form first: digits take digits, words words; then the other.
    const size_t same = source.in_words ? FirstUnused(words) : FirstUnused(digits);
    const size_t first =
        same != kNone ? same : (source.in_words ? FirstUnused(digits) : FirstUnused(words));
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

// A clock time of a text: its tokens and the minutes past twelve it
// says. German counts the half and quarter hours towards the next hour
// ("halb zehn" is half past nine), so that the numbers of a right answer
// differ from the source's: the clock times are compared whole.
struct TimeOfText {
  size_t first = 0;
  size_t end = 0;  // one past
  int minutes = 0;
};

// The hour a token says, 1 to 24, in digits or in words; else 0.
int HourAt(const TextReading& read, size_t i) {
  if (i >= read.tokens().size()) return 0;
  const absl::optional<ReadNumber>& number = read.tokens()[i].number;
  if (!number.has_value() || number->kind != NumberKind::kCardinal) return 0;
  uint64_t value = number->value;
  if (!number->in_words) value = DigitsOf(read.TokenText(i)).value.value_or(0);
  return value >= 1 && value <= 24 ? static_cast<int>(value) : 0;
}

int OnTheClock(int hour, int minutes) { return ((hour % 12) * 60 + minutes + 720) % 720; }

// "9:30", "21.30": an hour and two digits of minutes.
absl::optional<int> ClockInDigits(absl::string_view text) {
  const size_t colon = text.find_first_of(":.");
  if (colon == absl::string_view::npos || colon == 0 || colon > 2 ||
      text.size() != colon + 3) {
    return absl::nullopt;
  }
  int hour = 0;
  int minutes = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    if (k == colon) continue;
    if (!absl::ascii_isdigit(static_cast<unsigned char>(text[k]))) return absl::nullopt;
    (k < colon ? hour : minutes) = (k < colon ? hour : minutes) * 10 + (text[k] - '0');
  }
  if (hour > 24 || minutes > 59) return absl::nullopt;
  return OnTheClock(hour, minutes);
}

// The clock times of a text, in digits or in words as the reading of
// times reads them (ReadClockTime, timephrases.h; an answer's whatever
// follows the hour: `noun_after_refuses` false), and the German
// quarters that reading leaves to the region that says them ("viertel
// zehn" is 9:15, "dreiviertel zehn" 9:45).
std::vector<TimeOfText> ClockTimesOf(const TextReading& read, bool noun_after_refuses) {
  std::vector<TimeOfText> times;
  const bool german = read.language() == "de";
  const size_t n = read.tokens().size();
  std::vector<std::string> tokens;
  tokens.reserve(n);
  for (size_t i = 0; i < n; ++i) tokens.emplace_back(read.TokenText(i));
  const auto word = [&](size_t i) { return i < n ? InSmallLetters(tokens[i]) : std::string(); };
  for (size_t i = 0; i < n; ++i) {
    if (const absl::optional<int> digits = ClockInDigits(tokens[i])) {
      times.push_back({i, i + 1, *digits});
      continue;
    }
    if (const absl::optional<ClockTime> time = ReadClockTime(tokens, i, read.language(), noun_after_refuses)) {
      times.push_back({i, i + time->tokens,
                       OnTheClock(static_cast<int>(time->hour), static_cast<int>(time->minutes))});
      i += time->tokens - 1;
      continue;
    }
    if (!german) continue;
    int hour = 0;
    int minutes = 0;
    size_t end = i;
    if (word(i) == "dreiviertel" && (hour = HourAt(read, i + 1)) > 0) {
      minutes = -15;
      end = i + 2;
    } else if (word(i) == "drei" && word(i + 1) == "viertel" && (hour = HourAt(read, i + 2)) > 0) {
      minutes = -15;
      end = i + 3;
    } else if (word(i) == "viertel" && (hour = HourAt(read, i + 1)) > 0) {
      minutes = -45;
      end = i + 2;
    }
    if (end > i) {
      times.push_back({i, end, OnTheClock(hour, minutes)});
      i = end - 1;
    }
  }
  return times;
}

// The clock times of the source that the answer says as well, and the
// answer's tokens that say them.
struct ClocksSaid {
  std::vector<std::pair<size_t, size_t>> source;
  std::vector<std::pair<size_t, size_t>> answer;

  static bool Inside(const std::vector<std::pair<size_t, size_t>>& spans, size_t i) {
    return std::any_of(spans.begin(), spans.end(),
                       [i](const auto& span) { return span.first <= i && i < span.second; });
  }
};

// Whether a text may hold a clock time whose numbers differ by language:
// a number and a word that joins minutes to an hour or says one.
bool MayHoldClockTime(const TextReading& read) {
  const bool numbers = read.HoldsNumbers();
  for (size_t i = 0; i < read.tokens().size(); ++i) {
    const absl::string_view text = read.TokenText(i);
    if (ClockInDigits(text).has_value()) return true;
    if (text.size() < 2 || text.size() > 11 || !HasLetter(text)) continue;
    const std::string lower = InSmallLetters(text);
    // "ein Uhr" holds no number the reading reads.
    if (lower == "uhr" || lower == "o'clock") return true;
    if (!numbers) continue;
    for (absl::string_view joiner :
         {"halb", "viertel", "dreiviertel", "vor", "nach", "half", "quarter", "past", "to"}) {
      if (lower == joiner) return true;
    }
  }
  return false;
}

std::string ClockText(int minutes) {
  const int hour = minutes / 60 == 0 ? 12 : minutes / 60;
  return absl::StrCat(hour, ":", minutes % 60 < 10 ? "0" : "", minutes % 60);
}

// The source's clock times the answer says, each with its answer's; one
// the answer says as another time is a finding.
ClocksSaid ClocksSaidOf(const TextReading& reading, const TextReading& read,
                        std::vector<AnswerFinding>* findings) {
  ClocksSaid said;
  if (!MayHoldClockTime(reading)) return said;
  const std::vector<TimeOfText> source = ClockTimesOf(reading, /*noun_after_refuses=*/true);
  if (source.empty()) return said;
  std::vector<TimeOfText> answer;
  if (MayHoldClockTime(read)) answer = ClockTimesOf(read, /*noun_after_refuses=*/false);
  std::vector<const TimeOfText*> unsaid;
  for (const TimeOfText& time : source) {
    bool found = false;
    for (TimeOfText& other : answer) {
      if (other.end == 0 || other.minutes != time.minutes) continue;
      said.source.emplace_back(time.first, time.end);
      said.answer.emplace_back(other.first, other.end);
      other.end = 0;  // said once
      found = true;
      break;
    }
    if (!found) unsaid.push_back(&time);
  }
  // A clock time of the source the answer says as another, or as none:
  // its numbers are no more lost or added than the time itself ("fünf vor
  // halb vier" written "five for half four" keeps its numbers, not its
  // time).
  for (const TimeOfText* time : unsaid) {
    const absl::string_view text = reading.text().substr(
        reading.tokens()[time->first].begin,
        reading.tokens()[time->end - 1].end - reading.tokens()[time->first].begin);
    const auto other = std::find_if(answer.begin(), answer.end(),
                                    [](const TimeOfText& t) { return t.end != 0; });
    AddFindingAbout(AnswerFault::kNumberChanged,
                    other == answer.end()
                        ? absl::StrCat("\"", text, "\" (", ClockText(time->minutes), ") lost")
                        : absl::StrCat("\"", text, "\" (", ClockText(time->minutes),
                                       ") came out as ", ClockText(other->minutes)),
                    time->first, time->end, {}, findings);
    said.source.emplace_back(time->first, time->end);
    if (other != answer.end()) {
      said.answer.emplace_back(other->first, other->end);
      other->end = 0;
    }
  }
  return said;
}

// Whether a number of the answer that no number of the source stands for
// is one the answer adds: digits, or a number in words above one that is
// no unit of time ("eine Sekunde", "ein Bild" say one as an article does).
bool IsAddedNumber(const TextReading& read, const AnswerNumber& number) {
  if (!number.whole_tokens || !number.in_words) return true;
  const TextToken& token = read.tokens()[number.token];
  return !token.time_unit && number.value.value_or(0) > 1;
}

void CheckNumbers(const TextReading& reading, const TextReading& read,
                  std::vector<AnswerNumber>* numbers, std::vector<AnswerFinding>* findings) {
  AnswerNumbersByMatch by_match(numbers);
  absl::optional<NumbersInWordsOfAnswer> in_words;
  const ClocksSaid clocks = ClocksSaidOf(reading, read, findings);
  for (AnswerNumber& number : *numbers) {
    if (ClocksSaid::Inside(clocks.answer, number.token)) number.used = true;
  }
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    if (!reading.tokens()[i].number.has_value() || ClocksSaid::Inside(clocks.source, i)) continue;
    const ReadNumber& number = *reading.tokens()[i].number;
    const Digits digits = number.in_words ? Digits() : DigitsOf(reading.TokenText(i));
    // A number the check does not ask for still stands for one of the
    // answer's ("one": "1").
    if (by_match.Take(number, digits) || !IsCheckedNumber(reading, i)) continue;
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
    // A reading of the number's tokens that says no such number is refused.
    AnswerFinding& finding = AddFindingAbout(
        AnswerFault::kNumberChanged,
        number.in_words ? absl::StrCat("\"", text, "\" (", number.value, ") lost")
                        : absl::StrCat("\"", text, "\" lost"),
        i, last, {}, findings);
    if (finding.needed.empty()) {
      finding.needed.push_back(absl::StrCat(value));
      const std::string spelled = WriteNumberWords(value, number.kind, read.language());
      if (!spelled.empty() && spelled.find(' ') == std::string::npos) {
        finding.needed.push_back(spelled);
      }
    }
  }
  // A number word joined by a hyphen in a source word ("Third-party")
  // stands for the same number of the answer ("Dritter").
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    const absl::string_view text = reading.TokenText(i);
    if (reading.tokens()[i].number.has_value() || text.find('-') == absl::string_view::npos) {
      continue;
    }
    for (absl::string_view part : absl::StrSplit(text, '-', absl::SkipEmpty())) {
      const absl::optional<NumberWords> word = ReadNumberWord(part, reading.language());
      if (!word.has_value()) continue;
      ReadNumber as_words;
      as_words.value = word->value;
      as_words.kind = word->kind;
      as_words.in_words = true;
      by_match.Take(as_words, Digits());
    }
  }
  // The digits inside the source's other tokens ("MP3", "%1", "3-mal")
  // stand for the same digits of the answer.
  bool digits_inside = false;
  for (const TextToken& token : reading.tokens()) {
    const absl::string_view text = reading.TokenText(token);
    digits_inside = digits_inside ||
                    (!token.number.has_value() &&
                     std::any_of(text.begin(), text.end(), [](char c) {
                       return absl::ascii_isdigit(static_cast<unsigned char>(c));
                     }));
  }
  if (digits_inside) {
    for (const AnswerNumber& inside : NumbersOf(reading)) {
      if (inside.whole_tokens || ClocksSaid::Inside(clocks.source, inside.token)) continue;
      ReadNumber as_digits;
      as_digits.value = inside.value.value_or(0);
      by_match.Take(as_digits, Digits{inside.digits, inside.value});
    }
  }
  // A number of the answer that none of the source stands for is added.
  for (const AnswerNumber& number : *numbers) {
    if (number.used || !IsAddedNumber(read, number)) continue;
    const TextToken& token = read.tokens()[number.token];
    const absl::string_view text = read.TokenText(number.token);
    const std::string written =
        number.whole_tokens
            ? std::string(read.text().substr(
                  token.begin,
                  read.tokens()[std::min(number.end_token, read.tokens().size()) - 1].end -
                      token.begin))
            : number.digits;
    AddFindingAbout(AnswerFault::kNumberAdded,
                    number.in_words
                        ? absl::StrCat("\"", written, "\" (", number.value.value_or(0), ") added")
                        : absl::StrCat("\"", written, "\" added"),
                    0, reading.tokens().size(),
                    {number.whole_tokens ? std::string(text) : number.digits}, findings);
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
      // The noun's singular reading is refused.
      const size_t noun = static_cast<size_t>(reading.tokens()[i].number->noun);
      AddFindingAbout(AnswerFault::kCountedNounNumber,
                      absl::StrCat("\"", after, "\" after ", value, " in the singular"), noun,
                      noun + 1, {std::string(after)}, findings);
    }
  }
}

}  // namespace translating::native_app::mergeddict
