#include "translating/native_app/dictionary/timephrases.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"

namespace translating::native_app::mergeddict {
namespace {

enum GermanGender { kGermanMasculine, kGermanFeminine, kGermanNeuter };
enum GermanCase { kGermanNominative, kGermanAccusative, kGermanDative };

// A unit of time in both languages. German datives differ from the plural
// only where the plural ends in neither "n" nor "s" ("Tage": "Tagen").
struct TimeUnitForms {
  absl::string_view english;
  absl::string_view english_plural;
  absl::string_view german;
  absl::string_view german_plural;
  absl::string_view german_dative_plural;
  GermanGender gender;
};

constexpr TimeUnitForms kTimeUnits[] = {
    {"second", "seconds", "Sekunde", "Sekunden", "Sekunden", kGermanFeminine},
    {"minute", "minutes", "Minute", "Minuten", "Minuten", kGermanFeminine},
    {"hour", "hours", "Stunde", "Stunden", "Stunden", kGermanFeminine},
    {"day", "days", "Tag", "Tage", "Tagen", kGermanMasculine},
    {"week", "weeks", "Woche", "Wochen", "Wochen", kGermanFeminine},
    {"month", "months", "Monat", "Monate", "Monaten", kGermanMasculine},
    {"year", "years", "Jahr", "Jahre", "Jahren", kGermanNeuter},
};

// Symbols of units of time, written alike in both languages and kept as
// written (mergeddictunits.h).
constexpr absl::string_view kTimeSymbols[] = {"s", "min", "h", "d"};

// "ein" by case and gender.
constexpr absl::string_view kGermanOne[3][3] = {
    {"ein", "eine", "ein"}, {"einen", "eine", "ein"}, {"einem", "einer", "einem"}};

bool IsGermanLanguage(absl::string_view language) {
  return language == "de" || absl::StartsWith(language, "de-") || absl::StartsWith(language, "de_");
}

bool IsEnglishLanguage(absl::string_view language) {
  return language == "en" || absl::StartsWith(language, "en-") || absl::StartsWith(language, "en_");
}

// Whether two words are the same in any case of their ASCII letters, as
// compared in AsciiStrToLower's small letters: inline and without a copy,
// for the tables that every token of a sentence is compared with.
bool SameWord(absl::string_view a, absl::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (absl::ascii_tolower(static_cast<unsigned char>(a[k])) !=
        absl::ascii_tolower(static_cast<unsigned char>(b[k]))) {
      return false;
    }
  }
  return true;
}

bool HasLetter(absl::string_view token) {
  for (int32_t at = 0; at < static_cast<int32_t>(token.size());) {
    UChar32 c;
    U8_NEXT(token.data(), at, static_cast<int32_t>(token.size()), c);
    if (c >= 0 && u_isalpha(c)) return true;
  }
  return false;
}

// A unit of time as a token names it.
struct FoundUnit {
  const TimeUnitForms* forms = nullptr;  // none for a symbol
  absl::string_view symbol;
  bool plural = false;
};

absl::optional<FoundUnit> FindTimeUnit(absl::string_view word, absl::string_view language) {
  for (absl::string_view symbol : kTimeSymbols) {
    if (word == symbol) return FoundUnit{nullptr, symbol, true};
  }
  const bool english = IsEnglishLanguage(language);
  const bool german = IsGermanLanguage(language);
  for (const TimeUnitForms& unit : kTimeUnits) {
    if (english && SameWord(word, unit.english)) return FoundUnit{&unit, "", false};
    if (english && SameWord(word, unit.english_plural)) return FoundUnit{&unit, "", true};
    if (german && SameWord(word, unit.german)) return FoundUnit{&unit, "", false};
    if (german && (SameWord(word, unit.german_plural) ||
                   SameWord(word, unit.german_dative_plural))) {
      return FoundUnit{&unit, "", true};
    }
  }
  return absl::nullopt;
}

std::string WithCapital(absl::string_view text) {
  std::string capitalised(text);
  if (!capitalised.empty()) {
    capitalised[0] = absl::ascii_toupper(static_cast<unsigned char>(capitalised[0]));
  }
  return capitalised;
}

bool OpensWithAsciiCapital(absl::string_view token) {
  return !token.empty() && absl::ascii_isupper(static_cast<unsigned char>(token[0]));
}

// The auxiliaries of a status whose participle a time follows or
// precedes ("was saved 2 hours ago", "wurde vor 2 Stunden gespeichert"):
// fewer than the auxiliaries of every use.
bool IsEnglishStatusAuxiliary(absl::string_view lower) {
  return Closed().english_status_auxiliaries_of_times.HoldsAsWritten(lower);
}

bool IsGermanStatusAuxiliary(absl::string_view lower) {
  return Closed().german_status_auxiliaries_of_times.HoldsAsWritten(lower);
}

// The readings of one sentence's time phrases, as the rules of one
// direction make them.
class TimePhraseReader {
 public:
  TimePhraseReader(const SentenceCounts& counts,
                   const std::function<std::string(absl::string_view)>& participle_sense)
      : tokens_(counts.tokens()),
        language_(counts.language()),
        counts_(counts),
        german_(IsGermanLanguage(language_)),
        participle_sense_(participle_sense) {
    lower_.reserve(tokens_.size());
    for (const std::string& token : tokens_) lower_.push_back(absl::AsciiStrToLower(token));
  }

