// Sub-range files: a File that shows the bytes [start, start + length) of
// another file as a whole file of its own. Positions are relative to the
// range and the size is the range's length; the range is not checked
// against the underlying file. With TAKE_OWNERSHIP closing or deleting the
// sub-range file closes the underlying one.
//
// The name is only a label. A name outside "/subrange/" that names an
// existing file is logged as an error; the file is made all the same.
#ifndef FILE_BASE_SUBRANGEFILE_H_
#define FILE_BASE_SUBRANGEFILE_H_

#include <cstdint>

#include "absl/strings/string_view.h"
#include "file/base/ownership.h"

class File;

// Reads only: every write, flush and truncation is refused.
File* SubRangeFile(absl::string_view name, File* file, int64_t start,
                   int64_t length, Ownership ownership);
// Reads and writes inside the range; the size never changes.
File* ReadWriteSubRangeFile(absl::string_view name, File* file, int64_t start,
                            int64_t length, Ownership ownership);

#endif  // FILE_BASE_SUBRANGEFILE_H_
