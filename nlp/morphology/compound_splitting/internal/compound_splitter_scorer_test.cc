#include "nlp/morphology/compound_splitting/internal/compound_splitter_scorer.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitting_testing.h"
#include "nlp/morphology/compound_splitting/internal/hashed_vocabulary.h"
#include "nlp/morphology/compound_splitting/internal/word_mapper.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

constexpr double kMaxCost = std::numeric_limits<double>::max();

class CompoundSplitterScorerTest : public ::testing::Test {
 protected:
  CompoundSplitterScorerTest()
      : vocabulary_(AddCompoundVocabulary(
            L::GERMAN,
            {{"haus", 1}, {"maximal", 16777215}, {"null", 0}, {"hund", 7}},
            &model_)) {}

  std::unique_ptr<CompoundSplitterScorer> Scorer() {
    return std::make_unique<CompoundSplitterScorer>(*vocabulary_, &mapper_);
  }

  nlp::WordMapper mapper_{"ALL/lc=yes"};
  nlp::CompoundVocabularies model_;
  nlp::CompoundVocabulary* vocabulary_;
};

TEST_F(CompoundSplitterScorerTest, CostsFollowCounts) {
  const auto scorer = Scorer();
  EXPECT_DOUBLE_EQ(scorer->Costs("haus", false, false), 20.0);
  EXPECT_THAT(scorer->Costs("maximal", false, false), DoubleNear(3.36, 0.01));
  // Known with count 0: found, but never a reachable part.
  uint32_t count = 99;
  EXPECT_TRUE(scorer->HasWord("null", &count));
  EXPECT_EQ(count, 0u);
  EXPECT_GE(scorer->Costs("null", false, false), kMaxCost);
  EXPECT_EQ(scorer->Costs("unbekannt", false, true), kMaxCost);
  // Letter case does not matter to look-ups.
  EXPECT_TRUE(scorer->HasWord("Haus", &count));
  EXPECT_EQ(count, 1u);
  // Implicit joint length 0: the empty text is a joint morpheme, which
  // costs the joint-morpheme cost (0 by default) in the middle of a word.
  EXPECT_TRUE(scorer->HasJointMorpheme(""));
  EXPECT_FALSE(scorer->HasJointMorpheme("s"));
  EXPECT_EQ(scorer->Costs("", true, false), 0.0);
}

TEST_F(CompoundSplitterScorerTest, WeightsAndEndMorphemes) {
  nlp::CompoundWeights* weights = vocabulary_->mutable_weights();
  weights->set_word_cost_offset(30);
  weights->set_joint_morpheme_cost(2.5);
  weights->set_end_morpheme_cost(4);
  nlp::CompoundMorphemes* morphemes = vocabulary_->mutable_morphemes();
  morphemes->add_joint_morphemes("s");
  morphemes->add_end_morphemes("e");
  morphemes->add_end_morphemes("es");
  const auto scorer = Scorer();
  EXPECT_DOUBLE_EQ(scorer->Costs("s", true, false), 2.5);
  EXPECT_EQ(scorer->Costs("s", false, false), kMaxCost);
  // "hunde" as the last part: the stem "hund" plus the penalty.
  EXPECT_DOUBLE_EQ(scorer->Costs("hunde", false, true), 4 + 30 - std::log(7.0));
  EXPECT_EQ(scorer->Costs("hunde", false, false), kMaxCost);
  EXPECT_TRUE(scorer->HasEndMorpheme("es"));
  EXPECT_FALSE(scorer->HasEndMorpheme("hund"));

  std::string base;
  uint32_t count = 0;
  EXPECT_TRUE(scorer->HasWordUsingEndMorphemes("hundes", &base, &count));
  EXPECT_EQ(base, "hund");
  EXPECT_EQ(count, 7u);
  EXPECT_TRUE(scorer->HasWordUsingEndMorphemes("haus", &base, &count));
  EXPECT_EQ(base, "haus");
  EXPECT_FALSE(scorer->HasWordUsingEndMorphemes("katze", &base, &count));
  EXPECT_EQ(base, "");
  EXPECT_FALSE(scorer->HasWordUsingEndMorphemes("null", &base, &count));
  EXPECT_EQ(base, "null");
}

TEST_F(CompoundSplitterScorerTest, VariantsInOrder) {
  nlp::CompoundMorphemes* morphemes = vocabulary_->mutable_morphemes();
  morphemes->add_stemmer_suffixes("en");
  morphemes->add_generation_suffixes("");
  morphemes->add_generation_suffixes("e");
  morphemes->add_substitution_morphemes("en");            // no slash: ""
  morphemes->add_substitution_morphemes("n/ung/ignored");
  morphemes->add_substitution_morphemes("/s");            // every text
  const auto scorer = Scorer();
  CompoundSplitterScorer::Variants variants;
  scorer->NormalizeWord("hunden", &variants);
  EXPECT_THAT(variants,
              ElementsAre(Pair("hunden", 0.0), Pair("hund", 0.0),
                          Pair("hunde", 0.0), Pair("hundens", 1.0),
                          Pair("hund", 1.0), Pair("hundeung", 1.0)));
  // A text equal to a stemmer suffix is not stemmed; the empty ending
  // still applies.
  scorer->NormalizeWord("en", &variants);
  EXPECT_THAT(variants, ElementsAre(Pair("en", 0.0), Pair("ens", 1.0),
                                    Pair("eung", 1.0)));
  scorer->NormalizeWord("", &variants);
  EXPECT_THAT(variants, ElementsAre(Pair("", 0.0)));
}