  std::vector<std::vector<TokenReading>> Read() {
    if (!german_ && !IsEnglishLanguage(language_)) return {};
    for (size_t i = 0; i < tokens_.size(); ++i) {
      absl::optional<CountAndUnit> first = CountAndUnitAt(i, /*more_allowed=*/!german_);
      if (!first.has_value()) continue;
      Phrase phrase;
      phrase.parts.push_back(*first);
      // Counts and units in a row ("2 days 3 hours ago", "vor 2 Tagen und
      // 3 Stunden") make one phrase, which keeps their order.
      while (!phrase.parts.front().more) {
        size_t next = phrase.parts.back().unit_at + 1;
        const bool joined = next < tokens_.size() &&
                            (lower_[next] == "," || lower_[next] == (german_ ? "und" : "and"));
        if (joined) ++next;
        const absl::optional<CountAndUnit> part = CountAndUnitAt(next, /*more_allowed=*/false);
        if (!part.has_value()) break;
        if (joined) phrase.joiners.push_back(next - 1);
        phrase.parts.push_back(*part);
      }
      const size_t c = phrase.parts.front().count_at;
      phrase.previous = c > 0 ? lower_[c - 1] : std::string();
      // Two directions around a joined chain are two phrases' ("after 4 s
      // and 2 hours ago").
      if (!phrase.joiners.empty() && IsLeadingDirection(phrase.previous) &&
          IsTrailingDirection(phrase.parts.back().unit_at + 1)) {
        size_t parts = 1;
        while (parts < phrase.parts.size() &&
               phrase.parts[parts].count_at != phrase.joiners.front() + 1) {
          ++parts;
        }
        phrase.parts.resize(parts);
        phrase.joiners.clear();
      }
      const size_t u = phrase.parts.back().unit_at;
      phrase.next = u + 1 < tokens_.size() ? lower_[u + 1] : std::string();
      // The next phrase starts after this one's last unit at the earliest:
      // a unit symbol that keeps its bytes takes no reading of its own.
      if (german_ ? ReadGerman(phrase) : ReadEnglish(phrase)) i = std::max(last_read_, u);
    }
    return std::move(phrases_);
  }

 private:
  // A count and the unit it counts.
  struct CountAndUnit {
    size_t count_at;
    size_t count_tokens;
    size_t unit_at;
    Count count;
    FoundUnit unit;
    bool more;        // "5 more minutes"
    bool word_count;  // a word, not digits
    bool few;         // "a few", "ein paar"
    uint64_t value;   // a number in words', 0 for another count
  };

  struct Phrase {
    std::vector<CountAndUnit> parts;
    std::vector<size_t> joiners;  // "," or "and" between two parts
    // The words before and after it, in lower case.
    std::string previous;
    std::string next;
  };

  // How a phrase's counts and units are worded in the other language.
  struct Wording {
    GermanCase grammatical_case = kGermanNominative;
    absl::string_view lead;               // before the first count: "vor"
    absl::string_view before_last_unit;   // "more"
    absl::string_view after_last_unit;    // "ago", "lang"
    bool article = true;                  // one as "a", else "one"
  };

  using Readings = std::vector<std::pair<size_t, std::string>>;

  absl::optional<CountAndUnit> CountAndUnitAt(size_t i, bool more_allowed) const {
    const CountSpan count = counts_.CountAt(i);
    if (count.count == Count::kNone) return absl::nullopt;
    size_t unit_at = i + count.tokens;
    const bool more =
        more_allowed && unit_at + 1 < tokens_.size() && lower_[unit_at] == "more";
    if (more) ++unit_at;
    if (unit_at >= tokens_.size()) return absl::nullopt;
    const absl::optional<FoundUnit> unit = FindTimeUnit(tokens_[unit_at], language_);
    const bool word_count = !IsCountInDigits(tokens_[i]);
    // A count word ("a", "ein") counts a unit in the singular only.
    if (!unit.has_value() || (word_count && count.count == Count::kOne && unit->plural)) {
      return absl::nullopt;
    }
    return CountAndUnit{i,           count.tokens, unit_at,    count.count,
                        *unit,       more,         word_count, count.few,
                        count.value};
  }

  bool HasLetters(size_t k) const { return HasLetter(tokens_[k]); }

  // Whether the word before a count gives a time's direction.
  bool IsLeadingDirection(absl::string_view lower) const {
    return german_ ? Closed().german_leading_directions.HoldsAsWritten(lower)
                   : Closed().english_leading_directions.HoldsAsWritten(lower);
  }

  // Whether token k, after a unit, gives a time's direction.
  bool IsTrailingDirection(size_t k) const {
    if (k >= tokens_.size()) return false;
    return german_ ? lower_[k] == "lang"
                   : lower_[k] == "ago" || lower_[k] == "left" || lower_[k] == "remaining";
  }

  // Whether nothing but tokens without letters stands before token k.
  bool OpensSentence(size_t k) const {
    for (size_t j = 0; j < k; ++j) {
      if (HasLetters(j)) return false;
    }
    return true;
  }

  // Whether nothing but tokens without letters stands after token k.
  bool EndsSentence(size_t k) const {
    for (size_t j = k + 1; j < tokens_.size(); ++j) {
      if (HasLetters(j)) return false;
    }
    return true;
  }

  // The word `english` in the letter case of token k ("In", "in").
  std::string CasedAs(size_t k, absl::string_view word) const {
    return OpensWithAsciiCapital(tokens_[k]) ? WithCapital(word) : std::string(word);
  }

  // Records the readings of the phrase that opens with token `first`.
  // Where that token opens its sentence with a capital, the phrase's
  // first word in translation takes one.
  bool Record(size_t first, Readings readings) {
    std::sort(readings.begin(), readings.end());
    bool capital = OpensSentence(first) && OpensWithAsciiCapital(tokens_[first]);
    size_t next = first;
    std::vector<TokenReading>& phrase = phrases_.emplace_back();
    for (auto& [token, text] : readings) {
      // A token without a reading (the number) comes out first.
      if (token != next) capital = false;
      next = token + 1;
      if (capital && !text.empty()) {
        text = WithCapital(text);
        capital = false;
      }
      phrase.push_back({token, std::move(text)});
    }
    last_read_ = readings.empty() ? first : std::max(first, readings.back().first);
    return true;
  }

