#include "nlp/morphology/compound_splitting/internal/compound_splitter.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitter_scorer.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitting_testing.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

std::unique_ptr<CompoundSplitter> MakeSplitter(
    const nlp::CompoundVocabularies& model) {
  absl::StatusOr<std::unique_ptr<CompoundSplitter>> splitter =
      CompoundSplitter::Create(model);
  EXPECT_OK(splitter.status());
  return splitter.ok() ? *std::move(splitter) : nullptr;
}

TEST(CompoundSplitterTest, SplitsAndRestoresLetterCase) {
  const auto splitter = MakeSplitter(HausTuerModel());
  std::vector<std::string> parts, normalized, joints;
  EXPECT_TRUE(splitter->Split("Haust\u00fcr", L::GERMAN,
                              CompoundSplitterOptions(), &parts, &normalized,
                              &joints));
  EXPECT_THAT(parts, ElementsAre("Haus", "T\u00fcr"));
  EXPECT_THAT(normalized, ElementsAre("haus", "t\u00fcr"));
  EXPECT_THAT(joints, IsEmpty());
  EXPECT_TRUE(splitter->Split("HAUST\u00dcR", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("HAUS", "T\u00dcR"));
  EXPECT_TRUE(splitter->Split("haust\u00fcr", "de", &parts));
  EXPECT_THAT(parts, ElementsAre("haus", "t\u00fcr"));
  // Mixed case starting lower: lower-cased parts.
  EXPECT_TRUE(splitter->Split("hausT\u00fcr", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("haus", "t\u00fcr"));

  EXPECT_TRUE(splitter->IsSupportedLanguage(L::GERMAN));
  EXPECT_TRUE(splitter->IsSupportedLanguage("de"));
  EXPECT_FALSE(splitter->IsSupportedLanguage(L::FRENCH));
  EXPECT_EQ(splitter->GetScorer(L::GERMAN).language(), L::GERMAN);
}

TEST(CompoundSplitterTest, WordsLeftWhole) {
  nlp::CompoundVocabularies model;
  nlp::CompoundVocabulary* german = AddCompoundVocabulary(
      L::GERMAN, {{"haus", 100}, {"t\u00fcr", 50}, {"garten", 10}}, &model);
  AddCompoundException("Haust\u00fcr", german);
  const auto splitter = MakeSplitter(model);
  std::vector<std::string> parts = {"stale"};
  // On the exception list.
  EXPECT_FALSE(splitter->Split("HAUST\u00dcR", L::GERMAN, &parts));
  EXPECT_THAT(parts, IsEmpty());
  // Five characters are less than twice the minimal length of 3.
  EXPECT_FALSE(splitter->Split("haus\u00e4", L::GERMAN, &parts));
  // Known as a whole.
  EXPECT_TRUE(splitter->Split("Garten", L::GERMAN, &parts));
  EXPECT_THAT(parts, IsEmpty());
  // Not explainable.
  EXPECT_FALSE(splitter->Split("hausbaum", L::GERMAN, &parts));
  // No vocabulary for the language.
  EXPECT_FALSE(splitter->Split("haust\u00fcr", L::FRENCH, &parts));
  std::string text = "haust\u00fcr  garten";
  EXPECT_FALSE(splitter->SplitAndReplace(L::FRENCH, &text));
  EXPECT_EQ(text, "haust\u00fcr  garten");
}

TEST(CompoundSplitterTest, EqualCostsPreferTheLongerLastPart) {
  nlp::CompoundVocabularies model;
  AddCompoundVocabulary(L::GERMAN,
                        {{"ab", 1}, {"cdef", 1}, {"abcd", 1}, {"ef", 1}},
                        &model);
  const auto splitter = MakeSplitter(model);
  std::vector<std::string> parts;
  EXPECT_TRUE(splitter->Split("abcdef", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("ab", "cdef"));
}

TEST(CompoundSplitterTest, JointMorphemes) {
  nlp::CompoundVocabularies model = HausTuerModel();
  model.mutable_vocabulary(0)->mutable_morphemes()->add_joint_morphemes("s");
  const auto splitter = MakeSplitter(model);
  std::vector<std::string> parts, normalized, joints;
  CompoundSplitterOptions attach;
  attach.attach_joint_morphemes = true;
  EXPECT_TRUE(splitter->Split("Hausst\u00fcr", L::GERMAN, attach, &parts,
                              &normalized, &joints));
  EXPECT_THAT(parts, ElementsAre("Hauss", "T\u00fcr"));
  EXPECT_THAT(joints, ElementsAre("s"));
  EXPECT_TRUE(splitter->Split("Hausst\u00fcr", L::GERMAN,
                              CompoundSplitterOptions(), &parts, &normalized,
                              &joints));
  EXPECT_THAT(parts, ElementsAre("Haus", "T\u00fcr"));
  EXPECT_THAT(normalized, ElementsAre("haus", "t\u00fcr"));
  EXPECT_THAT(joints, ElementsAre("s"));
  // Three parts without joint morphemes: one empty entry.
  EXPECT_TRUE(splitter->Split("haust\u00fcrhaus", L::GERMAN,
                              CompoundSplitterOptions(), &parts, &normalized,
                              &joints));
  EXPECT_THAT(parts, ElementsAre("haus", "t\u00fcr", "haus"));
  EXPECT_THAT(joints, ElementsAre(""));
  // Two joint morphemes never follow each other.
  EXPECT_FALSE(splitter->Split("haussst\u00fcr", L::GERMAN, &parts));
}

TEST(CompoundSplitterTest, SeparableAffixes) {
  nlp::CompoundVocabularies model;
  nlp::CompoundVocabulary* german = AddCompoundVocabulary(
      L::GERMAN, {{"garten", 10}, {"haus", 100}, {"t\u00fcr", 50}}, &model);
  german->mutable_morphemes()->add_separable_prefixes("ge/");
  german->mutable_morphemes()->add_separable_prefixes("ur/alt");
  german->mutable_morphemes()->add_separable_suffixes("lein");
  const auto splitter = MakeSplitter(model);
  std::vector<std::string> parts;
  // Only an empty-replacement prefix: one part, the lower-cased rest.
  EXPECT_TRUE(splitter->Split("geGarten", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("garten"));
  // A short word with an affix is not too short.
  EXPECT_TRUE(splitter->Split("urhaus", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("alt", "haus"));
  EXPECT_TRUE(splitter->Split("urhaust\u00fcrlein", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("alt", "haus", "t\u00fcr", "lein"));
  // Affixes are found case-sensitively; explained by the suffix alone, the
  // rest stays one lower-cased part.
  EXPECT_TRUE(splitter->Split("Urhaust\u00fcrlein", L::GERMAN, &parts));
  EXPECT_THAT(parts, ElementsAre("urhaust\u00fcr", "lein"));
}

TEST(CompoundSplitterTest, SplitAndReplaceKeepsFields) {
  const auto splitter = MakeSplitter(HausTuerModel());
  std::string text = "a  b\t\tc";
  EXPECT_FALSE(splitter->SplitAndReplace(L::GERMAN, &text));
  EXPECT_EQ(text, "a b\t\tc");
  text = " Haust\u00fcr  zu\tHAUST\u00dcR ";
  EXPECT_TRUE(splitter->SplitAndReplace("de", &text));
  EXPECT_EQ(text, "Haus T\u00fcr zu\tHAUS T\u00dcR");
}

TEST(CompoundSplitterTest, RefusedModels) {
  nlp::CompoundVocabularies twice = HausTuerModel();
  AddCompoundVocabulary(L::GERMAN, {{"baum", 3}}, &twice);
  EXPECT_THAT(CompoundSplitter::Create(twice).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       ::testing::HasSubstr("scorers_ .emplace")));
  nlp::CompoundVocabularies repeated = HausTuerModel();
  repeated.mutable_vocabulary(0)->mutable_morphemes()->add_end_morphemes("e");
  repeated.mutable_vocabulary(0)->mutable_morphemes()->add_end_morphemes("e");
  EXPECT_THAT(CompoundSplitter::Create(repeated).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "duplicate value: e"));
  EXPECT_OK(CompoundSplitter::Create(nlp::CompoundVocabularies()).status());
}

TEST(CompoundSplitterDeathTest, NoModelIsNotSupported) {
  EXPECT_DEATH(CompoundSplitter(), "Not supported for mobile applications");
  EXPECT_DEATH(GetSingletonCompoundSplitter(),
               "Not supported for mobile applications");
}

}  // namespace
