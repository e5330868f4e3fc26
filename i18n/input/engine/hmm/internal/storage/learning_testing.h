// Hand-made data for tests of learned words: a trie token dictionary of
// readings and their initials, a reconversion expander (character to
// readings) and a reverse-initial expander (reading to initial), enrolled
// with a data manager, and the setting scheme that names them.
//
//   妈 → ma (-0.1); 马 → ma (-0.2), mā (-1.0); 爸 → ba (-0.1);
//   字 → eleven readings z1 ... z11 of equal score;
//   ma, mā → m; ba → b; z1 ... z11 → z (score 0 each).
// Other characters reconvert only to themselves.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LEARNING_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LEARNING_TESTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/proto/mutable_dictionary_accessor_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace learning_testing {

// The readings' language (CHINESE).
inline constexpr int kReadingLanguage = 16;
inline constexpr char kReadingsDataId[] = "readings";
inline constexpr char kOtherReadingsDataId[] = "other_readings";
inline constexpr char kReconversionDataId[] = "reconversion";
inline constexpr char kReverseInitialDataId[] = "reverse_initial";

// The fixture's characters.
inline constexpr char kMother[] = "\xE5\xA6\x88";  // 妈: ma
inline constexpr char kHorse[] = "\xE9\xA9\xAC";   // 马: ma, mā
inline constexpr char kFather[] = "\xE7\x88\xB8";  // 爸: ba
inline constexpr char kWord[] = "\xE5\xAD\x97";    // 字: z1 ... z11
inline constexpr char kText[] = "\xE6\x96\x87";    // 文: itself only

// Token ids of the readings and initials.
inline constexpr uint64_t kMa = 1;
inline constexpr uint64_t kMaFirstTone = 2;  // mā
inline constexpr uint64_t kM = 3;
inline constexpr uint64_t kBa = 4;
inline constexpr uint64_t kB = 5;
inline constexpr uint64_t kZ = 6;
inline constexpr uint64_t kFirstZReading = 10;  // z1; z11 is 20

// The target token id of one character.
uint64_t CharacterTokenId(const std::string& character);

// Enrols the token dictionary (language kReadingLanguage), the same
// readings as a dictionary of language 0 under kOtherReadingsDataId, and
// the two expanders. False when one does not enrol.
bool EnrollLearningData(DataManager* data_manager);

// Token dictionary and expander settings naming the data (with the other
// readings when `two_languages`), the accessor setting when given, and the
// version when not empty.
proto::SettingScheme LearningSettingScheme(
    const proto::MutableDictionaryAccessorSetting* accessor_setting,
    const std::string& version, bool two_languages = false);

}  // namespace learning_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LEARNING_TESTING_H_
