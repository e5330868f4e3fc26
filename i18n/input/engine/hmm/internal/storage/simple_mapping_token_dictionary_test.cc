#include "i18n/input/engine/hmm/internal/storage/simple_mapping_token_dictionary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_dictionary_testing::MakeSimpleMappingTokenDictionary;
using token_dictionary_testing::TokenBFSIteratorPtr;
using token_dictionary_testing::TokenIteratorPtr;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint64_t kMappingCategoryThree = uint64_t{3} << 29;
constexpr uint64_t kTokenA = kMappingCategoryThree | 0x101;
constexpr uint64_t kTokenB = kMappingCategoryThree | 0x102;

CharacterTokenDictionaryMetaData MappingMetaData(bool case_sensitive) {
  CharacterTokenDictionaryMetaData metadata;
  metadata.category = 3;
  metadata.language = 9;
  metadata.case_sensitive = case_sensitive ? 1 : 0;
  return metadata;
}

// a -> A, b -> B.
std::unique_ptr<SimpleMappingTokenDictionary> TwoLetters(bool case_sensitive) {
  return MakeSimpleMappingTokenDictionary({0x61, 0x62}, {kTokenA, kTokenB},
                                          MappingMetaData(case_sensitive));
}

std::string CodesOf(std::initializer_list<uint64_t> ids) {
  std::string codes;
  for (const uint64_t id : ids) {
    token_coding_utils::AppendVarintTokenCode(id, &codes);
  }
  return codes;
}

TEST(SimpleMappingTokenDictionaryTest, SourceQueriesMapEachCharacter) {
  const auto dictionary = TwoLetters(false);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  const uint64_t private_flags =
      kSourceCodePointBit | kMappingCategoryThree;
  for (const uint64_t payload : {0xF0000, 0xF0001}) {
    ASSERT_TRUE(iterator->PushSource(-1, 26, "Ab"));
    EXPECT_FALSE(iterator->PushSource(-1, 26, "a"));
    TokenValue value;
    ASSERT_TRUE(iterator->GetTokenValue(&value));
    EXPECT_EQ(value.token_id, payload | private_flags);
    EXPECT_EQ(value.encoded_string, CodesOf({kTokenA, kTokenB}));
    EXPECT_EQ(value.language, 9);
    std::string token;
    ASSERT_TRUE(dictionary->GetToken(value, &token));
    EXPECT_EQ(token, "ab");
    iterator->Next();
    EXPECT_TRUE(iterator->Done());
    EXPECT_TRUE(iterator->Pop());
  }
  ASSERT_TRUE(iterator->PushSource(-1, 26, "b"));
  TokenValue value;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, kTokenB);
  EXPECT_EQ(value.encoded_string, CodesOf({kTokenB}));
  iterator->Reset();
  EXPECT_FALSE(iterator->PushSource(-1, 26, "c"));
  EXPECT_FALSE(iterator->PushSource(-1, 26, ""));
  EXPECT_FALSE(iterator->PushSeparator());
  // Case matters in a case-sensitive dictionary.
  const auto sensitive = TwoLetters(true);
  TokenIteratorPtr sensitive_iterator(sensitive->GetIterator());
  EXPECT_FALSE(sensitive_iterator->PushSource(-1, 26, "A"));
}

TEST(SimpleMappingTokenDictionaryTest, TargetQueriesNeedNoMapping) {
  const auto dictionary = TwoLetters(true);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  EXPECT_FALSE(iterator->PushTarget(-1, 5, "ab"));
  EXPECT_FALSE(iterator->PushTarget(-1, 5, "\xFF"));  // no character
  ASSERT_TRUE(iterator->PushTarget(-1, 5, "A"));
  TokenValue value;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id,
            0x41 | kTargetCodePointBit | kMappingCategoryThree);
  EXPECT_EQ(value.encoded_string, "\x83\x01");
  EXPECT_EQ(value.language, 5);
  std::string token;
  ASSERT_TRUE(dictionary->GetToken(value, &token));
  EXPECT_EQ(token, "A");
}

TEST(SimpleMappingTokenDictionaryTest, EncodedStringsAndKeys) {
  const auto dictionary = TwoLetters(true);
  TokenValue mapped;
  mapped.token_id = kTokenA;
  ASSERT_TRUE(dictionary->UpdateEncodedString(&mapped));
  EXPECT_EQ(mapped.encoded_string, CodesOf({kTokenA}));
  std::string token;
  ASSERT_TRUE(dictionary->GetToken(mapped, &token));
  EXPECT_EQ(token, "a");
  TokenValue unknown;
  unknown.token_id = kMappingCategoryThree | 0x999;
  unknown.encoded_string = "kept";
  EXPECT_FALSE(dictionary->UpdateEncodedString(&unknown));
  EXPECT_EQ(unknown.encoded_string, "kept");
  EXPECT_FALSE(dictionary->GetToken(unknown, &token));

  // The second code is unknown: the first token is read, the position
  // stays after it.
  const std::string key =
      CodesOf({kTokenB, kMappingCategoryThree | 0x999, kTokenA});
  std::vector<std::string> tokens;
  std::vector<int> languages;
  int position = 0;
  EXPECT_FALSE(dictionary->GetTokenStringsFromEncodedString(
      3, key, &position, &tokens, &languages));
  EXPECT_THAT(tokens, ElementsAre("b"));
  EXPECT_THAT(languages, ElementsAre(9));
  EXPECT_EQ(position, static_cast<int>(CodesOf({kTokenB}).size()));
  tokens.clear();
  position = 0;
  EXPECT_TRUE(dictionary->GetTokenStringsFromEncodedString(
      3, CodesOf({kTokenB, 0x48 | kTargetCodePointBit}), &position, &tokens,
      &languages));
  EXPECT_THAT(tokens, ElementsAre("b", "H"));
}

