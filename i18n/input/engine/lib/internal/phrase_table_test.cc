#include "i18n/input/engine/lib/internal/phrase_table.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

std::string PhraseAt(const PhraseTableInterface& table, uint64_t offset) {
  const void* data = nullptr;
  uint64_t length = 0;
  if (!table.GetPhrase(offset, &data, &length)) return "<none>";
  return std::string(static_cast<const char*>(data), length);
}

TEST(FixedPhraseTableTest, HandsOutOffsetsOfItsLengthAndStoresThemPadded) {
  FixedPhraseTable table(3);
  EXPECT_FALSE(table.IsValid());
  uint64_t offset = 0;
  EXPECT_FALSE(table.AddPhrase("abc", 3, &offset));  // not initialised
  ASSERT_TRUE(table.Initialize());
  for (uint64_t expected : {0, 3, 6}) {
    const std::string phrase(3, static_cast<char>('a' + expected));
    ASSERT_TRUE(table.AddPhrase(phrase.data(), 3, &offset));
    EXPECT_EQ(offset, expected);
  }
  EXPECT_FALSE(table.AddPhrase("abcd", 4, &offset));
  EXPECT_FALSE(table.AddPhrase(nullptr, 3, &offset));
  EXPECT_EQ(table.Size(), 3u);
  EXPECT_EQ(PhraseAt(table, 3), "ddd");
  EXPECT_EQ(PhraseAt(table, 4), "<none>");  // not a multiple of 3
  EXPECT_EQ(PhraseAt(table, 9), "<none>");  // past the phrases

  const std::string stored = StoredBytes(table);
  ASSERT_EQ(stored.size(), 8u + 9 + 7);
  EXPECT_EQ(table.GetSerializedSizeInBytes(), stored.size());
  EXPECT_EQ(stored.substr(8, 9), "aaadddggg");
  EXPECT_EQ(stored.substr(17), std::string(7, '\0'));

  FixedPhraseTable loaded;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(loaded.Size(), 3u);
  EXPECT_EQ(PhraseAt(loaded, 6), "ggg");
  EXPECT_EQ(StoredBytes(loaded), stored);

  // Loaded phrases are written in a copy of the chunk.
  const MemoryChunk chunk = ChunkOfBytes(stored);
  ASSERT_EQ(loaded.Load(chunk), stored.size());
  void* mutable_data = nullptr;
  uint64_t length = 0;
  ASSERT_TRUE(loaded.GetMutablePhrase(0, &mutable_data, &length));
  std::memcpy(mutable_data, "xyz", 3);
  EXPECT_EQ(PhraseAt(loaded, 0), "xyz");
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), chunk.GetSize()), stored);
  ASSERT_TRUE(loaded.AddPhrase("jkl", 3, &offset));
  EXPECT_EQ(offset, 9u);

  loaded.Clear();
  EXPECT_EQ(loaded.Size(), 0u);
  EXPECT_EQ(PhraseAt(loaded, 0), "<none>");
}

TEST(FixedPhraseTableTest, RefusesUnusableLengthsAndShortChunks) {
  EXPECT_FALSE(FixedPhraseTable().Initialize());
  EXPECT_FALSE(FixedPhraseTable(uint64_t{1} << 32).Initialize());
  EXPECT_FALSE(FixedPhraseTable(0).Persist(nullptr));

  auto header = [](uint32_t count, uint32_t length) {
    const uint32_t counts[2] = {count, length};
    return std::string(reinterpret_cast<const char*>(counts), 8);
  };
  FixedPhraseTable table;
  const struct {
    const char* what;
    std::string bytes;
  } kRefused[] = {
      {"phrase length 0", header(5, 0)},
      {"16 GiB announced", header(0x40000000, 16) + std::string(64, 'x')},
      {"no phrases of 2 GiB each", header(0, 0x80000000u)},
      {"no phrases of 64 KiB + 1", header(0, (1u << 16) + 1)},
      {"a header cut short", "1234567"},
  };
  for (const auto& c : kRefused) {
    EXPECT_EQ(table.Load(ChunkOfBytes(c.bytes)), 0u) << c.what;
    EXPECT_FALSE(table.IsValid()) << c.what;
  }
  // The largest length of an empty table, and any length its phrases hold.
  EXPECT_EQ(table.Load(ChunkOfBytes(header(0, 1u << 16))), 8u);
  EXPECT_EQ(table.phrase_length(), 1u << 16);
  const std::string long_phrase =
      header(1, (1u << 16) + 8) + std::string((1u << 16) + 8, 'p');
  EXPECT_EQ(table.Load(ChunkOfBytes(long_phrase)), long_phrase.size());
}

TEST(PhraseTableFactoryTest, CreatesTheFixedTableByItsNameOnly) {
  std::unique_ptr<PhraseTableInterface> table(
      PhraseTableFactory::CreateByTypeName("FixedPhraseTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetClassName(), "FixedPhraseTable");
  for (const char* name : {"", "fixedphrasetable", "VariablePhraseTable"}) {
    EXPECT_EQ(PhraseTableFactory::CreateByTypeName(name), nullptr) << name;
  }

  // Stored behind its name and re-created by it.
  FixedPhraseTable source(2);
  ASSERT_TRUE(source.Initialize());
  ASSERT_TRUE(source.AddPhrase("hi", 2, nullptr));
  MemoryChunk chunk;
  {
    MemoryChunkStoragePersister persister(&chunk);
    ASSERT_TRUE(
        storage_utils::PersistModelWithNameHeader8BytesAligned(source, &persister));
  }
  uint64_t position = 0;
  std::unique_ptr<PhraseTableInterface> recreated =
      storage_utils::CreateModelWithNameHeaderAligned<PhraseTableInterface,
                                                      PhraseTableFactory>(
          chunk, 8, &position);
  ASSERT_NE(recreated, nullptr);
  EXPECT_EQ(position, chunk.GetSize());
  EXPECT_EQ(PhraseAt(*recreated, 0), "hi");
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
