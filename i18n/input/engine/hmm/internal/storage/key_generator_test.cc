#include "i18n/input/engine/hmm/internal/storage/key_generator.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/learning_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_manager.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using learning_testing::kB;
using learning_testing::kBa;
using learning_testing::kM;
using learning_testing::kMa;
using learning_testing::kMaFirstTone;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ScoredKey = KeyGenerator::ScoredKey;

using learning_testing::kFather;
using learning_testing::kHorse;
using learning_testing::kMother;
using learning_testing::kText;
using learning_testing::kWord;
constexpr int kChinese = learning_testing::kReadingLanguage;

// One key as (token ids in text order, key type); readings are full tokens
// and initials are not, so the ids tell the marks.
struct KeyIds {
  bool operator==(const KeyIds& other) const {
    return ids == other.ids && key_type == other.key_type;
  }
  friend std::ostream& operator<<(std::ostream& out, const KeyIds& key) {
    out << "{";
    for (uint64_t id : key.ids) out << id << " ";
    return out << "type " << key.key_type << "}";
  }
  std::vector<uint64_t> ids;
  int key_type;
};

std::vector<KeyIds> DescribeKeys(const std::vector<ScoredKey>& keys) {
  std::vector<KeyIds> described;
  for (const ScoredKey& key : keys) {
    KeyIds ids{{}, key.key_type};
    for (auto it = key.tokens.rbegin(); it != key.tokens.rend(); ++it) {
      ids.ids.push_back(it->token_id);
    }
    described.push_back(ids);
  }
  return described;
}

class KeyGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(learning_testing::EnrollLearningData(&data_manager_));
    UseScheme(/*two_languages=*/false);
  }

  void UseScheme(bool two_languages) {
    generator_.reset();  // its iterators come from the managers
    ASSERT_TRUE(setting_manager_.EnrollSettingScheme(
        "engine", "user",
        learning_testing::LearningSettingScheme(nullptr, "", two_languages)
            .SerializeAsString()));
    dictionaries_ = std::make_unique<TokenDictionaryManager>(
        &data_manager_, &setting_manager_, "engine", "user", false);
    expanders_ = std::make_unique<TokenExpanderManager>(
        &data_manager_, &setting_manager_, "engine", "user");
    dictionaries_->RefreshData();
    expanders_->RefreshData();
    generator_ = std::make_unique<KeyGenerator>(dictionaries_.get(),
                                                expanders_.get(), " '");
  }

  std::vector<KeyIds> ForInitialKey(const std::vector<std::string>& typed,
                                    const std::string& value,
                                    bool whole_value) {
    return DescribeKeys(generator_->GenerateForInitialKey(
        typed, std::vector<int>(typed.size(), kChinese), value, whole_value));
  }

  DataManager data_manager_;
  SettingManager setting_manager_;
  std::unique_ptr<TokenDictionaryManager> dictionaries_;
  std::unique_ptr<TokenExpanderManager> expanders_;
  std::unique_ptr<KeyGenerator> generator_;
};

TEST_F(KeyGeneratorTest, ValueGivesReadingAndInitialCombinations) {
  const std::vector<ScoredKey> keys =
      generator_->GenerateForValue(std::string(kMother) + kHorse);
  EXPECT_THAT(DescribeKeys(keys),
              UnorderedElementsAre(
                  KeyIds{{kMa, kMa}, 0}, KeyIds{{kMa, kMaFirstTone}, 0},
                  KeyIds{{kM, kM}, 2}, KeyIds{{kM, kMa}, 2},
                  KeyIds{{kM, kMaFirstTone}, 2}, KeyIds{{kMa, kM}, 2}));
  // Reading scores multiply: ma ma is exp(-0.1 - 0.2).
  for (const ScoredKey& key : keys) {
    if (key.tokens[0].token_id == kMa && key.tokens[1].token_id == kMa) {
      EXPECT_NEAR(key.score, std::exp(-0.3f), 1e-3);
      EXPECT_TRUE(key.all_full_tokens);
      EXPECT_FALSE(key.tokens[0].encoded_string.empty());
    }
  }
}

TEST_F(KeyGeneratorTest, ValuesWithoutReadingsGiveNoKeys) {
  EXPECT_THAT(generator_->GenerateForValue(kText), IsEmpty());
  EXPECT_THAT(generator_->GenerateForValue(std::string(kMother) + kText),
              IsEmpty());
  EXPECT_THAT(generator_->GenerateForValue(""), IsEmpty());
}

