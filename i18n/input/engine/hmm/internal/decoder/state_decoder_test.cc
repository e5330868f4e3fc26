#include "i18n/input/engine/hmm/internal/decoder/state_decoder.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/confident_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/dictionary_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/t13n_dictionary_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/unknown_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::TablePathFactory;
using state_decoder_testing::MakeEntry;
using state_decoder_testing::MakeTokenEdge;
using state_decoder_testing::TableGenerationModel;
using ::testing::ElementsAre;

constexpr uint64_t kUnknownTokenId = uint64_t{1} << 28;
using SubType = proto::SubStateDecoderSetting;

// The input "x y z" with one input edge per step, a token lattice over it
// and a state decoder with its engine-side companions.
class StateDecoderTest : public ::testing::Test {
 protected:
  StateDecoderTest() {
    proto::DecoderSetting input_setting;
    input_setting.set_max_input_lattice_in_edges(4);
    input_.ResetDecoderSetting(input_setting);
    for (const char* step : {"x", "y", "z"}) input_.Push({{step, -1.0f, 0}}, 0);
    decoder_.set_state_selection_manager(&state_selection_);
    decoder_.set_token_builder(&builder_);
  }

  void AddTokenEdge(const TokenEdge& edge, std::vector<short> input_path) {
    tokens_.AddEdge(edge);
    input_paths_.paths[{edge.start_vertex, edge.end_vertex}] =
        std::move(input_path);
  }

  static proto::DecoderSetting SettingOf(const std::vector<int>& types) {
    proto::DecoderSetting setting;
    setting.set_max_state_lattice_in_edges(8);
    for (const int type : types) {
      setting.add_sub_state_decoder_setting()->set_type(
          static_cast<SubType::SubStateDecoderType>(type));
    }
    return setting;
  }

  std::vector<const DecodingState*> StatesAt(int vertex) const {
    std::vector<const DecodingState*> found;
    const DecodingStateLattice::InEdges* list =
        decoder_.state_lattice().in_edges(vertex);
    for (size_t i = 0; list != nullptr && i < list->size(); ++i) {
      found.push_back(&list->elements()[i]);
    }
    return found;
  }

  size_t StateCount() const {
    size_t count = 0;
    for (int v = 0; v < decoder_.state_lattice().vertex_count(); ++v) {
      count += StatesAt(v).size();
    }
    return count;
  }

  InputDecoder input_;
  TokenLattice tokens_{8};
  SeparatorManager separators_;
  TokenSelectionManager token_selection_{&tokens_};
  LatticeBestPathFromStartRecorder from_start_;
  LatticeBestPathToEndRecorder to_end_{8};
  LatticeBestPathToEndRecorder second_to_end_{8};
  ViterbiDecoder viterbi_;
  TableGenerationModel model_;
  StateDecoder decoder_{tokens_,   &model_,          &model_,
                        separators_, &viterbi_,      token_selection_,
                        &from_start_, &to_end_,       &second_to_end_};
  StateSelectionManager state_selection_{&decoder_.state_lattice()};
  TablePathFactory<TokenEdge, InputLattice> input_paths_{
      &input_.input_lattice()};
  TokenBuilder builder_{&input_.input_lattice(), &tokens_, &input_paths_,
                        &decoder_, &token_selection_, nullptr};
};

