#include "wordferry/device/ops/beam_search/beam_search.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace wordferry {
namespace device {
namespace ops {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

constexpr float kTolerance = 1e-4f;

// Log-probabilities of the given probabilities, row after row.
std::vector<float> LogProbs(std::initializer_list<std::vector<float>> rows) {
  std::vector<float> out;
  for (const auto& row : rows) {
    for (float p : row) out.push_back(std::log(p));
  }
  return out;
}

BeamSearchParams Params(int batch_size, int num_hyps_per_beam, int eos_id,
                        float eos_score_margin) {
  BeamSearchParams params;
  params.set_batch_size(batch_size);
  params.set_num_hyps_per_beam(num_hyps_per_beam);
  params.set_eos_id(eos_id);
  params.set_masked_end_id(-1);
  params.set_eos_score_margin(eos_score_margin);
  return params;
}

// The worked example: one beam of two rows, four tokens, end token 3.
class WorkedExampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(search_.Initialize(/*max_src_len=*/2, /*max_steps=*/10,
                                   Params(1, 2, 3, 1.0f))
                    .ok());
  }

  absl::StatusOr<bool> Step0() {
    return search_.Step(0, lengths_, end_allowed_,
                        LogProbs({{0.5, 0.3, 0.1, 0.1}, {0.5, 0.3, 0.1, 0.1}}),
                        {0.9f, 0.1f, 0.5f, 0.5f}, &next_ids_, &parent_ids_);
  }
  absl::StatusOr<bool> Step1() {
    return search_.Step(1, lengths_, end_allowed_,
                        LogProbs({{0.1, 0.1, 0.1, 0.7}, {0.6, 0.2, 0.1, 0.1}}),
                        {0.2f, 0.8f, 0.3f, 0.7f}, &next_ids_, &parent_ids_);
  }

  void ExpectTheFinishedHypothesis() {
    auto top = search_.GetTopHypotheses();
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0].size(), 1u);
    const BeamSearch::Hypothesis& h = top[0][0];
    EXPECT_EQ(h.beam_id, 0);
    EXPECT_THAT(h.seq_ids, ElementsAre(0, 3));
    EXPECT_THAT(h.scores, ElementsAre(FloatNear(-0.6931f, kTolerance),
                                      FloatNear(-0.3567f, kTolerance)));
    EXPECT_NEAR(h.normalized_score, -1.2588f, kTolerance);
    EXPECT_THAT(h.atten_probs[0], ElementsAre(0.9f, 0.1f));
    EXPECT_THAT(h.atten_probs[1], ElementsAre(0.2f, 0.8f));
  }

  BeamSearch search_;
  std::vector<int> lengths_ = {2};
  std::vector<bool> end_allowed_ = {false, false};
  std::vector<int> next_ids_;
  std::vector<int> parent_ids_;
};

TEST_F(WorkedExampleTest, StepsAndResult) {
  EXPECT_THAT(Step0(), IsOkAndHolds(false));
  EXPECT_THAT(next_ids_, ElementsAre(0, 1));
  EXPECT_THAT(parent_ids_, ElementsAre(0, 0));
  EXPECT_THAT(Step1(), IsOkAndHolds(true));
  EXPECT_THAT(next_ids_, ElementsAre(0, 1));
  EXPECT_THAT(parent_ids_, ElementsAre(1, 1));
  ExpectTheFinishedHypothesis();
  // Reading the result again gives the same.
  ExpectTheFinishedHypothesis();
}

