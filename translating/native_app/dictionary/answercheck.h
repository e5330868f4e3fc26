// Every answer is checked against the reading of its source (textreading.h)
// before it is written: the kept tokens byte for byte, each number's value
// and a count's noun in the count's number, each side of a pair of states,
// and the sentence's kind as the answer's surface shows it. The forms the
// check expects of the target language are looked up once, with the
// record (AnswerExpectations::Of); the check itself compares tokens, and is
// skipped where the record holds nothing to check.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

enum class AnswerFault : uint8_t {
  kKeptTokenChanged,   // a kept token lost, doubled or changed
  kNumberChanged,      // a number's value lost or changed
  kCountedNounNumber,  // a count of more than one before a singular noun
  kStateSideCopied,    // a side of a pair of states copied untranslated
  kKindChanged,        // a statement as a command or question, a command
                       // as a noun, a question without its mark
};

struct AnswerFinding {
  AnswerFault fault;
  // What was read and what came out, for a note: "the statement came out
  // as a command", "\"zwei\" (2) lost".
  std::string note;
};

// What the check expects of the target language for one record: the target
// verb senses of each command's verb, the target words of each state and
// of each number, looked up in the package once.
class AnswerExpectations {
 public:
  static AnswerExpectations Of(const TextReading& reading, const MergedDictState* state,
                               absl::string_view target_language);
  // Whether there is anything to check at all; a record of plain words of
  // a statement or a label with nothing kept, counted or paired is not.
  bool empty() const { return empty_; }

 private:
  friend std::vector<AnswerFinding> CheckAnswer(const TextReading&, const AnswerExpectations&,
                                                absl::string_view);
  bool empty_ = true;
  std::string target_language_;
  // Per sentence of the record: the target forms of its command's verb (in
  // small letters), where it is a command.
  std::vector<std::vector<std::string>> command_verbs_;
  // Per sentence: the target forms of the verb a statement opens with,
  // which must not open the answer as a command's verb.
  std::vector<std::vector<std::string>> opener_verbs_;
  // Per token that is a state side: the target words of that state.
  std::vector<std::vector<std::string>> state_words_;
};

// What the answer fails to keep of its source; empty where it keeps all.
std::vector<AnswerFinding> CheckAnswer(const TextReading& reading,
                                       const AnswerExpectations& expected,
                                       absl::string_view answer);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_
