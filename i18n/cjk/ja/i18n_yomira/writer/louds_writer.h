// Writers of the images the Japanese engine reads in place: LOUDS tries
// and bit-vector based record arrays. Test and tool code.
#ifndef I18N_CJK_JA_I18N_YOMIRA_WRITER_LOUDS_WRITER_H_
#define I18N_CJK_JA_I18N_YOMIRA_WRITER_LOUDS_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace i18n_yomira {
namespace writer {

struct LoudsTrieImage {
  std::string image;
  // key_ids[i] is the key id of the i-th key given.
  std::vector<int32_t> key_ids;
};

// The trie of `sorted_keys` (strictly ascending byte order, each at most
// 256 bytes), nodes in breadth-first order.
absl::StatusOr<LoudsTrieImage> BuildLoudsTrie(
    const std::vector<std::string>& sorted_keys);

// The array of `records`, each base_length + k * step_length bytes long.
absl::StatusOr<std::string> BuildBitVectorBasedArray(
    const std::vector<std::string>& records, int32_t base_length,
    int32_t step_length);

}  // namespace writer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_WRITER_LOUDS_WRITER_H_
