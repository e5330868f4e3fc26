// The searches of a level. Indexes read from the level (select samples, rank
// counts, node ids, links, cache entries) are used only after a check
// against the part they index, or through the bit vectors' own checked
// accessors; every upward walk moves to strictly lower node ids.
#include <algorithm>

#include "louds_trie/agent.h"
#include "louds_trie/trie/louds_trie.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {
namespace {

constexpr std::size_t kUnknownLinkId = MARISA_QUILLON_UINT32_MAX;
constexpr std::size_t kUnknownKeyId = MARISA_QUILLON_UINT32_MAX;

// The key found: `length` bytes at `ptr` and the key id.
void SetFoundKey(Agent& agent, const char* ptr, std::size_t length,
                 std::size_t key_id) {
  agent.set_key(ptr, length);
  agent.set_key(key_id);
}

// Empties the key buffer, keeping (at least) `capacity` bytes of storage.
void EmptyKeyBuffer(State& state, std::size_t capacity) {
  state.key_buf().resize(0);
  state.key_buf().reserve(capacity);
}

}  // namespace

UInt8 LoudsTrie::base_of(std::size_t node_id) const {
  MARISA_QUILLON_THROW_IF(node_id >= bases_.size(), MARISA_FORMAT_ERROR);
  return bases_[node_id];
}

std::size_t LoudsTrie::link_of(std::size_t node_id) const {
  return link_of(node_id, link_flags_.rank1(node_id));
}

std::size_t LoudsTrie::link_of(std::size_t node_id, std::size_t link_id) const {
  return base_of(node_id) | (static_cast<std::size_t>(extras_[link_id]) << 8);
}

// Link nodes among siblings have consecutive link ids.
std::size_t LoudsTrie::next_link_id(std::size_t link_id,
                                    std::size_t node_id) const {
  return (link_id == kUnknownLinkId) ? link_flags_.rank1(node_id)
                                     : (link_id + 1);
}

std::size_t LoudsTrie::first_child_pos(std::size_t node_id) const {
  return louds_.select0(node_id) + 1;
}

std::size_t LoudsTrie::parent_of(std::size_t node_id) const {
  const std::size_t parent = louds_.select1(node_id) - node_id - 1;
  MARISA_QUILLON_THROW_IF(parent >= node_id, MARISA_FORMAT_ERROR);
  return parent;
}

// ------------------------------------------------------------ labels --

void LoudsTrie::restore(Agent& agent, std::size_t link) const {
  if (next_trie_.get() != NULL) {
    next_trie_->restore_(agent, link);
  } else {
    tail_.restore(agent, link);
  }
}

void LoudsTrie::restore_(Agent& agent, std::size_t node_id) const {
  MARISA_QUILLON_THROW_IF((node_id == 0) || (node_id >= bases_.size()),
                          MARISA_FORMAT_ERROR);
  State& state = agent.state();
  for (;;) {
    const Cache& cache = cache_[cache_id_of(node_id)];
    if (node_id == cache.child()) {
      if (is_link_cache(cache)) {
        restore(agent, cache.link());
      } else {
        state.key_buf().push_back(cache.label());
      }
      if (cache.parent() == 0) return;
      MARISA_QUILLON_THROW_IF(cache.parent() >= node_id, MARISA_FORMAT_ERROR);
      node_id = cache.parent();
      continue;
    }
    if (link_flags_[node_id]) {
      restore(agent, link_of(node_id));
    } else {
      state.key_buf().push_back(static_cast<char>(base_of(node_id)));
    }
    if (node_id <= num_l1_nodes_) return;
    node_id = parent_of(node_id);
  }
}

bool LoudsTrie::match(Agent& agent, std::size_t link) const {
  if (next_trie_.get() != NULL) return next_trie_->match_(agent, link);
  return tail_.match(agent, link);
}

