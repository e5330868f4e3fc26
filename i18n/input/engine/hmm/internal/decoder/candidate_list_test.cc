#include "i18n/input/engine/hmm/internal/decoder/candidate_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/zevozara_data_model_interface.h"
#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::ScriptedViterbiDecoder;
using decoder_testing::TablePathFactory;
using decoder_testing::TableStateProvider;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr uint16_t kConfidentWord = kStateFullWord | kStateAllEdgesSelected;

// Word fingerprints as the dictionaries store them.
class WordProvider : public TableStateProvider {
 public:
  bool GetWordFingerprint(const DecodingState& state,
                          uint16_t* fingerprint) override {
    std::string word;
    if (!GetWord(state, &word)) return false;
    *fingerprint = dictionary_utils::ValueFingerprint(word);
    return true;
  }
};

// Scores each word sequence by a table; sequences not in it cannot be
// scored.
class TableRerankModel : public RerankLstmModel {
 public:
  using RerankLstmModel::RerankLstmModel;

  std::pair<float, bool> EvaluateSequence(
      const std::vector<std::string>& words) const override {
    const auto it = scores.find(words);
    if (it == scores.end()) return {0.0f, false};
    return {it->second, true};
  }

  std::map<std::vector<std::string>, float> scores;
};

// Records its input and the texts it was handed, then moves the last
// candidate first.
class RecordingZevozara : public ZevozaraDataModelInterface {
 public:
  absl::StatusOr<size_t> LoadFromMemoryChunk(const MemoryChunk&,
                                             const std::string&) override {
    return 0;
  }
  void TwiddleCandidates(absl::string_view input,
                         CandidateList* list) const override {
    inputs.emplace_back(input);
    std::vector<Candidate>* candidates = list->mutable_candidates();
    for (const Candidate& candidate : *candidates) {
      texts.push_back(candidate.cached_string());
    }
    std::rotate(candidates->begin(), candidates->end() - 1, candidates->end());
  }

  mutable std::vector<std::string> inputs;
  mutable std::vector<std::string> texts;
};

struct StateSpec {
  int start = 0;
  int end = 0;
  std::string word;
  float path_score = 0.0f;
  float word_score = 0.0f;
  uint16_t flags = kConfidentWord;
  CandidateType type = proto::CandidateStatus::STATE;
  uint32_t mask = 0;
  int source = -1;
  // Added to the ranking score, not to the path and word scores.
  float hmm_score_bias = 0.0f;
};

// Input of one character per step, token edges and states over it, and a
// list over them. States are kept in the lattice (which never moves them
// below its per-vertex capacity) and paths point at them.
class CandidateListTest : public ::testing::Test {
 protected:
  CandidateListTest() {
    proto::DecoderSetting input_setting;
    input_setting.set_max_input_lattice_in_edges(4);
    input_.ResetDecoderSetting(input_setting);
    list_ = std::make_unique<CandidateList>(
        &state_lattice_, &recorder_, &filter_, &viterbi_, &token_builder_,
        &segment_builder_, nullptr);
    setting_.set_max_viterbi_candidates(10);
  }

  // Typed steps, each read as one token of the language over its step.
  void Type(const std::vector<std::string>& steps, int language = 5) {
    for (const std::string& step : steps) {
      input_.Push({{step, -1.0f, 0}}, 0);
      const int end = input_.input_lattice().vertex_count() - 1;
      TokenEdge edge;
      edge.start_vertex = static_cast<int16_t>(end - 1);
      edge.end_vertex = static_cast<int16_t>(end);
      edge.token.token_id = static_cast<uint64_t>(end);
      edge.token.language = static_cast<int16_t>(language);
      edge.oid = edge.token;
      edge.flags = kTokenEdgeConfident;
      token_lattice_.AddEdge(edge);
      input_paths_.paths[{end - 1, end}] = {0};
    }
  }

  const DecodingState* AddState(const StateSpec& spec) {
    DecodingState state = MakeTestState(spec.start, spec.end, spec.path_score,
                                        spec.word_score, &provider_, 10,
                                        spec.flags);
    state.entry_id = next_entry_id_++;
    state.data_source_mask = spec.mask;
    state.hmm_score_bias = spec.hmm_score_bias;
    state_lattice_.AddEdge(state);
    const DecodingState* stored =
        &state_lattice_.in_edges(static_cast<int16_t>(spec.end))
             ->elements()
             .back();
    provider_.words[stored] = spec.word;
    provider_.types[stored] = spec.type;
    provider_.sources[stored] = spec.source;
    // The state reads the one-step tokens under it.
    std::vector<short> tokens(spec.end - spec.start, 0);
    state_paths_.paths[{spec.start, spec.end}] = tokens;
    return stored;
  }
  void AddPath(int end, float score, std::vector<const DecodingState*> states,
               int mark = 0) {
    ViterbiDecoder::Path path;
    path.score = score;
    path.mark = mark;
    path.states = std::move(states);
    viterbi_.paths[end].push_back(std::move(path));
  }

