// TF Lite model bytes (".tflite") through the model reader and the
// interpreter builder. Both build paths verify, one of them from bytes at an
// odd address, so they agree; every refusal reports; an interpreter that
// allocates within a small memory limit has inputs and outputs inside its
// tensor list and tensor memory as large as the tensor's shape says, which
// the target writes over and reads back, and then runs twice.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "platform/tflite/common.h"
#include "platform/tflite/error_reporter.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"

namespace {

// Counts reports instead of logging each one.
class CountingReporter : public tflite::ErrorReporter {
 public:
  int Report(const char* format, va_list args) override {
    char line[256];
    std::vsnprintf(line, sizeof(line), format, args);
    ++reports;
    return 0;
  }
  int reports = 0;
};

void CheckTensors(tflite::Interpreter& interpreter) {
  const int size = static_cast<int>(interpreter.tensors_size());
  for (int index : interpreter.inputs()) CHECK(index >= -1 && index < size);
  for (int index : interpreter.outputs()) CHECK(index >= -1 && index < size);
  for (int i = 0; i < size; ++i) {
    TfLiteTensor* tensor = interpreter.tensor(i);
    CHECK(tensor != nullptr);
    if (tensor->dims == nullptr) continue;
    const size_t element = TfLiteTypeGetSize(tensor->type);
    if (element == 0 || tensor->data.raw == nullptr) continue;
    size_t elements = 1;
    for (int d = 0; d < tensor->dims->size; ++d) {
      CHECK_GE(tensor->dims->data[d], 0) << "tensor " << i;
      elements *= static_cast<size_t>(tensor->dims->data[d]);
    }
    CHECK_GE(tensor->bytes, elements * element) << "tensor " << i;
    // Touch every byte the shape promises: a short buffer is a sanitizer
    // report. Interpreter memory is written, read-only memory read.
    if (tensor->allocation_type == kTfLiteArenaRw ||
        tensor->allocation_type == kTfLiteArenaRwPersistent) {
      std::memset(tensor->data.raw, 0x5a, elements * element);
    }
    unsigned sum = 0;
    for (size_t b = 0; b < elements * element; ++b) {
      sum += static_cast<unsigned char>(tensor->data.raw_const[b]);
    }
    (void)sum;
  }
}

// Damaged shapes ask for any amount of memory and work: the interpreter
// refuses what exceeds this.
constexpr uint64_t kMemoryLimit = uint64_t{64} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copies: the reader keeps pointers into the bytes, which must stay put
  // while the interpreter runs; one starts at an odd address, which the
  // reader copies once more.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string shifted = "." + bytes;
  CountingReporter plain_reporter, verified_reporter;
  auto plain = tflite::FlatBufferModel::BuildFromBuffer(
      shifted.data() + 1, size, &plain_reporter);
  auto model = tflite::FlatBufferModel::VerifyAndBuildFromBuffer(
      bytes.data(), bytes.size(), nullptr, &verified_reporter);
  CHECK_EQ(plain != nullptr, model != nullptr);
  if (model == nullptr) {
    CHECK_GE(plain_reporter.reports, 1);
    CHECK_GE(verified_reporter.reports, 1);
    return 0;
  }
  CHECK(model->initialized());
  CHECK(model->GetModel() != nullptr);

  static const auto* const resolver =
      new tflite::ops::builtin::BuiltinOpResolver();
  std::unique_ptr<tflite::Interpreter> interpreter;
  const int before = verified_reporter.reports;
  if (tflite::InterpreterBuilder(*model, *resolver)(&interpreter) !=
      kTfLiteOk) {
    CHECK(interpreter == nullptr);
    CHECK_GT(verified_reporter.reports, before);
    return 0;
  }
  CHECK(interpreter != nullptr);
  tflite::InterpreterOptions options;
  options.SetMemoryLimit(kMemoryLimit);
  CHECK_EQ(interpreter->ApplyOptions(&options), kTfLiteOk);
  if (interpreter->AllocateTensors() != kTfLiteOk) return 0;
  CheckTensors(*interpreter);
  // Nothing changed: a second call does nothing and succeeds.
  CHECK_EQ(interpreter->AllocateTensors(), kTfLiteOk);
  // Twice: a run must leave the model's own data as it found it.
  if (interpreter->Invoke() == kTfLiteOk) interpreter->Invoke();
  return 0;
}
