#include "i18n/cjk/ja/i18n_yomira/converter/connector.h"

#include "absl/base/internal/endian.h"
#include "absl/strings/str_cat.h"

namespace i18n_yomira {
namespace {

uint16_t Load16(const char* p) { return absl::little_endian::Load16(p); }

}  // namespace

bool Connector::Row::Init(const char* chunk_bits, int32_t chunk_bits_size,
                          const char* compact_bits, int32_t compact_bits_size,
                          const char* values, int32_t values_size,
                          bool use_1byte_value) {
  values_ = reinterpret_cast<const uint8_t*>(values);
  values_size_ = values_size;
  use_1byte_value_ = use_1byte_value;
  return chunk_bits_index_.Init(chunk_bits, chunk_bits_size, 0, 0) &&
         compact_bits_index_.Init(compact_bits, compact_bits_size, 0, 0);
}

bool Connector::Row::GetValue(uint16_t lid, uint16_t* value) const {
  const int32_t chunk = lid / 8;
  if (!chunk_bits_index_.Get(chunk)) return false;
  const int32_t bit = 8 * chunk_bits_index_.Rank1(chunk) + lid % 8;
  if (!compact_bits_index_.Get(bit)) return false;
  const int32_t index = compact_bits_index_.Rank1(bit);
  if (use_1byte_value_) {
    if (index >= values_size_) return false;
    *value = values_[index] == 255 ? kInvalidCostOneByte : values_[index];
  } else {
    if (2 * index + 2 > values_size_) return false;
    *value = absl::little_endian::Load16(values_ + 2 * index);
  }
  return true;
}

Connector::Connector(int cache_size)
    : cache_size_(cache_size),
      cache_hash_mask_(static_cast<uint32_t>(cache_size - 1)),
      cache_(new std::atomic<uint64_t>[cache_size]) {}

Connector::~Connector() = default;

absl::StatusOr<std::unique_ptr<Connector>> Connector::Create(
    const char* image, size_t size, int cache_size) {
  if (cache_size <= 0 || (cache_size & (cache_size - 1)) != 0) {
    return absl::InvalidArgumentError(
        absl::StrCat("The connector cache size ", cache_size,
                     " is not a power of two."));
  }
  auto truncated = [](const char* what) {
    return absl::InvalidArgumentError(
        absl::StrCat("The connector image is truncated in ", what, "."));
  };
  if (size < 8) return truncated("the header");
  const uint16_t magic = Load16(image);
  if (magic != kConnectorMagicNumber) {
    return absl::InvalidArgumentError(
        absl::StrCat("Check failed: kConnectorMagicNumber == ptr[0] (",
                     kConnectorMagicNumber, " vs. ", magic, ")"));
  }
  const uint16_t rsize = Load16(image + 4);
  const uint16_t lsize = Load16(image + 6);
  if (rsize != lsize) {
    return absl::InvalidArgumentError(
        "Check failed: rsize == lsize The connector matrix should be "
        "square.");
  }
  std::unique_ptr<Connector> connector(new Connector(cache_size));
  connector->resolution_ = Load16(image + 2);
  const size_t n = rsize;
  if (size < 8 + 2 * n) return truncated("the default costs");
  connector->default_cost_ = reinterpret_cast<const uint8_t*>(image + 8);
  size_t offset = 8 + 2 * (n + n % 2);
  const int32_t chunk_bits_size =
      static_cast<int32_t>((((n + 7) / 8) + 31) / 32 * 4);
  const bool use_1byte_value = connector->resolution_ != 1;
  connector->rows_.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    if (size < offset + 4) return truncated("a row header");
    const uint16_t compact_bits_size = Load16(image + offset);
    const uint16_t values_size = Load16(image + offset + 2);
    if (compact_bits_size % 4 != 0) {
      return absl::InvalidArgumentError(absl::StrCat(
          "Check failed: compact_bits_size % 4 == 0 ", compact_bits_size));
    }
    if (values_size % 4 != 0) {
      return absl::InvalidArgumentError(
          absl::StrCat("Check failed: values_size % 4 == 0 ", values_size));
    }
    const char* chunk_bits = image + offset + 4;
    const size_t row_size =
        4 + chunk_bits_size + compact_bits_size + values_size;
    if (size < offset + row_size) return truncated("a row");
    auto row = std::make_unique<Row>();
    if (!row->Init(chunk_bits, chunk_bits_size, chunk_bits + chunk_bits_size,
                   compact_bits_size,
                   chunk_bits + chunk_bits_size + compact_bits_size,
                   values_size, use_1byte_value)) {
      return absl::InvalidArgumentError("A connector row does not index.");
    }
    connector->rows_.push_back(std::move(row));
    offset += row_size;
  }
  connector->ClearCache();
  return connector;
}

int Connector::MaxCost() const {
  return resolution_ == 1 ? 0xFFFF : kInvalidCostOneByte * resolution_;
}

int Connector::LookupCost(uint16_t rid, uint16_t lid) const {
  if (rid >= rows_.size() || lid >= rows_.size()) return MaxCost();
  uint16_t value = 0;
  if (rows_[rid]->GetValue(lid, &value)) return resolution_ * value;
  return absl::little_endian::Load16(default_cost_ + 2 * rid);
}

void Connector::ClearCache() {
  for (int i = 0; i < cache_size_; ++i) {
    cache_[i].store(~uint64_t{0}, std::memory_order_relaxed);
  }
}

}  // namespace i18n_yomira
