// Command verbs: an English finite verb against the noun of the same
// spelling, and the verbs of a command the record reads (its opener, a
// causative's, a phrasal verb's, a noun label's opener).
#include "translating/native_app/dictionary/kinds/kind_readers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "translating/native_app/dictionary/closedwords.h"
#include "translating/native_app/dictionary/countreading.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labelreading.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_path.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordlookup.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict::readers {

namespace {

// Whether token i follows the subject of its clause: a subject pronoun, or
// at most three words after a determiner that opens the clause ("The
// function", "This option", "Each new file").
bool FollowsEnglishSubject(const std::vector<std::string>& tokens, size_t i) {
  const auto opens_clause_at = [&tokens](size_t k) {
    return k == 0 || OpensEnglishClause(tokens[k - 1]);
  };
  if (i == 0) return false;
  if (Closed().english_third_person_subjects.Holds(tokens[i - 1]) &&
      opens_clause_at(i - 1)) {
    return true;
  }
  for (size_t words = 1; words <= 3 && words < i; ++words) {
    const size_t opening = i - words - 1;
    const absl::string_view word = tokens[i - words];
    if (!HasLetter(word) || Closed().english_auxiliary_words.Holds(word) ||
        Closed().english_determiner_words.Holds(word) || Closed().english_prepositions_after_plurals.Holds(word) ||
        Closed().english_not_and_or.Holds(word)) {
      return false;
    }
    if (Closed().english_determiner_words.Holds(tokens[opening])) {
      return opens_clause_at(opening);
    }
  }
  return false;
}

// Whether the dictionary holds a word as an adjective, and not as a noun
// or verb ("external", not "default").
bool IsEnglishAdjectiveOnly(const MergedDictState& state, uint32_t number) {
  if (number < 2) return false;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  return senses.count("adjective") != 0 && senses.count("noun") == 0 &&
         senses.count("verb") == 0 && senses.count("participle") == 0;
}

// The adverbs that order the steps of a command ("Then print the page."),
// and "never", with the German the catalogues give them.
absl::string_view GermanOfSequencingAdverb(absl::string_view token) {
  static constexpr std::pair<absl::string_view, absl::string_view> kAdverbs[] = {
      {"then", "dann"},         {"afterwards", "danach"}, {"first", "zuerst"},
      {"finally", "abschließend"}, {"next", "als Nächstes"}, {"lastly", "zuletzt"},
      {"now", "jetzt"},         {"also", "auch"},         {"never", "nie"}};
  for (const auto& [english, german] : kAdverbs) {
    if (absl::EqualsIgnoreCase(token, english)) return german;
  }
  return {};
}

bool IsEnglishSequencingAdverb(absl::string_view token) {
  return !GermanOfSequencingAdverb(token).empty();
}

// Whether token i may be a verb whose subject English leaves out or that
// follows a plural subject, as its bare form: an imperative opening its
// sentence ("Report this message", "Please sort the files") or a present
// right after a plural noun a determiner or number opens, or after a plural
// pronoun ("Two devices share this account", "These files use a lot").
// `counts` reads the sentence as written.
bool IsEnglishBareVerbPlace(const std::vector<std::string>& tokens, size_t i,
                            const ReentryCounts& counts) {
  const absl::string_view token = tokens[i];
  // "-ing" is a gerund ("auto-saving a draft"), but "bring"; "-s" a
  // third person, but "press".
  if (!HasLetter(token) ||
      (absl::EndsWith(token, "s") && !absl::EndsWith(token, "ss")) ||
      absl::EndsWith(token, "ed") ||
      (absl::EndsWith(token, "ing") && token.size() > 5) ||
      Closed().english_auxiliary_words.Holds(token) ||
      OpensEnglishObject(token) || Closed().english_prepositions_after_plurals.Holds(token) ||
      Closed().english_words_before_no_bare_verb.Holds(token)) {
    return false;
  }
  // A sentence opens after a mark that ends one, not after a hyphen.
  if (i == 0 || (i == 1 && absl::EqualsIgnoreCase(tokens[0], "please")) ||
      (i >= 1 && IsEnglishSequencingAdverb(tokens[i - 1]) &&
       (i == 1 || Closed().sentence_and_clause_end_marks.Holds(tokens[i - 2]) ||
        (i == 2 && absl::EqualsIgnoreCase(tokens[0], "please")))) ||
      Closed().sentence_and_clause_end_marks.Holds(tokens[i - 1])) {
    return true;
  }
  const absl::string_view subject = tokens[i - 1];
  if (Closed().english_plural_pronouns.Holds(subject)) {
    return i == 1 || OpensEnglishClause(tokens[i - 2]);
  }
  return i >= 2 && absl::EndsWith(subject, "s") &&
         !absl::EndsWith(subject, "ss") &&
         (OpensEnglishObject(tokens[i - 2]) ||
          Closed().english_quantifiers_before_plural_subject.Holds(tokens[i - 2]) ||
          counts.CountOfToken(i - 2, tokens[i - 2]) == Count::kMany ||
          absl::ascii_isdigit(static_cast<unsigned char>(tokens[i - 2][0])));
}

// Whether the word opens a command: the catalogues open commands with it
// (a label verb of the command's kind) or the dictionaries give it a verb
// sense only.
bool OpensEnglishCommand(const MergedDictState& state,
                         absl::string_view token, uint32_t number) {
  return !CommandVerbOf(state, absl::AsciiStrToLower(token)).empty() ||
         (number != 0 && PartsOfSpeechOf(state, number) == "v");
}

// Where the record reads token i as a command's phrasal verb (one word,
// or the verb of two with its particle next: "shutdown", "shut down"),
// the number of its words, and the German verb of its key in small
// letters; else 0.
size_t PhrasalVerbOfRecord(const SentenceReading& s, size_t i, std::string* german) {
  const TextSentence* sentence = s.RecordSentence(i);
  if (sentence == nullptr) return 0;
  for (const auto& [token, key] : sentence->phrasal_verbs) {
    if (token != (*s.in_record)[i]) continue;
    // The verb the package gives the key's commands, else its answer.
    *german = CommandSenseOf(s.state, key);
    if (german->empty() && !GetSTT(s.state, key, german)) continue;
    *german = WithFirstLetter(*german, false);
    return absl::AsciiStrToLower(s.tokens[i]) == key.substr(0, key.find(' ')) ? 2 : 1;
  }
  return 0;
}

// Whether the record reads token i as a verb of a command that is no
// label: its opener, or one that "and" joins to it.
bool IsRecordCommandVerb(const SentenceReading& s, size_t i) {
  const TextSentence* sentence = s.RecordSentence(i);
  if (sentence == nullptr || sentence->kind != SentenceKind::kCommand ||
      sentence->command_label) {
    return false;
  }
  // A label's wording ("Filter By Date", "Last Few Days") stays
  // the labels' to read; a verb that makes a phrasal verb with the word
  // after it is read with it ("fill in").
  const size_t n = s.n(kTokens | kNumbers);
  const absl::string_view last =
      sentence->end_token > sentence->first_token
          ? s.reading->TokenText(sentence->end_token - 1)
          : absl::string_view();
  const bool marked = Closed().sentence_end_marks.HoldsIgnoringAsciiCase(last);
  if (i + 1 < n && (s.table->count(absl::StrCat(s.tokens[i], " ", s.tokens[i + 1])) != 0 ||
                    (sentence->verb == (*s.in_record)[i] && !marked &&
                     s.RecordToken(i + 1) != nullptr &&
                     s.RecordToken(i + 1)->letter_case == LetterCase::kCapitalised))) {
    return false;
  }
  return sentence->verb == (*s.in_record)[i] || s.IsJoinedCommandVerb(i);
}

// Whether a German candidate is a verb's infinitive in small letters, its
// last word so where it has more ("beenden", "neu berechnen").
bool IsGermanInfinitivePhrase(absl::string_view target) {
  if (target.empty() || OpensWithCapital(target)) return false;
  const size_t blank = target.rfind(' ');
  const absl::string_view last = blank == absl::string_view::npos ? target : target.substr(blank + 1);
  return last.size() > 3 && (absl::EndsWith(last, "en") || absl::EndsWith(last, "ern") ||
                             absl::EndsWith(last, "eln"));
}

// Whether a sentence candidate of token i (`found`, its table entry) is a
// sense the package files as a verb; an infinitive it files under no part
// yields to the verb the labels give the word ("mail": "versenden", not
// "aufgeben").
bool HasVerbCandidate(const SentenceReading& s, size_t i, PhraseTable::const_iterator found) {
  if (found == s.table->end()) return false;
  const std::set<std::string> verbs = SensesOfPart(s.state, s.numbers[i], "verb");
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const DecoderTargetAndCost& candidate) {
                       return candidate.cost != kWholeInputCost &&
                              verbs.count(candidate.target) != 0;
                     });
}

