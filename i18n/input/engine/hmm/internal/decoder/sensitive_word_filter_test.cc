#include "i18n/input/engine/hmm/internal/decoder/sensitive_word_filter.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::BlacklistOf;
using decoder_testing::MakeTestState;
using decoder_testing::ScriptedViterbiDecoder;
using decoder_testing::TableStateProvider;

// Input "a b c d" (one edge per step), states "ab" (0-2) and "cd" (2-4)
// with the best paths ab at 2 and ab cd at 4, and a prediction dictionary
// of the words x, y, cy and bcx.
class SensitiveWordFilterTest : public ::testing::Test {
 protected:
  SensitiveWordFilterTest()
      : model_(&data_manager_, &setting_manager_, "E", "u",
               proto::PREDICTION_DICTIONARY_DATA_SETTING) {
    data_manager_.Add(
        "words", static_dictionary_testing::MakeSingleTrieStaticDictionary(
                     {{"x", "x"}, {"y", "y"}, {"cy", "cy"}, {"bcx", "bcx"}}));
    model_.OnSettingChanged(
        proto::PREDICTION_DICTIONARY_DATA_SETTING,
        generation_model_testing::DictionarySettingOf(
            {{"words", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}}));
    const char* steps[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) AddInput(i, i + 1, steps[i]);
    separators_.set_separator_at(0, WORD_SEPARATOR);
    ab_ = MakeTestState(0, 2, 0, 0, &provider_);
    cd_ = MakeTestState(2, 4, 0, 0, &provider_);
    viterbi_.AddPath(2, {&ab_});
    viterbi_.AddPath(4, {&ab_, &cd_});
  }

  void AddInput(int start, int end, const std::string& text) {
    input_.AddEdge(InputEdge(-1, 0, 0, text, static_cast<int16_t>(start),
                             static_cast<int16_t>(end)));
  }
  // Prepares the filter over a blacklist of the words.
  void PrepareWith(const std::map<std::string, int>& flags) {
    blacklist_ = BlacklistOf(flags);
    filter_.set_blacklist(blacklist_.get());
    filter_.Prepare();
  }

  generation_model_testing::InMemoryDataManager data_manager_;
  SettingManager setting_manager_;
  GenerationModel model_;
  InputLattice input_{4};
  SeparatorManager separators_;
  TableStateProvider provider_;
  DecodingState ab_, cd_;
  ScriptedViterbiDecoder viterbi_;
  std::unique_ptr<BloomFilterBlacklist> blacklist_;
  SensitiveWordFilter filter_{&input_, &viterbi_, &model_, &separators_};
};

TEST_F(SensitiveWordFilterTest, WithoutBlacklistNothingIsFiltered) {
  const std::unique_ptr<BloomFilterBlacklist> listed = BlacklistOf({{"x", 2}});
  filter_.set_blacklist(listed.get());
  filter_.Prepare();
  EXPECT_TRUE(filter_.ShouldFilter("x"));
  filter_.set_blacklist(nullptr);
  filter_.Prepare();
  EXPECT_TRUE(filter_.ShouldPerformPrediction());
  EXPECT_FALSE(filter_.ShouldFilter("x"));
}

TEST_F(SensitiveWordFilterTest, CachesTheInputTextByVertex) {
  PrepareWith({});
  EXPECT_EQ(filter_.GetInputString(0, 4), "abcd");
  EXPECT_EQ(filter_.GetInputString(1, 3), "bc");
  EXPECT_EQ(filter_.GetInputString(3, 5), "");
  EXPECT_EQ(filter_.GetInputString(3, 1), "");
}

TEST_F(SensitiveWordFilterTest, MarkFourAtTheLastVertexSuppressesPrediction) {
  PrepareWith({{"cd", 4}});
  EXPECT_FALSE(filter_.ShouldPerformPrediction());
  EXPECT_TRUE(filter_.ShouldFilter("y"));
  EXPECT_TRUE(filter_.ShouldFilter("not in the dictionary"));
  // Ending before the last vertex the mark only makes the vertex sensitive.
  PrepareWith({{"ab", 4}, {"x", 1}});
  EXPECT_TRUE(filter_.ShouldPerformPrediction());
  EXPECT_TRUE(filter_.ShouldFilter("x"));
  EXPECT_FALSE(filter_.ShouldFilter("y"));
}

TEST_F(SensitiveWordFilterTest, WordFlagsAgainstSensitiveVertices) {
  const struct {
    std::map<std::string, int> flags;
    const char* word;
    bool filtered;
  } cases[] = {
      // Level 1 filters only at a sensitive vertex; "ab" makes vertex 2
      // sensitive and the best path carries it to vertex 4.
      {{{"x", 1}}, "x", false},
      {{{"x", 1}, {"ab", 1}}, "x", true},
      {{{"x", 1}, {"abcd", 1}}, "x", true},
      {{{"x", 2}}, "x", true},
      // The word joined to the input before it, over the last states.
      {{{"cdx", 2}}, "x", true},
      {{{"abcdx", 2}}, "x", true},
      {{{"cdx", 1}}, "x", false},
      {{{"cdx", 1}, {"ab", 1}}, "x", true},
      // Only dictionary words are looked up.
      {{{"z", 2}}, "z", false},
  };
  for (const auto& c : cases) {
    PrepareWith(c.flags);
    EXPECT_TRUE(filter_.ShouldPerformPrediction());
    EXPECT_EQ(filter_.ShouldFilter(c.word), c.filtered)
        << c.word << " after " << c.flags.begin()->first;
    // Any number of words after one preparation.
    EXPECT_EQ(filter_.ShouldFilter(c.word), c.filtered);
  }
}

