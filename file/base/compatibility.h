// Conversions from the legacy forms of file-library arguments.
#ifndef FILE_BASE_COMPATIBILITY_H_
#define FILE_BASE_COMPATIBILITY_H_

#include "file/base/set_stat_options.pb.h"
#include "tech/file/stat.pb.h"

namespace file {

// Clears `stat`, copies each present field of `options` into it and writes
// the bits of the fields it filled to `mask`. mtime_nsecs wins over mtime
// (seconds, saturated to the int64_t range of nanoseconds); attributes set
// all three attribute fields and bits; expiration_time and
// extended_attributes are not copied. Null outputs do nothing.
void SetStatOptionsToStatProtoAndStatMask(const SetStatOptions& options,
                                          tech::file::StatProto* stat,
                                          tech::file::StatMask* mask);

}  // namespace file

#endif  // FILE_BASE_COMPATIBILITY_H_
