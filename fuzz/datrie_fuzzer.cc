// Stored double-array tries from model files: every load either fails and
// leaves the trie as it was, or gives a trie whose key iteration and
// first/last searches end, whose iterated keys look up to the node ids they
// came with, and which persists to bytes that load into an equal trie.
//
// The input is loaded as it is (mutations mostly break its checksum) and
// again with its checksum recomputed, so that damaged bodies reach the
// structural checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie_testing.h"

namespace {

using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::hmm::DATrie;
using ::i18n_input::engine::hmm::TrieInterface;
namespace da_trie_testing = ::i18n_input::engine::hmm::da_trie_testing;

void CheckLoadedTrie(const DATrie& trie) {
  const uint64_t size = trie.Size();
  TrieInterface::Iterator* iterator =
      trie.GetKeyIterator(TrieInterface::kPrefixMatch);
  CHECK(iterator != nullptr);
  CHECK(iterator->Push(""));
  uint64_t count = 0;
  std::string previous;
  for (; !iterator->Done(); iterator->Next()) {
    CHECK_LT(count, size) << "iteration does not end";
    std::string key;
    CHECK(iterator->GetKey(&key));
    CHECK(count == 0 || previous < key) << "keys out of order";
    uint32_t node_id = 0;
    uint32_t looked_up = 0;
    CHECK(iterator->GetNodeId(&node_id));
    CHECK(trie.GetNodeId(key, &looked_up)) << "an iterated key is missing";
    CHECK_EQ(node_id, looked_up);
    previous = key;
    ++count;
  }
  iterator->Destroy();

  int32_t value = 0;
  const uint32_t first = trie.PrefixFindFirstValue("", &value);
  const uint32_t last = trie.PrefixFindLastValue("", &value);
  CHECK_EQ(first == 0, count == 0);
  CHECK_EQ(last == 0, count == 0);
  uint64_t backward = 0;
  for (uint32_t leaf = last; leaf != 0;
       leaf = trie.PrefixFindPrevValue("", leaf, &value)) {
    CHECK_LT(backward, count) << "backward iteration does not end";
    ++backward;
  }
  CHECK_EQ(backward, count);

  const std::string stored = da_trie_testing::StoredBytes(trie);
  CHECK_EQ(stored.size(), trie.GetSerializedSizeInBytes());
  DATrie reloaded;
  CHECK_EQ(reloaded.Load(da_trie_testing::ChunkOfBytes(stored)), stored.size());
  CHECK(reloaded.Equals(trie));
}

void LoadAndCheck(const std::string& bytes, DATrie* trie,
                  const std::string& before) {
  const MemoryChunk chunk = da_trie_testing::ChunkOfBytes(bytes);
  const uint64_t used = trie->Load(chunk);
  if (used == 0) {
    CHECK(da_trie_testing::StoredBytes(*trie) == before)
        << "a refused load changed the trie";
    return;
  }
  CHECK_LE(used, bytes.size());
  CheckLoadedTrie(*trie);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    // Refused loads log their reasons; logging would slow the run.
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  DATrie trie;
  const uint8_t alphabet[] = {'x', 'y'};
  CHECK(trie.Initialize(alphabet, '?'));
  CHECK(trie.AddKeyValue("xy", 1, nullptr, nullptr));
  const std::string before = da_trie_testing::StoredBytes(trie);
  LoadAndCheck(bytes, &trie, before);

  std::string resealed = bytes;
  da_trie_testing::Reseal(&resealed);
  DATrie other;
  LoadAndCheck(resealed, &other, "");
  return 0;
}
