#include "translating/offline/rapid_response/nmt_rapid_response.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/offline/translator/base/translate_instance.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::Pointwise;
using ::util::testing::StatusIs;
using translator::base::TranslateInstance;

NMTRapidResponseRule MakeRule(const std::string& source,
                              const std::string& bad_target,
                              const std::string& good_target,
                              float threshold) {
  NMTRapidResponseRule rule;
  rule.set_source(source);
  rule.set_bad_target(bad_target);
  rule.set_good_target(good_target);
  rule.set_attention_threshold(threshold);
  return rule;
}

std::unique_ptr<NMTRapidResponse> MakeRules(
    const std::vector<NMTRapidResponseRule>& rules) {
  NMTRapidResponseRules message;
  for (const NMTRapidResponseRule& rule : rules) *message.add_rules() = rule;
  absl::StatusOr<std::unique_ptr<NMTRapidResponse>> created =
      NMTRapidResponse::Create(message.SerializeAsString(),
                               /*ignore_spaces=*/true);
  EXPECT_TRUE(created.ok()) << created.status();
  return *std::move(created);
}

struct Sentence {
  std::vector<std::string> source = {"i", "like", "apple"};
  std::vector<std::string> target = {"me", "gusta", "manzana"};
  std::vector<std::vector<float>> align = {
      {0.9f, 0.0f, 0.1f}, {0.1f, 0.9f, 0.1f}, {0.0f, 0.1f, 0.8f}};
};

TEST(NMTRapidResponseTest, ReplacesWhenAttentionReachesThreshold) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.5f)});
  Sentence s;
  EXPECT_TRUE(rules->ApplyRules(s.source, &s.target, &s.align));
  EXPECT_THAT(s.target, ElementsAre("me", "gusta", "Apple"));
  for (const auto& row : s.align) EXPECT_EQ(row.size(), 3u);
}

TEST(NMTRapidResponseTest, BelowThresholdChangesNothing) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.9f)});
  Sentence s;
  const Sentence before;
  EXPECT_FALSE(rules->ApplyRules(s.source, &s.target, &s.align));
  EXPECT_EQ(s.target, before.target);
  EXPECT_EQ(s.align, before.align);
}

TEST(NMTRapidResponseTest, MultiTokenBadTargetBecomesOneTokenWithMeanColumn) {
  auto rules = MakeRules({MakeRule("apple", "la manzana", "Apple", 0.5f)});
  std::vector<std::string> source = {"an", "apple"};
  std::vector<std::string> target = {"una", "la", "manzana", "."};
  std::vector<std::vector<float>> align = {{1.0f, 0.2f, 0.0f, 0.5f},
                                           {0.0f, 0.6f, 0.8f, 0.5f}};
  EXPECT_TRUE(rules->ApplyRules(source, &target, &align));
  EXPECT_THAT(target, ElementsAre("una", "Apple", "."));
  EXPECT_THAT(align[0], Pointwise(FloatEq(), {1.0f, 0.1f, 0.5f}));
  EXPECT_THAT(align[1], Pointwise(FloatEq(), {0.0f, 0.7f, 0.5f}));
}

TEST(NMTRapidResponseTest, SpacesInPatternsMatchWholeTokensOnly) {
  auto rules = MakeRules({MakeRule("new york", "nueva york", "NY", 0.0f)});
  std::vector<std::vector<float>> align2 = {{1, 1}, {1, 1}};
  std::vector<std::string> target = {"nueva", "york"};
  EXPECT_TRUE(rules->ApplyRules({"new", "york"}, &target, &align2));
  EXPECT_THAT(target, ElementsAre("NY"));

  // Never a single token spelled without the space, nor a token prefix.
  for (const std::vector<std::string>& source :
       {std::vector<std::string>{"newyork"}, {"newyorker"}}) {
    std::vector<std::string> t = {"nueva", "york"};
    std::vector<std::vector<float>> a = {{1, 1}};
    EXPECT_FALSE(rules->ApplyRules(source, &t, &a)) << source[0];
  }
}

