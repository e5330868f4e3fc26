// The toolkit's small file utilities: whole files read through a private
// memory mapping. No model path uses them; models come as memory images.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_FILE_UTILS_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_FILE_UTILS_H_

#include <cstddef>
#include <string>

namespace nlp_kelp {
namespace mobile {

// A mapped region; the empty handle has no start.
class MmapHandle {
 public:
  MmapHandle() = default;
  MmapHandle(void* start, size_t num_bytes)
      : start_(start), num_bytes_(num_bytes) {}

  void* start() const { return start_; }
  size_t num_bytes() const { return num_bytes_; }
  bool ok() const { return start_ != nullptr; }

 private:
  void* start_ = nullptr;
  size_t num_bytes_ = 0;
};

// The whole file at `path`, mapped readable and writable but private (writes
// never reach the file); the empty handle after a warning on failure.
MmapHandle MmapFile(const std::string& path);
MmapHandle MmapFile(int fd);
// `size` bytes from `offset`, which need not be page-aligned.
MmapHandle MmapFile(int fd, size_t offset, size_t size);

// Releases what MmapFile mapped for `handle`; true for the empty handle.
bool Unmap(MmapHandle handle);

// Owns one mapping.
class ScopedMmap {
 public:
  explicit ScopedMmap(const std::string& path) : handle_(MmapFile(path)) {}
  explicit ScopedMmap(int fd) : handle_(MmapFile(fd)) {}
  ~ScopedMmap() { Unmap(handle_); }
  ScopedMmap(const ScopedMmap&) = delete;
  ScopedMmap& operator=(const ScopedMmap&) = delete;

  const MmapHandle& handle() const { return handle_; }

 private:
  MmapHandle handle_;
};

namespace file_utils {

// Copies the whole file into `content`; false (content unchanged) when the
// file cannot be mapped.
bool GetFileContent(const std::string& path, std::string* content);

// Whether `path` names a regular file, a directory.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace file_utils
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_FILE_UTILS_H_
