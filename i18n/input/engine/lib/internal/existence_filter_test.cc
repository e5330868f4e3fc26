#include "i18n/input/engine/lib/internal/existence_filter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;
using ::testing::Contains;

template <typename T>
std::string FilterBytesOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The stored form of a filter: the count padded to 8, the bit length, the
// byte count and the bits padded to 8.
std::string StoredFilter(uint32_t num_hashes, uint64_t bit_length,
                         const std::string& bits) {
  std::string padded = bits;
  padded.resize((bits.size() + 7) / 8 * 8, '\0');
  return FilterBytesOf(num_hashes) + std::string(4, '\0') +
         FilterBytesOf(bit_length) + FilterBytesOf<uint64_t>(bits.size()) +
         padded;
}

TEST(ExistenceFilterTest, ProbesRotateTheKeyBy8BitsLeastSignificantBitFirst) {
  ExistenceFilter filter;
  filter.Initialize(2, 2);
  // 0x0102 % 16 = 2; rotated right by 8 bits it is 0x01 | 0x02 << 56,
  // whose bit is 1.
  filter.Insert(0x0102);
  EXPECT_EQ(StoredBytes(filter), StoredFilter(2, 16, std::string("\x06\0", 2)));
  EXPECT_TRUE(filter.Exists(0x0102));
  // 0x0303 probes bit 3 first, which is clear.
  EXPECT_FALSE(filter.Exists(0x0303));
  EXPECT_EQ(filter.GetSerializedSizeInBytes(), StoredBytes(filter).size());
}

TEST(ExistenceFilterTest, WithoutProbesEveryKeyIsPresent) {
  ExistenceFilter never_built;
  EXPECT_TRUE(never_built.Exists(12345));
  ExistenceFilter empty;
  empty.Initialize(0, 1);
  empty.Insert(7);
  EXPECT_TRUE(empty.Exists(99));
  EXPECT_EQ(StoredBytes(empty), StoredFilter(0, 8, std::string(1, '\0')));
}

// Probes past the eighth repeat the first eight, so a filter with any
// number of hashes above 8 answers as one with 8, and answers at once.
TEST(ExistenceFilterTest, ManyHashesAnswerAsEight) {
  ExistenceFilter eight;
  eight.Initialize(8, 61);
  for (uint64_t key = 1; key < 40; key += 3)
    eight.Insert(key * 0x9E3779B97F4A7C15);
  std::string stored = StoredBytes(eight);
  const uint32_t many = std::numeric_limits<int32_t>::max();
  std::memcpy(&stored[0], &many, sizeof(many));
  ExistenceFilter loaded;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(loaded.num_hashes(), std::numeric_limits<int32_t>::max());
  for (uint64_t key = 0; key < 200; ++key) {
    const uint64_t probe = key * 0x9E3779B97F4A7C15;
    EXPECT_EQ(loaded.Exists(probe), eight.Exists(probe)) << key;
  }
}

TEST(ExistenceFilterTest, OptimalParameters) {
  const struct {
    int entries;
    double rate;
    int num_hashes;
    uint64_t bytes;
  } kCases[] = {
      {0, 0.01, 1, 1},  // no entries: one hash over one byte
      // 3 bytes, a multiple of 3, become 256, a power of two; 260 and 264
      // are multiples of 5 and 3.
      {2, 0.01, 7, 268},
      {1000, 0.01, 7, 1276},  // 1200 bytes become 5 * 255 + 1
      {100, 0.001, 7, 188},   // kept
      {1, 0.5, 1, 13},        // 1 byte, a power of two: 5, 9, then 13
      {10, 0.1, 3, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.entries << " at " << c.rate);
    ExistenceFilter filter;
    ASSERT_TRUE(filter.InitializeWithOptimalParameters(c.entries, c.rate));
    EXPECT_EQ(filter.num_hashes(), c.num_hashes);
    EXPECT_EQ(filter.bit_length(), c.bytes * 8);
    EXPECT_EQ(filter.GetSerializedSizeInBytes(), 24 + (c.bytes + 7) / 8 * 8);
    filter.Insert(42);
    EXPECT_TRUE(filter.Exists(42));
  }
}

