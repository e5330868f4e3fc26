#include "i18n/input/engine/lib/internal/range_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/checksummer.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;
using Range = RangeTable::Range;

std::vector<std::pair<int, int>> FreeListOf(const RangeTable& table) {
  std::vector<Range> ranges;
  table.GetFreeRanges(&ranges);
  std::vector<std::pair<int, int>> pairs;
  for (const Range& range : ranges) pairs.emplace_back(range.start, range.length);
  return pairs;
}

// A stored table with slot `index` set to `value` and its checksum
// recomputed, so that the damage reaches the free-list checks.
std::string WithSlot(const std::string& stored, uint32_t index, int32_t value) {
  std::string bytes = stored;
  std::memcpy(&bytes[24 + 4 * index], &value, 4);
  Checksummer checksummer(64);
  checksummer.Extend(bytes.data() + 16, bytes.size() - 16);
  const uint64_t checksum = checksummer.Value();
  std::memcpy(&bytes[8], &checksum, 8);
  return bytes;
}

TEST(RangeTableTest, GrowsByTwoSlotsAndInsertsInPlace) {
  RangeTable table;
  ASSERT_TRUE(table.Initialize());
  EXPECT_EQ(table.GetConstRangeTableHeader()->slot_count, 2u);
  EXPECT_THAT(FreeListOf(table), testing::ElementsAre(std::make_pair(0, 2)));

  Range r;
  ASSERT_TRUE(table.Insert(7, &r));
  EXPECT_EQ(r.start, 2);
  EXPECT_EQ(r.length, 1);
  EXPECT_EQ(table.GetConstRangeTableHeader()->slot_count, 4u);
  EXPECT_EQ(table.GetValue(2), 7);
  EXPECT_THAT(FreeListOf(table),
              testing::ElementsAre(std::make_pair(0, 2), std::make_pair(3, 1)));

  ASSERT_TRUE(table.Insert(9, 0, &r));
  EXPECT_EQ(r.start, 2);
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(table.GetValue(2), 9);
  EXPECT_EQ(table.GetValue(3), 7);
  EXPECT_EQ(table.GetConstRangeTableHeader()->slot_count, 4u);  // no growth
  EXPECT_THAT(FreeListOf(table), testing::ElementsAre(std::make_pair(0, 2)));

  int value = 0;
  EXPECT_FALSE(table.GetElementAt(0, &value));
  EXPECT_FALSE(table.GetElementAt(1, &value));
  EXPECT_TRUE(table.GetElementAt(3, &value));
  EXPECT_EQ(value, 7);

  Range single;
  ASSERT_TRUE(table.Insert(5, &single));
  ASSERT_TRUE(table.Remove(0, &single));
  EXPECT_EQ(single.length, 0);
  EXPECT_FALSE(table.GetElementAt(single.start, &value));  // free again
  EXPECT_TRUE(table.IsValid());
}

TEST(RangeTableTest, RefusesWhatWouldBreakTheTable) {
  RangeTable unused;
  Range r;
  EXPECT_FALSE(unused.Insert(1, &r));
  EXPECT_FALSE(unused.IsValid());
  EXPECT_EQ(unused.GetValue(2), -1);

  RangeTable table;
  ASSERT_TRUE(table.Initialize());
  ASSERT_TRUE(table.AllocateRange(3, &r));
  Range hole;
  ASSERT_TRUE(table.AllocateRange(1, &hole));
  ASSERT_TRUE(table.Remove(hole));  // slot hole.start is now free
  const std::string before = StoredBytes(table);

  // Bit 31 would turn a negative value into another number.
  EXPECT_FALSE(table.Insert(-1, &hole));
  EXPECT_FALSE(table.Insert(-5, 0, &r));
  EXPECT_FALSE(table.SetValue(r.start, -2));
  // Free slots carry the free list.
  EXPECT_FALSE(table.SetValue(hole.start, 4));
  EXPECT_FALSE(table.Remove(Range{hole.start, 1}));
  // Reserved slots and ranges outside the table.
  EXPECT_FALSE(table.SetValue(1, 4));
  EXPECT_FALSE(table.Remove(Range{0, 2}));
  EXPECT_FALSE(table.Remove(Range{r.start, 100}));
  Range moved = r;
  EXPECT_FALSE(table.Insert(1, r.length + 1, &moved));
  EXPECT_FALSE(table.Remove(3, &moved));
  EXPECT_FALSE(table.AllocateRange(0, &moved));
  EXPECT_EQ(StoredBytes(table), before);
  EXPECT_TRUE(table.IsValid());
}

