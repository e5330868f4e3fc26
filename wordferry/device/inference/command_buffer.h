// Collects the command encoders of one submission, combines their blocks,
// optimises the result through the pass pipeline and evaluates it,
// notifying a fence when the work is done.

#ifndef WORDFERRY_DEVICE_INFERENCE_COMMAND_BUFFER_H_
#define WORDFERRY_DEVICE_INFERENCE_COMMAND_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/flags/declare.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/inference/command_encoder.h"

ABSL_DECLARE_FLAG(int32_t, command_buffer_opt);
ABSL_DECLARE_FLAG(bool, command_buffer_validation);
ABSL_DECLARE_FLAG(int32_t, command_buffer_tracing);

namespace wordferry {
namespace device {
namespace inference {

class Block;
class DevicePlacementResolver;
class Fence;

class CommandBuffer {
 public:
  explicit CommandBuffer(DevicePlacementResolver* resolver);
  CommandBuffer(const CommandBuffer&) = delete;
  CommandBuffer& operator=(const CommandBuffer&) = delete;
  ~CommandBuffer();

  // Deletes every pending encoder.
  absl::Status Reset();
  // Takes the encoder; its commands run after those merged before.
  absl::Status Merge(std::unique_ptr<CommandEncoder> encoder);
  // The first pending encoder's block with the later ones' commands moved
  // to its end; null when nothing is pending. The later encoders stay
  // pending, as their arenas hold the moved commands.
  absl::StatusOr<Block*> CombinePendingBlocks() const;
  absl::Status OptimizeBlock(Block* block) const;
  // Nothing pending: OK without touching the fence.
  absl::Status Evaluate(Fence* fence);
  // Optimises and evaluates, notifies the fence, then resets.
  absl::Status EvaluateBlock(Block* block, Fence* fence);

 private:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  using EncoderList = IntrusiveList<std::unique_ptr<CommandEncoder>,
                                    offsetof(CommandEncoder, pending_link)>;
#pragma GCC diagnostic pop

  DevicePlacementResolver* resolver_;
  EncoderList pending_encoders_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_COMMAND_BUFFER_H_
