#include <string>

#include "gtest/gtest.h"
#include "nlp/corvin/base/graph.pb.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"
#include "util/coding/wire_format_testing.h"

namespace corvin_nlp {
namespace {

using wire_format_testing::LengthDelimited;
using wire_format_testing::Tag;
using wire_format_testing::Varint;
using wire_format_testing::VarintField;

TEST(NlpGraphMessagesTest, EdgePayloadRoundTrips) {
  corvin_base::EdgePB edge;
  edge.set_id(4);
  edge.add_tail(1);
  edge.set_head(2);
  NLP_EdgePB* payload = edge.MutableExtension(nlp_edge);
  payload->set_text("x");
  payload->set_score(1.5);
  payload->set_total_score(2.5);
  auto* sparse = payload->mutable_ff_values()->add_sparse();
  sparse->set_id(70000);
  sparse->set_value(1.0);
  const std::string bytes = edge.SerializeAsString();

  corvin_base::EdgePB back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  ASSERT_TRUE(back.HasExtension(nlp_edge));
  EXPECT_TRUE(back.unknown_fields().empty());
  const NLP_EdgePB& read = back.GetExtension(nlp_edge);
  EXPECT_EQ(read.text(), "x");
  EXPECT_EQ(read.total_score(), 2.5);
  EXPECT_EQ(read.ff_values().sparse(0).id(), 70000u);
  EXPECT_EQ(back.SerializeAsString(), bytes);
  EXPECT_FALSE(back.HasExtension(nlp_hyperedge));
}

TEST(NlpGraphMessagesTest, MissingPayloadReadsAsDefaults) {
  const corvin_base::EdgePB edge;
  EXPECT_EQ(edge.id(), 0);
  EXPECT_EQ(edge.head(), 0);
  const NLP_EdgePB& payload = edge.GetExtension(nlp_edge);
  EXPECT_EQ(payload.text(), "");
  EXPECT_EQ(payload.score(), 0);
  EXPECT_EQ(payload.ff_values().sparse_size(), 0);
  EXPECT_EQ(edge.GetExtension(nlp_hyperedge).rule().token_size(), 0);
}

TEST(NlpGraphMessagesTest, UnknownNumbersAreKept) {
  // An extension number nothing declares, and a plain unknown field.
  const std::string bytes = VarintField(1, 3) +
                            LengthDelimited(500, VarintField(1, 9)) +
                            VarintField(7, 1);
  corvin_base::NodePB node;
  ASSERT_TRUE(node.ParseFromString(bytes));
  EXPECT_EQ(node.id(), 3);
  EXPECT_EQ(node.SerializeAsString(), bytes);
  corvin_base::EdgePB edge;
  ASSERT_TRUE(edge.ParseFromString(bytes));
  EXPECT_EQ(edge.SerializeAsString(), bytes);
}

TEST(NlpGraphMessagesTest, RepeatedIdsReadPackedAndWriteUnpacked) {
  const std::string packed =
      LengthDelimited(2, Varint(5) + Varint(6)) + LengthDelimited(3, Varint(7));
  corvin_base::NodePB node;
  ASSERT_TRUE(node.ParseFromString(packed));
  ASSERT_EQ(node.in_edge_size(), 2);
  EXPECT_EQ(node.in_edge(1), 6);
  EXPECT_EQ(node.SerializeAsString(),
            VarintField(2, 5) + VarintField(2, 6) + VarintField(3, 7));

  corvin_base::EdgePB edge;
  edge.add_tail(-1);
  EXPECT_EQ(edge.SerializeAsString(), VarintField(2, ~0ull));
  EXPECT_EQ(edge.SerializeAsString().size(), 11u);
}

TEST(NlpGraphMessagesTest, RuleTokenTypesAreClosed) {
  RulePB::Token token;
  ASSERT_TRUE(token.ParseFromString(VarintField(2, 3)));
  EXPECT_FALSE(token.has_type());
  EXPECT_EQ(token.type(), RulePB::TERMINAL);
  EXPECT_EQ(token.SerializeAsString(), VarintField(2, 3));

  ASSERT_TRUE(token.ParseFromString(VarintField(2, 2)));
  EXPECT_EQ(token.type(), RulePB::NONTERMINAL);

  EXPECT_TRUE(RulePB_Type_IsValid(1));
  EXPECT_TRUE(RulePB_Type_IsValid(2));
  EXPECT_FALSE(RulePB_Type_IsValid(0));
  EXPECT_EQ(RulePB_Type_Name(RulePB::NONTERMINAL), "NONTERMINAL");
  EXPECT_EQ(RulePB_Type_Name(static_cast<RulePB_Type>(3)), "");
  RulePB_Type type = RulePB::TERMINAL;
  EXPECT_FALSE(RulePB_Type_Parse("nonterminal", &type));
  EXPECT_EQ(type, RulePB::TERMINAL);
  EXPECT_TRUE(RulePB_Type_Parse("NONTERMINAL", &type));
  EXPECT_EQ(type, RulePB::NONTERMINAL);
}

TEST(NlpGraphMessagesTest, TypeNames) {
  EXPECT_EQ(corvin_base::GraphPB().GetTypeName(), "corvin_base.GraphPB");
  EXPECT_EQ(NLP_HyperedgePB().GetTypeName(), "corvin_nlp.NLP_HyperedgePB");
  EXPECT_EQ(RulePB::Token().GetTypeName(), "corvin_nlp.RulePB.Token");
}

TEST(NlpGraphMessagesTest, TruncatedGraphsFailToParse) {
  corvin_base::GraphPB graph;
  EXPECT_FALSE(graph.ParseFromString(Tag(1, 2) + Varint(5) + "\x08"));
  EXPECT_FALSE(graph.ParseFromString(Tag(2, 2) + Varint(2) + "\x08\x80"));
}

}  // namespace
}  // namespace corvin_nlp
