// One Korean jamo-composition state: the jamo typed along one lattice path
// composed into a syllable (or a lone jamo) token, through the initial,
// medial and final jamo combiners. The composition itself belongs to the
// token decoder; it reaches the dictionaries through a registry of
// factories, under the name "KoreanTokenData". With nothing registered
// there is no composition: Create() answers null and the two conversions
// false.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DATA_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DATA_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/korean_jamo_combiner.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class KoreanTokenData {
 public:
  static constexpr char kCompositionName[] = "KoreanTokenData";

  // What a registered composition implements. Token ids carry the category
  // in bits 29 to 31; path indexes are 0 or 1.
  class Composition {
   public:
    virtual ~Composition() = default;
    virtual std::unique_ptr<Composition> Clone() const = 0;
    virtual void PushInput(const TokenDictBFSIteratorInput& input) = 0;
    virtual uint64_t GetTokenID(int index) const = 0;
    virtual std::string GetEncodedString(int index) const = 0;
    virtual bool GetReversedLatticeEdgePath(
        int index, std::vector<lib::lattice::EdgeStub>* path) const = 0;
    virtual bool GetPathRange(int index, lib::lattice::Range* range) const = 0;
    virtual bool GetPathWeight(int index, float* weight) const = 0;
    // Conversions of any Korean token id, independent of the state.
    virtual bool GetEncodedStringFromTokenID(uint64_t token_id,
                                             std::string* encoded) const = 0;
    virtual bool GetTokenStringFromTokenID(uint64_t token_id,
                                           std::string* text) const = 0;
  };

  // Makes the initial state of a composition from the initial, medial and
  // final combiners (not owned; they outlive the state), the category and
  // the input mode (a KoreanSMTokenDictionaryMetaData::KoreanInputMode).
  struct CompositionRegisterer {
    using Creator = ResultCallback5<Composition*, const KoreanJamoCombiner*,
                                    const KoreanJamoCombiner*,
                                    const KoreanJamoCombiner*, int32_t,
                                    int32_t>;
  };

  // Whether a composition is registered.
  static bool IsAvailable();
  // The initial state; null when no composition is registered.
  static std::unique_ptr<KoreanTokenData> Create(
      const KoreanJamoCombiner* initial, const KoreanJamoCombiner* medial,
      const KoreanJamoCombiner* final, int32_t category, int32_t input_mode);

  KoreanTokenData(const KoreanTokenData& other);
  KoreanTokenData& operator=(const KoreanTokenData& other);
  ~KoreanTokenData();

  // Composes one more input into the state.
  void PushInput(const TokenDictBFSIteratorInput& input);
  // The composed token (index 0).
  uint64_t GetTokenID(int index) const;
  std::string GetEncodedString(int index) const;
  bool GetReversedLatticeEdgePath(
      int index, std::vector<lib::lattice::EdgeStub>* path) const;
  bool GetPathRange(int index, lib::lattice::Range* range) const;
  bool GetPathWeight(int index, float* weight) const;

  // False when no composition is registered or the id is not its own.
  static bool GetEncodedStringFromTokenID(uint64_t token_id,
                                          std::string* encoded);
  static bool GetTokenStringFromTokenID(uint64_t token_id, std::string* text);

 private:
  explicit KoreanTokenData(std::unique_ptr<Composition> composition);

  std::unique_ptr<Composition> composition_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_TOKEN_DATA_H_
