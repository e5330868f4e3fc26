// The progress of a search, owned by the searching agent.
#ifndef LOUDS_TRIE_TRIE_STATE_H_
#define LOUDS_TRIE_TRIE_STATE_H_

#include <utility>

#include "louds_trie/base.h"
#include "louds_trie/trie/history.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

enum StatusCode : std::int32_t {
  MARISA_STATE_READY = 0,
  MARISA_STATE_PREFIX_SEARCH = 1,
  MARISA_STATE_INCREMENTAL_LOOKUP = 2,
  MARISA_STATE_PREDICTIVE_SEARCH = 3,
  MARISA_STATE_TRAVERSE = 4,
  MARISA_STATE_PREFIX_SEARCH_DONE = 5,
  MARISA_STATE_PREDICTIVE_SEARCH_DONE = 6,
  MARISA_STATE_TRAVERSE_DONE = 7,
  MARISA_STATE_WILDCARD_DONE = 8,
  MARISA_STATE_RESTORED = 9,
};

class State {
 public:
  State()
      : key_buf_(),
        history_(),
        node_id_(0),
        query_pos_(0),
        history_pos_(0),
        status_code_(MARISA_STATE_READY),
        child_cursor_(0),
        resume_child_(-1),
        wildcard_(-1),
        walk_steps_(0) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Where reverse lookups, predictive searches and edge reads assemble keys.
  const vector::Vector<char>& key_buf() const { return key_buf_; }
  vector::Vector<char>& key_buf() { return key_buf_; }
  const vector::Vector<History>& history() const { return history_; }
  vector::Vector<History>& history() { return history_; }

  void set_node_id(std::size_t node_id) { node_id_ = static_cast<UInt32>(node_id); }
  void set_query_pos(std::size_t query_pos) { query_pos_ = static_cast<UInt32>(query_pos); }
  void set_history_pos(std::size_t history_pos) {
    history_pos_ = static_cast<UInt32>(history_pos);
  }
  void set_status_code(StatusCode status_code) { status_code_ = status_code; }
  void set_child_cursor(std::int32_t child_cursor) { child_cursor_ = child_cursor; }
  // -1: none.
  void set_resume_child(std::int32_t resume_child) { resume_child_ = resume_child; }
  // -1 (or any value above 255): no wildcard.
  void set_wildcard(std::int32_t wildcard) { wildcard_ = wildcard; }

  std::size_t node_id() const { return node_id_; }
  std::size_t query_pos() const { return query_pos_; }
  std::size_t history_pos() const { return history_pos_; }
  StatusCode status_code() const { return status_code_; }
  std::int32_t child_cursor() const { return child_cursor_; }
  std::int32_t resume_child() const { return resume_child_; }
  std::int32_t wildcard() const { return wildcard_; }

  // Bits a predictive search has read since it started. A walk over a tree
  // reads each LOUDS bit at most once, so a damaged image whose child lists
  // overlap is caught by counting instead of being walked without end.
  void set_walk_steps(std::size_t steps) { walk_steps_ = steps; }
  std::size_t walk_steps() const { return walk_steps_; }

  // A new query: the next search starts afresh.
  void reset() { status_code_ = MARISA_STATE_READY; }

 private:
  vector::Vector<char> key_buf_;
  vector::Vector<History> history_;
  UInt32 node_id_;
  UInt32 query_pos_;
  UInt32 history_pos_;
  StatusCode status_code_;
  std::int32_t child_cursor_;
  std::int32_t resume_child_;
  std::int32_t wildcard_;
  std::size_t walk_steps_;
};

// Whether a query byte matches a label byte in exact matching: equal, or the
// query byte is the wildcard byte (-1 and values above 255 match nothing).
inline bool MatchesLabel(char query_byte, char label_byte,
                         std::int32_t wildcard) {
  return (query_byte == label_byte) ||
         (static_cast<UInt8>(query_byte) == wildcard);
}

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_STATE_H_
