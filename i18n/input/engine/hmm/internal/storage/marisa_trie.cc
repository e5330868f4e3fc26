#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"

#include <cstdint>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/bfs_trie_iterator_base.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "louds_trie/agent.h"
#include "louds_trie/base.h"
#include "louds_trie/trie.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// One trie position of a breadth-first status: a node, the query bytes at
// its end the node has not consumed (a lookup that ends inside a multi-byte
// label stays on the parent), whether a key ends there, and the child whose
// label the next lookup continues along.
struct MarisaSearchStatus {
  uint32_t node_id = 0;
  int16_t pending = 0;
  bool key_ends = false;
  int32_t resume_child = -1;
};

using MarisaSearchPayload = TrieSearchStatusHolder<MarisaSearchStatus>;

namespace {

constexpr uint64_t kMarisaAlignment = 8;
constexpr uint64_t kNoResumeChild = 4294967295u;

uint64_t RoundUpTo8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// The library's result, or `failure` when it throws.
template <typename R, typename Call>
R CatchingLibraryErrors(R failure, const Call& call) {
  try {
    return call();
  } catch (const marisa_quillon::Exception&) {
    return failure;
  }
}

void InitAgentState(marisa_quillon::Agent* agent) {
  CatchingLibraryErrors(false, [agent] {
    agent->init_state();
    return true;
  });
}

// The agent's query at a saved position: a node, a query position and the
// child to resume along.
void SetAgentQueryAt(absl::string_view query, uint64_t node_id,
                     uint64_t query_pos, uint64_t resume_child,
                     int32_t wildcard, marisa_quillon::Agent* agent) {
  agent->set_query(query.data(), query.size());
  const marisa_quillon::Agent::StateData data = {node_id, query_pos,
                                                 resume_child, wildcard};
  agent->restore_state(data);
}

std::string AgentKeyText(const marisa_quillon::Agent& agent) {
  return std::string(agent.key().ptr(), agent.key().length());
}

}  // namespace

// -------------------------------------------------------- key iterators --

class MarisaTrie::IteratorBase : public TrieInterface::Iterator {
 public:
  explicit IteratorBase(const MarisaTrie* trie) : trie_(trie) {
    InitAgentState(&agent_);
  }

  bool Push(absl::string_view segment) override {
    const size_t before = text_.size();
    text_.append(segment.begin(), segment.end());
    const bool found =
        CatchingLibraryErrors(false, [this] { return Lookup(); });
    if (!found) {
      text_.resize(before);
      has_result_ = false;
      return false;
    }
    const marisa_quillon::grimoire::trie::State& state = agent_.state();
    records_.push_back({segment.size(), static_cast<uint32_t>(state.node_id()),
                        static_cast<uint32_t>(state.query_pos())});
    return true;
  }
  bool Pop() override {
    has_result_ = false;
    if (records_.empty()) return false;
    text_.resize(text_.size() - records_.back().length);
    records_.pop_back();
    return true;
  }
  int GetNumQuerySegments() const override {
    return static_cast<int>(records_.size());
  }
  // Without a current match the agent's key may point at bytes already
  // released: nothing is read.
  bool GetKey(std::string* key) const override {
    if (!has_result_) return false;
    if (key != nullptr) *key = AgentKeyText(agent_);
    return true;
  }
  bool GetValue(MemoryChunk* value) const override {
    return has_result_ &&
           trie_->GetValue(static_cast<uint32_t>(agent_.key().id()), 0, value);
  }
  bool GetValueIndex(uint64_t* value_index) const override {
    if (value_index != nullptr) *value_index = 0;
    return true;
  }
  bool GetNodeId(uint32_t* node_id) const override {
    if (!has_result_) return false;
    if (node_id != nullptr) *node_id = static_cast<uint32_t>(agent_.key().id());
    return true;
  }
  bool Done() const override { return !has_result_; }
  void Reset() override {
    has_result_ = false;
    text_.clear();
    records_.clear();
  }
  void Destroy() override { delete this; }

 protected:
  struct PushRecord {
    uint64_t length;
    uint32_t node_id;
    uint32_t query_pos;
  };

  ~IteratorBase() override = default;
  // Looks the pushed text up; false when no key starts with it.
  virtual bool Lookup() = 0;

  const MarisaTrie* const trie_;
  marisa_quillon::Agent agent_;
  std::string text_;
  std::vector<PushRecord> records_;
  bool has_result_ = false;
};

// The key equal to the pushed text, each push walking on from where the
// previous one stopped.
class MarisaTrie::ExactMatchIterator : public MarisaTrie::IteratorBase {
 public:
  using IteratorBase::IteratorBase;
  void Next() override { has_result_ = false; }

