#include "i18n/identifiers/canonicalregionconverter.h"

#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/flags/marshalling.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/regioncode.h"

namespace i18n_identifiers {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const CanonicalRegionConverter& RegionConverter() {
  return *CanonicalRegionConverter::GetSingleton();
}

RegionCode Region(const std::string& text) {
  return RegionConverter().FromOther(text);
}

std::vector<std::string> Texts(const std::vector<RegionCode>& codes) {
  std::vector<std::string> texts;
  for (RegionCode code : codes) texts.push_back(AbslUnparseFlag(code));
  return texts;
}

TEST(RegionCodeIteratorTest, WalksTheKnownCodesInListOrder) {
  RegionCode::Iterator it;
  std::vector<std::string> texts;
  for (int i = 0; i < 307; ++i) texts.push_back(AbslUnparseFlag(it.Next()));
  EXPECT_EQ(texts[0], "AC");
  EXPECT_EQ(texts[275], "ZZ");
  EXPECT_EQ(texts[276], "001");
  EXPECT_EQ(texts[306], "419");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AbslUnparseFlag(it.Next()), "ZZ");

  // Two-letter codes alphabetically, then three-digit codes numerically, each
  // once, and each converting back to itself.
  for (int i = 1; i < 307; ++i) {
    if (i == 276) continue;
    EXPECT_LT(texts[i - 1], texts[i]) << i;
  }
  for (int i = 0; i < 307; ++i) {
    EXPECT_EQ(texts[i].size(), i < 276 ? 2u : 3u) << texts[i];
    EXPECT_EQ(RegionConverter().ToOther(Region(texts[i])), texts[i]);
  }
  EXPECT_EQ(Region("YT"), Region("yt"));
  EXPECT_EQ(RegionConverter().ToOther(Region("YT")), "YT");
}

TEST(CanonicalRegionConverterTest, ConversionAndStatus) {
  const struct {
    const char* text;
    const char* region;
    CodeStatus status;
  } kCases[] = {
      {"us", "US", VALID},        {"Us", "US", VALID},
      {"US", "US", VALID},        {" US", "ZZ", ILL_FORMED},
      {"uk", "GB", VALID},        {"UK", "GB", VALID},
      {"419", "419", VALID},      {"999", "ZZ", UNKNOWN},
      {"USA", "ZZ", ILL_FORMED},  {"X1", "ZZ", ILL_FORMED},
      {"1", "ZZ", ILL_FORMED},    {"", "ZZ", ILL_FORMED},
      {"QQ", "ZZ", UNKNOWN},      {"qq", "ZZ", UNKNOWN},
      {"zz", "ZZ", VALID},        {"DD", "DD", DEPRECATED},
      {"yu", "YU", DEPRECATED},   {"ZR", "ZR", DEPRECATED},
      {"DE", "DE", VALID},        {"EU", "EU", VALID},
      {"001", "001", VALID},      {"U\xC3\xA9", "ZZ", ILL_FORMED},
  };
  for (const auto& c : kCases) {
    const std::string text = c.text;
    RegionCode code = RegionConverter().FromOther(text);
    EXPECT_EQ(RegionConverter().ToOther(code), c.region) << text;
    EXPECT_EQ(AbslUnparseFlag(code), c.region) << text;
    EXPECT_EQ(RegionConverter().FromOther(absl::string_view(text)), code) << text;
    EXPECT_EQ(RegionConverter().GetStatusFromOther(text), c.status) << text;
    EXPECT_EQ(RegionConverter().GetStatusFromOther(absl::string_view(text)),
              c.status)
        << text;
  }
  EXPECT_EQ(RegionConverter().ToOther(Region("GB")), "GB");
  EXPECT_EQ(RegionConverter().GetUnknown(), RegionCode());
  EXPECT_EQ(AbslUnparseFlag(RegionCode()), "ZZ");

  int deprecated = 0;
  RegionCode::Iterator it;
  for (int i = 0; i < 307; ++i) {
    deprecated += RegionConverter().GetStatus(it.Next()) == DEPRECATED;
  }
  EXPECT_EQ(deprecated, 12);
}

TEST(RegionCodeTest, ValueSemantics) {
  absl::flat_hash_set<RegionCode> set = {Region("US"), Region("us"),
                                         Region("419"), RegionCode()};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_NE(Region("US"), Region("GB"));
  std::ostringstream os;
  os << Region("419") << "/" << Region("de");
  EXPECT_EQ(os.str(), "419/DE");
}

TEST(CanonicalRegionConverterTest, Dates) {
  const struct {
    const char* region;
    const char* start;
    const char* end;
  } kCases[] = {
      {"FX", "19930618", "19970714"}, {"YU", "19741215", "20030204"},
      {"US", "19741215", ""},         {"AN", "19741215", ""},
      {"QU", "19741215", ""},         {"YT", "19930716", ""},
      {"CS", "20030723", "20061005"}, {"TP", "19751128", "20020520"},
      {"MF", "20070921", ""},
  };
  for (const auto& c : kCases) {
    RegionCode code = Region(c.region);
    EXPECT_EQ(RegionConverter().GetCanonicalDate(code), c.start) << c.region;
    EXPECT_EQ(RegionConverter().GetNoncanonicalDate(code), c.end) << c.region;
  }
}

TEST(RegionFlagTest, ParsesOneCode) {
  RegionCode code;
  std::string error;
  EXPECT_TRUE(AbslParseFlag("uk", &code, &error));
  EXPECT_EQ(code, Region("GB"));
  EXPECT_TRUE(AbslParseFlag("zz", &code, &error));
  EXPECT_EQ(code, RegionCode());
  EXPECT_TRUE(error.empty());

  code = Region("US");
  EXPECT_FALSE(AbslParseFlag("XX", &code, &error));
  EXPECT_FALSE(AbslParseFlag(" us", &code, &error));
  EXPECT_EQ(error,
            "Can't convert 'XX' to a valid region code. "
            "Can't convert ' us' to a valid region code. ");
  EXPECT_EQ(code, Region("US"));
}

TEST(RegionFlagTest, ParsesAndUnparsesLists) {
  std::vector<RegionCode> codes = {Region("DE")};
  std::string error;
  EXPECT_TRUE(AbslParseFlag(" us , gb,,419 ", &codes, &error));
  EXPECT_THAT(Texts(codes), ElementsAre("US", "GB", "419"));
  EXPECT_EQ(AbslUnparseFlag(codes), "US,GB,419");

  EXPECT_FALSE(AbslParseFlag("us,XX,gb", &codes, &error));
  EXPECT_THAT(Texts(codes), ElementsAre("US"));
  EXPECT_EQ(error, "Can't convert 'XX' to a valid region code. ");

  for (const char* empty : {"", " , ,", ","}) {
    EXPECT_TRUE(AbslParseFlag(empty, &codes, &error)) << empty;
    EXPECT_THAT(codes, IsEmpty());
  }
  EXPECT_EQ(AbslUnparseFlag(std::vector<RegionCode>()), "");

  // Abseil's flag marshalling finds the parsers by argument-dependent lookup.
  error.clear();
  EXPECT_TRUE(absl::ParseFlag("001,uk", &codes, &error));
  EXPECT_EQ(absl::UnparseFlag(codes), "001,GB");
}

TEST(RegionFlagDeathTest, NullListStops) {
  std::string error;
  EXPECT_DEATH(AbslParseFlag("us", static_cast<std::vector<RegionCode>*>(
                                       nullptr),
                             &error),
               "region_codes");
}

}  // namespace
}  // namespace i18n_identifiers