TEST(ExistenceFilterTest, OptimalParametersRefuseRatesOutsideTheUnitInterval) {
  for (const double rate : {0.0, 1.0, -0.5, 2.0, std::nan(""), 1e-300}) {
    SCOPED_TRACE(rate);
    ExistenceFilter filter;
    filter.Initialize(3, 2);
    EXPECT_FALSE(filter.InitializeWithOptimalParameters(1000000, rate));
    EXPECT_EQ(filter.num_hashes(), 3);
    EXPECT_EQ(filter.bit_length(), 16u);
  }
  ExistenceFilter filter;
  EXPECT_FALSE(filter.InitializeWithOptimalParameters(-1, 0.01));
}

TEST(ExistenceFilterTest, LoadsItsStoredFormIntoBitsOfItsOwn) {
  ExistenceFilter built;
  ASSERT_TRUE(built.InitializeWithOptimalParameters(20, 0.01));
  for (uint64_t key = 0; key < 20; ++key) built.Insert(key * 1000003);
  const std::string stored = StoredBytes(built);
  ASSERT_EQ(stored.size(), built.GetSerializedSizeInBytes());

  const MemoryChunk chunk = ChunkOfBytes(stored + "trailing");
  ExistenceFilter loaded;
  ASSERT_EQ(loaded.Load(chunk), stored.size());
  EXPECT_TRUE(loaded.initialized());
  for (uint64_t key = 0; key < 20; ++key)
    EXPECT_TRUE(loaded.Exists(key * 1000003));
  EXPECT_EQ(StoredBytes(loaded), stored);

  // Inserting writes to the filter's copy, never to the chunk it came from
  // nor to a filter copied from it.
  const ExistenceFilter copy(loaded);
  for (uint64_t key = 0; key < 4000; ++key) loaded.Insert(key);
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), stored.size()), stored);
  EXPECT_EQ(StoredBytes(copy), stored);
  EXPECT_NE(StoredBytes(loaded), stored);
}

TEST(ExistenceFilterTest, LoadRefusesMissingPartsAndBitsPastTheBytes) {
  const struct {
    std::string bytes;
    std::string logged;
  } kCases[] = {
      {std::string(7, '\0'), "Failed to read num_hashes"},
      {std::string(12, '\0'), "Failed to read bit vector length"},
      {StoredFilter(1, 8, "\x01").substr(0, 20),
       "Failed to load bit vector chunk"},
      // 16 bytes announced, 8 there.
      {StoredFilter(1, 64, std::string(16, '\xFF')).substr(0, 32),
       "Failed to load bit vector chunk"},
      // Every probe would divide by a bit length of 0.
      {StoredFilter(3, 0, std::string(8, '\xFF')), "does not fit"},
      // 17 bits in 2 bytes.
      {StoredFilter(1, 17, std::string(2, '\xFF')), "does not fit"},
      {StoredFilter(2, 8, ""), "does not fit"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.logged);
    absl::CaptureLogSink capture;
    ExistenceFilter filter;
    EXPECT_EQ(filter.Load(ChunkOfBytes(c.bytes)), 0u);
    EXPECT_FALSE(filter.initialized());
    EXPECT_THAT(capture.Messages(), Contains(::testing::HasSubstr(c.logged)));
  }
  // Without probes the bits are never read, so any length loads.
  ExistenceFilter no_probes;
  EXPECT_EQ(no_probes.Load(ChunkOfBytes(StoredFilter(0, 0, ""))), 24u);
  EXPECT_TRUE(no_probes.Exists(5));
  ExistenceFilter full_bytes;
  EXPECT_EQ(full_bytes.Load(ChunkOfBytes(StoredFilter(1, 16, "\xFF\xFF"))),
            32u);
  EXPECT_TRUE(full_bytes.Exists(15));
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