TEST_F(WorkedExampleTest, BadStepInputsChangeNothing) {
  ASSERT_THAT(Step0(), IsOkAndHolds(false));
  std::vector<float> log_probs =
      LogProbs({{0.1, 0.1, 0.1, 0.7}, {0.6, 0.2, 0.1, 0.1}});
  std::vector<float> one_too_many = log_probs;
  one_too_many.push_back(0.0f);
  const std::vector<float> atten = {0.2f, 0.8f, 0.3f, 0.7f};
  const std::vector<int> too_long = {3};
  const std::vector<int> negative = {-1};
  const std::vector<int> two_lengths = {2, 2};
  const std::vector<bool> one_flag = {false};

  struct Case {
    const char* what;
    absl::Span<const int> lengths;
    const std::vector<bool>* end_allowed;
    absl::Span<const float> log_probs;
    absl::Span<const float> atten;
  };
  const Case cases[] = {
      {"log_probs", lengths_, &end_allowed_, one_too_many, atten},
      {"log_probs", lengths_, &end_allowed_, {}, atten},
      {"lengths", two_lengths, &end_allowed_, log_probs, atten},
      {"lengths", {}, &end_allowed_, log_probs, atten},
      {"lengths[0]", too_long, &end_allowed_, log_probs, atten},
      {"lengths[0]", negative, &end_allowed_, log_probs, atten},
      {"atten_probs", lengths_, &end_allowed_, log_probs,
       absl::MakeConstSpan(atten).subspan(1)},
      {"end_allowed", lengths_, &one_flag, log_probs, atten},
  };
  for (const Case& c : cases) {
    std::vector<int> next_ids = {42};
    std::vector<int> parent_ids = {43};
    EXPECT_THAT(search_.Step(1, c.lengths, *c.end_allowed, c.log_probs,
                             c.atten, &next_ids, &parent_ids),
                StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(c.what)))
        << c.what;
    EXPECT_THAT(next_ids, ElementsAre(42));
    EXPECT_THAT(parent_ids, ElementsAre(43));
  }
  EXPECT_THAT(search_.Step(-1, lengths_, end_allowed_, log_probs, atten,
                           &next_ids_, nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("step")));
  EXPECT_THAT(search_.Step(1, lengths_, end_allowed_, log_probs, atten,
                           nullptr, nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(search_.GetTopHypotheses(), ElementsAre(IsEmpty()));

  // The search goes on as if the bad calls had not happened.
  EXPECT_THAT(Step1(), IsOkAndHolds(true));
  EXPECT_THAT(parent_ids_, ElementsAre(1, 1));
  ExpectTheFinishedHypothesis();
}

TEST(BeamSearchTest, StepBound) {
  BeamSearch search;
  ASSERT_TRUE(search.Initialize(2, 1, Params(1, 1, 1, 1.0f)).ok());
  const std::vector<int> lengths = {2};
  const std::vector<bool> end_allowed = {false};
  const std::vector<float> log_probs = LogProbs({{0.9, 0.1}});
  std::vector<int> next_ids = {42};
  ASSERT_TRUE(
      search.Step(0, lengths, end_allowed, log_probs, {}, &next_ids, nullptr)
          .ok());
  next_ids = {42};
  EXPECT_THAT(
      search.Step(1, lengths, end_allowed, log_probs, {}, &next_ids, nullptr),
      StatusIs(absl::StatusCode::kResourceExhausted,
               "Reached maximum number of steps"));
  EXPECT_THAT(next_ids, ElementsAre(42));

  ASSERT_TRUE(search.Initialize(2, 0, Params(1, 1, 1, 1.0f)).ok());
  EXPECT_THAT(
      search.Step(0, lengths, end_allowed, log_probs, {}, &next_ids, nullptr),
      StatusIs(absl::StatusCode::kResourceExhausted));
  EXPECT_THAT(next_ids, ElementsAre(42));
}

TEST(BeamSearchTest, InitializeRefusesWhatTheLayoutCannotHold) {
  struct Case {
    const char* field;
    int batch_size, num_hyps, max_src_len, max_steps;
    float lm_weight;
  };
  const Case cases[] = {
      {"num_hyps_per_beam", 2, 0, 4, 5, 0},
      {"batch_size", 0, 2, 4, 5, 0},
      {"batch_size", -3, 2, 4, 5, 0},
      {"max_src_len", 2, 2, 0, 5, 0},
      {"max_steps", 2, 2, 4, -1, 0},
      {"lm_weight", 2, 2, 4, 5, 0.5f},
      {"too large", 1 << 16, 1 << 16, 4, 5, 0},
      {"too large", 1 << 12, 1 << 12, 1 << 12, 5, 0},
      // 2^31 - 1 steps of 8 rows: a damaged model's max_length.
      {"history of max_steps", 2, 4, 16, 0x7fffffff, 0},
  };
  for (const Case& c : cases) {
    BeamSearchParams params = Params(c.batch_size, c.num_hyps, 1, 1.0f);
    params.set_lm_weight(c.lm_weight);
    BeamSearch search;
    EXPECT_THAT(search.Initialize(c.max_src_len, c.max_steps, params),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr(c.field)))
        << c.field;
    EXPECT_THAT(
        BeamSearch::CheckSettings(c.max_src_len, c.max_steps, params),
        StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(c.field)));
    // A refused search refuses to step instead of reading anything.
    std::vector<int> next_ids;
    EXPECT_FALSE(search.Step(0, {1}, {false}, {0.0f}, {}, &next_ids, nullptr)
                     .ok());
  }
  BeamSearchParams params = Params(1, 1, 1, 1.0f);
  params.set_lm_weight(-0.5f);
  EXPECT_TRUE(BeamSearch::CheckSettings(1, 0, params).ok());
  // One row of one source position: the history's limit, step for step.
  const int most_steps = static_cast<int>(BeamSearch::kMaxHistoryBytes /
                                          (sizeof(BeamSearch::Hyp) + 4));
  EXPECT_TRUE(BeamSearch::CheckSettings(1, most_steps, params).ok());
  EXPECT_THAT(BeamSearch::CheckSettings(1, most_steps + 1, params),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("exceeds the limit of 2147483648 bytes")));
}

