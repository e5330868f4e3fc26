// Gives every value of a placed block that has no buffer the buffer it
// lives in during evaluation, reusing input, loaded and store-target buffers
// where that is safe, and attaches the deferred allocations to the block.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_TRANSIENT_ALLOCATION_PASS_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_TRANSIENT_ALLOCATION_PASS_H_

#include <cstdint>

#include "absl/status/status.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

class TransientAllocationPass : public BlockPass {
 public:
  // Option bits.
  static constexpr uint32_t kAliasBuffers = 1;
  static constexpr uint32_t kUseArena = 2;

  explicit TransientAllocationPass(uint32_t options) : options_(options) {}

  absl::Status Run(Block* block) override;

 private:
  uint32_t options_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_TRANSIENT_ALLOCATION_PASS_H_
