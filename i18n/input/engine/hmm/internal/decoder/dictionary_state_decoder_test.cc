#include "i18n/input/engine/hmm/internal/decoder/dictionary_state_decoder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/state_arbiter.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using EntryData = GenerationModelInterface::EntryData;
using TokenIterator = GenerationModelInterface::TokenIterator;

constexpr uint64_t kInitialBit = uint64_t{1} << 21;
constexpr uint64_t kNotJoinableBit = uint64_t{1} << 26;

// A generation model over a table: a key is the list of token strings in
// push order (last token of the path first). A push is accepted while some
// key starts with the tokens pushed so far; every push is logged.
class TableGenerationModel : public GenerationModelInterface {
 public:
  struct Word {
    std::string word;
    EntryData entry;
  };

  void Add(const std::vector<std::string>& key, std::vector<Word> words) {
    for (const Word& word : words) words_[word.entry.entry_id] = word.word;
    table_[key] = std::move(words);
  }

  TokenIteratorPtr GetTokenIterator(
      DictionaryInterface::LookupType lookup_type) const override {
    return TokenIteratorPtr(new TableIterator(this));
  }
  WordIteratorPtr GetWordIterator(
      DictionaryInterface::LookupType lookup_type) const override {
    return nullptr;
  }
  BFSIteratorPtr GetBFSTokenIterator(
      const BFSIteratorOptions& options) const override {
    return nullptr;
  }
  BFSIteratorPtr GetBFSWordIterator(
      const BFSIteratorOptions& options) const override {
    return nullptr;
  }
  bool GetWord(uint64_t entry_id, std::string* word) const override {
    auto it = words_.find(entry_id);
    if (it == words_.end()) return false;
    *word = it->second;
    return true;
  }
  bool GetWordFingerprint(uint64_t entry_id,
                          uint16_t* fingerprint) const override {
    *fingerprint = static_cast<uint16_t>(entry_id * 3);
    return words_.count(entry_id) != 0;
  }
  int GetDictionaryNumber() const override { return 0; }
  bool GetDictionaryDataId(int index, std::string* data_id) const override {
    return false;
  }
  int GetDictionaryIndex(const std::string& data_id) const override {
    return -1;
  }
  int GetPrimarySourceIndex(uint64_t entry_id) const override {
    return static_cast<int>(entry_id & 0xFF);
  }

  // "category:token" per push, accepted or not.
  mutable std::vector<std::string> pushes;

 private:
  class TableIterator : public TokenIterator {
   public:
    explicit TableIterator(const TableGenerationModel* model) : model_(model) {}

    bool PushTokenString(int category, absl::string_view token) override {
      model_->pushes.push_back(absl::StrCat(category, ":", token));
      std::vector<std::string> key = key_;
      key.emplace_back(token);
      if (!model_->HasKeyStartingWith(key)) return false;
      key_ = std::move(key);
      auto it = model_->table_.find(key_);
      words_ = it == model_->table_.end() ? nullptr : &it->second;
      position_ = 0;
      return true;
    }
    // Done until the next push, like the model's own iterators.
    void Pop() override {
      if (!key_.empty()) key_.pop_back();
      words_ = nullptr;
    }
    bool GetTokenIds(std::vector<uint64_t>* ids) const override {
      return false;
    }
    bool GetWord(std::string* word) override {
      if (Done()) return false;
      *word = (*words_)[position_].word;
      return true;
    }
    bool GetEntryData(EntryData* entry) const override {
      if (Done()) return false;
      *entry = (*words_)[position_].entry;
      return true;
    }
    bool Done() const override {
      return words_ == nullptr || position_ >= words_->size();
    }
    void Next() override { ++position_; }
    void Reset() override {
      key_.clear();
      words_ = nullptr;
    }
    void Destroy() override { delete this; }

   private:
    const TableGenerationModel* model_;
    std::vector<std::string> key_;
    const std::vector<Word>* words_ = nullptr;
    size_t position_ = 0;
  };

