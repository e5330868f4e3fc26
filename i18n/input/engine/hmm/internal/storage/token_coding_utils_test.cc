#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using token_dictionary_testing::BFSOnlyTokenDictionary;
using token_dictionary_testing::MakeTokenDictionary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t kCategoryOne = uint64_t{1} << 29;
constexpr char kHanSyllable[] = "\xED\x95\x9C";  // 한

TEST(TokenCodingUtilsTest, VarintTokenCodes) {
  struct Case {
    uint64_t token_id;
    std::string code;
  };
  const std::vector<Case> cases = {
      {63, "\x7E"},
      {64, std::string("\x80\x01", 2)},
      // The target code-point bit goes to bit 0; other flags and the
      // category are not coded.
      {kTargetCodePointBit | 1, "\x03"},
      {kCategoryOne | kCodePointBit | 0x7F, std::string("\xFE\x01", 2)},
      {0x1FFFFF, std::string("\xFE\xFF\xFF\x01", 4)},
      {0, std::string("\x00", 1)},
  };
  for (const Case& c : cases) {
    std::string code = "kept";
    token_coding_utils::AppendVarintTokenCode(c.token_id, &code);
    EXPECT_EQ(code, "kept" + c.code) << std::hex << c.token_id;
  }
  EXPECT_EQ(token_coding_utils::TokenIdOfVarintTokenCode(0x7E, 1),
            kCategoryOne | 63);
  EXPECT_EQ(token_coding_utils::TokenIdOfVarintTokenCode(0x03, 0),
            kTargetCodePointBit | 1);
}

TEST(TokenCodingUtilsTest, CodePointTextsAreScalarValuesOnly) {
  std::string text;
  EXPECT_TRUE(token_coding_utils::CodePointTokenText(
      kTargetCodePointBit | 0xD55C, &text));
  EXPECT_EQ(text, kHanSyllable);
  EXPECT_TRUE(token_coding_utils::CodePointTokenText(0x10FFFF, &text));
  EXPECT_EQ(text, "\xF4\x8F\xBF\xBF");
  for (const uint64_t payload : {0xD800, 0xDFFF, 0x110000, 0x1FFFFF}) {
    text = "kept";
    EXPECT_FALSE(token_coding_utils::CodePointTokenText(
        kCodePointBit | payload, &text))
        << std::hex << payload;
    EXPECT_EQ(text, "kept");
  }
}

TEST(TokenCodingUtilsTest, KeysKeepOrRestoreTheReversedOrder) {
  std::vector<TokenValue> values(3);
  values[0].encoded_string = "c";
  values[1].encoded_string = "";  // the empty token leaves no trace
  values[2].encoded_string = "ab";
  std::string key = "old";
  token_coding_utils::EncodeReversedTokenValuesToKeyString(values, true, &key);
  EXPECT_EQ(key, "cab");
  token_coding_utils::EncodeReversedTokenValuesToKeyString(values, false,
                                                           &key);
  EXPECT_EQ(key, "abc");
  token_coding_utils::EncodeTokenValues(values.cbegin() + 1, values.cend(),
                                        &key);
  EXPECT_EQ(key, "ab");
}

class TokenCodingUtilsDictionaryTest : public ::testing::Test {
 protected:
  // Texts stored reversed, as the lookups expect by default.
  void SetUp() override {
    dictionary_ = MakeTokenDictionary({{"a", kCategoryOne | 1},
                                       {"b", kCategoryOne | 2},
                                       {"c", kCategoryOne | 3},
                                       {"yx", kCategoryOne | 200}},
                                      {1, true, 5});
    ASSERT_NE(dictionary_, nullptr);
  }

  std::unique_ptr<TokenDictionary> dictionary_;
};