bool LoudsTrie::match_(Agent& agent, std::size_t node_id) const {
  State& state = agent.state();
  const Query& query = agent.query();
  const std::int32_t wildcard = state.wildcard();
  // A link that names no node of this level is a mismatch.
  if ((node_id == 0) || (node_id >= bases_.size()) ||
      (state.query_pos() >= query.length())) {
    return false;
  }
  for (;;) {
    const char query_byte = query[state.query_pos()];
    const Cache& cache = cache_[cache_id_of(node_id)];
    if (node_id == cache.child()) {
      if (is_link_cache(cache)) {
        if (!match(agent, cache.link())) return false;
      } else if (MatchesLabel(query_byte, cache.label(), wildcard)) {
        state.set_query_pos(state.query_pos() + 1);
      } else {
        return false;
      }
      if (cache.parent() == 0) return true;
      MARISA_QUILLON_THROW_IF(cache.parent() >= node_id, MARISA_FORMAT_ERROR);
      node_id = cache.parent();
    } else {
      if (link_flags_[node_id]) {
        if (!match(agent, link_of(node_id))) return false;
      } else if (MatchesLabel(query_byte, static_cast<char>(base_of(node_id)),
                              wildcard)) {
        state.set_query_pos(state.query_pos() + 1);
      } else {
        return false;
      }
      if (node_id <= num_l1_nodes_) return true;
      node_id = parent_of(node_id);
    }
    if (state.query_pos() >= query.length()) return false;
  }
}

bool LoudsTrie::prefix_match(Agent& agent, std::size_t link) const {
  if (next_trie_.get() != NULL) return next_trie_->prefix_match_(agent, link);
  return tail_.prefix_match(agent, link);
}

bool LoudsTrie::prefix_match_(Agent& agent, std::size_t node_id) const {
  State& state = agent.state();
  const Query& query = agent.query();
  if ((node_id == 0) || (node_id >= bases_.size()) ||
      (state.query_pos() >= query.length())) {
    return false;
  }
  for (;;) {
    const char query_byte = query[state.query_pos()];
    const Cache& cache = cache_[cache_id_of(node_id)];
    if (node_id == cache.child()) {
      if (is_link_cache(cache)) {
        if (!prefix_match(agent, cache.link())) return false;
      } else if (cache.label() == query_byte) {
        state.key_buf().push_back(cache.label());
        state.set_query_pos(state.query_pos() + 1);
      } else {
        return false;
      }
      if (cache.parent() == 0) return true;
      MARISA_QUILLON_THROW_IF(cache.parent() >= node_id, MARISA_FORMAT_ERROR);
      node_id = cache.parent();
    } else {
      if (link_flags_[node_id]) {
        if (!prefix_match(agent, link_of(node_id))) return false;
      } else if (static_cast<char>(base_of(node_id)) == query_byte) {
        state.key_buf().push_back(query_byte);
        state.set_query_pos(state.query_pos() + 1);
      } else {
        return false;
      }
      if (node_id <= num_l1_nodes_) return true;
      node_id = parent_of(node_id);
    }
    // The query ends inside the label: the rest of it completes the key.
    if (state.query_pos() >= query.length()) {
      restore_(agent, node_id);
      return true;
    }
  }
}

// ------------------------------------------------------------ steps --

bool LoudsTrie::find_child(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  const std::int32_t wildcard = state.wildcard();
  const char query_byte = query[state.query_pos()];

  const Cache& cache = cache_[cache_id_of(state.node_id(), query_byte)];
  if (state.node_id() == cache.parent()) {
    if (is_link_cache(cache)) {
      const std::size_t query_pos = state.query_pos();
      if (!match(agent, cache.link())) {
        if (state.query_pos() != query_pos) {
          state.set_resume_child(static_cast<std::int32_t>(state.node_id()));
        }
        return false;
      }
    } else {
      state.set_query_pos(state.query_pos() + 1);
    }
    state.set_node_id(cache.child());
    state.set_resume_child(-1);
    return true;
  }

  // A resumed step tries only the child whose label it is inside.
  const bool only_resume_child = (state.resume_child() != -1);
  std::size_t louds_pos = 0;
  if (only_resume_child) {
    state.set_node_id(static_cast<UInt32>(state.resume_child()));
  } else {
    louds_pos = first_child_pos(state.node_id());
    if (!louds_[louds_pos]) return false;
    state.set_node_id(louds_pos - state.node_id() - 1);
  }
  std::size_t link_id = kUnknownLinkId;
  for (;;) {
    const std::size_t node_id = state.node_id();
    if (link_flags_[node_id]) {
      link_id = next_link_id(link_id, node_id);
      const std::size_t query_pos = state.query_pos();
      if (match(agent, link_of(node_id, link_id))) {
        state.set_resume_child(-1);
        return true;
      }
      if (state.query_pos() != query_pos) {
        state.set_resume_child(static_cast<std::int32_t>(node_id));
        return false;
      }
    } else if (MatchesLabel(query_byte, static_cast<char>(base_of(node_id)),
                            wildcard)) {
      state.set_query_pos(state.query_pos() + 1);
      state.set_resume_child(-1);
      return true;
    }
    if (only_resume_child || !louds_[++louds_pos]) {
      state.set_resume_child(-1);
      return false;
    }
    state.set_node_id(node_id + 1);
  }
}

