#include "translating/native_app/dictionary/names/kept_names.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/states/state_pair_senses.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "util/utf8/internal/unilib.h"

namespace translating::native_app::mergeddict {
namespace {

// Whether the package has the entry "<marker> <word>" answered by the word
// itself, as the generator writes them (a look-up may find a key in
// other letters).
bool HasNameEntry(const MergedDictState& state, absl::string_view marker,
                  absl::string_view word) {
  const std::vector<std::string> answer = FindLabelEntry(state, marker, word);
  return answer.size() == 1 && answer[0] == word;
}

// Whether the package has the entry "<marker> <word>", whatever it answers
// (the target's words may spell the answer otherwise); the package may
// key a word under its spelling in small letters ("Plus": "plus").
bool HasMarkerEntry(const MergedDictState& state, absl::string_view marker,
                    absl::string_view word) {
  return !FindLabelEntry(state, marker, word).empty() ||
         !FindLabelEntry(state, marker, absl::AsciiStrToLower(word)).empty();
}

// Whether a key of the words (numbers of source words) has sentence
// candidates of its own, the words in order and no more.
bool IsKey(const MergedDictState& state, const std::vector<uint32_t>& words) {
  if (words.empty() || std::find(words.begin(), words.end(), 0u) != words.end()) return false;
  std::vector<uint32_t> source = words;
  // A word no key continues with ends the span.
  source.push_back(0);
  std::vector<uint32_t> options;
  AppendAllTrans(state, source, 0, &options);
  // Each option: its span (start << 16 | length), its cost, its count of
  // words and the words.
  for (size_t at = 0; at + 3 <= options.size();) {
    const uint32_t count = options[at + 2];
    if (count > options.size() - at - 3) break;
    if ((options[at] & 0xFFFF) == words.size()) return true;
    at += 3 + count;
  }
  return false;
}

// The number of a source word spelled exactly so, or 0.
uint32_t ExactWord(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, word);
  return number != 0 && SrcNumToUTF8(state, number) == word ? number : 0;
}

bool IsDictionaryWord(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = ExactWord(state, word);
  return number != 0 && IsKey(state, {number});
}

// The acronym of a word: its capitals without a plural's or genitive's
// "s" ("PDFs", "PC's": "PDF", "PC"), or capitals joined by hyphens
// ("D-BUS"); empty where it is none. `digits` takes codes with digits
// after the first capital too ("CT8").
absl::string_view AcronymOf(absl::string_view word, bool digits = false) {
  if (IsAcronymShaped(word, digits)) return word;
  if (word.find('-') != absl::string_view::npos && word.front() != '-' && word.back() != '-' &&
      word.find("--") == absl::string_view::npos &&
      std::all_of(word.begin(), word.end(), [](char c) { return c == '-' || absl::ascii_isupper(c); }) &&
      std::count_if(word.begin(), word.end(), absl::ascii_isupper) >= 3) {
    return word;
  }
  for (absl::string_view ending : {"s", "'s", "\xE2\x80\x99s"}) {
    if (absl::EndsWith(word, ending)) {
      const absl::string_view stem = word.substr(0, word.size() - ending.size());
      return IsAcronymShaped(stem, /*digits=*/false) ? stem : absl::string_view();
    }
  }
  return {};
}

// Words written in capitals for weight rather than as names: the closed
// classes of negation and quantity that the frames and counts read, the
// conjunctions of logic and the states a switch shows ("Do NOT", "ALL
// files", "Exclusive OR", "ON/OFF").
bool IsWeightWord(absl::string_view lower, absl::string_view language) {
  if (Closed().weight_words.HoldsAsWritten(lower)) return true;
  // Zero in capitals is the null of programs ("The path is NULL"), as the
  // number reader holds it: a name, not a count.
  const absl::optional<NumberWords> number = ReadNumberWord(lower, language);
  if (number.has_value() && number->kind == NumberKind::kCardinal && number->value == 0) {
    return false;
  }
  return IsNegated(lower, language) || IsFrequencyAdverb(lower, language) ||
         CountOfToken(lower, language) != Count::kNone;
}

// Whether a word of the text counts for a text not written in capitals:
// letters, one small letter at least, an accelerator mark before one of
// them aside ("_Mac", "&Open").
bool IsWordInSmallLetters(absl::string_view core) {
  bool small = false;
  bool mark = false;
  for (size_t at = 0; at < core.size(); ++at) {
    const char c = core[at];
    if ((c == '_' || c == '&') && !mark && at + 1 < core.size() &&
        absl::ascii_isalpha(core[at + 1])) {
      mark = true;
      continue;
    }
    if (absl::ascii_isdigit(c) || absl::ascii_ispunct(c)) return false;
    small = small || absl::ascii_islower(c);
  }
  return small || HoldsSmallLetter(core);
}

// Small ASCII letters and digits joined by single hyphens, a letter first:
// "gnome-weather", "webp-pixbuf-loader", "gtk4-demo".
bool IsLowerCaseHyphenedName(absl::string_view word) {
  if (word.empty() || !absl::ascii_islower(word.front()) || word.back() == '-') return false;
  bool hyphen = false;
  for (size_t at = 0; at < word.size(); ++at) {
    const char c = word[at];
    if (c == '-') {
      if (word[at - 1] == '-') return false;
      hyphen = true;
    } else if (!absl::ascii_islower(c) && !absl::ascii_isdigit(c)) {
      return false;
    }
  }
  return hyphen;
}

// Whether a hyphened word of small letters is one of the language's own:
// the dictionaries hold it whole (as one word, as a whole-input answer, or
// its parts as one key, with the hyphens or without: "built-in",
// "sign-in"), or without its hyphens ("e-mail": "email"); or it is a
// number word ("twenty-one"), or the plural of one. Another is a name, kept whole as written,
// never translated part by part ("dun-panel").
bool HoldsWhole(const MergedDictState& state, absl::string_view word) {
  // A number in words ("eighty-six") is the language's own.
  if (IsDictionaryWord(state, word) || ReadNumberWord(word, state.src_lang).has_value()) {
    return true;
  }
  const std::vector<absl::string_view> split = absl::StrSplit(word, '-');
  std::string answer;
  if (GetSTT(state, absl::StrJoin(split, " "), &answer) ||
      IsDictionaryWord(state, absl::StrJoin(split, ""))) {
    return true;
  }
  if (IsNumberWordOfParts(split, state.src_lang)) return true;
  const uint32_t hyphen = ExactWord(state, "-");
  std::vector<uint32_t> parts;
  std::vector<uint32_t> hyphened;
  for (absl::string_view part : split) {
    if (!hyphened.empty()) hyphened.push_back(hyphen);
    parts.push_back(ExactWord(state, part));
    hyphened.push_back(parts.back());
  }
  if (IsKey(state, parts) || IsKey(state, hyphened)) return true;
  // A plural whose singular is held ("add-ons").
  return word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's' &&
         HoldsWhole(state, word.substr(0, word.size() - 1));
}

// The numbers of a word as written and in small letters, those there are.
std::vector<uint32_t> SpellingsOf(const MergedDictState& state, absl::string_view word) {
  std::vector<uint32_t> numbers;
  for (const std::string& spelling : {std::string(word), absl::AsciiStrToLower(word)}) {
    const uint32_t number = ExactWord(state, spelling);
    if (number != 0 && std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

// Whether a translation of a key of the words holds the acronym as
// written ("the USB": "der USB"; not "the PIN": "der Pin").
bool KeyKeepsAcronym(const MergedDictState& state, const std::vector<uint32_t>& words,
                     absl::string_view acronym) {
  std::vector<uint32_t> options;
  AppendAllTrans(state, words, 0, &options);
  PhraseTable table;
  AppendTargetVecToPhrases(state, words, options, &table);
  for (const auto& [key, candidates] : table) {
    if (std::count(key.begin(), key.end(), ' ') + 1 != static_cast<long>(words.size())) continue;
    for (const DecoderTargetAndCost& candidate : candidates) {
      if (absl::StrContains(candidate.target, acronym)) return true;
    }
  }
  return false;
}

// Whether an acronym, spelled as written, makes one key of the
// dictionaries with the word before or after it in any of their spellings
// ("USB stick"); its spelling in small letters makes none ("the cat" is no
// key of "The CAT team"). A key with the word before it that writes the
// acronym otherwise reads it as a word ("your PIN": "dein Pin"); one with
// the word after it is a term whose answer keeps the acronym (the sentence
// readers: "DNS server": "DNS-Server").
bool PartOfKey(const MergedDictState& state, absl::string_view acronym,
               absl::string_view before, absl::string_view after) {
  const uint32_t exact = ExactWord(state, acronym);
  for (const uint32_t name : {exact}) {
    if (name == 0) continue;
    for (const uint32_t word : SpellingsOf(state, before)) {
      if (IsKey(state, {word, name}) && KeyKeepsAcronym(state, {word, name}, acronym)) {
        return true;
      }
    }
  }
  return AcronymOpensKey(state, acronym, after);
}

}  // namespace

bool AcronymOpensKey(const MergedDictState& state, absl::string_view acronym,
                     absl::string_view after) {
  const uint32_t name = ExactWord(state, acronym);
  if (name == 0) return false;
  for (const uint32_t word : SpellingsOf(state, after)) {
    if (IsKey(state, {name, word})) return true;
  }
  return false;
}

namespace {

// Whether a word of the text (`core` within it) is a single letter between
// blanks, in brackets or quotes, a comma, colon, semicolon, question or
// exclamation mark after it ("x", "(y)", "'z'", "x,", "x?"), or the full
// stop that ends the text (`ends_text`: "Copy the pages to x."): a letter
// before another full stop is an initial or an abbreviation's ("z. B.").
bool IsLoneLetter(absl::string_view word, absl::string_view core, bool ends_text) {
  if (core.size() != 1 || !absl::ascii_isalpha(core[0])) return false;
  const size_t at = static_cast<size_t>(core.data() - word.data());
  size_t end = word.size();
  const absl::string_view marks = ends_text ? ",;:?!." : ",;:?!";
  if (end > at + 1 && marks.find(word[end - 1]) != absl::string_view::npos) {
    --end;
  }
  return (at == 0 || PairOpenerAt(word, 0) == at) &&
         (end == at + 1 || PairCloserAt(word, at + 1) == end - at - 1);
}

// The most words of a quoted command line read after its program's name.
constexpr size_t kMaxCommandWords = 8;

struct TextWord {
  absl::string_view core;
  // The word as written, with its quotes and marks.
  absl::string_view written;
  // The word (with its quotes and marks) ends a sentence.
  bool ends_sentence = false;
};

// Whether a word before a noun makes it a noun there: an English article,
// possessive, demonstrative or quantifier, a German one
// (IsGermanDeterminer), a number or a placeholder.
bool MakesNoun(absl::string_view before) {
  if (before.empty()) return false;
  if (Closed().english_words_making_noun.HoldsIgnoringAsciiCase(before)) return true;
  return IsGermanDeterminer(before) || absl::ascii_isdigit(before.back()) ||
         before.find_first_of("%{}") != absl::string_view::npos;
}

// Whether a word (`core` within `written`, the word with its marks) stands
// in quotes or brackets ("'SIZE'", "\"TAG\""): kept as a name there.
bool IsQuoted(absl::string_view written, absl::string_view core) {
  const size_t at = static_cast<size_t>(core.data() - written.data());
  const size_t end = at + core.size();
  return at > 0 && PairOpenerAt(written, 0) == at && end < written.size() &&
         PairCloserAt(written, end) > 0;
}

// Whether a colon follows a word right after it ("FEHLER:").
bool IsBeforeColon(absl::string_view written, absl::string_view core) {
  const size_t end = static_cast<size_t>(core.data() - written.data()) + core.size();
  return end < written.size() && written[end] == ':';
}

}  // namespace

bool IsWordOfTwoCapitals(const MergedDictState* state, absl::string_view word) {
  // Short words of either language a line of two capitals may spell.
  if (word.size() != 2) return false;
  const std::string lower = absl::AsciiStrToLower(word);
  if (!Closed().short_words_of_two_capitals.HoldsAsWritten(lower)) return false;
  // One the package holds in capitals apart is an abbreviation there ("AM",
  // "US"): its entry is an expansion, never a translation.
  return state == nullptr || word == lower || !IsDictionaryWord(*state, word);
}

namespace {

// Whether an acronym of the text is kept as written: `one_word` says the
// text is that word alone, `amid_small_letters` that the text is not
// written in capitals; `before` and `after` are the words beside it.
bool KeepsAcronym(const MergedDictState& state, absl::string_view acronym, bool one_word,
                  bool amid_small_letters, absl::string_view before, absl::string_view after) {
  const std::string lower = absl::AsciiStrToLower(acronym);
  if (HasNameEntry(state, kTranslatedAcronymMarker, acronym) ||
      IsWeightWord(lower, state.src_lang)) {
    return false;
  }
  // A line of one word in capitals is an acronym where its spelling in
  // small letters is no word ("JS"), else that word ("SAVE"); two capitals
  // are an abbreviation but for the few short words ("HO", but "ON").
  const bool word = IsDictionaryWord(state, lower);
  if (one_word) return !word || (acronym.size() == 2 && !IsWordOfTwoCapitals(&state, acronym));
  // A text in capitals writes its words so; capitals after a number are
  // its unit, which the unit rule keeps ("-2.5 EV").
  if (!amid_small_letters || IsNumberToken(before)) return false;
  // One key with the word beside it is a term ("USB stick").
  if (PartOfKey(state, acronym, before, after)) return false;
  // Kept wherever it stands, a word of the dictionaries too ("MIST",
  // "CAT"): an expansion is never its translation. A longer word the
  // dictionaries hold in small letters and not in capitals is that word,
  // written so for emphasis ("WARNING").
  return acronym.size() <= kMaxAcronymLength || IsDictionaryWord(state, acronym) || !word;
}

// A word of letters with a capital first and small letters after it
// ("Ferret", "Übersicht"; not "iPhone", "PDF", "A4").
bool IsCapitalisedWord(absl::string_view core) {
  if (core.size() < 2) return false;
  const bool latin1_capital = static_cast<unsigned char>(core[0]) == 0xC3 &&
                              static_cast<unsigned char>(core[1]) >= 0x80 &&
                              static_cast<unsigned char>(core[1]) <= 0x9E;
  if (!absl::ascii_isupper(core[0]) && !latin1_capital) return false;
  bool small = false;
  for (size_t at = latin1_capital ? 2 : 1; at < core.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(core[at]);
    if (c < 0x80 && !absl::ascii_islower(c)) return false;
    small = true;
  }
  return small;
}

// Whether a word is in small letters ("is", "geräte").
bool IsSmallLetterWord(absl::string_view core) {
  return !core.empty() && absl::ascii_islower(core[0]) &&
         std::all_of(core.begin(), core.end(), [](char c) {
           return absl::ascii_islower(c) || (c & 0x80) != 0 || c == '-' || c == '\'';
         });
}

// English words that title case writes in small letters: a text with no
// other word in small letters is in title case ("Export Settings for QZX").
bool IsTitleCaseSmallWord(absl::string_view lower) {
  return Closed().english_title_case_small_words.HoldsAsWritten(lower);
}

// English closed words that open or join phrases and are no name's words
// however written ("The", "This", "When", "Your").
bool IsClosedEnglishWord(absl::string_view lower) {
  return Closed().english_closed_words_of_no_name.HoldsAsWritten(lower);
}

// German closed words that a capital opens in a sentence or as the reader
// ("Sie", "Ihre", "Der"): no name's words.
bool IsClosedGermanWord(absl::string_view lower) {
  return Closed().german_closed_words_of_no_name.HoldsAsWritten(lower);
}

// What the text's words are as words of a name of ordinary words.
class WordNameReader {
 public:
  WordNameReader(const MergedDictState& state, const std::vector<TextWord>& words,
                 const std::vector<std::string>& names)
      : state_(state), words_(words), names_(names), english_(state.src_lang == "en") {}

  // The names, in the order of the text.
  std::vector<std::string> Read() {
    std::vector<std::string> found;
    taken_.assign(words_.size(), false);
    if (english_ && InSentenceCase()) {
      if (ReadsAsSentences()) {
        size_t first = 0;
        for (size_t i = 0; i <= words_.size(); ++i) {
          if (i < words_.size() && !OpensSentenceAfter(i)) continue;
          const size_t end = i < words_.size() ? i + 1 : words_.size();
          if (first < end) ReadRuns(first, end, &found);
          first = end;
        }
      } else {
        ReadLabelRuns(&found);
      }
    }
    ReadNameParts(&found);
    return found;
  }

 private:
  // What word i holds after its core, as written ("." of "Sync.").
  absl::string_view AfterCore(size_t i) const {
    const TextWord& word = words_[i];
    if (word.core.empty()) return {};
    return word.written.substr(static_cast<size_t>(word.core.data() - word.written.data()) +
                               word.core.size());
  }

  // Whether a sentence opens after word i: it ends with ".", ":", "!" or
  // "?" (before what closes after it).
  bool OpensSentenceAfter(size_t i) const {
    return AfterCore(i).find_first_of(".:!?") != absl::string_view::npos;
  }

  // Whether words i and i + 1 stand together: no mark after the first nor
  // before the second.
  bool JoinedToNext(size_t i) const {
    if (i + 1 >= words_.size()) return false;
    const TextWord& word = words_[i];
    const TextWord& next = words_[i + 1];
    return !word.core.empty() && !next.core.empty() &&
           word.core.data() + word.core.size() == word.written.data() + word.written.size() &&
           next.core.data() == next.written.data();
  }

  // Whether the text is written in sentence case: a word in small letters
  // that title case writes with a capital stands after the first word of
  // its sentence.
  bool InSentenceCase() const {
    for (size_t i = 1; i < words_.size(); ++i) {
      const absl::string_view core = words_[i].core;
      if (!OpensSentenceAfter(i - 1) && IsSmallLetterWord(core) && !IsTitleCaseSmallWord(core)) {
        return true;
      }
    }
    return false;
  }

  // Whether the text is sentences, no label: a sentence of it ends with
  // ".", "!" or "?", or it holds an auxiliary (a noun's plural may read as
  // a verb's third person: "quarters"). A label's capitalised words are
  // its composer's ("Switch to Financial mode").
  bool ReadsAsSentences() const {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (AfterCore(i).find_first_of(".!?") != absl::string_view::npos) return true;
    }
    return FiniteVerbIn(0, words_.size(), /*auxiliaries_only=*/true);
  }

  std::string Lower(size_t i) const { return absl::AsciiStrToLower(words_[i].core); }

  // A capitalised English word that may be a name's: no closed word, no
  // entry as written ("January"), no label of one word of the catalogues.
  // `held_small` says whether the dictionaries hold it in small letters.
  // A sentence's opener that a capitalised word joins is asked with
  // `label_refuses` false: a catalogue label's word amid a sentence is
  // one a command names ("Click Save"), which an opener cannot be.
  bool MayBeNameWord(size_t i, bool* held_small, bool label_refuses = true) const {
    const absl::string_view core = words_[i].core;
    if (!IsCapitalisedWord(core)) return false;
    const std::string lower = Lower(i);
    if (IsClosedEnglishWord(lower) || IsTitleCaseSmallWord(lower) ||
        IsDictionaryWord(state_, core) ||
        (label_refuses && HasMarkerEntry(state_, kLabelMarker, lower))) {
      return false;
    }
    *held_small = IsDictionaryWord(state_, lower);
    return true;
  }

  // Whether the first word of a sentence may join the capitalised words
  // after it: a word the package does not know or knows as a noun or an
  // adjective ("Today Tom works"), no command's opener of the catalogues
  // ("Use"), and no verb but where a finite verb follows in its sentence
  // or a colon ends it ("Harbor Sync is paused", "Harbor Sync: ...", but
  // "Press Tab to go on").
  bool OpenerJoins(size_t first) const {
    const std::string lower = Lower(first);
    const uint32_t number = ExactWord(state_, lower);
    const std::string parts = number != 0 ? PartsOfSpeechOf(state_, number) : std::string();
    if (number != 0 && parts.find('n') == std::string::npos &&
        parts.find('a') == std::string::npos) {
      return false;
    }
    if (OpensCommandLabels(state_, lower)) return false;
    if (parts.find('v') == std::string::npos) return true;
    size_t end = first + 1;
    while (end < words_.size() && !OpensSentenceAfter(end - 1)) ++end;
    return FiniteVerbIn(first + 1, end) || absl::StrContains(AfterCore(end - 1), ':');
  }

  bool HasVerbSense(absl::string_view lower) const {
    const uint32_t number = ExactWord(state_, lower);
    return number != 0 && PartsOfSpeechOf(state_, number).find('v') != std::string::npos;
  }

  // Whether a finite verb in small letters stands among the words [begin,
  // end): an auxiliary, or, but with `auxiliaries_only`, a verb's third
  // person or past ("blocks", "paused").
  bool FiniteVerbIn(size_t begin, size_t end, bool auxiliaries_only = false) const {
    for (size_t i = begin; i < end; ++i) {
      const absl::string_view core = words_[i].core;
      if (!IsSmallLetterWord(core)) continue;
      if (Closed().english_finite_auxiliaries_of_names.HoldsAsWritten(core)) return true;
      if (auxiliaries_only) continue;
      for (const absl::string_view ending : {"s", "es", "ed", "d"}) {
        if (core.size() > ending.size() + 2 && absl::EndsWith(core, ending) &&
            !absl::EndsWith(core, "ss") &&
            HasVerbSense(core.substr(0, core.size() - ending.size()))) {
          return true;
        }
      }
    }
    return false;
  }

  // Whether the words [begin, end) are one key of the dictionaries as
  // written ("New York").
  bool IsKeyAsWritten(size_t begin, size_t end) const {
    std::vector<uint32_t> numbers;
    for (size_t i = begin; i < end; ++i) numbers.push_back(ExactWord(state_, words_[i].core));
    return IsKey(state_, numbers);
  }

  void Add(size_t begin, size_t end, std::vector<std::string>* found) {
    std::vector<absl::string_view> parts;
    for (size_t i = begin; i < end; ++i) {
      parts.push_back(words_[i].core);
      taken_[i] = true;
    }
    std::string name = absl::StrJoin(parts, " ");
    if (std::find(found->begin(), found->end(), name) == found->end()) {
      found->push_back(std::move(name));
    }
  }

  // The end of the run of words that may be a name's from word i (i itself
  // when it may not) before `end`; `any_held_small` says whether the
  // dictionaries hold one of them in small letters.
  size_t RunEnd(size_t i, size_t end, bool* any_held_small, bool label_refuses = true) const {
    *any_held_small = false;
    size_t run_end = i;
    bool held_small = false;
    while (run_end < end && (run_end == i || JoinedToNext(run_end - 1)) &&
           MayBeNameWord(run_end, &held_small, label_refuses)) {
      *any_held_small = *any_held_small || held_small;
      ++run_end;
    }
    return run_end;
  }

  void ReadRuns(size_t first, size_t end, std::vector<std::string>* found) {
    for (size_t i = first + 1; i < end;) {
      bool any_held_small = false;
      const size_t run_end = RunEnd(i, end, &any_held_small);
      if (run_end == i) {
        ++i;
        continue;
      }
      size_t begin = i;
      bool opener_held_small = false;
      if (i == first + 1 && JoinedToNext(first) &&
          MayBeNameWord(first, &opener_held_small, /*label_refuses=*/false) &&
          OpenerJoins(first)) {
        begin = first;
      }
      if (any_held_small && !IsKeyAsWritten(begin, run_end)) Add(begin, run_end, found);
      i = run_end;
    }
  }

  // In a label in sentence case, two or more capitalised words after a
  // preposition are a name ("Recent pages in Paper Lantern"), but where
  // each is a catalogue label ("Add pages to Reading List": the
  // interface's own); one is the composer's ("Switch to Financial mode").
  void ReadLabelRuns(std::vector<std::string>* found) {
    for (size_t i = 2; i < words_.size();) {
      const std::string before = Lower(i - 1);
      if (!JoinedToNext(i - 1) || !IsSmallLetterWord(words_[i - 1].core) ||
          !Closed().english_prepositions_before_names.HoldsAsWritten(before)) {
        ++i;
        continue;
      }
      bool any_held_small = false;
      const size_t run_end = RunEnd(i, words_.size(), &any_held_small, /*label_refuses=*/false);
      bool any_unlabelled = false;
      for (size_t k = i; k < run_end; ++k) {
        any_unlabelled = any_unlabelled || !HasMarkerEntry(state_, kLabelMarker, Lower(k));
      }
      if (run_end >= i + 2 && any_held_small && any_unlabelled && !IsKeyAsWritten(i, run_end)) {
        Add(i, run_end, found);
      }
      i = std::max(run_end, i + 1);
    }
  }

  // Whether word i, right before a word of kNamePartMarker (`next_to_part`)
  // or before such a word of a name, is a name's with it: a name already,
  // or a capitalised word that is no closed word; in English one that may
  // be a run's, no command's opener where it opens the sentence; else, but
  // next to the part, a German word the package does not know.
  bool IsNamePartLead(size_t i, bool next_to_part) const {
    const absl::string_view core = words_[i].core;
    if (taken_[i]) return false;
    if (std::find(names_.begin(), names_.end(), core) != names_.end()) return true;
    if (!IsCapitalisedWord(core)) return false;
    const std::string lower = Lower(i);
    if (english_) {
      bool held_small = false;
      const bool opens_sentence = i == 0 || OpensSentenceAfter(i - 1);
      return MayBeNameWord(i, &held_small) && (!opens_sentence || OpenerJoins(i));
    }
    if (IsClosedGermanWord(lower)) return false;
    if (!IsDictionaryWord(state_, core) && !IsDictionaryWord(state_, lower)) return true;
    // A noun the package knows, but after an article ("Die Datei Plus").
    return next_to_part && (i == 0 || !MakesNoun(words_[i - 1].core));
  }

  void ReadNameParts(std::vector<std::string>* found) {
    for (size_t i = 1; i < words_.size(); ++i) {
      if (taken_[i] || !JoinedToNext(i - 1) || !IsCapitalisedWord(words_[i].core) ||
          !HasMarkerEntry(state_, kNamePartMarker, words_[i].core) ||
          !IsNamePartLead(i - 1, /*next_to_part=*/true)) {
        continue;
      }
      size_t begin = i - 1;
      while (begin > 0 && JoinedToNext(begin - 1) && !OpensSentenceAfter(begin - 1) &&
             IsNamePartLead(begin - 1, /*next_to_part=*/false)) {
        --begin;
      }
      Add(begin, i + 1, found);
    }
  }

  const MergedDictState& state_;
  const std::vector<TextWord>& words_;
  const std::vector<std::string>& names_;
  const bool english_;
  // The words of the names found.
  std::vector<bool> taken_;
};

}  // namespace

std::string WithSensesInCapitals(const MergedDictState& state, absl::string_view word_in_capitals,
                                 absl::string_view translation) {
  const std::string lower = absl::AsciiStrToLower(word_in_capitals);
  std::set<std::string> senses;
  for (const std::string& spelling :
       {lower, absl::StrCat(word_in_capitals.substr(0, 1), absl::string_view(lower).substr(1))}) {
    const uint32_t number = ExactWord(state, spelling);
    if (number == 0) continue;
    PhraseTable piece;
    TextTranslatePiece(state, {number}, &piece);
    for (const auto& [key, candidates] : piece) {
      for (const DecoderTargetAndCost& candidate : candidates) {
        if (!candidate.target.empty() && candidate.target.find(' ') == std::string::npos) {
          senses.insert(UniLib::ToLower(candidate.target));
        }
      }
    }
  }
  std::string out(translation);
  if (senses.empty()) return out;
  // Runs of letters (bytes of UTF-8 sequences counted as letters).
  const auto letter = [](char c) { return absl::ascii_isalpha(c) || (c & 0x80) != 0; };
  size_t at = 0;
  while (at < out.size()) {
    if (!letter(out[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < out.size() && letter(out[end])) ++end;
    const absl::string_view run = absl::string_view(out).substr(at, end - at);
    if (senses.count(UniLib::ToLower(run)) != 0) {
      const std::string upper = UniLib::ToUpper(run);
      out.replace(at, end - at, upper);
      end = at + upper.size();
    }
    at = end;
  }
  return out;
}

CapitalsRead ReadWordInCapitals(const MergedDictState& state, absl::string_view word,
                                absl::string_view before, absl::string_view after, bool quoted,
                                bool before_colon) {
  static const WordSet* const kNamingNouns = new WordSet({
      "field", "column",  "key",      "option",   "variable", "tag",      "feld",
      "spalte", "taste", "schlüssel", "option",   "variable", "markierung"});
  // Two letters are mostly an abbreviation ("KT", "HO"): these few are words.
  static const WordSet* const kShortWordsForWeight = new WordSet({"ja", "no", "go", "up", "on", "an"});
  // Keys an interface names in capitals ("Press ENTER").
  static const WordSet* const kKeyNames = new WordSet({
      "enter", "return", "escape", "esc", "tab", "space", "home", "end", "delete", "insert",
      "shift", "backspace", "pause", "eingabe", "ende", "entf", "einfg", "leertaste", "umschalt"});
  const std::string before_lower = absl::AsciiStrToLower(before);
  const std::string lower = absl::AsciiStrToLower(word);
  if (quoted ||
      kNamingNouns->HoldsAsWritten(before_lower) || kKeyNames->HoldsAsWritten(lower)) {
    return CapitalsRead::kName;
  }
  // An entry in capitals is an acronym of the package, unless the package
  // marks it as translated ("TAG").
  if (before_colon || !IsAcronymShaped(word, /*digits=*/false) ||
      (IsDictionaryWord(state, word) && !HasNameEntry(state, kTranslatedAcronymMarker, word))) {
    return CapitalsRead::kAcronym;
  }
  if (lower.size() < 3 && !kShortWordsForWeight->HoldsAsWritten(lower)) {
    return CapitalsRead::kAcronym;
  }
  const absl::optional<NumberWords> number = ReadNumberWord(lower, state.src_lang);
  if (lower == "null" ||
      (number.has_value() && number->kind == NumberKind::kCardinal && number->value == 0)) {
    return CapitalsRead::kAcronym;
  }
  // An English noun in capitals names a thing far more often than it
  // stresses it ("The CAT team", "MIST").
  if (state.src_lang == "en" && HasNounSense(state, ExactWord(state, lower))) {
    return CapitalsRead::kAcronym;
  }
  if (state.src_lang == "en" && after.size() > 1 && absl::ascii_isupper(after[0]) &&
      absl::ascii_islower(after[1])) {
    return CapitalsRead::kAcronym;
  }
  const std::string noun = absl::StrCat(word.substr(0, 1), lower.substr(1));
  const bool ordinary = IsDictionaryWord(state, lower) ||
                        (state.src_lang == "de" && IsDictionaryWord(state, noun));
  return ordinary ? CapitalsRead::kEmphasis : CapitalsRead::kAcronym;
}

bool IsNumberWordOfParts(const std::vector<absl::string_view>& parts,
                         absl::string_view language) {
  // Each part counts: the number table reads its cardinals ("twenty",
  // "one"; ReadNumberWord), and CountOfToken digits and articles too.
  return !parts.empty() &&
         std::all_of(parts.begin(), parts.end(), [language](absl::string_view part) {
           return CountOfToken(absl::AsciiStrToLower(part), language) != Count::kNone;
         });
}

std::vector<std::string> CallerNamesIn(absl::string_view text,
                                       const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  if (names.empty()) return kept;
  absl::string_view before;
  std::vector<std::string> words_only;
  for (absl::string_view word : absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty())) {
    const auto [begin, end] = WordCore(word);
    const absl::string_view core = word.substr(begin, end - begin);
    if (std::find(names.begin(), names.end(), core) != names.end() && MakesNoun(before)) {
      words_only.emplace_back(core);
    }
    before = core.empty() ? word : core;
  }
  for (const std::string& name : names) {
    if (std::find(words_only.begin(), words_only.end(), name) == words_only.end() &&
        std::find(kept.begin(), kept.end(), name) == kept.end()) {
      kept.push_back(name);
    }
  }
  return kept;
}

std::vector<std::string> PackageNamesIn(const MergedDictState& state, absl::string_view text,
                                        std::vector<std::string>* undecided) {
  std::vector<std::string> names;
  if (state.src_encoding == nullptr) return names;
  // Each kind of name holds an ASCII capital, a hyphen or a slash, or is a
  // letter alone: a text of none, as most are, is read no further.
  bool lone_letter = false;
  for (size_t at = 0; at < text.size() && !lone_letter; ++at) {
    lone_letter = absl::ascii_isalpha(text[at]) &&
                  (at == 0 || !absl::ascii_isalnum(text[at - 1])) &&
                  (at + 1 == text.size() || !absl::ascii_isalnum(text[at + 1]));
  }
  if (!lone_letter && std::none_of(text.begin(), text.end(), [](char c) {
        return absl::ascii_isupper(c) || c == '-' || c == '/';
      })) {
    return names;
  }
  std::vector<TextWord> words;
  for (absl::string_view word : absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty())) {
    const auto [begin, end] = WordCore(word);
    TextWord read{word.substr(begin, end - begin), word};
    const absl::string_view after = word.substr(end);
    read.ends_sentence = after.find_first_of(".!?") != absl::string_view::npos;
    words.push_back(read);
  }
  // A text in capitals writes its words so: no acronym there. Its
  // placeholders and tokens say nothing of that ("%s: DIE LISTE").
  const bool acronyms = std::any_of(words.begin(), words.end(), [](const TextWord& word) {
    return IsWordInSmallLetters(word.core);
  });
  // A text of one word but its placeholders and marks is that word alone
  // ("KT: %s", "*WT*").
  const bool one_word =
      std::count_if(words.begin(), words.end(), [](const TextWord& word) {
        return std::any_of(word.core.begin(), word.core.end(), absl::ascii_isalpha) &&
               word.core.find_first_of("%{$") == absl::string_view::npos;
      }) == 1;
  // A word in capitals or capitalised that is a side of a pair of states
  // written together is a word, kept as no name ("AUSKLAPPEN|EINKLAPPEN",
  // "ÖFFNEN oder SCHLIESSEN", "Accept or Decline": IsStatePairOf), and so
  // is one in capitals the package lacks beside its partner
  // (IsWordBesideItsPartner).
  const auto side_of_states = [&](size_t i, absl::string_view core) {
    const size_t joint = core.find_first_of("/|");
    if (joint != absl::string_view::npos) {
      return core.find_first_of("/|", joint + 1) == absl::string_view::npos &&
             IsStatePairOf(&state, core.substr(0, joint), core.substr(joint + 1), state.src_lang,
                           /*by_word=*/false);
    }
    // The word with the one two before or after it, joined by word k.
    const auto pair_across = [&](size_t k, absl::string_view one, absl::string_view other) {
      const absl::string_view joiner = words[k].written;
      const bool by_word = Closed().state_joining_words.Holds(joiner);
      return (by_word || joiner == "/" || joiner == "|") &&
             (IsStatePairOf(&state, one, other, state.src_lang, by_word) ||
              IsWordBesideItsPartner(state, core, one == core ? other : one));
    };
    return (i >= 2 && pair_across(i - 1, words[i - 2].core, core)) ||
           (i + 2 < words.size() && pair_across(i + 1, core, words[i + 2].core));
  };
  for (size_t i = 0; i < words.size(); ++i) {
    // A mark before a name is no part of it ("&QZX": "QZX"), nor are the
    // stars of emphasis around it ("*WT*").
    const auto [name_begin, name_end] = NameWithin(words[i].core);
    const absl::string_view core = words[i].core.substr(name_begin, name_end - name_begin);
    if (core.empty() || std::find(names.begin(), names.end(), core) != names.end()) continue;
    bool name = false;
    // Acronyms joined by a slash are kept together ("CAT/BRL"); words
    // joined so are words ("and/or").
    std::vector<absl::string_view> acronyms_of_word;
    if (core.size() >= 2 && absl::ascii_isupper(core[0]) &&
        (absl::ascii_isupper(core[1]) || core[1] == '-')) {
      for (absl::string_view part : absl::StrSplit(core, '/')) {
        acronyms_of_word.push_back(AcronymOf(part));
        if (acronyms_of_word.back().empty()) {
          acronyms_of_word.clear();
          break;
        }
      }
      // Codes joined to codes by a slash or hyphen are one code, digits
      // and all ("CT8-RO", "HH/N6PC").
      if (acronyms_of_word.empty() && core.find_first_of("/-") != absl::string_view::npos) {
        for (absl::string_view part : absl::StrSplit(core, absl::ByAnyChar("/-"))) {
          acronyms_of_word.push_back(AcronymOf(part, /*digits=*/true));
          if (acronyms_of_word.back().empty()) {
            acronyms_of_word.clear();
            break;
          }
        }
      }
    }
    if (!acronyms_of_word.empty() && side_of_states(i, core)) continue;
    if (!acronyms_of_word.empty()) {
      const absl::string_view before = i > 0 ? words[i - 1].core : absl::string_view();
      const absl::string_view after = i + 1 < words.size() ? words[i + 1].core : absl::string_view();
      const CapitalsRead read =
          acronyms && !one_word && acronyms_of_word.size() == 1 && acronyms_of_word[0] == core
              ? ReadWordInCapitals(state, core, before, after, IsQuoted(words[i].written, core),
                                   IsBeforeColon(words[i].written, core))
              : CapitalsRead::kAcronym;
      name = read == CapitalsRead::kName ||
             (read == CapitalsRead::kAcronym &&
              std::all_of(acronyms_of_word.begin(), acronyms_of_word.end(),
                          [&](absl::string_view acronym) {
                            return KeepsAcronym(state, acronym, one_word, acronyms, before, after);
                          }));
    } else if (IsLowerCaseHyphenedName(core)) {
      name = !HoldsWhole(state, core);
    } else if (absl::ascii_isupper(core.front())) {
      // A capital that opens a sentence of more words says nothing of a
      // name ("Public transport").
      // Nor is one whose word in small letters the dictionaries know in
      // no noun's sense ("Again").
      const bool opens_sentence = i == 0 || words[i - 1].ends_sentence;
      if ((!opens_sentence || words.size() == 1) && HasNameEntry(state, kKeptWordMarker, core)) {
        const uint32_t lower = ExactWord(state, absl::AsciiStrToLower(core));
        name = lower == 0 || !IsKey(state, {lower}) || HasNounSense(state, lower);
      }
    }
    if (!name && acronyms_of_word.empty() && core.find('/') != absl::string_view::npos) {
      name = IsSlashCode(&state, core, state.src_lang);
    }
    // A program's name that opens a quoted command line before an option
    // ("\"tar -tzf %s\""): the line is kept whole.
    if (!name && i + 1 < words.size() && core == words[i].core &&
        PairOpenerAt(words[i].written, 0) > 0 && IsOptionShaped(words[i + 1].core) &&
        std::all_of(core.begin(), core.end(), [](char c) {
          return absl::ascii_islower(c) || absl::ascii_isdigit(c) || c == '-' || c == '_';
        })) {
      names.emplace_back(core);
      // Its arguments up to the closing quote, placeholders aside.
      for (size_t j = i + 1; j < words.size() && j <= i + kMaxCommandWords; ++j) {
        const absl::string_view argument = words[j].core;
        if (!argument.empty() && argument.find_first_of("%{$") == absl::string_view::npos &&
            std::find(names.begin(), names.end(), argument) == names.end()) {
          names.emplace_back(argument);
        }
        if (PairCloserBefore(words[j].written, words[j].written.size()) > 0) break;
      }
      continue;
    }
    if (!name && core == words[i].core &&
        IsLoneLetter(words[i].written, words[i].core, /*ends_text=*/i + 1 == words.size())) {
      name = !IsOneLetterWord(core, state.src_lang);
    }
    if (name) names.emplace_back(core);
  }
  for (std::string& name : WordNameReader(state, words, names).Read()) {
    const auto word = std::find_if(words.begin(), words.end(),
                                   [&](const TextWord& word) { return word.core == name; });
    if (word != words.end() && side_of_states(word - words.begin(), name)) continue;
    names.push_back(std::move(name));
  }
  return names;
}

bool IsSlashCode(const MergedDictState* state, absl::string_view word,
                 absl::string_view language) {
  if (word.size() < 3 || word.front() == '/' || word.back() == '/' || IsNumberToken(word)) {
    return false;
  }
  const std::vector<absl::string_view> parts = absl::StrSplit(word, '/');
  bool letter_or_digit = false;
  bool acronyms = true;
  bool short_small = parts.size() == 2;
  for (const absl::string_view part : parts) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), absl::ascii_isalnum)) return false;
    letter_or_digit = letter_or_digit || part.size() == 1 ||
                      std::any_of(part.begin(), part.end(), absl::ascii_isdigit);
    acronyms = acronyms && IsAcronymShaped(part, /*digits=*/true);
    short_small = short_small && part.size() <= 4 &&
                  std::all_of(part.begin(), part.end(), absl::ascii_islower);
  }
  if (parts.size() == 2 && IsStatePair(parts[0], parts[1], language)) return false;
  if (state == nullptr) return letter_or_digit || acronyms;
  // The dictionaries hold it joined so ("w/o"), with or without the
  // slash as a word of its own.
  std::string answer;
  if (IsDictionaryWord(*state, word) || GetSTT(*state, word, &answer)) return false;
  const uint32_t slash = ExactWord(*state, "/");
  std::vector<uint32_t> joined;
  for (const absl::string_view part : parts) {
    if (!joined.empty()) joined.push_back(slash);
    joined.push_back(ExactWord(*state, part));
  }
  if (IsKey(*state, joined)) return false;
  if (letter_or_digit || acronyms) return true;
  return short_small && std::none_of(parts.begin(), parts.end(), [&](absl::string_view part) {
           return IsDictionaryWord(*state, part);
         });
}

bool IsOneLetterWord(absl::string_view letter, absl::string_view language) {
  if (letter.size() != 1) return false;
  // German writes no word of one letter.
  return language == "en" && (letter == "a" || letter == "A" || letter == "I");
}

}  // namespace translating::native_app::mergeddict
