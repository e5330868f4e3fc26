#include "i18n/input/engine/hmm/internal/decoder/confident_state_decoder.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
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

constexpr uint64_t kInitialToken = uint64_t{1} << 21;

// Everything a confident decoder works on; edges enter the token lattice in
// the order given, which is the order the decoder reads them in.
struct ConfidentHarness {
  explicit ConfidentHarness(const std::vector<TokenEdge>& edges) {
    for (const TokenEdge& edge : edges) tokens.AddEdge(edge);
  }

  ConfidentStateDecoder& Make(const proto::SubStateDecoderSetting& setting) {
    decoder = std::make_unique<ConfidentStateDecoder>(
        tokens, &model, separators, selection, nullptr, &from_start, &to_end,
        nullptr, 0, 0, 0, 0, 0, false, &buckets, &states, setting);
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
  std::vector<short> PathOf(const DecodingState& state) const {
    const short* indices = GetTokenPath(buckets, state);
    if (indices == nullptr) return {-1};
    return {indices, indices + TokenPathLength(state.token_path)};
  }

  TokenLattice tokens{8};
  SeparatorManager separators;
  TokenSelectionManager selection{&tokens};
  LatticeBestPathFromStartRecorder from_start;
  LatticeBestPathToEndRecorder to_end{8};
  TokenPathBuckets buckets;
  DecodingStateLattice states{8};
  TableGenerationModel model;
  std::unique_ptr<ConfidentStateDecoder> decoder;
};

proto::SubStateDecoderSetting TokenPathSetting(bool use_dictionary) {
  proto::SubStateDecoderSetting setting;
  setting.set_type(proto::SubStateDecoderSetting::CONFIDENT_STATE_DECODER);
  setting.set_use_dictionary_states(use_dictionary);
  setting.set_use_token_path_fallback(true);
  setting.set_input_string_as_word(true);
  return setting;
}

TEST(ConfidentStateDecoderTest, ChainWithFewerInitialsWinsOverBetterRanking) {
  ConfidentHarness h({MakeTokenEdge(0, 1, kInitialToken, "a", 5, true),
                      MakeTokenEdge(1, 2, 0, "b", 5, true),
                      MakeTokenEdge(0, 2, 0, "ab", 1, true)});
  ConfidentStateDecoder& decoder = h.Make(TokenPathSetting(true));
  h.DecodeAll();
  const std::vector<const DecodingState*> at_2 = h.StatesAt(2);
  ASSERT_EQ(at_2.size(), 1u);
  const DecodingState& state = *at_2[0];
  EXPECT_THAT(h.PathOf(state), ElementsAre(1));
  EXPECT_EQ(state.start_vertex, 0);
  EXPECT_EQ(state.flags, 0x308);  // the token lacks bit 24
  EXPECT_FLOAT_EQ(state.word_score, -80.0f);
  EXPECT_FLOAT_EQ(state.score, 1 - 80.0f);
  EXPECT_EQ(state.data_source_mask, 1u << 25);

  EXPECT_EQ(decoder.GetCandidateType(state),
            proto::CandidateStatus::CONFIDENT_TOKEN_PATH);
  uint16_t fingerprint = 0;
  EXPECT_FALSE(decoder.GetWordFingerprint(state, &fingerprint));
  EXPECT_EQ(decoder.GetPrimaryDataSource(state), -1);
  int changed = 0;
  decoder.DecodeFromPostViterbi(0, &changed);
  EXPECT_EQ(changed, 32767);
  // Input strings as words need the token dictionary.
  std::string word;
  EXPECT_FALSE(decoder.GetWord(state, &word));
}

TEST(ConfidentStateDecoderTest, WhichInEdgesTakePartInTheBestChain) {
  struct Case {
    const char* name;
    std::vector<TokenEdge> edges;
    bool use_dictionary;
    short expected_edge;
  };
  const std::vector<Case> cases = {
      {"confident edges shut the others out",
       {MakeTokenEdge(0, 1, 0, "x", 9), MakeTokenEdge(0, 1, 0, "y", 1, true),
        MakeTokenEdge(0, 1, 0, "z", 2, true)},
       true, 2},
      {"without confident edges all count",
       {MakeTokenEdge(0, 1, 0, "x", 1), MakeTokenEdge(0, 1, 0, "y", 3)},
       true, 1},
      {"without the dictionary only the first eligible edge counts",
       {MakeTokenEdge(0, 1, uint64_t{1} << 28, "u", 9),
        MakeTokenEdge(0, 1, 0, "x", 1), MakeTokenEdge(0, 1, 0, "y", 3)},
       false, 1},
  };
  for (const Case& c : cases) {
    ConfidentHarness h(c.edges);
    h.Make(TokenPathSetting(c.use_dictionary));
    h.DecodeAll();
    const std::vector<const DecodingState*> at_1 = h.StatesAt(1);
    ASSERT_EQ(at_1.size(), 1u) << c.name;
    EXPECT_THAT(h.PathOf(*at_1[0]), ElementsAre(c.expected_edge)) << c.name;
  }
}

TEST(ConfidentStateDecoderTest, TokenPathWordsAreTheTokensOwnWords) {
  ConfidentHarness h({MakeTokenEdge(0, 1, 0, "a", 1, true),
                      MakeTokenEdge(1, 2, 0, "b", 1, true),
                      MakeTokenEdge(2, 3, 0, "c", 1, true)});
  h.model.token_words[{0, "a"}] = {{"A", EntryData()}};
  h.model.token_words[{0, "b"}] = {{"B", EntryData()}};
  proto::SubStateDecoderSetting setting = TokenPathSetting(false);
  setting.set_input_string_as_word(false);
  ConfidentStateDecoder& decoder = h.Make(setting);
  h.DecodeAll();
  const std::vector<const DecodingState*> at_2 = h.StatesAt(2);
  ASSERT_EQ(at_2.size(), 1u);
  std::string word;
  ASSERT_TRUE(decoder.GetWord(*at_2[0], &word));
  EXPECT_EQ(word, "AB");
  // "c" is no word, so no chain reaches vertex 3.
  EXPECT_TRUE(h.StatesAt(3).empty());
}

// Vertex 1 is a hard separator; the dictionary paths end at vertex 2.
struct DictionaryHarness : ConfidentHarness {
  DictionaryHarness()
      : ConfidentHarness({MakeTokenEdge(0, 1, 0, "a", 1, true),
                          MakeTokenEdge(1, 2, 0, "b", 1, true),
                          MakeTokenEdge(0, 2, 0, "ab", 1, true)}) {
    separators.set_separator_at(1, WORD_SEPARATOR);
    model.paths[1] = {{{2, 1}}, -1.0f};  // from vertex 0
    model.paths[2] = {{{2, 0}}, -2.0f};  // from the separator
  }
  proto::SubStateDecoderSetting Setting() {
    proto::SubStateDecoderSetting setting;
    setting.set_use_token_path_fallback(false);
    return setting;
  }
};

TEST(ConfidentStateDecoderTest, DictionaryPathsMustStartAtTheHardSeparator) {
  DictionaryHarness h;
  h.model.bfs_entries[2] = {MakeEntry(10, 1, -1.0f), MakeEntry(11, 2, -5.0f)};
  h.Make(h.Setting());
  h.DecodeAll();
  const std::vector<const DecodingState*> at_2 = h.StatesAt(2);
  ASSERT_EQ(at_2.size(), 1u);
  EXPECT_EQ(at_2[0]->lm_word_id, 11);
  EXPECT_EQ(at_2[0]->start_vertex, 1);
  EXPECT_THAT(h.PathOf(*at_2[0]), ElementsAre(0));

  // The iterator was fed the edges, starting words only at the separator.
  std::vector<std::string> starting;
  for (const auto& recorded : h.model.inputs) {
    if (recorded.input.can_start_word) starting.push_back(recorded.query);
  }
  EXPECT_THAT(starting, ElementsAre("a", "b"));

  DictionaryHarness only_before;
  only_before.model.bfs_entries[2] = {MakeEntry(10, 1, -1.0f)};
  only_before.Make(only_before.Setting());
  only_before.DecodeAll();
  EXPECT_TRUE(only_before.StatesAt(2).empty());
}

TEST(ConfidentStateDecoderTest, BestCleanEntryBeatsABetterUncleanOne) {
  DictionaryHarness h;
  EntryData personal = MakeEntry(14, 2, 0.0f);
  personal.data_source_mask = 1u << 4;
  EntryData clean_best = MakeEntry(13, 2, -3.0f, /*flags=*/2);
  clean_best.key_score = -0.5f;
  clean_best.user_score = -1.0f;
  h.model.bfs_entries[2] = {personal, MakeEntry(11, 2, -1.0f, /*flags=*/1),
                            MakeEntry(12, 2, -5.0f), clean_best};
  h.model.primary_sources[13] = 3;
  h.model.token_words[{0, "b"}] = {
      {"B1", MakeEntry(1, 0, -2.0f)}, {"B2", personal},
      {"B3", MakeEntry(3, 0, -1.5f)}};
  ConfidentStateDecoder& decoder = h.Make(h.Setting());
  h.DecodeAll();
  const std::vector<const DecodingState*> at_2 = h.StatesAt(2);
  ASSERT_EQ(at_2.size(), 1u);
  const DecodingState& state = *at_2[0];
  EXPECT_EQ(state.lm_word_id, 13);
  EXPECT_FLOAT_EQ(state.score, -0.5f - 2.0f - 3.0f);
  EXPECT_FLOAT_EQ(state.path_score, -2.5f);
  EXPECT_EQ(state.flags, 0x200 | 0x100 | 0x2 | 0x1 | 0x8 | 0x10);
  EXPECT_EQ(state.data_source_mask, 1u << 25);
  EXPECT_EQ(decoder.GetPrimaryDataSource(state), 3);
  std::string word;
  ASSERT_TRUE(decoder.GetWord(state, &word));
  EXPECT_EQ(word, "B3");
}

TEST(ConfidentStateDecoderTest, ResetFromRedecodesAfterTheLastAnchorInPlace) {
  for (const bool use_anchors : {true, false}) {
    ConfidentHarness h({MakeTokenEdge(0, 1, 0, "a", 1, true),
                        MakeTokenEdge(1, 2, 0, "b", 1, true),
                        MakeTokenEdge(1, 3, 0, "bc", 1, true)});
    proto::SubStateDecoderSetting setting = TokenPathSetting(false);
    setting.set_incremental_decoding(use_anchors);
    ConfidentStateDecoder& decoder = h.Make(setting);
    h.DecodeAll();
    ASSERT_EQ(h.StatesAt(2).size(), 1u);
    EXPECT_FLOAT_EQ(h.StatesAt(2)[0]->path_score, 2.0f);

    h.tokens.mutable_in_edge_at(2, 0)->score = -7.0f;
    decoder.ResetFrom(3);
    const std::vector<const DecodingState*> at_2 = h.StatesAt(2);
    ASSERT_EQ(at_2.size(), 1u) << use_anchors;
    EXPECT_FLOAT_EQ(at_2[0]->path_score, use_anchors ? -6.0f : 2.0f);
  }
}

TEST(ConfidentStateDecoderTest, NewModelRefusesLaterVerticesUntilTheStart) {
  ConfidentHarness h({MakeTokenEdge(0, 1, 0, "a", 1, true),
                      MakeTokenEdge(1, 2, 0, "b", 1, true)});
  ConfidentStateDecoder& decoder = h.Make(TokenPathSetting(false));
  decoder.SetGenerationModel(&h.model);
  absl::CaptureLogSink capture;
  decoder.DecodeVertexPreViterbi(2);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Must decode from start vertex if generation model "
                          "is reset, 2"));
  EXPECT_TRUE(h.StatesAt(2).empty());
  h.DecodeAll();
  EXPECT_EQ(h.StatesAt(2).size(), 1u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
