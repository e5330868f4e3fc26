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
#ifndef NLP_CORVIN_NLP_NLP_GRAPH_H_
#define NLP_CORVIN_NLP_NLP_GRAPH_H_

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/corvin/base/graph.h"
#include "nlp/corvin/base/hybrid_vector.h"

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

}  // namespace corvin_nlp

#endif  // NLP_CORVIN_NLP_NLP_GRAPH_H_
