#include "nlp/postproc/legacy/cjk_postprocessor.h"

#include "gtest/gtest.h"
#include "nlp/postproc/legacy/korean_postprocessor.h"
#include "nlp/postproc/legacy/postproc_test_util.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {
namespace {

using namespace i18n::languages;  // NOLINT: language values

TEST(CJKPostProcessorTest, ChineseAndJapanese) {
  const ChinesePostProcessor chinese(CHINESE);
  EXPECT_EQ(Render(chinese, {"我", "爱", "你", ",", "你", "呢", "?"}),
            "我爱你，你呢？");
  EXPECT_EQ(Render(chinese, {"我", "用", "USB", "手机"}), "我用USB手机");
  EXPECT_EQ(Render(chinese, {"I", "like", "USB"}), "I like USB");
  EXPECT_EQ(Render(chinese, {"他", "说", "\"", "好", "\"", "\"", "不", "\""}),
            "他说“好”“不”");
  EXPECT_EQ(Render(chinese, {"我", "--", "你"}), "我 - 你");
  PreProcText units("\" a\t\" b");
  chinese.PostProcess(CHINESE, "", false, false, &units);
  EXPECT_EQ(units.GetUnit(1)->GetToken(0)->raw, "\u201C");

  const JapanesePostProcessor japanese(JAPANESE);
  EXPECT_EQ(Render(japanese, {"私", ",", "彼"}), "私、彼");
  EXPECT_EQ(Render(japanese, {"私", "--", "彼"}), "私 - 彼");
}

TEST(CJKPostProcessorTest, ThaiFamily) {
  EXPECT_EQ(Render(ThaiPostProcessor(THAI), {"ผม", "ชอบ", "USB", "มาก"}),
            "ผมชอบ USB มาก");
  EXPECT_EQ(Render(ThaiPostProcessor(THAI), {"ดี", "ๆ", "มาก"}), "ดี ๆ มาก");
  EXPECT_EQ(Render(ThaiPostProcessor(THAI), {"ดี", "ค.", "มาก"}), "ดี ค. มาก");
  EXPECT_EQ(Render(ThaiPostProcessor(THAI), {"ดี", "มาก"}), "ดีมาก");
  EXPECT_EQ(Render(ThaiPostProcessor(KHMER), {"ខ្ញុំ", "ទៅ"}), "ខ្ញុំ\u200Bទៅ");
  EXPECT_EQ(Render(ThaiPostProcessor(BURMESE), {"က", ".", "ခ"}), "က။ ခ");
  const ThaiPostProcessor thai(THAI);
  EXPECT_TRUE(thai.SpaceOffset("\u17D4\u179B\u17D4 "));
  EXPECT_FALSE(thai.SpaceOffset("."));
  EXPECT_TRUE(thai.SpaceBefore("แต่"));
  EXPECT_TRUE(thai.SpaceAfter("\u104A"));
}

TEST(KoreanPostProcessorTest, Spacing) {
  const KoreanPostProcessor korean(KOREAN);
  EXPECT_EQ(korean.particle_set().size(), 691u);
  EXPECT_EQ(korean.particle_set().count(""), 1u);
  EXPECT_EQ(korean.particle_set().count("화할"), 1u);
  EXPECT_EQ(Render(korean, {"저", "는", "사과", "를", "먹었다", "."}),
            "저는 사과를 먹었다.");
  EXPECT_EQ(Render(korean, {"a", "\"", "b", "\"", "c"}), "a \"b\"c");
  EXPECT_EQ(Render(korean, {"a", "-", "b"}), "a-b");
  EXPECT_EQ(Render(korean, {"a", "--", "b"}), "a - b");
  EXPECT_EQ(Render(korean, {"a", "(", "b", ")", "c"}), "a (b) c");
}

TEST(CJKPostProcessorTest, IllFormedTokensKeepTheirCount) {
  const std::vector<std::string> tokens = {
      "\xFF", "\xE3\x81", "\"", "'", "\xED\xA0\x80", ".", "\xF0\x9F"};
  const ChinesePostProcessor chinese(CHINESE);
  const ThaiPostProcessor khmer(KHMER);
  const KoreanPostProcessor korean(KOREAN);
  for (const BasePostProcessor* postprocessor :
       std::initializer_list<const BasePostProcessor*>{&chinese, &khmer,
                                                       &korean}) {
    std::vector<std::string> copy = tokens;
    PreProcText text(&copy);
    postprocessor->PostProcess(postprocessor->GetLanguage(), "", false, false,
                               &text);
    EXPECT_EQ(text.NTokens(), static_cast<int>(tokens.size()));
  }
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