TEST(NMTRapidResponseTest, BadTargetInsideGoodTargetIsLeftAlone) {
  auto rules = MakeRules({MakeRule("apple", "apple", "apple inc", 0.0f)});
  std::vector<std::string> target = {"apple", "inc", "and", "apple"};
  std::vector<std::vector<float>> align = {{1, 1, 1, 1}};
  EXPECT_TRUE(rules->ApplyRules({"apple"}, &target, &align));
  EXPECT_THAT(target, ElementsAre("apple", "inc", "and", "apple inc"));
  // Applied again, the corrected text stays as it is.
  EXPECT_FALSE(rules->ApplyRules({"apple"}, &target, &align));
}

TEST(NMTRapidResponseTest, FirstSourceOccurrenceReachingThresholdDecides) {
  auto rules = MakeRules({MakeRule("a", "x", "Y", 0.5f)});
  std::vector<std::string> target = {"x"};
  std::vector<std::vector<float>> align = {{0.1f}, {0.6f}};
  EXPECT_TRUE(rules->ApplyRules({"a", "a"}, &target, &align));
  EXPECT_THAT(target, ElementsAre("Y"));
}

TEST(NMTRapidResponseTest, RulesSeeEarlierRulesChanges) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "pomme", 0.0f),
                          MakeRule("apple", "pomme", "Apfel", 0.0f)});
  Sentence s;
  EXPECT_TRUE(rules->ApplyRules(s.source, &s.target, &s.align));
  EXPECT_THAT(s.target, ElementsAre("me", "gusta", "Apfel"));
}

TEST(NMTRapidResponseTest, NanAttentionNeverFires) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.0f)});
  Sentence s;
  s.align[2][2] = std::nanf("");
  EXPECT_FALSE(rules->ApplyRules(s.source, &s.target, &s.align));
}

TEST(NMTRapidResponseTest, DecoderOutputForm) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.5f)});
  Sentence s;
  DecodeOut out{s.target, s.align};
  EXPECT_TRUE(rules->ApplyRules(s.source, &out));
  EXPECT_THAT(out.tokens, ElementsAre("me", "gusta", "Apple"));
}

TEST(NMTRapidResponseTest, InvalidRulesAreSkippedWithWarnings) {
  absl::CaptureLogSink capture;
  auto rules = MakeRules({MakeRule("", "b", "g", 0.5f),
                          MakeRule("s", "", "g", 0.5f),
                          MakeRule("s", "b", "", 0.5f),
                          MakeRule("apple", "manzana", "X", 1.01f),
                          MakeRule("apple", "manzana", "Apple", 1.0f)});
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Rule ignored: source is empty.",
                          "Rule ignored: bad target is empty.",
                          "Rule ignored: good target is empty.",
                          "Rule ignored: attent threshold is greater than 1.0."));
  // The threshold of exactly 1.0 loaded: attention 1.0 reaches it.
  Sentence s;
  s.align[2][2] = 1.0f;
  EXPECT_TRUE(rules->ApplyRules(s.source, &s.target, &s.align));
  EXPECT_THAT(s.target, ElementsAre("me", "gusta", "Apple"));
}

TEST(NMTRapidResponseTest, EmptyRulesNeverFireAndTouchNothing) {
  auto rules = NMTRapidResponse::Create("", true);
  ASSERT_TRUE(rules.ok());
  std::vector<std::string> target = {"a"};
  std::vector<std::vector<float>> mismatched;  // preconditions not tested
  EXPECT_FALSE((*rules)->ApplyRules({"x", "y"}, &target, &mismatched));
  EXPECT_THAT(target, ElementsAre("a"));
}

TEST(NMTRapidResponseTest, DamagedBytesAreAStatusNotAStop) {
  NMTRapidResponseRules message;
  *message.add_rules() = MakeRule("apple", "manzana", "Apple", 0.5f);
  const std::string good = message.SerializeAsString();
  std::string bad_utf8 = good;
  bad_utf8[bad_utf8.find("apple")] = '\xff';
  for (const std::string& bytes :
       {good.substr(0, good.size() - 3), std::string("\xff\xff\xff"),
        bad_utf8}) {
    EXPECT_THAT(NMTRapidResponse::Create(bytes, true).status(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr("translating.offline.NMTRapidResponseRules")));
    absl::CaptureLogSink capture;
    NMTRapidResponse empty(bytes, true);
    Sentence s;
    EXPECT_FALSE(empty.ApplyRules(s.source, &s.target, &s.align));
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr("no rule loaded")));
  }
}

