#include "nlp/approx_map/public/approx_map.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "util/hash/hash.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map_testing::ExactCopy;
using ::nlp::approx_map_testing::Warnings;
using ::testing::ElementsAre;

constexpr uint64_t kSeed = 0x5EED;

uint64_t KeyOf(const std::string& text) {
  return VANTRx_Hash64StringWithSeed(text.data(), text.size(), kSeed);
}

ApproxTableImage TestTable(std::vector<std::pair<uint64_t, uint64_t>> pairs,
                           uint64_t max_code) {
  ApproxTableImage table;
  table.type = ApproxParams::TestTable;
  table.false_positive_rate = 8;
  table.num_keys = pairs.size();
  table.max_code = max_code;
  table.pairs = std::move(pairs);
  return table;
}

// Values 10, 11, 12 for codes 0, 1, 2.
std::string SmallestMap(std::vector<ApproxTableImage> tables,
                        int padding_factor) {
  std::string bytes;
  ApproxImageWriter writer(&bytes, padding_factor);
  ImplicitValueTable<int64_t> values;
  values.EncodeValues({{10, 0}, {12, 0}});
  EXPECT_TRUE(
      AppendStringApproxMap(&writer, ApproxParams(), &values, tables, kSeed));
  return bytes;
}

uint32_t Word32(const std::string& bytes, size_t offset) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + offset, 4);
  return word;
}
uint64_t Word64(const std::string& bytes, size_t offset) {
  uint64_t word;
  std::memcpy(&word, bytes.data() + offset, 8);
  return word;
}

std::unique_ptr<StringApproxMap> Load(const std::string& bytes,
                                      int padding_factor,
                                      uint64_t* bytes_loaded) {
  const AlignedImage aligned(bytes);
  // The map keeps pointing into its block: keep the copy alive.
  static auto* blocks = new std::vector<std::unique_ptr<AlignedImage>>();
  blocks->push_back(std::make_unique<AlignedImage>(bytes));
  return StringApproxMap::GetApproxMap(blocks->back()->data(),
                                       blocks->back()->size(), bytes_loaded,
                                       padding_factor);
}

TEST(StringApproxMapTest, SmallestMapHasTheStoredLayout) {
  const std::string bytes =
      SmallestMap({TestTable({{KeyOf("hello"), 1}}, 2)}, 8);
  ASSERT_EQ(bytes.size(), 120u);
  EXPECT_EQ(bytes.substr(0, 8), "APPROX00");
  EXPECT_EQ(Word32(bytes, 8), 0u);    // empty parameters
  EXPECT_EQ(Word32(bytes, 16), 2u);   // implicit value table
  EXPECT_EQ(Word64(bytes, 20), 3u);   // three values
  EXPECT_EQ(Word64(bytes, 28), 10u);  // from 10
  EXPECT_EQ(Word32(bytes, 40), 1u);   // one table
  EXPECT_EQ(Word32(bytes, 48), 0u);   // index 0
  EXPECT_EQ(Word32(bytes, 56), 4u);   // test table, subtype 0
  EXPECT_EQ(Word32(bytes, 60), 0u);
  EXPECT_EQ(Word32(bytes, 64), 8u);   // false-positive rate
  EXPECT_EQ(Word64(bytes, 76), 1u);   // num_keys
  EXPECT_EQ(Word64(bytes, 84), 2u);   // max_code
  EXPECT_EQ(Word64(bytes, 96), KeyOf("hello"));
  EXPECT_EQ(Word64(bytes, 104), 1u);
  EXPECT_EQ(Word64(bytes, 112), kSeed);
  EXPECT_EQ(SmallestMap({TestTable({{KeyOf("hello"), 1}}, 2)}, 4).size(),
            100u);

  for (int padding_factor : {4, 8}) {
    uint64_t loaded = 0;
    std::unique_ptr<StringApproxMap> map = Load(
        SmallestMap({TestTable({{KeyOf("hello"), 1}}, 2)}, padding_factor),
        padding_factor, &loaded);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(loaded, padding_factor == 8 ? 120u : 100u);
    EXPECT_EQ(map->seed(), kSeed);
    int64_t value = 0;
    EXPECT_TRUE(map->GetValue("hello", &value));
    EXPECT_EQ(value, 11);
  }
}

