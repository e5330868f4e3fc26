#include "nlp/corvin/nlp/nlp_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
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

// Lattices.

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using Node = NLP_Graph::Node;
using Edge = NLP_Graph::Edge;
using Entries = std::vector<std::pair<unsigned long long, double>>;

FeatureVector Sparse(const Entries& entries) {
  FeatureVector v;
  for (const auto& entry : entries) v.PushBackSparse(entry);
  return v;
}

NLP_Edge Payload(std::string text, const Entries& features = {},
                 double total = 0.0) {
  NLP_Edge edge;
  edge.text = std::move(text);
  edge.ff_values = Sparse(features);
  edge.total_score = total;
  return edge;
}

// Scores every edge by the value of its feature 70000.
const FeatureVector& UnitWeights() {
  static const FeatureVector* weights = new FeatureVector(Sparse({{70000, 1}}));
  return *weights;
}

std::vector<std::pair<std::string, double>> TextsAndScores(
    const NLP_Graph& lattice, int n, bool unique) {
  std::vector<NBestHyp> nbest = {NBestHyp()};  // replaced, not appended to
  lattice.NBest(n, unique, &nbest);
  std::vector<std::pair<std::string, double>> result;
  for (const NBestHyp& hyp : nbest) result.emplace_back(hyp.text, hyp.score);
  return result;
}

TEST(NlpLatticeTest, EmptyLattice) {
  NLP_Graph lattice;
  lattice.Rescore(UnitWeights());
  std::vector<const Edge*> path;
  lattice.Traceback(&path);
  EXPECT_THAT(path, IsEmpty());
  EXPECT_EQ(lattice.Posterior(false, 1.0), 0.0);
  lattice.Prune(1.0);
  EXPECT_THAT(lattice.Nodes(), IsEmpty());
  EXPECT_THAT(lattice.CollectFeatures(), IsEmpty());
  EXPECT_THAT(TextsAndScores(lattice, 3, false), IsEmpty());
}

TEST(NlpLatticeTest, SingleEdgeRescoresAndNormalises) {
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  Edge* edge = lattice.NewEdge(s, t, Payload("w", {{70000, 1.0}}));
  lattice.Rescore(SparseFeatureVector());
  EXPECT_EQ(edge->GetItem().score, 0.0);

  SparseFeatureVector weights;
  weights.PushBack({70000, 2.0});
  lattice.Rescore(weights);
  EXPECT_EQ(edge->GetItem().score, 2.0);
  EXPECT_EQ(edge->GetItem().total_score, 2.0);
  std::vector<const Edge*> path;
  lattice.Traceback(&path);
  EXPECT_THAT(path, ElementsAre(edge));

  EXPECT_EQ(lattice.Posterior(false, 1.0), 2.0);
  EXPECT_EQ(edge->GetItem().total_score, 0.0);
  EXPECT_THAT(lattice.CollectFeatures(), ElementsAre(70000u));
}

TEST(NlpLatticeTest, ParallelEdgesShareTheMass) {
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  Edge* first = lattice.NewEdge(s, t, Payload("a", {{70000, 1.0}}));
  Edge* second = lattice.NewEdge(s, t, Payload("b", {{70000, 1.0}}));
  lattice.Rescore(UnitWeights());
  std::vector<const Edge*> path;
  lattice.Traceback(&path);
  EXPECT_THAT(path, ElementsAre(first));

  EXPECT_THAT(lattice.Posterior(false, 1.0), DoubleEq(1.0 + std::log(2.0)));
  EXPECT_THAT(first->GetItem().total_score, DoubleEq(-std::log(2.0)));
  EXPECT_THAT(second->GetItem().total_score, DoubleEq(-std::log(2.0)));
  EXPECT_EQ(lattice.Posterior(true, 1.0), 1.0);
  EXPECT_EQ(first->GetItem().total_score, 0.0);
  EXPECT_EQ(second->GetItem().total_score, 0.0);
}

TEST(NlpLatticeTest, MaxMarginalsAreRelativeToTheBestPath) {
  // s -a-> m -b-> t and s -c-> t, scored 1, 2 and 1.
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* m = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  Edge* a = lattice.NewEdge(s, m, Payload("a", {{70000, 1.0}}));
  Edge* b = lattice.NewEdge(m, t, Payload("b", {{70000, 2.0}}));
  Edge* c = lattice.NewEdge(s, t, Payload("c", {{70000, 1.0}}));
  lattice.Rescore(UnitWeights());
  EXPECT_EQ(b->GetItem().total_score, 3.0);
  EXPECT_EQ(lattice.Posterior(true, 2.0), 6.0);
  EXPECT_EQ(a->GetItem().total_score, 0.0);
  EXPECT_EQ(b->GetItem().total_score, 0.0);
  EXPECT_EQ(c->GetItem().total_score, -4.0);
  // With scale 0 every path weighs the same.
  lattice.Posterior(false, 0.0);
  EXPECT_THAT(c->GetItem().total_score, DoubleEq(-std::log(2.0)));
}

