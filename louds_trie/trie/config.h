// The four fields of the configuration flags that `build` takes and an
// image stores (without the cache level).
#ifndef LOUDS_TRIE_TRIE_CONFIG_H_
#define LOUDS_TRIE_TRIE_CONFIG_H_

#include <utility>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

class Config {
 public:
  Config()
      : num_tries_(MARISA_DEFAULT_NUM_TRIES),
        cache_level_(MARISA_DEFAULT_CACHE),
        tail_mode_(MARISA_DEFAULT_TAIL),
        node_order_(MARISA_DEFAULT_ORDER) {}

  // Replaces this configuration only when every field of the flags is
  // defined; a field of 0 takes its default.
  void parse(int config_flags) {
    Config temp;
    temp.parse_(config_flags);
    swap(temp);
  }

  // Levels, tail mode and node order: the word an image stores.
  int flags() const {
    return static_cast<int>(num_tries_) | tail_mode_ | node_order_;
  }

  std::size_t num_tries() const { return num_tries_; }
  CacheLevel cache_level() const { return cache_level_; }
  TailMode tail_mode() const { return tail_mode_; }
  NodeOrder node_order() const { return node_order_; }

  void clear() { Config().swap(*this); }
  void swap(Config& rhs) {
    std::swap(num_tries_, rhs.num_tries_);
    std::swap(cache_level_, rhs.cache_level_);
    std::swap(tail_mode_, rhs.tail_mode_);
    std::swap(node_order_, rhs.node_order_);
  }

 private:
  void parse_(int config_flags) {
    MARISA_QUILLON_THROW_IF((config_flags & ~MARISA_CONFIG_MASK) != 0,
                            MARISA_CODE_ERROR);
    if ((config_flags & MARISA_NUM_TRIES_MASK) != 0) {
      num_tries_ = static_cast<std::size_t>(config_flags & MARISA_NUM_TRIES_MASK);
    }
    switch (config_flags & MARISA_CACHE_LEVEL_MASK) {
      case 0: cache_level_ = MARISA_DEFAULT_CACHE; break;
      case MARISA_CACHE_HUGE: cache_level_ = MARISA_CACHE_HUGE; break;
      case MARISA_CACHE_LARGE: cache_level_ = MARISA_CACHE_LARGE; break;
      case MARISA_CACHE_NORMAL: cache_level_ = MARISA_CACHE_NORMAL; break;
      case MARISA_CACHE_SMALL: cache_level_ = MARISA_CACHE_SMALL; break;
      case MARISA_CACHE_TINY: cache_level_ = MARISA_CACHE_TINY; break;
      default: MARISA_QUILLON_THROW(MARISA_CODE_ERROR, "undefined cache level");
    }
    switch (config_flags & MARISA_TAIL_MODE_MASK) {
      case 0: tail_mode_ = MARISA_DEFAULT_TAIL; break;
      case MARISA_TAIL_TEXT: tail_mode_ = MARISA_TAIL_TEXT; break;
      case MARISA_TAIL_BINARY: tail_mode_ = MARISA_TAIL_BINARY; break;
      default: MARISA_QUILLON_THROW(MARISA_CODE_ERROR, "undefined tail mode");
    }
    switch (config_flags & MARISA_NODE_ORDER_MASK) {
      case 0: node_order_ = MARISA_DEFAULT_ORDER; break;
      case MARISA_ORDER_LABEL: node_order_ = MARISA_ORDER_LABEL; break;
      case MARISA_ORDER_WEIGHT: node_order_ = MARISA_ORDER_WEIGHT; break;
      default: MARISA_QUILLON_THROW(MARISA_CODE_ERROR, "undefined node order");
    }
  }

  std::size_t num_tries_;
  CacheLevel cache_level_;
  TailMode tail_mode_;
  NodeOrder node_order_;
};

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_CONFIG_H_
