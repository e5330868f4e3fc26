// Pipeline files ("WFPE") as packages carry them: every executable either
// fails validation with a status or loads on a driver, and the executables
// of a file either form a set or give a status; a set prints its JSON.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/types/span.h"
#include "strings/ostringstream.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/test_driver.h"

using wordferry::device::FlatBufferFile;
using wordferry::device::inference::DeviceExecutable;
using wordferry::device::inference::DeviceExecutableSet;
using wordferry::device::inference::ExecutableDef;
using wordferry::device::inference::PipelineDef;
using wordferry::device::inference::testing::TestDriver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pipeline = FlatBufferFile<PipelineDef>::WrapBuffer(
      "WFPE", absl::MakeConstSpan(data, size));
  if (!pipeline.ok()) return 0;
  const auto* executables = (*pipeline)->root()->executables();
  if (executables == nullptr) return 0;
  TestDriver driver;
  std::vector<std::unique_ptr<DeviceExecutable>> loaded;
  for (uint32_t i = 0; i < executables->size() && i < 8; ++i) {
    auto file = FlatBufferFile<ExecutableDef>::Create(executables->Get(i),
                                                      [] {});
    CHECK(file.ok());
    auto executable = driver.LoadExecutable(*std::move(file), {});
    if (!executable.ok()) return 0;
    loaded.push_back(*std::move(executable));
  }
  auto set = DeviceExecutableSet::Create(std::move(loaded));
  if (!set.ok()) return 0;
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  (*set)->SerializeDebugJson(&out);
  CHECK(!json.empty());
  for (const auto& state : (*set)->state_edges()) {
    CHECK_LT(state.input, static_cast<int>((*set)->inputs().size()));
    CHECK_LT(state.output, static_cast<int>((*set)->outputs().size()));
  }
  return 0;
}
