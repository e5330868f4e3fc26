// Lookups of one million stored keys: the fast Bloomier filters read in
// place against absl::flat_hash_map<uint64_t, uint64_t>::find on the same
// keys, in the same order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "benchmark/benchmark.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_table.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "util/random/mt_random.h"

namespace {

constexpr int kNumKeys = 1000000;

const std::vector<nlp::KeyCode>& Entries() {
  static const auto* entries = [] {
    MTRandom rnd(7);
    auto* entries = new std::vector<nlp::KeyCode>();
    entries->reserve(kNumKeys);
    absl::flat_hash_map<uint64_t, uint64_t> seen;
    while (entries->size() < kNumKeys) {
      const uint64_t key = rnd.Rand64();
      if (seen.emplace(key, 0).second) {
        entries->emplace_back(key, rnd.Rand32() % 256);
      }
    }
    return entries;
  }();
  return *entries;
}

// The stored keys in a shuffled order, the same for every table.
const std::vector<uint64_t>& QueryOrder() {
  static const auto* keys = [] {
    auto* keys = new std::vector<uint64_t>();
    for (const nlp::KeyCode& entry : Entries()) keys->push_back(entry.first);
    MTRandom rnd(8);
    for (size_t i = keys->size() - 1; i > 0; --i) {
      std::swap((*keys)[i], (*keys)[rnd.UnbiasedUniform64(i + 1)]);
    }
    return keys;
  }();
  return *keys;
}

// A table of one Bloomier subtype over all entries, loaded in place from its
// image (kept alive beside it).
struct LoadedTable {
  std::unique_ptr<nlp::AlignedImage> image;
  std::unique_ptr<nlp::ApproxTable> table;
};

LoadedTable Build(int subtype) {
  absl::SetMinLogLevel(absl::LogSeverityAtLeast::kWarning);
  absl::SetFlag(&FLAGS_approx_map_mlock_varwidtharray, false);
  nlp::ApproxTableOptions options;
  options.subtype = subtype;
  MTRandom rnd(9);
  absl::StatusOr<nlp::ApproxTableImage> built =
      nlp::BuildApproxTable(options, Entries(), 255, &rnd);
  CHECK(built.ok()) << built.status();
  std::string bytes;
  nlp::ApproxImageWriter writer(&bytes, 1);
  writer.AppendTable(*built);
  LoadedTable loaded;
  loaded.image = std::make_unique<nlp::AlignedImage>(bytes);
  nlp::approx_map::MemReader reader(loaded.image->data(), loaded.image->size());
  loaded.table = nlp::ApproxTable::LoadApproxTable(&reader, 1);
  CHECK(loaded.table != nullptr);
  return loaded;
}

void QueryAll(benchmark::State& state, const nlp::ApproxTable& table) {
  const std::vector<uint64_t>& keys = QueryOrder();
  size_t i = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    uint64_t code = 0;
    table.Query(keys[i], &code);
    sum += code;
    if (++i == keys.size()) i = 0;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_FastBloomierFilter(benchmark::State& state) {
  static const LoadedTable loaded = Build(2);
  QueryAll(state, *loaded.table);
}
BENCHMARK(BM_FastBloomierFilter);

void BM_FastOneHashBloomierFilter(benchmark::State& state) {
  static const LoadedTable loaded = Build(3);
  QueryAll(state, *loaded.table);
}
BENCHMARK(BM_FastOneHashBloomierFilter);

void BM_FlatHashMapFind(benchmark::State& state) {
  static const auto* map = [] {
    auto* map = new absl::flat_hash_map<uint64_t, uint64_t>();
    map->reserve(kNumKeys);
    for (const nlp::KeyCode& entry : Entries()) map->emplace(entry.first, entry.second);
    return map;
  }();
  const std::vector<uint64_t>& keys = QueryOrder();
  size_t i = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    sum += map->find(keys[i])->second;
    if (++i == keys.size()) i = 0;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatHashMapFind);

}  // namespace