TEST(BeamSearchTest, EqualScoresRankByTokenThenParentRow) {
  BeamSearch search;
  ASSERT_TRUE(search.Initialize(2, 5, Params(1, 2, 3, 1.0f)).ok());
  const std::vector<int> lengths = {2};
  const std::vector<bool> end_allowed = {false, false};
  std::vector<int> next_ids, parent_ids;
  // Step 0: tokens 0, 1 and 2 tie; the lower ids win.
  ASSERT_THAT(search.Step(0, lengths, end_allowed,
                          {-1, -1, -1, -9, -1, -1, -1, -9}, {}, &next_ids,
                          &parent_ids),
              IsOkAndHolds(false));
  EXPECT_THAT(next_ids, ElementsAre(0, 1));
  EXPECT_THAT(parent_ids, ElementsAre(0, 0));

  BeamSearch tie;
  ASSERT_TRUE(tie.Initialize(2, 5, Params(1, 2, 3, 1.0f)).ok());
  ASSERT_TRUE(tie.Step(0, lengths, end_allowed, {-1, -1, -9, -9, 0, 0, 0, 0},
                       {}, &next_ids, &parent_ids)
                  .ok());
  BeamSearch tie2 = tie;
  // Row 1's token 0 beats row 0's token 1 at the same score.
  ASSERT_TRUE(tie.Step(1, lengths, end_allowed, {-9, -1, -9, -9, -1, -9, -9, -9},
                       {}, &next_ids, &parent_ids)
                  .ok());
  EXPECT_THAT(next_ids, ElementsAre(0, 1));
  EXPECT_THAT(parent_ids, ElementsAre(1, 0));
  // Same token and score: the lower parent row first; row 1's token 1 loses.
  ASSERT_TRUE(tie2.Step(1, lengths, end_allowed,
                        {-1, -9, -9, -9, -1, -1, -9, -9}, {}, &next_ids,
                        &parent_ids)
                  .ok());
  EXPECT_THAT(next_ids, ElementsAre(0, 0));
  EXPECT_THAT(parent_ids, ElementsAre(0, 1));
}

