#include "nlp/approx_map/writer/approx_writer.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/approx_table.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/value_table.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map::MemReader;

constexpr uint64_t kMaxCode = 255;
constexpr uint32_t kNumTables = 4;

struct Kind {
  const char* name;
  ApproxTableOptions options;
};

std::vector<Kind> AllKinds() {
  std::vector<Kind> kinds;
  for (int subtype : {1, 2, 3, 4}) {
    ApproxTableOptions options;
    options.subtype = subtype;
    kinds.push_back({subtype == 1   ? "BloomierFilter"
                     : subtype == 2 ? "FastBloomierFilter"
                     : subtype == 3 ? "FastOneHashBloomierFilter"
                                    : "FastOneHashUseHighBitsBloomierFilter",
                     options});
  }
  ApproxTableOptions unary;
  unary.type = 2;
  kinds.push_back({"UnaryBloomFilter", unary});
  ApproxTableOptions test;
  test.type = 4;
  kinds.push_back({"TestTable", test});
  return kinds;
}

// The container a string-keyed map body starts with: prefix, value table,
// table set.
std::string WriteContainer(const std::vector<ApproxTableImage>& tables,
                           int padding_factor) {
  std::string image;
  ApproxImageWriter writer(&image, padding_factor);
  writer.AppendFileCode();
  ApproxParams params;
  params.set_implementation(tables[0].type);
  writer.AppendParams(params);
  std::map<int64_t, int64_t> values;
  for (int64_t v = 0; v <= static_cast<int64_t>(kMaxCode); ++v) {
    values[1000 + 3 * v] = 0;
  }
  ExplicitValueTable<int64_t> value_table;
  EXPECT_TRUE(value_table.EncodeValues(values));
  EXPECT_TRUE(writer.AppendValueTable(&value_table));
  writer.AppendTableSet(tables);
  return image;
}

TEST(ApproxWriterTest, TablesOfEveryKindRoundTrip) {
  MTRandom rnd(2024);
  std::vector<KeyCode> entries;
  std::set<uint64_t> stored;
  while (entries.size() < 10000) {
    const uint64_t key = rnd.Rand64();
    if (stored.insert(key).second) entries.emplace_back(key, rnd.Rand32() % (kMaxCode + 1));
  }
  std::vector<uint64_t> unstored;
  while (unstored.size() < 100000) {
    const uint64_t key = rnd.Rand64();
    if (stored.count(key) == 0) unstored.push_back(key);
  }

  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    absl::StatusOr<std::vector<ApproxTableImage>> tables =
        BuildApproxTableSet(kind.options, entries, kMaxCode, kNumTables, &rnd);
    ASSERT_TRUE(tables.ok()) << tables.status();
    for (int padding_factor : {1, 4, 8}) {
      SCOPED_TRACE(padding_factor);
      const std::string image = WriteContainer(*tables, padding_factor);
      const AlignedImage aligned(image);
      MemReader reader(aligned.data(), aligned.size());
      ASSERT_TRUE(ApproxContainer::IsApproxContainerFile(&reader, padding_factor));
      ApproxParams params;
      ASSERT_TRUE(ApproxContainer::LoadApproxParams(&reader, padding_factor, &params));
      EXPECT_EQ(params.implementation(), kind.options.type);
      std::unique_ptr<ValueTable<int64_t>> values =
          ValueTable<int64_t>::LoadValueTable(&reader, padding_factor);
      ASSERT_NE(values, nullptr);
      uint32_t mask = 0;
      const ApproxTableSet set =
          ApproxBuilderUtilLoader::LoadTables(&reader, padding_factor, &mask);
      ASSERT_EQ(set.size(), kNumTables);
      ASSERT_EQ(mask, kNumTables - 1);
      EXPECT_EQ(reader.GetNumAvailableBytes(), 0u);

      const bool unary = kind.options.type == 2;
      for (const KeyCode& entry : entries) {
        const auto& table = *static_cast<const BoundedTable*>(set[entry.first & mask].get());
        uint64_t code = 0;
        ASSERT_TRUE(table.Query(entry.first, &code));
        // A unary filter may answer a larger code when further bits happen
        // to be set; its code bounds the answer exactly.
        if (unary) {
          ASSERT_GE(code, entry.second);
        } else {
          ASSERT_EQ(code, entry.second);
        }
        ASSERT_TRUE(table.BoundedQuery(entry.first, entry.second, &code));
        ASSERT_EQ(code, entry.second);
        ASSERT_TRUE(table.BoundedQuery(entry.first, kMaxCode, &code));
        ASSERT_GE(code, entry.second);
        int64_t value = 0;
        ASSERT_TRUE(values->CodeToValue(entry.second, &value));
        ASSERT_EQ(value, 1000 + 3 * static_cast<int64_t>(entry.second));
      }

      int false_positives = 0;
      for (uint64_t key : unstored) {
        uint64_t code = 0;
        if (set[key & mask]->Query(key, &code)) ++false_positives;
      }
      const double rate = false_positives / static_cast<double>(unstored.size());
      double allowed = 0;
      if (kind.options.type == 0) {
        // Codes 0-255 in cells of 8 + 8 bits.
        allowed = 2 * (kMaxCode + 1) / 65536.0;
      } else if (unary) {
        // All k = 4 leading bits set, at the filter's fill.
        double fill = 0;
        for (const auto& table : set) {
          fill += static_cast<double>(table->approx_array()->ones()) /
                  table->approx_array()->addresses() / kNumTables;
        }
        allowed = 2 * fill * fill * fill * fill;
      }
      EXPECT_LE(rate, allowed) << false_positives;
    }
  }
}