  // The count in German, in the case and by the gender of the unit.
  std::string GermanCount(const CountAndUnit& part, GermanCase grammatical_case) const {
    const std::string& token = tokens_[part.count_at];
    if (IsCountInDigits(token)) return token;
    if (part.few) return "ein paar";
    if (part.count == Count::kOne) {
      const GermanGender gender =
          part.unit.forms != nullptr ? part.unit.forms->gender : kGermanFeminine;
      return std::string(kGermanOne[grammatical_case][gender]);
    }
    const std::string words = WriteNumberWords(part.value, NumberKind::kCardinal, "de");
    return part.value < 2 || words.empty() ? token : words;
  }

  std::string GermanUnit(const CountAndUnit& part, GermanCase grammatical_case) const {
    if (part.unit.forms == nullptr) return std::string(part.unit.symbol);
    if (part.count == Count::kOne) return std::string(part.unit.forms->german);
    return std::string(grammatical_case == kGermanDative ? part.unit.forms->german_dative_plural
                                                         : part.unit.forms->german_plural);
  }

  std::string EnglishCount(const CountAndUnit& part, bool article) const {
    const std::string& token = tokens_[part.count_at];
    if (IsCountInDigits(token)) return token;
    if (part.few) return "a few";
    if (part.count == Count::kOne) {
      if (!article) return "one";
      return part.unit.forms != nullptr && part.unit.forms->english == "hour" ? "an" : "a";
    }
    const std::string words = WriteNumberWords(part.value, NumberKind::kCardinal, "en");
    return part.value < 2 || words.empty() ? token : words;
  }

  std::string EnglishUnit(const CountAndUnit& part) const {
    if (part.unit.forms == nullptr) return std::string(part.unit.symbol);
    return std::string(part.count == Count::kOne ? part.unit.forms->english
                                                 : part.unit.forms->english_plural);
  }

  // The readings of the phrase's counts, units and the words between
  // them, in the other language. A count of digits takes a reading only
  // with a word before it; a unit alone only where it says more than its
  // symbol.
  void AddParts(const Phrase& phrase, const Wording& wording, Readings* readings) const {
    for (size_t k = 0; k < phrase.parts.size(); ++k) {
      const CountAndUnit& part = phrase.parts[k];
      std::string count = german_ ? EnglishCount(part, wording.article)
                                  : GermanCount(part, wording.grammatical_case);
      if (k == 0 && !wording.lead.empty()) count = absl::StrCat(wording.lead, " ", count);
      if (count != tokens_[part.count_at]) {
        readings->emplace_back(part.count_at, std::move(count));
        for (size_t j = 1; j < part.count_tokens; ++j) readings->emplace_back(part.count_at + j, "");
      }
      if (part.more) readings->emplace_back(part.count_at + part.count_tokens, "");
      std::string unit = german_ ? EnglishUnit(part) : GermanUnit(part, wording.grammatical_case);
      if (k + 1 == phrase.parts.size()) {
        if (!wording.before_last_unit.empty()) {
          unit = absl::StrCat(wording.before_last_unit, " ", unit);
        }
        if (!wording.after_last_unit.empty()) {
          absl::StrAppend(&unit, " ", wording.after_last_unit);
        }
      }
      if (part.unit.forms != nullptr || unit != part.unit.symbol) {
        readings->emplace_back(part.unit_at, std::move(unit));
      }
    }
    for (size_t joiner : phrase.joiners) {
      const std::string& word = lower_[joiner];
      readings->emplace_back(joiner, word == "and" ? "und" : word == "und" ? "and" : word);
    }
  }

  bool ReadEnglish(const Phrase& phrase) {
    const CountAndUnit& first = phrase.parts.front();
    const size_t c = first.count_at;
    const size_t u = phrase.parts.back().unit_at;
    Readings readings;
    if (first.more || phrase.next == "left" || phrase.next == "remaining") {
      // "5 more minutes", "5 minutes left": what is still to come.
      AddParts(phrase, {kGermanNominative, "noch"}, &readings);
      if (!first.more) readings.emplace_back(u + 1, "");
      return Record(c, std::move(readings));
    }
    if (phrase.next == "ago") {
      AddParts(phrase, {kGermanDative, "vor"}, &readings);
      // A participle before a time before now ends the German clause:
      // "Updated 2 hours ago": "Vor 2 Stunden aktualisiert", "… was saved
      // 2 hours ago": "… vor 2 Stunden gespeichert".
      std::string participle;
      if (c >= 1 && HasLetters(c - 1) && EndsSentence(u + 1) &&
          (c == 1 || IsEnglishStatusAuxiliary(lower_[c - 2]))) {
        participle = participle_sense_(lower_[c - 1]);
      }
      if (!participle.empty()) {
        readings.emplace_back(c - 1, "");
        readings.emplace_back(u + 1, absl::AsciiStrToLower(participle));
        return Record(c - 1, std::move(readings));
      }
      readings.emplace_back(u + 1, "");
      return Record(c, std::move(readings));
    }
    if (phrase.previous == "in" || phrase.previous == "after" || phrase.previous == "within") {
      readings.emplace_back(c - 1, CasedAs(c - 1, phrase.previous == "in"      ? "in"
                                                  : phrase.previous == "after" ? "nach"
                                                                               : "innerhalb von"));
      AddParts(phrase, {kGermanDative}, &readings);
      return Record(c - 1, std::move(readings));
    }
    if (phrase.previous == "for") {
      // A span of time: "3 Tage lang", as the catalogues word it.
      readings.emplace_back(c - 1, "");
      AddParts(phrase, {kGermanAccusative, "", "", "lang"}, &readings);
      return Record(c - 1, std::move(readings));
    }
    // A count and its unit alone: the unit by the count's number. One in
    // words and its unit are left to the dictionaries, but for a unit
    // spelt as an ordinal too before no noun ("Wait a second."), which they
    // would read as the ordinal.
    if (phrase.parts.size() == 1 && first.count == Count::kOne && first.word_count &&
        !(IsNumberWordPart(tokens_[u], language_) &&
          (u + 1 >= tokens_.size() || !MayOpenNounAfterTime(tokens_[u + 1], language_)))) {
      return false;
    }
    AddParts(phrase, {kGermanNominative}, &readings);
    if (readings.empty()) return false;
    return Record(c, std::move(readings));
  }

