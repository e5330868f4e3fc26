// The per-sentence work of the decoder's chart on the graph container:
// build a 40-word lattice (every span of up to 4 words, 6 edges each),
// sort it topologically and throw it away; beside it the same graph as
// plain index vectors sorted by Kahn's algorithm over a min-heap (the same
// order: lowest creation number first among the ready nodes).
#include <functional>
#include <queue>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/corvin/base/graph.h"

namespace {

constexpr int kWords = 40;
constexpr int kMaxSpan = 4;
constexpr int kEdgesPerSpan = 6;

struct Payload {
  virtual ~Payload() = default;
  double score = 0.0;
};

using Graph = corvin_base::Graph<Payload, Payload>;

void BM_GraphBuildAndSort(benchmark::State& state) {
  for (auto _ : state) {
    Graph graph;
    std::vector<Graph::Node*> nodes;
    for (int i = 0; i <= kWords; ++i) nodes.push_back(graph.NewNode(Payload()));
    for (int from = 0; from < kWords; ++from) {
      for (int span = 1; span <= kMaxSpan && from + span <= kWords; ++span) {
        for (int k = 0; k < kEdgesPerSpan; ++k) {
          graph.NewEdge(nodes[from], nodes[from + span], Payload());
        }
      }
    }
    std::vector<const Graph::Node*> order;
    graph.TopoSort(&order);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_GraphBuildAndSort);

// The reference: nodes and edges as indices.
void BM_PlainVectorsBuildAndSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<int>> out(kWords + 1);
    std::vector<int> indegree(kWords + 1, 0);
    std::vector<Payload> payloads;
    for (int from = 0; from < kWords; ++from) {
      for (int span = 1; span <= kMaxSpan && from + span <= kWords; ++span) {
        for (int k = 0; k < kEdgesPerSpan; ++k) {
          out[from].push_back(from + span);
          ++indegree[from + span];
          payloads.emplace_back();
        }
      }
    }
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int i = 0; i <= kWords; ++i) {
      if (indegree[i] == 0) ready.push(i);
    }
    std::vector<int> order;
    while (!ready.empty()) {
      const int node = ready.top();
      ready.pop();
      order.push_back(node);
      for (const int next : out[node]) {
        if (--indegree[next] == 0) ready.push(next);
      }
    }
    benchmark::DoNotOptimize(order.data());
    benchmark::DoNotOptimize(payloads.data());
  }
}
BENCHMARK(BM_PlainVectorsBuildAndSort);

}  // namespace
