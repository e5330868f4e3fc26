// Usage-log and flag-library records read from files and servers (log
// events, requests and responses, log contexts, the uploader state, the
// flag-sync request and response, the flag store's records and flag values):
// what parses serialises deterministically to bytes that parse to the same
// serialisation, and the parsed message equals and hashes like its copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/list_params.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/log/check.h"
#include "proto2/util/message_equality.h"

namespace {

template <typename Message>
void CheckRoundTrip(const std::string& bytes) {
  Message message;
  if (!message.ParseFromString(bytes)) return;
  const std::string first = proto2::util::DeterministicBytes(message);
  CHECK_EQ(first.size(), message.ByteSizeLong());
  Message again;
  CHECK(again.ParseFromString(first));
  CHECK(proto2::util::DeterministicBytes(again) == first);
  CHECK(proto2::util::MessagesEqual(message, again));
  CHECK_EQ(proto2::util::MessageHash(message),
           proto2::util::MessageHash(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip<tallyhub::wire::LogEvent>(bytes);
  CheckRoundTrip<tallyhub::wire::LogRequest>(bytes);
  CheckRoundTrip<tallyhub::wire::BatchedLogRequest>(bytes);
  CheckRoundTrip<tallyhub::wire::LogResponse>(bytes);
  CheckRoundTrip<tallyhub::wire::LogSamplingRules>(bytes);
  CheckRoundTrip<tallyhub::ios::LogContext>(bytes);
  CheckRoundTrip<tallyhub::ios::UploaderState>(bytes);
  CheckRoundTrip<experiments::proto::Int64ListParam>(bytes);
  CheckRoundTrip<experiments::proto::StringListParam>(bytes);
  CheckRoundTrip<experiments::tidemark::ExperimentsAndConfigsRequest>(bytes);
  CheckRoundTrip<experiments::tidemark::ExperimentsAndConfigsResponse>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::RegistrationData>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::LogSourceMapping>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::ConfigurationSnapshot>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::SyncMetadata>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::CrossExperimentTokens>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::GlobalData>(bytes);
  CheckRoundTrip<experiments::flagwell::ios::BreakableLockData>(bytes);
  return 0;
}
