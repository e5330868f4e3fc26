// The NLP hypergraph: conversion, rescoring, traceback, the lazy k-best
// search, posteriors and pruning.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/base/graph.pb.h"
#include "nlp/corvin/nlp/nlp_graph.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"

namespace corvin_nlp {
namespace {

using ::testing::DoubleEq;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAreArray;

using HgNode = NLP_Hypergraph::Node;
using HgEdge = NLP_Hypergraph::Edge;
using Antecedent = NLP_Hypergraph::Antecedent;

FeatureVector Feature(double value) {
  FeatureVector v;
  v.PushBackSparse({70000, value});
  return v;
}

const FeatureVector& HgUnitWeights() {
  static const FeatureVector* weights = new FeatureVector(Feature(1.0));
  return *weights;
}

Rule::Yield Words(const std::vector<std::string>& words) {
  Rule::Yield yield;
  for (const std::string& word : words) {
    yield.emplace_back(word, word == Rule::kNonterminalSymbol
                                 ? RulePB::NONTERMINAL
                                 : RulePB::TERMINAL);
  }
  return yield;
}

// A hyperedge whose score, after rescoring with UnitWeights, is `score`.
NLP_Hyperedge Payload(const std::vector<std::string>& words, double score) {
  NLP_Hyperedge edge;
  edge.rule = Rule(Words(words));
  edge.ff_values = Feature(score);
  return edge;
}

std::vector<std::pair<std::string, double>> TextsAndScores(
    const NLP_Hypergraph& graph, int n, bool unique) {
  std::vector<NBestHyp> nbest = {NBestHyp()};  // replaced, not appended to
  graph.NBest(n, unique, &nbest);
  std::vector<std::pair<std::string, double>> result;
  for (const NBestHyp& hyp : nbest) result.emplace_back(hyp.text, hyp.score);
  return result;
}

TEST(NlpHypergraphTest, ConvertsALatticeLeftBranching) {
  NLP_Graph lattice;
  NLP_Graph::Node* n0 = lattice.NewNode(NLP_Node());
  NLP_Graph::Node* n1 = lattice.NewNode(NLP_Node());
  NLP_Graph::Node* n2 = lattice.NewNode(NLP_Node());
  NLP_Edge a;
  a.text = "a";
  a.ff_values = Feature(1.0);
  a.score = 7.0;
  a.total_score = 8.0;
  NLP_Edge b;
  b.text = "b";
  b.ff_values = Feature(2.0);
  lattice.NewEdge(n0, n1, a);
  lattice.NewEdge(n1, n2, b);

  NLP_Hypergraph graph;
  graph.NewNode(NLP_Node());  // replaced
  graph.Convert(lattice);
  ASSERT_EQ(graph.Nodes().size(), 2u);
  const std::vector<const HgEdge*> edges(graph.Edges().begin(),
                                       graph.Edges().end());
  ASSERT_EQ(edges.size(), 2u);
  const HgNode* first = *graph.Nodes().begin();
  EXPECT_THAT(edges[0]->Tail(), IsEmpty());
  EXPECT_EQ(edges[0]->Head(), first);
  EXPECT_EQ(edges[0]->GetItem().rule.yield().AsString(" "), "a");
  EXPECT_EQ(edges[0]->GetItem().rule.Arity(), 0);
  EXPECT_EQ(edges[0]->GetItem().score, 7.0);
  EXPECT_EQ(edges[0]->GetItem().total_score, 8.0);
  EXPECT_THAT(edges[1]->Tail(), ElementsAre(first));
  EXPECT_EQ(edges[1]->GetItem().rule.yield().AsString(" "), "<X> b");
  EXPECT_EQ(edges[1]->GetItem().rule.Arity(), 1);
  EXPECT_THAT(edges[1]->GetItem().ff_values.sparse(),
              ElementsAre(Pair(70000u, 2.0)));

  graph.Rescore(HgUnitWeights());
  EXPECT_EQ(edges[1]->GetItem().total_score, 3.0);
  std::vector<Antecedent> derivation;
  graph.Traceback(&derivation);
  ASSERT_EQ(derivation.size(), 2u);
  EXPECT_EQ(derivation[0].edge, edges[1]);
  EXPECT_EQ(derivation[0].yield.AsString(" "), "<X> b");
  EXPECT_EQ(derivation[0].score, 3.0);
  EXPECT_EQ(derivation[1].edge, edges[0]);
  EXPECT_EQ(derivation[1].yield.AsString(" "), "a b");
  EXPECT_EQ(derivation[1].score, 1.0);
  const auto joined = NLP_Hypergraph::Join(derivation, "_");
  EXPECT_EQ(joined.first, "a_b");
  EXPECT_THAT(joined.second.sparse(), ElementsAre(Pair(70000u, 3.0)));

  graph.Convert(NLP_Graph());
  EXPECT_THAT(graph.Nodes(), IsEmpty());
  EXPECT_THAT(graph.Edges(), IsEmpty());
}

TEST(NlpHypergraphTest, EmptyHypergraph) {
  NLP_Hypergraph graph;
  std::vector<Antecedent> derivation = {Antecedent()};
  graph.Traceback(&derivation);
  EXPECT_THAT(derivation, IsEmpty());
  EXPECT_THAT(TextsAndScores(graph, 3, false), IsEmpty());
  std::vector<std::vector<Antecedent>> unfolded = {{}};
  graph.Unfold(3, true, &unfolded);
  EXPECT_THAT(unfolded, IsEmpty());
  EXPECT_EQ(graph.Posterior(false, 1.0), 0.0);
  graph.Prune(1.0);
  EXPECT_THAT(graph.CollectFeatures(), IsEmpty());
  const auto joined = NLP_Hypergraph::Join({}, " ");
  EXPECT_EQ(joined.first, "");
  EXPECT_TRUE(joined.second.sparse().empty());
}

TEST(NlpHypergraphTest, TracebackTakesTheFirstOfEqualTotals) {
  NLP_Hypergraph graph;
  HgNode* root = graph.NewNode(NLP_Node());
  graph.NewEdge({}, root, Payload({"first"}, 1.0));
  graph.NewEdge({}, root, Payload({"second"}, 1.0));
  graph.Rescore(HgUnitWeights());
  std::vector<Antecedent> derivation;
  graph.Traceback(&derivation);
  ASSERT_EQ(derivation.size(), 1u);
  EXPECT_EQ(derivation[0].yield.AsString(" "), "first");
  EXPECT_EQ(TextsAndScores(graph, 1, false)[0].first, "first");
}

TEST(NlpHypergraphDeathTest, BreachesStop) {
  NLP_Graph lattice;
  NLP_Graph::Node* start = lattice.NewNode(NLP_Node());
  lattice.NewEdge(start, start, NLP_Edge());
  NLP_Hypergraph graph;
  EXPECT_DEATH(graph.Convert(lattice), "0 == nodes.front\\(\\)->Indegree\\(\\)");

  HgNode* leaf = graph.NewNode(NLP_Node());
  HgNode* root = graph.NewNode(NLP_Node());
  graph.NewEdge({}, leaf, Payload({"w"}, 0.0));
  HgEdge* edge = graph.NewEdge({leaf}, root, Payload({"no slot"}, 0.0));
  graph.Rescore(HgUnitWeights());
  std::vector<Antecedent> derivation;
  EXPECT_DEATH(graph.Traceback(&derivation),
               "argmin->Tail\\(\\).size\\(\\) == "
               "argmin->GetItem\\(\\).rule.Arity\\(\\)");
  KBestSearcher searcher(graph, {}, false);
  EXPECT_DEATH(searcher.LazyKthBest(root, 1, 1), "it == ants.end\\(\\)");
  EXPECT_DEATH(graph.Posterior(true, -1.0), "0.0 <= scale");
  edge->MutableItem()->ff_values.PushBackSparse({100, 1.0});
  EXPECT_DEATH(graph.CollectFeatures(),
               "std::numeric_limits<uint16_t>::max\\(\\) < fp");

  graph.NewEdge({root}, leaf, Payload({"<X>"}, 0.0));
  std::vector<NBestHyp> nbest;
  EXPECT_DEATH(graph.NBest(1, false, &nbest), " this graph is cyclic");
  EXPECT_DEATH(graph.Traceback(&derivation), " this graph is cyclic");
}

// A root over hyperedges with empty tails.
struct Alternatives {
  explicit Alternatives(const std::vector<std::pair<std::string, double>>& alts) {
    for (const auto& [text, score] : alts) {
      edges.push_back(graph.NewEdge({}, root, Payload({text}, score)));
    }
    graph.Rescore(HgUnitWeights());
  }
  NLP_Hypergraph graph;
  HgNode* root = graph.NewNode(NLP_Node());
  std::vector<HgEdge*> edges;
};

TEST(KBestSearcherTest, TakesAlternativesBestFirst) {
  Alternatives alts({{"a", -1}, {"b", -3}, {"c", -2}});
  std::vector<Antecedent> best;
  alts.graph.Traceback(&best);
  KBestSearcher searcher(alts.graph, best, false);
  // Asked out of order: the 2nd first, then the 1st, then the 2nd again.
  const Derivation* second = searcher.LazyKthBest(alts.root, 2, 3);
  const Derivation* first = searcher.LazyKthBest(alts.root, 1, 3);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->edge, alts.edges[0]);
  EXPECT_TRUE(first->on_best);
  EXPECT_EQ(second->edge, alts.edges[2]);
  EXPECT_FALSE(second->on_best);
  EXPECT_EQ(second->score, -2.0);
  EXPECT_EQ(searcher.LazyKthBest(alts.root, 2, 3), second);
  EXPECT_EQ(searcher.LazyKthBest(alts.root, 3, 3)->edge, alts.edges[1]);
  EXPECT_EQ(searcher.LazyKthBest(alts.root, 4, 3), nullptr);
  EXPECT_EQ(searcher.LazyKthBest(alts.root, 0, 3), nullptr);
  EXPECT_EQ(searcher.LazyKthBest(alts.root, -2, 3), nullptr);

