#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/sub_state_decoder_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using Range = lib::lattice::Range;

proto::DecoderSetting Setting(bool prune, int bulk_limit = 100) {
  proto::DecoderSetting setting;
  setting.set_max_input_lattice_in_edges(8);
  setting.set_max_input_length(bulk_limit);
  setting.set_prune_bulk_input_leaf_nodes(prune);
  return setting;
}

// The kept in-edges of a vertex as "start:input/confident string" texts.
std::vector<std::string> InEdges(const InputDecoder& decoder, int vertex) {
  std::vector<std::string> texts;
  const InputLattice::InEdges* edges =
      decoder.input_lattice().in_edges(vertex);
  if (edges == nullptr) return texts;
  for (size_t i = 0; i < edges->size(); ++i) {
    const InputEdge& edge = edges->elements()[i];
    texts.push_back(std::to_string(edge.start_vertex) + ":" +
                    edge.input_string + "/" + edge.confident_string +
                    (edge.confident ? "+" : "-"));
  }
  return texts;
}

ScoredTokenSequence Sequence(std::vector<std::string> texts,
                             float score = -1.0f) {
  ScoredTokenSequence sequence;
  for (std::string& text : texts) sequence.tokens.push_back({text, 26});
  sequence.score = score;
  sequence.second_score = score * 2;
  return sequence;
}

// Pushes `count` single-letter steps so that the last vertex is `count`.
void PushSteps(InputDecoder* decoder, int count) {
  for (int i = 0; i < count; ++i) {
    decoder->Push({{std::string(1, 'p' + i), 0.0f, 0.0f}}, 0);
  }
}

TEST(InputDecoderPushTest, ConfidentStringsFollowTheBestInput) {
  struct Case {
    const char* name;
    std::vector<ScoredInput> inputs;
    std::vector<std::string> edges;
  };
  const Case cases[] = {
      {"two best",
       {{"a", -1.0f, 0}, {"b", -2.0f, 0}, {"c", -1.0f, 0}},
       {"0:a/a+", "0:c/c+", "0:b/a-"}},
      {"none above the floor",
       {{"x", -20000.0f, 0}, {"y", -10000.0f, 0}},
       {"0:y/y+", "0:x/-"}},
  };
  for (const Case& c : cases) {
    InputDecoder decoder;
    decoder.ResetDecoderSetting(Setting(false));
    EXPECT_EQ(decoder.Push(c.inputs, 0), 1) << c.name;
    EXPECT_THAT(InEdges(decoder, 1), UnorderedElementsAreArray(c.edges))
        << c.name;
  }
}

TEST(InputDecoderPushTest, EmptyStepAddsNothing) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  EXPECT_EQ(decoder.Push({}, 0), 0);
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 0);
  PushSteps(&decoder, 2);
  EXPECT_EQ(decoder.Push({}, 0), 2);
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 3);
}

TEST(InputDecoderPushTest, StepsStayBelowTheVertexLimit) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  // Edges from vertex 0 keep the reachability rows one bit long.
  for (int end = 1; end <= 32766; ++end) {
    ASSERT_EQ(decoder.AddInputEdge(0, end, {"a", 0, 0}, 0, true), end);
  }
  absl::CaptureLogSink log;
  EXPECT_EQ(decoder.Push({{"a", 0, 0}}, 0), -1);
  EXPECT_EQ(decoder.AddInputEdge(32766, 32767, {"a", 0, 0}, 0, true), -1);
  Range range{32766, 32766};
  EXPECT_FALSE(decoder.BulkInput({Sequence({})}, 1, &range));
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 32767);
  EXPECT_EQ(log.Messages().size(), 3u);
}

