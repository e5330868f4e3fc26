// Kinds of sentence: a German polite command ("Öffnen Sie das Menü.")
// reads as an English imperative, giving the words it reads spellings of
// their own with the readings of the whole.

#include "translating/native_app/dictionary/kinds/kind_readers.h"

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
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"
#include "translating/native_app/dictionary/labels/catalogue_counts.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace readers {

// A German statement may front a phrase before its verb and "Sie" ("Mit
// Alt+F7 öffnen Sie das Protokoll."): the record reads it as a statement,
// so it is no question: the verb says what "you" do, in the verb's senses
// ("you open"), and "Sie" says nothing more.
namespace {

// The sequencing phrase that opens the run at token `start` ("Als
// Nächstes", "Danach", "Im ersten Schritt", whose ordinal another reader
// may have read), its words written apart by blanks alone, or null.
const PhraseSense* SequencingPhraseAt(const SentenceReading& s, size_t start, size_t n) {
  size_t words = 0;
  while (start + words < n && HasLetter(s.written[start + words])) ++words;
  return GermanSequencingPhraseOpening(
      [&s, start](size_t k) { return absl::string_view(s.written[start + k]); }, words);
}

// A sequencing phrase before a command says when, in its English ("Als
// Nächstes": "Next", "Anschließend": "Then", not the adjective
// "connecting"): its first word says it all, the others nothing.
void RespellSequencingPhrase(const SentenceReading& s, size_t start,
                             const PhraseSense& phrase) {
  s.Respell(start, {DecoderTargetAndCost{
                       WithFirstLetter(phrase.english, OpensWithCapital(s.written[start])), 0.0f}});
  for (size_t k = start + 1; k < start + WordsOf(phrase); ++k) {
    s.Respell(k, {DecoderTargetAndCost{"", 0.0f}});
  }
}

// A count that opens the verb's object after "Sie" (past an adverb:
// "finden Sie dann 100 Seiten") is a number of things: the verb takes its
// first sense, the one a thing takes. The language model, scoring the
// count's words, may prefer a sense that takes a clause ("Finden Sie 100
// Seiten": "think"). Commands and statements alike; in a question or a
// statement (`asked`), whose "do you" and "you" the model scores so too, a
// determiner's object as well ("Wo finden Sie die Datei": "find").
void TakeSenseOfThingsCounted(const SentenceReading& s, size_t verb, size_t object, size_t end,
                              std::set<DecoderTargetAndCost, CompareTandC>* readings,
                              bool asked = false) {
  if (object < end && Closed().german_adverbs_before_count.Holds(s.written[object])) {
    ++object;
  }
  if (object >= end || readings->size() <= 1 ||
      !(s.IsCount(object) || (asked && IsGermanDeterminer(s.written[object])))) {
    return;
  }
  Lexicon senses;
  LexiconOfSourceWord(s.state, s.numbers[verb], &senses);
  const auto first = senses.find("verb");
  if (first == senses.end()) return;
  const auto taken =
      std::find_if(readings->begin(), readings->end(), [&](const DecoderTargetAndCost& reading) {
        return reading.target == first->second;
      });
  if (taken == readings->end()) return;
  const DecoderTargetAndCost kept = *taken;
  *readings = {kept};
}

void ReadGermanStatementsWithSie(const SentenceReading& s, size_t n) {
  for (size_t verb = 1; verb + 1 < n; ++verb) {
    // "SIE" of a text in capitals is the polite "Sie" as well.
    const TextToken* pronoun = s.RecordToken(verb + 1);
    const bool polite = s.written[verb + 1] == "Sie" ||
                        (pronoun != nullptr && pronoun->letter_case == LetterCase::kCapitals &&
                         absl::EqualsIgnoreCase(s.written[verb + 1], "sie"));
    if (!polite || s.numbers[verb] == 0 || (*s.input)[verb + 1].second != s.tokens[verb + 1]) {
      continue;
    }
    // A verb read with its particle keeps the readings of the two ("Mit
    // dem Regler stellen Sie die Lautstärke ein": "you adjust").
    const bool verb_read = (*s.input)[verb].second != s.tokens[verb];
    const TextSentence* sentence = s.RecordSentence(verb);
    if (sentence == nullptr || sentence->kind != SentenceKind::kStatement) continue;
    const std::string form = InSmallLetters(s.written[verb]);
    if (!absl::EndsWith(form, "n") || IsGermanModal(form) || IsGermanAuxiliary(form)) continue;
    // "…, bitte wählen Sie" asks the reader to do it: "please choose".
    const bool please = absl::EqualsIgnoreCase(s.written[verb - 1], "bitte");
    const std::string who = please ? "" : "you ";
    const std::set<std::string> verbs = SensesOfPart(s.state, s.numbers[verb], "verb");
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    const auto found = s.table->find((*s.input)[verb].second);
    if (found != s.table->end()) {
      for (const DecoderTargetAndCost& candidate : found->second) {
        if (candidate.cost != kWholeInputCost &&
            (verb_read ? !candidate.target.empty() : verbs.count(candidate.target) != 0)) {
          readings.insert(candidate);
        }
      }
    }
    if (readings.empty() && !verb_read) {
      for (const std::string& sense : verbs) readings.insert({sense, 0.0f});
    }
    // A verb read with the particle that ends its clause says the labels'
    // verb of the two where they have one ("Hier melden Sie sich an":
    // "log in").
    if (verb_read) {
      size_t last = verb + 2;
      while (last + 1 < n && !EndsClauseMark(s.tokens[last + 1])) ++last;
      if (last < n && IsGermanSeparableParticle(s.tokens[last]) &&
          (*s.input)[last].second != s.tokens[last] &&
          !(s.tokens[last - 1] == "/" || Closed().state_joining_words.Holds(s.tokens[last - 1]))) {
        const std::string sense =
            LabelVerbOf(s.state, absl::StrCat(absl::AsciiStrToLower(s.tokens[last]), form));
        if (!sense.empty()) readings = {DecoderTargetAndCost{sense, 0.0f}};
      }
    }
    if (!verb_read) TakeSenseOfThingsCounted(s, verb, verb + 2, n, &readings, /*asked=*/true);
    if (!who.empty()) {
      std::set<DecoderTargetAndCost, CompareTandC> told;
      for (const DecoderTargetAndCost& reading : readings) {
        told.insert({absl::StrCat(who, reading.target), reading.cost});
      }
      readings = std::move(told);
    }
    // Asked of the reader, the verb says what the interfaces say with it
    // ("wählen": "select", not "vote").
    if (please && !verb_read) {
      std::vector<std::string> label = FindLabelEntry(s.state, "_verb_", form);
      label.erase(std::find_if(label.begin(), label.end(),
                               [](const std::string& word) { return absl::StartsWith(word, "_"); }),
                  label.end());
      if (!label.empty() && !label[0].empty() &&
          absl::ascii_islower(static_cast<unsigned char>(label[0][0]))) {
        readings = {DecoderTargetAndCost{absl::StrJoin(label, " "), 0.0f}};
      }
    }
    if (readings.empty()) continue;
    s.Respell(verb, std::move(readings));
    s.Respell(verb + 1, {DecoderTargetAndCost{"", 0.0f}});
    // Nor does a reflexive "sich" right after it ("Hier melden Sie sich
    // an": "Here you log in").
    if (verb + 2 < n && s.written[verb + 2] == "sich" &&
        (*s.input)[verb + 2].second == s.tokens[verb + 2]) {
      s.Respell(verb + 2, {DecoderTargetAndCost{"", 0.0f}});
    }
    if (verb >= 3) ReadOpeningPrepositionAndArticle(s);
  }
}

}  // namespace

