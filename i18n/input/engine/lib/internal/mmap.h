// Memory maps under the memory chunks: the interface, its plain base, the
// whole-file map, the window map over a caller's descriptor and their
// factory. A chunk made over a map owns it.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_MMAP_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_MMAP_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {

// The system page size, read once at start-up.
extern const int32_t kPageSize;

class MMap {
 public:
  // How a file is opened and mapped, and whether a chunk writes in place.
  enum AccessAttribute : int32_t {
    kReadOnly = 0,           // read only, shared; a chunk writes into a copy
    kReadWrite = 1,          // read and write, shared; writes reach the file
    kPrivateReadWrite = 2,   // read only file, private writable pages
  };

  virtual ~MMap() = default;
  virtual AccessAttribute GetAccessAttribute() const = 0;
  virtual const char* GetBasePointer() const = 0;
  virtual uint64_t GetSize() const = 0;
};

class MMapBase : public MMap {
 public:
  AccessAttribute GetAccessAttribute() const override { return access_; }
  const char* GetBasePointer() const override { return base_pointer_; }
  uint64_t GetSize() const override { return size_; }

 protected:
  AccessAttribute access_ = kReadOnly;
  char* base_pointer_ = nullptr;
  uint64_t size_ = 0;
};

class FileMMap;
class FileMMapByFileDescriptor;

class FileMMapFactory {
 public:
  enum Status : int32_t {
    kNewFileCreated = 0,
    kSuccess = 1,
    kFileCreationFailed = 3,
    kFileEmptyOrUnreadable = 7,
    kFileNotFound = 9,
    kEmptyFileName = 10,
    kZeroSizeForNewFile = 11,
    kMMapFailed = 12,
    kOpenFailed = 13,
    kInvalidOffset = 15,
    kInvalidLength = 16,
  };

  // Maps the whole file at `path`; with `create_if_missing` a missing file
  // is first created with `size` zero bytes. Null on failure; `status` may
  // be null.
  static FileMMap* Create(const std::string& path,
                          MMap::AccessAttribute access, bool create_if_missing,
                          uint64_t size, Status* status);
  // Maps `length` bytes at `offset` of the caller's open descriptor.
  static FileMMapByFileDescriptor* CreateByFileDescriptor(
      int32_t fd, int32_t offset, int32_t length, MMap::AccessAttribute access,
      Status* status);
};

// One whole named file, mapped from offset 0; the descriptor stays open as
// long as the mapping lives.
class FileMMap : public MMapBase {
 public:
  explicit FileMMap(absl::string_view path);
  ~FileMMap() override;

  FileMMap(const FileMMap&) = delete;
  FileMMap& operator=(const FileMMap&) = delete;

  // Undoes an earlier mapping first. A failure leaves the map unmapped with
  // its descriptor closed.
  bool Initialize(AccessAttribute access, FileMMapFactory::Status* status);
  void Reset();

 private:
  const std::string path_;
  int32_t fd_ = -1;
};

// A window of a file that the caller opened and keeps owning. The mapping
// starts at the page boundary at or below the window's offset.
class FileMMapByFileDescriptor : public MMapBase {
 public:
  FileMMapByFileDescriptor(int32_t fd, int32_t offset, int32_t length);
  ~FileMMapByFileDescriptor() override;

  FileMMapByFileDescriptor(const FileMMapByFileDescriptor&) = delete;
  FileMMapByFileDescriptor& operator=(const FileMMapByFileDescriptor&) =
      delete;

  // Refuses a window that does not lie inside the file: pages past its end
  // would fault on first read.
  bool Initialize(AccessAttribute access, FileMMapFactory::Status* status);
  // Unmaps; the descriptor stays open.
  void Reset();

 private:
  const int32_t fd_;
  const int32_t offset_;
  const int32_t length_;
  void* mapping_address_ = nullptr;
  // 64 bits: the window's length plus the page delta may pass 2^31.
  uint64_t mapped_length_ = 0;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_MMAP_H_
