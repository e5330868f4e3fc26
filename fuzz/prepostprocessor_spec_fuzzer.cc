// Pre/post-processor specifications as a package carries them
// ("processor_spec.pb"): parsing round-trips, building the pre/post-processor
// either succeeds or gives a status, and a built one preprocesses and
// postprocesses for every pair it names without stopping the process.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "translating/offline/prepostprocessor/prepostprocessor.h"
#include "translating/offline/prepostprocessor/prepostprocessor_spec.pb.h"

using translating::offline::prepostprocessor::PrePostProcessor;
using translating::offline::prepostprocessor::PrePostProcessorSpec;
using translating::offline::prepostprocessor::PreProcessorOutput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrePostProcessorSpec spec;
  if (!spec.ParseFromArray(data, static_cast<int>(size))) return 0;
  const std::string bytes = spec.SerializeAsString();
  PrePostProcessorSpec reparsed;
  CHECK(reparsed.ParseFromString(bytes));
  CHECK_EQ(reparsed.SerializeAsString(), bytes);

  const absl::StatusOr<std::unique_ptr<PrePostProcessor>> ppp =
      PrePostProcessor::Create(spec);
  if (!ppp.ok()) return 0;
  // Bounded work per case.
  const int configs = spec.configs_size() < 4 ? spec.configs_size() : 4;
  for (int i = 0; i < configs; ++i) {
    const PrePostProcessorSpec::Config& config = spec.configs(i);
    const PrePostProcessorSpec::Config* found =
        (*ppp)->GetConfigForLangPair(config.source_language(),
                                     config.target_language());
    CHECK(found != nullptr);
    const absl::StatusOr<std::vector<PreProcessorOutput>> outputs =
        (*ppp)->Preprocess(config.source_language(), config.target_language(),
                           "Ab c,d e.\tf");
    if (outputs.ok()) CHECK(!outputs->empty());
    for (const char* translation : {"", ".", "Hello .", "a b"}) {
      (*ppp)->Postprocess(config.source_language(), config.target_language(),
                          "Hallo", translation);
    }
  }
  return 0;
}
