#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace i18n_input {
namespace engine {
namespace hmm {

SeparatorManager::SeparatorManager() : levels_(1, WORD_SEPARATOR) {}

void SeparatorManager::set_separator_at(int position, SeparatorLevel level) {
  if (position < 0) return;
  if (static_cast<size_t>(position) >= levels_.size()) {
    levels_.resize(static_cast<size_t>(position) + 1, NO_SEPARATOR);
  }
  levels_[position] = level;
}

void SeparatorManager::reset_separator_from(int position) {
  if (position >= 0 && static_cast<size_t>(position) >= levels_.size()) return;
  levels_.resize(static_cast<size_t>(std::max(position, 1)));
}

int8_t SeparatorManager::separator_at(int position) const {
  if (position < 0 || static_cast<size_t>(position) >= levels_.size()) {
    return NO_SEPARATOR;
  }
  return levels_[position];
}

int HardSeparatorBarrier(const SeparatorManager& separators, int vertex) {
  const int last = static_cast<int>(separators.size()) - 1;
  for (int i = std::min(last, vertex - 1); i >= 1; --i) {
    if (separators.separator_at(i) >= WORD_SEPARATOR) return i;
  }
  return 0;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
