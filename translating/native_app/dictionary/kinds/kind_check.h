// The kinds' acceptance: the sentence's kind as the answer's surface
// shows it: its question marks, a command's verb where a command puts it,
// a label and a statement not worded as commands, a statement that
// addresses the reader still saying "you", a statement its finite verb, a
// question its order and its question word, a status its participle, no
// question asked by inversion where the source asks none. The labels' part of the
// verb-led check (a label, a noun label, a command label) is here too:
// it is one check.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_CHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_CHECK_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// What the kinds' check expects of the target language: the target verb
// senses of each command's verb and of a statement's opener, looked up in
// the package once.
struct KindExpectations {
  // `label_verb`, where given, names the target verb the package's labels
  // give a word in small letters ("download": "herunterladen"), or "".
  static KindExpectations Of(const TextReading& reading, const MergedDictState& state,
                             absl::string_view target_language,
                             const std::function<std::string(absl::string_view)>& label_verb);
  bool empty() const {
    return verb_led.empty() && addressed.empty() && finite_verbs.empty() && questions.empty() &&
           modal_questions.empty() && statuses.empty();
  }

  // A sentence whose answer must or must not open with a verb.
  struct VerbLed {
    size_t sentence = 0;
    // The record's token of a command's verb or a statement's opener.
    size_t verb_token = 0;
    bool command = false;
    // An English label of words: German writes no label with its verb
    // first in small letters ("synchronisieren Fortschritt").
    bool label = false;
    // A label the record reads as a noun label ("Copy Progress"): German
    // writes it as a noun phrase, never with its verb last ("Fortschritt
    // kopieren").
    bool noun_label = false;
    // A command label the record read by the catalogues ("Save File"):
    // German writes none with its verb first, as for any label.
    bool command_label = false;
    // A statement whose first word opens its subject as a noun.
    bool noun_subject = false;
    // A command's verb's target senses, or the verbs a statement's opener
    // word may be: the word a command puts first (or, in German, last),
    // in small letters.
    std::vector<std::string> verbs;
    // A command's: the noun senses of its verb, and those of its other
    // words, which an answer that is a noun phrase opens with.
    std::vector<std::string> verb_nouns;
    // A German command's other infinitives closing a clause ("Die Seiten
    // sortieren und BRL behalten?"): their verb senses.
    std::vector<std::string> other_verbs;
    // The verbs a German subordinate clause closes with after its object
    // ("bevor Sie den Befehl ausführen"): in English they follow the
    // subject.
    std::vector<std::string> subordinate_verbs;
    std::vector<std::string> nouns;
  };

  std::vector<VerbLed> verb_led;
  // German statements whose subject is the reader ("Sie"): the answer says
  // "you".
  std::vector<size_t> addressed;

  // A statement's finite verb: one whose "be" or "sein" says what its
  // subject is ("The door is open", "Das Licht ist kaputt") keeps a verb
  // that links its predicate where the answer says the predicate (one of
  // `predicate`, its adjective's senses, in small letters); an English one
  // that opens with its subject keeps a finite verb with a subject.
  struct FiniteVerb {
    size_t sentence = 0;
    std::vector<std::string> predicate;
    bool subject_first = false;
  };
  std::vector<FiniteVerb> finite_verbs;

  // A question's order: asked by its verb first ("Is the file saved?",
  // "Kannst du ...?"), or by a question word, and whether that word asks
  // for no subject ("Wann läuft ...?": the English verb needs its
  // auxiliary).
  struct Asked {
    size_t sentence = 0;
    bool verb_first = false;
    bool no_subject = false;
  };
  std::vector<Asked> questions;

  // A German question whose modal comes before its subject and an object
  // before its closing infinitive ("Kann ich das Album drucken?"): the
  // English answer says the verb after the subject, never last before its
  // mark ("Can I the album print?"). Each verb's last word, in small
  // letters.
  struct ModalAsked {
    size_t sentence = 0;
    std::vector<std::string> verbs;
  };
  std::vector<ModalAsked> modal_questions;

  // A status's participle: the target infinitives of its verb, which say
  // a command, not a state.
  struct Status {
    size_t sentence = 0;
    std::vector<std::string> infinitives;
    std::vector<std::string> participles;
  };
  std::vector<Status> statuses;
};

// A question asked where the source asks none, and a question mark lost.
void CheckQuestionMarks(const TextReading& reading, absl::string_view answer,
                        std::vector<AnswerFinding>* findings);

// Whether an English answer may ask by inversion where its source asks
// nothing: it holds "do", "does" or "did" as a word and the source a
// statement or command that asks nothing.
bool MayAskByInversion(const TextReading& reading, absl::string_view answer);

// Each verb-led sentence whose answer (`read`, its reading) has changed
// its kind, each addressed statement without "you", each statement without
// its finite verb, each question out of its order or without its question
// word, each status worded as a command, and, where `inversion`, each
// sentence that asks nothing answered by inversion.
// Where `every_verb`, a command's answer that holds none of its verbs came
// out without it, whatever it opens with (a second answer's check).
void CheckKinds(const TextReading& reading, const TextReading& read,
                const KindExpectations& expected, absl::string_view target_language,
                bool inversion, bool every_verb, std::vector<AnswerFinding>* findings);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KINDS_KIND_CHECK_H_
