// Writers of memory images, data stores and in-memory models, for tests
// and tools; the engine only reads them.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_WRITER_MEMORY_IMAGE_WRITER_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_WRITER_MEMORY_IMAGE_WRITER_H_

#include <map>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/kelp/components/common/mobile/memory_image.pb.h"

namespace google::protobuf {
class MessageLite;
}  // namespace google::protobuf

namespace nlp_kelp {
namespace mobile {

class TaskSpec;

namespace writer {

// Map entries sorted by key, so that equal messages give equal bytes.
std::string SerializeDeterministically(
    const google::protobuf::MessageLite& message);

// Signature, `header` with its blob_info replaced by the sizes of `blobs`,
// `trimmed_proto`, then each blob after zero bytes up to the next multiple
// of the header's alignment counted from the image start (no padding for an
// alignment below 1).
std::string WriteMemoryImage(MemoryImageHeader header,
                             absl::string_view trimmed_proto,
                             const std::vector<std::string>& blobs);

// A data store holding each entry's bytes as one blob, in key order.
std::string WriteDataStore(const std::map<std::string, std::string>& entries,
                           int alignment = 8);

// An in-memory model: `spec` under "TASK-SPEC-#@" and each of `files` (file
// name to bytes) under its name.
std::string WriteInMemoryModel(const TaskSpec& spec,
                               const std::map<std::string, std::string>& files,
                               int alignment = 8);

}  // namespace writer
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_WRITER_MEMORY_IMAGE_WRITER_H_