TEST_F(TokenCodingUtilsDictionaryTest, SourceTokensComeBackLastFirst) {
  std::vector<TokenValue> values;
  ASSERT_TRUE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      dictionary_.get(), true, {"a", "xy", "c"}, {5, 5, 26, 7}, &values));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].token_id, kCategoryOne | 3);
  EXPECT_EQ(values[1].token_id, kCategoryOne | 200);
  EXPECT_EQ(values[2].token_id, kCategoryOne | 1);
  EXPECT_EQ(values[1].encoded_string, std::string("\x90\x03", 2));

  // A token not found stops the lookups: only the ones after it are filled.
  absl::CaptureLogSink sink;
  values.clear();
  EXPECT_FALSE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      dictionary_.get(), true, {"a", "q", "c"}, {26, 26, 26}, &values));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].token_id, kCategoryOne | 3);
  EXPECT_EQ(values[1].token_id, 0u);
  EXPECT_EQ(values[2].token_id, 0u);
}

TEST_F(TokenCodingUtilsDictionaryTest, FewerLanguagesThanTokensReadNothing) {
  std::vector<TokenValue> values(1);
  values[0].token_id = 99;
  EXPECT_FALSE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      dictionary_.get(), true, {"a", "b"}, {26}, &values));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].token_id, 99u);
}

TEST_F(TokenCodingUtilsDictionaryTest, TargetTextGivesCodePointTokens) {
  std::vector<TokenValue> values;
  ASSERT_TRUE(token_coding_utils::GetReversedTokenValuesFromTargetString(
      dictionary_.get(), std::string("q") + kHanSyllable, &values));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].token_id, kCategoryOne | kTargetCodePointBit | 0xD55C);
  EXPECT_EQ(values[1].token_id, kCategoryOne | kTargetCodePointBit | 'q');
  EXPECT_EQ(values[0].language, 26);
}

TEST_F(TokenCodingUtilsDictionaryTest, KeysDecodeBackToTokens) {
  std::vector<TokenValue> values;
  ASSERT_TRUE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      dictionary_.get(), true, {"a", "xy", "b"}, {26, 26, 26}, &values));
  for (const bool keep_reversed : {true, false}) {
    SCOPED_TRACE(keep_reversed);
    std::string key;
    token_coding_utils::EncodeReversedTokenValuesToKeyString(
        values, keep_reversed, &key);
    std::vector<std::string> tokens;
    std::vector<int> languages;
    ASSERT_TRUE(token_coding_utils::DecodeTokensFromKeyString(
        dictionary_.get(), key, /*reverse_order=*/keep_reversed, &tokens,
        &languages));
    // Stored texts come back in reading order ("yx" as "xy").
    EXPECT_THAT(tokens, ElementsAre("a", "xy", "b"));
    EXPECT_THAT(languages, ElementsAre(5, 5, 5));
  }
  std::vector<std::string> tokens;
  std::vector<int> languages;
  EXPECT_FALSE(token_coding_utils::DecodeTokensFromKeyString(
      nullptr, "x", false, &tokens, &languages));
  EXPECT_FALSE(token_coding_utils::DecodeTokensFromKeyString(
      dictionary_.get(), "x", false, nullptr, &languages));
  EXPECT_FALSE(token_coding_utils::DecodeTokensFromKeyString(
      dictionary_.get(), "x", false, &tokens, nullptr));
}

TEST(TokenCodingUtilsIteratorTest, BreadthFirstIteratorWhenNoDepthFirstOne) {
  const BFSOnlyTokenDictionary dictionary({{"ba", 4}, {"c", 5}}, 0, 26);
  std::vector<TokenValue> values;
  ASSERT_TRUE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      &dictionary, true, {"ab", "c"}, {26, 26}, &values));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].token_id, 5u);
  EXPECT_EQ(values[1].token_id, 4u);
  // Reset before the lookups, and after each one.
  EXPECT_THAT(dictionary.last_record().reset_vertices, ElementsAre(0, 0, 0));
}

TEST(TokenCodingUtilsIteratorTest, NoIteratorAtAll) {
  const TokenDictionary unloaded;
  std::vector<TokenValue> values;
  absl::CaptureLogSink sink;
  EXPECT_FALSE(token_coding_utils::GetReversedTokenValuesFromTargetString(
      &unloaded, "a", &values));
  EXPECT_THAT(sink.Messages(), IsEmpty());
  EXPECT_FALSE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      &unloaded, true, {"a"}, {26}, &values));
  EXPECT_THAT(sink.Messages(),
              ElementsAre(" Both DFS and BFS iterator are NULL."));
  EXPECT_THAT(values, IsEmpty());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
