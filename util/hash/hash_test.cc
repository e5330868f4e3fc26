#include "util/hash/hash.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "util/hash/hash_containers.h"
#include "util/hash/mix.h"
#include "util/hash/hash_testing.h"

namespace {

using ::hash_testing::Pattern;

// Bytes 'a', 'b', ... repeating every 23, so that blocks differ.
std::string AllBytes() {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}

uint32_t Hash32(const std::string& s, uint32_t seed) {
  return VANTRx_Hash32StringWithSeed(s.data(), s.size(), seed);
}
uint64_t Hash64(const std::string& s, uint64_t seed) {
  return VANTRx_Hash64StringWithSeed(s.data(), s.size(), seed);
}
uint64_t Fingerprint(const std::string& s) {
  return FingerprintInterleavedImplementation(s.data(), s.size());
}

// Stored values: computed once from the algorithm's definition.
TEST(SeededHashTest, KnownValues) {
  struct Case {
    std::string input;
    uint32_t hash32_seed_314159265;
    uint64_t hash64_seed_42;
    uint64_t fingerprint;
  };
  const Case cases[] = {
      {"", 0x12B9B0A1, 42, 0x00000ABC00000DEF},
      {"a", 0x8E0866A1, 0x3F261675AE665143, 0xE743DE5DA70CA95F},
      {"hello world", 0x5C9F515B, 0xC77DAB946298476D, 0x6ECCCB7CCE2E10DD},
      {"The quick brown fox jumps over the lazy dog", 0x809F6C7C,
       0xBD8D6FA390A26B8C, 0x8F81FF42C0AF8DC2},
      {AllBytes(), 0x881086B9, 0x41567E8956B42145, 0xE0B6DC0B087484A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 12));
    EXPECT_EQ(Hash32(c.input, 314159265), c.hash32_seed_314159265);
    EXPECT_EQ(Hash64(c.input, 42), c.hash64_seed_42);
    EXPECT_EQ(Fingerprint(c.input), c.fingerprint);
  }
}

TEST(SeededHashTest, AbcWithSeedZero) {
  EXPECT_EQ(Hash32("abc", 0), 0x8225ABBDu);
  EXPECT_EQ(Hash64("abc", 0), 0x878943F33B5731EAu);
  EXPECT_EQ(Fingerprint("abc"), 0x01BDCAF41A9DBE85u);
}

TEST(SeededHashTest, EmptyInputReturnsTheSeed) {
  EXPECT_EQ(VANTRx_Hash32StringWithSeed(nullptr, 0, 77), 77u);
  EXPECT_EQ(VANTRx_Hash64StringWithSeed(nullptr, 0, 1ULL << 40), 1ULL << 40);
  EXPECT_EQ(VANTRx_Hash32StringWithSeedReferenceImplementation(nullptr, 0, 5),
            5u);
  EXPECT_EQ(VANTRx_Hash64StringWithSeedReferenceImplementation(nullptr, 0, 5),
            5u);
}

TEST(SeededHashTest, ShortFinalUnitIsZeroPadded) {
  using namespace std::string_literals;
  for (uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
    EXPECT_EQ(Hash32("a", seed), Hash32("a\0"s, seed));
    EXPECT_EQ(Hash32("abc", seed), Hash32("abc\0"s, seed));
    EXPECT_EQ(Hash64("abc", seed), Hash64("abc\0"s, seed));
  }
  EXPECT_NE(Hash32("ab", 0), Hash32("ab\0"s, 0));  // a unit of its own
}

TEST(SeededHashTest, BlockBoundaries) {
  // 12 bytes are one block mixed once; a 13th byte is a block of its own.
  const std::string text = Pattern(25);
  const uint32_t seed = 9;
  uint32_t a = VANTRx_Hash32StringWithSeedReferenceImplementation(
      text.data(), 12, seed);
  uint32_t b = util_hash_internal::kMix32Init, c = seed;
  util_hash_internal::Mix(a, b, c);
  EXPECT_EQ(Hash32(text.substr(0, 12), seed), c);
  a = VANTRx_Hash32StringWithSeedReferenceImplementation(text.data() + 12, 1,
                                                         c);
  util_hash_internal::Mix(a, b, c);
  EXPECT_EQ(Hash32(text.substr(0, 13), seed), c);

  // The 64-bit family: 24 and 25 bytes.
  uint64_t a64 = VANTRx_Hash64StringWithSeedReferenceImplementation(
      text.data(), 24, seed);
  uint64_t b64 = util_hash_internal::kMix64Init, c64 = seed;
  util_hash_internal::Mix(a64, b64, c64);
  EXPECT_EQ(Hash64(text.substr(0, 24), seed), c64);
  a64 = VANTRx_Hash64StringWithSeedReferenceImplementation(text.data() + 24,
                                                           1, c64);
  util_hash_internal::Mix(a64, b64, c64);
  EXPECT_EQ(Hash64(text, seed), c64);
}

TEST(FingerprintTest, BothImplementationsAgree) {
  const std::string text = Pattern(200);
  for (size_t n = 0; n <= text.size(); ++n) {
    EXPECT_EQ(FingerprintInterleavedImplementation(text.data(), n),
              FingerprintReferenceImplementation(text.data(), n))
        << n;
  }
}

TEST(HashContainersTest, StringKeysUseTheSeededHash) {
  VANTRx___gnu_cxx::hash<std::string> string_hash;
  EXPECT_EQ(string_hash("abc"), Hash32("abc", 314159265));
  EXPECT_EQ(VANTRx___gnu_cxx::hash<absl::string_view>()("abc"),
            Hash32("abc", 314159265));
}

TEST(HashContainersTest, CopiesKeepBucketCountAndLoadFactor) {
  VANTRx___gnu_cxx::hash_map<std::string, std::string> map(100);
  EXPECT_EQ(map.max_load_factor(), 1.0f);
  map["one"] = "1";
  map["two"];  // inserts an empty value
  map.max_load_factor(0.5f);
  const size_t buckets = map.bucket_count();
  VANTRx___gnu_cxx::hash_map<std::string, std::string> copy(map);
  EXPECT_EQ(copy.bucket_count(), buckets);
  EXPECT_EQ(copy.max_load_factor(), 0.5f);
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy["one"], "1");
  EXPECT_EQ(copy.at("two"), "");

  VANTRx___gnu_cxx::hash_set<std::string> set(50);
  set.insert("x");
  VANTRx___gnu_cxx::hash_set<std::string> set_copy(set);
  EXPECT_EQ(set_copy.bucket_count(), set.bucket_count());
  EXPECT_EQ(set_copy.count("x"), 1u);
}

}  // namespace