TEST(BeamSearchTest, EmptyBeamIsExpandedButCollectsNothing) {
  // Two beams of two rows; beam 0 is an empty slot, end token 2.
  BeamSearch search;
  ASSERT_TRUE(search.Initialize(2, 5, Params(2, 2, 2, 1.0f)).ok());
  const std::vector<int> lengths = {0, 2};
  const std::vector<bool> end_allowed(4, false);
  std::vector<int> next_ids, parent_ids;
  // Beam 0's end token is its best candidate but is not collected; beam 1's
  // is too far behind to finish.
  ASSERT_THAT(search.Step(0, lengths, end_allowed,
                          LogProbs({{0.2, 0.1, 0.7},
                                    {0.7, 0.2, 0.1},
                                    {1, 1, 1},
                                    {1, 1, 1}}),
                          {}, &next_ids, &parent_ids),
              IsOkAndHolds(false));
  EXPECT_THAT(next_ids, ElementsAre(0, 0, 1, 1));
  EXPECT_THAT(parent_ids, ElementsAre(0, 1, 0, 1));
  // Both rows of beam 1 finish; beam 0 cannot keep the search going.
  ASSERT_THAT(search.Step(1, lengths, end_allowed,
                          LogProbs({{0.5, 0.5, 0.1},
                                    {0.1, 0.1, 0.8},
                                    {0.5, 0.5, 0.1},
                                    {0.1, 0.1, 0.8}}),
                          {}, &next_ids, &parent_ids),
              IsOkAndHolds(true));
  auto top = search.GetTopHypotheses();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_THAT(top[0], IsEmpty());
  ASSERT_EQ(top[1].size(), 2u);
  EXPECT_THAT(top[1][0].seq_ids, ElementsAre(0, 2));
  EXPECT_THAT(top[1][1].seq_ids, ElementsAre(1, 2));
  EXPECT_EQ(top[1][0].beam_id, 1);
  // Without attention every row is zeros and coverage is n * ln(0.001).
  EXPECT_THAT(top[1][0].atten_probs[0], ElementsAre(0.0f, 0.0f));
  const float length_term = std::pow(7.0f, 0.2f) / std::pow(5.0f, 0.2f);
  EXPECT_NEAR(top[1][0].normalized_score,
              (std::log(0.7f) + std::log(0.8f)) / length_term +
                  0.2f * 2 * std::log(0.001f),
              kTolerance);
}

TEST(BeamSearchTest, EndTokenAtStepZeroGivesOneTokenHypothesis) {
  BeamSearch search;
  ASSERT_TRUE(search.Initialize(3, 4, Params(1, 1, 1, 0.5f)).ok());
  std::vector<int> next_ids;
  ASSERT_THAT(search.Step(0, {3}, {false}, LogProbs({{0.4, 0.6}}),
                          {0.2f, 0.3f, 0.5f}, &next_ids, nullptr),
              IsOkAndHolds(true));
  EXPECT_THAT(next_ids, ElementsAre(0));
  auto top = search.GetTopHypotheses();
  ASSERT_EQ(top[0].size(), 1u);
  EXPECT_THAT(top[0][0].seq_ids, ElementsAre(1));
  EXPECT_THAT(top[0][0].atten_probs, ElementsAre(ElementsAre(0.2f, 0.3f, 0.5f)));
  const float length_term = std::pow(6.0f, 0.2f) / std::pow(5.0f, 0.2f);
  EXPECT_NEAR(top[0][0].normalized_score,
              std::log(0.6f) / length_term +
                  0.2f * (std::log(0.2f) + std::log(0.3f) + std::log(0.5f)),
              kTolerance);
}

TEST(BeamSearchTest, NoMarginLetsNothingFinish) {
  for (float margin : {0.0f, -1.0f}) {
    BeamSearch search;
    ASSERT_TRUE(search.Initialize(2, 3, Params(1, 1, 1, margin)).ok());
    std::vector<int> next_ids;
    for (int step = 0; step < 3; ++step) {
      ASSERT_THAT(search.Step(step, {2}, {false}, LogProbs({{0.1, 0.9}}), {},
                              &next_ids, nullptr),
                  IsOkAndHolds(false));
      EXPECT_THAT(next_ids, ElementsAre(0));
    }
    EXPECT_THAT(search.GetTopHypotheses(), ElementsAre(IsEmpty()));
  }
}

TEST(BeamSearchTest, MaskedEndTokenNeedsTheRowsFlag) {
  BeamSearchParams params = Params(1, 1, 2, 1.0f);
  params.set_masked_end_id(1);
  const std::vector<float> log_probs = LogProbs({{0.2, 0.7, 0.1}});
  std::vector<int> next_ids;

  BeamSearch allowed;
  ASSERT_TRUE(allowed.Initialize(2, 2, params).ok());
  EXPECT_THAT(allowed.Step(0, {2}, {true}, log_probs, {}, &next_ids, nullptr),
              IsOkAndHolds(true));
  EXPECT_THAT(allowed.GetTopHypotheses()[0][0].seq_ids, ElementsAre(1));

  BeamSearch not_allowed;
  ASSERT_TRUE(not_allowed.Initialize(2, 2, params).ok());
  EXPECT_THAT(
      not_allowed.Step(0, {2}, {false}, log_probs, {}, &next_ids, nullptr),
      IsOkAndHolds(false));
  EXPECT_THAT(next_ids, ElementsAre(1));

  params.set_masked_end_id(-1);
  BeamSearch negative;
  ASSERT_TRUE(negative.Initialize(2, 2, params).ok());
  EXPECT_THAT(negative.Step(0, {2}, {true}, log_probs, {}, &next_ids, nullptr),
              IsOkAndHolds(false));
  EXPECT_THAT(next_ids, ElementsAre(1));
}