TEST_F(KeyGeneratorTest, NegligibleCharactersAreStripped) {
  const std::vector<KeyIds> plain = DescribeKeys(
      generator_->GenerateForValue(std::string(kMother) + kFather));
  ASSERT_THAT(plain, Contains(KeyIds{{kMa, kBa}, 0}));
  for (const std::string& value :
       {std::string(kMother) + " " + kFather,
        std::string(kMother) + "'" + kFather + " "}) {
    EXPECT_EQ(DescribeKeys(generator_->GenerateForValue(value)), plain)
        << value;
  }
  generator_->SetNegligibleTargetChars("");
  EXPECT_NE(DescribeKeys(generator_->GenerateForValue(std::string(kMother) +
                                                      " " + kFather)),
            plain);
}

TEST_F(KeyGeneratorTest, InvalidLanguagesAreLoggedAndGiveNoKeys) {
  absl::CaptureLogSink capture;
  EXPECT_THAT(generator_->GenerateForInitialKey(
                  {"ma", "ma"}, {kChinese, kChinese, kChinese},
                  std::string(kMother) + kHorse, true),
              IsEmpty());
  EXPECT_THAT(generator_->GenerateWithoutExpansion({"ma"}, {}), IsEmpty());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("The size of language_ids and source tokens are not "
                          "equal.(3 vs 2)",
                          "The size of language_ids and source tokens are not "
                          "equal.(0 vs 1)"));
  capture.Clear();

  // One language: any language id is fine.
  EXPECT_THAT(generator_->GenerateWithoutExpansion({"ma"}, {26}),
              ElementsAre(::testing::Field(&ScoredKey::key_type, 0)));
  UseScheme(/*two_languages=*/true);
  ASSERT_EQ(dictionaries_->GetLanguage(), 26);
  EXPECT_THAT(generator_->GenerateForInitialKey({"ma"}, {26}, kMother, true),
              IsEmpty());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Token dictionary manager contains multi "
                          "dictionaries but the source token language id is: "
                          "UNKNOWN_LANGUAGE."));
  EXPECT_THAT(generator_->GenerateWithoutExpansion({"ma"}, {kChinese}),
              ElementsAre(::testing::Field(&ScoredKey::key_type, 0)));
}

TEST_F(KeyGeneratorTest, TypedReadingsAndInitialsOfTheWholeWord) {
  const std::string word = std::string(kMother) + kHorse;
  // Typed exactly: only that reading at each position.
  EXPECT_THAT(ForInitialKey({"ma", "ma"}, word, true),
              UnorderedElementsAre(KeyIds{{kMa, kMa}, 0}, KeyIds{{kM, kM}, 2},
                                   KeyIds{{kM, kMa}, 2}, KeyIds{{kMa, kM}, 2}));
  // A typed initial stands for the readings under it.
  EXPECT_THAT(ForInitialKey({"ma", "m"}, word, true),
              UnorderedElementsAre(
                  KeyIds{{kMa, kMa}, 2}, KeyIds{{kMa, kMaFirstTone}, 2},
                  KeyIds{{kM, kM}, 2}, KeyIds{{kM, kMa}, 2},
                  KeyIds{{kM, kMaFirstTone}, 2}, KeyIds{{kMa, kM}, 0}));
}

TEST_F(KeyGeneratorTest, TypedBeginningOfALongerWord) {
  const std::string word = std::string(kMother) + kHorse;
  EXPECT_THAT(ForInitialKey({"ma"}, word, false),
              UnorderedElementsAre(
                  KeyIds{{kMa, kMa}, 1}, KeyIds{{kMa, kMaFirstTone}, 1},
                  KeyIds{{kMa, kM}, 2}, KeyIds{{kM, kM}, 2},
                  KeyIds{{kM, kMa}, 2}, KeyIds{{kM, kMaFirstTone}, 2}));
  // More typed tokens than characters.
  EXPECT_THAT(ForInitialKey({"ma", "ma", "ma"}, word, false), IsEmpty());
  // A typed token that is neither a reading nor an initial of its
  // character has no fall-back without the whole word.
  EXPECT_THAT(ForInitialKey({"ba"}, word, false), IsEmpty());
}

