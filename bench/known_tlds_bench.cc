// Top-level-domain look-ups: IsTLD (an intern table of the known domains)
// against an absl::flat_hash_set<std::string> of the same domains, on a mix
// of known and unknown labels.
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "strings/intern_table.h"
#include "webutil/url/known_tlds.h"
#include "webutil/url/tld.h"

namespace {

std::vector<std::string> Labels() {
  std::vector<std::string> labels;
  for (size_t i = 0; i < webutil_url::kNumKnownTLDs; i += 3) {
    labels.push_back(webutil_url::kKnownTLDs[i]);
    labels.push_back(absl::StrCat(webutil_url::kKnownTLDs[i], "x"));
  }
  return labels;
}

void BM_IsTLD(benchmark::State& state) {
  const std::vector<std::string> labels = Labels();
  for (auto _ : state) {
    for (const std::string& label : labels) {
      benchmark::DoNotOptimize(webutil_url::IsTLD(label));
    }
  }
  state.SetItemsProcessed(state.iterations() * labels.size());
}
BENCHMARK(BM_IsTLD);

void BM_InternTableFind(benchmark::State& state) {
  VANTRx_strings::InternTable table;
  for (size_t i = 0; i < webutil_url::kNumKnownTLDs; ++i) {
    table.InternStringPiece(webutil_url::kKnownTLDs[i]);
  }
  const std::vector<std::string> labels = Labels();
  for (auto _ : state) {
    for (const std::string& label : labels) {
      benchmark::DoNotOptimize(table.FindStringPiece(label).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * labels.size());
}
BENCHMARK(BM_InternTableFind);

// The reference: one hash set of strings.
void BM_FlatHashSetFind(benchmark::State& state) {
  absl::flat_hash_set<std::string> set(
      webutil_url::kKnownTLDs,
      webutil_url::kKnownTLDs + webutil_url::kNumKnownTLDs);
  const std::vector<std::string> labels = Labels();
  for (auto _ : state) {
    for (const std::string& label : labels) {
      benchmark::DoNotOptimize(set.contains(label));
    }
  }
  state.SetItemsProcessed(state.iterations() * labels.size());
}
BENCHMARK(BM_FlatHashSetFind);

}  // namespace
