#include "i18n/input/engine/lib/public/sparse_vector.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ShortItems = std::vector<std::pair<uint64_t, unsigned short>>;
using ChunkItems = std::vector<std::pair<uint64_t, MemoryChunk>>;

std::string SparseBits(const BitVector& bits) {
  std::string text;
  for (uint64_t i = 0; i < bits.size(); ++i) text += bits[i] ? '1' : '0';
  return text;
}

uint64_t Uint64At(const std::string& bytes, size_t offset) {
  uint64_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

// What was stored, loaded back from exactly its bytes.
template <typename T>
std::unique_ptr<SparseVector<T>> Reloaded(const SparseVector<T>& vector) {
  const std::string stored = StoredBytes(vector);
  auto loaded = std::make_unique<SparseVector<T>>();
  if (stored.empty() || loaded->Load(ChunkOfBytes(stored)) != stored.size()) {
    return nullptr;
  }
  return loaded;
}

TEST(SparseVectorTest, FindsPresentIndexesByRankBuiltAndLoaded) {
  const std::unique_ptr<SparseVector<unsigned short>> built =
      SparseVector<unsigned short>::Build({{6, 0x0102}, {0, 7}, {5, 9}});
  ASSERT_NE(built, nullptr);
  const std::unique_ptr<SparseVector<unsigned short>> loaded = Reloaded(*built);
  ASSERT_NE(loaded, nullptr);
  for (const SparseVector<unsigned short>* vector : {built.get(), loaded.get()}) {
    EXPECT_TRUE(vector->loaded());
    EXPECT_EQ(vector->element_size(), 2u);
    EXPECT_EQ(SparseBits(vector->presence()), "1000011");
    unsigned short value = 0;
    ASSERT_TRUE(vector->Get(0, &value));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(vector->Get(5, &value));
    EXPECT_EQ(value, 9);
    ASSERT_TRUE(vector->Get(6, &value));
    EXPECT_EQ(value, 0x0102);
    for (uint64_t absent : {1, 2, 3, 4, 7, 8, 1000}) {
      EXPECT_FALSE(vector->Get(absent, &value)) << absent;
    }
  }
}

TEST(SparseVectorTest, StoresBitsThenPaddedValuesThenTheElementSize) {
  const std::unique_ptr<SparseVector<unsigned short>> vector =
      SparseVector<unsigned short>::Build({{2, 0x1122}, {0, 0x3344}, {9, 0x5566}});
  ASSERT_NE(vector, nullptr);
  const std::string stored = StoredBytes(*vector);
  ASSERT_GE(stored.size(), 8u);
  const uint64_t bits_end = 8 + Uint64At(stored, 0);
  ASSERT_EQ(bits_end % 8, 0u);
  ASSERT_EQ(stored.size(), bits_end + 16 + 4);
  EXPECT_EQ(Uint64At(stored, bits_end), 6u);
  EXPECT_EQ(stored.substr(bits_end + 8, 8),
            std::string("\x44\x33\x22\x11\x66\x55\0\0", 8));
  EXPECT_EQ(stored.substr(bits_end + 16), std::string("\x02\0\0\0", 4));

  SparseVector<unsigned short> loaded;
  EXPECT_EQ(loaded.Load(ChunkOfBytes(stored + "more")), stored.size());
}

TEST(SparseVectorTest, EmptyListsHaveNoBitsAndTheirInstancesElementSize) {
  const std::unique_ptr<SparseVector<unsigned short>> shorts =
      SparseVector<unsigned short>::Build({});
  const std::unique_ptr<SparseVector<MemoryChunk>> chunks =
      SparseVector<MemoryChunk>::Build({});
  ASSERT_NE(shorts, nullptr);
  ASSERT_NE(chunks, nullptr);
  EXPECT_EQ(shorts->element_size(), 2u);
  EXPECT_EQ(chunks->element_size(), 0u);
  EXPECT_EQ(shorts->presence().size(), 0u);

  // The empty bit vector's image, a zero length and the element size.
  BitVector empty_bits;
  ASSERT_TRUE(empty_bits.build(false, false));
  const std::string stored = StoredBytes(*chunks);
  EXPECT_EQ(stored, StoredBytes(empty_bits) + std::string(8 + 4, '\0'));

  const std::unique_ptr<SparseVector<MemoryChunk>> loaded = Reloaded(*chunks);
  ASSERT_NE(loaded, nullptr);
  MemoryChunk value;
  EXPECT_FALSE(loaded->Get(0, &value));
  unsigned short number = 0;
  EXPECT_FALSE(shorts->Get(0, &number));
}

TEST(SparseVectorTest, ChunkValuesShareOneLength) {
  const std::unique_ptr<SparseVector<MemoryChunk>> equal =
      SparseVector<MemoryChunk>::Build({{4, ChunkOfBytes("def")}, {1, ChunkOfBytes("abc")}});
  ASSERT_NE(equal, nullptr);
  EXPECT_EQ(equal->element_size(), 3u);
  const std::unique_ptr<SparseVector<MemoryChunk>> loaded = Reloaded(*equal);
  ASSERT_NE(loaded, nullptr);
  for (const SparseVector<MemoryChunk>* vector : {equal.get(), loaded.get()}) {
    MemoryChunk value;
    ASSERT_TRUE(vector->Get(4, &value));
    EXPECT_EQ(std::string(value.GetConstBasePointer(), value.GetSize()), "def");
    ASSERT_TRUE(vector->Get(1, &value));
    EXPECT_EQ(std::string(value.GetConstBasePointer(), value.GetSize()), "abc");
    EXPECT_FALSE(vector->Get(2, &value));
  }

  const std::unique_ptr<SparseVector<MemoryChunk>> empty_values =
      SparseVector<MemoryChunk>::Build({{0, MemoryChunk()}, {3, MemoryChunk()}});
  ASSERT_NE(empty_values, nullptr);
  EXPECT_EQ(empty_values->element_size(), 0u);
  MemoryChunk value = ChunkOfBytes("x");
  EXPECT_TRUE(empty_values->Get(3, &value));
  EXPECT_EQ(value.GetSize(), 0u);
  EXPECT_NE(Reloaded(*empty_values), nullptr);

  absl::CaptureLogSink capture;
  EXPECT_EQ(SparseVector<MemoryChunk>::Build(
                {{0, ChunkOfBytes("abc")}, {1, ChunkOfBytes("abcd")}}),
            nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("The size of all memory chunk objects must be identical"));
}

TEST(SparseVectorTest, RefusesARepeatedIndexNamingIt) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(SparseVector<unsigned short>::Build({{3, 1}, {8, 2}, {3, 1}}), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("index 3 "));
}

