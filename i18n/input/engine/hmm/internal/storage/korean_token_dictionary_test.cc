#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using korean_token_dictionary_testing::MakeKoreanTokenDictionary;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_dictionary_testing::BuildTokenDictionaryParts;
using token_dictionary_testing::TokenBFSIteratorPtr;
using token_dictionary_testing::TokenDictionaryParts;
using token_dictionary_testing::TokenIteratorPtr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t kKoreanCategoryTwo = uint64_t{2} << 29;

// 가 (ㄱㅏ), 각 (ㄱㅏㄱ) and the raw key "a", stored reversed or not.
std::unique_ptr<KoreanTokenDictionary> SmallKoreanDictionary(bool reversed) {
  return MakeKoreanTokenDictionary(
      {{reversed ? "ㅏㄱ" : "ㄱㅏ", kKoreanCategoryTwo | 7},
       {reversed ? "ㄱㅏㄱ" : "ㄱㅏㄱ", kKoreanCategoryTwo | 8},
       {"a", kKoreanCategoryTwo | 9}},
      2, 9, reversed);
}

std::vector<TokenValue> ValuesOfSource(const KoreanTokenDictionary& dictionary,
                                       absl::string_view text) {
  TokenIteratorPtr iterator(dictionary.GetIterator());
  std::vector<TokenValue> values;
  if (iterator == nullptr || !iterator->PushSource(-1, 26, text)) {
    return values;
  }
  for (; !iterator->Done(); iterator->Next()) {
    TokenValue value;
    if (iterator->GetTokenValue(&value)) values.push_back(value);
  }
  return values;
}

TEST(KoreanTokenDictionaryTest, DecomposesHangulIntoCompatibilityJamo) {
  struct Case {
    std::string text;
    bool all_syllables;
    std::string jamo;
  };
  const std::vector<Case> cases = {
      {"한", true, "ㅎㅏㄴ"},          // U+D55C
      {"가", true, "ㄱㅏ"},            // U+AC00
      {"\xEB\x8F\xA0", true, "ㄷㅗㅏ"},  // U+B3E0, a compound vowel
      {"갃", true, "ㄱㅏㄱㅅ"},        // U+AC03, a compound final
      {"힣", true, "ㅎㅣㅎ"},          // U+D7A3, the last syllable
      {"", true, ""},
      {"\xED\x9E\xA4", false, ""},     // U+D7A4
      {"a", false, ""},
      {"가a", false, "ㄱㅏ"},
      {"ㄱ", false, ""},               // a jamo is no syllable
      {"\xEA\xB0", false, ""},         // a cut syllable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string jamo = "stale";
    EXPECT_EQ(KoreanTokenDictionary::GetJamoFromHangul(c.text, &jamo),
              c.all_syllables);
    EXPECT_EQ(jamo, c.jamo);
  }
}

TEST(KoreanTokenDictionaryTest, SourcePushesLookUpLettersOrRawText) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    const auto dictionary = SmallKoreanDictionary(reversed);
    ASSERT_NE(dictionary, nullptr);
    const std::vector<TokenValue> found = ValuesOfSource(*dictionary, "가");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].token_id, kKoreanCategoryTwo | 7);
    EXPECT_EQ(found[0].language, 9);
    // The letters in the text's order, whatever the stored order.
    EXPECT_EQ(found[0].encoded_string, " ㄱㅏ");
    TokenValue by_id;
    by_id.token_id = kKoreanCategoryTwo | 7;
    ASSERT_TRUE(dictionary->UpdateEncodedString(&by_id));
    EXPECT_EQ(by_id.encoded_string, " ㄱㅏ");
    std::string token;
    ASSERT_TRUE(dictionary->GetToken(by_id, &token));
    EXPECT_EQ(token, "ㄱㅏ");
    // Text that is not all syllables is pushed raw.
    EXPECT_EQ(ValuesOfSource(*dictionary, "a").size(), 1u);
    EXPECT_THAT(ValuesOfSource(*dictionary, "가a"), IsEmpty());
  }
  // Reversed keys are looked up reversed: the stored key is ㅏㄱ.
  const auto reversed = SmallKoreanDictionary(true);
  std::string stored_key;
  ASSERT_TRUE(reversed->GetTokenByTokenId(kKoreanCategoryTwo | 7, &stored_key));
  EXPECT_EQ(stored_key, "ㅏㄱ");
  EXPECT_FALSE(reversed->IsTokenStringReversed());
}