TEST_F(CompoundSplitterScorerTest, SeparableAffixes) {
  nlp::CompoundMorphemes* morphemes = vocabulary_->mutable_morphemes();
  morphemes->add_separable_prefixes("an");
  morphemes->add_separable_prefixes("anf/auf");
  morphemes->add_separable_prefixes("ab");
  morphemes->add_separable_suffixes("chen/");
  const auto scorer = Scorer();
  EXPECT_THAT(scorer->GetLongestSeparablePrefix("anfangen"),
              Pair("anf", "auf"));
  EXPECT_THAT(scorer->GetLongestSeparablePrefix("Anfangen"), Pair("", ""));
  EXPECT_THAT(scorer->GetLongestSeparablePrefix("abholen"), Pair("ab", "ab"));
  EXPECT_THAT(scorer->GetLongestSeparableSuffix("haus\u00e4chen"),
              Pair("chen", ""));
  EXPECT_THAT(scorer->GetLongestSeparableSuffix("hen"), Pair("", ""));
}

TEST_F(CompoundSplitterScorerTest, RepeatedMorphemesAreRefused) {
  const nlp::WordMapper mapper("ALL/lc=yes");
  struct Case {
    void (*add)(nlp::CompoundMorphemes*);
    const char* message;
  };
  const Case cases[] = {
      {[](nlp::CompoundMorphemes* m) {
         m->add_joint_morphemes("s");
         m->add_joint_morphemes("s");
       },
       "duplicate value: s"},
      {[](nlp::CompoundMorphemes* m) {
         m->add_generation_suffixes("e");
         m->add_generation_suffixes("e");
       },
       "duplicate value: e"},
      {[](nlp::CompoundMorphemes* m) {
         m->add_substitution_morphemes("en/e");
         m->add_substitution_morphemes("en/e/x");
       },
       "duplicate value: e"},
      {[](nlp::CompoundMorphemes* m) {
         m->add_separable_prefixes("an/x");
         m->add_separable_prefixes("an");
       },
       "duplicate key: an"},
      {[](nlp::CompoundMorphemes* m) {
         m->add_separable_suffixes("lein");
         m->add_separable_suffixes("lein/");
       },
       "duplicate key: lein"},
  };
  for (const Case& c : cases) {
    nlp::CompoundVocabulary vocabulary = *vocabulary_;
    c.add(vocabulary.mutable_morphemes());
    EXPECT_THAT(CompoundSplitterScorer::Create(vocabulary, &mapper).status(),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message));
  }
  // The same ending with another replacement is no repetition.
  nlp::CompoundVocabulary vocabulary = *vocabulary_;
  vocabulary.mutable_morphemes()->add_substitution_morphemes("en/e");
  vocabulary.mutable_morphemes()->add_substitution_morphemes("en/er");
  EXPECT_OK(CompoundSplitterScorer::Create(vocabulary, &mapper).status());
}

TEST(HashedVocabularyTest, LookUpsAndCollisions) {
  nlp::CompoundVocabulary vocabulary;
  vocabulary.set_minimal_word_length(2);
  vocabulary.set_maximal_word_length(9);
  const nlp::WordMapper mapper("ALL/lc=yes");
  const HashedVocabulary empty(L::GERMAN, vocabulary, &mapper);
  uint32_t count = 42;
  EXPECT_FALSE(empty.HasWord("x", &count));
  EXPECT_EQ(count, 42u);  // untouched without entries

  // Two entries with one hash: the larger count answers.
  vocabulary.add_hashed_words(HashedVocabulary::Pack("wort", 5));
  vocabulary.add_hashed_words(HashedVocabulary::Pack("ding", 3));
  vocabulary.add_hashed_words(HashedVocabulary::Pack("wort", 9));
  const HashedVocabulary words(L::GERMAN, vocabulary, &mapper);
  EXPECT_EQ(words.size(), 3u);
  EXPECT_EQ(words.GetMinimalWordLength(), 2);
  EXPECT_EQ(words.GetMaximalWordLength(), 9);
  EXPECT_EQ(words.GetTotalCount(), 0u);
  EXPECT_TRUE(words.HasWord("WORT", &count));
  EXPECT_EQ(count, 9u);
  EXPECT_TRUE(words.HasWord("ding", &count));
  EXPECT_EQ(count, 3u);
  EXPECT_FALSE(words.HasWord("baum", &count));
  EXPECT_EQ(count, 0u);
  // Without a mapper the text is hashed as it is.
  const HashedVocabulary unmapped(L::GERMAN, vocabulary, nullptr);
  EXPECT_TRUE(unmapped.HasWord("wort"));
  EXPECT_FALSE(unmapped.HasWord("Wort"));

  std::vector<uint64_t> sorted(vocabulary.hashed_words().begin(),
                               vocabulary.hashed_words().end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(words.Print(), absl::StrCat(sorted[0], "\n", sorted[1], "\n",
                                        sorted[2], "\n"));
}

}  // namespace
