#include "util/hash/fingerprint2011.h"

#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "gtest/gtest.h"
#include "util/hash/hash_testing.h"

namespace {

using ::hash_testing::Pattern;

uint64_t Fp(const std::string& s) { return Fingerprint2011(s.data(), s.size()); }

TEST(Fingerprint2011Test, KnownValues) {
  EXPECT_EQ(Fingerprint2011(nullptr, 0), 0x176E3BC8DE21AE68u);
  EXPECT_EQ(Fp("abc"), 0xE146234512BA711Bu);
  // Stored values across the short, middle and long paths and the chunk
  // count of the long one.
  const std::string text = Pattern(300);
  const struct {
    size_t len;
    uint64_t fp;
  } cases[] = {
      {8, 0x45D6E3DABDAA46D9},   {9, 0x79CC0FE9BED4F5D9},
      {32, 0x75FB648EA8193913},  {33, 0x2758C72444670EF1},
      {64, 0xA1FC27E69494EFD5},  {65, 0x222F563052F5FDFC},
      {128, 0x2C6CFF419271CAF8}, {129, 0xD1C88B29CE9F984C},
      {300, 0x475A5669371697A3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fingerprint2011(text.data(), c.len), c.fp) << c.len;
  }
}

TEST(Fingerprint2011Test, CordsHashAsTheirBytes) {
  const std::string text = Pattern(300);
  for (size_t len : {0, 5, 20, 64, 65, 71, 72, 129, 300}) {
    const std::string bytes = text.substr(0, len);
    const uint64_t expected = Fp(bytes);
    EXPECT_EQ(Fingerprint2011(absl::Cord(bytes)), expected) << len;
    // Fragments that cut across words and chunks.
    std::vector<std::string> pieces;
    for (size_t i = 0; i < len; i += 7) pieces.push_back(bytes.substr(i, 7));
    EXPECT_EQ(Fingerprint2011(absl::MakeFragmentedCord(pieces)), expected)
        << len;
    if (len > 100) {
      const absl::Cord two = absl::MakeFragmentedCord(
          {bytes.substr(0, 100), bytes.substr(100)});
      EXPECT_EQ(Fingerprint2011(two), expected) << len;
    }
  }
}

TEST(FingerprintCat2011Test, CombinesInOrder) {
  EXPECT_EQ(FingerprintCat2011(1, 2), 0xCAF5B6683F03C22Fu);
  EXPECT_EQ(FingerprintCat2011(2, 1), 0x8F71D691293D6B89u);
}

}  // namespace
