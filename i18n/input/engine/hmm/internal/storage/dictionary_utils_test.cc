#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"

#include <string>

#include "gtest/gtest.h"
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

}  // namespace
}  // namespace dictionary_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