  bool ReadGerman(const Phrase& phrase) {
    const CountAndUnit& first = phrase.parts.front();
    const size_t c = first.count_at;
    const size_t u = phrase.parts.back().unit_at;
    Readings readings;
    if (phrase.previous == "vor") {
      // "Vor 2 Stunden aktualisiert": "Updated 2 hours ago", "… wurde vor 2
      // Stunden gespeichert": "… was saved 2 hours ago".
      std::string participle;
      if (u + 1 < tokens_.size() && HasLetters(u + 1) && EndsSentence(u + 1) &&
          (c == 1 || (c >= 2 && IsGermanStatusAuxiliary(lower_[c - 2])))) {
        participle = participle_sense_(lower_[u + 1]);
      }
      if (!participle.empty()) {
        readings.emplace_back(c - 1, absl::AsciiStrToLower(participle));
        AddParts(phrase, {}, &readings);
        readings.emplace_back(u + 1, "ago");
        return Record(c - 1, std::move(readings));
      }
      readings.emplace_back(c - 1, "");
      AddParts(phrase, {kGermanNominative, "", "", "ago"}, &readings);
      return Record(c - 1, std::move(readings));
    }
    if (phrase.previous == "noch") {
      // What is still to come: left where it opens the message, more
      // inside a sentence ("Es dauert noch 5 Minuten": "5 more minutes").
      readings.emplace_back(c - 1, "");
      Wording wording;
      wording.article = false;
      if (OpensSentence(c - 1) || phrase.parts.size() > 1) {
        wording.after_last_unit = "left";
      } else {
        wording.before_last_unit = "more";
      }
      AddParts(phrase, wording, &readings);
      return Record(c - 1, std::move(readings));
    }
    if (phrase.previous == "in" || phrase.previous == "nach" || phrase.previous == "für" ||
        phrase.previous == "seit" || phrase.previous == "binnen") {
      // "seit 3 Tagen": for three days up to now.
      const absl::string_view english = phrase.previous == "in"       ? "in"
                                        : phrase.previous == "nach"   ? "after"
                                        : phrase.previous == "binnen" ? "within"
                                                                      : "for";
      readings.emplace_back(c - 1, CasedAs(c - 1, english));
      AddParts(phrase, {}, &readings);
      return Record(c - 1, std::move(readings));
    }
    if (phrase.previous == "von" && c >= 2 && lower_[c - 2] == "innerhalb") {
      readings.emplace_back(c - 2, CasedAs(c - 2, "within"));
      readings.emplace_back(c - 1, "");
      AddParts(phrase, {}, &readings);
      return Record(c - 2, std::move(readings));
    }
    if (phrase.next == "lang") {
      AddParts(phrase, {kGermanNominative, "for"}, &readings);
      readings.emplace_back(u + 1, "");
      return Record(c, std::move(readings));
    }
    if (phrase.parts.size() == 1 && first.count == Count::kOne && first.word_count) return false;
    AddParts(phrase, {}, &readings);
    if (readings.empty()) return false;
    return Record(c, std::move(readings));
  }

  const std::vector<std::string>& tokens_;
  std::vector<std::string> lower_;
  const absl::string_view language_;
  const SentenceCounts& counts_;
  const bool german_;
  const std::function<std::string(absl::string_view)>& participle_sense_;
  std::vector<std::vector<TokenReading>> phrases_;
  size_t last_read_ = 0;
};

// English nouns whose plural no ending makes, and those of one form.
constexpr std::pair<absl::string_view, absl::string_view> kIrregularEnglishPlurals[] = {
    {"man", "men"},      {"woman", "women"},   {"child", "children"}, {"person", "people"},
    {"mouse", "mice"},   {"foot", "feet"},     {"tooth", "teeth"},    {"goose", "geese"},
    {"knife", "knives"}, {"wife", "wives"},    {"life", "lives"},     {"leaf", "leaves"},
    {"half", "halves"},  {"shelf", "shelves"}, {"wolf", "wolves"},    {"thief", "thieves"},
    {"sheep", ""},       {"fish", ""},         {"deer", ""},          {"aircraft", ""},
    {"information", ""}, {"software", ""},     {"hardware", ""},      {"equipment", ""},
    {"data", ""},        {"feedback", ""},     {"advice", ""},        {"furniture", ""},
    {"luggage", ""},     {"music", ""},        {"money", ""},         {"progress", ""},
    {"research", ""}};

bool IsSmallAsciiWord(absl::string_view word) {
  return word.size() >= 2 &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A word of letters (and hyphens), as a noun is written.
bool IsLetterWord(absl::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_isalpha(static_cast<unsigned char>(c)) ||
           static_cast<unsigned char>(c) >= 0x80 || c == '-';
  });
}

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// The word after the blanks at `at`, without the punctuation that ends it.
absl::string_view WordAfter(absl::string_view text, size_t at, size_t* end) {
  size_t begin = at;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  size_t stop = begin;
  while (stop < text.size() && !IsBlankByte(text[stop])) ++stop;
  *end = stop;
  absl::string_view word = text.substr(begin, stop - begin);
  // Punctuation after it ("seconds…", "Zeichen.") is no part of it.
  while (!word.empty()) {
    int32_t last = static_cast<int32_t>(word.size());
    UChar32 c;
    U8_PREV(word.data(), 0, last, c);
    if (c >= 0 && (u_isalpha(c) || u_isdigit(c))) break;
    word.remove_suffix(word.size() - static_cast<size_t>(last));
  }
  return word;
}

}  // namespace

