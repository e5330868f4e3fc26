#include "translating/offline/stashbox/file_handle.h"

#include <utility>

#include "translating/offline/stashbox/file_utils.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace stashbox {

absl::StatusOr<std::shared_ptr<const FileHandle>> FileHandle::Create(
    absl::string_view path) {
  ASSIGN_OR_RETURN(std::unique_ptr<::stashbox::ReadOnlyMemoryRegion> region,
                   FileUtils::GetInstance().ReadMemoryMap(path));
  return std::shared_ptr<const FileHandle>(
      std::make_shared<FileHandle>(std::move(region)));
}

}  // namespace stashbox
}  // namespace offline
}  // namespace translating