TEST(NlpLatticeDeathTest, BreachesStop) {
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  Edge* edge = lattice.NewEdge(s, t, Payload("w", {{100, 1.0}}));
  EXPECT_DEATH(lattice.Posterior(false, -1.0), "0.0 <= scale");
  EXPECT_DEATH(lattice.Posterior(false, std::nan("")), "0.0 <= scale");
  EXPECT_DEATH(lattice.CollectFeatures(),
               "std::numeric_limits<uint16_t>::max\\(\\) < fp");
  edge->MutableItem()->ff_values = FeatureVector(65537);
  EXPECT_DEATH(lattice.CollectFeatures(),
               "i <= std::numeric_limits<uint16_t>::max\\(\\)");
  edge->MutableItem()->ff_values = FeatureVector(3);
  EXPECT_THAT(lattice.CollectFeatures(), ElementsAre(0u, 1u, 2u));
  // The summed features of an n-best entry start without a dense part.
  lattice.Rescore(FeatureVector(3));
  std::vector<NBestHyp> nbest;
  EXPECT_DEATH(lattice.NBest(1, false, &nbest), "dense");

  lattice.NewEdge(t, s, Payload("back"));
  EXPECT_DEATH(lattice.Rescore(UnitWeights()), " this graph is cyclic");
  // Totals as read from a message: the search stops instead of going round.
  EXPECT_DEATH(lattice.NBest(1, false, &nbest), " this graph is cyclic");
}

// s -> a -> t with the best path, plus s -> t of lower score.
struct Triangle {
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* a = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  Edge* sa = lattice.NewEdge(s, a, Payload("x", {{70000, 1.0}}));
  Edge* at = lattice.NewEdge(a, t, Payload("y", {{70000, 2.0}}));
  Edge* st = lattice.NewEdge(s, t, Payload("z", {{70000, 1.0}}));
  Triangle() { lattice.Rescore(UnitWeights()); }
};

TEST(NlpLatticeTest, PruneKeepsTheBestEdgesAndThePath) {
  for (const double density : {1.0, std::nan(""), -5.0}) {
    SCOPED_TRACE(density);
    Triangle triangle;
    absl::CaptureLogSink capture;
    triangle.lattice.Prune(density);
    EXPECT_THAT(capture.Messages(), ElementsAre("graph_density: 1.5"));
    EXPECT_THAT(triangle.lattice.Edges(),
                ElementsAre(triangle.sa, triangle.at));
    EXPECT_EQ(triangle.lattice.Nodes().size(), 3u);
  }
}

TEST(NlpLatticeTest, PruneAboveTheDensityOnlyNormalises) {
  for (const double density : {1.5, 2.0, std::numeric_limits<double>::infinity()}) {
    Triangle triangle;
    triangle.lattice.Prune(density);
    EXPECT_EQ(triangle.lattice.Edges().size(), 3u);
    EXPECT_EQ(triangle.sa->GetItem().total_score, 0.0);
    EXPECT_EQ(triangle.st->GetItem().total_score, -2.0);
  }
}

TEST(NlpLatticeTest, PruneDropsWhatNoLongerJoinsASourceToASink) {
  // s -> a -> t scores 0; s -> b -> t scores -1 on each edge. Keeping three
  // edges keeps s -> b (created before b -> t), which then leads nowhere.
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* a = lattice.NewNode(NLP_Node());
  Node* b = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  Edge* sa = lattice.NewEdge(s, a, Payload("a"));
  lattice.NewEdge(s, b, Payload("b", {{70000, -1.0}}));
  Edge* at = lattice.NewEdge(a, t, Payload("c"));
  lattice.NewEdge(b, t, Payload("d", {{70000, -1.0}}));
  lattice.Rescore(UnitWeights());
  lattice.Prune(1.5);
  EXPECT_THAT(lattice.Edges(), ElementsAre(sa, at));
  EXPECT_THAT(lattice.Nodes(), ElementsAre(s, a, t));
}