TEST(RangeTableTest, StoredFormRoundTripsAndDamageIsRefused) {
  RangeTable table;
  ASSERT_TRUE(table.Initialize());
  Range a, b, c;
  ASSERT_TRUE(table.AllocateRange(4, &a));  // 2..5
  ASSERT_TRUE(table.AllocateRange(1, &b));  // 6
  ASSERT_TRUE(table.AllocateRange(2, &c));  // 7..8
  ASSERT_TRUE(table.Remove(b));
  ASSERT_THAT(FreeListOf(table),
              testing::ElementsAre(std::make_pair(0, 2), std::make_pair(6, 1),
                                   std::make_pair(9, 1)));
  const std::string stored = StoredBytes(table);
  ASSERT_EQ(stored.size(), table.GetSerializedSizeInBytes());
  ASSERT_EQ(stored.size(), 24 + 4 * table.GetConstRangeTableHeader()->slot_count);

  MemoryChunk written;
  EXPECT_EQ(table.Write(&written), stored.size());
  EXPECT_EQ(std::string(written.GetConstBasePointer(), written.GetSize()), stored);
  MemoryChunk appended = ChunkOfBytes("prefix..");
  EXPECT_EQ(table.Append(&appended), stored.size());
  EXPECT_EQ(std::string(appended.GetConstBasePointer(), appended.GetSize()),
            "prefix.." + stored);

  RangeTable loaded;
  EXPECT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(StoredBytes(loaded), stored);
  EXPECT_EQ(FreeListOf(loaded), FreeListOf(table));

  std::string wrong_checksum = stored;
  wrong_checksum[8] ^= 1;
  std::string one_slot = WithSlot(stored, 0, 2);
  uint32_t one = 1;
  std::memcpy(&one_slot[20], &one, 4);
  one_slot = WithSlot(one_slot.substr(0, 28), 0, 2);
  // Make {6, 1} point back at itself.
  const std::string loop = WithSlot(stored, 6, 1 | (6 << 2));
  const std::string outside = WithSlot(stored, 6, 1 | (100 << 2));
  const std::string below = WithSlot(stored, 0, 2 | (1 << 2));
  const std::string in_use_between = WithSlot(stored, 0, 2 | (9 << 2));
  const std::string reserved_in_use =
      WithSlot(stored, 1, static_cast<int32_t>(0x80000006u));
  const struct {
    const char* what;
    std::string bytes;
  } kDamaged[] = {
      {"23 bytes", stored.substr(0, 23)},
      {"wrong magic", "Q" + stored.substr(1)},
      {"wrong checksum", wrong_checksum},
      {"slots cut short", stored.substr(0, stored.size() - 4)},
      {"N = 1", one_slot},
      {"a free range that links to itself", loop},
      {"a link past N", outside},
      {"a link into the head", below},
      {"free ranges skipped over", in_use_between},
      {"a reserved slot in use", reserved_in_use},
  };
  for (const auto& c : kDamaged) {
    EXPECT_EQ(loaded.Load(ChunkOfBytes(c.bytes)), 0u) << c.what;
    EXPECT_EQ(StoredBytes(loaded), stored) << c.what;  // unchanged
  }
}

