#include "louds_trie/io/mapper.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace marisa_quillon {
namespace grimoire {
namespace io {

Mapper::Mapper()
    : ptr_(NULL), origin_(MAP_FAILED), avail_(0), size_(0), fd_(-1) {}

Mapper::~Mapper() {
  if (origin_ != MAP_FAILED) ::munmap(origin_, size_);
  if (fd_ != -1) ::close(fd_);
}

void Mapper::open(const char* filename) {
  MARISA_QUILLON_THROW_IF(filename == NULL, MARISA_NULL_ERROR);
  Mapper temp;
  temp.open_(filename);
  swap(temp);
}

void Mapper::open(const void* ptr, std::size_t size) {
  MARISA_QUILLON_THROW_IF((ptr == NULL) && (size != 0), MARISA_NULL_ERROR);
  Mapper temp;
  temp.ptr_ = static_cast<const char*>(ptr);
  temp.avail_ = size;
  swap(temp);
}

void Mapper::seek(std::size_t size) { map_data(size); }

void Mapper::clear() { Mapper().swap(*this); }

void Mapper::swap(Mapper& rhs) {
  std::swap(ptr_, rhs.ptr_);
  std::swap(origin_, rhs.origin_);
  std::swap(avail_, rhs.avail_);
  std::swap(size_, rhs.size_);
  std::swap(fd_, rhs.fd_);
}

const void* Mapper::map_data(std::size_t size) {
  MARISA_QUILLON_THROW_IF(!is_open(), MARISA_STATE_ERROR);
  MARISA_QUILLON_THROW_IF(size > avail_, MARISA_IO_ERROR);
  const char* data = ptr_;
  ptr_ += size;
  avail_ -= size;
  return data;
}

void Mapper::open_(const char* filename) {
  struct stat st;
  MARISA_QUILLON_THROW_IF(::stat(filename, &st) != 0, MARISA_IO_ERROR);
  size_ = static_cast<std::size_t>(st.st_size);

  fd_ = ::open(filename, O_RDONLY);
  MARISA_QUILLON_THROW_IF(fd_ == -1, MARISA_IO_ERROR);

  origin_ = ::mmap(NULL, size_, PROT_READ, MAP_SHARED, fd_, 0);
  MARISA_QUILLON_THROW_IF(origin_ == MAP_FAILED, MARISA_IO_ERROR);

  ptr_ = static_cast<const char*>(origin_);
  avail_ = size_;
}

}  // namespace io
}  // namespace grimoire
}  // namespace marisa_quillon
