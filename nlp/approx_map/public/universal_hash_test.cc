#include "nlp/approx_map/public/universal_hash.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

constexpr uint64_t kLargePrime = UniversalHash::kLargePrime;

TEST(UniversalHashTest, Primes) {
  for (uint64_t prime : std::vector<uint64_t>{1, 2, 3, 5, 7, 65537, 4294967291,
                                              kLargePrime}) {
    EXPECT_TRUE(UniversalHash::IsPrime(prime)) << prime;
  }
  for (uint64_t composite : std::vector<uint64_t>{
           0, 4, 9, 25, 49, 65535, 4294967297, kLargePrime + 1}) {
    EXPECT_FALSE(UniversalHash::IsPrime(composite)) << composite;
  }
  struct Case {
    uint64_t n, next, previous;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 3, 3},
                        Case{4, 5, 3}, Case{10, 11, 7}, Case{14, 17, 13},
                        Case{17, 17, 17}}) {
    EXPECT_EQ(UniversalHash::GetNextPrime(c.n), c.next) << c.n;
    EXPECT_EQ(UniversalHash::GetPreviousPrime(c.n), c.previous) << c.n;
  }
  EXPECT_EQ(UniversalHash::GetNextPrime(0), 1u);
  EXPECT_EQ(UniversalHash::GetNextPrime(kLargePrime), kLargePrime);
}

TEST(UniversalHashTest, HashesWithAndWithoutReduction) {
  const UniversalHash reduced(3, 4, 7);
  EXPECT_EQ(reduced(10), 34u % 7);
  const UniversalHash wrapping(uint64_t{1} << 63, 1, 0);
  EXPECT_EQ(wrapping(2), 1u);  // 2^64 + 1 wraps to 1

  // The three-way positions wrap at 32 bits.
  const UniversalHash identity(1, 0, 0);
  const UniversalHash::ThreeWayPositions at =
      identity.ThreeWay(uint64_t{0xFFFFFFF0} << 32 | 0x00010020);
  EXPECT_EQ(at.first, 0xFFFFFFF0u);
  EXPECT_EQ(at.second, 0xFFFFFFF1u);
  EXPECT_EQ(at.third, 0x10u);
}

TEST(UniversalHashTest, PickRandomParametersDrawsInOrder) {
  MTRandom rnd(1), reference(1);
  UniversalHash one(7, 7, 1);
  ASSERT_TRUE(one.PickRandomParameters(&rnd));
  EXPECT_EQ(one.a(), 0u);
  EXPECT_EQ(one.b(), 0u);
  reference.Rand64();  // one draw, for b
  EXPECT_EQ(rnd.Rand64(), reference.Rand64());

  UniversalHash two(0, 0, 2);
  ASSERT_TRUE(two.PickRandomParameters(&rnd));
  EXPECT_EQ(two.a(), 1u);
  EXPECT_LT(two.b(), 2u);

  MTRandom draws(5), picker(5);
  UniversalHash wide(0, 0, 1000003);
  ASSERT_TRUE(wide.PickRandomParameters(&picker));
  const uint64_t first = draws.Rand64();
  const uint64_t second = draws.Rand64();
  EXPECT_EQ(wide.a(), (first % 1000002) | 1);
  EXPECT_EQ(wide.b(), second % 1000003);
}

TEST(UniversalHashTest, LoadsRecordsWithTheirFiller) {
  std::string image;
  ApproxImageWriter writer(&image, 16);
  writer.AppendHash(UniversalHash(11, 22, 33));
  ASSERT_EQ(image.size(), 32u);
  approx_map::MemReader reader(image.data(), image.size());
  UniversalHash loaded;
  ASSERT_TRUE(loaded.Load(&reader, 16));
  EXPECT_EQ(loaded.a(), 11u);
  EXPECT_EQ(loaded.b(), 22u);
  EXPECT_EQ(loaded.p(), 33u);
  EXPECT_EQ(reader.GetNumLoadedBytes(), 32u);
  approx_map::MemReader short_reader(image.data(), 23);
  EXPECT_FALSE(loaded.Load(&short_reader, 1));
}

TEST(UniversalHashDeathTest, BuildingSidePreconditionsStop) {
  EXPECT_DEATH(UniversalHash::GetNextPrime(kLargePrime + 1), "n <= kLargePrime");
  EXPECT_DEATH(UniversalHash::GetPreviousPrime(0), "n > 0");
  UniversalHash hash(0, 0, 0);
  EXPECT_DEATH(hash.PickRandomParameters(nullptr), "Check failed: rnd");
  MTRandom rnd(1);
  EXPECT_DEATH(hash.PickRandomParameters(&rnd), "p_ > 0");
  EXPECT_DEATH(hash.Load(nullptr, 1), "reader != nullptr");
}

}  // namespace
}  // namespace nlp
