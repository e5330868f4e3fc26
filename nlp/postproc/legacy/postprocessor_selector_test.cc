#include "nlp/postproc/legacy/postprocessor_selector.h"

#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"
#include "nlp/postproc/legacy/postproc_component.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {

// Adds a token. Its language stays UNKNOWN_LANGUAGE, the one language the
// selector leaves free.
class TokenAddingPostprocessor : public PostprocComponent {
 public:
  bool Postprocess(const PostprocOptions& options,
                   PreProcText* text) const override {
    text->GetUnit(0)->AppendToken("extra");
    return true;
  }
};
REGISTER_NLP_COMPONENT(PostprocComponent, TokenAddingPostprocessor);

namespace legacy_postproc {
namespace {

using namespace i18n::languages;  // NOLINT: language values

PostprocComponentFactory* Factory() {
  return PostprocComponentFactory::GetSingletonFactory();
}

TEST(PostprocComponentTest, NineRegisteredTypes) {
  std::vector<std::string> types;
  NLPComponentRegistrarImpl::ListComponents("nlp::PostprocComponent", &types);
  EXPECT_THAT(types, ::testing::IsSupersetOf(
                         {"nlp::PostprocComponent::ArabicPostprocessor",
                          "nlp::PostprocComponent::ChinesePostprocessor",
                          "nlp::PostprocComponent::DandaPostprocessor",
                          "nlp::PostprocComponent::JapanesePostprocessor",
                          "nlp::PostprocComponent::KazakhPostprocessor",
                          "nlp::PostprocComponent::KoreanPostprocessor",
                          "nlp::PostprocComponent::LatinPostprocessor",
                          "nlp::PostprocComponent::PolynesianPostprocessor",
                          "nlp::PostprocComponent::ThaiPostprocessor"}));
  EXPECT_EQ(types.size(), 10u);  // and the test's own component
}

TEST(PostProcessorSelectorTest, ComponentsPerLanguage) {
  PostProcessorSelector::GetSingletonPostProcessorSelector();
  std::vector<PostprocComponent*> components;
  Factory()->GetAllComponents(&components);
  // The singleton keeps the test's own component (UNKNOWN_LANGUAGE) once
  // another test of this binary has made it.
  PostprocComponent* unknown = Factory()->GetComponent(UNKNOWN_LANGUAGE);
  if (unknown != nullptr) {
    EXPECT_EQ(unknown->GetName(), "TokenAddingPostprocessor");
  }
  EXPECT_EQ(components.size(), unknown == nullptr ? 182u : 183u);
  EXPECT_EQ(Factory()->GetComponent(ENGLISH)->spec()->GetSpec(),
            "LatinPostprocessor/en:language=ENGLISH");
  EXPECT_EQ(Factory()->GetComponent("ko")->GetName(), "KoreanPostprocessor");
  EXPECT_EQ(Factory()->GetComponent(static_cast<Language>(127))->GetName(),
            "ChinesePostprocessor");
  EXPECT_EQ(Factory()->GetComponent(static_cast<Language>(69))->GetName(),
            "ChinesePostprocessor");
  EXPECT_EQ(Factory()->GetComponent(MARATHI)->GetName(), "LatinPostprocessor");
  EXPECT_EQ(Factory()->GetComponent(HAWAIIAN)->GetName(), "LatinPostprocessor");
  EXPECT_EQ(Factory()->GetComponent(ARABIC)->GetName(), "ArabicPostprocessor");
  EXPECT_EQ(Factory()->GetComponentOrDie(HINDI)->GetName(),
            "DandaPostprocessor");
  PostprocComponent* english = Factory()->GetComponent(ENGLISH);
  EXPECT_EQ(
      Factory()->CreateComponent("LatinPostprocessor/en:language=ENGLISH"),
      english);
  EXPECT_EQ(Factory()->CreateComponent("en"), english);
}

TEST(PostProcessorSelectorTest, PostProcessString) {
  const PostProcessorSelector* selector =
      PostProcessorSelector::GetSingletonPostProcessorSelector();
  PreProcText text("old");
  EXPECT_TRUE(
      selector->PostProcessString(ENGLISH, "", "", false, false, &text));
  EXPECT_EQ(text.NUnits(), 1);
  EXPECT_EQ(text.NTokens(), 0);
  EXPECT_TRUE(selector->PostProcessString(
      ENGLISH, "he did n't go .", "He did not go.", false, false, &text));
  EXPECT_EQ(text.GetRawString(), "He didn't go.");
  EXPECT_TRUE(selector->PostProcessString(KOREAN, "저 는 사과 를 먹었다 .", "",
                                          false, false, &text));
  EXPECT_EQ(text.GetRawString(), "저는 사과를 먹었다.");
}

TEST(PostProcessorSelectorTest, ThreadsGetTheSingleThreadedResults) {
  struct Case {
    Language language;
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {ENGLISH, "hello , world !", "Hello, world!"},
      {CHINESE, "我 爱 你 , 你 呢 ?", "我爱你，你呢？"},
      {KOREAN, "저 는 사과 를 먹었다 .", "저는 사과를 먹었다."},
      {THAI, "ผม ชอบ USB มาก", "ผมชอบ USB มาก"},
      {ARABIC, "word@ next ?", "wordnext؟"},
      {HINDI, "नमस्ते .", "नमस्ते।"},
      {KAZAKH, "\" a \"", "«A»"},
      {JAPANESE, "私 , 彼", "私、彼"},
  };
  PostProcessorSelector::GetSingletonPostProcessorSelector();
  std::vector<std::thread> threads;
  std::vector<int> failures(cases.size(), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    threads.emplace_back([&, i] {
      const PostProcessorSelector* selector =
          PostProcessorSelector::GetSingletonPostProcessorSelector();
      for (int round = 0; round < 200; ++round) {
        PreProcText text;
        selector->PostProcessString(cases[i].language, cases[i].input, "Source",
                                    false, false, &text);
        if (text.GetRawString() != cases[i].expected) ++failures[i];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(failures[i], 0) << cases[i].input;
  }
}

TEST(PostProcessorSelectorDeathTest, FatalMisuse) {
  PostProcessorSelector::GetSingletonPostProcessorSelector();
  EXPECT_DEATH(Factory()->CreateComponent(
                   "PolynesianPostprocessor/haw:language=HAWAIIAN"),
               "Double insertion of component: .* and shortname: haw");
  EXPECT_DEATH(Factory()->CreateComponent("LatinPostprocessor/xx:lang=ENGLISH"),
               "Unknown option \"lang\"");
}

TEST(PostProcessorSelectorTest, SuffixRemovalThatSplitsATokenKeepsTheResult) {
  // A token that holds a blank (a name kept whole by the preprocessing):
  // the Latin postprocessor rebuilds the text from the token texts, which
  // splits it.
  const PostProcessorSelector* selector =
      PostProcessorSelector::GetSingletonPostProcessorSelector();
  const std::vector<std::string> tokens = {"new york", "is", "big", "."};
  PreProcText text(&tokens);
  ASSERT_EQ(text.NTokens(), 4);
  EXPECT_TRUE(selector->PostProcess(ENGLISH, "New York is big.", false, false,
                                    &text));
  EXPECT_EQ(text.NTokens(), 5);
  EXPECT_EQ(text.GetRawString(), "New york is big.");
}

TEST(PostProcessorSelectorTest, ChangedTokenCountIsTheResult) {
  const PostProcessorSelector* selector =
      PostProcessorSelector::GetSingletonPostProcessorSelector();
  Factory()->CreateComponent("TokenAddingPostprocessor/add");
  PreProcText text("a b");
  EXPECT_TRUE(selector->PostProcess(UNKNOWN_LANGUAGE, "", false, false, &text));
  EXPECT_EQ(text.NTokens(), 3);
  EXPECT_EQ(text.GetRawString(), "a b extra");
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