  // Best score 0 from every vertex up to `last` to the end.
  bool Fill(int start, int end) {
    if (!recorded_) {
      const int last = state_lattice_.vertex_count() - 1;
      for (int v = 0; v < last; ++v) {
        recorder_.AddEdge({static_cast<int16_t>(v), static_cast<int16_t>(v + 1),
                           0.0f});
      }
      recorded_ = true;
    }
    list_->ResetDecoderSetting(setting_);
    return list_->FillCandidateList({start, end});
  }

  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < list_->GetCandidateCount(); ++i) {
      texts.push_back(list_->GetCandidateString(i));
    }
    return texts;
  }

  InputDecoder input_;
  TokenLattice token_lattice_{4};
  TablePathFactory<TokenEdge, InputLattice> input_paths_{
      &input_.input_lattice()};
  TablePathFactory<DecodingState, TokenLattice> state_paths_{&token_lattice_};
  TokenSelectionManager token_selections_{&token_lattice_};
  TokenBuilder token_builder_{&input_.input_lattice(), &token_lattice_,
                              &input_paths_,           &state_paths_,
                              &token_selections_,      nullptr};
  DecodingStateLattice state_lattice_{16};
  StateSelectionManager state_selections_{&state_lattice_};
  StateCompatibleFilter filter_{&state_selections_};
  SegmentBuilder segment_builder_{&state_selections_, &token_builder_};
  LatticeBestPathToEndRecorder recorder_{4};
  ScriptedViterbiDecoder viterbi_;
  WordProvider provider_;
  uint64_t next_entry_id_ = 100;
  bool recorded_ = false;
  proto::DecoderSetting setting_;
  std::unique_ptr<CandidateList> list_;
};

TEST_F(CandidateListTest, PathsOfOneTextMergeAndTheirStatesAddNothing) {
  Type({"a", "b"});
  const DecodingState* first = AddState({0, 2, "ab", -1.0f, 0, kConfidentWord,
                                         proto::CandidateStatus::STATE, 0x2});
  const DecodingState* second = AddState({0, 2, "ab", -2.0f, 0, kConfidentWord,
                                          proto::CandidateStatus::STATE, 0x8});
  AddPath(2, -1.0f, {first});
  AddPath(2, -2.0f, {second});

  ASSERT_TRUE(Fill(0, 2));
  ASSERT_EQ(list_->GetCandidateCount(), 1);
  const Candidate& merged = list_->candidates()[0];
  EXPECT_TRUE(merged.IsViterbiCandidate());
  ASSERT_NE(merged.GetStatePaths(), nullptr);
  EXPECT_EQ(merged.GetStatePaths()->paths().size(), 2u);
  EXPECT_EQ(merged.data_source_mask(), 0xAu);
  EXPECT_EQ(list_->GetCandidateString(0), "ab");
}

TEST_F(CandidateListTest, SameTextAtTwoEndVertices) {
  Type({"a", "b", "c"});
  // "x" over 0-1 is added before "x" over 0-2; the range runs to 3, so
  // neither reaches its end and the ranking scores decide.
  const struct {
    const char* name;
    bool keep_duplicates;
    uint16_t early_flags;
    float early_score;
    float late_score;
    std::vector<std::pair<int, int>> ranges;  // of the survivors
    bool logged;
  } cases[] = {
      {"kept", true, kConfidentWord, -1.0f, -2.0f, {{0, 1}, {0, 2}}, false},
      {"higher priority", false, kConfidentWord | kStateUsesInitial, -1.0f,
       -2.0f, {{0, 2}}, false},
      {"the new one ranks first", false, kConfidentWord, -2.0f, -1.0f,
       {{0, 2}}, true},
      {"the old one ranks first", false, kConfidentWord, -1.0f, -2.0f,
       {{0, 1}}, false},
  };
  const int old_level = absl::SetGlobalVLogLevel(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_lattice_.ResetFrom(1);
    AddState({0, 1, "x", c.early_score, 0, c.early_flags});
    AddState({1, 2, "z"});
    AddState({0, 2, "x", c.late_score});
    AddState({2, 3, "y"});
    setting_.set_keep_duplicates_across_ranges(c.keep_duplicates);
    absl::CaptureLogSink capture;
    ASSERT_TRUE(Fill(0, 3));
    std::vector<std::pair<int, int>> ranges;
    for (int i = 0; i < list_->GetCandidateCount(); ++i) {
      EXPECT_EQ(list_->GetCandidateString(i), "x");
      ranges.emplace_back(list_->candidates()[i].GetStartVertexIndex(),
                          list_->candidates()[i].GetEndVertexIndex());
      EXPECT_EQ(list_->IsCandidateDuplicated(i), c.keep_duplicates);
    }
    EXPECT_THAT(ranges, ::testing::UnorderedElementsAreArray(c.ranges));
    bool logged = false;
    for (const std::string& message : capture.Messages()) {
      logged |= message.find("duplicate candidate found :") !=
                std::string::npos;
    }
    EXPECT_EQ(logged, c.logged);
  }
  absl::SetGlobalVLogLevel(old_level);
}

