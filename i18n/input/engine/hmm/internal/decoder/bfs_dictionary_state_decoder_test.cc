#include "i18n/input/engine/hmm/internal/decoder/bfs_dictionary_state_decoder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/bfs_path_policies.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using state_decoder_testing::EntryData;
using state_decoder_testing::MakeEntry;
using state_decoder_testing::MakeTokenEdge;
using state_decoder_testing::TableGenerationModel;
using ::testing::ElementsAre;

constexpr uint64_t kInitialTokenId = uint64_t{1} << 21;

struct BFSHarness {
  explicit BFSHarness(const std::vector<TokenEdge>& edges) {
    for (const TokenEdge& edge : edges) tokens.AddEdge(edge);
  }

  BFSDictionaryStateDecoder& Make(
      const proto::SubStateDecoderSetting& setting,
      const proto::DecoderSetting& decoder_setting = proto::DecoderSetting()) {
    decoder = std::make_unique<BFSDictionaryStateDecoder>(
        tokens, &model, separators, token_selection, state_selection,
        &from_start, &to_end, &buckets, &states, setting, decoder_setting);
    return *decoder;
  }
  void DecodeAll() {
    for (int v = 0; v < tokens.vertex_count(); ++v) {
      decoder->DecodeVertexPreViterbi(v);
    }
  }
  std::vector<const DecodingState*> StatesAt(int vertex) const {
    std::vector<const DecodingState*> found;
    const DecodingStateLattice::InEdges* list = states.in_edges(vertex);
    for (size_t i = 0; list != nullptr && i < list->size(); ++i) {
      found.push_back(&list->elements()[i]);
    }
    return found;
  }

  TokenLattice tokens{8};
  SeparatorManager separators;
  TokenSelectionManager token_selection{&tokens};
  DecodingStateLattice states{32};
  StateSelectionManager state_selection{&states};
  LatticeBestPathFromStartRecorder from_start;
  LatticeBestPathToEndRecorder to_end{8};
  TokenPathBuckets buckets;
  TableGenerationModel model;
  std::unique_ptr<BFSDictionaryStateDecoder> decoder;
};

TEST(BFSDictionaryStateDecoderTest, CompletionAndSpanListsBoundTheStates) {
  TokenEdge initial_a = MakeTokenEdge(0, 1, 0, "a", 1, true);
  initial_a.oid.token_id = kInitialTokenId;
  TokenEdge initial_ab = MakeTokenEdge(0, 2, 0, "ab", 1, true);
  initial_ab.oid.token_id = kInitialTokenId;
  BFSHarness h({initial_a, MakeTokenEdge(1, 2, 0, "b", 1, true), initial_ab});
  h.model.paths[1] = {{{2, 1}}, 0.0f};          // one edge: 0-2
  h.model.paths[2] = {{{2, 0}, {1, 0}}, 0.0f};  // two edges: 0-1-2
  std::vector<EntryData>& entries = h.model.bfs_entries[2];
  for (int i = 0; i < 10; ++i) {
    entries.push_back(MakeEntry(100 + i, 2, -1.0f * i, 0, /*exact=*/false));
  }
  entries.push_back(MakeEntry(200, 1, -1.0f));
  entries.push_back(MakeEntry(201, 1, -2.0f));
  entries.push_back(MakeEntry(300, 2, -1.0f));
  entries.push_back(MakeEntry(301, 2, -2.0f));

  proto::SubStateDecoderSetting setting;
  setting.set_max_states_per_span(1);
  proto::DecoderSetting decoder_setting;
  decoder_setting.set_max_completion_candidates(3);
  BFSDictionaryStateDecoder& decoder = h.Make(setting, decoder_setting);
  h.DecodeAll();

  std::vector<int> completions;
  std::vector<int> exact;
  for (const DecodingState* state : h.StatesAt(2)) {
    if (decoder.GetCandidateType(*state) ==
        proto::CandidateStatus::AUTO_COMPLETION) {
      completions.push_back(state->lm_word_id);
    } else {
      EXPECT_EQ(decoder.GetCandidateType(*state),
                proto::CandidateStatus::STATE);
      exact.push_back(state->lm_word_id);
    }
    EXPECT_EQ(state->flags & kStateUsesInitial, kStateUsesInitial);
  }
  std::sort(completions.begin(), completions.end());
  std::sort(exact.begin(), exact.end());
  EXPECT_THAT(completions, ElementsAre(100, 101, 102, 103, 104, 105));
  // Single-edge paths skip the span lists; of the two-edge ones of one span
  // only the best is kept.
  EXPECT_THAT(exact, ElementsAre(200, 201, 300));

  int changed = 0;
  decoder.DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 32767);
}