bool LoudsTrie::predictive_find_child(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  const char query_byte = query[state.query_pos()];

  const Cache& cache = cache_[cache_id_of(state.node_id(), query_byte)];
  if (state.node_id() == cache.parent()) {
    if (is_link_cache(cache)) {
      if (!prefix_match(agent, cache.link())) return false;
    } else {
      state.key_buf().push_back(cache.label());
      state.set_query_pos(state.query_pos() + 1);
    }
    state.set_node_id(cache.child());
    return true;
  }

  std::size_t louds_pos = first_child_pos(state.node_id());
  if (!louds_[louds_pos]) return false;
  state.set_node_id(louds_pos - state.node_id() - 1);
  std::size_t link_id = kUnknownLinkId;
  do {
    const std::size_t node_id = state.node_id();
    if (link_flags_[node_id]) {
      link_id = next_link_id(link_id, node_id);
      const std::size_t query_pos = state.query_pos();
      if (prefix_match(agent, link_of(node_id, link_id))) return true;
      if (state.query_pos() != query_pos) return false;
    } else if (static_cast<char>(base_of(node_id)) == query_byte) {
      state.key_buf().push_back(query_byte);
      state.set_query_pos(state.query_pos() + 1);
      return true;
    }
    state.set_node_id(node_id + 1);
  } while (louds_[++louds_pos]);
  return false;
}

int LoudsTrie::incremental_walk(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  for (;;) {
    if (state.query_pos() >= query.length()) {
      if (!terminal_flags_[state.node_id()]) return 1;
      SetFoundKey(agent, query.ptr(), query.length(),
                  terminal_flags_.rank1(state.node_id()));
      return 0;
    }
    const std::size_t node_id = state.node_id();
    const std::size_t query_pos = state.query_pos();
    if (!find_child(agent)) {
      // A step that fails at the end of the query ended inside a label.
      const bool inside_label = (state.query_pos() >= query.length());
      state.set_node_id(node_id);
      state.set_query_pos(query_pos);
      return inside_label ? 1 : 2;
    }
  }
}

void LoudsTrie::append_key_of(Agent& agent, std::size_t node_id) const {
  if (node_id == 0) return;
  vector::Vector<char>& key_buf = agent.state().key_buf();
  const std::size_t begin = key_buf.size();
  // Collected from the node upwards, each label reversed, then reversed as
  // a whole.
  for (;;) {
    if (link_flags_[node_id]) {
      const std::size_t label_begin = key_buf.size();
      restore(agent, link_of(node_id));
      std::reverse(key_buf.begin() + label_begin, key_buf.end());
    } else {
      key_buf.push_back(static_cast<char>(base_of(node_id)));
    }
    if (node_id <= num_l1_nodes_) break;
    node_id = parent_of(node_id);
  }
  std::reverse(key_buf.begin() + begin, key_buf.end());
}

void LoudsTrie::append_edge_of(Agent& agent, std::size_t node_id) const {
  if (node_id == 0) return;
  if (link_flags_[node_id]) {
    restore(agent, link_of(node_id));
  } else {
    agent.state().key_buf().push_back(static_cast<char>(base_of(node_id)));
  }
}

