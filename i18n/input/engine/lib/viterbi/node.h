// The records of the n-best Viterbi search: nodes (partial paths ending in a
// state), the n-grams handed to the scoring delegate and the best paths.
#ifndef I18N_INPUT_ENGINE_LIB_VITERBI_NODE_H_
#define I18N_INPUT_ENGINE_LIB_VITERBI_NODE_H_

#include <cstdint>
#include <vector>

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

// One partial path. The state is untyped so that one node table serves
// every state type; the decoder of that type casts it back. Nodes point to
// nodes of earlier vertices, which therefore never move while in use.
struct Node {
  const void* state = nullptr;  // null for the start node
  const Node* prev = nullptr;   // null for the start node
  float score = 0;
  uint64_t history = 0;  // language-model history in history mode, else 0
  uint64_t context = 0;  // the delegate's context of the state
};

// The node's state as the decoder's state type; null for the start node.
template <typename State>
const State* NodeState(const Node* node) {
  return node == nullptr ? nullptr : static_cast<const State*>(node->state);
}

// Best score first.
struct NodeScoreCompare {
  bool operator()(const Node& a, const Node& b) const {
    return a.score > b.score;
  }
};

// Compares the states of a's and b's chains (a.state with b.state, then
// their predecessors' states, ...) for at most `steps` steps: -1 when a
// ranks first at the first difference (the lower state address), 1 when b
// does, 0 when there is none or both chains reach the start node together.
int CompareStateChains(const Node& a, const Node& b, int steps);

// Orders nodes so that those with the same recent history are adjacent,
// best first within each history. With kUseHistory the history is the
// language-model handle; otherwise it is the last `history_length` states.
template <bool kUseHistory>
class NodeJointStateCompare {
 public:
  explicit NodeJointStateCompare(int history_length = 0)
      : history_length_(history_length) {}

  bool operator()(const Node& a, const Node& b) const {
    if (kUseHistory) {
      if (a.history != b.history) return a.history < b.history;
    } else {
      const int order = CompareStateChains(a, b, history_length_);
      if (order != 0) return order < 0;
    }
    return a.score > b.score;
  }

  int history_length() const { return history_length_; }
  void set_history_length(int length) { history_length_ = length; }

 private:
  int history_length_;
};

// The n-gram whose transition score the delegate is asked for: `node` is the
// new node (its state the word, its predecessors the history); `history` is
// the predecessor's language-model history in history mode, else 0.
template <typename State>
struct NGram {
  // Sizes the window to `order` and fills it from the right with the states
  // of the node and its predecessors, up to the start node or until full;
  // the rest is cleared. Returns the number of states filled.
  int GetNStates(std::vector<const State*>* window) const {
    return FillWindow(order, window,
                      [](const Node* n) { return NodeState<State>(n); });
  }
  // The same with the last `n` nodes.
  int GetNNodes(int n, std::vector<const Node*>* window) const {
    return FillWindow(n, window, [](const Node* n) { return n; });
  }

  int32_t order = 0;
  const Node* node = nullptr;
  uint64_t history = 0;

 private:
  template <typename T, typename Get>
  int FillWindow(int n, std::vector<T>* window, Get get) const {
    window->assign(n > 0 ? n : 0, nullptr);
    int filled = 0;
    for (const Node* at = node; at != nullptr && at->state != nullptr &&
                                filled < static_cast<int>(window->size());
         at = at->prev) {
      (*window)[window->size() - 1 - filled++] = get(at);
    }
    return filled;
  }
};

// One best path: `mark` is 0 from a main decoder, 1 from a secondary one;
// the states run first word to last, without the start node.
template <typename State>
struct Path {
  float score = 0;
  int32_t mark = 0;
  std::vector<const State*> states;
};

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_VITERBI_NODE_H_
