// Times and counts: a time relative to now keeps its direction ("3 days
// ago": "vor 3 Tagen"), a count of two words is one count ("a few"), a
// noun counted by more than one takes its plural senses, and a German noun
// alike in both numbers the number its clause says. Each writes the
// readings into the table, under a spelling of its own where the word
// stands in the sentence more than once.

#include "translating/native_app/dictionary/numbers/number_readers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/labels/english_into_german.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/numbers/number_reading.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/states/state_readers.h"
#include "translating/native_app/dictionary/tenses/tense_readers.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace readers {
namespace {

// The English plural of a noun of one or more words: its last word's
// ("folder": "folders", "entry": "entries", "child": "children").
bool IsEnglishPluralOf(absl::string_view plural, absl::string_view singular) {
  const size_t blank = singular.rfind(' ');
  const size_t head = blank == absl::string_view::npos ? 0 : blank + 1;
  if (!absl::StartsWith(plural, singular.substr(0, head))) return false;
  const std::string form = EnglishPluralOf(singular.substr(head));
  return !form.empty() && plural.substr(head) == form;
}

// The plural senses of a noun counted by a number other than one. A
// counted word is a noun: into German it keeps the senses written with a
// capital where it has any ("12 contacts": "Kontakte", not "setzt"), and
// a candidate whose plural is a candidate too gives way to it ("Schaf" to
// "Schafe"), and one whose ending tells its plural takes it ("Wiki":
// "Wikis"). Into English it takes the plural of its first sense that
// has one: the dictionary's ("alarm clock": "alarm clocks") or else by
// spelling ("window": "windows"), never a later sense's ("alarmers",
// "boxes"); a sense of one form or a plural already stays ("software",
// "menus"). Empty where nothing changes.
std::set<DecoderTargetAndCost, CompareTandC> PluralReadings(
    const MergedDictState& state,
    const std::set<DecoderTargetAndCost, CompareTandC>& candidates) {
  std::vector<DecoderTargetAndCost> senses;
  for (const DecoderTargetAndCost& candidate : candidates) {
    if (candidate.cost != kWholeInputCost) senses.push_back(candidate);
  }
  std::set<DecoderTargetAndCost, CompareTandC> plural;
  if (state.trg_lang == "de") {
    bool changed = false;
    if (std::any_of(senses.begin(), senses.end(), [](const DecoderTargetAndCost& sense) {
          return OpensWithCapital(sense.target);
        })) {
      const auto small = std::remove_if(senses.begin(), senses.end(),
                                        [](const DecoderTargetAndCost& sense) {
                                          return !OpensWithCapital(sense.target);
                                        });
      changed = small != senses.end();
      senses.erase(small, senses.end());
    }
    for (const DecoderTargetAndCost& candidate : senses) {
      const bool has_plural = std::any_of(
          senses.begin(), senses.end(), [&](const DecoderTargetAndCost& other) {
            return IsGermanPluralOf(other.target, candidate.target);
          });
      if (has_plural) {
        changed = true;
        continue;
      }
      // A noun whose ending tells its plural takes it where the senses
      // lack it ("wikis": "Wikis", not "Wiki").
      const std::string form = GermanPluralBySpelling(candidate.target);
      if (!form.empty() &&
          std::none_of(senses.begin(), senses.end(),
                       [&](const DecoderTargetAndCost& other) {
                         return IsGermanPluralOf(candidate.target, other.target);
                       })) {
        plural.insert({form, candidate.cost});
        changed = true;
      } else {
        plural.insert(candidate);
      }
    }
    if (!changed) plural.clear();
    return plural;
  }
  if (state.trg_lang != "en") return {};
  // A sense in "-s" whose singular is an English word is a plural already
  // ("menus" of "Menüs"), though its spelling would also read as a singular
  // ("status", "bonus"): no second plural is made of it ("menuses").
  const auto is_plural = [&](absl::string_view target) {
    if (IsEnglishPluralNoun(target)) return true;
    const size_t blank = target.rfind(' ');
    const size_t head = blank == absl::string_view::npos ? 0 : blank + 1;
    for (const std::string& singular :
         EnglishSingularsOf(absl::AsciiStrToLower(target.substr(head)))) {
      if (LookupTargUTF8(state, absl::StrCat(target.substr(0, head), singular)) != 0) {
        return true;
      }
    }
    return false;
  };
  std::stable_sort(senses.begin(), senses.end(),
                   [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) {
                     return a.cost < b.cost;
                   });
  for (const DecoderTargetAndCost& sense : senses) {
    if (is_plural(sense.target)) {
      plural.insert(sense);
      break;
    }
    const auto listed = std::find_if(
        senses.begin(), senses.end(), [&](const DecoderTargetAndCost& other) {
          return IsEnglishPluralOf(other.target, sense.target);
        });
    if (listed != senses.end()) {
      plural.insert({listed->target, sense.cost});
      break;
    }
    // A phrase ("sign of the zodiac") takes no plural by spelling.
    if (sense.target.find(' ') != std::string::npos) continue;
    const std::string form = EnglishPluralOf(sense.target);
    plural.insert({form.empty() ? sense.target : form, sense.cost});
    break;
  }
  if (plural.size() == candidates.size() &&
      std::equal(plural.begin(), plural.end(), candidates.begin(),
                 [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) {
                   return a.target == b.target && a.cost == b.cost;
                 })) {
    plural.clear();
  }
  return plural;
}

// Whether word k is an adjective before the noun it describes: in German
// a word in small letters before one with a capital ("2 neue Benutzer"); in
// English a word the dictionary holds as an adjective and no noun ("2 open
// windows"), or as both before a plural noun ("2 new users").
template <typename IsNoun>
bool IsAdjectiveBeforeNoun(const MergedDictState& state,
                           const std::vector<std::string>& sentence,
                           const std::vector<uint32_t>& numbers, size_t k,
                           const IsNoun& is_noun) {
  if (k + 1 >= sentence.size() || k + 1 >= numbers.size() ||
      !MayBeAdjectiveAfterCount(sentence[k], state.src_lang) ||
      !HasLetter(sentence[k + 1])) {
    return false;
  }
  if (state.src_lang == "de") return OpensWithCapital(sentence[k + 1]);
  const std::string parts = PartsOfSpeechOf(state, numbers[k]);
  if (parts.find('a') == std::string::npos) return false;
  return parts.find('n') == std::string::npos ||
         (is_noun(k + 1) && IsEnglishPluralNoun(sentence[k + 1]) &&
          !IsEnglishPluralNoun(sentence[k]));
}

// Whether a German noun ends as those spelt alike in both numbers do
// ("Ordner", "Schlüssel", "Wagen", "Zeichen", "Fräulein").
bool HasGermanAlikeEnding(absl::string_view noun) {
  return absl::EndsWith(noun, "er") || absl::EndsWith(noun, "el") ||
         absl::EndsWith(noun, "en") || absl::EndsWith(noun, "chen") ||
         absl::EndsWith(noun, "lein");
}

// A counted English noun's German senses, the package's whole-input answer
// for the noun as written taking the place of each sense it is a plural of
// ("pictures", read as "picture": "Bilder" for "Bild"). In a label the
// plural the labels' noun entry gives goes first, as the label composer
// would word it ("Five spaces": "Leerzeichen", not "Räume"). Elsewhere a
// plural of a sense that the labels or the answer give goes first where
// the cheapest sense would come out in the singular ("maps", read as
// "map": "Karten" before "Karte"). Empty where no sense changes.
std::set<DecoderTargetAndCost, CompareTandC> WithGermanPluralAnswer(
    const MergedDictState& state, absl::string_view written, bool label,
    const std::set<DecoderTargetAndCost, CompareTandC>& senses) {
  std::string answer;
  if (!GetSTT(state, absl::AsciiStrToLower(written), &answer) ||
      answer.find(' ') != std::string::npos || !OpensWithCapital(answer)) {
    answer.clear();
  }
  const std::string labels_plural = LabelGermanPlural(state, written);
  if (answer.empty() && labels_plural.empty()) return {};
  const auto plural_of_a_sense = [&](const std::string& plural) {
    return !plural.empty() &&
           std::any_of(senses.begin(), senses.end(), [&](const DecoderTargetAndCost& sense) {
             return sense.cost != kWholeInputCost && IsGermanPluralOf(plural, sense.target);
           });
  };
  float cheapest = std::numeric_limits<float>::max();
  const DecoderTargetAndCost* first = nullptr;
  for (const DecoderTargetAndCost& sense : senses) {
    if (sense.cost != kWholeInputCost && sense.cost < cheapest) {
      cheapest = sense.cost;
      first = &sense;
    }
  }
  if (first == nullptr) return {};
  // The sense read first shows its number: a plural of another sense, or
  // a noun spelt alike in both numbers.
  const bool first_shows_plural =
      first->target == answer || HasGermanAlikeEnding(first->target) ||
      std::any_of(senses.begin(), senses.end(), [&](const DecoderTargetAndCost& sense) {
        return IsGermanPluralOf(first->target, sense.target);
      });
  std::string goes_first;
  if (label) {
    goes_first = labels_plural;
  } else if (!first_shows_plural) {
    // Or the plural both give, where it is of no sense ("links":
    // "Verknüpfungen", the senses "Link", "Verbindung").
    goes_first = plural_of_a_sense(labels_plural)             ? labels_plural
                 : plural_of_a_sense(answer)                  ? answer
                 : !answer.empty() && answer == labels_plural ? answer
                                                              : std::string();
  }
  std::set<DecoderTargetAndCost, CompareTandC> answered;
  bool changed = false;
  for (const DecoderTargetAndCost& sense : senses) {
    if (sense.cost == kWholeInputCost) continue;
    if (!answer.empty() && IsGermanPluralOf(answer, sense.target)) {
      if (answer != goes_first) answered.insert({answer, sense.cost});
      changed = true;
    } else if (sense.target != goes_first) {
      answered.insert(sense);
    }
  }
  if (!goes_first.empty()) {
    // Cheaper than every sense, so that it is the one read.
    answered.insert({goes_first, cheapest - 1.0f});
    changed = true;
  }
  if (!changed) answered.clear();
  return answered;
}

// The number a German word beside a noun says of it: +1 the plural, -1
// the singular, 0 neither or both. A finite verb after the noun says the
// subject's ("sind", "können"; "ist", "kann"); a determiner before it its
// own ("mehrere", "alle"; "jeder", "einem").
int GermanNumberAfter(absl::string_view token) {
  if (Closed().german_plural_finite_auxiliaries.HoldsIgnoringAsciiCase(token)) {
    return 1;
  }
  if (Closed().german_singular_finite_auxiliaries.HoldsIgnoringAsciiCase(token)) {
    return -1;
  }
  return 0;
}

// The number a German finite verb says by its ending, where its subject
// is a noun the verb follows ("Die Fenster bleiben offen", "Der Filter
// verbirgt Spam"): the plural's "-n" or the singular's "-t". Only a word in
// small letters that the dictionary holds as a verb, after a noun in an
// ending of those spelt alike in both numbers: after "die Datei" a verb in
// "-n" is a label's infinitive ("Die Datei öffnen").
int GermanNumberOfVerb(const MergedDictState& state, absl::string_view noun,
                       absl::string_view token, uint32_t number) {
  if (number < 2 || !HasLetter(token) || OpensWithCapital(token) ||
      !HasGermanAlikeEnding(noun)) {
    return 0;
  }
  const int ending = absl::EndsWith(token, "n")   ? 1
                     : absl::EndsWith(token, "t") ? -1
                                                  : 0;
  if (ending == 0) return 0;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  return senses.count("verb") != 0 ? ending : 0;
}

// Whether a German word is a determiner that leaves a noun's number open
// ("die", "der", "meine", "keine").
bool IsGermanOpenDeterminer(absl::string_view token) {
  return Closed().german_plural_determiners.Holds(token);
}

// The number "keine" gives the German noun after it, by how the noun is
// written (NounNumberOf): a plural's ("keine Dateien", "keine Ordner"), but
// a feminine singular's ("keine Datei"). 0 for no noun.
int GermanNumberAfterKeine(const MergedDictState& state, absl::string_view noun) {
  if (!OpensWithCapital(noun)) return 0;
  const Count count = NounNumberOf(state, noun);
  return count == Count::kOne ? -1 : count == Count::kMany ? 1 : 0;
}

// `token` stands at `at` of the sentence whose counts `counts` reads.
int GermanNumberBefore(absl::string_view token, const ReentryCounts& counts, size_t at) {
  if (Closed().german_plural_quantifiers.HoldsIgnoringAsciiCase(token)) {
    return 1;
  }
  // A count in words: a cardinal, or "ein", "einen", "einem", "eines" for
  // one ("eine" and "einer" give no cue here). Digits are CountedNouns',
  // which knows a unit symbol between: "200 g Mehl".
  if (!IsCountInDigits(token) && !Closed().german_feminine_one.Holds(token)) {
    const Count count = counts.CountOfToken(at, token);
    if (count != Count::kNone) return count == Count::kOne ? -1 : 1;
  }
  if (Closed().german_singular_determiners.Holds(token)) {
    return -1;
  }
  return 0;
}

// Whether a word is written in capitals: "MILLIARDEN", not "Milliarden".
bool IsInCapitals(absl::string_view word) {
  return word.size() > 1 && std::none_of(word.begin(), word.end(), absl::ascii_islower) &&
         std::any_of(word.begin(), word.end(), absl::ascii_isupper);
}

// Whether token k is digits alone ("3", "12").
bool IsDigitsToken(absl::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
}

// A clock time in words that opens at token i (ReadClockTime,
// timephrases.h): "halb sieben" is "half past six", "zehn vor vier" "ten
// to four", and back. How many tokens it takes, 0 for none; `text` is its
// translation.
size_t ReadClockTime(const std::vector<std::string>& sentence, size_t i,
                     absl::string_view source, std::string* text) {
  const absl::optional<ClockTime> time = mergeddict::ReadClockTime(sentence, i, source);
  if (!time.has_value()) return 0;
  *text = WriteClockTime(*time, source == "en" ? "de" : "en");
  // German writes "Viertel" with a capital anywhere: only a sentence's
  // first word gives the translation one.
  if (OpensWithCapital(sentence[i]) && (source == "en" || OpensSentence(sentence, i, true))) {
    *text = WithFirstLetter(*text, true);
  }
  return time->tokens;
}

// The German gender of the English noun at `noun` as the package's labels
// give it: 'm', 'f', 'n' or 'p' (a plural), 0 for none.
char GermanGenderOfNoun(const MergedDictState& state, const std::vector<std::string>& sentence,
                        size_t noun) {
  return noun < sentence.size() && HasLetter(sentence[noun])
             ? LabelGermanGender(state, sentence[noun])
             : 0;
}

// Whether the English noun phrase that opens at `at` is a subject: it
// opens its sentence or follows a form of "be" ("The tenth file is ...",
// "It is the tenth file").
bool IsEnglishSubjectPlace(const std::vector<std::string>& sentence, size_t at) {
  return OpensSentence(sentence, at, true) ||
         (at > 0 && Closed().english_be_forms_before_count.Holds(sentence[at - 1]));
}

// The ending a German number word takes before the English noun at
// `noun`: "ein" declined by the noun's gender (the package's labels'), in the
// dative after a preposition, masculine objects in the accusative; an
// ordinal after an article in "-en" after a preposition, in the plural and
// on a masculine object, else in "-e".
GermanEnding GermanEndingBefore(const MergedDictState& state,
                                const std::vector<std::string>& sentence, size_t i,
                                size_t noun, NumberKind kind, uint64_t value) {
  const bool bare_dative = i > 0 && Closed().english_prepositions_after_plurals.Holds(sentence[i - 1]);
  const bool dative =
      bare_dative ||
      (i > 1 && Closed().english_determiner_words.Holds(sentence[i - 1]) && Closed().english_prepositions_after_plurals.Holds(sentence[i - 2]));
  // An ordinal after an article ends in "-en" in the dative ("im zweiten
  // Fenster"), without one as the noun's gender says ("aus erstem
  // Treffer").
  if (kind == NumberKind::kOrdinal && !bare_dative) {
    if (dative) return GermanEnding::kEn;
    const char gender = GermanGenderOfNoun(state, sentence, noun);
    const bool object = i > 0 && !IsEnglishSubjectPlace(sentence, i - 1);
    return gender == 'p' || (gender == 'm' && object) ? GermanEnding::kEn : GermanEnding::kE;
  }
  // Only "ein" alone declines: "zweihundertein Seiten".
  if ((kind != NumberKind::kOrdinal && value != 1) || noun >= sentence.size()) {
    return GermanEnding::kBare;
  }
  char gender = 0;
  const absl::optional<NumberWords> fraction = ReadNumberWords(sentence, noun, "en");
  if (fraction.has_value() && fraction->kind == NumberKind::kFraction) {
    gender = fraction->value == 2 ? 'f' : 'n';  // "eine Hälfte", "ein Drittel"
  } else {
    gender = GermanGenderOfNoun(state, sentence, noun);
  }
  if (dative) return gender == 'f' ? GermanEnding::kEr : GermanEnding::kEm;
  if (gender == 'f') return GermanEnding::kE;
  if (gender == 'm' && i > 0) return GermanEnding::kEn;
  return GermanEnding::kBare;
}

// "the" before an ordinal takes the article of the noun after it ("The
// thousandth visitor": "Der tausendste Besucher"), whose phrase no key
// holds with the ordinal between: in the nominative as a subject, else in
// the accusative. After a preposition the preposition's key takes it
// ("in the": "im"), and a noun the entries give no gender keeps it.
void WriteArticleBeforeOrdinal(const SentenceReading& s, const std::vector<std::string>& sentence,
                               size_t the, size_t noun) {
  if (the > 0 && Closed().english_prepositions_after_plurals.Holds(sentence[the - 1])) return;
  const char gender = GermanGenderOfNoun(s.state, sentence, noun);
  const bool subject = IsEnglishSubjectPlace(sentence, the);
  std::string article;
  switch (gender) {
    case 'm': article = subject ? "der" : "den"; break;
    case 'f': case 'p': article = "die"; break;
    case 'n': article = "das"; break;
    default: return;
  }
  if (sentence[the].size() > 1 && IsInCapitals(sentence[the])) {
    article = absl::AsciiStrToUpper(article);
  } else if (OpensWithCapital(sentence[the])) {
    article[0] = absl::ascii_toupper(static_cast<unsigned char>(article[0]));
  }
  s.Respell(the, {DecoderTargetAndCost{std::move(article), 0.0f}});
}

// Whether an English "one" after a noun names it by its number ("Open
// page one", "on step one"): the noun, in the singular, opens the sentence
// or follows its first word or a preposition, so that no article makes it
// an adjective's ("the red one"), no subject a verb's ("I need one") and
// no plural an object before a count ("Move beds one bed left").
bool NamesNounByNumber(const MergedDictState& state, const std::vector<std::string>& sentence,
                       const std::vector<uint32_t>& numbers, size_t i) {
  if (i == 0 || i - 1 >= numbers.size() || !HasLetter(sentence[i - 1]) ||
      Closed().english_determiner_words.Holds(sentence[i - 1]) || IsEnglishPluralNoun(sentence[i - 1]) ||
      !HasNounSense(state, numbers[i - 1])) {
    return false;
  }
  return i == 1 || Closed().english_prepositions_after_plurals.Holds(sentence[i - 2]) ||
         (i == 2 && !Closed().english_subject_pronouns_before_count.Holds(sentence[0]));
}

// Whether an English "one" is a pronoun, no count: after a determiner
// ("this one", "no one") or before no noun ("one of them", "one by one").
bool IsEnglishPronounOne(const std::vector<std::string>& sentence, size_t i, size_t end) {
  if (i > 0 && (Closed().english_determiner_words.Holds(sentence[i - 1]) ||
                Closed().english_determiners_before_count.Holds(sentence[i - 1]))) {
    return true;
  }
  return end >= sentence.size() || !HasLetter(sentence[end]) ||
         Closed().english_words_after_count_word.Holds(sentence[end]);
}

// And back: "noch 3 Dateien übrig" is "3 files left", "noch" no "more".
template <typename ReadAlready>
void ReadGermanCountLeft(const SentenceReading& s, const ReentryCounts& counts, size_t noun,
                         const ReadAlready& read_already) {
  const std::vector<std::string>& sentence = counts.tokens();
  if (noun + 1 >= sentence.size() || !absl::EqualsIgnoreCase(sentence[noun + 1], "übrig") ||
      read_already(noun + 1)) {
    return;
  }
  s.Respell(noun + 1, {DecoderTargetAndCost{"left", 0.0f}});
  for (size_t width = 1; width <= 3 && width < noun; ++width) {
    const size_t at = noun - width;
    const CountSpan count = counts.CountAt(at);
    if (count.count != Count::kMany || at + count.tokens > noun) continue;
    if (absl::EqualsIgnoreCase(sentence[at - 1], "noch") && !read_already(at - 1)) {
      s.Respell(at - 1, {DecoderTargetAndCost{"", 0.0f}});
    }
    return;
  }
}

// "left" after an English noun counted at `noun` is what remains, not a
// side: "3 copies left" is "noch 3 Kopien übrig". A count in words or
// digits takes "noch" before it; a word read already keeps its reading.
template <typename ReadAlready>
void ReadCountLeft(const SentenceReading& s, const ReentryCounts& counts, size_t noun,
                   const ReadAlready& read_already) {
  const std::vector<std::string>& sentence = counts.tokens();
  if (s.state.src_lang == "de" && s.state.trg_lang == "en") {
    ReadGermanCountLeft(s, counts, noun, read_already);
    return;
  }
  if (s.state.src_lang != "en" || s.state.trg_lang != "de" || noun + 1 >= sentence.size() ||
      !absl::EqualsIgnoreCase(sentence[noun + 1], "left") || read_already(noun + 1)) {
    return;
  }
  s.Respell(noun + 1, {DecoderTargetAndCost{"übrig", 0.0f}});
  // The count before the noun, past at most two adjectives.
  for (size_t width = 1; width <= 3 && width <= noun; ++width) {
    const size_t at = noun - width;
    const CountSpan count = counts.CountAt(at);
    if (count.count != Count::kMany || at + count.tokens > noun) continue;
    if (count.few || read_already(at)) return;
    std::string number = sentence[at];
    if (!IsDigitsToken(number)) {
      if (count.value < 2) return;
      number = WriteNumberWords(count.value, NumberKind::kCardinal, "de");
      if (number.empty()) return;
    }
    const bool capital = OpensSentence(sentence, at, true) && OpensWithCapital(sentence[at]);
    s.Respell(at, {DecoderTargetAndCost{absl::StrCat(capital ? "Noch " : "noch ", number), 0.0f}});
    for (size_t k = at + 1; k < at + count.tokens; ++k) {
      s.Respell(k, {DecoderTargetAndCost{"", 0.0f}});
    }
    return;
  }
}

// A German number word the record reads as another part of speech
// (NumberWordAs, textreading.h) takes that part's senses but the number's
// ("sieben": "sieve"; "Der Elf": "fairy"), and a particle joins its verb
// ("Gib Acht": "pay attention"). Whether token i is such a word.
bool ReadNumberWordOfOtherPart(const SentenceReading& s, size_t i) {
  const TextToken* record = s.RecordToken(i);
  if (record == nullptr || record->number_word_as == NumberWordAs::kNumber) return false;
  if (record->number_word_as == NumberWordAs::kParticle) {
    for (size_t k = 0; k < s.in_record->size() && k < s.written.size(); ++k) {
      if ((*s.in_record)[k] != record->particle_of) continue;
      std::set<DecoderTargetAndCost, CompareTandC> joined =
          JoinedVerbCandidates(s.state, s.written[k], s.written[i]);
      if (joined.empty()) return true;
      s.Respell(k, std::move(joined));
      s.Respell(i, {DecoderTargetAndCost{"", 0.0f}});
      return true;
    }
    return true;
  }
  const absl::optional<NumberWords> number = ReadNumberWord(s.written[i], s.state.src_lang);
  const std::string number_words =
      number.has_value() ? WriteNumberWords(number->value, NumberKind::kCardinal, "en")
                         : std::string();
  const absl::string_view part = record->number_word_as == NumberWordAs::kVerb ? "verb" : "noun";
  std::set<DecoderTargetAndCost, CompareTandC> readings;
  for (const std::string& spelling : {s.written[i], absl::AsciiStrToLower(s.written[i])}) {
    const uint32_t word = LookupSrcTextWord(s.state, spelling);
    if (word == 0) continue;
    Lexicon senses;
    LexiconOfSourceWord(s.state, word, &senses);
    const auto [first, last] = senses.equal_range(std::string(part));
    for (auto it = first; it != last; ++it) {
      if (!number_words.empty() &&
          absl::StrContains(absl::AsciiStrToLower(it->second), number_words)) {
        continue;
      }
      // The dictionary's order, first sense cheapest.
      readings.insert({it->second, static_cast<float>(readings.size())});
    }
    if (!readings.empty()) break;
  }
  if (!readings.empty()) {
    s.Respell(i, std::move(readings));
  } else if (record->number_word_as == NumberWordAs::kNoun) {
    // A noun of no sense but the number's (an idiom's "Acht" that the
    // package lacks) is no number: a word of no entry, copied and
    // reported.
    s.SpellApart(i);
  }
  return true;
}

}  // namespace