  bool HasKeyStartingWith(const std::vector<std::string>& prefix) const {
    auto it = table_.lower_bound(prefix);
    return it != table_.end() && it->first.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), it->first.begin());
  }

  std::map<std::vector<std::string>, std::vector<Word>> table_;
  std::map<uint64_t, std::string> words_;
};

// An entry with the given id and scores; everything else default.
EntryData Entry(uint64_t id, float key_score = 0, float word_score = -1,
                uint32_t flags = 0) {
  EntryData entry;
  entry.entry_id = id;
  entry.key_score = key_score;
  entry.word_score = word_score;
  entry.flags = flags;
  return entry;
}

TokenEdge MakeToken(int start, int end, const std::string& text, float score,
                    uint64_t id = 1, uint8_t flags = 0) {
  TokenEdge edge;
  edge.start_vertex = static_cast<int16_t>(start);
  edge.end_vertex = static_cast<int16_t>(end);
  edge.score = score;
  edge.ranking_score = score;
  edge.token.encoded_string = text;
  edge.token.token_id = id;
  edge.oid = edge.token;
  edge.flags = flags;
  return edge;
}

struct DecoderOptions {
  int32_t max_expanded_tokens = 4;
  float initial_penalty = 0;
  float score_offset = 0;
  float prune_threshold = 0;
  bool start_at_separator = false;
};

// The token lattice, the managers, the recorders and the state lattice a
// sub state decoder shares with the state decoder.
class DecoderFixture : public ::testing::Test {
 protected:
  std::unique_ptr<DictionaryStateDecoder> MakeDecoder(
      const GenerationModelInterface* model,
      const DecoderOptions& options = DecoderOptions()) {
    return std::make_unique<DictionaryStateDecoder>(
        tokens_, model, separators_, selections_, &from_start_, &to_end_,
        options.max_expanded_tokens, options.initial_penalty,
        options.score_offset, options.prune_threshold,
        options.start_at_separator, &buckets_, &states_);
  }
  // Drops every state, path and recorded score, as the state decoder does
  // before decoding from vertex 0 again.
  void ResetDecoding() {
    states_.ResetFrom(0);
    buckets_.resize(0);
    from_start_.ResetFrom(0);
    to_end_.ResetFrom(0);
  }
  void DecodeAll(DictionaryStateDecoder* decoder) {
    for (int v = 0; v < tokens_.vertex_count(); ++v) {
      decoder->DecodeVertexPreViterbi(v);
    }
  }
  // The states ending at the vertex as "word start-end".
  std::vector<std::string> WordsAt(int vertex) {
    std::vector<std::string> words;
    for (const DecodingState& state : StatesAt(vertex)) {
      std::string word;
      EXPECT_TRUE(state.GetWord(&word));
      words.push_back(
          absl::StrCat(word, " ", state.start_vertex, "-", state.end_vertex));
    }
    std::sort(words.begin(), words.end());
    return words;
  }
  std::vector<DecodingState> StatesAt(int vertex) {
    const auto* list = states_.in_edges(static_cast<int16_t>(vertex));
    if (list == nullptr) return {};
    return std::vector<DecodingState>(list->elements().begin(),
                                      list->elements().begin() + list->size());
  }

  TokenLattice tokens_{8};
  SeparatorManager separators_;
  TokenSelectionManager selections_{&tokens_};
  LatticeBestPathFromStartRecorder from_start_;
  LatticeBestPathToEndRecorder to_end_{8};
  TokenPathBuckets buckets_;
  DecodingStateLattice states_{16};
  TableGenerationModel model_;
};

// Walk events of the matcher, with an arbiter that accepts every edge
// except those starting at a refused vertex and matches every path.
class RecordingArbiter : public LatticeTraverseArbiter<TokenEdge, int> {
 public:
  bool Match(int* match) override {
    *match = static_cast<int>(depth_);
    return true;
  }
  bool Push(const TokenEdge& edge) override {
    if (edge.start_vertex == refused_start) return false;
    ++depth_;
    return true;
  }
  void Pop() override { --depth_; }
  void Reset() override {
    depth_ = 0;
    events->push_back("reset");
  }

  int refused_start = -1;
  std::vector<std::string>* events = nullptr;

 private:
  size_t depth_ = 0;
};

