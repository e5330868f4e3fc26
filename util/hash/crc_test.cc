#include "util/hash/crc.h"

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "absl/numeric/int128.h"
#include "gtest/gtest.h"

namespace {

using absl::uint128;

uint128 Value(uint64_t lo, uint64_t hi) { return absl::MakeUint128(hi, lo); }

// The definition: reflected polynomial division, one bit at a time.
uint128 ReferenceExtend(uint128 crc, uint128 poly, const std::string& data) {
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      const bool carry = (absl::Uint128Low64(crc) & 1) != 0;
      crc >>= 1;
      if (carry) crc ^= poly;
    }
  }
  return crc;
}

uint128 Crc(const CRC* crc, const std::string& data) {
  uint64_t lo, hi;
  crc->Empty(&lo, &hi);
  crc->Extend(&lo, &hi, data.data(), data.size());
  return Value(lo, hi);
}

std::string RandomBytes(std::mt19937* rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>((*rng)() & 0xFF);
  return s;
}

TEST(CRCTest, KnownValues) {
  const CRC* crc32 = CRC::Default(32, 0);
  uint64_t lo, hi;
  crc32->Empty(&lo, &hi);
  EXPECT_EQ(lo, 0xB9E50C1Du);
  EXPECT_EQ(hi, 0u);
  EXPECT_EQ(Crc(crc32, "abc"), 0x546208AAu);
  EXPECT_EQ(Crc(CRC::Default(16, 0), "abc"), 0x298Bu);
  EXPECT_EQ(Crc(CRC::Default(64, 0), "abc"), 0xFB954136021648ABULL);
}

TEST(CRCTest, DefaultPolynomialsHaveTheirDegree) {
  for (int degree = 8; degree <= 128; ++degree) {
    const crc_internal::Poly& poly = crc_internal::poly_list[degree];
    const uint128 value = Value(poly.lo, poly.hi);
    EXPECT_EQ(poly.degree, degree);
    EXPECT_NE(absl::Uint128Low64(value >> (degree - 1)) & 1, 0u) << degree;
    if (degree < 128) {
      EXPECT_LT(value, uint128(1) << degree) << degree;
    }
  }
  EXPECT_EQ(crc_internal::poly_list[8].lo, 0xAFu);
  EXPECT_EQ(crc_internal::poly_list[16].lo, 0x9F18u);
  EXPECT_EQ(crc_internal::poly_list[128].hi, 0xECA61DCA77452C88ULL);
  EXPECT_EQ(crc_internal::poly_list[128].lo, 0x21FE865C87BC0E61ULL);
  ASSERT_NE(crc_internal::LookupStandardPolyByName(CRC::CRC64_ECMA), nullptr);
  EXPECT_EQ(crc_internal::LookupStandardPolyByName(CRC::CRC64_ECMA)->lo,
            0xC96C5795D7870F42ULL);
}

TEST(CRCTest, IeeeEngineAgreesWithZlib) {
  const CRC* ieee = CRC::Standard(CRC::CRC32_IEEE, 0);
  std::mt19937 rng(7);
  for (size_t n : {0, 1, 3, 17, 64, 1000, 4099}) {
    const std::string data = RandomBytes(&rng, n);
    const uint32_t zlib = ~static_cast<uint32_t>(
        crc32(~0xEDB88320u, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uInt>(data.size())));
    EXPECT_EQ(Crc(ieee, data), zlib) << n;
  }
}

class CRCDegreeTest : public ::testing::TestWithParam<int> {};

TEST_P(CRCDegreeTest, ExtendEqualsTheBitwiseDefinitionAtEveryAlignment) {
  const int degree = GetParam();
  const CRC* crc = CRC::Default(degree, 0);
  const crc_internal::Poly& p = crc_internal::poly_list[degree];
  const uint128 poly = Value(p.lo, p.hi);
  std::mt19937 rng(degree);
  const std::string buffer = RandomBytes(&rng, 604);
  for (int align = 0; align < 4; ++align) {
    for (size_t n = 0; n <= 600; n += (n < 80 ? 1 : 37)) {
      const std::string data = buffer.substr(align, n);
      uint64_t lo, hi;
      crc->Empty(&lo, &hi);
      crc->Extend(&lo, &hi, buffer.data() + align, n);
      ASSERT_EQ(Value(lo, hi), ReferenceExtend(poly, poly, data))
          << "degree " << degree << " align " << align << " n " << n;
    }
  }
}

TEST_P(CRCDegreeTest, SplitExtendsAgree) {
  const CRC* crc = CRC::Default(GetParam(), 0);
  std::mt19937 rng(GetParam() + 1);
  for (size_t n : {256, 257, 320, 1000}) {
    const std::string data = RandomBytes(&rng, n);
    const uint128 whole = Crc(crc, data);
    for (size_t cut = 0; cut <= n; cut += 7) {
      uint64_t lo, hi;
      crc->Empty(&lo, &hi);
      crc->Extend(&lo, &hi, data.data(), cut);
      crc->Extend(&lo, &hi, data.data() + cut, n - cut);
      ASSERT_EQ(Value(lo, hi), whole) << n << " cut " << cut;
    }
  }
}