// Where the record reads token i as a causative command's opener into
// German, gives it "lassen" and the verb its object does its infinitive,
// read as one with "to" before it where "cause" has one; whether it did.
bool ReadCausative(const SentenceReading& s, size_t i) {
  const TextSentence* sentence = s.RecordSentence(i);
  if (s.state.trg_lang != "de" || sentence == nullptr || sentence->causative_verb < 0 ||
      sentence->verb != (*s.in_record)[i]) {
    return false;
  }
  const size_t n = s.n(kTokens | kNumbers | kInput);
  size_t verb = i + 1;
  while (verb < n && (*s.in_record)[verb] != sentence->causative_verb) ++verb;
  // "Cause" has "to" before the verb, "let" none.
  const bool to = absl::EqualsIgnoreCase(s.tokens[i], "cause");
  if (verb >= n || (to && !absl::EqualsIgnoreCase(s.tokens[verb - 1], "to"))) return false;
  // The labels' command verb, else the verb senses, else the word's own
  // infinitive candidates.
  std::set<DecoderTargetAndCost, CompareTandC> infinitives;
  const std::string command = CommandVerbOf(s.state, absl::AsciiStrToLower(s.tokens[verb]));
  if (!command.empty()) infinitives.insert(DecoderTargetAndCost{command, 0.0f});
  if (infinitives.empty() && s.numbers[verb] != 0) {
    for (const std::string& sense : SensesOfPart(s.state, s.numbers[verb], "verb")) {
      if (IsGermanInfinitivePhrase(sense)) infinitives.insert(DecoderTargetAndCost{sense, 0.0f});
    }
  }
  const auto found = s.table->find(s.tokens[verb]);
  if (infinitives.empty() && found != s.table->end()) {
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost && IsGermanInfinitivePhrase(candidate.target)) {
        infinitives.insert(candidate);
      }
    }
  }
  if (infinitives.empty()) return false;
  s.SetReadings(i, n, {DecoderTargetAndCost{"lassen", 0.0f}});
  if (!to) {
    s.Respell(verb, std::move(infinitives));
    return true;
  }
  const std::string& before = s.SpellApart(verb - 1);
  const std::string& infinitive = s.SpellApart(verb);
  (*s.table)[absl::StrCat(before, " ", infinitive)] = std::move(infinitives);
  return true;
}

