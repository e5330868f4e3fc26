#include "i18n/input/engine/lib/internal/top_n_vector.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;
using EdgeTopN = TopNVector<hmm::ScoredEdge, hmm::ScoredEdgeComparator, false>;

// The kept scores, in stored order; each edge's start vertex tells which
// push it came from.
std::vector<float> KeptScores(const EdgeTopN& top) {
  std::vector<float> scores;
  for (uint64_t i = 0; i < top.size(); ++i) {
    scores.push_back(top.elements()[i].score);
  }
  return scores;
}

void PushScores(const std::vector<float>& scores, EdgeTopN* top) {
  for (float score : scores) {
    hmm::ScoredEdge edge;
    edge.start_vertex = static_cast<int16_t>(top->elements().size());
    edge.score = score;
    top->push(edge);
  }
}

TEST(TopNVectorTest, KeepsTheHighestWithTheLowestFirst) {
  EdgeTopN top(2);
  PushScores({7, 9, 1, 10, 9.5}, &top);
  EXPECT_THAT(KeptScores(top), ElementsAre(9.5, 10));
  EXPECT_EQ(top.back().score, 9.5);
}

TEST(TopNVectorTest, TiesKeepTheEarlierElement) {
  EdgeTopN top(2);
  PushScores({5, 7, 7}, &top);
  EXPECT_THAT(KeptScores(top), ElementsAre(7, 7));
  std::vector<int16_t> kept_starts = {top.elements()[0].start_vertex,
                                      top.elements()[1].start_vertex};
  hmm::ScoredEdge late;
  late.start_vertex = 99;
  late.score = 7;
  top.push(late);
  EXPECT_THAT(KeptScores(top), ElementsAre(7, 7));
  EXPECT_EQ(top.elements()[0].start_vertex, kept_starts[0]);
  EXPECT_EQ(top.elements()[1].start_vertex, kept_starts[1]);
}

TEST(TopNVectorTest, HeapOrderOnlyOnceFull) {
  EdgeTopN top(3);
  PushScores({1, 2, 3}, &top);
  EXPECT_FALSE(top.is_heap());
  EXPECT_THAT(KeptScores(top), ElementsAre(1, 2, 3));
  PushScores({0}, &top);
  EXPECT_TRUE(top.is_heap());
  EXPECT_EQ(top.elements().size(), 4u);
  EXPECT_EQ(top.elements().back().score, 0);
  top.pop();
  EXPECT_THAT(KeptScores(top), UnorderedElementsAreArray({2.0f, 3.0f}));

  EdgeTopN none(0);
  PushScores({1, 2}, &none);
  EXPECT_EQ(none.size(), 0u);
  none.pop();
  EXPECT_EQ(none.size(), 0u);
}

TEST(TopNVectorTest, ExtractTopNMatchesASort) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> score(0, 50);
  for (int round = 0; round < 200; ++round) {
    const uint64_t capacity = 1 + round % 9;
    EdgeTopN top(capacity);
    std::vector<float> pushed;
    for (int i = 0, n = round % 15; i < n; ++i) pushed.push_back(score(random));
    PushScores(pushed, &top);
    std::sort(pushed.begin(), pushed.end(), std::greater<float>());
    pushed.resize(std::min<uint64_t>(pushed.size(), capacity));
    EXPECT_THAT(KeptScores(top), UnorderedElementsAreArray(pushed));

    const uint64_t k = round % 5;
    top.extract_top_n(k);
    if (k > 0 && k < pushed.size()) {
      EXPECT_FALSE(top.is_heap());
      std::vector<float> first(KeptScores(top));
      first.resize(k);
      EXPECT_THAT(first, UnorderedElementsAreArray(pushed.begin(),
                                                   pushed.begin() + k));
    }
    // Pushing after the extraction still keeps the best.
    PushScores({100}, &top);
    pushed.insert(pushed.begin(), 100);
    pushed.resize(std::min<uint64_t>(pushed.size(), capacity));
    EXPECT_THAT(KeptScores(top), UnorderedElementsAreArray(pushed));
    top.shrink_elements();
    EXPECT_THAT(KeptScores(top), UnorderedElementsAreArray(pushed));
  }
}

