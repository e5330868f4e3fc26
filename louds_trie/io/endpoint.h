// What Reader and Writer share: the end of a file they open themselves, an
// open FILE, a file descriptor or a standard stream. Each open builds a new
// object and swaps it in, so a failed open leaves the old one.
#ifndef LOUDS_TRIE_IO_ENDPOINT_H_
#define LOUDS_TRIE_IO_ENDPOINT_H_

#include <cstdio>
#include <utility>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace io {

// `Derived` names the file mode ("rb" or "wb") as kFileMode.
template <typename Derived, typename Stream>
class Endpoint {
 public:
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  void open(const char* filename) {
    MARISA_QUILLON_THROW_IF(filename == NULL, MARISA_NULL_ERROR);
    Derived temp;
    std::FILE* file = std::fopen(filename, Derived::kFileMode);
    MARISA_QUILLON_THROW_IF(file == NULL, MARISA_IO_ERROR);
    temp.file_ = file;
    temp.needs_fclose_ = true;
    swap(temp);
  }
  void open(std::FILE* file) {
    MARISA_QUILLON_THROW_IF(file == NULL, MARISA_NULL_ERROR);
    Derived temp;
    temp.file_ = file;
    swap(temp);
  }
  void open(int fd) {
    MARISA_QUILLON_THROW_IF(fd == -1, MARISA_CODE_ERROR);
    Derived temp;
    temp.fd_ = fd;
    swap(temp);
  }
  void open(Stream& stream) {
    Derived temp;
    temp.stream_ = &stream;
    swap(temp);
  }

  bool is_open() const {
    return (file_ != NULL) || (fd_ != -1) || (stream_ != NULL);
  }

  void clear() {
    Derived temp;
    swap(temp);
  }
  void swap(Endpoint& rhs) {
    std::swap(file_, rhs.file_);
    std::swap(fd_, rhs.fd_);
    std::swap(stream_, rhs.stream_);
    std::swap(needs_fclose_, rhs.needs_fclose_);
  }

 protected:
  Endpoint() : file_(NULL), fd_(-1), stream_(NULL), needs_fclose_(false) {}
  ~Endpoint() {
    if (needs_fclose_) std::fclose(file_);
  }

  std::FILE* file_;
  int fd_;
  Stream* stream_;
  // Set when the endpoint opened the FILE itself.
  bool needs_fclose_;
};

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_IO_ENDPOINT_H_
