// The machine-translation and chart layers of saved graphs, and the
// registration of every extension of the phrase-decoder schemas.
#include <string>

#include "gtest/gtest.h"
#include "nlp/corvin/base/graph.pb.h"
#include "nlp/corvin/mt/chart.pb.h"
#include "nlp/corvin/mt/ff_spec.pb.h"
#include "nlp/corvin/mt/mt_graph.pb.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"
#include "util/coding/wire_format_testing.h"

namespace corvin_mt {
namespace {

using wire_format_testing::LengthDelimited;
using wire_format_testing::Tag;
using wire_format_testing::Varint;
using wire_format_testing::VarintField;

TEST(MtGraphMessagesTest, LatticeEdgeRoundTrips) {
  corvin_base::EdgePB edge;
  corvin_nlp::NLP_EdgePB* nlp = edge.MutableExtension(corvin_nlp::nlp_edge);
  nlp->set_text("x");
  nlp->set_score(1.5);
  nlp->set_total_score(2.5);
  auto* sparse = nlp->mutable_ff_values()->add_sparse();
  sparse->set_id(70000);
  sparse->set_value(1.0);
  MT_EdgePB* mt = nlp->MutableExtension(mt_edge);
  mt->mutable_span()->set_begin(2);
  mt->mutable_span()->set_end(3);
  mt->mutable_src_phrase()->add_word("Haus");
  mt->mutable_trg_phrase()->add_word("house");
  const std::string bytes = edge.SerializeAsString();

  corvin_base::EdgePB back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  const corvin_nlp::NLP_EdgePB& read = back.GetExtension(corvin_nlp::nlp_edge);
  EXPECT_TRUE(read.unknown_fields().empty());
  ASSERT_TRUE(read.HasExtension(mt_edge));
  EXPECT_EQ(read.GetExtension(mt_edge).span().end(), 3);
  EXPECT_EQ(read.GetExtension(mt_edge).trg_phrase().word(0), "house");
  EXPECT_EQ(read.score(), 1.5);
  EXPECT_EQ(back.SerializeAsString(), bytes);
}

TEST(MtGraphMessagesTest, NodeCoverageAndUnusedNumbers) {
  MT_NodePB node;
  ASSERT_TRUE(node.ParseFromString("\x08\x01"));
  EXPECT_EQ(node.coverage_size(), 0);
  EXPECT_EQ(node.SerializeAsString(), "\x08\x01");

  ASSERT_TRUE(
      node.ParseFromString(LengthDelimited(2, std::string("\x01\x00\x01", 3))));
  ASSERT_EQ(node.coverage_size(), 3);
  EXPECT_FALSE(node.coverage(1));
  EXPECT_EQ(node.SerializeAsString(),
            std::string("\x10\x01\x10\x00\x10\x01", 6));
}

TEST(MtGraphMessagesTest, FilterReasonsAreClosed) {
  for (int value = 0; value <= 12; ++value) {
    EXPECT_TRUE(TrgPhrasePB_FilterReason_IsValid(value)) << value;
  }
  EXPECT_FALSE(TrgPhrasePB_FilterReason_IsValid(13));
  EXPECT_FALSE(TrgPhrasePB_FilterReason_IsValid(-1));
  EXPECT_EQ(TrgPhrasePB_FilterReason_Name(TrgPhrasePB::DUPLICATE_REMOVAL),
            "DUPLICATE_REMOVAL");
  EXPECT_EQ(TrgPhrasePB_FilterReason_Name(TrgPhrasePB::REACTIVATED),
            "REACTIVATED");

  TrgPhrasePB phrase;
  ASSERT_TRUE(phrase.ParseFromString(VarintField(7, 13) + VarintField(4, 1)));
  EXPECT_FALSE(phrase.has_filter_reason());
  EXPECT_EQ(phrase.filter_reason(), TrgPhrasePB::NOT_FILTERED);
  EXPECT_EQ(phrase.s2t_alignment(), 1u);
  EXPECT_EQ(phrase.SerializeAsString(), VarintField(4, 1) + VarintField(7, 13));
}

TEST(ChartMessagesTest, EmptyChartNodePayloadIsThreeBytes) {
  corvin_base::NodePB node;
  node.MutableExtension(chart_node);
  EXPECT_EQ(node.SerializeAsString(), std::string("\x82\x19\x00", 3));
  corvin_base::NodePB back;
  ASSERT_TRUE(back.ParseFromString(node.SerializeAsString()));
  EXPECT_TRUE(back.HasExtension(chart_node));
}

TEST(ChartMessagesTest, SpansAndScores) {
  ChartEdgePB edge;
  edge.mutable_span()->set_begin(-1);
  edge.mutable_span()->set_end(0);
  edge.set_score(0);
  const std::string span =
      Tag(1, 0) + std::string(9, '\xFF') + "\x01" + VarintField(2, 0);
  EXPECT_EQ(edge.SerializeAsString(),
            LengthDelimited(3, span) + Tag(4, 1) + std::string(8, '\0'));
  ChartEdgePB back;
  ASSERT_TRUE(back.ParseFromString(edge.SerializeAsString()));
  EXPECT_EQ(back.span().begin(), -1);
  EXPECT_TRUE(back.has_score());
}

// A chart as the phrase decoder saves one: spec, tablet, the pseudo-edge
// "<S>" and a one-edge graph.
ChartPB SampleChart() {
  ChartPB chart;
  chart.mutable_spec()->add_configs()->set_label(
      "mttrain_srclang=de,mttrain_trglang=en");
  PhraseTabletPB* pt = chart.mutable_pt();
  pt->set_config_label("mttrain_srclang=de,mttrain_trglang=en");
  pt->set_src_text("Haus");
  pt->add_ffs()->set_name("OFFLINE_PHRASE");
  pt->mutable_ffs(0)->add_weights(0.5);
  PhraseTabletPB_Item* item = pt->add_item();
  item->mutable_src_phrase()->add_word("Haus");
  TrgPhrasePB* trg = item->add_trg_phrases();
  trg->add_word("house");
  trg->add_src_word("Haus");
  trg->set_s2t_alignment(1);
  trg->set_t2s_alignment(1);
  trg->set_score(-0.25);

  ChartEdgePB* initial = chart.mutable_initial()->MutableExtension(chart_edge);
  initial->mutable_src_phrase()->add_word("<S>");
  initial->mutable_trg_phrase()->add_word("<S>");
  initial->mutable_trg_phrase()->mutable_ffs()->add_dense(0);
  initial->mutable_span()->set_begin(-1);
  initial->mutable_span()->set_end(0);
  initial->set_score(0);

  corvin_base::GraphPB* graph = chart.mutable_chart();
  for (int id = 0; id < 2; ++id) {
    corvin_base::NodePB* node = graph->add_node();
    node->set_id(id);
    node->MutableExtension(chart_node);
  }
  graph->mutable_node(0)->add_out_edge(0);
  graph->mutable_node(1)->add_in_edge(0);
  corvin_base::EdgePB* edge = graph->add_edge();
  edge->set_id(0);
  edge->add_tail(0);
  edge->set_head(1);
  ChartEdgePB* payload = edge->MutableExtension(chart_edge);
  *payload->mutable_src_phrase() = item->src_phrase();
  *payload->mutable_trg_phrase() = *trg;
  payload->mutable_trg_phrase()->clear_score();
  payload->mutable_span()->set_end(1);
  payload->set_score(-0.25);
  return chart;
}

TEST(ChartMessagesTest, ChartRoundTrips) {
  const ChartPB chart = SampleChart();
  const std::string bytes = chart.SerializeAsString();
  ChartPB back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.SerializeAsString(), bytes);
  EXPECT_EQ(back.final().GetExtension(chart_edge).span().begin(), 0);
  EXPECT_FALSE(back.has_final());
  const ChartEdgePB& edge = back.chart().edge(0).GetExtension(chart_edge);
  EXPECT_EQ(edge.trg_phrase().word(0), "house");
  EXPECT_FALSE(edge.trg_phrase().has_score());
  EXPECT_EQ(back.pt().item(0).trg_phrases(0).score(), -0.25);
  EXPECT_FALSE(back.pt().has_preproc());
  EXPECT_EQ(back.pt().preproc().tokens_size(), 0);
  EXPECT_TRUE(back.IsInitialized());
  EXPECT_EQ(back.GetTypeName(), "corvin_mt.ChartPB");
  EXPECT_EQ(PhraseTabletPB_Item().GetTypeName(),
            "corvin_mt.PhraseTabletPB.Item");
}

TEST(ChartMessagesTest, BrokenBytesFailToParse) {
  const std::string bytes = SampleChart().SerializeAsString();
  ChartPB chart;
  EXPECT_FALSE(chart.ParseFromString(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(chart.ParseFromString(Tag(5, 2) + Varint(100) + "\x0A"));
  EXPECT_FALSE(
      chart.ParseFromString(Tag(2, 2) + Varint(2) + Tag(2, 0) + "\x80"));
  corvin_base::GraphPB graph;
  EXPECT_FALSE(graph.ParseFromString(Tag(1, 2) + Varint(3) + "\x08"));
  EXPECT_FALSE(graph.ParseFromString(Tag(2, 2) + Varint(2) + "\x18\xFF"));
}

// Whether bytes of the extension parse into it, not into the unknown
// fields: the extension is registered.
template <typename Extendee, typename Identifier>
::testing::AssertionResult Registered(const Identifier& identifier) {
  Extendee written;
  written.MutableExtension(identifier);
  Extendee read;
  if (!read.ParseFromString(written.SerializeAsString())) {
    return ::testing::AssertionFailure() << "does not parse";
  }
  if (!read.HasExtension(identifier) || !read.unknown_fields().empty()) {
    return ::testing::AssertionFailure() << "kept as an unknown field";
  }
  return ::testing::AssertionSuccess();
}

// Every extension of the schemas is registered at start-up.
TEST(ExtensionRegistryTest, EveryExtensionIsRegistered) {
  EXPECT_TRUE(Registered<corvin_base::NodePB>(corvin_nlp::nlp_node));
  EXPECT_TRUE(Registered<corvin_base::EdgePB>(corvin_nlp::nlp_edge));
  EXPECT_TRUE(Registered<corvin_base::EdgePB>(corvin_nlp::nlp_hyperedge));
  EXPECT_TRUE(Registered<corvin_base::GraphPB>(mt_graph));
  EXPECT_TRUE(Registered<corvin_nlp::NLP_NodePB>(mt_node));
  EXPECT_TRUE(Registered<corvin_nlp::NLP_EdgePB>(mt_edge));
  EXPECT_TRUE(Registered<corvin_base::NodePB>(chart_node));
  EXPECT_TRUE(Registered<corvin_base::EdgePB>(chart_edge));
  EXPECT_TRUE(Registered<FFSpec_FF>(ff_forced_spec));
  EXPECT_TRUE(Registered<FFSpec_FF>(ff_lex_reord_spec));
  EXPECT_TRUE(Registered<FFSpec_FF>(ff_psd_spec));
  EXPECT_TRUE(Registered<FFSpec_FF_Config>(ff_lm_config_spec));
  EXPECT_TRUE(Registered<FFSpec_FF_Config>(ff_psd_config_spec));
  EXPECT_TRUE(Registered<FFSpec_FF_Config>(ff_offline_lm_spec));
}

}  // namespace
}  // namespace corvin_mt
