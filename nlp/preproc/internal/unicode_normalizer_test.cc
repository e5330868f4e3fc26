#include "nlp/preproc/internal/unicode_normalizer.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "gtest/gtest.h"
#include "i18n/utf8/encodingutils.h"
#include "unicode/normalizer2.h"
#include "unicode/unistr.h"

namespace nlp {
namespace {

std::string Utf8(std::vector<int> code_points) {
  return EncodingUtils::EncodeAsUTF8(code_points.data(), code_points.size());
}

TEST(UnicodeNormalizerTest, NormalizeString) {
  const std::string fffd = Utf8({0xFFFD});
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"\xFF", fffd},
      {"a\xE3\x81", "a" + fffd + fffd},
      {Utf8({0xFF76, 0xFF9E}), Utf8({0x30AC})},
      {Utf8({0x304B, 0x309B}), Utf8({0x304C})},
      {Utf8({0x304B, 0x3099}), Utf8({0x304C})},
      {Utf8({0x30CF, 0x309A}), Utf8({0x30D1})},
      {Utf8({0xFF8A, 0xFF9F}), Utf8({0x30D1})},
      // No pair entry: each half-width character maps on its own.
      {Utf8({0xFF71, 0xFF9E}), Utf8({0x30A2, 0x3099})},
      // Pairs never overlap.
      {Utf8({0x30AB, 0x3099, 0x3099}), Utf8({0x30AC, 0x3099})},
      {Utf8({0xFF9E}), Utf8({0x3099})},
      {Utf8({0x309B}), Utf8({0x309B})},
      {Utf8({0x309C}), Utf8({0x309C})},
      {Utf8({0x1361, 0x1361, 0x1361}), ". "},
      {Utf8({0x1361}), " "},
      {Utf8({0x0660, 0x0661}), "01"},
      {Utf8({0x09E8}), Utf8({0x09E8})},
      {Utf8({0x00E9}), Utf8({0x00E9})},
      {Utf8({0x0065, 0x0301}), "e"},
      {Utf8({0xFF21}), "A"},
      {Utf8({0xFB01}), "fi"},
      {Utf8({0xFB05}), "ft"},
      {Utf8({0x3000, 0x00A0, 0x200E, 0xFEFF}), "    "},
      {Utf8({0x0061, 0x200D, 0x0640, 0x0062}), "ab"},
      // A replacement is not mapped again: U+064B alone is deleted.
      {Utf8({0xFE70}), Utf8({0x064B})},
      {Utf8({0x064B}), ""},
      {Utf8({0x0929}), Utf8({0x0928, 0x093C})},
      {Utf8({0xFBA4}), Utf8({0x06D5, 0x0654})},
      {Utf8({0x10A0, 0x2D25}), Utf8({0x10D0, 0x10F5})},
      {Utf8({0xFFA0, 0xFFDC}), Utf8({0x3164, 0x3163})},
      {Utf8({0xFC63}), Utf8({0x0651, 0x0670})},
      {Utf8({0x203C, 0x301B, 0x0218}), "!=" + Utf8({0x015E})},
      {Utf8({0x1D6F3, 0x1D6F4, 0x1D799}), Utf8({0x03A3, 0x0398, 0x039F})},
      {Utf8({0x0041, 0x4E00, 0xFFFD}), Utf8({0x0041, 0x4E00, 0xFFFD})},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeNormalizer::NormalizeString(c.input), c.expected)
        << "input: " << c.input;
  }
}

TEST(UnicodeNormalizerTest, EncodedSurrogateGivesReplacementCharacters) {
  // The decoder refuses encoded surrogates: one U+FFFD per byte.
  EXPECT_EQ(UnicodeNormalizer::NormalizeString("\xED\xA0\x80"),
            Utf8({0xFFFD, 0xFFFD, 0xFFFD}));
}

TEST(UnicodeNormalizerTest, TableSizes) {
  const auto two_char_map = UnicodeNormalizer::GetTwoCharMap();
  EXPECT_EQ(two_char_map.size(), 131u);
  for (const auto& [key, value] : two_char_map) {
    std::vector<int> code_points;
    EncodingUtils::DecodeUTF8(key, &code_points);
    EXPECT_EQ(code_points.size(), 2u) << key;
  }
  EXPECT_EQ(UnicodeNormalizer::GetMap().size(), 1882u);
}

// The key lists as they are specified: "U+XXXX" or "U+XXXX–U+YYYY".
std::vector<int> ParseKeys(absl::string_view list) {
  std::vector<int> keys;
  for (absl::string_view item : absl::StrSplit(list, ", ")) {
    std::vector<absl::string_view> ends = absl::StrSplit(item, "–");
    int first = 0, last = 0;
    EXPECT_TRUE(
        absl::SimpleHexAtoi(absl::StripPrefix(ends.front(), "U+"), &first))
        << item;
    EXPECT_TRUE(
        absl::SimpleHexAtoi(absl::StripPrefix(ends.back(), "U+"), &last))
        << item;
    for (int c = first; c <= last; ++c) keys.push_back(c);
  }
  return keys;
}

