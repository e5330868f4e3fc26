#include "sdk_common/vnr_file_manager.h"

#include <utility>
#include <vector>

#include "absl/strings/str_format.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_log.h"

using platform::ErrorPtr;
using platform::FileManager;

namespace {

void Store(ErrorPtr made, ErrorPtr* error) {
  if (error != nullptr) *error = std::move(made);
}

std::string ParentDirectory(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string::size_type slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return trimmed.substr(0, slash);
}

}  // namespace

std::string VNRFileManager::applicationSupportDirectoryURL() {
  return FileManager::ApplicationSupportDirectory();
}

bool VNRFileManager::isFileReachableAtURL(const std::string& url) {
  return FileManager::IsReachable(url, nullptr);
}

bool VNRFileManager::removeItemIfExistsAtURL(const std::string& url,
                                             ErrorPtr* error) {
  if (error != nullptr) error->reset();
  ErrorPtr failure;
  if (FileManager::RemoveItem(url, &failure)) return true;
  if (failure->domain() == platform::kFileManagerErrorDomain &&
      failure->code() == platform::kFileNoSuchFileError) {
    return true;
  }
  Store(std::move(failure), error);
  return false;
}

bool VNRFileManager::removeEmptyDirectoryAtURL(const std::string& url,
                                               ErrorPtr* error) {
  std::vector<std::string> entries;
  ErrorPtr failure;
  if (!FileManager::ContentsOfDirectory(url, &entries, &failure)) {
    Store(std::move(failure), error);
    return false;
  }
  if (!entries.empty()) {
    vnr_saveInternalMLErrorWithDescription(
        absl::StrFormat("Directory %s is not empty", url), error);
    return false;
  }
  bool removed = FileManager::RemoveItem(url, &failure);
  if (!removed) Store(std::move(failure), error);
  return removed;
}

bool VNRFileManager::moveItemFromURL(const std::string& fromURL,
                                     const std::string& toURL, ErrorPtr* error) {
  ErrorPtr failure;
  if (!FileManager::CreateDirectory(ParentDirectory(toURL), true, &failure) ||
      !FileManager::MoveItem(fromURL, toURL, &failure)) {
    Store(std::move(failure), error);
    return false;
  }
  return true;
}

bool VNRFileManager::addSkipBackupAttributeToDirectoryAtURL(const std::string& url,
                                                            ErrorPtr* error) {
  ErrorPtr failure;
  bool excluded = false;
  if (!FileManager::IsExcludedFromBackup(url, &excluded, &failure)) {
    Store(std::move(failure), error);
    return false;
  }
  if (excluded) return true;
  if (!FileManager::SetExcludedFromBackup(url, true, &failure)) {
    Store(std::move(failure), error);
    return false;
  }
  return true;
}

absl::optional<uint64_t> VNRFileManager::freeSpaceSizeForDirectoryAtPath(
    const std::string& path, ErrorPtr* error) {
  uint64_t bytes = 0;
  ErrorPtr failure;
  if (FileManager::FreeSpace(path, &bytes, &failure)) return bytes;
  std::string description = failure->localized_description();
  if (description.empty()) {
    description = "Error retrieving the file system free size attribute.";
  }
  vnr_saveUnknownMLErrorWithDescription(description, error);
  return absl::nullopt;
}

int64_t VNRFileManager::fileSizeAtURL(const std::string& url) {
  int64_t size = -1;
  ErrorPtr failure;
  if (!FileManager::FileSize(url, &size, &failure)) {
    VNRLog(VNRLogLevelWarning, 16000,
           absl::StrFormat("Failed to get file size at URL: %s, error: %s", url,
                           failure->DebugString()));
    return -1;
  }
  return size;
}
