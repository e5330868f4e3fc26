#include "nlp/approx_map/public/value_table.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"

namespace nlp {
namespace {

using ::nlp::approx_map::AppendLittleEndian;
using ::nlp::approx_map::MemReader;
using ::nlp::approx_map_testing::Warnings;
using ::testing::ElementsAre;

// A stored explicit table with the given count and values.
std::string ExplicitBytes(int64_t n, const std::vector<uint64_t>& values) {
  std::string bytes;
  AppendLittleEndian(int32_t{1}, &bytes);
  AppendLittleEndian(n, &bytes);
  for (uint64_t v : values) AppendLittleEndian(v, &bytes);
  return bytes;
}

template <typename T>
std::unique_ptr<ValueTable<T>> Load(const std::string& bytes,
                                    int padding_factor,
                                    uint64_t* loaded = nullptr) {
  MemReader reader(bytes.data(), bytes.size());
  std::unique_ptr<ValueTable<T>> table =
      ValueTable<T>::LoadValueTable(&reader, padding_factor);
  if (loaded != nullptr) *loaded = reader.GetNumLoadedBytes();
  return table;
}

TEST(ValueTableTest, ExplicitTablesRoundTrip) {
  ExplicitValueTable<int64_t> built;
  ASSERT_TRUE(built.EncodeValues({{10, 0}, {-5, 0}, {3, 0}}));
  std::string image;
  ApproxImageWriter writer(&image, 8);
  ASSERT_TRUE(writer.AppendValueTable(&built));
  ASSERT_EQ(image.size(), 40u);  // 12 + 3·8 = 36, then 4 filler bytes

  uint64_t loaded_bytes = 0;
  std::unique_ptr<ValueTable<int64_t>> table = Load<int64_t>(image, 8, &loaded_bytes);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(loaded_bytes, 40u);
  EXPECT_EQ(table->GetType(), 1);
  EXPECT_EQ(table->num_values(), 3);
  EXPECT_EQ(table->memory_size_in_bytes(), 24u);
  int64_t value = 77;
  EXPECT_TRUE(table->CodeToValue(0, &value));
  EXPECT_EQ(value, -5);
  EXPECT_TRUE(table->CodeToValue(2, &value));
  EXPECT_EQ(value, 10);
  value = 77;
  EXPECT_FALSE(table->CodeToValue(3, &value));
  EXPECT_EQ(value, 77);
  uint64_t code = 0;
  EXPECT_TRUE(table->ValueToCode(3, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(table->ValueToCode(4, &code));
}

TEST(ValueTableTest, ImplicitTablesCoverARangeFromTheMinimum) {
  ImplicitValueTable<int64_t> built;
  ASSERT_TRUE(built.EncodeValues({{-2, 5}, {0, 1}}));
  std::string image;
  ApproxImageWriter writer(&image, 8);
  ASSERT_TRUE(writer.AppendValueTable(&built));
  ASSERT_EQ(image.size(), 24u);  // 20 bytes and 4 filler bytes

  std::unique_ptr<ValueTable<int64_t>> table = Load<int64_t>(image, 8);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetType(), 2);
  EXPECT_EQ(table->num_values(), 3);
  EXPECT_EQ(table->memory_size_in_bytes(), 16u);
  for (uint64_t code : {0, 1, 2}) {
    int64_t value = 0;
    ASSERT_TRUE(table->CodeToValue(code, &value));
    EXPECT_EQ(value, static_cast<int64_t>(code) - 2);
    uint64_t back = 9;
    ASSERT_TRUE(table->ValueToCode(value, &back));
    EXPECT_EQ(back, code);
  }
  int64_t value = 42;
  EXPECT_FALSE(table->CodeToValue(3, &value));
  EXPECT_EQ(value, 42);
  uint64_t code = 0;
  EXPECT_FALSE(table->ValueToCode(1, &code));
  EXPECT_FALSE(table->ValueToCode(-3, &code));
}

TEST(ValueTableTest, ImplicitRangesPastTheEndOfTheTypeWrap) {
  // Four values from 2^64 - 2: codes still give values, but the maximum
  // wrapped below the minimum, so no value has a code.
  std::string bytes;
  AppendLittleEndian(int32_t{2}, &bytes);
  AppendLittleEndian(int64_t{4}, &bytes);
  AppendLittleEndian(~uint64_t{1}, &bytes);
  std::unique_ptr<ValueTable<uint64_t>> table = Load<uint64_t>(bytes, 4);
  ASSERT_NE(table, nullptr);
  uint64_t value = 0;
  ASSERT_TRUE(table->CodeToValue(3, &value));
  EXPECT_EQ(value, 1u);
  uint64_t code = 0;
  EXPECT_FALSE(table->ValueToCode(~uint64_t{1}, &code));
  EXPECT_FALSE(table->ValueToCode(1, &code));
}

TEST(ValueTableTest, ValuesCompareByTheInstancesSignedness) {
  const std::string bytes = ExplicitBytes(2, {1, 0xFFFFFFFFFFFFFFFF});
  std::unique_ptr<ValueTable<uint64_t>> unsigned_table = Load<uint64_t>(bytes, 4);
  ASSERT_NE(unsigned_table, nullptr);
  uint64_t code = 0;
  EXPECT_TRUE(unsigned_table->ValueToCode(0xFFFFFFFFFFFFFFFF, &code));
  EXPECT_EQ(code, 1u);

  absl::CaptureLogSink capture;
  EXPECT_EQ(Load<int64_t>(bytes, 4), nullptr);
  EXPECT_THAT(Warnings(capture), ElementsAre("Values should be increasing.",
                                             "Failed to load data in ValueTable."));
}

TEST(ValueTableTest, BadTablesAreRefusedWithTheirMessages) {
  std::string implicit_zero;
  AppendLittleEndian(int32_t{2}, &implicit_zero);
  AppendLittleEndian(int64_t{0}, &implicit_zero);
  AppendLittleEndian(int64_t{7}, &implicit_zero);
  std::string unknown;
  AppendLittleEndian(int32_t{3}, &unknown);
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> warnings;
  };
  const std::string kFailed = "Failed to load data in ValueTable.";
  const Case cases[] = {
      {"repeated value", ExplicitBytes(2, {5, 5}),
       {"Values should be increasing.", kFailed}},
      {"no values", ExplicitBytes(0, {}), {"Wrong number of values.", kFailed}},
      {"negative count", ExplicitBytes(-1, {}),
       {"Wrong number of values.", kFailed}},
      {"count past the block", ExplicitBytes(int64_t{1} << 60, {1, 2}),
       {"Not enough bytes: available 16 < required 1152921504606846976 x 8",
        "Failed to read value.", kFailed}},
      {"short value list", ExplicitBytes(3, {1, 2}).substr(0, 26),
       {"Failed to read value.", kFailed}},
      {"no count", ExplicitBytes(3, {}).substr(0, 6),
       {"Not enough bytes: available 2 < required 8",
        "Failed to read num_values.", kFailed}},
      {"unknown type", unknown,
       {"Unrecognized ValueTable implementation in file: 3",
        "Failed to initialize ValueTable."}},
      {"no type", "", {"Not enough bytes: available 0 < required 4",
                       "Failed to read value_table_type.",
                       "Failed to initialize ValueTable."}},
      {"implicit without values", implicit_zero, {"No values stored.", kFailed}},
      {"implicit without minimum", implicit_zero.substr(0, 12).replace(4, 1, "\x01"),
       {"Not enough bytes: available 0 < required 8",
        "Failed to read min value.", kFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    absl::CaptureLogSink capture;
    EXPECT_EQ(Load<int64_t>(c.bytes, 1), nullptr);
    std::vector<std::string> warnings = Warnings(capture);
    // The short-value case first reports the failed read itself.
    if (c.name == "short value list") warnings.erase(warnings.begin());
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST(ValueTableTest, BuildingSideRefusals) {
  ExplicitValueTable<int64_t> explicit_table;
  ImplicitValueTable<uint64_t> implicit_table;
  absl::CaptureLogSink capture;
  std::string out;
  EXPECT_FALSE(explicit_table.Save(nullptr));
  EXPECT_FALSE(explicit_table.Save(&out));
  EXPECT_FALSE(implicit_table.Save(&out));
  ASSERT_TRUE(explicit_table.EncodeValues({{1, 0}}));
  EXPECT_FALSE(explicit_table.EncodeValues({{2, 0}}));
  EXPECT_THAT(Warnings(capture),
              ElementsAre("String uninitialized.", "No values stored.",
                          "No values stored.", "Already encoded values."));
  EXPECT_TRUE(out.empty());

  EXPECT_DEATH(implicit_table.EncodeValues({}),
               "this->num_values_ > 0 No values to encode.");
  ASSERT_TRUE(implicit_table.EncodeValues({{4, 0}}));
  EXPECT_DEATH(implicit_table.EncodeValues({{5, 0}}),
               "this->num_values_ == 0 Already encoded values.");
}

}  // namespace
}  // namespace nlp