// The best is found wherever the list keeps it: last pushed, or anywhere
// once full (heap order puts the lowest first).
TEST(TopNVectorTest, BestIsFoundWhereverItIsStored) {
  const struct {
    uint64_t capacity;
    std::vector<float> pushed;
    float best;
  } cases[] = {
      {3, {1, 2, 3}, 3}, {2, {2, 5, 1}, 5}, {4, {9, 4, 7, 8, 6, 1}, 9}};
  for (const auto& c : cases) {
    EdgeTopN top(c.capacity);
    EXPECT_EQ(top.best(), nullptr);
    PushScores(c.pushed, &top);
    ASSERT_NE(top.best(), nullptr);
    EXPECT_EQ(top.best()->score, c.best);
  }
}

// A rank raised through mutable access is honoured by the next push.
TEST(TopNVectorTest, ChangedRanksAreReheaped) {
  EdgeTopN top(2);
  PushScores({1, 2, 3}, &top);  // keeps 2 and 3, 2 first
  (*top.mutable_elements())[0].score = 10;
  PushScores({5}, &top);
  EXPECT_THAT(KeptScores(top), UnorderedElementsAreArray({10.0f, 5.0f}));
}

TEST(LatticeTest, RangesAndBitmaps) {
  using lib::lattice::IntersectRange;
  using lib::lattice::Range;
  Range out = {-7, -7};
  EXPECT_FALSE(IntersectRange({0, 3}, {3, 5}, &out));
  EXPECT_EQ(out.start, -7);
  ASSERT_TRUE(IntersectRange({0, 4}, {2, 6}, &out));
  EXPECT_EQ(out.start, 2);
  EXPECT_EQ(out.end, 4);
  EXPECT_TRUE(IntersectRange({0, 4}, {2, 6}, nullptr));

  lib::lattice::Lattice<hmm::ScoredEdge, hmm::ScoredEdgeComparator, false>
      lattice(2);
  hmm::ScoredEdge edge;
  for (auto [start, end] : {std::pair{0, 1}, {1, 3}, {2, 3}, {0, 3}}) {
    edge.start_vertex = static_cast<int16_t>(start);
    edge.end_vertex = static_cast<int16_t>(end);
    edge.score = static_cast<float>(-start);
    EXPECT_TRUE(lattice.AddEdge(edge));
  }
  for (auto [start, end] : {std::pair{-1, 2}, {3, 3}, {4, 2}}) {
    edge.start_vertex = static_cast<int16_t>(start);
    edge.end_vertex = static_cast<int16_t>(end);
    EXPECT_FALSE(lattice.AddEdge(edge));
  }
  EXPECT_EQ(lattice.vertex_count(), 4);
  EXPECT_EQ(lattice.in_edges(3)->size(), 2u);
  EXPECT_EQ(lattice.mutable_in_edge_at(3, 2), nullptr);
  EXPECT_EQ(lattice.mutable_in_edge_at(2, 0), nullptr);
  EXPECT_NE(lattice.mutable_in_edge_at(1, 0), nullptr);
  const auto& bitmaps = lattice.bitmaps();
  EXPECT_TRUE(bitmaps.HasEdge(1, 3));
  EXPECT_FALSE(bitmaps.HasEdge(0, 2));
  EXPECT_TRUE(bitmaps.IsReachable(0, 3));
  EXPECT_FALSE(bitmaps.IsReachable(1, 2));
  EXPECT_EQ(bitmaps.GetMinStartVertex(3), 0);
  EXPECT_EQ(bitmaps.GetMinStartVertex(2), lib::lattice::kMaxVertexIndex);

  lattice.ResetFrom(-1);
  EXPECT_EQ(lattice.vertex_count(), 4);
  lattice.ResetFrom(2);
  EXPECT_EQ(lattice.vertex_count(), 2);
  EXPECT_EQ(lattice.in_edges(3), nullptr);
  EXPECT_FALSE(lattice.bitmaps().HasEdge(1, 3));
  EXPECT_TRUE(lattice.bitmaps().HasEdge(0, 1));
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
