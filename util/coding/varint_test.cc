#include "util/coding/varint.h"

#include <cstdint>
#include <limits>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Encoded64(uint64_t v) {
  std::string s;
  Varint::Append64(&s, v);
  return s;
}

TEST(VarintTest, KnownEncodings) {
  EXPECT_EQ(Encoded64(0), Bytes({0x00}));
  EXPECT_EQ(Encoded64(300), Bytes({0xAC, 0x02}));
  std::string s;
  Varint::Append32(&s, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(s, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_EQ(Encoded64(std::numeric_limits<uint64_t>::max()),
            std::string(9, '\xFF') + Bytes({0x01}));
}

TEST(VarintTest, RoundTripsAndLengthsAtGroupBoundaries) {
  for (int bits = 0; bits <= 64; ++bits) {
    for (int64_t delta : {-1, 0, 1}) {
      uint64_t v = (bits == 64 ? 0 : (uint64_t{1} << bits)) + delta;
      std::string s = Encoded64(v);
      EXPECT_EQ(static_cast<int>(s.size()), Varint::Length64(v)) << v;
      uint64_t back = 0;
      EXPECT_EQ(Varint::Parse64(s.data(), &back), s.data() + s.size());
      EXPECT_EQ(back, v);
      EXPECT_EQ(Varint::Parse64BackwardSlow(s.data() + s.size(), s.data(),
                                            &back),
                s.data());
      EXPECT_EQ(back, v);
      if (v <= std::numeric_limits<uint32_t>::max()) {
        char buf[Varint::kMax32];
        char* end = Varint::Encode32(buf, static_cast<uint32_t>(v));
        EXPECT_EQ(std::string(buf, end), s);
        uint32_t back32 = 0;
        EXPECT_EQ(Varint::Parse32(buf, &back32), end);
        EXPECT_EQ(back32, v);
      }
    }
  }
}

TEST(VarintTest, RejectsOverlongAndOverflowingValues) {
  uint32_t v32;
  uint64_t v64;
  std::string too_big32 = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x1F});
  EXPECT_EQ(Varint::Parse32(too_big32.data(), &v32), nullptr);
  std::string padded_zero = Bytes({0x80, 0x80, 0x80, 0x80, 0x00});
  EXPECT_EQ(Varint::Parse32(padded_zero.data(), &v32),
            padded_zero.data() + 5);
  EXPECT_EQ(v32, 0u);
  std::string too_big64 = std::string(9, '\xFF') + Bytes({0x02});
  EXPECT_EQ(Varint::Parse64(too_big64.data(), &v64), nullptr);
  std::string eleven = std::string(10, '\x80') + Bytes({0x00});
  EXPECT_EQ(Varint::Parse64(eleven.data(), &v64), nullptr);
}

TEST(VarintTest, LimitIsNeverCrossed) {
  std::string s = Encoded64(1 << 20);  // three bytes
  ASSERT_EQ(s.size(), 3u);
  uint64_t v64;
  uint32_t v32;
  EXPECT_EQ(Varint::Parse64WithLimit(s.data(), s.data() + 2, &v64), nullptr);
  EXPECT_EQ(Varint::Parse32WithLimit(s.data(), s.data() + 2, &v32), nullptr);
  EXPECT_EQ(Varint::Parse64WithLimit(s.data(), s.data(), &v64), nullptr);
  EXPECT_EQ(Varint::Parse64WithLimit(s.data(), s.data() + 3, &v64),
            s.data() + 3);
  EXPECT_EQ(v64, uint64_t{1} << 20);
}

TEST(VarintTest, BackwardParsing) {
  std::string s = Bytes({0x05, 0xAC, 0x02});
  uint32_t v = 0;
  EXPECT_EQ(Varint::Parse32BackwardSlow(s.data() + 3, s.data(), &v),
            s.data() + 1);
  EXPECT_EQ(v, 300u);
  EXPECT_EQ(Varint::Skip32BackwardSlow(s.data() + 3, s.data()), s.data() + 1);
  // The byte before the end must end a value.
  EXPECT_EQ(Varint::Parse32BackwardSlow(s.data() + 2, s.data(), &v), nullptr);
  EXPECT_EQ(Varint::Parse32BackwardSlow(s.data(), s.data(), &v), nullptr);
  EXPECT_EQ(Varint::Parse32BackwardSlow(s.data() + 1, s.data(), &v),
            s.data());
  EXPECT_EQ(v, 5u);
  // Six bytes cannot be one 32-bit value.
  std::string six = std::string(5, '\x81') + Bytes({0x01});
  EXPECT_EQ(Varint::Skip32BackwardSlow(six.data() + 6, six.data()), nullptr);
  EXPECT_EQ(Varint::Skip64BackwardSlow(six.data() + 6, six.data()),
            six.data());
  std::string too_big = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x1F});
  EXPECT_EQ(Varint::Parse32BackwardSlow(too_big.data() + 5, too_big.data(),
                                        &v),
            nullptr);
}

TEST(TwoValuesVarintTest, KnownEncodings) {
  std::string s;
  util::coding::TwoValuesVarint::Encode32(&s, 5, 3);
  EXPECT_EQ(s, Bytes({0x35}));
  s.clear();
  util::coding::TwoValuesVarint::Encode32(&s, 0x12, 0x34);
  EXPECT_EQ(s, Bytes({0xC2, 0x62}));
  s.clear();
  Varint::EncodeTwo32Values(&s, 0, 0);
  EXPECT_EQ(s, Bytes({0x00}));
}

TEST(TwoValuesVarintTest, RoundTrips) {
  using util::coding::TwoValuesVarint;
  const uint64_t values[] = {0, 1, 15, 16, 0xFF, 0x12345678, 0xFFFFFFFF,
                             uint64_t{1} << 32, 0x0123456789ABCDEF,
                             std::numeric_limits<uint64_t>::max()};
  for (uint64_t x : values) {
    for (uint64_t y : values) {
      std::string s;
      TwoValuesVarint::Encode64(&s, x, y);
      uint64_t rx, ry;
      EXPECT_EQ(TwoValuesVarint::Decode64(s.data(), &rx, &ry),
                s.data() + s.size());
      EXPECT_EQ(rx, x);
      EXPECT_EQ(ry, y);
      EXPECT_EQ(TwoValuesVarint::Decode64WithLimit(
                    s.data(), s.data() + s.size() - 1, &rx, &ry),
                nullptr);
      if (x > 0xFFFFFFFF || y > 0xFFFFFFFF) continue;
      s.clear();
      TwoValuesVarint::Encode32(&s, x, y);
      uint32_t rx32, ry32;
      EXPECT_EQ(TwoValuesVarint::Decode32(s.data(), &rx32, &ry32),
                s.data() + s.size());
      EXPECT_EQ(rx32, x);
      EXPECT_EQ(ry32, y);
    }
  }
  std::string max64;
  TwoValuesVarint::Encode64(&max64, ~uint64_t{0}, ~uint64_t{0});
  EXPECT_EQ(max64.size(), 19u);
  EXPECT_EQ(max64.back(), '\x03');
  max64.back() = '\x04';
  uint64_t x, y;
  EXPECT_EQ(TwoValuesVarint::Decode64(max64.data(), &x, &y), nullptr);
}

}  // namespace