 private:
  bool Lookup() override {
    agent_.set_query(text_.data(), text_.size());
    marisa_quillon::grimoire::trie::State& state = agent_.state();
    state.set_node_id(records_.empty() ? 0 : records_.back().node_id);
    state.set_query_pos(records_.empty() ? 0 : records_.back().query_pos);
    state.set_resume_child(-1);
    state.set_status_code(
        marisa_quillon::grimoire::trie::MARISA_STATE_INCREMENTAL_LOOKUP);
    const int result = trie_->trie_->incremental_lookup(agent_);
    has_result_ = (result == 0);
    return result != 2;
  }
};

// Every key that starts with the pushed text, in predictive-search order.
class MarisaTrie::PrefixIterator : public MarisaTrie::IteratorBase {
 public:
  using IteratorBase::IteratorBase;
  void Next() override {
    if (!has_result_) return;
    has_result_ = CatchingLibraryErrors(
        false, [this] { return trie_->trie_->predictive_search(agent_); });
  }

 private:
  bool Lookup() override {
    agent_.set_query(text_.data(), text_.size());
    has_result_ = trie_->trie_->predictive_search(agent_);
    return has_result_;
  }
};

// -------------------------------------------- breadth-first iterators --

class MarisaTrie::BFSIteratorBase
    : public BFSTrieIteratorBase<MarisaSearchPayload> {
 public:
  BFSIteratorBase(const MarisaTrie* trie,
                  const TrieInterface::BFSIteratorOptions& options)
      : BFSTrieIteratorBase<MarisaSearchPayload>(options), trie_(trie) {
    InitAgentState(&entry_agent_);
    InitAgentState(&push_agent_);
  }

  bool Push(absl::string_view query, const MarisaSearchPayload& from,
            int vertex, int status_index, MarisaSearchPayload* out) override {
    bool pushed = false;
    std::string suffix;
    int fetched = -1;
    for (size_t i = 0; i < from.size(); ++i) {
      const MarisaSearchStatus& status = from[i];
      if (status.pending != fetched) {
        if (!GetQuerySuffix(vertex, status_index, status.pending, &suffix)) {
          suffix.clear();
        }
        fetched = status.pending;
      }
      pending_ = suffix;
      MarisaSearchPayload single;
      single.Add(status);
      pushed |= PushInternal(query, single, out);
    }
    return pushed;
  }
  bool PushFromRoot(absl::string_view query,
                    MarisaSearchPayload* out) override {
    pending_.clear();
    MarisaSearchPayload root;
    root.Add(MarisaSearchStatus());
    return PushInternal(query, root, out);
  }
  bool EntryDone() const override { return !matched_; }
  bool GetEntryNodeId(uint32_t* node_id) const override {
    if (!matched_) return false;
    if (node_id != nullptr) {
      *node_id = static_cast<uint32_t>(entry_agent_.key().id());
    }
    return true;
  }
  bool GetEntryValue(MemoryChunk* value) const override {
    return matched_ &&
           trie_->GetValue(static_cast<uint32_t>(entry_agent_.key().id()), 0,
                           value);
  }
  bool GetEntryValueIndex(uint64_t* value_index) const override {
    if (!matched_) return false;
    if (value_index != nullptr) *value_index = 0;
    return true;
  }

 protected:
  const MarisaTrie* const trie_;
  bool matched_ = false;
  std::string entry_text_;
  marisa_quillon::Agent entry_agent_;

 private:
  // Walks the segment from each status of `from`, the pending bytes first.
  // A wildcard byte ends a piece of the segment: each way it matches is a
  // status of its own, from which the rest of the segment goes on.
  bool PushInternal(absl::string_view segment, const MarisaSearchPayload& from,
                    MarisaSearchPayload* out) {
    const int32_t wildcard = options().wildcard;
    const bool wildcard_on = wildcard >= 0 && wildcard <= 255;
    MarisaSearchPayload current = from;
    for (;;) {
      if (current.empty()) return false;
      size_t cut = segment.size();
      if (wildcard_on) {
        const size_t at = segment.find(static_cast<char>(wildcard));
        if (at != absl::string_view::npos) cut = at + 1;
      }
      const size_t consumed_before = pending_.size();
      absl::string_view query = segment;
      if (consumed_before > 0 || cut < segment.size()) {
        pending_.append(segment.data(), cut);
        query = pending_;
      }
      const bool last_piece = (cut == segment.size());
      MarisaSearchPayload next;
      MarisaSearchPayload* target = last_piece ? out : &next;
      bool stored = false;
      for (size_t i = 0; i < current.size(); ++i) {
        const MarisaSearchStatus& status = current[i];
        if (status.pending < 0 ||
            static_cast<size_t>(status.pending) > consumed_before) {
          continue;
        }
        stored |= CatchingLibraryErrors(false, [&] {
          SetAgentQueryAt(query, status.node_id,
                          consumed_before - status.pending,
                          static_cast<uint32_t>(status.resume_child), wildcard,
                          &push_agent_);
          bool any = false;
          // An empty query has no byte for the wildcard to stand for: it
          // stays where it is, as without the wildcard.
          if (!wildcard_on || query.empty()) {
            const int result = trie_->trie_->incremental_lookup(push_agent_);
            if (result != 2) {
              StoreSearchStatus(result == 0, target);
              any = true;
            }
            return any;
          }
          for (int result;
               (result = trie_->trie_->incremental_lookup_with_wildcard(
                    push_agent_)) != 2;) {
            StoreSearchStatus(result == 0, target);
            any = true;
          }
          return any;
        });
      }
      if (last_piece) return stored;
      current = std::move(next);
      segment.remove_prefix(cut);
    }
  }

  void StoreSearchStatus(bool key_ends, MarisaSearchPayload* target) {
    marisa_quillon::Agent::StateData data;
    push_agent_.store_state(&data);
    const uint64_t length = push_agent_.query().length();
    MarisaSearchStatus status;
    status.node_id = static_cast<uint32_t>(data.node_id);
    status.pending = static_cast<int16_t>(
        data.query_pos < length ? length - data.query_pos : 0);
    status.key_ends = key_ends;
    status.resume_child =
        static_cast<int32_t>(static_cast<uint32_t>(data.resume_child));
    target->Add(status);
  }

  std::string pending_;
  marisa_quillon::Agent push_agent_;
};

