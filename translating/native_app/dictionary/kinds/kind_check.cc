#include "translating/native_app/dictionary/kinds/kind_check.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/tenses/modal_clauses.h"
#include "translating/native_app/dictionary/tenses/tense_readers.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {
namespace {

// The words of a command's sentence besides its verb whose noun senses are
// looked up: a command is short, and its object comes early.
constexpr size_t kMaxLookedUpWords = 6;

// A German infinitive's ending ("kopieren", "ändern", "wechseln").
bool HasInfinitiveEnding(absl::string_view word) {
  return word.size() > 3 &&
         (absl::EndsWith(word, "en") || absl::EndsWith(word, "ern") || absl::EndsWith(word, "eln"));
}

// The word of a verb sense that a command puts first or, in German, last,
// in small letters: German writes a phrase's infinitive last ("auf den
// neuesten Stand bringen": "bringen", "sich anmelden": "anmelden"),
// English its verb first ("log in": "log", "to open": "open").
std::string VerbWordOf(absl::string_view sense, absl::string_view target) {
  std::vector<absl::string_view> words;
  for (absl::string_view word : absl::StrSplit(sense, ' ', absl::SkipEmpty())) {
    if (word.front() == '(' || word.back() == ')' || Closed().sense_words_of_no_verb.Holds(word)) continue;
    words.push_back(word);
  }
  if (words.empty()) return std::string();
  return InSmallLetters(target == "de" ? words.back() : words.front());
}

// Whether a verb sense may open a command: an infinitive ("aktualisieren",
// "update"), no auxiliary or modal ("konnte", "could", "sein").
bool IsCommandVerb(absl::string_view verb, absl::string_view language) {
  if (verb.empty()) return false;
  if (language == "de") {
    return HasInfinitiveEnding(verb) && !IsGermanAuxiliary(verb) && !IsGermanModal(verb);
  }
  return !Closed().english_auxiliaries_no_command_verb.Holds(verb);
}

// The verbs a word of the source may be in the target language, each as a
// command puts it: its verb senses, a sense the package tags with no part
// of speech that has a German infinitive's shape where the word may be a
// verb ("export": "exportieren"; not "fuzzy": "benommen"), and the verb
// the package's labels give it (for a word that is no command's verb, only
// where the others give none).
// A German verb of more than one word ("neu berechnen") is also kept whole, in
// small letters: a command that opens with it opens with its verb.
void AddVerbOfWords(absl::string_view sense, absl::string_view target,
                    std::vector<std::string>* verbs) {
  if (target != "de") return;
  std::vector<std::string> words;
  for (absl::string_view word : absl::StrSplit(sense, ' ', absl::SkipEmpty())) {
    if (word.front() == '(' || word.back() == ')' || absl::EqualsIgnoreCase(word, "sich")) continue;
    words.push_back(InSmallLetters(word));
  }
  if (words.size() > 1) AddNew(absl::StrJoin(words, " "), verbs);
}

void AddVerbsOf(const MergedDictState& state, absl::string_view word, absl::string_view target,
                const std::function<std::string(absl::string_view)>& label_verb,
                bool labels_always, std::vector<std::string>* verbs) {
  const uint32_t number = SourceWordNumber(state, word);
  Lexicon senses;
  if (number != 0) LexiconOfSourceWord(state, number, &senses);
  const size_t known = verbs->size();
  absl::optional<bool> may_be_verb;
  for (const auto& [part, sense] : senses) {
    bool untagged_infinitive = part.empty() && target == "de" &&
                               sense.find(' ') == std::string::npos && !OpensWithCapital(sense) &&
                               HasInfinitiveEnding(sense);
    if (untagged_infinitive && !may_be_verb.has_value()) {
      may_be_verb = PartsOfSpeechOf(state, number).find('v') != std::string::npos;
    }
    untagged_infinitive = untagged_infinitive && *may_be_verb;
    if (part != "verb" && !untagged_infinitive) continue;
    std::string verb = VerbWordOf(sense, target);
    if (IsCommandVerb(verb, target)) {
      AddNew(std::move(verb), verbs);
      AddVerbOfWords(sense, target, verbs);
    }
  }
  // The labels' verb: a command's or a label's always ("move":
  // "verschieben" beside "bewegen"), a statement's opener's where the
  // dictionaries give none.
  if (label_verb != nullptr && (labels_always || verbs->size() == known)) {
    const std::string sense = label_verb(InSmallLetters(word));
    const std::string verb = sense.empty() ? sense : VerbWordOf(sense, target);
    if (IsCommandVerb(verb, target)) {
      AddNew(verb, verbs);
      AddVerbOfWords(sense, target, verbs);
    }
  }
}

// The verbs of every candidate the package gives a phrasal verb's key
// ("sign out": "abmelden", "austragen"; "set up": "einrichten"), each as
// a command puts it: the decoder takes any of them, not only the
// whole-input entry.
void AddPhrasalVerbsOf(const MergedDictState& state, absl::string_view verb,
                       absl::string_view particle, absl::string_view target,
                       std::vector<std::string>* verbs) {
  const std::vector<uint32_t> numbers = {SourceWordNumber(state, verb),
                                         SourceWordNumber(state, particle)};
  if (numbers[0] == 0 || numbers[1] == 0) return;
  PhraseTable table;
  TextTranslatePiece(state, numbers, &table);
  for (const auto& [key, candidates] : table) {
    if (key.find(' ') == std::string::npos) continue;
    for (const DecoderTargetAndCost& candidate : candidates) {
      // The verb word alone: a candidate may hold an object ("fill in":
      // "ein Formular ausfüllen"), which no answer need open with.
      std::string word = VerbWordOf(candidate.target, target);
      if (IsCommandVerb(word, target)) AddNew(std::move(word), verbs);
    }
  }
}

// Whether a sentence holds a finite auxiliary or modal.
bool HoldsFiniteAuxiliary(const TextReading& reading, const TextSentence& sentence) {
  for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
    const absl::string_view word = reading.TokenText(i);
    if (reading.language() == "de" ? IsGermanAuxiliary(word) || IsGermanModal(word)
                                   : IsEnglishFiniteAuxiliary(word)) {
      return true;
    }
  }
  return false;
}

// The tokens with letters of a sentence.
size_t WordsOfSentence(const TextReading& reading, const TextSentence& sentence) {
  size_t words = 0;
  for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
    if (HasLetter(reading.TokenText(i))) ++words;
  }
  return words;
}

// Whether a sentence ends with a finishing mark (".", "!", "?").
bool EndsWithMark(const TextReading& reading, const TextSentence& sentence) {
  for (size_t i = sentence.end_token; i > sentence.first_token; --i) {
    const absl::string_view token = reading.TokenText(i - 1);
    if (token == "." || token == "!" || token == "?") return true;
    if (HasLetter(token) || reading.tokens()[i - 1].kept != KeptAs::kNotKept) return false;
  }
  return false;
}

// The first token of a sentence with a letter or digit, or its end.
size_t OpenerOf(const TextReading& reading, const TextSentence& sentence) {
  for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
    const absl::string_view token = reading.TokenText(i);
    if (reading.tokens()[i].kept != KeptAs::kNotKept || HasLetter(token) ||
        std::any_of(token.begin(), token.end(), absl::ascii_isdigit)) {
      return i;
    }
  }
  return sentence.end_token;
}