  EXPECT_THAT(TextsAndScores(alts.graph, 5, false),
              ElementsAre(Pair("a", -1), Pair("c", -2), Pair("b", -3)));
  EXPECT_THAT(TextsAndScores(alts.graph, 0, false), IsEmpty());
  EXPECT_THAT(TextsAndScores(alts.graph, -1, false), IsEmpty());
}

TEST(KBestSearcherTest, EqualScoresGoToTheOneBestHyperedge) {
  Alternatives alts({{"first", 0}, {"second", 0}, {"third", 0}});
  for (HgEdge* best_edge : alts.edges) {
    std::vector<Antecedent> best = {Antecedent{best_edge, {}, 0.0}};
    KBestSearcher searcher(alts.graph, best, false);
    EXPECT_EQ(searcher.LazyKthBest(alts.root, 1, 1)->edge, best_edge);
  }
}

TEST(KBestSearcherTest, NodeWithoutHyperedgesHasOneEmptyDerivation) {
  NLP_Hypergraph graph;
  HgNode* leaf = graph.NewNode(NLP_Node());
  HgNode* root = graph.NewNode(NLP_Node());
  graph.NewEdge({leaf}, root, Payload({"<X>", "r"}, 2.0));
  graph.Rescore(HgUnitWeights());
  KBestSearcher searcher(graph, {}, false);
  const Derivation* empty = searcher.LazyKthBest(leaf, 1, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->edge, nullptr);
  EXPECT_TRUE(empty->yield.empty());
  EXPECT_TRUE(empty->steps.empty());
  EXPECT_EQ(empty->score, 0.0);
  EXPECT_EQ(searcher.LazyKthBest(leaf, 2, 1), nullptr);
  const Derivation* top = searcher.LazyKthBest(root, 1, 1);
  EXPECT_EQ(top->yield.AsString(" "), "r");
  EXPECT_EQ(top->score, 2.0);
  EXPECT_THAT(top->steps, ElementsAre(top));
}

// Leaves with two alternatives each, under one hyperedge over all of them.
struct Product {
  explicit Product(const std::vector<double>& second_scores) {
    std::vector<HgNode*> tail;
    std::vector<std::string> words;
    for (size_t i = 0; i < second_scores.size(); ++i) {
      HgNode* leaf = graph.NewNode(NLP_Node());
      const std::string name(1, static_cast<char>('a' + i));
      graph.NewEdge({}, leaf, Payload({name + "1"}, 0.0));
      graph.NewEdge({}, leaf, Payload({name + "2"}, second_scores[i]));
      tail.push_back(leaf);
      words.push_back(Rule::kNonterminalSymbol);
    }
    root = graph.NewNode(NLP_Node());
    top = graph.NewEdge(tail, root, Payload(words, 0.0));
    graph.Rescore(HgUnitWeights());
  }
  NLP_Hypergraph graph;
  HgNode* root;
  HgEdge* top;
};

TEST(KBestSearcherTest, CombinationsOfTwoTailNodesComeOnceEachInOrder) {
  Product product({-1.0, -2.0});
  EXPECT_THAT(TextsAndScores(product.graph, 10, false),
              ElementsAre(Pair("a1 b1", 0.0), Pair("a2 b1", -1.0),
                          Pair("a1 b2", -2.0), Pair("a2 b2", -3.0)));
  KBestSearcher searcher(product.graph, {}, false);
  std::vector<std::vector<int32_t>> ranks;
  for (int k = 1; const Derivation* d = searcher.LazyKthBest(product.root, k, 4);
       ++k) {
    ranks.push_back(d->ranks);
    EXPECT_EQ(d->steps.size(), 3u);
    EXPECT_EQ(d->steps.back(), d);
  }
  EXPECT_THAT(ranks, ElementsAre(ElementsAre(1, 1), ElementsAre(2, 1),
                                 ElementsAre(1, 2), ElementsAre(2, 2)));
}

TEST(KBestSearcherTest, CombinationsOfThreeTailNodesAreAllFound) {
  Product product({-1.0, -2.0, -4.0});
  const auto nbest = TextsAndScores(product.graph, 20, false);
  ASSERT_EQ(nbest.size(), 8u);
  std::set<std::string> texts;
  for (size_t i = 0; i < nbest.size(); ++i) {
    EXPECT_EQ(nbest[i].second, -static_cast<double>(i));
    texts.insert(nbest[i].first);
  }
  EXPECT_EQ(texts.size(), 8u);
  EXPECT_EQ(nbest[5].first, "a2 b1 c2");
}

TEST(KBestSearcherTest, UniqueSkipsTakenTexts) {
  Alternatives alts({{"x", 0}, {"x", -1}, {"y", -2}});
  EXPECT_THAT(TextsAndScores(alts.graph, 5, true),
              ElementsAre(Pair("x", 0), Pair("y", -2)));
  EXPECT_THAT(TextsAndScores(alts.graph, 5, false),
              ElementsAre(Pair("x", 0), Pair("x", -1), Pair("y", -2)));

  // Below another node, repeated texts are skipped there too.
  HgNode* top = alts.graph.NewNode(NLP_Node());
  alts.graph.NewEdge({alts.root}, top, Payload({"<X>", "end"}, 0.0));
  alts.graph.Rescore(HgUnitWeights());
  EXPECT_THAT(TextsAndScores(alts.graph, 5, true),
              ElementsAre(Pair("x end", 0), Pair("y end", -2)));
  EXPECT_EQ(TextsAndScores(alts.graph, 5, false).size(), 3u);
}

TEST(NlpHypergraphTest, UnfoldListsStepsBottomUp) {
  NLP_Graph lattice;
  NLP_Graph::Node* prev = lattice.NewNode(NLP_Node());
  for (const char* word : {"a", "b", "c"}) {
    NLP_Graph::Node* next = lattice.NewNode(NLP_Node());
    NLP_Edge edge;
    edge.text = word;
    edge.ff_values = Feature(1.0);
    lattice.NewEdge(prev, next, edge);
    prev = next;
  }
  NLP_Hypergraph graph;
  graph.Convert(lattice);
  graph.Rescore(HgUnitWeights());
  std::vector<std::vector<Antecedent>> unfolded;
  graph.Unfold(4, false, &unfolded);
  ASSERT_EQ(unfolded.size(), 1u);
  const std::vector<Antecedent>& steps = unfolded[0];
  ASSERT_EQ(steps.size(), 3u);
  const std::vector<const HgEdge*> edges(graph.Edges().begin(),
                                       graph.Edges().end());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].edge, edges[i]);
    EXPECT_EQ(steps[i].score, i + 1.0);
  }
  EXPECT_EQ(steps[0].yield.AsString(" "), "a");
  EXPECT_EQ(steps[2].yield.AsString(" "), "a b c");
  const auto joined = NLP_Hypergraph::Join(steps, " ");
  EXPECT_EQ(joined.first, "a b c");
  EXPECT_THAT(joined.second.sparse(), ElementsAre(Pair(70000u, 3.0)));

  std::vector<NBestHyp> nbest;
  graph.NBest(4, false, &nbest);
  ASSERT_EQ(nbest.size(), 1u);
  EXPECT_EQ(nbest[0].text, "a b c");
  EXPECT_EQ(nbest[0].score, 3.0);
  EXPECT_THAT(nbest[0].ff_values.sparse(), ElementsAre(Pair(70000u, 3.0)));
}

