// A byte sink: a file it creates, an open FILE (flushed after every block),
// a file descriptor or an output stream.
#ifndef LOUDS_TRIE_IO_WRITER_H_
#define LOUDS_TRIE_IO_WRITER_H_

#include <cstdio>
#include <iosfwd>

#include "louds_trie/base.h"
#include "louds_trie/io/endpoint.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

class Writer : public Endpoint<Writer, std::ostream> {
 public:
  static constexpr const char* kFileMode = "wb";

  Writer() = default;

  template <typename T>
  void write(const T& obj) {
    write_data(&obj, sizeof(T));
  }

  template <typename T>
  void write(const T* objs, std::size_t num_objs) {
    MARISA_QUILLON_THROW_IF((objs == NULL) && (num_objs != 0),
                            MARISA_NULL_ERROR);
    MARISA_QUILLON_THROW_IF(num_objs > (MARISA_QUILLON_SIZE_MAX / sizeof(T)),
                            MARISA_SIZE_ERROR);
    write_data(objs, sizeof(T) * num_objs);
  }

  // Writes `size` zero bytes.
  void seek(std::size_t size);

 private:
  void write_data(const void* data, std::size_t size);
};

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_WRITER_H_
