#include "i18n/input/engine/hmm/internal/storage/darts.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/darts_clone/unit_array_writer.h"

namespace Darts {
namespace {

using WildcardState = DoubleArray::StateData;

class DartsWildcardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    absl::StatusOr<std::vector<uint32_t>> units = darts_clone::BuildUnitArray(
        {{"ab", 0}, {"ac", 5}, {"acd", 0}, {"axe", 0}, {"b?", 0}});
    ASSERT_TRUE(units.ok());
    units_ = *std::move(units);
    trie_.set_array(units_.data(), units_.size());
  }

  // The labels, values and key positions of every child the wildcard
  // enumeration of `key` yields.
  std::vector<std::string> Enumerate(const std::string& key, int first = 0,
                                     int last = 255) {
    WildcardState state;
    state.wildcard = '?';
    state.first_label = first;
    state.last_label = last;
    std::vector<std::string> found;
    size_t node = 0;
    size_t key_pos = 0;
    char label = 0;
    for (;;) {
      const int value = trie_.traverseWithWildcard(&state, key.data(), node,
                                                   &label, key_pos, key.size());
      if (value == DoubleArray::kNoPath) break;
      found.push_back(std::string(1, label) + "=" + std::to_string(value) +
                      "@" + std::to_string(key_pos));
    }
    return found;
  }

  std::vector<uint32_t> units_;
  DoubleArray trie_;
};

TEST_F(DartsWildcardTest, ChildrenComeInLabelOrderWithTheirValues) {
  // "ac" ends a key of value 5; "ax" ends none.
  EXPECT_THAT(Enumerate("a?"), testing::ElementsAre("b=0@2", "c=5@2", "x=-1@2"));
  EXPECT_THAT(Enumerate("a?", 'c', 'w'), testing::ElementsAre("c=5@2"));
  // Labels are bytes: a range beyond them stops at 255.
  EXPECT_THAT(Enumerate("a?", -5, 1000),
              testing::ElementsAre("b=0@2", "c=5@2", "x=-1@2"));
  EXPECT_THAT(Enumerate("?"), testing::ElementsAre("a=-1@1", "b=-1@1"));
  EXPECT_THAT(Enumerate("ac?"), testing::ElementsAre("d=0@3"));
  EXPECT_THAT(Enumerate("q?"), testing::IsEmpty());  // no such prefix
  EXPECT_THAT(Enumerate("ab?"), testing::IsEmpty());  // no children
}

TEST_F(DartsWildcardTest, AnEndedEnumerationStaysAtTheEndOfItsPrefix) {
  WildcardState state;
  state.wildcard = '?';
  const std::string key = "ac?";
  size_t node = 0;
  size_t key_pos = 0;
  char label = 0;
  ASSERT_EQ(trie_.traverseWithWildcard(&state, key.data(), node, &label,
                                       key_pos, key.size()),
            0);
  EXPECT_EQ(label, 'd');
  const size_t prefix_node = state.saved_node_pos;
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(trie_.traverseWithWildcard(&state, key.data(), node, &label,
                                         key_pos, key.size()),
              DoubleArray::kNoPath);
    EXPECT_EQ(node, prefix_node);
    EXPECT_EQ(key_pos, 2u);
  }
}

TEST_F(DartsWildcardTest, MisuseStopsTheProcess) {
  WildcardState state;
  state.wildcard = '?';
  size_t node = 0;
  size_t key_pos = 0;
  char label = 0;
  EXPECT_DEATH(trie_.traverseWithWildcard(&state, "", node, &label, key_pos, 0),
               "Must specify length for traverseWithWildcard\\.");
  EXPECT_DEATH(
      trie_.traverseWithWildcard(&state, "ab", node, &label, key_pos, 2),
      "The last character should be wildcard");
  state.traverse_status = 7;
  EXPECT_DEATH(
      trie_.traverseWithWildcard(&state, "a?", node, &label, key_pos, 2),
      "The traverse status is not supported:7");
  state.traverse_status = DoubleArray::kNotTraversed;
  EXPECT_DEATH(trie_.traverseNextKey(&state, node, key_pos, &label),
               "The value of state_data\\.traverse_status should be "
               "kMatchedWildcard\\.");
}

TEST(DartsUnitsTest, WalksStayInsideDamagedArrays) {
  // Offsets that point past the array: no child, no leaf.
  const uint32_t kFar = 0x3FFFFFu << 10;
  const uint32_t units[] = {kFar, kFar | 0x100u, kFar | 0x300u, 0};
  DoubleArray trie;
  trie.set_array(units, 4);
  EXPECT_EQ(trie.exactMatchSearch("a", 1), DoubleArray::kNoValue);
  EXPECT_EQ(trie.Value(1), DoubleArray::kNoValue);
  EXPECT_EQ(trie.Value(2), DoubleArray::kNoValue);
  for (size_t start : {0, 1, 2, 3, 4}) {
    WildcardState state;
    state.wildcard = '?';
    size_t node = start;
    size_t key_pos = 0;
    char label = 0;
    int children = 0;
    while (trie.traverseWithWildcard(&state, "?", node, &label, key_pos, 1) !=
           DoubleArray::kNoPath) {
      EXPECT_LT(node, 4u) << start;
      ASSERT_LT(++children, 256) << start;
    }
    EXPECT_EQ(node, start);
  }
}

}  // namespace
}  // namespace Darts