namespace {

// Whether a word opens with a capital letter, of ASCII or another script
// ("Äpfel").
bool OpensWithLetterCapital(absl::string_view word) {
  int32_t at = 0;
  UChar32 c;
  U8_NEXT(word.data(), at, static_cast<int32_t>(word.size()), c);
  return c >= 0 && u_isupper(c);
}

// The hour of a clock time that tokens[k] gives, 1 to 12, in digits (two
// at most) or a number word; 0 for none.
uint64_t ClockHourAt(const std::vector<std::string>& tokens, size_t k, absl::string_view language,
                     bool* digits) {
  if (k >= tokens.size()) return 0;
  const std::string& token = tokens[k];
  uint64_t hour = 0;
  *digits = !token.empty() && token.size() <= 2 &&
            std::all_of(token.begin(), token.end(),
                        [](char c) { return absl::ascii_isdigit(static_cast<unsigned char>(c)); });
  if (*digits) {
    hour = static_cast<uint64_t>(std::stoi(token));
  } else {
    const absl::optional<NumberWords> number = ReadNumberWord(token, language);
    if (!number.has_value() || number->kind != NumberKind::kCardinal) return 0;
    hour = number->value;
  }
  return hour >= 1 && hour <= 12 ? hour : 0;
}

uint64_t HourBefore(uint64_t hour) { return hour == 1 ? 12 : hour - 1; }
uint64_t HourAfter(uint64_t hour) { return hour % 12 + 1; }

// The minutes before "to", "past", "vor" or "nach" at tokens[i]: five,
// ten, twenty or twenty-five in words, with the tokens they take.
absl::optional<NumberWords> ClockMinutesAt(const std::vector<std::string>& tokens, size_t i,
                                           absl::string_view language) {
  if (!MayOpenNumberWords(tokens[i], language)) return absl::nullopt;
  absl::optional<NumberWords> minutes = ReadNumberWords(tokens, i, language);
  if (!minutes.has_value() || minutes->kind != NumberKind::kCardinal ||
      (minutes->value != 5 && minutes->value != 10 && minutes->value != 20 &&
       minutes->value != 25)) {
    return absl::nullopt;
  }
  return minutes;
}

}  // namespace

absl::optional<ClockTime> ReadClockTime(const std::vector<std::string>& tokens, size_t i,
                                        absl::string_view language, bool noun_after_refuses) {
  if (i >= tokens.size()) return absl::nullopt;
  const bool german = IsGermanLanguage(language);
  if (!german && !IsEnglishLanguage(language)) return absl::nullopt;
  const absl::string_view first = tokens[i];
  const auto word_at = [&](size_t k) {
    return k < tokens.size() ? absl::string_view(tokens[k]) : absl::string_view();
  };
  ClockTime time;
  // An hour and "o'clock" or "Uhr": in words ("ein Uhr" is one o'clock).
  if (SameWord(word_at(i + 1), german ? "uhr" : "o'clock")) {
    bool digits = false;
    time.hour = german && SameWord(first, "ein") ? 1 : ClockHourAt(tokens, i, language, &digits);
    if (time.hour == 0 || digits) return absl::nullopt;
    time.oclock = true;
    time.tokens = 2;
    return time;
  }
  // The minutes and the word that joins them to the hour.
  size_t relation = 0;
  bool before_hour = false;  // "to", "vor"
  const size_t quarter = !german && SameWord(first, "a") ? i + 1 : i;
  if (SameWord(word_at(quarter), german ? "viertel" : "quarter")) {
    time.minutes = 15;
    relation = quarter + 1;
  } else if (!german && SameWord(first, "half")) {
    time.minutes = 30;
    relation = i + 1;
    if (!SameWord(word_at(relation), "past")) return absl::nullopt;
  } else if (german && SameWord(first, "halb")) {
    time.minutes = 30;
    relation = i;  // the hour follows at once, and is the next hour's
  } else {
    const absl::optional<NumberWords> minutes = ClockMinutesAt(tokens, i, language);
    if (!minutes.has_value()) return absl::nullopt;
    time.minutes = minutes->value;
    relation = i + minutes->tokens;
  }
  size_t hour_at = relation + 1;
  if (!(german && time.minutes == 30)) {
    const absl::string_view joiner = word_at(relation);
    before_hour = SameWord(joiner, german ? "vor" : "to");
    if (!before_hour && !SameWord(joiner, german ? "nach" : "past")) return absl::nullopt;
    // "from ten to four" is a range.
    if (!german && before_hour && time.minutes != 15 && i > 0 &&
        (SameWord(tokens[i - 1], "from") || SameWord(tokens[i - 1], "between"))) {
      return absl::nullopt;
    }
  }
  // "fünf vor halb acht" is 7:25, "zehn nach halb acht" 7:40.
  bool half_of_next = false;
  if (german && time.minutes != 30 && time.minutes != 15 && SameWord(word_at(hour_at), "halb")) {
    half_of_next = true;
    ++hour_at;
  }
  const uint64_t hour = ClockHourAt(tokens, hour_at, language, &time.hour_in_digits);
  if (hour == 0) return absl::nullopt;
  // A noun after the hour is counted by it ("nach vier Tagen").
  if (noun_after_refuses && hour_at + 1 < tokens.size() &&
      MayOpenNounAfterTime(tokens[hour_at + 1], language)) {
    return absl::nullopt;
  }
  if (german && time.minutes == 30) {
    time.hour = HourBefore(hour);  // "halb sieben" is half past six
  } else if (half_of_next) {
    time.hour = HourBefore(hour);
    time.minutes = before_hour ? 30 - time.minutes : 30 + time.minutes;
  } else if (before_hour) {
    time.hour = HourBefore(hour);
    time.minutes = 60 - time.minutes;
  } else {
    time.hour = hour;
  }
  time.tokens = hour_at + 1 - i;
  return time;
}