// ---------------------------------------------------------- searches --

bool LoudsTrie::lookup(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  state.set_node_id(0);
  state.set_query_pos(0);
  state.set_resume_child(-1);
  state.set_status_code(MARISA_STATE_READY);
  while (state.query_pos() < query.length()) {
    if (!find_child(agent)) return false;
  }
  if (!terminal_flags_[state.node_id()]) return false;
  SetFoundKey(agent, query.ptr(), query.length(),
              terminal_flags_.rank1(state.node_id()));
  return true;
}

int LoudsTrie::incremental_lookup(Agent& agent) const {
  State& state = agent.state();
  if (state.status_code() != MARISA_STATE_INCREMENTAL_LOOKUP) {
    if (state.status_code() != MARISA_STATE_RESTORED) {
      state.set_node_id(0);
      state.set_query_pos(0);
      state.set_resume_child(-1);
    }
    state.set_status_code(MARISA_STATE_INCREMENTAL_LOOKUP);
  }
  if (empty()) return 2;
  return incremental_walk(agent);
}

int LoudsTrie::incremental_lookup_with_wildcard(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  if (state.status_code() == MARISA_STATE_WILDCARD_DONE) return 2;
  if (state.status_code() != MARISA_STATE_INCREMENTAL_LOOKUP) {
    if (state.status_code() != MARISA_STATE_RESTORED) {
      state.set_node_id(0);
      state.set_query_pos(0);
      state.set_resume_child(-1);
    }
    state.set_status_code(MARISA_STATE_INCREMENTAL_LOOKUP);
    state.set_child_cursor(-1);
  }
  // An empty query has no last byte to stand for a child.
  if (empty() || (query.length() == 0)) return 2;
  if (static_cast<UInt8>(query[query.length() - 1]) != state.wildcard()) {
    state.set_status_code(MARISA_STATE_WILDCARD_DONE);
    return incremental_walk(agent);
  }

  std::size_t child;
  if (state.child_cursor() == -1) {
    bool walked_to_end = true;
    while (state.query_pos() < query.length()) {
      const std::size_t node_id = state.node_id();
      const std::size_t query_pos = state.query_pos();
      if (find_child(agent)) continue;
      const std::size_t reached = state.query_pos();
      state.set_node_id(node_id);
      state.set_query_pos(query_pos);
      if (reached < query.length() || state.resume_child() == -1) {
        state.set_status_code(MARISA_STATE_WILDCARD_DONE);
        return 2;
      }
      // The wildcard lies inside a multi-byte label.
      if (reached - query_pos >= 2) {
        state.set_status_code(MARISA_STATE_WILDCARD_DONE);
        return 1;
      }
      // The wildcard matched the first byte of the resume child's label.
      walked_to_end = false;
      break;
    }
    if (walked_to_end) {
      state.set_resume_child(-1);
      if (link_flags_[state.node_id()]) {
        // The query ends exactly at the end of a multi-byte label.
        state.set_status_code(MARISA_STATE_WILDCARD_DONE);
        if (!terminal_flags_[state.node_id()]) return 1;
        SetFoundKey(agent, query.ptr(), query.length(),
                    terminal_flags_.rank1(state.node_id()));
        return 0;
      }
      child = state.node_id();
    } else {
      child = static_cast<UInt32>(state.resume_child());
    }
    state.set_history_pos(louds_.select1(child));
  } else {
    child = static_cast<UInt32>(state.child_cursor()) + 1;
    state.set_history_pos(state.history_pos() + 1);
    if (!louds_[state.history_pos()]) {
      state.set_status_code(MARISA_STATE_WILDCARD_DONE);
      return 2;
    }
  }
  state.set_child_cursor(static_cast<std::int32_t>(child));

  // The child's label begins with the wildcard: resumable from the byte
  // before the end.
  if (link_flags_[child]) {
    state.set_query_pos(query.length() - 1);
    state.set_resume_child(static_cast<std::int32_t>(child));
    return 1;
  }
  state.set_node_id(child);
  state.set_query_pos(query.length());
  state.set_resume_child(-1);
  if (!terminal_flags_[child]) return 1;
  SetFoundKey(agent, query.ptr(), query.length(), terminal_flags_.rank1(child));
  return 0;
}

