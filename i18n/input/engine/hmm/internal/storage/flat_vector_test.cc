#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

template <int N>
std::vector<typename FlatVector<N>::value_type> ElementsOf(
    const FlatVector<N>& vector) {
  std::vector<typename FlatVector<N>::value_type> elements;
  for (size_t i = 0; i < vector.size(); ++i) elements.push_back(vector.at(i));
  return elements;
}

uint32_t Uint32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

std::string FlatVectorHeader(uint32_t count, uint32_t width) {
  std::string header(8, '\0');
  std::memcpy(&header[0], &count, 4);
  std::memcpy(&header[4], &width, 4);
  return header;
}

TEST(FlatVectorTest, PacksAtTheBitLengthOfTheLargestValue) {
  const FlatVector<32> packed({5, 1, 7});
  EXPECT_EQ(packed.bit_width(), 3u);
  const std::string stored = StoredBytes(packed);
  ASSERT_EQ(stored.size(), 16u);  // header, one word, padding
  EXPECT_EQ(Uint32At(stored, 8), 0x1CDu);
  EXPECT_EQ(packed.at(2), 7u);

  // Element 6 takes bits 30-34: two bits of word 0, three of word 1.
  const std::vector<uint32_t> width5 = {1, 2, 3, 4, 5, 6, 0b10110, 31};
  const FlatVector<32> straddling(width5);
  EXPECT_EQ(straddling.bit_width(), 5u);
  EXPECT_EQ(straddling.at(6), 0b10110u);
  EXPECT_EQ(ElementsOf(straddling), width5);

  struct WidthCase {
    uint64_t largest;
    uint32_t width;
  };
  for (const WidthCase& c : std::vector<WidthCase>{
           {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4},
           {0x7FFFFFFF, 31}, {0x80000000, 32}, {0xFFFFFFFF, 32}}) {
    SCOPED_TRACE(c.largest);
    const uint32_t largest = static_cast<uint32_t>(c.largest);
    const std::vector<uint32_t> values = {largest / 2, largest, 0};
    const FlatVector<32> vector(values);
    EXPECT_EQ(vector.bit_width(), c.width);
    EXPECT_EQ(ElementsOf(vector), values);
  }
}

TEST(FlatVectorTest, KeepsFullWidthValuesWhole) {
  const std::vector<uint32_t> values32 = {0xFFFFFFFF, 0, 0x12345678, 0xFFFFFFFE};
  const FlatVector<32> vector32(values32);
  EXPECT_EQ(vector32.bit_width(), 32u);
  EXPECT_EQ(ElementsOf(vector32), values32);

  const std::vector<uint64_t> values64 = {1, std::numeric_limits<uint64_t>::max(),
                                          0x0123456789ABCDEF, 0};
  const FlatVector<64> vector64(values64);
  EXPECT_EQ(vector64.bit_width(), 64u);
  EXPECT_EQ(ElementsOf(vector64), values64);

  const std::vector<uint64_t> wide = {uint64_t{1} << 40, 3, (uint64_t{1} << 41) - 1};
  const FlatVector<64> vector41(wide);
  EXPECT_EQ(vector41.bit_width(), 41u);
  EXPECT_EQ(ElementsOf(vector41), wide);
}

TEST(FlatVectorTest, ZerosAndEmptyListsStoreOnlyTheHeader) {
  for (const std::vector<uint32_t>& values :
       {std::vector<uint32_t>{}, std::vector<uint32_t>{0, 0, 0}}) {
    const FlatVector<32> vector(values);
    EXPECT_EQ(vector.bit_width(), 0u);
    EXPECT_EQ(vector.size(), values.size());
    const std::string stored = StoredBytes(vector);
    EXPECT_EQ(stored, FlatVectorHeader(values.size(), 0));
    EXPECT_EQ(vector.GetSerializedSizeInBytes(), 8u);
    FlatVector<32> loaded;
    ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), 8u);
    EXPECT_EQ(ElementsOf(loaded), values);
  }
}

template <int N>
void ExpectRandomValuesSurviveStorage(uint32_t seed) {
  using Value = typename FlatVector<N>::value_type;
  std::mt19937_64 random(seed);
  for (uint32_t width = 0; width <= N; ++width) {
    SCOPED_TRACE(width);
    std::vector<Value> values(1 + random() % 70);
    for (Value& value : values) {
      value = width == 0 ? 0 : static_cast<Value>(random()) >> (N - width);
    }
    const FlatVector<N> built(values);
    const std::string stored = StoredBytes(built);
    ASSERT_EQ(stored.size(), built.GetSerializedSizeInBytes());
    ASSERT_EQ(stored.size() % 8, 0u);
    FlatVector<N> loaded;
    ASSERT_EQ(loaded.Load(ChunkOfBytes(stored + "trailing")), stored.size());
    EXPECT_EQ(loaded.bit_width(), built.bit_width());
    EXPECT_EQ(ElementsOf(loaded), values);
    EXPECT_EQ(StoredBytes(loaded), stored);
  }
}

TEST(FlatVectorTest, LoadsWhatItStoresAtEveryWidth) {
  ExpectRandomValuesSurviveStorage<32>(3);
  ExpectRandomValuesSurviveStorage<64>(4);
}

TEST(FlatVectorTest, PersistsAlignedAndLoadsAtAnOffset) {
  const FlatVector<32> vector({17, 3, 30});
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(persister.Append("prefix!!", 8));
  ASSERT_TRUE(engine::storage_utils::PersistModelAligned(vector, 8, &persister));
  EXPECT_EQ(chunk.GetSize(), 8u + 16u);

  uint64_t offset = 8;
  FlatVector<32> loaded;
  EXPECT_EQ(engine::storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8, &offset, &loaded),
            16u);
  EXPECT_EQ(offset, 24u);
  EXPECT_EQ(ElementsOf(loaded), (std::vector<uint32_t>{17, 3, 30}));
}

TEST(FlatVectorTest, RefusesHeadersThatReachPastTheChunkOrTheWord) {
  const std::string words(16, '\xFF');
  struct RefusedCase {
    const char* what;
    std::string bytes;
  };
  const std::vector<RefusedCase> cases = {
      {"short header", std::string("\x01\0\0\0\x01\0\0", 7)},
      {"width 33", FlatVectorHeader(1, 33) + words},
      {"more words than remain", FlatVectorHeader(5, 32) + words},
      // 2^31 elements of 2 bits wrap to no words in 32-bit arithmetic.
      {"count times width past 2^32", FlatVectorHeader(0x80000000u, 2) + words},
      {"padding missing", FlatVectorHeader(3, 5) + words.substr(0, 4)},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    FlatVector<32> vector({4, 5, 6});
    EXPECT_EQ(vector.Load(ChunkOfBytes(c.bytes)), 0u);
    EXPECT_EQ(ElementsOf(vector), (std::vector<uint32_t>{4, 5, 6}));
  }
  FlatVector<64> wide({9});
  EXPECT_EQ(wide.Load(ChunkOfBytes(FlatVectorHeader(1, 65) + words)), 0u);
  EXPECT_EQ(wide.at(0), 9u);
}

TEST(FlatVectorDeathTest, ReadingPastTheCountIsFatal) {
  const FlatVector<32> vector({1, 2, 3});
  EXPECT_DEATH(vector.at(3), "idx < vector_size_");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
