// A byte source that copies: a file it opens, an open FILE, a file
// descriptor or an input stream.
#ifndef LOUDS_TRIE_IO_READER_H_
#define LOUDS_TRIE_IO_READER_H_

#include <cstdio>
#include <iosfwd>

#include "louds_trie/base.h"
#include "louds_trie/io/endpoint.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

class Reader : public Endpoint<Reader, std::istream> {
 public:
  static constexpr const char* kFileMode = "rb";

  Reader() = default;

  template <typename T>
  void read(T* obj) {
    MARISA_QUILLON_THROW_IF(obj == NULL, MARISA_NULL_ERROR);
    read_data(obj, sizeof(T));
  }

  template <typename T>
  void read(T* objs, std::size_t num_objs) {
    MARISA_QUILLON_THROW_IF((objs == NULL) && (num_objs != 0),
                            MARISA_NULL_ERROR);
    MARISA_QUILLON_THROW_IF(num_objs > (MARISA_QUILLON_SIZE_MAX / sizeof(T)),
                            MARISA_SIZE_ERROR);
    read_data(objs, sizeof(T) * num_objs);
  }

  // Reads and drops `size` bytes.
  void seek(std::size_t size);

 private:
  void read_data(void* buf, std::size_t size);
};

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_READER_H_
