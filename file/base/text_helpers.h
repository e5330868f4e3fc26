// Whole-file helpers for messages in text format (full messages with
// descriptors), apart from file/base/helpers.h to keep the text-format
// parser out of its users' builds.
#ifndef FILE_BASE_TEXT_HELPERS_H_
#define FILE_BASE_TEXT_HELPERS_H_

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "google/protobuf/text_format.h"

namespace file {

class Options;

// FAILED_PRECONDITION naming the first parse error's line and column.
absl::Status GetTextProto(absl::string_view path,
                          google::protobuf::Message* message,
                          const Options& options);
// With a copy of `parser`, whose error collector is replaced.
absl::Status GetTextProto(absl::string_view path,
                          google::protobuf::Message* message,
                          const google::protobuf::TextFormat::Parser& parser,
                          const Options& options);
absl::Status SetTextProto(absl::string_view path,
                          const google::protobuf::Message& message,
                          const Options& options);

}  // namespace file

#endif  // FILE_BASE_TEXT_HELPERS_H_