void LoudsTrie::reverse_lookup(Agent& agent) const {
  MARISA_QUILLON_THROW_IF(agent.query().id() >= size(), MARISA_BOUND_ERROR);
  State& state = agent.state();
  EmptyKeyBuffer(state, 32);
  state.set_status_code(MARISA_STATE_READY);
  append_key_of(agent, terminal_flags_.select1(agent.query().id()));
  SetFoundKey(agent, state.key_buf().begin(), state.key_buf().size(),
              agent.query().id());
}

bool LoudsTrie::common_prefix_search(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  if (state.status_code() == MARISA_STATE_PREFIX_SEARCH_DONE) return false;
  if (state.status_code() != MARISA_STATE_PREFIX_SEARCH) {
    state.set_node_id(0);
    state.set_query_pos(0);
    state.set_resume_child(-1);
    state.set_status_code(MARISA_STATE_PREFIX_SEARCH);
    if (terminal_flags_[0]) {
      SetFoundKey(agent, query.ptr(), 0, terminal_flags_.rank1(0));
      return true;
    }
  }
  while (state.query_pos() < query.length()) {
    if (!find_child(agent)) {
      state.set_status_code(MARISA_STATE_PREFIX_SEARCH_DONE);
      return false;
    }
    if (terminal_flags_[state.node_id()]) {
      SetFoundKey(agent, query.ptr(), state.query_pos(),
                  terminal_flags_.rank1(state.node_id()));
      return true;
    }
  }
  state.set_status_code(MARISA_STATE_PREFIX_SEARCH_DONE);
  return false;
}

bool LoudsTrie::predictive_search(Agent& agent) const {
  State& state = agent.state();
  const Query& query = agent.query();
  if (state.status_code() == MARISA_STATE_PREDICTIVE_SEARCH_DONE) {
    return false;
  }
  vector::Vector<char>& key_buf = state.key_buf();
  vector::Vector<History>& history = state.history();
  if (state.status_code() != MARISA_STATE_PREDICTIVE_SEARCH) {
    if (state.status_code() == MARISA_STATE_RESTORED) {
      MARISA_QUILLON_THROW_IF(state.query_pos() > agent.query().length(),
                              MARISA_BOUND_ERROR);
      key_buf.resize(0);
      for (std::size_t i = 0; i < state.query_pos(); ++i) {
        key_buf.push_back(query[i]);
      }
      history.resize(0);
    } else {
      EmptyKeyBuffer(state, 64);
      history.resize(0);
      history.reserve(4);
      state.set_node_id(0);
      state.set_query_pos(0);
      state.set_resume_child(-1);
    }
    state.set_history_pos(0);
    state.set_status_code(MARISA_STATE_PREDICTIVE_SEARCH);
    state.set_walk_steps(0);

    while (state.query_pos() < query.length()) {
      if (!predictive_find_child(agent)) {
        state.set_status_code(MARISA_STATE_PREDICTIVE_SEARCH_DONE);
        return false;
      }
    }
    History start;
    start.set_node_id(state.node_id());
    start.set_key_pos(key_buf.size());
    history.push_back(start);
    state.set_history_pos(1);
    if (terminal_flags_[state.node_id()]) {
      SetFoundKey(agent, key_buf.begin(), key_buf.size(),
                  terminal_flags_.rank1(state.node_id()));
      return true;
    }
  }

  // Depth first: history[h] is the child being visited at depth h, its LOUDS
  // position the next bit of its parent's child list.
  for (;;) {
    state.set_walk_steps(state.walk_steps() + 1);
    MARISA_QUILLON_THROW_IF(state.walk_steps() > louds_.size(),
                            MARISA_FORMAT_ERROR);
    if (state.history_pos() == history.size()) {
      const std::size_t parent = history.back().node_id();
      History first_child;
      first_child.set_louds_pos(first_child_pos(parent));
      first_child.set_node_id(first_child.louds_pos() - parent - 1);
      history.push_back(first_child);
    }
    History& next = history[state.history_pos()];
    const bool is_child = louds_[next.louds_pos()];
    next.set_louds_pos(next.louds_pos() + 1);
    if (is_child) {
      state.set_history_pos(state.history_pos() + 1);
      if (link_flags_[next.node_id()]) {
        next.set_link_id(next_link_id(next.link_id(), next.node_id()));
        restore(agent, link_of(next.node_id(), next.link_id()));
      } else {
        key_buf.push_back(static_cast<char>(base_of(next.node_id())));
      }
      next.set_key_pos(key_buf.size());
      if (terminal_flags_[next.node_id()]) {
        next.set_key_id((next.key_id() == kUnknownKeyId)
                            ? terminal_flags_.rank1(next.node_id())
                            : (next.key_id() + 1));
        SetFoundKey(agent, key_buf.begin(), key_buf.size(), next.key_id());
        return true;
      }
    } else if (state.history_pos() != 1) {
      // The children are done: on to the next sibling one level up. The
      // record left at this depth already stands at that sibling's first
      // child, since child lists follow each other in node-id order.
      History& current = history[state.history_pos() - 1];
      current.set_node_id(current.node_id() + 1);
      key_buf.resize(history[state.history_pos() - 2].key_pos());
      state.set_history_pos(state.history_pos() - 1);
    } else {
      state.set_status_code(MARISA_STATE_PREDICTIVE_SEARCH_DONE);
      return false;
    }
  }
}

