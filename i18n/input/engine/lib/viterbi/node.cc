#include "i18n/input/engine/lib/viterbi/node.h"

#include <functional>

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

int CompareStateChains(const Node& a, const Node& b, int steps) {
  const Node* x = &a;
  const Node* y = &b;
  for (int step = 0; step < steps; ++step) {
    const void* x_state = x == nullptr ? nullptr : x->state;
    const void* y_state = y == nullptr ? nullptr : y->state;
    if (x_state != y_state) {
      return std::less<const void*>()(x_state, y_state) ? -1 : 1;
    }
    if (x_state == nullptr) return 0;  // both reached the start node
    x = x->prev;
    y = y->prev;
  }
  return 0;
}

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input
