#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/louds_trie_testing.h"
#include "louds_trie/vector/bit_vector.h"
#include "louds_trie/vector/flat_vector.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {
namespace {

using ::louds_trie_testing::AlignedBytes;
using ::louds_trie_testing::ThrownMessage;
using ::testing::EndsWith;

template <typename T>
std::string Written(const T& stored) {
  std::ostringstream out;
  io::Writer writer;
  writer.open(out);
  stored.write(writer);
  return out.str();
}

template <typename T>
void MapBytes(const AlignedBytes& bytes, T* target) {
  io::Mapper mapper;
  mapper.open(bytes.data(), bytes.size());
  target->map(mapper);
}

template <typename T>
void ReadBytes(const std::string& bytes, T* target) {
  std::istringstream in(bytes);
  io::Reader reader;
  reader.open(in);
  target->read(reader);
}

std::string U64(std::uint64_t value) {
  return std::string(reinterpret_cast<const char*>(&value), 8);
}

TEST(LoudsVectorTest, GrowsToTheNeedOrDoublesAndRefusesChangesOnceFixed) {
  Vector<int> values;
  values.reserve(3);
  EXPECT_EQ(values.capacity(), 3u);
  values.reserve(5);  // 3 > 5 / 2: doubles
  EXPECT_EQ(values.capacity(), 6u);
  values.reserve(13);  // 6 <= 13 / 2: exactly what is needed
  EXPECT_EQ(values.capacity(), 13u);
  for (int i = 0; i < 20; ++i) values.push_back(i);
  EXPECT_EQ(values.capacity(), 26u);
  values.shrink();
  EXPECT_EQ(values.capacity(), 20u);
  EXPECT_EQ(values[19], 19);

  values.fix();
  EXPECT_THAT(ThrownMessage([&] { values.fix(); }),
              EndsWith(": MARISA_STATE_ERROR: fixed_"));
  EXPECT_THAT(ThrownMessage([&] { values.shrink(); }),
              EndsWith(": MARISA_STATE_ERROR: fixed_"));
  EXPECT_THAT(ThrownMessage([&] { values.push_back(1); }),
              EndsWith(": MARISA_STATE_ERROR: fixed_"));
  EXPECT_EQ(values.size(), 20u);
}

TEST(LoudsVectorTest, StoresCountElementsAndPaddingAndMapsInPlace) {
  Vector<char> bytes;
  for (char c : std::string("abcde")) bytes.push_back(c);
  const std::string image = Written(bytes);
  EXPECT_EQ(image, U64(5) + "abcde" + std::string(3, '\0'));
  EXPECT_EQ(bytes.io_size(), image.size());

  const AlignedBytes aligned(image + "tail");
  io::Mapper mapper;
  mapper.open(aligned.data(), aligned.size());
  Vector<char> mapped;
  mapped.map(mapper);
  const Vector<char>& view = mapped;
  EXPECT_TRUE(view.fixed());
  EXPECT_EQ(std::string(view.begin(), view.end()), "abcde");
  // In place: the elements are the mapped bytes themselves.
  EXPECT_EQ(view.begin(), static_cast<const char*>(aligned.data()) + 8);

  Vector<char> read;
  ReadBytes(image, &read);
  const Vector<char>& copy = read;
  EXPECT_FALSE(copy.fixed());
  EXPECT_EQ(std::string(copy.begin(), copy.end()), "abcde");
}

TEST(LoudsVectorTest, RefusesACountThatIsNotWholeElementsAndKeepsContent) {
  const std::string image = U64(12) + std::string(16, 'x');
  Vector<std::uint64_t> units;
  units.push_back(7);
  EXPECT_THAT(ThrownMessage([&] { MapBytes(AlignedBytes(image), &units); }),
              EndsWith(": MARISA_FORMAT_ERROR: (total_size % sizeof(T)) != 0"));
  EXPECT_THAT(ThrownMessage([&] { ReadBytes(image, &units); }),
              EndsWith(": MARISA_FORMAT_ERROR: (total_size % sizeof(T)) != 0"));
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0], 7u);
}

