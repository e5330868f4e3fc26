#include "nlp/corvin/nlp/nlp_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/corvin/base/thumbprint.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"

namespace corvin_nlp {
namespace {

// Stands for minus infinity in max-plus passes.
constexpr double kLowest = std::numeric_limits<double>::lowest();

using Node = NLP_Graph::Node;
using Edge = NLP_Graph::Edge;

// Appends `word` to an output text, after a blank when both are non-empty.
void AppendWord(std::string* text, absl::string_view word) {
  if (!text->empty() && !word.empty()) text->push_back(' ');
  text->append(word.data(), word.size());
}

// Whether a path can enter `node`.
bool HasInput(const Node* node) {
  return std::any_of(node->InEdges().begin(), node->InEdges().end(),
                     [](const Edge* edge) { return !edge->IsSelfLoop(); });
}

// Of `edges` (no self-loops), the first with the greatest `total_score`
// above the lowest finite double, starting from `*best`; null if none.
const Edge* BestByTotal(const std::vector<Edge*>& edges, double* best) {
  const Edge* chosen = nullptr;
  for (const Edge* edge : edges) {
    if (!edge->IsSelfLoop() && edge->GetItem().total_score > *best) {
      *best = edge->GetItem().total_score;
      chosen = edge;
    }
  }
  return chosen;
}

// Greatest first; NaN counts as the lowest value, so the order stays a
// strict weak order whatever the scores.
bool GreaterTotal(double a, double b) {
  const double ninf = -std::numeric_limits<double>::infinity();
  return (std::isnan(a) ? ninf : a) > (std::isnan(b) ? ninf : b);
}

void CollectFeatureIds(const FeatureVector& features,
                       std::set<unsigned long long>* ids) {
  for (size_t i = 0; i < features.dense().size(); ++i) {
    CHECK_LE(i, std::numeric_limits<uint16_t>::max());
    ids->insert(i);
  }
  for (const auto& entry : features.sparse()) {
    const unsigned long long fp = entry.first;
    CHECK_LT(std::numeric_limits<uint16_t>::max(), fp);
    ids->insert(fp);
  }
}

// The output text of a path of the n-best search.
std::string PathText(const NLP_Graph::Item* path) {
  std::string text;
  for (const NLP_Graph::Item* step = path; step; step = step->next.get()) {
    AppendWord(&text, step->edge->GetItem().text);
  }
  return text;
}

}  // namespace

void NLP_Graph::Rescore(const FeatureVector& weights) {
  std::vector<const Node*> order;
  TopoSort(&order);
  for (const Node* node : order) {
    double best = HasInput(node) ? kLowest : 0.0;
    BestByTotal(node->InEdges(), &best);
    for (Edge* edge : node->OutEdges()) {
      NLP_Edge* item = edge->MutableItem();
      item->score = weights.DotProduct(item->ff_values);
      item->total_score = best + item->score;
    }
  }
}

void NLP_Graph::Rescore(const SparseFeatureVector& weights) {
  Rescore(FeatureVector(weights));
}

void NLP_Graph::Traceback(std::vector<const Edge*>* path) const {
  path->clear();
  NodeSet sinks;
  GetSinkNodes(&sinks);
  double best = kLowest;
  const Edge* chosen = nullptr;
  for (const Node* sink : sinks) {
    const Edge* better = BestByTotal(sink->InEdges(), &best);
    if (better != nullptr) chosen = better;
  }
  while (chosen != nullptr) {
    path->push_back(chosen);
    // A path longer than the edge count has gone round a cycle.
    CHECK_LE(path->size(), Edges().size()) << " this graph is cyclic";
    best = kLowest;
    chosen = BestByTotal(chosen->Tail()->InEdges(), &best);
  }
  std::reverse(path->begin(), path->end());
}

void NLP_Graph::Unfold(int n, bool unique,
                       std::vector<std::shared_ptr<Item>>* paths) const {
  paths->clear();
  if (n <= 0) return;
  // A cycle stops here rather than keeping the search going for ever.
  std::vector<const Node*> order;
  TopoSort(&order);

  std::vector<const Edge*> best_path;
  Traceback(&best_path);
  const absl::flat_hash_set<const Edge*> on_best(best_path.begin(),
                                                 best_path.end());
  std::set<uint64_t> seen_texts;

  NodeSet sinks;
  GetSinkNodes(&sinks);
  std::vector<std::shared_ptr<Item>> heap;
  for (const Node* sink : sinks) {
    for (const Edge* edge : sink->InEdges()) {
      if (edge->IsSelfLoop()) continue;
      heap.push_back(std::make_shared<Item>(Item{
          nullptr, edge, edge->GetItem().total_score, on_best.contains(edge)}));
    }
  }
  std::make_heap(heap.begin(), heap.end(), HeapCmp());

  while (!heap.empty() && paths->size() < static_cast<size_t>(n)) {
    std::pop_heap(heap.begin(), heap.end(), HeapCmp());
    std::shared_ptr<Item> path = std::move(heap.back());
    heap.pop_back();
    const Node* tail = path->edge->Tail();
    if (HasInput(tail)) {
      double best = kLowest;
      BestByTotal(tail->InEdges(), &best);
      for (const Edge* edge : tail->InEdges()) {
        if (edge->IsSelfLoop()) continue;
        heap.push_back(std::make_shared<Item>(
            Item{path, edge,
                 path->score - (best - edge->GetItem().total_score),
                 on_best.contains(edge)}));
        std::push_heap(heap.begin(), heap.end(), HeapCmp());
      }
      // Keeps the queue near l log l items: only the l best can still
      // complete one of the paths wanted.
      const size_t l = std::max<size_t>(n - paths->size(), 100);
      if (std::max(std::log(l + 1.0), 1.0) * l < heap.size()) {
        std::stable_sort(heap.begin(), heap.end(), SortCmp());
        heap.resize(l);
        std::make_heap(heap.begin(), heap.end(), HeapCmp());
      }
      continue;
    }
    if (unique) {
      const std::string text = PathText(path.get());
      if (!seen_texts.insert(corvin::base::Thumbprint(text.data(), text.size(), 0))
               .second) {
        continue;
      }
    }
    paths->push_back(std::move(path));
  }
}

void NLP_Graph::NBest(int n, bool unique, std::vector<NBestHyp>* nbest) const {
  std::vector<std::shared_ptr<Item>> paths;
  Unfold(n, unique, &paths);
  nbest->clear();
  nbest->reserve(paths.size());
  for (const std::shared_ptr<Item>& path : paths) {
    NBestHyp& hyp = nbest->emplace_back();
    hyp.score = path->score;
    for (const Item* step = path.get(); step; step = step->next.get()) {
      hyp.ff_values.AssignOpT(step->edge->GetItem().ff_values,
                              FeatureVector::Plus);
      AppendWord(&hyp.text, step->edge->GetItem().text);
    }
  }
}

std::pair<std::string, FeatureVector> NLP_Graph::Join(
    const std::vector<const Edge*>& path, absl::string_view separator) {
  std::pair<std::string, FeatureVector> joined;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) joined.first.append(separator.data(), separator.size());
    joined.first.append(path[i]->GetItem().text);
    joined.second.AssignOpT(path[i]->GetItem().ff_values, FeatureVector::Plus);
  }
  return joined;
}

