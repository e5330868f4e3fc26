#include "i18n/input/engine/hmm/internal/storage/language_model_utils.h"

#include <cstdint>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace language_model_utils {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(LanguageModelHistoryTest, PacksWordsPlusOneNewestLowest) {
  struct Case {
    std::vector<uint32_t> words;
    int bits;
    uint64_t history;
  };
  const Case cases[] = {
      {{1, 2}, 10, (uint64_t{2} << 10) | 3},  // 2051
      {{254}, 8, 255},                        // the largest 8-bit word
      {{0, 0, 0}, 8, 0x010101},
      {{7, 0xFFFFFFFD}, 32, (uint64_t{8} << 32) | 0xFFFFFFFE},
      {{5, 6}, 63, 7},  // 5 is shifted out whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history);
    EXPECT_EQ(EncodeToHistory(c.words, c.bits), c.history);
    std::vector<uint32_t> decoded;
    DecodeFromHistory(c.history, &decoded, c.bits);
    const std::vector<uint32_t> kept =
        c.bits == 63 ? std::vector<uint32_t>{6} : c.words;
    EXPECT_THAT(decoded, ElementsAreArray(kept));
  }
  EXPECT_EQ(EncodeToHistory({}, 10), 0u);
  std::vector<uint32_t> none;
  DecodeFromHistory(0, &none, 10);
  EXPECT_THAT(none, IsEmpty());
}

// A word too large for its slot backs the history off to the words after
// it.
TEST(LanguageModelHistoryTest, WordsThatFitNoSlotCutTheHistory) {
  const struct {
    std::vector<uint32_t> words;
    int bits;
    uint64_t history;
  } cases[] = {
      {{255}, 8, 0},
      {{3, 1023}, 10, 0},
      {{1023, 5}, 10, 6},
      {{7, 0xFFFFFFFFu, 1, 2}, 32, (uint64_t{2} << 32) | 3},
      {{1022}, 10, 1023},  // the largest that fits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.history);
    EXPECT_EQ(EncodeToHistory(c.words, c.bits), c.history);
  }
}

TEST(LanguageModelHistoryDeathTest, SlotWidthMustBeValid) {
  EXPECT_FALSE(IsValidWordIdBits(0));
  EXPECT_TRUE(IsValidWordIdBits(1));
  EXPECT_TRUE(IsValidWordIdBits(63));
  EXPECT_FALSE(IsValidWordIdBits(64));
  // Slots of no bits never empty the history; 64 bits would shift past it.
  std::vector<uint32_t> words;
  EXPECT_DEATH(DecodeFromHistory(5, &words, 0), "word_id_bits is 0");
  EXPECT_DEATH(EncodeToHistory({1}, 64), "word_id_bits is 64");
}

}  // namespace
}  // namespace language_model_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