TEST_F(SensitiveWordFilterTest, CompletionPathsNeitherMarkNorCarry) {
  provider_.types[&cd_] = proto::CandidateStatus::AUTO_COMPLETION;
  PrepareWith({{"x", 1}, {"ab", 1}});
  EXPECT_FALSE(filter_.ShouldFilter("x"));
  PrepareWith({{"cd", 4}});
  EXPECT_TRUE(filter_.ShouldPerformPrediction());

  // A later path that is no completion is taken instead.
  const DecodingState d = MakeTestState(3, 4, 0, 0, &provider_);
  const DecodingState abc = MakeTestState(0, 3, 0, 0, &provider_);
  viterbi_.AddPath(4, {&abc, &d});
  PrepareWith({{"d", 4}});
  EXPECT_FALSE(filter_.ShouldPerformPrediction());
}

TEST_F(SensitiveWordFilterTest, DictionaryWalkStartsAfterThePreviousBoundary) {
  PrepareWith({{"bcx", 2}});
  EXPECT_EQ(filter_.FindPreviousSegmentBoundary(), 0);
  EXPECT_FALSE(filter_.ShouldFilter("x"));
  input_.ResetFrom(4);
  PrepareWith({{"bcx", 2}, {"cy", 2}});
  EXPECT_TRUE(filter_.ShouldFilter("x"));
  separators_.set_separator_at(2, WORD_SEPARATOR);
  PrepareWith({{"bcx", 2}, {"cy", 2}});
  EXPECT_EQ(filter_.FindPreviousSegmentBoundary(), 2);
  EXPECT_FALSE(filter_.ShouldFilter("x"));
  EXPECT_TRUE(filter_.ShouldFilter("y"));
}

TEST_F(SensitiveWordFilterTest, PreviousBoundaryIsTheLastHardSeparator) {
  const struct {
    std::vector<SeparatorLevel> levels;
    int vertex_count;
    int boundary;
  } cases[] = {
      {{WORD_SEPARATOR, NO_SEPARATOR, WORD_SEPARATOR, NO_SEPARATOR}, 4, 2},
      {{WORD_SEPARATOR, TOKEN_SEPARATOR, TOKEN_SEPARATOR}, 3, 0},
      {{WORD_SEPARATOR}, 1, 0},
      // Levels beyond the last vertex do not count.
      {{WORD_SEPARATOR, NO_SEPARATOR, NO_SEPARATOR, WORD_SEPARATOR}, 3, 0}};
  for (const auto& c : cases) {
    InputLattice input(4);
    for (int v = 1; v < c.vertex_count; ++v) {
      input.AddEdge(InputEdge(-1, 0, 0, "a", static_cast<int16_t>(v - 1),
                              static_cast<int16_t>(v)));
    }
    SeparatorManager separators;
    for (size_t v = 0; v < c.levels.size(); ++v) {
      separators.set_separator_at(static_cast<int>(v), c.levels[v]);
    }
    const std::unique_ptr<BloomFilterBlacklist> blacklist = BlacklistOf({});
    SensitiveWordFilter filter(&input, &viterbi_, &model_, &separators);
    EXPECT_EQ(filter.FindPreviousSegmentBoundary(), 0);
    filter.set_blacklist(blacklist.get());
    filter.Prepare();
    EXPECT_EQ(filter.FindPreviousSegmentBoundary(), c.boundary)
        << c.vertex_count;
  }
}

TEST_F(SensitiveWordFilterTest, CompactedVertexWithoutInEdgeAddsNoText) {
  InputLattice input(4);
  const char* texts[] = {"a", "b", "cd"};
  const int ends[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    input.AddEdge(InputEdge(-1, 0, 0, texts[i],
                            static_cast<int16_t>(i == 0 ? 0 : ends[i - 1]),
                            static_cast<int16_t>(ends[i])));
  }
  const std::unique_ptr<BloomFilterBlacklist> blacklist =
      BlacklistOf({{"cdx", 2}});
  SensitiveWordFilter filter(&input, &viterbi_, &model_, &separators_);
  filter.set_blacklist(blacklist.get());
  filter.Prepare();
  EXPECT_EQ(filter.GetInputString(0, 3), "ab");
  EXPECT_EQ(filter.GetInputString(2, 4), "cd");
  EXPECT_EQ(filter.GetInputString(0, 4), "abcd");
  EXPECT_TRUE(filter.ShouldFilter("x"));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