TEST(StringApproxMapTest, LowKeyBitsPickTheTableAndMissesLeaveTheValue) {
  // Table 0 also holds 0x13, with another code: only table 3 is asked.
  std::unique_ptr<StringApproxMap> map;
  uint64_t loaded = 0;
  map = Load(SmallestMap({TestTable({{0x10, 0}, {0x13, 1}}, 5),
                          TestTable({}, 5), TestTable({}, 5),
                          TestTable({{0x13, 2}, {0x17, 5}}, 5)},
                         8),
             8, &loaded);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->table_mask(), 3u);
  int64_t value = -1;
  EXPECT_TRUE(map->Query(0x10, &value));
  EXPECT_EQ(value, 10);
  EXPECT_TRUE(map->Query(0x13, &value));
  EXPECT_EQ(value, 12);
  // Code 5 has no value among three; 0x11 is in no table.
  value = -1;
  EXPECT_FALSE(map->Query(0x17, &value));
  EXPECT_FALSE(map->Query(0x11, &value));
  EXPECT_FALSE(map->GetValue("not stored", &value));
  EXPECT_EQ(value, -1);
}

TEST(StringApproxMapTest, WrittenMapsAnswerEveryText) {
  std::vector<TextValue> entries;
  for (int i = 0; i < 500; ++i) {
    entries.emplace_back("word" + std::to_string(i), (i % 37) - 5);
  }
  // Unary Bloom filters may answer a larger code: exact only when bounded.
  for (int table_type : {0, 4}) {
    SCOPED_TRACE(table_type);
    ApproxMapOptions options;
    options.table.type = table_type;
    options.num_tables = 4;
    options.seed = 99;
    MTRandom rnd(3);
    absl::StatusOr<std::string> bytes =
        WriteStringApproxMap(entries, options, 8, &rnd);
    ASSERT_TRUE(bytes.ok()) << bytes.status();
    uint64_t loaded = 0;
    std::unique_ptr<StringApproxMap> map = Load(*bytes, 8, &loaded);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(loaded, bytes->size());
    for (const TextValue& entry : entries) {
      int64_t value = 0;
      EXPECT_TRUE(map->GetValue(entry.first, &value)) << entry.first;
      EXPECT_EQ(value, entry.second);
    }
  }
  MTRandom rnd(3);
  EXPECT_FALSE(
      WriteStringApproxMap({{"a", 1}, {"a", 2}}, ApproxMapOptions(), 8, &rnd)
          .ok());
}

TEST(StringApproxMapTest, BadBlocksGiveNoMap) {
  absl::CaptureLogSink capture;
  uint64_t loaded = 99;
  EXPECT_EQ(Load(std::string("APPROX01") + std::string(200, '\0'), 8, &loaded),
            nullptr);
  EXPECT_THAT(Warnings(capture),
              ElementsAre("File not recognized as ApproxContainer."));
  EXPECT_EQ(loaded, 8u);

  loaded = 99;
  EXPECT_EQ(StringApproxMap::GetApproxMap(nullptr, 10, &loaded, 8), nullptr);
  EXPECT_EQ(loaded, 0u);
  const std::string good =
      SmallestMap({TestTable({{KeyOf("hello"), 1}}, 2)}, 8);
  loaded = 99;
  EXPECT_EQ(StringApproxMap::GetApproxMap(good.data(), good.size(), &loaded, 0),
            nullptr);
  EXPECT_EQ(loaded, 0u);

  for (size_t size = 0; size < good.size(); ++size) {
    const ExactCopy copy(good.substr(0, size));
    EXPECT_EQ(
        StringApproxMap::GetApproxMap(copy.data(), copy.size(), &loaded, 8),
        nullptr)
        << size;
    EXPECT_LE(loaded, size);
  }
}

}  // namespace
}  // namespace nlp