std::string WriteClockTime(const ClockTime& time, absl::string_view language) {
  const bool german = IsGermanLanguage(language);
  const auto hour_text = [&](uint64_t hour) {
    if (time.hour_in_digits) return absl::StrCat(hour);
    if (german && hour == 1) return std::string("eins");
    return WriteNumberWords(hour, NumberKind::kCardinal, german ? "de" : "en");
  };
  const auto minutes_text = [&](uint64_t minutes) {
    return WriteNumberWords(minutes, NumberKind::kCardinal, german ? "de" : "en");
  };
  const uint64_t m = time.minutes;
  if (time.oclock || m == 0) {
    if (german) return absl::StrCat(time.hour == 1 ? "ein" : hour_text(time.hour), " Uhr");
    return absl::StrCat(hour_text(time.hour), " o'clock");
  }
  if (m == 30) {
    return german ? absl::StrCat("halb ", hour_text(HourAfter(time.hour)))
                  : absl::StrCat("half past ", hour_text(time.hour));
  }
  const bool before = m > 30;
  const uint64_t by = before ? 60 - m : m;
  const uint64_t hour = before ? HourAfter(time.hour) : time.hour;
  const std::string joiner = german ? (before ? "vor" : "nach") : (before ? "to" : "past");
  const std::string minutes =
      by == 15 ? std::string(german ? "Viertel" : "quarter") : minutes_text(by);
  return absl::StrCat(minutes, " ", joiner, " ", hour_text(hour));
}

bool MayOpenNounAfterTime(absl::string_view word, absl::string_view language) {
  if (!HasLetter(word)) return false;
  if (IsGermanLanguage(language)) {
    return OpensWithLetterCapital(word) && !Closed().german_sie_and_ihnen.Holds(word) &&
           !Closed().german_ihr_forms.Holds(word);
  }
  return MayBeAdjectiveAfterCount(word, language) &&
         !Closed().english_clause_openers.Holds(word) &&
         !Closed().english_adverbs_after_times.Holds(word);
}

bool IsTimeUnitWord(absl::string_view word, absl::string_view language) {
  const absl::optional<FoundUnit> unit = FindTimeUnit(word, language);
  return unit.has_value() && unit->forms != nullptr;
}

std::vector<std::vector<TokenReading>> ReadTimePhrases(
    const std::vector<std::string>& tokens, absl::string_view language,
    const std::function<std::string(absl::string_view)>& participle_sense) {
  return ReadTimePhrases(SentenceCounts(tokens, language), participle_sense);
}

std::vector<std::vector<TokenReading>> ReadTimePhrases(
    const SentenceCounts& counts,
    const std::function<std::string(absl::string_view)>& participle_sense) {
  return TimePhraseReader(counts, participle_sense).Read();
}

bool MayBeAdjectiveAfterCount(absl::string_view word, absl::string_view language) {
  if (word.empty() || !IsLetterWord(word) || word.front() == '-' || word.back() == '-') {
    return false;
  }
  const std::string lower = absl::AsciiStrToLower(word);
  if (IsGermanLanguage(language)) {
    if (OpensWithAsciiCapital(word) ||
        Closed().german_determiners_before_count_adjective.HoldsAsWritten(lower)) {
      return false;
    }
    for (absl::string_view ending : {"e", "en", "er", "es", "em"}) {
      if (absl::EndsWith(lower, ending)) return true;
    }
    return false;
  }
  if (!IsEnglishLanguage(language)) return false;
  return !Closed().english_function_words_after_count.HoldsAsWritten(lower);
}

std::vector<std::string> TimeAndCountWordsOf(absl::string_view text) {
  std::vector<std::string> words;
  for (size_t at = 0, end = 0; at < text.size(); at = end) {
    const absl::string_view word = WordAfter(text, at, &end);
    if (end == at) {
      ++end;  // a tab
      continue;
    }
    if (!word.empty()) words.emplace_back(word);
  }
  return words;
}

bool HoldsTimeOrCountWord(absl::string_view text, absl::string_view language) {
  if (!IsEnglishLanguage(language) && !IsGermanLanguage(language)) return false;
  const std::vector<std::string> words = TimeAndCountWordsOf(text);
  return HoldsTimeOrCountWord(SentenceCounts(words, language));
}