TEST(BeamSearchTopKTest, PrunesLazilyAndReturnsTheKthScore) {
  using RowTopK = BeamSearch::TopK<BeamSearch::Hyp, BeamSearch::HigherScore,
                                   BeamSearch::ExtractGlobalScore>;
  auto hyp = [](int token, float score) {
    BeamSearch::Hyp h;
    h.token_id = token;
    h.global_score = score;
    return h;
  };
  RowTopK top(2);
  EXPECT_EQ(top.Add(hyp(0, -3)), std::numeric_limits<float>::lowest());
  EXPECT_EQ(top.Add(hyp(1, -1)), std::numeric_limits<float>::lowest());
  EXPECT_EQ(top.Add(hyp(2, -4)), std::numeric_limits<float>::lowest());
  EXPECT_FALSE(top.pruned());
  EXPECT_EQ(top.Add(hyp(3, -2)), -2.0f);  // 2k items: pruned to the best 2
  EXPECT_TRUE(top.pruned());
  EXPECT_EQ(top.size(), 2u);
  EXPECT_EQ(top.Add(hyp(4, -2)), -2.0f);  // not strictly better: dropped
  EXPECT_EQ(top.size(), 2u);
  EXPECT_EQ(top.Add(hyp(0, -2)), -2.0f);  // lower token wins the tie
  EXPECT_EQ(top.size(), 3u);
}

TEST(BeamSearchOrderTest, FinishedHypothesesRankByScoreThenLength) {
  BeamSearch::BetterTerminatedHyp better;
  BeamSearch::Hypothesis short_h, long_h, low, nan;
  short_h.normalized_score = long_h.normalized_score = -1;
  short_h.seq_ids = {1};
  long_h.seq_ids = {1, 1};
  low.normalized_score = -2;
  nan.normalized_score = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(better(short_h, long_h));
  EXPECT_FALSE(better(long_h, short_h));
  EXPECT_TRUE(better(long_h, low));
  EXPECT_TRUE(better(low, nan));
  EXPECT_FALSE(better(nan, low));
  EXPECT_FALSE(better(nan, nan));
}

TEST(BeamSearchDebugTest, DebugStrings) {
  BeamSearch::Hyp hyp;
  hyp.beam_id = 1;
  hyp.parent_row = 3;
  hyp.token_id = 7;
  hyp.local_score = -0.5f;
  hyp.global_score = 0.1f;
  EXPECT_EQ(hyp.DebugString(), "1 3 7 -0.5 0.100000001");

  BeamSearch::Hypothesis h;
  h.beam_id = 2;
  h.seq_ids = {4, 5};
  h.scores = {-0.25f, 1.0f / 3};
  h.normalized_score = -1.5f;
  EXPECT_EQ(h.DebugString(),
            "beam_id = 2, seq_ids = [4,5], scores = [-0.25,0.333333], "
            "normalized_score = -1.5");
}

TEST(BeamSearchDeathTest, ComputeTopKNeedsAllRows) {
  BeamSearch search;
  ASSERT_TRUE(search.Initialize(2, 2, Params(1, 2, 1, 1.0f)).ok());
  std::vector<BeamSearch::Hyp> one_row(1);
  std::vector<BeamSearch::Hyp> top;
  std::vector<std::pair<BeamSearch::Hyp, bool>> terminated;
  EXPECT_DEATH(search.ComputeTopK({false, false}, {0, 0, 0, 0}, {}, true,
                                  one_row, &top, &terminated),
               "hyps.size\\(\\) == num_hyps_");
}

}  // namespace
}  // namespace ops
}  // namespace device
}  // namespace wordferry