// Whether what follows token i, the sentence's first word, makes it a
// command's verb: a word that opens an object ("the", "your", "it"), or a
// preposition and one ("to the …"); after a verb or a word that opens
// commands, a count, placeholder, kept token or name ("Save %d files",
// "Press Ctrl+S", "Open Silverlot"); after a word that opens commands, a
// preposition ("Pay at …") or a noun that no key of the package holds with
// it ("Export logs", but "Print Range").
bool OpensEnglishCommandObject(const SentenceReading& s, size_t i) {
  const absl::string_view next = s.tokens[i + 1];
  const bool then_object = i + 2 < s.numbers.size() && OpensEnglishObject(s.tokens[i + 2]);
  if (OpensEnglishObject(next) || (absl::EqualsIgnoreCase(next, "to") && then_object)) {
    return true;
  }
  if (s.numbers[i] == 0 || EndsClauseMark(next)) return false;
  const bool command = OpensEnglishCommand(s.state, s.tokens[i], s.numbers[i]);
  const bool verb = PartsOfSpeechOf(s.state, s.numbers[i]).find('v') != std::string::npos;
  const unsigned char lead = static_cast<unsigned char>(next[0]);
  // A count in words is a count as digits are ("Copy two pictures").
  const bool value = absl::ascii_isdigit(lead) || lead == '%' || lead == '{' ||
                     IsStandInShaped(next) || s.IsCount(i + 1);
  if (value) return command || verb;
  // A name, a word no dictionary holds, follows only a word that opens
  // commands ("Open Silverlot", not "Rust Fmt").
  if (s.numbers[i + 1] == 0) return command && HasLetter(next);
  // A sentence closed by "." or "!" that a verb opens before a preposition
  // and its object commands ("Pay at the exit.").
  const bool closed = Closed().statement_end_marks.Holds(s.tokens.back());
  // A key of the verb and the preposition reads the two ("fill in", "look
  // for").
  if (Closed().english_prepositions_after_plurals.Holds(next)) {
    return then_object && (command || (verb && closed)) &&
           s.table->count(absl::StrCat(s.tokens[i], " ", next)) == 0;
  }
  if (!command) return false;
  return s.numbers[i + 1] != 0 && HasNounSense(s.state, s.numbers[i + 1]) &&
         !Closed().english_auxiliary_words.Holds(next) &&
         s.table->count(absl::StrCat(s.tokens[i], " ", next)) == 0;
}

}  // namespace

