// Every answer is checked against the reading of its source (textreading.h)
// before it is written: the kept tokens byte for byte, each number's value
// and a count's noun in the count's number, each side of a pair of states,
// and the sentence's kind as the answer's surface shows it. The forms the
// check expects of the target language are looked up once, with the
// record (AnswerExpectations::Of); the check itself compares tokens. Every
// judgement is one a right answer cannot fail: where the package tells
// nothing to expect, that part is not checked.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

enum class AnswerFault : uint8_t {
  kKeptTokenChanged,   // a kept token lost or changed
  kNumberChanged,      // a number's value lost or changed
  kCountedNounNumber,  // a count of more than one before a singular noun
  kStateSideCopied,    // a side of a pair of states copied untranslated,
                       // or a state said by no word of that state
  kKindChanged,        // a statement as a command or question, a command
                       // as a noun phrase, a question without its mark
};

struct AnswerFinding {
  AnswerFault fault;
  // What was read and what came out, for a note: "the statement came out
  // as a command", "\"zwei\" (2) lost".
  std::string note;
};

// What the check expects of the target language for one record: the target
// verb senses of each command's verb and of a statement's opener, the
// singular of each counted noun, the states whose source spelling is no
// translation, looked up in the package once. With no package (a null
// state) only the shapes are checked: kept tokens, numbers, question marks.
class AnswerExpectations {
 public:
  // `label_verb`, where given, names the target verb the package's labels
  // give a word in small letters ("download": "herunterladen"), or "".
  static AnswerExpectations Of(
      const TextReading& reading, const MergedDictState* state, absl::string_view target_language,
      const std::function<std::string(absl::string_view)>& label_verb = nullptr);
  // Whether the answer's words need no reading: a record with nothing
  // kept, counted, paired or verb-led. CheckAnswer then compares question
  // marks alone, without allocating.
  bool empty() const { return empty_; }

 private:
  friend std::vector<AnswerFinding> CheckAnswer(const TextReading&, const AnswerExpectations&,
                                                absl::string_view);
  // A sentence whose answer must or must not open with a verb.
  struct VerbLed {
    size_t sentence = 0;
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
    // Of those, one the counts did not decide from a noun label: reported
    // where it comes out with its verb last.
    bool unsure_label = false;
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
    std::vector<std::string> nouns;
  };

  bool empty_ = true;
  std::string target_language_;
  std::vector<VerbLed> verb_led_;
  // German statements whose subject is the reader ("Sie"): the answer says
  // "you".
  std::vector<size_t> addressed_;
  // The number's token and the target singulars of the noun it counts,
  // where their plural differs.
  std::vector<std::pair<size_t, std::vector<std::string>>> counted_singulars_;
  // State sides the package translates: their spelling must not come back.
  std::vector<size_t> translated_states_;
  // Each state word's token and the words of the target language that say
  // that state ("on": "an", "ein", "eingeschaltet", ...).
  std::vector<std::pair<size_t, std::vector<absl::string_view>>> state_words_;
};

// What the answer fails to keep of its source; empty where it keeps all.
std::vector<AnswerFinding> CheckAnswer(const TextReading& reading,
                                       const AnswerExpectations& expected,
                                       absl::string_view answer);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_
