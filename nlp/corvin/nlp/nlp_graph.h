// Word lattices of the phrase-decoder library.
//
// `NLP_Graph` is a lattice whose edges carry features, an output text and
// two log-domain scores (higher is better). A path from a source to a sink
// spells a candidate output and scores the sum of its edge scores. The
// usual order of calls is building, `Rescore` with the model weights, then
// any of `Traceback`, `NBest`, `Unfold`, `Posterior` and `Prune`, which read
// the scores as they stand.
//
// A self-loop never takes part in a path: it neither extends nor ends one,
// and a node whose incoming edges are all self-loops is a source.
//
// `NLP_Hypergraph` is the hypergraph converted from a lattice: hyperedges
// carry features, a translation rule and two scores. It offers the same
// operations over derivations of its root, with the k best found by the
// lazy `KBestSearcher`.
#ifndef NLP_CORVIN_NLP_NLP_GRAPH_H_
#define NLP_CORVIN_NLP_NLP_GRAPH_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "nlp/corvin/base/graph.h"
#include "nlp/corvin/base/hybrid_vector.h"
#include "nlp/corvin/nlp/rule.h"

namespace corvin_nlp {

using FeatureVector = corvin_base::HybridVectorT<unsigned long long, double>;
using SparseFeatureVector =
    corvin_base::SparseFeatureVectorT<unsigned long long, double>;

// The node payload of lattices and hypergraphs; carries nothing.
class NLP_Node {
 public:
  virtual ~NLP_Node() = default;
};

class NLP_Edge {
 public:
  virtual ~NLP_Edge() = default;

  FeatureVector ff_values;
  // May be empty.
  std::string text;
  // After `Rescore`, the weights dotted with `ff_values`.
  double score = 0.0;
  // After `Rescore`, the best score of a path from a source that ends with
  // this edge; after `Posterior`, the edge's log posterior (sum mode) or its
  // max-marginal relative to the best path (max mode).
  double total_score = 0.0;
};

// One entry of an n-best list.
struct NBestHyp {
  // Summed features; no dense part unless the summed ones have one.
  FeatureVector ff_values;
  std::string text;
  double score = 0.0;
};

class NLP_Graph : public corvin_base::Graph<NLP_Node, NLP_Edge> {
 public:
  // One step of a partial path of the n-best search; steps with a common
  // suffix are shared.
  struct Item {
    // The next step towards the sink; empty on an edge entering a sink.
    std::shared_ptr<Item> next;
    const Edge* edge = nullptr;
    // The best score of a full path that ends with this suffix.
    double score = 0.0;
    // Whether `edge` lies on the one-best path.
    bool on_best = false;
  };

  // The priority-queue order: the top is the greatest score, on-best first
  // among equals.
  struct HeapCmp {
    bool operator()(const std::shared_ptr<Item>& a,
                    const std::shared_ptr<Item>& b) const {
      return a->score < b->score ||
             (a->score == b->score && !a->on_best && b->on_best);
    }
  };
  // Best first, for a stable sort.
  struct SortCmp {
    bool operator()(const std::shared_ptr<Item>& a,
                    const std::shared_ptr<Item>& b) const {
      return a->score > b->score ||
             (a->score == b->score && a->on_best && !b->on_best);
    }
  };

  // Sets every edge's `score` to `weights` dotted with its features and its
  // `total_score` to the best score of a path up to and including it.
  void Rescore(const FeatureVector& weights);
  void Rescore(const SparseFeatureVector& weights);

  // The edges of the best-scoring path, from a source to a sink; empty
  // without sinks. Follows `total_score` as it stands.
  void Traceback(std::vector<const Edge*>* path) const;

  // Up to n complete paths, best first by `total_score` of a rescored
  // lattice; with `unique`, no two of the same text (compared by
  // fingerprint). n <= 0 gives an empty list.
  void Unfold(int n, bool unique,
              std::vector<std::shared_ptr<Item>>* paths) const;
  // The paths of `Unfold` as summed features, texts (non-empty edge texts
  // joined by single blanks) and scores. Edge features must have no dense
  // part.
  void NBest(int n, bool unique, std::vector<NBestHyp>* nbest) const;