class RecordingDelegate
    : public LatticePathMatcher<TokenLattice, int>::Delegate {
 public:
  void OnEnumerateStart() override { events->push_back("start"); }
  void OnEnumerateEnd() override { events->push_back("end"); }
  bool OnPathMatched(
      int depth,
      const LatticePathMatcher<TokenLattice, int>::Path& path) override {
    std::vector<std::string> stubs;
    for (const auto& stub : path) {
      stubs.push_back(absl::StrCat(stub.vertex, "/", stub.index));
    }
    events->push_back(absl::StrJoin(stubs, " "));
    EXPECT_EQ(depth, static_cast<int>(path.size()));
    return --matches_left != 0;
  }

  int matches_left = -1;
  std::vector<std::string>* events = nullptr;
};

TEST(LatticePathMatcherTest, WalksPathsDepthFirstInStoredOrder) {
  // Below their capacity in-edges stay in the order added: vertex 3 has
  // 3/0 from 1 and 3/1 from 2, vertex 2 has 2/0 from 1 and 2/1 from 0,
  // vertex 1 has 1/0 from 0.
  TokenLattice lattice(4);
  lattice.AddEdge(MakeToken(1, 3, "d", -1));
  lattice.AddEdge(MakeToken(2, 3, "e", -2));
  lattice.AddEdge(MakeToken(1, 2, "b", -1));
  lattice.AddEdge(MakeToken(0, 2, "c", -2));
  lattice.AddEdge(MakeToken(0, 1, "a", -1));

  std::vector<std::string> events;
  RecordingArbiter arbiter;
  RecordingDelegate delegate;
  arbiter.events = delegate.events = &events;
  LatticePathMatcher<TokenLattice, int> matcher(lattice, &delegate, &arbiter);

  // Every path ending at 3, each extension right after its prefix.
  matcher.Enumerate(3);
  EXPECT_THAT(events, ElementsAre("start", "reset", "3/0", "3/0 1/0", "3/1",
                                  "3/1 2/0", "3/1 2/0 1/0", "3/1 2/1", "end"));

  // A refused edge cuts every path through it.
  events.clear();
  arbiter.refused_start = 1;
  matcher.Enumerate(3);
  EXPECT_THAT(events, ElementsAre("start", "reset", "3/1", "3/1 2/1", "end"));

  // A delegate that answers false ends the walk.
  events.clear();
  arbiter.refused_start = -1;
  delegate.matches_left = 2;
  matcher.Enumerate(3);
  EXPECT_THAT(events, ElementsAre("start", "reset", "3/0", "3/0 1/0", "end"));

  // A vertex without in-edges only starts and ends; one outside the
  // lattice does nothing.
  events.clear();
  matcher.Enumerate(0);
  EXPECT_THAT(events, ElementsAre("start", "reset", "end"));
  events.clear();
  matcher.Enumerate(4);
  matcher.Enumerate(-1);
  EXPECT_THAT(events, IsEmpty());
}

class StateArbiterTest : public DecoderFixture {
 protected:
  StateArbiterTest() {
    for (const char* token : {"a", "b", "c"}) {
      for (const char* next : {"a", "b", "c"}) model_.Add({token, next}, {});
    }
  }
  StateArbiter MakeArbiter(int32_t max_expanded_tokens, float margin) {
    return StateArbiter(&model_, separators_, selections_, max_expanded_tokens,
                        margin);
  }
};

TEST_F(StateArbiterTest, NotJoinableTokenOnlyAloneOnItsPath) {
  StateArbiter arbiter(&model_, separators_, selections_, 4, 0);
  const TokenEdge joinable = MakeToken(1, 2, "a", -1);
  const TokenEdge alone = MakeToken(1, 2, "b", -1, 1 | kNotJoinableBit);
  const TokenEdge earlier = MakeToken(0, 1, "c", -1);
  const TokenEdge earlier_alone = MakeToken(0, 1, "c", -1, 1 | kNotJoinableBit);

  arbiter.Reset();
  ASSERT_TRUE(arbiter.Push(alone));
  EXPECT_FALSE(arbiter.Push(earlier));
  arbiter.Pop();
  ASSERT_TRUE(arbiter.Push(joinable));
  EXPECT_FALSE(arbiter.Push(earlier_alone));
  EXPECT_TRUE(arbiter.Push(earlier));
}

