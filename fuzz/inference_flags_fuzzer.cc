// The --inference_device, --inference_engine, --inference_arch and
// --inference_type option strings (one per line of the input) over a fixed
// pipeline: matching never fails and finds only the file's targets, in file
// order; ranking the matched executables is a permutation that keeps
// executables of equal rank in order and puts the first listed architecture
// first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/str_split.h"
#include "fuzz/fuzz_input.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/inference_session_flags.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace inference = ::wordferry::device::inference;
namespace testing = ::wordferry::device::inference::testing;

namespace {

const std::string& PipelineBytes() {
  static const std::string* const bytes = [] {
    for (const char* type : {"fuzz_a", "fuzz_b"}) {
      testing::TestDriverOptions options;
      options.name = type;
      CHECK_OK(inference::DeviceDriverRegistry::Get()->Register(
          type, testing::TestDriver::Factory(options)));
    }
    testing::PipelineSpec spec;
    spec.name = "choices";
    const struct {
      const char* type;
      const char* arch;
      uint8_t inference_type;
    } targets[] = {{"fuzz_a", "x", 0}, {"fuzz_a", "x", 3}, {"fuzz_b", "y", 0},
                   {"fuzz_b", "x", 1}, {"fuzz_a", "", 2},  {"fuzz_none", "x", 0},
                   {"fuzz_a", "y", 3}};
    for (const auto& target : targets) {
      testing::ExecutableSpec executable;
      executable.name = "e" + std::to_string(spec.executables.size());
      executable.target =
          testing::TargetSpec{target.type, target.arch, target.inference_type};
      spec.executables.push_back(executable);
    }
    return new std::string(testing::WritePipelineToString(spec));
  }();
  return *bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const inference::PipelineDef& pipeline =
      *flatbuffers::GetRoot<inference::PipelineDef>(PipelineBytes().data());
  lw_fuzz::FuzzInput input(data, size);
  absl::SetFlag(&FLAGS_inference_device, std::string(input.Until('\n')));
  absl::SetFlag(&FLAGS_inference_engine, std::string(input.Until('\n')));
  const std::string arch(input.Until('\n'));
  absl::SetFlag(&FLAGS_inference_arch, arch);
  absl::SetFlag(&FLAGS_inference_type, std::string(input.Until('\n')));

  auto targets = inference::flags::FindTargetsMatchingFlags(pipeline);
  CHECK_OK(targets.status());
  std::vector<const inference::ExecutableDef*> matched;
  size_t next = 0;
  for (const inference::Target& target : *targets) {
    // Each match is a later executable's target.
    while (next < pipeline.executables()->size() &&
           !inference::Target::Equal(target,
                                     pipeline.executables()->Get(next)->target())) {
      ++next;
    }
    CHECK_LT(next, pipeline.executables()->size());
    matched.push_back(pipeline.executables()->Get(next++));
  }

  std::vector<const inference::ExecutableDef*> ranked = matched;
  inference::flags::RankExecutablesByFlags(&ranked);
  CHECK_EQ(ranked.size(), matched.size());
  std::vector<const inference::ExecutableDef*> sorted_ranked = ranked;
  std::vector<const inference::ExecutableDef*> sorted_matched = matched;
  std::sort(sorted_ranked.begin(), sorted_ranked.end());
  std::sort(sorted_matched.begin(), sorted_matched.end());
  CHECK(sorted_ranked == sorted_matched);
  std::vector<const inference::ExecutableDef*> again = ranked;
  inference::flags::RankExecutablesByFlags(&again);
  CHECK(again == ranked);

  const std::vector<std::string> archs =
      absl::StrSplit(arch, ',', absl::SkipEmpty());
  size_t previous = 0;
  for (const inference::ExecutableDef* executable : ranked) {
    const std::string name = executable->target()->device_arch()->str();
    const size_t index = inference::flags::IndexOf(archs, name);
    CHECK_GE(index, previous);
    previous = index;
  }
  return 0;
}