bool LoudsTrie::traverse_by_node_id(Agent& agent) const {
  State& state = agent.state();
  if (state.status_code() == MARISA_STATE_TRAVERSE) {
    state.key_buf().clear();
    state.set_node_id(state.node_id() + 1);
    state.set_child_cursor(state.child_cursor() + 1);
    if (!louds_[static_cast<UInt32>(state.child_cursor())]) {
      state.set_status_code(MARISA_STATE_TRAVERSE_DONE);
      return false;
    }
  } else {
    if (state.status_code() == MARISA_STATE_TRAVERSE_DONE) return false;
    const std::size_t parent = agent.query().id();
    if (parent >= num_nodes()) return false;
    EmptyKeyBuffer(state, 32);
    state.set_status_code(MARISA_STATE_READY);
    const std::size_t louds_pos = louds_.select0(parent);
    if (!louds_[louds_pos + 1]) {
      state.set_status_code(MARISA_STATE_TRAVERSE_DONE);
      return false;
    }
    state.set_node_id(louds_pos - parent);
    state.set_status_code(MARISA_STATE_TRAVERSE);
    state.set_child_cursor(static_cast<std::int32_t>(louds_pos + 1));
  }
  append_edge_of(agent, state.node_id());
  SetFoundKey(agent, state.key_buf().begin(), state.key_buf().size(),
              agent.query().id());
  return true;
}

bool LoudsTrie::reverse_lookup_by_node_id(Agent& agent) const {
  const std::size_t node_id = agent.query().id();
  if (node_id >= num_nodes()) return false;
  State& state = agent.state();
  EmptyKeyBuffer(state, 32);
  state.set_status_code(MARISA_STATE_READY);
  switch (agent.query().reverse_lookup_type()) {
    case MARISA_REVERSE_LOOKUP_KEY:
      append_key_of(agent, node_id);
      break;
    case MARISA_REVERSE_LOOKUP_EDGE:
      append_edge_of(agent, node_id);
      break;
    default:
      return false;
  }
  SetFoundKey(agent, state.key_buf().begin(), state.key_buf().size(), node_id);
  return true;
}

bool LoudsTrie::lookup_key_id_by_node_id(Agent& agent) const {
  const std::size_t node_id = agent.query().id();
  if ((node_id >= num_nodes()) || !terminal_flags_[node_id]) return false;
  agent.set_key(terminal_flags_.rank1(node_id));
  return true;
}

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon
