#include "i18n/input/engine/hmm/internal/decoder/skippable_viterbi_decoder.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using decoder_testing::MakeTestState;
using decoder_testing::PathWordDelegate;
using decoder_testing::TableStateProvider;

constexpr int32_t kSkip = SkippableViterbiDecoder::kSkippableWordId;

const JointDecodingState& AsJoint(const DecodingState* state) {
  EXPECT_NE(state->flags & kStateJoint, 0);
  return *static_cast<const JointDecodingState*>(state);
}

class SkippableViterbiDecoderTest : public ::testing::Test {
 protected:
  SkippableViterbiDecoderTest() {
    lib::viterbi::ViterbiDecoderOptions options;
    options.n_best_size = 5;
    decoder_.Initialize(options, &delegate_);
    decoder_.ResetFrom(0);
  }

  DecodingState State(int start, int end, float path_score, float word_score,
                      int32_t lm_word_id) {
    DecodingState state =
        MakeTestState(start, end, path_score, word_score, &provider_,
                      lm_word_id);
    state.entry_id = 1000 + lm_word_id;
    return state;
  }
  void Name(const DecodingState& state, const std::string& word) {
    provider_.words[&state] = word;
  }
  void Add(const DecodingState& state) {
    decoder_.AddState(state.start_vertex, state.end_vertex, &state);
  }

  // "score:word word" of each path; a joint state shows as "[w+w]".
  std::vector<std::string> Paths(int vertex, bool expanded) {
    std::vector<SkippableViterbiDecoder::Path> paths;
    if (expanded) {
      decoder_.GetBestPaths(vertex, &paths);
    } else {
      decoder_.AppendBestPaths(vertex, &paths);
    }
    std::vector<std::string> texts;
    for (const auto& path : paths) {
      std::string text = absl::StrCat(path.score, ":");
      for (const DecodingState* state : path.states) {
        if (state != path.states.front()) text += " ";
        text += WordOf(state);
      }
      texts.push_back(text);
    }
    return texts;
  }
  std::string WordOf(const DecodingState* state) {
    if ((state->flags & kStateJoint) == 0) {
      std::string word;
      state->GetWord(&word);
      return word;
    }
    std::string words;
    for (const DecodingState* part : AsJoint(state).states) {
      words += (words.empty() ? "[" : "+") + WordOf(part);
    }
    return words + "]";
  }
  std::vector<std::string> Prepared() {
    std::vector<std::string> words;
    for (const DecodingState* state : delegate_.prepared) {
      words.push_back(absl::StrCat(WordOf(state), "@", state->start_vertex,
                                   "-", state->end_vertex));
    }
    return words;
  }

  TableStateProvider provider_;
  PathWordDelegate delegate_;
  SkippableViterbiDecoder decoder_;
};

TEST_F(SkippableViterbiDecoderTest, SkippableStateJoinsTheNextState) {
  DecodingState skipped = State(0, 2, -0.5f, -1, kSkip);
  DecodingState word = State(2, 5, -0.25f, -2, 20);
  word.flags = kStateExactMatch;
  word.extra_payload = 9;
  Name(skipped, "s");
  Name(word, "w");
  Add(skipped);
  EXPECT_THAT(delegate_.prepared, IsEmpty());
  Add(word);
  decoder_.FinishAddState(5);

  ASSERT_EQ(delegate_.prepared.size(), 1u);
  const JointDecodingState& joint = AsJoint(delegate_.prepared[0]);
  EXPECT_THAT(joint.states, ElementsAre(&skipped, &word));
  EXPECT_EQ(joint.lm_word_id, 20);
  EXPECT_EQ(joint.entry_id, 1020u);
  EXPECT_EQ(joint.provider, &provider_);
  EXPECT_EQ(joint.path_score, -0.25f);
  EXPECT_EQ(joint.word_score, -3.75f);
  EXPECT_EQ(joint.extra_payload, 9u);
  EXPECT_EQ(joint.flags, kStateExactMatch | kStateJoint);
  EXPECT_EQ(joint.start_vertex, 0);
  EXPECT_EQ(joint.end_vertex, 5);

  EXPECT_THAT(Paths(5, /*expanded=*/true), ElementsAre("-4:s w"));
  EXPECT_THAT(Paths(5, /*expanded=*/false), ElementsAre("-4:[s+w]"));
  EXPECT_TRUE(decoder_.HasBestPathEndAt(5));
  EXPECT_FALSE(decoder_.HasBestPathEndAt(2));
}

// n1 [0, 2], skippable k1 [2, 3] and k0 [0, 3], then n2 [3, 6]: vertex 3
// ends no non-skippable state, so n2 goes on only behind k0 (from 0) and
// behind k1 (from 2, where n1 ends), in that order.
TEST_F(SkippableViterbiDecoderTest, EveryChainBackToANonSkippableEnd) {
  const DecodingState n1 = State(0, 2, 0, -1, 20);
  const DecodingState k1 = State(2, 3, 0, -1, kSkip);
  const DecodingState k0 = State(0, 3, 0, -3, kSkip);
  const DecodingState n2 = State(3, 6, 0, -1, 21);
  Name(n1, "n1");
  Name(k1, "k1");
  Name(k0, "k0");
  Name(n2, "n2");
  for (const DecodingState* state : {&n1, &k1, &k0, &n2}) Add(*state);
  decoder_.FinishAddState(6);

  EXPECT_THAT(Prepared(),
              ElementsAre("n1@0-2", "[k0+n2]@0-6", "[k1+n2]@2-6"));
  EXPECT_THAT(Paths(6, /*expanded=*/true),
              ElementsAre("-3:n1 k1 n2", "-4:k0 n2"));
  EXPECT_THAT(Paths(6, /*expanded=*/false),
              ElementsAre("-3:n1 [k1+n2]", "-4:[k0+n2]"));
}

TEST_F(SkippableViterbiDecoderTest, FirstSkippableStateOfASpanStays) {
  const DecodingState first = State(0, 2, 0, -1, kSkip);
  const DecodingState second = State(0, 2, 0, -0.5f, kSkip);
  const DecodingState word = State(2, 3, 0, -1, 20);
  const DecodingState alone = State(0, 1, 0, -1, 21);
  const DecodingState trailing = State(3, 4, 0, -1, kSkip);
  Name(first, "first");
  Name(second, "second");
  Name(word, "w");
  Name(alone, "alone");
  for (const DecodingState* state : {&alone, &first, &second, &word, &trailing}) {
    Add(*state);
  }
  decoder_.FinishAddState(4);

  // A one-state chain goes on as the state itself.
  ASSERT_EQ(delegate_.prepared.size(), 2u);
  EXPECT_EQ(delegate_.prepared[0], &alone);
  EXPECT_THAT(AsJoint(delegate_.prepared[1]).states, ElementsAre(&first, &word));
  // A skippable state that nothing follows never reaches the search.
  EXPECT_FALSE(decoder_.HasBestPathEndAt(4));
  EXPECT_THAT(Paths(3, /*expanded=*/true), ElementsAre("-2:first w"));
}

TEST_F(SkippableViterbiDecoderTest, ResetForgetsWhatEndsAtTheVertexOrLater) {
  const DecodingState k = State(0, 2, 0, -1, kSkip);
  const DecodingState n1 = State(2, 3, 0, -1, 20);
  const DecodingState k2 = State(3, 4, 0, -1, kSkip);
  const DecodingState n2 = State(4, 5, 0, -1, 21);
  const DecodingState n3 = State(3, 6, 0, -2, 22);
  Name(k, "k");
  Name(n1, "n1");
  Name(k2, "k2");
  Name(n2, "n2");
  Name(n3, "n3");
  for (const DecodingState* state : {&k, &n1, &k2, &n2}) Add(*state);
  decoder_.FinishAddState(5);
  ASSERT_THAT(Prepared(), ElementsAre("[k+n1]@0-3", "[k2+n2]@3-5"));

  decoder_.ResetFrom(3);
  delegate_.prepared.clear();
  // k ends before 3 and is joined again; n2 finds neither k2 nor an end of
  // a non-skippable state at 4.
  Add(n1);
  Add(n3);
  Add(n2);
  decoder_.FinishAddState(6);
  EXPECT_THAT(Prepared(), ElementsAre("[k+n1]@0-3", "n3@3-6"));
  EXPECT_THAT(Paths(6, /*expanded=*/true), ElementsAre("-4:k n1 n3"));
  EXPECT_FALSE(decoder_.HasBestPathEndAt(5));
}

// The joint state lives as long as the node that points to it (at the end
// vertex it was added with), whatever its last state's own end vertex says.
TEST_F(SkippableViterbiDecoderTest, JointStateLivesAsLongAsItsNode) {
  const DecodingState k = State(0, 2, 0, -1, kSkip);
  for (int16_t stated_end : {9, -1}) {
    DecodingState n = State(2, 5, 0, -1, 20);
    n.end_vertex = stated_end;
    Name(k, "k");
    Name(n, "n");
    decoder_.ResetFrom(0);
    decoder_.AddState(0, 2, &k);
    decoder_.AddState(2, 5, &n);
    decoder_.FinishAddState(5);
    decoder_.ResetFrom(7);
    EXPECT_THAT(Paths(5, /*expanded=*/true), ElementsAre("-2:k n"))
        << stated_end;
  }
}

TEST_F(SkippableViterbiDecoderTest, RefusesBadRangesAndForeignJointStates) {
  DecodingState flagged = State(0, 1, 0, -1, 20);
  flagged.flags = kStateJoint;
  const DecodingState word = State(0, 1, 0, -1, kSkip);
  absl::CaptureLogSink log;
  decoder_.AddState(1, 1, &word);
  decoder_.AddState(-2, 1, &word);
  decoder_.AddState(0, 1, &flagged);
  decoder_.AddState(0, 1, nullptr);
  EXPECT_THAT(log.Messages(), ElementsAre("Invalid vertex range: 1, 1",
                                          "Invalid vertex range: -2, 1"));
  decoder_.FinishAddState(1);
  EXPECT_THAT(delegate_.prepared, IsEmpty());
  EXPECT_FALSE(decoder_.HasBestPathEndAt(1));
}

TEST(SkippableViterbiDecoderWithoutSearchTest, JoinsButFindsNothing) {
  TableStateProvider provider;
  const DecodingState skipped = MakeTestState(0, 2, 0, -1, &provider, kSkip);
  const DecodingState word = MakeTestState(2, 3, 0, -1, &provider, 20);
  SkippableViterbiDecoder decoder;
  decoder.AddState(0, 2, &skipped);
  decoder.AddState(2, 3, &word);
  decoder.FinishAddState(3);
  std::vector<SkippableViterbiDecoder::Path> paths(2);
  decoder.GetBestPaths(3, &paths);
  EXPECT_THAT(paths, IsEmpty());
  EXPECT_FALSE(decoder.HasBestPathEndAt(3));
  decoder.ResetFrom(0);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
