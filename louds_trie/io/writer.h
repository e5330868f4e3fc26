// A byte sink: a file it creates, an open FILE (flushed after every block),
// a file descriptor or an output stream.
#ifndef LOUDS_TRIE_IO_WRITER_H_
#define LOUDS_TRIE_IO_WRITER_H_

#include <cstdio>
#include <iosfwd>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

class Writer {
 public:
  Writer();
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void open(const char* filename);
  void open(std::FILE* file);
  void open(int fd);
  void open(std::ostream& stream);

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

  bool is_open() const;

  void clear();
  void swap(Writer& rhs);

 private:
  void open_(const char* filename);
  void open_(std::FILE* file);
  void open_(int fd);
  void open_(std::ostream& stream);

  void write_data(const void* data, std::size_t size);

  std::FILE* file_;
  int fd_;
  std::ostream* stream_;
  bool needs_fclose_;
};

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_WRITER_H_
