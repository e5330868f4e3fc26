// A read-only view of one whole file's bytes, shared between the model
// loaders that use it. Loaders hold std::shared_ptr<const FileHandle>; the
// bytes stay valid and unchanged while any owner holds the handle.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_FILE_HANDLE_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_FILE_HANDLE_H_

#include <cstdint>
#include <memory>

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

class FileHandle : public std::enable_shared_from_this<FileHandle> {
 public:
  virtual ~FileHandle() = default;
  // The first byte of the file.
  virtual const void* data() const = 0;
  // The number of bytes.
  virtual uint64_t length() const = 0;
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_FILE_HANDLE_H_
