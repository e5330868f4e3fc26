#include "i18n/input/engine/hmm/internal/storage/token_dictionary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_dictionary_testing::BuildTokenDictionaryParts;
using token_dictionary_testing::MakeTokenDictionary;
using token_dictionary_testing::TestTokenDictionaryOptions;
using token_dictionary_testing::TokenDictionaryBytes;
using token_dictionary_testing::TokenDictionaryParts;
using token_dictionary_testing::TokenIteratorPtr;
using ::testing::ElementsAre;

constexpr uint64_t kCategoryThree = uint64_t{3} << 29;
constexpr char kHan[] = "\xED\x95\x9C";  // 한, U+D55C

std::unique_ptr<TokenDictionary> SmallDictionary(bool case_sensitive = true) {
  return MakeTokenDictionary({{"abc", kCategoryThree | 1},
                              {"ab", kCategoryThree | 2},
                              {"%", kCategoryThree | 3},
                              {"x", kCategoryThree | 200}},
                             {3, case_sensitive, 9});
}

// The ids the iterator lists for the source text.
std::vector<uint64_t> IdsOfSource(const TokenDictionary& dictionary,
                                  absl::string_view text) {
  TokenIteratorPtr iterator(dictionary.GetIterator());
  std::vector<uint64_t> ids;
  if (iterator == nullptr || !iterator->PushSource(-1, 26, text)) return ids;
  for (; !iterator->Done(); iterator->Next()) {
    TokenValue value;
    if (iterator->GetTokenValue(&value)) ids.push_back(value.token_id);
  }
  return ids;
}

TEST(TokenDictionaryTest, CaseInsensitiveDictionariesLowerTheQuery) {
  const auto insensitive = SmallDictionary(false);
  const auto sensitive = SmallDictionary(true);
  ASSERT_NE(insensitive, nullptr);
  ASSERT_NE(sensitive, nullptr);
  EXPECT_THAT(IdsOfSource(*insensitive, "AbC"),
              ElementsAre(kCategoryThree | 1));
  EXPECT_THAT(IdsOfSource(*sensitive, "AbC"), ElementsAre());
  EXPECT_THAT(IdsOfSource(*sensitive, "abc"), ElementsAre(kCategoryThree | 1));
}

TEST(TokenDictionaryTest, SourceMatchesCarryIdLanguageAndCode) {
  const auto dictionary = SmallDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  ASSERT_TRUE(iterator->PushSource(3, 9, "x"));
  EXPECT_FALSE(iterator->PushSeparator());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 1);
  TokenValue value;
  value.partial_match = true;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, kCategoryThree | 200);
  EXPECT_EQ(value.language, 9);
  EXPECT_EQ(value.encoded_string, std::string("\x90\x03", 2));
  EXPECT_TRUE(value.partial_match);  // left as it was
  EXPECT_EQ(iterator->GetScore(), 0);
  EXPECT_FALSE(iterator->GetTokenValue(nullptr));
  EXPECT_TRUE(iterator->Pop());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  EXPECT_FALSE(iterator->Pop());
}

TEST(TokenDictionaryTest, TargetCharacterBecomesACodePointToken) {
  const auto dictionary = SmallDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "ab"));
  EXPECT_FALSE(iterator->PushTarget(-1, 26, ""));
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "\xED\x95"));      // cut short
  ASSERT_TRUE(iterator->PushTarget(-1, 9, kHan));
  EXPECT_EQ(iterator->GetNumQuerySegments(), 1);
  ASSERT_FALSE(iterator->Done());
  TokenValue value;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, kCategoryThree | kTargetCodePointBit | 0xD55C);
  EXPECT_EQ(value.language, 9);
  std::string code;
  token_coding_utils::AppendVarintTokenCode(value.token_id, &code);
  EXPECT_EQ(value.encoded_string, code);
  std::string text;
  ASSERT_TRUE(dictionary->GetToken(value, &text));
  EXPECT_EQ(text, kHan);
  iterator->Next();
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->GetTokenValue(&value));
  EXPECT_TRUE(iterator->Pop());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
}

