#include "nlp/approx_map/public/approx_table.h"

#include <string>
#include <utility>

#include "absl/log/log.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/bloomier_filter.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/test_table.h"
#include "nlp/approx_map/public/unary_bloom_filter.h"

namespace nlp {

using approx_map::InputReader;
using approx_map::ReadLittleEndian;

namespace {

// Index, type, subtype and header: the least a stored table takes.
constexpr uint64_t kMinStoredTableBytes = 4 + 8 + 28;
// a, b and p of a stored hash record.
constexpr uint64_t kHashRecordBytes = 3 * sizeof(uint64_t);

}  // namespace

ApproxTable::~ApproxTable() = default;

bool ApproxTable::IncreaseFalsePositiveRate(int n) { return false; }

bool ApproxTable::LoadHeader(InputReader* reader, int padding_factor) {
  if (!ReadLittleEndian(reader, &false_positive_rate_)) {
    LOG(WARNING) << "Failed to read false_positive_rate.";
    return false;
  }
  if (!ReadLittleEndian(reader, &false_negative_rate_)) {
    LOG(WARNING) << "Failed to read false_negative_rate.";
    return false;
  }
  if (!ReadLittleEndian(reader, &misassignment_rate_)) {
    LOG(WARNING) << "Failed to read misassignment_rate.";
    return false;
  }
  if (!ReadLittleEndian(reader, &num_keys_)) {
    LOG(WARNING) << "Failed to read num_keys.";
    return false;
  }
  if (!ReadLittleEndian(reader, &max_code_)) {
    LOG(WARNING) << "Failed to read max_code.";
    return false;
  }
  return approx_map::SkipPadding(reader, 28, padding_factor);
}

bool ApproxTable::LoadApproxArray(InputReader* reader, int padding_factor) {
  approx_array_ = ApproxArray::LoadApproxArray(reader, padding_factor);
  if (approx_array_ == nullptr) {
    LOG(WARNING) << "Failed to load ApproxArray..";
    return false;
  }
  return true;
}

bool ApproxTable::LoadHashFuncs(InputReader* reader, int padding_factor) {
  uint32_t num_hash_functions = 0;
  if (!ReadLittleEndian(reader, &num_hash_functions)) {
    LOG(WARNING) << "Failed to read num_hash_functions.";
    return false;
  }
  if (!approx_map::SkipPadding(reader, sizeof(num_hash_functions),
                               padding_factor)) {
    return false;
  }
  if (!approx_map::CountFits(*reader, num_hash_functions, kHashRecordBytes)) {
    LOG(WARNING) << "Failed to read num_hash_functions.";
    return false;
  }
  hash_funcs_.resize(num_hash_functions);
  for (uint32_t i = 0; i < num_hash_functions; ++i) {
    if (!hash_funcs_[i].Load(reader, padding_factor)) {
      LOG(WARNING) << "Failed to initialzied hashes[" << i << "]";
      return false;
    }
  }
  return true;
}

bool ApproxTable::LoadHeaderArrayAndHashFuncs(InputReader* reader,
                                              int padding_factor) {
  if (!LoadHeader(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load header.";
    return false;
  }
  if (!LoadApproxArray(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load ApproxArray.";
    return false;
  }
  if (!LoadHashFuncs(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load hash functions.";
    return false;
  }
  return true;
}

bool ApproxTable::HashRangesFit(absl::string_view table_name, size_t num_used,
                                uint64_t window) const {
  if (hash_funcs_.size() < num_used) {
    LOG(WARNING) << table_name << " needs " << num_used
                 << " hash functions but has " << hash_funcs_.size() << ".";
    return false;
  }
  const uint64_t addresses =
      approx_array_ == nullptr ? 0 : approx_array_->addresses();
  for (size_t i = 0; i < num_used; ++i) {
    const uint64_t p = hash_funcs_[i].p();
    if (p == 0 || addresses < window || p > addresses - window) {
      LOG(WARNING) << table_name << ": hash function " << i << " with range "
                   << p << " reaches past its array of " << addresses
                   << " elements.";
      return false;
    }
  }
  return true;
}

std::unique_ptr<ApproxTable> ApproxTable::LoadApproxTable(
    InputReader* reader, int padding_factor) {
  int32_t table_type = 0;
  if (!ReadLittleEndian(reader, &table_type)) {
    LOG(WARNING) << "Failed to read table_type.";
    return nullptr;
  }
  int32_t subtype = 0;
  if (!ReadLittleEndian(reader, &subtype)) {
    LOG(WARNING) << "Failed to read subtype.";
    return nullptr;
  }
  if (!approx_map::SkipPadding(reader, 8, padding_factor)) return nullptr;
  std::unique_ptr<ApproxTable> table;
  switch (table_type) {
    case 4:  // TestTable
      table = std::make_unique<TestTable>();
      break;
    case 2:  // UnaryBloomFilter
      table = std::make_unique<UnaryBloomFilter>();
      break;
    case 0:  // BloomierFilter
      table = BloomierFilter::GetBloomierFilter(subtype);
      if (table == nullptr) {
        LOG(WARNING) << "Failed to initialize ApproxTable.";
        return nullptr;
      }
      break;
    default:
      LOG(WARNING) << "Unknown ApproxTable implementation: " << table_type;
      return nullptr;
  }
  if (!table->Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load data into ApproxTable.";
    return nullptr;
  }
  return table;
}

bool BoundedTable::BoundedQuery(const uint64_t& key, const uint64_t& bound,
                                uint64_t* code) const {
  return Query(key, code) && *code <= bound;
}

ApproxTableSet ApproxBuilderUtilLoader::LoadTables(InputReader* reader,
                                                   int padding_factor,
                                                   uint32_t* table_mask) {
  uint32_t num_tables = 0;
  if (!ReadLittleEndian(reader, &num_tables)) {
    LOG(WARNING) << "Could not read num_tables.";
    return {};
  }
  if (!approx_map::SkipPadding(reader, sizeof(num_tables), padding_factor)) {
    return {};
  }
  if (num_tables == 0) {
    LOG(WARNING) << "No ApproxTables in ApproxMap.";
    return {};
  }
  if (!approx_map::CountFits(*reader, num_tables, kMinStoredTableBytes)) {
    LOG(WARNING) << "Could not read num_tables.";
    return {};
  }
  *table_mask = num_tables - 1;
  ApproxTableSet tables(num_tables);
  for (uint32_t i = 0; i < num_tables; ++i) {
    uint32_t index = 0;
    if (!ReadLittleEndian(reader, &index)) {
      LOG(WARNING) << "Failed to read ApproxTable index.";
      return {};
    }
    if (!approx_map::SkipPadding(reader, sizeof(index), padding_factor)) {
      LOG(WARNING) << "Failed to skip padding after ApproxTable index.";
      return {};
    }
    if (index >= num_tables || tables[index] != nullptr) {
      LOG(WARNING) << "Error with ApproxTable index.";
      return {};
    }
    tables[index] = ApproxTable::LoadApproxTable(reader, padding_factor);
    if (tables[index] == nullptr) {
      LOG(WARNING) << "Failed to initialize ApproxTable " << index;
      return {};
    }
  }
  return tables;
}

bool ApproxBuilderUtilLoader::IncreaseErrorRate(
    absl::string_view shifts, absl::Span<ApproxTableSet> table_sets) {
  std::vector<int> shift_per_length;
  ApproxContainer::ParseToInts(shifts, &shift_per_length);
  if (shift_per_length.size() != table_sets.size()) {
    LOG(WARNING) << "Wrong num. of entries for increase_false_pos_rate "
                 << shift_per_length.size() << " v.s. " << table_sets.size();
    return false;
  }
  for (size_t i = 0; i < table_sets.size(); ++i) {
    if (table_sets[i].empty()) continue;
    const size_t length = i + 1;
    LOG(INFO) << "Increasing false_pos_rate for key len " << length << " by "
              << shift_per_length[i];
    for (const std::unique_ptr<ApproxTable>& table : table_sets[i]) {
      if (!table->IncreaseFalsePositiveRate(shift_per_length[i])) {
        LOG(WARNING) << "Couldn't increase error rate for len. " << length;
        return false;
      }
    }
  }
  return true;
}

}  // namespace nlp
