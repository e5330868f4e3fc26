// A FileHandle over bytes held in memory, for tests that hand model loaders
// a map of files without touching the disk.
//
//   std::shared_ptr<const FileHandle> vocab = StringFileHandle::Create("a\nb\n");
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_STRING_FILE_HANDLE_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_STRING_FILE_HANDLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "wordferry/device/mt/embedded/file_handle.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

class StringFileHandle : public FileHandle {
 public:
  static std::shared_ptr<const FileHandle> Create(std::string bytes) {
    return std::make_shared<const StringFileHandle>(std::move(bytes));
  }

  explicit StringFileHandle(std::string bytes) : bytes_(std::move(bytes)) {}
  StringFileHandle(const StringFileHandle&) = delete;
  StringFileHandle& operator=(const StringFileHandle&) = delete;

  const void* data() const override { return bytes_.data(); }
  uint64_t length() const override { return bytes_.size(); }

 private:
  const std::string bytes_;
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_STRING_FILE_HANDLE_H_
