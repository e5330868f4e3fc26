#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"

#include <string>
#include <vector>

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
using decoder_testing::MakeTestState;
using decoder_testing::PathWordDelegate;
using decoder_testing::TableStateProvider;

// mark:score:words of each path.
std::vector<std::string> MarkedPaths(const ViterbiDecoder& decoder,
                                     int vertex) {
  std::vector<ViterbiDecoder::Path> paths;
  decoder.GetBestPaths(vertex, &paths);
  std::vector<std::string> texts;
  for (const ViterbiDecoder::Path& path : paths) {
    std::string text = absl::StrCat(path.mark, ":", path.score, ":");
    for (const DecodingState* state : path.states) {
      std::string word;
      state->GetWord(&word);
      text += word;
    }
    texts.push_back(text);
  }
  return texts;
}

// Exact matches without unselected edges (a, c) also reach the secondary
// decoder; b and d lack flag 0x200.
class SecondaryDecoderTest : public ::testing::Test {
 protected:
  SecondaryDecoderTest() {
    const uint16_t both = kStateExactMatch | kStateAllEdgesSelected;
    a_ = MakeTestState(0, 1, -0.5f, -0.5f, &provider_, 10, both);
    b_ = MakeTestState(0, 1, 0, -0.5f, &provider_, 11, 0);
    c_ = MakeTestState(1, 2, 0, -1, &provider_, 12, both);
    d_ = MakeTestState(1, 2, 0, -0.2f, &provider_, 13, kStateExactMatch);
    provider_.words = {{&a_, "a"}, {&b_, "b"}, {&c_, "c"}, {&d_, "d"}};
    options_.n_best_size = 3;
  }

  void Decode() {
    decoder_.RefreshData();
    decoder_.ResetFrom(0);
    for (const DecodingState* state : {&a_, &b_, &c_, &d_}) {
      decoder_.AddState(state->start_vertex, state->end_vertex, state);
    }
    decoder_.FinishAddState(2);
  }

  TableStateProvider provider_;
  DecodingState a_, b_, c_, d_;
  PathWordDelegate delegate_;
  ViterbiDecoder::Options options_;
  ViterbiDecoder decoder_;
};

TEST_F(SecondaryDecoderTest, SecondaryPathsComeFirstWithMarkOne) {
  decoder_.Initialize(options_, &delegate_, 2);
  Decode();
  EXPECT_THAT(MarkedPaths(decoder_, 2),
              ElementsAre("1:-2:ac", "0:-0.7:bd", "0:-1.2:ad", "0:-1.5:bc"));
  EXPECT_THAT(MarkedPaths(decoder_, 1),
              ElementsAre("1:-1:a", "0:-0.5:b", "0:-1:a"));
  std::vector<ViterbiDecoder::Path> paths;
  decoder_.GetBestPaths(2, &paths);
  for (const ViterbiDecoder::Path& path : paths) {
    if (path.mark != 1) continue;
    for (const DecodingState* state : path.states) {
      EXPECT_NE(state->flags & kStateAllEdgesSelected, 0);
    }
  }
  EXPECT_TRUE(decoder_.HasBestPathEndAt(2));
  EXPECT_FALSE(decoder_.HasBestPathEndAt(3));
}

TEST_F(SecondaryDecoderTest, TwoArgumentInitializeDropsTheSecondary) {
  decoder_.Initialize(options_, &delegate_, 2);
  decoder_.Initialize(options_, &delegate_);
  Decode();
  EXPECT_THAT(MarkedPaths(decoder_, 2),
              ElementsAre("0:-0.7:bd", "0:-1.2:ad", "0:-1.5:bc"));

  decoder_.Initialize(options_, &delegate_, 1);
  Decode();
  EXPECT_THAT(MarkedPaths(decoder_, 2),
              ElementsAre("1:-2:ac", "0:-0.7:bd", "0:-1.2:ad", "0:-1.5:bc"));
  decoder_.Initialize(options_, &delegate_, 0);
  Decode();
  EXPECT_THAT(MarkedPaths(decoder_, 2),
              ElementsAre("0:-0.7:bd", "0:-1.2:ad", "0:-1.5:bc"));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
