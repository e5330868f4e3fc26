#include "util/hash/hasher.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "util/hash/hash.h"
#include "util/hash/hash_testing.h"

namespace {

using ::hash_testing::Pattern;

TEST(HasherTest, PiecesGiveTheOneShotValue) {
  VANTRx_Hasher32 h32;
  h32.Reset(0);
  h32.AddString("a", 1);
  h32.AddString("bc", 2);
  h32.AddString("", 0);
  EXPECT_EQ(h32.Result(), 0x8225ABBDu);
  EXPECT_EQ(h32.Result(), 0x8225ABBDu);

  VANTRx_Hasher64 h64;
  h64.Reset(0);
  h64.AddString("a", 1);
  h64.AddString("bc", 2);
  EXPECT_EQ(h64.Result(), 0x878943F33B5731EAu);
}

TEST(HasherTest, AnySplitMatches) {
  const std::string text = Pattern(100);
  for (size_t len : {0, 11, 12, 13, 24, 25, 48, 100}) {
    for (size_t step : {1, 5, 12, 24, 100}) {
      VANTRx_Hasher32 h32;
      VANTRx_Hasher64 h64;
      h32.Reset(17);
      h64.Reset(17);
      for (size_t i = 0; i < len; i += step) {
        const uint32_t n = static_cast<uint32_t>(std::min(step, len - i));
        h32.AddString(text.data() + i, n);
        h64.AddString(text.data() + i, n);
      }
      EXPECT_EQ(h32.Result(), VANTRx_Hash32StringWithSeed(text.data(), len, 17))
          << len << "/" << step;
      EXPECT_EQ(h64.Result(), VANTRx_Hash64StringWithSeed(text.data(), len, 17))
          << len << "/" << step;
    }
  }
}

TEST(HasherTest, ResetStartsOver) {
  VANTRx_Hasher32 h;
  h.Reset(1);
  h.AddString("zzz", 3);
  h.Result();
  h.Reset(0);
  h.AddString("abc", 3);
  EXPECT_EQ(h.Result(), 0x8225ABBDu);
}

TEST(HasherTest, ResultNonReservedAvoidsAllOnes) {
  // With no bytes the result is the seed itself.
  VANTRx_Hasher32 h;
  h.Reset(0xFFFFFFFFu);
  EXPECT_EQ(h.ResultNonReserved(), 0xFFFFFFFEu);
  h.Reset(0xFFFFFFFEu);
  EXPECT_EQ(h.ResultNonReserved(), 0xFFFFFFFEu);
  h.Reset(0);
  h.AddString("abc", 3);
  EXPECT_EQ(h.ResultNonReserved(), 0x8225ABBDu);
}

TEST(HasherDeathTest, AddStringAfterResultIsFatal) {
  VANTRx_Hasher32 h32;
  h32.Reset(0);
  h32.Result();
  EXPECT_DEATH(h32.AddString("a", 1),
               "hasher.cc.*Check !done_ failed: Can not call AddString after "
               "Result\\.");
  VANTRx_Hasher64 h64;
  h64.Reset(0);
  h64.Result();
  EXPECT_DEATH(h64.AddString("a", 1), "Check !done_ failed");
}

}  // namespace
