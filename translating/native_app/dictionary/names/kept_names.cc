#include "translating/native_app/dictionary/names/kept_names.h"

#include <algorithm>
#include <iterator>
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
#include "translating/native_app/dictionary/names/kept_names_internal.h"
#include "translating/native_app/dictionary/names/named_words.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/states/state_reading.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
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

}  // namespace

namespace kept_names_internal {

bool HasMarkerEntry(const MergedDictState& state, absl::string_view marker,
                    absl::string_view word) {
  return !FindLabelEntry(state, marker, word).empty() ||
         !FindLabelEntry(state, marker, absl::AsciiStrToLower(word)).empty();
}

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

uint32_t ExactWord(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = LookupSrcTextWord(state, word);
  return number != 0 && SrcNumToUTF8(state, number) == word ? number : 0;
}

bool IsDictionaryWord(const MergedDictState& state, absl::string_view word) {
  const uint32_t number = ExactWord(state, word);
  return number != 0 && IsKey(state, {number});
}

bool JoinedToNext(const std::vector<TextWord>& words, size_t i) {
  if (i + 1 >= words.size()) return false;
  const TextWord& word = words[i];
  const TextWord& next = words[i + 1];
  return !word.core.empty() && !next.core.empty() &&
         word.core.data() + word.core.size() == word.written.data() + word.written.size() &&
         next.core.data() == next.written.data();
}

}  // namespace kept_names_internal

namespace {

using kept_names_internal::ExactWord;
using kept_names_internal::HasMarkerEntry;
using kept_names_internal::IsDictionaryWord;
using kept_names_internal::IsKey;
using kept_names_internal::MakesNoun;
using kept_names_internal::TextWord;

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
// barns", "Exclusive OR", "ON/OFF").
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
// them aside ("_Mac", "&Open"), hyphens between them ("Import-Ergebnisse").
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
    if (c == '-' && at > 0 && at + 1 < core.size() && core[at - 1] != '-' && core[at + 1] != '-') {
      continue;
    }
    if (absl::ascii_isdigit(c) || absl::ascii_ispunct(c)) return false;
    small = small || absl::ascii_islower(c);
  }
  return small || HoldsSmallLetter(core);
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

}  // namespace

// Whether a noun in small letters names what follows it, a name ("the
// option SIZE", "das Modul RAD", "das Programm Kieselnest").
bool NamesWhatFollows(absl::string_view lower) {
  static const WordSet* const kNamingNouns = new WordSet({
      "field", "column", "key", "option", "variable", "tag", "module", "tool", "service",
      "package", "program", "app", "command", "feld", "spalte", "taste", "schlüssel",
      "markierung", "modul", "werkzeug", "dienst", "paket", "programm", "befehl"});
  return kNamingNouns->HoldsAsWritten(lower);
}

// The endings a German adjective takes before its noun.
constexpr absl::string_view kAdjectiveEndings[] = {"en", "em", "er", "es", "e"};

namespace {

// Whether a word ends with one of them ("blaue", "stiller", "leise").
bool HasAdjectiveEnding(absl::string_view lower) {
  return std::any_of(std::begin(kAdjectiveEndings), std::end(kAdjectiveEndings),
                     [lower](absl::string_view ending) { return absl::EndsWith(lower, ending); });
}

}  // namespace

// Whether a word before a noun makes it a noun there: an English article,
// possessive, demonstrative or quantifier, a German one
// (IsGermanDeterminer), a number or a placeholder.
bool kept_names_internal::MakesNoun(absl::string_view before) {
  if (before.empty()) return false;
  if (Closed().english_words_making_noun.HoldsIgnoringAsciiCase(before)) return true;
  return IsGermanDeterminer(before) || absl::ascii_isdigit(before.back()) ||
         before.find_first_of("%{}") != absl::string_view::npos;
}

namespace {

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
  // Capitals after a number are its unit, which the unit rule keeps
  // ("-2.5 EV"). A text in capitals writes its words so, but two capitals
  // that spell no word are an abbreviation there too ("〖BT〗 ‹BV›").
  if (IsNumberToken(before)) return false;
  if (!amid_small_letters) {
    return acronym.size() == 2 && !word && !IsWordOfTwoCapitals(&state, acronym);
  }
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
  // A space of its own inside joins two words ("Hund" and "und" with a
  // no-break space), as do the general punctuation's marks.
  return small && core.find("\xC2\xA0") == absl::string_view::npos &&
         core.find("\xE2\x80") == absl::string_view::npos &&
         core.find("\xE2\x81\x9F") == absl::string_view::npos &&
         core.find("\xE3\x80\x80") == absl::string_view::npos;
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