// German asks a command of the polite reader with the verb first and "Sie"
// after it ("Öffnen Sie das Menü.", "Bitte geben Sie Ihr Passwort ein!"):
// a sentence that opens so (after "Bitte" too) and ends in no "?" is a
// command, an English imperative. "Sie" says nothing there, nor does a
// reflexive "sich" right after it ("Melden Sie sich an": "Log in"); a
// "bitte" right after it goes before the verb ("Please turn off …"), and
// the polite possessive ("Ihren") is "your". The verb, with a word that
// ends its clause and makes a verb of the labels with it ("herunter" of
// "herunterladen"), or with a particle ReadSeparableVerbs read, takes the
// labels' verb where they have one ("eingeben": "enter"), else its
// candidates that are its verb senses. "Öffnen Sie das Menü?" asks.
void ReadGermanPoliteImperatives(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  const size_t n = s.n();
  ReadGermanStatementsWithSie(s, n);
  const auto ends_sentence = [](absl::string_view token) {
    return token == "." || token == "!" || token == "?" || token == ":" ||
           token == ";" || token == "\u2026" || token == "...";
  };
  const auto label_verb = [&s](const std::string& infinitive) {
    return LabelVerbOf(s.state, infinitive);
  };
  for (size_t start = 0; start < n; ++start) {
    // A command opens its sentence, or its clause after "und".
    if (start > 0 && !ends_sentence(s.tokens[start - 1]) && !s.IsJoinedCommandVerb(start)) {
      continue;
    }
    size_t verb = start;
    // "Bitte", or a sequencing phrase, may open the command before its verb
    // ("Dann öffnen Sie das Menü."); the record knows every sequencing
    // phrase ("Anschließend laden Sie die Seite neu.", "Als Nächstes
    // löschen Sie die Liste."), the readers alone the few the package
    // words well.
    const PhraseSense* phrase = SequencingPhraseAt(s, start, n);
    const size_t lead = phrase == nullptr ? 0 : WordsOf(*phrase);
    bool record_command_after = false;
    if (lead > 0 && start + lead + 1 < n &&
        absl::EqualsIgnoreCase(s.written[start + lead + 1], "sie")) {
      const TextSentence* sentence = s.RecordSentence(start + lead);
      record_command_after = sentence != nullptr && sentence->kind == SentenceKind::kCommand &&
                             sentence->verb == (*s.in_record)[start + lead];
      if (record_command_after ||
          (lead == 1 && Closed().german_sequencing_adverbs_before_command.Holds(s.written[start]))) {
        verb = start + lead;
      }
    } else if (verb + 2 < n && absl::EqualsIgnoreCase(s.written[verb], "bitte")) {
      ++verb;
    }
    // A question word before the verb and "Sie" asks it of the reader,
    // with "?" or without, where the record reads a question ("Wie löschen
    // Sie den Ordner": "How do you delete the folder").
    // One that asks for a thing may name it first ("Welche Datei öffnen
    // Sie", "Wie viele Dateien löschen Sie").
    absl::string_view asked_by = {};
    size_t asking_words = 0;
    if (verb == start && start + 2 < n && (*s.input)[start].second == s.tokens[start]) {
      const TextSentence* sentence = s.RecordSentence(start);
      asking_words = start + 3 < n && absl::EqualsIgnoreCase(s.written[start], "wie") &&
                             absl::EqualsIgnoreCase(s.written[start + 1], "viele")
                         ? 2
                         : 1;
      asked_by = sentence == nullptr || sentence->kind != SentenceKind::kQuestion
                     ? absl::string_view()
                     : EnglishOfGermanQuestionWord(
                           asking_words == 2 ? absl::string_view("wie viele") : s.written[start]);
      size_t at = start + asking_words;
      if (!asked_by.empty() && at + 2 < n &&
          Closed().german_question_words_before_noun.Holds(s.written[at - 1]) &&
          OpensWithCapital(s.written[at]) && s.written[at + 1] != "Sie") {
        ++at;
      }
      // A question the package keys from its word on says what it keys
      // ("Wie heißen Sie": "What's your name").
      const bool keyed =
          at == start + 1 && at + 1 < n &&
          (s.table->count(absl::StrCat(s.tokens[start], " ", s.tokens[at])) != 0 ||
           s.table->count(absl::StrCat(s.tokens[start], " ", s.tokens[at], " ", s.tokens[at + 1])) !=
               0);
      if (!asked_by.empty() && !keyed && at + 1 < n && s.written[at + 1] == "Sie") {
        verb = at;
      } else {
        asked_by = {};
      }
    }
    // A text in capitals reaches the engine in sentence case ("Öffnen sie
    // das Menü."): a command opens so nowhere else, a question may ask
    // about others ("Öffnen sie das Menü?": "they").
    // A form that is a verb only with its particle ("Fügen Sie den Text
    // ein") is one where ReadSeparableVerbs read the two.
    const std::string form = InSmallLetters(s.written[verb]);
    if (verb + 1 >= n || !absl::EqualsIgnoreCase(s.written[verb + 1], "sie") ||
        s.numbers[verb] == 0 || !absl::EndsWith(form, "n") ||
        IsGermanModal(form) || IsGermanAuxiliary(form) ||
        (PartsOfSpeechOf(s.state, s.numbers[verb]).find('v') == std::string::npos &&
         (*s.input)[verb].second == s.tokens[verb])) {
      continue;
    }
    size_t end = verb + 2;
    while (end < n && !ends_sentence(s.tokens[end])) ++end;
    // A question asks it of the reader: "Schalten Sie das Licht aus?" is
    // "Do you turn off the light?".
    const bool question = (end < n && s.tokens[end] == "?") || !asked_by.empty();
    if (question && s.written[verb + 1] == "sie") continue;
    // A word that ends the verb's clause and makes a verb with it.
    size_t clause_end = verb + 2;
    while (clause_end < end && !EndsClauseMark(s.tokens[clause_end])) ++clause_end;
    const size_t last = clause_end - 1;
    const bool verb_read = (*s.input)[verb].second != s.tokens[verb];
    std::string sense;
    bool particle = false;
    if (!verb_read && last > verb + 1 && s.numbers[last] != 0 &&
        (*s.input)[last].second == s.tokens[last]) {
      sense = label_verb(absl::StrCat(InSmallLetters(s.written[last]), form));
      // Or a verb of two words the labels hold ("Legen Sie die Karte neu an":
      // "neu anlegen", "create anew").
      if (sense.empty() && !IsGermanSeparableParticle(s.tokens[last])) {
        sense = label_verb(absl::StrCat(InSmallLetters(s.written[last]), " ", form));
      }
      particle = !sense.empty();
    }
    // One ReadSeparableVerbs read with the verb: the labels' verb of the
    // two, else the readings it gave.
    const bool read_particle = verb_read && last > verb + 1 &&
                               s.numbers[last] != 0 &&
                               IsGermanSeparableParticle(s.tokens[last]) &&
                               (*s.input)[last].second != s.tokens[last];
    // Two particles read with it keep the two verbs it says ("Melden Sie
    // sich an oder ab": "log in or out").
    const bool particle_pair =
        read_particle && last >= verb + 4 && (*s.input)[last - 2].second != s.tokens[last - 2] &&
        (s.tokens[last - 1] == "/" || Closed().state_joining_words.Holds(s.tokens[last - 1]));
    if (read_particle && !particle_pair) {
      sense = label_verb(absl::StrCat(absl::AsciiStrToLower(s.tokens[last]), form));
    } else if (!particle && !verb_read) {
      sense = label_verb(form);
      // A particle that ends the command is its verb's, whether or not the
      // two make a verb the package holds ("Drucken Sie das Dokument
      // aus.": "print"), never a preposition.
      particle = !sense.empty() && last > verb + 1 && s.numbers[last] != 0 &&
                 IsGermanSeparableParticle(s.tokens[last]) &&
                 (*s.input)[last].second == s.tokens[last];
    }
    size_t after = verb + 2;
    const bool please = after < end && absl::EqualsIgnoreCase(s.written[after], "bitte");
    if (please) ++after;
    // A command that says "nicht" is English "do not" before the verb
    // ("Drucken Sie das Dokument nicht aus.": "Do not print out …").
    size_t negation = end;
    for (size_t k = after; k < end && !question; ++k) {
      if (absl::EqualsIgnoreCase(s.written[k], "nicht") && (*s.input)[k].second == s.tokens[k]) {
        negation = k;
        break;
      }
    }
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (!sense.empty()) {
      readings.insert({sense, 0.0f});
    } else {
      // The verb senses among its candidates, none a question's "do you".
      const std::set<std::string> verbs =
          SensesOfPart(s.state, s.numbers[verb], "verb");
      const auto found = s.table->find((*s.input)[verb].second);
      if (found != s.table->end()) {
        for (const DecoderTargetAndCost& candidate : found->second) {
          if (candidate.cost != kWholeInputCost &&
              (verb_read || verbs.count(candidate.target) != 0)) {
            readings.insert(candidate);
          }
        }
      }
      if (readings.empty()) {
        for (const std::string& verb_sense : verbs) {
          readings.insert({verb_sense, 0.0f});
        }
      }
      TakeSenseOfThingsCounted(s, verb, after, end, &readings, question);
    }
    if (please || question || negation != end) {
      std::set<DecoderTargetAndCost, CompareTandC> asked;
      for (const DecoderTargetAndCost& reading : readings) {
        asked.insert({absl::StrCat(question ? "do you " : please ? "please " : "",
                                   negation != end ? "do not " : "",
                                   reading.target),
                      reading.cost});
      }
      readings = std::move(asked);
    }
    if (negation != end) {
      s.Respell(negation, {DecoderTargetAndCost{"", 0.0f}});
    }
    if (please && !question) {
      s.Respell(verb + 2, {DecoderTargetAndCost{"", 0.0f}});
    }
    // A verb another rule read keeps its readings as they are.
    if (!readings.empty() && (!verb_read || !sense.empty() || please ||
                              question || negation != end)) {
      s.Respell(verb, std::move(readings));
    }
    if (particle) {
      s.Respell(last, {DecoderTargetAndCost{"", 0.0f}});
    }
    s.Respell(verb + 1, {DecoderTargetAndCost{"", 0.0f}});
    if (record_command_after && verb == start + lead) RespellSequencingPhrase(s, start, *phrase);
    if (!asked_by.empty()) {
      s.Respell(start, {DecoderTargetAndCost{
                           WithFirstLetter(asked_by, OpensWithCapital(s.written[start])), 0.0f}});
      if (asking_words == 2) s.Respell(start + 1, {DecoderTargetAndCost{"", 0.0f}});
    }
    if (after < end && s.written[after] == "sich") {
      s.Respell(after, {DecoderTargetAndCost{"", 0.0f}});
    }
    for (size_t k = after; k < end; ++k) {
      if (Closed().german_ihr_forms.Holds(s.written[k]) &&
          s.written[k][0] == 'I') {
        s.Respell(k, {DecoderTargetAndCost{"your", 0.0f}});
      }
    }
  }
}