// The keys ending at the statuses of a payload, one per status.
class MarisaTrie::BFSExactMatchIterator : public MarisaTrie::BFSIteratorBase {
 public:
  using BFSIteratorBase::BFSIteratorBase;

  bool PrepareEntry(const MarisaSearchPayload& payload, bool prefix, int vertex,
                    int status_index) override {
    payload_ = &payload;
    vertex_ = vertex;
    status_index_ = status_index;
    position_ = -1;
    return FindNextMatchedEntry();
  }
  void NextEntry() override { FindNextMatchedEntry(); }
  bool GetEntryKey(std::string* key) const override {
    return matched_ && key != nullptr && GetQuery(vertex_, status_index_, key);
  }
  bool IsEntryKeyExactMatch() const override { return matched_; }

 protected:
  bool FindNextMatchedEntry() {
    matched_ = false;
    if (payload_ == nullptr) return false;
    while (++position_ < static_cast<int>(payload_->size())) {
      const MarisaSearchStatus& status = (*payload_)[position_];
      if (!status.key_ends) continue;
      matched_ = CatchingLibraryErrors(false, [&] {
        SetAgentQueryAt(absl::string_view(), status.node_id, 0, kNoResumeChild,
                        -1, &entry_agent_);
        return trie_->trie_->incremental_lookup(entry_agent_) == 0;
      });
      if (matched_) return true;
    }
    return false;
  }

  int vertex_ = -1;
  int status_index_ = -1;
  const MarisaSearchPayload* payload_ = nullptr;
  int position_ = -1;
};

// With the prefix flag, the keys below the payload's first status, each the
// status's query text and the rest of the key; without it, the first exact
// match.
class MarisaTrie::BFSPrefixIterator : public MarisaTrie::BFSExactMatchIterator {
 public:
  using BFSExactMatchIterator::BFSExactMatchIterator;