// Question marks outside kept tokens: a kept token's are counted by the
// kept tokens' check.
size_t QuestionMarksOutsideKept(const TextReading& reading, size_t* in_kept) {
  size_t marks = 0;
  *in_kept = 0;
  for (const TextToken& token : reading.tokens()) {
    const absl::string_view text = reading.TokenText(token);
    const size_t count = std::count(text.begin(), text.end(), '?');
    (token.kept != KeptAs::kNotKept ? *in_kept : marks) += count;
  }
  return marks;
}

std::string KindChange(SentenceKind kind, absl::string_view what) {
  return absl::StrCat("the ", SentenceKindName(kind), " ", what);
}

// Whether an English answer holds "do", "does" or "did" as a word: only
// then can it ask by inversion.
bool HoldsDoForm(absl::string_view answer) {
  for (size_t at = 0; at < answer.size();) {
    if (!absl::ascii_isalpha(static_cast<unsigned char>(answer[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < answer.size() && absl::ascii_isalpha(static_cast<unsigned char>(answer[end]))) {
      ++end;
    }
    const absl::string_view word = answer.substr(at, end - at);
    if (Closed().english_do_forms.Holds(word)) return true;
    at = end;
  }
  return false;
}

bool AsksNothing(const TextSentence& sentence) {
  return !sentence.asked &&
         (sentence.kind == SentenceKind::kStatement || sentence.kind == SentenceKind::kCommand);
}

// Which tokens of the answer stand for which sentence of the source: the
// whole answer for a source of one sentence, sentence for sentence where
// both hold as many; none where they do not pair up.
std::vector<std::pair<size_t, size_t>> AnswerSentences(const TextReading& reading,
                                                       const TextReading& read) {
  std::vector<std::pair<size_t, size_t>> spans;
  if (reading.sentences().size() == 1) {
    spans.emplace_back(0, read.tokens().size());
  } else if (reading.sentences().size() == read.sentences().size()) {
    for (const TextSentence& sentence : read.sentences()) {
      spans.emplace_back(sentence.first_token, sentence.end_token);
    }
  }
  return spans;
}

bool IsClauseBreak(absl::string_view token) {
  return EndsClauseMark(token) || token == "(" || token == "[" ||
         Closed().clause_break_words.Holds(token);
}

// Whether German token i closes a clause with a subject: one a
// subordinating conjunction or a pronoun opens ("bevor Sie gehen", "dass
// es fehlt"), or where a subject pronoun stands right before it.
bool ClosesSubordinateClause(const TextReading& reading, const TextSentence& sentence, size_t i) {
  const WordSet& openers = Closed().german_clause_openers_with_subject;
  if (i > sentence.first_token && openers.HoldsIgnoringAsciiCase(reading.TokenText(i - 1))) {
    return true;
  }
  size_t opener = i;
  while (opener > sentence.first_token && !IsClauseBreak(reading.TokenText(opener - 1))) {
    --opener;
  }
  return opener < i && openers.HoldsIgnoringAsciiCase(reading.TokenText(opener));
}

// Whether German token i closes a clause a subordinating conjunction and
// a subject pronoun open, after an object ("bevor Sie den Befehl
// ausführen"; not "bevor Sie gehen").
bool ClosesAfterObject(const TextReading& reading, const TextSentence& sentence, size_t i) {
  size_t opener = i;
  while (opener > sentence.first_token && !IsClauseBreak(reading.TokenText(opener - 1))) {
    --opener;
  }
  return opener + 3 < i + 1 && opener + 2 < i &&
         Closed().german_clause_openers_with_subject.HoldsIgnoringAsciiCase(
             reading.TokenText(opener)) &&
         Closed().german_subject_pronouns.HoldsIgnoringAsciiCase(reading.TokenText(opener + 1));
}

// Words that may stand before a command's verb in its clause or after it:
// "Bitte speichern", "Do not save", "Now restart", "Datei nicht speichern".
bool IsBesideVerb(absl::string_view word) {
  return Closed().words_beside_command_verb.Holds(word);
}

bool IsWordToken(const TextReading& read, size_t i) {
  return HasLetter(read.TokenText(i)) && !read.tokens()[i].number.has_value();
}

// The first and last word of each clause of a span of the answer.
std::vector<std::pair<size_t, size_t>> ClauseEnds(const TextReading& read, size_t begin,
                                                  size_t end) {
  std::vector<std::pair<size_t, size_t>> clauses;
  size_t first = end;
  size_t last = end;
  const auto close = [&] {
    if (first != end) clauses.emplace_back(first, last);
    first = last = end;
  };
  for (size_t i = begin; i < end; ++i) {
    const absl::string_view text = read.TokenText(i);
    if (IsClauseBreak(text)) {
      close();
      continue;
    }
    if (!IsWordToken(read, i)) continue;
    if (first == end && IsBesideVerb(text)) continue;
    if (first == end) first = i;
    if (!IsBesideVerb(text)) last = i;
  }
  close();
  return clauses;
}

bool IsVerbWord(absl::string_view word, const std::vector<std::string>& verbs, bool german) {
  const std::string lower = InSmallLetters(word);
  for (const std::string& verb : verbs) {
    if (lower == verb) return true;
    // A du-form: "Kopiere die Datei".
    if (german && verb.size() > 4 && verb.back() == 'n' &&
        absl::string_view(verb).substr(0, verb.size() - 1) == lower) {
      return true;
    }
  }
  return false;
}

// Whether a German clause writes the verb split, its particle last
// ("Melden Sie sich an" of "anmelden").
bool IsSplitVerb(absl::string_view first, absl::string_view last,
                 const std::vector<std::string>& verbs) {
  const std::string particle = InSmallLetters(last);
  if (!IsGermanSeparableParticle(particle)) return false;
  const std::string joined = absl::StrCat(particle, InSmallLetters(first));
  return IsIn(joined, verbs);
}

// Whether an answer's clause is worded as a German command is: a verb with
// "Sie" after it first ("Stellen Sie sicher"), or an infinitive in small
// letters last ("Datei kopieren").
bool IsGermanCommandClause(const TextReading& read, size_t first, size_t last) {
  if (first + 1 < read.tokens().size() && read.TokenText(first + 1) == "Sie") return true;
  return read.tokens()[last].letter_case == LetterCase::kLower &&
         HasInfinitiveEnding(read.TokenText(last));
}

// The first word of a span, past the words that may stand before a verb.
size_t FirstWord(const TextReading& read, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    if (IsWordToken(read, i) && !IsBesideVerb(read.TokenText(i))) return i;
    if (read.tokens()[i].number.has_value() || read.tokens()[i].kept != KeptAs::kNotKept) {
      return end;
    }
  }
  return end;
}

size_t NextWordToken(const TextReading& read, size_t i, size_t end) {
  for (size_t k = i + 1; k < end; ++k) {
    const absl::string_view text = read.TokenText(k);
    if (HasLetter(text) || read.tokens()[k].kept != KeptAs::kNotKept) return k;
    if (!IsQuotationMark(text)) return end;
  }
  return end;
}

bool OpensEnglishObject(absl::string_view word) {
  return Closed().english_object_openers_of_answers.Holds(word);
}

// Prepositions and conjunctions, after which a noun goes on as a phrase.
bool IsEnglishLinkWord(absl::string_view word) {
  return Closed().english_link_words.Holds(word);
}

// A command whose answer holds its verb in no place a command puts it
// (first in a clause, or in German last or split around it) and opens with
// a noun instead: the verb's own noun before its object ("Kopie 2 Dateien"
// for "Copy 2 files."), or in English a noun of the source with the verb
// after it, in the German order ("File copy" for "Datei kopieren").
// Whether an English answer to a German command keeps the German order: no
// clause opens with the command's verb, which stands after its object
// ("Sechs Seiten jetzt kopieren?": "Six pages now copy?").
bool CommandVerbCameLast(const TextReading& read, size_t begin, size_t end,
                         const std::vector<std::string>& verbs,
                         const std::vector<std::string>& other_verbs) {
  // A verb after a word, a number or a kept token of its own clause; a
  // parenthesis neither opens nor closes one ("The pages (877 files) now
  // scroll?"). In a clause a verb opens, the senses of that verb may come
  // again as nouns ("Save the file": "file" is a sense of "speichern"), but
  // another verb of the source may not ("Keep the pages sort").
  enum class Opened { kNone, kByVerb, kByOther } opened = Opened::kNone;
  bool after_other = false;
  // A word and the word "/" joins to it stand in one place ("Show/Hide
  // Ruler").
  bool before_word = false;
  for (size_t i = begin; i < end; ++i) {
    const absl::string_view text = read.TokenText(i);
    if (text == "(" || text == ")" || text == "[" || text == "]") continue;
    if (text == "/") {
      after_other = before_word;
      continue;
    }
    before_word = after_other;
    if (IsClauseBreak(text)) {
      after_other = false;
      opened = Opened::kNone;
      continue;
    }
    const bool verb = IsVerbWord(text, verbs, /*german=*/false);
    const bool other = IsVerbWord(text, other_verbs, /*german=*/false);
    if (verb || other) {
      if (!after_other) {
        opened = verb ? Opened::kByVerb : Opened::kByOther;
      } else if (opened == Opened::kNone || (opened == Opened::kByVerb && other && !verb) ||
                 (opened == Opened::kByOther && verb && !other)) {
        return true;
      }
    }
    // "First" is an ordinal, and a word beside the verb.
    if (IsBesideVerb(text)) continue;
    const TextToken& token = read.tokens()[i];
    after_other = after_other || IsWordToken(read, i) || token.number.has_value() ||
                  token.kept != KeptAs::kNotKept;
  }
  return false;
}

// Whether an English answer puts the verb of a German subordinate clause
// after a word that is no subject ("before you the order execute"): after
// its conjunction and subject pronoun it stands next ("before you go").
bool SubordinateVerbCameLast(const TextReading& read, size_t begin, size_t end,
                             const std::vector<std::string>& verbs) {
  if (verbs.empty()) return false;
  for (size_t i = begin + 1; i < end; ++i) {
    if (!IsWordToken(read, i) || !IsVerbWord(read.TokenText(i), verbs, /*german=*/false)) continue;
    const size_t before = i - 1;
    if (!IsWordToken(read, before)) continue;
    const std::string word = InSmallLetters(read.TokenText(before));
    if (!Closed().english_subject_pronouns.Holds(word) && !IsEnglishFiniteAuxiliary(word) &&
        word != "to" && !IsClauseBreak(word) && !Closed().english_clause_openers.Holds(word)) {
      return true;
    }
  }
  return false;
}

bool CommandCameOutAsNounPhrase(const TextReading& read, size_t begin, size_t end,
                                const std::vector<std::string>& verbs,
                                const std::vector<std::string>& verb_nouns,
                                const std::vector<std::string>& nouns, bool german) {
  for (const auto& [first, last] : ClauseEnds(read, begin, end)) {
    if (IsVerbWord(read.TokenText(first), verbs, german) ||
        (german && IsVerbWord(read.TokenText(last), verbs, german))) {
      return false;
    }
    if (german && (IsSplitVerb(read.TokenText(first), read.TokenText(last), verbs) ||
                   IsGermanCommandClause(read, first, last))) {
      return false;
    }
  }
  const size_t opener = FirstWord(read, begin, end);
  if (opener == end) return false;
  // An answer with a finite verb is a clause, whatever the source's first
  // word read as ("Log für %s ist leer").
  for (size_t i = begin; i < end; ++i) {
    const absl::string_view word = read.TokenText(i);
    if (german ? IsGermanAuxiliary(word) || IsGermanModal(word) : IsEnglishFiniteAuxiliary(word)) {
      return false;
    }
  }
  const std::string first = InSmallLetters(read.TokenText(opener));
  if (!german && IsIn(first, nouns)) {
    for (size_t i = opener + 1; i < end; ++i) {
      if (IsVerbWord(read.TokenText(i), verbs, /*german=*/false)) return true;
    }
  }
  if (!IsIn(first, verb_nouns)) return false;
  // What follows the verb's noun: a genitive, a preposition or an
  // adjective makes it the nominal wording a catalogue may give a command
  // ("Abfrage der Datenbank", "Liste aller Komponenten", "Copy of the
  // file"); its object right after it, a number or a sign does not.
  size_t next = opener + 1;
  while (next < end && IsQuotationMark(read.TokenText(next))) ++next;
  if (next == end) return false;
  const TextToken& token = read.tokens()[next];
  const absl::string_view word = read.TokenText(next);
  if (token.number.has_value() || token.letter_case == LetterCase::kNoLetters) {
    return !EndsClauseMark(word) && word != "(" && word != "[";
  }
  if (german) {
    return token.letter_case == LetterCase::kCapitalised ||
           token.letter_case == LetterCase::kCapitals;
  }
  return !OpensEnglishObject(word) && !IsEnglishLinkWord(word);
}

// A statement whose answer opens with a verb that its first word may be,
// used as a command's: "Aktualisieren Abstand ist zu kurz." for "Update
// interval is too short.", "Save the file failed." for "Speichern der
// Datei ist fehlgeschlagen.". A German infinitive that is the subject
// ("Herunterladen ist abgeschlossen", "Herunterladen der Datei") is right.
bool StatementCameOutAsCommand(const TextReading& read, size_t begin, size_t end,
                               const std::vector<std::string>& verbs, bool german,
                               bool noun_subject) {
  const size_t opener = FirstWord(read, begin, end);
  if (opener == end || !IsIn(InSmallLetters(read.TokenText(opener)), verbs)) return false;
  const size_t next = NextWordToken(read, opener, end);
  if (next == end) return false;
  if (german) {
    const LetterCase letter_case = read.tokens()[next].letter_case;
    // An infinitive in small letters opens no subject, whatever follows
    // but a finite verb ("herunterladen ist fehlgeschlagen" after a colon).
    const absl::string_view after = read.TokenText(next);
    // Where the source's first word is its subject's noun, the verb before
    // a word in small letters is no subject either ("Importieren log ist
    // leer").
    const bool lower_opener =
        (read.tokens()[opener].letter_case == LetterCase::kLower ||
         (noun_subject && letter_case == LetterCase::kLower)) &&
        !IsGermanAuxiliary(after) && !IsGermanModal(after);
    return lower_opener || letter_case == LetterCase::kCapitalised ||
           letter_case == LetterCase::kCapitals || read.tokens()[next].kept != KeptAs::kNotKept;
  }
  return OpensEnglishObject(read.TokenText(next));
}

// Whether a German answer opens as a command does, with an infinitive with
// a capital before an article or a word in small letters ("Rücken die
// Seiten"): it then says a verb, which must be one of the command's.
bool OpensWithOtherInfinitive(const TextReading& read, size_t begin, size_t end,
                              const std::vector<std::string>& verb_nouns,
                              const std::vector<std::string>& nouns) {
  const size_t opener = FirstWord(read, begin, end);
  if (opener == end || read.tokens()[opener].letter_case != LetterCase::kCapitalised) {
    return false;
  }
  // A noun of the source's words ("Garten" of "garden") is no verb.
  const std::string lower = InSmallLetters(read.TokenText(opener));
  if (!HasInfinitiveEnding(lower) || IsIn(lower, verb_nouns) || IsIn(lower, nouns)) return false;
  const size_t next = NextWordToken(read, opener, end);
  return next != end && (IsSameWord(read.TokenText(next), "Sie") ||
                         read.tokens()[next].letter_case == LetterCase::kLower);
}

// Whether the answer to a command says one of its verbs at all: a form a
// command writes, or split around its clause ("Melden Sie sich an").
bool HoldsVerb(const TextReading& read, size_t begin, size_t end,
               const std::vector<std::string>& verbs, bool german) {
  for (size_t i = begin; i < end; ++i) {
    if (IsVerbWord(read.TokenText(i), verbs, german)) return true;
  }
  if (!german) return false;
  for (const auto& [first, last] : ClauseEnds(read, begin, end)) {
    if (IsSplitVerb(read.TokenText(first), read.TokenText(last), verbs)) return true;
  }
  // A verb split around a pair of states, each side its particle
  // ("Schalten das Radio an oder aus").
  const size_t opener = FirstWord(read, begin, end);
  for (size_t i = opener + 1; opener < end && i < end; ++i) {
    const auto joins = [&](size_t k) {
      return k > opener && k < end &&
             Closed().state_joining_words.Holds(InSmallLetters(read.TokenText(k)));
    };
    if (IsWordToken(read, i) && IsSplitVerb(read.TokenText(opener), read.TokenText(i), verbs) &&
        (joins(i + 1) || joins(i - 1))) {
      return true;
    }
  }
  return false;
}

// Whether the words from token `first` on say one of the verbs of more
// than one word ("Neu berechnen", "Fertig stellen").
bool OpensWithVerbOfWords(const TextReading& read, size_t first, size_t end,
                          const std::vector<std::string>& verbs) {
  for (const std::string& verb : verbs) {
    const std::vector<absl::string_view> words = absl::StrSplit(verb, ' ', absl::SkipEmpty());
    if (words.size() < 2) continue;
    size_t at = first;
    bool said = true;
    for (const absl::string_view word : words) {
      if (at >= end || !IsSameWord(read.TokenText(at), word)) {
        said = false;
        break;
      }
      at = NextWordToken(read, at, end);
    }
    if (said) return true;
  }
  return false;
}

// Whether a German answer to a command holds the verb inside a clause with
// no "Sie" after it: neither first nor last, as a German command puts it
// ("Abschließend drucken 857 Dateien im Album.").
bool CommandVerbInside(const TextReading& read, size_t begin, size_t end,
                       const std::vector<std::string>& verbs) {
  bool inside = false;
  for (const auto& [first, last] : ClauseEnds(read, begin, end)) {
    if (IsVerbWord(read.TokenText(first), verbs, /*german=*/true) ||
        IsVerbWord(read.TokenText(last), verbs, /*german=*/true) ||
        IsSplitVerb(read.TokenText(first), read.TokenText(last), verbs) ||
        OpensWithVerbOfWords(read, first, end, verbs) || IsGermanCommandClause(read, first, last)) {
      return false;
    }
    for (size_t i = first + 1; i < last; ++i) {
      if (!IsVerbWord(read.TokenText(i), verbs, /*german=*/true)) continue;
      const size_t next = NextWordToken(read, i, end);
      if (next == end || !IsSameWord(read.TokenText(next), "Sie")) inside = true;
    }
  }
  return inside;
}

// Whether an English word is or holds a finite auxiliary: "is", "do",
// "I'm", "isn't", "what's".
bool IsEnglishFiniteVerbWord(absl::string_view word) {
  const std::string lower = InSmallLetters(word);
  if (IsEnglishFiniteAuxiliary(lower) || Closed().english_do_forms.Holds(lower)) return true;
  const size_t apostrophe = lower.find_first_of("'\xE2");
  if (apostrophe == std::string::npos || apostrophe == 0) return false;
  // "'m", "'re", "'s", "'ve", "'d", "'ll" and "n't", with either
  // apostrophe.
  absl::string_view ending = absl::string_view(lower).substr(apostrophe);
  if (absl::ConsumePrefix(&ending, "\xE2\x80\x99")) {
  } else {
    ending.remove_prefix(1);
  }
  return ending == "m" || ending == "re" || ending == "s" || ending == "ve" || ending == "d" ||
         ending == "ll" || ending == "t";
}

// The English word before an apostrophe's ending ("what's": "what").
absl::string_view BeforeApostrophe(absl::string_view word) {
  const size_t apostrophe = word.find_first_of("'\xE2");
  return apostrophe == absl::string_view::npos ? word : word.substr(0, apostrophe);
}

// Whether an answer's sentence holds a finite verb: where the answer says
// the predicate of a statement whose copula links it, a verb that links
// one ("ist", "is", "seems"); for an English statement that opens with its
// subject, a German answer that opens with no subject and holds no verb
// that links or helps ("Den Schlüssel verpasst."; its only verb last, no
// subject before it) has none.
bool HoldsFiniteVerb(const TextReading& read, size_t begin, size_t end,
                     const KindExpectations::FiniteVerb& finite, bool german) {
  bool subject = false;
  bool predicate = false;
  for (size_t i = begin; i < end; ++i) {
    const absl::string_view word = read.TokenText(i);
    const std::string lower = InSmallLetters(word);
    if (german ? IsGermanAuxiliary(word) || IsGermanPredicateLead(word) || IsGermanModal(word)
               : IsEnglishFiniteVerbWord(word) ||
                     Closed().english_verbs_before_adjective.Holds(lower)) {
      return true;
    }
    predicate = predicate || IsIn(lower, finite.predicate);
    subject = subject || read.tokens()[i].kept != KeptAs::kNotKept ||
              read.tokens()[i].number.has_value() ||
              Closed().german_subject_pronouns.Holds(lower) ||
              (IsGermanDeterminer(lower) && !Closed().german_determiners_of_no_subject.Holds(lower));
  }
  if (predicate) return false;
  if (!finite.subject_first || !german) return true;
  const size_t opener = FirstWord(read, begin, end);
  return opener == end || subject ||
         !Closed().german_determiners_of_no_subject.Holds(InSmallLetters(read.TokenText(opener)));
}

// What an answer's question lost of its order, or null: a question asked
// by its verb first opens with its subject ("Die Datei ist gespeichert?"),
// or in English with no auxiliary ("Runs the backup?"); a question word
// is lost; one that asks for no subject stands in English with no
// auxiliary ("When runs the backup?").
const char* QuestionFault(const TextReading& read, size_t begin, size_t end,
                          const KindExpectations::Asked& asked, bool german) {
  if (asked.verb_first) {
    // The first word as it stands: "Do" opens a question ("Do you ...?").
    size_t opener = begin;
    while (opener < end && !HasLetter(read.TokenText(opener)) &&
           read.tokens()[opener].kept == KeptAs::kNotKept) {
      ++opener;
    }
    if (opener == end || !read.tokens()[opener].is_word()) return nullptr;
    const std::string first = InSmallLetters(read.TokenText(opener));
    const bool statement_order =
        german ? IsGermanDeterminer(first) || Closed().german_subject_pronouns.Holds(first)
               : !IsEnglishFiniteVerbWord(first) && first != "there";
    return statement_order ? "came out in a statement's order" : nullptr;
  }
  bool question_word = false;
  bool auxiliary = false;
  for (size_t i = begin; i < end; ++i) {
    const std::string word = InSmallLetters(read.TokenText(i));
    question_word =
        question_word || (german ? Closed().german_question_words.Holds(word) ||
                                       (absl::StartsWith(word, "wo") && word.size() > 4)
                                 : Closed().english_question_words.Holds(BeforeApostrophe(word)));
    auxiliary = auxiliary || IsEnglishFiniteVerbWord(word);
  }
  if (!question_word) return "lost its question word";
  if (!german && asked.no_subject && !auxiliary) return "came out in a statement's order";
  return nullptr;
}

bool IsEnglishSubjectPronoun(absl::string_view word) {
  return Closed().english_subject_pronouns.Holds(word);
}

// An English answer asking by inversion where its source asks nothing:
// "With Alt+F7 do you open the log." for "Mit Alt+F7 öffnen Sie das
// Protokoll.", "last do you shop the album" for "Zuletzt laden Sie ...".
bool AsksByInversion(const TextReading& read, size_t begin, size_t end) {
  for (size_t i = begin; i + 1 < end; ++i) {
    if (!Closed().english_do_forms.Holds(read.TokenText(i))) continue;
    const size_t subject = NextWordToken(read, i, end);
    if (subject == end ||
        !Closed().english_subjects_after_do.Holds(read.TokenText(subject))) {
      continue;
    }
    size_t before = i;
    while (before > begin && !HasLetter(read.TokenText(before - 1)) &&
           read.tokens()[before - 1].kept == KeptAs::kNotKept &&
           !read.tokens()[before - 1].number.has_value()) {
      --before;
    }
    if (before > begin && IsEnglishSubjectPronoun(read.TokenText(before - 1))) continue;
    return true;
  }
  return false;
}

// The adjective after the copula at token i that says what its subject
// is: a word the package holds as an adjective, no "-ing" form, among the
// next three words, before a determiner, a noun or a mark ("is too
// short", "ist sehr kalt"; not "is missing", "is a file"); its one-word
// senses in small letters, none where there is no such word.
std::vector<std::string> PredicateAfter(const TextReading& reading, const MergedDictState& state,
                                        const TextSentence& sentence, size_t i) {
  const bool german = reading.language() == "de";
  for (size_t j = i + 1; j < std::min(i + 4, sentence.end_token); ++j) {
    const TextToken& token = reading.tokens()[j];
    if (!token.is_word() || token.letter_case != LetterCase::kLower) return {};
    const absl::string_view word = reading.TokenText(j);
    if (german ? IsGermanDeterminer(word)
               : Closed().english_object_openers.Holds(word) ||
                     Closed().english_prepositions.Holds(word)) {
      return {};
    }
    // A progressive says no state ("is missing": "fehlt").
    if (!german && absl::EndsWith(word, "ing")) return {};
    const uint32_t number = SourceWordNumber(state, word);
    if (number == 0 || PartsOfSpeechOf(state, number).find('a') == std::string::npos) continue;
    // Before a noun it is the noun's ("is not enough space"): a mark, the
    // end or a preposition or conjunction follows a predicate.
    if (j + 1 < sentence.end_token && reading.tokens()[j + 1].is_word()) {
      const std::string next = InSmallLetters(reading.TokenText(j + 1));
      if (german ? !Closed().german_tail_prepositions.Holds(next) &&
                       !Closed().german_coordinating_conjunctions.Holds(next)
                 : !Closed().english_prepositions.Holds(next) &&
                       !Closed().english_clause_openers.Holds(next)) {
        return {};
      }
    }
    Lexicon senses;
    LexiconOfSourceWord(state, number, &senses);
    std::vector<std::string> predicate;
    for (const auto& [part, sense] : senses) {
      const absl::string_view one = absl::StripAsciiWhitespace(sense);
      if (!one.empty() && one.find(' ') == absl::string_view::npos) {
        AddNew(InSmallLetters(one), &predicate);
      }
    }
    return predicate;
  }
  return {};
}

// The infinitives a status's participle ("saved") is made of in the
// target language ("speichern"): the verb senses of its stem.
std::vector<std::string> InfinitivesOfParticiple(const MergedDictState& state,
                                                 absl::string_view participle) {
  std::vector<std::string> stems;
  if (absl::EndsWith(participle, "ied")) {
    stems.push_back(absl::StrCat(participle.substr(0, participle.size() - 3), "y"));
  } else if (absl::EndsWith(participle, "ed")) {
    const absl::string_view bare = participle.substr(0, participle.size() - 2);
    stems.emplace_back(participle.substr(0, participle.size() - 1));
    stems.emplace_back(bare);
    if (bare.size() > 2 && bare.back() == bare[bare.size() - 2]) {
      stems.emplace_back(bare.substr(0, bare.size() - 1));
    }
  }
  Lexicon senses;
  std::vector<std::string> infinitives;
  for (const std::string& stem : stems) {
    SensesOf(state, stem, &senses);
    for (const std::string& verb : OneWordSenses(senses, "verb")) {
      if (HasInfinitiveEnding(verb)) AddNew(InSmallLetters(verb), &infinitives);
    }
    if (!infinitives.empty()) break;
  }
  return infinitives;
}

// What a sentence asks of its answer's finite verb, order and tense
// (KindExpectations' finite_verbs, questions and statuses).
void ReadFiniteVerbOrderAndTense(const TextReading& reading, const MergedDictState& state,
                                 size_t k, KindExpectations* expected) {
  const TextSentence& sentence = reading.sentences()[k];
  const bool german = reading.language() == "de";
  const size_t opener = OpenerOf(reading, sentence);
  if (opener >= sentence.end_token || !reading.tokens()[opener].is_word()) return;
  const std::string first = InSmallLetters(reading.TokenText(opener));
  // A German question word before a finite verb asks without "?" too
  // ("Wo finde ich die Datei", "Wo finde ich XQ: %s?").
  if ((sentence.asked || (german && sentence.kind == SentenceKind::kQuestion)) &&
      (sentence.kind == SentenceKind::kQuestion || sentence.kind == SentenceKind::kStatusQuestion)) {
    KindExpectations::Asked asked;
    asked.sentence = k;
    const size_t second = opener + 1;
    const bool pronoun_second =
        second < sentence.end_token &&
        Closed().german_subject_pronouns.HoldsIgnoringAsciiCase(reading.TokenText(second));
    if (german ? Closed().german_question_words.Holds(first)
               : Closed().english_question_words.Holds(first)) {
      // A question word alone, or with a word, asks by no verb.
      if (WordsOfSentence(reading, sentence) < 3) return;
      asked.no_subject = (german ? Closed().german_question_words_of_no_subject
                                 : Closed().english_question_words_of_no_subject)
                             .Holds(first);
    } else if (german ? IsGermanAuxiliary(first) || IsGermanModal(first) ||
                            (pronoun_second && !IsGermanDeterminer(first))
                      : IsEnglishFiniteAuxiliary(first)) {
      asked.verb_first = true;
    } else {
      return;
    }
    expected->questions.push_back(asked);
    return;
  }
  if (sentence.kind == SentenceKind::kStatus && !german) {
    size_t last = sentence.end_token;
    for (size_t i = sentence.end_token; i > sentence.first_token && last == sentence.end_token;
         --i) {
      if (reading.tokens()[i - 1].is_word()) last = i - 1;
    }
    if (last == sentence.end_token) return;
    const std::string participle = InSmallLetters(reading.TokenText(last));
    KindExpectations::Status status;
    status.sentence = k;
    status.infinitives = InfinitivesOfParticiple(state, participle);
    if (status.infinitives.empty()) return;
    for (std::string& sense : ParticipleSense(state, participle, "en", /*dictionaries=*/true)) {
      AddNew(InSmallLetters(sense), &status.participles);
    }
    expected->statuses.push_back(std::move(status));
    return;
  }
  if (sentence.kind != SentenceKind::kStatement || sentence.asked) return;
  KindExpectations::FiniteVerb finite;
  finite.sentence = k;
  for (size_t i = sentence.first_token; i < sentence.end_token && finite.predicate.empty(); ++i) {
    const absl::string_view word = reading.TokenText(i);
    // "There is", "Es ist": no predicate of a subject.
    const bool existential =
        i > sentence.first_token &&
        (german ? false : InSmallLetters(reading.TokenText(i - 1)) == "there");
    if (!existential && (german ? Closed().german_finite_sein_forms.Holds(word)
                                : Closed().english_finite_be_forms.Holds(word))) {
      finite.predicate = PredicateAfter(reading, state, sentence, i);
    }
  }
  // An English statement that opens with its subject and a finite verb.
  finite.subject_first = !german &&
                         (Closed().english_object_openers_of_answers.Holds(first) ||
                          Closed().english_subject_pronouns.Holds(first)) &&
                         HoldsFiniteAuxiliary(reading, sentence);
  if (!finite.predicate.empty() || finite.subject_first) {
    expected->finite_verbs.push_back(std::move(finite));
  }
}

}  // namespace

void CheckQuestionMarks(const TextReading& reading, absl::string_view answer,
                        std::vector<AnswerFinding>* findings) {
  size_t in_kept = 0;
  const size_t asked = QuestionMarksOutsideKept(reading, &in_kept);
  size_t answered = std::count(answer.begin(), answer.end(), '?');
  answered = answered > in_kept ? answered - in_kept : 0;
  if (asked == 0 && answered > 0) {
    // A question its question word asks ("Wie heißt du") keeps its kind;
    // the mark is still one the source lacks.
    const std::vector<TextSentence>& sentences = reading.sentences();
    AddFinding(AnswerFault::kKindChanged,
               sentences.size() == 1 && sentences[0].kind != SentenceKind::kQuestion
                   ? KindChange(sentences[0].kind, "came out as a question")
                   : std::string("a question mark the source lacks"),
               findings);
  } else if (answered < asked) {
    const std::vector<TextSentence>& sentences = reading.sentences();
    const auto question = std::find_if(sentences.begin(), sentences.end(),
                                       [](const TextSentence& s) { return s.asked; });
    AddFinding(AnswerFault::kKindChanged,
               KindChange(question != sentences.end() ? question->kind : SentenceKind::kQuestion,
                          "lost its question mark"),
               findings);
  }
}

bool MayAskByInversion(const TextReading& reading, absl::string_view answer) {
  return HoldsDoForm(answer) &&
         std::any_of(reading.sentences().begin(), reading.sentences().end(), AsksNothing);
}

// What a German question asked by its modal before an object and its
// closing infinitive asks of its answer (KindExpectations::modal_questions).
void ReadModalQuestion(const TextReading& reading, const MergedDictState& state, size_t k,
                       KindExpectations* expected) {
  const TextSentence& sentence = reading.sentences()[k];
  for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
    if (!reading.tokens()[i].is_word() || !IsGermanModal(reading.TokenText(i))) continue;
    const absl::optional<ModalClause> clause =
        GermanModalClauseAt(reading, i, /*joined_too=*/true);
    if (!clause.has_value() || clause->order != ModalOrder::kAsked ||
        !(clause->object_between || clause->joined)) {
      continue;
    }
    KindExpectations::ModalAsked asked;
    asked.sentence = k;
    // The verbs the reading says, and any verb sense the table may give.
    std::vector<std::string> verbs = readers::EnglishVerbsOfModalClause(state, reading, *clause);
    if (!verbs.empty() && !clause->participle.has_value()) {
      Lexicon senses;
      SensesOf(state, InSmallLetters(reading.TokenText(clause->verb)), &senses);
      for (const std::string& verb : OneWordSenses(senses, "verb")) verbs.push_back(verb);
    }
    for (const std::string& verb : verbs) {
      const absl::string_view last = absl::string_view(verb).substr(verb.rfind(' ') + 1);
      AddNew(InSmallLetters(last), &asked.verbs);
    }
    if (!asked.verbs.empty()) expected->modal_questions.push_back(std::move(asked));
    return;
  }
}