bool HoldsTimeOrCountWord(const SentenceCounts& counts) {
  const std::vector<std::string>& tokens = counts.tokens();
  const absl::string_view language = counts.language();
  if (!IsEnglishLanguage(language) && !IsGermanLanguage(language)) return false;
  // A count in words and a time phrase both open with a count or a
  // fraction, and a time phrase holds a unit of time: a text of neither,
  // as most are, is read no further, and one of no unit for no time phrase.
  bool holds_count = false;
  for (size_t i = 0; i < tokens.size() && !holds_count; ++i) {
    holds_count = counts.CountOfToken(i) != Count::kNone ||
                  ReadNumberWord(tokens[i], language).has_value();
  }
  if (!holds_count) return false;
  bool holds_unit = false;
  for (const std::string& word : tokens) {
    holds_unit = holds_unit || FindTimeUnit(word, language).has_value();
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const CountSpan count = counts.CountAt(i);
    if (count.count == Count::kMany && !IsCountInDigits(tokens[i]) && i + count.tokens < tokens.size()) {
      return true;
    }
    // A number of more or less than one in words is a number wherever it
    // stands ("Seite zwei", "drei Viertel"), read by the sentence path;
    // one and the ordinals a label composes as well.
    if (count.count == Count::kMany && !IsCountInDigits(tokens[i])) return true;
    // One o'clock: "ein Uhr", "one o'clock".
    if (count.count == Count::kOne && i + 1 < tokens.size() &&
        (SameWord(tokens[i + 1], "uhr") || SameWord(tokens[i + 1], "o'clock"))) {
      return true;
    }
    const absl::optional<NumberWords> fraction = ReadNumberAt(tokens, i, language);
    if (fraction.has_value() && fraction->kind == NumberKind::kFraction) return true;
    if (ReadClockTime(tokens, i, language).has_value()) return true;
  }
  return holds_unit &&
         !ReadTimePhrases(counts, [](absl::string_view) { return std::string(); }).empty();
}

namespace {

bool AllDigits(absl::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
}

// The articles of both languages, in any letter case.
bool IsArticleWord(absl::string_view word) {
  return Closed().articles.HoldsIgnoringAsciiCase(word);
}

}  // namespace

std::vector<size_t> CountedNouns(const std::vector<std::string>& tokens, absl::string_view language,
                                 const std::function<bool(size_t)>& is_noun,
                                 const std::function<bool(size_t)>& is_adjective) {
  return CountedNouns(SentenceCounts(tokens, language), is_noun, is_adjective);
}

std::vector<size_t> CountedNouns(const SentenceCounts& counts,
                                 const std::function<bool(size_t)>& is_noun,
                                 const std::function<bool(size_t)>& is_adjective) {
  const std::vector<std::string>& tokens = counts.tokens();
  const absl::string_view language = counts.language();
  std::vector<size_t> counted;
  for (size_t c = 0; c < tokens.size(); ++c) {
    const CountSpan count = counts.CountAt(c, CountWords::kForNouns);
    if (count.count != Count::kMany) continue;
    // "Seite 2 Zeichen" numbers a page: no count. A noun after its article
    // is a clause's subject or object before the count ("Hat das Hotel 28
    // Zimmer?").
    if (c > 0 && HasLetter(tokens[c - 1]) && is_noun(c - 1) &&
        (c < 2 || !IsArticleWord(tokens[c - 2]))) {
      continue;
    }
    size_t i = c + count.tokens;
    // Digits and a scale word count the noun after it ("3 billion
    // pictures"); the scale word is a number's.
    if (i + 1 < tokens.size() && AllDigits(tokens[c]) &&
        ReadScaleWord(tokens[i], language).has_value()) {
      ++i;
    }
    for (int adjectives = 0; adjectives < 2 && i + 1 < tokens.size() && is_adjective(i);
         ++adjectives) {
      ++i;
    }
    if (i >= tokens.size() || IsTimeUnitWord(tokens[i], language) || !HasLetter(tokens[i])) {
      continue;
    }
    // "um 8 Uhr" is a time of day, "Abschnitt 2 Absatz 3" numbers things.
    if (absl::AsciiStrToLower(tokens[i]) == "uhr" ||
        (i + 1 < tokens.size() && counts.CountOfToken(i + 1) != Count::kNone)) {
      continue;
    }
    if (is_noun(i)) counted.push_back(i);
  }
  return counted;
}

bool CountedAsMany(const std::vector<std::string>& tokens, size_t i, absl::string_view language) {
  return CountedAsMany(SentenceCounts(tokens, language), i);
}

bool CountedAsMany(const SentenceCounts& counts, size_t i) {
  const std::vector<std::string>& tokens = counts.tokens();
  const absl::string_view language = counts.language();
  // A count in words may take several tokens ("three hundred and one"),
  // the last of them a number word.
  const size_t widest = i > 0 && IsNumberWordPart(tokens[i - 1], language) ? 8 : 2;
  // Past the scale word after digits ("3 billion pictures").
  if (i >= 2 && AllDigits(tokens[i - 2]) &&
      ReadScaleWord(tokens[i - 1], language).has_value()) {
    return true;
  }
  for (size_t width = 1; width <= widest && width <= i; ++width) {
    const CountSpan count = counts.CountAt(i - width, CountWords::kForNouns);
    if (count.count == Count::kMany && count.tokens == width) return true;
  }
  return false;
}

std::string EnglishPluralOf(absl::string_view noun) {
  if (!IsSmallAsciiWord(noun)) return "";
  // The last part of a compound takes its plural ("grandchild",
  // "chairwoman"); "man" only as a word of its own ("human" is none).
  for (const auto& [singular, plural] : kIrregularEnglishPlurals) {
    const bool whole = noun == singular;
    const bool last_part = singular.size() >= 4 && absl::EndsWith(noun, singular);
    if (!plural.empty() && absl::EndsWith(noun, plural) && (plural.size() >= 4 || noun == plural)) {
      return "";  // "children" is one already
    }
    if (whole || (last_part && !plural.empty())) {
      return plural.empty() ? std::string()
                            : absl::StrCat(noun.substr(0, noun.size() - singular.size()), plural);
    }
  }
  const auto ends = [&](absl::string_view ending) { return absl::EndsWith(noun, ending); };
  if (ends("s") && !ends("ss") && !ends("us") && !ends("is")) return "";
  if (ends("s") || ends("x") || ends("z") || ends("ch") || ends("sh")) {
    return absl::StrCat(noun, "es");
  }
  if (ends("y") &&
      absl::string_view("aeiou").find(noun[noun.size() - 2]) == absl::string_view::npos) {
    return absl::StrCat(noun.substr(0, noun.size() - 1), "ies");
  }
  return absl::StrCat(noun, "s");
}