TEST_F(StateArbiterTest, ExpandedTokensAreLimitedUnlessConfident) {
  TokenEdge expanded = MakeToken(1, 2, "a", -1, 7);
  expanded.oid.token_id = 8;
  TokenEdge expanded_earlier = MakeToken(0, 1, "b", -1, 7);
  expanded_earlier.oid.token_id = 8;
  TokenEdge confident = expanded;
  confident.flags = kTokenEdgeConfident;
  const TokenEdge plain = MakeToken(1, 2, "c", -1);

  StateArbiter none = MakeArbiter(0, 0);
  none.Reset();
  EXPECT_FALSE(none.Push(expanded));
  ASSERT_TRUE(none.Push(confident));
  none.Pop();
  ASSERT_TRUE(none.Push(plain));
  EXPECT_EQ(none.expanded_count(), 0);

  StateArbiter one = MakeArbiter(1, 0);
  one.Reset();
  ASSERT_TRUE(one.Push(expanded));
  EXPECT_EQ(one.expanded_count(), 1);
  EXPECT_FALSE(one.Push(expanded_earlier));
  one.Pop();
  EXPECT_EQ(one.expanded_count(), 0);
  ASSERT_TRUE(one.Push(plain));
  EXPECT_TRUE(one.Push(expanded_earlier));
}

TEST_F(StateArbiterTest, ScorePruningNeedsAMargin) {
  const TokenEdge last = MakeToken(2, 3, "a", -1);
  const TokenEdge middle = MakeToken(1, 2, "b", -1);
  StateArbiter off = MakeArbiter(4, 0);
  off.Reset();
  ASSERT_TRUE(off.Push(last));
  ASSERT_TRUE(off.Push(middle));
  TokenIterator* match = nullptr;
  off.Match(&match);
  off.Pop();
  off.Pop();
  EXPECT_THAT(off.best_scores(), IsEmpty());
  EXPECT_THAT(off.path_scores(), IsEmpty());
  EXPECT_THAT(off.path_vertices(), IsEmpty());

  // With margin 1, backtracking through matched depths records -1 at
  // vertex 2 and -2 at vertex 1.
  model_.Add({"a"}, {{"w", Entry(1)}});
  model_.Add({"a", "b"}, {{"x", Entry(2)}});
  StateArbiter on = MakeArbiter(4, 1);
  on.Reset();
  ASSERT_TRUE(on.Push(last));
  ASSERT_TRUE(on.Match(&match));
  EXPECT_NE(match, nullptr);
  ASSERT_TRUE(on.Push(middle));
  ASSERT_TRUE(on.Match(&match));
  EXPECT_THAT(on.path_scores(), ElementsAre(-1, -2));
  EXPECT_THAT(on.path_vertices(), ElementsAre(2, 1));
  on.Pop();
  on.Pop();
  ASSERT_EQ(on.best_scores().size(), 4u);
  EXPECT_EQ(on.best_scores()[1], -2);
  EXPECT_EQ(on.best_scores()[2], -1);
  EXPECT_EQ(on.best_scores()[0], StateArbiter::kMinScore);
  // -3 + 1 falls below -1 at vertex 2; -1.5 + 1 does not.
  EXPECT_FALSE(on.Push(MakeToken(2, 3, "a", -3)));
  EXPECT_TRUE(on.Push(MakeToken(2, 3, "a", -1.5)));
  // A depth pushed without a match records nothing when popped.
  ASSERT_TRUE(on.Push(MakeToken(0, 2, "c", -4)));
  on.Pop();
  EXPECT_EQ(on.best_scores()[0], StateArbiter::kMinScore);
  on.Reset();
  EXPECT_THAT(on.best_scores(), IsEmpty());
  EXPECT_TRUE(on.Push(MakeToken(2, 3, "a", -3)));
}

