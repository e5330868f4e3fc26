#include "util/hash/city.h"

#include <string>
#include <unordered_set>

#include "gtest/gtest.h"
#include "util/hash/farmhash_families.h"
#include "util/hash/string_hash.h"

namespace VANTRx_util_hash {
namespace {

// farmhash's 128-to-64 mix.
uint64_t HashLen16(uint64_t u, uint64_t v) {
  constexpr uint64_t kMul = 0x9DDFEA08EB382D69ULL;
  uint64_t a = (u ^ v) * kMul;
  a ^= a >> 47;
  uint64_t b = (v ^ a) * kMul;
  b ^= b >> 47;
  return b * kMul;
}

TEST(CityHashTest, KnownValues) {
  EXPECT_EQ(CityHash64(nullptr, 0), 0x9AE16A3B2F904014u);
  EXPECT_EQ(CityHash64("abc", 3), 0x24A5B3A074E7F332u);
}

TEST(CityHashTest, SeededFormsFollowTheirDefinitions) {
  const std::string inputs[] = {"", "abc", std::string(100, 'q'),
                                "a somewhat longer text of sixty-odd bytes "
                                "to reach the long paths"};
  for (const std::string& s : inputs) {
    const char* p = s.data();
    const size_t n = s.size();
    EXPECT_EQ(CityHash64(p, n), farmhashxo::Hash64(p, n) ^ 0x5B);
    EXPECT_EQ(CityHash64WithSeed(p, n, 1234),
              HashLen16(farmhashna::Hash64(p, n) - 0x9AE16A3B2F90404FULL,
                        1234 + 0x5B));
    EXPECT_EQ(CityHash64WithSeeds(p, n, 11, 22),
              HashLen16(farmhashna::Hash64(p, n) - 11, 22 + 0x5B));
    EXPECT_EQ(CityHash32(p, n), farmhashmk::Hash32(p, n) ^ 0x5Bu);
    EXPECT_EQ(CityHash32WithSeed(p, n, 1000),
              farmhashmk::Hash32WithSeed(p, n, 1000 - 0x5B));

    const auto cc = farmhashcc::CityHash128WithSeed(p, n, {555, 6});
    EXPECT_EQ(CityHash128(p, n), absl::MakeUint128(cc.second, cc.first));
    const auto seeded = farmhashcc::CityHash128WithSeed(p, n, {7, 8});
    EXPECT_EQ(CityHash128WithSeed(p, n, absl::MakeUint128(8, 7)),
              absl::MakeUint128(seeded.second, seeded.first));
  }
}

TEST(StringHashTest, HashesTheBytesWithCityHash64) {
  EXPECT_EQ(StringHash()("abc"), CityHash64("abc", 3));
  EXPECT_EQ(StringHash()(std::string("abc")), StringHash()("abc"));
  EXPECT_TRUE(StringEq()("abc", std::string("abc")));
  EXPECT_FALSE(StringEq()("abc", "abd"));

  std::unordered_set<std::string, StringHash, StringEq> set = {"x", "y"};
  EXPECT_EQ(set.count("x"), 1u);
  EXPECT_EQ(set.count("z"), 0u);
}

}  // namespace
}  // namespace VANTRx_util_hash