// The tokens of the sentence that the numbers in words take (ReadNumberWords),
// and a scale word after digits ("3 billion").
std::vector<bool> NumberTokens(const std::vector<std::string>& sentence,
                               absl::string_view language) {
  std::vector<bool> taken(sentence.size(), false);
  for (size_t i = 0; i < sentence.size(); ++i) {
    const absl::optional<NumberWords> number = ReadNumberAt(sentence, i, language);
    if (!number.has_value()) continue;
    // Digits are no word of it: only the scale word after them is.
    for (size_t k = IsDigitsToken(sentence[i]) ? i + 1 : i; k < i + number->tokens; ++k) {
      taken[k] = true;
    }
    i += number->tokens - 1;
  }
  return taken;
}

// The number sign the record reads (TextToken::number_sign) is the other
// language's: "no. 7" and "Nr. 7" each other's, in the case the text
// writes it ("NO." "NR."); English "the no. of copies" is "die Anzahl der
// Kopien". Its full stop goes with it, and it is never a negation.
void ReadNumberSigns(const SentenceReading& s) {
  const size_t n = s.n(kTokens | kWritten | kInput);
  const bool english = s.state.src_lang == "en";
  for (size_t i = 0; i + 1 < n; ++i) {
    const TextToken* record = s.RecordToken(i);
    if (record == nullptr || !record->number_sign || (*s.input)[i].second != s.tokens[i]) {
      continue;
    }
    // The decoder's tokens hold the full stop apart or, where it knows the
    // abbreviation, in the word ("No.").
    const bool stop_apart = s.written[i + 1] == "." && (*s.input)[i + 1].second == s.tokens[i + 1];
    if (!stop_apart && !absl::EndsWith(s.written[i], ".")) continue;
    const bool capitals = record->letter_case == LetterCase::kCapitals && s.written[i].size() > 1;
    const bool capital = OpensSentence(s.written, i, true) ||
                         (english && OpensWithCapital(s.written[i]));
    const size_t after = stop_apart ? i + 2 : i + 1;
    const bool of_follows = english && after < n && absl::EqualsIgnoreCase(s.written[after], "of");
    std::string sign;
    if (english) {
      sign = of_follows ? "Anzahl" : "Nr.";
    } else {
      sign = capital ? "No." : "no.";
    }
    if (capitals) sign = absl::AsciiStrToUpper(sign);
    s.Respell(i, {DecoderTargetAndCost{std::move(sign), 0.0f}});
    if (stop_apart) s.Respell(i + 1, {DecoderTargetAndCost{"", 0.0f}});
    if (!of_follows) continue;
    // "die Anzahl der Seiten": the article before is the noun's, "of" the
    // genitive's article where no article of its own follows.
    if (i > 0 && absl::EqualsIgnoreCase(s.written[i - 1], "the") &&
        (*s.input)[i - 1].second == s.tokens[i - 1]) {
      s.Respell(i - 1,
                {DecoderTargetAndCost{OpensWithCapital(s.written[i - 1]) ? "Die" : "die", 0.0f}});
    }
    if (after + 1 < n && !Closed().english_determiner_words.Holds(s.written[after + 1]) &&
        (*s.input)[after].second == s.tokens[after]) {
      s.Respell(after, {DecoderTargetAndCost{capitals ? "DER" : "der", 0.0f}});
      // What is counted is a noun ("der Kopien", not "der kopiert").
      s.KeepReadings(
          after + 1, n,
          [](const std::string& target) { return OpensWithCapital(target); });
    }
  }
}

