#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sorted_array_bt_writer.h"

#include <algorithm>
#include <cstdint>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"

namespace c2c_021606_production {
namespace {

void AppendLittleEndian32(uint32_t value, std::string* out) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// The smallest b with 2^(b-1) < n <= 2^b.
uint32_t CeilLog2(uint64_t n) {
  uint32_t b = 0;
  while ((uint64_t{1} << b) < n) ++b;
  return b;
}

}  // namespace

absl::StatusOr<std::string> WriteSortedArrayBT(
    std::vector<std::pair<std::string, std::string>> entries,
    int prefix_bytes) {
  const uint64_t num_keys = entries.size();
  if (num_keys < 3 || (num_keys & (num_keys - 1)) == 0 ||
      num_keys >= (uint64_t{1} << 31)) {
    return absl::InvalidArgumentError(absl::StrCat(
        "a sorted array cannot hold ", num_keys,
        " entries (at least 3, not a power of two)"));
  }
  if (prefix_bytes < 1 || prefix_bytes > 3) {
    return absl::InvalidArgumentError(
        absl::StrCat("prefix bytes must be 1 to 3, not ", prefix_bytes));
  }
  const size_t key_bytes = entries[0].first.size();
  const size_t value_bytes = entries[0].second.size();
  if (key_bytes <= static_cast<size_t>(prefix_bytes) || value_bytes == 0) {
    return absl::InvalidArgumentError(
        "keys must be longer than their prefix, values not empty");
  }
  for (const auto& [key, value] : entries) {
    if (key.size() != key_bytes || value.size() != value_bytes) {
      return absl::InvalidArgumentError(
          absl::StrCat("entry of another length: key ", key.size(),
                       " bytes, value ", value.size(), " bytes"));
    }
  }
  // std::string compares as unsigned bytes, the table's order.
  std::sort(entries.begin(), entries.end());
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].first == entries[i - 1].first) {
      return absl::InvalidArgumentError("repeated key");
    }
  }

  const uint32_t ka_bits = 8 * prefix_bytes;
  const uint32_t ceil_log2_num_keys = CeilLog2(num_keys);
  const uint64_t index_entries = (uint64_t{1} << ka_bits) + 1;
  const uint32_t a_size = static_cast<uint32_t>(
      (index_entries * ceil_log2_num_keys + 7) / 8 + 4);
  const uint32_t b_bytes =
      static_cast<uint32_t>(key_bytes - prefix_bytes + value_bytes);

  // Entry p of the index: the first record whose prefix is at least p.
  std::string table_a(a_size, '\0');
  size_t record = 0;
  for (uint64_t p = 0; p < index_entries; ++p) {
    while (record < entries.size()) {
      uint32_t prefix = 0;
      for (int i = prefix_bytes - 1; i >= 0; --i) {
        prefix = prefix << 8 | static_cast<uint8_t>(entries[record].first[i]);
      }
      if (prefix >= p) break;
      ++record;
    }
    const uint64_t bit = p * ceil_log2_num_keys;
    for (uint32_t j = 0; j < ceil_log2_num_keys; ++j) {
      if ((record >> j) & 1) {
        table_a[(bit + j) / 8] |= static_cast<char>(1 << ((bit + j) % 8));
      }
    }
  }

  std::string out;
  AppendLittleEndian32(static_cast<uint32_t>(num_keys), &out);
  AppendLittleEndian32(ceil_log2_num_keys, &out);
  AppendLittleEndian32(ka_bits, &out);
  AppendLittleEndian32(static_cast<uint32_t>(8 * (key_bytes - prefix_bytes)),
                       &out);
  AppendLittleEndian32(static_cast<uint32_t>(8 * value_bytes), &out);
  AppendLittleEndian32(a_size, &out);
  AppendLittleEndian32(static_cast<uint32_t>(num_keys * b_bytes), &out);
  out += table_a;
  for (const auto& [key, value] : entries) {
    out.append(key, prefix_bytes, std::string::npos);
    out += value;
  }
  return out;
}

}  // namespace c2c_021606_production
