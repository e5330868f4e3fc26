#include "i18n/input/engine/hmm/internal/storage/direct_token_dictionary.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_dictionary_testing::MakeDirectTokenDictionary;
using token_dictionary_testing::TokenBFSIteratorPtr;
using token_dictionary_testing::TokenIteratorPtr;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint64_t kDirectCategoryTwo = uint64_t{2} << 29;

CharacterTokenDictionaryMetaData DirectMetaData(bool case_sensitive) {
  CharacterTokenDictionaryMetaData metadata;
  metadata.category = 2;
  metadata.language = 9;
  metadata.case_sensitive = case_sensitive ? 1 : 0;
  return metadata;
}

std::unique_ptr<DirectTokenDictionary> LowerCaseLetters(bool case_sensitive) {
  return MakeDirectTokenDictionary({{0x61, 26}}, DirectMetaData(case_sensitive));
}

// The value of a one-segment query, or id 0 when it is refused.
TokenValue PushedValue(const DirectTokenDictionary& dictionary, bool target,
                       int language, absl::string_view text) {
  TokenIteratorPtr iterator(dictionary.GetIterator());
  TokenValue value;
  value.token_id = 0;
  const bool pushed = target ? iterator->PushTarget(-1, language, text)
                             : iterator->PushSource(-1, language, text);
  if (pushed) EXPECT_TRUE(iterator->GetTokenValue(&value));
  return value;
}

TEST(DirectTokenDictionaryTest, SourceCharactersMustBeInTheRanges) {
  struct Case {
    const char* text;
    bool case_sensitive;
    uint64_t id;  // 0: refused
  } const cases[] = {
      {"q", true, 0x71 | kSourceCodePointBit | kDirectCategoryTwo},
      {"Q", true, 0},
      {"Q", false, 0x71 | kSourceCodePointBit | kDirectCategoryTwo},
      {"1", false, 0},
      {"q1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto dictionary = LowerCaseLetters(c.case_sensitive);
    const TokenValue value = PushedValue(*dictionary, false, 26, c.text);
    EXPECT_EQ(value.token_id, c.id);
    if (c.id != 0) {
      EXPECT_EQ(value.encoded_string, "q");
      EXPECT_EQ(value.language, 9);
    }
  }
}

TEST(DirectTokenDictionaryTest, TargetCharacterNeedsNoRange) {
  const auto dictionary = LowerCaseLetters(true);
  const TokenValue value = PushedValue(*dictionary, true, 9, "Z");
  EXPECT_EQ(value.token_id, 0x5A | kTargetCodePointBit | kDirectCategoryTwo);
  EXPECT_EQ(value.language, 9);
  EXPECT_EQ(value.encoded_string, "Z");
  // A language the dictionary does not take is refused before that.
  EXPECT_EQ(PushedValue(*dictionary, true, 3, "Z").token_id, 0u);
}

TEST(DirectTokenDictionaryTest, OneQueryHoldsOneSegment) {
  const auto dictionary = LowerCaseLetters(true);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->Pop());
  EXPECT_FALSE(iterator->PushSource(-1, 26, ""));
  ASSERT_TRUE(iterator->PushSource(2, 9, "a"));
  EXPECT_FALSE(iterator->PushSource(2, 9, "b"));
  EXPECT_FALSE(iterator->PushSeparator());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 1);
  EXPECT_FALSE(iterator->Done());
  iterator->Next();
  EXPECT_TRUE(iterator->Done());
  TokenValue value;
  EXPECT_FALSE(iterator->GetTokenValue(&value));
  EXPECT_TRUE(iterator->Pop());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  EXPECT_FALSE(iterator->PushSource(3, 9, "a"));
}

TEST(DirectTokenDictionaryTest, TextsOfSeveralCharactersDrawPrivateCodePoints) {
  const auto dictionary = LowerCaseLetters(true);
  const uint64_t flags = kSourceCodePointBit | kDirectCategoryTwo;
  EXPECT_EQ(PushedValue(*dictionary, false, 26, "ab").token_id,
            0xF0000 | flags);
  EXPECT_EQ(PushedValue(*dictionary, false, 26, "ab").token_id,
            0xF0001 | flags);
  uint64_t id = 0;
  ASSERT_TRUE(dictionary->GetTokenIdByString("", false, &id));
  EXPECT_EQ(id, flags);
}

