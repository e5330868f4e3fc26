// Executables of the interpreter driver: every variant of the definition is
// an interpreter model, loaded once with its constant tensors aliased to the
// executable's shared buffer data. A run points the interpreter's input and
// output tensors at the request's buffers and invokes it on the calling
// thread; only outputs that no operator writes are copied.

#ifndef WORDFERRY_DEVICE_INFERENCE_DRIVER_TFLITE_TFLITE_EXECUTABLE_H_
#define WORDFERRY_DEVICE_INFERENCE_DRIVER_TFLITE_TFLITE_EXECUTABLE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "platform/tflite/common.h"
#include "platform/tflite/profiler.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/shape.h"

namespace tflite {
class FlatBufferModel;
class Interpreter;
class OpResolver;
}  // namespace tflite

namespace wordferry {
namespace device {
namespace inference {
namespace driver {
namespace tflite {

// False (output untouched) where the other side has no counterpart.
bool ConvertDataType(TfLiteType tflite_type, DataType* data_type);
bool ConvertDataType(DataType data_type, TfLiteType* tflite_type);
// False for null dims and for more dimensions than a Shape holds.
bool ConvertShape(TfLiteIntArray* dims, Shape* shape);
// A dimension of -1 on either side never matches.
bool AreTfLiteShapesEqual(const Shape& shape, TfLiteIntArray* dims);

class TfliteExecutable : public DeviceExecutable {
 public:
  struct LoadedVariant {
    std::unique_ptr<::tflite::FlatBufferModel> model;
    // Declared after the model so that it goes first.
    std::unique_ptr<::tflite::Interpreter> interpreter;
    // Per output edge: no operator writes its tensor, so a run copies the
    // tensor's data out (a constant keeps its data, an input its binding).
    std::vector<bool> copied_outputs;
  };
  // An output tensor whose data a run copies into the caller's memory.
  struct OutputCopy {
    const TfLiteTensor* tensor;
    uint8_t* target;
  };

  // Every variant is loaded, or nothing is returned.
  static absl::StatusOr<std::unique_ptr<TfliteExecutable>> Create(
      DeviceDriver* driver, std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      const ::tflite::OpResolver& op_resolver, int kernel_threads);

  ~TfliteExecutable() override;

  // Runs the request's variant over its bindings; serialised per executable.
  absl::Status Run(const DeviceQueue::DispatchRequest& request,
                   ::tflite::profiling::NoopProfiler* profiler) const;

  // The interpreter of a loaded variant, for tests.
  const ::tflite::Interpreter* interpreter_for_testing(int variant) const;

 private:
  TfliteExecutable(DeviceDriver* driver,
                   std::unique_ptr<FlatBufferFile<ExecutableDef>> file);

  // What the loader itself never looks at: blobs, buffer refs, edge indices.
  absl::Status CheckDefinition() const;
  // Edges and buffer refs against the model; returns each tensor's writer
  // (tensor_writers.h).
  absl::StatusOr<std::vector<int>> CheckAgainstModel(
      int index, const ::tflite::FlatBufferModel& model) const;
  absl::Status LoadModel(const ::tflite::OpResolver& op_resolver,
                         int kernel_threads);
  absl::StatusOr<LoadedVariant> LoadModelVariant(
      int index, const ::tflite::OpResolver& op_resolver, int kernel_threads);
  absl::Status BindInputs(const LoadedVariant& variant,
                          const DeviceQueue::DispatchRequest& request,
                          std::vector<MappedMemory<uint8_t>>* mappings) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  absl::Status BindOutputs(const LoadedVariant& variant,
                           const DeviceQueue::DispatchRequest& request,
                           std::vector<MappedMemory<uint8_t>>* mappings,
                           std::vector<OutputCopy>* copies) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void ProcessProfilerEvents(
      const LoadedVariant& variant,
      const std::vector<const ::tflite::profiling::ProfileEvent*>& events)
      const;

  const char* name() const;

  mutable absl::Mutex mutex_;
  std::vector<LoadedVariant> loaded_variants_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace tflite
}  // namespace driver
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DRIVER_TFLITE_TFLITE_EXECUTABLE_H_
