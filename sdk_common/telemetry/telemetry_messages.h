// Content equality, hashing and transport bytes of telemetry messages. Lite
// messages have no reflection, so both compare deterministic serialisations.
#ifndef SDK_COMMON_TELEMETRY_TELEMETRY_MESSAGES_H_
#define SDK_COMMON_TELEMETRY_TELEMETRY_MESSAGES_H_

#include <cstddef>
#include <string>

#include "google/protobuf/message_lite.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {

class EmberlyMlSdkLogEvent;

// The deterministic wire encoding of `message`.
std::string DeterministicBytes(const google::protobuf::MessageLite& message);
// True when both are messages of one type with the same content.
bool MessagesEqual(const google::protobuf::MessageLite& a,
                   const google::protobuf::MessageLite& b);
// Equal messages hash alike.
size_t MessageHash(const google::protobuf::MessageLite& message);
// The bytes a transport carries for an event.
std::string transportBytes(const EmberlyMlSdkLogEvent& event);

}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs

#endif  // SDK_COMMON_TELEMETRY_TELEMETRY_MESSAGES_H_