constexpr absl::string_view kNfkcKeys =
    "U+00A0, U+00B5, U+017F, U+037E, U+03D0–U+03D6, U+03F0–U+03F2, "
    "U+03F4–U+03F5, U+03F9, U+0587, U+0675–U+0678, U+0958–U+095F, "
    "U+09DC–U+09DD, U+09DF, U+0A33, U+0A36, U+0A59–U+0A5B, U+0A5E, U+0EB3, "
    "U+0EDC–U+0EDD, U+0F0C, U+2000–U+200A, U+2024, U+205F, U+2126, "
    "U+213C–U+213F, U+3000, U+FB00–U+FB04, U+FB06, U+FB13–U+FB17, U+FB1D, "
    "U+FB20–U+FB36, U+FB38–U+FB3C, U+FB3E, U+FB40–U+FB41, U+FB43–U+FB44, "
    "U+FB46–U+FBA3, U+FBA6–U+FBAF, U+FBD3–U+FC5D, U+FC64–U+FCF1, "
    "U+FCF5–U+FD3D, U+FD50–U+FD8F, U+FD92–U+FDC7, U+FDF0–U+FDF9, U+FE33, "
    "U+FE35–U+FE38, U+FE50, U+FE52, U+FE54–U+FE57, U+FE59–U+FE5C, "
    "U+FE5F–U+FE66, U+FE68–U+FE6B, U+FE80–U+FEFC, U+FF01–U+FF63, "
    "U+FF66–U+FF9F, U+FFE0–U+FFE2, U+FFE4–U+FFE6, U+FFE8–U+FFEE, "
    "U+1D6A8–U+1D6C0, U+1D6C2–U+1D6DA, U+1D6DC–U+1D6F2, U+1D6F5–U+1D6FA, "
    "U+1D6FC–U+1D714, U+1D716–U+1D734, U+1D736–U+1D74E, U+1D750–U+1D76E, "
    "U+1D770–U+1D788, U+1D78A–U+1D798, U+1D79A–U+1D7A8, U+1D7AA–U+1D7C2, "
    "U+1D7C4–U+1D7CB";

constexpr absl::string_view kNfkdKeys =
    "U+06C0, U+06C2, U+06D3, U+0929, U+0931, U+0934, U+0B94, U+0BCA–U+0BCC, "
    "U+0C48, U+0CC0, U+0CC7–U+0CC8, U+0CCA–U+0CCB, U+0D4A–U+0D4C, U+1026, "
    "U+FBA4–U+FBA5, U+FBB0–U+FBB1";

std::string IcuForm(const icu::Normalizer2& normalizer, int code_point) {
  UErrorCode error = U_ZERO_ERROR;
  icu::UnicodeString normal = normalizer.normalize(
      icu::UnicodeString(static_cast<UChar32>(code_point)), error);
  EXPECT_TRUE(U_SUCCESS(error));
  std::string out;
  normal.toUTF8String(out);
  return out;
}

TEST(UnicodeNormalizerTest, CompatibilityGroupsEqualIcuForms) {
  const auto map = UnicodeNormalizer::GetMap();
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(error);
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(error);
  ASSERT_TRUE(U_SUCCESS(error));

  const std::vector<int> nfkc_keys = ParseKeys(kNfkcKeys);
  EXPECT_EQ(nfkc_keys.size(), 1294u);
  for (int key : nfkc_keys) {
    auto entry = map.find(key);
    ASSERT_NE(entry, map.end()) << std::hex << key;
    EXPECT_EQ(entry->second, IcuForm(*nfkc, key)) << std::hex << key;
  }
  const std::vector<int> nfkd_keys = ParseKeys(kNfkdKeys);
  EXPECT_EQ(nfkd_keys.size(), 24u);
  for (int key : nfkd_keys) {
    auto entry = map.find(key);
    ASSERT_NE(entry, map.end()) << std::hex << key;
    EXPECT_EQ(entry->second, IcuForm(*nfkd, key)) << std::hex << key;
  }
  // Characters the groups leave out.
  for (int key : {0xFDFA, 0xFDFC, 0x1D6C1, 0x09E8, 0x0B66, 0xFFFD}) {
    EXPECT_EQ(map.count(key), 0u) << std::hex << key;
  }
}

TEST(UnicodeNormalizerTest, ConcurrentFirstCallsAgree) {
  const std::string input = Utf8({0xFF76, 0xFF9E, 0xFF21, 0x0661});
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back([&result, &input] {
      result = UnicodeNormalizer::NormalizeString(input);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) {
    EXPECT_EQ(result, Utf8({0x30AC}) + "A1");
  }
}

}  // namespace
}  // namespace nlp
