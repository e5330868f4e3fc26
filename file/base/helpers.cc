#include "file/base/helpers.h"

#include <cstdint>

#include "absl/status/status.h"
#include "file/base/file.h"
#include "file/base/filestat.h"
#include "file/base/options.pb.h"
#include "tech/file/stat.pb.h"

namespace file {

absl::Status GetSize(File* file, int64_t* size, const Options& options) {
  Options length_only = options;
  length_only.mutable_stat()->set_stat_mask(tech::file::STAT_LENGTH);
  FileStat stat;
  const absl::Status status = file->Stat(&stat, length_only);
  *size = status.ok() ? stat.length : -1;
  return status;
}

absl::StatusOr<int64_t> GetSize(File* file, const Options& options) {
  int64_t size = -1;
  absl::Status status = GetSize(file, &size, options);
  if (!status.ok()) return status;
  return size;
}

}  // namespace file