// English writes a verb's past as its participle ("displayed") and the
// third person of its present as a noun's plural ("returns"). The first
// such word right after the subject of its clause is the clause's finite
// verb: a present with the rest of its clause after it, but for a
// preposition, reads as a verb, not a noun ("The server returns a list":
// "kehrt zurück", not "Ertrag"); a past at the clause's end or before its
// object reads as the German past, not the participle ("The dialog
// displayed a file": "zeigte", not "angezeigt"). After a form of "be" or
// "have" a past is no German past ("The option is enabled by default").
// The word loses the other reading's candidates; the rest stay.
namespace {

// A noun label's opener and head, words as the record holds them from
// token i on, read together as the label composer words them
// ("Sync-Fortschritt"), so that the opener stays a noun's part.
void ReadNounLabel(const SentenceReading& s, size_t i, const TextSentence& sentence) {
  const size_t n = s.n(kTokens | kNumbers | kInput);
  std::vector<std::string> written;
  std::vector<std::string> keys;
  for (size_t k = i; k < n; ++k) {
    // Each word in place and as it came: none read apart already.
    if (s.numbers[k] == 0 || (*s.in_record)[k] != (*s.in_record)[i] + static_cast<int>(k - i) ||
        (k > i && (*s.input)[k].second != s.tokens[k])) {
      return;
    }
    written.push_back(s.written[k]);
    keys.push_back(s.tokens[k]);
    if ((*s.in_record)[k] == sentence.label_head) break;
    if (k + 1 == n) return;
  }
  std::string before;
  std::string label;
  std::vector<std::string> kept;
  if (written.size() < 2 || (*s.input)[i].second != s.tokens[i] ||
      !TranslateOneLabel(s.state, absl::StrJoin(written, " "),
                         s.LabelOrdinals(absl::StrJoin(written, " ")),
                         &before,
                         &label, &kept, LabelReading::kNounLabel) ||
      !kept.empty() || label.empty()) {
    return;
  }
  (*s.table)[absl::StrJoin(keys, " ")] = {DecoderTargetAndCost{label, 0.0f}};
}

// A given name opening a sentence before a word of a verb sense is kept as
// a name ("Mark said hello"). Where the record reads it as a command's verb
// that the catalogues command with, and what follows is the command's
// object, a participle before its noun or a plural that ends a question or
// a text of no mark ("Mark selected folders", "Edit changes?"), it is that
// verb, the plural a noun; a statement's verb ("Mark saved the file",
// "Mark works.") leaves it a name. Whether it did.
bool ReadNameAsCommandVerb(const SentenceReading& s, size_t i) {
  const size_t n = s.n(kTokens | kNumbers | kInput);
  const TextSentence* sentence = s.RecordSentence(i);
  if (i >= s.names.size() || !s.names[i] || i + 1 >= n || sentence == nullptr ||
      sentence->kind != SentenceKind::kCommand || sentence->command_label ||
      sentence->verb != (*s.in_record)[i] || (*s.input)[i].second != s.tokens[i]) {
    return false;
  }
  const std::string command = CommandVerbOf(s.state, absl::AsciiStrToLower(s.tokens[i]));
  const absl::string_view next = s.tokens[i + 1];
  if (command.empty() || s.numbers[i + 1] == 0 || !HasLetter(next)) return false;
  const bool participle_before_noun =
      absl::EndsWith(next, "ed") && i + 2 < n && s.numbers[i + 2] != 0 &&
      HasNounSense(s.state, s.numbers[i + 2]) && !OpensEnglishObject(s.tokens[i + 2]) &&
      !Closed().english_auxiliary_words.Holds(s.tokens[i + 2]) &&
      !Closed().english_prepositions_after_plurals.Holds(s.tokens[i + 2]);
  const bool plural_object =
      absl::EndsWith(next, "s") && !absl::EndsWith(next, "ss") &&
      HasNounSense(s.state, s.numbers[i + 1]) &&
      (i + 2 == n ? !Closed().sentence_end_marks.Holds(s.tokens.back()) || s.tokens.back() == "?"
                  : i + 3 == n && s.tokens[i + 2] == "?");
  if (!participle_before_noun && !plural_object) return false;
  s.SetReadings(i, n, {DecoderTargetAndCost{command, 0.0f}});
  if (plural_object && (*s.input)[i + 1].second == s.tokens[i + 1]) {
    // The noun an interface says alone ("changes": "Änderungen"), else
    // the candidates German writes as nouns.
    std::string noun;
    if (GetSTT(s.state, absl::AsciiStrToLower(next), &noun) && OpensWithCapital(noun) &&
        noun.find(' ') == std::string::npos) {
      s.SetReadings(i + 1, n, {DecoderTargetAndCost{std::move(noun), 0.0f}});
    } else {
      s.KeepReadings(i + 1, n,
                     [](const std::string& target) { return OpensWithCapital(target); });
    }
  }
  return true;
}

// An adverb that orders the step before the command's verb at token i,
// first in its sentence or after "Please", says it as German does
// ("First": "Zuerst", not the ordinal; "Then": "Dann"), whatever the
// number reader made of it.
void ReadSequencingLead(const SentenceReading& s, size_t i) {
  if (i == 0) return;
  const size_t lead = i - 1;
  if (s.numbers[lead] == 0 ||
      !(lead == 0 || Closed().sentence_and_clause_end_marks.Holds(s.tokens[lead - 1]) ||
        (lead == 1 && absl::EqualsIgnoreCase(s.tokens[0], "please")))) {
    return;
  }
  const absl::string_view german = GermanOfSequencingAdverb(s.tokens[lead]);
  // "Never" read on its own already (ReadCommandLead).
  if (german.empty() || (absl::EqualsIgnoreCase(s.tokens[lead], "never") &&
                         (*s.input)[lead].second != s.tokens[lead])) {
    return;
  }
  s.Respell(lead, {DecoderTargetAndCost{
                      WithFirstLetter(german, OpensWithCapital(s.written[lead])), 0.0f}});
}

// A lead that opens a sentence (after "Please" too) before a word of a verb
// reading and more of its clause says itself, the German the catalogues
// give it, never a key with the verb ("Never turn off …": "nie", not
// "drehen nie"; "Never mind" stays a phrase).
void ReadCommandLead(const SentenceReading& s, size_t i) {
  const size_t n = s.n(kTokens | kWritten | kNumbers | kInput);
  if (i + 2 >= n || EndsClauseMark(s.tokens[i + 2]) || s.numbers[i] == 0 ||
      s.numbers[i + 1] == 0 ||
      (*s.input)[i].second != s.tokens[i] ||
      !(i == 0 || Closed().sentence_and_clause_end_marks.Holds(s.tokens[i - 1]) ||
        (i == 1 && absl::EqualsIgnoreCase(s.tokens[0], "please"))) ||
      !absl::EqualsIgnoreCase(s.tokens[i], "never") ||
      (PartsOfSpeechOf(s.state, s.numbers[i + 1]).find('v') == std::string::npos &&
       CommandSenseOf(s.state, absl::AsciiStrToLower(s.tokens[i + 1])).empty())) {
    return;
  }
  s.Respell(i, {DecoderTargetAndCost{
                   WithFirstLetter(GermanOfSequencingAdverb(s.tokens[i]),
                                   OpensWithCapital(s.written[i])),
                   0.0f}});
}

}  // namespace

