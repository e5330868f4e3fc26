#include "i18n/input/engine/hmm/internal/storage/in_memory_token_expander.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kInMemoryTokenExpanderRegistration =
    RegisterDataModel<InMemoryTokenExpander>(
        InMemoryTokenExpander::kClassName,
        {InMemoryTokenExpander::kClassName}, __FILE__);

constexpr uint64_t kInMemoryExpanderAlignment = 8;

absl::Status InMemoryExpanderError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[InMemoryTokenExpander] ", message));
}

absl::Status ExpansionTableError() {
  return InMemoryExpanderError("Failed to read in the expansion table.");
}

}  // namespace

InMemoryTokenExpander::ExpanderIterator::ExpanderIterator(
    const InMemoryTokenExpander* expander)
    : ranges_(&expander->ranges_), expander_(expander) {}

bool InMemoryTokenExpander::ExpanderIterator::Reset(const TokenValue& source) {
  if (!ExpanderTakesToken(expander_->metadata_, source)) return false;
  const auto found = ranges_->find(source.token_id);
  if (found != ranges_->end()) {
    current_ = found->second.first;
    last_ = found->second.second;
    pass_through_ = false;
    return true;
  }
  current_ = 0;
  if (expander_->metadata_.pass_through_unmapped()) {
    last_ = 0;
    pass_through_ = true;
    saved_language_ = source.language;
    saved_token_id_ = source.token_id;
  } else {
    last_ = -1;
    pass_through_ = false;
  }
  return true;
}

bool InMemoryTokenExpander::ExpanderIterator::Get(TokenValue* value,
                                                  float* score) const {
  if (Done()) return false;
  if (value != nullptr) {
    if (pass_through_) {
      value->token_id = saved_token_id_;
      value->language = static_cast<int16_t>(saved_language_);
    } else {
      value->token_id = expander_->target_ids_->at(current_);
      value->language =
          static_cast<int16_t>(expander_->metadata_.language_id());
    }
    value->encoded_string.clear();
  }
  if (score != nullptr) {
    *score = pass_through_ ? 0.0f : expander_->scores_[current_];
  }
  return true;
}

void InMemoryTokenExpander::ExpanderIterator::Next() {
  if (!Done()) ++current_;
}

bool InMemoryTokenExpander::ExpanderIterator::Done() const {
  return last_ < current_;
}

void InMemoryTokenExpander::ExpanderIterator::Destroy() { delete this; }

InMemoryTokenExpander::InMemoryTokenExpander() = default;

InMemoryTokenExpander::InMemoryTokenExpander(
    proto::TokenExpansionType type, int language_id, int category,
    bool pass_through_unmapped,
    const std::vector<TokenExpanderBuilderInterface::Entry>& entries) {
  std::vector<TokenExpanderBuilderInterface::Entry> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end());
  metadata_.set_expansion_type(type);
  metadata_.set_category(category);
  metadata_.set_language_id(language_id);
  metadata_.set_pass_through_unmapped(pass_through_unmapped);
  std::vector<uint64_t> targets;
  int32_t next = 0;
  for (const TokenExpanderBuilderInterface::Entry& entry : sorted) {
    if (entry.to_ids.size() != entry.conditional_scores.size()) {
      LOG(WARNING) << "The numbers of TO IDs and conditional scores are not "
                   << "same.";
      continue;
    }
    const int32_t count = static_cast<int32_t>(entry.to_ids.size());
    // Equal ids sit side by side after the sort, so a repeated id extends
    // the range its first entry opened.
    const auto [range, inserted] = ranges_.try_emplace(
        entry.from_id, next, next + count - 1);
    if (!inserted) range->second.second = next + count - 1;
    targets.insert(targets.end(), entry.to_ids.begin(), entry.to_ids.end());
    scores_.insert(scores_.end(), entry.conditional_scores.begin(),
                   entry.conditional_scores.end());
    next += count;
  }
  target_ids_ = std::make_unique<FlatVector<64>>();
  if (!target_ids_->Build(targets)) {
    LOG(ERROR) << "[InMemoryTokenExpander] Failed to build the target ids.";
    ranges_.clear();
    scores_.clear();
  }
}

InMemoryTokenExpander::~InMemoryTokenExpander() = default;

