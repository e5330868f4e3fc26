// Round trips of protocol-buffer messages parsed from fuzz input: whatever
// parses serialises deterministically to bytes that parse to the same
// serialisation.
#ifndef FUZZ_MESSAGE_ROUND_TRIP_H_
#define FUZZ_MESSAGE_ROUND_TRIP_H_

#include <memory>
#include <string>

#include "absl/log/check.h"
#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "google/protobuf/message_lite.h"

namespace lw_fuzz {

// Required fields are not checked: a partial parse may leave them absent.
inline std::string SerializeDeterministically(
    const google::protobuf::MessageLite& message) {
  std::string out;
  {
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    CHECK(message.SerializePartialToCodedStream(&coded));
  }
  CHECK_EQ(out.size(), message.ByteSizeLong());
  return out;
}

// Parses `bytes` into `message` (checking required fields unless
// `partial`); false when it does not parse. What parses must come back
// through a parse of the same kind to the same bytes.
inline bool ParseAndCheckRoundTrip(const std::string& bytes,
                                   google::protobuf::MessageLite* message,
                                   bool partial = false) {
  const bool parsed = partial ? message->ParsePartialFromString(bytes)
                              : message->ParseFromString(bytes);
  if (!parsed) return false;
  const std::string first = SerializeDeterministically(*message);
  std::unique_ptr<google::protobuf::MessageLite> again(message->New());
  CHECK(partial ? again->ParsePartialFromString(first)
                : again->ParseFromString(first));
  CHECK(SerializeDeterministically(*again) == first) << message->GetTypeName();
  return true;
}

}  // namespace lw_fuzz

#endif  // FUZZ_MESSAGE_ROUND_TRIP_H_
