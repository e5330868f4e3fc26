// Approximate-map containers and table sets from downloaded packages, read
// in place: every load either fails or gives tables whose queries (bounded
// ones too) answer inside the image, consistently with each other.
//
// Input: a control byte, then the image. Control bits 0-1 pick the padding
// factor (1, 4, 8, 2); bit 2 reads a bare table set instead of a container;
// bit 3 reads structured parameters; bit 4 the unsigned value table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "nlp/approx_map/public/approx_array.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/approx_table.h"
#include "nlp/approx_map/public/bloomier_filter.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/unary_bloom_filter.h"
#include "nlp/approx_map/public/value_table.h"

namespace {

using nlp::approx_map::MemReader;

// Keys from the image itself, so that stored keys of a seed are among them.
std::vector<uint64_t> KeysOf(const char* image, size_t size) {
  std::vector<uint64_t> keys = {0, 1, ~uint64_t{0}, 0x123456789ABCDEF0};
  for (size_t at = 0; at + 8 <= size && keys.size() < 96; at += 8) {
    keys.push_back(absl::little_endian::Load64(image + at));
  }
  return keys;
}

void CheckTable(nlp::ApproxTable& table, const std::vector<uint64_t>& keys,
                int raise) {
  const auto& bounded = static_cast<const nlp::BoundedTable&>(table);
  const auto* bloomier = dynamic_cast<const nlp::BloomierFilter*>(&table);
  const auto* unary = dynamic_cast<const nlp::UnaryBloomFilter*>(&table);
  for (uint64_t key : keys) {
    uint64_t code = nlp::ApproxContainer::kNullCode;
    const bool found = table.Query(key, &code);
    if (bloomier != nullptr) {
      CHECK_LE(code, bloomier->fingerprint_mask());
      CHECK_EQ(found, code <= table.max_code());
    }
    for (uint64_t bound : {uint64_t{0}, key & 0xFF, ~uint64_t{0}}) {
      uint64_t bounded_code = nlp::ApproxContainer::kNullCode;
      const bool bounded_found = bounded.BoundedQuery(key, bound, &bounded_code);
      if (unary == nullptr) {
        CHECK_EQ(bounded_found, found && code <= bound);
        if (bounded_found) CHECK_EQ(bounded_code, code);
      } else if (bounded_found && table.false_positive_rate() >= 0 &&
                 table.misassignment_rate() > 0) {
        CHECK_LE(bounded_code, std::min(bound, table.max_code()));
      }
    }
  }
  const int32_t rate = table.false_positive_rate();
  const bool raised = table.IncreaseFalsePositiveRate(raise);
  CHECK_EQ(raised, bloomier != nullptr && raise >= 0 && raise <= rate);
  if (raised) CHECK(!table.IncreaseFalsePositiveRate(0));
}

void CheckTableSet(nlp::ApproxTableSet& tables, uint32_t mask,
                   const std::vector<uint64_t>& keys, int raise) {
  if (tables.empty()) return;
  CHECK_EQ(tables.size(), uint64_t{mask} + 1);
  for (auto& table : tables) {
    CHECK(table != nullptr);
    CheckTable(*table, keys, raise);
  }
}

// Every element near both ends of an array reads inside its data.
void CheckArray(const nlp::ApproxArray& array) {
  const uint64_t n = array.addresses();
  for (uint64_t i = 0; i < n && i < 256; ++i) array.Get(i);
  for (uint64_t i = n > 256 ? n - 256 : 0; i < n; ++i) array.Get(i);
  const uint64_t bits = 64 * array.cells();
  for (uint64_t i = bits > 64 ? bits - 64 : 0; i < bits; ++i) array.GetBit(i);
}

template <typename T>
void CheckValueTable(MemReader* reader, int padding_factor) {
  std::unique_ptr<nlp::ValueTable<T>> values =
      nlp::ValueTable<T>::LoadValueTable(reader, padding_factor);
  if (values == nullptr) return;
  // An implicit table whose count runs past the end of T has no codes for
  // the values above the wrap; every other value maps back to its code.
  const auto* implicit = dynamic_cast<const nlp::ImplicitValueTable<T>*>(values.get());
  const bool wraps = implicit != nullptr && implicit->max_value() < implicit->min_value();
  for (uint64_t code : {uint64_t{0}, uint64_t{1}, uint64_t{255}}) {
    T value;
    if (values->CodeToValue(code, &value)) {
      uint64_t back = 0;
      if (!values->ValueToCode(value, &back)) {
        CHECK(wraps);
        continue;
      }
      CHECK_EQ(back, code);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    absl::SetFlag(&FLAGS_approx_map_mlock_varwidtharray, false);
    return true;
  }();
  (void)initialized;
  if (size == 0) return 0;
  const uint8_t control = data[0];
  static constexpr int kPaddingFactors[] = {1, 4, 8, 2};
  const int padding_factor = kPaddingFactors[control & 3];
  // An exact-size heap copy: 8-aligned, and a read past it is a sanitizer
  // error.
  const size_t image_size = size - 1;
  std::unique_ptr<char[]> image(new char[image_size + 1]);
  if (image_size > 0) std::memcpy(image.get(), data + 1, image_size);
  const std::vector<uint64_t> keys = KeysOf(image.get(), image_size);
  const int raise = static_cast<int8_t>(control) >> 5;

  MemReader reader(image.get(), image_size);
  if ((control & 4) == 0) {
    if (nlp::ApproxContainer::IsApproxContainerFile(&reader, padding_factor)) {
      bool loaded;
      if (control & 8) {
        nlp::StructuredParams params;
        loaded = nlp::ApproxContainer::LoadStructuredParams(&reader, padding_factor,
                                                            &params);
        if (loaded) nlp::ApproxContainer::ValidateStructuredParams(params);
      } else {
        nlp::ApproxParams params;
        loaded = nlp::ApproxContainer::LoadApproxParams(&reader, padding_factor,
                                                        &params);
        if (loaded) nlp::ApproxContainer::ValidateApproxParams(params);
      }
      if (loaded) {
        if (control & 16) {
          CheckValueTable<uint64_t>(&reader, padding_factor);
        } else {
          CheckValueTable<int64_t>(&reader, padding_factor);
        }
      }
    }
  }
  CHECK_LE(reader.GetNumLoadedBytes(), image_size);
  uint32_t mask = 0;
  nlp::ApproxTableSet tables =
      nlp::ApproxBuilderUtilLoader::LoadTables(&reader, padding_factor, &mask);
  CheckTableSet(tables, mask, keys, raise);
  CHECK_EQ(reader.GetNumLoadedBytes() + reader.GetNumAvailableBytes(),
           image_size);

  // Where a bare set's first table and that table's array start, read on
  // their own.
  const uint64_t word_block = 4 + nlp::approx_map::PaddingBytes(4, padding_factor);
  const uint64_t table_at = 2 * word_block;
  const uint64_t array_at = table_at + 8 +
                            nlp::approx_map::PaddingBytes(8, padding_factor) +
                            28 + nlp::approx_map::PaddingBytes(28, padding_factor);
  if (table_at <= image_size) {
    MemReader table_reader(image.get() + table_at, image_size - table_at);
    std::unique_ptr<nlp::ApproxTable> table =
        nlp::ApproxTable::LoadApproxTable(&table_reader, padding_factor);
    if (table != nullptr) CheckTable(*table, keys, raise);
  }
  if (array_at <= image_size) {
    MemReader array_reader(image.get() + array_at, image_size - array_at);
    std::unique_ptr<nlp::ApproxArray> array =
        nlp::ApproxArray::LoadApproxArray(&array_reader, padding_factor);
    if (array != nullptr) CheckArray(*array);
  }

  std::vector<int> ints;
  CHECK(nlp::ApproxContainer::ParseToInts(
      absl::string_view(image.get(), std::min<size_t>(image_size, 64)), &ints));
  return 0;
}