TEST(TokenDictionaryTest, PushesThatCannotJoinTheQueryAreRefused) {
  const auto dictionary = SmallDictionary();
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_FALSE(iterator->PushSource(4, 9, "ab"));
  EXPECT_FALSE(iterator->PushSource(3, 8, "ab"));
  EXPECT_FALSE(iterator->PushTarget(4, 26, "a"));
  ASSERT_TRUE(iterator->PushSource(3, 26, "a"));
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "b"));
  ASSERT_TRUE(iterator->PushSource(-1, 26, "b"));
  EXPECT_EQ(iterator->GetNumQuerySegments(), 2);
  iterator->Reset();
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  ASSERT_TRUE(iterator->PushTarget(-1, 26, "a"));
  EXPECT_FALSE(iterator->PushSource(-1, 26, "ab"));
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "b"));
  iterator->Reset();
  EXPECT_TRUE(iterator->Done());
  EXPECT_TRUE(iterator->PushSource(-1, 26, "ab"));
}

TEST(TokenDictionaryTest, PercentTokenHasAnEmptyCode) {
  const auto dictionary = SmallDictionary();
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->empty_token_id(), kCategoryThree | 3);
  std::vector<TokenValue> values;
  ASSERT_TRUE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      dictionary.get(), false, {"ab", "%", "x"}, {26, 26, 26}, &values));
  EXPECT_EQ(values[1].encoded_string, "");
  std::string key;
  token_coding_utils::EncodeReversedTokenValuesToKeyString(values, false, &key);
  EXPECT_EQ(key, std::string("\x04\x90\x03", 3));
  // Without "%" no id has an empty code.
  const auto without = MakeTokenDictionary({{"a", 5}});
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->empty_token_id(), 0u);
  TokenValue zero;
  zero.token_id = 0;
  ASSERT_TRUE(without->UpdateEncodedString(&zero));
  EXPECT_EQ(zero.encoded_string, std::string("\x00", 1));
}

