#include "util/hash/murmur.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "util/hash/hash_testing.h"

namespace VANTRx_util_hash {
namespace {

using ::hash_testing::Pattern;

TEST(MurmurTest, KnownValues) {
  EXPECT_EQ(MurmurHash64WithSeed("abc", 3, 0), 0x9CC9C33498A95EFBu);
  // Stored values for lengths around whole words, seed 7.
  const std::string text = Pattern(300);
  const struct {
    size_t len;
    uint64_t hash;
  } cases[] = {
      {8, 0xA89B26892D2057ED},   {9, 0xC21D5F88BDE4FCC2},
      {32, 0x8ED7094964E834E5},  {33, 0xAE37FA131C7687F5},
      {65, 0xEE08DA1ADBB60E3A},  {300, 0xB455E8558FFF3144},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MurmurHash64WithSeed(text.data(), c.len, 7), c.hash) << c.len;
  }
}

TEST(MurmurTest, Murmur128LowHalfIsMurmur64OfTheHighSeed) {
  const absl::uint128 abc = MurmurHash128WithSeed("abc", 3, 0);
  EXPECT_EQ(absl::Uint128Low64(abc), 0x9CC9C33498A95EFBu);
  EXPECT_EQ(absl::Uint128High64(abc), 0x1C169A389F677AD8u);

  const std::string text = Pattern(77);
  const absl::uint128 seed = absl::MakeUint128(0x1234, 0x5678);
  EXPECT_EQ(absl::Uint128Low64(MurmurHash128WithSeed(text.data(), 77, seed)),
            MurmurHash64WithSeed(text.data(), 77, 0x1234));
}

TEST(MurmurCatTest, PiecesGiveTheOneShotValue) {
  MurmurCat cat;
  cat.Init(0, 3);
  cat.Append("a", 1);
  cat.Append("bc", 2);
  EXPECT_EQ(cat.GetHash(), MurmurHash64WithSeed("abc", 3, 0));

  const std::string text = Pattern(100);
  for (size_t step : {1, 3, 7, 8, 9, 64}) {
    cat.Init(99, text.size());  // starts from an empty partial word
    for (size_t i = 0; i < text.size(); i += step) {
      cat.Append(text.data() + i, std::min(step, text.size() - i));
    }
    EXPECT_EQ(cat.GetHash(), MurmurHash64WithSeed(text.data(), 100, 99))
        << step;
  }
}

TEST(MurmurCatTest, AlignedWordsMixDirectly) {
  const std::string text = Pattern(21);
  uint64_t words[2];
  std::memcpy(words, text.data(), 16);
  MurmurCat cat;
  cat.Init(5, 21);
  cat.AppendAligned(words, 2);
  cat.Append(text.data() + 16, 5);
  EXPECT_EQ(cat.GetHash(), MurmurHash64WithSeed(text.data(), 21, 5));
}

}  // namespace
}  // namespace VANTRx_util_hash