  // The names, in the order of the text; `undecided` gets those kept only
  // because nothing shows whether they are names or words.
  std::vector<std::string> Read(std::vector<std::string>* undecided) {
    std::vector<std::string> found;
    taken_.assign(words_.size(), false);
    undecided_ = undecided;
    const bool sentence_case = english_ && InSentenceCase();
    const bool sentences = sentence_case && ReadsAsSentences();
    // A text that ends as a statement is sentences in any case style
    // ("Welcome to Cedar Bucket!": title case writes "to" so too), but
    // there a capital says nothing of the first words ("Good Morning!").
    if (!english_ || sentences || EndsAsStatement()) {
      size_t first = 0;
      for (size_t i = 0; i <= words_.size(); ++i) {
        if (i < words_.size() && !OpensSentenceAfter(i)) continue;
        const size_t end = i < words_.size() ? i + 1 : words_.size();
        if (first < end) {
          if (english_) {
            ReadRuns(first, end, /*in_sentence_case=*/sentences, &found);
          } else {
            ReadGermanRuns(first, end, &found);
          }
        }
        first = end;
      }
    } else {
      if (sentence_case) ReadLabelRuns(&found);
      ReadBracketedRuns(&found);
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
  // "?" (before what closes after it), or it is a dash between blanks
  // ("Notizen – Erste Schritte": a title after it).
  bool OpensSentenceAfter(size_t i) const {
    const absl::string_view core = words_[i].core;
    return AfterCore(i).find_first_of(".:!?") != absl::string_view::npos || core == "-" ||
           core == "\xE2\x80\x93" || core == "\xE2\x80\x94";
  }

  bool JoinedToNext(size_t i) const { return kept_names_internal::JoinedToNext(words_, i); }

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
  // its composer's ("Switch to Garden mode").
  bool ReadsAsSentences() const {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (AfterCore(i).find_first_of(".!?") != absl::string_view::npos) return true;
    }
    return FiniteVerbIn(0, words_.size(), /*auxiliaries_only=*/true);
  }

  // Whether the text's last word ends it with one full stop or an
  // exclamation mark ("Open Older…" and "Save Draft..." are labels).
  bool EndsAsStatement() const {
    if (words_.empty()) return false;
    const absl::string_view after = AfterCore(words_.size() - 1);
    const size_t mark = after.find_first_of(".!");
    return mark != absl::string_view::npos && after.find("..") == absl::string_view::npos &&
           after.find("\xE2\x80\xA6") == absl::string_view::npos;
  }

  // Word i in small letters; a capital outside ASCII opens a German word
  // only ("Über", "Öffnen").
  std::string Lower(size_t i) const {
    std::string lower = absl::AsciiStrToLower(words_[i].core);
    if (!lower.empty() && (static_cast<unsigned char>(lower[0]) & 0x80) != 0) {
      lower = WithFirstLetter(lower, /*upper=*/false);
    }
    return lower;
  }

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

  // Whether the first word of a sentence joins the capitalised words after
  // it: a word the package does not know or knows as a noun or an
  // adjective ("Silver Ferret blocks"), no command's opener of the
  // catalogues ("Use"), and no verb but where a finite verb follows in its
  // sentence or a colon ends it ("Harbor Sync is paused", "Harbor Sync:
  // ...", but "Press Tab to go on"), and no adverb or greeting that opens
  // sentences ("Soon", "Thanks"). A word the package files under no part
  // of speech may be either ("Rusty"), but an adverb ("Today").
  enum class Joining : uint8_t { kNo, kYes, kUndecided };
  Joining OpenerJoining(size_t first) const {
    const std::string lower = Lower(first);
    if (Closed().english_openers_of_no_name.HoldsAsWritten(lower)) return Joining::kNo;
    const uint32_t number = ExactWord(state_, lower);
    const std::string parts = number != 0 ? PartsOfSpeechOf(state_, number) : std::string();
    bool undecided = false;
    if (number != 0 && parts.find('n') == std::string::npos &&
        parts.find('a') == std::string::npos) {
      Lexicon senses;
      LexiconOfSourceWord(state_, number, &senses);
      const bool filed = std::any_of(senses.begin(), senses.end(),
                                     [](const auto& sense) { return !sense.first.empty(); });
      if (filed || absl::EndsWith(lower, "ly")) return Joining::kNo;
      undecided = true;
    }
    if (OpensCommandLabels(state_, lower)) return Joining::kNo;
    if (parts.find('v') != std::string::npos) {
      size_t end = first + 1;
      while (end < words_.size() && !OpensSentenceAfter(end - 1)) ++end;
      if (!FiniteVerbIn(first + 1, end) && !absl::StrContains(AfterCore(end - 1), ':')) {
        return Joining::kNo;
      }
    }
    return undecided ? Joining::kUndecided : Joining::kYes;
  }
  bool OpenerJoins(size_t first) const { return OpenerJoining(first) == Joining::kYes; }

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

  std::string NameOf(size_t begin, size_t end) const {
    std::vector<absl::string_view> parts;
    for (size_t i = begin; i < end; ++i) parts.push_back(words_[i].core);
    return absl::StrJoin(parts, " ");
  }

  // The name found whose last word is word `last` takes the word after it.
  void ExtendNameEndingAt(size_t last, std::vector<std::string>* found) {
    for (auto& [begin, end] : spans_) {
      if (end != last + 1) continue;
      const std::string name = NameOf(begin, end);
      ++end;
      taken_[last + 1] = true;
      const std::string longer = NameOf(begin, end);
      for (std::vector<std::string>* list : {found, undecided_}) {
        if (list == nullptr) continue;
        for (std::string& kept : *list) {
          if (kept == name) kept = longer;
        }
      }
      return;
    }
  }

  void Add(size_t begin, size_t end, std::vector<std::string>* found, bool undecided = false) {
    for (size_t i = begin; i < end; ++i) taken_[i] = true;
    spans_.emplace_back(begin, end);
    std::string name = NameOf(begin, end);
    if (undecided && undecided_ != nullptr &&
        std::find(undecided_->begin(), undecided_->end(), name) == undecided_->end()) {
      undecided_->push_back(name);
    }
    if (std::find(found->begin(), found->end(), name) == found->end()) {
      found->push_back(std::move(name));
    }
  }

  // Whether the package holds the words [begin, end) as one phrase in any
  // letter case: a key as written or in small letters, or a whole-input
  // answer ("New York", "Nächste Woche").
  bool HeldAsPhrase(size_t begin, size_t end) const {
    if (IsKeyAsWritten(begin, end)) return true;
    std::vector<uint32_t> lower;
    std::vector<absl::string_view> parts;
    for (size_t i = begin; i < end; ++i) {
      lower.push_back(ExactWord(state_, Lower(i)));
      parts.push_back(words_[i].core);
    }
    std::string answer;
    const std::string joined = absl::StrJoin(parts, " ");
    return IsKey(state_, lower) || GetSTT(state_, joined, &answer) ||
           GetSTT(state_, absl::AsciiStrToLower(joined), &answer);
  }

  // A capitalised word that may be a word of a run of two or more, a name
  // ("Paper Moon", "Cedar Bucket"): no closed word, none title case writes
  // in small letters, no name of the package's own it holds only with its
  // capital ("January", "German").
  bool MayBeRunWord(size_t i) const {
    const absl::string_view core = words_[i].core;
    if (!IsCapitalisedWord(core)) return false;
    const std::string lower = Lower(i);
    // German capitalises its determiners, numbers and a title before a
    // name as a sentence opens ("Jeden Abend", "Sieben Ordner", "Herrn
    // Klein"), and a noun that names what follows is none of the name
    // ("Programm Kieselnest").
    if (english_ ? IsClosedEnglishWord(lower) || IsTitleCaseSmallWord(lower)
                 : IsClosedGermanWord(lower) || IsGermanDeterminer(lower) ||
                       IsGermanTitleBeforeName(core) || NamesWhatFollows(lower) ||
                       CountOfToken(lower, state_.src_lang) != Count::kNone) {
      return false;
    }
    return !english_ || !IsDictionaryWord(state_, core) || IsDictionaryWord(state_, lower);
  }

  // The end of the run of words from i that MayBeRunWord, before `end`.
  size_t WordRunEnd(size_t i, size_t end) const {
    size_t run_end = i;
    while (run_end < end && (run_end == i || JoinedToNext(run_end - 1)) && !taken_[run_end] &&
           MayBeRunWord(run_end)) {
      ++run_end;
    }
    return run_end;
  }

  // Whether every word of [begin, end) is a label of one word of the
  // catalogues: the interface's own words ("Click Print Preview").
  bool AllLabels(size_t begin, size_t end) const {
    for (size_t i = begin; i < end; ++i) {
      if (!HasMarkerEntry(state_, kLabelMarker, Lower(i))) return false;
    }
    return true;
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

  // The names of the words [first, end) of a sentence; out of sentence
  // case only runs of two words or more after its first.
  void ReadRuns(size_t first, size_t end, bool in_sentence_case,
                std::vector<std::string>* found) {
    for (size_t i = first + 1; i < end;) {
      // Two capitalised words or more that the package holds as no phrase
      // in any letter case: a name, wherever they stand ("Sync your notes
      // with Paper Moon."), but where the first makes a phrase with a
      // capitalised opener ("Good Morning Anna"). In sentence case the
      // opener joins a run where it may, which the package then holds as
      // no phrase as written: a capital after it shows a name ("Rusty
      // Falcon is paused.", "Paper Lantern is not supported.").
      const size_t words_end = WordRunEnd(i, end);
      size_t words_begin = i;
      Joining joining = Joining::kNo;
      const bool after_opener = i == first + 1 && JoinedToNext(first) && MayBeRunWord(first);
      if (after_opener && in_sentence_case) {
        joining = OpenerJoining(first);
        if (joining != Joining::kNo) words_begin = first;
      }
      if (words_end >= words_begin + 2) {
        const bool name = words_begin == first
                              ? !IsKeyAsWritten(words_begin, words_end)
                              : !HeldAsPhrase(words_begin, words_end) &&
                                    !(after_opener && HeldAsPhrase(first, first + 2));
        if (name && !AllLabels(words_begin, words_end)) {
          Add(words_begin, words_end, found, /*undecided=*/joining == Joining::kUndecided);
        }
        // No word of it is a name of one word ("Say Good Morning").
        i = words_end;
        continue;
      }
      if (!in_sentence_case) {
        ++i;
        continue;
      }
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
      // A run of two words or more is the rule's above.
      if (any_held_small && run_end == begin + 1 && !IsKeyAsWritten(begin, run_end)) {
        Add(begin, run_end, found);
      }
      i = run_end;
    }
  }

  // Whether word i is a German adjective written with a capital: the
  // package holds it so, in small letters, or its stem without the ending
  // its noun gives it, as an adjective ("Stille", "Grüner", "Goldene").
  bool IsCapitalisedAdjective(size_t i) const {
    const absl::string_view core = words_[i].core;
    if (!IsCapitalisedWord(core)) return false;
    const std::string lower = Lower(i);
    const auto adjective = [&](absl::string_view spelling) {
      const uint32_t number = ExactWord(state_, spelling);
      return number != 0 && PartsOfSpeechOf(state_, number).find('a') != std::string::npos;
    };
    if (adjective(core) || adjective(lower)) return true;
    for (const absl::string_view ending : kAdjectiveEndings) {
      if (lower.size() >= ending.size() + 3 && absl::EndsWith(lower, ending) &&
          adjective(absl::string_view(lower).substr(0, lower.size() - ending.size()))) {
        return true;
      }
    }
    return false;
  }

  // Whether word i is no word the package holds as written ("Compass",
  // "Raven"): German writes its nouns with a capital, so a capitalised
  // word it holds only in small letters, or not at all, is a name's.
  bool HeldNotAsWritten(size_t i) const { return !IsDictionaryWord(state_, words_[i].core); }

  // Whether the package translates word i as itself, a word taken from
  // the other language ("Velvet": "velvet").
  bool TranslatesAsItself(size_t i) const {
    return AnyTranslationOf(i, [&](absl::string_view target) {
      return absl::EqualsIgnoreCase(target, words_[i].core);
    });
  }

  // Whether one of the package's translations of word i, as written, is
  // one that `holds`.
  template <typename Holds>
  bool AnyTranslationOf(size_t i, Holds holds) const {
    const uint32_t number = ExactWord(state_, words_[i].core);
    if (number == 0) return false;
    PhraseTable piece;
    TextTranslatePiece(state_, {number}, &piece);
    for (const auto& [key, candidates] : piece) {
      for (const DecoderTargetAndCost& candidate : candidates) {
        if (holds(absl::string_view(candidate.target))) return true;
      }
    }
    return false;
  }

  // What word i, in small letters, is as a finite verb of the third person
  // singular, a subject of one noun before it: an auxiliary or modal
  // ("ist", "kann"), another verb ("sendet"), or none. A form in "-t" that
  // ends its sentence may be a status's participle ("Sieben Ordner
  // exportiert.").
  enum class SingularVerb : uint8_t { kNone, kAuxiliary, kOther };
  SingularVerb SingularFiniteVerb(size_t i) const {
    const absl::string_view core = words_[i].core;
    if (!IsSmallLetterWord(core)) return SingularVerb::kNone;
    if (Closed().german_singular_finite_auxiliaries.HoldsAsWritten(core)) {
      return SingularVerb::kAuxiliary;
    }
    const uint32_t number = ExactWord(state_, core);
    return core.size() > 2 && core.back() == 't' && !OpensSentenceAfter(i) &&
                   i + 1 < words_.size() && number != 0 &&
                   PartsOfSpeechOf(state_, number).find('v') != std::string::npos
               ? SingularVerb::kOther
               : SingularVerb::kNone;
  }

  // Whether word i is a German noun as written ("Mondlicht").
  bool IsGermanNounAsWritten(size_t i) const {
    const uint32_t written = ExactWord(state_, words_[i].core);
    return written != 0 && HasNounSense(state_, written);
  }

  // Whether word i is a noun the catalogues name things of the interface
  // with ("Version", "Eingabe": a "_noun_" entry): a phrase of it is the
  // interface's own words ("Neue Version ist verfügbar").
  bool IsInterfaceNoun(size_t i) const {
    const absl::string_view core = words_[i].core;
    if (HasMarkerEntry(state_, "_noun_", core)) return true;
    // Its plural too ("Updates", "Dateien").
    for (const absl::string_view ending : {"s", "e", "n", "en", "er", "nen"}) {
      if (core.size() > ending.size() + 2 && absl::EndsWith(core, ending) &&
          HasMarkerEntry(state_, "_noun_", core.substr(0, core.size() - ending.size()))) {
        return true;
      }
    }
    return false;
  }

  bool AnyInterfaceNoun(size_t begin, size_t end) const {
    for (size_t k = begin; k < end; ++k) {
      if (IsInterfaceNoun(k)) return true;
    }
    return false;
  }

  // Whether the package translates word i into a word with a capital, a
  // name of the other language's own ("Januar": "January", "Montag"): such
  // a noun stands beside another ("Ende Januar").
  bool TranslatesIntoCapitalised(size_t i) const {
    return AnyTranslationOf(i, [](absl::string_view target) {
      return !target.empty() && absl::ascii_isupper(static_cast<unsigned char>(target[0]));
    });
  }

  // Whether the run [i, run_end) opens with two nouns side by side, which
  // no German phrase sets so with no article, preposition or case between
  // them ("Kupfer Kessel", "Nebel Garten"): each a noun as written, no
  // verb's infinitive ("Datei Speichern"), no number word ("Achter"), no
  // adjective ("Leere Liste", "Ton Aktiv") and no state, none a name of
  // the language ("Ende Januar"), not one word twice ("Haus Haus"), and
  // not both nouns the catalogues name things with (a compound written
  // apart: "Export Einstellungen").
  bool OpensWithNounsSideBySide(size_t i, size_t run_end) const {
    if (run_end < i + 2 || words_[i].core == words_[i + 1].core) return false;
    for (size_t k = i; k < i + 2; ++k) {
      const std::string lower = Lower(k);
      if (!IsGermanNounAsWritten(k) || HasVerbSense(lower) || IsCapitalisedAdjective(k) ||
          Closed().german_tail_prepositions.HoldsAsWritten(lower) ||
          IsStateWordAfterName(lower, state_.src_lang) ||
          ReadNumberWord(lower, state_.src_lang).has_value() ||
          CountOfToken(lower, state_.src_lang) != Count::kNone || TranslatesIntoCapitalised(k)) {
        return false;
      }
    }
    return !(IsInterfaceNoun(i) && IsInterfaceNoun(i + 1));
  }

  // Whether the text ends as a sentence does, with a full stop, "!" or
  // "?": a label's words open it with an adjective ("Maximaler Wert der
  // Reihe").
  bool TextEndsAsSentence() const {
    if (words_.empty()) return false;
    const absl::string_view after = AfterCore(words_.size() - 1);
    return after.find_first_of(".!?") != absl::string_view::npos && after.find("..") == absl::string_view::npos;
  }

  // Whether the run ending before word `after` is the subject of a status
  // that ends the sentence: a participle, after a singular auxiliary and
  // "nicht" or not ("Blaue Eule gespeichert.", "… wird nicht
  // unterstützt."), or a colon closes the run ("Blaue Eule: …"). A common
  // noun there takes an article, so such a run without one is a name; an
  // adjective after the auxiliary says nothing ("Kaltes Wasser ist gesund").
  bool StatusOrColonAfter(size_t after) const {
    if (after >= words_.size()) return false;
    if (AfterCore(after - 1).find(':') != absl::string_view::npos) return true;
    if (!JoinedToNext(after - 1)) return false;
    size_t k = after;
    if (Closed().german_singular_finite_auxiliaries.HoldsAsWritten(words_[k].core)) ++k;
    if (k < words_.size() && words_[k].core == "nicht" && JoinedToNext(k - 1)) ++k;
    if (k + 1 != words_.size() || !JoinedToNext(k - 1)) return false;
    const absl::string_view core = words_[k].core;
    if (!IsSmallLetterWord(core) || AfterCore(k).find_first_of(".!") == absl::string_view::npos) {
      return false;
    }
    if (IsRegularParticiple(core, "de")) return true;
    const uint32_t number = ExactWord(state_, core);
    return HasParticipleShape(core, "de") && number != 0 &&
           PartsOfSpeechOf(state_, number).find('v') != std::string::npos;
  }

  // Whether a plural finite verb follows the run ending before word
  // `after`: "sind", "haben", "werden", or a verb in "-en" that no "Sie"
  // follows ("Grüne Äpfel schmecken gut", but "Blaue Eule drucken Sie").
  bool PluralVerbAt(size_t after) const {
    if (after >= words_.size() || !JoinedToNext(after - 1)) return false;
    const absl::string_view core = words_[after].core;
    if (!IsSmallLetterWord(core)) return false;
    if (core == "sind" || core == "haben" || core == "werden" || core == "waren" ||
        core == "hatten" || core == "wurden") {
      return true;
    }
    if (core.size() < 4 || !absl::EndsWith(core, "en") || !HasVerbSense(core)) return false;
    return after + 1 >= words_.size() || Lower(after + 1) != "sie";
  }

  // Names of ordinary words in a German sentence, words [first, end):
  // German writes every noun with a capital, so a run of capitalised words
  // says little by itself.
  // - Two nouns side by side with no determiner before them are a name
  //   wherever they stand (OpensWithNounsSideBySide: "Verwenden Sie
  //   Kupfer Kessel.", "Mondlicht Radio sendet ab 8 Uhr."), held as no
  //   phrase.
  // - Inside the sentence a capitalised adjective after no determiner
  //   opens a name with the capitalised words after it ("Mit Grüner Zweig
  //   planen"), but a label the catalogues answer in title case ("Neue
  //   Notiz": "New Note"), and undecided where the package holds it as
  //   a phrase ("Stille Post"); after a determiner the two are a proper
  //   noun of the language ("das Rote Kreuz").
  // - So are capitalised words after no determiner that are each no word
  //   the package holds as written or one it translates as itself, held as
  //   no phrase ("von Velvet Compass"; but "im Ordner Urlaubsfotos").
  // - A run that opens a sentence of more words before its noun, with an
  //   adjective or a word the package does not know, is a name before a
  //   status or a colon (StatusOrColonAfter: "Blaue Eule gespeichert.",
  //   "Blaue Eule: …"), words before an auxiliary otherwise ("Kaltes
  //   Wasser ist gesund"), and undecided elsewhere ("Blaue Eule drucken Sie
  //   …"), as is one in brackets after other words ("Album (Stiller
  //   Hafen)"): a mass noun takes no article either. It stays words in a label,
  //   which opens with its adjective ("Maximaler Wert der Reihe"), in a sentence of it alone ("Gute Reise!"), where the
  //   package holds it as a phrase or one of its nouns is the interface's
  //   (IsInterfaceNoun: "Neue Version ist verfügbar"), before a plural verb
  //   ("Grüne Äpfel sind sauer"), and after an opening quotation mark,
  //   where a quotation opens ("Er sagte „Gute Nacht“"), but before a full
  //   verb of the third person singular ("„Goldene Möwe“ sendet").
  void ReadGermanRuns(size_t first, size_t end, std::vector<std::string>* found) {
    for (size_t i = first; i < end;) {
      // Most words open no run of two: told by their letters alone.
      if (i + 1 >= end || !IsCapitalisedWord(words_[i].core) ||
          !IsCapitalisedWord(words_[i + 1].core) || !JoinedToNext(i)) {
        ++i;
        continue;
      }
      const size_t run_end = WordRunEnd(i, end);
      if (run_end < i + 2) {
        ++i;
        continue;
      }
      const absl::string_view opener = words_[i].written.substr(
          0, static_cast<size_t>(words_[i].core.data() - words_[i].written.data()));
      const bool bracketed = !opener.empty() && opener.find_first_not_of("([{") == absl::string_view::npos;
      const bool opens = i == first || !opener.empty();
      // A preposition that opens the sentence opens no name: the words
      // after it are read as inside it ("Über Kupfer Kessel …").
      if (opens && Closed().german_tail_prepositions.HoldsAsWritten(Lower(i))) {
        ++i;
        continue;
      }
      if (opens) {
        const bool held = HeldAsPhrase(i, run_end);
        const SingularVerb verb =
            run_end < end && JoinedToNext(run_end - 1) ? SingularFiniteVerb(run_end) : SingularVerb::kNone;
        const bool adjective_or_unknown =
            IsCapitalisedAdjective(i) ||
            (ExactWord(state_, words_[i].core) == 0 && ExactWord(state_, Lower(i)) == 0);
        // With no verb after it: an adjective with the ending its noun gives
        // it ("Blaue Eule"; "Groß Wasser" holds none) or a word of no entry
        // that is no listed name ("Jacqueline Auto": a person and a noun),
        // before a noun ("Licht An" is a noun and its state).
        const bool opens_phrase =
            (IsCapitalisedAdjective(i) ? HasAdjectiveEnding(Lower(i))
                                       : !IsListedNameOfAnyLanguage(words_[i].core)) &&
            IsGermanNounAsWritten(i + 1) && !IsStateWordAfterName(Lower(i + 1), state_.src_lang);
        if (held) {
          // The package's own phrase.
        } else if (OpensWithNounsSideBySide(i, run_end) ||
                   (verb != SingularVerb::kNone && IsGermanNounAsWritten(i)) ||
                   (i == first && adjective_or_unknown && opens_phrase &&
                    StatusOrColonAfter(run_end) && !AnyInterfaceNoun(i + 1, run_end))) {
          Add(i, run_end, found);
        } else if (adjective_or_unknown &&
                   (verb == SingularVerb::kOther ||
                    (((i == first && run_end < words_.size() && verb != SingularVerb::kAuxiliary &&
                       TextEndsAsSentence()) ||
                      (bracketed && i > 0)) &&
                     opens_phrase && !PluralVerbAt(run_end) && !AnyInterfaceNoun(i + 1, run_end)))) {
          Add(i, run_end, found, /*undecided=*/true);
        }
      } else if (IsCapitalisedAdjective(i) && !MakesNoun(words_[i - 1].core)) {
        std::vector<absl::string_view> parts;
        for (size_t k = i; k < run_end; ++k) parts.push_back(words_[k].core);
        std::string answer;
        const bool held = GetSTT(state_, absl::StrJoin(parts, " "), &answer) || HeldAsPhrase(i, run_end);
        if (!held || !IsInTitleCase(answer)) Add(i, run_end, found, /*undecided=*/held);
      } else if (!MakesNoun(words_[i - 1].core) && !HeldAsPhrase(i, run_end) &&
                 !HeldAsPhrase(i - 1, i + 1)) {
        bool foreign = true;
        for (size_t k = i; k < run_end && foreign; ++k) {
          foreign = HeldNotAsWritten(k) || TranslatesAsItself(k);
        }
        // A number word before them counts them ("sieben Milliarden Ordner").
        if (foreign || (CountOfToken(Lower(i - 1), state_.src_lang) == Count::kNone &&
                        OpensWithNounsSideBySide(i, run_end))) {
          Add(i, run_end, found);
        }
      }
      i = run_end;
    }
  }

  // Whether an answer is written in title case, each word capitalised
  // ("New Note"): a label of the catalogues.
  static bool IsInTitleCase(absl::string_view answer) {
    const std::vector<absl::string_view> parts = absl::StrSplit(answer, ' ', absl::SkipEmpty());
    return parts.size() >= 2 && std::all_of(parts.begin(), parts.end(), [](absl::string_view part) {
             return absl::ascii_isupper(static_cast<unsigned char>(part[0]));
           });
  }

  // In a label in sentence case, two or more capitalised words after a
  // preposition are a name ("Recent pages in Paper Lantern"), but where
  // each is a catalogue label ("Add pages to Reading List": the
  // interface's own); one is the composer's ("Switch to Garden mode").
  void ReadLabelRuns(std::vector<std::string>* found) {
    // Capitalised words that open it, its first joining them as a
    // sentence's first joins a run, the others used in no label of the
    // catalogues ("Amber Falcon in the album"; not "Sync Progress of the
    // files": a verb before no finite verb; not "Missing Templates
    // folder").
    bool held_small = false;
    if (words_.size() >= 3 && JoinedToNext(0) &&
        MayBeNameWord(0, &held_small, /*label_refuses=*/false)) {
      bool any_held_small = false;
      const size_t run_end = RunEnd(1, words_.size(), &any_held_small);
      const Joining joining = run_end > 1 ? OpenerJoining(0) : Joining::kNo;
      if (joining != Joining::kNo && run_end < words_.size() &&
          (any_held_small || held_small) && !HeldAsPhrase(0, run_end) && !AllLabels(0, run_end) &&
          !AnyUsedInLabels(1, run_end)) {
        Add(0, run_end, found, /*undecided=*/joining == Joining::kUndecided);
      }
    }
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

  // In an English label in any case, two or more capitalised words that
  // are all a bracket holds and that the catalogues use in no label
  // (AnyUsedInLabels, and no "_label_" entry), held as no phrase, may be a
  // name ("Album (Copper Meadow)"; not "(Dark Mode)"): kept, and said to
  // be.
  void ReadBracketedRuns(std::vector<std::string>* found) {
    for (size_t i = 0; i + 1 < words_.size(); ++i) {
      const TextWord& word = words_[i];
      if (taken_[i] || word.core.empty() || word.core.data() == word.written.data() ||
          (word.written.front() != '(' && word.written.front() != '[')) {
        continue;
      }
      bool any_held_small = false;
      const size_t run_end = RunEnd(i, words_.size(), &any_held_small);
      if (run_end < i + 2 || AfterCore(run_end - 1).empty() ||
          PairCloserAt(AfterCore(run_end - 1), 0) == 0 || HeldAsPhrase(i, run_end)) {
        continue;
      }
      if (!AnyUsedInLabels(i, run_end)) Add(i, run_end, found, /*undecided=*/true);
    }
  }

  // Whether the catalogues use one of the English words [begin, end) in
  // their labels or name things of the interface with it ("_uses_",
  // "_noun_": "Templates", "Mode").
  bool AnyUsedInLabels(size_t begin, size_t end) const {
    for (size_t k = begin; k < end; ++k) {
      const std::string lower = Lower(k);
      if (LabelUsesOf(state_, lower).has_value() || HasMarkerEntry(state_, "_noun_", lower)) {
        return true;
      }
    }
    return false;
  }

  // Whether word i, right before a word of kNamePartMarker (`next_to_part`)
  // or before such a word of a name, is a name's with it: a name already,
  // or a capitalised word that is no closed word; in English one that may
  // be a run's, no command's opener where it opens the sentence; else, but
  // next to the part, a German word the package does not know or an
  // adjective with its ending, after no determiner.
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
    // A noun the package knows, but after an article ("Die Datei Plus"),
    // and before it an adjective with its ending after no determiner
    // ("Leise Feder Pro").
    const bool bare = i == 0 || !MakesNoun(words_[i - 1].core);
    return bare && (next_to_part || (IsCapitalisedAdjective(i) && HasAdjectiveEnding(lower)));
  }

  void ReadNameParts(std::vector<std::string>* found) {
    for (size_t i = 1; i < words_.size(); ++i) {
      if (taken_[i] || !JoinedToNext(i - 1) || !IsCapitalisedWord(words_[i].core) ||
          !HasMarkerEntry(state_, kNamePartMarker, words_[i].core)) {
        continue;
      }
      // A name found already takes the part after it ("Silver Ladder
      // Plus").
      if (taken_[i - 1]) {
        ExtendNameEndingAt(i - 1, found);
        continue;
      }
      if (!IsNamePartLead(i - 1, /*next_to_part=*/true)) continue;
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
  std::vector<std::string>* undecided_ = nullptr;
  // Where each name found stands, words [first, second).
  std::vector<std::pair<size_t, size_t>> spans_;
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

namespace {

// What the package holds a word in capitals as: in small letters and, in
// German, as a noun with its capital ("RAD": "Rad").
struct ClassesOfCapitals {
  bool held = false;
  bool noun = false;
  bool verb = false;
  bool adjective = false;
  bool adverb = false;
  // A German adjective with an ending the noun after it gives it ("NEUE").
  bool inflected = false;
};

void AddClassesOf(const MergedDictState& state, uint32_t number, ClassesOfCapitals* classes) {
  if (number == 0 || !IsKey(state, {number})) return;
  classes->held = true;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  classes->verb = classes->verb || senses.count("verb") != 0;
  classes->adjective = classes->adjective || senses.count("adjective") != 0;
  classes->adverb = classes->adverb || senses.count("adverb") != 0;
  // A sense filed under no part of speech is a noun where its German is
  // one (HasNounSense).
  classes->noun = classes->noun || senses.count("noun") != 0 ||
                  (senses.count("verb") + senses.count("adjective") + senses.count("adverb") == 0 &&
                   HasNounSense(state, number));
}

ClassesOfCapitals ClassesOf(const MergedDictState& state, absl::string_view word,
                            const std::string& lower) {
  ClassesOfCapitals classes;
  AddClassesOf(state, ExactWord(state, lower), &classes);
  if (state.src_lang != "de") return classes;
  const std::string noun = absl::StrCat(word.substr(0, 1), absl::string_view(lower).substr(1));
  AddClassesOf(state, ExactWord(state, noun), &classes);
  for (const absl::string_view ending : kAdjectiveEndings) {
    if (lower.size() < ending.size() + 3 || !absl::EndsWith(lower, ending)) continue;
    ClassesOfCapitals stem;
    AddClassesOf(state, ExactWord(state, absl::string_view(lower).substr(0, lower.size() - ending.size())),
                 &stem);
    if (stem.adjective) {
      classes.held = classes.adjective = classes.inflected = true;
      break;
    }
  }
  return classes;
}

// Whether a word in capitals is one written for weight by its class,
// wherever it stands: a quantifier, a number, a negation, a frequency
// adverb, a state, "yes" or "no" (IsWeightWord).
bool IsStressedByClass(absl::string_view lower, absl::string_view language) {
  return IsWeightWord(lower, language) || Closed().yes_and_no.HoldsAsWritten(lower) ||
         IsStateWordAfterName(lower, language);
}

// Whether the word after one in capitals is a noun it stands before: in
// English one the package holds as a noun, in small letters, or a
// capitalised word (a name's: "GNOME Text Editor"); in German a
// capitalised word but a closed one ("Sie").
bool IsNounAfter(const MergedDictState& state, absl::string_view after) {
  if (after.size() < 2 || !HasLetter(after)) return false;
  const bool capitalised = IsCapitalisedWord(after);
  if (state.src_lang == "de") {
    return capitalised && !IsClosedGermanWord(absl::AsciiStrToLower(after));
  }
  if (capitalised) return !IsClosedEnglishWord(absl::AsciiStrToLower(after));
  return IsSmallLetterWord(after) && HasNounSense(state, ExactWord(state, after));
}

// Whether a state follows a word, or a form of "be"/"sein" and a state
// ("GN on", "MIST is on", "RAD ist aus").
bool IsStateAfter(absl::string_view after, absl::string_view after_next,
                  absl::string_view language) {
  const std::string lower = absl::AsciiStrToLower(after);
  if (IsStateWordAfterName(lower, language)) return true;
  return Closed().words_before_stressed_adjective.HoldsAsWritten(lower) &&
         !Closed().articles.HoldsAsWritten(lower) &&
         IsStateWordAfterName(absl::AsciiStrToLower(after_next), language);
}

}  // namespace

bool HoldsWordOfCapitals(const MergedDictState& state, absl::string_view word) {
  return ClassesOf(state, word, absl::AsciiStrToLower(word)).held;
}

CapitalsRead ReadWordInCapitals(const MergedDictState& state, absl::string_view word,
                                const CapitalsPlace& place) {
  // Two letters are mostly an abbreviation ("KT", "HO"): these few are words.
  static const WordSet* const kShortWordsForWeight = new WordSet({"ja", "no", "go", "up", "on", "an"});
  // Keys an interface names in capitals ("Press ENTER").
  static const WordSet* const kKeyNames = new WordSet({
      "enter", "return", "escape", "esc", "tab", "space", "home", "end", "delete", "insert",
      "shift", "backspace", "pause", "eingabe", "ende", "entf", "einfg", "leertaste", "umschalt"});
  const std::string before_lower = absl::AsciiStrToLower(place.before);
  const std::string lower = absl::AsciiStrToLower(word);
  if (place.quoted || NamesWhatFollows(before_lower) ||
      kKeyNames->HoldsAsWritten(lower)) {
    return CapitalsRead::kName;
  }
  // An entry in capitals is an acronym of the package, unless the package
  // marks it as translated ("AND").
  if (place.before_colon || !IsAcronymShaped(word, /*digits=*/false) ||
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
  if (place.state_pair || IsStressedByClass(lower, state.src_lang)) return CapitalsRead::kEmphasis;
  const ClassesOfCapitals classes = ClassesOf(state, word, lower);
  // The catalogues translate it: a word written in capitals ("AND",
  // "TAG"), or an acronym whose translation the acronym rules write
  // ("UAE").
  if (HasNameEntry(state, kTranslatedAcronymMarker, word)) {
    return classes.held ? CapitalsRead::kEmphasis : CapitalsRead::kAcronym;
  }
  const bool before_noun = IsNounAfter(state, place.after);
  // An adverb, but one that is an adjective before its noun ("FAST mode").
  if (classes.adverb && !classes.noun && !classes.verb && !(classes.adjective && before_noun)) {
    return CapitalsRead::kEmphasis;
  }
  // What a question of place asks for is a thing ("Where is DIM?").
  const std::string before_before = absl::AsciiStrToLower(place.before_before);
  const bool asked_where = (before_before == "where" || before_before == "wo") &&
                           Closed().words_before_stressed_adjective.Holds(before_lower);
  if (asked_where && (!classes.held || classes.noun || classes.verb)) {
    return classes.held ? CapitalsRead::kName : CapitalsRead::kAcronym;
  }
  // An adjective asked for is no emphasis either, though it may be the
  // word: kept, and said so ("Wo ist HELL?").
  if (classes.adjective && !asked_where &&
      (Closed().words_before_stressed_adjective.Holds(before_lower) ||
       (classes.inflected && before_noun))) {
    return CapitalsRead::kEmphasis;
  }
  if (!classes.held || classes.noun || classes.verb) {
    // A determiner that counts nothing: a quantifier before it is weight
    // on the word ("alle DATEN").
    const bool after_determiner = MakesNoun(place.before) && !IsWeightWord(before_lower, state.src_lang);
    if (after_determiner || before_noun || place.before_hyphen ||
        IsStateAfter(place.after, place.after_next, state.src_lang)) {
      return classes.held ? CapitalsRead::kName : CapitalsRead::kAcronym;
    }
  }
  return classes.held ? CapitalsRead::kUndecided : CapitalsRead::kAcronym;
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
  if (!lone_letter && !MayHoldNamedWords(text) && std::none_of(text.begin(), text.end(), [](char c) {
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
    return word.written.find_first_of("%{}$") == absl::string_view::npos &&
           IsWordInSmallLetters(word.core);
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
    // A number sign in capitals is no acronym ("NR. 6", "NO. SEVEN").
    const size_t core_end = static_cast<size_t>(core.data() - words[i].written.data()) + core.size();
    if (i + 1 < words.size() && Closed().number_sign_words.Holds(core) &&
        words[i].written.substr(core_end, 1) == "." &&
        IsNumberedBySign(words[i + 1].core, state.src_lang)) {
      continue;
    }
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
      CapitalsRead read = CapitalsRead::kAcronym;
      if (acronyms && !one_word && acronyms_of_word.size() == 1 && acronyms_of_word[0] == core) {
        CapitalsPlace place;
        place.opens_sentence = i == 0 || words[i - 1].ends_sentence;
        place.before = place.opens_sentence ? absl::string_view() : before;
        if (!place.opens_sentence && i >= 2 && !words[i - 2].ends_sentence) {
          place.before_before = words[i - 2].core;
        }
        // A mark after the word parts it from the next ("DATEN, Bilder").
        const bool marked = core.data() + core.size() != words[i].written.data() + words[i].written.size();
        place.after = marked ? absl::string_view() : after;
        if (!place.after.empty() && i + 2 < words.size() && !words[i + 1].ends_sentence) {
          place.after_next = words[i + 2].core;
        }
        place.quoted = IsQuoted(words[i].written, core);
        place.before_colon = IsBeforeColon(words[i].written, core);
        read = ReadWordInCapitals(state, core, place);
      }
      if (read == CapitalsRead::kUndecided && undecided != nullptr) {
        undecided->emplace_back(core);
      }
      name = read == CapitalsRead::kName || read == CapitalsRead::kUndecided ||
             (read == CapitalsRead::kAcronym &&
              std::all_of(acronyms_of_word.begin(), acronyms_of_word.end(),
                          [&](absl::string_view acronym) {
                            return KeepsAcronym(state, acronym, one_word, acronyms, before, after);
                          }));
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
    if (!name && core == words[i].core &&
        IsLoneLetter(words[i].written, words[i].core, /*ends_text=*/i + 1 == words.size())) {
      name = !IsOneLetterWord(core, state.src_lang);
    }
    if (name) names.emplace_back(core);
  }
  ReadNamedWords(state, words, &names, undecided);
  for (std::string& name : WordNameReader(state, words, names).Read(undecided)) {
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
