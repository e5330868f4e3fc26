// The abstract command of the IR: its block and order number, its kind,
// input uses and output values, its placement, debug texts and the
// evaluation wrapper shared by every kind.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_COMMAND_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_COMMAND_H_

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/ir/value.h"

class UnsafeArena;

namespace VANTRx_strings {
class OStringStream;
}

namespace wordferry {
namespace device {
namespace inference {

class Block;
class DeviceQueue;
class ResourceSet;
struct EvaluationContext;

class Command {
 public:
  enum Type : int32_t {
    kLoad = 0,
    kStore = 1,
    kDiscard = 2,
    kConstant = 3,
    kIdentity = 4,
    kBitcast = 5,
    kCast = 6,
    kReshape = 7,
    kGather = 8,
    kScatterUpdate = 9,
    kConcat = 10,
    kSplit = 11,
    kStack = 12,
    kUnstack = 13,
    kDispatch = 14,
    kPrint = 15,
    kSignalEvents = 16,
    kWaitEvents = 17,
  };

  // The input slots, each a use record naming this command as its reader.
  class InputList {
   public:
    InputList(UnsafeArena* arena, int count, Command* owner);
    // Detaches every use and hands the array back when it is the arena's
    // latest allocation.
    void Free(UnsafeArena* arena);
    void AssignUse(Command* command, int index, Value* value);

    int size() const { return count_; }
    Value* operator[](int index) const { return uses_[index].value; }
    Value::Use* use(int index) const { return &uses_[index]; }

   private:
    int32_t count_;
    Value::Use* uses_;
  };

  class OutputList {
   public:
    OutputList(UnsafeArena* arena, int count);
    // Clears every definition and hands the array back when it is the
    // arena's latest allocation.
    void Free(UnsafeArena* arena);
    void AssignDefinition(Command* command, int index, Value* value);

    int size() const { return count_; }
    Value* operator[](int index) const { return values_[index]; }

   private:
    int32_t count_;
    Value** values_;
  };

  Command(Block* block, int32_t ordinal, Type type, int input_count,
          int output_count);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  virtual ~Command();

  // How this command uses the buffers of the values it reads.
  virtual BufferUsage buffer_usage() const;
  virtual bool HasSideEffects() const;
  virtual void AppendDebugStringAttribs(
      VANTRx_strings::OStringStream* out) const;
  virtual void AppendDebugStringInputs(
      VANTRx_strings::OStringStream* out) const;
  virtual void AppendDebugStringInputName(
      int index, VANTRx_strings::OStringStream* out) const;
  virtual void AppendDebugStringOutputName(
      int index, VANTRx_strings::OStringStream* out) const;
  virtual void AppendDebugStringDetails(
      VANTRx_strings::OStringStream* out) const;
  virtual void SerializeDebugJsonFields(
      VANTRx_strings::OStringStream* out) const;
  virtual absl::Status AddUsedResources(ResourceSet* resources) const;
  virtual absl::Status Evaluate(DeviceQueue* queue) const = 0;

  static absl::string_view TypeToString(Type type);

  void set_input(int index, Value* value);
  void set_output(int index, Value* value);

  Block* block() const { return block_; }
  UnsafeArena* arena() const;
  int32_t ordinal() const { return ordinal_; }
  Type type() const { return type_; }
  const InputList& inputs() const { return inputs_; }
  const OutputList& outputs() const { return outputs_; }
  const DevicePlacement& placement() const { return placement_; }
  DeviceQueue* queue() const { return queue_; }
  // Set by device placement.
  void set_placement(DevicePlacement placement) {
    placement_ = std::move(placement);
  }
  void set_queue(DeviceQueue* queue) { queue_ = queue; }

  void CaptureStackTrace() {}

  std::string DebugStringShort() const;
  std::string DebugString() const;
  std::string DebugStringLong() const;
  void SerializeDebugJson(VANTRx_strings::OStringStream* out) const;

  // Skips side-effect free commands; otherwise keeps the used resources
  // alive in the context and runs the kind on its queue.
  absl::Status Evaluate(EvaluationContext* context) const;

  // Position in the block's command list.
  IntrusiveListLink block_link;
  // Free for a pass's own worklist; unlinked when not in use.
  IntrusiveListLink pass_link;

 private:
  friend class Block;

  Block* block_;
  int32_t ordinal_;
  Type type_;
  InputList inputs_;
  OutputList outputs_;
  DevicePlacement placement_;
  DeviceQueue* queue_ = nullptr;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_COMMAND_H_
