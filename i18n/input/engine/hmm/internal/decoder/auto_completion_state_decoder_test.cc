#include "i18n/input/engine/hmm/internal/decoder/auto_completion_state_decoder.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TableStateProvider;
using state_decoder_testing::MakeEntry;
using state_decoder_testing::MakeTokenEdge;
using state_decoder_testing::TableGenerationModel;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

// Best paths handed out as given, whatever the vertex.
class AnyVertexViterbiDecoder : public ViterbiDecoder {
 public:
  void AppendBestPaths(int, std::vector<Path>* paths) const override {
    paths->insert(paths->end(), best_paths.begin(), best_paths.end());
  }
  std::vector<Path> best_paths;
};

struct CompletionHarness {
  explicit CompletionHarness(const std::vector<TokenEdge>& edges) {
    for (const TokenEdge& edge : edges) tokens.AddEdge(edge);
  }

  // A state of another decoder with the word and the token path.
  const DecodingState* AddState(int start, int end, const std::string& word,
                                const std::vector<short>& path,
                                bool confident = false) {
    DecodingState state = MakeTestState(start, end, -1.0f, -1.0f, &provider);
    const int32_t offset = SaveTokenPath(end, path.data(),
                                         path.data() + path.size(), &buckets);
    state.token_path = MakeTokenPath(offset, static_cast<int>(path.size()));
    states.AddEdge(state);
    const DecodingStateLattice::InEdges* list = states.in_edges(end);
    const DecodingState* added = &list->elements()[list->size() - 1];
    provider.words[added] = word;
    if (confident) {
      provider.types[added] = proto::CandidateStatus::CONFIDENT_TOKEN_PATH;
    }
    return added;
  }

  AutoCompletionStateDecoder& Make(int max_prefixes, int max_completions,
                                   int min_prefix_chars = 0) {
    decoder = std::make_unique<AutoCompletionStateDecoder>(
        tokens, &model, &viterbi, &from_start, &to_end, /*score_offset=*/0.5f,
        min_prefix_chars, max_prefixes, max_completions,
        /*length_weight=*/0.0f, /*completion_penalty=*/-1.0f, &buckets,
        &states);
    return *decoder;
  }

  // The completions as words with their stored token paths.
  std::vector<std::pair<std::string, std::vector<short>>> Completions() {
    std::vector<std::pair<std::string, std::vector<short>>> found;
    const DecodingStateLattice::InEdges* list =
        states.in_edges(states.vertex_count() - 1);
    for (size_t i = 0; list != nullptr && i < list->size(); ++i) {
      const DecodingState& state = list->elements()[i];
      if (state.provider != decoder.get()) continue;
      std::string word;
      EXPECT_TRUE(state.GetWord(&word));
      const short* path = GetTokenPath(buckets, state);
      found.push_back(
          {word, path == nullptr
                     ? std::vector<short>{-1}
                     : std::vector<short>(
                           path, path + TokenPathLength(state.token_path))});
    }
    return found;
  }

  void AddWord(uint64_t entry_id, const std::string& word, float word_score,
               uint32_t flags = 0) {
    model.prefix_words[word] = MakeEntry(entry_id, 0, word_score, flags);
    model.words[entry_id] = word;
  }

  TokenLattice tokens{8};
  DecodingStateLattice states{16};
  TokenPathBuckets buckets;
  LatticeBestPathFromStartRecorder from_start;
  LatticeBestPathToEndRecorder to_end{8};
  TableGenerationModel model;
  AnyVertexViterbiDecoder viterbi;
  TableStateProvider provider;
  std::unique_ptr<AutoCompletionStateDecoder> decoder;
};

TEST(AutoCompletionStateDecoderTest, BestCompletionsOfTheConfidentReading) {
  CompletionHarness h(
      {MakeTokenEdge(0, 1, 0, "a", 1), MakeTokenEdge(1, 2, 0, "b", 1)});
  h.AddState(0, 2, "ab", {0, 0}, /*confident=*/true);
  h.AddWord(1, "ab", 0.0f);  // no longer than the prefix
  h.AddWord(2, "abz", 0.0f, /*flags=*/1);
  const std::vector<std::pair<std::string, float>> candidates = {
      {"abc", -3}, {"abd", -1}, {"abe", -2}, {"abf", -4}, {"abg", -5},
      {"abh", -6}, {"abi", -7}, {"abj", -8}, {"abk", -9}, {"abl", -10}};
  uint64_t id = 10;
  for (const auto& [word, score] : candidates) h.AddWord(id++, word, score);

  AutoCompletionStateDecoder& decoder = h.Make(1, 3);
  int changed = 0;
  decoder.DecodeFromPostViterbi(2, &changed);
  EXPECT_EQ(changed, 2);
  EXPECT_THAT(h.Completions(),
              UnorderedElementsAre(
                  std::pair<std::string, std::vector<short>>{"abd", {0, 0}},
                  std::pair<std::string, std::vector<short>>{"abe", {0, 0}},
                  std::pair<std::string, std::vector<short>>{"abc", {0, 0}}));
  const DecodingStateLattice::InEdges* at_2 = h.states.in_edges(2);
  for (size_t i = 0; i < at_2->size(); ++i) {
    const DecodingState& state = at_2->elements()[i];
    if (state.provider != &decoder) continue;
    EXPECT_EQ(decoder.GetCandidateType(state),
              proto::CandidateStatus::AUTO_COMPLETION);
    EXPECT_EQ(state.start_vertex, 0);
    EXPECT_FLOAT_EQ(state.path_score, -1.0f - 1.0f);
    EXPECT_FLOAT_EQ(state.score, -2.0f + state.word_score);
    EXPECT_EQ(state.flags, 0x1 | 0x10);
  }
  // The completions' spans entered the recorder: the best one scores
  // -2 - 1 + 0.5.
  EXPECT_FLOAT_EQ(h.from_start.GetBestScoreFromStart(2), -2.5f);
}