TEST_F(StateArbiterTest, RefusedEdgeAtHardSeparatorStillBlocksEarlierStarts) {
  separators_.set_separator_at(2, WORD_SEPARATOR);
  StateArbiter arbiter = MakeArbiter(4, 0);
  arbiter.Reset();
  // Passes the separator test, then the model knows no key "z".
  EXPECT_FALSE(arbiter.Push(MakeToken(2, 3, "z", -1)));
  EXPECT_EQ(arbiter.last_hard_separator(), 2);
  EXPECT_FALSE(arbiter.Push(MakeToken(1, 3, "a", -1)));
  ASSERT_TRUE(arbiter.Push(MakeToken(2, 3, "a", -1)));
  arbiter.Pop();
  EXPECT_EQ(arbiter.last_hard_separator(), 2);
  arbiter.Reset();
  EXPECT_EQ(arbiter.last_hard_separator(), 0);
  EXPECT_TRUE(arbiter.Push(MakeToken(1, 3, "a", -1)));
}

TEST_F(StateArbiterTest, PushesCategoryAndRespectsSelections) {
  StateArbiter arbiter = MakeArbiter(4, 0);
  arbiter.Reset();
  ASSERT_TRUE(arbiter.Push(MakeToken(1, 2, "a", -1, (uint64_t{2} << 29) | 5)));
  EXPECT_THAT(model_.pushes, ElementsAre("2:a"));
  arbiter.Pop();

  // Another token selected over the same range makes this one incompatible.
  TokenValue chosen;
  chosen.token_id = 9;
  tokens_.AddEdge(MakeToken(1, 2, "b", -1, 9));
  ASSERT_TRUE(selections_.SelectToken({1, 2}, chosen));
  EXPECT_FALSE(arbiter.Push(MakeToken(1, 2, "a", -1, 5)));
  EXPECT_TRUE(arbiter.Push(MakeToken(1, 2, "b", -1, 9)));
}

TEST(StateArbiterWithoutModelTest, RefusesEverything) {
  TokenLattice tokens(4);
  SeparatorManager separators;
  TokenSelectionManager selections(&tokens);
  StateArbiter arbiter(nullptr, separators, selections, 4, 1);
  arbiter.Reset();
  EXPECT_FALSE(arbiter.Push(MakeToken(0, 1, "a", -1)));
  TokenIterator* match = nullptr;
  EXPECT_FALSE(arbiter.Match(&match));
  arbiter.Pop();
}

class DictionaryStateDecoderTest : public DecoderFixture {};

