#include "nlp/approx_map/public/approx_map.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/input_reader.h"
#include "util/hash/hash.h"

namespace nlp {

uint64_t StringApproxMapHash::operator()(const std::string& key,
                                         uint64_t seed) const {
  return VANTRx_Hash64StringWithSeed(key.data(), key.size(), seed);
}

template <typename K, typename V, typename Hash>
ApproxMap<K, V, Hash>::ApproxMap(const ApproxParams& params)
    : params_(std::make_unique<ApproxParams>(params)) {}

template <typename K, typename V, typename Hash>
ApproxMap<K, V, Hash>::~ApproxMap() = default;

template <typename K, typename V, typename Hash>
std::unique_ptr<ApproxMap<K, V, Hash>> ApproxMap<K, V, Hash>::GetApproxMap(
    const void* input, uint64_t size, uint64_t* bytes_loaded,
    int padding_factor) {
  CHECK(bytes_loaded != nullptr);
  *bytes_loaded = 0;
  // Both come from model data and its configuration: no map, no stop.
  if (input == nullptr || padding_factor < 1) return nullptr;
  approx_map::MemReader reader(input, size);
  std::unique_ptr<ApproxMap> map = GetApproxMap(&reader, padding_factor);
  *bytes_loaded = reader.GetNumLoadedBytes();
  return map;
}

template <typename K, typename V, typename Hash>
std::unique_ptr<ApproxMap<K, V, Hash>> ApproxMap<K, V, Hash>::GetApproxMap(
    approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  if (!ApproxContainer::IsApproxContainerFile(reader, padding_factor)) {
    LOG(WARNING) << "File not recognized as ApproxContainer.";
    return nullptr;
  }
  ApproxParams params;
  if (!ApproxContainer::LoadApproxParams(reader, padding_factor, &params)) {
    LOG(WARNING) << "Failed to load ApproxParams.";
    return nullptr;
  }
  if (!ApproxContainer::ValidateApproxParams(params)) {
    LOG(WARNING) << "Invalid ApproxParams.";
    return nullptr;
  }
  std::unique_ptr<ApproxMap> map(new ApproxMap(params));
  if (!map->Load(reader, padding_factor)) {
    LOG(WARNING) << "Could not load ApproxMap data.";
    return nullptr;
  }
  return map;
}

template <typename K, typename V, typename Hash>
bool ApproxMap<K, V, Hash>::Load(approx_map::InputReader* reader,
                                 int padding_factor) {
  value_table_ = ValueTable<V>::LoadValueTable(reader, padding_factor);
  if (value_table_ == nullptr) {
    LOG(WARNING) << "ValueTable not initialized.";
    return false;
  }
  tables_ = ApproxBuilderUtilLoader::LoadTables(reader, padding_factor,
                                                &table_mask_);
  if (tables_.empty()) {
    LOG(WARNING) << "Failed to load set of ApproxTables.";
    return false;
  }
  if (!approx_map::ReadLittleEndian(reader, &seed_)) {
    LOG(WARNING) << "Could not load seed.";
    return false;
  }
  return approx_map::SkipPadding(reader, sizeof(seed_), padding_factor);
}

template <typename K, typename V, typename Hash>
bool ApproxMap<K, V, Hash>::GetValue(const K& key, V* value) const {
  return Query(hash_(key, seed_), value);
}

template <typename K, typename V, typename Hash>
bool ApproxMap<K, V, Hash>::Query(const uint64_t& hashed_key, V* value) const {
  if (tables_.empty()) return false;
  uint64_t code = ApproxContainer::kNullCode;
  // The mask is the table count minus one, so the pick never passes the
  // last table even for counts that are not powers of two.
  if (!tables_[hashed_key & table_mask_]->Query(hashed_key, &code)) {
    return false;
  }
  return value_table_->CodeToValue(code, value);
}

template class ApproxMap<std::string, int64_t, StringApproxMapHash>;

}  // namespace nlp
