#include "i18n/input/engine/hmm/internal/storage/combination_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using CandidateTable = KeyGenerator::CandidateTable;
using ScoredKey = KeyGenerator::ScoredKey;

KeyGenerator::ExpandedValue Candidate(uint64_t token_id, float score,
                                      bool full_token) {
  KeyGenerator::ExpandedValue candidate;
  candidate.token.token_id = token_id;
  candidate.score = score;
  candidate.full_token = full_token;
  return candidate;
}

// Normalized candidates are full tokens, expanded ones initials.
std::vector<KeyGenerator::ExpandedValue> Position(
    const std::vector<std::pair<uint64_t, float>>& candidates, bool full) {
  std::vector<KeyGenerator::ExpandedValue> list;
  for (const auto& [id, score] : candidates) {
    list.push_back(Candidate(id, score, full));
  }
  return list;
}

std::vector<uint64_t> TokenIds(const ScoredKey& key) {
  std::vector<uint64_t> ids;
  for (const TokenValue& token : key.tokens) ids.push_back(token.token_id);
  return ids;
}

std::vector<std::vector<uint64_t>> AllTokenIds(
    const std::vector<ScoredKey>& keys) {
  std::vector<std::vector<uint64_t>> all;
  for (const ScoredKey& key : keys) all.push_back(TokenIds(key));
  return all;
}

std::vector<ScoredKey> Generate(const CandidateTable& normalized,
                                const CandidateTable& expanded) {
  CombinationGenerator generator(normalized, expanded, 2, 1);
  std::vector<ScoredKey> keys;
  generator.Generate(&keys);
  return keys;
}

TEST(CombinationGeneratorTest, OnePositionGivesEverySingleTokenKeyByTokenId) {
  const CandidateTable normalized = {
      Position({{30, -0.5f}, {10, -1.0f}, {20, -2.0f}}, true)};
  const CandidateTable expanded = {Position({{25, -0.7f}, {5, -3.0f}}, false)};
  const std::vector<ScoredKey> keys = Generate(normalized, expanded);
  ASSERT_THAT(AllTokenIds(keys),
              ElementsAre(ElementsAre(5), ElementsAre(10), ElementsAre(20),
                          ElementsAre(25), ElementsAre(30)));
  const std::map<uint64_t, float> scores = {
      {5, -3.0f}, {10, -1.0f}, {20, -2.0f}, {25, -0.7f}, {30, -0.5f}};
  for (const ScoredKey& key : keys) {
    const uint64_t id = key.tokens[0].token_id;
    EXPECT_NEAR(key.score, std::exp(scores.at(id)), 1e-3) << id;
    const bool normalized_token = id % 10 == 0;
    EXPECT_THAT(key.full_token_marks, ElementsAre(normalized_token)) << id;
    EXPECT_EQ(key.all_full_tokens, normalized_token) << id;
    EXPECT_EQ(key.key_type, 0);
  }
}

TEST(CombinationGeneratorTest, WithoutExpandedTableOnlyNormalizedKeys) {
  const CandidateTable normalized = {Position({{1, -0.1f}, {2, -0.2f}}, true),
                                     Position({{3, -0.3f}, {4, -0.4f}}, true)};
  for (const CandidateTable& expanded :
       {CandidateTable{}, CandidateTable{Position({{9, 0.0f}}, false)}}) {
    const std::vector<ScoredKey> keys = Generate(normalized, expanded);
    EXPECT_THAT(AllTokenIds(keys),
                ElementsAre(ElementsAre(1, 3), ElementsAre(1, 4),
                            ElementsAre(2, 3), ElementsAre(2, 4)));
    for (const ScoredKey& key : keys) EXPECT_TRUE(key.all_full_tokens);
  }
}

TEST(CombinationGeneratorTest, EmptyNormalizedTableLeavesKeysUntouched) {
  std::vector<ScoredKey> keys(1);
  keys[0].tokens.resize(2);
  const CandidateTable empty;
  CombinationGenerator generator(empty, empty, 2, 1);
  generator.Generate(&keys);
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].tokens.size(), 2u);
}

TEST(CombinationGeneratorTest, PositionWithoutCandidatesGivesNoKeys) {
  const CandidateTable normalized = {Position({{1, -0.1f}}, true), {}};
  const CandidateTable expanded = {Position({{2, -0.1f}}, false),
                                   Position({{3, -0.1f}}, false)};
  std::vector<ScoredKey> keys(1);
  CombinationGenerator generator(normalized, expanded, 2, 1);
  generator.Generate(&keys);
  // Only the searches that never read the empty list find paths.
  EXPECT_THAT(AllTokenIds(keys),
              ElementsAre(ElementsAre(1, 3), ElementsAre(2, 3)));
}

// Every complete path of one search, best first (scores are distinct).
std::vector<std::pair<float, std::vector<uint64_t>>> AllPaths(
    const CandidateTable& leading, const CandidateTable& trailing, int split) {
  std::vector<std::pair<float, std::vector<uint64_t>>> paths = {{0.0f, {}}};
  for (size_t p = 0; p < trailing.size(); ++p) {
    const auto& list = static_cast<int>(p) < split ? leading[p] : trailing[p];
    std::vector<std::pair<float, std::vector<uint64_t>>> longer;
    for (const auto& [score, ids] : paths) {
      for (const auto& candidate : list) {
        std::vector<uint64_t> extended = ids;
        extended.push_back(candidate.token.token_id);
        longer.push_back({score + candidate.score, extended});
      }
    }
    paths = longer;
  }
  std::sort(paths.begin(), paths.end(),
            std::greater<std::pair<float, std::vector<uint64_t>>>());
  return paths;
}