TEST(NlpLatticeTest, NBestListsPathsBestFirst) {
  Triangle triangle;
  std::vector<NBestHyp> nbest;
  triangle.lattice.NBest(5, false, &nbest);
  ASSERT_EQ(nbest.size(), 2u);
  EXPECT_EQ(nbest[0].text, "x y");
  EXPECT_EQ(nbest[0].score, 3.0);
  EXPECT_THAT(nbest[0].ff_values.sparse(), ElementsAre(Pair(70000u, 3.0)));
  EXPECT_EQ(nbest[1].text, "z");
  EXPECT_EQ(nbest[1].score, 1.0);
  EXPECT_THAT(nbest[1].ff_values.sparse(), ElementsAre(Pair(70000u, 1.0)));

  EXPECT_THAT(TextsAndScores(triangle.lattice, 1, false),
              ElementsAre(Pair("x y", 3.0)));
  EXPECT_THAT(TextsAndScores(triangle.lattice, 0, false), IsEmpty());
  EXPECT_THAT(TextsAndScores(triangle.lattice, -1, true), IsEmpty());
}

TEST(NlpLatticeTest, UniqueDropsRepeatedTexts) {
  // "x" + "" scores 2, "" + "x" scores 1.
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* a = lattice.NewNode(NLP_Node());
  Node* b = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  lattice.NewEdge(s, a, Payload("x", {{70000, 2.0}}));
  lattice.NewEdge(a, t, Payload(""));
  lattice.NewEdge(s, b, Payload(""));
  lattice.NewEdge(b, t, Payload("x", {{70000, 1.0}}));
  lattice.Rescore(UnitWeights());
  EXPECT_THAT(TextsAndScores(lattice, 5, true), ElementsAre(Pair("x", 2.0)));
  EXPECT_THAT(TextsAndScores(lattice, 5, false),
              ElementsAre(Pair("x", 2.0), Pair("x", 1.0)));
}

TEST(NlpLatticeTest, TiesGoToTheOneBestPath) {
  // Two equal paths; the one-best path takes the edge into t created first.
  for (const bool upper_first : {true, false}) {
    NLP_Graph lattice;
    Node* s = lattice.NewNode(NLP_Node());
    Node* u = lattice.NewNode(NLP_Node());
    Node* l = lattice.NewNode(NLP_Node());
    Node* t = lattice.NewNode(NLP_Node());
    lattice.NewEdge(s, u, Payload("upper"));
    lattice.NewEdge(s, l, Payload("lower"));
    if (upper_first) lattice.NewEdge(u, t, Payload("end"));
    lattice.NewEdge(l, t, Payload("end"));
    if (!upper_first) lattice.NewEdge(u, t, Payload("end"));
    lattice.Rescore(UnitWeights());
    std::vector<const Edge*> path;
    lattice.Traceback(&path);
    const std::string best = upper_first ? "upper end" : "lower end";
    EXPECT_EQ(NLP_Graph::Join(path, " ").first, best);
    const auto nbest = TextsAndScores(lattice, 2, false);
    ASSERT_EQ(nbest.size(), 2u);
    EXPECT_EQ(nbest[0].first, best);
  }
}

TEST(NlpLatticeTest, SelfLoopsTakeNoPartInPaths) {
  Triangle triangle;
  Edge* loop = triangle.lattice.NewEdge(triangle.a, triangle.a,
                                        Payload("loop", {{70000, 5.0}}));
  Edge* source_loop =
      triangle.lattice.NewEdge(triangle.s, triangle.s, Payload("again"));
  // The loops' own totals, whatever they were, change nothing.
  loop->MutableItem()->total_score = 100.0;
  source_loop->MutableItem()->total_score = 100.0;
  triangle.lattice.Rescore(UnitWeights());
  triangle.lattice.Rescore(UnitWeights());
  EXPECT_EQ(triangle.at->GetItem().total_score, 3.0);
  EXPECT_EQ(loop->GetItem().total_score, 6.0);
  std::vector<const Edge*> path;
  triangle.lattice.Traceback(&path);
  EXPECT_THAT(path, ElementsAre(triangle.sa, triangle.at));
  EXPECT_THAT(TextsAndScores(triangle.lattice, 5, false),
              ElementsAre(Pair("x y", 3.0), Pair("z", 1.0)));
}

// Every source-to-sink path of `lattice` with its total score.
void AllPaths(const Node* node, double score, std::vector<double>* scores) {
  if (node->OutEdges().empty()) {
    scores->push_back(score);
    return;
  }
  for (const Edge* edge : node->OutEdges()) {
    AllPaths(edge->Head(), score + edge->GetItem().score, scores);
  }
}

