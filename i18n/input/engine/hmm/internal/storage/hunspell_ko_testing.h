// The words of Debian's Korean spelling dictionary (hunspell-ko) as real
// data for tests and benchmarks, read at run time; nothing derived from
// them is committed.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_HUNSPELL_KO_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_HUNSPELL_KO_TESTING_H_

#include <string>
#include <vector>

#include "absl/status/statusor.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace hunspell_ko_testing {

struct HunspellKoWord {
  std::string stored;    // as the file has it: conjoining jamo
  std::string composed;  // NFC: Hangul syllables
};

// The build's ko.dic (the CMake cache variable LW_HUNSPELL_KO_DIC).
std::string HunspellKoDicPath();

// The distinct words whose NFC form consists of Hangul syllables
// (U+AC00..U+D7A3) only, sorted by the composed form's bytes.
absl::StatusOr<std::vector<HunspellKoWord>> ReadHunspellKoWords(
    const std::string& path = HunspellKoDicPath());

}  // namespace hunspell_ko_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_HUNSPELL_KO_TESTING_H_