TEST(DirectTokenDictionaryTest, PrivateCodePointsAreDistinctAcrossThreads) {
  const auto dictionary = LowerCaseLetters(true);
  constexpr int kThreads = 8;
  constexpr int kDraws = 200;
  std::vector<std::vector<uint64_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&dictionary, &drawn, t] {
      for (int i = 0; i < kDraws; ++i) {
        uint64_t id = 0;
        dictionary->GetTokenIdByString("ab", false, &id);
        drawn[t].push_back(id);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint64_t> distinct;
  for (const auto& ids : drawn) distinct.insert(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), size_t{kThreads * kDraws});
}

TEST(DirectTokenDictionaryTest, ValidityOfRanges) {
  // A range of length 0 still holds its start.
  const auto dictionary =
      MakeDirectTokenDictionary({{0x10, 0}, {0x20, 3}}, DirectMetaData(true));
  std::vector<uint32_t> valid;
  for (uint32_t c = 0; c < 0x30; ++c) {
    if (dictionary->IsValidCodepoint(c)) valid.push_back(c);
  }
  EXPECT_THAT(valid, ElementsAre(0x10, 0x20, 0x21, 0x22));
  EXPECT_TRUE(dictionary->IsValidString(""));
  const auto empty = MakeDirectTokenDictionary({}, DirectMetaData(true));
  EXPECT_FALSE(empty->IsValidCodepoint(0));
  EXPECT_FALSE(empty->IsValidCodepoint(0x61));
}

TEST(DirectTokenDictionaryTest, EncodedStringsAndTokens) {
  const auto dictionary = LowerCaseLetters(true);
  TokenValue outside;
  outside.token_id = 0x31 | kSourceCodePointBit;
  outside.encoded_string = "kept";
  EXPECT_FALSE(dictionary->UpdateEncodedString(&outside));
  EXPECT_EQ(outside.encoded_string, "kept");
  TokenValue empty;
  empty.token_id = kSourceCodePointBit;
  empty.encoded_string = "x";
  EXPECT_TRUE(dictionary->UpdateEncodedString(&empty));
  EXPECT_EQ(empty.encoded_string, "");
  TokenValue target;
  target.token_id = 0xD55C | kTargetCodePointBit;
  EXPECT_TRUE(dictionary->UpdateEncodedString(&target));
  EXPECT_EQ(target.encoded_string, "\xED\x95\x9C");

  // Token texts come back reversed: the dictionary stores them so.
  TokenValue text;
  text.token_id = 0xF0000 | kSourceCodePointBit;
  text.encoded_string = "ab";
  std::string token;
  ASSERT_TRUE(dictionary->GetToken(text, &token));
  EXPECT_EQ(token, "ba");
  TokenValue code_point;
  code_point.token_id = 0x41 | kCodePointBit;
  ASSERT_TRUE(dictionary->GetToken(code_point, &token));
  EXPECT_EQ(token, "A");
}

TEST(DirectTokenDictionaryTest, SplitsKeysIntoValidCharacters) {
  const auto hangul =
      MakeDirectTokenDictionary({{0xAC00, 11172}}, DirectMetaData(true));
  const std::string key = "\xED\x95\x9C\xEA\xB8\x80\xEA\xB0\x80";  // 한글가
  std::vector<std::string> tokens;
  std::vector<int> languages;
  int position = 0;
  EXPECT_TRUE(hangul->GetTokenStringsFromEncodedString(-1, key, &position,
                                                       &tokens, &languages));
  EXPECT_EQ(position, 9);
  EXPECT_THAT(tokens, ElementsAre("\xED\x95\x9C", "\xEA\xB8\x80",
                                  "\xEA\xB0\x80"));
  EXPECT_THAT(languages, ElementsAre(9, 9, 9));

  // Stops before the first character outside the ranges.
  tokens.clear();
  position = 0;
  EXPECT_FALSE(hangul->GetTokenStringsFromEncodedString(
      -1, "\xED\x95\x9C" "a", &position, &tokens, &languages));
  EXPECT_EQ(position, 3);
  EXPECT_EQ(tokens.size(), 1u);
  // A position past the end is clamped to it.
  position = 100;
  EXPECT_TRUE(hangul->GetTokenStringsFromEncodedString(-1, key, &position,
                                                       &tokens, &languages));
  EXPECT_EQ(position, 9);
}