TEST(InputDecoderAddInputEdgeTest, EdgesEndAtTheLastVertexOrTheNext) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  PushSteps(&decoder, 3);
  {
    absl::CaptureLogSink log;
    EXPECT_EQ(decoder.AddInputEdge(3, 5, {"z", -1.0f, 0}, 0, true), -1);
    EXPECT_EQ(decoder.AddInputEdge(-1, 3, {"z", -1.0f, 0}, 0, true), -1);
    EXPECT_THAT(log.Messages(),
                ElementsAre("Invalid input edge start_vertex: 3 end_vertex: 5 "
                            "largest: 3",
                            "Invalid input edge start_vertex: -1 end_vertex: "
                            "3 largest: 3"));
    EXPECT_EQ(decoder.input_lattice().vertex_count(), 4);
  }
  const std::string shown = "Z";
  EXPECT_EQ(decoder.AddInputEdge(3, 4, {"z", -1.5f, 7}, 3, false, &shown), 4);
  EXPECT_EQ(decoder.AddInputEdge(2, 4, {"y", -1.0f, 7}, 0, true), 4);
  EXPECT_EQ(decoder.AddInputEdge(3, 4, {"x", -2.0f, 7}, 0, false), 4);
  EXPECT_THAT(InEdges(decoder, 4),
              UnorderedElementsAre("3:z/Z-", "2:y/y+", "3:x/-"));
  const InputEdge& best = decoder.input_lattice().in_edges(4)->elements()[0];
  EXPECT_EQ(best.second_score, best.score);
  EXPECT_TRUE(decoder.input_lattice().IsReachable(1, 4));
  EXPECT_EQ(decoder.input_lattice().GetMinStartVertex(4), 2);
}

TEST(InputDecoderBulkTest, PrefixTreeBecomesVerticesWithOneClosingVertex) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  PushSteps(&decoder, 2);  // L = 2
  Range range{2, 2};
  int first_changed = -1;
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a", "b"}, -1.0f),
                                 Sequence({"a", "c"}, -2.0f)},
                                2, &range, &first_changed));
  EXPECT_EQ(first_changed, 3);
  EXPECT_EQ(range.start, 2);
  EXPECT_EQ(range.end, 6);
  EXPECT_THAT(InEdges(decoder, 3), ElementsAre("2:a/a+"));
  EXPECT_THAT(InEdges(decoder, 4), ElementsAre("3:b/b+"));
  EXPECT_THAT(InEdges(decoder, 5), ElementsAre("3:c/c+"));
  EXPECT_THAT(InEdges(decoder, 6), UnorderedElementsAre("4:/+", "5:/+"));
  const InputEdge& node = decoder.input_lattice().in_edges(3)->elements()[0];
  EXPECT_EQ(node.input_type, 2);
  EXPECT_EQ(node.score, 0.0f);
  const InputEdge& closing = decoder.input_lattice().in_edges(6)->elements()[0];
  EXPECT_EQ(closing.input_type, 0);
  EXPECT_EQ(closing.score, -1.0f);
  EXPECT_EQ(closing.second_score, -2.0f);
}

TEST(InputDecoderBulkTest, ReappliedRangeWithPruningReusesSharedPrefix) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(true));
  PushSteps(&decoder, 2);
  Range range{2, 2};
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a", "b"}), Sequence({"a", "c"})},
                                2, &range));
  int first_changed = -1;
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a", "b", "d"})}, 2, &range,
                                &first_changed));
  EXPECT_EQ(decoder.bulk_start_vertex(), 2);
  EXPECT_EQ(first_changed, 4);  // kept root and a
  EXPECT_EQ(range.end, 6);
  EXPECT_THAT(InEdges(decoder, 4), ElementsAre("3:b/b+"));
  EXPECT_THAT(InEdges(decoder, 5), ElementsAre("4:d/d+"));
  EXPECT_THAT(InEdges(decoder, 6), ElementsAre("5:/+"));
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 7);
}