TEST(SparseVectorTest, PersistsOnlyWhenLoadedAndLoadsOnlyWholeImages) {
  SparseVector<unsigned short> never;
  EXPECT_FALSE(never.Persist(nullptr));
  EXPECT_EQ(StoredBytes(never), "");

  const std::unique_ptr<SparseVector<unsigned short>> vector =
      SparseVector<unsigned short>::Build({{1, 5}, {700, 6}, {1500, 7}});
  ASSERT_NE(vector, nullptr);
  const std::string stored = StoredBytes(*vector);
  for (size_t length = 0; length < stored.size(); ++length) {
    SparseVector<unsigned short> loaded;
    EXPECT_EQ(loaded.Load(ChunkOfBytes(stored.substr(0, length))), 0u) << length;
    EXPECT_FALSE(loaded.loaded());
  }
}

TEST(SparseVectorTest, ValuesShorterThanTheBitsAskAreNotRead) {
  auto presence = std::make_unique<BitVector>();
  for (bool bit : {true, false, true, true}) ASSERT_TRUE(presence->push_back(bit));
  ASSERT_TRUE(presence->build(false, false));
  // Three present indexes, the values of one and a half.
  const SparseVector<unsigned short> damaged(2, std::move(presence), ChunkOfBytes("abc"));
  unsigned short value = 0;
  EXPECT_TRUE(damaged.Get(0, &value));
  EXPECT_FALSE(damaged.Get(2, &value));
  EXPECT_FALSE(damaged.Get(3, &value));

  // Stored, the same values are refused whole.
  const std::string stored = StoredBytes(damaged);
  ASSERT_FALSE(stored.empty());
  SparseVector<unsigned short> reloaded;
  EXPECT_EQ(reloaded.Load(ChunkOfBytes(stored)), 0u);
  EXPECT_FALSE(reloaded.loaded());
  auto chunk_presence = std::make_unique<BitVector>();
  for (bool bit : {true, true}) ASSERT_TRUE(chunk_presence->push_back(bit));
  ASSERT_TRUE(chunk_presence->build(false, false));
  const SparseVector<MemoryChunk> short_chunks(3, std::move(chunk_presence),
                                               ChunkOfBytes("abcde"));
  SparseVector<MemoryChunk> reloaded_chunks;
  EXPECT_EQ(reloaded_chunks.Load(ChunkOfBytes(StoredBytes(short_chunks))), 0u);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
