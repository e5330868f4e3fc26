#include "strings/numbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(ParseLeadingValueTest, Int32FormsClampAndPickTheBase) {
  EXPECT_EQ(ParseLeadingInt32Value("0x1F zz", 7), 31);
  EXPECT_EQ(ParseLeadingInt32Value("  -12abc", 7), -12);
  EXPECT_EQ(ParseLeadingInt32Value("abc", 7), 7);
  EXPECT_EQ(ParseLeadingInt32Value("", 7), 7);
  EXPECT_EQ(ParseLeadingInt32Value("99999999999", 7), 2147483647);
  EXPECT_EQ(ParseLeadingInt32Value("-99999999999", 7), -2147483647 - 1);
  EXPECT_EQ(ParseLeadingDec32Value("010", 7), 10);
  EXPECT_EQ(ParseLeadingInt32Value("010", 7), 8);
  // Longer than the stack buffer.
  EXPECT_EQ(ParseLeadingInt32Value(std::string(60, ' ') + "42", 7), 42);
  // The view is not NUL-terminated where it ends.
  EXPECT_EQ(ParseLeadingInt32Value(absl::string_view("123456", 3), 7), 123);
}

TEST(ParseLeadingValueTest, UnsignedAndSixtyFourBitForms) {
  EXPECT_EQ(ParseLeadingUInt32Value("-1", 7), 4294967295u);
  EXPECT_EQ(ParseLeadingUInt32Value("4294967296", 7), 4294967295u);
  EXPECT_EQ(ParseLeadingUInt32Value("4294967295", 7), 4294967295u);
  EXPECT_EQ(ParseLeadingUInt32Value("-4294967295", 7), 1u);
  EXPECT_EQ(ParseLeadingUDec32Value("0x10", 7), 0u);
  EXPECT_EQ(ParseLeadingUDec32Value("x", 7), 7u);
  EXPECT_EQ(ParseLeadingInt64Value("0x7fffffffffffffff9", 7),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ParseLeadingUInt64Value("-1", 7), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ParseLeadingHex64Value("ff", 7), 255u);
  EXPECT_EQ(ParseLeadingHex64Value("0xFFg", 7), 255u);
  EXPECT_EQ(ParseLeadingDec64Value("-0x5", 7), 0);
  EXPECT_EQ(ParseLeadingUDec64Value("18446744073709551615", 7),
            18446744073709551615u);
}

TEST(ParseLeadingValueTest, DoubleAndBool) {
  EXPECT_EQ(ParseLeadingDoubleValue("1e999", 2.5), 2.5);
  EXPECT_EQ(ParseLeadingDoubleValue(" 1.5x", 2.5), 1.5);
  EXPECT_EQ(ParseLeadingDoubleValue("x", 2.5), 2.5);

  EXPECT_TRUE(ParseLeadingBoolValue(" Yes please", false));
  EXPECT_TRUE(ParseLeadingBoolValue("TRUE", false));
  EXPECT_TRUE(ParseLeadingBoolValue("10", true));
  EXPECT_FALSE(ParseLeadingBoolValue("10", false));
  EXPECT_FALSE(ParseLeadingBoolValue("no!", true));
  EXPECT_FALSE(ParseLeadingBoolValue("\tN", true));
  EXPECT_TRUE(ParseLeadingBoolValue("y", false));
  EXPECT_FALSE(ParseLeadingBoolValue("False,", true));
  EXPECT_TRUE(ParseLeadingBoolValue("", true));
  EXPECT_FALSE(ParseLeadingBoolValue("yess", false));
}