std::vector<std::string> EnglishSingularsOf(absl::string_view plural) {
  if (!IsSmallAsciiWord(plural)) return {};
  std::vector<std::string> singulars;
  for (const auto& [singular, irregular] : kIrregularEnglishPlurals) {
    if (!irregular.empty() && absl::EndsWith(plural, irregular)) {
      singulars.push_back(
          absl::StrCat(plural.substr(0, plural.size() - irregular.size()), singular));
    }
  }
  // "speakers", "boxes", "cities".
  for (size_t cut = 1; cut <= 3 && cut < plural.size(); ++cut) {
    singulars.emplace_back(plural.substr(0, plural.size() - cut));
    singulars.push_back(absl::StrCat(plural.substr(0, plural.size() - cut), "y"));
  }
  singulars.erase(std::remove_if(singulars.begin(), singulars.end(),
                                 [&](const std::string& singular) {
                                   return EnglishPluralOf(singular) != plural;
                                 }),
                  singulars.end());
  return singulars;
}

bool IsEnglishPluralNoun(absl::string_view noun) {
  const size_t blank = noun.rfind(' ');
  const std::string last =
      absl::AsciiStrToLower(blank == absl::string_view::npos ? noun : noun.substr(blank + 1));
  if (!IsSmallAsciiWord(last) || !EnglishPluralOf(last).empty()) return false;
  for (const auto& [singular, plural] : kIrregularEnglishPlurals) {
    if (!plural.empty() && absl::EndsWith(last, plural) &&
        (plural.size() >= 4 || last == plural)) {
      return true;
    }
  }
  // EnglishPluralOf gives none for the plurals in "s" and the nouns of one
  // form ("sheep", "software").
  return absl::EndsWith(last, "s");
}

std::vector<std::string> GermanPluralsOf(absl::string_view singular) {
  if (singular.empty()) return {};
  constexpr absl::string_view kEndings[] = {"e", "en", "n", "er", "s", "nen"};
  std::vector<std::string> plurals;
  for (absl::string_view ending : kEndings) plurals.push_back(absl::StrCat(singular, ending));
  // With an umlaut on the last vowel where that is "a", "o", "u" or "au"
  // ("Vater": "Väter"), which alone makes a plural too.
  const size_t vowel = singular.find_last_of("aou");
  if (vowel != absl::string_view::npos) {
    const bool diphthong = singular[vowel] == 'u' && vowel > 0 && singular[vowel - 1] == 'a';
    const size_t at = diphthong ? vowel - 1 : vowel;
    const absl::string_view umlaut = singular[at] == 'a'   ? "\u00E4"
                                     : singular[at] == 'o' ? "\u00F6"
                                                           : "\u00FC";
    const std::string stem =
        absl::StrCat(singular.substr(0, at), umlaut, singular.substr(at + 1));
    plurals.push_back(stem);
    for (absl::string_view ending : kEndings) plurals.push_back(absl::StrCat(stem, ending));
  }
  return plurals;
}

bool IsGermanPluralOf(absl::string_view plural, absl::string_view singular) {
  const std::vector<std::string> plurals = GermanPluralsOf(singular);
  return std::find(plurals.begin(), plurals.end(), plural) != plurals.end();
}

std::string GermanPluralBySpelling(absl::string_view singular) {
  if (singular.size() < 2 || !OpensWithAsciiCapital(singular) || !IsLetterWord(singular) ||
      singular.find('-') != absl::string_view::npos) {
    return "";
  }
  if (singular == "Ski") return "Skier";
  const auto ends = [&](absl::string_view ending) { return absl::EndsWith(singular, ending); };
  if (ends("ma") || ends("ei") || ends("ie") || ends("au") || ends("eu")) return "";
  for (absl::string_view vowel : {"a", "i", "o", "u", "y", "\u00E4", "\u00F6", "\u00FC", "\u00E9"}) {
    if (ends(vowel)) return absl::StrCat(singular, "s");
  }
  return "";
}

bool ReadsTimesAndCounts(absl::string_view language) {
  return IsEnglishLanguage(language) || IsGermanLanguage(language);
}

Count CountOfWordsAfter(absl::string_view text, size_t at, absl::string_view language,
                        const NounNumberTest& noun_count) {
  if (!ReadsTimesAndCounts(language)) return Count::kNone;
  size_t end = 0;
  absl::string_view word = WordAfter(text, at, &end);
  if (IsEnglishLanguage(language) && absl::AsciiStrToLower(word) == "more") {
    word = WordAfter(text, end, &end);
  }
  const absl::optional<FoundUnit> unit = FindTimeUnit(word, language);
  if (unit.has_value()) return unit->plural ? Count::kMany : Count::kOne;
  const auto noun_of = [&](absl::string_view noun) {
    return IsLetterWord(noun) && (!IsGermanLanguage(language) || OpensWithAsciiCapital(noun))
               ? noun_count(noun, static_cast<size_t>(noun.data() - text.data()))
               : Count::kNone;
  };
  Count noun = noun_of(word);
  // A word may stand between ("%d neue Dateien", "%d new files"; German
  // writes it in small letters): the noun after it counts, where the
  // word is none or a singular before a plural ("%d file names").
  if (noun != Count::kMany && MayBeAdjectiveAfterCount(word, language) && end < text.size() &&
      IsBlankByte(text[end])) {
    const Count next = noun_of(WordAfter(text, end, &end));
    if (next != Count::kNone && (noun == Count::kNone || next == Count::kMany)) noun = next;
  }
  return noun;
}

}  // namespace translating::native_app::mergeddict