  // The texts of `path` joined by `separator` (empty texts included) and
  // the sum of its features.
  static std::pair<std::string, FeatureVector> Join(
      const std::vector<const Edge*>& path, absl::string_view separator);

  // Forward-backward with scores times `scale` (not negative): every edge's
  // `total_score` becomes its log posterior, or with `viterbi` its best
  // path score minus the best. Returns the normaliser.
  double Posterior(bool viterbi, double scale);

  // When the lattice has more edges per one-best edge than `density`, keeps
  // the edges of best max-marginal (about `density` per one-best edge) and
  // the one-best path, then what still lies on a source-to-sink path, and
  // drops isolated nodes. Leaves max-marginals in `total_score`.
  void Prune(double density);

  // Dense positions and sparse ids of every edge's features.
  std::set<unsigned long long> CollectFeatures() const;

  // The edge payload in the `nlp_edge` extension; nodes carry nothing.
  void SerializeEdge(const NLP_Edge& edge,
                     corvin_base::EdgePB* pb) const override;
  void DeserializeEdge(const corvin_base::EdgePB& pb, NLP_Edge* edge) override;
};

class Derivation;

class NLP_Hyperedge {
 public:
  virtual ~NLP_Hyperedge() = default;

  FeatureVector ff_values;
  // Its non-terminals stand for the tail nodes, in tail order.
  Rule rule;
  // After `Rescore`, the weights dotted with `ff_values`.
  double score = 0.0;
  // After `Rescore`, the best score of a derivation that ends in this
  // hyperedge; after `Posterior`, its log posterior (sum mode) or its
  // max-marginal relative to the best derivation (max mode).
  double total_score = 0.0;
};

class NLP_Hypergraph
    : public corvin_base::Hypergraph<NLP_Node, NLP_Hyperedge> {
 public:
  // One step of a derivation.
  struct Antecedent {
    const Edge* edge = nullptr;
    // `Traceback`: the whole output as far as expanded; `Unfold`: the
    // step's own finished output.
    Rule::Yield yield;
    // `Traceback`: the hyperedge's total; `Unfold`: the step's inside score.
    double score = 0.0;
  };

  // Replaces the hypergraph by the conversion of `lattice`: one node per
  // lattice node that is not a start node, one hyperedge per lattice edge
  // into such a node, with the rule "<X> text" (or "text" from a start
  // node) and the edge's features and scores.
  void Convert(const NLP_Graph& lattice);

  // Sets every hyperedge's `score` to `weights` dotted with its features
  // and its `total_score` to that plus the best scores of its tail nodes.
  void Rescore(const FeatureVector& weights);

  // The one-best derivation of the root by `total_score`, breadth first
  // from the root; empty for an empty hypergraph. A cycle is fatal.
  void Traceback(std::vector<Antecedent>* derivation) const;

  // The n best derivations of the root (n <= 0: none); with `unique`, no
  // two of the same text. A cycle is fatal.
  void NBest(int n, bool unique, std::vector<NBestHyp>* nbest) const;
  void Unfold(int n, bool unique,
              std::vector<std::vector<Antecedent>>* derivations) const;

  // The text of the last step's yield and the sum of the steps' features.
  static std::pair<std::string, FeatureVector> Join(
      const std::vector<Antecedent>& derivation, absl::string_view separator);

  // Inside-outside with scores times `scale` (not negative): every
  // hyperedge's `total_score` becomes its log posterior, or with `viterbi`
  // its best derivation score minus the best. Returns the inside value of
  // the last node in topological order.
  double Posterior(bool viterbi, double scale);

  // When the hypergraph has more hyperedges per one-best step than
  // `density`, keeps the hyperedges of best max-marginal (about `density`
  // per step) and those of the one-best derivation, then what still takes
  // part in a derivation of the root. Leaves max-marginals in
  // `total_score`.
  void Prune(double density);

  std::set<unsigned long long> CollectFeatures() const;

  // The payload in the `nlp_hyperedge` extension; nodes carry nothing.
  void SerializeEdge(const NLP_Hyperedge& edge,
                     corvin_base::EdgePB* pb) const override;
  void DeserializeEdge(const corvin_base::EdgePB& pb,
                       NLP_Hyperedge* edge) override;

 private:
  // Hands the root's n best derivations to `take`, best first.
  void Search(int n, bool unique,
              const std::function<void(const Derivation&)>& take) const;
};

// One derivation of a node: a hyperedge into it with the rank of the
// derivation chosen at each tail node.
class Derivation {
 public:
  using Edge = NLP_Hypergraph::Edge;

