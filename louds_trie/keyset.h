// The keys a trie is built from. Key bytes are copied into 4096-byte blocks
// (a key of more than 1024 bytes into a block of its own) and entries into
// blocks of 256, so pushing never moves earlier keys.
#ifndef LOUDS_TRIE_KEYSET_H_
#define LOUDS_TRIE_KEYSET_H_

#include "louds_trie/base.h"
#include "louds_trie/key.h"
#include "louds_trie/scoped_ptr.h"

namespace marisa_quillon {

class Keyset {
 public:
  enum {
    BASE_BLOCK_SIZE = 4096,
    EXTRA_BLOCK_SIZE = 1024,
    KEY_BLOCK_SIZE = 256,
  };

  Keyset();
  Keyset(const Keyset&) = delete;
  Keyset& operator=(const Keyset&) = delete;

  // Copies the bytes and keeps the key's weight (or id).
  void push_back(const Key& key);
  // Copies the bytes and `end_marker` after them; the length excludes it.
  void push_back(const Key& key, char end_marker);
  // A zero-terminated string with weight 1.0.
  void push_back(const char* str);
  void push_back(const char* ptr, std::size_t length, float weight = 1.0F);

  const Key& operator[](std::size_t i) const;
  Key& operator[](std::size_t i);

  std::size_t num_keys() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // Bytes of all keys, end markers not counted.
  std::size_t total_length() const { return total_length_; }

  // No keys; base and key blocks are kept for later pushes.
  void reset();
  void clear();
  void swap(Keyset& rhs);

 private:
  // Room for `size` bytes (the key set keeps them).
  char* reserve(std::size_t size);
  void append_base_block();
  void append_extra_block(std::size_t size);
  void append_key_block();
  Key& new_key();

  scoped_array<scoped_array<char> > base_blocks_;
  std::size_t base_blocks_size_;
  std::size_t base_blocks_capacity_;
  scoped_array<scoped_array<char> > extra_blocks_;
  std::size_t extra_blocks_size_;
  std::size_t extra_blocks_capacity_;
  scoped_array<scoped_array<Key> > key_blocks_;
  std::size_t key_blocks_size_;
  std::size_t key_blocks_capacity_;
  char* ptr_;
  std::size_t avail_;
  std::size_t size_;
  std::size_t total_length_;
};

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_KEYSET_H_