TEST_F(CandidateListTest, MultiWordViterbiCandidatesNeedALimit) {
  Type({"p", "q"});
  const DecodingState* p = AddState({0, 1, "p"});
  const DecodingState* q = AddState({1, 2, "q"});
  const DecodingState* r = AddState({0, 2, "r", -3.0f});
  AddState({0, 2, "s", -4.0f});
  AddPath(2, -1.0f, {p, q});
  AddPath(2, -2.0f, {r});
  setting_.set_max_viterbi_candidates(0);
  ASSERT_TRUE(Fill(0, 2));
  // The state candidate of "r" merges into its one-state path.
  EXPECT_THAT(Texts(), ElementsAre("r", "s", "p"));
  EXPECT_FALSE(list_->candidates()[2].IsViterbiCandidate());
}

TEST_F(CandidateListTest, OnlyTheHeadIsSortedByStrategy) {
  Type({"a", "b"});
  // Six reach the range end, two stop short with higher scores.
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    AddState({0, 2, "f" + std::to_string(i), -10.0f - i});
  }
  AddState({0, 1, "p0", 0.0f});
  AddState({0, 1, "p1", -1.0f});
  AddState({1, 2, "-"});  // so that vertex 1 reaches the range end
  setting_.mutable_suggestion_setting()->set_strategy_sorted_count(5);
  setting_.mutable_suggestion_setting()->set_max_non_confident_candidates(-1);
  ASSERT_TRUE(Fill(0, 2));
  EXPECT_THAT(Texts(),
              ElementsAre("f0", "f1", "f2", "f3", "f4", "p0", "p1", "f5"));
}

TEST_F(CandidateListTest, CountLimitsActOnlyOnLongLists) {
  Type({"a"});
  for (const int count : {15, 16}) {
    SCOPED_TRACE(count);
    state_lattice_.ResetFrom(1);
    for (int i = 0; i < count; ++i) {
      AddState({0, 1, "w" + std::to_string(i), -1.0f - i, 0, kConfidentWord,
                proto::CandidateStatus::STATE, 0, i % 2});
    }
    list_->AddCandidatesCountLimits(1, 2);
    ASSERT_TRUE(Fill(0, 1));
    // Source 0 has no limit; source 1 keeps its first two.
    EXPECT_EQ(list_->GetCandidateCount(), count == 15 ? 15 : 8 + 2);
  }
}

