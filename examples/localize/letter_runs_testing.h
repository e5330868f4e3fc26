// The words of a text as the states' property tests read them: runs of
// letters, a byte above 0x7f counted as a letter's, as written.
#ifndef LINGOWEAVE_EXAMPLES_LOCALIZE_LETTER_RUNS_TESTING_H_
#define LINGOWEAVE_EXAMPLES_LOCALIZE_LETTER_RUNS_TESTING_H_

#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"

namespace lingoweave::localize::letter_runs {

inline std::vector<std::string> LetterRuns(absl::string_view text) {
  std::vector<std::string> runs;
  std::string run;
  for (char c : text) {
    if (absl::ascii_isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) {
      run += c;
    } else if (!run.empty()) {
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(std::move(run));
  return runs;
}

}  // namespace lingoweave::localize::letter_runs

#endif  // LINGOWEAVE_EXAMPLES_LOCALIZE_LETTER_RUNS_TESTING_H_
