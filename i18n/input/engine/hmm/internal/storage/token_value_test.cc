#include "i18n/input/engine/hmm/internal/storage/token_value.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

TokenValue MakeTokenValue(int16_t language, uint64_t token_id,
                          bool partial_match = false,
                          const std::string& encoded = "") {
  TokenValue value;
  value.language = language;
  value.token_id = token_id;
  value.partial_match = partial_match;
  value.encoded_string = encoded;
  return value;
}

TEST(TokenValueTest, OrdersByLanguageThenIdThenWholeMatchFirst) {
  struct Case {
    TokenValue less;
    TokenValue greater;
  };
  const std::vector<Case> cases = {
      // Language first, whatever the ids; languages compare signed.
      {MakeTokenValue(0, 0xFFFFFFFFFFFFFFFF), MakeTokenValue(26, 1)},
      {MakeTokenValue(-1, 5), MakeTokenValue(0, 1)},
      // Ids compare unsigned over 64 bits.
      {MakeTokenValue(9, 0x7FFFFFFFFFFFFFFF), MakeTokenValue(9, 1ull << 63)},
      {MakeTokenValue(9, 7, true), MakeTokenValue(9, 8, false)},
      {MakeTokenValue(9, 7, false), MakeTokenValue(9, 7, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.less.DebugString() + " < " + c.greater.DebugString());
    EXPECT_TRUE(c.less.LessThan(c.greater));
    EXPECT_FALSE(c.greater.LessThan(c.less));
  }
}

TEST(TokenValueTest, EncodedStringNeverCounts) {
  const TokenValue a = MakeTokenValue(3, 42, false, "a");
  const TokenValue b = MakeTokenValue(3, 42, false, "zzz");
  EXPECT_FALSE(a.LessThan(b));
  EXPECT_FALSE(b.LessThan(a));
}

TEST(TokenValueTest, DebugStringShowsIdLanguageAndCategory) {
  EXPECT_EQ(MakeTokenValue(9, 0x20000041).DebugString(),
            "Token id: 0x20000041, language id: 9, category: 1.");
  // The full 64 bits in hexadecimal; the category from bits 29 to 31 only.
  EXPECT_EQ(MakeTokenValue(-1, 0xFFFFFFFFE0000000).DebugString(),
            "Token id: 0xffffffffe0000000, language id: -1, category: 7.");
  EXPECT_EQ(TokenValue().DebugString(),
            "Token id: 0x0, language id: 26, category: 0.");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