TEST(DerivationTest, SignatureMixesTwoRanksAndTheHyperedge) {
  EXPECT_EQ(Derivation(nullptr, false).sig(), 0x88ba9bccu);
  EXPECT_EQ(Derivation(nullptr, {1, 2}, 0.0, false).sig(), 0x41511c5bu);
  // Ranks after the second do not count.
  EXPECT_EQ(Derivation(nullptr, {1, 2, 3}, 0.0, true).sig(), 0x41511c5bu);
  Alternatives alts({{"a", 0}, {"b", 0}});
  EXPECT_NE(Derivation(alts.edges[0], false).sig(),
            Derivation(alts.edges[1], false).sig());
}

TEST(NlpHypergraphTest, PosteriorsOfAlternatives) {
  Alternatives alts({{"a", std::log(0.25)}, {"b", std::log(0.75)}});
  EXPECT_THAT(alts.graph.Posterior(false, 1.0), DoubleNear(0.0, 1e-12));
  EXPECT_THAT(alts.edges[0]->GetItem().total_score, DoubleEq(std::log(0.25)));
  EXPECT_THAT(alts.edges[1]->GetItem().total_score, DoubleEq(std::log(0.75)));
}

// R <- e1(A, B) | e2(A); A <- a1 | a2; B <- b1 | b2.
struct Diamond {
  Diamond() {
    e1 = graph.NewEdge({a, b}, root, Payload({"<X>", "<X>"}, 0.5));
    e2 = graph.NewEdge({a}, root, Payload({"<X>", "alone"}, -1.0));
    a1 = graph.NewEdge({}, a, Payload({"a1"}, 1.0));
    a2 = graph.NewEdge({}, a, Payload({"a2"}, -0.5));
    b1 = graph.NewEdge({}, b, Payload({"b1"}, 0.25));
    b2 = graph.NewEdge({}, b, Payload({"b2"}, -2.0));
    graph.Rescore(HgUnitWeights());
  }
  NLP_Hypergraph graph;
  HgNode* a = graph.NewNode(NLP_Node());
  HgNode* b = graph.NewNode(NLP_Node());
  HgNode* root = graph.NewNode(NLP_Node());
  HgEdge *e1, *e2, *a1, *a2, *b1, *b2;
};

