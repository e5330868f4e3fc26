// What packing costs the input engine's readers: random reads of a
// FlatVector<32> against a std::vector<uint32_t> of the same values, and
// word walks with FindChildNode over a LOUDS trie of the hunspell-ko words'
// UTF-8 bytes against the same walks over a plain node array whose sorted
// child labels are searched with std::lower_bound.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "benchmark/benchmark.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace {

namespace hmm = ::i18n_input::engine::hmm;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;

constexpr int kValues = 1 << 20;
constexpr int kReads = 1 << 16;

struct ReadFixture {
  std::vector<uint32_t> values;
  hmm::FlatVector<32> packed;
  std::vector<uint32_t> indexes;

  ReadFixture() {
    std::mt19937 random(17);
    for (int i = 0; i < kValues; ++i) values.push_back(random() % (1 << 20));
    packed.Build(values);
    for (int i = 0; i < kReads; ++i) indexes.push_back(random() % kValues);
  }
};

const ReadFixture& Reads() {
  static const ReadFixture* const fixture = new ReadFixture();
  return *fixture;
}

void BM_FlatVectorAt(benchmark::State& state) {
  const ReadFixture& fixture = Reads();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint32_t i : fixture.indexes) sum += fixture.packed.at(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  state.counters["bytes"] = fixture.packed.GetSerializedSizeInBytes();
}
BENCHMARK(BM_FlatVectorAt);

void BM_StdVectorRead(benchmark::State& state) {
  const ReadFixture& fixture = Reads();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const uint32_t i : fixture.indexes) sum += fixture.values[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  state.counters["bytes"] = fixture.values.size() * sizeof(uint32_t);
}
BENCHMARK(BM_StdVectorRead);

// The same trie as nodes holding the range of their children's sorted
// labels.
struct PlainTrie {
  struct Node {
    uint32_t first_child;
    uint32_t child_count;
  };
  std::vector<Node> nodes;
  std::vector<uint8_t> labels;  // labels[c] is the label into node c

  int FindChild(int node, uint8_t label) const {
    const Node& parent = nodes[node];
    const auto begin = labels.begin() + parent.first_child;
    const auto end = begin + parent.child_count;
    const auto found = std::lower_bound(begin, end, label);
    return found != end && *found == label ? static_cast<int>(found - labels.begin())
                                           : -1;
  }
};

struct WalkFixture {
  std::vector<std::string> words;
  std::string stored;
  hmm::LoudsTrie<hmm::SimpleArray<unsigned char>> louds;
  PlainTrie plain;

  WalkFixture() {
    const absl::StatusOr<std::vector<hmm::hunspell_ko_testing::HunspellKoWord>> read =
        hmm::hunspell_ko_testing::ReadHunspellKoWords();
    if (!read.ok()) {
      std::fprintf(stderr, "%s\n", read.status().ToString().c_str());
      std::exit(1);
    }
    for (const auto& word : *read) words.push_back(word.composed);
    const hmm::louds_trie_testing::LoudsTrieImage image =
        hmm::louds_trie_testing::BuildLoudsTrieImageOfKeys(words);
    stored = hmm::louds_trie_testing::StoredLoudsTrieOf<
        hmm::SimpleArray<unsigned char>>(image);
    if (louds.Load(ChunkOfBytes(stored)) == 0) std::exit(1);

    // Node k's children follow its k-th 0 bit; child ids count the 1s.
    uint32_t child = 1;
    for (size_t p = 2; p < image.bits.size(); ++p) {
      PlainTrie::Node node = {child, 0};
      for (; p < image.bits.size() && image.bits[p]; ++p) ++node.child_count;
      child += node.child_count;
      plain.nodes.push_back(node);
    }
    for (const uint32_t label : image.labels) plain.labels.push_back(label);
    std::shuffle(words.begin(), words.end(), std::mt19937(23));
  }
};

const WalkFixture& Walks() {
  static const WalkFixture* const fixture = new WalkFixture();
  return *fixture;
}

template <typename Trie, typename Find>
void WalkAllWords(benchmark::State& state, const Trie& trie, Find find) {
  const WalkFixture& fixture = Walks();
  int64_t rounds = 0;
  for (auto _ : state) {
    int reached = 0;
    for (const std::string& word : fixture.words) {
      int node = 0;
      for (const char byte : word) {
        node = find(trie, node, static_cast<unsigned char>(byte));
        if (node < 0) std::abort();
      }
      reached += node;
    }
    benchmark::DoNotOptimize(reached);
    ++rounds;
  }
  int64_t bytes = 0;
  for (const std::string& word : fixture.words) bytes += word.size();
  state.SetItemsProcessed(rounds * bytes);  // labels walked
}

void BM_LoudsFindChildNode(benchmark::State& state) {
  const WalkFixture& fixture = Walks();
  WalkAllWords(state, fixture.louds,
               [](const hmm::LoudsTrie<hmm::SimpleArray<unsigned char>>& trie,
                  int node, unsigned char label) {
                 return trie.FindChildNode(node, label);
               });
  state.counters["bytes"] = fixture.stored.size();
}
BENCHMARK(BM_LoudsFindChildNode);

void BM_PlainTrieLowerBound(benchmark::State& state) {
  const WalkFixture& fixture = Walks();
  WalkAllWords(state, fixture.plain,
               [](const PlainTrie& trie, int node, unsigned char label) {
                 return trie.FindChild(node, label);
               });
  state.counters["bytes"] = fixture.plain.nodes.size() * sizeof(PlainTrie::Node) +
                            fixture.plain.labels.size();
}
BENCHMARK(BM_PlainTrieLowerBound);

}  // namespace
