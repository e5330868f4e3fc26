#include "sdk_common/telemetry/telemetry_messages.h"

#include "absl/hash/hash.h"
#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {

std::string DeterministicBytes(const google::protobuf::MessageLite& message) {
  std::string bytes;
  {
    google::protobuf::io::StringOutputStream stream(&bytes);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return bytes;
}

bool MessagesEqual(const google::protobuf::MessageLite& a,
                   const google::protobuf::MessageLite& b) {
  return a.GetTypeName() == b.GetTypeName() &&
         DeterministicBytes(a) == DeterministicBytes(b);
}

size_t MessageHash(const google::protobuf::MessageLite& message) {
  return absl::HashOf(message.GetTypeName(), DeterministicBytes(message));
}

std::string transportBytes(const EmberlyMlSdkLogEvent& event) {
  return DeterministicBytes(event);
}

}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs
