// A byte source that copies: a file it opens, an open FILE, a file
// descriptor or an input stream.
#ifndef LOUDS_TRIE_IO_READER_H_
#define LOUDS_TRIE_IO_READER_H_

#include <cstdio>
#include <iosfwd>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void open(const char* filename);
  void open(std::FILE* file);
  void open(int fd);
  void open(std::istream& stream);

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

  bool is_open() const;

  void clear();
  void swap(Reader& rhs);

 private:
  void open_(const char* filename);
  void open_(std::FILE* file);
  void open_(int fd);
  void open_(std::istream& stream);

  void read_data(void* buf, std::size_t size);

  std::FILE* file_;
  int fd_;
  std::istream* stream_;
  bool needs_fclose_;
};

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_READER_H_
