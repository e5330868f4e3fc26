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
