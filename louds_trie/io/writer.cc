#include "louds_trie/io/writer.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <utility>

namespace marisa_quillon {
namespace grimoire {
namespace io {

Writer::Writer()
    : file_(NULL), fd_(-1), stream_(NULL), needs_fclose_(false) {}

Writer::~Writer() {
  if (needs_fclose_) std::fclose(file_);
}

void Writer::open(const char* filename) {
  MARISA_QUILLON_THROW_IF(filename == NULL, MARISA_NULL_ERROR);
  Writer temp;
  temp.open_(filename);
  swap(temp);
}

void Writer::open(std::FILE* file) {
  MARISA_QUILLON_THROW_IF(file == NULL, MARISA_NULL_ERROR);
  Writer temp;
  temp.open_(file);
  swap(temp);
}

void Writer::open(int fd) {
  MARISA_QUILLON_THROW_IF(fd == -1, MARISA_CODE_ERROR);
  Writer temp;
  temp.open_(fd);
  swap(temp);
}

void Writer::open(std::ostream& stream) {
  Writer temp;
  temp.open_(stream);
  swap(temp);
}

void Writer::seek(std::size_t size) {
  MARISA_QUILLON_THROW_IF(!is_open(), MARISA_STATE_ERROR);
  if (size <= 16) {
    const char buf[16] = {};
    write_data(buf, size);
  } else {
    const char buf[1024] = {};
    while (size != 0) {
      const std::size_t count = std::min(size, sizeof(buf));
      write_data(buf, count);
      size -= count;
    }
  }
}

bool Writer::is_open() const {
  return (file_ != NULL) || (fd_ != -1) || (stream_ != NULL);
}

void Writer::clear() { Writer().swap(*this); }

void Writer::swap(Writer& rhs) {
  std::swap(file_, rhs.file_);
  std::swap(fd_, rhs.fd_);
  std::swap(stream_, rhs.stream_);
  std::swap(needs_fclose_, rhs.needs_fclose_);
}

void Writer::open_(const char* filename) {
  std::FILE* file = std::fopen(filename, "wb");
  MARISA_QUILLON_THROW_IF(file == NULL, MARISA_IO_ERROR);
  file_ = file;
  needs_fclose_ = true;
}

void Writer::open_(std::FILE* file) { file_ = file; }

void Writer::open_(int fd) { fd_ = fd; }

void Writer::open_(std::ostream& stream) { stream_ = &stream; }

void Writer::write_data(const void* data, std::size_t size) {
  MARISA_QUILLON_THROW_IF(!is_open(), MARISA_STATE_ERROR);
  if (size == 0) return;
  if (fd_ != -1) {
    const char* in = static_cast<const char*>(data);
    while (size != 0) {
      const std::size_t count =
          std::min<std::size_t>(size, 0x7FFFFFFFFFFFFFFFULL);
      const ::ssize_t size_written = ::write(fd_, in, count);
      MARISA_QUILLON_THROW_IF(size_written <= 0, MARISA_IO_ERROR);
      in += size_written;
      size -= static_cast<std::size_t>(size_written);
    }
  } else if (file_ != NULL) {
    MARISA_QUILLON_THROW_IF(::fwrite(data, 1, size, file_) != size,
                            MARISA_IO_ERROR);
    MARISA_QUILLON_THROW_IF(::fflush(file_) != 0, MARISA_IO_ERROR);
  } else if (stream_ != NULL) {
    try {
      MARISA_QUILLON_THROW_IF(
          !stream_->write(static_cast<const char *>(data), size),
          MARISA_IO_ERROR);
    } catch (const std::ios_base::failure&) {
      MARISA_QUILLON_THROW(MARISA_IO_ERROR, "std::ios_base::failure");
    }
  }
}

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon
