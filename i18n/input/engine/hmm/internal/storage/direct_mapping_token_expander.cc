#include "i18n/input/engine/hmm/internal/storage/direct_mapping_token_expander.h"

#include <algorithm>
#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kDirectMappingTokenExpanderRegistration =
    RegisterDataModel<DirectMappingTokenExpander>(
        DirectMappingTokenExpander::kClassName,
        {DirectMappingTokenExpander::kClassName}, __FILE__);

constexpr uint64_t kDirectMappingAlignment = 8;

absl::Status DirectMappingError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[DirectMappingTokenExpander] ", message));
}

}  // namespace

DirectMappingTokenExpander::ExpanderIterator::ExpanderIterator(
    const DirectMappingTokenExpander* expander)
    : expander_(expander), quantizer_(&expander->quantizer_) {}

bool DirectMappingTokenExpander::ExpanderIterator::Reset(
    const TokenValue& source) {
  pass_through_ = false;
  if (!ExpanderTakesToken(expander_->metadata_, source)) return false;
  size_t position = 0;
  uint32_t count = 0;
  if (expander_->FindByTokenId(source.token_id, &position, &count)) {
    position_ = position;
    count_ = count;
    return true;
  }
  count_ = 0;
  if (expander_->metadata_.pass_through_unmapped()) {
    pass_through_ = true;
    saved_ = source;
  }
  return true;
}

bool DirectMappingTokenExpander::ExpanderIterator::Get(TokenValue* value,
                                                       float* score) const {
  if (Done()) return false;
  if (pass_through_) {
    if (value != nullptr) *value = saved_;
    if (score != nullptr) *score = 0;
    return true;
  }
  // Reset checked the run against the tables.
  if (value != nullptr) {
    value->token_id = expander_->target_ids_->at(position_);
    value->language =
        static_cast<int16_t>(expander_->metadata_.language_id());
  }
  if (score != nullptr) {
    *score = -quantizer_->Decode(expander_->scores_[position_]);
  }
  return true;
}

void DirectMappingTokenExpander::ExpanderIterator::Next() {
  pass_through_ = false;
  if (Done()) return;
  --count_;
  ++position_;
}

bool DirectMappingTokenExpander::ExpanderIterator::Done() const {
  return count_ == 0 && !pass_through_;
}

void DirectMappingTokenExpander::ExpanderIterator::Destroy() { delete this; }

DirectMappingTokenExpander::DirectMappingTokenExpander() = default;

DirectMappingTokenExpander::DirectMappingTokenExpander(
    proto::TokenExpansionType type, int language_id, int category,
    bool pass_through_unmapped, FlatVector<64>* key_ids,
    FlatVector<32>* start_positions, FlatVector<64>* target_ids,
    MemoryChunk expansion_scores, const std::vector<bool>& is_secondary_index)
    : loaded_(true),
      key_ids_(key_ids),
      start_positions_(start_positions),
      target_ids_(target_ids),
      expansion_scores_(std::move(expansion_scores)),
      is_secondary_index_(is_secondary_index) {
  metadata_.set_expansion_type(type);
  metadata_.set_category(category);
  metadata_.set_language_id(language_id);
  metadata_.set_pass_through_unmapped(pass_through_unmapped);
  if (key_ids_ == nullptr) key_ids_ = std::make_unique<FlatVector<64>>();
  if (start_positions_ == nullptr) {
    start_positions_ = std::make_unique<FlatVector<32>>();
  }
  if (target_ids_ == nullptr) target_ids_ = std::make_unique<FlatVector<64>>();
  scores_ = reinterpret_cast<const uint8_t*>(
      expansion_scores_.GetConstBasePointer());
}

DirectMappingTokenExpander::~DirectMappingTokenExpander() = default;

absl::StatusOr<size_t> DirectMappingTokenExpander::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  std::string serialized;
  proto::TokenExpanderMetaData metadata;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          bytes, size, kDirectMappingAlignment, &position, &serialized) ||
      position > size || !metadata.ParseFromString(serialized)) {
    return DirectMappingError("Failed to load the meta data table.");
  }
  auto key_ids = std::make_unique<FlatVector<64>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kDirectMappingAlignment, &position, key_ids.get()) == 0) {
    return DirectMappingError("Failed to load the key ids table.");
  }
  auto start_positions = std::make_unique<FlatVector<32>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kDirectMappingAlignment, &position,
          start_positions.get()) == 0) {
    return DirectMappingError("Failed to load the start position table.");
  }
  auto target_ids = std::make_unique<FlatVector<64>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kDirectMappingAlignment, &position, target_ids.get()) == 0) {
    return DirectMappingError("Failed to load the target id table.");
  }
  MemoryChunk scores;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kDirectMappingAlignment, &position, &scores)) {
    return DirectMappingError("Failed to load expansion score table.");
  }
  int32_t flag_count = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(flag_count), &position,
                                 &flag_count) ||
      flag_count < 0) {
    return DirectMappingError("Failed to load the is_secondary_index size.");
  }
  if (static_cast<uint64_t>(flag_count) > size - position) {
    return DirectMappingError("Failed to load the is_secondary_index_");
  }
  std::vector<bool> flags(static_cast<size_t>(flag_count));
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = bytes[position + i] != 0;
  position += static_cast<uint64_t>(flag_count);

  loaded_ = true;
  metadata_ = std::move(metadata);
  key_ids_ = std::move(key_ids);
  start_positions_ = std::move(start_positions);
  target_ids_ = std::move(target_ids);
  expansion_scores_ = scores;
  scores_ = reinterpret_cast<const uint8_t*>(
      expansion_scores_.GetConstBasePointer());
  is_secondary_index_ = std::move(flags);
  return position;
}

