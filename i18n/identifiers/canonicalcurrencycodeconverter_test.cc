#include "i18n/identifiers/canonicalcurrencycodeconverter.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/currencycode.h"

namespace i18n_identifiers {
namespace {

using ::testing::IsEmpty;

const CanonicalCurrencyCodeConverter& CurrencyConverter() {
  return *CanonicalCurrencyCodeConverter::GetSingleton();
}

TEST(CurrencyCodeIteratorTest, WalksTheTableThenRepeatsUnknown) {
  CurrencyCode::Iterator it;
  std::vector<std::string> texts;
  for (int i = 0; i < 269; ++i) texts.emplace_back(it.Next().text());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(it.Next(), CurrencyCode("XXX"));

  EXPECT_EQ(texts[0], "XXX");
  EXPECT_EQ(texts[1], "ADP");
  EXPECT_EQ(texts[268], "ZWR");
  for (int i = 2; i < 269; ++i) EXPECT_LT(texts[i - 1], texts[i]) << i;
  for (const std::string& text : texts) {
    EXPECT_EQ(CurrencyConverter().ToOther(CurrencyCode(text)), text);
    EXPECT_TRUE(CurrencyConverter().ContainsQuillonCode(CurrencyCode(text)));
  }
  EXPECT_EQ(CurrencyConverter().FromOther("gip"), CurrencyCode("GIP"));
}

TEST(CanonicalCurrencyCodeConverterTest, FromOther) {
  absl::CaptureLogSink capture;
  const struct {
    const char* text;
    const char* currency;
  } kCases[] = {
      {"eur", "EUR"}, {"Eur", "EUR"},     {"EUR", "EUR"}, {"usd", "USD"},
      {"DEM", "DEM"}, {"frf", "FRF"},     {"", "XXX"},    {"XAU", "XXX"},
      {"XTS", "XXX"}, {"EURO", "XXX"},    {"e\xC3\xBA", "XXX"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CurrencyConverter().FromOther(c.text).text(), c.currency) << c.text;
  }
  EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(CanonicalCurrencyCodeConverterTest, Status) {
  const struct {
    const char* text;
    CodeStatus status;
  } kCases[] = {
      {"usd", VALID},      {"XXX", VALID},       {"ABC", UNKNOWN},
      {"US", ILL_FORMED},  {"USDX", ILL_FORMED}, {"U5D", ILL_FORMED},
      {"", ILL_FORMED},    {" usd", ILL_FORMED},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CurrencyConverter().GetStatusFromOther(c.text), c.status) << c.text;
  }
  EXPECT_EQ(CurrencyConverter().GetStatus(CurrencyCode("XXX")), VALID);
  EXPECT_EQ(CurrencyConverter().GetStatus(CurrencyCode("QQQ")), VALID);
  EXPECT_EQ(CurrencyConverter().GetUnknown(), CurrencyCode("XXX"));
}

TEST(CanonicalCurrencyCodeConverterTest, ToOther) {
  EXPECT_EQ(CurrencyConverter().ToOther(CurrencyCode("EUR")), "EUR");
  EXPECT_EQ(CurrencyConverter().ToOther(CurrencyCode("XAU")), "XXX");
  EXPECT_EQ(CurrencyConverter().ToOtherAsStringView(CurrencyCode("QQQ")), "XXX");
  EXPECT_FALSE(CurrencyConverter().ContainsQuillonCode(CurrencyCode("XAU")));
}

}  // namespace
}  // namespace i18n_identifiers