TEST(InputDecoderBulkTest, WithoutPruningOldBranchesStayUntilCompact) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  PushSteps(&decoder, 2);
  Range range{2, 2};
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a", "b"}), Sequence({"a", "c"})},
                                2, &range));
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a", "b", "d"})}, 2, &range));
  EXPECT_EQ(range.end, 7);
  EXPECT_THAT(InEdges(decoder, 6), ElementsAre("4:d/d+"));
  EXPECT_THAT(InEdges(decoder, 7), ElementsAre("6:/+"));
  const InputLattice& lattice = decoder.input_lattice();
  EXPECT_FALSE(lattice.IsReachable(5, 7));  // c is a dead end
  EXPECT_TRUE(lattice.IsReachable(4, 7));
  EXPECT_TRUE(lattice.IsReachable(7, 7));
  EXPECT_FALSE(lattice.IsReachable(7, 4));
  EXPECT_FALSE(lattice.IsReachable(8, 8));

  EXPECT_FALSE(decoder.Compact({2, 6}));
  EXPECT_NE(lattice.in_edges(5), nullptr);
  EXPECT_TRUE(decoder.Compact({2, 7}));
  EXPECT_EQ(lattice.in_edges(5), nullptr);
  EXPECT_THAT(InEdges(decoder, 4), ElementsAre("3:b/b+"));
  EXPECT_EQ(lattice.GetMinStartVertex(5), lib::lattice::kMaxVertexIndex);
  EXPECT_FALSE(lattice.bitmaps().HasEdge(3, 5));
  EXPECT_TRUE(lattice.bitmaps().HasEdge(3, 4));
}

TEST(InputDecoderBulkTest, EqualTextsDifferInLanguageOrConfidence) {
  proto::DecoderSetting setting = Setting(false);
  InputDecoder decoder;
  decoder.ResetDecoderSetting(setting);  // no confident decoder: confident
  Range range{0, 0};
  ScoredTokenSequence other_language = Sequence({"a"});
  other_language.tokens[0].language = 1;
  ASSERT_TRUE(
      decoder.BulkInput({Sequence({"a"}), other_language}, 1, &range));
  EXPECT_THAT(InEdges(decoder, 1), ElementsAre("0:a/a+"));
  EXPECT_THAT(InEdges(decoder, 2), ElementsAre("0:a/a+"));
  EXPECT_EQ(decoder.input_lattice().in_edges(2)->elements()[0].language, 1);

  // A confident state decoder makes bulk nodes unconfident: a new child.
  setting.add_sub_state_decoder_setting()->set_type(
      proto::SubStateDecoderSetting::CONFIDENT_STATE_DECODER);
  decoder.ResetDecoderSetting(setting);
  range = {0, 0};
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a"})}, 1, &range));
  EXPECT_THAT(InEdges(decoder, 1), ElementsAre("0:a/a-"));
}

TEST(InputDecoderBulkTest, EmptySequenceClosesFromTheBulkStart) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  Range range{0, 0};
  ASSERT_TRUE(decoder.BulkInput({Sequence({}, -3.0f)}, 1, &range));
  EXPECT_EQ(range.end, 1);
  EXPECT_THAT(InEdges(decoder, 1), ElementsAre("0:/+"));
  PushSteps(&decoder, 1);
  range = {2, 2};
  ASSERT_TRUE(decoder.BulkInput({Sequence({}), Sequence({"q"})}, 1, &range));
  EXPECT_THAT(InEdges(decoder, 4), UnorderedElementsAre("2:/+", "3:/+"));
}