TEST_F(DictionaryStateDecoderTest, MatchedPathsBecomeStates) {
  // "a" over 0-1; "b" over 1-2 was expanded from an initial token, so
  // every path through it pays the initial penalty.
  tokens_.AddEdge(MakeToken(0, 1, "a", -1));
  TokenEdge b = MakeToken(1, 2, "b", -2);
  b.oid.token_id = 1 | kInitialBit;
  b.flags = kTokenEdgeConfident;
  tokens_.AddEdge(b);
  EntryData ba = Entry(0x102, -0.5f, -3, /*flags=*/0x6);
  ba.lm_word_id = 11;
  ba.extra_payload = 5;
  ba.data_source_mask = 2;
  ba.single_source = false;
  ba.user_score = -4;
  ba.full_words = false;
  model_.Add({"a"}, {{"A", Entry(1, -0.25f, -2)}});
  model_.Add({"b"}, {{"B", Entry(3, 0, -1)}});
  model_.Add({"b", "a"}, {{"BA", ba}});

  DecoderOptions options;
  options.initial_penalty = -0.125f;
  options.score_offset = -0.0625f;
  auto decoder = MakeDecoder(&model_, options);
  DecodeAll(decoder.get());

  EXPECT_THAT(WordsAt(1), ElementsAre("A 0-1"));
  EXPECT_THAT(WordsAt(2), ElementsAre("B 1-2", "BA 0-2"));
  // A: -1 - 0.25 (key), word -2.
  const float a_edge = -1.25f - 2 - 0.0625f;
  EXPECT_FLOAT_EQ(from_start_.GetBestScoreFromStart(1), a_edge);

  const DecodingState* joined = nullptr;
  const auto at_two = StatesAt(2);
  for (const DecodingState& state : at_two) {
    if (state.entry_id == 0x102) joined = &state;
  }
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->provider, decoder.get());
  EXPECT_EQ(joined->flags, kStateHasAlternativeScore | kStateEmoji |
                               kStateExactMatch | kStateAnnotatable);
  EXPECT_EQ(joined->lm_word_id, 11);
  EXPECT_EQ(joined->extra_payload, 5u);
  EXPECT_EQ(joined->data_source_mask, 2u);
  EXPECT_EQ(joined->start_vertex, 0);
  EXPECT_EQ(joined->end_vertex, 2);
  EXPECT_FLOAT_EQ(joined->path_score, -3 - 0.125f - 0.5f);
  EXPECT_FLOAT_EQ(joined->word_score, -3);
  EXPECT_FLOAT_EQ(joined->score, -3.625f - 3 - 0.0625f);
  EXPECT_EQ(joined->hmm_score_bias, 0);
  // The stored path walks back from vertex 2 through "b" and "a".
  ASSERT_EQ(TokenPathLength(joined->token_path), 2);
  const short* path = GetTokenPath(buckets_, *joined);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(tokens_.in_edges(2)->elements()[path[0]].token.encoded_string, "b");
  EXPECT_EQ(tokens_.in_edges(1)->elements()[path[1]].token.encoded_string, "a");

  for (const DecodingState& state : at_two) {
    if (state.entry_id != 3) continue;
    // B starts where A's best path ends.
    EXPECT_EQ(state.flags, kStateSingleDataSource | kStateInViterbiPass |
                               kStateExactMatch | kStateFullWord);
    EXPECT_FLOAT_EQ(state.path_score, -2.125f);
    EXPECT_FLOAT_EQ(state.score, a_edge - 2.125f - 1 - 0.0625f);
  }
  EXPECT_FLOAT_EQ(from_start_.GetBestScoreFromStart(2),
                  a_edge - 2.125f - 1 - 0.0625f);
  EXPECT_GT(to_end_.GetBestScoreToEnd(0),
            LatticeBestPathToEndRecorder::kMinScore);

  uint16_t fingerprint = 0;
  EXPECT_TRUE(decoder->GetWordFingerprint(*joined, &fingerprint));
  EXPECT_EQ(fingerprint, 0x102 * 3);
  EXPECT_EQ(decoder->GetPrimaryDataSource(*joined), 2);
  EXPECT_EQ(decoder->GetCandidateType(*joined), proto::CandidateStatus::STATE);
  int changed = 0;
  decoder->DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 32767);
  decoder->DecodeFromPostViterbi(0, nullptr);
}

TEST_F(DictionaryStateDecoderTest, PathStartMustBeReachedAndMayNeedASeparator) {
  // "x" over 0-1 is no word, so nothing reaches vertex 1 and the word "b"
  // over 1-2 has no state; "c" over 0-2 does.
  tokens_.AddEdge(MakeToken(0, 1, "x", -1));
  tokens_.AddEdge(MakeToken(1, 2, "b", -1));
  tokens_.AddEdge(MakeToken(0, 2, "c", -1));
  model_.Add({"b"}, {{"B", Entry(1)}});
  model_.Add({"c"}, {{"C", Entry(2)}});
  auto decoder = MakeDecoder(&model_);
  DecodeAll(decoder.get());
  EXPECT_THAT(WordsAt(2), ElementsAre("C 0-2"));

  // With start_at_separator a path from vertex 0 needs level 2 there.
  for (const SeparatorLevel level : {WORD_SEPARATOR, TOKEN_SEPARATOR}) {
    SCOPED_TRACE(static_cast<int>(level));
    ResetDecoding();
    separators_.set_separator_at(0, level);
    DecoderOptions options;
    options.start_at_separator = true;
    auto at_separator = MakeDecoder(&model_, options);
    DecodeAll(at_separator.get());
    EXPECT_EQ(WordsAt(2).size(), level == WORD_SEPARATOR ? 1u : 0u);
  }
}

