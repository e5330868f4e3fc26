// Writers of the Japanese model containers: the dictionary container (its
// named sections) and the embedded data set (the twelve big-endian chunks,
// the byte chunks 4-byte aligned with their padding). Test and tool code.
#ifndef I18N_CJK_JA_I18N_YOMIRA_WRITER_DATA_SET_WRITER_H_
#define I18N_CJK_JA_I18N_YOMIRA_WRITER_DATA_SET_WRITER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"

namespace i18n_yomira {
namespace writer {

// A container of the sections (name, data) in this order.
std::string WriteDictionaryFile(
    const std::vector<std::pair<std::string, std::string>>& sections);

struct EmbeddedDataSetContents {
  std::string dictionary;  // a dictionary container image
  std::string connection;  // the connection-cost image
  std::vector<std::string> pos_strings;
  std::vector<uint16_t> rule_ids;
  // Lists of (lower, upper), bounds below 0xFFFF.
  std::vector<std::vector<std::pair<uint16_t, uint16_t>>> pos_ranges;
  std::vector<std::pair<std::string, std::string>>
      counter_suffix_pronunciation_types;
  std::vector<std::string> kanji_number_readings;
  std::vector<std::pair<std::string, uint16_t>> kanji_number_large_units;
  std::vector<std::pair<std::string, uint16_t>> kanji_number_small_units;
  std::vector<std::pair<uint32_t, uint32_t>> kanji_number_euphonic_rules;
  std::vector<std::pair<std::string, uint16_t>> kanji_number_digits;
  std::vector<std::pair<std::string, uint16_t>> kanji_number_counter_suffixes;
};

// The blob; fails on a string holding a 0 byte or a range bound of 0xFFFF.
// Load it at a 4-byte aligned address.
absl::StatusOr<std::string> WriteEmbeddedDataSet(
    const EmbeddedDataSetContents& contents);

}  // namespace writer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_WRITER_DATA_SET_WRITER_H_
