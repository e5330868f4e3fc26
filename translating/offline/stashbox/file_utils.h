// The translation stack's one door to its files: tests, whole reads,
// read-only memory maps and zip unpacking, through a process-wide file
// storage that serves "file" URIs (the disk) and "fd" URIs (descriptors the
// caller opened).
//
// Every call takes a plain absolute path or a URI text: a text beginning
// with "fd:" or "file:/" is parsed as a URI, anything else is a POSIX path
// (INVALID_ARGUMENT "Absolute path required." when relative).
//
//   ASSIGN_OR_RETURN(std::vector<uint8_t> rules,
//                    FileUtils::GetInstance().Read(rules_path));
#ifndef TRANSLATING_OFFLINE_STASHBOX_FILE_UTILS_H_
#define TRANSLATING_OFFLINE_STASHBOX_FILE_UTILS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "stashbox/file/backend.h"
#include "stashbox/file/file_storage.h"
#include "translating/offline/stashbox/large_pages.h"

namespace translating {
namespace offline {
namespace stashbox {

class FileUtils {
 public:
  // Created on the first call, never destroyed; safe from any thread.
  static FileUtils& GetInstance();

  FileUtils(const FileUtils&) = delete;
  FileUtils& operator=(const FileUtils&) = delete;

  // A copy of the whole file.
  absl::StatusOr<std::vector<uint8_t>> Read(absl::string_view path) const;
  // The whole file mapped read-only; an empty file gives an empty region.
  absl::StatusOr<std::unique_ptr<::stashbox::ReadOnlyMemoryRegion>>
  ReadMemoryMap(absl::string_view path) const;
  // The whole file copied into memory of the process's own, read-only, in
  // pages of 2 MiB where the system grants them: for large files read at
  // random all through (packages, whose look-ups would miss the address
  // cache at most steps over pages of 4 KiB). A file under 4 MiB or over
  // `largest` bytes, or one whose storage gives no positioned reads, is
  // mapped as by ReadMemoryMap: the caller may refuse one too long unread.
  absl::StatusOr<std::unique_ptr<::stashbox::ReadOnlyMemoryRegion>>
  ReadIntoLargePages(absl::string_view path, uint64_t largest) const;
  // OK when something exists there; then `is_directory`, when given, says
  // whether it is a directory. NOT_FOUND "Empty path or uri" for an empty
  // text.
  absl::Status Exists(absl::string_view path,
                      bool* is_directory = nullptr) const;
  // Extracts the archive (an absolute path or "file:/" URI text) below
  // `destination`, creating directories as files need them, and returns the
  // entry names as stored, in archive order. Entry names with ".." anywhere
  // or a leading "/" are refused, so nothing is written outside the
  // destination. An entry must yield exactly its declared size and CRC; it
  // is written under a temporary name and renamed over its file only when
  // whole, so a failed entry leaves an existing file untouched. Stops at the
  // first failure; entries extracted before it stay.
  absl::StatusOr<std::vector<std::string>> Unzip(
      absl::string_view zip, absl::string_view destination) const;

 private:
  explicit FileUtils(std::unique_ptr<::stashbox::FileStorage> file_storage)
      : file_storage_(std::move(file_storage)) {}

  const std::unique_ptr<::stashbox::FileStorage> file_storage_;
};

}  // namespace stashbox
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_STASHBOX_FILE_UTILS_H_
