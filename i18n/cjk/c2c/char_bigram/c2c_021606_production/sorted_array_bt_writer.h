// Writes SortedArrayBT tables; used by the build-time table generator and
// by tests.
#ifndef I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_SORTED_ARRAY_BT_WRITER_H_
#define I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_SORTED_ARRAY_BT_WRITER_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"

namespace c2c_021606_production {

// The table bytes for (key, value) entries in any order. Keys must be
// distinct and of one length, values of one length; the first
// `prefix_bytes` (1 to 3) key bytes select the bucket. The format cannot
// hold fewer than 3 entries or a power of two of them (the bucket index
// could not store the entry count): InvalidArgument then, as for bad
// lengths or a repeated key.
absl::StatusOr<std::string> WriteSortedArrayBT(
    std::vector<std::pair<std::string, std::string>> entries,
    int prefix_bytes = 1);

}  // namespace c2c_021606_production

#endif  // I18N_CJK_C2C_CHAR_BIGRAM_C2C_021606_PRODUCTION_SORTED_ARRAY_BT_WRITER_H_