double NLP_Graph::Posterior(bool viterbi, double scale) {
  CHECK_LE(0.0, scale);
  std::vector<const Node*> order;
  TopoSort(&order);

  // Edges not reached yet read as 0.
  absl::flat_hash_map<const Edge*, double> alpha;
  absl::flat_hash_map<const Edge*, double> beta;
  // The log-sum (or max) of the values of `from`, then every edge of `to`
  // gets that plus its scaled score.
  const auto combine = [&](const std::vector<Edge*>& from,
                           const std::vector<Edge*>& to,
                           absl::flat_hash_map<const Edge*, double>* values) {
    const Edge* best = nullptr;
    double best_value = kLowest;
    for (const Edge* edge : from) {
      const double value = (*values)[edge];
      if (value > best_value) {
        best = edge;
        best_value = value;
      }
    }
    const double a = best != nullptr ? best_value : 0.0;
    double sum = 0.0;
    if (!viterbi) {
      for (const Edge* edge : from) {
        if (edge != best) sum += std::exp((*values)[edge] - a);
      }
    }
    const double node_value = a + std::log1p(sum);
    for (const Edge* edge : to) {
      (*values)[edge] = node_value + scale * edge->GetItem().score;
    }
    return node_value;
  };
  const auto forward = [&](const Node* node) {
    return combine(node->InEdges(), node->OutEdges(), &alpha);
  };
  const auto backward = [&](const Node* node) {
    return combine(node->OutEdges(), node->InEdges(), &beta);
  };

  double forward_total = 0.0;
  double backward_total = 0.0;
  if (!order.empty()) {
    for (const Node* node : order) forward(node);
    forward_total = forward(order.back());
    for (auto it = order.rbegin(); it != order.rend(); ++it) backward(*it);
    backward_total = backward(order.front());
  }
  const double z = (forward_total + backward_total) * 0.5;
  for (Edge* edge : Edges()) {
    NLP_Edge* item = edge->MutableItem();
    item->total_score = alpha[edge] + beta[edge] - scale * item->score - z;
  }
  return z;
}