TEST_F(DictionaryStateDecoderTest, CorrectedPathsPassOverBarredEntries) {
  tokens_.AddEdge(MakeToken(0, 1, "a", -1, 1, kTokenEdgeCorrected));
  tokens_.AddEdge(MakeToken(0, 1, "b", -2));
  model_.Add({"a"}, {{"A1", Entry(1, 0, -1, 0x1)},
                     {"A2", Entry(2)},
                     {"A3", Entry(3, 0, -1, 0x3)},
                     {"A4", Entry(4)}});
  model_.Add({"b"}, {{"B1", Entry(5, 0, -1, 0x1)}});
  // The corrected mark of "c" holds for the whole path "b c".
  tokens_.AddEdge(MakeToken(1, 2, "c", -1, 1, kTokenEdgeCorrected));
  model_.Add({"c", "b"}, {{"C1", Entry(6, 0, -1, 0x1)}, {"C2", Entry(7)}});
  auto decoder = MakeDecoder(&model_);
  DecodeAll(decoder.get());
  EXPECT_THAT(WordsAt(1), ElementsAre("A2 0-1", "A4 0-1", "B1 0-1"));
  for (const DecodingState& state : StatesAt(1)) {
    EXPECT_EQ((state.flags & kStateCorrectedToken) != 0, state.entry_id != 5);
  }
  EXPECT_THAT(WordsAt(2), ElementsAre("C2 0-2"));
  for (const DecodingState& state : StatesAt(2)) {
    EXPECT_NE(state.flags & kStateCorrectedToken, 0);
  }
}

TEST_F(DictionaryStateDecoderTest, PassedOverEntriesStillStoreTheirPath) {
  tokens_.AddEdge(MakeToken(0, 1, "a", -1, 1, kTokenEdgeCorrected));
  model_.Add({"a"}, {{"A1", Entry(1, 0, -1, 0x1)}});
  auto decoder = MakeDecoder(&model_);
  decoder->DecodeVertexPreViterbi(1);
  EXPECT_THAT(StatesAt(1), IsEmpty());
  EXPECT_EQ(buckets_.pool_size(1), 1u);

  // A vertex without in-edges stores nothing.
  decoder->DecodeVertexPreViterbi(0);
  EXPECT_EQ(buckets_.pool_size(0), 0u);
  EXPECT_THAT(StatesAt(0), IsEmpty());
}