TEST(KoreanTokenDictionaryTest, TargetCharacterIsACodePointToken) {
  const auto dictionary = SmallKoreanDictionary(false);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "한국"));
  ASSERT_TRUE(iterator->PushTarget(-1, 26, "한"));
  EXPECT_EQ(iterator->GetNumQuerySegments(), 1);
  EXPECT_FALSE(iterator->PushSource(-1, 26, "가"));
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "가"));
  ASSERT_FALSE(iterator->Done());
  TokenValue value;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, 0xD55Cu | 0x1000000u | kKoreanCategoryTwo);
  EXPECT_EQ(value.encoded_string, "한");
  EXPECT_EQ(value.language, 26);  // the query's, not the dictionary's 9
  iterator->Next();
  EXPECT_TRUE(iterator->Done());
  ASSERT_TRUE(iterator->Pop());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  // After a source segment no target joins the query.
  ASSERT_TRUE(iterator->PushSource(-1, 26, "가"));
  EXPECT_FALSE(iterator->PushTarget(-1, 26, "한"));
  EXPECT_FALSE(iterator->PushSeparator());
  // Other categories and languages are refused.
  iterator->Reset();
  EXPECT_FALSE(iterator->PushSource(3, 26, "가"));
  EXPECT_FALSE(iterator->PushTarget(-1, 4, "한"));
}

TEST(KoreanTokenDictionaryTest, IdsAndEncodedStringsBackToText) {
  const auto dictionary = SmallKoreanDictionary(false);
  std::vector<std::string> tokens = {"stale"};
  std::vector<int> languages;
  int position = 3;
  ASSERT_TRUE(dictionary->GetTokenStringsFromEncodedString(
      -1, " a  b", &position, &tokens, &languages));
  EXPECT_THAT(tokens, ElementsAre("a", "b"));
  EXPECT_THAT(languages, ElementsAre(9, 9));
  EXPECT_EQ(position, 5);

  struct Case {
    uint64_t token_id;
    bool found;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {(uint64_t{1} << 28) | 0x41, true, "A"},
           {kTargetCodePointBit | 0xD55C, true, "한"},
           {kTargetCodePointBit | 0xD800, false, ""},  // a surrogate
           {kKoreanCategoryTwo | 8, true, "ㄱㅏㄱ"},
           {kKoreanCategoryTwo | 10, false, ""},
       }) {
    SCOPED_TRACE(c.token_id);
    TokenValue value;
    value.token_id = c.token_id;
    std::string text;
    EXPECT_EQ(dictionary->GetToken(value, &text), c.found);
    if (c.found) EXPECT_EQ(text, c.text);
  }
  TokenValue missing;
  missing.token_id = 10;
  missing.encoded_string = "kept";
  EXPECT_FALSE(dictionary->UpdateEncodedString(&missing));
  EXPECT_EQ(missing.encoded_string, "kept");
  EXPECT_EQ(dictionary->GetPosByTokenId(kKoreanCategoryTwo | 9), 2);
  EXPECT_EQ(dictionary->GetPosByTokenId(11), -1);
}

TEST(KoreanTokenDictionaryTest, PercentKeyGivesTheEmptyTokenId) {
  const auto dictionary = MakeKoreanTokenDictionary(
      {{"%", 4}, {"ㄱㅏ", 5}}, 0, 26, false);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->empty_token_id(), 4u);
  EXPECT_EQ(KoreanTokenDictionary().empty_token_id(), 0u);
}

TEST(KoreanTokenDictionaryTest, UnloadedDictionaryAnswersNothing) {
  const KoreanTokenDictionary dictionary;
  EXPECT_EQ(dictionary.GetCategory(), -2);
  EXPECT_EQ(dictionary.GetLanguage(), 26);
  EXPECT_EQ(dictionary.GetIterator(), nullptr);
  EXPECT_EQ(dictionary.GetBFSIterator(), nullptr);
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), 0u);
  storage_testing::RefusingPersister persister(1000);
  EXPECT_FALSE(dictionary.Persist(&persister));
  TokenValue value;
  value.token_id = 1;
  std::string text;
  EXPECT_FALSE(dictionary.GetToken(value, &text));
  EXPECT_EQ(dictionary.GetPosByTokenId(1), -1);
}

