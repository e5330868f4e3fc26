#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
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
using token_dictionary_testing::TokenBFSIteratorPtr;
using token_dictionary_testing::TokenIteratorPtr;
using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr uint64_t kCategoryTwo = uint64_t{2} << 29;

// Source texts stored reversed: "ab" as "ba", "abc" as "cba".
std::unique_ptr<TokenDictionary> ReversedTextDictionary() {
  return MakeTokenDictionary({{"ba", kCategoryTwo | 1},
                              {"cba", kCategoryTwo | 2},
                              {"xa", kCategoryTwo | 3}},
                             {2, true, 9});
}

TEST(TokenDictUtilsTest, FindsTheFirstMatchAndPopsIt) {
  const auto dictionary = ReversedTextDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  TokenValue value;
  EXPECT_TRUE(token_dict_utils::GetTokenValue(iterator.get(), "abc", true, 9,
                                              true, &value));
  EXPECT_EQ(value.token_id, kCategoryTwo | 2);
  EXPECT_EQ(value.language, 9);
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  // Unreversed, the stored text itself is the key; no output is needed.
  EXPECT_TRUE(token_dict_utils::GetTokenValue(iterator.get(), "ba", false, 26,
                                              true, nullptr));
  // An incompatible language finds nothing.
  EXPECT_FALSE(token_dict_utils::GetTokenValue(iterator.get(), "ab", true, 8,
                                               true, &value));
}

TEST(TokenDictUtilsTest, UnknownTokenIsLoggedAndResetsTheIterator) {
  const auto dictionary = ReversedTextDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  // A segment the lookup's own segment continues.
  ASSERT_TRUE(iterator->PushSource(-1, 26, "b"));
  absl::CaptureLogSink sink;
  EXPECT_FALSE(token_dict_utils::GetTokenValue(iterator.get(), "x", true, 26,
                                               true, nullptr));
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  EXPECT_THAT(sink.Messages(),
              ElementsAre(StartsWith(
                  "Failed to look up token: x, language: 26, is_source: ")));
}

TEST(TokenDictUtilsTest, BFSLookupFeedsOneEdgePerCharacter) {
  BFSOnlyTokenDictionary dictionary(
      {{"\xEC\x96\xB4\xEA\xB5\xAD\xED\x95\x9C", 7}}, 0, 9);  // 어국한
  TokenBFSIteratorPtr iterator(dictionary.GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  TokenValue value;
  // 한국어 reversed.
  EXPECT_TRUE(token_dict_utils::GetTokenValue(
      iterator.get(), "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", true, 9, false,
      &value));
  EXPECT_EQ(value.token_id, 7u);
  const BFSOnlyTokenDictionary::Record& record = dictionary.last_record();
  ASSERT_EQ(record.inputs.size(), 3u);
  EXPECT_THAT(record.texts, ElementsAre("\xEC\x96\xB4", "\xEA\xB5\xAD",
                                        "\xED\x95\x9C"));
  for (int i = 0; i < 3; ++i) {
    const TokenDictBFSIteratorInput& input = record.inputs[i];
    EXPECT_EQ(input.start_vertex, i);
    EXPECT_EQ(input.end_vertex, i + 1);
    EXPECT_EQ(input.weight, 0);
    EXPECT_EQ(input.unit_count, 1);
    EXPECT_EQ(input.edge_index, 0);
    EXPECT_EQ(input.may_start_at_root, i == 0);
    EXPECT_TRUE(input.can_append);
    EXPECT_TRUE(input.can_continue);
    EXPECT_FALSE(input.property_bit);
    EXPECT_EQ(input.input_type, TokenDictionaryBFSIterator::kTargetInput);
    EXPECT_EQ(input.category, -1);
    EXPECT_EQ(input.language, 9);
  }
  // Found or not, the iterator ends empty.
  EXPECT_THAT(record.reset_vertices, ElementsAre(0));

  absl::CaptureLogSink sink;
  EXPECT_FALSE(token_dict_utils::GetTokenValue(iterator.get(), "x", true, 26,
                                               true, &value));
  EXPECT_THAT(record.reset_vertices, ElementsAre(0, 0));
  EXPECT_EQ(record.inputs.back().input_type,
            TokenDictionaryBFSIterator::kSourceInput);
  EXPECT_THAT(sink.Messages(),
              ElementsAre(StartsWith(
                  "Failed to look up token: x, language: 26, is_source: ")));
  EXPECT_TRUE(iterator->Done());
}

TEST(TokenDictUtilsTest, ReverseFlagComesFromTheCommandLineFlag) {
  const auto dictionary = ReversedTextDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_TRUE(absl::GetFlag(FLAGS_uses_reverse_token_dict));
  EXPECT_TRUE(
      token_dict_utils::GetTokenValue(iterator.get(), "ab", 26, true, nullptr));
  EXPECT_EQ(token_dict_utils::GetTokenIdOrDie(iterator.get(), "abc"),
            kCategoryTwo | 2);
  EXPECT_TRUE(token_dict_utils::IsValidToken(dictionary.get(), "ax"));
  EXPECT_FALSE(token_dict_utils::IsValidToken(dictionary.get(), "xa"));
  {
    absl::FlagSaver saver;
    absl::SetFlag(&FLAGS_uses_reverse_token_dict, false);
    EXPECT_TRUE(token_dict_utils::GetTokenValue(iterator.get(), "ba", 26, true,
                                                nullptr));
    EXPECT_TRUE(token_dict_utils::IsValidToken(dictionary.get(), "xa"));
  }
  EXPECT_TRUE(absl::GetFlag(FLAGS_uses_reverse_token_dict));
}

TEST(TokenDictUtilsTest, IsValidTokenNeedsADepthFirstIterator) {
  const BFSOnlyTokenDictionary dictionary({{"a", 1}}, 0, 26);
  EXPECT_FALSE(token_dict_utils::IsValidToken(&dictionary, "a"));
  EXPECT_FALSE(token_dict_utils::IsValidToken(nullptr, "a"));
  EXPECT_FALSE(token_dict_utils::GetTokenValue(
      static_cast<TokenDictionaryIterator*>(nullptr), "a", 26, true, nullptr));
}

TEST(TokenDictUtilsDeathTest, UnknownTokenIdDies) {
  const auto dictionary = ReversedTextDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_DEATH(token_dict_utils::GetTokenIdOrDie(iterator.get(), "zz"), "res");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