TokenDictBFSIteratorInput DirectEdge(int start, int end, absl::string_view text,
                                     float weight, int edge_index) {
  TokenDictBFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.text = text;
  input.weight = weight;
  input.edge_index = edge_index;
  return input;
}

struct DirectBFSMatch {
  std::string text;
  float weight;
  int range_start;
  std::vector<int> path_vertices;
};

std::vector<DirectBFSMatch> DirectMatchesAt(TokenDictionaryBFSIterator* iterator,
                                            int vertex) {
  std::vector<DirectBFSMatch> matches;
  for (iterator->PrepareEntries(vertex); !iterator->Done(); iterator->Next()) {
    TokenValue value;
    uint64_t status = 0;
    lib::lattice::Range range;
    float weight = 0;
    std::vector<lib::lattice::EdgeStub> path;
    EXPECT_TRUE(iterator->GetTokenValue(&value));
    EXPECT_TRUE(iterator->GetStatusId(&status));
    EXPECT_TRUE(iterator->GetPathRange(status, &range));
    EXPECT_TRUE(iterator->GetPathWeight(status, &weight));
    EXPECT_TRUE(iterator->GetReversedLatticeEdgePath(status, &path));
    DirectBFSMatch match{value.encoded_string, weight, range.start, {}};
    for (const auto& stub : path) match.path_vertices.push_back(stub.vertex);
    matches.push_back(match);
  }
  return matches;
}

TEST(DirectTokenDictionaryTest, EmptyEdgesJoinTheirPriorEdges) {
  const auto dictionary = LowerCaseLetters(false);
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  iterator->Add(DirectEdge(1, 2, "A", 1, 0));
  iterator->Add(DirectEdge(0, 2, "b", 2, 1));
  iterator->Add(DirectEdge(0, 2, "1", 2, 2));  // not valid
  iterator->Add(DirectEdge(2, 3, "", 4, 0));
  iterator->Add(DirectEdge(0, 3, "", 8, 1));  // nothing precedes it
  iterator->Add(DirectEdge(2, 3, "c", 16, 2));
  const std::vector<DirectBFSMatch> matches =
      DirectMatchesAt(iterator.get(), 3);
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].text, "a");
  EXPECT_EQ(matches[0].weight, 5);
  EXPECT_EQ(matches[0].range_start, 1);
  EXPECT_THAT(matches[0].path_vertices, ElementsAre(3, 2));
  EXPECT_EQ(matches[1].text, "b");
  EXPECT_EQ(matches[1].weight, 6);
  EXPECT_EQ(matches[1].range_start, 0);
  EXPECT_EQ(matches[2].text, "c");
  EXPECT_EQ(matches[2].weight, 16);
  EXPECT_THAT(matches[2].path_vertices, ElementsAre(3));

  // Inputs from the vertex on are dropped.
  iterator->ResetFrom(3);
  EXPECT_TRUE(DirectMatchesAt(iterator.get(), 3).empty());
  EXPECT_EQ(DirectMatchesAt(iterator.get(), 2).size(), 2u);
}