TEST(NMTRapidResponseDeathTest, MisshapenAlignmentIsAProgrammingError) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.5f)});
  Sentence s;
  s.align.pop_back();
  EXPECT_DEATH(rules->ApplyRules(s.source, &s.target, &s.align),
               "align_prob->size\\(\\) == source.size\\(\\)");
  Sentence t;
  t.align[1].pop_back();
  EXPECT_DEATH(rules->ApplyRules(t.source, &t.target, &t.align),
               "row.size\\(\\) == target->size\\(\\)");
}

// An instance as the translator leaves it after alignment induction: the
// source has a token more than the alignment has rows, and the target a
// token more than the alignment has columns.
TranslateInstance AlignedInstance() {
  TranslateInstance instance;
  instance.preprocessor_output_tokens = {"i", "like", "apple", "</s>"};
  instance.detokenizer_output_tokens = {"me", "gusta", "manzana", "!"};
  instance.detokenizer_output_alignment_prob = Sentence().align;
  return instance;
}

TEST(NMTRapidResponseInstanceTest, FiredRulesFillTheRapidResponseMembers) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.5f)});
  TranslateInstance instance = AlignedInstance();
  EXPECT_TRUE(rules->ApplyRules(&instance));
  EXPECT_THAT(instance.rapid_response_output_tokens,
              ElementsAre("me", "gusta", "Apple"));
  EXPECT_EQ(instance.rapid_response_output_alignment_prob, Sentence().align);
  // The earlier stages stay as they were.
  EXPECT_THAT(instance.detokenizer_output_tokens,
              ElementsAre("me", "gusta", "manzana", "!"));
  EXPECT_EQ(instance.detokenizer_output_alignment_prob, Sentence().align);
}

TEST(NMTRapidResponseInstanceTest, OnlyAlignedTokensAreMatched) {
  // "manzana" is the fourth target token, beyond the alignment's columns,
  // and "apple" the third source token, beyond its rows.
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.0f)});
  TranslateInstance instance;
  instance.preprocessor_output_tokens = {"i", "like", "apple"};
  instance.detokenizer_output_tokens = {"me", "gusta", "la", "manzana"};
  instance.detokenizer_output_alignment_prob = {{0.5f, 0.5f, 0.5f},
                                                {0.5f, 0.5f, 0.5f}};
  EXPECT_FALSE(rules->ApplyRules(&instance));
  instance.detokenizer_output_alignment_prob = {{0.5f, 0.5f, 0.5f, 0.5f},
                                                {0.5f, 0.5f, 0.5f, 0.5f}};
  EXPECT_FALSE(rules->ApplyRules(&instance));
  EXPECT_TRUE(instance.rapid_response_output_tokens.empty());
  instance.detokenizer_output_alignment_prob.push_back({0, 0, 0, 0.5f});
  EXPECT_TRUE(rules->ApplyRules(&instance));
  EXPECT_THAT(instance.rapid_response_output_tokens,
              ElementsAre("me", "gusta", "la", "Apple"));
}

TEST(NMTRapidResponseInstanceTest, NothingFiredLeavesTheInstanceAlone) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.9f)});
  TranslateInstance instance = AlignedInstance();
  instance.rapid_response_output_tokens = {"kept"};
  EXPECT_FALSE(rules->ApplyRules(&instance));
  EXPECT_THAT(instance.rapid_response_output_tokens, ElementsAre("kept"));
  EXPECT_TRUE(instance.rapid_response_output_alignment_prob.empty());

  TranslateInstance unaligned = AlignedInstance();
  unaligned.detokenizer_output_alignment_prob.clear();
  unaligned.preprocessor_output_tokens.clear();  // not checked without rows
  auto firing = MakeRules({MakeRule("apple", "manzana", "Apple", 0.0f)});
  EXPECT_FALSE(firing->ApplyRules(&unaligned));
  EXPECT_TRUE(unaligned.rapid_response_output_tokens.empty());
}

TEST(NMTRapidResponseInstanceDeathTest, MoreRowsThanSourceTokensIsFatal) {
  auto rules = MakeRules({MakeRule("apple", "manzana", "Apple", 0.5f)});
  TranslateInstance instance = AlignedInstance();
  instance.preprocessor_output_tokens.resize(2);
  EXPECT_DEATH(rules->ApplyRules(&instance),
               "instance->preprocessor_output_tokens.size\\(\\) >= "
               "instance->detokenizer_output_alignment_prob.size\\(\\)");
}

}  // namespace
}  // namespace offline
}  // namespace translating
