#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sorted_array_bt.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/random/random.h"
#include "absl/status/status.h"
#include "gtest/gtest.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sorted_array_bt_writer.h"

namespace c2c_021606_production {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string RandomBytes(absl::BitGen& gen, int n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(absl::Uniform<int>(gen, 0, 256));
  return s;
}

std::unique_ptr<SortedArrayBT> Open(const std::string& bytes) {
  return std::unique_ptr<SortedArrayBT>(
      SortedArrayBT::CreateSortedArray(bytes.data(), bytes.size()));
}

uint32_t HeaderField(const std::string& table, int index) {
  uint32_t value;
  std::memcpy(&value, table.data() + 4 * index, 4);
  return value;
}

// Writes `value` into entry `index` of table A.
void SetTableAEntry(std::string* table, uint32_t index, uint32_t value) {
  const uint32_t bits = HeaderField(*table, 1);
  const uint64_t first = uint64_t{index} * bits;
  for (uint32_t j = 0; j < bits; ++j) {
    char& byte = (*table)[SortedArrayBT::kHeaderBytes + (first + j) / 8];
    const char mask = static_cast<char>(1 << ((first + j) % 8));
    byte = ((value >> j) & 1) ? (byte | mask) : (byte & ~mask);
  }
}

Entries SmallEntries(int n) {
  Entries entries;
  for (int i = 0; i < n; ++i) {
    entries.emplace_back(std::string{static_cast<char>('a' + i), 'k'},
                         std::string{static_cast<char>('A' + i)});
  }
  return entries;
}

TEST(SortedArrayBTTest, FindsEveryWrittenKeyAndNoOther) {
  absl::BitGen gen;
  std::set<std::string> keys;
  while (keys.size() < 10000) keys.insert(RandomBytes(gen, 6));
  Entries present;
  std::vector<std::string> absent;
  for (const std::string& key : keys) {
    if (present.size() < 5000) {
      present.emplace_back(key, RandomBytes(gen, 6));
    } else {
      absent.push_back(key);
    }
  }
  absl::StatusOr<std::string> bytes = WriteSortedArrayBT(present);
  ASSERT_TRUE(bytes.ok()) << bytes.status();
  EXPECT_EQ(HeaderField(*bytes, 0), 5000u);
  EXPECT_EQ(HeaderField(*bytes, 1), 13u);
  EXPECT_EQ(HeaderField(*bytes, 2), 8u);
  EXPECT_EQ(HeaderField(*bytes, 3), 40u);
  EXPECT_EQ(HeaderField(*bytes, 4), 48u);
  // Embedded bytes need not be aligned.
  std::string shifted = " " + *bytes;
  std::unique_ptr<SortedArrayBT> table(SortedArrayBT::CreateSortedArray(
      shifted.data() + 1, bytes->size()));
  uint8_t value[6];
  for (const auto& [key, expected] : present) {
    ASSERT_TRUE(table->GetValueByteAligned(
        reinterpret_cast<const uint8_t*>(key.data()), value));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value), 6), expected);
  }
  for (const std::string& key : absent) {
    EXPECT_FALSE(table->GetValueByteAligned(
        reinterpret_cast<const uint8_t*>(key.data()), value));
  }
}

TEST(SortedArrayBTTest, TwoBytePrefixes) {
  Entries entries = SmallEntries(5);
  for (auto& entry : entries) entry.first += "z";
  absl::StatusOr<std::string> bytes = WriteSortedArrayBT(entries, 2);
  ASSERT_TRUE(bytes.ok()) << bytes.status();
  auto table = Open(*bytes);
  uint8_t value[1];
  ASSERT_TRUE(table->GetValueByteAligned(
      reinterpret_cast<const uint8_t*>("ckz"), value));
  EXPECT_EQ(value[0], 'C');
  EXPECT_FALSE(table->GetValueByteAligned(
      reinterpret_cast<const uint8_t*>("cky"), value));
}

