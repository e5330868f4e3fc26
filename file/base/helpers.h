// Whole-file helpers that return statuses and never log: read a whole file
// into a string or Cord, parse it into a message, write a whole file, append
// to one, and copy bytes between open files. A File* argument stays the
// caller's and stays open; a helper that takes a path opens and closes the
// file itself. The only status turned into success is OUT_OF_RANGE where a
// helper says so.
#ifndef FILE_BASE_HELPERS_H_
#define FILE_BASE_HELPERS_H_

#include <cstdint>
#include <string>

#include "absl/base/config.h"
#include "absl/flags/declare.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

class BandwidthLimit;
class File;

namespace absl {
ABSL_NAMESPACE_BEGIN
class Cord;
ABSL_NAMESPACE_END
}  // namespace absl

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

// Copies read this many MiB at a time unless their options say otherwise.
ABSL_DECLARE_FLAG(int32_t, mbs_to_copy_at_a_time);
// Copies flush the destination every this many MiB; below 1, never.
ABSL_DECLARE_FLAG(int32_t, mbs_to_flush_at_a_time);

namespace file {

class Options;

// The length of an open file through its status query; *size is -1 on
// failure.
absl::Status GetSize(File* file, int64_t* size, const Options& options);
absl::StatusOr<int64_t> GetSize(File* file, const Options& options);

// The rest of an open file. A file of unknown size is read in chunks until
// its end.
absl::Status ReadFileToCord(File* file, absl::Cord* output,
                            const Options& options);
absl::StatusOr<absl::Cord> ReadFileToCord(File* file, const Options& options);
absl::Status ReadFileToString(File* file, std::string* output,
                              const Options& options);
absl::StatusOr<std::string> ReadFileToString(File* file,
                                             const Options& options);

// Appends up to n bytes to *output and returns the read's status.
absl::Status ReadString(File* file, std::string* output, int64_t n,
                        const Options& options);
// OUT_OF_RANGE only when not even one byte was left.
absl::StatusOr<std::string> ReadString(File* file, int64_t n,
                                       const Options& options);

// The whole file at `path`; a short file (OUT_OF_RANGE) is no error. When
// the open fails, the output keeps what it held.
absl::Status GetContents(absl::string_view path, std::string* output,
                         const Options& options);
absl::StatusOr<std::string> GetContents(absl::string_view path,
                                        const Options& options);
absl::Status GetContents(absl::string_view path, absl::Cord* output,
                         const Options& options);

absl::Status WriteString(File* file, absl::string_view data,
                         const Options& options);

// Grows the file to `size` bytes by appending `pattern` repeated from its
// first byte (one NUL byte when empty); a file already that long is left
// alone. The open file's form writes at its end and leaves it there; its
// options are not consulted. The path's form opens with mode "a".
absl::Status ExtendToSize(absl::string_view path, absl::string_view pattern,
                          int64_t size, const Options& options);
absl::Status ExtendToSize(File* file, absl::string_view pattern, int64_t size,
                          const Options& options);

// Reads n bytes into `buffer`; *bytes_read (may be null unless the options
// allow partial reads) gets the count, -1 on failure. An OUT_OF_RANGE read
// copies its bytes and is still returned.
absl::Status ReadToBuffer(File* file, char* buffer, int64_t n,
                          int64_t* bytes_read, const Options& options);
absl::Status PReadToBuffer(File* file, int64_t offset, char* buffer, int64_t n,
                           int64_t* bytes_read, const Options& options);

// Creates or replaces the file at `path` with `data`. Options that ask for
// an immutable file make it immutable at close, after a successful write.
absl::Status SetContents(absl::string_view path, absl::string_view data,
                         const Options& options);
absl::Status SetContents(absl::string_view path, const absl::Cord& data,
                         const Options& options);

// Messages from and to whole files in wire format; the text forms are in
// file/base/text_helpers.h.
absl::Status GetBinaryProto(absl::string_view path,
                            google::protobuf::MessageLite* message,
                            const Options& options);
absl::Status SetBinaryProto(absl::string_view path,
                            const google::protobuf::MessageLite& message,
                            const Options& options);

// Appends to the file at `path`, creating it when it cannot be read.
absl::Status AppendStringToFile(absl::string_view path, absl::string_view data,
                                const Options& options);

// Copies exactly `nbytes` from the position of `from` to that of `to`; a
// source that ends earlier gives OUT_OF_RANGE. `limit` (may be null) paces
// the copy.
absl::Status CopyBytes(File* from, File* to, int64_t nbytes,
                       BandwidthLimit* limit, const Options& options);
// Copies up to the end of `from`.
absl::Status CopyBytesToEnd(File* from, File* to, BandwidthLimit* limit,
                            const Options& options);

}  // namespace file

#endif  // FILE_BASE_HELPERS_H_