// The decoder's limits reach its arbiter.
TEST_F(DictionaryStateDecoderTest, ExpansionLimitAndScoreMarginApply) {
  // "c" over 1-2 scores 4 below "b"; once "b a" matched, a margin of 1 cuts
  // every path through "c".
  tokens_.AddEdge(MakeToken(0, 1, "a", -1));
  tokens_.AddEdge(MakeToken(1, 2, "b", -1));
  tokens_.AddEdge(MakeToken(1, 2, "c", -5));
  TokenEdge expanded = MakeToken(2, 3, "d", -1, 7);
  expanded.oid.token_id = 8;
  tokens_.AddEdge(expanded);
  model_.Add({"a"}, {{"A", Entry(1)}});
  model_.Add({"b"}, {{"B", Entry(2)}});
  model_.Add({"b", "a"}, {{"BA", Entry(3)}});
  model_.Add({"c", "a"}, {{"CA", Entry(4)}});
  model_.Add({"d"}, {{"D", Entry(5)}});
  const struct {
    int32_t max_expanded_tokens;
    float margin;
    std::vector<std::string> at_two;
    size_t at_three;
  } cases[] = {{0, 1, {"B 1-2", "BA 0-2"}, 0},
               {1, 0, {"B 1-2", "BA 0-2", "CA 0-2"}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    ResetDecoding();
    DecoderOptions options;
    options.max_expanded_tokens = c.max_expanded_tokens;
    options.prune_threshold = c.margin;
    auto decoder = MakeDecoder(&model_, options);
    DecodeAll(decoder.get());
    EXPECT_EQ(WordsAt(2), c.at_two);
    EXPECT_EQ(StatesAt(3).size(), c.at_three);
  }
}

// States keep 16-bit in-edge indices: a word found through a later in-edge
// cannot be stored and gives no state.
TEST(DictionaryStateDecoderLimitsTest,
     InEdgeIndexBeyondSixteenBitsGivesNoState) {
  constexpr int kEdges = 32769;
  TokenLattice tokens(kEdges);
  for (int i = 0; i < kEdges; ++i) {
    tokens.AddEdge(MakeToken(0, 1, i + 1 == kEdges ? "last" : "other", -1));
  }
  ASSERT_EQ(tokens.in_edges(1)->size(), static_cast<uint64_t>(kEdges));
  TableGenerationModel model;
  model.Add({"last"}, {{"L", Entry(1)}});
  SeparatorManager separators;
  TokenSelectionManager selections(&tokens);
  LatticeBestPathFromStartRecorder from_start;
  LatticeBestPathToEndRecorder to_end(4);
  TokenPathBuckets buckets;
  DecodingStateLattice states(4);
  DictionaryStateDecoder decoder(tokens, &model, separators, selections,
                                 &from_start, &to_end, 4, 0, 0, 0, false,
                                 &buckets, &states);
  decoder.DecodeVertexPreViterbi(1);
  EXPECT_EQ(states.in_edges(1), nullptr);
  EXPECT_EQ(buckets.pool_size(1), 0u);
}

TEST_F(DictionaryStateDecoderTest, NewGenerationModelReplacesTheLookups) {
  tokens_.AddEdge(MakeToken(0, 1, "a", -1));
  model_.Add({"a"}, {{"old", Entry(1)}});
  TableGenerationModel other;
  other.Add({"a"}, {{"new", Entry(1)}});
  auto decoder = MakeDecoder(&model_);
  decoder->SetGenerationModel(&other);
  EXPECT_EQ(decoder->generation_model(), &other);
  decoder->DecodeVertexPreViterbi(1);
  EXPECT_THAT(WordsAt(1), ElementsAre("new 0-1"));
  EXPECT_THAT(model_.pushes, IsEmpty());

  // Without a model there is no state and no word.
  ResetDecoding();
  decoder->SetGenerationModel(nullptr);
  decoder->DecodeVertexPreViterbi(1);
  EXPECT_THAT(StatesAt(1), IsEmpty());
  DecodingState state;
  state.entry_id = 1;
  std::string word;
  EXPECT_FALSE(decoder->GetWord(state, &word));
  EXPECT_EQ(decoder->GetPrimaryDataSource(state), -1);
}

// The same word in two system dictionaries arrives merged: one state.
TEST_F(DictionaryStateDecoderTest, WordOfTwoDictionariesGivesOneState) {
  generation_model_testing::InMemoryDataManager data_manager;
  SettingManager setting_manager;
  GenerationModel model(&data_manager, &setting_manager, "E", "u",
                        proto::DECODING_DICTIONARY_DATA_SETTING);
  data_manager.Add("first",
                   static_dictionary_testing::MakeSingleTrieStaticDictionary(
                       {{"ka", "KA", 10}}));
  data_manager.Add("second",
                   static_dictionary_testing::MakeSingleTrieStaticDictionary(
                       {{"ka", "KA", 20}, {"ka", "KB", 30}}));
  using generation_model_testing::DictionarySettingOf;
  model.OnSettingChanged(
      proto::DECODING_DICTIONARY_DATA_SETTING,
      DictionarySettingOf(
          {{"first", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
            proto::SYSTEM_DICTIONARY},
           {"second", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
            proto::SYSTEM_DICTIONARY}}));
  ASSERT_EQ(model.GetDictionaryNumber(), 2);

  tokens_.AddEdge(MakeToken(0, 1, "ka", -1, 0));
  auto decoder = MakeDecoder(&model);
  decoder->DecodeVertexPreViterbi(1);
  EXPECT_THAT(WordsAt(1), ElementsAre("KA 0-1", "KB 0-1"));
  for (const DecodingState& state : StatesAt(1)) {
    std::string word;
    ASSERT_TRUE(state.GetWord(&word));
    EXPECT_EQ((state.flags & kStateSingleDataSource) != 0, word == "KB");
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
