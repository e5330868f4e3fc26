// The input engine's tables and tries from model files. The first byte
// picks the reader (mod 4): 0 range table, 1 fixed phrase table, 2 minimal
// perfect hash, 3 darts-clone trie. The rest is loaded from a heap chunk;
// what follows the bytes a load used drives the queries. For the range
// table a copy with its checksum recomputed is loaded too, so that damaged
// free lists under a valid checksum are reached.
//
// Properties: no read outside the chunk; a loaded range table is valid and
// stays so under edits; stored forms load back to the same bytes; hash
// answers lie in 0..Size(); lookups, key iterators and breadth-first searches
// end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"
#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie.h"
#include "i18n/input/engine/hmm/internal/storage/minimal_perfect_hash.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/checksummer.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"

namespace {

using ::i18n_input::engine::FixedPhraseTable;
using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::RangeTable;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::engine_testing::StoredBytes;
using ::i18n_input::engine::hmm::bfs_testing::SearchChainOfEdges;
using ::i18n_input::engine::hmm::DartsCloneTrie;
using ::i18n_input::engine::hmm::MinimalPerfectHash;
using ::i18n_input::engine::hmm::TrieInterface;

// The bytes after a load's, split into a few keys at '/'.
std::vector<std::string> QueryKeys(absl::string_view queries) {
  std::vector<std::string> keys;
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  while (!input.empty() && keys.size() < 16) {
    keys.emplace_back(input.Until('/'));
  }
  return keys;
}

void CheckRangeTable(RangeTable& table, absl::string_view queries) {
  CHECK(table.IsValid());
  const std::string stored = StoredBytes(table);
  RangeTable reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  CHECK(StoredBytes(reloaded) == stored);

  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  std::vector<RangeTable::Range> ranges;
  for (int step = 0; step < 64 && !input.empty(); ++step) {
    const uint8_t op = input.Byte() % 6;
    RangeTable::Range range;
    if (ranges.empty() || op == 0) {
      if (table.AllocateRange(1 + input.Byte() % 8, &range)) {
        ranges.push_back(range);
      }
    } else {
      const size_t index = input.Below(ranges.size());
      RangeTable::Range& picked = ranges[index];
      bool gone = false;
      switch (op) {
        case 1:
          table.Insert(input.Byte(), input.Below(picked.length + 1), &picked);
          break;
        case 2:
          if (table.Remove(input.Below(picked.length), &picked)) {
            gone = picked.length == 0;
          }
          break;
        case 3:
          gone = table.Free(&picked);
          break;
        case 4:
          table.SetValue(picked.start + input.Below(picked.length), input.Byte());
          break;
        default: {
          std::vector<int> values;
          table.GetValuesInRange(picked, &values);
          table.NextValuePosition(picked.start);
          break;
        }
      }
      if (gone) ranges.erase(ranges.begin() + index);
    }
    CHECK(table.IsValid());
  }
  // Indexes from the input, the stored slots among them.
  for (int i = 0; i < 8 && !input.empty(); ++i) {
    int value = 0;
    table.GetElementAt(input.Below(1 << 16), &value);
  }
}

void CheckRangeTables(const std::string& bytes) {
  RangeTable table;
  const uint64_t used = table.Load(ChunkOfBytes(bytes));
  if (used != 0) CheckRangeTable(table, absl::string_view(bytes).substr(used));

  // The same bytes under a checksum that fits them.
  if (bytes.size() < 24) return;
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 20, 4);
  if (bytes.size() - 24 < uint64_t{4} * count) return;
  std::string resealed = bytes;
  i18n_input::engine::Checksummer checksummer(64);
  checksummer.Extend(resealed.data() + 16, 8 + uint64_t{4} * count);
  const uint64_t checksum = checksummer.Value();
  std::memcpy(&resealed[8], &checksum, 8);
  RangeTable resealed_table;
  const uint64_t resealed_used = resealed_table.Load(ChunkOfBytes(resealed));
  if (resealed_used != 0) {
    CheckRangeTable(resealed_table,
                    absl::string_view(resealed).substr(resealed_used));
  }
}

// What follows the `used` bytes of a load (the padding may be missing).
absl::string_view After(const std::string& bytes, uint64_t used) {
  return absl::string_view(bytes).substr(std::min<uint64_t>(used, bytes.size()));
}

void CheckPhraseTable(const std::string& bytes) {
  FixedPhraseTable table;
  const uint64_t used = table.Load(ChunkOfBytes(bytes));
  if (used == 0) return;
  const std::string stored = StoredBytes(table);
  CHECK_EQ(stored.size(), table.GetSerializedSizeInBytes());
  FixedPhraseTable reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  CHECK(StoredBytes(reloaded) == stored);

  const absl::string_view queries = After(bytes, used);
  lw_fuzz::FuzzInput input(reinterpret_cast<const uint8_t*>(queries.data()),
                           queries.size());
  std::string phrase;
  for (int i = 0; i < 16 && !input.empty(); ++i) {
    const void* data = nullptr;
    uint64_t length = 0;
    if (table.GetPhrase(input.Below(1 << 20), &data, &length)) {
      phrase.assign(static_cast<const char*>(data), length);
    }
  }
  // A phrase of the table's own length appends and reads back.
  uint64_t offset = 0;
  if (!phrase.empty() && table.AddPhrase(phrase.data(), phrase.size(), &offset)) {
    const void* data = nullptr;
    uint64_t length = 0;
    CHECK(table.GetPhrase(offset, &data, &length));
    CHECK(absl::string_view(static_cast<const char*>(data), length) == phrase);
  }
}