TEST(InputDecoderBulkTest, BadInputChangesNothing) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false, /*bulk_limit=*/6));
  PushSteps(&decoder, 2);
  Range range{2, 2};
  {
    absl::CaptureLogSink log;
    // Capacity 6 - 3 = 3 tokens.
    EXPECT_FALSE(decoder.BulkInput({Sequence({"a", "b"}), Sequence({"c", "d"})},
                                   1, &range));
    EXPECT_THAT(log.Messages(),
                ElementsAre("Failed to append bulk input due to lattice "
                            "capacity limitation."));
  }
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 3);
  EXPECT_EQ(range.end, 2);

  // Neither a new bulk input at the last vertex nor the open one.
  absl::CaptureLogSink log;
  for (Range bad : {Range{1, 1}, Range{2, 3}, Range{0, 2}}) {
    EXPECT_FALSE(decoder.BulkInput({Sequence({"a"})}, 1, &bad));
  }
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a"})}, 1, &range));
  EXPECT_TRUE(decoder.IsValidBulkInputRange({2, 4}));
  decoder.EndBulkInput();
  EXPECT_FALSE(decoder.IsValidBulkInputRange({2, 4}));
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 5);
}

TEST(InputDecoderBulkTest, PushAndResetCloseTheBulkInput) {
  InputDecoder decoder;
  decoder.ResetDecoderSetting(Setting(false));
  Range range{0, 0};
  ASSERT_TRUE(decoder.BulkInput({Sequence({"a"})}, 1, &range));
  EXPECT_EQ(decoder.bulk_start_vertex(), 0);
  decoder.Push({{"x", 0, 0}}, 0);
  EXPECT_EQ(decoder.bulk_start_vertex(), -1);
  EXPECT_FALSE(decoder.IsValidBulkInputRange({0, 3}));
  decoder.ResetFrom(2);
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 2);
  EXPECT_EQ(decoder.input_lattice().in_edges(2), nullptr);
  decoder.ResetFrom(5);
  EXPECT_EQ(decoder.input_lattice().vertex_count(), 2);
}

TEST(BulkInputLatticeBuilderTest, PruningKeepsInnerPrefixNodes) {
  struct NullDelegate : BulkInputLatticeBuilderDelegate {
    void OnBulkInputEdgeAdded(const InputToken&, InputType, bool, int,
                              int) override {}
    void OnBulkInputUpdateFinished(const std::vector<LeafNodeInfo>&,
                                   int) override {}
    void OnBulkInputResetFrom(int) override {}
  } delegate;
  BulkInputLatticeBuilder builder(&delegate, true, false);
  EXPECT_EQ(builder.PruneLeafNodes(), 1);
  ASSERT_TRUE(builder.Update({Sequence({"a", "b"}), Sequence({"a"}),
                              Sequence({"x"})},
                             0, 10));
  // Nodes: root, a, b, x; leaves 2, 1, 3. Pruning drops x and b, then a too
  // (a leaf itself), leaving the root.
  EXPECT_EQ(builder.PruneLeafNodes(), 1);
  EXPECT_TRUE(builder.nodes()[0].children.empty());
  ASSERT_TRUE(builder.Update({Sequence({"a", "b"}), Sequence({"a", "c"})}, 0,
                             10));
  EXPECT_EQ(builder.PruneLeafNodes(), 2);
  EXPECT_THAT(builder.nodes()[1].children, ElementsAre());
  EXPECT_TRUE(builder.leaves().empty());
}

TEST(BulkInputLatticeBuilderTest, ChildrenMatchByTokenAndConfidence) {
  InputDecoder decoder;  // takes the edges
  decoder.ResetDecoderSetting(Setting(false));
  Range range{0, 0};
  ASSERT_TRUE(decoder.BulkInput({}, 1, &range));
  BulkInputLatticeBuilder builder(&decoder, false, false);
  const InputToken a{"a", 26};
  const int unsure = builder.FindOrAddChild(a, 1, false, 0);
  const int sure = builder.FindOrAddChild(a, 2, true, 0);
  EXPECT_NE(unsure, sure);
  EXPECT_EQ(builder.FindOrAddChild(a, 3, true, 0), sure);  // type not matched
  EXPECT_NE(builder.FindOrAddChild({"a", 1}, 1, true, 0), sure);
  EXPECT_THAT(builder.nodes()[0].children, ElementsAre(1, 2, 3));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