TEST(ApproxWriterTest, WritesTheFormatsOffsets) {
  // The smallest string map: prefix with an empty parameter message, an
  // implicit value table, one test table, the seed.
  struct Case {
    int padding_factor;
    size_t size;
  };
  for (const Case& c : {Case{8, 120}, Case{4, 100}}) {
    std::string image;
    ApproxImageWriter writer(&image, c.padding_factor);
    writer.AppendFileCode();
    writer.AppendParams(ApproxParams());
    ImplicitValueTable<int64_t> values;
    ASSERT_TRUE(values.EncodeValues({{10, 0}, {12, 0}}));
    const size_t value_table_at = image.size();
    ASSERT_TRUE(writer.AppendValueTable(&values));
    const size_t table_set_at = image.size();
    ApproxTableImage table;
    table.type = 4;
    table.false_positive_rate = 8;
    table.num_keys = 1;
    table.max_code = 2;
    table.pairs = {{77, 1}};
    writer.AppendTableSet({table});
    writer.AppendUint64Block(0x1234);
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(value_table_at, c.padding_factor == 8 ? 16u : 12u);
    EXPECT_EQ(table_set_at, c.padding_factor == 8 ? 40u : 32u);
  }
}

TEST(ApproxWriterTest, RefusesWhatNoTableCanHold) {
  MTRandom rnd(1);
  ApproxTableOptions bloomier;
  struct Case {
    const char* name;
    ApproxTableOptions options;
    std::vector<KeyCode> entries;
    uint64_t max_code;
  };
  ApproxTableOptions wide = bloomier;
  wide.fingerprint_bits = 50;  // 8 + 50 bits: too wide for a fast array
  ApproxTableOptions slow_wide = wide;
  slow_wide.subtype = 1;
  slow_wide.fingerprint_bits = 57;
  ApproxTableOptions unknown;
  unknown.type = 3;
  ApproxTableOptions unary;
  unary.type = 2;
  unary.step = 1 << 20;
  const Case cases[] = {
      {"code above max_code", bloomier, {{1, 9}}, 8},
      {"repeated key", bloomier, {{1, 1}, {1, 2}}, 8},
      {"cells too wide", wide, {{1, 1}}, 255},
      {"slow cells too wide", slow_wide, {{1, 1}}, 255},
      {"unknown type", unknown, {{1, 1}}, 1},
      {"too many unary functions", unary, {{1, 1}}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(BuildApproxTable(c.options, c.entries, c.max_code, &rnd).ok())
        << c.name;
  }
  EXPECT_FALSE(BuildApproxTableSet(bloomier, {}, 1, 0, &rnd).ok());

  // Empty tables still load and find nothing stored.
  for (int subtype : {1, 2, 3, 4}) {
    ApproxTableOptions options;
    options.subtype = subtype;
    absl::StatusOr<ApproxTableImage> table = BuildApproxTable(options, {}, 0, &rnd);
    ASSERT_TRUE(table.ok());
    std::string image;
    ApproxImageWriter writer(&image, 1);
    writer.AppendTable(*table);
    const AlignedImage aligned(image);
    MemReader reader(aligned.data(), aligned.size());
    EXPECT_NE(ApproxTable::LoadApproxTable(&reader, 1), nullptr) << subtype;
  }
}

TEST(AlignedImageTest, PlacesBytesPastAnAlignedAddress) {
  for (size_t offset : {0, 3, 8}) {
    const AlignedImage image("abc", offset);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.data()) % 8, offset % 8);
    EXPECT_EQ(std::string(image.data(), image.size()), "abc");
  }
}

}  // namespace
}  // namespace nlp