TEST(NlpHypergraphTest, PosteriorsMatchEnumeratedDerivations) {
  for (const double scale : {1.0, 0.5, 2.0}) {
    Diamond d;
    // Every derivation of the root as its hyperedges and score.
    std::vector<std::pair<std::vector<const HgEdge*>, double>> derivations;
    for (const HgEdge* a : {d.a1, d.a2}) {
      for (const HgEdge* b : {d.b1, d.b2}) {
        derivations.push_back(
            {{d.e1, a, b},
             d.e1->GetItem().score + a->GetItem().score + b->GetItem().score});
      }
      derivations.push_back(
          {{d.e2, a}, d.e2->GetItem().score + a->GetItem().score});
    }
    double z = 0.0;
    std::map<const HgEdge*, double> mass;
    for (const auto& [edges, score] : derivations) {
      z += std::exp(scale * score);
      for (const HgEdge* edge : edges) mass[edge] += std::exp(scale * score);
    }
    EXPECT_THAT(d.graph.Posterior(false, scale), DoubleNear(std::log(z), 1e-12));
    for (const auto& [edge, m] : mass) {
      EXPECT_THAT(edge->GetItem().total_score, DoubleNear(std::log(m / z), 1e-12));
    }

    // Max mode: the best derivation is e1 a1 b1, scored 1.75.
    EXPECT_EQ(d.graph.Posterior(true, scale), scale * 1.75);
    for (const HgEdge* edge : {d.e1, d.a1, d.b1}) {
      EXPECT_EQ(edge->GetItem().total_score, 0.0);
    }
    EXPECT_DOUBLE_EQ(d.e2->GetItem().total_score, scale * (0.0 - 1.75));
    EXPECT_DOUBLE_EQ(d.b2->GetItem().total_score, scale * (-0.5 - 1.75));
    d.graph.Posterior(true, 0.0);
    for (const HgEdge* edge : d.graph.Edges()) {
      EXPECT_EQ(edge->GetItem().total_score, 0.0);
    }
  }
}

