// Rest-cost estimates of the phrase-based search: per source position, an
// optimistic score of covering what is still open, so that hypotheses of
// different coverage compete fairly, and a weight for the jumps between
// open stretches.
#ifndef NLP_CORVIN_MT_RESTCOST_H_
#define NLP_CORVIN_MT_RESTCOST_H_

#include <map>
#include <vector>

namespace corvin_mt {

class Chart;
class DecoderSpec_Config;
struct ChartEdge;

// Per-edge scores that feature functions add to the chart's costs; an edge
// not in the map counts 0.
using Proxies = std::map<const ChartEdge*, float>;

// The best score of covering [i, i + L) with phrases, for 1 <= L <= rows;
// -inf where no phrases do.
class SpanTable {
 public:
  SpanTable(int rows, int positions);
  float& at(int i, int length) {
    return cells_[(length - 1) * positions_ + i];
  }
  float at(int i, int length) const {
    return cells_[(length - 1) * positions_ + i];
  }
  int rows() const { return rows_; }

 private:
  int rows_;
  int positions_;
  std::vector<float> cells_;
};

class RestCost {
 public:
  // Fills the estimates for the chart's sentence: all 0 when the
  // configuration turns rest costs off. An empty backbone and two
  // configuration features of one name are fatal.
  void Reset(const DecoderSpec_Config& config, const Chart& chart,
             const Proxies& proxies);

  // The table `Reset` derives its estimates from.
  static SpanTable BestSpans(const DecoderSpec_Config& config,
                             const Chart& chart, const Proxies& proxies);

  // The estimate of a hypothesis with this coverage whose last phrase
  // ends at `end`.
  float Estimate(const std::vector<bool>& coverage, int end) const;

  // One entry per backbone node: summed over a stretch [s, t) of source
  // positions they give the best score of covering it; the last entry is
  // the end edge's score.
  const std::vector<float>& r() const { return r_; }
  // The monotonicity weight, never above 0.
  float w() const { return w_; }

 private:
  std::vector<float> r_;
  float w_ = 0;
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MT_RESTCOST_H_
