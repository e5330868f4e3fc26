#include "proto2/util/message_equality.h"

#include "absl/hash/hash.h"
#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "google/protobuf/message_lite.h"

namespace proto2 {
namespace util {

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
  if (&a == &b) return true;
  return a.GetTypeName() == b.GetTypeName() &&
         DeterministicBytes(a) == DeterministicBytes(b);
}

size_t MessageHash(const google::protobuf::MessageLite& message) {
  return absl::HashOf(message.GetTypeName(), DeterministicBytes(message));
}

}  // namespace util
}  // namespace proto2