TEST(KoreanTokenDictionaryTest, PersistsAndReloadsByName) {
  const auto dictionary = SmallKoreanDictionary(true);
  const std::string stored = StoredBytes(*dictionary);
  EXPECT_EQ(dictionary->GetSerializedSizeInBytes(), stored.size());
  size_t consumed = 0;
  const std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelFromMemoryChunkByName(
          ChunkOfBytes(stored + "tail"), "KoreanTokenDictionary", "",
          &consumed));
  const auto* loaded = dynamic_cast<const KoreanTokenDictionary*>(model.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(consumed, stored.size());
  EXPECT_EQ(loaded->GetCategory(), 2);
  EXPECT_EQ(loaded->GetLanguage(), 9);
  EXPECT_TRUE(loaded->reversed_keys());
  EXPECT_EQ(ValuesOfSource(*loaded, "가").size(), 1u);
  EXPECT_EQ(StoredBytes(*loaded), stored);
  storage_testing::RefusingPersister refusing(stored.size() - 1);
  EXPECT_FALSE(dictionary->Persist(&refusing));
}

TEST(KoreanTokenDictionaryTest, DamagedImagesAreRefused) {
  TokenDictionaryParts parts;
  ASSERT_TRUE(BuildTokenDictionaryParts(
      {{"ㄱㅏ", kKoreanCategoryTwo | 7}, {"a", kKoreanCategoryTwo | 9}},
      &parts));
  // The trie token dictionary's layout, its third field read as flags.
  const token_dictionary_testing::TestTokenDictionaryOptions options{2, false,
                                                                      9};
  const std::string stored =
      token_dictionary_testing::TokenDictionaryBytes(parts, options);
  const size_t fields = stored.size() - 12;
  struct Case {
    size_t length;
    std::string message;
  };
  const std::vector<Case> cases = {
      {0, "[KoreanTokenDictionary] Failed to load the underlying trie."},
      {fields, "[KoreanTokenDictionary] Failed to read in the category."},
      {fields + 4, "[KoreanTokenDictionary] Failed to read in the language id."},
      {fields + 11, "[KoreanTokenDictionary] Failed to read in the flags."},
  };
  const auto dictionary = SmallKoreanDictionary(false);
  const std::string before = StoredBytes(*dictionary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const absl::StatusOr<size_t> used = dictionary->LoadFromMemoryChunk(
        ChunkOfBytes(stored.substr(0, c.length)), "");
    ASSERT_FALSE(used.ok());
    EXPECT_EQ(used.status().code(), absl::StatusCode::kInternal);
    EXPECT_EQ(used.status().message(), c.message);
    EXPECT_EQ(StoredBytes(*dictionary), before);
  }
  parts.node_ids.pop_back();
  const absl::StatusOr<size_t> unmatched = dictionary->LoadFromMemoryChunk(
      ChunkOfBytes(
          token_dictionary_testing::TokenDictionaryBytes(parts, options)),
      "");
  ASSERT_FALSE(unmatched.ok());
  EXPECT_EQ(unmatched.status().message(),
            "[KoreanTokenDictionary] Unmatched trie and tables.");
  EXPECT_EQ(StoredBytes(*dictionary), before);
  ASSERT_TRUE(dictionary->LoadFromMemoryChunk(ChunkOfBytes(stored), "").ok());
  EXPECT_EQ(dictionary->GetCategory(), 2);
}

TokenDictBFSIteratorInput KoreanEdge(int start, int end, absl::string_view text,
                                     int type, int index) {
  TokenDictBFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.text = text;
  input.input_type = type;
  input.edge_index = index;
  input.weight = -0.5f * (index + 1);
  input.may_start_at_root = true;
  input.can_append = true;
  input.can_continue = true;
  return input;
}

