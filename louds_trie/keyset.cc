#include "louds_trie/keyset.h"

#include <cstring>
#include <new>
#include <utility>

namespace marisa_quillon {
namespace {

// Moves the blocks into an array of twice the capacity (1 at first).
template <typename T>
void GrowBlockArray(scoped_array<scoped_array<T> >& blocks,
                    std::size_t* capacity) {
  const std::size_t new_capacity = (*capacity == 0) ? 1 : (*capacity * 2);
  scoped_array<scoped_array<T> > new_blocks(
      new (std::nothrow) scoped_array<T>[new_capacity]);
  MARISA_QUILLON_THROW_IF(new_blocks.get() == NULL, MARISA_MEMORY_ERROR);
  for (std::size_t i = 0; i < *capacity; ++i) blocks[i].swap(new_blocks[i]);
  blocks.swap(new_blocks);
  *capacity = new_capacity;
}

}  // namespace

Keyset::Keyset()
    : base_blocks_(),
      base_blocks_size_(0),
      base_blocks_capacity_(0),
      extra_blocks_(),
      extra_blocks_size_(0),
      extra_blocks_capacity_(0),
      key_blocks_(),
      key_blocks_size_(0),
      key_blocks_capacity_(0),
      ptr_(NULL),
      avail_(0),
      size_(0),
      total_length_(0) {}

void Keyset::push_back(const Key& key) {
  char* const key_ptr = reserve(key.length());
  if (key.length() != 0) std::memcpy(key_ptr, key.ptr(), key.length());
  Key& entry = new_key();
  entry.set_str(key_ptr, key.length());
  entry.set_id(key.id());
  total_length_ += key.length();
}

void Keyset::push_back(const Key& key, char end_marker) {
  char* const key_ptr = reserve(key.length() + 1);
  if (key.length() != 0) std::memcpy(key_ptr, key.ptr(), key.length());
  key_ptr[key.length()] = end_marker;
  Key& entry = new_key();
  entry.set_str(key_ptr, key.length());
  entry.set_id(key.id());
  total_length_ += key.length();
}

void Keyset::push_back(const char* str) {
  MARISA_QUILLON_THROW_IF(str == NULL, MARISA_NULL_ERROR);
  push_back(str, std::strlen(str));
}

void Keyset::push_back(const char* ptr, std::size_t length, float weight) {
  MARISA_QUILLON_THROW_IF((ptr == NULL) && (length != 0), MARISA_NULL_ERROR);
  MARISA_QUILLON_THROW_IF(length > MARISA_QUILLON_UINT32_MAX,
                          MARISA_SIZE_ERROR);
  char* const key_ptr = reserve(length);
  if (length != 0) std::memcpy(key_ptr, ptr, length);
  Key& entry = new_key();
  entry.set_str(key_ptr, length);
  entry.set_weight(weight);
  total_length_ += length;
}

const Key& Keyset::operator[](std::size_t i) const {
  MARISA_QUILLON_THROW_IF(i >= size_, MARISA_BOUND_ERROR);
  return key_blocks_[i / KEY_BLOCK_SIZE][i % KEY_BLOCK_SIZE];
}

Key& Keyset::operator[](std::size_t i) {
  MARISA_QUILLON_THROW_IF(i >= size_, MARISA_BOUND_ERROR);
  return key_blocks_[i / KEY_BLOCK_SIZE][i % KEY_BLOCK_SIZE];
}

void Keyset::reset() {
  base_blocks_size_ = 0;
  extra_blocks_size_ = 0;
  ptr_ = NULL;
  avail_ = 0;
  size_ = 0;
  total_length_ = 0;
}

void Keyset::clear() { Keyset().swap(*this); }

void Keyset::swap(Keyset& rhs) {
  base_blocks_.swap(rhs.base_blocks_);
  std::swap(base_blocks_size_, rhs.base_blocks_size_);
  std::swap(base_blocks_capacity_, rhs.base_blocks_capacity_);
  extra_blocks_.swap(rhs.extra_blocks_);
  std::swap(extra_blocks_size_, rhs.extra_blocks_size_);
  std::swap(extra_blocks_capacity_, rhs.extra_blocks_capacity_);
  key_blocks_.swap(rhs.key_blocks_);
  std::swap(key_blocks_size_, rhs.key_blocks_size_);
  std::swap(key_blocks_capacity_, rhs.key_blocks_capacity_);
  std::swap(ptr_, rhs.ptr_);
  std::swap(avail_, rhs.avail_);
  std::swap(size_, rhs.size_);
  std::swap(total_length_, rhs.total_length_);
}

char* Keyset::reserve(std::size_t size) {
  if ((size_ / KEY_BLOCK_SIZE) == key_blocks_size_) append_key_block();

  if (size > EXTRA_BLOCK_SIZE) {
    append_extra_block(size);
    return extra_blocks_[extra_blocks_size_ - 1].get();
  }
  if (size > avail_) append_base_block();
  char* const ptr = ptr_;
  ptr_ += size;
  avail_ -= size;
  return ptr;
}

void Keyset::append_base_block() {
  if (base_blocks_size_ == base_blocks_capacity_) {
    GrowBlockArray(base_blocks_, &base_blocks_capacity_);
  }
  if (base_blocks_[base_blocks_size_].get() == NULL) {
    scoped_array<char> new_block(new (std::nothrow) char[BASE_BLOCK_SIZE]);
    MARISA_QUILLON_THROW_IF(new_block.get() == NULL, MARISA_MEMORY_ERROR);
    base_blocks_[base_blocks_size_].swap(new_block);
  }
  ptr_ = base_blocks_[base_blocks_size_++].get();
  avail_ = BASE_BLOCK_SIZE;
}

void Keyset::append_extra_block(std::size_t size) {
  if (extra_blocks_size_ == extra_blocks_capacity_) {
    GrowBlockArray(extra_blocks_, &extra_blocks_capacity_);
  }
  scoped_array<char> new_block(new (std::nothrow) char[size]);
  MARISA_QUILLON_THROW_IF(new_block.get() == NULL, MARISA_MEMORY_ERROR);
  extra_blocks_[extra_blocks_size_++].swap(new_block);
}

void Keyset::append_key_block() {
  if (key_blocks_size_ == key_blocks_capacity_) {
    GrowBlockArray(key_blocks_, &key_blocks_capacity_);
  }
  if (key_blocks_[key_blocks_size_].get() == NULL) {
    scoped_array<Key> new_block(new (std::nothrow) Key[KEY_BLOCK_SIZE]);
    MARISA_QUILLON_THROW_IF(new_block.get() == NULL, MARISA_MEMORY_ERROR);
    key_blocks_[key_blocks_size_].swap(new_block);
  }
  ++key_blocks_size_;
}

Key& Keyset::new_key() {
  Key& key = key_blocks_[size_ / KEY_BLOCK_SIZE][size_ % KEY_BLOCK_SIZE];
  ++size_;
  return key;
}

}  // namespace marisa_quillon
