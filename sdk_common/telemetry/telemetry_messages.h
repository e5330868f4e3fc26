// Content equality, hashing and transport bytes of telemetry messages. Lite
// messages have no reflection, so both compare deterministic serialisations.
#ifndef SDK_COMMON_TELEMETRY_TELEMETRY_MESSAGES_H_
#define SDK_COMMON_TELEMETRY_TELEMETRY_MESSAGES_H_

#include <cstddef>
#include <string>

#include "proto2/util/message_equality.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {

class EmberlyMlSdkLogEvent;

// Content equality and hashing, shared with every other message schema.
using ::proto2::util::DeterministicBytes;
using ::proto2::util::MessageHash;
using ::proto2::util::MessagesEqual;

// The bytes a transport carries for an event.
std::string transportBytes(const EmberlyMlSdkLogEvent& event);

}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs

#endif  // SDK_COMMON_TELEMETRY_TELEMETRY_MESSAGES_H_