TEST(CombinationGeneratorTest, ManyCombinationsGiveTheBestTwentyKeys) {
  // Three positions of four readings and three initials each. Position
  // weights 1, sqrt 2 and sqrt 3 keep every path's score distinct, and the
  // initials score close enough for mixed keys to compete.
  const float weights[3] = {1.0f, 1.4142135f, 1.7320508f};
  CandidateTable normalized(3);
  CandidateTable expanded(3);
  for (uint64_t p = 0; p < 3; ++p) {
    for (uint64_t c = 0; c < 4; ++c) {
      normalized[p].push_back(
          Candidate(100 * (p + 1) + c, -0.1f * (c + 1) * weights[p], true));
    }
    for (uint64_t c = 0; c < 3; ++c) {
      expanded[p].push_back(Candidate(
          100 * (p + 1) + 50 + c, -0.35f - 0.1f * (c + 1) * weights[p], false));
    }
  }
  const std::vector<ScoredKey> keys = Generate(normalized, expanded);

  // The reference: both first paths, then the best of all five searches.
  const auto all_normalized = AllPaths(expanded, normalized, 0);
  const auto all_expanded = AllPaths(normalized, expanded, 0);
  std::set<std::vector<uint64_t>> expected = {all_normalized[0].second,
                                              all_expanded[0].second};
  std::vector<std::pair<float, std::vector<uint64_t>>> rest(
      all_normalized.begin() + 1, all_normalized.begin() + 20);
  rest.insert(rest.end(), all_expanded.begin() + 1, all_expanded.begin() + 20);
  for (const auto& [leading, trailing, split] :
       {std::make_tuple(&expanded, &normalized, 1),
        std::make_tuple(&expanded, &normalized, 2),
        std::make_tuple(&normalized, &expanded, 1)}) {
    const auto paths = AllPaths(*leading, *trailing, split);
    rest.insert(rest.end(), paths.begin(), paths.begin() + 20);
  }
  std::sort(rest.begin(), rest.end(),
            std::greater<std::pair<float, std::vector<uint64_t>>>());
  for (const auto& path : rest) {
    if (expected.size() == 20) break;
    expected.insert(path.second);
  }

  ASSERT_EQ(keys.size(), 20u);
  EXPECT_THAT(AllTokenIds(keys), ElementsAreArray(expected));
  EXPECT_THAT(AllTokenIds(keys),
              ::testing::Contains(ElementsAre(150, 250, 350)));
  EXPECT_THAT(AllTokenIds(keys),
              ::testing::Contains(ElementsAre(100, 200, 300)));
}

TEST(CombinationGeneratorTest, FirstInsertedKeyKeepsItsScore) {
  // The same token id in both tables: the all-normalized path comes first.
  const CandidateTable normalized = {Position({{7, -1.0f}}, true)};
  const CandidateTable expanded = {Position({{7, -0.1f}}, false)};
  const std::vector<ScoredKey> keys = Generate(normalized, expanded);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_NEAR(keys[0].score, std::exp(-1.0f), 1e-3);
  EXPECT_THAT(keys[0].full_token_marks, ElementsAre(true));
}

TEST(CombinationGeneratorTest, GeneratorCanBeUsedAgain) {
  const CandidateTable normalized = {Position({{1, -0.1f}, {2, -0.2f}}, true)};
  const CandidateTable expanded;
  CombinationGenerator generator(normalized, expanded, 2, 1);
  std::vector<ScoredKey> first;
  std::vector<ScoredKey> second;
  generator.Generate(&first);
  generator.Generate(&second);
  EXPECT_EQ(AllTokenIds(first), AllTokenIds(second));
  EXPECT_EQ(second.size(), 2u);
}

TEST(CombinationGeneratorTest, ComparatorLogsInvalidTokensAndOrdersKeys) {
  CombinationGenerator::ScoredKeyComparator less;
  ScoredKey shorter;
  shorter.tokens.resize(1);
  shorter.tokens[0].token_id = 9;
  ScoredKey a;
  a.tokens.resize(2);
  a.tokens[0].token_id = 3;
  a.tokens[1].token_id = 5;
  ScoredKey b = a;
  b.tokens[1].token_id = 4;
  b.score = 0.5f;
  b.key_type = 2;
  {
    absl::CaptureLogSink capture;
    EXPECT_TRUE(less(shorter, a));
    EXPECT_TRUE(less(b, a));
    EXPECT_FALSE(less(a, b));
    ScoredKey same = a;
    same.score = 0.25f;
    same.all_full_tokens = false;
    EXPECT_FALSE(less(a, same));
    EXPECT_FALSE(less(same, a));
    EXPECT_THAT(capture.Messages(), IsEmpty());
  }
  ScoredKey invalid = a;
  invalid.tokens[0].token_id = 0;
  absl::CaptureLogSink capture;
  EXPECT_TRUE(less(invalid, a));
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0],
            "Scored key contains invalid token. Left hand side token: " +
                invalid.tokens[0].DebugString() +
                ", right hand side token: " + a.tokens[0].DebugString());

  // Keys with a zero id still come back from a generation.
  capture.Clear();
  const CandidateTable normalized = {Position({{0, -0.1f}, {2, -0.2f}}, true)};
  EXPECT_THAT(AllTokenIds(Generate(normalized, {})),
              ElementsAre(ElementsAre(0), ElementsAre(2)));
  EXPECT_THAT(capture.Messages(),
              ::testing::Contains(HasSubstr("Scored key contains invalid")));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