TEST(DirectTokenDictionaryTest, BreadthFirstTargetsAndDamagedStatusIds) {
  const auto dictionary = LowerCaseLetters(true);
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  TokenDictBFSIteratorInput target = DirectEdge(0, 1, "Z", 1, 0);
  target.input_type = TokenDictionaryBFSIterator::kTargetInput;
  target.language = 9;
  iterator->Add(target);
  TokenDictBFSIteratorInput two = target;
  two.text = "ZZ";  // a target is one character
  iterator->Add(two);
  iterator->Add(DirectEdge(1, 2, "", 1, 0));
  iterator->PrepareEntries(1);
  ASSERT_FALSE(iterator->Done());
  TokenValue value;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, 0x5A | kTargetCodePointBit | kDirectCategoryTwo);
  EXPECT_EQ(value.language, 9);
  uint64_t status = 0;
  ASSERT_TRUE(iterator->GetStatusId(&status));
  EXPECT_EQ(status, uint64_t{1} << 18);
  iterator->Next();
  EXPECT_TRUE(iterator->Done());

  lib::lattice::Range range;
  float weight = 0;
  std::vector<lib::lattice::EdgeStub> path;
  // An edge index beyond its bucket, a vertex without inputs, and an empty
  // edge whose prior index names no prior edge.
  for (const uint64_t damaged :
       {(uint64_t{1} << 18) | 1, uint64_t{7} << 18,
        (uint64_t{2} << 18) | (uint64_t{5} << 9)}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(iterator->GetPathRange(damaged, &range));
    EXPECT_FALSE(iterator->GetPathWeight(damaged, &weight));
    EXPECT_FALSE(iterator->GetReversedLatticeEdgePath(damaged, &path));
  }
  // Status ids cannot name vertices past 16383.
  iterator->Add(DirectEdge(0, 1 << 20, "a", 1, 0));
  iterator->PrepareEntries(1 << 20);
  EXPECT_TRUE(iterator->Done());
}

TEST(DirectTokenDictionaryTest, PersistsAndLoadsThroughItsName) {
  const auto dictionary =
      MakeDirectTokenDictionary({{0x61, 26}, {0xAC00, 11172}},
                                DirectMetaData(false));
  const std::string stored = StoredBytes(*dictionary);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.size(), dictionary->GetSerializedSizeInBytes());
  size_t consumed = 0;
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelWithNameHeader(
          ChunkOfBytes(data_model_testing::WithNameHeader(
              "DirectTokenDictionary", stored)),
          "", &consumed));
  auto* const loaded = dynamic_cast<DirectTokenDictionary*>(model.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetCategory(), 2);
  EXPECT_EQ(loaded->GetLanguage(), 9);
  EXPECT_TRUE(loaded->IsValidCodepoint(0xAC01));
  EXPECT_FALSE(loaded->IsValidCodepoint(0x41));
  EXPECT_EQ(StoredBytes(*loaded), stored);

  DirectTokenDictionary empty;
  EXPECT_EQ(empty.GetCategory(), kNoTokenCategory);
  EXPECT_EQ(empty.GetLanguage(), kAnyLanguage);
  EXPECT_EQ(empty.GetIterator(), nullptr);
  EXPECT_EQ(empty.GetBFSIterator(), nullptr);
  EXPECT_EQ(empty.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(StoredBytes(empty), "");
}

TEST(DirectTokenDictionaryTest, RefusesShortChunksAndKeepsItsState) {
  const auto dictionary = LowerCaseLetters(true);
  const std::string stored = StoredBytes(*dictionary);
  struct Case {
    size_t size;
    const char* message;
  } const cases[] = {
      {8, "[DirectTokenDictionary] Failed to load the meta data table."},
      {20, "[DirectTokenDictionary] Failed to load the valid codepoint ranges "
           "table."},
      {stored.size() - 8,
       "[DirectTokenDictionary] Failed to load the valid codepoint ranges "
       "table."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const auto target = LowerCaseLetters(false);
    const absl::StatusOr<size_t> loaded =
        target->LoadFromMemoryChunk(ChunkOfBytes(stored.substr(0, c.size)), "");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.status().code(), absl::StatusCode::kInternal);
    EXPECT_THAT(std::string(loaded.status().message()), HasSubstr(c.message));
    EXPECT_EQ(target->metadata().case_sensitive, 0);
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
