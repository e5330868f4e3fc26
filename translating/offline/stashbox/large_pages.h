// Files read whole into memory of the process's own, in pages of 2 MiB
// where the system grants them (FileUtils::ReadIntoLargePages).
#ifndef TRANSLATING_OFFLINE_STASHBOX_LARGE_PAGES_H_
#define TRANSLATING_OFFLINE_STASHBOX_LARGE_PAGES_H_

#include <cstdint>
#include <memory>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "stashbox/file/backend.h"

namespace translating {
namespace offline {
namespace stashbox {

// The first `length` bytes of `file` in read-only memory that starts on a
// 2 MiB page; null when the system has no room for them, so that the
// caller maps the file instead. A read that fails or comes short is an
// error naming `path`.
absl::StatusOr<std::unique_ptr<::stashbox::ReadOnlyMemoryRegion>>
ReadFileIntoLargePages(const ::stashbox::RandomAccessFile& file,
                       uint64_t length, absl::string_view path);

}  // namespace stashbox
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_STASHBOX_LARGE_PAGES_H_