// A number in words is a number wherever it stands: each is read as the
// same number in words of the target language (numberwords.h), under a
// spelling of its own, so that no other sense of its spelling and no key
// with the words beside it takes it ("sieben" is no verb, "acht geben" no
// key of "Es gibt acht Dateien"). A scale word after digits keeps its
// value ("3 billion": "3 Milliarden"), and a clock time in words its time
// ("halb sieben": "half past six"). The time and count readers after it
// read these tokens again where they make a time.
void ReadNumbersInWords(const SentenceReading& s) {
  const bool english = s.state.src_lang == "en";
  if ((!english && s.state.src_lang != "de") ||
      (s.state.trg_lang != "en" && s.state.trg_lang != "de")) {
    return;
  }
  const size_t n = s.n();
  const std::vector<std::string> sentence(s.written.begin(), s.written.begin() + n);
  const auto read_already = [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      if ((*s.input)[k].second != s.tokens[k]) return true;
    }
    return false;
  };
  const auto write = [&](size_t begin, size_t end, std::string text) {
    s.Respell(begin, {DecoderTargetAndCost{std::move(text), 0.0f}});
    for (size_t k = begin + 1; k < end; ++k) {
      s.Respell(k, {DecoderTargetAndCost{"", 0.0f}});
    }
  };
  for (size_t i = 0; i < n; ++i) {
    if (!read_already(i, i + 1) && ReadNumberWordOfOtherPart(s, i)) continue;
    std::string clock;
    const size_t clock_tokens = ReadClockTime(sentence, i, s.state.src_lang, &clock);
    if (clock_tokens != 0 && !read_already(i, i + clock_tokens)) {
      write(i, i + clock_tokens, std::move(clock));
      i += clock_tokens - 1;
      continue;
    }
    absl::optional<NumberWords> number = ReadNumberAt(sentence, i, s.state.src_lang);
    if (!number.has_value()) continue;
    if (IsDigitsToken(sentence[i])) {
      // Digits and a scale word: the scale word is written in the target.
      const absl::optional<uint64_t> scale = ReadScaleWord(sentence[i + 1], s.state.src_lang);
      if (read_already(i + 1, i + 2) || !scale.has_value()) continue;
      std::string word = WriteScaleWord(*scale, sentence[i] == "1", s.state.trg_lang);
      if (IsInCapitals(sentence[i + 1])) word = absl::AsciiStrToUpper(word);
      if (!word.empty()) write(i + 1, i + 2, std::move(word));
      ++i;
      continue;
    }
    // An ordinal is what the text's record reads as one, as on the label
    // path; the tokens it takes are the sentence's.
    if (const TextToken* record = s.RecordToken(i); record != nullptr) {
      const bool record_ordinal =
          record->number.has_value() && record->number->kind == NumberKind::kOrdinal;
      if (record_ordinal) {
        number->kind = NumberKind::kOrdinal;
        number->value = record->number->value;
      } else if (number->kind == NumberKind::kOrdinal) {
        i += number->tokens - 1;
        continue;
      }
    }
    const size_t end = i + number->tokens;
    const bool one = number->kind == NumberKind::kCardinal && number->value == 1;
    if (read_already(i, end) || (english && one && IsEnglishPronounOne(sentence, i, end) &&
                                 !NamesNounByNumber(s.state, sentence, s.numbers, i))) {
      i = end - 1;
      continue;
    }
    const bool ordinal = number->kind == NumberKind::kOrdinal;
    // An English ordinal stands before its noun: alone it is an adverb
    // ("First, ...") or a unit of time ("per second", "a second"), but
    // after "the" ("Take the second.").
    const bool after_the = i > 0 && absl::EqualsIgnoreCase(sentence[i - 1], "the");
    if (english && ordinal && !after_the &&
        (end >= n || !HasLetter(sentence[end]) || Closed().english_prepositions_after_plurals.Holds(sentence[end]) ||
         OpensEnglishClause(sentence[end]) || Closed().english_auxiliary_words.Holds(sentence[end]))) {
      continue;
    }
    // A German ordinal with a capital inside a sentence is a noun ("von
    // Dritten", third parties).
    if (!english && ordinal && OpensWithCapital(sentence[i]) && !OpensSentence(sentence, i, true)) {
      continue;
    }
    // "NULL" in capitals amid small letters is the null of programs.
    if (number->value == 0 && number->tokens == 1 && sentence[i].size() > 1 &&
        std::none_of(sentence[i].begin(), sentence[i].end(), absl::ascii_islower) &&
        std::any_of(sentence.begin(), sentence.end(), [](const std::string& word) {
          return std::any_of(word.begin(), word.end(), absl::ascii_islower);
        })) {
      continue;
    }
    const GermanEnding ending =
        english ? GermanEndingBefore(s.state, sentence, i, end, number->kind, number->value)
                : GermanEnding::kBare;
    std::string text = TranslateNumberWords(sentence, i, *number, s.state.src_lang, ending);
    if (text.empty()) continue;
    // Before no noun German says one "eins" and zero "Null", a noun.
    const bool before_noun =
        end < n && HasLetter(sentence[end]) && HasNounSense(s.state, s.numbers[end]);
    if (english && one && (!before_noun || NamesNounByNumber(s.state, sentence, s.numbers, i)) &&
        absl::AsciiStrToLower(text) == "ein") {
      text += OpensWithCapital(text.substr(1)) ? "S" : "s";
    }
    if (english && number->value == 0 && !before_noun && text == "null") text = "Null";
    write(i, end, std::move(text));
    if (english && ordinal && after_the && s.state.trg_lang == "de" && !read_already(i - 1, i)) {
      WriteArticleBeforeOrdinal(s, sentence, i - 1, end);
    }
    i = end - 1;
  }
}