KindExpectations KindExpectations::Of(
    const TextReading& reading, const MergedDictState& state, absl::string_view target_language,
    const std::function<std::string(absl::string_view)>& label_verb) {
  KindExpectations expected;
  const absl::string_view source = reading.language();
  const absl::string_view target = target_language;
  const bool english_german = source == "en" && target == "de";
  const bool german_english = source == "de" && target == "en";
  const std::vector<TextToken>& tokens = reading.tokens();
  Lexicon senses;
  // A word alone with no mark has no kind to check; the kinds are decided
  // only where a sentence may have one.
  const std::vector<TextSentence>& bounds = reading.SentenceBounds();
  const auto tokens_of = [&](size_t i) -> const TextToken& { return reading.tokens()[i]; };
  // A fragment in small letters without a finishing mark is a phrase looked
  // up, not a sentence or an interface text: its kind is not checked.
  const bool kinds_asked = std::any_of(bounds.begin(), bounds.end(), [&](const TextSentence& s) {
    if (EndsWithMark(reading, s)) return true;
    const size_t opener = OpenerOf(reading, s);
    return WordsOfSentence(reading, s) >= 2 && opener < s.end_token &&
           tokens_of(opener).letter_case != LetterCase::kLower;
  });
  const size_t sentence_count = kinds_asked ? reading.sentences().size() : 0;
  for (size_t k = 0; k < sentence_count; ++k) {
    const TextSentence& sentence = reading.sentences()[k];
    if (german_english && sentence.polite_subject) expected.addressed.push_back(k);
    ReadFiniteVerbOrderAndTense(reading, state, k, &expected);
    if (german_english && sentence.asked) ReadModalQuestion(reading, state, k, &expected);
    VerbLed led;
    led.sentence = k;
    const bool finite = HoldsFiniteAuxiliary(reading, sentence);
    if (sentence.kind == SentenceKind::kCommand && sentence.verb >= 0) {
      // A word alone is a label as much as a command ("Update":
      // "Aktualisierung", "Back": "Zurück"); a command with an auxiliary
      // or a modal may be a statement ("Log for %s is empty", "Anwendung
      // muss libpam wieder aufrufen").
      if ((WordsOfSentence(reading, sentence) < 2 && !EndsWithMark(reading, sentence)) || finite) {
        continue;
      }
      led.command = true;
      led.verb_token = static_cast<size_t>(sentence.verb);
      led.command_label = english_german && sentence.command_label;
      std::vector<std::string> verbs_of_any;
      size_t looked_up = 0;
      AddVerbsOf(state, reading.TokenText(sentence.verb), target, label_verb,
                 /*labels_always=*/true, &led.verbs);
      // A causative says "lassen" ("Cause the program to restart").
      if (sentence.causative_verb >= 0 && target == "de") AddNew("lassen", &led.verbs);
      // A phrasal verb says its key's verb ("Shut down": "herunterfahren"),
      // or the one the package gives its commands ("Back up": "sichern"),
      // and so does the verb before a particle of one the package holds,
      // whatever follows ("Sign out now": "abmelden", "austragen").
      for (const auto& [token, key] : sentence.phrasal_verbs) {
        if (token != sentence.verb) continue;
        std::string phrasal;
        if (GetSTT(state, key, &phrasal)) AddNew(VerbWordOf(phrasal, target), &led.verbs);
        if (label_verb != nullptr && !(phrasal = label_verb(key)).empty()) {
          AddNew(VerbWordOf(phrasal, target), &led.verbs);
        }
      }
      // The particle right after the verb, or closing the verb's clause
      // after its object ("Turn the heating off").
      if (source == "en") {
        size_t closing = static_cast<size_t>(sentence.verb) + 1;
        while (closing < sentence.end_token && !IsClauseBreak(reading.TokenText(closing))) {
          ++closing;
        }
        while (closing > static_cast<size_t>(sentence.verb) + 1 && !tokens[closing - 1].is_word()) {
          --closing;
        }
        // Both sides of a pair of particles ("Turn the radio on or off").
        const int last = static_cast<int>(closing) - 1;
        const int other = last >= 0 ? tokens[last].state_pair : -1;
        for (const int particle : {sentence.verb + 1, last, other}) {
          if (particle > sentence.verb && static_cast<size_t>(particle) < sentence.end_token &&
              tokens[particle].is_word() &&
              Closed().english_joined_particles.Holds(InSmallLetters(reading.TokenText(particle)))) {
            AddPhrasalVerbsOf(state, reading.TokenText(sentence.verb),
                              reading.TokenText(particle), target, &led.verbs);
          }
        }
      }
      if (source == "de") {
        // Each infinitive in small letters closing a clause commands too
        // ("Die Seiten sortieren und BRL behalten?").
        for (size_t i = sentence.first_token; i + 1 < sentence.end_token; ++i) {
          const absl::string_view next = reading.TokenText(i + 1);
          // "zu entfernen" after "versuchen Sie" commands nothing, nor does
          // the finite verb a subordinate clause or a subject puts last
          // ("bevor Sie gehen", "wenn die Datei fehlt").
          // Its verb after an object ("bevor Sie den Befehl ausführen")
          // stands after the subject in English, not last.
          const bool after_zu = i > 0 && absl::EqualsIgnoreCase(reading.TokenText(i - 1), "zu");
          if (static_cast<int>(i) == sentence.verb || !tokens[i].is_word() || tokens[i].state ||
              after_zu || tokens[i].letter_case != LetterCase::kLower ||
              !HasInfinitiveEnding(reading.TokenText(i)) ||
              !(IsClauseBreak(next) || next == "?" || next == "!" || next == ".")) {
            continue;
          }
          const bool subordinate = ClosesSubordinateClause(reading, sentence, i);
          if (subordinate && (!german_english || !ClosesAfterObject(reading, sentence, i))) continue;
          if (!subordinate && next == ".") continue;
          SensesOf(state, reading.TokenText(i), &senses);
          for (const auto& [part, sense] : senses) {
            if (part == "verb") {
              AddNew(VerbWordOf(sense, target),
                     subordinate ? &led.subordinate_verbs : &led.other_verbs);
            }
          }
        }
        // The first of a pair of opposite infinitives closing the command
        // commands too, cut short or whole ("auf- oder zuklappen").
        absl::string_view text =
            absl::string_view(reading.text()).substr(sentence.begin, sentence.end - sentence.begin);
        if (!absl::ConsumeSuffix(&text, "?") && !absl::ConsumeSuffix(&text, ".")) {
          absl::ConsumeSuffix(&text, "!");
        }
        const absl::optional<ClosingInfinitivePair> pair = GermanClosingInfinitivePair(&state, text);
        if (pair.has_value() && pair->begin > 0) {
          SensesOf(state, pair->first_whole, &senses);
          for (const auto& [part, sense] : senses) {
            if (part == "verb") AddNew(VerbWordOf(sense, target), &led.other_verbs);
          }
        }
      }
      for (size_t i = sentence.first_token; i < sentence.end_token; ++i) {
        const bool verb = static_cast<int>(i) == sentence.verb;
        if (!verb && (!tokens[i].is_word() || looked_up++ >= kMaxLookedUpWords)) continue;
        SensesOf(state, reading.TokenText(i), &senses);
        for (const auto& [part, sense] : senses) {
          if (part == "verb") {
            const std::string word = VerbWordOf(sense, target);
            // An auxiliary says no command ("turn": "werden").
            if (verb && IsCommandVerb(word, target)) AddNew(word, &led.verbs);
            AddNew(word, &verbs_of_any);
          }
        }
        for (const std::string& noun : OneWordSenses(senses, "noun")) {
          AddNew(InSmallLetters(noun), verb ? &led.verb_nouns : &led.nouns);
        }
      }
      // A word that a verb of the source may be is no noun's evidence.
      for (std::vector<std::string>* nouns : {&led.verb_nouns, &led.nouns}) {
        nouns->erase(
            std::remove_if(nouns->begin(), nouns->end(),
                           [&](const std::string& noun) { return IsIn(noun, verbs_of_any); }),
            nouns->end());
      }
    } else if (english_german && WordsOfSentence(reading, sentence) >= 2 &&
               (sentence.kind == SentenceKind::kLabel ||
                (sentence.kind == SentenceKind::kStatement && !finite &&
                 !EndsWithMark(reading, sentence)))) {
      // A label, or a longer text of a label's wording: no finite verb, no
      // finishing mark, and its second word with a capital ("Export
      // Settings of the Album"; "Export logs to a file" commands). Labels
      // are written with capitals; a phrase in small letters is looked up
      // as a phrase ("good morning").
      const size_t opener = OpenerOf(reading, sentence);
      if (opener == sentence.end_token || !tokens[opener].is_word() ||
          tokens[opener].letter_case == LetterCase::kLower) {
        continue;
      }
      if (sentence.kind == SentenceKind::kStatement &&
          (opener + 1 >= sentence.end_token || !tokens[opener + 1].is_word() ||
           tokens[opener + 1].letter_case == LetterCase::kLower)) {
        continue;
      }
      led.label = true;
      led.noun_label = sentence.noun_label;
      AddVerbsOf(state, reading.TokenText(opener), target, label_verb,
                 /*labels_always=*/true, &led.verbs);
    } else if (sentence.kind == SentenceKind::kStatement && !sentence.asked && finite) {
      // A statement told by its finite verb: a text without one is a
      // label's wording, which an answer may give as a command
      // ("Erzeugen eines Zip-Archivs": "Generate a zip archive").
      const size_t opener = OpenerOf(reading, sentence);
      if (opener == sentence.end_token || !tokens[opener].is_word()) continue;
      // A German statement opens with a verb as its subject only as an
      // infinitive with a capital ("Speichern der Datei ist
      // fehlgeschlagen"); another verb form first is a command's ("benutze
      // den Commit, der ... ist").
      if (source == "de" && (tokens[opener].letter_case != LetterCase::kCapitalised ||
                             !HasInfinitiveEnding(InSmallLetters(reading.TokenText(opener))))) {
        continue;
      }
      AddVerbsOf(state, reading.TokenText(opener), target, label_verb,
                 /*labels_always=*/false, &led.verbs);
      led.noun_subject = sentence.noun_opens_subject;
      led.verb_token = opener;
    }
    if (!led.verbs.empty()) expected.verb_led.push_back(std::move(led));
  }
  return expected;
}