// The hash index answers as the search of the bucket does; a bucket out of
// order, which the search misses keys in, keeps the table to the search.
TEST(SortedArrayBTTest, BucketOutOfOrderAnswersAsTheSearch) {
  Entries entries;
  for (char suffix : std::string("abcde")) {
    entries.emplace_back(std::string{'x', suffix}, std::string{suffix});
  }
  const std::string sorted = *WriteSortedArrayBT(entries);
  // Records of one key byte and one value byte: swap the first and last.
  std::string swapped = sorted;
  const size_t b = SortedArrayBT::kHeaderBytes + HeaderField(sorted, 5);
  std::swap(swapped[b], swapped[b + 8]);
  std::swap(swapped[b + 1], swapped[b + 9]);
  uint8_t value[1];
  for (const std::string& key : {"xa", "xc", "xe"}) {
    EXPECT_TRUE(Open(sorted)->GetValueByteAligned(
        reinterpret_cast<const uint8_t*>(key.data()), value))
        << key;
  }
  // The search halves towards "c", then "b", then the "e" now first.
  auto table = Open(swapped);
  EXPECT_FALSE(table->GetValueByteAligned(
      reinterpret_cast<const uint8_t*>("xa"), value));
  ASSERT_TRUE(table->GetValueByteAligned(
      reinterpret_cast<const uint8_t*>("xc"), value));
  EXPECT_EQ(value[0], 'c');
  EXPECT_FALSE(table->GetValueByteAligned(
      reinterpret_cast<const uint8_t*>("xy"), value));
}

TEST(SortedArrayBTWriterTest, RefusesWhatTheFormatCannotHold) {
  for (int n : {0, 1, 2, 4, 8, 16}) {
    EXPECT_EQ(WriteSortedArrayBT(SmallEntries(n)).status().code(),
              absl::StatusCode::kInvalidArgument)
        << n;
  }
  EXPECT_TRUE(WriteSortedArrayBT(SmallEntries(3)).ok());
  Entries repeated = SmallEntries(5);
  repeated[4].first = repeated[0].first;
  EXPECT_FALSE(WriteSortedArrayBT(repeated).ok());
  Entries uneven = SmallEntries(5);
  uneven[2].second = "XY";
  EXPECT_FALSE(WriteSortedArrayBT(uneven).ok());
  EXPECT_FALSE(WriteSortedArrayBT(SmallEntries(5), 2).ok());  // no suffix
}

TEST(SortedArrayBTDeathTest, BrokenTablesAbortAtConstruction) {
  const std::string good = *WriteSortedArrayBT(SmallEntries(5));
  const uint8_t* data = reinterpret_cast<const uint8_t*>(good.data());
  const uint8_t* a = data + SortedArrayBT::kHeaderBytes;
  const uint32_t a_size = HeaderField(good, 5);
  EXPECT_DEATH(SortedArrayBT(5, 3, 8, 8, 8, a_size + 1, 10, a, a + a_size),
               "FATAL ERROR: assertion error in .*sorted_array_bt.cc line "
               "[0-9]+: \\(\\(range_index_a \\+ 1\\) \\* ceil_log2_num_keys_ "
               "\\+ 7\\) / 8 \\+ 4 == a_size");
  EXPECT_DEATH(SortedArrayBT(5, 3, 8, 8, 8, a_size, 12, a, a + a_size),
               "assertion error .*\\(num_keys_ \\* b_bytes_\\) == b_size");
  EXPECT_DEATH(SortedArrayBT(9, 3, 8, 8, 8, a_size, 10, a, a + a_size),
               "num_keys_ <= \\(1u << \\(ceil_log2_num_keys_\\)\\)");

  std::string bad_last = good;
  SetTableAEntry(&bad_last, 256, 4);
  EXPECT_DEATH(Open(bad_last), "assertion error .*index_to_table_b == "
                               "num_keys_");
  std::string beyond = good;
  SetTableAEntry(&beyond, 7, 6);
  EXPECT_DEATH(Open(beyond), "index_to_table_b <= num_keys_");

  EXPECT_DEATH(Open(good.substr(0, 28)),
               "data_size > \\(sizeof\\(uint32\\) \\* 7\\)");
  EXPECT_DEATH(Open(good + "x"), "\\(data - orig_data\\) == data_size");
  EXPECT_DEATH(Open(good.substr(0, good.size() - 1)),
               "\\(data - orig_data\\) == data_size");
}

}  // namespace
}  // namespace c2c_021606_production