// Whether an English word stands where a count of more than one
// counts it: right after the count ("2 pictures", "all pictures") or after
// the count and an adjective ("2 new pictures").
bool IsCountedPlural(const MergedDictState& state, const ReentryCounts& counts,
                     const std::vector<uint32_t>& numbers, size_t i) {
  if (CountedAsMany(counts, i)) return true;
  return i >= 2 && i - 1 < numbers.size() && CountedAsMany(counts, i - 1) &&
         PartsOfSpeechOf(state, numbers[i - 1]).find('a') != std::string::npos;
}

// Times relative to now keep their direction, and nouns counted by a
// number other than one are plural (timephrases.h): each token of a time
// phrase takes the one reading the rules give it ("3 days ago": "vor 3",
// "Tagen", nothing) under a spelling of its own, a counted noun its plural
// senses. `written` are the tokens as the text writes them. A phrase
// holding a word another rule has read already is left to that rule.
void ReadTimesAndCounts(const SentenceReading& s) {
  const size_t n = s.n();
  const std::vector<std::string> sentence(s.written.begin(), s.written.begin() + n);
  // A number in words read as such (ReadNumbersInWords) is read again
  // where it makes a time or counts a noun.
  const std::vector<bool> number_tokens = NumberTokens(sentence, s.state.src_lang);
  const auto read_already = [&](size_t k) {
    const TextToken* record = s.RecordToken(k);
    return s.numbers[k] != 0 && (*s.input)[k].second != s.tokens[k] &&
           (!number_tokens[k] ||
            (record != nullptr && record->number_word_as != NumberWordAs::kNumber));
  };
  const auto participle_sense = [&](absl::string_view word) {
    const std::vector<std::string> entry =
        ParticipleSense(s.state, word, s.state.src_lang, /*dictionaries=*/true);
    return entry.size() == 1 ? entry.front() : std::string();
  };
  const ReentryCounts counts = s.CountsOf(sentence);
  for (const std::vector<TokenReading>& phrase : ReadTimePhrases(counts, participle_sense)) {
    if (std::any_of(phrase.begin(), phrase.end(),
                    [&](const TokenReading& reading) {
                      return read_already(reading.token);
                    })) {
      continue;
    }
    for (const TokenReading& reading : phrase) {
      s.Respell(reading.token, {DecoderTargetAndCost{reading.text, 0.0f}});
    }
  }
  // A count of two words is one count: "a few" is "ein paar", not "ein
  // weniger", and back, "a few", not "a brace of".
  for (size_t k = 0; k + 1 < n; ++k) {
    if (!counts.CountAt(k).few || read_already(k) ||
        read_already(k + 1)) {
      continue;
    }
    const bool capital = OpensWithCapital(sentence[k]);
    const absl::string_view few = s.state.src_lang == "en" ? "ein paar" : "a few";
    s.Respell(
        k, {DecoderTargetAndCost{capital ? WithFirstLetter(few, true) : std::string(few), 0.0f}});
    s.Respell(k + 1, {DecoderTargetAndCost{"", 0.0f}});
    ++k;
  }
  const auto is_noun = [&](size_t k) {
    // German writes its nouns with a capital, and so any word that opens a
    // sentence ("Mindestens") and every word of a text in capitals.
    const TextToken* record = s.RecordToken(k);
    // The verb a command opens with is no noun ("Copy 3 pictures").
    const TextSentence* record_sentence = s.RecordSentence(k);
    if (record_sentence != nullptr && record_sentence->kind == SentenceKind::kCommand &&
        record_sentence->verb == (*s.in_record)[k]) {
      return false;
    }
    const bool in_capitals = record != nullptr && record->letter_case == LetterCase::kCapitals;
    if (s.state.src_lang != "de" || in_capitals || OpensSentence(sentence, k, true)) {
      return HasNounSense(s.state, s.numbers[k]);
    }
    // The polite "Sie" is no noun ("Löschen Sie 2 Benutzer").
    if (Closed().german_sie_and_ihnen.Holds(sentence[k])) return false;
    return s.numbers[k] != 0 &&
           absl::ascii_isupper(static_cast<unsigned char>(sentence[k][0]));
  };
  // Whether the sentence is a label: read at its first counted noun only.
  absl::optional<bool> label;
  for (size_t k : CountedNouns(counts, is_noun, [&](size_t k) {
         return IsAdjectiveBeforeNoun(s.state, sentence, s.numbers, k, is_noun);
       })) {
    if (read_already(k)) continue;
    // "all" that counts a noun is "alle", not "ganz", and back.
    for (size_t j = k; j > 0 && j + 3 > k; --j) {
      const std::string all = absl::AsciiStrToLower(sentence[j - 1]);
      if (all != "all" && all != "alle" && all != "allen" && all != "aller") continue;
      if (!read_already(j - 1)) {
        const absl::string_view other = s.state.src_lang == "en" ? "alle" : "all";
        s.Respell(j - 1,
                {DecoderTargetAndCost{OpensWithCapital(sentence[j - 1])
                                          ? WithFirstLetter(other, true)
                                          : std::string(other),
                                      0.0f}});
      }
      break;
    }
    ReadCountLeft(s, counts, k, read_already);
    const auto found = s.table->find(s.tokens[k]);
    if (found == s.table->end()) continue;
    std::set<DecoderTargetAndCost, CompareTandC> plural =
        PluralReadings(s.state, found->second);
    if (s.state.src_lang == "en" && s.state.trg_lang == "de") {
      if (!label.has_value()) {
        label = IsLabelText(s.reading, absl::StrJoin(sentence, " "), s.state.src_lang);
      }
      std::set<DecoderTargetAndCost, CompareTandC> answered =
          WithGermanPluralAnswer(s.state, sentence[k], *label,
                                 plural.empty() ? found->second : plural);
      if (!answered.empty()) plural = std::move(answered);
    }
    if (plural.empty()) continue;
    s.SetReadings(k, n, std::move(plural));
  }
}