void ReadEnglishFiniteVerbs(const SentenceReading& s) {
  if (s.state.src_lang != "en") return;
  const size_t n = s.n(kTokens | kNumbers | kInput);
  const ReentryCounts counts = s.CountsOf(s.written);
  bool verb_read = false;  // the clause's finite verb
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && OpensEnglishClause(s.tokens[i - 1])) verb_read = false;
    // A causative command says "lassen" where it opens and the verb its
    // object does as an infinitive, "to" with it ("Cause the program to
    // restart": "Lassen das Programm neu starten").
    if (ReadCausative(s, i)) {
      verb_read = true;
      continue;
    }
    // A command's phrasal verb written apart reads as its key's verb, the
    // particle with it, whatever another reader made of the two, never
    // with the words after it ("Shut down the system": not "down the").
    std::string apart;
    if (i + 1 < n && PhrasalVerbOfRecord(s, i, &apart) == 2) {
      ReadSequencingLead(s, i);
      const std::string& verb = s.SpellApart(i);
      const std::string& particle = s.SpellApart(i + 1);
      (*s.table)[absl::StrCat(verb, " ", particle)] = {DecoderTargetAndCost{apart, 0.0f}};
      verb_read = true;
      continue;
    }
    if (ReadNameAsCommandVerb(s, i)) {
      verb_read = true;
      continue;
    }
    ReadCommandLead(s, i);
    // A word read already, or kept as written, stays so.
    if (s.numbers[i] == 0 || (*s.input)[i].second != s.tokens[i]) continue;
    const std::string& token = s.tokens[i];
    const bool ends_clause = i + 1 == n || EndsClauseMark(s.tokens[i + 1]);
    const absl::string_view next =
        ends_clause ? absl::string_view() : absl::string_view(s.tokens[i + 1]);
    const bool after_subject = !verb_read && FollowsEnglishSubject(s.tokens, i);
    // A bare verb before its object keeps its verbs: the labels' command
    // verb where they have one, else its candidates but nouns, which
    // German writes with a capital ("Sort the files": no "Art"). Where its
    // candidates hold none, the dictionary's verb senses stand in
    // ("Reply to the message": "antworten", not "Antwort").
    // The record says what a sentence's first word opens: a statement
    // whose subject opens with a verb-like noun ("Update interval is too
    // short") and a noun label ("Sync Progress (QZX)") have no command's
    // verb.
    const TextSentence* sentence =
        i == 0 || EndsClauseMark(s.tokens[i - 1]) ? s.RecordSentence(i) : nullptr;
    const bool opens_no_command =
        sentence != nullptr && (sentence->noun_opens_subject || sentence->noun_label) &&
        (*s.in_record)[i] == static_cast<int>(FirstWordOf(*s.reading, *sentence));
    if (opens_no_command && !verb_read && s.numbers[i] != 0 &&
        (*s.input)[i].second == s.tokens[i]) {
      // It is a noun: German writes its nouns with a capital, and its verb
      // senses, an infinitive written so, would read as a command
      // ("Aktualisieren Abstand"). With no other noun it stays as written,
      // as German writes such English nouns ("Update", "Download").
      const std::set<std::string> verbs = SensesOfPart(s.state, s.numbers[i], "verb");
      const auto is_noun = [&](const std::string& target) {
        return OpensWithCapital(target) && verbs.count(WithFirstLetter(target, false)) == 0;
      };
      const auto found = s.table->find(token);
      if (found != s.table->end() &&
          std::none_of(found->second.begin(), found->second.end(),
                       [&](const DecoderTargetAndCost& candidate) {
                         return candidate.cost != kWholeInputCost && is_noun(candidate.target);
                       })) {
        s.SetReadings(i, n, {DecoderTargetAndCost{s.written[i], 0.0f}});
      } else {
        s.KeepReadings(i, n, is_noun);
      }
      if (sentence->noun_label) ReadNounLabel(s, i, *sentence);
    }
    // Where the record reads a command's verb, its verb sense wins over its
    // noun sense ("End the call.", "... and restart.").
    const bool record_verb = IsRecordCommandVerb(s, i);
    if (record_verb ||
        (!verb_read && !ends_clause && !opens_no_command &&
         IsEnglishBareVerbPlace(s.tokens, i, counts) && OpensEnglishCommandObject(s, i))) {
      verb_read = true;
      ReadSequencingLead(s, i);
      // A plural right after the verb is its object, a noun ("Export logs
      // to a file": "Protokolle", not "protokolliert").
      if (!ends_clause && s.numbers[i + 1] != 0 && (*s.input)[i + 1].second == s.tokens[i + 1] &&
          absl::EndsWith(next, "s") && !absl::EndsWith(next, "ss") &&
          HasNounSense(s.state, s.numbers[i + 1])) {
        s.KeepReadings(
            i + 1, n,
            [](const std::string& target) { return OpensWithCapital(target); });
      }
      // A phrasal verb written as one word says the verb of its key
      // ("Shutdown the system": "shut down", "herunterfahren").
      std::string phrasal;
      if (record_verb && PhrasalVerbOfRecord(s, i, &phrasal) == 1) {
        s.SetReadings(i, n, {DecoderTargetAndCost{phrasal, 0.0f}});
        continue;
      }
      // The labels' command verb says it as the interfaces do ("Save your
      // changes": "speichern", not "retten" or "bis auf"), unless it is a
      // candidate with a particle before it: the plain verb is the
      // everyday sense ("Take the umbrella": "nehmen", not "aufnehmen").
      const auto found = s.table->find(token);
      const std::string command = CommandVerbOf(s.state, absl::AsciiStrToLower(token));
      if (!command.empty() &&
          (found == s.table->end() ||
           std::none_of(found->second.begin(), found->second.end(),
                        [&](const DecoderTargetAndCost& candidate) {
                          return candidate.target.size() < command.size() &&
                                 absl::EndsWith(command, candidate.target);
                        }))) {
        s.SetReadings(i, n, {DecoderTargetAndCost{command, 0.0f}});
        continue;
      }
      // Where the record reads a command and no candidate is a verb, the
      // verb the package gives the word's commands ("Mute the chat": "stumm
      // schalten", not "stumm").
      if (record_verb && !HasVerbCandidate(s, i, found)) {
        std::string kept = CommandSenseOf(s.state, absl::AsciiStrToLower(token));
        if (!kept.empty()) {
          s.SetReadings(i, n, {DecoderTargetAndCost{std::move(kept), 0.0f}});
          continue;
        }
      }
      if (found != s.table->end() &&
          std::none_of(found->second.begin(), found->second.end(),
                       [](const DecoderTargetAndCost& candidate) {
                         return candidate.cost != kWholeInputCost &&
                                !OpensWithCapital(candidate.target);
                       })) {
        Lexicon senses;
        LexiconOfSourceWord(s.state, s.numbers[i], &senses);
        std::set<DecoderTargetAndCost, CompareTandC> verbs;
        const auto [first, last] = senses.equal_range("verb");
        for (auto it = first; it != last; ++it) {
          verbs.insert(DecoderTargetAndCost{it->second, 0.0f});
        }
        if (!verbs.empty()) {
          s.SetReadings(i, n, std::move(verbs));
        }
        continue;
      }
      // A command says its verb as an infinitive, never a past or a
      // participle the dictionaries give it ("Put ...": not "brachte an");
      // where it has no other, the word's own answer may be one ("setzen").
      std::set<std::string> finite;
      if (record_verb) {
        for (const char* part : {"verb", "participle"}) {
          for (const std::string& sense : SensesOfPart(s.state, s.numbers[i], part)) {
            if (!IsGermanInfinitivePhrase(sense)) finite.insert(sense);
          }
        }
      }
      const auto verb_reading = [&](const std::string& target) {
        return !OpensWithCapital(target) && finite.count(target) == 0;
      };
      std::string own;
      if (!finite.empty() && found != s.table->end() &&
          std::none_of(found->second.begin(), found->second.end(),
                       [&](const DecoderTargetAndCost& candidate) {
                         return candidate.cost != kWholeInputCost && verb_reading(candidate.target);
                       })) {
        if (GetSTT(s.state, token, &own) && IsGermanInfinitivePhrase(own)) {
          s.SetReadings(i, n, {DecoderTargetAndCost{own, 0.0f}});
          continue;
        }
        finite.clear();
      }
      s.KeepReadings(i, n, verb_reading);
      continue;
    }
    if (absl::EndsWith(token, "ed")) {
      size_t before = i;
      if (before > 0 && Closed().english_words_before_participle.Holds(s.tokens[before - 1])) {
        --before;
      }
      const bool participle =
          before > 0 && Closed().english_auxiliary_words.Holds(s.tokens[before - 1]);
      const bool finite =
          !participle && after_subject &&
          (ends_clause || Closed().english_determiner_words.Holds(next) ||
           Closed().english_object_pronouns.Holds(next));
      verb_read = verb_read || finite;
      if (!participle && !finite) continue;
      const std::set<std::string> other =
          SensesOfPart(s.state, s.numbers[i], participle ? "verb" : "participle");
      if (other.empty()) continue;
      s.KeepReadings(
          i, n,
          [&](const std::string& target) { return other.count(target) == 0; });
      continue;
    }
    // "The file names are …" holds a plural, "The types of …" too.
    // After a word that opens a noun phrase ("all changes", "several
    // bugs") or an adjective that is no noun or verb ("the external
    // changes") it is a plural noun: German writes its nouns with a capital.
    if (i > 0 && absl::EndsWith(token, "s") && !absl::EndsWith(token, "ss") &&
        (Closed().english_determiners_before_adjective_only.Holds(s.tokens[i - 1]) ||
         IsEnglishAdjectiveOnly(s.state, s.numbers[i - 1]))) {
      s.KeepReadings(
          i, n,
          [](const std::string& target) { return OpensWithCapital(target); });
      continue;
    }
    if (absl::EndsWith(token, "s") && !absl::EndsWith(token, "ss") &&
        after_subject && !ends_clause && !Closed().english_auxiliary_words.Holds(next) &&
        !Closed().english_prepositions_after_plurals.Holds(next)) {
      verb_read = true;
      // German writes its nouns with a capital.
      s.KeepReadings(
          i, n,
          [](const std::string& target) { return !OpensWithCapital(target); });
    }
  }
}

