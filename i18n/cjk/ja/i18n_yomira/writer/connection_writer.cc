#include "i18n/cjk/ja/i18n_yomira/writer/connection_writer.h"

#include "absl/strings/str_cat.h"

namespace i18n_yomira {
namespace writer {
namespace {

void Append16(uint32_t value, std::string* out) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PadTo4(std::string* s) {
  while (s->size() % 4 != 0) s->push_back('\0');
}

}  // namespace

absl::StatusOr<std::string> WriteConnectionImage(
    const std::vector<std::vector<int>>& values,
    const std::vector<uint16_t>& default_costs, uint16_t resolution) {
  const size_t n = values.size();
  if (n >= 0xFFFF || default_costs.size() != n) {
    return absl::InvalidArgumentError(
        "the matrix needs below 65535 rows and one default cost per row");
  }
  const int max_value = resolution == 1 ? 0xFFFF : 0xFF;
  std::string image;
  Append16(0xCDAB, &image);
  Append16(resolution, &image);
  Append16(n, &image);
  Append16(n, &image);
  for (uint16_t cost : default_costs) Append16(cost, &image);
  PadTo4(&image);

  const size_t bitmap_size = (n + 7) / 8;
  const size_t chunk_bits_size = (bitmap_size + 31) / 32 * 4;
  for (size_t r = 0; r < n; ++r) {
    if (values[r].size() != n) {
      return absl::InvalidArgumentError(
          absl::StrCat("row ", r, " does not have ", n, " values"));
    }
    std::string bitmap(bitmap_size, '\0');
    std::string row_values;
    for (size_t l = 0; l < n; ++l) {
      const int value = values[r][l];
      if (value == kNoConnectionValue) continue;
      if (value < 0 || value > max_value) {
        return absl::InvalidArgumentError(absl::StrCat(
            "value ", value, " at (", r, ", ", l, ") does not fit"));
      }
      bitmap[l / 8] |= static_cast<char>(1 << (l % 8));
      if (resolution == 1) {
        Append16(value, &row_values);
      } else {
        row_values.push_back(static_cast<char>(value));
      }
    }
    std::string chunk_bits(chunk_bits_size, '\0');
    std::string compact_bits;
    for (size_t k = 0; k < bitmap_size; ++k) {
      if (bitmap[k] == 0) continue;
      chunk_bits[k / 8] |= static_cast<char>(1 << (k % 8));
      compact_bits.push_back(bitmap[k]);
    }
    PadTo4(&compact_bits);
    PadTo4(&row_values);
    if (compact_bits.size() > 0xFFFF || row_values.size() > 0xFFFF) {
      return absl::InvalidArgumentError(
          absl::StrCat("row ", r, " is too large"));
    }
    Append16(compact_bits.size(), &image);
    Append16(row_values.size(), &image);
    absl::StrAppend(&image, chunk_bits, compact_bits, row_values);
  }
  return image;
}

}  // namespace writer
}  // namespace i18n_yomira