TEST_F(KeyGeneratorTest, UnalignedWholeWordFallsBackToTheTypedTokens) {
  // Another length, a token that does not fit, a character without
  // readings.
  EXPECT_THAT(ForInitialKey({"ba"}, std::string(kMother) + kHorse, true),
              UnorderedElementsAre(KeyIds{{kBa}, 0}, KeyIds{{kB}, 2}));
  EXPECT_THAT(ForInitialKey({"ba"}, kMother, true),
              UnorderedElementsAre(KeyIds{{kBa}, 0}, KeyIds{{kB}, 2}));
  EXPECT_THAT(ForInitialKey({"ba"}, kText, true),
              UnorderedElementsAre(KeyIds{{kBa}, 0}, KeyIds{{kB}, 2}));

  absl::FlagSaver restores_flags;
  absl::SetFlag(&FLAGS_returns_empty_set_on_error, true);
  EXPECT_THAT(ForInitialKey({"ba"}, kMother, true), IsEmpty());
}

TEST_F(KeyGeneratorTest, UnknownTypedTokenGivesNoKeys) {
  EXPECT_THAT(ForInitialKey({"xyz"}, kMother, true), IsEmpty());
  EXPECT_THAT(generator_->GenerateWithoutExpansion({"xyz"}, {kChinese}),
              IsEmpty());
}

TEST_F(KeyGeneratorTest, ElevenEqualReadingsUnderOneInitialAreAllDropped) {
  EXPECT_THAT(ForInitialKey({"z"}, kWord, true), IsEmpty());
  // A typed reading of the same character still gives its keys.
  EXPECT_THAT(
      ForInitialKey({"z3"}, kWord, true),
      UnorderedElementsAre(KeyIds{{learning_testing::kFirstZReading + 2}, 0},
                           KeyIds{{learning_testing::kZ}, 2}));
}

TEST_F(KeyGeneratorTest, ExpansionCanBeSkipped) {
  generator_->set_skip_reverse_initial_expansion(true);
  EXPECT_THAT(DescribeKeys(generator_->GenerateForValue(kHorse)),
              ElementsAre(KeyIds{{kMa}, 0}, KeyIds{{kMaFirstTone}, 0}));
}

TEST_F(KeyGeneratorTest, WithoutExpansionTheTypedTokensAreTheKey) {
  const std::vector<ScoredKey> none =
      generator_->GenerateWithoutExpansion({}, {});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_THAT(none[0].tokens, IsEmpty());
  EXPECT_EQ(none[0].score, 1.0f);
  EXPECT_TRUE(none[0].all_full_tokens);

  const std::vector<ScoredKey> typed =
      generator_->GenerateWithoutExpansion({"ma", "m"}, {kChinese, kChinese});
  EXPECT_THAT(DescribeKeys(typed), ElementsAre(KeyIds{{kMa, kM}, 0}));
  EXPECT_THAT(typed[0].full_token_marks, ElementsAre(true, true));
}

TEST(KeyGeneratorListTest, DeduplicationAddsProbabilitiesInTokenOrder) {
  std::vector<KeyGenerator::ExpandedValue> list(3);
  list[0].token.token_id = 9;
  list[0].score = std::log(0.25f);
  list[0].token.encoded_string = "first";
  list[1].token.token_id = 4;
  list[1].score = std::log(0.5f);
  list[1].full_token = true;
  list[2].token.token_id = 9;
  list[2].score = std::log(0.25f);
  list[2].token.encoded_string = "second";
  KeyGenerator::DeduplicateExpandedIdList(&list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].token.token_id, 4u);
  EXPECT_NEAR(list[0].score, std::log(0.5f), 1e-3);
  EXPECT_EQ(list[1].token.token_id, 9u);
  EXPECT_NEAR(list[1].score, std::log(0.5f), 1e-3);
  EXPECT_EQ(list[1].token.encoded_string, "first");
  // The flags stay with the slots.
  EXPECT_FALSE(list[0].full_token);
  EXPECT_TRUE(list[1].full_token);
}

TEST(KeyGeneratorListTest, NormalizationKeepsSharesAboveATenth) {
  const struct {
    std::vector<float> probabilities;
    std::vector<float> kept_shares;
  } kCases[] = {
      {{}, {}},
      {{0.2f, 0.2f}, {0.5f, 0.5f}},
      {{0.9f, 0.05f, 0.05f}, {0.9f}},
      {std::vector<float>(9, 0.01f), std::vector<float>(9, 1.0f / 9)},
      {std::vector<float>(11, 0.01f), {}},
  };
  for (const auto& test_case : kCases) {
    std::vector<KeyGenerator::ExpandedValue> list;
    for (float probability : test_case.probabilities) {
      list.emplace_back();
      list.back().score = std::log(probability);
    }
    KeyGenerator::NormalizeExpandedIdList(&list);
    ASSERT_EQ(list.size(), test_case.kept_shares.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_NEAR(std::exp(list[i].score), test_case.kept_shares[i], 1e-3);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
