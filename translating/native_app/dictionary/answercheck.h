// Every answer is checked against the reading of its source (textreading.h)
// before it is written: the kept tokens byte for byte and exactly as often,
// each number's value both ways (none lost, none added) and a count's noun
// in the count's number, both sides of each pair of states, the sentence's
// kind as the answer's surface shows it (a command's verb, a statement's
// finite verb, a question's order and mark, a status's tense, a label's
// form), and no word copied into the other language. The forms the check
// expects of the target language are looked up once, with the record
// (AnswerExpectations::Of); the check itself compares tokens, and looks
// the package up only for a word the answer copies. Every judgement is one
// a right answer cannot fail: where the package tells nothing to expect,
// that part is not checked. Each finding names the source's tokens it is
// about and what of their readings a second answer refuses (answerfinding.h).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_

#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/answerfinding.h"
#include "translating/native_app/dictionary/kinds/kind_check.h"
#include "translating/native_app/dictionary/numbers/number_check.h"
#include "translating/native_app/dictionary/states/state_check.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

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
  // Whether the record holds nothing kept, counted, paired or verb-led:
  // the package's expectations ask nothing of the answer's words.
  bool empty() const { return empty_; }

 private:
  friend std::vector<AnswerFinding> CheckAnswer(const TextReading&, const AnswerExpectations&,
                                                absl::string_view, bool);
  bool empty_ = true;
  std::string target_language_;
  // The package the record was read with, which the copied words' check
  // looks up; null without one. It outlives the check.
  const MergedDictState* state_ = nullptr;
  NumberExpectations numbers_;
  StateExpectations states_;
  KindExpectations kinds_;
};

// What the answer fails to keep of its source; empty where it keeps all.
// A second answer, made without the readings the first's findings refused
// (answerretry.h), is held to the role of what it replaced: a command's
// answer that holds none of its verbs came out without its verb.
std::vector<AnswerFinding> CheckAnswer(const TextReading& reading,
                                       const AnswerExpectations& expected,
                                       absl::string_view answer, bool second_answer = false);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_ANSWERCHECK_H_
