#include "nlp/approx_map/public/test_table.h"

#include "absl/log/log.h"
#include "nlp/approx_map/public/input_reader.h"

namespace nlp {

bool TestTable::Query(const uint64_t& key, uint64_t* code) const {
  const auto it = table_.find(key);
  if (it == table_.end()) return false;
  *code = it->second;
  return true;
}

bool TestTable::Load(approx_map::InputReader* reader, int padding_factor) {
  table_.clear();
  if (!LoadHeader(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load header.";
    return false;
  }
  if (!approx_map::CountFits(*reader, num_keys_, 2 * sizeof(uint64_t))) {
    LOG(WARNING) << "Failed to read key.";
    return false;
  }
  for (uint64_t i = 0; i < num_keys_; ++i) {
    uint64_t key = 0;
    if (!approx_map::ReadLittleEndian(reader, &key)) {
      LOG(WARNING) << "Failed to read key.";
      return false;
    }
    uint64_t code = 0;
    if (!approx_map::ReadLittleEndian(reader, &code)) {
      LOG(WARNING) << "Failed to read code.";
      return false;
    }
    table_[key] = code;
  }
  return approx_map::SkipPadding(reader, 16 * num_keys_, padding_factor);
}

}  // namespace nlp
