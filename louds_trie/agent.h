// A caller's handle for one search: the query, the result key and the
// search state, which is created when first needed. One agent serves one
// thread at a time; many agents may search one trie.
#ifndef LOUDS_TRIE_AGENT_H_
#define LOUDS_TRIE_AGENT_H_

#include "louds_trie/base.h"
#include "louds_trie/key.h"
#include "louds_trie/query.h"
#include "louds_trie/scoped_ptr.h"
#include "louds_trie/trie/state.h"

namespace marisa_quillon {

class Agent {
 public:
  // A saved search position (store_state, restore_state).
  struct StateData {
    UInt64 node_id;
    UInt64 query_pos;
    // The state's 32-bit value zero-extended: "none" reads 4294967295.
    UInt64 resume_child;
    std::int32_t wildcard;
  };

  Agent();
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // Every form makes the next search start afresh (the state's status
  // becomes ready; nothing else of it changes).
  void set_query(const char* str);
  void set_query(const char* ptr, std::size_t length);
  void set_query(std::size_t key_id);
  void set_query(ReverseLookupType type);

  const Query& query() const { return query_; }
  const Key& key() const { return key_; }

  // Set by the searches.
  void set_key(const char* str);
  void set_key(const char* ptr, std::size_t length);
  void set_key(std::size_t id);

  bool has_state() const { return state_.get() != NULL; }
  // The state; MARISA_STATE_ERROR when there is none.
  const grimoire::trie::State& state() const;
  grimoire::trie::State& state();

  void init_state();
  void store_state(StateData* data) const;
  // Creates the state when absent; the next incremental, wildcard or
  // predictive search continues from the restored position.
  void restore_state(const StateData& data);

  void clear();
  void swap(Agent& rhs);

 private:
  Query query_;
  Key key_;
  scoped_ptr<grimoire::trie::State> state_;
};

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_AGENT_H_
