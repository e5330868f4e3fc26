// Saved word lattices and hyperedge payloads. Bytes that parse as a GraphPB
// are read into an empty lattice, which either gives INVALID_ARGUMENT and
// stays empty, or holds the nodes and edges the message names (edge ends by
// node id, payloads as saved) and saves to a message that reads back to the
// same bytes. A read lattice without cycles also sorts, lists its best paths
// as saved and after rescoring, and normalises and prunes to a lattice that
// still saves and reads back; without self-loops it converts into a
// hypergraph that rescores, normalises and, with a single root, lists and
// prunes its derivations. Every edge element's hyperedge payload reads into
// a hyperedge whose saved form reads back to the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/status/status.h"
#include "nlp/corvin/base/graph.pb.h"
#include "nlp/corvin/nlp/nlp_graph.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"

namespace {

using corvin_nlp::FeatureVector;
using corvin_nlp::NLP_Edge;
using corvin_nlp::NLP_Graph;
using corvin_nlp::NLP_Hyperedge;
using corvin_nlp::NLP_Hypergraph;
using Node = NLP_Graph::Node;
using Edge = NLP_Graph::Edge;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckSamePayload(const NLP_Edge& edge, const corvin_nlp::NLP_EdgePB& pb) {
  CHECK_EQ(edge.text, pb.text());
  CHECK(SameBits(edge.score, pb.score()));
  CHECK(SameBits(edge.total_score, pb.total_score()));
  const corvin_base::HybridVectorPB& features = pb.ff_values();
  CHECK_EQ(edge.ff_values.dense().size(), features.dense_size());
  for (int i = 0; i < features.dense_size(); ++i) {
    CHECK(SameBits(edge.ff_values.dense()[i], features.dense(i)));
  }
  CHECK_EQ(edge.ff_values.sparse().size(), features.sparse_size());
  for (int i = 0; i < features.sparse_size(); ++i) {
    CHECK_EQ(edge.ff_values.sparse()[i].first, features.sparse(i).id());
    CHECK(SameBits(edge.ff_values.sparse()[i].second,
                   features.sparse(i).value()));
  }
}

// The lattice holds what the message says, in element order.
void CheckMatches(const NLP_Graph& lattice, const corvin_base::GraphPB& pb) {
  CHECK_EQ(lattice.Nodes().size(), pb.node_size());
  CHECK_EQ(lattice.Edges().size(), pb.edge_size());
  const std::vector<const Node*> nodes(lattice.Nodes().begin(),
                                       lattice.Nodes().end());
  absl::flat_hash_map<int, const Node*> node_of_id;
  for (int i = 0; i < pb.node_size(); ++i) {
    node_of_id[pb.node(i).id()] = nodes[i];
  }
  int i = 0;
  for (const Edge* edge : lattice.Edges()) {
    const corvin_base::EdgePB& edge_pb = pb.edge(i++);
    CHECK(edge->Tail() == node_of_id.at(edge_pb.tail(0)));
    CHECK(edge->Head() == node_of_id.at(edge_pb.head()));
    CheckSamePayload(edge->GetItem(),
                     edge_pb.GetExtension(corvin_nlp::nlp_edge));
  }
}

// Saves the lattice and reads it back into another, which saves to the
// same bytes.
void CheckRoundTrip(const NLP_Graph& lattice) {
  corvin_base::GraphPB written;
  lattice.Serialize(&written);
  NLP_Graph back;
  CHECK_OK(back.Deserialize(written));
  CheckMatches(back, written);
  corvin_base::GraphPB again;
  back.Serialize(&again);
  CHECK_EQ(again.SerializeAsString(), written.SerializeAsString());
}

void CheckNBest(const NLP_Graph& lattice, bool unique) {
  std::vector<corvin_nlp::NBestHyp> nbest;
  lattice.NBest(3, unique, &nbest);
  CHECK_LE(nbest.size(), 3u);
  // Paths leave the queue best first, as long as no score difference
  // overflows (an infinite or NaN score makes the queue order meaningless).
  bool ordered = true;
  for (const Edge* edge : lattice.Edges()) {
    ordered = ordered && std::fabs(edge->GetItem().total_score) < 1e300;
  }
  for (size_t i = 1; i < nbest.size(); ++i) {
    if (ordered) CHECK_GE(nbest[i - 1].score, nbest[i].score);
    if (unique) {
      for (size_t j = 0; j < i; ++j) CHECK_NE(nbest[j].text, nbest[i].text);
    }
  }
  std::vector<const Edge*> path;
  lattice.Traceback(&path);
  NLP_Graph::Join(path, " ");
}

// Reading a hyperedge payload and writing it again is stable.
void CheckHyperedgePayloads(const corvin_base::GraphPB& pb) {
  NLP_Hypergraph graph;
  for (const corvin_base::EdgePB& edge_pb : pb.edge()) {
    NLP_Hyperedge edge;
    graph.DeserializeEdge(edge_pb, &edge);
    CHECK_EQ(edge.rule.Arity(), edge.rule.yield().Arity());
    corvin_base::EdgePB written;
    graph.SerializeEdge(edge, &written);
    NLP_Hyperedge back;
    graph.DeserializeEdge(written, &back);
    corvin_base::EdgePB again;
    graph.SerializeEdge(back, &again);
    CHECK_EQ(again.SerializeAsString(), written.SerializeAsString());
  }
}

void CheckHypergraph(const NLP_Graph& lattice, const FeatureVector& weights) {
  for (const Edge* edge : lattice.Edges()) {
    if (edge->IsSelfLoop()) return;  // hypergraphs refuse self-loops
  }
  NLP_Hypergraph graph;
  graph.Convert(lattice);
  graph.Rescore(weights);
  graph.Posterior(true, 0.5);
  int roots = 0;
  for (const NLP_Hypergraph::Node* node : graph.Nodes()) {
    roots += node->OutEdges().empty();
  }
  if (roots != 1) return;  // several roots are the caller's error
  std::vector<corvin_nlp::NBestHyp> nbest;
  graph.NBest(3, true, &nbest);
  CHECK_LE(nbest.size(), 3u);
  std::vector<std::vector<NLP_Hypergraph::Antecedent>> unfolded;
  graph.Unfold(2, false, &unfolded);
  CHECK_LE(unfolded.size(), 2u);
  graph.Rescore(weights);
  graph.Prune(1.5);
  std::vector<NLP_Hypergraph::Antecedent> derivation;
  graph.Traceback(&derivation);
}

void CheckSearches(NLP_Graph* lattice) {
  std::vector<const Node*> order;
  lattice->TopoSort(&order);
  CHECK_EQ(order.size(), lattice->Nodes().size());
  // The summed features of an n-best entry start without a dense part, so
  // edges may have none: drop them, as a caller must.
  for (Edge* edge : lattice->Edges()) {
    FeatureVector sparse_only;
    for (const auto& entry : edge->GetItem().ff_values.sparse()) {
      sparse_only.PushBackSparse(entry);
    }
    edge->MutableItem()->ff_values = sparse_only;
  }
  CheckNBest(*lattice, false);

  FeatureVector weights;
  weights.PushBackSparse({70000, 1.0});
  weights.PushBackSparse({70001, -0.5});
  lattice->Rescore(weights);
  CheckNBest(*lattice, true);
  CheckHypergraph(*lattice, weights);
  lattice->Posterior(false, 1.0);
  lattice->Prune(1.5);
  CheckRoundTrip(*lattice);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvin_base::GraphPB pb;
  if (!pb.ParseFromArray(data, static_cast<int>(size))) return 0;
  CheckHyperedgePayloads(pb);
  NLP_Graph lattice;
  lattice.NewNode(corvin_nlp::NLP_Node());
  const absl::Status status = lattice.Deserialize(pb);
  if (!status.ok()) {
    CHECK(absl::IsInvalidArgument(status)) << status;
    CHECK(lattice.Nodes().empty());
    CHECK(lattice.Edges().empty());
    return 0;
  }
  CheckMatches(lattice, pb);
  CheckRoundTrip(lattice);
  if (corvin_base::IsAcyclic(lattice)) CheckSearches(&lattice);
  return 0;
}
