// The last level's store of multi-byte labels: the labels back to back with
// shared suffixes stored once, each ended by a zero byte (text tail) or by
// a 1 in the end flags (binary tail, for labels that hold a zero byte).
#ifndef LOUDS_TRIE_TRIE_TAIL_H_
#define LOUDS_TRIE_TRIE_TAIL_H_

#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/trie/entry.h"
#include "louds_trie/vector/bit_vector.h"
#include "louds_trie/vector/vector.h"

namespace marisa_quillon {

class Agent;

namespace grimoire {
namespace trie {

class Tail {
 public:
  Tail();
  Tail(const Tail&) = delete;
  Tail& operator=(const Tail&) = delete;

  // Stores the labels and gives, by entry index, the offset of each label.
  // A text tail becomes binary when a label holds a zero byte.
  void build(vector::Vector<Entry>& entries, vector::Vector<UInt32>* offsets,
             TailMode mode);

  void map(io::Mapper& mapper);
  void read(io::Reader& reader);
  void write(io::Writer& writer) const;

  char operator[](std::size_t offset) const { return buf_[offset]; }

  // The label at `offset`, appended to the agent's key buffer.
  // MARISA_FORMAT_ERROR when the label does not end inside the tail.
  void restore(Agent& agent, std::size_t offset) const;
  // Matches the label against the query from the state's query position,
  // which advances over every matched byte (the wildcard byte matching any).
  // An offset outside the tail or a label that does not end inside it is a
  // mismatch.
  bool match(Agent& agent, std::size_t offset) const;
  // As match without the wildcard, appending the matched bytes to the key
  // buffer; a query that ends inside the label gets the rest appended.
  bool prefix_match(Agent& agent, std::size_t offset) const;

  TailMode mode() const {
    return end_flags_.empty() ? MARISA_TAIL_TEXT : MARISA_TAIL_BINARY;
  }

  const vector::Vector<char>& buf() const { return buf_; }
  const vector::BitVector<64>& end_flags() const { return end_flags_; }

  bool empty() const { return buf_.empty(); }
  std::size_t size() const { return buf_.size(); }
  std::size_t total_size() const {
    return buf_.total_size() + end_flags_.total_size();
  }
  std::size_t io_size() const { return buf_.io_size() + end_flags_.io_size(); }

  void clear();
  void swap(Tail& rhs);

 private:
  void build_(vector::Vector<Entry>& entries, vector::Vector<UInt32>* offsets,
              TailMode mode);
  template <typename Source>
  void load_(Source& source);
  // Whether a label byte at `offset` lies inside the tail (and, in a binary
  // tail, has its end flag).
  bool has_byte(std::size_t offset) const {
    return (offset < buf_.size()) &&
           ((mode() == MARISA_TAIL_TEXT) || (offset < end_flags_.size()));
  }

  vector::Vector<char> buf_;
  vector::BitVector<64> end_flags_;
};

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_TAIL_H_
