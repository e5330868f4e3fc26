#include "nlp/corvin/mt/restcost.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "nlp/corvin/mt/chart.h"
#include "nlp/corvin/mt/decoder_spec.pb.h"

namespace corvin_mt {
namespace {

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
constexpr char kMonotonicity[] = "SMTSearchFeatureFunction_Monotonicity";

float ProxyOf(const Proxies& proxies, const ChartEdge* edge) {
  const auto it = proxies.find(edge);
  return it == proxies.end() ? 0.0f : it->second;
}

}  // namespace

SpanTable::SpanTable(int rows, int positions)
    : rows_(rows),
      positions_(positions),
      cells_(static_cast<size_t>(rows) * positions, kMinusInfinity) {}

SpanTable RestCost::BestSpans(const DecoderSpec_Config& config,
                              const Chart& chart, const Proxies& proxies) {
  const int size = static_cast<int>(chart.Backbone().size());
  const int longest =
      std::max<int>(config.max_jump_width(), chart.max_phrase_length());
  SpanTable table(std::min(longest, size) + 1, size);
  auto offer = [&](const ChartEdge& edge) {
    float& cell = table.at(edge.begin, edge.end - edge.begin);
    cell = std::max(cell, ProxyOf(proxies, &edge) + edge.cost);
  };
  for (const Chart::Edge* edge : chart.Edges()) offer(edge->GetItem());
  offer(chart.end_edge());
  const int rows = table.rows();
  for (int i = size - 1; i >= 0; --i) {
    for (int length = 2; i + length - 1 < size && length < rows; ++length) {
      float& cell = table.at(i, length);
      for (int l = 1; l < length; ++l) {
        cell = std::max(cell, table.at(i, l) + table.at(i + l, length - l));
      }
    }
  }
  return table;
}

void RestCost::Reset(const DecoderSpec_Config& config, const Chart& chart,
                     const Proxies& proxies) {
  const int size = static_cast<int>(chart.Backbone().size());
  if (!config.use_rest_cost()) {
    r_.assign(size, 0.0f);
    w_ = 0;
    return;
  }
  CHECK(!chart.Backbone().empty());
  const SpanTable table = BestSpans(config, chart, proxies);
  const int rows = table.rows();
  r_.assign(size, kMinusInfinity);
  r_[size - 1] = table.at(size - 1, 1);
  for (int i = size - 1; i >= 0; --i) {
    for (int length = 1; length < rows && i + length < size; ++length) {
      r_[i] = std::max(r_[i], r_[i + length] + table.at(i, length));
    }
  }
  for (int j = 0; j + 1 < size; ++j) r_[j] -= r_[j + 1];

  absl::flat_hash_map<std::string, const FF*> s2f;
  for (const FF& ff : config.ffs()) {
    CHECK(s2f.emplace(ff.name(), &ff).second);
  }
  const auto it = s2f.find(kMonotonicity);
  w_ = 0;
  if (it != s2f.end() && it->second->weights_size() > 0) {
    w_ = std::min(static_cast<float>(it->second->weights(0)), 0.0f);
  }
}

float RestCost::Estimate(const std::vector<bool>& coverage, int end) const {
  const int n = static_cast<int>(coverage.size());
  float estimate = r_[n];
  int previous = end;
  for (int p = 0; p < n;) {
    if (coverage[p]) {
      ++p;
      continue;
    }
    const int s = p;
    estimate += w_ * std::abs(s - previous);
    for (; p < n && !coverage[p]; ++p) estimate += r_[p];
    previous = p;
  }
  return estimate;
}

}  // namespace corvin_mt
