#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie_testing.h"

#include <cstring>
#include <numeric>
#include <utility>

#include "absl/status/statusor.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "tools/darts_clone/unit_array_writer.h"
#include "util/hash/murmur.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace darts_clone_trie_testing {
namespace {

constexpr int kMaxSeeds = 1000;

struct HashBlocks {
  std::string hash;
  std::string values;
};

// Union-find over vertices, to tell whether an edge closes a cycle.
class VertexSets {
 public:
  explicit VertexSets(uint64_t size) : parent_(size) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  uint64_t Find(uint64_t v) {
    while (parent_[v] != v) v = parent_[v] = parent_[parent_[v]];
    return v;
  }
  // False when both already belong to one set.
  bool Join(uint64_t a, uint64_t b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    parent_[a] = b;
    return true;
  }

 private:
  std::vector<uint64_t> parent_;
};

void AppendPadded(const std::string& bytes, std::string* out) {
  out->append(bytes);
  out->append((8 - bytes.size() % 8) % 8, '\0');
}

void AppendWord(uint64_t word, std::string* out) {
  out->append(reinterpret_cast<const char*>(&word), sizeof(word));
}

// The hash of the entries' keys and their values in hash order.
bool MakeHashBlocks(const std::vector<TrieEntry>& entries,
                    uint64_t value_length, HashBlocks* blocks) {
  std::vector<std::string> keys;
  for (const TrieEntry& entry : entries) keys.push_back(entry.key);
  const std::unique_ptr<MinimalPerfectHash> hash = BuildMinimalPerfectHash(keys);
  if (hash == nullptr) return false;
  blocks->hash = engine_testing::StoredBytes(*hash);
  blocks->values.assign(entries.size() * value_length, '\0');
  for (const TrieEntry& entry : entries) {
    const uint32_t id =
        hash->GetMinimalPerfectHash(entry.key.data(), entry.key.size());
    std::memcpy(&blocks->values[id * value_length], entry.value.data(),
                std::min<uint64_t>(entry.value.size(), value_length));
  }
  return !blocks->hash.empty();
}

absl::StatusOr<std::vector<uint32_t>> UnitsOf(
    const std::vector<TrieEntry>& entries) {
  std::vector<darts_clone::KeyValue> key_values;
  for (const TrieEntry& entry : entries) {
    key_values.push_back({entry.key, entry.leaf_value});
  }
  return darts_clone::BuildUnitArray(std::move(key_values));
}

}  // namespace

std::unique_ptr<MinimalPerfectHash> BuildMinimalPerfectHash(
    const std::vector<std::string>& keys, uint64_t first_seed) {
  const uint64_t num_keys = keys.size();
  const uint32_t n = num_keys == 0 ? 0 : static_cast<uint32_t>(2 * num_keys + 1);
  const uint64_t vertices = uint64_t{2} * n;
  for (uint64_t seed = first_seed; seed < first_seed + kMaxSeeds; ++seed) {
    // Edge i joins the key's vertex p in the first half and q in the second.
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    VertexSets sets(vertices);
    bool forest = true;
    for (const std::string& key : keys) {
      const uint64_t h =
          VANTRx_util_hash::MurmurHash64WithSeed(key.data(), key.size(), seed);
      const uint32_t p = static_cast<uint32_t>(h) % n;
      const uint32_t q = n + static_cast<uint32_t>(h >> 32) % n;
      if (!sets.Join(p, q)) {
        forest = false;
        break;
      }
      edges.emplace_back(p, q);
    }
    if (!forest) continue;

    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> adjacent(vertices);
    for (uint32_t i = 0; i < edges.size(); ++i) {
      adjacent[edges[i].first].emplace_back(edges[i].second, i);
      adjacent[edges[i].second].emplace_back(edges[i].first, i);
    }
    // Walk each tree from a root: the child of each edge is its key's
    // vertex, so g[child] = g[parent] ^ (child is in the second half).
    std::vector<bool> g(vertices, false), used(vertices, false),
        seen(vertices, false);
    for (uint64_t root = 0; root < vertices; ++root) {
      if (seen[root]) continue;
      seen[root] = true;
      std::vector<uint64_t> stack = {root};
      while (!stack.empty()) {
        const uint64_t parent = stack.back();
        stack.pop_back();
        for (const auto& [child, edge] : adjacent[parent]) {
          if (seen[child]) continue;
          seen[child] = true;
          g[child] = g[parent] != (child >= n);
          used[child] = true;
          stack.push_back(child);
        }
      }
    }
    std::unique_ptr<BitVector> g_bits(new BitVector);
    std::unique_ptr<BitVector> used_bits(new BitVector);
    for (uint64_t v = 0; v < vertices; ++v) {
      g_bits->push_back(g[v]);
      used_bits->push_back(used[v]);
    }
    if (!g_bits->build(false, false) || !used_bits->build(false, false)) {
      return nullptr;
    }
    return std::make_unique<MinimalPerfectHash>(seed, n, g_bits.release(),
                                                used_bits.release());
  }
  return nullptr;
}

std::string StoredDartsCloneTrie(const std::vector<TrieEntry>& entries,
                                 uint64_t value_length) {
  const absl::StatusOr<std::vector<uint32_t>> units = UnitsOf(entries);
  if (!units.ok()) return "";
  return StoredDartsCloneTrie(*units, entries, value_length);
}

std::string StoredDartsCloneTrie(const std::vector<uint32_t>& units,
                                 const std::vector<TrieEntry>& entries,
                                 uint64_t value_length) {
  HashBlocks blocks;
  if (!MakeHashBlocks(entries, value_length, &blocks)) return "";
  std::string stored;
  AppendWord(entries.size(), &stored);
  AppendWord(value_length, &stored);
  AppendWord(4 * units.size(), &stored);
  AppendPadded(darts_clone::UnitsToBytes(units), &stored);
  AppendWord(blocks.hash.size(), &stored);
  AppendPadded(blocks.hash, &stored);
  AppendPadded(blocks.values, &stored);
  return stored;
}

std::unique_ptr<DartsCloneTrie> AssembledDartsCloneTrie(
    const std::vector<TrieEntry>& entries, uint64_t value_length) {
  const absl::StatusOr<std::vector<uint32_t>> units = UnitsOf(entries);
  HashBlocks blocks;
  if (!units.ok() || !MakeHashBlocks(entries, value_length, &blocks)) {
    return nullptr;
  }
  return std::make_unique<DartsCloneTrie>(
      value_length, entries.size(),
      engine_testing::ChunkOfBytes(darts_clone::UnitsToBytes(*units)),
      engine_testing::ChunkOfBytes(blocks.hash),
      engine_testing::ChunkOfBytes(blocks.values));
}

}  // namespace darts_clone_trie_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