TEST(BFSDictionaryStateDecoderTest, BarredEntriesNeedCleanExactPaths) {
  struct Case {
    const char* name;
    bool exact;
    uint32_t flags;
    bool confident_edge;
    bool corrected_edge;
    bool yields_state;
  };
  const Case cases[] = {
      {"barred completion", false, 1, true, false, false},
      {"completion", false, 0, true, false, true},
      {"barred exact on a clean path", true, 1, true, false, true},
      {"barred exact on a corrected edge", true, 1, true, true, false},
      {"barred exact on an unselected edge", true, 1, false, false, false},
      {"exact on an unselected edge", true, 0, false, false, true},
  };
  for (const Case& c : cases) {
    TokenEdge edge = MakeTokenEdge(0, 1, 0, "a", 1, c.confident_edge);
    if (c.corrected_edge) edge.flags |= kTokenEdgeCorrected;
    BFSHarness h({edge});
    h.model.paths[1] = {{{1, 0}}, -0.5f};
    EntryData entry = MakeEntry(7, 1, -2.0f, c.flags, c.exact);
    entry.key_score = -0.25f;
    h.model.bfs_entries[1] = {entry};
    proto::SubStateDecoderSetting setting;
    setting.set_completion_score_offset(-3.0f);
    proto::DecoderSetting decoder_setting;
    decoder_setting.set_state_score_offset(0.5f);
    h.Make(setting, decoder_setting);
    h.DecodeAll();
    const std::vector<const DecodingState*> at_1 = h.StatesAt(1);
    ASSERT_EQ(at_1.size(), c.yields_state ? 1u : 0u) << c.name;
    if (!c.yields_state) continue;
    const DecodingState& state = *at_1[0];
    const float path_score = -0.75f + (c.exact ? 0.0f : -3.0f);
    EXPECT_FLOAT_EQ(state.path_score, path_score) << c.name;
    EXPECT_FLOAT_EQ(state.score, path_score - 2.0f + 0.5f) << c.name;
    EXPECT_EQ(state.flags & kStateAllEdgesSelected,
              c.confident_edge ? kStateAllEdgesSelected : 0)
        << c.name;
    EXPECT_EQ(GetTokenPath(h.buckets, state)[0], 0) << c.name;
  }
}

TEST(BFSDictionaryStateDecoderTest, InEdgeIndicesBeyond16BitsGiveNoState) {
  BFSHarness h({});
  constexpr int kEdges = 32769;
  h.tokens = TokenLattice(kEdges);
  for (int i = 0; i < kEdges; ++i) {
    h.tokens.AddEdge(MakeTokenEdge(0, 1, 0, "a", 1, true));
  }
  h.model.paths[1] = {{{1, 32767}}, 0.0f};
  h.model.paths[2] = {{{1, 32768}}, 0.0f};
  h.model.bfs_entries[1] = {MakeEntry(7, 1, -1.0f), MakeEntry(8, 2, -1.0f)};
  h.Make(proto::SubStateDecoderSetting());
  h.DecodeAll();
  const std::vector<const DecodingState*> at_1 = h.StatesAt(1);
  ASSERT_EQ(at_1.size(), 1u);
  EXPECT_EQ(at_1[0]->lm_word_id, 7);
  EXPECT_EQ(GetTokenPath(h.buckets, *at_1[0])[0], 32767);
}

TEST(BFSDictionaryStateDecoderTest, RemovedStringsLeaveTheWord) {
  for (const bool remove_hyphens : {true, false}) {
    BFSHarness h({MakeTokenEdge(0, 1, 0, "a", 1)});
    h.model.words[9] = "-a-b--c";
    proto::SubStateDecoderSetting setting;
    if (remove_hyphens) setting.add_removed_substring("-");
    BFSDictionaryStateDecoder& decoder = h.Make(setting);
    DecodingState state;
    state.entry_id = 9;
    std::string word;
    ASSERT_TRUE(decoder.GetWord(state, &word));
    EXPECT_EQ(word, remove_hyphens ? "abc" : "-a-b--c");
  }
}

