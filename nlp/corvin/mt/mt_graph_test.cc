#include "nlp/corvin/mt/mt_graph.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/mt_graph.pb.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"

namespace corvin_mt {
namespace {

using ::testing::ElementsAre;

// source → middle → sink, and a second edge source → sink.
void Fill(MT_Graph* graph, const ChartEdge* chart_edge) {
  MT_Node covered;
  auto* source = graph->NewNode(MT_Node());
  covered.coverage = {true, false};
  auto* middle = graph->NewNode(covered);
  auto* sink = graph->NewNode(MT_Node());
  MT_Edge edge;
  edge.src_phrase.words = {"a"};
  edge.trg_phrase.words = {"x"};
  edge.trg_phrase.src_words = {"a"};
  edge.trg_phrase.s2t_alignment = 1;
  edge.span_begin = 0;
  edge.span_end = 1;
  edge.text = "x";
  edge.score = 0.5;
  edge.ff_values.PushBackSparse({7, 1.5});
  edge.chart_edge = chart_edge;
  graph->NewEdge(source, middle, edge);
  edge.src_phrase.words = {"b"};
  edge.trg_phrase.words = {"y", "z"};
  edge.span_begin = 1;
  edge.span_end = 2;
  graph->NewEdge(middle, sink, edge);
  edge.src_phrase.words = {"a", "b"};
  edge.span_begin = 0;
  graph->NewEdge(source, sink, edge);
  graph->ff_map()[7] = "OFFLINE_PHRASE";
  graph->ff_map()[3] = "OFFLINE_LM";
}

TEST(MTGraphTest, ReadsBackItsOwnMessage) {
  const ChartEdge chart_edge;
  MT_Graph graph;
  Fill(&graph, &chart_edge);
  corvin_base::GraphPB pb;
  graph.Serialize(&pb);
  // Source and sink carry no coverage bools; the middle node two, unpacked.
  const MT_NodePB& source_pb =
      pb.node(0).GetExtension(corvin_nlp::nlp_node).GetExtension(mt_node);
  EXPECT_EQ(source_pb.coverage_size(), 0);
  EXPECT_EQ(pb.node(1)
                .GetExtension(corvin_nlp::nlp_node)
                .GetExtension(mt_node)
                .SerializeAsString(),
            std::string("\x10\x01\x10\x00", 4));
  ASSERT_EQ(pb.GetExtension(mt_graph).item_size(), 2);
  EXPECT_EQ(pb.GetExtension(mt_graph).item(0).fp(), 3u);

  MT_Graph back;
  ASSERT_TRUE(back.Deserialize(pb).ok());
  EXPECT_EQ(back.ff_map(), graph.ff_map());
  ASSERT_EQ(back.Nodes().size(), 3u);
  std::vector<std::vector<bool>> coverages;
  for (const auto* node : back.Nodes()) {
    coverages.push_back(static_cast<const MT_Node&>(node->GetItem()).coverage);
  }
  EXPECT_THAT(coverages, ElementsAre(std::vector<bool>{},
                                     std::vector<bool>{true, false},
                                     std::vector<bool>{}));
  ASSERT_EQ(back.Edges().size(), 3u);
  auto original = graph.Edges().begin();
  for (const auto* edge : back.Edges()) {
    const auto& mt = static_cast<const MT_Edge&>(edge->GetItem());
    const auto& want = static_cast<const MT_Edge&>((*original)->GetItem());
    EXPECT_EQ(mt.src_phrase, want.src_phrase);
    EXPECT_EQ(mt.trg_phrase.words, want.trg_phrase.words);
    EXPECT_EQ(mt.trg_phrase.s2t_alignment, 1u);
    EXPECT_EQ(mt.span_begin, want.span_begin);
    EXPECT_EQ(mt.span_end, want.span_end);
    EXPECT_EQ(mt.text, "x");
    EXPECT_EQ(mt.score, 0.5);
    EXPECT_EQ(mt.chart_edge, nullptr);
    EXPECT_NE(want.chart_edge, nullptr);
    ++original;
  }
  corvin_base::GraphPB again;
  back.Serialize(&again);
  EXPECT_EQ(again.SerializeAsString(), pb.SerializeAsString());
}

TEST(MTGraphTest, PackedCoverageIsRead) {
  corvin_base::GraphPB pb;
  corvin_base::NodePB* node = pb.add_node();
  node->set_id(0);
  ASSERT_TRUE(node->MutableExtension(corvin_nlp::nlp_node)
                  ->MutableExtension(mt_node)
                  ->ParseFromString(std::string("\x12\x03\x01\x00\x01", 5)));
  MT_Graph graph;
  ASSERT_TRUE(graph.Deserialize(pb).ok());
  EXPECT_EQ(static_cast<const MT_Node&>((*graph.Nodes().begin())->GetItem())
                .coverage,
            (std::vector<bool>{true, false, true}));
}

TEST(MTGraphTest, BadMessagesLeaveItEmpty) {
  MT_Graph good;
  Fill(&good, nullptr);
  corvin_base::GraphPB good_pb;
  good.Serialize(&good_pb);
  std::vector<corvin_base::GraphPB> bad(3, good_pb);
  auto* repeated = bad[0].MutableExtension(mt_graph)->add_item();
  repeated->set_fp(7);
  repeated->set_name("again");
  bad[1].mutable_edge(0)->add_tail(2);
  bad[2].mutable_edge(1)->set_head(99);
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    MT_Graph graph;
    Fill(&graph, nullptr);
    EXPECT_EQ(graph.Deserialize(bad[i]).code(),
              absl::StatusCode::kInvalidArgument);
    EXPECT_TRUE(graph.Nodes().empty());
    EXPECT_TRUE(graph.Edges().empty());
    EXPECT_TRUE(graph.ff_map().empty());
  }
}

}  // namespace
}  // namespace corvin_mt
