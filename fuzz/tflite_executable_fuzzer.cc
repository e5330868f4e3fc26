// Pipeline files whose executables carry interpreter models, through the
// interpreter driver (its interpreters within a small memory limit): every
// executable loads or gives a status, and a loaded one runs each variant
// over zeroed buffers shaped like its edges, which succeeds or gives a
// status without touching memory outside them.
#include <sys/resource.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "absl/base/config.h"
#include "absl/log/check.h"
#include "absl/types/span.h"
#include "platform/tflite/interpreter_options.h"
#include "platform/tflite/kernels/register.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/driver/tflite/tflite_driver.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/ops/random_uniform.h"

namespace {

namespace inference = ::wordferry::device::inference;
using ::wordferry::device::FlatBufferFile;

constexpr uint64_t kInterpreterMemoryLimit = uint64_t{64} << 20;

std::shared_ptr<tflite::OpResolver> Resolver() {
  static auto* resolver = [] {
#if !defined(ABSL_HAVE_ADDRESS_SANITIZER) && \
    !defined(ABSL_HAVE_THREAD_SANITIZER) && !defined(ABSL_HAVE_MEMORY_SANITIZER)
    // Hostile shapes must fail to allocate, not exhaust the machine. The
    // sanitizers reserve far more address space than this for themselves.
    struct rlimit limit = {size_t{4} << 30, size_t{4} << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    auto ops = std::make_shared<tflite::ops::builtin::BuiltinOpResolver>();
    ops->AddCustom("RandomUniform", wordferry::ops::Register_RANDOM_UNIFORM(),
                   1);
    // The driver's interpreters refuse shapes beyond this, in every build:
    // the default limit lets one model take gigabytes, slowly.
    tflite::InterpreterOptions::SetProcessMemoryLimit(kInterpreterMemoryLimit);
    return new std::shared_ptr<tflite::OpResolver>(std::move(ops));
  }();
  return *resolver;
}

// Zeroed buffers for complete, small attributes; false otherwise.
bool MakeBindings(inference::Allocator* allocator,
                  const std::vector<inference::TensorAttr>& attrs,
                  std::vector<std::shared_ptr<inference::Buffer>>* buffers,
                  std::vector<inference::BufferBinding>* bindings) {
  for (const inference::TensorAttr& attr : attrs) {
    if (!attr.is_shape_complete()) return false;
    const int64_t count = attr.shape.element_count();
    if (count < 0 || count > (1 << 16)) return false;
    const size_t bytes =
        std::max<size_t>(1, count * inference::DataTypeSize(attr.data_type));
    auto buffer = allocator->Allocate(
        inference::MemoryType::kDeviceVisible,
        inference::BufferUsage::kTransfer | inference::BufferUsage::kDispatch |
            inference::BufferUsage::kMapping,
        bytes);
    if (!buffer.ok()) return false;
    const std::vector<uint8_t> zeros(bytes);
    CHECK((*buffer)->WriteData(0, zeros.data(), bytes).ok());
    buffers->push_back(*buffer);
    bindings->push_back({buffers->back().get(), attr});
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pipeline = FlatBufferFile<inference::PipelineDef>::WrapBuffer(
      "WFPE", absl::MakeConstSpan(data, size));
  if (!pipeline.ok()) return 0;
  const auto* executables = (*pipeline)->root()->executables();
  if (executables == nullptr) return 0;
  inference::driver::tflite::TfliteDriver driver(Resolver(), 1);
  inference::DeviceQueue* queue = driver.dispatch_queues()[0];
  for (uint32_t i = 0; i < executables->size() && i < 4; ++i) {
    auto file = FlatBufferFile<inference::ExecutableDef>::Create(
        executables->Get(i), [] {});
    CHECK(file.ok());
    auto executable = driver.LoadExecutable(*std::move(file), {});
    if (!executable.ok()) continue;
    const auto& variants = (*executable)->variants();
    for (size_t v = 0; v < variants.size() && v < 2; ++v) {
      std::vector<std::shared_ptr<inference::Buffer>> buffers;
      std::vector<inference::BufferBinding> inputs, outputs;
      if (!MakeBindings(driver.allocator(), variants[v].input_attrs, &buffers,
                        &inputs) ||
          !MakeBindings(driver.allocator(), variants[v].output_attrs,
                        &buffers, &outputs)) {
        continue;
      }
      inference::DeviceQueue::DispatchRequest request;
      request.executable = executable->get();
      request.variant = static_cast<int32_t>(v);
      request.inputs = inputs;
      request.outputs = outputs;
      (void)queue->Dispatch(request);
    }
  }
  return 0;
}
