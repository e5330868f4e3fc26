#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;

std::vector<int> SeparatorLevels(const SeparatorManager& separators) {
  std::vector<int> levels;
  for (size_t i = 0; i < separators.size(); ++i) {
    levels.push_back(separators.separator_at(static_cast<int>(i)));
  }
  return levels;
}

TEST(SeparatorManagerTest, VertexZeroIsAWordSeparator) {
  SeparatorManager separators;
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(2));
  for (int vertex : {1, 7, 40000, -1}) {
    EXPECT_EQ(separators.separator_at(vertex), 0) << vertex;
  }
}

TEST(SeparatorManagerTest, SetGrowsAndResetCutsAfterVertexZero) {
  SeparatorManager separators;
  separators.set_separator_at(5, TOKEN_SEPARATOR);
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(2, 0, 0, 0, 0, 1));
  separators.set_separator_at(-3, WORD_SEPARATOR);
  separators.set_separator_at(2, WORD_SEPARATOR);
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(2, 0, 2, 0, 0, 1));
  EXPECT_EQ(separators.separator_at(-3), 0);

  separators.reset_separator_from(6);
  separators.reset_separator_from(100);
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(2, 0, 2, 0, 0, 1));
  separators.reset_separator_from(3);
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(2, 0, 2));
  separators.reset_separator_from(0);
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(2));

  separators.set_separator_at(0, NO_SEPARATOR);
  EXPECT_THAT(SeparatorLevels(separators), ElementsAre(0));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