// Random edits against a plain model of ranges and values.
TEST(RangeTableTest, RandomEditsMatchAPlainModel) {
  RangeTable table;
  ASSERT_TRUE(table.Initialize());
  std::mt19937 random(3);
  auto below = [&random](int n) { return static_cast<int>(random() % n); };
  std::vector<std::pair<Range, std::vector<int>>> model;

  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const int op = below(10);
    if (model.empty() || op < 2) {
      Range r;
      const int length = 1 + below(6);
      ASSERT_TRUE(table.AllocateRange(length, &r));
      model.push_back({r, std::vector<int>(length, 0)});
    } else if (op < 3) {
      Range r;
      const int value = below(1 << 30);
      ASSERT_TRUE(table.Insert(value, &r));
      model.push_back({r, {value}});
    } else if (op < 6) {
      auto& entry = model[below(model.size())];
      const int position = below(entry.second.size() + 1);
      const int value = below(1 << 30);
      ASSERT_TRUE(table.Insert(value, position, &entry.first));
      entry.second.insert(entry.second.begin() + position, value);
    } else if (op < 8) {
      const size_t index = below(model.size());
      auto& entry = model[index];
      const int position = below(entry.second.size());
      ASSERT_TRUE(table.Remove(static_cast<uint64_t>(position), &entry.first));
      entry.second.erase(entry.second.begin() + position);
      if (entry.second.empty()) model.erase(model.begin() + index);
    } else if (op < 9) {
      const size_t index = below(model.size());
      Range r = model[index].first;
      ASSERT_TRUE(table.Free(&r));
      model.erase(model.begin() + index);
    } else {
      auto& entry = model[below(model.size())];
      const int position = below(entry.second.size());
      const int value = below(1 << 30);
      ASSERT_TRUE(table.SetValue(entry.first.start + position, value));
      entry.second[position] = value;
    }

    ASSERT_TRUE(table.IsValid());
    int64_t slots_in_use = 0;
    for (const auto& entry : model) {
      std::vector<int> values;
      ASSERT_TRUE(table.GetValuesInRange(entry.first, &values));
      ASSERT_EQ(values, entry.second);
      slots_in_use += entry.first.length;
    }
    std::vector<Range> free_ranges;
    table.GetFreeRanges(&free_ranges);
    int64_t free_slots = 0;
    for (size_t i = 1; i < free_ranges.size(); ++i) {
      ASSERT_LT(free_ranges[i - 1].start, free_ranges[i].start);
      free_slots += free_ranges[i].length;
    }
    const uint32_t count = table.GetConstRangeTableHeader()->slot_count;
    ASSERT_EQ(2 + slots_in_use + free_slots, count);
    int range_count = 0, reserved = 0, used = 0;
    table.GetTableState(&range_count, &reserved, &used);
    ASSERT_EQ(range_count, static_cast<int>(free_ranges.size() - 1));
    ASSERT_EQ(used, slots_in_use);
  }

  const std::string stored = StoredBytes(table);
  ASSERT_EQ(stored.size(), 24 + 4 * table.GetConstRangeTableHeader()->slot_count);
  RangeTable loaded;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(StoredBytes(loaded), stored);
  for (const auto& entry : model) {
    std::vector<int> values;
    ASSERT_TRUE(loaded.GetValuesInRange(entry.first, &values));
    EXPECT_EQ(values, entry.second);
  }
}

TEST(RangeTableTest, AStoredTableIsEditedInACopy) {
  RangeTable table;
  ASSERT_TRUE(table.Initialize());
  Range r;
  ASSERT_TRUE(table.Insert(11, &r));
  const std::string stored = StoredBytes(table);
  const MemoryChunk chunk = ChunkOfBytes(stored);
  RangeTable loaded;
  ASSERT_EQ(loaded.Load(chunk), stored.size());
  ASSERT_TRUE(loaded.Insert(12, 1, &r));
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), chunk.GetSize()), stored);
  EXPECT_EQ(loaded.NextValuePosition(r.start), r.start + 1);
  EXPECT_EQ(loaded.NextValuePosition(r.start + 1), -1);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