  // A status whose prediction finds no key has no entry.
  bool PrepareEntry(const MarisaSearchPayload& payload, bool prefix, int vertex,
                    int status_index) override {
    exact_mode_ = !prefix;
    pending_count_ = 0;
    if (exact_mode_) {
      return BFSExactMatchIterator::PrepareEntry(payload, prefix, vertex,
                                                 status_index);
    }
    payload_ = &payload;
    vertex_ = vertex;
    status_index_ = status_index;
    position_ = 0;
    matched_ = false;
    if (payload.empty()) return false;
    const MarisaSearchStatus& status = payload[0];
    pending_count_ = status.pending;
    entry_text_.clear();
    if (pending_count_ >= 1 &&
        !GetQuerySuffix(vertex, status_index, pending_count_, &entry_text_)) {
      return false;
    }
    matched_ = CatchingLibraryErrors(false, [&] {
      SetAgentQueryAt(entry_text_, status.node_id, 0, kNoResumeChild, -1,
                      &entry_agent_);
      return trie_->trie_->predictive_search(entry_agent_);
    });
    return matched_;
  }
  void NextEntry() override {
    if (!matched_) return;
    if (exact_mode_) {
      matched_ = false;
      return;
    }
    matched_ = CatchingLibraryErrors(false, [this] {
      return trie_->trie_->predictive_search(entry_agent_);
    });
  }
  bool GetEntryKey(std::string* key) const override {
    if (!matched_ || key == nullptr || !GetQuery(vertex_, status_index_, key)) {
      return false;
    }
    if (!exact_mode_) {
      // The pending bytes already end the query text.
      const std::string predicted = AgentKeyText(entry_agent_);
      if (predicted.size() > static_cast<size_t>(pending_count_)) {
        key->append(predicted, pending_count_, std::string::npos);
      }
    }
    return true;
  }
  bool IsEntryKeyExactMatch() const override {
    if (!matched_) return false;
    return exact_mode_ ||
           entry_agent_.key().length() == static_cast<size_t>(pending_count_);
  }

 private:
  int pending_count_ = 0;
  bool exact_mode_ = true;
};

// --------------------------------------------------------------- trie --

MarisaTrie::MarisaTrie() : trie_(new marisa_quillon::Trie) {}

MarisaTrie::MarisaTrie(const MemoryChunk& image, marisa_quillon::Trie* trie,
                       const MemoryChunk& values, uint64_t value_length)
    : loaded_(true),
      image_(image),
      trie_(trie),
      values_(values),
      value_length_(value_length) {}

MarisaTrie::~MarisaTrie() = default;

std::string MarisaTrie::GetClassName() const { return "MarisaTrie"; }

uint64_t MarisaTrie::Load(const MemoryChunk& chunk) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  uint64_t image_length = 0;
  uint64_t value_length = 0;
  MemoryChunk image;
  if (!buffer_utils::ReadFromPtrAligned(bytes, size, sizeof(image_length),
                                        kMarisaAlignment, &position,
                                        &image_length) ||
      !buffer_utils::ReadFromPtrAligned(bytes, size, sizeof(value_length),
                                        kMarisaAlignment, &position,
                                        &value_length) ||
      !buffer_utils::GetSubMemoryChunkAligned(
          chunk, image_length, kMarisaAlignment, &position, &image)) {
    return 0;
  }
  // The library reads the image's 64-bit units in place.
  if (reinterpret_cast<uintptr_t>(image.GetConstBasePointer()) %
          kMarisaAlignment !=
      0) {
    return 0;
  }
  std::unique_ptr<marisa_quillon::Trie> trie(new marisa_quillon::Trie);
  uint64_t num_keys = 0;
  const bool mapped = CatchingLibraryErrors(false, [&] {
    trie->map(image.GetConstBasePointer(), image_length);
    num_keys = trie->size();
    return trie->io_size() == image_length;
  });
  if (!mapped) return 0;
  if (value_length != 0 && num_keys > UINT64_MAX / value_length) return 0;
  const uint64_t values_size = num_keys * value_length;
  MemoryChunk values;
  if (values_size != 0 &&
      !buffer_utils::GetSubMemoryChunkAligned(
          chunk, values_size, kMarisaAlignment, &position, &values)) {
    return 0;
  }
  image_ = image;
  trie_ = std::move(trie);
  values_ = values;
  value_length_ = value_length;
  loaded_ = true;
  return position;
}

bool MarisaTrie::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_) return false;
  const uint64_t image_length = image_.GetSize();
  return buffer_utils::PersistAligned(&image_length, sizeof(image_length),
                                      kMarisaAlignment, persister) &&
         buffer_utils::PersistAligned(&value_length_, sizeof(value_length_),
                                      kMarisaAlignment, persister) &&
         buffer_utils::PersistMemoryChunkAligned(image_, kMarisaAlignment,
                                                 persister) &&
         buffer_utils::PersistMemoryChunkAligned(values_, kMarisaAlignment,
                                                 persister);
}

uint64_t MarisaTrie::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return 16 + RoundUpTo8(image_.GetSize()) + RoundUpTo8(values_.GetSize());
}

uint64_t MarisaTrie::Size() const {
  if (!loaded_) return 0;
  return CatchingLibraryErrors(uint64_t{0},
                               [this] { return uint64_t{trie_->size()}; });
}