TEST_P(CRCDegreeTest, ZeroesConcatAndRoll) {
  const CRC* crc = CRC::Default(GetParam(), 0);
  std::mt19937 rng(GetParam() + 2);
  const std::string prefix = RandomBytes(&rng, 13);
  for (size_t n : {0, 1, 255, 256, 257, 100000, 3000001}) {
    uint64_t lo, hi, zlo, zhi;
    crc->Empty(&lo, &hi);
    crc->Extend(&lo, &hi, prefix.data(), prefix.size());
    zlo = lo;
    zhi = hi;
    const std::string zeros(n, '\0');
    crc->Extend(&lo, &hi, zeros.data(), zeros.size());
    crc->ExtendByZeroes(&zlo, &zhi, n);
    ASSERT_EQ(Value(zlo, zhi), Value(lo, hi)) << n;
  }
  // Additive for long runs.
  uint64_t a_lo, a_hi, b_lo, b_hi;
  crc->Empty(&a_lo, &a_hi);
  crc->ExtendByZeroes(&a_lo, &a_hi, size_t{1} << 39);
  crc->ExtendByZeroes(&a_lo, &a_hi, size_t{1} << 39);
  crc->Empty(&b_lo, &b_hi);
  crc->ExtendByZeroes(&b_lo, &b_hi, size_t{1} << 40);
  EXPECT_EQ(Value(a_lo, a_hi), Value(b_lo, b_hi));

  for (size_t b_size : {0, 5, 300}) {
    const std::string a = RandomBytes(&rng, 77);
    const std::string b = RandomBytes(&rng, b_size);
    const uint128 crc_b = Crc(crc, b);
    uint64_t lo, hi;
    crc->Empty(&lo, &hi);
    crc->Extend(&lo, &hi, a.data(), a.size());
    crc->Concat(&lo, &hi, absl::Uint128Low64(crc_b), absl::Uint128High64(crc_b),
                b.size());
    EXPECT_EQ(Value(lo, hi), Crc(crc, a + b)) << b_size;
  }

  const CRC* roller = CRC::Default(GetParam(), 16);
  const std::string text = RandomBytes(&rng, 100);
  uint128 window = Crc(roller, text.substr(0, 16));
  for (size_t i = 16; i < text.size(); ++i) {
    uint64_t lo = absl::Uint128Low64(window), hi = absl::Uint128High64(window);
    roller->Roll(&lo, &hi, static_cast<uint8_t>(text[i - 16]),
                 static_cast<uint8_t>(text[i]));
    window = Value(lo, hi);
    ASSERT_EQ(window, Crc(roller, text.substr(i - 15, 16))) << i;
  }
}

TEST_P(CRCDegreeTest, ScrambleIsReversible) {
  const CRC* crc = CRC::Default(GetParam(), 0);
  std::mt19937_64 rng(GetParam());
  const int degree = GetParam();
  const uint128 mask =
      degree == 128 ? ~uint128(0) : (uint128(1) << degree) - 1;
  for (int i = 0; i < 100; ++i) {
    const uint128 value = Value(rng(), rng()) & mask;
    uint64_t lo = absl::Uint128Low64(value), hi = absl::Uint128High64(value);
    crc->Scramble(&lo, &hi);
    ASSERT_EQ(Value(lo, hi) & ~mask, 0);
    crc->Unscramble(&lo, &hi);
    ASSERT_EQ(Value(lo, hi), value);
  }
}

INSTANTIATE_TEST_SUITE_P(Degrees, CRCDegreeTest,
                         ::testing::Values(8, 16, 30, 32, 33, 64, 100, 128));

TEST(CRCTest, ScrambleValues) {
  uint64_t lo = 0x546208AA, hi = 0;
  CRC::Default(32, 0)->Scramble(&lo, &hi);
  EXPECT_EQ(lo, 0x7662C16Cu);
  CRC::Default(32, 0)->Unscramble(&lo, &hi);
  EXPECT_EQ(lo, 0x546208AAu);
  lo = 0x298B;
  CRC::Default(16, 0)->Scramble(&lo, &hi);
  EXPECT_EQ(lo, 0xD306u);
}

TEST(CRCTest, DefaultEnginesAreCachedPerRollLength) {
  EXPECT_EQ(CRC::Default(32, 0), CRC::Default(32, 0));
  EXPECT_NE(CRC::Default(32, 0), CRC::Default(32, 8));
  EXPECT_EQ(CRC::Standard(CRC::CRC32C, 4), CRC::Standard(CRC::CRC32C, 4));
  CRC* owned = CRC::New(0xAB0547580DAAC74EULL, 0, 64, 0);
  EXPECT_EQ(Crc(owned, "abc"), Crc(CRC::Default(64, 0), "abc"));
  delete owned;
}

TEST(CRCDeathTest, Preconditions) {
  EXPECT_DEATH(delete CRC::Default(24, 0), "!this->is_default_");
  EXPECT_DEATH(CRC::Default(7, 0), "8 <= degree && degree <= 128");
  EXPECT_DEATH(CRC::New(0, 0, 32, 0), "lo != 0 \\|\\| hi != 0");
  EXPECT_DEATH(CRC::Standard(static_cast<CRC::CRCName>(19), 0),
               "CRC implementation doesn't know CRC name");
}

}  // namespace
