#include "louds_trie/io/writer.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>

namespace marisa_quillon {
namespace grimoire {
namespace io {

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
