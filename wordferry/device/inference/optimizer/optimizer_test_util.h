// Test fixture for the optimiser passes: a host driver whose dispatch queue
// can transfer, a device-local driver whose dispatch queue cannot and whose
// allocator uses only its own buffers, both known to a placement resolver,
// and an encoder-shaped block.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_OPTIMIZER_TEST_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_OPTIMIZER_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/dispatch_command.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {

class OptimizerTest : public IrTest {
 protected:
  OptimizerTest() {
    resolver_.Register(&host_);
    resolver_.Register(&device_);
    for (const char* pass : kPassFiles) absl::SetVLogLevel(pass, 2);
  }
  ~OptimizerTest() override {
    for (const char* pass : kPassFiles) absl::SetVLogLevel(pass, 0);
  }

  static constexpr const char* kPassFiles[] = {
      "device_placement_pass", "constant_propagation_pass",
      "constant_allocation_pass", "transient_allocation_pass",
      "transient_buffer_allocator", "cross_queue_transfer_insertion_pass",
      "dead_command_elimination_pass"};

  static TestDriverOptions DeviceOptions() {
    TestDriverOptions options;
    options.name = "device";
    options.device_local = true;
    options.dispatch_only_queues = true;
    return options;
  }
  static TestDriverOptions HostOptions() {
    TestDriverOptions options;
    options.name = "host";
    return options;
  }

  // An executable "copy" of one float input and one output of `n` elements,
  // loaded on `driver`, copying its input.
  std::shared_ptr<DeviceExecutableSet> CopyExecutable(TestDriver* driver,
                                                      int n) {
    EdgeSpec in;
    in.name = "x";
    in.attr = TensorAttrSpec{8, std::vector<int32_t>{n}, {}};
    EdgeSpec out = in;
    out.name = "y";
    VariantSpec variant;
    variant.inputs = {in};
    variant.outputs = {out};
    ExecutableSpec executable;
    executable.name = "copy";
    executable.target = TargetSpec{"test", "cpu", 0};
    executable.variants = {variant};
    PipelineSpec pipeline;
    pipeline.name = "pipeline";
    pipeline.executables = {executable};
    driver->RegisterKernel("copy", 0, CopyKernel());
    auto set = LoadExecutableSet(driver, pipeline);
    EXPECT_TRUE(set.ok()) << set.status();
    return *set;
  }

  // A dispatch of the copy executable over `input`, placed on `queue`.
  DispatchCommand* Dispatch(TestDriver* driver, Value* input,
                            DeviceQueue* queue) {
    auto command = DispatchCommand::Append(
        &block_, CopyExecutable(driver, input->attr().shape[0]), nullptr,
        {input}, DevicePlacement::FromString(driver->name()));
    EXPECT_TRUE(command.ok()) << command.status();
    (*command)->set_queue(queue);
    return *command;
  }

  // Host memory that the host driver's queues can use, and that the
  // device-local driver cannot.
  std::shared_ptr<Buffer> HostBuffer(size_t length) {
    auto buffer = host_.allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kMapping |
            BufferUsage::kDispatch,
        length);
    EXPECT_TRUE(buffer.ok()) << buffer.status();
    return *buffer;
  }

  template <typename T>
  Value* ValueWithData(const TensorAttr& attr, const std::vector<T>& data) {
    auto made = allocator_.Allocate(attr);
    EXPECT_TRUE(made.ok()) << made.status();
    Value* value = *made;
    std::shared_ptr<Buffer> buffer = HostBuffer(sizeof(T) * data.size());
    EXPECT_TRUE(buffer->WriteData(0, data.data(), sizeof(T) * data.size()).ok());
    EXPECT_TRUE(value->MakeBuffer(buffer).ok());
    return value;
  }

  Value* NewValue(std::vector<int> dims, DataType type = kFloat32) {
    auto value = allocator_.Allocate(TensorAttr(type, MakeShape(dims)));
    EXPECT_TRUE(value.ok()) << value.status();
    return *value;
  }

  // Messages logged since the last call, in order.
  // The kinds of the block's commands, in order.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (Command* command : block_.commands()) {
      kinds.emplace_back(Command::TypeToString(command->type()));
    }
    return kinds;
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> messages = capture_.Messages();
    capture_.Clear();
    return messages;
  }

  DeviceQueue* host_transfer() { return host_.transfer_queue(); }
  DeviceQueue* host_dispatch() { return host_.dispatch_queues()[0]; }
  DeviceQueue* device_transfer() { return device_.transfer_queue(); }
  DeviceQueue* device_dispatch() { return device_.dispatch_queues()[0]; }

  TestDriver host_{HostOptions()};
  TestDriver device_{DeviceOptions()};
  DevicePlacementResolver resolver_;
  absl::CaptureLogSink capture_;
};

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_OPTIMIZER_TEST_UTIL_H_