TrieInterface::Iterator* MarisaTrie::GetKeyIterator(
    LookupType lookup_type) const {
  if (!loaded_) return nullptr;
  switch (lookup_type) {
    case kExactMatch:
      return new ExactMatchIterator(this);
    case kPrefixMatch:
      return new PrefixIterator(this);
    default:
      return nullptr;
  }
}

TrieInterface::BFSIterator* MarisaTrie::GetBFSIterator(
    const BFSIteratorOptions& options) const {
  if (!loaded_) return nullptr;
  switch (options.lookup_type) {
    case kExactMatch:
      return new BFSExactMatchIterator(this, options);
    case kPrefixMatch:
      return new BFSPrefixIterator(this, options);
    default:
      return nullptr;
  }
}

bool MarisaTrie::GetKey(uint32_t node_id, std::string* key) const {
  if (!loaded_ || node_id >= Size()) return false;
  return CatchingLibraryErrors(false, [&] {
    marisa_quillon::Agent agent;
    agent.set_query(static_cast<size_t>(node_id));
    trie_->reverse_lookup(agent);
    if (key != nullptr) *key = AgentKeyText(agent);
    return true;
  });
}

bool MarisaTrie::GetValue(uint32_t node_id, uint64_t value_index,
                          MemoryChunk* value) const {
  if (!loaded_ || node_id >= Size() || value_length_ == 0) return false;
  if (value == nullptr) return true;
  if (node_id > UINT64_MAX / value_length_) return false;
  return values_.GetSubChunk(node_id * value_length_, value_length_, value);
}

bool MarisaTrie::GetNodeId(absl::string_view key, uint32_t* node_id) const {
  if (!loaded_) return false;
  Iterator* iterator = GetKeyIterator(kExactMatch);
  const bool found =
      iterator->Push(key) && !iterator->Done() && iterator->GetNodeId(node_id);
  iterator->Destroy();
  return found;
}

bool MarisaTrie::IsValidKey(absl::string_view key) const { return true; }

bool MarisaTrie::IsValidWildCardKey(absl::string_view key) const {
  return false;
}

TrieInterface::Editor* MarisaTrie::Edit() const { return nullptr; }

bool MarisaTrie::GetRootTraversableNodeId(uint32_t* node) const {
  if (!loaded_ || Size() == 0) return false;
  if (node != nullptr) *node = 0;
  return true;
}

bool MarisaTrie::GetChildrenByTraversableNodeId(
    uint32_t node, std::vector<std::string>* labels,
    std::vector<uint32_t>* children) const {
  if (!loaded_ || labels == nullptr || children == nullptr) return false;
  labels->clear();
  children->clear();
  const bool traversed = CatchingLibraryErrors(false, [&] {
    marisa_quillon::Agent agent;
    agent.set_query(static_cast<size_t>(node));
    while (trie_->traverse_by_node_id(agent)) {
      labels->push_back(AgentKeyText(agent));
      children->push_back(static_cast<uint32_t>(agent.state().node_id()));
    }
    return true;
  });
  if (!traversed) {
    labels->clear();
    children->clear();
  }
  return !children->empty();
}

bool MarisaTrie::ReverseLookupByNodeId(uint32_t node, int type,
                                       std::string* out) const {
  if (!loaded_) return false;
  return CatchingLibraryErrors(false, [&] {
    marisa_quillon::Agent agent;
    agent.set_query(static_cast<size_t>(node));
    agent.set_query(static_cast<marisa_quillon::ReverseLookupType>(type));
    if (!trie_->reverse_lookup_by_node_id(agent)) return false;
    if (out != nullptr) *out = AgentKeyText(agent);
    return true;
  });
}

bool MarisaTrie::GetKeyByTraversableNodeId(uint32_t node,
                                           std::string* key) const {
  return ReverseLookupByNodeId(node, marisa_quillon::MARISA_REVERSE_LOOKUP_KEY,
                               key);
}

bool MarisaTrie::GetIncomeEdgeByTraversableNodeId(uint32_t node,
                                                  std::string* label) const {
  return ReverseLookupByNodeId(node, marisa_quillon::MARISA_REVERSE_LOOKUP_EDGE,
                               label);
}

bool MarisaTrie::GetNodeIdByTraversableNodeId(uint32_t node,
                                              uint32_t* node_id) const {
  if (!loaded_) return false;
  return CatchingLibraryErrors(false, [&] {
    marisa_quillon::Agent agent;
    agent.set_query(static_cast<size_t>(node));
    if (!trie_->lookup_key_id_by_node_id(agent)) return false;
    if (node_id != nullptr) *node_id = static_cast<uint32_t>(agent.key().id());
    return true;
  });
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