TEST(NlpHypergraphTest, PruneKeepsExactlyTheUniqueBestDerivation) {
  for (const double density : {1.0, 0.0, std::nan("")}) {
    Diamond d;
    absl::CaptureLogSink capture;
    d.graph.Prune(density);
    EXPECT_THAT(capture.Messages(), ElementsAre("graph_density: 2"));
    EXPECT_THAT(d.graph.Edges(), ElementsAre(d.e1, d.a1, d.b1));
    EXPECT_THAT(d.graph.Nodes(), ElementsAre(d.a, d.b, d.root));
    // Max-marginals are left behind; a traceback finds the same derivation.
    std::vector<Antecedent> derivation;
    d.graph.Traceback(&derivation);
    EXPECT_EQ(derivation.size(), 3u);
    EXPECT_EQ(derivation.back().yield.AsString(" "), "a1 b1");
  }
}

TEST(NlpHypergraphTest, PruneAtOrAboveTheDensityChangesNothing) {
  for (const double density : {2.0, 5.0}) {
    Diamond d;
    absl::CaptureLogSink capture;
    d.graph.Prune(density);
    EXPECT_THAT(capture.Messages(), ElementsAre("graph_density: 2"));
    EXPECT_EQ(d.graph.Edges().size(), 6u);
    // Scores too: still the rescored totals.
    EXPECT_EQ(d.e1->GetItem().total_score, 1.75);
    EXPECT_EQ(d.b2->GetItem().total_score, -2.0);
  }
}

