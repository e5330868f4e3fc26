#include "translating/offline/rapid_response/stt_rapid_response.h"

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

std::string Serialize(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  STTRapidResponseRules rules;
  for (const auto& [source, target] : pairs) {
    STTRapidResponseRule* rule = rules.add_rules();
    rule->set_source(source);
    rule->set_target(target);
  }
  return rules.SerializeAsString();
}

TEST(STTRapidResponseTest, ExactSourcesOnly) {
  auto rules = STTRapidResponse::Create(
      Serialize({{"hello", "hallo"}, {"thank you", "danke"}, {"", "leer"}}));
  ASSERT_TRUE(rules.ok());
  std::string out = "unchanged";
  EXPECT_TRUE((*rules)->ApplyRules("hello", &out));
  EXPECT_EQ(out, "hallo");
  EXPECT_TRUE((*rules)->ApplyRules("thank you", &out));
  EXPECT_EQ(out, "danke");
  EXPECT_TRUE((*rules)->ApplyRules("", &out));
  EXPECT_EQ(out, "leer");
  out = "unchanged";
  for (const char* text : {"Hello", " hello", "hello ", "hell"}) {
    EXPECT_FALSE((*rules)->ApplyRules(text, &out)) << text;
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(STTRapidResponseTest, EmptyTargetAndEmptyRules) {
  auto rules = STTRapidResponse::Create(Serialize({{"x", ""}}));
  ASSERT_TRUE(rules.ok());
  std::string out = "y";
  EXPECT_TRUE((*rules)->ApplyRules("x", &out));
  EXPECT_EQ(out, "");
  auto none = STTRapidResponse::Create("");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE((*none)->ApplyRules("", &out));
}

TEST(STTRapidResponseTest, RepeatedSourceKeepsTheFirstTarget) {
  absl::CaptureLogSink capture;
  auto rules = STTRapidResponse::Create(Serialize({{"a", "1"}, {"a", "2"}}));
  ASSERT_TRUE(rules.ok());
  EXPECT_THAT(capture.Messages(), ElementsAre("Duplication of source: a"));
  std::string out;
  EXPECT_TRUE((*rules)->ApplyRules("a", &out));
  EXPECT_EQ(out, "1");
}

TEST(STTRapidResponseTest, DamagedBytesAreAStatusNotAStop) {
  std::string bad_utf8 = Serialize({{"abc", "def"}});
  bad_utf8[bad_utf8.find("def")] = '\x80';
  for (const std::string& bytes : {bad_utf8, std::string("\x0a\x7f", 2)}) {
    EXPECT_THAT(STTRapidResponse::Create(bytes).status(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr("translating.offline.STTRapidResponseRules")));
    STTRapidResponse empty(bytes);
    std::string out;
    EXPECT_FALSE(empty.ApplyRules("abc", &out));
  }
}

TEST(STTRapidResponseDeathTest, NullTargetIsAProgrammingError) {
  STTRapidResponse rules(Serialize({{"a", "b"}}));
  EXPECT_DEATH(rules.ApplyRules("a", nullptr), "Check failed: target");
}

}  // namespace
}  // namespace offline
}  // namespace translating
