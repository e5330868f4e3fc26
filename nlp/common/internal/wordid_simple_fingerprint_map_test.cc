#include "nlp/common/internal/wordid_simple_fingerprint_map.h"

#include <set>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/corvin/base/thumbprint.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

std::string Spec(int bits, bool map_digits = true,
                 const std::string& function = "Thumbprint") {
  nlp::FingerprintVocabInfoProtocol info;
  info.set_fingerprint_bits(bits);
  info.set_map_digits(map_digits);
  info.set_fingerprinting_function(function);
  return info.SerializeAsString();
}

uint32_t Expected(const std::string& text) {
  return static_cast<uint32_t>(
             corvin::base::Thumbprint(text.data(), text.size(), 0) %
             ((uint64_t{1} << 31) - 5)) +
         5;
}

TEST(WordIdSimpleFingerprintMapTest, Ids) {
  WordIdSimpleFingerprintMap map(Spec(31));
  EXPECT_EQ(map.WordToId("abc"), 243400856u);
  EXPECT_EQ(map.WordToId(""), 5u);
  struct Case {
    std::string word;
    std::string fingerprinted;
  };
  for (const Case& c : {Case{"1,000", "#,###"}, Case{"12", "##"},
                        Case{"a1", "a1"}, Case{"x", "x"}}) {
    EXPECT_EQ(map.MapDigits(c.word), c.fingerprinted);
    EXPECT_EQ(map.WordToId(c.word), Expected(c.fingerprinted)) << c.word;
  }
  WordIdSimpleFingerprintMap raw(Spec(31, /*map_digits=*/false));
  EXPECT_EQ(raw.WordToId("12"), Expected("12"));
  std::string unused;
  EXPECT_FALSE(map.IdToWord(5, &unused));
  EXPECT_FALSE(map.HasIdToWord());
}

TEST(WordIdSimpleFingerprintMapTest, ThreeBitsGiveFiveToSeven) {
  WordIdSimpleFingerprintMap map(Spec(3));
  std::set<uint32_t> ids;
  for (int i = 0; i < 100; ++i) ids.insert(map.WordToId(std::to_string(i) + "w"));
  EXPECT_EQ(ids, (std::set<uint32_t>{5, 6, 7}));
  WordIdSimpleFingerprintMap wide(Spec(32));
  EXPECT_GE(wide.WordToId("abc"), 5u);
}

TEST(WordIdSimpleFingerprintMapTest, RefusedConfigurations) {
  struct Case {
    std::string spec;
    std::string message;
  };
  const Case cases[] = {
      {Spec(2), "Number of bits for fingerprint insufficient to avoid "
                "collisions with reserved ids."},
      {Spec(0), "Invalid number of bits for fingerprint: 0"},
      {Spec(33), "Invalid number of bits for fingerprint: 33"},
      {Spec(31, true, "thumbprint"), "Invalid fingerprinting function"},
      {"", "Invalid fingerprinting function, only 'Thumbprint' defined in "
           "'nlp/corvin/base/hash' is used."},
      {"\xff", "Failed to parse spec string: "},
  };
  for (const Case& c : cases) {
    WordIdSimpleFingerprintMap map;
    absl::CaptureLogSink capture;
    EXPECT_FALSE(map.Initialize(c.spec)) << c.message;
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr(c.message)));
  }
}

TEST(WordIdSimpleFingerprintMapDeathTest, RefusedConfigurationStops) {
  EXPECT_DEATH(WordIdSimpleFingerprintMap{Spec(2)}, "Initialization failed.");
}

}  // namespace