void NLP_Graph::Prune(double density) {
  std::vector<const Edge*> path;
  Traceback(&path);
  if (path.empty()) return;
  Posterior(true, 1.0);

  std::vector<Edge*> edges(Edges().begin(), Edges().end());
  std::stable_sort(edges.begin(), edges.end(), [](const Edge* a, const Edge* b) {
    return GreaterTotal(a->GetItem().total_score, b->GetItem().total_score);
  });
  CHECK(path.size() <= edges.size());
  const double current =
      static_cast<double>(edges.size()) / static_cast<double>(path.size());
  VLOG(0) << "graph_density: " << current;
  if (current <= density) return;

  std::deque<Node*> sources;
  std::deque<Node*> sinks;
  GetSourceNodes(&sources);
  GetSinkNodes(&sinks);

  // The product may be huge or, for a NaN density, undefined: convert only
  // the bounded value.
  const double factor = std::isnan(density) ? 1.0 : std::max(density, 1.0);
  const size_t keep = static_cast<size_t>(
      std::min(factor * static_cast<double>(path.size()),
               static_cast<double>(edges.size())));
  const absl::flat_hash_set<const Edge*> on_best(path.begin(), path.end());
  for (size_t i = keep; i < edges.size(); ++i) {
    if (!on_best.contains(edges[i])) CHECK(DeleteEdge(edges[i]));
  }

  // The edges reached from a source, and those from which a sink is
  // reached.
  const auto walk = [](std::deque<Node*> queue, bool forward) {
    absl::flat_hash_set<const Edge*> reached;
    absl::flat_hash_set<const Node*> seen(queue.begin(), queue.end());
    while (!queue.empty()) {
      const Node* node = queue.front();
      queue.pop_front();
      for (Edge* edge : forward ? node->OutEdges() : node->InEdges()) {
        reached.insert(edge);
        Node* next = forward ? edge->Head() : edge->Tail();
        if (seen.insert(next).second) queue.push_back(next);
      }
    }
    return reached;
  };
  const absl::flat_hash_set<const Edge*> from_source = walk(sources, true);
  const absl::flat_hash_set<const Edge*> to_sink = walk(sinks, false);
  for (auto e = Edges().begin(); e != Edges().end();) {
    if (from_source.contains(*e) && to_sink.contains(*e)) {
      ++e;
    } else {
      CHECK(DeleteEdge(*e++));
    }
  }
  for (auto n = Nodes().begin(); n != Nodes().end();) {
    if ((*n)->Indegree() != 0 || (*n)->Outdegree() != 0) {
      ++n;
    } else {
      CHECK(DeleteNode(*n++));
    }
  }
}

std::set<unsigned long long> NLP_Graph::CollectFeatures() const {
  std::set<unsigned long long> ids;
  for (const Edge* edge : Edges()) {
    CollectFeatureIds(edge->GetItem().ff_values, &ids);
  }
  return ids;
}

void NLP_Graph::SerializeEdge(const NLP_Edge& edge,
                              corvin_base::EdgePB* pb) const {
  NLP_EdgePB* payload = pb->MutableExtension(nlp_edge);
  edge.ff_values.Serialize(payload->mutable_ff_values());
  payload->set_text(edge.text);
  payload->set_score(edge.score);
  payload->set_total_score(edge.total_score);
}

void NLP_Graph::DeserializeEdge(const corvin_base::EdgePB& pb, NLP_Edge* edge) {
  const NLP_EdgePB& payload = pb.GetExtension(nlp_edge);
  edge->ff_values.Deserialize(payload.ff_values());
  edge->text = payload.text();
  edge->score = payload.score();
  edge->total_score = payload.total_score();
}

}  // namespace corvin_nlp
