// The flat-file flag store. So far its class operations, which set the flag
// library's default directory; the store itself registers through
// RegisterFlagwellStore().
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_H_

#include <string>

#include "absl/types/optional.h"

inline constexpr char kFQWFlagwellDirectoryName[] = "FQWFlagwell";

class VANTRx_FQWFlatFileFlagwell {
 public:
  // Absent clears the default directory.
  static void setDefaultDirectory(absl::optional<std::string> directory);
  // Once per process: the default directory becomes "FQWFlagwell" in the
  // user caches directory, which is created when missing. When it cannot
  // be, "Could not create caches directory: %@" and the default directory
  // stays as it was.
  static void useLocalCachesDirectory();
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_FLAT_FILE_FLAGWELL_H_
