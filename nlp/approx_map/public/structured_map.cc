#include "nlp/approx_map/public/structured_map.h"

#include <algorithm>
#include <string>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/types/span.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/input_reader.h"

namespace nlp {

using approx_map::InputReader;
using approx_map::ReadLittleEndian;

namespace {

constexpr uint64_t kNullCode = ApproxContainer::kNullCode;
constexpr uint64_t kMaxCode = ApproxContainer::kMaxCode;
constexpr int kMaxKeyLen = ApproxContainer::kMaxKeyLen;

bool OutsideKeyLengths(int len) { return len < 1 || len > kMaxKeyLen; }

}  // namespace

// ---------------------------------------------------------------------------
// StructuredMap

template <typename K, typename V, typename Hash>
StructuredMap<K, V, Hash>::StructuredMap(const StructuredParams& params)
    : params_(std::make_unique<StructuredParams>(params)),
      max_key_len_(params.max_key_len()) {
  // Sized at once, so that lookups on a map that never loaded answer false.
  const size_t lengths = static_cast<size_t>(std::max(max_key_len_, 0));
  value_tables_.assign(lengths, nullptr);
  table_masks_.assign(lengths, 0);
  table_sets_.resize(lengths);
}

template <typename K, typename V, typename Hash>
StructuredMap<K, V, Hash>::~StructuredMap() = default;

template <typename K, typename V, typename Hash>
const ApproxTableSet& StructuredMap<K, V, Hash>::table_set(int len) const {
  static const ApproxTableSet* const kNoSet = new ApproxTableSet;
  return len >= 1 && len <= max_key_len_ ? table_sets_[len - 1] : *kNoSet;
}

template <typename K, typename V, typename Hash>
std::unique_ptr<StructuredMap<K, V, Hash>>
StructuredMap<K, V, Hash>::GetStructuredMap(InputReader* reader,
                                            int padding_factor, int constraint,
                                            bool override_constraint) {
  CHECK(reader != nullptr);
  if (!ApproxContainer::IsApproxContainerFile(reader, padding_factor)) {
    LOG(WARNING) << "This is not an ApproxContainer file.";
    return nullptr;
  }
  StructuredParams params;
  if (!ApproxContainer::LoadStructuredParams(reader, padding_factor,
                                             &params)) {
    LOG(WARNING) << "Failed to load the StructuredParams.";
    return nullptr;
  }
  if (!ApproxContainer::ValidateStructuredParams(params)) {
    LOG(WARNING) << "Invalid StructuredParams.";
    return nullptr;
  }
  if (override_constraint) params.set_constraint(constraint);
  std::unique_ptr<StructuredMap> map = SelectStructuredMapFromParam(params);
  if (map == nullptr) {
    LOG(WARNING) << "Failed to initialize StructuredMap.";
    return nullptr;
  }
  if (!map->Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load data into StructuredMap.";
    return nullptr;
  }
  return map;
}

template <typename K, typename V, typename Hash>
std::unique_ptr<StructuredMap<K, V, Hash>>
StructuredMap<K, V, Hash>::SelectStructuredMapFromParam(
    const StructuredParams& params) {
  const bool forward = params.direction() == StructuredParams::Forward;
  const bool reverse = params.direction() == StructuredParams::Reverse;
  switch (params.constraint()) {
    case StructuredParams::NoConstraint:
      if (forward) return std::make_unique<ForwardMap<K, V, Hash>>(params);
      if (reverse) return std::make_unique<ReverseMap<K, V, Hash>>(params);
      break;
    case StructuredParams::Affix:
      if (forward) return std::make_unique<PrefixMap<K, V, Hash>>(params);
      if (reverse) return std::make_unique<SuffixMap<K, V, Hash>>(params);
      break;
    case StructuredParams::Bounded:
      if (forward) return std::make_unique<BoundedPrefixMap<K, V, Hash>>(params);
      if (reverse) return std::make_unique<BoundedSuffixMap<K, V, Hash>>(params);
      break;
    default:
      LOG(WARNING) << "Unrecognized constraint type.";
      return nullptr;
  }
  LOG(WARNING) << "Unrecognized direction.";
  return nullptr;
}

template <typename K, typename V, typename Hash>
bool StructuredMap<K, V, Hash>::Load(InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  int32_t num_table_sets = 0;
  if (!ReadLittleEndian(reader, &num_table_sets)) {
    LOG(WARNING) << "Failed to read num_table_sets.";
    return false;
  }
  if (!ReadLittleEndian(reader, &num_value_tables_)) {
    LOG(WARNING) << "Failed to read num_values_tables.";
    return false;
  }
  if (!approx_map::SkipPadding(reader, 8, padding_factor)) return false;
  // File bytes, so warnings rather than fatal checks.
  if (!(num_value_tables_ <= max_key_len_)) {
    LOG(WARNING) << "num_value_tables_ <= max_key_len_ failed: We can have at "
                    "most one value table per key length.";
    return false;
  }
  if (!(num_value_tables_ >= 1)) {
    LOG(WARNING) << "num_value_tables_ >= 1 failed: We must have at least one "
                    "value table.";
    return false;
  }
  if (num_value_tables_ != 1 && num_value_tables_ != num_table_sets) {
    LOG(WARNING) << "Wrong number of ValueTables: " << num_value_tables_;
    return false;
  }

  const size_t lengths = static_cast<size_t>(max_key_len_);
  owned_value_tables_.clear();
  value_tables_.assign(lengths, nullptr);
  table_masks_.assign(lengths, 0);
  table_sets_.clear();
  table_sets_.resize(lengths);
  std::vector<bool> seen(lengths, false);
  const bool shared = num_value_tables_ == 1;
  int value_tables_read = 0;
  for (int32_t i = 0; i < num_table_sets; ++i) {
    int32_t set_index = 0;
    if (!ReadLittleEndian(reader, &set_index)) {
      LOG(WARNING) << "Failed to read set_index.";
      return false;
    }
    if (!approx_map::SkipPadding(reader, sizeof(set_index), padding_factor)) {
      return false;
    }
    if (set_index < 0 || set_index >= max_key_len_) {
      LOG(WARNING) << "Invalid set_index: " << set_index
                   << " (max_key_len " << max_key_len_ << ")";
      return false;
    }
    if (seen[set_index]) {
      LOG(WARNING) << "Repeated set_index: " << set_index;
      return false;
    }
    seen[set_index] = true;
    if (!shared || i == 0) {
      std::unique_ptr<ValueTable<V>> table =
          ValueTable<V>::LoadValueTable(reader, padding_factor);
      if (table != nullptr) {
        if (shared) {
          value_tables_.assign(lengths, table.get());
        } else {
          value_tables_[set_index] = table.get();
        }
        owned_value_tables_.push_back(std::move(table));
        ++value_tables_read;
      }
    }
    if (value_tables_[set_index] == nullptr) {
      LOG(WARNING) << "Failed to load ValueTable[" << set_index << "]";
      return false;
    }
    table_sets_[set_index] = ApproxBuilderUtilLoader::LoadTables(
        reader, padding_factor, &table_masks_[set_index]);
    if (table_sets_[set_index].empty()) {
      LOG(WARNING) << "Failed to load ApproxTable set " << set_index;
      return false;
    }
  }
  if (value_tables_read != num_value_tables_) {
    LOG(WARNING) << "Read wrong number of ValueTables";
    return false;
  }
  if (!ReadLittleEndian(reader, &seed_)) {
    LOG(WARNING) << "Failed to read seed.";
    return false;
  }
  if (!approx_map::SkipPadding(reader, sizeof(seed_), padding_factor)) {
    return false;
  }
  if (!InitImpl()) {
    LOG(WARNING) << "Failed to initialize implementation.";
    return false;
  }
  if (!absl::GetFlag(FLAGS_increase_false_pos_rate).empty()) {
    return IncreaseErrorRate();
  }
  return true;
}

template <typename K, typename V, typename Hash>
bool StructuredMap<K, V, Hash>::Query(const uint64_t& hash, int len,
                                      V* value) const {
  if (len < 1 || len > max_key_len_) return false;
  uint64_t code = kNullCode;
  return Probe(hash, len, &code) && Decode(len, code, value);
}

template <typename K, typename V, typename Hash>
bool StructuredMap<K, V, Hash>::IncreaseErrorRate() {
  return ApproxBuilderUtilLoader::IncreaseErrorRate(
      absl::GetFlag(FLAGS_increase_false_pos_rate), absl::MakeSpan(table_sets_));
}

// ---------------------------------------------------------------------------
// StructuredIteratorMap: every length on its own, longest first.

template <typename K, typename V, typename Hash, typename Iter>
StructuredIteratorMap<K, V, Hash, Iter>::StructuredIteratorMap(
    const StructuredParams& params)
    : StructuredMap<K, V, Hash>(params),
      hash_func_(std::make_unique<IterHashFunc<K, Hash, Iter>>(0)) {}

template <typename K, typename V, typename Hash, typename Iter>
bool StructuredIteratorMap<K, V, Hash, Iter>::InitImpl() {
  hash_func_ = std::make_unique<IterHashFunc<K, Hash, Iter>>(this->seed_);
  return true;
}

template <typename K, typename V, typename Hash, typename Iter>
bool StructuredIteratorMap<K, V, Hash, Iter>::GetValue(const K* keys, int len,
                                                       V* value) const {
  if (len < 1 || len > this->max_key_len_) return false;
  return this->Query(hash_func_->Hash(keys, len), len, value);
}

template <typename K, typename V, typename Hash, typename Iter>
bool StructuredIteratorMap<K, V, Hash, Iter>::GetLongestAffix(
    const K* keys, int len, V* value, int* found) const {
  return GetLongestExtension(keys, len, 0, value, found);
}

template <typename K, typename V, typename Hash, typename Iter>
bool StructuredIteratorMap<K, V, Hash, Iter>::GetAllAffixes(
    const K* keys, int len, V* values, int* longest) const {
  if (OutsideKeyLengths(len)) return false;
  const int n = std::min(this->max_key_len_, len);
  uint64_t hashes[kMaxKeyLen];
  hash_func_->Hash(keys, len, hashes);
  *longest = 0;
  for (int length = 1; length <= n; ++length) {
    if (this->Query(hashes[length - 1], length, &values[length - 1])) {
      *longest = length;
    }
  }
  return *longest > 0;
}

template <typename K, typename V, typename Hash, typename Iter>
bool StructuredIteratorMap<K, V, Hash, Iter>::GetExtension(const K* keys,
                                                           int len, int start,
                                                           V* value) const {
  return GetValue(keys, len, value);
}

template <typename K, typename V, typename Hash, typename Iter>
bool StructuredIteratorMap<K, V, Hash, Iter>::GetLongestExtension(
    const K* keys, int len, int start, V* value, int* found) const {
  if (OutsideKeyLengths(len)) return false;
  start = std::max(start, 0);
  const int n = std::min(this->max_key_len_, len);
  uint64_t hashes[kMaxKeyLen];
  hash_func_->Hash(keys, len, hashes);
  for (int length = n; length > start; --length) {
    *found = length;
    if (this->Query(hashes[length - 1], length, value)) return true;
  }
  *found = std::min(n, start);
  return false;
}

// ---------------------------------------------------------------------------
// AffixMap: one running hash, stopping at the first absent length.

template <typename K, typename V, typename Hash, typename Iter>
bool AffixMap<K, V, Hash, Iter>::InitImpl() {
  if (!StructuredIteratorMap<K, V, Hash, Iter>::InitImpl()) return false;
  for (const ApproxTableSet& set : this->table_sets_) {
    for (const std::unique_ptr<ApproxTable>& table : set) {
      if (dynamic_cast<const OneSidedTable*>(table.get()) == nullptr) {
        LOG(WARNING) << "Failed to cast table to OneSidedTable.";
        return false;
      }
    }
  }
  return true;
}

template <typename K, typename V, typename Hash, typename Iter>
bool AffixMap<K, V, Hash, Iter>::GetValue(const K* keys, int len,
                                          V* value) const {
  return GetExtension(keys, len, 0, value);
}

template <typename K, typename V, typename Hash, typename Iter>
bool AffixMap<K, V, Hash, Iter>::GetLongestAffix(const K* keys, int len,
                                                 V* value, int* found) const {
  return GetLongestExtension(keys, len, 0, value, found);
}

template <typename K, typename V, typename Hash, typename Iter>
bool AffixMap<K, V, Hash, Iter>::GetAllAffixes(const K* keys, int len,
                                               V* values, int* longest) const {
  if (OutsideKeyLengths(len)) return false;
  const int n = std::min(this->max_key_len_, len);
  *longest = 0;
  uint64_t h = 0;
  for (int j = 0; j < n; ++j) {
    h = this->hash_func_->Extend(h, keys, len, j);
    if (!this->Query(h, j + 1, &values[j])) break;
    *longest = j + 1;
  }
  return *longest > 0;
}

template <typename K, typename V, typename Hash, typename Iter>
bool AffixMap<K, V, Hash, Iter>::GetExtension(const K* keys, int len,
                                              int start, V* value) const {
  if (len < 1 || len > this->max_key_len_) return false;
  uint64_t h = 0;
  uint64_t code = kNullCode;
  for (int j = 0; j < len; ++j) {
    h = this->hash_func_->Extend(h, keys, len, j);
    if (j >= start && !this->Probe(h, j + 1, &code)) return false;
  }
  return this->Decode(len, code, value);
}

template <typename K, typename V, typename Hash, typename Iter>
bool AffixMap<K, V, Hash, Iter>::GetLongestExtension(const K* keys, int len,
                                                     int start, V* value,
                                                     int* found) const {
  if (OutsideKeyLengths(len)) return false;
  start = std::max(start, 0);
  const int n = std::min(this->max_key_len_, len);
  *found = 0;
  uint64_t h = 0;
  uint64_t code = kNullCode;
  for (int j = 0; j < n; ++j) {
    h = this->hash_func_->Extend(h, keys, len, j);
    if (j >= start) {
      uint64_t probed = kNullCode;
      if (!this->Probe(h, j + 1, &probed)) break;
      code = probed;
    }
    *found = j + 1;
  }
  return *found > start && this->Decode(*found, code, value);
}

// ---------------------------------------------------------------------------
// BoundedMap: each probe bounded by the code of the previous position.

template <typename K, typename V, typename Hash, typename Iter>
bool BoundedMap<K, V, Hash, Iter>::InitImpl() {
  if (!StructuredIteratorMap<K, V, Hash, Iter>::InitImpl()) return false;
  bounded_tables_.assign(this->table_sets_.size(), {});
  for (size_t i = 0; i < this->table_sets_.size(); ++i) {
    for (const std::unique_ptr<ApproxTable>& table : this->table_sets_[i]) {
      const auto* bounded = dynamic_cast<const BoundedTable*>(table.get());
      if (bounded == nullptr) {
        LOG(WARNING) << "Failed cast to BoundedTable.";
        return false;
      }
      bounded_tables_[i].push_back(bounded);
    }
  }
  return true;
}

template <typename K, typename V, typename Hash, typename Iter>
bool BoundedMap<K, V, Hash, Iter>::GetValue(const K* keys, int len,
                                            V* value) const {
  return GetExtension(keys, len, 0, value);
}

template <typename K, typename V, typename Hash, typename Iter>
bool BoundedMap<K, V, Hash, Iter>::GetLongestAffix(const K* keys, int len,
                                                   V* value, int* found) const {
  return GetLongestExtensions(keys, len, 0, value, found);
}

template <typename K, typename V, typename Hash, typename Iter>
bool BoundedMap<K, V, Hash, Iter>::GetAllAffixes(const K* keys, int len,
                                                 V* values,
                                                 int* longest) const {
  if (OutsideKeyLengths(len)) return false;
  const int n = std::min(this->max_key_len_, len);
  *longest = 0;
  uint64_t h = 0;
  uint64_t bound = kMaxCode;
  for (int j = 0; j < n; ++j) {
    h = this->hash_func_->Extend(h, keys, len, j);
    uint64_t code = kNullCode;
    if (!BoundedProbe(h, j + 1, bound, &code) ||
        !this->Decode(j + 1, code, &values[j])) {
      break;
    }
    bound = code;
    *longest = j + 1;
  }
  return *longest > 0;
}

template <typename K, typename V, typename Hash, typename Iter>
bool BoundedMap<K, V, Hash, Iter>::GetExtension(const K* keys, int len,
                                                int start, V* value) const {
  if (len < 1 || len > this->max_key_len_) return false;
  uint64_t h = 0;
  uint64_t code = kMaxCode;
  for (int j = 0; j < len; ++j) {
    h = this->hash_func_->Extend(h, keys, len, j);
    if (j >= start - 1) {
      const uint64_t bound = code;
      if (!BoundedProbe(h, j + 1, bound, &code)) return false;
    }
  }
  return this->Decode(len, code, value);
}

template <typename K, typename V, typename Hash, typename Iter>
bool BoundedMap<K, V, Hash, Iter>::GetLongestExtensions(const K* keys, int len,
                                                        int start, V* value,
                                                        int* found) const {
  if (OutsideKeyLengths(len)) return false;
  start = std::max(start, 0);
  const int n = std::min(this->max_key_len_, len);
  *found = 0;
  uint64_t h = 0;
  uint64_t code = kMaxCode;
  for (int j = 0; j < n; ++j) {
    h = this->hash_func_->Extend(h, keys, len, j);
    if (j >= start - 1) {
      uint64_t probed = kNullCode;
      if (!BoundedProbe(h, j + 1, code, &probed)) break;
      code = probed;
    }
    *found = j + 1;
  }
  return *found > start && this->Decode(*found, code, value);
}

template class StructuredMap<uint32_t, uint64_t, OfflineNGramHash>;
template class StructuredIteratorMap<uint32_t, uint64_t, OfflineNGramHash,
                                     ForwardIter<uint32_t>>;
template class StructuredIteratorMap<uint32_t, uint64_t, OfflineNGramHash,
                                     ReverseIter<uint32_t>>;
template class AffixMap<uint32_t, uint64_t, OfflineNGramHash,
                        ForwardIter<uint32_t>>;
template class AffixMap<uint32_t, uint64_t, OfflineNGramHash,
                        ReverseIter<uint32_t>>;
template class BoundedMap<uint32_t, uint64_t, OfflineNGramHash,
                          ForwardIter<uint32_t>>;
template class BoundedMap<uint32_t, uint64_t, OfflineNGramHash,
                          ReverseIter<uint32_t>>;

}  // namespace nlp