// German asks a command of a reader it calls "du" with the verb's stem and
// "e" first and no pronoun ("Kopiere die Datei.", "Bitte starte die
// Suche!", "Als Nächstes drucke die Seite"): a sentence that opens so, after
// "Bitte" or a sequencing phrase too, before an article, a determiner, a
// pronoun, a count or a placeholder, and ends in no "?", is a command, an
// English imperative, also where the form is a noun's too ("Drucke",
// "Teile"; not its genitive's "Teile der Liste"); the record decides where
// it reads the sentence. The form takes the labels' verb of its infinitive
// ("kopieren"), else the infinitive's verb senses, never another sense of
// its spelling ("Schalte": "live connection"); a form read already (with
// its particle, ReadSeparableVerbs) stays as it is.
void ReadGermanFamiliarImperatives(const SentenceReading& s) {
  if (s.state.src_lang != "de") return;
  const size_t n = s.n();
  for (size_t start = 0; start < n; ++start) {
    if (start > 0 && !Closed().sentence_and_clause_end_marks.Holds(s.tokens[start - 1])) {
      continue;
    }
    const bool please = start + 2 < n && absl::EqualsIgnoreCase(s.written[start], "bitte");
    const PhraseSense* phrase = please ? nullptr : SequencingPhraseAt(s, start, n);
    const size_t verb = start + (please ? 1 : phrase != nullptr ? WordsOf(*phrase) : 0);
    if (verb + 1 >= n || (*s.input)[verb].second != s.tokens[verb]) continue;
    const std::string form = InSmallLetters(s.written[verb]);
    const absl::string_view next = s.written[verb + 1];
    const TextSentence* sentence = s.RecordSentence(verb);
    if (sentence != nullptr) {
      if (sentence->kind != SentenceKind::kCommand || sentence->verb != (*s.in_record)[verb]) {
        continue;
      }
    } else if (!(ShowsGermanDuCommand(next, /*label=*/false, false) ||
                 absl::ascii_isdigit(static_cast<unsigned char>(next[0])) ||
                 s.IsCount(verb + 1) || (next.size() > 1 && next[0] == '%'))) {
      continue;
    }
    size_t end = verb + 1;
    while (end < n && !Closed().sentence_and_clause_end_marks.Holds(s.tokens[end])) ++end;
    if (end < n && s.tokens[end] == "?") continue;
    std::string infinitive;
    const uint32_t number = GermanDuFormInfinitive(s.state, form, &infinitive);
    if (number == 0) continue;
    // A particle that ends the clause joins the verb where the labels word
    // the two ("Klappe die Liste ein": "einklappen").
    const size_t last = end - 1;
    std::string with_particle;
    if (last > verb + 1 && s.numbers[last] != 0 && IsGermanSeparableParticle(s.tokens[last]) &&
        (*s.input)[last].second == s.tokens[last]) {
      with_particle = LabelVerbOf(s.state, absl::StrCat(s.tokens[last], infinitive));
    }
    std::vector<std::string> label = FindLabelEntry(s.state, "_verb_", infinitive);
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (!with_particle.empty()) {
      readings.insert({with_particle, 0.0f});
      s.Respell(last, {DecoderTargetAndCost{"", 0.0f}});
    } else if (!label.empty() && !label[0].empty() && !absl::StartsWith(label[0], "_") &&
        absl::ascii_islower(static_cast<unsigned char>(label[0][0]))) {
      label.erase(std::find_if(label.begin(), label.end(),
                               [](const std::string& word) {
                                 return absl::StartsWith(word, "_");
                               }),
                  label.end());
      readings.insert({absl::StrJoin(label, " "), 0.0f});
    } else {
      for (const std::string& sense : SensesOfPart(s.state, number, "verb")) {
        readings.insert({sense, 0.0f});
      }
    }
    if (readings.empty()) continue;
    if (please) {
      std::set<DecoderTargetAndCost, CompareTandC> asked;
      for (const DecoderTargetAndCost& reading : readings) {
        asked.insert({absl::StrCat("please ", reading.target), reading.cost});
      }
      readings = std::move(asked);
      s.Respell(start, {DecoderTargetAndCost{"", 0.0f}});
    }
    if (phrase != nullptr) RespellSequencingPhrase(s, start, *phrase);
    s.Respell(verb, std::move(readings));
  }
}

}  // namespace readers
}  // namespace translating::native_app::mergeddict