std::string DirectMappingTokenExpander::GetClassName() const {
  return kClassName;
}

bool DirectMappingTokenExpander::Persist(
    StoragePersisterInterface* persister) const {
  if (!loaded_ || persister == nullptr) return false;
  if (!buffer_utils::PersistStringAligned(metadata_.SerializeAsString(),
                                          kDirectMappingAlignment,
                                          persister) ||
      !engine::storage_utils::PersistModelAligned(
          *key_ids_, kDirectMappingAlignment, persister) ||
      !engine::storage_utils::PersistModelAligned(
          *start_positions_, kDirectMappingAlignment, persister) ||
      !engine::storage_utils::PersistModelAligned(
          *target_ids_, kDirectMappingAlignment, persister) ||
      !buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
          expansion_scores_, kDirectMappingAlignment, persister)) {
    return false;
  }
  const int32_t flag_count = static_cast<int32_t>(is_secondary_index_.size());
  std::string flags(is_secondary_index_.size(), '\0');
  for (size_t i = 0; i < flags.size(); ++i) {
    if (is_secondary_index_[i]) flags[i] = 1;
  }
  return persister->Append(&flag_count, sizeof(flag_count)) &&
         (flags.empty() || persister->Append(flags.data(), flags.size()));
}

uint64_t DirectMappingTokenExpander::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return buffer_utils::PaddedSize(4 + metadata_.ByteSizeLong(),
                                  kDirectMappingAlignment) +
         key_ids_->GetSerializedSizeInBytes() +
         start_positions_->GetSerializedSizeInBytes() +
         target_ids_->GetSerializedSizeInBytes() + 8 +
         buffer_utils::PaddedSize(expansion_scores_.GetSize(),
                                  kDirectMappingAlignment) +
         sizeof(int32_t) + is_secondary_index_.size();
}

proto::TokenExpansionType DirectMappingTokenExpander::GetExpansionType()
    const {
  return loaded_ ? metadata_.expansion_type() : proto::UNDEFINED;
}

DirectMappingTokenExpander::ExpanderIterator*
DirectMappingTokenExpander::GetIterator() const {
  return loaded_ ? new ExpanderIterator(this) : nullptr;
}

uint64_t DirectMappingTokenExpander::ExpansionLimit() const {
  return std::min<uint64_t>(target_ids_->size(), expansion_scores_.GetSize());
}

bool DirectMappingTokenExpander::FindByTokenId(uint64_t token_id,
                                               size_t* position,
                                               uint32_t* count) const {
  if (!loaded_) return false;
  // Runs start only where the start table has an entry.
  const uint64_t entries =
      std::min<uint64_t>(key_ids_->size(), start_positions_->size());
  if (entries == 0) return false;
  const uint64_t key = token_id & kTokenPayloadMask;
  uint64_t low = 0;
  uint64_t high = entries;
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    if (key_ids_->at(middle) < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == entries) return false;
  size_t found = 0;
  if (key_ids_->at(low) == key) {
    found = start_positions_->at(low);
  } else {
    if (low == 0) return false;
    const uint64_t candidate =
        start_positions_->at(low - 1) + (key - key_ids_->at(low - 1));
    if (candidate >= start_positions_->at(low)) return false;
    found = candidate;
  }
  uint32_t run = 0;
  if (!UpdatePosition(&found, &run)) return false;
  *position = found;
  *count = run;
  return true;
}

bool DirectMappingTokenExpander::UpdatePosition(size_t* position,
                                                uint32_t* count) const {
  if (!loaded_) return false;
  const uint64_t limit = ExpansionLimit();
  if (*position >= is_secondary_index_.size() || *position >= limit) {
    return false;
  }
  if (!is_secondary_index_[*position]) {
    *count = 1;
    return true;
  }
  const uint64_t start = target_ids_->at(*position);
  const uint32_t run = scores_[*position];
  if (start > limit || run > limit - start) return false;
  *position = static_cast<size_t>(start);
  *count = run;
  return true;
}

bool DirectMappingTokenExpander::GetExpansionByPosition(
    size_t position, uint64_t* target_id, uint32_t* score_code) const {
  if (!loaded_ || position >= ExpansionLimit()) return false;
  if (target_id != nullptr) *target_id = target_ids_->at(position);
  if (score_code != nullptr) *score_code = scores_[position];
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
