// Tenses: a German past participle against its finite forms, German
// "werden", an English perfect ("has joined") and "since" before a time.
// Each narrows the table's candidates of the words it reads, or gives them
// spellings of their own.

#include "translating/native_app/dictionary/tenses/tense_readers.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/functional/function_ref.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/negation/negation_frames.h"
#include "translating/native_app/dictionary/negation/negation_words.h"
#include "translating/native_app/dictionary/tenses/modal_clauses.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

// The labels' sense of a participle: the participle as the catalogues'
// labels word it as a verb ("paused": "angehalten") or an attribute
// ("locked": "gesperrt"), where that sense reads as a participle; empty
// for none. A participle that opens with a negating "un" has none: a
// label's sense may drop it ("undone": "gemacht").
std::string LabelParticipleSense(const MergedDictState& state,
                                 absl::string_view participle,
                                 absl::string_view source_language) {
  if (absl::StartsWith(participle, "un")) return "";
  const absl::string_view target = source_language == "en" ? "de" : "en";
  std::vector<std::string> verb = FindLabelEntry(state, "_verb_", participle);
  if (verb.size() == 2 && verb[1] == "_cmd_") verb.pop_back();
  if (verb.size() == 1 && IsTargetParticiple(verb[0], target)) return verb[0];
  // An attribute's entry: its forms after "_attr_", one word after "_u_"
  // (uninflected), or the English word alone.
  const std::vector<std::string> attribute =
      FindLabelEntry(state, "_adj_", participle);
  const size_t at = attribute.size() == 1 ? 0 : 1;
  if (!attribute.empty() &&
      (at == 0 || attribute[0] == "_attr_" ||
       (attribute[0] == "_u_" && attribute.size() == 2)) &&
      IsTargetParticiple(attribute[at], target)) {
    return attribute[at];
  }
  return "";
}

}  // namespace

// The sense of a past participle in lower case ("saved": "gespeichert"),
// as the package's entries give it: the catalogues' passives give it
// first, then their labels (LabelParticipleSense), then the dictionaries'
// participles, there only where `dictionaries` is true. A British "-lled"
// that no entry knows takes the sense of its American "-led"
// ("cancelled": "canceled"). Empty where no entry knows it.
std::vector<std::string> ParticipleSense(const MergedDictState& state,
                                         absl::string_view participle,
                                         absl::string_view source_language,
                                         bool dictionaries) {
  std::vector<std::string> spellings = {std::string(participle)};
  if (source_language == "en" && absl::EndsWith(participle, "lled")) {
    spellings.push_back(
        absl::StrCat(participle.substr(0, participle.size() - 4), "led"));
  }
  for (const std::string& spelling : spellings) {
    std::vector<std::string> sense =
        FindLabelEntry(state, kPassiveMarker, spelling);
    if (!sense.empty()) return sense;
  }
  for (const std::string& spelling : spellings) {
    std::string sense = LabelParticipleSense(state, spelling, source_language);
    if (!sense.empty()) return {std::move(sense)};
  }
  if (!dictionaries) return {};
  for (const std::string& spelling : spellings) {
    std::vector<std::string> sense =
        FindLabelEntry(state, kDictionaryParticipleMarker, spelling);
    if (!sense.empty()) return sense;
  }
  return {};
}

namespace readers {

// German writes a verb's past participle as some of its finite forms
// ("gehört": "heard" and "belongs", "bezahlt": "paid" and "pays",
// "verwendet": "used" and "uses"). A participle stands at the
// end of its clause, with a form of "haben", "sein" or "werden" after one
// in the clause ("Ich habe es gehört"), before the auxiliaries that end the
// clause ("dass er es gehört hat", "muss bezahlt werden"), or without one
// where no subject opens the clause, as statuses say it ("Bluetooth
// aktiviert", "Nicht verwendet"); elsewhere the form is finite: before
// the rest of its clause ("Wem gehört die Jacke?", "Der Dienst
// verwendet eine Verbindung") or at the end of a clause that a subject or a
// conjunction opens ("Der Dienst verwendet.", "dass es ihm gehört").
// A word whose senses the package labels both ways reads as a participle
// in all but its finite senses, as a finite form in those. A participle takes a
// spelling of its own, so that no key of the finite form reads it ("es gehört":
// "it belongs"); a finite form keeps its keys ("bezahlt mich": "pays me")
// unless it stands in the sentence more than once.
void ReadParticiples(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  const size_t n = s.n(kTokens | kNumbers | kInput);
  size_t clause_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (EndsClauseMark(s.tokens[i])) {
      clause_start = i + 1;
      continue;
    }
    // A word read already, with a particle or as half of a pair, stays so.
    if (s.numbers[i] == 0 || (*s.input)[i].second != s.tokens[i]) continue;
    // A label of a count and its noun that the participle ends says what
    // was done, in the catalogues' participle ("2 Listen gefunden": "2
    // lists found").
    if (i == clause_start + 2 && (i + 1 == n || EndsClauseMark(s.tokens[i + 1])) &&
        (absl::ascii_isdigit(static_cast<unsigned char>(s.tokens[clause_start][0])) ||
         IsStandInShaped(s.tokens[clause_start]))) {
      const std::vector<std::string> sense =
          ParticipleSense(s.state, absl::AsciiStrToLower(s.tokens[i]), "de",
                          /*dictionaries=*/true);
      if (sense.size() == 1) {
        s.Respell(i, {DecoderTargetAndCost{sense.front(), 0.0f}});
        continue;
      }
    }
    // Every German past participle ends in "t" or "n" ("gehört",
    // "gegessen") and, but for the sentence's first word, is written in
    // lower case: other words need no look-up of their senses ("Zeit").
    const char ending = s.tokens[i].back();
    if ((ending != 't' && ending != 'n') ||
        (i > 0 && absl::ascii_isupper(static_cast<unsigned char>(s.tokens[i][0])))) {
      continue;
    }
    Lexicon senses;
    LexiconOfSourceWord(s.state, s.numbers[i], &senses);
    if (senses.count("participle") == 0 || senses.count("verb") == 0) continue;
    const auto found = s.table->find(s.tokens[i]);
    if (found == s.table->end()) continue;
    // The auxiliaries, and the modals, that end a subordinate clause
    // ("ersetzt werden soll").
    size_t end = i + 1;
    while (end < n &&
           (IsGermanAuxiliary(s.tokens[end]) || IsGermanModal(s.tokens[end]))) {
      ++end;
    }
    bool auxiliary = end > i + 1;
    for (size_t k = clause_start; k < i && !auxiliary; ++k) {
      auxiliary = IsGermanAuxiliary(s.tokens[k]);
    }
    const bool opened_by_subject =
        clause_start < i &&
        (OpensGermanClauseWithSubject(s.tokens[clause_start]) ||
         (clause_start < s.names.size() && s.names[clause_start]));
    // A bracket after the word holds no more of its clause ("Entfernt
    // (Kopie)").
    const bool ends_clause = end == n || EndsClauseMark(s.tokens[end]) ||
                             s.tokens[end] == "(" || s.tokens[end] == "[";
    const bool participle = ends_clause && (auxiliary || !opened_by_subject);
    // A participle keeps every sense but the finite ones (an adjective's
    // too: "entfernt": "remote"), a finite form its verbs.
    std::set<std::string> finite;
    const auto [first, last] = senses.equal_range("verb");
    for (auto it = first; it != last; ++it) finite.insert(it->second);
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost &&
          (finite.count(candidate.target) == 0) == participle) {
        readings.insert(candidate);
      }
    }
    if (readings.empty()) continue;
    if (!participle &&
        std::count(s.tokens.begin(), s.tokens.begin() + n, s.tokens[i]) == 1) {
      found->second = std::move(readings);
    } else {
      s.Respell(i, std::move(readings));
    }
  }
}