namespace {

// Whether a German word may be a verb's infinitive after a particle: one
// of two syllables at least that opens as a German word does ("laden",
// "schalten", "ordnen"; not "onnieren" of "abonnieren", "tworten" of
// "antworten").
bool IsStemAfterParticle(absl::string_view stem) {
  if (stem.size() < 5 || absl::EndsWith(stem, "ieren") || !IsGermanInfinitivePhrase(stem)) {
    return false;
  }
  const auto vowel = [](unsigned char c) {
    return c >= 0x80 || absl::string_view("aeiouy").find(static_cast<char>(c)) !=
                            absl::string_view::npos;
  };
  const auto first = static_cast<unsigned char>(stem[0]);
  const auto second = static_cast<unsigned char>(stem[1]);
  if (vowel(first) || vowel(second)) return true;
  static constexpr absl::string_view kOnsets[] = {"bl", "br", "ch", "dr", "fl", "fr", "gl",
                                                  "gr", "kl", "kn", "kr", "pf", "pl", "pr",
                                                  "sc", "sp", "st", "tr", "zw", "wr"};
  return std::find(std::begin(kOnsets), std::end(kOnsets), stem.substr(0, 2)) != std::end(kOnsets);
}

// The infinitive's verb and the particle it leaves at the clause's end
// ("herunterladen": "Laden Sie … herunter"), the longest that leaves a
// verb; none (empty) for "wieder", which "wiederholen" keeps.
std::pair<std::string, std::string> SplitSeparableVerb(absl::string_view infinitive) {
  constexpr size_t kLongestParticle = 8;  // "herunter", "zusammen"
  for (size_t length = std::min(kLongestParticle, infinitive.size()); length >= 2; --length) {
    const absl::string_view particle = infinitive.substr(0, length);
    if (particle != "wieder" && Closed().german_separable_particles.Holds(particle) &&
        IsStemAfterParticle(infinitive.substr(length))) {
      return {std::string(infinitive.substr(length)), std::string(particle)};
    }
  }
  return {std::string(infinitive), std::string()};
}

// Whether token k opens its sentence or clause.
bool OpensClauseAt(const std::vector<std::string>& tokens, size_t k) {
  return k == 0 || Closed().sentence_and_clause_end_marks.Holds(tokens[k - 1]);
}

// Rewrites the entry of a command's verb (its German: words before the
// infinitive, the infinitive, the words of its object after it) into the
// form said to the reader: the verb first, "Sie", a reflexive "sich", the
// adverb `when` ("Öffnen Sie danach das Album"); words that stood before the
// infinitive ("stumm schalten") and its particle close the clause. A noun
// before the infinitive is the sense's own object ("ein Formular
// ausfüllen"): only where `own_object_goes` (the English says its object)
// is the entry rewritten with one, and then dropped. Whether it was.
bool SayVerbToReader(std::vector<TranslationEntry>* entries, size_t verb, bool capital,
                     absl::string_view when, bool own_object_goes,
                     const std::vector<std::string>& tokens) {
  TranslationEntry& entry = (*entries)[verb];
  const std::vector<absl::string_view> words = absl::StrSplit(entry.target, ' ', absl::SkipEmpty());
  size_t infinitive = 0;
  while (infinitive < words.size() && !IsGermanInfinitivePhrase(words[infinitive])) ++infinitive;
  if (infinitive == words.size()) return false;
  bool reflexive = false;
  bool object = false;
  std::vector<std::string> closing;  // copied: the entry is rewritten
  for (size_t k = 0; k < infinitive; ++k) {
    if (words[k] == "sich") {
      reflexive = true;
    } else if (OpensWithCapital(words[k])) {
      object = true;
    } else {
      closing.emplace_back(words[k]);
    }
  }
  if (object != own_object_goes) return false;
  // The object's article went with it.
  if (object) closing.clear();
  const auto [stem, particle] = SplitSeparableVerb(words[infinitive]);
  if (!particle.empty()) closing.push_back(particle);
  std::string said = absl::StrCat(WithFirstLetter(stem, capital), " Sie");
  if (reflexive) absl::StrAppend(&said, " sich");
  if (!when.empty()) absl::StrAppend(&said, " ", WithFirstLetter(when, false));
  for (size_t k = infinitive + 1; k < words.size(); ++k) absl::StrAppend(&said, " ", words[k]);
  entry.target = std::move(said);
  if (closing.empty()) return true;
  // The clause ends before the mark that ends the sentence, or with it.
  size_t last = verb;
  for (size_t k = verb + 1; k < entries->size(); ++k) {
    const TranslationEntry& next = (*entries)[k];
    if (next.src_length == 1 && next.src_start >= 0 &&
        static_cast<size_t>(next.src_start) < tokens.size() &&
        Closed().sentence_end_marks.Holds(tokens[next.src_start])) {
      break;
    }
    last = k;
  }
  absl::StrAppend(&(*entries)[last].target, " ", absl::StrJoin(closing, " "));
  return true;
}

}  // namespace