// German spells some nouns alike in both numbers ("Ordner", "Fenster"),
// English does not: a noun whose candidates hold an English noun and its
// plural takes the number its clause says, by a determiner before it (over
// an adjective too: "mehrere leere Ordner") or else by the finite verb
// right after it ("Die Filter sind aktiv", "Ordner können …", "Der Ordner
// ist leer", "Die Fenster bleiben offen"). Its other candidates stay; a
// plural whose candidates lack the plural takes it.
void ReadGermanNumbers(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  const size_t n = s.n();
  // A token counts alone here, whatever stands after the sentence's first n.
  const ReentryCounts counts = s.CountsOf(s.written);
  for (size_t i = 0; i < n; ++i) {
    // German writes its nouns with a capital: as the text writes the word,
    // not as the dictionary stores it ("neue" is no "Neue").
    if (s.numbers[i] == 0 || (*s.input)[i].second != s.tokens[i] ||
        !OpensWithCapital(s.tokens[i]) || !OpensWithCapital(s.written[i])) {
      continue;
    }
    int number = 0;
    bool determined = false;
    for (size_t k = i; k > 0 && k + 2 >= i && number == 0; --k) {
      const std::string& before = s.tokens[k - 1];
      number = GermanNumberBefore(before, counts, k - 1);
      if (number == 0 && k == i && absl::EqualsIgnoreCase(before, "keine")) {
        number = GermanNumberAfterKeine(s.state, s.written[i]);
      }
      determined = determined || IsGermanOpenDeterminer(before);
      // "die" and an adjective in "-en" say the plural ("die leeren
      // Filter"); in the singular "die" declines it in "-e".
      if (number == 0 && k < i && absl::EqualsIgnoreCase(before, "die") &&
          absl::EndsWith(s.tokens[k], "en")) {
        number = 1;
      }
      // Only an adjective (in small letters) stands between.
      if (number == 0 && (!HasLetter(before) || OpensWithCapital(before))) {
        break;
      }
    }
    // A verb after a noun may be another's ("Ordner der letzten Sitzung
    // werden geöffnet"): it says the number of a noun spelt alike in both
    // numbers only.
    const bool by_determiner = number != 0;
    if (number == 0 && i + 1 < n) number = GermanNumberAfter(s.tokens[i + 1]);
    // Without a determiner, or at the end of the text, a verb after a noun
    // is a label's infinitive ("Ordner löschen", "Den Reiter schieben").
    if (number == 0 && determined && i + 2 < n) {
      number =
          GermanNumberOfVerb(s.state, s.tokens[i], s.tokens[i + 1], s.numbers[i + 1]);
    }
    if (number == 0) continue;
    const auto found = s.table->find(s.tokens[i]);
    if (found == s.table->end()) continue;
    if (number > 0 && HasNounSense(s.state, s.numbers[i]) &&
        (by_determiner || HasGermanAlikeEnding(s.tokens[i]))) {
      // A plural noun's senses are English plurals, made where its
      // candidates lack them ("mehrere Fehler": "errors").
      std::set<DecoderTargetAndCost, CompareTandC> plural =
          PluralReadings(s.state, found->second);
      if (!plural.empty()) {
        s.SetReadings(i, n, std::move(plural));
      }
      continue;
    }
    std::set<std::string> singulars, plurals;
    for (const DecoderTargetAndCost& one : found->second) {
      for (const DecoderTargetAndCost& other : found->second) {
        if (IsEnglishPluralOf(other.target, one.target)) {
          singulars.insert(one.target);
          plurals.insert(other.target);
        }
      }
    }
    const std::set<std::string>& other_number =
        number > 0 ? singulars : plurals;
    s.KeepReadings(
        i, n,
        [&](const std::string& target) {
          return other_number.count(target) == 0;
        });
  }
}

