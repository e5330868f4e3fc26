#include "tools/darts_clone/unit_array_writer.h"

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"

namespace darts_clone {
namespace {

TEST(UnitArrayWriterTest, ReaderFindsExactlyTheKeys) {
  std::mt19937 random(7);
  std::map<std::string, int32_t> keys = {{"", 5}, {"a", 0}, {"ab", 1},
                                         {"abc", 2147483647}, {"\xff\x01", 9}};
  while (keys.size() < 3000) {
    std::string key(1 + random() % 8, ' ');
    for (char& c : key) c = static_cast<char>(1 + random() % 255);
    keys.emplace(key, static_cast<int32_t>(random() % 100000));
  }
  std::vector<KeyValue> entries;
  for (const auto& [key, value] : keys) entries.push_back({key, value});
  const auto units = BuildUnitArray(entries);
  ASSERT_TRUE(units.ok()) << units.status();
  EXPECT_EQ(units->size() % 256, 0u);
  const std::string bytes = UnitsToBytes(*units);
  ASSERT_EQ(bytes.size(), units->size() * 4);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), ((*units)[0] >> 8) & 0xFF);

  Darts::DoubleArray array;
  array.set_array(units->data(), units->size());
  for (const auto& [key, value] : keys) {
    EXPECT_EQ(array.exactMatchSearch(key.data(), key.size()), value) << key;
  }
  // Every other string, including ones with NUL bytes and proper prefixes,
  // is absent; a walk reports whether the path exists.
  for (int i = 0; i < 20000; ++i) {
    std::string probe(random() % 10, ' ');
    for (char& c : probe) c = static_cast<char>(random() % 256);
    if (keys.count(probe)) continue;
    EXPECT_EQ(array.exactMatchSearch(probe.data(), probe.size()), -1);
  }
  size_t node = 0, pos = 0;
  EXPECT_EQ(array.traverse("ab", node, pos, 2), 1);
  node = pos = 0;
  EXPECT_EQ(array.traverse("abx", node, pos, 3), -2);
  EXPECT_EQ(pos, 2u);
  const std::string nul("a\0", 2);
  node = pos = 0;
  EXPECT_EQ(array.traverse(nul.data(), node, pos, 2), -2);
}

TEST(UnitArrayWriterTest, RefusesBadInput) {
  EXPECT_FALSE(BuildUnitArray({{"a", 1}, {"a", 2}}).ok());
  EXPECT_FALSE(BuildUnitArray({{std::string("a\0b", 3), 1}}).ok());
  EXPECT_FALSE(BuildUnitArray({{"a", -1}}).ok());
  const auto empty = BuildUnitArray({});
  ASSERT_TRUE(empty.ok());
  Darts::DoubleArray array;
  array.set_array(empty->data(), empty->size());
  EXPECT_EQ(array.exactMatchSearch("a", 1), -1);
}

TEST(DoubleArrayTest, WalkStaysInsideADamagedArray) {
  // Offsets that point far outside four units; node 2 has a leaf outside.
  const uint32_t units[4] = {0xFFFFFD00u | 'a', 0xFFFFFFFFu,
                             0xFFFFFC00u | 0x100u, 0};
  Darts::DoubleArray array;
  array.set_array(units, 4);
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    EXPECT_EQ(array.exactMatchSearch(&byte, 1), -1);
  }
  size_t node = 2, pos = 0;
  EXPECT_EQ(array.traverse("", node, pos, 0), -1);
}

}  // namespace
}  // namespace darts_clone
