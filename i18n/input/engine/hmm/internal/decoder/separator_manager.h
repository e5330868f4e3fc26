// The separator level declared at every input vertex. Vertex 0 is always a
// word separator; a level of 2 or more is a hard separator, which paths do
// not cross.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SEPARATOR_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SEPARATOR_MANAGER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace i18n_input {
namespace engine {
namespace hmm {

enum SeparatorLevel : int8_t {
  NO_SEPARATOR = 0,
  TOKEN_SEPARATOR = 1,
  WORD_SEPARATOR = 2,
};

class SeparatorManager {
 public:
  SeparatorManager();

  // Grows the levels with NO_SEPARATOR up to the position; a negative
  // position is ignored.
  void set_separator_at(int position, SeparatorLevel level);
  // Cuts the levels to max(position, 1) when the position is below their
  // size, so vertex 0 keeps its level.
  void reset_separator_from(int position);

  // The level at the position; NO_SEPARATOR beyond the size or below 0.
  int8_t separator_at(int position) const;
  size_t size() const { return levels_.size(); }

 private:
  std::vector<int8_t> levels_;
};

// The latest hard separator a word ending at `vertex` may start from: the
// greatest i, 1 <= i <= min(size - 1, vertex - 1), of level 2 or more; 0
// when there is none. Vertex 0 is never the barrier.
int HardSeparatorBarrier(const SeparatorManager& separators, int vertex);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SEPARATOR_MANAGER_H_
