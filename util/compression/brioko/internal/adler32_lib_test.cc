#include "util/compression/brioko/internal/adler32_lib.h"

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

#include "gtest/gtest.h"

namespace {

uint32_t ReferenceAdler(uint32_t adler, const std::string& s) {
  return static_cast<uint32_t>(adler32(
      adler, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(Adler32Test, AgreesWithZlib) {
  std::mt19937 gen(7);
  for (const size_t n : {0, 1, 100, 5553, 70000}) {
    std::string a(n, '\0');
    std::string b(n / 3 + 1, '\0');
    for (char& c : a) c = static_cast<char>(gen());
    for (char& c : b) c = static_cast<char>(gen());
    const uint32_t start = ReferenceAdler(1, "seed");
    EXPECT_EQ(ZlibAdler(start, a.data(), a.size()), ReferenceAdler(start, a));

    const uint32_t first = ReferenceAdler(1, a);
    const uint32_t second = ReferenceAdler(1, b);
    EXPECT_EQ(CombineAdlerChecksums(first, second, b.size()),
              ReferenceAdler(1, a + b));

    const uint8_t byte = static_cast<uint8_t>(gen());
    EXPECT_EQ(Adler32Bytes(first, byte, n),
              ReferenceAdler(first, std::string(n, static_cast<char>(byte))))
        << n;
  }
}

TEST(Adler32Test, LongRepeatsAndIdentities) {
  // Counts past the modulus and sums past 32 bits.
  const uint64_t count = 3 * 65521 + 17;
  EXPECT_EQ(Adler32Bytes(0xFFF0FFF0 & 0xFFF0FFF0, 0xFF, count),
            ReferenceAdler(0xFFF0FFF0, std::string(count, '\xFF')));
  EXPECT_EQ(Adler32Bytes(1, 'x', 0), 1);
  EXPECT_EQ(CombineAdlerChecksums(0x12345678, 1, 0), 0x12345678);
  EXPECT_FALSE(UseAdler32Ssse3());
  EXPECT_FALSE(UseAdler32Altivec());
}

TEST(Adler32DeathTest, HalvesMustBeReduced) {
  EXPECT_DEATH(CombineAdlerChecksums(0x0000FFF1, 1, 1), "first_low < BASE");
  EXPECT_DEATH(CombineAdlerChecksums(0xFFF10000, 1, 1), "first_high < BASE");
  EXPECT_DEATH(CombineAdlerChecksums(1, 0x0000FFF1, 1), "second_low < BASE");
  EXPECT_DEATH(CombineAdlerChecksums(1, 0xFFF10000, 1), "second_high < BASE");
  EXPECT_DEATH(Adler32Ssse3(1, "", 0), "not available");
}

}  // namespace
