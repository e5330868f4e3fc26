// The token expander that keeps its table in ordinary containers: a sorted
// map from a full 64-bit source token id to the inclusive range of its
// target positions, the target ids bit-packed, and one float score per
// target. Built from entries or loaded by copying out of a chunk.
//
// Stored form (little-endian, parts zero-padded to 8 unless noted): uint32
// length and the serialized TokenExpanderMetaData; uint32 number of sources
// and 4 zero bytes; the source ids (ascending) as a FlatVector<64>; each
// source's number of targets as a FlatVector<32>; the targets as a
// FlatVector<64>; one 4-byte float per target, unpadded.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_IN_MEMORY_TOKEN_EXPANDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_IN_MEMORY_TOKEN_EXPANDER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_interface.h"
#include "i18n/input/engine/hmm/internal/storage/token_value.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class InMemoryTokenExpander : public TokenExpanderInterface {
 public:
  static constexpr char kClassName[] = "InMemoryTokenExpander";

  // First and last position, inclusive; last = first - 1 without targets.
  using Ranges = std::map<uint64_t, std::pair<int32_t, int32_t>>;

  class ExpanderIterator : public TokenExpanderInterface::Iterator {
   public:
    explicit ExpanderIterator(const InMemoryTokenExpander* expander);

    bool Reset(const TokenValue& source) override;
    // Writes the token id and language, empties the encoded string and
    // leaves `partial_match` alone; `value` and `score` may each be null.
    bool Get(TokenValue* value, float* score) const override;
    void Next() override;
    bool Done() const override;
    void Destroy() override;

   private:
    ~ExpanderIterator() override = default;

    const Ranges* const ranges_;
    const InMemoryTokenExpander* const expander_;
    int32_t current_ = 0;
    int32_t last_ = -1;
    bool pass_through_ = false;
    int32_t saved_language_ = kAnyLanguage;
    uint64_t saved_token_id_ = 0;
  };

  InMemoryTokenExpander();
  // Entries of one source id are merged into one range, targets in entry
  // order; an entry whose targets and scores differ in number is logged
  // and dropped.
  InMemoryTokenExpander(
      proto::TokenExpansionType type, int language_id, int category,
      bool pass_through_unmapped,
      const std::vector<TokenExpanderBuilderInterface::Entry>& entries);
  ~InMemoryTokenExpander() override;

  // The load option is ignored. A failed load keeps the expander as it was.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  std::string GetClassName() const override;
  // False without a target table (made empty and never loaded).
  bool Persist(StoragePersisterInterface* persister) const override;
  // Counts the padding after the scores, which Persist does not write; 0
  // without a target table.
  uint64_t GetSerializedSizeInBytes() const override;
  proto::TokenExpansionType GetExpansionType() const override;
  // Never null.
  ExpanderIterator* GetIterator() const override;

  // The source ids in ascending order and each one's number of targets.
  void GetFlatVector(FlatVector<64>* source_ids,
                     FlatVector<32>* target_counts) const;

  const proto::TokenExpanderMetaData& metadata() const { return metadata_; }
  const Ranges& ranges() const { return ranges_; }
  // Null until built or loaded.
  const FlatVector<64>* target_ids() const { return target_ids_.get(); }
  const std::vector<float>& scores() const { return scores_; }

 private:
  proto::TokenExpanderMetaData metadata_;
  Ranges ranges_;
  std::unique_ptr<FlatVector<64>> target_ids_;
  std::vector<float> scores_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_IN_MEMORY_TOKEN_EXPANDER_H_