TEST(BFSDictionaryStateDecoderTest, InputsFedToTheIterator) {
  TokenEdge c = MakeTokenEdge(2, 3, 0, "cc", 1);
  c.oid.token_id = kInitialTokenId;
  c.input_unit_count = 3;
  BFSHarness h({MakeTokenEdge(0, 1, uint64_t{1} << 29, "a", 1),
                MakeTokenEdge(1, 2, uint64_t{1} << 26, "b", 1), c});
  h.separators.set_separator_at(2, WORD_SEPARATOR);
  h.states.AddEdge(decoder_testing::MakeTestState(0, 1, 0, 0, nullptr));
  proto::SubStateDecoderSetting setting;
  setting.set_lookup_type(proto::SubStateDecoderSetting::PREFIX);
  setting.set_prefix_length_type(
      proto::SubStateDecoderSetting::INPUT_UNIT_COUNT);
  h.Make(setting);
  h.DecodeAll();
  ASSERT_EQ(h.model.inputs.size(), 3u);
  struct Expected {
    int category;
    bool can_start_word, can_append, can_continue;
    uint8_t property_bits;
    int input_length;
  };
  // Nothing precedes vertex 0, a hard separator: no path takes "a" on.
  const Expected expected[] = {{1, true, false, true, 0, 1},
                               {0, true, false, false, 0, 1},
                               {0, false, false, true, 1, 3}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& recorded = h.model.inputs[i];
    EXPECT_EQ(recorded.category, expected[i].category) << i;
    EXPECT_EQ(recorded.input.can_start_word, expected[i].can_start_word) << i;
    EXPECT_EQ(recorded.input.can_append, expected[i].can_append) << i;
    EXPECT_EQ(recorded.input.can_continue, expected[i].can_continue) << i;
    EXPECT_EQ(recorded.input.property_bits, expected[i].property_bits) << i;
    EXPECT_EQ(recorded.input.input_length, expected[i].input_length) << i;
    EXPECT_EQ(recorded.input.edge_index, 0) << i;
  }

  // Words may start only at hard separators: not at vertex 1.
  BFSHarness at_separators({MakeTokenEdge(0, 1, 0, "a", 1),
                            MakeTokenEdge(1, 2, 0, "b", 1)});
  at_separators.states.AddEdge(
      decoder_testing::MakeTestState(0, 1, 0, 0, nullptr));
  setting.set_words_end_at_separators_only(true);
  at_separators.Make(setting);
  at_separators.DecodeAll();
  ASSERT_EQ(at_separators.model.inputs.size(), 2u);
  EXPECT_FALSE(at_separators.model.inputs[1].input.can_start_word);
}

TEST(BFSDictionaryStateDecoderTest, SettingsBecomeIteratorOptions) {
  BFSHarness h({MakeTokenEdge(0, 1, 0, "a", 1)});
  proto::SubStateDecoderSetting setting;
  setting.set_lookup_type(proto::SubStateDecoderSetting::PREFIX);
  setting.set_min_prefix_length(2);
  setting.set_confident_token_ratio(0.5f);
  setting.set_wildcard(3);
  setting.set_first_label(5);
  setting.set_last_label(9);
  setting.set_record_best_paths(true);
  setting.set_completion_score_offset(-1.5f);
  setting.set_path_pruner_name("Bogus");
  proto::DecoderSetting decoder_setting;
  decoder_setting.set_max_state_lattice_in_edges(7);
  absl::CaptureLogSink capture;
  BFSDictionaryStateDecoder& decoder = h.Make(setting, decoder_setting);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Invalid path based pruning arbiter name: Bogus"));
  ASSERT_EQ(h.model.bfs_options.size(), 1u);
  const GenerationModelInterface::BFSIteratorOptions& options =
      h.model.bfs_options[0];
  EXPECT_EQ(options.lookup_type, DictionaryInterface::kPrefixMatch);
  EXPECT_EQ(options.trie_search_option_1, 2);
  EXPECT_NE(options.trie_pointer_option, nullptr);
  EXPECT_EQ(options.trie_search_option_2, 3);
  EXPECT_EQ(options.trie_search_option_3, 5);
  EXPECT_EQ(options.trie_search_option_4, 9);
  EXPECT_FLOAT_EQ(options.non_exact_match_penalty, -1.5f);
  EXPECT_EQ(options.best_path_recorder, &h.from_start);
  EXPECT_EQ(options.max_entries, 7);
  EXPECT_EQ(h.model.pruner_factory, &decoder);
  EXPECT_EQ(decoder.CreatePruner(), nullptr);
  // Decoding runs without a state pruner.
  h.DecodeAll();
  EXPECT_EQ(h.model.inputs.size(), 1u);

  // Exact lookups have no ratio arbiter, but the pinyin one stands alone.
  setting.set_lookup_type(proto::SubStateDecoderSetting::EXACT_MATCH);
  EXPECT_EQ(h.Make(setting).options().trie_pointer_option, nullptr);
  decoder_setting.set_pinyin_initial_optimization_level(
      proto::DecoderSetting::MODERATE_OPTIMIZATION);
  decoder_setting.set_path_score_beam(2.0f);
  BFSDictionaryStateDecoder& pinyin = h.Make(setting, decoder_setting);
  EXPECT_NE(pinyin.options().trie_pointer_option, nullptr);
  std::unique_ptr<BFSPrunerInterface> pruner(pinyin.CreatePruner());
  EXPECT_NE(pruner, nullptr);
}

