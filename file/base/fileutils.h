// Legacy whole-file helpers: they return truth values and log the reason of
// a failure at info severity; the ...OrDie forms end the process instead.
// Also path depths and the grouping of paths by depth.
#ifndef FILE_BASE_FILEUTILS_H_
#define FILE_BASE_FILEUTILS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

class File;
class IOBuffer;

namespace google {
namespace protobuf {
class Message;
}  // namespace protobuf
}  // namespace google

namespace file {

// The rest of an open file; the file stays open.
bool ReadFileToString(File* file, std::string* output);
// Files of 2 GiB and more are refused.
bool ReadFileToIOBuffer(File* file, IOBuffer* output);
bool ReadFileToIOBuffer(absl::string_view file_name, IOBuffer* output);
void ReadFileToIOBufferOrDie(absl::string_view file_name, IOBuffer* output);

// Writes (and consumes) the unread bytes of `data`.
bool WriteIOBufferToFile(IOBuffer* data, File* file);
bool WriteIOBufferToFile(IOBuffer* data, absl::string_view file_name);
bool AppendIOBufferToFile(IOBuffer* data, absl::string_view file_name);
void WriteIOBufferToFileOrDie(IOBuffer* data, absl::string_view file_name);
void AppendIOBufferToFileOrDie(IOBuffer* data, absl::string_view file_name);

// Text format first, then wire format.
bool ReadFileToProto(absl::string_view file_name,
                     google::protobuf::Message* proto);
void ReadFileToProtoOrDie(absl::string_view file_name,
                          google::protobuf::Message* proto);

// The number of components below the start, "." not counting and ".."
// going up (never below 0): 1 for "/a/../../b", 2 for "./a/b/".
int CountPathDepth(absl::string_view path);
// One group per depth present, shallowest first, each in input order: of
// the indices into `paths`, or of the paths themselves.
void BreadthFirstSplitIndex(const std::vector<std::string>& paths,
                            std::vector<std::vector<int>>* out);
void BreadthFirstSplit(const std::vector<std::string>& paths,
                       std::vector<std::vector<std::string>>* out);

}  // namespace file

#endif  // FILE_BASE_FILEUTILS_H_