absl::StatusOr<size_t> InMemoryTokenExpander::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  std::string serialized;
  proto::TokenExpanderMetaData metadata;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          bytes, size, kInMemoryExpanderAlignment, &position, &serialized) ||
      position > size || !metadata.ParseFromString(serialized)) {
    return InMemoryExpanderError("Failed to read in the meta_data.");
  }
  // The number of sources is not needed: the source ids carry it.
  uint32_t source_count = 0;
  if (!buffer_utils::ReadFromPtrAligned(bytes, size, sizeof(source_count),
                                        kInMemoryExpanderAlignment, &position,
                                        &source_count) ||
      position > size) {
    return InMemoryExpanderError(
        "Failed to read in the number of expansions.");
  }
  FlatVector<64> source_ids;
  FlatVector<32> target_counts;
  auto target_ids = std::make_unique<FlatVector<64>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kInMemoryExpanderAlignment, &position, &source_ids) == 0 ||
      engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kInMemoryExpanderAlignment, &position, &target_counts) == 0 ||
      engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kInMemoryExpanderAlignment, &position, target_ids.get()) ==
          0) {
    return ExpansionTableError();
  }
  // Every target needs its score, and positions are 32-bit.
  const uint64_t target_count = target_ids->size();
  if (target_count > static_cast<uint64_t>(
                         std::numeric_limits<int32_t>::max()) ||
      target_count * sizeof(float) > size - position ||
      source_ids.size() != target_counts.size()) {
    return ExpansionTableError();
  }
  // Stored ids ascend (Persist writes the map's keys), which also bounds
  // the walk by the stored bytes.
  Ranges ranges;
  uint64_t first = 0;
  for (uint32_t i = 0; i < source_ids.size(); ++i) {
    const uint64_t source_id = source_ids.at(i);
    const uint64_t count = target_counts.at(i);
    if ((i > 0 && source_id <= source_ids.at(i - 1)) ||
        count > target_count - first) {
      return ExpansionTableError();
    }
    ranges.emplace_hint(
        ranges.end(), source_id,
        std::make_pair(static_cast<int32_t>(first),
                       static_cast<int32_t>(first + count) - 1));
    first += count;
  }
  if (first != target_count) return ExpansionTableError();
  std::vector<float> scores(target_count);
  if (target_count > 0) {
    std::memcpy(scores.data(), bytes + position,
                target_count * sizeof(float));
  }
  position += target_count * sizeof(float);

  metadata_ = std::move(metadata);
  ranges_ = std::move(ranges);
  target_ids_ = std::move(target_ids);
  scores_ = std::move(scores);
  return position;
}

std::string InMemoryTokenExpander::GetClassName() const { return kClassName; }

bool InMemoryTokenExpander::Persist(
    StoragePersisterInterface* persister) const {
  if (persister == nullptr || target_ids_ == nullptr) return false;
  const uint32_t source_header[2] = {static_cast<uint32_t>(ranges_.size()), 0};
  FlatVector<64> source_ids;
  FlatVector<32> target_counts;
  GetFlatVector(&source_ids, &target_counts);
  return buffer_utils::PersistStringAligned(metadata_.SerializeAsString(),
                                            kInMemoryExpanderAlignment,
                                            persister) &&
         persister->Append(source_header, sizeof(source_header)) &&
         engine::storage_utils::PersistModelAligned(
             source_ids, kInMemoryExpanderAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             target_counts, kInMemoryExpanderAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *target_ids_, kInMemoryExpanderAlignment, persister) &&
         (scores_.empty() ||
          persister->Append(scores_.data(), scores_.size() * sizeof(float)));
}

uint64_t InMemoryTokenExpander::GetSerializedSizeInBytes() const {
  if (target_ids_ == nullptr) return 0;
  FlatVector<64> source_ids;
  FlatVector<32> target_counts;
  GetFlatVector(&source_ids, &target_counts);
  return buffer_utils::PaddedSize(4 + metadata_.ByteSizeLong(),
                                  kInMemoryExpanderAlignment) +
         8 + source_ids.GetSerializedSizeInBytes() +
         target_counts.GetSerializedSizeInBytes() +
         target_ids_->GetSerializedSizeInBytes() +
         buffer_utils::PaddedSize(scores_.size() * sizeof(float),
                                  kInMemoryExpanderAlignment);
}

proto::TokenExpansionType InMemoryTokenExpander::GetExpansionType() const {
  return metadata_.expansion_type();
}

InMemoryTokenExpander::ExpanderIterator* InMemoryTokenExpander::GetIterator()
    const {
  return new ExpanderIterator(this);
}

void InMemoryTokenExpander::GetFlatVector(
    FlatVector<64>* source_ids, FlatVector<32>* target_counts) const {
  std::vector<uint64_t> ids;
  std::vector<uint32_t> counts;
  ids.reserve(ranges_.size());
  counts.reserve(ranges_.size());
  for (const auto& [id, range] : ranges_) {
    ids.push_back(id);
    counts.push_back(static_cast<uint32_t>(range.second - range.first + 1));
  }
  source_ids->Build(ids);
  target_counts->Build(counts);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
