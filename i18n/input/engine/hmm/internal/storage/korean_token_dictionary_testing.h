// Korean token dictionaries for tests, fuzz seeds and benchmarks, and a
// stand-in Korean composition: it composes one initial, one vowel and one
// final typed as compatibility jamo (pairs joined through the combiners)
// into the precomposed syllable U+AC00 + (initial * 21 + vowel) * 28 +
// final, whose id is the code point | category << 29 and whose encoded
// string its UTF-8. Registered only while a ScopedTestKoreanComposition
// lives.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DICTIONARY_TESTING_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace korean_token_dictionary_testing {

// Keys as stored (already reversed when `reversed_keys`); null when the
// parts cannot be built.
std::unique_ptr<KoreanTokenDictionary> MakeKoreanTokenDictionary(
    const std::vector<token_dictionary_testing::TestToken>& tokens,
    int32_t category, int32_t language, bool reversed_keys);

// Registers the stand-in composition under "KoreanTokenData" for its
// lifetime; fatal when another composition is registered.
class ScopedTestKoreanComposition {
 public:
  ScopedTestKoreanComposition();
  ~ScopedTestKoreanComposition();
  ScopedTestKoreanComposition(const ScopedTestKoreanComposition&) = delete;
  ScopedTestKoreanComposition& operator=(const ScopedTestKoreanComposition&) =
      delete;
};

}  // namespace korean_token_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DICTIONARY_TESTING_H_
