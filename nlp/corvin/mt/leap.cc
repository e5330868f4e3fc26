#include "nlp/corvin/mt/leap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"

namespace corvin_mt {
namespace {

bool Overlap(const Span& a, const Span& b) {
  return !(a.end <= b.begin || b.end <= a.begin);
}

}  // namespace

int Leap::Reset(const Chart& chart, const DecoderSpec_Config& config,
                absl::FunctionRef<bool(int, int)> valid) {
  const int jump = config.max_jump_width();
  const uint64_t budget = config.max_phrase_bigrams();
  const std::vector<Chart::Node*>& backbone = chart.Backbone();
  const int size = static_cast<int>(backbone.size());

  // Pairs of a phrase ending at a node and one starting there, over the
  // window of the jump width: when twice that fits, the budget holds.
  int64_t estimate = 0;
  int64_t ending = 0;
  for (int i = 0; i < size; ++i) {
    ending += backbone[i]->Indegree();
    if (i > jump) ending -= backbone[i - jump - 1]->Indegree();
    estimate += ending * backbone[i]->Outdegree();
  }
  if (budget >= static_cast<uint64_t>(2 * estimate)) return jump;

  CHECK(!chart.Backbone().empty());
  const int n = size - 1;
  std::vector<std::vector<Span>> starts(n + 1);
  std::vector<std::vector<Span>> ends(n + 1);
  for (const Chart::Edge* edge : chart.Edges()) {
    const ChartEdge& e = edge->GetItem();
    const Span span{e.begin, e.end};
    starts[e.begin].push_back(span);
    if (e.end < n) ends[e.end].push_back(span);
  }
  const int result = [&] {
    if (jump < 0) return jump;
    uint64_t count = 0;
    // Counts the non-overlapping pairs; false once over budget.
    auto add_pairs = [&](const std::vector<Span>& next,
                         const std::vector<Span>& previous) {
      for (const Span& s1 : next) {
        for (const Span& s2 : previous) {
          if (!Overlap(s1, s2) && ++count > budget) return false;
        }
      }
      return true;
    };
    for (int g = 0; g <= jump; ++g) {
      for (int l = 0; l < n; ++l) {
        if (g >= 1 && l >= g) {
          const int u = l - g;
          if (valid(u, l) && !add_pairs(starts[l], ends[u])) {
            return std::max(g - 1, 0);
          }
        }
        if (l + g < n) {
          const int v = l + g;
          if (valid(v, l) && !add_pairs(starts[l], ends[v])) {
            return std::max(g - 1, 0);
          }
        }
      }
      VLOG(1) << "### jmp: " << g << " phrase_bigrams: " << count;
    }
    return jump;
  }();
  VLOG(0) << "### actual jump width: " << result;
  return result;
}

}  // namespace corvin_mt