TEST(TokenDictionaryTest, EncodedStringsDecodeUpToTheFirstBadCode) {
  const auto dictionary = SmallDictionary();
  ASSERT_NE(dictionary, nullptr);
  const std::string ab = "\x04";
  const std::string x = "\x90\x03";
  const std::string han = "\xB9\xD5\x06";  // (0xD55C << 1) | 1
  struct Case {
    std::string encoded;
    bool complete;
    int end_position;
    std::vector<std::string> tokens;
  };
  const std::vector<Case> cases = {
      {ab + x + han, true, 6, {"ab", "x", kHan}},
      {"", true, 0, {}},
      // Cut inside the last varint.
      {ab + x + "\x90", false, 3, {"ab", "x"}},
      // A payload that is no token, then a good one never read.
      {ab + "\x0E" + x, false, 1, {"ab"}},
      // A code point that is no scalar value.
      {ab + std::string("\x81\xE0\x06", 3), false, 1, {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end_position);
    std::vector<std::string> tokens;
    std::vector<int> languages;
    int position = 0;
    EXPECT_EQ(dictionary->GetTokenStringsFromEncodedString(
                  -1, c.encoded, &position, &tokens, &languages),
              c.complete);
    EXPECT_EQ(position, c.end_position);
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(languages, std::vector<int>(c.tokens.size(), 9));
  }
}

TEST(TokenDictionaryTest, GetTokenOfDamagedIds) {
  const auto dictionary = SmallDictionary();
  ASSERT_NE(dictionary, nullptr);
  struct Case {
    uint64_t token_id;
    bool found;
    std::string text;
  };
  const std::vector<Case> cases = {
      {kCategoryThree | 1, true, "abc"},
      {kCategoryThree | 200, true, "x"},
      {0x200, false, ""},  // no such payload
      {kCodePointBit | 0x41, true, "A"},
      {kTargetCodePointBit | 0xD800, false, ""},
      {kCodePointBit | 0xD800, false, ""},
      {kTargetCodePointBit | 0x1FFFFF, false, ""},
      {kCodePointBit | 0x110000, false, ""},
  };
  for (const Case& c : cases) {
    TokenValue value;
    value.token_id = c.token_id;
    std::string text;
    EXPECT_EQ(dictionary->GetToken(value, &text), c.found) << std::hex
                                                           << c.token_id;
    if (c.found) EXPECT_EQ(text, c.text);
  }
}

TEST(TokenDictionaryTest, UnloadedDictionaryAnswersNothing) {
  TokenDictionary dictionary;
  EXPECT_FALSE(dictionary.loaded());
  EXPECT_EQ(dictionary.GetCategory(), -2);
  EXPECT_EQ(dictionary.GetLanguage(), 26);
  EXPECT_EQ(dictionary.GetIterator(), nullptr);
  EXPECT_EQ(dictionary.GetBFSIterator(), nullptr);
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(StoredBytes(dictionary), "");
  EXPECT_EQ(dictionary.GetClassName(), "TrieTokenDictionary");
  TokenValue value;
  value.token_id = kCodePointBit | 0x41;
  std::string text;
  EXPECT_FALSE(dictionary.GetToken(value, &text));

  // Parts that disagree in size make no loaded dictionary.
  TokenDictionaryParts parts;
  ASSERT_TRUE(BuildTokenDictionaryParts({{"a", 1}, {"b", 2}}, &parts));
  const TokenDictionary unmatched(0, true, 26, parts.trie.release(),
                                  new FlatVector<64>(parts.payloads),
                                  new FlatVector<32>({0}));
  EXPECT_FALSE(unmatched.loaded());
  EXPECT_EQ(unmatched.GetIterator(), nullptr);
}

TEST(TokenDictionaryTest, PersistsWhatItsSizeSaysAndReloadsByEitherName) {
  const auto dictionary = SmallDictionary(false);
  ASSERT_NE(dictionary, nullptr);
  const std::string stored = StoredBytes(*dictionary);
  EXPECT_EQ(dictionary->GetSerializedSizeInBytes(), stored.size());
  EXPECT_EQ(stored.size() % 8, 4u);  // three int32 after 8-aligned parts
  for (const char* name : {"TokenDictionary", "TrieTokenDictionary"}) {
    SCOPED_TRACE(name);
    size_t consumed = 0;
    const std::unique_ptr<DataModelInterface> model(
        storage_utils::CreateModelFromMemoryChunkByName(
            ChunkOfBytes(stored + "tail"), name, "", &consumed));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(consumed, stored.size());
    const auto* loaded = dynamic_cast<const TokenDictionary*>(model.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCategory(), 3);
    EXPECT_EQ(loaded->GetLanguage(), 9);
    EXPECT_FALSE(loaded->case_sensitive());
    EXPECT_EQ(loaded->empty_token_id(), kCategoryThree | 3);
    EXPECT_THAT(IdsOfSource(*loaded, "AB"), ElementsAre(kCategoryThree | 2));
    EXPECT_EQ(StoredBytes(*loaded), stored);
  }
  storage_testing::RefusingPersister refusing(stored.size() - 1);
  EXPECT_FALSE(dictionary->Persist(&refusing));
  EXPECT_FALSE(dictionary->Persist(nullptr));
}

TEST(TokenDictionaryTest, DamagedImagesAreRefusedInPartOrder) {
  TokenDictionaryParts parts;
  ASSERT_TRUE(BuildTokenDictionaryParts(
      {{"ab", kCategoryThree | 2}, {"x", kCategoryThree | 200}}, &parts));
  const TestTokenDictionaryOptions options{3, true, 9};
  const std::string stored = TokenDictionaryBytes(parts, options);
  const size_t trie_end = buffer_utils::PaddedSize(
      parts.trie->GetSerializedSizeInBytes(), 8);
  const size_t token_ids_end =
      trie_end + StoredBytes(FlatVector<64>(parts.payloads)).size();
  const size_t node_ids_end =
      token_ids_end + StoredBytes(FlatVector<32>(parts.node_ids)).size();
  ASSERT_EQ(node_ids_end + 12, stored.size());
  struct Case {
    size_t length;
    std::string message;
  };
  const std::vector<Case> cases = {
      {0, "[TokenDictionary] Failed to load the underlying trie."},
      {trie_end - 1, "[TokenDictionary] Failed to load the underlying trie."},
      {trie_end, "[TokenDictionary] Failed to load the token IDs table."},
      {token_ids_end, "[TokenDictionary] Failed to load the token node IDs table."},
      {node_ids_end, "[TokenDictionary] Failed to read in the category."},
      {node_ids_end + 7, "[TokenDictionary] Failed to read in the language id."},
      {node_ids_end + 11,
       "[TokenDictionary] Failed to read in the case_sensitive."},
  };

  // Loaded from other data, the dictionary keeps it through every failure.
  const auto dictionary = MakeTokenDictionary({{"q", 5}}, {1, true, 26});
  ASSERT_NE(dictionary, nullptr);
  const std::string before = StoredBytes(*dictionary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const absl::StatusOr<size_t> used = dictionary->LoadFromMemoryChunk(
        ChunkOfBytes(stored.substr(0, c.length)), "");
    ASSERT_FALSE(used.ok());
    EXPECT_EQ(used.status().code(), absl::StatusCode::kInternal);
    EXPECT_EQ(used.status().message(), c.message);
    EXPECT_EQ(StoredBytes(*dictionary), before);
    EXPECT_THAT(IdsOfSource(*dictionary, "q"), ElementsAre(5u));
  }

  // A node-id table one entry short.
  parts.node_ids.pop_back();
  const absl::StatusOr<size_t> unmatched = dictionary->LoadFromMemoryChunk(
      ChunkOfBytes(TokenDictionaryBytes(parts, options)), "");
  ASSERT_FALSE(unmatched.ok());
  EXPECT_EQ(unmatched.status().message(),
            "[TokenDictionary] Unmatched trie and tables.");
  EXPECT_EQ(StoredBytes(*dictionary), before);

  const absl::StatusOr<size_t> good =
      dictionary->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  ASSERT_TRUE(good.ok()) << good.status();
  EXPECT_EQ(*good, stored.size());
  EXPECT_EQ(dictionary->GetCategory(), 3);
}

TEST(TokenDictionaryTest, TrieValuesShorterThanAnIdGiveNoToken) {
  TokenDictionaryParts parts;
  ASSERT_TRUE(BuildTokenDictionaryParts({{"ab", 2}, {"x", 200}}, &parts));
  // The same keys with 4-byte values.
  const std::string short_values = marisa_trie_testing::MarisaTrieBytes(
      {"ab", "x"}, {std::string("\x02\0\0\0", 4), std::string("\xC8\0\0\0", 4)},
      4);
  auto trie = std::make_unique<MarisaTrie>();
  ASSERT_GT(trie->Load(ChunkOfBytes(short_values)), 0u);
  parts.trie = std::move(trie);
  TokenDictionary dictionary;
  ASSERT_TRUE(dictionary
                  .LoadFromMemoryChunk(ChunkOfBytes(TokenDictionaryBytes(
                                           parts, TestTokenDictionaryOptions())),
                                       "")
                  .ok());
  TokenIteratorPtr iterator(dictionary.GetIterator());
  ASSERT_NE(iterator, nullptr);
  ASSERT_TRUE(iterator->PushSource(-1, 26, "x"));
  ASSERT_FALSE(iterator->Done());
  TokenValue value;
  EXPECT_FALSE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, 0u);
}