TEST(NlpHypergraphTest, PruneLeavesAFullyUsedGraphAlone) {
  // The one-best derivation uses every hyperedge; over (L, L) it even has
  // more steps than there are hyperedges.
  for (const bool twice : {false, true}) {
    NLP_Hypergraph graph;
    HgNode* leaf = graph.NewNode(NLP_Node());
    HgNode* root = graph.NewNode(NLP_Node());
    graph.NewEdge({}, leaf, Payload({"l"}, -1.0));
    if (twice) {
      graph.NewEdge({leaf, leaf}, root, Payload({"<X>", "<X>"}, -1.0));
    } else {
      graph.NewEdge({leaf}, root, Payload({"<X>", "r"}, -1.0));
    }
    graph.Rescore(HgUnitWeights());
    absl::CaptureLogSink capture;
    graph.Prune(0.5);
    EXPECT_THAT(capture.Messages(), IsEmpty());
    EXPECT_EQ(graph.Edges().size(), 2u);
    EXPECT_EQ((*graph.Edges().begin())->GetItem().total_score, -1.0);
    std::vector<Antecedent> derivation;
    graph.Traceback(&derivation);
    EXPECT_EQ(derivation.back().yield.AsString(" "), twice ? "l l" : "l r");
  }
}

TEST(NlpHypergraphTest, PruneRemovesWhatNoLongerReachesTheRoot) {
  // R <- r1(A) best | r2(C); A <- a; C <- c. Dropping r2 leaves C in no
  // tail: the walk still starts from R.
  NLP_Hypergraph graph;
  HgNode* a = graph.NewNode(NLP_Node());
  HgNode* c = graph.NewNode(NLP_Node());
  HgNode* root = graph.NewNode(NLP_Node());
  HgEdge* r1 = graph.NewEdge({a}, root, Payload({"<X>"}, 0.0));
  graph.NewEdge({c}, root, Payload({"<X>"}, -1.0));
  HgEdge* into_a = graph.NewEdge({}, a, Payload({"a"}, 0.0));
  graph.NewEdge({}, c, Payload({"c"}, 0.0));
  graph.Rescore(HgUnitWeights());
  graph.Prune(1.0);
  EXPECT_THAT(graph.Edges(), ElementsAre(r1, into_a));
  EXPECT_THAT(graph.Nodes(), ElementsAre(a, root));
}

