#include "i18n/input/engine/hmm/internal/storage/da_trie_builder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/log.h"
#include "absl/types/span.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// The first 4 bytes of the entry's one value, when it has them.
bool DATrieValueOf(const TrieBuilderInterface::Entry& entry, int32_t* value) {
  const MemoryChunk& chunk = entry.values[0];
  if (chunk.GetSize() < sizeof(*value)) return false;
  std::memcpy(value, chunk.GetConstBasePointer(), sizeof(*value));
  return true;
}

}  // namespace

TrieInterface* DATrieBuilder::Build(const Options& options,
                                    std::vector<Entry>* entries) {
  if (entries == nullptr) return nullptr;
  if (options.key_order != kAlphabetOrder) {
    LOG(ERROR) << "Da trie only supports output keys in alphabet order.";
    return nullptr;
  }
  const uint8_t wildcard = static_cast<uint8_t>(options.wildcard & 0xFF);
  std::unique_ptr<DATrie> trie(new DATrie);
  if (!trie->Initialize(absl::MakeConstSpan(options.alphabet), wildcard)) {
    LOG(ERROR) << "Failed to initialize the da trie by: "
               << std::string(options.alphabet.begin(), options.alphabet.end())
               << ", " << static_cast<int>(wildcard);
    return nullptr;
  }
  for (const Entry& entry : *entries) {
    if (entry.values.size() != 1) {
      LOG(ERROR) << "Each key should contains only 1 value.";
      return nullptr;
    }
    int32_t value = 0;
    // Reading 4 bytes of a shorter value would run past it.
    if (!DATrieValueOf(entry, &value)) {
      LOG(ERROR) << "The value of a da trie key needs 4 bytes: " << entry.key;
      return nullptr;
    }
    if (!trie->AddKeyValue(entry.key, value, nullptr, nullptr)) {
      LOG(ERROR) << "Failed to insert key: " << entry.key;
    }
  }
  // Node ids only now: later insertions may move earlier keys.
  for (Entry& entry : *entries) {
    int32_t value = 0;
    DATrieValueOf(entry, &value);
    const uint32_t node = trie->FindTrieNode(entry.key);
    int32_t stored = 0;
    entry.node_id = node == 0 ? 0 : trie->FindLeafNode(node, &stored);
    if (entry.node_id == 0) {
      LOG(ERROR) << "Failed to insert entry: " << entry.key << ", " << value;
    } else if (stored != value) {
      LOG(ERROR) << "Duplicated entry: " << entry.key << ", " << value;
    }
  }
  return trie.release();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