TEST(BFSPathPoliciesTest, LatinStatePrunerWeighsCorrectionsByLength) {
  struct Case {
    int units, corrections;
    bool pruned;
  };
  const Case cases[] = {{1, 0, false}, {1, 1, true},  {3, 1, false},
                        {3, 2, true},  {5, 2, false}, {5, 3, true}};
  const LatinPathBasedStatePruner pruner;
  for (const Case& c : cases) {
    BFSDictionaryStateDecoder::TokenPathInfo info;
    info.input_unit_count = c.units;
    info.correction_count = c.corrections;
    EXPECT_EQ(pruner.ShouldPrune(info), c.pruned)
        << c.units << " units, " << c.corrections << " corrections";
  }
}

TEST(BFSPathPoliciesTest, RatioArbitersCountConfidentTokens) {
  TokenLattice tokens(4);
  tokens.AddEdge(MakeTokenEdge(0, 1, 0, "a", 1, true));
  tokens.AddEdge(MakeTokenEdge(1, 2, 0, "b", 1));
  const NormalDecodingPathArbiter normal(tokens, 0.5f);
  BFSIteratorInput input;
  input.end_vertex = 1;
  EXPECT_EQ(normal.GetNewTag(0x0102, input), 0x0203u);
  input.end_vertex = 2;
  EXPECT_EQ(normal.GetNewTag(0x0102, input), 0x0103u);
  EXPECT_TRUE(normal.ShouldAppendInput(0, input));
  // 0.5 x 4 tokens is not below 2 confident ones, but below 3.
  EXPECT_FALSE(normal.ShouldTriggerPrefixMatch(1, 0x0204));
  EXPECT_TRUE(normal.ShouldTriggerPrefixMatch(1, 0x0304));

  const LazyDecodingPathArbiter lazy(tokens, 0.5f, false);
  EXPECT_TRUE(lazy.ShouldTriggerPrefixMatch(2, 0x0304));
  EXPECT_FALSE(lazy.ShouldTriggerPrefixMatch(1, 0x0304));
  EXPECT_FALSE(lazy.ShouldTriggerPrefixMatch(2, 0x0204));
  const LazyDecodingPathArbiter shifted(tokens, 0.5f, true);
  EXPECT_TRUE(shifted.ShouldTriggerPrefixMatch(1, 0x0304));
}

TEST(BFSPathPoliciesTest, PinyinArbiterSwitchesPatternAtMostOnce) {
  const std::string initial = "z\xFF";
  const std::string full = "zhang";
  const PinyinInitialPathArbiter arbiter(nullptr);
  // The number of inputs the arbiter lets through, in order.
  const auto accepted = [&arbiter](const std::vector<std::string>& texts) {
    uint32_t tag = 0;
    size_t count = 0;
    for (const std::string& text : texts) {
      BFSIteratorInput input;
      input.query = text;
      if (!arbiter.ShouldAppendInput(tag, input)) break;
      tag = arbiter.GetNewTag(tag, input);
      ++count;
    }
    return count;
  };
  EXPECT_EQ(accepted({initial, full, initial}), 2u);
  EXPECT_EQ(accepted({full, full, initial, initial}), 4u);
  EXPECT_EQ(accepted({full, initial, full}), 2u);
  EXPECT_EQ(accepted({initial, initial, full, full}), 4u);
  EXPECT_TRUE(arbiter.ShouldTriggerPrefixMatch(0, 0));
}

TEST(BFSPathPoliciesTest, ScorePrunerLearnsTheBestPathsItKeeps) {
  BFSPathPruner pruner(1.0f);
  EXPECT_FALSE(pruner.CanPrune(0, 1, -0.5f));
  EXPECT_TRUE(pruner.CanPrune(0, 1, -2.0f));
  EXPECT_FALSE(pruner.CanPrune(0, 1, -1.25f));
  pruner.ResetFrom(1);
  EXPECT_FALSE(pruner.CanPrune(0, 1, -2.0f));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