TEST(SafeStrtosizeTest, FollowsTheBaseRules) {
  size_t v = 99;
  EXPECT_TRUE(safe_strtosize_t_base(" 0x1F ", &v, 16));
  EXPECT_EQ(v, 31u);
  EXPECT_FALSE(safe_strtosize_t_base("0x", &v, 16));
  EXPECT_FALSE(safe_strtosize_t_base("-1", &v, 10));
  EXPECT_FALSE(safe_strtosize_t_base("+", &v, 10));
  EXPECT_FALSE(safe_strtosize_t_base("  ", &v, 10));
  EXPECT_FALSE(safe_strtosize_t_base("12a", &v, 10));
  EXPECT_EQ(v, 12u);
  EXPECT_TRUE(safe_strtosize_t_base("017", &v, 0));
  EXPECT_EQ(v, 15u);
  EXPECT_TRUE(safe_strtosize_t_base("0", &v, 0));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(safe_strtosize_t_base("0XfF", &v, 0));
  EXPECT_EQ(v, 255u);
  EXPECT_TRUE(safe_strtosize_t_base("+zz", &v, 36));
  EXPECT_EQ(v, 36u * 36 - 1);
  EXPECT_FALSE(safe_strtosize_t_base("1", &v, 37));
  EXPECT_FALSE(safe_strtosize_t_base("18446744073709551616", &v, 10));
  EXPECT_EQ(v, std::numeric_limits<size_t>::max());
  EXPECT_TRUE(safe_strtosize_t_base("18446744073709551615", &v, 10));
  EXPECT_EQ(v, std::numeric_limits<size_t>::max());
}

