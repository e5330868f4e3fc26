// File utilities of the SDK. URLs are paths; an absent error out-parameter
// is a null pointer.
#ifndef SDK_COMMON_VNR_FILE_MANAGER_H_
#define SDK_COMMON_VNR_FILE_MANAGER_H_

#include <cstdint>
#include <string>

#include "absl/types/optional.h"
#include "platform/errors/error.h"

class VNRFileManager {
 public:
  static std::string applicationSupportDirectoryURL();
  static bool isFileReachableAtURL(const std::string& url);
  // True also when nothing exists at `url`; *error is cleared first.
  static bool removeItemIfExistsAtURL(const std::string& url,
                                      platform::ErrorPtr* error);
  // False with internal error 13 "Directory <url> is not empty" when the
  // directory holds an entry.
  static bool removeEmptyDirectoryAtURL(const std::string& url,
                                        platform::ErrorPtr* error);
  // Creates the destination's parent directories first.
  static bool moveItemFromURL(const std::string& fromURL, const std::string& toURL,
                              platform::ErrorPtr* error);
  static bool addSkipBackupAttributeToDirectoryAtURL(const std::string& url,
                                                     platform::ErrorPtr* error);
  // Free bytes, or nothing with unknown error 2.
  static absl::optional<uint64_t> freeSpaceSizeForDirectoryAtPath(
      const std::string& path, platform::ErrorPtr* error);
  // Size in bytes, or -1 (logged as warning 16000).
  static int64_t fileSizeAtURL(const std::string& url);
};

#endif  // SDK_COMMON_VNR_FILE_MANAGER_H_