// German says what there is with "es gibt", English with "there is" and
// "there are", by the number of what follows: "Es gibt drei Fehler" is
// "There are three mistakes". Verb first, as asked or after a fronted word,
// the verb stays before "there" ("Gibt es einen Fehler?": "Is there a
// mistake?", "Hier gibt es zwei Dateien": "Here there are two files").
// A count or quantifier of more than one makes the plural, an article the
// singular.
void ReadGermanThereIs(const SentenceReading& s) {
  if (s.state.src_lang != "de" || s.state.trg_lang != "en") return;
  const size_t n = s.n();
  const std::vector<std::string> sentence(s.written.begin(), s.written.begin() + n);
  const ReentryCounts counts = s.CountsOf(sentence);
  const auto respelt_already = [&](size_t k) { return (*s.input)[k].second != s.tokens[k]; };
  const auto opens_clause = [&](size_t k) {
    return k == 0 || !HasLetter(sentence[k - 1]) ||
           Closed().german_main_clause_conjunctions.Holds(sentence[k - 1]);
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    const bool past = absl::EqualsIgnoreCase(sentence[i], "gab");
    if (!past && !absl::EqualsIgnoreCase(sentence[i], "gibt")) continue;
    const bool es_first = i > 0 && absl::EqualsIgnoreCase(sentence[i - 1], "es") && opens_clause(i - 1);
    const bool es_after = !es_first && absl::EqualsIgnoreCase(sentence[i + 1], "es");
    if (!es_first && !es_after) continue;
    const size_t es = es_first ? i - 1 : i + 1;
    const size_t what = es_first ? i + 1 : i + 2;
    if (what >= n || respelt_already(i) || respelt_already(es)) continue;
    // What there is opens with a count, a quantifier or an indefinite
    // article in the accusative; "es" before anything else is an object
    // ("Er gibt es mir").
    int number = 0;
    if (counts.CountAt(what).few) {
      number = 1;
    } else if (IsCountInDigits(sentence[what])) {
      number = counts.CountOfToken(what) == Count::kOne ? -1 : 1;
    } else if (Closed().german_indefinite_objects.Holds(sentence[what])) {
      number = -1;
    } else if (absl::EqualsIgnoreCase(sentence[what], "keine") && what + 1 < n) {
      number = GermanNumberAfterKeine(s.state, sentence[what + 1]);
    } else if (!Closed().german_indefinite_datives.Holds(sentence[what])) {
      number = GermanNumberBefore(sentence[what], counts, what) > 0 ? 1 : 0;
    }
    if (number == 0) continue;
    const std::string verb = number > 0 ? (past ? "were" : "are") : (past ? "was" : "is");
    const auto capital = [&](size_t k, absl::string_view word) {
      return OpensWithCapital(sentence[k]) ? WithFirstLetter(word, true) : std::string(word);
    };
    if (es_first) {
      s.Respell(es, {DecoderTargetAndCost{capital(es, "there"), 0.0f}});
      s.Respell(i, {DecoderTargetAndCost{verb, 0.0f}});
    } else if (opens_clause(i)) {
      s.Respell(i, {DecoderTargetAndCost{capital(i, verb), 0.0f}});
      s.Respell(es, {DecoderTargetAndCost{"there", 0.0f}});
    } else {
      s.Respell(i, {DecoderTargetAndCost{"", 0.0f}});
      s.Respell(es, {DecoderTargetAndCost{absl::StrCat("there ", verb), 0.0f}});
    }
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