TokenDictBFSIteratorInput MappingEdge(int start, int end,
                                      absl::string_view text) {
  TokenDictBFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.text = text;
  input.weight = static_cast<float>(-end);
  return input;
}

TEST(SimpleMappingTokenDictionaryTest, BreadthFirstListsMappedSourceInputs) {
  const auto dictionary = TwoLetters(false);
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  absl::CaptureLogSink capture;
  TokenDictBFSIteratorInput target = MappingEdge(0, 1, "a");
  target.input_type = TokenDictionaryBFSIterator::kTargetInput;
  iterator->Add(target);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("TargetToken is not supported in BFS iterator by "
                          "now."));
  iterator->Add(MappingEdge(0, 1, "A"));  // mapped once lower-cased
  iterator->Add(MappingEdge(0, 1, "c"));
  iterator->Add(MappingEdge(0, 1, ""));
  std::vector<TokenValue> values;
  std::vector<uint64_t> statuses;
  for (iterator->PrepareEntries(1); !iterator->Done(); iterator->Next()) {
    TokenValue value;
    uint64_t status = 0;
    ASSERT_TRUE(iterator->GetTokenValue(&value));
    ASSERT_TRUE(iterator->GetStatusId(&status));
    EXPECT_EQ(iterator->GetScore(), -1);
    values.push_back(value);
    statuses.push_back(status);
  }
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].token_id, kTokenA);
  EXPECT_EQ(values[0].encoded_string, CodesOf({kTokenA}));
  EXPECT_EQ(values[1].token_id,
            0xF0000 | kSourceCodePointBit | kMappingCategoryThree);
  EXPECT_EQ(values[1].encoded_string, "");
  EXPECT_THAT(statuses, ElementsAre(1, 1 | (1 << 16)));

  lib::lattice::Range range;
  float weight = 0;
  std::vector<lib::lattice::EdgeStub> path;
  ASSERT_TRUE(iterator->GetPathRange(statuses[1], &range));
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 1);
  ASSERT_TRUE(iterator->GetPathWeight(statuses[1], &weight));
  EXPECT_EQ(weight, -1);
  for (const uint64_t damaged : {uint64_t{1} | (2 << 16), uint64_t{5}}) {
    EXPECT_FALSE(iterator->GetPathRange(damaged, &range));
    EXPECT_FALSE(iterator->GetPathWeight(damaged, &weight));
    EXPECT_FALSE(iterator->GetReversedLatticeEdgePath(damaged, &path));
  }
  iterator->ResetFrom(1);
  iterator->PrepareEntries(1);
  EXPECT_TRUE(iterator->Done());
}

TEST(SimpleMappingTokenDictionaryTest, PersistsAndLoadsThroughItsName) {
  const auto dictionary = TwoLetters(false);
  const std::string stored = StoredBytes(*dictionary);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.size(), dictionary->GetSerializedSizeInBytes());
  size_t consumed = 0;
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelWithNameHeader(
          ChunkOfBytes(data_model_testing::WithNameHeader(
              "SimpleMappingTokenDictionary", stored)),
          "", &consumed));
  auto* const loaded =
      dynamic_cast<SimpleMappingTokenDictionary*>(model.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetCategory(), 3);
  EXPECT_EQ(StoredBytes(*loaded), stored);
  TokenIteratorPtr iterator(loaded->GetIterator());
  EXPECT_TRUE(iterator->PushSource(-1, 26, "B"));

  SimpleMappingTokenDictionary empty;
  EXPECT_EQ(empty.GetCategory(), kNoTokenCategory);
  EXPECT_EQ(empty.GetIterator(), nullptr);
  EXPECT_EQ(StoredBytes(empty), "");
}

TEST(SimpleMappingTokenDictionaryTest, TablesOfUnequalLengthLeaveItUnloaded) {
  const auto unequal = MakeSimpleMappingTokenDictionary(
      {0x61, 0x62}, {kTokenA}, MappingMetaData(true));
  // Made from parts it is loaded, with nothing mapped.
  TokenIteratorPtr iterator(unequal->GetIterator());
  EXPECT_FALSE(iterator->PushSource(-1, 26, "a"));
  const std::string stored = StoredBytes(*unequal);
  SimpleMappingTokenDictionary loaded;
  const absl::StatusOr<size_t> used =
      loaded.LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  ASSERT_TRUE(used.ok()) << used.status();
  EXPECT_EQ(*used, stored.size());
  EXPECT_EQ(loaded.GetCategory(), kNoTokenCategory);

  struct Case {
    size_t size;
    const char* message;
  } const cases[] = {
      {15, "Failed to load the meta data table."},
      {16, "Failed to load token data table."},
      {stored.size() - 8, "Failed to load token data table."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const absl::StatusOr<size_t> refused =
        loaded.LoadFromMemoryChunk(ChunkOfBytes(stored.substr(0, c.size)), "");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(std::string(refused.status().message()),
              std::string("[SimpleMappingTokenDictionary] ") + c.message);
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