TEST(LoudsVectorTest, ACountBeyondTheBytesFailsWithoutTakingItsMemory) {
  // 2^60 elements announced, 8 present.
  const std::string image = U64(std::uint64_t{1} << 63) + U64(1);
  Vector<std::uint64_t> units;
  EXPECT_THAT(ThrownMessage([&] { MapBytes(AlignedBytes(image), &units); }),
              EndsWith(": MARISA_IO_ERROR: size > avail_"));
  EXPECT_THAT(ThrownMessage([&] { ReadBytes(image, &units); }),
              testing::HasSubstr(": MARISA_IO_ERROR: "));
  EXPECT_TRUE(units.empty());
}

TEST(LoudsVectorTest, MappingRefusesElementsAtAMisalignedAddress) {
  const std::string image = U64(8) + U64(42);
  const AlignedBytes aligned(" " + image);
  io::Mapper mapper;
  mapper.open(static_cast<const char*>(aligned.data()) + 1, image.size());
  Vector<std::uint64_t> units;
  EXPECT_THAT(ThrownMessage([&] { units.map(mapper); }),
              testing::HasSubstr(": MARISA_FORMAT_ERROR: "));
}

// Bit vectors of many sizes and densities against a plain count.
template <int kUnitBits>
void CheckRankSelect(std::size_t size, double density, std::uint32_t seed) {
  SCOPED_TRACE(testing::Message() << kUnitBits << "-bit units, " << size
                                  << " bits, density " << density);
  std::mt19937 random(seed);
  std::bernoulli_distribution one(density);
  std::vector<bool> bits(size);
  BitVector<kUnitBits> bv;
  for (std::size_t i = 0; i < size; ++i) {
    bits[i] = one(random);
    bv.push_back(bits[i]);
  }
  bv.build(true, true);

  std::vector<std::size_t> ones, zeros;
  for (std::size_t i = 0; i < size; ++i) {
    ASSERT_EQ(bv.rank1(i), ones.size()) << i;
    ASSERT_EQ(bv[i], bits[i]) << i;
    (bits[i] ? ones : zeros).push_back(i);
  }
  ASSERT_EQ(bv.rank1(size), ones.size());
  ASSERT_EQ(bv.num_1s(), ones.size());
  for (std::size_t i = 0; i < ones.size(); ++i) ASSERT_EQ(bv.select1(i), ones[i]) << i;
  for (std::size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(bv.select0(i), zeros[i]) << i;
  if (!ones.empty()) {
    EXPECT_EQ(bv.select1(ones.size() - 1), ones.back());
  }

  // The stored image maps and answers the same.
  const std::string image = Written(bv);
  ASSERT_EQ(image.size(), bv.io_size());
  const AlignedBytes aligned(image);
  BitVector<kUnitBits> mapped;
  MapBytes(aligned, &mapped);
  ASSERT_EQ(mapped.size(), size);
  for (std::size_t i = 0; i < ones.size(); i += 7) ASSERT_EQ(mapped.select1(i), ones[i]);
  for (std::size_t i = 0; i < zeros.size(); i += 7) ASSERT_EQ(mapped.select0(i), zeros[i]);
  for (std::size_t i = 0; i <= size; i += 5) ASSERT_EQ(mapped.rank1(i), bv.rank1(i));
}

TEST(LoudsBitVectorTest, RankAndSelectEqualAPlainCount) {
  std::uint32_t seed = 1;
  for (std::size_t size : {0, 1, 63, 64, 511, 512, 513, 100000}) {
    for (double density : {0.0, 0.01, 0.5, 1.0}) {
      CheckRankSelect<64>(size, density, seed);
      CheckRankSelect<32>(size, density, seed);
      ++seed;
    }
  }
}

// The rank index count, the size and the samples as the image stores them.
struct StoredIndex {
  std::size_t num_ranks;
  std::vector<std::uint32_t> select1s;
};

StoredIndex StoredIndexOf(const std::string& image) {
  std::uint64_t units_bytes;
  std::memcpy(&units_bytes, image.data(), 8);
  std::size_t pos = 8 + units_bytes + 8;  // units, size and 1-count
  std::uint64_t ranks_bytes;
  std::memcpy(&ranks_bytes, image.data() + pos, 8);
  StoredIndex index{ranks_bytes / 12, {}};
  pos += 8 + ((ranks_bytes + 7) / 8) * 8;
  std::uint64_t select0_bytes;
  std::memcpy(&select0_bytes, image.data() + pos, 8);
  pos += 8 + ((select0_bytes + 7) / 8) * 8;
  std::uint64_t select1_bytes;
  std::memcpy(&select1_bytes, image.data() + pos, 8);
  index.select1s.resize(select1_bytes / 4);
  std::memcpy(index.select1s.data(), image.data() + pos + 8, select1_bytes);
  return index;
}

TEST(LoudsBitVectorTest, IndexHasABlockEntryPlusATotalAndSamplesEvery512Ones) {
  const struct {
    std::size_t size;
    std::size_t num_ranks;
  } kCases[] = {{0, 1}, {512, 2}, {513, 3}, {1024, 3}, {1500, 4}};
  for (const auto& c : kCases) {
    BitVector<64> bv;
    for (std::size_t i = 0; i < c.size; ++i) bv.push_back(i % 3 != 0);
    bv.build(false, true);
    const StoredIndex index = StoredIndexOf(Written(bv));
    EXPECT_EQ(index.num_ranks, c.num_ranks) << c.size;
    // Every 512th 1 bit, then the size; select1 of a multiple of 512 is
    // that sample.
    ASSERT_EQ(index.select1s.size(), (bv.num_1s() + 511) / 512 + 1) << c.size;
    EXPECT_EQ(index.select1s.back(), c.size);
    for (std::size_t k = 0; k + 1 < index.select1s.size(); ++k) {
      EXPECT_EQ(bv.select1(512 * k), index.select1s[k]);
    }
  }
}

TEST(LoudsBitVectorTest, StoredCountsThatDoNotFitAreFormatErrors) {
  BitVector<64> bv;
  for (int i = 0; i < 100; ++i) bv.push_back(i % 2 == 0);
  bv.build(true, true);
  const std::string image = Written(bv);
  // Layout: units (8 + 16 bytes), size at 24, 1-count at 28.
  const struct {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
    const char* message;
  } kCases[] = {
      {"more 1 bits than bits", 28, 101, ": MARISA_FORMAT_ERROR: temp_num_1s > size_"},
      {"more bits than the units hold", 24, 129, ": MARISA_FORMAT_ERROR: "},
      {"fewer 1 bits than the samples cover", 28, 0, ": MARISA_FORMAT_ERROR: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string damaged = image;
    std::memcpy(&damaged[c.offset], &c.value, 4);
    BitVector<64> target;
    target.push_back(true);
    EXPECT_THAT(ThrownMessage([&] { MapBytes(AlignedBytes(damaged), &target); }),
                testing::HasSubstr(c.message));
    EXPECT_THAT(ThrownMessage([&] { ReadBytes(damaged, &target); }),
                testing::HasSubstr(c.message));
    EXPECT_EQ(target.size(), 1u);
  }
}

TEST(LoudsBitVectorTest, QueriesOutsideTheVectorThrowBoundErrors) {
  BitVector<64> bv;
  for (int i = 0; i < 10; ++i) bv.push_back(i < 3);
  bv.build(true, true);
  EXPECT_THAT(ThrownMessage([&] { bv.rank1(11); }),
              testing::HasSubstr(": MARISA_BOUND_ERROR: "));
  EXPECT_THAT(ThrownMessage([&] { bv.select1(3); }),
              testing::HasSubstr(": MARISA_BOUND_ERROR: "));
  EXPECT_THAT(ThrownMessage([&] { bv.select0(7); }),
              testing::HasSubstr(": MARISA_BOUND_ERROR: "));
  EXPECT_THAT(ThrownMessage([&] { (void)bv[10]; }),
              testing::HasSubstr(": MARISA_BOUND_ERROR: "));
}

TEST(LoudsFlatVectorTest, ZerosTakeNoWidth) {
  Vector<UInt32> zeros;
  zeros.resize(5, 0);
  FlatVector<64> fv;
  fv.build(zeros);
  EXPECT_EQ(fv.value_size(), 0u);
  EXPECT_EQ(fv.mask(), 0u);
  EXPECT_EQ(fv.total_size(), 8u);  // one unit
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(fv[i], 0u);

  FlatVector<64> empty;
  empty.build(Vector<UInt32>());
  EXPECT_EQ(empty.total_size(), 0u);
  EXPECT_EQ(empty.size(), 0u);
}

template <int kUnitBits>
void CheckFlatRoundTrip(const std::vector<UInt32>& values, std::size_t width) {
  SCOPED_TRACE(testing::Message() << kUnitBits << "-bit units, width " << width);
  Vector<UInt32> input;
  for (UInt32 v : values) input.push_back(v);
  FlatVector<kUnitBits> fv;
  fv.build(input);
  ASSERT_EQ(fv.value_size(), width);
  const std::string image = Written(fv);
  ASSERT_EQ(image.size(), fv.io_size());
  const AlignedBytes aligned(image);
  FlatVector<kUnitBits> mapped;
  MapBytes(aligned, &mapped);
  FlatVector<kUnitBits> read;
  ReadBytes(image, &read);
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(fv[i], values[i]) << i;
    ASSERT_EQ(mapped[i], values[i]) << i;
    ASSERT_EQ(read[i], values[i]) << i;
  }
}

TEST(LoudsFlatVectorTest, ValuesOfEveryWidthReadBackAcrossUnits) {
  std::mt19937 random(7);
  for (std::size_t width = 1; width <= 32; ++width) {
    const UInt32 top = static_cast<UInt32>(UInt64{1} << (width - 1));
    std::vector<UInt32> values = {top};
    for (int i = 0; i < 200; ++i) {
      values.push_back(static_cast<UInt32>(random()) & (top | (top - 1)));
    }
    CheckFlatRoundTrip<64>(values, width);
    CheckFlatRoundTrip<32>(values, width);
  }
  // Width 32: value 1 starts at bit 32 of unit 0; in 32-bit units, value i
  // is unit i; with width 31 they straddle.
  CheckFlatRoundTrip<64>({0xFFFFFFFF, 0x80000001, 0x12345678}, 32);
  CheckFlatRoundTrip<64>({0x7FFFFFFF, 0x40000001, 0x12345678}, 31);
}

TEST(LoudsFlatVectorTest, StoredWidthAndCountMustFitTheUnits) {
  Vector<UInt32> input;
  for (UInt32 v : {1u, 2u, 3u}) input.push_back(v);
  FlatVector<64> fv;
  fv.build(input);
  const std::string image = Written(fv);  // units (16), width at 16, mask, count at 24
  const struct {
    const char* what;
    std::size_t offset;
    std::uint64_t value;
    std::size_t bytes;
    const char* message;
  } kCases[] = {
      {"width 33", 16, 33, 4, ": MARISA_FORMAT_ERROR: temp_value_size > 32"},
      {"33 values of width 2 in one unit", 24, 33, 8, ": MARISA_FORMAT_ERROR: "},
      {"a count near 2^64", 24, ~std::uint64_t{0}, 8, ": MARISA_FORMAT_ERROR: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string damaged = image;
    std::memcpy(&damaged[c.offset], &c.value, c.bytes);
    FlatVector<64> target;
    EXPECT_THAT(ThrownMessage([&] { MapBytes(AlignedBytes(damaged), &target); }),
                testing::HasSubstr(c.message));
    EXPECT_THAT(ThrownMessage([&] { ReadBytes(damaged, &target); }),
                testing::HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon
