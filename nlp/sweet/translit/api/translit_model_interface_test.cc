#include "nlp/sweet/translit/api/translit_model_interface.h"

#include <string>

#include "absl/strings/ascii.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/sweet/translit/api/translit_testing.h"

namespace translit {
namespace api {
namespace {

// Upper-cases each piece and counts the pieces it was asked for; "split"
// answers with a two-part output for the post-processing.
class UpperEngine : public TranslitModelInterface {
 public:
  UpperEngine(absl::string_view language, const TranslitModelConfig& config,
              absl::string_view rules)
      : TranslitModelInterface(language, config, rules) {}
  explicit UpperEngine(absl::string_view rules)
      : UpperEngine("xx", TranslitModelConfig(), rules) {}

  std::string ApplyModel(const std::string& piece) const override {
    ++calls;
    if (piece == "split") return "ab_ cd__";
    if (piece == "gone") return "";
    return absl::AsciiStrToUpper(piece);
  }

  mutable int calls = 0;
};

TEST(TranslitModelInterfaceTest, PiecesAreSplitAtSpacesOnly) {
  UpperEngine engine("");
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {" a  b ", "A B"},
      {"a\tb", "A\tB"},
      {"x gone y", "X Y"},
      {"gone", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.GetTransliteration(c.text, false), c.expected) << c.text;
  }
}

TEST(TranslitModelInterfaceTest, RulesAnswerWholePiecesWithoutTheEngine) {
  UpperEngine engine(SerializedTranslitRules(
      {{"word", "mot"}, {"drop", ""}, {"split", "x_ y_"}}));
  ASSERT_TRUE(engine.init_status().ok());
  EXPECT_EQ(engine.GetTransliteration("word", false), "mot");
  EXPECT_EQ(engine.calls, 0);
  EXPECT_EQ(engine.GetTransliteration("Word word,", false), "WORD WORD,");
  EXPECT_EQ(engine.GetTransliteration("a drop b", false), "A B");
  // A rule's target is never post-processed.
  EXPECT_EQ(engine.GetTransliteration("split", true), "x_ y_");
}

TEST(TranslitModelInterfaceTest, PostProcessingJoinsPartsAndDropsOneUnderscore) {
  UpperEngine engine("");
  EXPECT_EQ(engine.GetTransliteration("split", true), "abcd_");
  EXPECT_EQ(engine.GetTransliteration("split", false), "ab_ cd__");
  EXPECT_EQ(engine.ApplyPostProcessing("_ a_"), "_a");
}

TEST(TranslitModelInterfaceTest, BadRulesFailTheEngine) {
  struct Case {
    std::string rules;
    std::string message;
  } cases[] = {
      {"\xff\xff garbage", "Failed to initialize transliteration rapid response"},
      {SerializedTranslitRules({{"\xc3", "x"}}),
       "Failed to initialize transliteration rapid response"},
      {SerializedTranslitRules({{"a", "\xe2\x82"}}),
       "Failed to initialize transliteration rapid response"},
      {SerializedTranslitRules({{"a", "1"}, {"a", "2"}}),
       "Duplication of source: a"},
  };
  for (const Case& c : cases) {
    UpperEngine engine(c.rules);
    EXPECT_EQ(engine.init_status().message(), c.message);
    auto created = CreateTranslitEngine<UpperEngine>("xx", {}, c.rules);
    EXPECT_FALSE(created.ok());
  }
}

TEST(TranslitModelInterfaceTest, EmptySourcesAndTargetsAreAccepted) {
  auto response =
      TransliterateRapidResponse::Create(SerializedTranslitRules({{"", ""}}));
  ASSERT_TRUE(response.ok());
  std::string out = "unchanged";
  EXPECT_FALSE((*response)->ApplyRules("x", &out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE((*response)->ApplyRules("", &out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace api
}  // namespace translit
