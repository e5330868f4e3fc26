#include "louds_trie/agent.h"

#include <new>

namespace marisa_quillon {

Agent::Agent() : query_(), key_(), state_() {}

Agent::~Agent() {}

void Agent::set_query(const char* str) {
  MARISA_QUILLON_THROW_IF(str == NULL, MARISA_NULL_ERROR);
  if (state_.get() != NULL) state_->reset();
  query_.set_str(str);
}

void Agent::set_query(const char* ptr, std::size_t length) {
  MARISA_QUILLON_THROW_IF((ptr == NULL) && (length != 0), MARISA_NULL_ERROR);
  if (state_.get() != NULL) state_->reset();
  query_.set_str(ptr, length);
}

void Agent::set_query(std::size_t key_id) {
  if (state_.get() != NULL) state_->reset();
  query_.set_id(key_id);
}

void Agent::set_query(ReverseLookupType type) {
  if (state_.get() != NULL) state_->reset();
  query_.set_reverse_lookup_type(type);
}

void Agent::set_key(const char* str) { key_.set_str(str); }

void Agent::set_key(const char* ptr, std::size_t length) {
  key_.set_str(ptr, length);
}

void Agent::set_key(std::size_t id) { key_.set_id(id); }

const grimoire::trie::State& Agent::state() const {
  MARISA_QUILLON_THROW_IF(state_.get() == NULL, MARISA_STATE_ERROR);
  return *state_;
}

grimoire::trie::State& Agent::state() {
  MARISA_QUILLON_THROW_IF(state_.get() == NULL, MARISA_STATE_ERROR);
  return *state_;
}

void Agent::init_state() {
  MARISA_QUILLON_THROW_IF(state_.get() != NULL, MARISA_STATE_ERROR);
  state_.reset(new (std::nothrow) grimoire::trie::State);
  MARISA_QUILLON_THROW_IF(state_.get() == NULL, MARISA_MEMORY_ERROR);
}

void Agent::store_state(StateData* data) const {
  MARISA_QUILLON_THROW_IF(data == NULL, MARISA_NULL_ERROR);
  MARISA_QUILLON_THROW_IF(state_.get() == NULL, MARISA_STATE_ERROR);
  data->node_id = state_->node_id();
  data->query_pos = state_->query_pos();
  data->resume_child = static_cast<UInt32>(state_->resume_child());
  data->wildcard = state_->wildcard();
}

void Agent::restore_state(const StateData& data) {
  if (state_.get() == NULL) init_state();
  state_->set_node_id(static_cast<std::size_t>(data.node_id));
  state_->set_query_pos(static_cast<std::size_t>(data.query_pos));
  state_->set_resume_child(
      static_cast<std::int32_t>(static_cast<UInt32>(data.resume_child)));
  state_->set_wildcard(data.wildcard);
  state_->set_status_code(grimoire::trie::MARISA_STATE_RESTORED);
}

void Agent::clear() { Agent().swap(*this); }

void Agent::swap(Agent& rhs) {
  query_.swap(rhs.query_);
  key_.swap(rhs.key_);
  state_.swap(rhs.state_);
}

}  // namespace marisa_quillon
