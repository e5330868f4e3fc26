#include "i18n/input/engine/lib/viterbi/node_table.h"

#include <algorithm>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/viterbi/node.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

Node ScoredNode(float score, const Node* prev = nullptr,
                const void* state = nullptr, uint64_t history = 0) {
  Node node;
  node.state = state;
  node.prev = prev;
  node.score = score;
  node.history = history;
  return node;
}

std::vector<float> StoredScores(const NodeTable& table) {
  std::vector<float> scores;
  for (uint64_t i = 0; i < table.nodes().size(); ++i) {
    scores.push_back(table.node(i).score);
  }
  return scores;
}

std::vector<float> ScoresOf(const std::vector<Node>& nodes) {
  std::vector<float> scores;
  for (const Node& node : nodes) scores.push_back(node.score);
  return scores;
}

TEST(NodeTableTest, EmptyTableReportsTheSmallestPositiveFloat) {
  NodeTable table;
  EXPECT_EQ(table.GetLargestNodeScore(), 1.1754944e-38f);
  table.Initialize(2, 3);
  EXPECT_EQ(table.GetLargestNodeScore(), 1.1754944e-38f);
}

TEST(NodeTableTest, GroupsKeepTheirBestAndTheStoreTheBestOverall) {
  NodeTable table;
  table.Initialize(/*group_size=*/2, /*node_limit=*/3);
  for (float score : {-5.f, -1.f, -3.f}) {
    table.mutable_group()->push(ScoredNode(score));
  }
  table.FlushNBestGroup();
  EXPECT_TRUE(table.group().empty());
  EXPECT_THAT(StoredScores(table), UnorderedElementsAre(-1, -3));
  for (float score : {-2.f, -4.f}) {
    table.mutable_group()->push(ScoredNode(score));
  }
  EXPECT_EQ(table.GetLargestNodeScore(), -1);
  EXPECT_THAT(StoredScores(table), UnorderedElementsAre(-1, -2, -3));
}

TEST(NodeTableTest, DynamicPruneStopsAtTheThresholdOrTheFloor) {
  struct Case {
    float threshold;
    int keep;
    std::vector<float> kept;
  };
  for (const Case& c : std::vector<Case>{{-2.5f, 0, {-1, -2}},
                                         {-2.5f, 3, {-1, -2, -3}},
                                         {0.f, 1, {-1}},
                                         {-10.f, 0, {-1, -2, -3, -4}}}) {
    NodeTable table;
    table.Initialize(4, 4);
    for (float score : {-3.f, -1.f, -4.f, -2.f}) {
      table.mutable_group()->push(ScoredNode(score));
    }
    table.FlushNBestGroup();
    table.DynamicPrune(c.threshold, c.keep);
    std::vector<float> kept = StoredScores(table);
    std::sort(kept.rbegin(), kept.rend());
    EXPECT_EQ(kept, c.kept) << c.threshold << " keep " << c.keep;
  }
}

TEST(NodeTableTest, SortedTableIsClosedUntilReset) {
  NodeTable table;
  table.Initialize(2, 2);
  table.mutable_group()->push(ScoredNode(-2));
  table.mutable_group()->push(ScoredNode(-1));
  table.SortByJointStateIfNotEmpty(NodeJointStateCompare<false>(1));
  ASSERT_TRUE(table.is_sorted());
  ASSERT_THAT(StoredScores(table), ElementsAre(-1, -2));
  const Node* first = &table.node(0);

  // Later nodes may point into a closed table: it neither takes, prunes
  // nor moves nodes.
  table.mutable_group()->push(ScoredNode(5));
  table.FlushNBestGroup();
  table.DynamicPrune(0, 0);
  EXPECT_THAT(StoredScores(table), ElementsAre(-1, -2));
  EXPECT_EQ(&table.node(0), first);

  table.reset();
  EXPECT_FALSE(table.is_sorted());
  EXPECT_TRUE(table.nodes().empty());
  table.mutable_group()->push(ScoredNode(5));
  EXPECT_EQ(table.GetLargestNodeScore(), 5);
}

TEST(NodeJointStateCompareTest, GroupsByRecentStatesThenBestFirst) {
  const int states[3] = {0, 0, 0};
  const Node start;
  const Node a = ScoredNode(-1, &start, &states[0]);
  const Node b = ScoredNode(-2, &start, &states[1]);
  // Nodes of state 2 after a and after b, two scores after a.
  const Node after_a_low = ScoredNode(-9, &a, &states[2]);
  const Node after_a_high = ScoredNode(-3, &a, &states[2]);
  const Node after_b = ScoredNode(-4, &b, &states[2]);
  std::vector<Node> nodes = {after_a_low, after_b, after_a_high};

  // One state of history: one group, best first.
  std::sort(nodes.begin(), nodes.end(), NodeJointStateCompare<false>(1));
  EXPECT_THAT(ScoresOf(nodes), ElementsAre(-3, -4, -9));

  // Two states: the nodes after a form one group, the one after b another.
  std::sort(nodes.begin(), nodes.end(), NodeJointStateCompare<false>(2));
  EXPECT_THAT(ScoresOf(nodes), ElementsAre(-3, -9, -4));

  // A chain that reaches the start node first ranks before a longer one.
  EXPECT_LT(CompareStateChains(start, a, 3), 0);
  EXPECT_TRUE(NodeJointStateCompare<false>(3)(start, a));
  EXPECT_EQ(CompareStateChains(after_a_low, after_a_high, 5), 0);
  EXPECT_EQ(CompareStateChains(after_a_low, after_b, 0), 0);
}

TEST(NodeJointStateCompareTest, HistoryModeOrdersByHandle) {
  std::vector<Node> nodes = {ScoredNode(-1, nullptr, nullptr, 7),
                             ScoredNode(-5, nullptr, nullptr, 3),
                             ScoredNode(-2, nullptr, nullptr, 3)};
  std::sort(nodes.begin(), nodes.end(), NodeJointStateCompare<true>());
  EXPECT_THAT(ScoresOf(nodes), ElementsAre(-2, -5, -1));
}

}  // namespace
}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input
