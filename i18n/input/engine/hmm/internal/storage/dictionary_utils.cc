#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"

#include <cstdint>
#include <limits>

#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/hash/crc.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace dictionary_utils {

// Protobuf takes sizes as int.
constexpr uint64_t kMaxPropertyPayloadSize = std::numeric_limits<int>::max();

bool ParseDictionaryPropertyFromMemoryChunk(
    const MemoryChunk& chunk,
    internal::proto::DictionaryPropertyProto* property) {
  if (property == nullptr) return false;
  const uint64_t size = chunk.GetSize();
  if (size == 0) {
    property->Clear();
    return true;
  }
  if (size > kMaxPropertyPayloadSize) return false;
  return property->ParseFromArray(chunk.GetConstBasePointer(),
                                  static_cast<int>(size));
}

bool SerializeDictionaryPropertyToMemoryChunk(
    const internal::proto::DictionaryPropertyProto& property,
    MemoryChunk* chunk) {
  if (chunk == nullptr) return false;
  const size_t size = property.ByteSizeLong();
  bool written = size <= kMaxPropertyPayloadSize && chunk->Resize(size);
  if (written && size > 0) {
    char* bytes = chunk->GetBasePointer();
    written = bytes != nullptr &&
              property.SerializeToArray(bytes, static_cast<int>(size));
  }
  if (!written) chunk->SetZeroMemory();
  return written;
}

keyboard::decoder::LexiconNode TrieLexiconRoot(const TrieInterface* trie) {
  keyboard::decoder::LexiconNode root;
  uint32_t node = 0;
  if (trie != nullptr && trie->GetRootTraversableNodeId(&node)) root.id = node;
  return root;
}

std::string TrieLexiconKey(const TrieInterface* trie, uint32_t node) {
  std::string key;
  if (trie == nullptr || !trie->GetKeyByTraversableNodeId(node, &key)) {
    return "";
  }
  return key;
}

TrieInterface::Iterator* GetTrieIterator(const TrieInterface* trie,
                                         DictionaryInterface::LookupType type) {
  const int32_t number = static_cast<int32_t>(type);
  if (trie == nullptr || number < TrieInterface::kExactMatch ||
      number > TrieInterface::kWildcardMatch) {
    return nullptr;
  }
  return trie->GetKeyIterator(static_cast<TrieInterface::LookupType>(number));
}

uint16_t ValueFingerprint(absl::string_view value) {
  const CRC* const crc = CRC::Default(16, 0);
  uint64_t lo = 0;
  uint64_t hi = 0;
  crc->Empty(&lo, &hi);
  crc->Extend(&lo, &hi, value.data(), value.size());
  return static_cast<uint16_t>(lo & 0xFFFF);
}

}  // namespace dictionary_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
