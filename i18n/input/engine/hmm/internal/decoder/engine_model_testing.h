// A small model package for end-to-end tests of the engine: the data scheme
// "data_scheme.jpg", the setting scheme "setting_scheme.jpg" and the data
// files they list. Tokens are single letters and the word tags; the system
// dictionary reads the tokens of "ab" as "AB" and of "c" as "C"; without a
// language model a Viterbi pass scores path plus word.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_ENGINE_MODEL_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_ENGINE_MODEL_TESTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace engine_model_testing {

inline constexpr char kEngineId[] = "test_engine";
inline constexpr char kDataSchemeFile[] = "data_scheme.jpg";
inline constexpr char kSettingSchemeFile[] = "setting_scheme.jpg";
inline constexpr char kTokenDictionaryId[] = "tokens";
inline constexpr char kSystemDictionaryId[] = "system";
inline constexpr char kLanguageModelId[] = "lm";
inline constexpr int32_t kTokenLanguage = 9;

// A dictionary word: its tokens in input order and the word.
struct ModelWord {
  std::vector<std::string> tokens;
  std::string word;
  // The cost code of the pair (0 the best, 255 the worst).
  uint8_t cost_code = 0;
  // The word's id in the language model, below 2^24 (0 when not given).
  uint32_t lm_word_id = 0;
};

struct EngineModelOptions {
  // The token decoder the decoder setting names; empty leaves the setting's
  // default.
  std::string token_decoder_name = decoder_testing::kTestTokenDecoderName;
  // Marks words with "{" and "}" input instead of hard separators.
  bool word_boundary_tags = false;
  // Added to "ab" -> "AB" and "c" -> "C".
  std::vector<ModelWord> extra_words;
  int32_t max_input_length = 64;
  // 0 runs no Viterbi pass.
  int32_t viterbi_nodes_per_vertex = 2;
  // The system dictionary also serves predictions, completing typed words
  // (input type 2) by its words.
  bool predicts_from_system_dictionary = false;
  // The input normaliser's name; empty for none.
  std::string input_normalizer;
  // Scores the Viterbi pass when set; words reach it by their `lm_word_id`.
  absl::optional<language_model_testing::ArrayBigramModelDescription>
      language_model;
};

// The token id of a token of the model, 0 for any other text.
uint64_t TokenIdOf(const std::string& token);
// The dictionary key of a word: its tokens' codes, last token first.
std::string KeyOf(const std::vector<std::string>& tokens);

proto::SettingScheme EngineModelSettingScheme(
    const EngineModelOptions& options);
// Writes the two schemes and the data files into `directory`, data paths
// relative to it; false when a file cannot be built or written.
bool WriteEngineModel(const std::string& directory,
                      const EngineModelOptions& options);

}  // namespace engine_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_ENGINE_MODEL_TESTING_H_
