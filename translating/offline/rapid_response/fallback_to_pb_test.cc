#include "translating/offline/rapid_response/fallback_to_pb.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

void AddWordCount(FallbackToPBRules* rules, int max_words) {
  rules->add_rules()->set_max_src_words(max_words);
}

void AddPattern(FallbackToPBRules* rules, const std::string& pattern,
                bool exact) {
  FallbackToPBRule_SubStrMatchRule* match =
      rules->add_rules()->mutable_sub_str_match();
  match->set_source_pattern(pattern);
  match->set_exact_match(exact);
}

std::unique_ptr<FallbackToPB> Make(const FallbackToPBRules& rules) {
  auto created = FallbackToPB::Create(rules.SerializeAsString());
  EXPECT_TRUE(created.ok()) << created.status();
  return *std::move(created);
}

TEST(FallbackToPBTest, WordCountRule) {
  FallbackToPBRules rules;
  AddWordCount(&rules, 3);
  auto fallback = Make(rules);
  EXPECT_TRUE(fallback->Match("  a  b c "));
  EXPECT_TRUE(fallback->Match(""));
  EXPECT_TRUE(fallback->Match("   "));
  EXPECT_FALSE(fallback->Match("one two three four"));
}

TEST(FallbackToPBTest, LargestWordCountWins) {
  FallbackToPBRules rules;
  AddWordCount(&rules, 2);
  AddWordCount(&rules, 5);
  auto fallback = Make(rules);
  EXPECT_TRUE(fallback->Match("a b c d e"));
  EXPECT_FALSE(fallback->Match("a b c d e f"));
}

TEST(FallbackToPBTest, ExactAndContainedPatterns) {
  FallbackToPBRules rules;
  AddPattern(&rules, "good morning", /*exact=*/true);
  AddPattern(&rules, "lol", /*exact=*/false);
  auto fallback = Make(rules);
  // Patterns are compared with the sentence's matching form.
  EXPECT_TRUE(fallback->Match("Good Morning"));
  EXPECT_FALSE(fallback->Match("good morning everyone"));
  EXPECT_TRUE(fallback->Match("that was lol funny"));
  EXPECT_TRUE(fallback->Match("trolololl"));
  EXPECT_FALSE(fallback->Match("nothing here"));
}

TEST(FallbackToPBTest, UnusableRulesAreSkippedWithLogLines) {
  FallbackToPBRules rules;
  AddPattern(&rules, "", /*exact=*/true);
  AddWordCount(&rules, 0);
  rules.add_rules();  // nothing set
  absl::CaptureLogSink capture;
  auto fallback = Make(rules);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Rule 0 ignored: source pattern is empty.",
                          "Rule 1 ignored: max_src_words 0 is below 1.",
                          "Rule not set."));
  EXPECT_FALSE(fallback->Match(""));
  EXPECT_FALSE(fallback->Match("a"));
}

TEST(FallbackToPBTest, DamagedBytesAreAStatusNotAStop) {
  FallbackToPBRules rules;
  AddPattern(&rules, "abc", /*exact=*/false);
  std::string bad_utf8 = rules.SerializeAsString();
  bad_utf8[bad_utf8.find("abc")] = '\xc0';
  for (const std::string& bytes : {bad_utf8, std::string("\x0a\x05\x0a", 3)}) {
    EXPECT_THAT(FallbackToPB::Create(bytes).status(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr("translating.offline.FallbackToPBRules")));
    FallbackToPB empty(bytes);
    EXPECT_FALSE(empty.Match("abc"));
  }
}

}  // namespace
}  // namespace offline
}  // namespace translating