TEST(NlpHypergraphTest, PruneRepeatsUntilStable) {
  // R <- r1(A) best | r2(Y) | r3() far below; A <- a; Y <- e4(Z); Z <- e3(X);
  // X has no hyperedges. Only r3 is cut by its max-marginal; e3 goes as X
  // has nothing, e4 (created earlier) in the next pass, r2 after it.
  NLP_Hypergraph graph;
  HgNode* a = graph.NewNode(NLP_Node());
  HgNode* x = graph.NewNode(NLP_Node());
  HgNode* z = graph.NewNode(NLP_Node());
  HgNode* y = graph.NewNode(NLP_Node());
  HgNode* root = graph.NewNode(NLP_Node());
  HgEdge* r1 = graph.NewEdge({a}, root, Payload({"<X>"}, 0.0));
  HgEdge* into_a = graph.NewEdge({}, a, Payload({"a"}, 0.0));
  graph.NewEdge({z}, y, Payload({"<X>"}, -1.0));
  graph.NewEdge({x}, z, Payload({"<X>"}, -1.0));
  graph.NewEdge({y}, root, Payload({"<X>"}, -1.0));
  graph.NewEdge({}, root, Payload({"far"}, -100.0));
  graph.Rescore(HgUnitWeights());
  graph.Prune(2.5);
  EXPECT_THAT(graph.Edges(), ElementsAre(r1, into_a));
  EXPECT_THAT(graph.Nodes(), ElementsAre(a, root));
}

TEST(NlpHypergraphTest, SavedPayloadRoundTrips) {
  NLP_Hyperedge edge = Payload({"<X>", "", "of", "<X>"}, 2.5);
  edge.score = 1.5;
  edge.total_score = -3.0;
  NLP_Hypergraph graph;
  corvin_base::EdgePB pb;
  graph.SerializeEdge(edge, &pb);
  EXPECT_FALSE(pb.HasExtension(nlp_edge));
  const NLP_HyperedgePB& payload = pb.GetExtension(nlp_hyperedge);
  EXPECT_EQ(payload.rule().arity(), 2);
  EXPECT_EQ(payload.total_score(), -3.0);

  NLP_Hyperedge back;
  graph.DeserializeEdge(pb, &back);
  EXPECT_EQ(back.rule.yield().AsString(" "), "<X> of <X>");
  EXPECT_EQ(back.rule.Arity(), 2);
  EXPECT_EQ(back.score, 1.5);
  EXPECT_EQ(back.total_score, -3.0);
  EXPECT_EQ(back.ff_values.sparse(), edge.ff_values.sparse());
  graph.DeserializeEdge(corvin_base::EdgePB(), &back);
  EXPECT_TRUE(back.rule.yield().empty());
  EXPECT_EQ(back.score, 0.0);
  EXPECT_TRUE(back.ff_values.sparse().empty());
}

}  // namespace
}  // namespace corvin_nlp
