#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace dictionary_utils {
namespace {

using internal::proto::DictionaryPropertyProto;
using storage_testing::ChunkOfBytes;
using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::Hex;

std::string PropertyChunkHex(const MemoryChunk& chunk) {
  return Hex(storage_testing::BytesOfChunk(chunk));
}

TEST(DictionaryPropertyPayloadTest, SerializesTheWireForm) {
  DictionaryPropertyProto property;
  MemoryChunk chunk = ChunkOfBytes("stale");
  ASSERT_TRUE(SerializeDictionaryPropertyToMemoryChunk(property, &chunk));
  EXPECT_EQ(chunk.GetSize(), 0u);

  property.set_token_string_reversed(true);
  ASSERT_TRUE(SerializeDictionaryPropertyToMemoryChunk(property, &chunk));
  EXPECT_EQ(PropertyChunkHex(chunk), "08 01");
  property.set_token_string_reversed(false);
  ASSERT_TRUE(SerializeDictionaryPropertyToMemoryChunk(property, &chunk));
  EXPECT_EQ(PropertyChunkHex(chunk), "08 00");

  // A chunk shared with another handle is copied, not written through.
  MemoryChunk shared = chunk;
  property.set_token_string_reversed(true);
  ASSERT_TRUE(SerializeDictionaryPropertyToMemoryChunk(property, &chunk));
  EXPECT_EQ(PropertyChunkHex(chunk), "08 01");
  EXPECT_EQ(PropertyChunkHex(shared), "08 00");
}

TEST(DictionaryPropertyPayloadTest, Parses) {
  DictionaryPropertyProto property;
  property.set_token_string_reversed(false);
  ASSERT_TRUE(ParseDictionaryPropertyFromMemoryChunk(MemoryChunk(), &property));
  EXPECT_FALSE(property.has_token_string_reversed());

  ASSERT_TRUE(ParseDictionaryPropertyFromMemoryChunk(
      ChunkOfBytes(Bytes("08 00")), &property));
  ASSERT_TRUE(property.has_token_string_reversed());
  EXPECT_FALSE(property.token_string_reversed());

  // Records of other numbers are kept and written back.
  ASSERT_TRUE(ParseDictionaryPropertyFromMemoryChunk(
      ChunkOfBytes(Bytes("10 07 08 01")), &property));
  EXPECT_TRUE(property.token_string_reversed());
  MemoryChunk chunk;
  ASSERT_TRUE(SerializeDictionaryPropertyToMemoryChunk(property, &chunk));
  EXPECT_EQ(PropertyChunkHex(chunk), "08 01 10 07");
}

TEST(DictionaryPropertyPayloadTest, RefusesMalformedPayloads) {
  DictionaryPropertyProto property;
  for (const char* hex : {"08", "0A 05 61", "FF"}) {
    EXPECT_FALSE(ParseDictionaryPropertyFromMemoryChunk(
        ChunkOfBytes(Bytes(hex)), &property))
        << hex;
  }
  EXPECT_FALSE(ParseDictionaryPropertyFromMemoryChunk(
      ChunkOfBytes(Bytes("08 01")), nullptr));
  EXPECT_FALSE(SerializeDictionaryPropertyToMemoryChunk(property, nullptr));
}

// Records the lookup types it is asked for.
class LookupRecordingTrie : public MarisaTrie {
 public:
  Iterator* GetKeyIterator(LookupType lookup_type) const override {
    asked_.push_back(static_cast<int>(lookup_type));
    return MarisaTrie::GetKeyIterator(lookup_type);
  }
  const std::vector<int>& asked() const { return asked_; }

 private:
  mutable std::vector<int> asked_;
};

TEST(GetTrieIteratorTest, HandsTheTrieOnlyItsThreeLookupTypes) {
  LookupRecordingTrie trie;
  ASSERT_GT(trie.Load(ChunkOfBytes(
                marisa_trie_testing::MarisaTrieBytes({"ab", "abc"}, {}, 0))),
            0u);
  for (const int type : {0, 1, 2, 3, -1}) {
    TrieInterface::Iterator* iterator = GetTrieIterator(
        &trie, static_cast<DictionaryInterface::LookupType>(type));
    // The marisa trie offers exact and prefix lookups only.
    EXPECT_EQ(iterator != nullptr, type == 0 || type == 1) << type;
    if (iterator != nullptr) {
      EXPECT_TRUE(iterator->Push("ab"));
      iterator->Destroy();
    }
  }
  EXPECT_THAT(trie.asked(), ::testing::ElementsAre(0, 1, 2));
  EXPECT_EQ(GetTrieIterator(nullptr, DictionaryInterface::kExactMatch),
            nullptr);
}

}  // namespace
}  // namespace dictionary_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
