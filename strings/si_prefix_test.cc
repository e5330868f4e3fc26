#include "strings/si_prefix.h"

#include <cmath>
#include <limits>
#include <string>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace si_prefix {
namespace {

TEST(SiPrefixFormatTest, PrintsWithPrefixes) {
  EXPECT_EQ(ToDecimalStringFullySpecified(1234567, 1, 2), "1.23M");
  EXPECT_EQ(ToIECBinaryStringFullySpecified(1536, 1, 1), "1.5Ki");
  EXPECT_EQ(ToBinaryStringFullySpecified(1536, 1, 1), "1.5k");
  EXPECT_EQ(ToDecimalStringFullySpecified(0, 1, 1), "0.0");
  EXPECT_EQ(ToDecimalStringFullySpecified(0.5, 1, 1), "500.0m");
  EXPECT_EQ(ToDecimalStringFullySpecified(-0.0, 1, 1), "-0.0");
  EXPECT_EQ(ToDecimalStringFullySpecified(-2500, 1, 1), "-2.5k");
  EXPECT_EQ(ToDecimalStringFullySpecified(2e-6, 1, 0), "2\xCE\xBC");
  // Just below a rounding boundary takes the next prefix.
  EXPECT_EQ(ToDecimalStringFullySpecified(999.996, 1, 1), "1.0k");
  EXPECT_EQ(ToDecimalStringFullySpecified(999, 1, 1), "999.0");
  // A larger minimum mantissa keeps a smaller prefix.
  EXPECT_EQ(ToDecimalStringFullySpecified(5000, 10, 1), "5000.0");
}

TEST(SiPrefixFormatTest, BeyondThePrefixesTheMantissaCarriesThePower) {
  std::string mantissa;
  int exponent = 7;
  ToExponentAndMantissa(1e30, 1, 1, kDecimalBase, &mantissa, &exponent);
  EXPECT_EQ(mantissa, "1.0e+30");
  EXPECT_EQ(exponent, 0);
  ToExponentAndMantissa(std::ldexp(1.0, 100), 1, 1, kBinaryBase, &mantissa,
                        &exponent);
  EXPECT_EQ(mantissa, "1.0*2^100");
  EXPECT_EQ(exponent, 0);
  ToExponentAndMantissa(1e-30, 1, 1, kDecimalBase, &mantissa, &exponent);
  EXPECT_EQ(mantissa, "1.0e-30");

  const double inf = std::numeric_limits<double>::infinity();
  ToExponentAndMantissa(inf, 1, 1, kDecimalBase, &mantissa, &exponent);
  EXPECT_EQ(mantissa, "inf");
  ToExponentAndMantissa(-inf, 1, 1, kBinaryBase, &mantissa, &exponent);
  EXPECT_EQ(mantissa, "-inf");
  ToExponentAndMantissa(std::nan(""), 1, 1, kDecimalBase, &mantissa,
                        &exponent);
  EXPECT_EQ(mantissa, "nan");
  EXPECT_EQ(exponent, 0);
  // A zero minimum mantissa saturates the exponent without overflow.
  ToExponentAndMantissa(5, 0, 1, kDecimalBase, &mantissa, &exponent);
  EXPECT_EQ(exponent, 0);
  EXPECT_EQ(mantissa, "0.0e+6442450941");
  // The overflow guard of the rounding bump.
  ToExponentAndMantissa(std::numeric_limits<double>::max(), 1, 1,
                        kDecimalBase, &mantissa, &exponent);
  EXPECT_EQ(mantissa.substr(mantissa.size() - 5), "e+306");
}

TEST(SiPrefixFormatTest, PrefixesAndMultipliers) {
  EXPECT_EQ(ExponentToPrefix(1, true), "Ki");
  EXPECT_EQ(ExponentToPrefix(2, true), "Mi");
  EXPECT_EQ(ExponentToPrefix(1, false), "k");
  EXPECT_EQ(ExponentToPrefix(-2, true), "\xCE\xBCi");
  EXPECT_EQ(ExponentToPrefix(-8, false), "y");
  EXPECT_EQ(ExponentToPrefix(8, false), "Y");
  EXPECT_EQ(ExponentToPrefix(0, true), "");
  EXPECT_EQ(ExponentToPrefix(9, false), "");
  EXPECT_EQ(ExponentToPrefix(-9, false), "");

  EXPECT_EQ(ExponentToMultiplier(0, true), 1);
  EXPECT_EQ(ExponentToMultiplier(3, true), 1024.0 * 1024 * 1024);
  EXPECT_EQ(ExponentToMultiplier(2, false), 1e6);
  EXPECT_DOUBLE_EQ(ExponentToMultiplier(-2, false), 1e-6);
  EXPECT_EQ(ExponentToMultiplier(std::numeric_limits<int>::min(), false), 0);
}

TEST(SiPrefixParseTest, ConsumeAndParse) {
  absl::optional<PrefixedNumber> number = Parse("1.5k");
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->mantissa, 1.5);
  EXPECT_EQ(number->exponent, 1);
  EXPECT_FALSE(number->binary);

