// Pipeline files as a model's pipeline list names them, loaded from memory
// into default sessions on test drivers of type "test" and "other": a file
// either gives a status or a session whose feeds and fetches follow the
// edges; a session then records a run and a packing of its state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/inference_session_encoder.h"
#include "wordferry/device/inference/inference_session_encoder_util.h"
#include "wordferry/device/inference/pipeline_ref.pb.h"
#include "wordferry/device/inference/test_driver.h"

namespace inference = ::wordferry::device::inference;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    for (const char* type : {"test", "other"}) {
      inference::testing::TestDriverOptions options;
      options.name = type;
      CHECK_OK(inference::DeviceDriverRegistry::Get()->Register(
          type, inference::testing::TestDriver::Factory(options)));
    }
    return true;
  }();
  (void)registered;

  inference::PipelineRef ref;
  ref.set_name("p");
  ref.set_file("p.wfp");
  const inference::PipelineRef* refs[] = {&ref};
  absl::flat_hash_map<std::string, absl::Span<const unsigned char>> files;
  files["p.wfp"] = absl::MakeConstSpan(data, size);
  auto manager = std::make_shared<inference::DeviceManager>();
  std::unique_ptr<inference::InferenceSessionEncoder> session;
  inference::PipelineSessionRequests requests = {{"p", &session}};
  if (!inference::CreatePipelineSessionEncoders(manager, files, refs, &requests)
           .ok()) {
    CHECK(session == nullptr);
    return 0;
  }
  CHECK(session != nullptr);
  const inference::DeviceExecutableSet& set = *session->executable_set();
  CHECK_EQ(session->feeds().size(), set.inputs().size());
  CHECK_EQ(session->fetches().size(), set.outputs().size());
  for (size_t i = 0; i < set.inputs().size(); ++i) {
    CHECK_EQ(session->feeds()[i]->name(), set.inputs()[i].name());
  }
  CHECK(!session->placements().empty());

  inference::CommandEncoder encoder;
  if (!session->EncodeRun(&encoder).ok()) return 0;
  auto packed = session->EncodePackState(&encoder);
  if (packed.ok()) {
    CHECK_EQ((*packed)->byte_length(), session->CalculatePackedStateSize());
    session->EncodeBeginWithPackedState(&encoder, *packed).IgnoreError();
  }
  return 0;
}