TEST(KoreanTokenDictionaryTest, BreadthFirstListsTargetsThenTrieMatches) {
  const auto dictionary = SmallKoreanDictionary(false);
  EXPECT_EQ(dictionary->GetBFSIterator(DictionaryIteratorOptions::Defaults()),
            nullptr);
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  iterator->Add(KoreanEdge(0, 1, "가", 0, 0));
  iterator->Add(KoreanEdge(0, 1, "한", 2, 1));
  iterator->Add(KoreanEdge(0, 1, "한국", 2, 2));
  iterator->Add(KoreanEdge(0, 1, "x", 2, 3));
  iterator->Add([] {  // another language: ignored
    TokenDictBFSIteratorInput other = KoreanEdge(0, 1, "x", 2, 3);
    other.language = 4;
    return other;
  }());
  iterator->PrepareEntries(1);

  absl::CaptureLogSink capture;
  std::vector<uint64_t> statuses;
  std::vector<TokenValue> values;
  std::vector<bool> read;
  for (; !iterator->Done(); iterator->Next()) {
    uint64_t status = 0;
    ASSERT_TRUE(iterator->GetStatusId(&status));
    statuses.push_back(status);
    TokenValue value;
    read.push_back(iterator->GetTokenValue(&value));
    values.push_back(value);
  }
  ASSERT_EQ(statuses.size(), 4u);
  EXPECT_THAT(read, ElementsAre(true, false, true, true));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Only support target token of 1 character"));
  EXPECT_EQ(statuses[0], (uint64_t{1} << 32) | 1);
  EXPECT_EQ(statuses[1], (uint64_t{1} << 32) | (1 << 16) | 1);
  EXPECT_EQ(values[0].token_id, 0xD55Cu | 0x1000000u | kKoreanCategoryTwo);
  EXPECT_EQ(values[0].encoded_string, "한");
  EXPECT_EQ(values[2].token_id, 0x78u | 0x1000000u | kKoreanCategoryTwo);
  EXPECT_EQ(statuses[3] >> 32, 0u);
  EXPECT_EQ(values[3].token_id, kKoreanCategoryTwo | 7);
  EXPECT_EQ(values[3].encoded_string, " ㄱㅏ");

  std::vector<lib::lattice::EdgeStub> path;
  ASSERT_TRUE(iterator->GetReversedLatticeEdgePath(statuses[1], &path));
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].vertex, 1);
  EXPECT_EQ(path[0].index, 2);
  lib::lattice::Range range;
  ASSERT_TRUE(iterator->GetPathRange(statuses[0], &range));
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 1);
  float weight = 0;
  ASSERT_TRUE(iterator->GetPathWeight(statuses[0], &weight));
  EXPECT_FLOAT_EQ(weight, -1.0f);
  ASSERT_TRUE(iterator->GetPathWeight(statuses[3], &weight));
  EXPECT_FLOAT_EQ(weight, -0.5f);
  EXPECT_FALSE(iterator->GetPathWeight((uint64_t{1} << 32) | (9 << 16) | 1,
                                       &weight));

  // Dropped from vertex 1 on, nothing is listed there any more.
  iterator->ResetFrom(1);
  iterator->PrepareEntries(1);
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->GetPathWeight(statuses[0], &weight));
  // Targets ending beyond 16-bit vertices are not kept.
  iterator->Add(KoreanEdge(0, 0x10000, "한", 2, 0));
  iterator->PrepareEntries(0x10000);
  EXPECT_TRUE(iterator->Done());
}

TEST(KoreanTokenDictionaryRealDataTest, FindsEveryHunspellKoWord) {
  const absl::StatusOr<std::vector<hunspell_ko_testing::HunspellKoWord>> words =
      hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 10000u);
  std::vector<token_dictionary_testing::TestToken> tokens;
  for (const auto& word : *words) {
    std::string jamo;
    ASSERT_TRUE(KoreanTokenDictionary::GetJamoFromHangul(word.composed, &jamo));
    tokens.push_back({jamo, kKoreanCategoryTwo | (tokens.size() + 1)});
  }
  // Syllables decompose into distinct letter strings.
  std::set<std::string> keys;
  for (const auto& token : tokens) keys.insert(token.text);
  ASSERT_EQ(keys.size(), tokens.size());
  const auto built = MakeKoreanTokenDictionary(tokens, 2, 9, false);
  ASSERT_NE(built, nullptr);
  const std::string stored = StoredBytes(*built);
  KoreanTokenDictionary dictionary;
  ASSERT_TRUE(dictionary.LoadFromMemoryChunk(ChunkOfBytes(stored), "").ok());
  EXPECT_EQ(StoredBytes(dictionary), stored);

  TokenIteratorPtr iterator(dictionary.GetIterator());
  TokenBFSIteratorPtr bfs_iterator(dictionary.GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  ASSERT_NE(bfs_iterator, nullptr);
  for (size_t i = 0; i < words->size(); ++i) {
    const std::string& word = (*words)[i].composed;
    for (const bool breadth_first : {false, true}) {
      TokenValue value;
      ASSERT_TRUE(breadth_first
                      ? token_dict_utils::GetTokenValue(
                            bfs_iterator.get(), word, false, 9, true, &value)
                      : token_dict_utils::GetTokenValue(iterator.get(), word,
                                                        false, 9, true, &value))
          << word << " " << breadth_first;
      ASSERT_EQ(value.encoded_string, " " + tokens[i].text) << word;
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