TEST(TokenDictionaryRealDataTest, HunspellKoWordsThroughTheRegistry) {
  const absl::StatusOr<std::vector<hunspell_ko_testing::HunspellKoWord>> words =
      hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 10000u);
  ASSERT_LT(words->size(), size_t{kTokenPayloadMask});
  constexpr uint64_t kCategoryTwo = uint64_t{2} << 29;
  std::vector<token_dictionary_testing::TestToken> tokens;
  for (const auto& word : *words) {
    // Stored reversed, as uses_reverse_token_dict expects.
    tokens.push_back({string_utils::ReverseUTF8String(word.composed),
                      kCategoryTwo | (tokens.size() + 1)});
  }
  const auto built = MakeTokenDictionary(tokens, {2, true, 9});
  ASSERT_NE(built, nullptr);
  const std::string stored = StoredBytes(*built);
  ASSERT_EQ(built->GetSerializedSizeInBytes(), stored.size());
  const std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          ChunkOfBytes(stored), "TrieTokenDictionary", "", nullptr));
  const auto* dictionary = dynamic_cast<const TokenDictionary*>(model.get());
  ASSERT_NE(dictionary, nullptr);

  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  for (size_t i = 0; i < words->size(); ++i) {
    const std::string& word = (*words)[i].composed;
    TokenValue value;
    ASSERT_TRUE(
        token_dict_utils::GetTokenValue(iterator.get(), word, 9, true, &value))
        << word;
    ASSERT_EQ(value.token_id, tokens[i].token_id) << word;
    std::string key;
    ASSERT_TRUE(dictionary->GetToken(value, &key)) << word;
    ASSERT_EQ(key, tokens[i].text);
  }

  const std::vector<std::string> sentence = {
      (*words)[0].composed, (*words)[words->size() / 2].composed,
      (*words).back().composed};
  std::vector<TokenValue> values;
  ASSERT_TRUE(token_coding_utils::GetReversedTokenValuesFromSourceTokens(
      dictionary, true, sentence, {9, 9, 9}, &values));
  for (const bool reversed : {true, false}) {
    SCOPED_TRACE(reversed);
    std::string key;
    token_coding_utils::EncodeReversedTokenValuesToKeyString(values, reversed,
                                                             &key);
    std::vector<std::string> decoded;
    std::vector<int> languages;
    ASSERT_TRUE(token_coding_utils::DecodeTokensFromKeyString(
        dictionary, key, reversed, &decoded, &languages));
    EXPECT_EQ(decoded, sentence);
    EXPECT_THAT(languages, ElementsAre(9, 9, 9));
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
