// One level of the recursive LOUDS trie: the tree shape as LOUDS bits, the
// terminal and link flags, one base byte per node, the extras of link nodes,
// and the multi-byte labels either in the next level (read from the label's
// end node up to that level's root) or, in the last level, in the tail.
#ifndef LOUDS_TRIE_TRIE_LOUDS_TRIE_H_
#define LOUDS_TRIE_TRIE_LOUDS_TRIE_H_

#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/keyset.h"
#include "louds_trie/scoped_ptr.h"
#include "louds_trie/trie/cache.h"
#include "louds_trie/trie/config.h"
#include "louds_trie/trie/key.h"
#include "louds_trie/trie/tail.h"
#include "louds_trie/vector/bit_vector.h"
#include "louds_trie/vector/flat_vector.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {

class Agent;

namespace grimoire {
namespace trie {

class LoudsTrie {
 public:
  LoudsTrie();
  ~LoudsTrie();
  LoudsTrie(const LoudsTrie&) = delete;
  LoudsTrie& operator=(const LoudsTrie&) = delete;

  // Builds from the key set (whose entries then hold their key ids); the
  // flags as Config::parse takes them.
  void build(Keyset& keyset, int config_flags);

  // Image with header. map uses the memory in place (it must outlive this
  // level) and keeps the mapper, so a file mapping lives as long as the
  // level; read copies.
  void map(io::Mapper& mapper);
  void read(io::Reader& reader);
  void write(io::Writer& writer) const;

  // The searches keep their progress in the agent's state, which must exist.
  // Every index read from the level is checked against the part it indexes:
  // a damaged image gives wrong answers or MARISA_FORMAT_ERROR (or the bound
  // error of a bit vector), never a read outside it.
  bool lookup(Agent& agent) const;
  // 0: a key ends at the query; 1: the query is only a proper prefix of
  // keys; 2: no key starts with it.
  int incremental_lookup(Agent& agent) const;
  // One result per call while the query's last byte is the wildcard byte.
  int incremental_lookup_with_wildcard(Agent& agent) const;
  void reverse_lookup(Agent& agent) const;
  bool common_prefix_search(Agent& agent) const;
  bool predictive_search(Agent& agent) const;
  bool traverse_by_node_id(Agent& agent) const;
  bool reverse_lookup_by_node_id(Agent& agent) const;
  bool lookup_key_id_by_node_id(Agent& agent) const;

  std::size_t num_tries() const { return config_.num_tries(); }
  std::size_t num_keys() const { return size(); }
  std::size_t num_nodes() const { return (louds_.size() / 2) - 1; }

  CacheLevel cache_level() const { return config_.cache_level(); }
  TailMode tail_mode() const { return config_.tail_mode(); }
  NodeOrder node_order() const { return config_.node_order(); }

  bool empty() const { return size() == 0; }
  std::size_t size() const { return terminal_flags_.num_1s(); }
  std::size_t total_size() const;
  std::size_t io_size() const;

  void clear();
  void swap(LoudsTrie& rhs);

 private:
  void build_(Keyset& keyset, const Config& config);

  template <typename T>
  void build_trie(vector::Vector<T>& keys, vector::Vector<UInt32>* terminals,
                  const Config& config, std::size_t trie_id);
  template <typename T>
  void build_current_trie(vector::Vector<T>& keys,
                          vector::Vector<UInt32>* terminals,
                          const Config& config, std::size_t trie_id);
  void build_next_trie(vector::Vector<Key>& keys,
                       vector::Vector<UInt32>* terminals,
                       const Config& config, std::size_t trie_id);
  void build_next_trie(vector::Vector<ReverseKey>& keys,
                       vector::Vector<UInt32>* terminals,
                       const Config& config, std::size_t trie_id);
  template <typename T>
  void build_tail(const vector::Vector<T>& keys,
                  vector::Vector<UInt32>* offsets, const Config& config);
  template <typename T>
  void build_terminals(const vector::Vector<T>& keys,
                       vector::Vector<UInt32>* terminals) const;

  void reserve_cache(const Config& config, std::size_t trie_id,
                     std::size_t num_keys);
  void cache(std::size_t parent, std::size_t child, float weight, char label,
             std::size_t trie_id);
  void fill_cache();

  // Search steps.
  bool find_child(Agent& agent) const;
  bool predictive_find_child(Agent& agent) const;
  // The loop of incremental_lookup from the state's node and position.
  int incremental_walk(Agent& agent) const;
  // The key of the node (root to node) or the label entering it, appended
  // to the key buffer.
  void append_key_of(Agent& agent, std::size_t node_id) const;
  void append_edge_of(Agent& agent, std::size_t node_id) const;

  // A multi-byte label by its link: in the tail of the last level, else in
  // the next level, walked from the link's node up to its first level.
  void restore(Agent& agent, std::size_t link) const;
  void restore_(Agent& agent, std::size_t node_id) const;
  bool match(Agent& agent, std::size_t link) const;
  bool match_(Agent& agent, std::size_t node_id) const;
  bool prefix_match(Agent& agent, std::size_t link) const;
  bool prefix_match_(Agent& agent, std::size_t node_id) const;

  // Checked accessors.
  UInt8 base_of(std::size_t node_id) const;
  std::size_t link_of(std::size_t node_id) const;
  std::size_t link_of(std::size_t node_id, std::size_t link_id) const;
  std::size_t next_link_id(std::size_t link_id, std::size_t node_id) const;
  // The first child's LOUDS position (its bit may be 0: no children).
  std::size_t first_child_pos(std::size_t node_id) const;
  // The parent of a node below the root; MARISA_FORMAT_ERROR unless it lies
  // below the node, so every upward walk ends.
  std::size_t parent_of(std::size_t node_id) const;
  std::size_t cache_id_of(std::size_t node_id, char label) const {
    return (node_id ^ (node_id << 5) ^ static_cast<UInt8>(label)) &
           cache_mask_;
  }
  std::size_t cache_id_of(std::size_t node_id) const {
    return node_id & cache_mask_;
  }
  bool is_link_cache(const Cache& cache) const {
    return cache.extra() != kInvalidExtra;
  }

  // `trie_id` counts levels from 1 (the first).
  template <typename Source>
  void load_(Source& source, std::size_t trie_id);
  void write_(io::Writer& writer) const;
  void check_parts(std::size_t trie_id) const;

  vector::BitVector<64> louds_;
  vector::BitVector<64> terminal_flags_;
  vector::BitVector<64> link_flags_;
  vector::Vector<UInt8> bases_;
  vector::FlatVector<64> extras_;
  Tail tail_;
  scoped_ptr<LoudsTrie> next_trie_;
  vector::Vector<Cache> cache_;
  std::size_t cache_mask_;
  std::size_t num_l1_nodes_;
  Config config_;
  io::Mapper mapper_;
};

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_LOUDS_TRIE_H_
