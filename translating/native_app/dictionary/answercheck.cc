#include "translating/native_app/dictionary/answercheck.h"

#include <algorithm>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/answersenses.h"
#include "translating/native_app/dictionary/kepttokens/kept_token_check.h"
#include "translating/native_app/dictionary/names/copied_word_check.h"
#include "translating/native_app/dictionary/textreader.h"

namespace translating::native_app::mergeddict {

AnswerExpectations AnswerExpectations::Of(
    const TextReading& reading, const MergedDictState* state, absl::string_view target_language,
    const std::function<std::string(absl::string_view)>& label_verb) {
  AnswerExpectations expected;
  expected.target_language_ = std::string(target_language.substr(0, 2));
  for (size_t i = 0; i < reading.tokens().size(); ++i) {
    if (reading.tokens()[i].kept != KeptAs::kNotKept || IsCheckedNumber(reading, i)) {
      expected.empty_ = false;
    }
  }
  const absl::string_view source = reading.language();
  const absl::string_view target = expected.target_language_;
  const bool english_german = source == "en" && target == "de";
  const bool german_english = source == "de" && target == "en";
  if (state == nullptr || reading.empty() || !(english_german || german_english)) {
    return expected;
  }
  expected.state_ = state;
  // Each room's expectations, in the order the check reads them.
  expected.numbers_ = NumberExpectations::Of(reading, *state, target);
  expected.states_ = StateExpectations::Of(reading, *state);
  expected.kinds_ = KindExpectations::Of(reading, *state, target, label_verb);
  if (!expected.numbers_.empty() || !expected.states_.empty() || !expected.kinds_.empty()) {
    expected.empty_ = false;
  }
  return expected;
}

std::vector<AnswerFinding> CheckAnswer(const TextReading& reading,
                                       const AnswerExpectations& expected,
                                       absl::string_view answer, bool second_answer) {
  std::vector<AnswerFinding> findings;
  if (reading.empty()) return findings;
  CheckQuestionMarks(reading, answer, &findings);
  const bool english = expected.target_language_ == "en";
  const bool inversion = english && MayAskByInversion(reading, answer);

  const TextReading read = ReadText(nullptr, answer, expected.target_language_, {});
  // Each room's check, in its order.
  CheckKeptTokens(reading, answer, &findings);
  CheckNumbersAndCounts(reading, read, expected.numbers_, &findings);
  CheckStates(reading, read, expected.states_, &findings);
  CheckKinds(reading, read, expected.kinds_, expected.target_language_, inversion, second_answer,
             &findings);
  if (expected.state_ == nullptr) return findings;
  SourceCandidates candidates(*expected.state_, reading);
  CheckCopiedWords(reading, read, *expected.state_, &candidates, &findings);
  // A number a candidate of the source's words writes is the package's
  // idiom, not added ("every week": "alle acht Tage").
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [&](const AnswerFinding& finding) {
                                  return finding.fault == AnswerFault::kNumberAdded &&
                                         !finding.refused.empty() &&
                                         candidates.Write(finding.refused[0]);
                                }),
                 findings.end());
  return findings;
}

}  // namespace translating::native_app::mergeddict
