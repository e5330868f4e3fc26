#include "i18n/input/engine/hmm/internal/storage/korean_pronunciation_generator.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/public/input_normalizer_interface.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;

TEST(KoreanPronunciationGeneratorTest, NormalizesSyllablesIntoSoundTokens) {
  struct Case {
    std::string input;
    std::string normalized;
  };
  const std::vector<Case> cases = {
      {"안녕", "a_ n_ n_ yeo_ ng_"},  // U+C548 U+B155
      {"먹어", "m_ eo_ g_ eo_"},       // the final carried onto 어
      {"먹다", "m_ eo_ k_ d_ a_"},     // before a sounded initial
      {"밖", "b_ a_ k_"},              // a final at the end: plain
      {"밖에", "b_ a_ kk_ e_"},
      {"닭", ""},                      // a double final
      {"a1", "a 1"},
      {"", ""},
      {"힣", "h_ i_ t_"},
      {"아a", "a_ a"},
  };
  const std::unique_ptr<InputNormalizerInterface> normalizer =
      CreateInputNormalizer("KoreanPronunciationGenerator");
  ASSERT_NE(normalizer, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(normalizer->NormalizeInput(c.input), c.normalized);
  }
  EXPECT_EQ(CreateInputNormalizer("KoreanPronunciation"), nullptr);
}

TEST(KoreanPronunciationGeneratorTest, StopsAtADoubleFinal) {
  std::vector<std::string> tokens;
  EXPECT_FALSE(KoreanPronunciationGenerator::GetKoreanPronunciation(
      "가닭나", &tokens));
  EXPECT_THAT(tokens, ElementsAre("g_", "a_", "d_", "a_"));
  EXPECT_TRUE(KoreanPronunciationGenerator::IsStartedWithNoSoundJamo(0xC544));
  EXPECT_TRUE(KoreanPronunciationGenerator::IsStartedWithNoSoundJamo(0xC78F));
  EXPECT_FALSE(KoreanPronunciationGenerator::IsStartedWithNoSoundJamo(0xC543));
  EXPECT_FALSE(KoreanPronunciationGenerator::IsStartedWithNoSoundJamo(0xC790));
}

TEST(KoreanPronunciationGeneratorRealDataTest, HunspellKoWords) {
  const absl::StatusOr<std::vector<hunspell_ko_testing::HunspellKoWord>> words =
      hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 10000u);
  const KoreanPronunciationGenerator generator;
  size_t with_double_final = 0;
  for (const auto& word : *words) {
    std::vector<int> syllables;
    string_utils::SplitToUnicodePoints(word.composed, &syllables);
    bool has_double_final = false;
    for (const int syllable : syllables) {
      const int final_index = (syllable - 0xAC00) % 28;
      for (const int double_final : {3, 5, 6, 9, 10, 11, 12, 13, 14, 15, 18}) {
        has_double_final |= final_index == double_final;
      }
    }
    with_double_final += has_double_final;
    const std::string normalized = generator.NormalizeInput(word.composed);
    ASSERT_EQ(normalized.empty(), has_double_final) << word.composed;
  }
  EXPECT_GT(with_double_final, 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