void CheckHash(const std::string& bytes) {
  MinimalPerfectHash hash;
  const uint64_t used = hash.Load(ChunkOfBytes(bytes));
  if (used == 0) {
    CHECK_EQ(hash.Size(), 0u);
    CHECK_EQ(hash.GetMinimalPerfectHash("a", 1), 0u);
    return;
  }
  const std::string stored = StoredBytes(hash);
  MinimalPerfectHash reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  for (const std::string& key : QueryKeys(After(bytes, used))) {
    const uint32_t id = hash.GetMinimalPerfectHash(key.data(), key.size());
    CHECK_LE(id, hash.Size());
    CHECK_EQ(reloaded.GetMinimalPerfectHash(key.data(), key.size()), id);
  }
}

// Wildcard enumerations straight over the stored units, as the
// breadth-first search runs them.
void CheckUnits(const std::string& bytes, const std::vector<std::string>& keys) {
  uint64_t array_bytes = 0;
  std::memcpy(&array_bytes, bytes.data() + 16, 8);
  const MemoryChunk units = ChunkOfBytes(bytes).GetSubChunk(24, array_bytes);
  if (units.GetSize() == 0) return;
  MemoryChunk copy = units;
  Darts::DoubleArray darts;
  darts.set_array(copy.GetBasePointer(), units.GetSize() / 4);
  for (const std::string& key : keys) {
    Darts::DoubleArray::StateData state;
    state.wildcard = '?';
    const std::string pattern = key + "?";
    size_t node = 0;
    size_t key_pos = 0;
    char label = 0;
    int children = 0;
    while (darts.traverseWithWildcard(&state, pattern.data(), node, &label,
                                      key_pos, pattern.size()) !=
           Darts::DoubleArray::kNoPath) {
      CHECK_LT(node, darts.size());
      CHECK_LE(++children, 256);
    }
  }
}

// The keys as a chain of edges, searched exactly and with the wildcard byte
// '?'. A damaged array may reach a node on several paths, so each wildcard
// byte can multiply a status's nodes by 256: two of them at most.
void CheckBreadthFirstSearches(const DartsCloneTrie& trie,
                               const std::vector<std::string>& keys) {
  std::vector<std::string> queries = keys;
  int wildcards_left = 2;
  for (std::string& query : queries) {
    for (char& byte : query) {
      if (byte == '?' && --wildcards_left < 0) byte = 'x';
    }
  }
  for (const int wildcard : {-1, static_cast<int>('?')}) {
    TrieInterface::BFSIteratorOptions options;
    options.wildcard = wildcard;
    TrieInterface::BFSIterator* search = trie.GetBFSIterator(options);
    CHECK(search != nullptr);
    SearchChainOfEdges(search, queries,
                       [&trie](TrieInterface::BFSIterator* entry) {
                         uint32_t id = 0;
                         std::string key;
                         CHECK(entry->GetNodeId(&id));
                         CHECK_LE(id, trie.Size());
                         CHECK(entry->GetKey(&key));
                         CHECK(entry->IsKeyExactMatch());
                       });
    search->Destroy();
  }
}

void CheckDartsCloneTrie(const std::string& bytes) {
  DartsCloneTrie trie;
  const uint64_t used = trie.Load(ChunkOfBytes(bytes));
  if (used == 0) return;
  const std::string stored = StoredBytes(trie);
  CHECK_EQ(stored.size(), trie.GetSerializedSizeInBytes());
  DartsCloneTrie reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());

  const std::vector<std::string> keys = QueryKeys(After(bytes, used));
  for (const std::string& key : keys) {
    uint32_t id = 0;
    if (trie.GetNodeId(key, &id)) {
      CHECK_LE(id, trie.Size());
      MemoryChunk value;
      trie.GetValue(id, 0, &value);
    }
  }

  TrieInterface::Iterator* exact = trie.GetKeyIterator(TrieInterface::kExactMatch);
  for (const std::string& key : keys) {
    if (key.empty()) {
      exact->Pop();
      continue;
    }
    if (exact->Push(key) && !exact->Done()) {
      uint32_t id = 0;
      CHECK(exact->GetNodeId(&id));
      CHECK_LE(id, trie.Size());
      exact->Next();
      CHECK(exact->Done());
    }
  }
  exact->Destroy();

  TrieInterface::IteratorOptions options;
  options.lookup_type = TrieInterface::kWildcardMatch;
  options.wildcard = "?";
  options.expansions = keys;
  TrieInterface::Iterator* wildcard = trie.GetKeyIteratorWithOptions(options);
  for (int push = 0; push < 3; ++push) {
    if (!wildcard->Push(push == 1 && !keys.empty() ? keys[0] : "?")) break;
    for (int matches = 0; !wildcard->Done(); wildcard->Next()) {
      std::string key;
      CHECK(wildcard->GetKey(&key));
      CHECK_LE(++matches, 16 * 16 * 16 + 16);
    }
  }
  wildcard->Destroy();

  CheckBreadthFirstSearches(trie, keys);
  CheckUnits(bytes, keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Some answers log ("GetKey is not supported.", refused loads).
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      CheckRangeTables(bytes);
      break;
    case 1:
      CheckPhraseTable(bytes);
      break;
    case 2:
      CheckHash(bytes);
      break;
    default:
      CheckDartsCloneTrie(bytes);
      break;
  }
  return 0;
}
