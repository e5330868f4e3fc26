// A growable array of plain elements that can also be a fixed,
// read-only view into mapped memory. Stored as a 64-bit byte count, the
// elements and zero padding to a multiple of 8 bytes.
#ifndef LOUDS_TRIE_VECTOR_VECTOR_H_
#define LOUDS_TRIE_VECTOR_VECTOR_H_

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/reader.h"
#include "louds_trie/io/writer.h"
#include "louds_trie/scoped_ptr.h"

namespace marisa_quillon {
namespace grimoire {
namespace vector {

template <typename T>
class Vector {
  // Elements are never destroyed one by one: the buffer is dropped whole.
  static_assert(std::is_trivially_destructible<T>::value,
                "Vector drops its elements without destroying them");

 public:
  Vector()
      : buf_(),
        objs_(NULL),
        const_objs_(NULL),
        size_(0),
        capacity_(0),
        fixed_(false) {}
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;

  // Uses the stored elements in place and fixes the vector.
  void map(io::Mapper& mapper) {
    Vector temp;
    temp.map_(mapper);
    swap(temp);
  }

  // Copies the stored elements into owned storage.
  void read(io::Reader& reader) {
    Vector temp;
    temp.read_(reader);
    swap(temp);
  }

  void write(io::Writer& writer) const {
    writer.write(static_cast<UInt64>(total_size()));
    writer.write(const_objs_, size_);
    writer.seek((8 - (total_size() % 8)) % 8);
  }

  void push_back(const T& x) {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    MARISA_QUILLON_THROW_IF(size_ == max_size(), MARISA_SIZE_ERROR);
    reserve(size_ + 1);
    new (&objs_[size_]) T(x);
    ++size_;
  }

  void pop_back() {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    MARISA_QUILLON_THROW_IF(size_ == 0, MARISA_STATE_ERROR);
    --size_;
  }

  // New elements are value-initialised.
  void resize(std::size_t size) { resize(size, T()); }

  void resize(std::size_t size, const T& x) {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    reserve(size);
    for (std::size_t i = size_; i < size; ++i) new (&objs_[i]) T(x);
    size_ = size;
  }

  void reserve(std::size_t capacity) {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    if (capacity <= capacity_) return;
    MARISA_QUILLON_THROW_IF(capacity > max_size(), MARISA_SIZE_ERROR);
    std::size_t new_capacity = capacity;
    if (capacity_ > (capacity / 2)) {
      new_capacity =
          (capacity_ > (max_size() / 2)) ? max_size() : capacity_ * 2;
    }
    realloc(new_capacity);
  }

  void shrink() {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    if (size_ != capacity_) realloc(size_);
  }

  void fix() {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    fixed_ = true;
  }

  const T* begin() const { return const_objs_; }
  const T* end() const { return const_objs_ + size_; }
  T* begin() {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    return objs_;
  }
  T* end() {
    MARISA_QUILLON_THROW_IF(fixed_, MARISA_STATE_ERROR);
    return objs_ + size_;
  }

  const T& operator[](std::size_t i) const { return const_objs_[i]; }
  T& operator[](std::size_t i) { return objs_[i]; }

  const T& front() const { return const_objs_[0]; }
  const T& back() const { return const_objs_[size_ - 1]; }
  T& front() { return objs_[0]; }
  T& back() { return objs_[size_ - 1]; }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool fixed() const { return fixed_; }
  bool empty() const { return size_ == 0; }

  std::size_t total_size() const { return sizeof(T) * size_; }
  std::size_t io_size() const {
    return sizeof(UInt64) + ((total_size() + 7) & ~static_cast<std::size_t>(7));
  }

  void clear() { Vector().swap(*this); }
  void swap(Vector& rhs) {
    buf_.swap(rhs.buf_);
    std::swap(objs_, rhs.objs_);
    std::swap(const_objs_, rhs.const_objs_);
    std::swap(size_, rhs.size_);
    std::swap(capacity_, rhs.capacity_);
    std::swap(fixed_, rhs.fixed_);
  }

  static std::size_t max_size() { return MARISA_QUILLON_SIZE_MAX / sizeof(T); }

 private:
  // A stored count is only believed as far as the bytes that follow it:
  // reading grows the vector in steps that double from this many bytes, so
  // a false count costs no more than the bytes actually there.
  static constexpr std::size_t kFirstReadStepBytes = 4096;

  void map_(io::Mapper& mapper) {
    UInt64 total_size;
    mapper.map(&total_size);
    MARISA_QUILLON_THROW_IF((total_size % sizeof(T)) != 0,
                            MARISA_FORMAT_ERROR);
    const std::size_t size = static_cast<std::size_t>(total_size / sizeof(T));
    mapper.map(&const_objs_, size);
    mapper.seek(static_cast<std::size_t>((8 - (total_size % 8)) % 8));
    size_ = size;
    fix();
  }

  void read_(io::Reader& reader) {
    UInt64 total_size;
    reader.read(&total_size);
    MARISA_QUILLON_THROW_IF((total_size % sizeof(T)) != 0,
                            MARISA_FORMAT_ERROR);
    const std::size_t size = static_cast<std::size_t>(total_size / sizeof(T));
    std::size_t step = std::max<std::size_t>(kFirstReadStepBytes / sizeof(T), 1);
    std::size_t done = 0;
    while (done < size) {
      const std::size_t count = std::min(size - done, step);
      resize(done + count);
      reader.read(objs_ + done, count);
      done += count;
      if (step <= (max_size() / 2)) step *= 2;
    }
    if (capacity_ != size_) shrink();
    reader.seek(static_cast<std::size_t>((8 - (total_size % 8)) % 8));
  }

  // Moves the elements into a new array of `new_capacity` elements.
  void realloc(std::size_t new_capacity) {
    scoped_array<char> new_buf(
        new (std::nothrow) char[sizeof(T) * new_capacity]);
    MARISA_QUILLON_THROW_IF((new_capacity != 0) && (new_buf.get() == NULL),
                            MARISA_MEMORY_ERROR);
    T* new_objs = reinterpret_cast<T*>(new_buf.get());
    for (std::size_t i = 0; i < size_; ++i) new (&new_objs[i]) T(objs_[i]);
    buf_.swap(new_buf);
    objs_ = new_objs;
    const_objs_ = new_objs;
    capacity_ = new_capacity;
  }

  scoped_array<char> buf_;
  T* objs_;
  const T* const_objs_;
  std::size_t size_;
  std::size_t capacity_;
  bool fixed_;
};

}  // namespace vector
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_VECTOR_VECTOR_H_
