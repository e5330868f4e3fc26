// Stand-ins for the judges of a breadth-first trie search, for tests and
// test tools: a pruner that records its calls and drops paths below a score
// floor, and a path arbiter whose tags and answers the test sets; and the
// small helpers that feed edges and read entries.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_TESTING_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace bfs_testing {

// Drops a path whose summed score is below the floor.
class RecordingPruner : public BFSPrunerInterface {
 public:
  struct Call {
    int start_vertex;
    int end_vertex;
    float score;
    bool operator==(const Call& other) const {
      return start_vertex == other.start_vertex &&
             end_vertex == other.end_vertex && score == other.score;
    }
  };

  explicit RecordingPruner(float floor) : floor_(floor) {}

  bool CanPrune(int start_vertex, int end_vertex, float score) const override {
    calls_.push_back({start_vertex, end_vertex, score});
    return score < floor_;
  }
  void ResetFrom(int vertex) override { reset_vertices_.push_back(vertex); }

  const std::vector<Call>& calls() const { return calls_; }
  const std::vector<int>& reset_vertices() const { return reset_vertices_; }

 private:
  const float floor_;
  mutable std::vector<Call> calls_;
  std::vector<int> reset_vertices_;
};

// Refuses the edges whose query the test names, gives a path the tag set for
// its last edge's query (keeping the tag otherwise) and triggers prefix
// matches except for the tags the test names. Records what it was asked.
class ScriptedArbiter : public BFSPathArbiterInterface {
 public:
  struct AppendCall {
    uint32_t tag;
    std::string query;
  };
  struct PrefixCall {
    int vertex;
    uint32_t tag;
  };

  void RefuseQuery(const std::string& query) { refused_queries_.insert(query); }
  void SetTag(const std::string& query, uint32_t tag) { tags_[query] = tag; }
  void RefusePrefixMatch(uint32_t tag) { refused_prefix_tags_.insert(tag); }

  bool ShouldAppendInput(uint32_t tag,
                         const BFSIteratorInput& input) const override {
    const std::string query(input.query);
    append_calls_.push_back({tag, query});
    return refused_queries_.count(query) == 0;
  }
  bool ShouldTriggerPrefixMatch(int vertex, uint32_t tag) const override {
    prefix_calls_.push_back({vertex, tag});
    return refused_prefix_tags_.count(tag) == 0;
  }
  uint32_t GetNewTag(uint32_t tag,
                     const BFSIteratorInput& input) const override {
    const auto found = tags_.find(std::string(input.query));
    return found == tags_.end() ? tag : found->second;
  }

  const std::vector<AppendCall>& append_calls() const { return append_calls_; }
  const std::vector<PrefixCall>& prefix_calls() const { return prefix_calls_; }

 private:
  std::set<std::string> refused_queries_;
  std::map<std::string, uint32_t> tags_;
  std::set<uint32_t> refused_prefix_tags_;
  mutable std::vector<AppendCall> append_calls_;
  mutable std::vector<PrefixCall> prefix_calls_;
};

// An edge that may start, extend and be extended, one input unit long.
inline BFSIteratorInput Edge(int start, int end, absl::string_view query,
                             float weight = 0, int32_t edge_index = 0) {
  BFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.weight = weight;
  input.query = query;
  input.input_length = 1;
  input.edge_index = edge_index;
  input.can_start_word = true;
  input.can_append = true;
  input.can_continue = true;
  return input;
}

// Feeds the queries as the chain of edges 0-1, 1-2, ... and, after each
// edge, calls `visit` at every entry of the vertex it ends at.
template <typename Visit>
void SearchChainOfEdges(TrieInterface::BFSIterator* iterator,
                        const std::vector<std::string>& queries, Visit visit) {
  for (size_t i = 0; i < queries.size(); ++i) {
    const int end = static_cast<int>(i + 1);
    iterator->Add(Edge(static_cast<int>(i), end, queries[i]));
    for (iterator->PrepareEntries(end); !iterator->Done(); iterator->Next()) {
      visit(iterator);
    }
  }
}

// The entries at the vertex in iteration order: key (empty when it cannot
// be read) and exact-match flag.
inline std::vector<std::pair<std::string, bool>> EntriesAt(
    TrieInterface::BFSIterator* iterator, int vertex) {
  std::vector<std::pair<std::string, bool>> entries;
  for (iterator->PrepareEntries(vertex); !iterator->Done(); iterator->Next()) {
    std::string key;
    if (!iterator->GetKey(&key)) key.clear();
    entries.emplace_back(key, iterator->IsKeyExactMatch());
  }
  return entries;
}

inline std::vector<std::string> SortedKeysAt(
    TrieInterface::BFSIterator* iterator, int vertex) {
  std::vector<std::string> keys;
  for (const auto& entry : EntriesAt(iterator, vertex)) {
    keys.push_back(entry.first);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Destroys a breadth-first iterator at the end of a scope.
struct BFSIteratorDeleter {
  void operator()(TrieInterface::BFSIterator* iterator) const {
    if (iterator != nullptr) iterator->Destroy();
  }
};
using BFSIteratorPtr =
    std::unique_ptr<TrieInterface::BFSIterator, BFSIteratorDeleter>;

}  // namespace bfs_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_BFS_TESTING_H_
