// The wire form of a usage event.
#include "Shared/Metrics/Flagwell/Classes/device_experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "google/protobuf/message_lite.h"

std::unique_ptr<tallyhub::wire::LogEvent> toLogEventProto(const VANTRx_TQHTallyhubLogEvent& event) {
  auto proto = std::make_unique<tallyhub::wire::LogEvent>();
  proto->set_event_time_ms(event.eventTimeMilliseconds());
  proto->set_event_uptime_ms(event.eventUptimeMilliseconds());
  proto->set_timezone_offset_seconds(event.eventTimeZoneOffsetSeconds());
  if (event.componentID().has_value()) proto->set_component_id(*event.componentID());
  if (event.eventCode() != 0) proto->set_event_code(event.eventCode());
  if (event.eventFlowID() != 0) proto->set_event_flow_id(event.eventFlowID());
  if (event.isUserInitiated()) proto->set_is_user_initiated(true);
  if (event.clientVisualElements().has_value()) {
    proto->set_client_ve(*event.clientVisualElements());
  }
  if (event.networkConnectionInfo() != nullptr) {
    *proto->mutable_network_connection_info() = *event.networkConnectionInfo();
  }
  if (event.extension() != nullptr) {
    proto->set_source_extension(event.extension()->SerializeAsString());
  } else if (event.extensionData().has_value()) {
    proto->set_source_extension(*event.extensionData());
  }
  // A copy that outlives the loop: testCodes() returns its list by value.
  const absl::optional<std::vector<int32_t>> test_codes = event.testCodes();
  if (test_codes.has_value()) {
    for (int32_t code : *test_codes) proto->add_test_code(code);
  }
  if (event.testID().has_value()) proto->set_test_id(*event.testID());
  if (event.isAnonymousLog()) return proto;

  if (event.breadcrustOverride().has_value() && !event.breadcrustOverride()->empty()) {
    proto->set_breadcrust_cookie_override(*event.breadcrustOverride());
  }
  const absl::optional<std::vector<VANTRx_TQHTallyhubLogEvent::TokensPtr>> tokens =
      event.experimentTokens();
  if (tokens.has_value()) {
    std::unique_ptr<experiments::tidemark::ExperimentIds> ids =
        VANTRx_FQWFlagwellExperimentTokens::experimentIDsWithTokensArray(
            *tokens, event.obfuscatedVessaID());
    if (ids != nullptr) *proto->mutable_experiment_ids() = *ids;
  }
  const absl::optional<std::vector<int32_t>> experiment_ids = event.experimentIDs();
  if (experiment_ids.has_value()) {
    experiments::tidemark::DeviceExperimentIds device_ids;
    for (int32_t id : *experiment_ids) device_ids.add_always(id);
    proto->mutable_experiment_ids()->set_clear_blob(device_ids.SerializeAsString());
  }
  return proto;
}
