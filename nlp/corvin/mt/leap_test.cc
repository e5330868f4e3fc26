#include "nlp/corvin/mt/leap.h"

#include <cstdint>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/rift.h"
#include "nlp/corvin/mt/search_testing.h"

namespace corvin_mt {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using testing::MakeChart;
using testing::PhraseFeatures;

// Three tokens, one single-token option each: 2 monotone pairs, 1 more up
// to width 1, 1 more at width 2.
std::unique_ptr<Chart> ThreeTokens() {
  return MakeChart({"a", "b", "c"},
                   {{{"a"}, {"x"}, 1}, {{"b"}, {"y"}, 1}, {{"c"}, {"z"}, 1}},
                   PhraseFeatures());
}

int JumpWidth(const Chart& chart, const DecoderSpec::Config& config) {
  Rift rift;
  rift.Reset(chart.rift(), chart.wall());
  return Leap::Reset(chart, config, [&rift](int from, int to) {
    return rift.IsValidJump(from, to);
  });
}

TEST(LeapTest, DefaultBudgetKeepsTheWidthSilently) {
  const auto chart = ThreeTokens();
  absl::CaptureLogSink capture;
  EXPECT_EQ(JumpWidth(*chart, DecoderSpec::Config()), 4);
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST(LeapTest, BudgetNarrowsTheWidth) {
  const auto chart = ThreeTokens();
  struct Case {
    uint64_t budget;
    int width;
  };
  // 2 monotone pairs; width 1 brings 3, width 2 brings 4.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1},
                        Case{4, 4}}) {
    DecoderSpec::Config config;
    config.set_max_phrase_bigrams(c.budget);
    absl::CaptureLogSink capture;
    EXPECT_EQ(JumpWidth(*chart, config), c.width) << c.budget;
    EXPECT_THAT(capture.Messages(),
                Contains("### actual jump width: " + std::to_string(c.width)));
  }
  // One monotone pair and a budget of 0.
  const auto pair = MakeChart({"a", "b"}, {{{"a"}, {"x"}, 1}, {{"b"}, {"y"}, 1}},
                              PhraseFeatures());
  DecoderSpec::Config config;
  config.set_max_phrase_bigrams(0);
  config.set_max_jump_width(2);
  EXPECT_EQ(JumpWidth(*pair, config), 0);
}

TEST(LeapTest, NoPairsFitAnyBudget) {
  const auto chart = MakeChart({"a", "b"}, {}, PhraseFeatures());
  DecoderSpec::Config config;
  config.set_max_phrase_bigrams(0);
  EXPECT_EQ(JumpWidth(*chart, config), 4);
}

}  // namespace
}  // namespace corvin_mt
