// The compact, read-only token expander: from a token's key (the low 21 bits
// of its id) to a short run of target token ids, each with a one-byte
// quantized score, in bit-packed tables read in place from the loaded chunk.
//
// A key id entry k with start s covers the keys k, k + 1, ... at positions
// s, s + 1, ... up to the next entry's start; the last entry covers only its
// own key. At a secondary-index position the target entry is where the key's
// expansions start and the score byte is their count.
//
// Stored form (little-endian, parts zero-padded to 8 unless noted): uint32
// length and the serialized TokenExpanderMetaData; the key ids as a
// FlatVector<64>, the run starts as a FlatVector<32>, the targets as a
// FlatVector<64>; uint64 length and the score bytes; int32 N and N flag
// bytes (1 at a secondary-index position), unpadded.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DIRECT_MAPPING_TOKEN_EXPANDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DIRECT_MAPPING_TOKEN_EXPANDER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DirectMappingTokenExpander : public TokenExpanderInterface {
 public:
  static constexpr char kClassName[] = "DirectMappingTokenExpander";

  class ExpanderIterator : public TokenExpanderInterface::Iterator {
   public:
    explicit ExpanderIterator(const DirectMappingTokenExpander* expander);

    bool Reset(const TokenValue& source) override;
    // A table expansion writes the token id and the metadata's language
    // only; a passed-through token is copied whole.
    bool Get(TokenValue* value, float* score) const override;
    void Next() override;
    bool Done() const override;
    void Destroy() override;

   private:
    ~ExpanderIterator() override = default;

    const DirectMappingTokenExpander* const expander_;
    const Quantizer* const quantizer_;
    uint64_t position_ = 0;
    uint32_t count_ = 0;
    TokenValue saved_;
    bool pass_through_ = false;
  };

  DirectMappingTokenExpander();
  // Takes the three tables, keeps a reference to the score bytes and copies
  // the flags; the expander is loaded.
  DirectMappingTokenExpander(proto::TokenExpansionType type, int language_id,
                             int category, bool pass_through_unmapped,
                             FlatVector<64>* key_ids,
                             FlatVector<32>* start_positions,
                             FlatVector<64>* target_ids,
                             MemoryChunk expansion_scores,
                             const std::vector<bool>& is_secondary_index);
  ~DirectMappingTokenExpander() override;

  // The load option is ignored. A failed load keeps the expander as it was.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override;
  // False, writing nothing, when not loaded.
  bool Persist(StoragePersisterInterface* persister) const override;
  // 0 when not loaded.
  uint64_t GetSerializedSizeInBytes() const override;
  // UNDEFINED when not loaded.
  proto::TokenExpansionType GetExpansionType() const override;
  // Null when not loaded.
  ExpanderIterator* GetIterator() const override;

  // The first position and the number of expansions of the token's key;
  // false when the key has none, or when its position or run lies outside
  // the tables.
  bool FindByTokenId(uint64_t token_id, size_t* position,
                     uint32_t* count) const;
  // Follows a secondary index once; false, with both left alone, when the
  // position or the run it leads to lies outside the tables.
  bool UpdatePosition(size_t* position, uint32_t* count) const;
  // The target entry and score byte at the position; false when not loaded
  // or outside the tables.
  bool GetExpansionByPosition(size_t position, uint64_t* target_id,
                              uint32_t* score_code) const;

  bool loaded() const { return loaded_; }
  const proto::TokenExpanderMetaData& metadata() const { return metadata_; }

 private:
  // Positions a run may reach: inside both the targets and the scores.
  uint64_t ExpansionLimit() const;

  bool loaded_ = false;
  proto::TokenExpanderMetaData metadata_;
  std::unique_ptr<FlatVector<64>> key_ids_;
  std::unique_ptr<FlatVector<32>> start_positions_;
  std::unique_ptr<FlatVector<64>> target_ids_;
  MemoryChunk expansion_scores_;
  const uint8_t* scores_ = nullptr;
  std::vector<bool> is_secondary_index_;
  const Quantizer quantizer_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DIRECT_MAPPING_TOKEN_EXPANDER_H_
