// A static, compact trie of byte-string keys: each distinct key has a dense
// key id from 0 to size() - 1, each node a node id from 0 (the root) to
// num_nodes() - 1. Built from a Keyset, or opened over a stored image
// (mapped in place, or read into owned memory).
//
// Every failure throws marisa_quillon::Exception; an operation that opens,
// builds or reads works on a new level and swaps it in last, so after an
// exception the trie holds what it held before.
#ifndef LOUDS_TRIE_TRIE_H_
#define LOUDS_TRIE_TRIE_H_

#include <cstdio>
#include <iosfwd>

#include "louds_trie/agent.h"
#include "louds_trie/base.h"
#include "louds_trie/keyset.h"
#include "louds_trie/scoped_ptr.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {
class LoudsTrie;
}  // namespace trie
}  // namespace grimoire

class Trie {
  friend class TrieIO;

 public:
  Trie();
  ~Trie();
  Trie(const Trie&) = delete;
  Trie& operator=(const Trie&) = delete;

  // Builds from the key set with the configuration flags (0: all defaults)
  // and writes each entry's key id into it.
  void build(Keyset& keyset, int config_flags = 0);

  // Maps the file read-only; the trie keeps the mapping.
  void mmap(const char* filename);
  // Opens the image at `ptr` in place: the memory must outlive the trie and
  // start at an 8-byte boundary.
  void map(const void* ptr, std::size_t size);

  void load(const char* filename);
  void read(int fd);

  void save(const char* filename) const;
  void write(int fd) const;

  // Searches keep their progress in the agent (its state is created when
  // it has none); every operation on an empty trie throws MARISA_STATE_ERROR.
  //
  // True when the whole query is a key.
  bool lookup(Agent& agent) const;
  // Continues from the agent's position: 0 a key ends at the query, 1 the
  // query is only a proper prefix of keys, 2 no key starts with it.
  int incremental_lookup(Agent& agent) const;
  // A lookup whose last query byte, when it is the state's wildcard byte,
  // stands for each child in turn: one result per call, 2 when none is left.
  int incremental_lookup_with_wildcard(Agent& agent) const;
  // The key of the key id in the query id; MARISA_BOUND_ERROR unless it is
  // below size().
  void reverse_lookup(Agent& agent) const;
  // The next key that is a prefix of the query, shortest first.
  bool common_prefix_search(Agent& agent) const;
  // The next key that starts with the query, depth first.
  bool predictive_search(Agent& agent) const;
  // The next child of the node in the query id, in node-id order; its node
  // id is the state's node id.
  bool traverse_by_node_id(Agent& agent) const;
  // The key (or, by the reverse-lookup type, the entering label) of the
  // node in the query id.
  bool reverse_lookup_by_node_id(Agent& agent) const;
  // The key id of the key ending at the node in the query id.
  bool lookup_key_id_by_node_id(Agent& agent) const;

  std::size_t num_tries() const;
  std::size_t num_keys() const;
  std::size_t num_nodes() const;

  TailMode tail_mode() const;
  NodeOrder node_order() const;

  bool empty() const;
  std::size_t size() const;
  // Bytes held by the vectors of all levels.
  std::size_t total_size() const;
  // Bytes of the stored image.
  std::size_t io_size() const;

  void clear();
  void swap(Trie& rhs);

 private:
  // The level, or MARISA_STATE_ERROR when the trie is empty.
  const grimoire::trie::LoudsTrie& level() const;

  scoped_ptr<grimoire::trie::LoudsTrie> trie_;
};

// Reading and writing tries through FILE handles and standard streams.
class TrieIO {
 public:
  static void fread(std::FILE* file, Trie* trie);
  static void fwrite(std::FILE* file, const Trie& trie);

  static std::istream& read(std::istream& stream, Trie* trie);
  static std::ostream& write(std::ostream& stream, const Trie& trie);
};

void fread(std::FILE* file, Trie* trie);
void fwrite(std::FILE* file, const Trie& trie);

std::istream& read(std::istream& stream, Trie* trie);
std::ostream& write(std::ostream& stream, const Trie& trie);

std::istream& operator>>(std::istream& stream, Trie& trie);
std::ostream& operator<<(std::ostream& stream, const Trie& trie);

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_H_
