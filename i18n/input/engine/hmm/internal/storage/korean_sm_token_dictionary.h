// Turns typed Korean jamo into Hangul tokens without a word list: each
// source input of a lattice is composed into the syllable (or lone jamo)
// typed so far through the initial, medial and final jamo combiners and the
// registered Korean composition (korean_token_data.h). Only a breadth-first
// iterator is offered; at each vertex it lists the target characters typed
// there, then the token composed up to that vertex. Without a registered
// composition the dictionary loads and persists but offers no iterator.
//
// Stored form (little-endian; each part zero-padded to 8): the initial,
// medial and final combiners, then the TokenDictionaryMetaData message as a
// uint32 length and its bytes.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_SM_TOKEN_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_SM_TOKEN_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/korean_jamo_combiner.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class KoreanSMTokenDictionary : public TokenDictionaryInterface {
 public:
  static constexpr char kClassName[] = "KoreanSMTokenDictionary";

  class BFSIterator;

  KoreanSMTokenDictionary();
  // Each combiner is initialised from the same pairs.
  KoreanSMTokenDictionary(
      int32_t category, int32_t language,
      proto::KoreanSMTokenDictionaryMetaData::KoreanInputMode input_mode,
      const std::map<KoreanJamoCombiner::JamoPair, std::string>& combinations);
  ~KoreanSMTokenDictionary() override;

  // A combiner that does not load is skipped and stays as it was.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  int32_t GetCategory() const override;
  int32_t GetLanguage() const override;
  // None: there is no depth-first iterator.
  TokenDictionaryIterator* GetIterator() const override;
  // None, with an error line, when no Korean composition is registered.
  TokenDictionaryBFSIterator* GetBFSIterator() const override;
  using TokenDictionaryInterface::GetBFSIterator;
  bool UpdateEncodedString(TokenValue* value) const override;
  bool GetToken(const TokenValue& value, std::string* token) const override;
  // One token per UTF-8 character from `*position`.
  bool GetTokenStringsFromEncodedString(
      int category, const std::string& encoded, int* position,
      std::vector<std::string>* tokens,
      std::vector<int>* languages) const override;
  bool IsTokenStringReversed() const override;
  const proto::TokenDictionaryMetaData* GetTokenDictionaryMetaData()
      const override;

  const KoreanJamoCombiner& initial_combiner() const { return initials_; }
  const KoreanJamoCombiner& medial_combiner() const { return medials_; }
  const KoreanJamoCombiner& final_combiner() const { return finals_; }

 private:
  bool loaded_ = true;
  proto::TokenDictionaryMetaData metadata_;
  KoreanJamoCombiner initials_{KoreanJamoCombiner::kInitialJamoType};
  KoreanJamoCombiner medials_{KoreanJamoCombiner::kMedialJamoType};
  KoreanJamoCombiner finals_{KoreanJamoCombiner::kFinalJamoType};
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_KOREAN_SM_TOKEN_DICTIONARY_H_
