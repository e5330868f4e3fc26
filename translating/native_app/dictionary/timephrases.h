// Times relative to now and nouns counted by a number. A count with a unit
// of time keeps its direction both ways: "3 days ago" is "vor 3 Tagen",
// "in 3 days" "in 3 Tagen", "3 days left" "noch 3 Tage", "for 3 days" "3
// Tage lang" (not "3 Tage vor", "auf 3 Tage"), "after 3 days" "nach 3
// Tagen", "within 3 days" "innerhalb von 3 Tagen"; and back, "seit 3
// Tagen" being "for 3 days". A noun counted by a number other than one is
// plural. The sentence path reads these rules
// as one reading for each token of the phrase; a placeholder that counts
// ("%d", "%1", "{count}") reaches it as a number (CountStandIns,
// interfacetext.h).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TIMEPHRASES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TIMEPHRASES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/countreading.h"

namespace translating::native_app::mergeddict {

// Whether the word is a form of a unit of time of the language ("en":
// second, minute, hour, day, week, month, year and their plurals; "de":
// Sekunde, Minute, Stunde, Tag, Woche, Monat, Jahr with their plurals and
// datives, "Tagen"), in any letter case. The rules below also read the
// symbols that both languages write alike ("s", "min", "h", "d"), which
// stay as written.
bool IsTimeUnitWord(absl::string_view word, absl::string_view language);

// One token's reading: the text it comes out as (empty: no word of its
// own).
struct TokenReading {
  size_t token;
  std::string text;
};

// The readings of the time phrases among a sentence's tokens ("en" or
// "de"; words and punctuation one a token), one list a phrase: a count and
// a unit of time with the word that gives their direction, and a count
// and a unit alone (the unit by the count's number). `participle_sense`
// gives the other language's past participle of a word in lower case, or
// an empty text: a message of a participle and a time before now
// ("Updated 2 hours ago", "Vor 2 Stunden aktualisiert") takes the other
// language's order.
std::vector<std::vector<TokenReading>> ReadTimePhrases(
    const std::vector<std::string>& tokens, absl::string_view language,
    const std::function<std::string(absl::string_view)>& participle_sense);
// The same, whose counts `counts` reads: the record's where the tokens
// were cut from a request's (ReentryCounts, textreading.h).
std::vector<std::vector<TokenReading>> ReadTimePhrases(
    const SentenceCounts& counts,
    const std::function<std::string(absl::string_view)>& participle_sense);

// Whether a word may be an adjective between a count and its noun by its
// shape: German in small letters with an ending of declension ("neue",
// "gelöschten"), English of letters; neither an article, a determiner, a
// pronoun nor a preposition ("das", "the", "of").
bool MayBeAdjectiveAfterCount(absl::string_view word, absl::string_view language);

// A time of day in words as it stands among a sentence's tokens, on a
// clock of twelve hours.
struct ClockTime {
  uint64_t hour = 0;     // 1 to 12
  uint64_t minutes = 0;  // past the hour
  size_t tokens = 0;     // the tokens it takes
  bool hour_in_digits = false;
  bool oclock = false;   // "one o'clock", "ein Uhr"
};

// The time of day in words that opens at tokens[i] ("en" or "de"; words
// and punctuation one a token), in any letter case: "one o'clock", "half
// past six", "a quarter to three", "ten to four", "twenty-five past six";
// "ein Uhr", "halb sieben" (half past six), "Viertel nach drei", "zehn vor
// vier", "fünf vor halb acht" (7:25). The minutes before "to", "past",
// "vor" or "nach" are five, ten, twenty or twenty-five; the hour, one to
// twelve, in words or digits (but before "o'clock" and "Uhr"). No time
// where a noun follows the hour ("nach vier Tagen", "ten to four files")
// and no English one after "from" or "between" ("from ten to four", a
// range).
// `noun_after_refuses` false reads a time whatever follows its hour, as
// the answer check reads an answer whose source held a time ("At ten to
// four ends the meeting.").
absl::optional<ClockTime> ReadClockTime(const std::vector<std::string>& tokens, size_t i,
                                        absl::string_view language,
                                        bool noun_after_refuses = true);

// How the language says a time of day (ReadClockTime's), in small letters
// but German's "Viertel": "ten to four", "half past six", "zehn vor vier",
// "halb sieben", "Viertel nach drei", "ein Uhr". An hour read in digits is
// written in digits.
std::string WriteClockTime(const ClockTime& time, absl::string_view language);

// Whether a noun or its adjective may open at the word after a time ("a
// second copy", "ten to four files"): a word of letters (German: with a
// capital, but the polite pronouns), no function word ("the"), no word
// that opens a clause ("before", "while") and no adverb of time ("later",
// "today").
bool MayOpenNounAfterTime(absl::string_view word, absl::string_view language);

// Whether a text (words between blanks, punctuation on them) holds a time
// phrase (ReadTimePhrases), a time of day (ReadClockTime) or a count of
// more than one in words ("zwei Benutzer", "a few files"): the sentence path reads it by the rules of
// counts, where a whole-input answer or a label's composer would read its
// words one by one ("in einer Minute": "right", "noch": "still").
bool HoldsTimeOrCountWord(absl::string_view text, absl::string_view language);
// The same of a text's words (TimeAndCountWordsOf), whose counts `counts`
// reads: the record's where the text was cut from a request's
// (ReentryCounts, textreading.h).
bool HoldsTimeOrCountWord(const SentenceCounts& counts);
// The words of a text between blanks, with no mark at either end.
std::vector<std::string> TimeAndCountWordsOf(absl::string_view text);

// The tokens that are nouns counted by more than one: those for which
// `is_noun` holds after such a count or "all" ("alle", "allen", "aller";
// CountAt with CountWords::kForNouns), over at most two words for which
// `is_adjective` holds ("2 new users", "alle neuen Dateien"); but a noun that gives a time of day ("8
// Uhr"), one that a number follows ("2 Abschnitt 3") or one after a count
// that follows a noun ("Seite 2 Zeichen": a number of a page). Units of
// time are read by ReadTimePhrases.
std::vector<size_t> CountedNouns(const std::vector<std::string>& tokens, absl::string_view language,
                                 const std::function<bool(size_t)>& is_noun,
                                 const std::function<bool(size_t)>& is_adjective);
std::vector<size_t> CountedNouns(const SentenceCounts& counts,
                                 const std::function<bool(size_t)>& is_noun,
                                 const std::function<bool(size_t)>& is_adjective);

// Whether the words before tokens[i] count it as more than one, as
// CountedNouns reads them, with no word between: "2 pictures", "a few
// pictures", "all pictures".
bool CountedAsMany(const std::vector<std::string>& tokens, size_t i, absl::string_view language);
bool CountedAsMany(const SentenceCounts& counts, size_t i);

// An English noun's plural: an irregular one ("child": "children",
// "knife": "knives"), else by its spelling ("sign": "signs", "box":
// "boxes", "city": "cities"). Empty for a text that is no word of small
// ASCII letters, a noun whose plural is its singular or that counts
// nothing ("sheep", "software") and one plural already by its ending
// ("files").
std::string EnglishPluralOf(absl::string_view noun);

// The spellings whose plural (EnglishPluralOf) is the word: "speakers":
// "speaker", "boxes": "boxe" and "box", "children": "child". A caller
// takes the one its dictionary knows.
std::vector<std::string> EnglishSingularsOf(absl::string_view plural);

// Whether an English noun is a plural by the spelling of its last word
// ("files", "alarm clocks", "children"); not a singular ("file", "status")
// nor a noun of one form ("sheep").
bool IsEnglishPluralNoun(absl::string_view noun);

// The spellings a German plural of `singular` may take by its ending: one
// of "e", "en", "n", "er", "s", "nen" added, with or without an umlaut on
// its last vowel, or the umlaut alone ("Schafe" of "Schaf", "Katzen" of
// "Katze", "Väter" of "Vater").
std::vector<std::string> GermanPluralsOf(absl::string_view singular);
// Whether `plural` is one of them.
bool IsGermanPluralOf(absl::string_view plural, absl::string_view singular);

// The German plural that a noun's ending tells: "-s" after a full vowel
// ("Wiki": "Wikis", "Menü": "Menüs", "Auto": "Autos"), and "Ski": "Skier".
// Empty for a noun of another ending, whose plural no spelling tells, and
// for one in "-ma" ("Firma": "Firmen"), "-ei", "-ie", "-au" or "-eu".
std::string GermanPluralBySpelling(absl::string_view singular);

// Whether the rules here read the language: English or German ("en", "de",
// "en-GB", "de_AT").
bool ReadsTimesAndCounts(absl::string_view language);

// What a number counts that stands right before the words at byte `at` of
// the text (after the blanks there): a unit of time (or "more" and a
// unit: "%d more minutes"), one where the unit is singular, more
// otherwise; else a noun, a word of letters for which `noun_count` (given
// the word and the byte of the text it opens at) gives no kNone (in
// German one with a capital, as German writes its nouns),
// also after a word that may stand between (MayBeAdjectiveAfterCount:
// "%d neue Dateien"), where the word is none or a singular before a
// plural ("%d file names"). kNone where it counts neither, and in a
// language the rules do not read. Placeholders that count read their
// units and nouns so (CountStandIns, interfacetext.h).
using NounNumberTest = std::function<Count(absl::string_view word, size_t at)>;
Count CountOfWordsAfter(absl::string_view text, size_t at, absl::string_view language,
                        const NounNumberTest& noun_count);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TIMEPHRASES_H_