namespace {

// Whether record token k is a hyphen that joins a noun to the kept token
// before it ("%s-Dateien"), the three written together.
bool NounJoinedToKeptAt(const TextReading& record, size_t k) {
  const std::vector<TextToken>& tokens = record.tokens();
  return k > 0 && k + 1 < tokens.size() && record.TokenText(k) == "-" &&
         tokens[k - 1].kept != KeptAs::kNotKept && tokens[k].begin == tokens[k - 1].end &&
         tokens[k + 1].begin == tokens[k].end && tokens[k + 1].letter_case == LetterCase::kCapitalised;
}

// A placeholder cuts the decoder's runs: "Jede Nacht wird %s gelöscht"
// reaches the readers as "Jede Nacht wird" and "gelöscht.", and the record
// joins them again. Where record token `verb` is "wird" or "werden" after
// other words of its clause (the subject follows it), before a kept subject
// and words that end the clause with a participle in small letters ("%s
// gelöscht", "%s neu gestartet und …"), the participle's token; else 0.
size_t ParticipleAfterWerdenAndKeptSubject(const TextReading& record, size_t verb) {
  const std::vector<TextToken>& tokens = record.tokens();
  if (verb + 2 >= tokens.size()) return 0;
  const TextSentence& sentence = record.SentenceOf(verb);
  if (verb == sentence.first_token || verb + 2 >= sentence.end_token ||
      EndsClauseMark(record.TokenText(verb - 1)) ||
      !Closed().german_werden_present.Holds(record.TokenText(verb))) {
    return 0;
  }
  // The kept subject, in quotes or brackets too ("„%s“").
  const auto wraps = [&](size_t k) {
    const absl::string_view text = record.TokenText(k);
    return tokens[k].kept == KeptAs::kNotKept &&
           (IsQuotationMark(text) ||
            Closed().brackets.HoldsIgnoringAsciiCase(text));
  };
  size_t words = verb + 1;
  // Determiners may open the subject ("werden alle %s-Dateien gelöscht").
  for (int opening = 0; opening < 2 && words < sentence.end_token && tokens[words].is_word() &&
                        IsGermanDeterminer(record.TokenText(words));
       ++opening) {
    ++words;
  }
  bool kept = false;
  while (words < sentence.end_token && (tokens[words].kept != KeptAs::kNotKept || wraps(words))) {
    kept = kept || tokens[words].kept != KeptAs::kNotKept;
    ++words;
  }
  if (!kept) return 0;
  if (NounJoinedToKeptAt(record, words)) words += 2;
  size_t end = words;
  while (end < sentence.end_token && !EndsClauseMark(record.TokenText(end)) &&
         !Closed().german_coordinating_conjunctions.Holds(record.TokenText(end))) {
    if (tokens[end].kept != KeptAs::kNotKept) return 0;
    ++end;
  }
  // At most an adverb before the participle ("neu gestartet").
  if (end == words || end > words + 2) return 0;
  // A strong participle may have no "ge" ("übertragen"): the participle's
  // sense tells.
  const absl::string_view participle = record.TokenText(end - 1);
  if (participle != absl::AsciiStrToLower(participle) ||
      !(HasParticipleShape(participle, "de") || absl::EndsWith(participle, "en"))) {
    return 0;
  }
  return end - 1;
}

// Whether words [begin, end) (`word(k)` each) say a time ahead, which
// makes "werden" with a participle the future: a word of one ("morgen",
// "bald", "nächste") or "in" before a unit of time at most three words on
// ("in einer Stunde", "in 5 Minuten") or before "Kürze", but no time gone
// ("in der letzten Stunde").
bool SaysTimeAhead(absl::FunctionRef<absl::string_view(size_t)> word, size_t begin, size_t end) {
  for (size_t k = begin; k < end; ++k) {
    if (IsGermanWordOfTimeAhead(word(k))) return true;
    if (!absl::EqualsIgnoreCase(word(k), "in")) continue;
    for (size_t unit = k + 1; unit < end && unit <= k + 3; ++unit) {
      const absl::string_view after = word(unit);
      if (absl::StartsWithIgnoreCase(after, "letzt") ||
          absl::StartsWithIgnoreCase(after, "vergangen")) {
        break;
      }
      if (IsTimeUnitWord(after, "de") || absl::EqualsIgnoreCase(after, "k\xC3\xBCrze")) {
        return true;
      }
    }
  }
  return false;
}

// Whether words [begin, end) of the run name a subject that does what a
// verb of "werden" says, its future: a personal pronoun ("er", "wir"; not
// the "es" that stands in for a subject after the verb: "Es werden alle
// Dateien übertragen"), or a subject and an object, two phrases a
// determiner opens that no preposition or time word does ("Das Programm
// wird die Datei übertragen"; not "In einer Stunde wird die Seite …",
// "Jede Nacht wird …").
bool NamesSubjectAndObject(const SentenceReading& s, size_t begin, size_t end) {
  size_t phrases = 0;
  for (size_t k = begin; k < end; ++k) {
    const std::string& token = s.tokens[k];
    if (Closed().german_pronouns_after_verb.HoldsIgnoringAsciiCase(token) &&
        !absl::EqualsIgnoreCase(token, "es")) {
      return true;
    }
    if (IsGermanDeterminer(token) && !OpensGermanTimePhrase(token) &&
        (k == begin || !Closed().german_tail_prepositions.HoldsIgnoringAsciiCase(s.tokens[k - 1]))) {
      ++phrases;
    }
  }
  return phrases >= 2;
}

// The English sense of German participle k of the reading's run: a
// status's (ParticipleSense), else the table's participle reading of least
// cost; none for a word of another shape ("kalt" is no participle). A
// strong participle of a verb with an inseparable prefix has no "ge"
// ("verschoben", "übertragen"): a word in "-en" that the package holds as
// a participle is one, but where it spells an infinitive too, not where
// words [clause_start, k) name who does it, whose "werden" says the future
// ("Er wird die Datei übertragen").
std::string GermanParticipleSense(const SentenceReading& s, size_t k, size_t clause_start) {
  std::string sense;
  const std::string lower = absl::AsciiStrToLower(s.tokens[k]);
  if (lower != s.tokens[k] || s.numbers[k] == 0 || (*s.input)[k].second != s.tokens[k]) {
    return sense;
  }
  if (!HasParticipleShape(lower, "de")) {
    if (!absl::EndsWith(lower, "en")) return sense;
    Lexicon senses;
    LexiconOfSourceWord(s.state, s.numbers[k], &senses);
    if (senses.count("participle") == 0 ||
        (senses.count("verb") != 0 && NamesSubjectAndObject(s, clause_start, k))) {
      return sense;
    }
  }
  const std::vector<std::string> status_sense =
      ParticipleSense(s.state, lower, "de", /*dictionaries=*/true);
  if (status_sense.size() == 1) return status_sense[0];
  const std::set<std::string> participles = SensesOfPart(s.state, s.numbers[k], "participle");
  const auto found = s.table->find(s.tokens[k]);
  if (found == s.table->end()) return sense;
  float least = std::numeric_limits<float>::max();
  for (const DecoderTargetAndCost& candidate : found->second) {
    if (candidate.cost != kWholeInputCost && candidate.cost < least &&
        participles.count(candidate.target) != 0) {
      least = candidate.cost;
      sense = candidate.target;
    }
  }
  return sense;
}

// Whether token k of the run opens a question of the record: its first
// word, or after kept tokens only where it is written with a capital
// ("[QZX] Wird die Liste gedruckt?", but "%s wird gelöscht?" names its
// subject first).
bool OpensRecordQuestion(const SentenceReading& s, size_t k) {
  const TextSentence* sentence = s.RecordSentence(k);
  if (sentence == nullptr || !sentence->asked) return false;
  const size_t at = (*s.in_record)[k];
  if (at == FirstWordOf(*s.reading, *sentence)) return true;
  if (k >= s.written.size() || !OpensWithCapital(s.written[k])) return false;
  for (size_t i = sentence->first_token; i < at; ++i) {
    if (s.reading->tokens()[i].kept == KeptAs::kNotKept && HasLetter(s.reading->TokenText(i))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Across a kept subject ("Jede Nacht wird %s gelöscht", a run of its own
// each side of the placeholder; determiners may open it and a noun joined
// to it end it: "Morgen werden alle %s-Dateien gelöscht") the verb's run
// says nothing, the participle's run the whole passive after the subject.
void ReadGermanWerdenAcrossKeptSubjects(const SentenceReading& s) {
  if (s.state.src_lang != "de" || s.state.trg_lang != "en" || s.reading == nullptr ||
      s.in_record == nullptr) {
    return;
  }
  const size_t n = s.n(kTokens | kNumbers | kInput);
  if (n == 0) return;
  const auto set = [&s](size_t k, std::string reading) {
    s.Respell(k, {DecoderTargetAndCost{std::move(reading), 0.0f}});
  };
  // The verb is the run's last word, an opening quote or bracket after it,
  // or before the determiners that open the subject ("werden alle").
  size_t last_word = n;
  while (last_word > 0 && !HasLetter(s.tokens[last_word - 1])) --last_word;
  for (size_t verb = last_word; verb > 0 && last_word - verb < 3; --verb) {
    if (verb < last_word && !IsGermanDeterminer(s.tokens[verb])) break;
    if (s.RecordToken(verb - 1) != nullptr &&
        ParticipleAfterWerdenAndKeptSubject(*s.reading, (*s.in_record)[verb - 1]) != 0 &&
        (*s.input)[verb - 1].second == s.tokens[verb - 1]) {
      set(verb - 1, "");
      break;
    }
  }
  // The participle's run opens after the subject, a closing quote or
  // bracket first: its first word and the verb before the subject.
  size_t first = 0;
  while (first < n && !HasLetter(s.tokens[first])) ++first;
  if (first == n || s.RecordToken(first) == nullptr) return;
  const int at = (*s.in_record)[first];
  int werden = at - 1;
  while (werden >= 0 && (s.reading->tokens()[werden].kept != KeptAs::kNotKept ||
                         !HasLetter(s.reading->TokenText(werden)) ||
                         IsGermanDeterminer(s.reading->TokenText(werden)))) {
    --werden;
  }
  if (werden < 0) return;
  const size_t participle = ParticipleAfterWerdenAndKeptSubject(*s.reading, werden);
  const size_t last = first + (participle - at);
  if (participle < static_cast<size_t>(at) || last >= n ||
      (*s.in_record)[last] != static_cast<int>(participle)) {
    return;
  }
  // A noun joined to the kept subject ends it ("-Dateien"): the auxiliary
  // follows it.
  const size_t after_subject =
      at >= 1 && NounJoinedToKeptAt(*s.reading, at - 1) ? first + 1 : first;
  if (last < after_subject) return;
  const std::string sense = GermanParticipleSense(s, last, first);
  if (sense.empty()) return;
  const TextSentence& sentence = s.reading->SentenceOf(at);
  const bool future = SaysTimeAhead(
      [&s](size_t k) { return s.reading->TokenText(k); }, sentence.first_token, werden);
  const bool singular = absl::EqualsIgnoreCase(s.reading->TokenText(werden), "wird");
  const std::string auxiliary = future ? "will be" : singular ? "is" : "are";
  if (last == after_subject) {
    set(last, absl::StrCat(auxiliary, " ", sense));
    return;
  }
  // The auxiliary right after the subject, before the adverb.
  const auto found = s.table->find((*s.input)[after_subject].second);
  if (found == s.table->end() || (*s.input)[after_subject].second != s.tokens[after_subject]) {
    return;
  }
  std::set<DecoderTargetAndCost, CompareTandC> readings;
  for (const DecoderTargetAndCost& candidate : found->second) {
    if (candidate.cost != kWholeInputCost && !candidate.target.empty()) {
      readings.insert({absl::StrCat(auxiliary, " ", candidate.target), candidate.cost});
    }
  }
  if (readings.empty()) return;
  s.Respell(after_subject, std::move(readings));
  set(last, sense);
}

// German "wird" and "werden" before the end of their clause say two
// things. With a past participle ending the clause they are the passive:
// the present ("Die Datei wird jede Nacht gesichert": "The file is saved
// every night") where no time ahead ("morgen", "bald", "in einer Stunde":
// SaysTimeAhead) marks the future ("will be saved"), and after a question
// word the passive asked ("Wann wird die Datei gelöscht": "When is the
// file deleted"). The English auxiliary takes the participle,
// and a "nicht" between them, right after the subject: in the verb's place,
// or at the clause's end where the subject follows the verb ("Täglich wird
// %s gesichert", "Hiermit werden Dateien angezeigt": "With this files are
// displayed"). With one adjective or noun ending the clause they are
// "become": after a pronoun that points ("Das wird schwierig") they say what
// lies ahead, "will be"; after another subject they name a change, "is
// getting" before an adjective ("Er wird müde"; impersonal "es", of weather
// and light, "it's getting"), "becomes" before a noun, a role without an
// article taking English "a" ("Er wird Lehrer": "He becomes a teacher"). A
// question that opens with the word, and the future with an infinitive
// ("Er wird morgen kommen"), are left to the table.
void ReadGermanWerden(const SentenceReading& s) {
  if (s.state.src_lang != "de" || s.state.trg_lang != "en") return;
  const size_t n = s.n(kTokens | kNumbers | kInput);
  // The verb's reading, under a spelling of its own: no phrase of it ("sie
  // wird": "she will") reads it.
  const auto set = [&](size_t k, std::string reading) {
    s.Respell(k, {DecoderTargetAndCost{std::move(reading), 0.0f}});
  };
  // A run cut after a kept subject ("%s" of "%s wird gelöscht") opens
  // with the verb: the record holds the subject before it.
  const auto after_kept_token = [&s]() {
    if (s.RecordToken(0) == nullptr) return false;
    const int at = (*s.in_record)[0];
    return at > 0 && s.reading->tokens()[at - 1].kept != KeptAs::kNotKept;
  };
  // A conjunction opens another clause ("… erstellt und das Protokoll
  // wird gelöscht").
  // A hyphen that joins a noun to the word or token before it ends none
  // ("alle *.png-Dateien").
  const auto ends_clause = [&s, n](size_t k) {
    const bool joins = s.tokens[k] == "-" && k > 0 && k + 1 < n && !EndsClauseMark(s.tokens[k - 1]) &&
                       OpensWithCapital(s.tokens[k + 1]);
    return (EndsClauseMark(s.tokens[k]) && !joins) ||
           Closed().german_clause_openers_before_passive.HoldsIgnoringAsciiCase(s.tokens[k]);
  };
  // Asked verb first, the passive keeps its auxiliary first: "Wird die
  // Datei gelöscht?" is "Is the file deleted?".
  const auto ask_passive = [&](size_t verb, size_t participle, bool singular, bool future) {
    const std::string sense = GermanParticipleSense(s, participle, verb + 1);
    if (sense.empty()) return false;
    set(verb, future ? "Will" : singular ? "Is" : "Are");
    s.Respell(participle,
              {DecoderTargetAndCost{future ? absl::StrCat("be ", sense) : sense, 0.0f}});
    return true;
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    if (Closed().german_werden_present.Holds(s.tokens[i]) && (*s.input)[i].second == s.tokens[i] &&
        OpensRecordQuestion(s, i)) {
      size_t last = i + 1;
      while (last + 1 < n && !EndsClauseMark(s.tokens[last + 1])) ++last;
      const bool future = SaysTimeAhead(
          [&s](size_t k) { return absl::string_view(s.tokens[k]); }, i + 1, last);
      if (last > i + 1 && (*s.input)[last].second == s.tokens[last] &&
          ask_passive(i, last, absl::EqualsIgnoreCase(s.tokens[i], "wird"), future)) {
        continue;
      }
      // With one adjective or noun after the subject it asks what lies
      // ahead: "Wird es dunkel?" is "Will it get dark?", "Wird er Lehrer?"
      // "Will he become a teacher?".
      if (last >= i + 2 && last <= i + 4 && (*s.input)[last].second == s.tokens[last] &&
          s.numbers[last] != 0 &&
          !IsGermanModal(s.tokens[last]) && !IsGermanAuxiliary(s.tokens[last])) {
        const bool noun =
            OpensWithCapital(s.tokens[last]) && HasNounSense(s.state, s.numbers[last]);
        // A pronoun that points asks what it will be ("Wird das
        // schwierig?": "Will that be difficult?").
        const bool demonstrative =
            last == i + 2 && Closed().german_das_dies.Holds(s.tokens[i + 1]);
        const std::set<std::string> senses =
            SensesOfPart(s.state, s.numbers[last], noun ? "noun" : "adjective");
        const auto found = s.table->find(s.tokens[last]);
        std::set<DecoderTargetAndCost, CompareTandC> readings;
        if (found != s.table->end()) {
          for (const DecoderTargetAndCost& candidate : found->second) {
            if (candidate.cost == kWholeInputCost || candidate.target.empty() ||
                senses.count(candidate.target) == 0) {
              continue;
            }
            readings.insert(
                {demonstrative ? absl::StrCat("be ", candidate.target)
                 : noun ? absl::StrCat("become ", EnglishIndefiniteArticle(candidate.target), " ",
                                       candidate.target)
                        : absl::StrCat("get ", candidate.target),
                 candidate.cost});
          }
        }
        if (!readings.empty()) {
          set(i, "Will");
          if (demonstrative) set(i + 1, "that");
          s.SetReadings(last, n, std::move(readings));
          continue;
        }
      }
    }
    const bool singular = s.tokens[i] == "wird";
    if ((!singular && s.tokens[i] != "werden") ||
        (*s.input)[i].second != s.tokens[i] ||
        (i == 0 ? !after_kept_token()
                : Closed().sentence_and_clause_end_marks.Holds(s.tokens[i - 1]))) {
      continue;
    }
    size_t end = i + 1;
    while (end < n && !ends_clause(end)) ++end;
    // A bracket closes no clause going back ("Das Laufwerk (/dev/sdc1)
    // wird").
    size_t clause_start = i;
    while (clause_start > 0 &&
           (!ends_clause(clause_start - 1) ||
            Closed().closing_brackets.HoldsIgnoringAsciiCase(s.tokens[clause_start - 1]))) {
      --clause_start;
    }
    // German names its subject after the verb where something else opens
    // the clause: a time ("Jede Nacht wird %s gesichert"), another adverb
    // ("Hiermit werden …"), a clause before it ("…, wird ein Dokument
    // angezeigt") or the "es" that stands in for a plural subject ("Es
    // werden alle Dateien geschlossen"); English names it before.
    const auto names_subject = [&](size_t k) {
      const TextToken* token = s.RecordToken(k);
      return IsGermanDeterminer(s.tokens[k]) ||
             OpensGermanClauseWithSubject(s.tokens[k]) ||
             (k < s.names.size() && s.names[k]) || IsStandInShaped(s.tokens[k]) ||
             (token != nullptr && token->kept != KeptAs::kNotKept) ||
             (OpensWithCapital(s.tokens[k]) && HasNounSense(s.state, s.numbers[k]));
    };
    const bool expletive = !singular && i == clause_start + 1 &&
                           absl::EqualsIgnoreCase(s.tokens[clause_start], "es");
    const bool inverted =
        i > 0 && (clause_start == i || expletive ||
                  (i - clause_start <= 2 &&
                   OpensGermanTimePhrase(s.tokens[clause_start])) ||
                  !names_subject(clause_start));
    if (end == i + 1) continue;
    const size_t last = end - 1;
    const std::string sense = GermanParticipleSense(s, last, clause_start);
    if (!sense.empty()) {
      const bool future = SaysTimeAhead(
          [&s](size_t k) { return absl::string_view(s.tokens[k]); }, clause_start, last);
      size_t negation = n;
      for (size_t k = i + 1; k < last; ++k) {
        if (s.tokens[k] == "nicht" && negation == n) negation = k;
      }
      if (negation < n) {
        s.Respell(negation, {DecoderTargetAndCost{"", 0.0f}});
      }
      // A question word before the verb asks the passive, the auxiliary in
      // the verb's place ("Wann wird die Datei gelöscht": "When is the
      // file deleted", "… morgen …": "When will the file be deleted
      // tomorrow").
      const TextSentence* sentence = s.RecordSentence(i);
      if (inverted && clause_start + 1 == i &&
          Closed().german_question_words.Holds(s.tokens[clause_start]) && sentence != nullptr &&
          sentence->kind == SentenceKind::kQuestion) {
        set(i, future ? "will" : singular ? "is" : "are");
        set(last, absl::StrCat(negation < n ? "not " : "", future ? "be " : "", sense));
        continue;
      }
      const std::string passive = absl::StrCat(
          future ? "will" : singular ? "is" : "are", negation < n ? " not" : "",
          future ? " be " : " ", sense);
      // After its subject, so at the clause's end where the subject follows
      // the verb.
      set(i, inverted ? "" : passive);
      if (expletive) set(clause_start, "");
      if (inverted && clause_start == 0 && i >= 3) ReadOpeningPrepositionAndArticle(s);
      s.Respell(last, {DecoderTargetAndCost{inverted ? passive : "", 0.0f}});
      // A word of a time ahead that opens the clause is the adverb its
      // future says, in its first sense ("Bald": "Soon", not "Early").
      if (future && clause_start + 1 == i && clause_start < s.written.size() &&
          s.numbers[clause_start] != 0 &&
          IsGermanWordOfTimeAhead(s.tokens[clause_start]) &&
          (*s.input)[clause_start].second == s.tokens[clause_start]) {
        Lexicon senses;
        LexiconOfSourceWord(s.state, s.numbers[clause_start], &senses);
        const auto adverb = senses.find("adverb");
        if (adverb != senses.end()) {
          set(clause_start,
              WithFirstLetter(adverb->second, OpensWithCapital(s.written[clause_start])));
        }
      }
      continue;
    }
    // "become": one adjective or noun, a noun after "ein" or "eine" too;
    // an infinitive after a modal ("gelöscht werden soll") is none.
    const bool article =
        end == i + 3 && Closed().german_ein_and_eine.Holds(s.tokens[i + 1]);
    if (end != i + 2 && !article) continue;
    if (i == 0 || IsGermanModal(s.tokens[last]) || IsGermanAuxiliary(s.tokens[last])) {
      continue;
    }
    // A pronoun that points, not names ("das", "alles"), says what lies
    // ahead.
    const bool demonstrative =
        Closed().german_das_dies_alles.Holds(s.tokens[i - 1]) &&
        i - 1 == clause_start;
    const bool capital = OpensWithCapital(s.tokens[last]);
    const bool adjective = !article && !capital &&
                           !SensesOfPart(s.state, s.numbers[last], "adjective").empty();
    const bool noun = capital && HasNounSense(s.state, s.numbers[last]);
    if (clause_start == i || expletive) continue;
    if (!adjective && !noun) continue;
    if (demonstrative) {
      set(i, "will be");
    } else if (adjective && absl::EqualsIgnoreCase(s.tokens[i - 1], "es")) {
      // Weather and light: "it's getting" ("Es wird kalt").
      s.Respell(i - 1, {DecoderTargetAndCost{"it's", 0.0f}});
      s.Respell(i, {DecoderTargetAndCost{"getting", 0.0f}});
    } else if (adjective) {
      set(i, singular ? "is getting" : "are getting");
    } else {
      set(i, singular ? "becomes" : "become");
      if (singular && !article && (*s.input)[last].second == s.tokens[last]) {
        // A role without its article: English names it with "a".
        const std::set<std::string> nouns =
            SensesOfPart(s.state, s.numbers[last], "noun");
        s.KeepReadings(
            last, n,
            [&](const std::string& target) { return nouns.count(target) != 0; });
        const auto found = s.table->find((*s.input)[last].second);
        if (found == s.table->end()) continue;
        std::set<DecoderTargetAndCost, CompareTandC> readings;
        for (const DecoderTargetAndCost& candidate : found->second) {
          if (candidate.cost == kWholeInputCost || candidate.target.empty()) {
            continue;
          }
          readings.insert({absl::StrCat(EnglishIndefiniteArticle(candidate.target), " ",
                                        candidate.target),
                           candidate.cost});
        }
        if (!readings.empty()) {
          s.SetReadings(last, n, std::move(readings));
        }
      }
    }
  }
}

// English says what has happened with "has", "have" or "had" and the past
// participle ("Mia has joined the channel", "You have not received it"):
// there the word after the auxiliary, or after an adverb right after it,
// or in a question after the subject ("Has Lea joined …?"), takes the
// package's participle senses of it, where its candidates hold none the
// participle's sense (ParticipleSense): a German past ("machte mit",
// "ließ") or an adjective ("gemeinsam") says no perfect. After "been" it
// is a passive's participle: German "wurde" and it; so after "will be",
// German "wird" and it.
void ReadEnglishPerfects(const SentenceReading& s) {
  if (s.state.src_lang != "en") return;
  const size_t n = s.n(kTokens | kNumbers | kInput);
  const auto is_adverb = [](absl::string_view token) {
    return Closed().english_adverbs_before_participle.Holds(token);
  };
  const auto participles_of = [&](size_t j) {
    return SensesOfPart(s.state, s.numbers[j], "participle");
  };
  // The participle readings of token j: its candidates that are its
  // participle senses (a reflexive's too: "sich geändert"), else the
  // participle's sense.
  const auto participle_readings = [&](size_t j) {
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (s.numbers[j] == 0 || (*s.input)[j].second != s.tokens[j]) return readings;
    const std::set<std::string> participles = participles_of(j);
    const auto found = s.table->find(s.tokens[j]);
    if (found != s.table->end()) {
      for (const DecoderTargetAndCost& candidate : found->second) {
        const size_t blank = candidate.target.rfind(' ');
        if (candidate.cost != kWholeInputCost &&
            (participles.count(candidate.target) != 0 ||
             (blank != std::string::npos &&
              participles.count(candidate.target.substr(blank + 1)) != 0))) {
          readings.insert(candidate);
        }
      }
    }
    if (readings.empty()) {
      const std::vector<std::string> sense = ParticipleSense(
          s.state, absl::AsciiStrToLower(s.tokens[j]), "en", /*dictionaries=*/true);
      if (sense.size() == 1) readings.insert({sense.front(), 0.0f});
    }
    return readings;
  };
  // The readings of a passive's participle: the sense a status gives it
  // (ParticipleSense, "fixed": "behoben" of the catalogues' passives),
  // else its participle readings.
  const auto passive_readings = [&](size_t j) {
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (s.numbers[j] == 0 || (*s.input)[j].second != s.tokens[j]) return readings;
    const std::vector<std::string> sense = ParticipleSense(
        s.state, absl::AsciiStrToLower(s.tokens[j]), "en", /*dictionaries=*/true);
    if (sense.size() == 1) {
      readings.insert({sense.front(), 0.0f});
      return readings;
    }
    return participle_readings(j);
  };
  // A label of a count and its noun, or of a name, that a participle ends
  // says what was done ("1 file found.", "%d pictures saved"): no past.
  const size_t last = n >= 2 && Closed().statement_end_marks.Holds(s.tokens[n - 1]) ? n - 2 : n - 1;
  const std::string last_lower =
      n >= 2 ? absl::AsciiStrToLower(s.tokens[last]) : std::string();
  if (n >= 2 && last >= 1 && last_lower == s.tokens[last] &&
      (HasParticipleShape(last_lower, "en") ||
       Closed().english_irregular_participles_of_counts.Holds(last_lower))) {
    const absl::string_view before = s.tokens[last - 1];
    const bool counted =
        last >= 2 && HasLetter(before) && !Closed().english_auxiliary_words.Holds(before) &&
        (absl::ascii_isdigit(static_cast<unsigned char>(s.tokens[last - 2][0])) ||
         IsStandInShaped(s.tokens[last - 2]) ||
         Closed().printf_count_directives.Holds(s.tokens[last - 2]));
    const bool named = last == 1 && s.numbers[0] == 0 && OpensWithCapital(before);
    if (counted || named) {
      std::set<DecoderTargetAndCost, CompareTandC> readings =
          participle_readings(last);
      if (!readings.empty()) {
        s.Respell(last, std::move(readings));
      }
    }
  }
  for (size_t k = 0; k + 1 < n; ++k) {
    // The future passive, "wird" and the participle as a status says it
    // ("The file will be deleted": "Die Datei wird gelöscht"), its number
    // the subject's.
    if (k > 0 && k + 2 < n && s.state.trg_lang == "de" &&
        absl::EqualsIgnoreCase(s.tokens[k], "will") &&
        absl::EqualsIgnoreCase(s.tokens[k + 1], "be")) {
      size_t participle = k + 2;
      if (participle + 1 < n && IsStatusAdverb(s.tokens[participle])) ++participle;
      if (participle >= n || absl::AsciiStrToLower(s.tokens[participle]) !=
                                 s.tokens[participle]) {
        continue;
      }
      std::set<DecoderTargetAndCost, CompareTandC> readings =
          passive_readings(participle);
      if (readings.empty()) continue;
      const bool plural = Closed().english_plural_pronouns.Holds(s.tokens[k - 1]) ||
                          IsPluralObject(s.tokens[k - 1]);
      s.Respell(k, {DecoderTargetAndCost{plural ? "werden" : "wird", 0.0f}});
      s.Respell(k + 1, {DecoderTargetAndCost{"", 0.0f}});
      s.Respell(participle, std::move(readings));
      continue;
    }
    if (!Closed().english_perfect_auxiliaries.Holds(s.tokens[k])) continue;
    size_t i = k + 1;
    if (is_adverb(s.tokens[i])) ++i;
    // A question names its subject first ("Has Lea joined the group?"):
    // up to three words that are no verb and have no participle.
    const bool question = k == 0 || EndsClauseMark(s.tokens[k - 1]);
    if (question) {
      size_t subject_end = i;
      while (subject_end < n && subject_end < i + 3 &&
             !EndsClauseMark(s.tokens[subject_end]) &&
             !is_adverb(s.tokens[subject_end]) &&
             !absl::EqualsIgnoreCase(s.tokens[subject_end], "been") &&
             participles_of(subject_end).empty()) {
        ++subject_end;
      }
      if (subject_end > i && subject_end < n &&
          NamesNoVerb(s.state, s.tokens, s.numbers, i, subject_end)) {
        i = subject_end;
        if (i + 1 < n && is_adverb(s.tokens[i])) ++i;
      }
    }
    if (i >= n || absl::EqualsIgnoreCase(s.tokens[i], "to")) continue;
    if (absl::EqualsIgnoreCase(s.tokens[i], "been")) {
      // A perfect passive is the German past passive, as a status says it
      // (ComposePassiveStatus), in running text too: "The file has been
      // deleted" is "Die Datei wurde gelöscht", "Has the file been
      // deleted?" "Wurde die Datei gelöscht?", never "Hat … gewesen …".
      // An adverb may stand before the participle ("has been completely
      // restructured"); "had been" is a pluperfect, left to the table.
      if (s.state.trg_lang != "de" ||
          !Closed().english_present_perfect_auxiliaries.Holds(s.tokens[k])) {
        continue;
      }
      size_t participle = i + 1;
      if (participle + 1 < n && IsStatusAdverb(s.tokens[participle])) ++participle;
      if (participle >= n) continue;
      std::set<DecoderTargetAndCost, CompareTandC> readings =
          passive_readings(participle);
      if (readings.empty()) continue;
      const bool plural = absl::EqualsIgnoreCase(s.tokens[k], "have");
      s.Respell(k, {DecoderTargetAndCost{plural ? "wurden" : "wurde", 0.0f}});
      s.Respell(i, {DecoderTargetAndCost{"", 0.0f}});
      s.Respell(participle, std::move(readings));
      continue;
    }
    std::set<DecoderTargetAndCost, CompareTandC> readings =
        participle_readings(i);
    if (readings.empty()) continue;
    s.Respell(i, std::move(readings));
  }
}

// English "since" before a time or date says from when ("Parked since
// %H:%M", "since Monday"): German "seit", never "weil" of a reason. So
// does one that ends a run cut at a placeholder.
void ReadEnglishSinceTimes(const SentenceReading& s) {
  if (s.state.src_lang != "en" || s.state.trg_lang != "de") return;
  const size_t n = s.n(kTokens | kNumbers | kInput);
  for (size_t i = 0; i < n; ++i) {
    if (!absl::EqualsIgnoreCase(s.tokens[i], "since") || (*s.input)[i].second != s.tokens[i]) {
      continue;
    }
    // A text that ends with "since" and no mark is a run the placeholder of
    // its time cut short ("Parked since %H:%M"); a kept token reaches the
    // readers as a stand-in.
    if (i + 1 == n) {
      if (i > 0) {
        s.Respell(i, {DecoderTargetAndCost{"seit", 0.0f}});
      }
      continue;
    }
    const absl::string_view next = s.tokens[i + 1];
    const bool time =
        absl::ascii_isdigit(static_cast<unsigned char>(next[0])) ||
        (next.size() > 1 && (next[0] == '%' || next[0] == '{')) ||
        IsStandInShaped(next) ||
        Closed().english_time_words_after_since.Holds(next);
    if (!time) continue;
    const std::string word = OpensWithCapital(s.tokens[i]) ? "Seit" : "seit";
    s.Respell(i, {DecoderTargetAndCost{word, 0.0f}});
  }
}

// The same in every run of the sentence, so that the run that says the
// verb and the one that drops it agree.
std::vector<std::string> EnglishVerbsOfModalClause(const MergedDictState& state,
                                                   const TextReading& record,
                                                   const ModalClause& clause) {
  if (clause.participle.has_value()) {
    const std::string participle = InSmallLetters(record.TokenText(*clause.participle));
    std::vector<std::string> senses = ParticipleSense(state, participle, "de", true);
    if (senses.empty()) {
      for (const std::string& sense :
           SensesOfPart(state, SourceWordNumber(state, participle), "participle")) {
        senses.push_back(sense);
      }
    }
    if (senses.empty()) return {};
    return {absl::StrCat("be ", senses[0])};
  }
  const std::string infinitive = InSmallLetters(record.TokenText(clause.verb));
  // An infinitive before it that is a verb only is the verb's object ("Ich
  // möchte schwimmen lernen"), which English says otherwise.
  const size_t before =
      clause.negation.has_value() && *clause.negation + 1 == clause.verb ? *clause.negation
                                                                         : clause.verb;
  if (before > std::max(clause.subject_last, clause.modal) + 1 &&
      record.tokens()[before - 1].is_word()) {
    const std::string word = InSmallLetters(record.TokenText(before - 1));
    const std::string parts = PartsOfSpeechOf(state, SourceWordNumber(state, word));
    if (absl::EndsWith(word, "n") &&
        record.tokens()[before - 1].letter_case != LetterCase::kCapitalised &&
        parts.find('v') != std::string::npos && parts.find('a') == std::string::npos) {
      return {};
    }
  }
  if (infinitive == "sein") return {"be"};
  if (infinitive == "haben") return {"have"};
  // A number word read as a verb ("sieben") has its verb senses, not
  // the interface sense the labels give the word.
  const std::string label = record.tokens()[clause.verb].number_word_as == NumberWordAs::kVerb
                                ? std::string()
                                : LabelVerbOf(state, infinitive);
  if (!label.empty()) return {label};
  // The dictionary's order, the first sense first.
  Lexicon senses;
  LexiconOfSourceWord(state, SourceWordNumber(state, infinitive), &senses);
  std::vector<std::string> verbs;
  const auto [first, last] = senses.equal_range("verb");
  for (auto it = first; it != last; ++it) {
    if (!it->second.empty() && std::find(verbs.begin(), verbs.end(), it->second) == verbs.end()) {
      verbs.push_back(it->second);
    }
  }
  return verbs;
}

namespace {

// The English of a German subject pronoun after or before its modal:
// "Sie" (and "SIE" of a text in capitals) is the reader, "sie" "she"
// before a singular verb, else "they"; "man" is "you".
std::string EnglishSubjectPronoun(const TextReading& record, size_t k, bool plural_verb) {
  const absl::string_view written = record.TokenText(k);
  const std::string lower = InSmallLetters(written);
  if (lower == "sie") {
    if (written == "Sie" || record.tokens()[k].letter_case == LetterCase::kCapitals) return "you";
    return plural_verb ? "they" : "she";
  }
  static constexpr PhraseSense kPronouns[] = {{"ich", "I"},  {"du", "you"}, {"er", "he"},
                                              {"es", "it"},  {"wir", "we"}, {"ihr", "you"},
                                              {"man", "you"}};
  for (const PhraseSense& pronoun : kPronouns) {
    if (pronoun.german == lower) return std::string(pronoun.english);
  }
  return "";
}

// Says modal clause `clause` of the record in the tokens of the run that
// it holds (ReadGermanModalClauses).
void SayModalClause(const SentenceReading& s, size_t n, const ModalClause& clause) {
  const auto in_run = [&](size_t record_token) -> absl::optional<size_t> {
    for (size_t i = 0; i < n && i < s.in_record->size(); ++i) {
      if ((*s.in_record)[i] == static_cast<int>(record_token)) return i;
    }
    return absl::nullopt;
  };
  const absl::optional<size_t> subject = in_run(clause.subject_last);
  const absl::optional<size_t> verb = in_run(clause.verb);
  if (!subject.has_value() && !verb.has_value()) return;
  // A noun subject's readings are its run's: the two in one run or none.
  if (!clause.pronoun && !(subject.has_value() && verb.has_value())) return;
  const std::vector<std::string> verbs = EnglishVerbsOfModalClause(s.state, *s.reading, clause);
  if (verbs.empty()) return;
  const std::string form = InSmallLetters(s.reading->TokenText(clause.modal));
  const absl::optional<EnglishModal> modal = EnglishOfGermanModal(form);
  if (!modal.has_value()) return;
  const bool negated = clause.negation.has_value();
  // "bitte" right after the subject asks it: "please" before the verb
  // ("Kannst du bitte das Fenster öffnen?": "Can you please open …").
  const size_t after_subject = clause.subject_last + 1;
  const bool please = clause.order == ModalOrder::kAsked && after_subject < clause.verb &&
                      s.reading->tokens()[after_subject].is_word() &&
                      InSmallLetters(s.reading->TokenText(after_subject)) == "bitte";
  const std::string subject_lower = InSmallLetters(s.reading->TokenText(clause.subject_last));
  const bool third_person = form == "will" && subject_lower != "ich";
  // The English auxiliary as a statement says it, and the verb after it.
  const auto statement = [&](const std::string& sense) {
    const std::string before = modal->before_verb.empty()
                                   ? sense
                                   : absl::StrCat(modal->before_verb, " ", sense);
    if (modal->with_do) {
      if (!negated) {
        return modal->past       ? absl::StrCat("wanted to ", sense)
               : third_person ? absl::StrCat("wants to ", sense)
                              : before;
      }
      return absl::StrCat(modal->past ? "did" : third_person ? "does" : "do", " not ", before);
    }
    if (!negated) return absl::StrCat(modal->auxiliary, " ", before);
    if (modal->auxiliary == "can") return absl::StrCat("cannot ", before);
    return absl::StrCat(modal->auxiliary, " not ", before);
  };
  // Readings of the subject's token, each with what follows it.
  const auto subject_readings = [&](const std::function<std::string(const std::string&)>& after) {
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    std::vector<DecoderTargetAndCost> subjects;
    if (clause.pronoun) {
      const bool plural = absl::EndsWith(form, "en");
      const std::string pronoun = EnglishSubjectPronoun(*s.reading, clause.subject_last, plural);
      if (pronoun.empty()) return readings;
      subjects.push_back({pronoun, 0.0f});
    } else {
      const auto found = s.table->find((*s.input)[*subject].second);
      if (found == s.table->end()) return readings;
      for (const DecoderTargetAndCost& candidate : found->second) {
        if (candidate.cost != kWholeInputCost && !candidate.target.empty()) {
          subjects.push_back(candidate);
        }
      }
    }
    for (const DecoderTargetAndCost& who : subjects) {
      for (size_t k = 0; k < verbs.size(); ++k) {
        readings.insert({absl::StrCat(who.target, " ", after(verbs[k])),
                         who.cost + static_cast<float>(k)});
      }
    }
    return readings;
  };
  if (subject.has_value()) {
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (clause.order == ModalOrder::kAsked) {
      readings = subject_readings([&](const std::string& sense) {
        return absl::StrCat(please ? "please " : "", negated ? "not " : "", modal->before_verb,
                            modal->before_verb.empty() ? "" : " ", sense);
      });
    } else if (clause.order == ModalOrder::kFronted) {
      readings = subject_readings(statement);
    }
    if (clause.order != ModalOrder::kSubjectFirst && readings.empty()) return;
    // "Sie" opening the clause before a plural modal is the reader, as
    // the interfaces address it ("Sie können …": "You can …").
    if (clause.order == ModalOrder::kSubjectFirst && clause.pronoun &&
        s.reading->TokenText(clause.subject_last) == "Sie" && absl::EndsWith(form, "en")) {
      const TextSentence& sentence = s.reading->SentenceOf(clause.subject_last);
      const bool first = FirstWordOf(*s.reading, sentence) == clause.subject_last;
      readings.insert({first ? "You" : "you", 0.0f});
    }
    if (!readings.empty()) s.Respell(*subject, std::move(readings));
  }
  if (const absl::optional<size_t> at = in_run(clause.modal); at.has_value()) {
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (clause.order == ModalOrder::kAsked) {
      const absl::string_view asked =
          modal->with_do ? (modal->past ? "did" : third_person ? "does" : "do") : modal->auxiliary;
      readings.insert({WithFirstLetter(asked, OpensWithCapital(s.written[*at])), 0.0f});
    } else if (clause.order == ModalOrder::kFronted) {
      readings.insert({"", 0.0f});
      if (*at >= 3) ReadOpeningPrepositionAndArticle(s);
    } else {
      for (size_t k = 0; k < verbs.size(); ++k) {
        readings.insert({statement(verbs[k]), static_cast<float>(k)});
      }
    }
    s.Respell(*at, std::move(readings));
  }
  for (const absl::optional<size_t>& dropped :
       {verb, please ? in_run(after_subject) : absl::nullopt,
        clause.participle.has_value() ? in_run(*clause.participle) : absl::nullopt,
        clause.negation.has_value() ? in_run(*clause.negation) : absl::nullopt}) {
    if (dropped.has_value()) s.Respell(*dropped, {DecoderTargetAndCost{"", 0.0f}});
  }
}

}  // namespace

// German closes a clause with the infinitive its modal (or "werden" of the
// future) governs; English says it right after the subject ("Kann ich das
// Album jetzt öffnen?": "Can I open the album now?", "Jetzt können Sie das
// Album drucken": "Now you can print the album") or, where the subject
// opens the clause, right after the modal ("Ich kann das Album drucken":
// "I can print the album"); a "nicht" before the infinitive goes with the
// auxiliary ("cannot print"), a passive's "gedruckt werden" is "be
// printed". Where a kept token cuts the clause into runs, the run of the
// subject says the verb, the run of the infinitive drops it: each run
// reads the clause from the record.
void ReadGermanModalClauses(const SentenceReading& s) {
  if (s.state.src_lang != "de" || s.state.trg_lang != "en" || s.reading == nullptr ||
      s.in_record == nullptr) {
    return;
  }
  const size_t n = s.n(kTokens | kInput);
  const std::vector<TextToken>& tokens = s.reading->tokens();
  size_t read_up_to = 0;
  for (size_t i = 0; i < n && i < s.in_record->size(); ++i) {
    const int at = (*s.in_record)[i];
    if (at < 0 || static_cast<size_t>(at) < read_up_to) continue;
    const TextSentence& sentence = s.reading->SentenceOf(at);
    read_up_to = sentence.end_token;
    for (size_t k = sentence.first_token; k < sentence.end_token; ++k) {
      if (!tokens[k].is_word()) continue;
      const absl::string_view word = s.reading->TokenText(k);
      if (!IsGermanModal(word) && !IsGermanAuxiliary(word)) continue;
      const absl::optional<ModalClause> clause = GermanModalClauseAt(*s.reading, k);
      if (clause.has_value()) SayModalClause(s, n, *clause);
    }
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