  number = Parse("2Mi");
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->exponent, 2);
  EXPECT_TRUE(number->binary);

  number = Parse("-3e2");
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->mantissa, -300);
  EXPECT_EQ(number->exponent, 0);

  EXPECT_FALSE(Parse("3x").has_value());
  EXPECT_EQ(Consume("3x")->rest, "x");
  EXPECT_FALSE(Parse("5\xC2\xB5s").has_value());
  number = Consume("5\xC2\xB5s");
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->exponent, -2);
  EXPECT_EQ(number->rest, "s");
  EXPECT_EQ(Consume("7\xCE\xBCi")->exponent, -2);
  EXPECT_TRUE(Consume("7\xCE\xBCi")->binary);

  // An "i" right after the number is no prefix.
  number = Consume("4i");
  EXPECT_EQ(number->exponent, 0);
  EXPECT_FALSE(number->binary);
  EXPECT_EQ(number->rest, "i");

  EXPECT_FALSE(Consume("").has_value());
  EXPECT_FALSE(Consume("k").has_value());
  EXPECT_FALSE(Consume("+1").has_value());
  EXPECT_FALSE(Consume(" 1").has_value());
  EXPECT_FALSE(Consume("1e999").has_value());
  // A lone first byte of a micro sign at the end is no prefix.
  EXPECT_EQ(Consume("1\xC2")->rest, "\xC2");
}

TEST(SiPrefixParseTest, ValueForms) {
  EXPECT_EQ(ParseDouble("1Ki", nullptr), 1024);
  EXPECT_EQ(ParseDouble("1K", nullptr), 1000);
  EXPECT_EQ(ParseBinaryDouble("1K", nullptr), 1024);
  const char* text = "1Ki";
  const char* end = nullptr;
  EXPECT_EQ(ParseDecimalDouble(text, &end), 1000);
  EXPECT_EQ(end, text + 2);
  EXPECT_EQ(ParseBinaryDouble(text, &end), 1024);
  EXPECT_EQ(end, text + 3);
  EXPECT_DOUBLE_EQ(ParseDouble("250m", nullptr), 0.25);

  const char* unreadable = "abc";
  end = nullptr;
  EXPECT_EQ(ParseDouble(unreadable, &end), 0);
  EXPECT_EQ(end, unreadable);
  EXPECT_EQ(ParseDouble(nullptr, &end), 0);
  EXPECT_EQ(end, nullptr);

  std::string unit;
  EXPECT_EQ(ParseOptionalDecimalDouble("4kiB", &unit), 4000);
  EXPECT_EQ(unit, "iB");
  EXPECT_EQ(ParseOptionalDouble("4kiB", &unit), 4096);
  EXPECT_EQ(unit, "B");
  EXPECT_EQ(ParseOptionalBinaryDouble("4kB", &unit), 4096);
  EXPECT_EQ(unit, "B");
  unit = "kept";
  EXPECT_FALSE(ParseOptionalDouble("B", &unit).has_value());
  EXPECT_EQ(unit, "kept");
  EXPECT_FALSE(ParseOptionalDouble("4k", nullptr).has_value());
}

TEST(SiPrefixParseTest, LessThanOrdersByValueThenRest) {
  EXPECT_FALSE(LessThan("1k", "999"));
  EXPECT_TRUE(LessThan("999", "1k"));
  EXPECT_TRUE(LessThan("1kB", "1kC"));
  EXPECT_FALSE(LessThan("1k", "1000"));
  EXPECT_FALSE(LessThan("1000", "1k"));
  EXPECT_TRUE(LessThan("1Ki", "1.1k"));
}

}  // namespace
}  // namespace si_prefix
}  // namespace VANTRx_strings
