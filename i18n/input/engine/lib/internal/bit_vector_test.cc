#include "i18n/input/engine/lib/internal/bit_vector.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

TEST(EngineBitVectorTest, PersistsOnlyOnceBuiltOrLoaded) {
  BitVector never;
  EXPECT_FALSE(never.Persist(nullptr));
  EXPECT_EQ(StoredBytes(never), "");
  EXPECT_EQ(never.GetSerializedSizeInBytes(), 0u);
  never.push_back(true);
  EXPECT_EQ(StoredBytes(never), "");  // pushed, not built
}

TEST(EngineBitVectorTest, LoadsInPlaceAndAnswersAsBuilt) {
  std::mt19937 random(5);
  BitVector built;
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(built.push_back(random() % 3 == 0));
  ASSERT_TRUE(built.build(true, true));

  const std::string stored = StoredBytes(built);
  ASSERT_EQ(stored.size(), built.GetSerializedSizeInBytes());
  ASSERT_EQ(stored.size() % 8, 0u);
  uint64_t length = 0;
  std::memcpy(&length, stored.data(), 8);
  EXPECT_EQ(stored.size(), 8 + length + (8 - length % 8) % 8);

  const MemoryChunk chunk = ChunkOfBytes(stored + "trailing");
  BitVector loaded;
  ASSERT_EQ(loaded.Load(chunk), stored.size());
  EXPECT_FALSE(loaded.push_back(true));  // read-only
  ASSERT_EQ(loaded.size(), built.size());
  ASSERT_EQ(loaded.num_1s(), built.num_1s());
  for (uint64_t i = 0; i <= built.size(); ++i) {
    ASSERT_EQ(loaded.rank1(i), built.rank1(i)) << i;
    if (i < built.size()) {
      ASSERT_EQ(loaded[i], built[i]) << i;
    }
  }
  for (uint64_t i = 0; i < built.num_1s(); ++i) {
    ASSERT_EQ(loaded.select1(i), built.select1(i)) << i;
  }
  for (uint64_t i = 0; i < built.num_0s(); ++i) {
    ASSERT_EQ(loaded.select0(i), built.select0(i)) << i;
  }
  // Queries outside the vector answer without reading outside it.
  EXPECT_EQ(loaded.rank1(loaded.size() + 1), 0u);
  EXPECT_EQ(loaded.select1(loaded.num_1s()), loaded.size());
  EXPECT_FALSE(loaded[loaded.size()]);
  EXPECT_EQ(StoredBytes(loaded), stored);
}

TEST(EngineBitVectorTest, ItsImageIsMadeOnce) {
  BitVector bits;
  bits.push_back(true);
  ASSERT_TRUE(bits.build(false, false));
  const std::string first = StoredBytes(bits);
  bits.push_back(false);
  ASSERT_TRUE(bits.build(false, false));
  EXPECT_EQ(StoredBytes(bits), first);
}

TEST(EngineBitVectorTest, RefusesMissingOrDamagedImages) {
  BitVector source;
  for (int i = 0; i < 100; ++i) source.push_back(i % 2 == 0);
  ASSERT_TRUE(source.build(false, true));
  const std::string stored = StoredBytes(source);

  std::string more_ones = stored;
  const uint32_t ones = 101;  // image: units (8 + 16), size, 1-count
  std::memcpy(&more_ones[8 + 28], &ones, 4);
  std::string longer_length = stored;
  const uint64_t announced = stored.size();  // more than the image
  std::memcpy(&longer_length[0], &announced, 8);
  std::string shorter_length = stored;
  const uint64_t shorter = stored.size() - 16 - 8;
  std::memcpy(&shorter_length[0], &shorter, 8);
  const struct {
    const char* what;
    std::string bytes;
  } kDamaged[] = {
      {"no length", "1234"},
      {"length without image", stored.substr(0, 8)},
      {"image cut short", stored.substr(0, stored.size() - 8)},
      {"more 1 bits than bits", more_ones},
      {"length past the image", longer_length + std::string(16, '\0')},
      {"length short of the image", shorter_length},
  };
  BitVector loaded;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  for (const auto& c : kDamaged) {
    EXPECT_EQ(loaded.Load(ChunkOfBytes(c.bytes)), 0u) << c.what;
    EXPECT_EQ(loaded.size(), 100u) << c.what;  // unchanged
  }

  // An image at an odd address is read from a copy.
  const MemoryChunk odd = ChunkOfBytes(" " + stored).GetSubChunk(1, stored.size());
  BitVector copied;
  ASSERT_EQ(copied.Load(odd), stored.size());
  EXPECT_EQ(copied.rank1(100), 50u);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