  // All ranks 1, the hyperedge's total as score and its features; a null
  // edge gives the one derivation of a node without incoming hyperedges.
  Derivation(const Edge* edge, bool on_best);
  Derivation(const Edge* edge, std::vector<int32_t> ranks, double score,
             bool on_best);

  // A 32-bit mix of the first two ranks and the hyperedge's address.
  uint32_t sig() const;

  // The rule applied to the yields of the chosen tail derivations.
  Rule::Yield yield;
  // The sub-derivations in post-order, then this one; not owned.
  std::vector<const Derivation*> steps;
  const Edge* edge;
  // 1-based, one per tail position.
  std::vector<int32_t> ranks;
  // Inside score: the hyperedge's score plus the chosen tail derivations'.
  double score;
  bool on_best;
  FeatureVector ff_values;
};

// Lazy enumeration of the derivations of a hypergraph's nodes, best first
// (Huang and Chiang's third algorithm): a node's candidates are made when
// it is first asked for, and each derivation taken adds its successors.
class KBestSearcher {
 public:
  using Node = NLP_Hypergraph::Node;
  using Edge = NLP_Hypergraph::Edge;

  // The top is the greatest score, on-best first among equals.
  struct HeapCandCmp {
    bool operator()(const Derivation* a, const Derivation* b) const {
      return a->score < b->score ||
             (a->score == b->score && !a->on_best && b->on_best);
    }
  };

  struct SearchState {
    // A heap under HeapCandCmp; owned.
    std::vector<Derivation*> candidates;
    // Texts taken at the node (unique mode).
    absl::flat_hash_set<std::string> seen_yields;
    // Every (hyperedge, ranks) ever made a candidate at the node.
    absl::flat_hash_set<std::pair<const Edge*, std::vector<int32_t>>>
        seen_candidates;
    // The 1st, 2nd, ... best taken; owned.
    std::vector<Derivation*> kbest;
    bool initialized = false;
  };

  // `best` is the graph's one-best derivation (`Traceback`). The graph must
  // be acyclic and outlive the searcher.
  KBestSearcher(const NLP_Hypergraph& graph,
                const std::vector<NLP_Hypergraph::Antecedent>& best,
                bool unique);
  KBestSearcher(const KBestSearcher&) = delete;
  KBestSearcher& operator=(const KBestSearcher&) = delete;
  ~KBestSearcher();

  // The k-th best derivation of `node` (k from 1), valid while the searcher
  // lives; null when there are fewer than k, or k < 1. `limit` is passed
  // down and bounds nothing.
  const Derivation* LazyKthBest(const Node* node, int k, int limit);
  // Fills the node's candidates: one per incoming hyperedge over the best
  // tail derivations.
  void GetCandidates(const Node* node, int limit);
  // Adds the candidates that rank one lower than `derivation` at one tail
  // position.
  void LazyNext(const Node* node, const Derivation* derivation, int limit);

 private:
  // Stable elements: a state is held while the search adds others.
  absl::node_hash_map<const Node*, SearchState> states_;
  absl::flat_hash_set<const Edge*> best_edges_;
  bool unique_;
};

}  // namespace corvin_nlp

#endif  // NLP_CORVIN_NLP_NLP_GRAPH_H_
