#include "sdk_common/telemetry/telemetry_messages.h"

#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"

namespace logs {
namespace proto {
namespace emberly {
namespace ml_sdk {

std::string transportBytes(const EmberlyMlSdkLogEvent& event) {
  return DeterministicBytes(event);
}

}  // namespace ml_sdk
}  // namespace emberly
}  // namespace proto
}  // namespace logs