void CheckKinds(const TextReading& reading, const TextReading& read,
                const KindExpectations& expected, absl::string_view target_language,
                bool inversion, bool every_verb, std::vector<AnswerFinding>* findings) {
  const std::vector<std::pair<size_t, size_t>> spans = AnswerSentences(reading, read);
  if (spans.empty()) return;
  const bool german = target_language == "de";
  for (const KindExpectations::VerbLed& led : expected.verb_led) {
    const auto [begin, end] = spans[led.sentence];
    const SentenceKind kind = reading.sentences()[led.sentence].kind;
    if (led.label || led.command_label) {
      const size_t opener = FirstWord(read, begin, end);
      // The verb first, in small letters or before a noun: German puts a
      // label's verb last ("Qualität scannen") and a noun made of a verb
      // before no bare noun. A command's may lead with "Sie" after it.
      const size_t next = opener + 1;
      const bool noun_after =
          next < end && (read.tokens()[next].letter_case == LetterCase::kCapitalised ||
                         read.tokens()[next].letter_case == LetterCase::kCapitals ||
                         read.tokens()[next].letter_case == LetterCase::kMixed) &&
          !(led.command_label && absl::EqualsIgnoreCase(read.TokenText(next), "sie"));
      if (opener != end &&
          (read.tokens()[opener].letter_case == LetterCase::kLower || noun_after) &&
          IsVerbWord(read.TokenText(opener), led.verbs, /*german=*/true)) {
        AddFinding(AnswerFault::kKindChanged, "the label came out with a verb first", findings);
        continue;
      }
      if (led.noun_label && german) {
        size_t last = end;
        for (size_t i = end; i > begin && last == end; --i) {
          if (read.tokens()[i - 1].is_word()) last = i - 1;
        }
        // A text in capitals writes its verb so too.
        const LetterCase last_case = last != end ? read.tokens()[last].letter_case
                                                 : LetterCase::kNoLetters;
        if ((last_case == LetterCase::kLower || last_case == LetterCase::kCapitals) &&
            IsVerbWord(read.TokenText(last), led.verbs, /*german=*/true)) {
          AddFinding(AnswerFault::kKindChanged, "the noun label came out with its verb last",
                     findings);
        }
      }
      if (led.label) continue;
    }
    if (led.command &&
        ((german && OpensWithOtherInfinitive(read, begin, end, led.verb_nouns, led.nouns)) ||
         every_verb) &&
        !HoldsVerb(read, begin, end, led.verbs, german)) {
      // The reading that opens with another verb is refused.
      AddFindingAbout(AnswerFault::kKindChanged, KindChange(kind, "came out without its verb"),
                      led.verb_token, led.verb_token + 1,
                      {std::string(read.TokenText(FirstWord(read, begin, end)))}, findings);
      continue;
    }
    // A command label's infinitive may stand before a preposition that
    // ends it, as the field after it does ("Beetplan speichern als").
    if (led.command && german && !led.command_label &&
        CommandVerbInside(read, begin, end, led.verbs)) {
      AddFinding(AnswerFault::kKindChanged, KindChange(kind, "came out with its verb inside"),
                 findings);
      continue;
    }
    if (led.command && !german && SubordinateVerbCameLast(read, begin, end, led.subordinate_verbs)) {
      AddFinding(AnswerFault::kKindChanged, "a clause came out with its verb last", findings);
    }
    if (led.command && !german &&
        CommandVerbCameLast(read, begin, end, led.verbs, led.other_verbs)) {
      AddFinding(AnswerFault::kKindChanged, KindChange(kind, "came out with its verb last"),
                 findings);
      continue;
    }
    if (led.command ? CommandCameOutAsNounPhrase(read, begin, end, led.verbs, led.verb_nouns,
                                                 led.nouns, german)
                    : StatementCameOutAsCommand(read, begin, end, led.verbs, german,
                                                led.noun_subject)) {
      // The reading of the opener the answer opens with is refused: a
      // command's verb as a noun, a statement's noun as a verb.
      AddFindingAbout(
          AnswerFault::kKindChanged,
          KindChange(kind, led.command ? "came out as a noun phrase" : "came out as a command"),
          led.verb_token, led.verb_token + 1,
          {std::string(read.TokenText(FirstWord(read, begin, end)))}, findings);
    }
  }
  for (size_t k : expected.addressed) {
    const auto [begin, end] = spans[k];
    bool you = false;
    for (size_t i = begin; i < end && !you; ++i) {
      you = Closed().english_you_words.Holds(read.TokenText(i));
    }
    if (!you) {
      AddFinding(AnswerFault::kKindChanged, "the statement lost its subject \"you\"", findings);
    }
  }
  for (const KindExpectations::FiniteVerb& finite : expected.finite_verbs) {
    const auto [begin, end] = spans[finite.sentence];
    const SentenceKind kind = reading.sentences()[finite.sentence].kind;
    if (!HoldsFiniteVerb(read, begin, end, finite, german)) {
      AddFinding(AnswerFault::kKindChanged, KindChange(kind, "came out without a finite verb"),
                 findings);
    }
  }
  for (const KindExpectations::Asked& asked : expected.questions) {
    const auto [begin, end] = spans[asked.sentence];
    const SentenceKind kind = reading.sentences()[asked.sentence].kind;
    const char* fault = QuestionFault(read, begin, end, asked, german);
    if (fault != nullptr) AddFinding(AnswerFault::kKindChanged, KindChange(kind, fault), findings);
  }
  for (const KindExpectations::ModalAsked& asked : expected.modal_questions) {
    const auto [begin, end] = spans[asked.sentence];
    if (german) continue;
    size_t last = end;
    bool auxiliary = false;
    for (size_t i = begin; i < end; ++i) {
      if (!read.tokens()[i].is_word()) continue;
      last = i;
      auxiliary = auxiliary || IsEnglishFiniteVerbWord(read.TokenText(i));
    }
    if (auxiliary && last != end && IsIn(InSmallLetters(read.TokenText(last)), asked.verbs)) {
      const SentenceKind kind = reading.sentences()[asked.sentence].kind;
      AddFinding(AnswerFault::kKindChanged, KindChange(kind, "came out with its verb last"),
                 findings);
    }
  }
  for (const KindExpectations::Status& status : expected.statuses) {
    const auto [begin, end] = spans[status.sentence];
    if (!german) continue;
    size_t last = end;
    for (size_t i = end; i > begin && last == end; --i) {
      if (read.tokens()[i - 1].is_word()) last = i - 1;
    }
    // In small letters, or first in the answer ("Speichern.").
    if (last == end || (read.tokens()[last].letter_case != LetterCase::kLower &&
                        FirstWord(read, begin, end) != last)) {
      continue;
    }
    const std::string word = InSmallLetters(read.TokenText(last));
    if (IsIn(word, status.infinitives) && !IsIn(word, status.participles)) {
      AddFinding(AnswerFault::kKindChanged, "the status came out as a command", findings);
    }
  }
  if (inversion) {
    for (size_t k = 0; k < spans.size(); ++k) {
      const TextSentence& sentence = reading.sentences()[k];
      if (AsksNothing(sentence) && AsksByInversion(read, spans[k].first, spans[k].second)) {
        AddFinding(AnswerFault::kKindChanged, KindChange(sentence.kind, "came out as a question"),
                   findings);
      }
    }
  }
}

}  // namespace translating::native_app::mergeddict