TEST_F(StateDecoderTest, SubDecodersFollowTheSettingAndRunInItsOrder) {
  AddTokenEdge(MakeTokenEdge(0, 1, kUnknownTokenId, "x", 1), {0});
  {
    decoder_.ResetDecoderSetting(SettingOf({}));
    decoder_.DecodeFromPreViterbi(0);
    EXPECT_EQ(StateCount(), 0u);
    int changed = 0;
    decoder_.DecodeFromPostViterbi(0, &changed);
    EXPECT_EQ(changed, 32767);
  }

  absl::CaptureLogSink capture;
  decoder_.ResetDecoderSetting(SettingOf({8, 3, 7, 5, 8, 0, 4, 6}));
  EXPECT_THAT(capture.Messages(), ElementsAre("Unknown decoder type : 3",
                                              "Unknown decoder type : 5",
                                              "Unknown decoder type : 0"));
  const auto& subs = decoder_.sub_decoders();
  ASSERT_EQ(subs.size(), 5u);
  EXPECT_NE(dynamic_cast<UnknownStateDecoder*>(subs[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<ConfidentStateDecoder*>(subs[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<UnknownStateDecoder*>(subs[2].get()), nullptr);
  const StateDecoderBase& dictionary = *subs[3];
  const StateDecoderBase& t13n = *subs[4];
  EXPECT_EQ(typeid(dictionary), typeid(DictionaryStateDecoder));
  EXPECT_EQ(typeid(t13n), typeid(T13nDictionaryStateDecoder));

  decoder_.DecodeFromPreViterbi(0);
  const std::vector<const DecodingState*> at_1 = StatesAt(1);
  ASSERT_EQ(at_1.size(), 2u);
  EXPECT_EQ(at_1[0]->provider, subs[0].get());
  EXPECT_EQ(at_1[1]->provider, subs[2].get());

  // From beyond the last vertex nothing is decoded; from 0 all again.
  decoder_.DecodeFromPreViterbi(5);
  EXPECT_EQ(StateCount(), 2u);
  decoder_.DecodeFromPreViterbi(0);
  EXPECT_EQ(StateCount(), 2u);
  decoder_.ResetFrom(1);
  EXPECT_EQ(StateCount(), 0u);
}

TEST_F(StateDecoderTest, UnknownTokensSinceTheLastHardSeparator) {
  separators_.set_separator_at(2, WORD_SEPARATOR);
  TokenEdge other_language = MakeTokenEdge(1, 2, kUnknownTokenId, "q", 1);
  other_language.token.language = 7;
  AddTokenEdge(MakeTokenEdge(0, 1, kUnknownTokenId, "x", 1), {0});
  AddTokenEdge(other_language, {0});
  AddTokenEdge(MakeTokenEdge(0, 2, kUnknownTokenId, "xy", 1), {0, 0});
  AddTokenEdge(MakeTokenEdge(1, 3, kUnknownTokenId, "yz", 1), {0, 0});
  AddTokenEdge(MakeTokenEdge(2, 3, kUnknownTokenId, "z", 1), {0});
  AddTokenEdge(MakeTokenEdge(2, 3, 0, "known", 1), {0});
  proto::DecoderSetting setting = SettingOf({8});
  setting.mutable_sub_state_decoder_setting(0)->add_token_language(26);
  decoder_.ResetDecoderSetting(setting);
  decoder_.DecodeFromPreViterbi(0);

  std::vector<std::string> words;
  for (int v = 1; v <= 3; ++v) {
    for (const DecodingState* state : StatesAt(v)) {
      std::string word;
      ASSERT_TRUE(state->GetWord(&word));
      words.push_back(word);
      EXPECT_EQ(state->flags, 0x030C);
      EXPECT_FLOAT_EQ(state->path_score, -80.0f);
      EXPECT_FLOAT_EQ(state->word_score, -80.0f);
      EXPECT_FLOAT_EQ(state->score, -80.0f);
      EXPECT_EQ(state->entry_id, 1u);
      EXPECT_EQ(state->lm_word_id, 1);
      EXPECT_EQ(state->provider->GetCandidateType(*state),
                proto::CandidateStatus::UNKNOWN_STATE_CANDIDATE);
      EXPECT_EQ(state->provider->GetPrimaryDataSource(*state), -1);
    }
  }
  // Vertex 0 is no barrier; vertex 2 bars "yz"; "q" has another language.
  EXPECT_THAT(words, ElementsAre("x", "xy", "z"));

  // The token builder walks the states' paths through the state decoder.
  std::vector<Token> state_tokens;
  builder_.GetTokensFromDecodingState(*StatesAt(2)[0], &state_tokens);
  ASSERT_EQ(state_tokens.size(), 1u);
  EXPECT_EQ(state_tokens[0].range.start, 0);
  EXPECT_EQ(state_tokens[0].range.end, 2);
}

TEST_F(StateDecoderTest, ConfidentReadingOfTheInputStrings) {
  AddTokenEdge(MakeTokenEdge(0, 1, 0, "a", 1, true), {0});
  AddTokenEdge(MakeTokenEdge(1, 2, 0, "b", 1, true), {0});
  proto::DecoderSetting setting = SettingOf({SubType::CONFIDENT_STATE_DECODER});
  proto::SubStateDecoderSetting* confident =
      setting.mutable_sub_state_decoder_setting(0);
  confident->set_use_dictionary_states(false);
  confident->set_input_string_as_word(true);
  std::unique_ptr<TokenDictionary> dictionary =
      token_dictionary_testing::MakeTokenDictionary({{"a", 1}});
  ASSERT_NE(dictionary, nullptr);
  decoder_.SetTokenDictionary(dictionary.get());
  decoder_.ResetDecoderSetting(setting);
  decoder_.DecodeFromPreViterbi(0);
  ASSERT_EQ(StatesAt(2).size(), 1u);
  std::string word;
  ASSERT_TRUE(StatesAt(2)[0]->GetWord(&word));
  EXPECT_EQ(word, "xy");
}

TEST_F(StateDecoderTest, TopStatesPerVertexComeFirstWithoutRemovingAny) {
  AddTokenEdge(MakeTokenEdge(0, 1, 0, "x", 1, true), {0});
  model_.paths[1] = {{{1, 0}}, 0.0f};
  for (int i = 0; i < 5; ++i) {
    model_.bfs_entries[1].push_back(MakeEntry(10 + i, 1, -5.0f + i));
  }
  for (const int top : {0, 2}) {
    proto::DecoderSetting setting = SettingOf({SubType::BFS_DICTIONARY_STATE_DECODER});
    setting.set_max_states_per_vertex(top);
    decoder_.ResetDecoderSetting(setting);
    decoder_.DecodeFromPreViterbi(0);
    std::vector<int> order;
    for (const DecodingState* state : StatesAt(1)) {
      order.push_back(state->lm_word_id);
    }
    ASSERT_EQ(order.size(), 5u) << top;
    if (top == 0) {
      EXPECT_THAT(order, ElementsAre(10, 11, 12, 13, 14));
    } else {
      EXPECT_THAT(std::vector<int>(order.begin(), order.begin() + 2),
                  ::testing::UnorderedElementsAre(13, 14));
    }
  }
}

TEST_F(StateDecoderTest, CompactDropsStatesThatCannotReachTheEnd) {
  AddTokenEdge(MakeTokenEdge(0, 1, kUnknownTokenId, "x", 1), {0});
  AddTokenEdge(MakeTokenEdge(0, 2, kUnknownTokenId, "xy", 1), {0, 0});
  AddTokenEdge(MakeTokenEdge(1, 3, kUnknownTokenId, "yz", 1), {0, 0});
  decoder_.ResetDecoderSetting(SettingOf({8}));
  decoder_.DecodeFromPreViterbi(0);
  ASSERT_EQ(StatesAt(2).size(), 1u);
  EXPECT_FALSE(decoder_.Compact({0, 2}));
  EXPECT_EQ(StatesAt(2).size(), 1u);
  EXPECT_TRUE(decoder_.Compact({0, 3}));
  EXPECT_TRUE(StatesAt(2).empty());
  EXPECT_EQ(StatesAt(1).size(), 1u);
  EXPECT_EQ(StatesAt(3).size(), 1u);
}

// The decoders over the engine's generation model and a static dictionary
// of the words "ab", "a" and "b".
TEST_F(StateDecoderTest, DictionaryWordsFromTheGenerationModel) {
  generation_model_testing::InMemoryDataManager data_manager;
  SettingManager setting_manager;
  data_manager.Add("sys", static_dictionary_testing::MakeSingleTrieStaticDictionary(
                              {{"ab", "AB"}, {"a", "A"}, {"b", "B"}}));
  GenerationModel model(&data_manager, &setting_manager, "E", "u",
                        proto::DECODING_DICTIONARY_DATA_SETTING);
  model.OnSettingChanged(proto::DECODING_DICTIONARY_DATA_SETTING,
                         generation_model_testing::DictionarySettingOf(
                             {{"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
                               proto::SYSTEM_DICTIONARY}}));
  AddTokenEdge(MakeTokenEdge(0, 1, 0, "a", 1, true), {0});
  AddTokenEdge(MakeTokenEdge(1, 2, 0, "b", 1, true), {0});
  proto::DecoderSetting setting =
      SettingOf({SubType::BFS_DICTIONARY_STATE_DECODER,
                 SubType::CONFIDENT_STATE_DECODER});
  // Full words may then start inside the input, at vertex 1.
  setting.set_segment_by_viterbi(true);
  decoder_.ResetDecoderSetting(setting);
  decoder_.SetGenerationModel(&model);
  decoder_.DecodeFromPreViterbi(0);

  std::vector<std::string> words;
  for (const DecodingState* state : StatesAt(2)) {
    std::string word;
    ASSERT_TRUE(state->GetWord(&word));
    words.push_back(absl::StrCat(word, " ", state->start_vertex,
                                 IsConfidentTokenPath(*state) ? " confident"
                                                              : ""));
  }
  EXPECT_THAT(words, ::testing::UnorderedElementsAre("AB 0", "B 1",
                                                     "AB 0 confident"));
}

TEST(T13nDictionaryStateDecoderTest, WordsLoseTheSchwaDeletionMarks) {
  TableGenerationModel model;
  model.words = {{1, "ka%m%"}, {2, "%%"}, {3, "kam"}};
  TokenLattice tokens(4);
  SeparatorManager separators;
  TokenSelectionManager selection(&tokens);
  LatticeBestPathFromStartRecorder from_start;
  LatticeBestPathToEndRecorder to_end(4);
  TokenPathBuckets buckets;
  DecodingStateLattice states(4);
  T13nDictionaryStateDecoder decoder(tokens, &model, separators, selection,
                                     &from_start, &to_end, 0, 0, 0, 0, false,
                                     &buckets, &states);
  const std::pair<uint64_t, std::string> cases[] = {
      {1, "kam"}, {2, ""}, {3, "kam"}};
  for (const auto& [entry_id, expected] : cases) {
    DecodingState state;
    state.entry_id = entry_id;
    std::string word = "unchanged";
    ASSERT_TRUE(decoder.GetWord(state, &word)) << entry_id;
    EXPECT_EQ(word, expected) << entry_id;
  }
  DecodingState missing;
  missing.entry_id = 4;
  std::string word;
  EXPECT_FALSE(decoder.GetWord(missing, &word));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