void SayCommandsToReader(const MergedDictState& state,
                         const OfflineDecoderBase::SourceTokens& source,
                         std::vector<TranslationEntry>* entries) {
  if (state.src_lang != "en" || state.trg_lang != "de") return;
  const std::vector<std::string>& tokens = source.tokens;
  const auto in_source = [&](const TranslationEntry& entry) {
    return entry.src_start >= 0 && entry.src_length > 0 &&
           static_cast<size_t>(entry.src_start) + entry.src_length <= tokens.size();
  };
  for (size_t j = 0; j + 1 < entries->size(); ++j) {
    const TranslationEntry& lead = (*entries)[j];
    if (!in_source(lead) || !in_source((*entries)[j + 1])) continue;
    const auto at = static_cast<size_t>(lead.src_start);
    // A sequencing adverb that the readers said before a command's verb
    // (ReadSequencingLead) stands after "Sie": German puts the verb first.
    const absl::string_view when = GermanOfSequencingAdverb(tokens[at]);
    if (lead.src_length == 1 && !when.empty() && !absl::EqualsIgnoreCase(tokens[at], "never") &&
        OpensClauseAt(tokens, at) && absl::EqualsIgnoreCase(lead.target, when) &&
        (*entries)[j + 1].src_start == lead.src_start + 1 &&
        SayVerbToReader(entries, j + 1, OpensWithCapital(lead.target), when,
                        /*own_object_goes=*/false, tokens)) {
      entries->erase(entries->begin() + static_cast<std::ptrdiff_t>(j));
      continue;
    }
    // A phrasal verb opening a command whose German sense says an object
    // of its own ("fill in": "ein Formular ausfüllen") takes the English
    // one instead, as the reader is told.
    const size_t after = at + lead.src_length;
    const bool opens = OpensClauseAt(tokens, at) ||
                       (at == 1 && absl::EqualsIgnoreCase(tokens[0], "please"));
    if (opens && lead.src_length == 2 && after < tokens.size() &&
        Closed().english_joined_particles.Holds(tokens[at + 1]) &&
        OpensEnglishObject(tokens[after]) && absl::StrContains(lead.target, ' ')) {
      SayVerbToReader(entries, j, OpensWithCapital(lead.target), "", /*own_object_goes=*/true,
                      tokens);
    }
  }
}

}  // namespace translating::native_app::mergeddict::readers
