#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/keyset.h"
#include "louds_trie/louds_trie_testing.h"
#include "louds_trie/trie.h"
#include "louds_trie/trie/entry.h"
#include "louds_trie/trie/key.h"
#include "louds_trie/trie/sort.h"
#include "louds_trie/trie/tail.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {
namespace {

using ::louds_trie_testing::DecodedLevel;
using ::louds_trie_testing::DecodeImage;
using ::louds_trie_testing::ImageOf;
using ::louds_trie_testing::KeyKind;
using ::louds_trie_testing::RandomKeys;
using ::louds_trie_testing::ThrownMessage;
using ::testing::ElementsAre;
using ::testing::EndsWith;

struct WeightedKey {
  std::string key;
  float weight;
};

std::vector<DecodedLevel> BuildAndDecode(const std::vector<WeightedKey>& keys,
                                         int flags, Keyset* keyset,
                                         Trie* trie) {
  for (const WeightedKey& k : keys) keyset->push_back(k.key.data(), k.key.size(), k.weight);
  trie->build(*keyset, flags);
  std::vector<DecodedLevel> levels = DecodeImage(ImageOf(*trie));
  EXPECT_FALSE(levels.empty());
  return levels;
}

// The first byte of each of the root's children, in node-id order.
std::string RootChildBytes(const DecodedLevel& level) {
  std::string bytes;
  for (std::size_t child : level.ChildrenOf(0)) {
    bytes.push_back(level.link_flags.bits[child]
                        ? level.TextTailLabel(level.LinkOf(child))[0]
                        : level.bases[child]);
  }
  return bytes;
}

TEST(LoudsBuildTest, AnEmptyKeySetGivesARootOnly) {
  Keyset keyset;
  Trie trie;
  trie.build(keyset);
  EXPECT_EQ(trie.size(), 0u);
  EXPECT_TRUE(trie.empty());
  EXPECT_EQ(trie.num_nodes(), 1u);
}

TEST(LoudsBuildTest, EqualKeysShareOneIdAndTheEmptyKeyEndsAtTheRoot) {
  Keyset keyset;
  Trie trie;
  const std::vector<DecodedLevel> levels = BuildAndDecode(
      {{"b", 1}, {"", 1}, {"ab", 1}, {"b", 1}, {"ab", 1}}, 0, &keyset, &trie);
  EXPECT_EQ(trie.size(), 3u);
  EXPECT_EQ(keyset[0].id(), keyset[3].id());
  EXPECT_EQ(keyset[2].id(), keyset[4].id());
  EXPECT_EQ(keyset[1].id(), 0u);
  EXPECT_TRUE(levels[0].terminal_flags.bits[0]);
  std::vector<std::size_t> ids = {keyset[0].id(), keyset[1].id(), keyset[2].id()};
  std::sort(ids.begin(), ids.end());
  EXPECT_THAT(ids, ElementsAre(0, 1, 2));
}

TEST(LoudsBuildTest, ChildrenComeHeaviestFirstOrInByteOrder) {
  // Run weights: 'a' 1, 'b' 3 (1 + 2), 'c' 3, 'd' 0.5, 'e' 4.
  const std::vector<WeightedKey> keys = {{"c", 3},  {"a", 1},  {"bx", 1},
                                         {"by", 2}, {"e", 4},  {"d", 0.5}};
  {
    Keyset keyset;
    Trie trie;
    const auto levels = BuildAndDecode(keys, MARISA_ORDER_WEIGHT, &keyset, &trie);
    EXPECT_EQ(RootChildBytes(levels[0]), "ebcad");  // b before c: ties by byte
    EXPECT_EQ(levels[0].num_l1_nodes, 5u);
  }
  {
    Keyset keyset;
    Trie trie;
    const auto levels = BuildAndDecode(keys, MARISA_ORDER_LABEL, &keyset, &trie);
    EXPECT_EQ(RootChildBytes(levels[0]), "abcde");
    EXPECT_EQ(trie.node_order(), MARISA_ORDER_LABEL);
  }
}

TEST(LoudsBuildTest, OneLevelKeepsLabelsInTheTailSuffixesOnce) {
  Keyset keyset;
  Trie trie;
  const auto levels =
      BuildAndDecode({{"XYZ", 1}, {"aXYZ", 1}, {"b", 1}}, 1, &keyset, &trie);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(trie.tail_mode(), MARISA_TAIL_TEXT);
  // "XYZ" is stored once, inside "aXYZ".
  EXPECT_EQ(levels[0].tail, std::string("aXYZ\0", 5));
  std::vector<std::string> labels;
  for (std::size_t child : levels[0].ChildrenOf(0)) {
    if (levels[0].link_flags.bits[child]) {
      labels.push_back(levels[0].TextTailLabel(levels[0].LinkOf(child)));
    }
  }
  std::sort(labels.begin(), labels.end());
  EXPECT_THAT(labels, ElementsAre("XYZ", "aXYZ"));
}

TEST(LoudsBuildTest, AZeroByteInALabelMakesTheTailBinary) {
  Keyset keyset;
  Trie trie;
  const std::string with_zero("k\0ey", 4);
  const auto levels =
      BuildAndDecode({{with_zero, 1}, {"other", 1}}, 1 | MARISA_TAIL_TEXT,
                     &keyset, &trie);
  EXPECT_EQ(trie.tail_mode(), MARISA_TAIL_BINARY);
  ASSERT_EQ(levels.size(), 1u);
  // No end markers: each label's last byte is flagged instead.
  EXPECT_EQ(levels[0].tail.size(), with_zero.size() + 5);
  EXPECT_EQ(levels[0].end_flags.bits.size(), levels[0].tail.size());
  EXPECT_EQ(levels[0].end_flags.num_1s, 2u);
  EXPECT_EQ(levels[0].config_word, 1u | MARISA_TAIL_BINARY | MARISA_ORDER_WEIGHT);
}

TEST(LoudsBuildTest, TransitionsOfWeightZeroAreNotCached) {
  for (float weight : {0.0F, 1.0F}) {
    Keyset keyset;
    Trie trie;
    std::vector<WeightedKey> keys;
    for (const std::string& key : RandomKeys(8, 200, KeyKind::kText)) {
      keys.push_back({key, weight});
    }
    const auto levels = BuildAndDecode(keys, 0, &keyset, &trie);
    std::size_t filled = 0;
    for (const auto& entry : levels[0].cache) {
      if (entry.child != MARISA_QUILLON_UINT32_MAX) ++filled;
    }
    if (weight == 0.0F) {
      EXPECT_EQ(filled, 0u);
    } else {
      EXPECT_GT(filled, 0u);
    }
  }
}

TEST(LoudsKeysetTest, LongKeysTakeABlockOfTheirOwn) {
  for (std::size_t length : {1024, 1025}) {
    Keyset keyset;
    keyset.push_back("a");
    const std::string long_key(length, 'x');
    keyset.push_back(long_key.data(), long_key.size());
    keyset.push_back("b");
    const bool own_block = length > 1024;
    // A key of a base block follows the one before it.
    EXPECT_EQ(keyset[1].ptr() == keyset[0].ptr() + 1, !own_block) << length;
    EXPECT_EQ(keyset[2].ptr(),
              keyset[0].ptr() + 1 + (own_block ? 0 : length))
        << length;
    EXPECT_EQ(std::string(keyset[1].ptr(), keyset[1].length()), long_key);
  }
}

TEST(LoudsKeysetTest, KeepsCopiesWeightsAndMarkers) {
  Keyset keyset;
  std::string text = "alpha";
  keyset.push_back(text.c_str());
  keyset.push_back("beta", 4, 2.5F);
  Key key;
  key.set_str("gamma");
  key.set_weight(0.25F);
  keyset.push_back(key, '$');
  text[0] = 'X';  // the key set holds its own bytes
  for (int i = 0; i < 600; ++i) keyset.push_back("k");  // several key blocks

  EXPECT_EQ(keyset.size(), 603u);
  EXPECT_EQ(keyset.total_length(), 5u + 4 + 5 + 600);
  EXPECT_EQ(std::string(keyset[0].ptr(), keyset[0].length()), "alpha");
  EXPECT_EQ(keyset[0].weight(), 1.0F);
  EXPECT_EQ(keyset[1].weight(), 2.5F);
  EXPECT_EQ(std::string(keyset[2].ptr(), keyset[2].length() + 1), "gamma$");
  EXPECT_EQ(keyset[2].weight(), 0.25F);
  EXPECT_EQ(std::string(keyset[602].ptr(), keyset[602].length()), "k");

  EXPECT_THAT(ThrownMessage([&] { keyset[603]; }),
              testing::HasSubstr(": MARISA_BOUND_ERROR: "));
  EXPECT_THAT(ThrownMessage([&] { keyset.push_back(static_cast<const char*>(NULL)); }),
              EndsWith(": MARISA_NULL_ERROR: str == NULL"));
  EXPECT_THAT(ThrownMessage([&] { keyset.push_back(NULL, 2, 1.0F); }),
              EndsWith(": MARISA_NULL_ERROR: (ptr == NULL) && (length != 0)"));
  EXPECT_THAT(
      ThrownMessage([&] { keyset.push_back("x", std::size_t{1} << 32, 1.0F); }),
      EndsWith(": MARISA_SIZE_ERROR: length > MARISA_QUILLON_UINT32_MAX"));
  EXPECT_EQ(keyset.size(), 603u);

  // Reset keeps the blocks: the next key lands where the first one was.
  const char* const first = keyset[0].ptr();
  keyset.reset();
  EXPECT_EQ(keyset.size(), 0u);
  EXPECT_EQ(keyset.total_length(), 0u);
  keyset.push_back("again");
  EXPECT_EQ(keyset[0].ptr(), first);
  keyset.clear();
  EXPECT_TRUE(keyset.empty());
}

// The key sort against a plain sort: the same order and count of distinct
// keys, over ranges short enough for insertion sort and long ones.
TEST(LoudsSortTest, SortsByBytesAndCountsDistinctKeys) {
  std::uint32_t seed = 40;
  for (int count : {0, 1, 2, 9, 10, 11, 50, 5000}) {
    for (KeyKind kind : {KeyKind::kText, KeyKind::kBinary, KeyKind::kShared}) {
      const std::vector<std::string> keys = RandomKeys(seed++, count, kind);
      grimoire::vector::Vector<grimoire::trie::Key> records;
      records.resize(keys.size());
      for (std::size_t i = 0; i < keys.size(); ++i) {
        records[i].set_str(keys[i].data(), keys[i].size());
      }
      const std::size_t distinct =
          grimoire::algorithm::sort(records.begin(), records.end());

      std::vector<std::string> expected = keys;
      std::sort(expected.begin(), expected.end(),
                [](const std::string& a, const std::string& b) {
                  return std::lexicographical_compare(
                      a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) {
                        return static_cast<unsigned char>(x) <
                               static_cast<unsigned char>(y);
                      });
                });
      std::vector<std::string> sorted;
      const auto& view = records;
      for (const auto& record : view) {
        sorted.emplace_back(record.ptr(), record.length());
      }
      EXPECT_EQ(sorted, expected) << count;
      EXPECT_EQ(distinct, static_cast<std::size_t>(
                              std::unique(expected.begin(), expected.end()) -
                              expected.begin()))
          << count;
    }
  }
}

TEST(LoudsTailTest, RefusesEmptyLabelsMissingOutputAndUndefinedModes) {
  grimoire::vector::Vector<grimoire::trie::Entry> entries;
  entries.resize(2);
  entries[0].set_str("ab", 2);
  entries[1].set_str("", 0);
  grimoire::vector::Vector<UInt32> offsets;
  grimoire::trie::Tail tail;
  EXPECT_THAT(ThrownMessage([&] { tail.build(entries, &offsets, MARISA_TAIL_TEXT); }),
              EndsWith(": MARISA_RANGE_ERROR: current.length() == 0"));
  EXPECT_THAT(ThrownMessage([&] { tail.build(entries, NULL, MARISA_TAIL_TEXT); }),
              EndsWith(": MARISA_NULL_ERROR: offsets == NULL"));
  EXPECT_THAT(ThrownMessage([&] {
                tail.build(entries, &offsets, static_cast<TailMode>(0x3000));
              }),
              EndsWith(": MARISA_CODE_ERROR: undefined tail mode"));
  EXPECT_TRUE(tail.empty());
}

}  // namespace
}  // namespace marisa_quillon