TEST_F(CandidateListTest, CompletionLimit) {
  Type({"a"});
  AddState({0, 1, "state", -1.0f});
  AddState({0, 1, "first", -2.0f, 0, kConfidentWord,
            proto::CandidateStatus::AUTO_COMPLETION});
  AddState({0, 1, "second", -3.0f, 0, kConfidentWord,
            proto::CandidateStatus::AUTO_COMPLETION});
  const struct {
    int limit;
    std::vector<std::string> texts;
  } cases[] = {{0, {"state"}},
               {1, {"state", "first"}},
               {-1, {"state", "first", "second"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    setting_.set_max_completion_candidates(c.limit);
    ASSERT_TRUE(Fill(0, 1));
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(CandidateListTest, StateCandidateLimits) {
  Type({"a"});
  const uint16_t unconfident = kStateFullWord;
  const uint16_t initial = kConfidentWord | kStateUsesInitial;
  const struct {
    const char* name;
    int multi_char;
    int non_confident;
    int initial_expansions;
    std::vector<std::pair<std::string, uint16_t>> states;  // best first
    std::vector<std::string> texts;
  } cases[] = {
      {"multi-character words", 1, -1, -1,
       {{"ab", kConfidentWord}, {"e", kConfidentWord}, {"cd", kConfidentWord}},
       {"ab", "e"}},
      {"unconfident states", -1, 1, -1,
       {{"x", unconfident}, {"z", kConfidentWord}, {"y", unconfident}},
       {"x", "z"}},
      {"initial expansions", -1, -1, 1,
       {{"pq", initial}, {"r", initial}, {"st", initial}, {"uv", kConfidentWord}},
       {"pq", "r", "uv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_lattice_.ResetFrom(1);
    float score = -1.0f;
    for (const auto& [word, flags] : c.states) {
      AddState({0, 1, word, score, 0, flags});
      score -= 1.0f;
    }
    setting_.set_max_multi_character_word_candidates(c.multi_char);
    auto* suggestion = setting_.mutable_suggestion_setting();
    suggestion->set_max_non_confident_candidates(c.non_confident);
    suggestion->set_max_initial_expansion_candidates(c.initial_expansions);
    ASSERT_TRUE(Fill(0, 1));
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(CandidateListTest, UserDictionaryWordTakesTheLeadWithoutStrategyFlags) {
  Type({"a"});
  const DecodingState* system = AddState({0, 1, "system", -2.0f});
  AddState({0, 1, "user", -1.0f, 0,
            kConfidentWord | kStateHasAlternativeScore});
  AddPath(1, -2.0f, {system});
  // The one-word path ranks first by the preference for single-word paths,
  // the user's word without it.
  setting_.set_prefer_single_state_viterbi(true);
  ASSERT_TRUE(Fill(0, 1));
  EXPECT_THAT(Texts(), ElementsAre("user", "system"));
}

TEST_F(CandidateListTest, SensitiveViterbiCandidatesGoUnlessNothingElseIsLeft) {
  generation_model_testing::WordModel words(
      proto::DECODING_DICTIONARY_DATA_SETTING);
  words.SetWords({{"bad", 1}, {"worse", 1}, {"good", 0}});
  list_ = std::make_unique<CandidateList>(&state_lattice_, &recorder_,
                                          &filter_, &viterbi_, &token_builder_,
                                          &segment_builder_, &words.model());
  Type({"a"});
  const struct {
    std::vector<std::string> words;  // best first
    std::vector<std::string> texts;
  } cases[] = {{{"bad", "good", "worse"}, {"good"}},
               {{"good", "bad"}, {"good"}},
               {{"bad", "worse"}, {"bad"}}};
  for (const auto& c : cases) {
    state_lattice_.ResetFrom(1);
    viterbi_.paths.clear();
    float score = -1.0f;
    for (const std::string& word : c.words) {
      // Not whole words, so the dictionary is asked.
      AddPath(1, score, {AddState({0, 1, word, score, 0, 0})});
      score -= 1.0f;
    }
    ASSERT_TRUE(Fill(0, 1));
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(CandidateListTest, ConfidentDictionaryWordIsPromotedOverATokenPath) {
  Type({"a", "b"});
  AddState({0, 2, "AB", -1.0f, 0.0f, kStateAllEdgesSelected,
            proto::CandidateStatus::CONFIDENT_TOKEN_PATH});
  AddState({0, 2, "ab", -2.0f, -3.0f});
  setting_.set_confidence_promotion_threshold(-1.0f);
  ASSERT_TRUE(Fill(0, 2));
  EXPECT_THAT(Texts(), ElementsAre("ab", "AB"));
  EXPECT_EQ(list_->GetConfidenceLevel(0), 0.0f);

  setting_.set_confidence_promotion_threshold(0.0f);
  ASSERT_TRUE(Fill(0, 2));
  EXPECT_THAT(Texts(), ElementsAre("AB", "ab"));
  // Two input characters: 5.52 / 2 - 1.2 * 2 - 19 is expected of "AB".
  EXPECT_FLOAT_EQ(list_->GetConfidenceLevel(1), 0.0f);
  EXPECT_EQ(list_->GetInputLength(0), 2);
  EXPECT_EQ(list_->GetInputString(0), "ab");
}

TEST_F(CandidateListTest, ConfidenceOfAnEmptyInputIsMinusInfinity) {
  Type({"a"});
  // No token under the states.
  AddState({0, 1, "A", -1.0f, 0.0f, kStateAllEdgesSelected,
            proto::CandidateStatus::CONFIDENT_TOKEN_PATH});
  AddState({0, 1, "a", -2.0f});
  state_paths_.paths.clear();
  ASSERT_TRUE(Fill(0, 1));
  EXPECT_EQ(list_->GetInputLength(0), 0);
  EXPECT_EQ(list_->GetConfidenceLevel(1),
            -std::numeric_limits<float>::infinity());
}

TEST_F(CandidateListTest, SingleCharacterCandidates) {
  Type({"a"});
  const struct {
    std::string word;
    bool single;
  } cases[] = {{"", false}, {"a", true}, {"\xC3\xA9", true},
               {"\xE6\x97\xA5", true}, {"ab", false}, {"\xC3\xA9x", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const Candidate candidate(AddState({0, 1, c.word}));
    EXPECT_EQ(list_->IsSingleCharCandidate(candidate), c.single);
  }
}

TEST_F(CandidateListTest, SeparatorRulesJoinTheWordsOfAPath) {
  Type({"a", "b"}, 9);
  const DecodingState* first = AddState({0, 1, "w1"});
  const DecodingState* second = AddState({1, 2, "w2"});
  AddPath(2, -1.0f, {first, second});
  list_->AddCandidatesSeparator(26, 9, "<");
  ASSERT_TRUE(Fill(0, 2));
  ASSERT_EQ(list_->GetCandidateCount(), 2);
  EXPECT_EQ(list_->GetCandidateString(0), "<w1w2");

  list_->AddCandidatesSeparator(9, 9, "+");
  ASSERT_TRUE(Fill(0, 2));
  EXPECT_EQ(list_->GetCandidateString(0), "<w1+w2");
  EXPECT_THAT(list_->GetAndCacheCandidateSequence(
                  &(*list_->mutable_candidates())[0]),
              ElementsAre("w1", "w2"));
}

TEST_F(CandidateListTest, ReadsOfAFillAndRefusedFills) {
  Type({"a", "b"});
  AddState({0, 1, "short"});
  AddState({1, 2, "-"});
  AddState({0, 2, "long"});
  ASSERT_TRUE(Fill(0, 2));
  ASSERT_THAT(Texts(), ElementsAre("long", "short"));
  EXPECT_EQ(list_->GetCandidateRange(0).end, 2);
  EXPECT_EQ(list_->GetCandidateRange(1).end, 1);
  EXPECT_EQ(list_->GetCandidateRange(1).start, 0);

  // Cached tokens and segments follow swapped candidates.
  ASSERT_EQ(list_->GetCandidateTokenCount(0), 2);
  ASSERT_EQ(list_->GetCandidateTokenCount(1), 1);
  ASSERT_EQ(list_->GetCandidateSegmentCount(0), 1);
  ASSERT_TRUE(list_->SwapCandidate(0, 1));
  EXPECT_EQ(list_->GetCandidateTokenCount(0), 1);
  EXPECT_EQ(list_->GetCandidateTokenCount(1), 2);
  EXPECT_EQ(list_->GetCandidateSegment(1, 0)->converted_string(), "long");
  EXPECT_EQ(list_->GetCandidateToken(0, 1), nullptr);
  ASSERT_NE(list_->GetCandidateToken(1, 1), nullptr);
  EXPECT_EQ(list_->GetCandidateToken(1, 1)->range.start, 1);
  EXPECT_FALSE(list_->SwapCandidate(0, 2));
  EXPECT_FALSE(list_->SwapCandidate(-1, 0));

  // Vertex 3 is past the state lattice: nothing changes.
  EXPECT_FALSE(Fill(0, 3));
  EXPECT_THAT(Texts(), ElementsAre("short", "long"));
}

TEST_F(CandidateListTest, RerankModelRescoresWordSequencesOfPaths) {
  data_model_testing::LoadedLstmData lstm_data;
  TableRerankModel rerank(lstm_data.data_manager(),
                          lstm_data.setting_manager(),
                          data_model_testing::LoadedLstmData::kLstmEngine,
                          data_model_testing::LoadedLstmData::kLstmUser);
  rerank.RefreshData();
  ASSERT_TRUE(rerank.Initialized());
  rerank.scores[{"p", "q"}] = -0.5f;
  Type({"p", "q"});
  const DecodingState* p = AddState({0, 1, "p"});
  const DecodingState* q = AddState({1, 2, "q"});
  const DecodingState* r = AddState({0, 2, "r"});
  AddPath(2, -3.0f, {p, q});
  AddPath(2, -1.0f, {r});
  list_->set_rerank_model(&rerank);
  ASSERT_TRUE(Fill(0, 2));
  EXPECT_THAT(Texts(), ElementsAre("r", "pq", "p"));

  setting_.set_rerank_viterbi_candidates(true);
  ASSERT_TRUE(Fill(0, 2));
  // "r" cannot be scored and keeps its score.
  EXPECT_THAT(Texts(), ElementsAre("pq", "r", "p"));
  EXPECT_EQ(list_->GetCandidateRankingScore(0), -0.5f);
  EXPECT_EQ(list_->GetCandidateRankingScore(1), -1.0f);
}

TEST_F(CandidateListTest, ZevozaraSeesThePathCandidatesAndTheInput) {
  Type({"p", "q"});
  const DecodingState* p = AddState({0, 1, "p"});
  const DecodingState* q = AddState({1, 2, "q"});
  const DecodingState* r = AddState({0, 2, "r"});
  AddPath(2, -1.0f, {p, q});
  AddPath(2, -2.0f, {r});
  RecordingZevozara zevozara;
  list_->set_zevozara(&zevozara);
  ASSERT_TRUE(Fill(0, 2));
  EXPECT_THAT(zevozara.inputs, ElementsAre("pq"));
  EXPECT_THAT(zevozara.texts, ElementsAre("pq", "r"));
  // The state candidates come after it, the sort decides the order.
  EXPECT_THAT(Texts(), ElementsAre("pq", "r", "p"));
}

TEST_F(CandidateListTest, OutOfVocabularyViterbiCandidatesNeedALimit) {
  Type({"a"});
  // Best first; "d" is a whole word, the others are not.
  const std::vector<std::pair<std::string, uint16_t>> words = {
      {"o1", 0}, {"d", kConfidentWord}, {"o2", 0}, {"o3", 0}};
  float score = -1.0f;
  for (const auto& [word, flags] : words) {
    AddPath(1, score, {AddState({0, 1, word, score, 0, flags})});
    score -= 1.0f;
  }
  const struct {
    int limit;
    std::vector<std::string> texts;
  } cases[] = {{-1, {"o1", "d", "o2", "o3"}},
               {0, {"d"}},
               {2, {"o1", "d", "o2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    setting_.set_max_oov_candidates(c.limit);
    ASSERT_TRUE(Fill(0, 1));
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(CandidateListTest, HighlightMovesToABetterSecondCandidate) {
  Type({"a", "b"});
  // Candidate 0 is first by the token-path bonus, which the highlight rule
  // leaves out; candidate 1 then ranks by its score.
  const struct {
    const char* name;
    int strategy;
    float threshold;
    uint16_t token_path_flags;
    float second_path_score;
    uint16_t second_flags;
    bool viterbi;
    uint32_t highlighted;
  } cases[] = {
      {"better second", 1, -5.0f, kStateAllEdgesSelected, 0.0f, kConfidentWord,
       false, 1},
      {"first strategy", 0, -5.0f, kStateAllEdgesSelected, 0.0f,
       kConfidentWord, false, 0},
      {"word score not above the threshold", 1, -2.0f, kStateAllEdgesSelected,
       0.0f, kConfidentWord, false, 0},
      {"first is a dictionary word", 1, -5.0f, kConfidentWord, 0.0f,
       kConfidentWord, false, 0},
      {"worse second", 1, -5.0f, kStateAllEdgesSelected, -2.0f,
       kConfidentWord, false, 0},
      {"second is a one-word path", 1, -5.0f, kStateAllEdgesSelected, 0.0f,
       kConfidentWord, true, 1},
      {"second is a path of no whole word", 1, -5.0f, kStateAllEdgesSelected,
       0.0f, kStateAllEdgesSelected, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_lattice_.ResetFrom(1);
    viterbi_.paths.clear();
    AddState({0, 2, "AB", -3.0f, 0.0f, c.token_path_flags,
              proto::CandidateStatus::CONFIDENT_TOKEN_PATH});
    const DecodingState* second =
        AddState({0, 2, "ab", c.second_path_score, -2.0f, c.second_flags});
    if (c.viterbi) AddPath(2, c.second_path_score - 2.0f, {second});
    setting_.set_candidate_highlight_strategy(
        static_cast<proto::DecoderSetting::CandidateHighlightStrategy>(
            c.strategy));
    setting_.mutable_suggestion_setting()->set_highlight_score_threshold(
        c.threshold);
    ASSERT_TRUE(Fill(0, 2));
    EXPECT_THAT(Texts(), ElementsAre("AB", "ab"));
    EXPECT_EQ(list_->highlighted_index(), c.highlighted);
  }
}

TEST_F(CandidateListTest, HigherScoringDictionaryWordIsPromotedOverTokenPaths) {
  Type({"a"});
  const uint16_t not_a_word = kStateAllEdgesSelected;
  const struct {
    const char* name;
    bool promote;
    uint16_t first_flags;
    float word_path_score;
    uint16_t word_flags;
    std::vector<std::string> texts;
  } cases[] = {
      {"promoted past both", true, kConfidentWord, -1.0f, kConfidentWord,
       {"a", "A", "B"}},
      {"promotion off", false, kConfidentWord, -1.0f, kConfidentWord,
       {"A", "B", "a"}},
      {"lower score", true, kConfidentWord, -7.0f, kConfidentWord,
       {"A", "B", "a"}},
      {"out of vocabulary", true, kConfidentWord, -1.0f, not_a_word,
       {"A", "B", "a"}},
      {"first token path no dictionary word", true, not_a_word, -1.0f,
       kConfidentWord, {"A", "B", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_lattice_.ResetFrom(1);
    AddState({0, 1, "A", -5.0f, 0.0f, c.first_flags,
              proto::CandidateStatus::CONFIDENT_TOKEN_PATH});
    AddState({0, 1, "B", -6.0f, 0.0f, kConfidentWord,
              proto::CandidateStatus::CONFIDENT_TOKEN_PATH});
    AddState({0, 1, "a", c.word_path_score, 0.0f, c.word_flags});
    setting_.set_promote_over_confident_candidate(c.promote);
    ASSERT_TRUE(Fill(0, 1));
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(CandidateListTest, TokenPathSpellingItsInputSwapsWithTheFirst) {
  Type({"a", "b"});
  const struct {
    const char* name;
    std::string first;
    std::string second;
    int second_end;
    CandidateType second_type;
    uint16_t second_flags;
    bool swapped;
  } cases[] = {
      {"swapped", "AB", "ab", 2, proto::CandidateStatus::CONFIDENT_TOKEN_PATH,
       kConfidentWord, true},
      {"second over less input", "AB", "a", 1,
       proto::CandidateStatus::CONFIDENT_TOKEN_PATH, kConfidentWord, true},
      {"first spells its input", "ab", "a", 1,
       proto::CandidateStatus::CONFIDENT_TOKEN_PATH, kConfidentWord, false},
      {"second does not spell its input", "AB", "Ab", 2,
       proto::CandidateStatus::CONFIDENT_TOKEN_PATH, kConfidentWord, false},
      {"second no dictionary word", "AB", "ab", 2,
       proto::CandidateStatus::CONFIDENT_TOKEN_PATH, kStateAllEdgesSelected,
       false},
      {"second no token path", "AB", "ab", 2, proto::CandidateStatus::STATE,
       kConfidentWord, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_lattice_.ResetFrom(1);
    AddState({1, 2, "-", -9.0f});  // so that vertex 1 reaches the range end
    AddState({0, 2, c.first, -1.0f, 0.0f, kStateAllEdgesSelected,
              proto::CandidateStatus::CONFIDENT_TOKEN_PATH});
    AddState({0, c.second_end, c.second, -2.0f, 0.0f, c.second_flags,
              c.second_type});
    ASSERT_TRUE(Fill(0, 2));
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], c.swapped ? c.second : c.first);
    EXPECT_EQ(texts[1], c.swapped ? c.first : c.second);
  }
}

TEST_F(CandidateListTest, SelectedTextMovesFirst) {
  Type({"a", "b"});
  const DecodingState* p = AddState({0, 1, "p", -9.0f});
  const DecodingState* q = AddState({1, 2, "q", -9.0f});
  const DecodingState* x = AddState({0, 2, "x", -1.0f});
  AddState({0, 2, "y", -2.0f});
  const DecodingState* z = AddState({0, 2, "z", -3.0f});
  setting_.set_accept_partial_range_paths(false);
  state_selections_.ResetMaxInEdgeNum(4);
  const struct {
    const char* name;
    std::vector<const DecodingState*> selected;
    bool found;
    std::vector<std::string> texts;
  } cases[] = {
      {"nothing selected", {}, false, {"x", "y", "z"}},
      {"not listed", {p, q}, false, {"x", "y", "z"}},
      {"already first", {x}, true, {"x", "y", "z"}},
      {"moved first, the others in order", {z}, true, {"z", "x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_selections_.ResetFrom(1);
    filter_.Reset();
    ASSERT_TRUE(Fill(0, 2));
    // Segments cached before the boost must follow their candidates.
    std::map<std::string, std::string> converted;
    for (int i = 0; i < list_->GetCandidateCount(); ++i) {
      ASSERT_EQ(list_->GetCandidateSegmentCount(i), 1);
      converted[list_->GetCandidateString(i)] =
          list_->GetCandidateSegment(i, 0)->converted_string();
    }
    for (const DecodingState* state : c.selected) {
      ASSERT_TRUE(state_selections_.Select(*state, nullptr));
    }
    filter_.Reset();
    EXPECT_EQ(list_->BoostSelectedCandidateInRange({0, 2}), c.found);
    EXPECT_EQ(Texts(), c.texts);
    for (int i = 0; i < list_->GetCandidateCount(); ++i) {
      EXPECT_EQ(list_->GetCandidateSegment(i, 0)->converted_string(),
                converted[list_->GetCandidateString(i)]);
    }
  }
}

TEST_F(CandidateListTest, CangjieStrategyPutsConfidentSingleCharactersFirst) {
  Type({"a", "b"});
  const DecodingState* p = AddState({0, 1, "p", -9.0f});
  const DecodingState* q = AddState({1, 2, "q"});
  AddPath(2, -9.0f, {p, q});
  AddState({0, 2, "ab", -1.0f});
  AddState({0, 2, "c", -0.5f, 0.0f, kStateFullWord});  // not confident
  AddState({0, 2, "\xE5\xAD\x97", -5.0f, -1.0f});
  // Its state's scores outrank the one above, its ranking score does not.
  AddState({0, 2, "\xE6\x96\x87", -2.0f, -3.0f, kConfidentWord,
            proto::CandidateStatus::STATE, 0, -1, -10.0f});
  AddState({0, 2, "d", -0.1f, 0.0f, kConfidentWord,
            proto::CandidateStatus::AUTO_COMPLETION});
  setting_.set_accept_partial_range_paths(false);
  setting_.set_candidate_compare_strategy(
      proto::DecoderSetting::CANGJIE_COMPARE_STRATEGY);
  ASSERT_TRUE(Fill(0, 2));
  // 4 for the confident characters, 2 for the confident completion, 1 for
  // the path, 0 for the rest.
  EXPECT_THAT(Texts(), ElementsAre("\xE6\x96\x87", "\xE5\xAD\x97", "d", "pq",
                                   "c", "ab"));
}

TEST_F(CandidateListTest, WordSeparatorModeTakesCompletionsOneVertexShort) {
  Type({"a", "b", "c"});
  // The lattice is filled vertex by vertex, as the decoders do.
  const DecodingState* p = AddState({0, 1, "p", -3.0f});
  // Completions up to vertex 2, by state and by path.
  AddState({0, 2, "abx", -1.0f, 0.0f, kConfidentWord,
            proto::CandidateStatus::AUTO_COMPLETION});
  const DecodingState* xyz =
      AddState({0, 2, "xyz", -2.0f, 0.0f, kConfidentWord,
                proto::CandidateStatus::AUTO_COMPLETION});
  AddPath(2, -2.0f, {xyz});
  // The secondary decoder's path is left out.
  const DecodingState* q = AddState({1, 2, "q", 0.0f, 0.0f, kConfidentWord,
                                     proto::CandidateStatus::AUTO_COMPLETION});
  AddPath(2, -0.1f, {p, q}, /*mark=*/1);
  // Not a completion: only a partial-range candidate.
  const DecodingState* ab = AddState({0, 2, "ab", -0.5f});
  AddPath(2, -0.5f, {ab});
  // The word boundary tag ends the input.
  AddState({2, 3, "}", -9.0f});
  const DecodingState* abc = AddState({0, 3, "abc", -5.0f});
  AddPath(3, -5.0f, {abc});
  const struct {
    const char* name;
    bool separator_mode;
    bool partial;
    std::vector<std::string> texts;
  } cases[] = {
      {"off", false, false, {"abc"}},
      {"completions one vertex early", true, false, {"abc", "abx", "xyz"}},
      // The completions count as reaching the end, "ab" and "p" do not.
      {"with partial candidates", true, true,
       {"abc", "abx", "xyz", "ab", "p"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setting_.set_use_word_boundary_tags(c.separator_mode);
    setting_.set_accept_partial_range_paths(c.partial);
    ASSERT_TRUE(Fill(0, 3));
    ASSERT_EQ(Texts(), c.texts);
    if (!c.separator_mode) continue;
    EXPECT_EQ(list_->GetCandidateType(1),
              proto::CandidateStatus::AUTO_COMPLETION);
    EXPECT_EQ(list_->GetCandidateType(2),
              proto::CandidateStatus::VITERBI_AUTO_COMPLETION);
    for (const int i : {1, 2}) {
      EXPECT_EQ(list_->GetCandidateRange(i).start, 0);
      EXPECT_EQ(list_->GetCandidateRange(i).end, 2);
    }
  }
}

// Emoji placement over word and emoji candidates in score order.
class EmojiPlacementTest : public CandidateListTest {
 protected:
  // Candidates over 0-2 in this order (the last over 0-1 when
  // `short_last`): names starting with ":" are emoji, the others
  // annotatable words.
  void List(const std::vector<std::string>& texts, bool short_last = false) {
    if (input_.input_lattice().vertex_count() == 0) Type({"a", "b"});
    state_lattice_.ResetFrom(1);
    AddState({1, 2, "-"});  // so that vertex 1 reaches the end
    float score = -1.0f;
    for (size_t i = 0; i < texts.size(); ++i) {
      const bool emoji = texts[i][0] == ':';
      const int end = short_last && i + 1 == texts.size() ? 1 : 2;
      AddState({0, end, texts[i], score, 0,
                static_cast<uint16_t>(kConfidentWord |
                                      (emoji ? kStateEmoji : kStateAnnotatable))});
      score -= 1.0f;
    }
  }
  // Each word's emoji, in dictionary order.
  void SetEmoji(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<static_dictionary_testing::TestEntry> entries;
    for (const auto& [word, emoji] : pairs) entries.push_back({word, emoji});
    emoji_ = static_dictionary_testing::MakeSingleTrieStaticDictionary(entries);
    ASSERT_NE(emoji_, nullptr);
    list_->set_emoji_dictionary(emoji_.get());
  }
  std::vector<std::string> Placed(bool keep_in_place) {
    setting_.set_emoji_arrangement_flag(keep_in_place);
    setting_.set_keep_duplicates_across_ranges(true);
    EXPECT_TRUE(Fill(0, 2));
    return Texts();
  }

  std::unique_ptr<DictionaryInterface> emoji_;
};

TEST_F(EmojiPlacementTest, EmojiFollowTheirWords) {
  SetEmoji({{"w3", ":a"}, {"w1", ":c"}, {"w2", ":c"}, {"w2", ":d"},
            {"v", ":e"}});
  const struct {
    const char* name;
    std::vector<std::string> list;
    bool short_last;
    std::vector<std::string> placed;
    std::vector<std::string> kept_in_place;
  } cases[] = {
      {"unclaimed emoji go", {"w0", ":x", "w1", ":y"}, false, {"w0", "w1"},
       {"w0", ":x", "w1", ":y"}},
      {"a word after its emoji",
       {":a", "w0", "w1", "w3", "w4"},
       false,
       {"w0", "w1", "w3", ":a", "w4"},
       {":a", "w0", "w1", "w3", ":a"}},
      {"an emoji already after its word", {"w0", "v", ":e", "w1"}, false,
       {"w0", "v", ":e", "w1"}, {"w0", "v", ":e", "w1"}},
      {"the earlier word wins, the later takes its next emoji",
       {"w1", "w2", ":d", ":c"},
       false,
       {"w1", ":c", "w2", ":d"},
       {"w1", ":c", "w2", ":d"}},
      {"only the first of equal emoji moves", {"w0", ":e", "v", ":e"}, true,
       {"w0", "v", ":e", ":e"}, {"w0", ":e", "v", ":e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    List(c.list, c.short_last);
    EXPECT_EQ(Placed(false), c.placed);
    EXPECT_EQ(Placed(true), c.kept_in_place);
  }
}

TEST_F(EmojiPlacementTest, SegmentsFollowTheirCandidates) {
  SetEmoji({{"w3", ":a"}});
  List({":a", "w0", "w1", "w3"});
  // The emoji is a confident token path: the confidence promotion reads its
  // segments, then moves "w0" before it, and the placement moves it on.
  for (uint32_t k = 0; DecodingState* state = state_lattice_.mutable_in_edge_at(2, k);
       ++k) {
    if (provider_.words[state] != ":a") continue;
    state->flags &= ~kStateFullWord;
    provider_.types[state] = proto::CandidateStatus::CONFIDENT_TOKEN_PATH;
  }
  setting_.set_confidence_promotion_threshold(-100.0f);
  ASSERT_EQ(Placed(false), (std::vector<std::string>{"w0", "w1", "w3", ":a"}));
  for (int i = 0; i < list_->GetCandidateCount(); ++i) {
    ASSERT_EQ(list_->GetCandidateSegmentCount(i), 1);
    EXPECT_EQ(list_->GetCandidateSegment(i, 0)->converted_string(),
              list_->GetCandidateString(i));
  }
}

TEST_F(CandidateListTest, AnnotationsOfCandidateTexts) {
  Type({"a"});
  AddState({0, 1, "dog", -1.0f});
  AddState({0, 1, "cat", -2.0f});
  AnnotationDictionary annotations;
  std::string bytes;
  for (const char* text : {"dog", "a loyal animal"}) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(text);
    bytes.append((8 - (4 + length) % 8) % 8, '\0');
  }
  const MemoryChunk chunk = storage_testing::ChunkOfBytes(bytes);
  ASSERT_TRUE(annotations.LoadFromMemoryChunk(chunk, "").ok());
  list_->set_annotation_dictionary(&annotations);
  ASSERT_TRUE(Fill(0, 1));
  ASSERT_THAT(Texts(), ElementsAre("dog", "cat"));
  EXPECT_EQ(list_->GetCandidateAnnotation(0), "a loyal animal");
  EXPECT_EQ(list_->GetCandidateAnnotation(1), "");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