TEST(NlpLatticeTest, NBestMatchesEnumerationOnAWideLattice) {
  // Seven layers of three parallel edges: 2187 paths, far more than the
  // search keeps queued.
  NLP_Graph lattice;
  Node* prev = lattice.NewNode(NLP_Node());
  Node* const source = prev;
  unsigned state = 12345;
  for (int layer = 0; layer < 7; ++layer) {
    Node* next = lattice.NewNode(NLP_Node());
    for (int k = 0; k < 3; ++k) {
      state = state * 1103515245u + 12345u;
      const double score = static_cast<double>((state >> 16) % 1000) / 7.0;
      lattice.NewEdge(prev, next,
                      Payload(std::to_string(layer * 3 + k), {{70000, score}}));
    }
    prev = next;
  }
  lattice.Rescore(UnitWeights());
  std::vector<double> expected;
  AllPaths(source, 0.0, &expected);
  std::sort(expected.begin(), expected.end(), std::greater<double>());

  for (const int n : {1, 60, 600}) {
    std::vector<NBestHyp> nbest;
    lattice.NBest(n, false, &nbest);
    ASSERT_EQ(nbest.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(nbest[i].score, expected[i], 1e-9) << i;
      // The entry's own features sum to its score.
      EXPECT_NEAR(nbest[i].ff_values.DotProduct(UnitWeights()), nbest[i].score,
                  1e-9);
    }
  }
}

TEST(NlpLatticeTest, JoinKeepsEmptyTexts) {
  NLP_Graph lattice;
  Node* s = lattice.NewNode(NLP_Node());
  Node* a = lattice.NewNode(NLP_Node());
  Node* t = lattice.NewNode(NLP_Node());
  const Edge* first = lattice.NewEdge(s, a, Payload("a", {{70001, 1.0}}));
  const Edge* second =
      lattice.NewEdge(a, t, Payload("", {{70001, 2.0}, {70002, 1.0}}));
  const auto joined = NLP_Graph::Join({first, second}, "-");
  EXPECT_EQ(joined.first, "a-");
  EXPECT_THAT(joined.second.sparse(),
              ElementsAre(Pair(70001u, 3.0), Pair(70002u, 1.0)));
  const auto empty = NLP_Graph::Join({}, "-");
  EXPECT_EQ(empty.first, "");
  EXPECT_TRUE(empty.second.sparse().empty());
  EXPECT_TRUE(empty.second.dense().empty());
}

TEST(NlpLatticeTest, SavedFormRoundTrips) {
  Triangle triangle;
  corvin_base::GraphPB pb;
  triangle.lattice.Serialize(&pb);
  ASSERT_EQ(pb.edge_size(), 3);
  EXPECT_EQ(pb.edge(1).GetExtension(nlp_edge).text(), "y");
  EXPECT_EQ(pb.edge(1).GetExtension(nlp_edge).total_score(), 3.0);
  EXPECT_FALSE(pb.node(0).HasExtension(nlp_node));

  NLP_Graph back;
  ASSERT_TRUE(back.Deserialize(pb).ok());
  ASSERT_EQ(back.Nodes().size(), 3u);
  std::vector<const Edge*> edges(back.Edges().begin(), back.Edges().end());
  ASSERT_EQ(edges.size(), 3u);
  const std::vector<const Edge*> originals = {triangle.sa, triangle.at,
                                              triangle.st};
  for (int i = 0; i < 3; ++i) {
    const NLP_Edge& got = edges[i]->GetItem();
    const NLP_Edge& want = originals[i]->GetItem();
    EXPECT_NE(edges[i], originals[i]);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.score, want.score);
    EXPECT_EQ(got.total_score, want.total_score);
    EXPECT_EQ(got.ff_values.sparse(), want.ff_values.sparse());
  }
  EXPECT_EQ(edges[0]->Head(), edges[1]->Tail());
  EXPECT_EQ(edges[0]->Tail(), edges[2]->Tail());
  corvin_base::GraphPB again;
  back.Serialize(&again);
  EXPECT_EQ(again.SerializeAsString(), pb.SerializeAsString());

  // An edge without the payload reads as defaults.
  pb.mutable_edge(0)->ClearExtension(nlp_edge);
  ASSERT_TRUE(back.Deserialize(pb).ok());
  const NLP_Edge& bare = (*back.Edges().begin())->GetItem();
  EXPECT_EQ(bare.text, "");
  EXPECT_EQ(bare.total_score, 0.0);
  EXPECT_TRUE(bare.ff_values.sparse().empty());
}

}  // namespace
}  // namespace corvin_nlp
