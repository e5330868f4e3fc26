#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"

#include <deque>

#include "absl/base/internal/endian.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"

namespace i18n_yomira {
namespace writer {
namespace {

constexpr size_t kMaxKeyLength = 256;

class BitString {
 public:
  void Append(bool bit) {
    if (size_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<char>(1 << (size_ % 8));
    ++size_;
  }
  // The bytes, padded with 0 bits to a multiple of 4 bytes.
  std::string Bytes() const {
    std::string bytes = bytes_;
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    return bytes;
  }

 private:
  std::string bytes_;
  size_t size_ = 0;
};

void AppendInt32(int32_t value, std::string* out) {
  char bytes[4];
  absl::little_endian::Store32(bytes, static_cast<uint32_t>(value));
  out->append(bytes, sizeof(bytes));
}

}  // namespace

absl::StatusOr<LoudsTrieImage> BuildLoudsTrie(
    const std::vector<std::string>& sorted_keys) {
  for (size_t i = 0; i < sorted_keys.size(); ++i) {
    if (sorted_keys[i].size() > kMaxKeyLength) {
      return absl::InvalidArgumentError(
          absl::StrCat("key ", i, " is longer than 256 bytes"));
    }
    if (i > 0 && !(sorted_keys[i - 1] < sorted_keys[i])) {
      return absl::InvalidArgumentError(
          absl::StrCat("keys are not strictly ascending at ", i));
    }
  }
  LoudsTrieImage result;
  result.key_ids.assign(sorted_keys.size(), -1);
  BitString louds, terminal;
  std::string labels(1, '\0');  // the root has no label
  louds.Append(true);
  louds.Append(false);
  struct Node {
    size_t begin, end, depth;  // the keys below the node
  };
  std::deque<Node> queue = {{0, sorted_keys.size(), 0}};
  int32_t next_key_id = 0;
  while (!queue.empty()) {
    Node node = queue.front();
    queue.pop_front();
    const bool is_terminal = node.begin < node.end &&
                             sorted_keys[node.begin].size() == node.depth;
    terminal.Append(is_terminal);
    if (is_terminal) result.key_ids[node.begin++] = next_key_id++;
    // Sorted keys group by their byte at this depth.
    while (node.begin < node.end) {
      const char label = sorted_keys[node.begin][node.depth];
      size_t end = node.begin + 1;
      while (end < node.end && sorted_keys[end][node.depth] == label) ++end;
      louds.Append(true);
      labels.push_back(label);
      queue.push_back({node.begin, end, node.depth + 1});
      node.begin = end;
    }
    louds.Append(false);
  }
  const std::string louds_bytes = louds.Bytes();
  const std::string terminal_bytes = terminal.Bytes();
  AppendInt32(louds_bytes.size(), &result.image);
  AppendInt32(terminal_bytes.size(), &result.image);
  AppendInt32(8, &result.image);
  AppendInt32(labels.size(), &result.image);
  absl::StrAppend(&result.image, louds_bytes, terminal_bytes, labels);
  return result;
}

absl::StatusOr<std::string> BuildBitVectorBasedArray(
    const std::vector<std::string>& records, int32_t base_length,
    int32_t step_length) {
  BitString bits;
  std::string data;
  for (size_t i = 0; i < records.size(); ++i) {
    const int64_t extra =
        static_cast<int64_t>(records[i].size()) - base_length;
    const bool fits = extra >= 0 && (step_length > 0
                                         ? extra % step_length == 0
                                         : extra == 0);
    if (!fits) {
      return absl::InvalidArgumentError(absl::StrCat(
          "record ", i, " of ", records[i].size(), " bytes is not ",
          base_length, " + k * ", step_length, " bytes long"));
    }
    bits.Append(false);
    for (int64_t k = step_length > 0 ? extra / step_length : 0; k > 0; --k) {
      bits.Append(true);
    }
    data += records[i];
  }
  const std::string bit_bytes = bits.Bytes();
  std::string image;
  AppendInt32(bit_bytes.size(), &image);
  AppendInt32(base_length, &image);
  AppendInt32(step_length, &image);
  AppendInt32(0, &image);
  absl::StrAppend(&image, bit_bytes, data);
  return image;
}

}  // namespace writer
}  // namespace i18n_yomira
