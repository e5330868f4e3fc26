#include "nlp/corvin/nlp/nlp_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/corvin/base/thumbprint.h"
#include "nlp/corvin/nlp/nlp_graph.pb.h"
#include "util/ztl/map_util.h"

namespace corvin_nlp {
namespace {

// Stands for minus infinity in max-plus passes.
constexpr double kLowest = std::numeric_limits<double>::lowest();

using Node = NLP_Graph::Node;
using Edge = NLP_Graph::Edge;

// Appends `word` to an output text, after a blank when both are non-empty.
void AppendWord(std::string* text, absl::string_view word) {
  AppendPiece(" ", word, word, text);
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

// Logs the density (elements per element of the one-best path) and says
// whether it exceeds `density`; a NaN on either side does.
bool ExceedsDensity(size_t total, size_t best_length, double density) {
  const double current =
      static_cast<double>(total) / static_cast<double>(best_length);
  VLOG(0) << "graph_density: " << current;
  return !(current <= density);
}

// The number of elements pruning keeps: `density` (at least 1; NaN counts
// as 1) per element of the one-best path, at most all. The product may be
// huge, so only the bounded value is converted.
size_t NumberToKeep(double density, size_t best_length, size_t total) {
  const double factor = std::isnan(density) ? 1.0 : std::max(density, 1.0);
  return static_cast<size_t>(std::min(
      factor * static_cast<double>(best_length), static_cast<double>(total)));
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

// Deletes the edges of `graph`, in creation order, for which `drop` holds;
// says whether any went.
template <typename Graph, typename Drop>
bool DeleteEdgesIf(Graph* graph, Drop drop) {
  const auto DeleteEdge = [graph](auto* edge) {
    return graph->DeleteEdge(edge);
  };
  bool deleted = false;
  for (auto e = graph->Edges().begin(); e != graph->Edges().end();) {
    if (drop(*e)) {
      CHECK(DeleteEdge(*e++));
      deleted = true;
    } else {
      ++e;
    }
  }
  return deleted;
}

// Deletes the nodes of `graph` that no edge touches.
template <typename Graph>
void DeleteIsolatedNodes(Graph* graph) {
  const auto DeleteNode = [graph](auto* node) {
    return graph->DeleteNode(node);
  };
  for (auto n = graph->Nodes().begin(); n != graph->Nodes().end();) {
    if (!(*n)->InEdges().empty() || !(*n)->OutEdges().empty()) {
      ++n;
    } else {
      CHECK(DeleteNode(*n++));
    }
  }
}

// Dense positions and sparse ids of every edge's features.
template <typename Graph>
std::set<unsigned long long> FeatureIds(const Graph& graph) {
  std::set<unsigned long long> ids;
  for (const auto* edge : graph.Edges()) {
    CollectFeatureIds(edge->GetItem().ff_values, &ids);
  }
  return ids;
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
  if (!ExceedsDensity(edges.size(), path.size(), density)) return;

  std::deque<Node*> sources;
  std::deque<Node*> sinks;
  GetSourceNodes(&sources);
  GetSinkNodes(&sinks);

  const size_t keep = NumberToKeep(density, path.size(), edges.size());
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
  DeleteEdgesIf(this, [&](const Edge* edge) {
    return !from_source.contains(edge) || !to_sink.contains(edge);
  });
  DeleteIsolatedNodes(this);
}

std::set<unsigned long long> NLP_Graph::CollectFeatures() const {
  return FeatureIds(*this);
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

// Hypergraphs.

namespace {

using HyperNode = NLP_Hypergraph::Node;
using Hyperedge = NLP_Hypergraph::Edge;

// The log-sum (or with `viterbi` the max) of two log values.
double LogCombine(bool viterbi, double a, double b) {
  if (viterbi) return std::max(a, b);
  const double ninf = -std::numeric_limits<double>::infinity();
  if (a == ninf) return b;
  if (b == ninf) return a;
  const double greater = std::max(a, b);
  return greater + std::log1p(std::exp(std::min(a, b) - greater));
}

// The Jenkins lookup2 mix of `value` into `h`.
uint32_t MixInto(uint32_t value, uint32_t h) {
  uint32_t a = value;
  uint32_t b = 0x9e3779b9u;
  uint32_t c = h;
  a = (a - b - c) ^ (c >> 13);
  b = (b - c - a) ^ (a << 8);
  c = (c - a - b) ^ (b >> 13);
  a = (a - b - c) ^ (c >> 12);
  b = (b - c - a) ^ (a << 16);
  c = (c - a - b) ^ (b >> 5);
  a = (a - b - c) ^ (c >> 3);
  b = (b - c - a) ^ (a << 10);
  c = (c - a - b) ^ (b >> 15);
  return c;
}

}  // namespace

void NLP_Hypergraph::Convert(const NLP_Graph& lattice) {
  Clear();
  std::vector<const NLP_Graph::Node*> nodes;
  lattice.TopoSort(&nodes);
  if (nodes.empty()) return;
  CHECK_EQ(0, nodes.front()->Indegree());

  // Start nodes have no counterpart.
  absl::flat_hash_map<const NLP_Graph::Node*, Node*> node_map;
  for (const NLP_Graph::Node* lattice_node : nodes) {
    if (lattice_node->Indegree() == 0) continue;
    Node* node = NewNode(NLP_Node());
    ztl::InsertOrDie(&node_map, lattice_node, node);
    for (const NLP_Graph::Edge* lattice_edge : lattice_node->InEdges()) {
      const NLP_Graph::Node* t = lattice_edge->Tail();
      std::vector<Node*> tail;
      Rule::Yield yield;
      if (t->Indegree() != 0) {
        tail.push_back(ztl::FindOrDie(node_map, t));
        yield.emplace_back(Rule::kNonterminalSymbol, RulePB::NONTERMINAL);
      }
      yield.emplace_back(lattice_edge->GetItem().text, RulePB::TERMINAL);
      NLP_Hyperedge* item = NewEdge(tail, node, NLP_Hyperedge())->MutableItem();
      item->ff_values = lattice_edge->GetItem().ff_values;
      item->score = lattice_edge->GetItem().score;
      item->total_score = lattice_edge->GetItem().total_score;
      item->rule = Rule(yield);
    }
  }
}

void NLP_Hypergraph::Rescore(const FeatureVector& weights) {
  std::vector<const Node*> order;
  TopoSort(&order);
  absl::flat_hash_map<const Node*, double> node2score;
  node2score.reserve(order.size());
  for (const Node* head : order) {
    double total_score = kLowest;
    for (Edge* edge : head->InEdges()) {
      NLP_Hyperedge* item = edge->MutableItem();
      item->score = weights.DotProduct(item->ff_values);
      item->total_score = item->score;
      for (const Node* tail : edge->Tail()) {
        item->total_score += ztl::FindOrDie(node2score, tail);
      }
      if (item->total_score > total_score) total_score = item->total_score;
    }
    CHECK(node2score.emplace(head, total_score).second);
  }
}

void NLP_Hypergraph::Traceback(std::vector<Antecedent>* derivation) const {
  derivation->clear();
  if (Nodes().empty()) return;
  // A cycle stops here rather than expanding for ever.
  std::vector<const Node*> order;
  TopoSort(&order);
  const Node* root;
  GetRootNode(&root);

  Rule::Yield yield = {Rule::Token(Rule::kNonterminalSymbol, RulePB::NONTERMINAL)};
  std::deque<std::pair<const Node*, Rule::Yield::iterator>> queue = {
      {root, yield.begin()}};
  while (!queue.empty()) {
    const auto [node, position] = queue.front();
    queue.pop_front();
    const Edge* argmin = nullptr;
    double best = kLowest;
    for (const Edge* edge : node->InEdges()) {
      if (edge->GetItem().total_score > best) {
        best = edge->GetItem().total_score;
        argmin = edge;
      }
    }
    if (argmin == nullptr) continue;
    CHECK_EQ(argmin->Tail().size(), argmin->GetItem().rule.Arity());

    const auto next = yield.erase(position);
    auto tail_it = argmin->Tail().begin();
    for (const Rule::Token& token : argmin->GetItem().rule.yield()) {
      const auto inserted = yield.insert(next, token);
      if (token.type == RulePB::NONTERMINAL) {
        queue.emplace_back(*tail_it++, inserted);
      }
    }
    CHECK(tail_it == argmin->Tail().end());
    derivation->push_back(Antecedent{argmin, yield, best});
  }
}

void NLP_Hypergraph::NBest(int n, bool unique,
                           std::vector<NBestHyp>* nbest) const {
  nbest->clear();
  Search(n, unique, [nbest](const Derivation& derivation) {
    nbest->push_back(NBestHyp{derivation.ff_values, derivation.yield.AsString(" "),
                              derivation.score});
  });
}

void NLP_Hypergraph::Unfold(
    int n, bool unique,
    std::vector<std::vector<Antecedent>>* derivations) const {
  derivations->clear();
  Search(n, unique, [derivations](const Derivation& derivation) {
    std::vector<Antecedent>& steps = derivations->emplace_back();
    steps.reserve(derivation.steps.size());
    for (const Derivation* step : derivation.steps) {
      steps.push_back(Antecedent{step->edge, step->yield, step->score});
    }
  });
}

void NLP_Hypergraph::Search(
    int n, bool unique,
    const std::function<void(const Derivation&)>& take) const {
  if (n <= 0 || Nodes().empty() || Edges().empty()) return;
  std::vector<Antecedent> best;
  Traceback(&best);
  KBestSearcher searcher(*this, best, unique);
  const Node* root;
  GetRootNode(&root);
  for (int k = 1; k <= n; ++k) {
    const Derivation* derivation = searcher.LazyKthBest(root, k, n);
    if (derivation == nullptr) break;
    take(*derivation);
  }
}

std::pair<std::string, FeatureVector> NLP_Hypergraph::Join(
    const std::vector<Antecedent>& derivation, absl::string_view separator) {
  std::pair<std::string, FeatureVector> joined;
  for (const Antecedent& step : derivation) {
    joined.second.AssignOpT(step.edge->GetItem().ff_values,
                            FeatureVector::Plus);
  }
  if (!derivation.empty()) {
    joined.first = derivation.back().yield.AsString(separator);
  }
  return joined;
}

double NLP_Hypergraph::Posterior(bool viterbi, double scale) {
  CHECK_LE(0.0, scale);
  std::vector<const Node*> order;
  TopoSort(&order);
  if (order.empty()) return 0.0;
  const double ninf = -std::numeric_limits<double>::infinity();

  // Scaled score plus the alphas of the tail nodes, but for position `skip`.
  constexpr size_t kNoSkip = ~size_t{0};
  absl::flat_hash_map<const Node*, double> alpha;
  const auto inside = [&](const Edge* edge, size_t skip) {
    double value = scale * edge->GetItem().score;
    const std::vector<Node*>& tail = edge->Tail();
    for (size_t i = 0; i < tail.size(); ++i) {
      if (i != skip) value += alpha.at(tail[i]);
    }
    return value;
  };
  for (const Node* node : order) {
    double value = node->InEdges().empty() ? 0.0 : ninf;
    for (const Edge* edge : node->InEdges()) {
      value = LogCombine(viterbi, value, inside(edge, kNoSkip));
    }
    alpha[node] = value;
  }

  // Nodes that receive nothing have beta 0.
  absl::flat_hash_map<const Node*, double> beta = {{order.back(), 0.0}};
  const auto beta_of = [&beta](const Node* node) {
    const auto it = beta.find(node);
    return it == beta.end() ? 0.0 : it->second;
  };
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const double outside = beta_of(*it);
    for (const Edge* edge : (*it)->InEdges()) {
      for (size_t i = 0; i < edge->Tail().size(); ++i) {
        double& target = beta.try_emplace(edge->Tail()[i], ninf).first->second;
        target = LogCombine(viterbi, target, outside + inside(edge, i));
      }
    }
  }

  const double z = alpha.at(order.back());
  for (Edge* edge : Edges()) {
    edge->MutableItem()->total_score =
        beta_of(edge->Head()) - z + inside(edge, kNoSkip);
  }
  return z;
}

void NLP_Hypergraph::Prune(double density) {
  std::vector<Antecedent> derivation;
  Traceback(&derivation);
  // A derivation that reaches a node twice has more steps than hyperedges;
  // like one that uses them all, it leaves nothing to prune.
  if (derivation.empty() || derivation.size() >= Edges().size()) return;
  if (!ExceedsDensity(Edges().size(), derivation.size(), density)) return;

  // The root found before anything goes: deleting a hyperedge may leave
  // other nodes in no tail.
  const Node* root;
  GetRootNode(&root);
  const size_t keep = NumberToKeep(density, derivation.size(), Edges().size());
  Posterior(true, 1.0);
  std::vector<Edge*> edges(Edges().begin(), Edges().end());
  if (keep < edges.size()) {
    std::nth_element(edges.begin(), edges.begin() + keep, edges.end(),
                     [](const Edge* a, const Edge* b) {
                       return GreaterTotal(a->GetItem().total_score,
                                           b->GetItem().total_score);
                     });
  }
  absl::flat_hash_set<const Edge*> on_best;
  for (const Antecedent& step : derivation) on_best.insert(step.edge);
  for (size_t i = keep; i < edges.size(); ++i) {
    if (!on_best.contains(edges[i])) CHECK(DeleteEdge(edges[i]));
  }

  for (bool deleted = true; deleted;) {
    deleted = false;
    absl::flat_hash_set<const Edge*> reachable;
    absl::flat_hash_set<const Node*> expanded;
    std::vector<const Node*> stack = {root};
    while (!stack.empty()) {
      const Node* node = stack.back();
      stack.pop_back();
      if (!expanded.insert(node).second) continue;
      for (const Edge* edge : node->InEdges()) {
        reachable.insert(edge);
        stack.insert(stack.end(), edge->Tail().begin(), edge->Tail().end());
      }
    }
    deleted |= DeleteEdgesIf(
        this, [&](const Edge* edge) { return !reachable.contains(edge); });
    deleted |= DeleteEdgesIf(this, [](const Edge* edge) {
      return std::any_of(
          edge->Tail().begin(), edge->Tail().end(),
          [](const Node* node) { return node->InEdges().empty(); });
    });
  }
  DeleteIsolatedNodes(this);
}

std::set<unsigned long long> NLP_Hypergraph::CollectFeatures() const {
  return FeatureIds(*this);
}

void NLP_Hypergraph::SerializeEdge(const NLP_Hyperedge& edge,
                                   corvin_base::EdgePB* pb) const {
  NLP_HyperedgePB* payload = pb->MutableExtension(nlp_hyperedge);
  edge.ff_values.Serialize(payload->mutable_ff_values());
  edge.rule.Serialize(payload->mutable_rule());
  payload->set_score(edge.score);
  payload->set_total_score(edge.total_score);
}

void NLP_Hypergraph::DeserializeEdge(const corvin_base::EdgePB& pb,
                                     NLP_Hyperedge* edge) {
  const NLP_HyperedgePB& payload = pb.GetExtension(nlp_hyperedge);
  edge->ff_values.Deserialize(payload.ff_values());
  edge->rule.Deserialize(payload.rule());
  edge->score = payload.score();
  edge->total_score = payload.total_score();
}

// Lazy k-best search.

Derivation::Derivation(const Edge* edge, bool on_best)
    : edge(edge),
      ranks(edge != nullptr ? edge->Tail().size() : 0, 1),
      score(edge != nullptr ? edge->GetItem().total_score : 0.0),
      on_best(on_best),
      ff_values(edge != nullptr ? edge->GetItem().ff_values : FeatureVector()) {}

Derivation::Derivation(const Edge* edge, std::vector<int32_t> ranks,
                       double score, bool on_best)
    : edge(edge),
      ranks(std::move(ranks)),
      score(score),
      on_best(on_best),
      ff_values(edge != nullptr ? edge->GetItem().ff_values : FeatureVector()) {}

uint32_t Derivation::sig() const {
  uint32_t h = 314159265u;
  h = MixInto(!ranks.empty() ? static_cast<uint32_t>(ranks[0]) : 65535u, h);
  h = MixInto(ranks.size() > 1 ? static_cast<uint32_t>(ranks[1]) : 65535u, h);
  const uint64_t address = reinterpret_cast<uintptr_t>(edge);
  h = MixInto(static_cast<uint32_t>(address), h);
  return MixInto(static_cast<uint32_t>(address >> 32), h);
}

KBestSearcher::KBestSearcher(const NLP_Hypergraph& graph,
                             const std::vector<NLP_Hypergraph::Antecedent>& best,
                             bool unique)
    : unique_(unique) {
  for (const NLP_Hypergraph::Antecedent& step : best) {
    best_edges_.insert(step.edge);
  }
}

KBestSearcher::~KBestSearcher() {
  for (auto& [node, state] : states_) {
    for (Derivation* derivation : state.candidates) delete derivation;
    for (Derivation* derivation : state.kbest) delete derivation;
  }
}

const Derivation* KBestSearcher::LazyKthBest(const Node* node, int k,
                                             int limit) {
  if (k < 1) return nullptr;
  SearchState& state = states_[node];
  if (!state.initialized) {
    state.initialized = true;
    GetCandidates(node, limit);
  }
  while (state.kbest.size() < static_cast<size_t>(k)) {
    if (!state.kbest.empty()) LazyNext(node, state.kbest.back(), limit);
    Derivation* taken = nullptr;
    while (taken == nullptr && !state.candidates.empty()) {
      std::pop_heap(state.candidates.begin(), state.candidates.end(),
                    HeapCandCmp());
      Derivation* candidate = state.candidates.back();
      state.candidates.pop_back();
      if (!unique_ ||
          state.seen_yields.insert(candidate->yield.AsString(" ")).second) {
        taken = candidate;
      } else {
        LazyNext(node, candidate, limit);
        delete candidate;
      }
    }
    if (taken == nullptr) break;
    state.kbest.push_back(taken);
  }
  return state.kbest.size() >= static_cast<size_t>(k) ? state.kbest[k - 1]
                                                       : nullptr;
}

namespace {

// Adds a chosen tail derivation to `derivation` as antecedent `slot`.
void AddAntecedent(const Derivation& tail, Derivation* derivation,
                   std::vector<Rule::Yield>* ants, size_t slot) {
  derivation->score += tail.score;
  derivation->ff_values.AssignOpT(tail.ff_values, FeatureVector::Plus);
  (*ants)[slot] = tail.yield;
  derivation->steps.insert(derivation->steps.end(), tail.steps.begin(),
                           tail.steps.end());
}

// Completes a derivation whose antecedents are in place.
void Finish(const std::vector<Rule::Yield>& ants, Derivation* derivation) {
  derivation->yield = derivation->edge->GetItem().rule.Apply(ants);
  derivation->steps.push_back(derivation);
  VLOG(3) << derivation->ff_values.ToString() << " => " << derivation->score;
}

}  // namespace

void KBestSearcher::GetCandidates(const Node* node, int limit) {
  SearchState& state = states_[node];
  if (node->InEdges().empty()) {
    state.candidates.push_back(new Derivation(nullptr, false));
    return;
  }
  for (const Edge* edge : node->InEdges()) {
    auto* derivation = new Derivation(edge, best_edges_.contains(edge));
    derivation->score = edge->GetItem().score;
    const std::vector<Node*>& tail = edge->Tail();
    std::vector<Rule::Yield> ants(tail.size());
    for (size_t i = 0; i < tail.size(); ++i) {
      AddAntecedent(*LazyKthBest(tail[i], 1, limit), derivation, &ants, i);
    }
    Finish(ants, derivation);
    state.candidates.push_back(derivation);
    state.seen_candidates.emplace(edge, derivation->ranks);
  }
  std::make_heap(state.candidates.begin(), state.candidates.end(),
                 HeapCandCmp());
}

void KBestSearcher::LazyNext(const Node* node, const Derivation* derivation,
                             int limit) {
  const Edge* edge = derivation->edge;
  if (edge == nullptr || edge->Tail().empty()) return;
  SearchState& state = states_[node];
  const std::vector<Node*>& tail = edge->Tail();
  for (size_t i = 0; i < tail.size(); ++i) {
    std::vector<int32_t> ranks = derivation->ranks;
    ++ranks[i];
    const Derivation* lower = LazyKthBest(tail[i], ranks[i], limit);
    if (lower == nullptr) continue;
    // The whole rank vector: a signature of two ranks would merge
    // different combinations over three or more tail nodes.
    if (!state.seen_candidates.emplace(edge, ranks).second) continue;
    auto* next = new Derivation(edge, ranks, edge->GetItem().score,
                                derivation->on_best);
    std::vector<Rule::Yield> ants(tail.size());
    for (size_t j = 0; j < tail.size(); ++j) {
      const Derivation* chosen =
          j == i ? lower : LazyKthBest(tail[j], derivation->ranks[j], limit);
      AddAntecedent(*chosen, next, &ants, j);
    }
    Finish(ants, next);
    state.candidates.push_back(next);
    std::push_heap(state.candidates.begin(), state.candidates.end(),
                   HeapCandCmp());
  }
}

}  // namespace corvin_nlp