TEST(HexFormsTest, Uint128AndFingerprints) {
  EXPECT_TRUE(HexDigitsPrefix("12aF", 4));
  EXPECT_FALSE(HexDigitsPrefix("12g", 3));
  EXPECT_TRUE(HexDigitsPrefix("g", 0));

  absl::uint128 v = 5;
  EXPECT_TRUE(HexStringToUint128(std::string(32, 'f'), &v));
  EXPECT_EQ(v, absl::Uint128Max());
  EXPECT_FALSE(HexStringToUint128(std::string(33, 'f'), &v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(HexStringToUint128("", &v));
  EXPECT_FALSE(HexStringToUint128("12x", &v));
  EXPECT_TRUE(HexStringToUint128("1000000000000000A", &v));
  EXPECT_EQ(v, absl::MakeUint128(1, 10));
  EXPECT_EQ(Uint128ToHexString(absl::MakeUint128(1, 10)),
            "0000000000000001000000000000000a");

  uint64_t fp = 0;
  EXPECT_TRUE(StringToFp("00000000000000FF", &fp));
  EXPECT_EQ(fp, 255u);
  EXPECT_FALSE(StringToFp("0000000000000FF", &fp));
  EXPECT_FALSE(StringToFp("000000000000000G", &fp));
  EXPECT_EQ(FpToString(255), "00000000000000ff");
}

TEST(RoundTripTest, DoubleText) {
  EXPECT_EQ(RoundTripDtoa(0.1), "0.1");
  EXPECT_EQ(RoundTripDtoa(1.0 / 3), "0.33333333333333331");
  EXPECT_EQ(RoundTripDtoa(std::nan("")), "nan");
  EXPECT_EQ(RoundTripDtoa(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(RoundTripDtoa(-2.0), "-2");
  EXPECT_EQ(RoundTripDtoa(std::numeric_limits<double>::max()),
            "1.7976931348623157e+308");
  std::mt19937_64 random(3);
  for (int i = 0; i < 1000; ++i) {
    const uint64_t bits = random();
    double d;
    memcpy(&d, &bits, sizeof(d));
    if (std::isnan(d)) continue;
    EXPECT_EQ(strtod(RoundTripDtoa(d).c_str(), nullptr), d) << RoundTripDtoa(d);
  }
}

TEST(RoundTripTest, FloatTextIsShortest) {
  EXPECT_EQ(RoundTripFtoa(0.1f), "0.1");
  EXPECT_EQ(RoundTripFtoa(1.0f / 3), "0.33333334");
  EXPECT_EQ(RoundTripFtoa(std::nanf("")), "nan");
  EXPECT_EQ(RoundTripFtoa(1e10f), "1e+10");
  std::mt19937 random(4);
  for (int i = 0; i < 1000; ++i) {
    const uint32_t bits = random();
    float f;
    memcpy(&f, &bits, sizeof(f));
    if (std::isnan(f)) continue;
    EXPECT_EQ(strtof(RoundTripFtoa(f).c_str(), nullptr), f);
  }
}

TEST(SmallFormattersTest, BoolZeroesAndSizes) {
  EXPECT_EQ(SimpleBtoa(true), "true");
  EXPECT_EQ(SimpleBtoa(false), "false");

  const struct {
    const char* in;
    const char* out;
  } kZeroes[] = {{"007", "7"}, {"000", "0"}, {"0.5", ".5"},
                 {"0", "0"},   {"10", "10"}, {"", ""}};
  for (const auto& c : kZeroes) {
    std::string s = c.in;
    ConsumeStrayLeadingZeroes(&s);
    EXPECT_EQ(s, c.out) << c.in;
  }

  EXPECT_EQ(ItoaKMGT(2047), "2047");
  EXPECT_EQ(ItoaKMGT(2048), "2K");
  EXPECT_EQ(ItoaKMGT(3000), "2K");
  EXPECT_EQ(ItoaKMGT(2097152), "2M");
  EXPECT_EQ(ItoaKMGT(3221225472), "3G");
  EXPECT_EQ(ItoaKMGT(int64_t{5} << 41), "10T");
  EXPECT_EQ(ItoaKMGT(-4096), "-4K");
  EXPECT_EQ(ItoaKMGT(std::numeric_limits<int64_t>::min()), "-8388608T");

  EXPECT_EQ(atoi_kmgt("4k"), 4096);
  EXPECT_EQ(atoi_kmgt("2T"), 2199023255552);
  EXPECT_EQ(atoi_kmgt("12"), 12);
  absl::CaptureLogSink capture;
  EXPECT_EQ(atoi_kmgt("3X"), 3);
  EXPECT_THAT(capture.Messages(),
              testing::ElementsAre(
                  "Invalid mnemonic: 'X'; should be one of 'K', 'M', 'G', and 'T'."));
}

TEST(Base36Test, FitsOrReportsZero) {
  char buffer[16];
  EXPECT_EQ(u64tostr_base36(35, 3, buffer), 1u);
  EXPECT_STREQ(buffer, "z");
  EXPECT_EQ(u64tostr_base36(36, 2, buffer), 0u);
  EXPECT_EQ(u64tostr_base36(0, 2, buffer), 1u);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(u64tostr_base36(std::numeric_limits<uint64_t>::max(), 16, buffer), 13u);
  EXPECT_STREQ(buffer, "3w5e11264sgsf");
  EXPECT_DEATH(u64tostr_base36(1, 0, buffer), "Buffer size must be positive.");
  EXPECT_DEATH(u64tostr_base36(1, 4, nullptr), "Output buffer must not be nullptr.");
}

TEST(AutoDigitStrCmpTest, OrdersDigitRunsByValue) {
  EXPECT_EQ(AutoDigitStrCmp("file9", "file10", false), -1);
  EXPECT_EQ(AutoDigitStrCmp("file10", "file9", false), 1);
  EXPECT_EQ(AutoDigitStrCmp("a01", "a1", false), 0);
  EXPECT_EQ(AutoDigitStrCmp("a01", "a1", true), -1);
  EXPECT_EQ(AutoDigitStrCmp("007", "07", true), -1);
  EXPECT_EQ(AutoDigitStrCmp("07", "7", true), -1);
  EXPECT_EQ(AutoDigitStrCmp("abc", "abd", false), -1);
  EXPECT_EQ(AutoDigitStrCmp("ab", "abc", true), -1);
  EXPECT_EQ(AutoDigitStrCmp("x2y", "x2y", true), 0);
  EXPECT_EQ(AutoDigitStrCmp("12a", "12b", false), -1);
  EXPECT_EQ(AutoDigitStrCmp("\xff", "a", false), 1);
  EXPECT_EQ(AutoDigitStrCmpZ("v1.10", "v1.9", false), 1);
}

TEST(FastTimeToBufferTest, Rfc1123) {
  char buffer[30];
  EXPECT_STREQ(FastTimeToBuffer(784111777, buffer), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_STREQ(FastTimeToBuffer(-1, buffer), "Wed, 31 Dec 1969 23:59:59 GMT");
  EXPECT_STREQ(FastTimeToBuffer(253402300800, buffer), "Invalid:253402300800");
  EXPECT_EQ(strlen(FastTimeToBuffer(0, buffer)), 29u);
}

}  // namespace
}  // namespace VANTRx_strings
