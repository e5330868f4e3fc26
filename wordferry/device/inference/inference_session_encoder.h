// One loaded inference pipeline ready to run: a session state whose
// operations record feed writes, steps (with state carried between them),
// fetch reads and packed state into a command encoder instead of performing
// them. The scheduler executes the encoder later.
//
//   ASSIGN_OR_RETURN(auto session, InferenceSessionEncoder::CreateDefaultSession(
//                                      manager, std::move(file)));
//   auto encoder = std::make_unique<CommandEncoder>();
//   RETURN_IF_ERROR(session->EncodeWriteFeedTensor(encoder.get(), "x", x));
//   RETURN_IF_ERROR(session->EncodeRun(encoder.get()));
//   RETURN_IF_ERROR(session->EncodeReadFetchTensor(encoder.get(), "y", &y));
//   RETURN_IF_ERROR(scheduler->Execute(std::move(encoder)));

#ifndef WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_ENCODER_H_
#define WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_ENCODER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/inference_session_state.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/shape.h"
#include "wordferry/device/inference/target.h"

namespace wordferry {
namespace device {
namespace inference {

class Buffer;
class CommandEncoder;
struct ExecutableDef;
struct ExecutableStateEdge;
struct PipelineDef;

namespace session_internal {

// The element type of host data of C++ type T, and its name; kInvalid for
// types without an element type.
template <typename T>
struct HostDataType {
  static constexpr DataType kType = kInvalid;
  static constexpr const char* kName = "unknown";
};
template <>
struct HostDataType<bool> {
  static constexpr DataType kType = kBool;
  static constexpr const char* kName = "bool";
};
template <>
struct HostDataType<uint8_t> {
  static constexpr DataType kType = kUint8;
  static constexpr const char* kName = "uint8";
};
template <>
struct HostDataType<int16_t> {
  static constexpr DataType kType = kInt16;
  static constexpr const char* kName = "int16";
};
template <>
struct HostDataType<uint16_t> {
  static constexpr DataType kType = kInvalid;
  static constexpr const char* kName = "uint16";
};
template <>
struct HostDataType<int32_t> {
  static constexpr DataType kType = kInt32;
  static constexpr const char* kName = "int32";
};
template <>
struct HostDataType<float> {
  static constexpr DataType kType = kFloat32;
  static constexpr const char* kName = "float32";
};

}  // namespace session_internal

class InferenceSessionEncoder : public InferenceSessionState {
 public:
  // Records whatever moves the state of one edge from the state-output
  // fetch (`source`) into the state-input feed (`target`).
  using StepFn = std::function<absl::Status(
      CommandEncoder* encoder, const ExecutableStateEdge& edge,
      const Tensor& source, Tensor* target)>;

  // One default placement: any driver, any queue.
  static absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
  CreateDefaultSession(std::shared_ptr<DeviceManager> manager,
                       std::unique_ptr<FlatBufferFile<PipelineDef>> file);
  // The executables whose targets match the --inference_* flags.
  static absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
  CreateSession(std::shared_ptr<DeviceManager> manager,
                std::unique_ptr<FlatBufferFile<PipelineDef>> file,
                absl::Span<const DevicePlacement> placements);
  static absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
  CreateSessionWithTargets(std::shared_ptr<DeviceManager> manager,
                           std::unique_ptr<FlatBufferFile<PipelineDef>> file,
                           std::vector<Target> targets,
                           absl::Span<const DevicePlacement> placements);
  static absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>>
  CreateSessionWithExecutable(
      std::shared_ptr<DeviceManager> manager,
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements);

  ~InferenceSessionEncoder() override;

  // Copies, or loads, casts and stores when the attributes differ; shapes
  // must match.
  absl::Status EncodeWriteFeedTensor(CommandEncoder* encoder,
                                     absl::string_view name,
                                     const Tensor& source);
  // A constant of the feed's type and the given shape, stored into the
  // feed. The host data's element type must be the feed's.
  template <typename T>
  absl::Status EncodeWriteFeedTensor(CommandEncoder* encoder,
                                     absl::string_view name,
                                     const Shape& shape,
                                     absl::Span<const T> data) {
    return EncodeWriteFeedHostData(
        encoder, name, shape, session_internal::HostDataType<T>::kType,
        session_internal::HostDataType<T>::kName, ArrayValue(data));
  }
  absl::Status EncodeReadFetchTensor(CommandEncoder* encoder,
                                     absl::string_view name, Tensor* target);

  // EncodeBegin, EncodeStep, EncodeEnd.
  absl::Status EncodeRun(CommandEncoder* encoder);
  // Zeroes every state tensor.
  absl::Status EncodeBegin(CommandEncoder* encoder);
  absl::Status EncodeBeginWithStateCopy(CommandEncoder* encoder,
                                        const InferenceSessionState& state);
  absl::Status EncodeBeginWithStateCopies(
      CommandEncoder* encoder,
      absl::Span<const InferenceSessionState* const> states);
  // A null buffer is EncodeBegin alone.
  absl::Status EncodeBeginWithPackedState(CommandEncoder* encoder,
                                          std::shared_ptr<Buffer> buffer);
  absl::Status EncodeStep(CommandEncoder* encoder);
  absl::Status EncodeStep(CommandEncoder* encoder, const StepFn& step_fn);
  absl::Status EncodeEnd(CommandEncoder* encoder);
  // Copies the other state's fetches into the feeds (and fetches) of the
  // same names.
  absl::Status EncodeCopyStates(CommandEncoder* encoder,
                                const InferenceSessionState& state);

  // All state edges back to back, without padding.
  size_t CalculatePackedStateSize() const;
  absl::StatusOr<std::shared_ptr<Buffer>> EncodePackState(
      CommandEncoder* encoder) const;
  absl::Status EncodePackState(CommandEncoder* encoder,
                               std::shared_ptr<Buffer> buffer) const;
  // Into the state-input feeds and the state-output fetches, so that the
  // first step's state transfer carries the restored state.
  absl::Status EncodeUnpackState(CommandEncoder* encoder,
                                 std::shared_ptr<Buffer> buffer) const;

  absl::Status ZeroStateEdges(CommandEncoder* encoder);
  absl::Status CopyStateEdges(CommandEncoder* encoder, const StepFn& step_fn);
  absl::Status CopyStateEdge(CommandEncoder* encoder,
                             const InferenceSessionState& state,
                             const ExecutableStateEdge& edge,
                             const StepFn& step_fn);

 private:
  InferenceSessionEncoder(std::shared_ptr<DeviceManager> manager,
                          std::string name,
                          absl::Span<const DevicePlacement> placements);

  // Narrows the placements to the set and initialises the session.
  static absl::StatusOr<std::unique_ptr<InferenceSessionEncoder>> Finish(
      std::shared_ptr<DeviceManager> manager, std::string name,
      absl::Span<const DevicePlacement> placements,
      std::shared_ptr<DeviceExecutableSet> executable_set);

  absl::Status EncodeWriteFeedHostData(CommandEncoder* encoder,
                                       absl::string_view name,
                                       const Shape& shape,
                                       DataType host_type,
                                       const char* host_type_name,
                                       const ArrayValue& data);
  static absl::Status EncodeCopyOrCast(CommandEncoder* encoder,
                                       const Tensor& source,
                                       const Tensor& target);
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_INFERENCE_SESSION_ENCODER_H_