TEST(AutoCompletionStateDecoderTest, EndOfWordTokenBridgesToTheLastVertex) {
  constexpr uint64_t kEndOfWord = 0x77;
  struct Case {
    uint64_t last_token_id;
    std::vector<short> path;
  };
  // An end-of-word token of the last token's category comes first;
  // another category gets none.
  const Case cases[] = {{0, {1, 0, 0}}, {uint64_t{1} << 29, {0, 0}}};
  for (const Case& c : cases) {
    CompletionHarness h({MakeTokenEdge(0, 1, 0, "a", 1),
                         MakeTokenEdge(1, 2, c.last_token_id, "b", 1),
                         MakeTokenEdge(2, 3, 0, "x", 1),
                         MakeTokenEdge(2, 3, kEndOfWord, "}", 1)});
    const DecodingState* a = h.AddState(0, 1, "a", {0});
    const DecodingState* b = h.AddState(1, 2, "b", {0});
    h.AddState(2, 3, "b}", {1});
    ViterbiDecoder::Path path;
    path.states = {a, b};
    h.viterbi.best_paths = {path};
    h.AddWord(5, "abc", -1.0f);
    std::unique_ptr<TokenDictionary> dictionary =
        token_dictionary_testing::MakeTokenDictionary({{"}", kEndOfWord}});
    ASSERT_NE(dictionary, nullptr);

    AutoCompletionStateDecoder& decoder = h.Make(2, -1);
    decoder.SetTokenDictionary(dictionary.get());
    EXPECT_EQ(decoder.GetPrefixRange().end, 2);
    int changed = 0;
    decoder.DecodeFromPostViterbi(0, &changed);
    EXPECT_EQ(changed, 3);
    EXPECT_THAT(h.Completions(),
                ElementsAre(std::pair<std::string, std::vector<short>>{
                    "abc", c.path}));
  }
}

TEST(AutoCompletionStateDecoderTest, PassesThatAddNothing) {
  CompletionHarness h(
      {MakeTokenEdge(0, 1, 0, "a", 1), MakeTokenEdge(1, 2, 0, "b", 1)});
  h.AddWord(5, "abc", -1.0f);
  const DecodingState* a = h.AddState(0, 1, "a", {0});
  int changed = 0;
  // The state lattice lags behind the token lattice.
  h.Make(4, 3).DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 32767);

  const DecodingState* b = h.AddState(1, 2, "b", {0});
  ViterbiDecoder::Path path;
  path.states = {a, b};
  h.viterbi.best_paths = {path};
  // Switched off.
  h.Make(0, 3).DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 32767);
  h.Make(4, 0).DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 32767);
  // "ab" is shorter than three characters: a range but no prefix.
  h.Make(4, 3, /*min_prefix_chars=*/3).DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 2);
  EXPECT_TRUE(h.Completions().empty());
  // Without that limit the Viterbi path's words are the prefix.
  h.Make(4, 3).DecodeFromPostViterbi(0, &changed);
  EXPECT_THAT(h.Completions(),
              ElementsAre(std::pair<std::string, std::vector<short>>{
                  "abc", {0, 0}}));
}

// Words by entry id: a full list moves its states as it reorders them.
class EntryWordProvider : public TableStateProvider {
 public:
  bool GetWord(const DecodingState& state, std::string* word) override {
    const auto it = by_entry.find(state.entry_id);
    if (it == by_entry.end()) return false;
    *word = it->second;
    return true;
  }
  std::map<uint64_t, std::string> by_entry;
};

// Full lists keep their best element anywhere but first: the prefix starts
// at the last vertex whose best token is a single target character, and
// runs to the last vertex while the best state there has not ended its
// word.
TEST(AutoCompletionStateDecoderTest, PrefixRangeReadsTheBestOfFullLists) {
  constexpr uint64_t kSingleCharacter = uint64_t{1} << 24;
  TokenLattice tokens(2);
  tokens.AddEdge(MakeTokenEdge(0, 1, kSingleCharacter, "a", 1));
  tokens.AddEdge(MakeTokenEdge(1, 2, 0, "b", 2));
  tokens.AddEdge(MakeTokenEdge(1, 2, kSingleCharacter, "B", 5));
  tokens.AddEdge(MakeTokenEdge(1, 2, 0, "v", 1));
  tokens.AddEdge(MakeTokenEdge(2, 3, 0, "c", 1));
  ASSERT_EQ(tokens.in_edges(2)->elements()[0].token.encoded_string, "b");

  EntryWordProvider provider;
  DecodingStateLattice states(2);
  const std::tuple<uint64_t, const char*, float> kStates[] = {
      {1, "c}", -2.0f}, {2, "c", -1.0f}, {3, "c}", -3.0f}};
  for (const auto& [id, word, score] : kStates) {
    DecodingState state = MakeTestState(2, 3, score, 0.0f, &provider);
    state.entry_id = id;
    provider.by_entry[id] = word;
    states.AddEdge(state);
  }
  ASSERT_EQ(states.in_edges(3)->elements()[0].entry_id, 1u);

  TokenPathBuckets buckets;
  const AutoCompletionStateDecoder decoder(
      tokens, nullptr, nullptr, nullptr, nullptr, 0.0f, 0, 1, 1, 0.0f, 0.0f,
      &buckets, &states);
  const lib::lattice::Range range = decoder.GetPrefixRange();
  EXPECT_EQ(range.start, 2);
  EXPECT_EQ(range.end, 3);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
