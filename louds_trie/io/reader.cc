#include "louds_trie/io/reader.h"

#include <unistd.h>

#include <algorithm>
#include <istream>

namespace marisa_quillon {
namespace grimoire {
namespace io {

void Reader::seek(std::size_t size) {
  MARISA_QUILLON_THROW_IF(!is_open(), MARISA_STATE_ERROR);
  if (size <= 16) {
    char buf[16];
    read_data(buf, size);
  } else {
    char buf[1024];
    while (size != 0) {
      const std::size_t count = std::min(size, sizeof(buf));
      read_data(buf, count);
      size -= count;
    }
  }
}

void Reader::read_data(void* buf, std::size_t size) {
  MARISA_QUILLON_THROW_IF(!is_open(), MARISA_STATE_ERROR);
  if (size == 0) return;
  if (fd_ != -1) {
    char* out = static_cast<char*>(buf);
    while (size != 0) {
      const std::size_t count =
          std::min<std::size_t>(size, 0x7FFFFFFFFFFFFFFFULL);
      const ::ssize_t size_read = ::read(fd_, out, count);
      MARISA_QUILLON_THROW_IF(size_read <= 0, MARISA_IO_ERROR);
      out += size_read;
      size -= static_cast<std::size_t>(size_read);
    }
  } else if (file_ != NULL) {
    MARISA_QUILLON_THROW_IF(::fread(buf, 1, size, file_) != size,
                            MARISA_IO_ERROR);
  } else if (stream_ != NULL) {
    try {
      MARISA_QUILLON_THROW_IF(!stream_->read(static_cast<char *>(buf), size),
                              MARISA_IO_ERROR);
    } catch (const std::ios_base::failure&) {
      MARISA_QUILLON_THROW(MARISA_IO_ERROR, "std::ios_base::failure");
    }
  }
}

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon
