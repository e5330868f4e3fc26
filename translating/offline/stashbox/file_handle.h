// A model file mapped read-only, as the shared handle the model loaders
// take. The mapping lives until the last owner lets go, even when the file
// itself is gone by then.
//
//   ASSIGN_OR_RETURN(std::shared_ptr<const FileHandle> model,
//                    FileHandle::Create(path));
#ifndef TRANSLATING_OFFLINE_STASHBOX_FILE_HANDLE_H_
#define TRANSLATING_OFFLINE_STASHBOX_FILE_HANDLE_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "stashbox/file/backend.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace translating {
namespace offline {
namespace stashbox {

class FileHandle : public wordferry::device::mt::embedded::FileHandle {
 public:
  // Maps the file at a path or URI text through FileUtils.
  static absl::StatusOr<std::shared_ptr<const FileHandle>> Create(
      absl::string_view path);

  explicit FileHandle(std::unique_ptr<::stashbox::ReadOnlyMemoryRegion> region)
      : region_(std::move(region)) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  const void* data() const override { return region_->data(); }
  uint64_t length() const override { return region_->length(); }

 private:
  const std::unique_ptr<::stashbox::ReadOnlyMemoryRegion> region_;
};

}  // namespace stashbox
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_STASHBOX_FILE_HANDLE_H_
