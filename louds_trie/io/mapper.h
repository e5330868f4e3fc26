// A byte source over memory: caller memory, or a read-only shared mapping of
// a file that the mapper owns. Typed reads hand out pointers into it.
#ifndef LOUDS_TRIE_IO_MAPPER_H_
#define LOUDS_TRIE_IO_MAPPER_H_

#include <cstdint>
#include <cstring>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

class Mapper {
 public:
  Mapper();
  ~Mapper();
  Mapper(const Mapper&) = delete;
  Mapper& operator=(const Mapper&) = delete;

  void open(const char* filename);
  void open(const void* ptr, std::size_t size);

  // One value, copied out (the image gives no alignment for it).
  template <typename T>
  void map(T* obj) {
    MARISA_QUILLON_THROW_IF(obj == NULL, MARISA_NULL_ERROR);
    std::memcpy(obj, map_data(sizeof(T)), sizeof(T));
  }

  // `num_objs` elements used in place; they must lie at an address aligned
  // for T, since they are read there without a copy.
  template <typename T>
  void map(const T** objs, std::size_t num_objs) {
    MARISA_QUILLON_THROW_IF((objs == NULL) && (num_objs != 0),
                            MARISA_NULL_ERROR);
    MARISA_QUILLON_THROW_IF(num_objs > (MARISA_QUILLON_SIZE_MAX / sizeof(T)),
                            MARISA_SIZE_ERROR);
    const void* data = map_data(sizeof(T) * num_objs);
    MARISA_QUILLON_THROW_IF(
        (num_objs != 0) &&
            ((reinterpret_cast<std::uintptr_t>(data) % alignof(T)) != 0),
        MARISA_FORMAT_ERROR);
    *objs = static_cast<const T*>(data);
  }

  void seek(std::size_t size);

  bool is_open() const { return ptr_ != NULL; }

  void clear();
  void swap(Mapper& rhs);

 private:
  const void* map_data(std::size_t size);
  void open_(const char* filename);

  const char* ptr_;
  void* origin_;
  std::size_t avail_;
  std::size_t size_;
  int fd_;
};

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_MAPPER_H_
