#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/dispatch_command.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/ir/print_command.h"
#include "wordferry/device/inference/ir/signal_events_command.h"
#include "wordferry/device/inference/ir/wait_events_command.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::util::testing::StatusIs;
using testing::EdgeSpec;
using testing::ExecutableSpec;
using testing::MakeShape;
using testing::VariantSpec;

constexpr uint8_t kFloat32Type = 8;

EdgeSpec Edge(std::string name, std::vector<int32_t> shape,
              absl::optional<int32_t> axis = absl::nullopt) {
  EdgeSpec edge;
  edge.name = std::move(name);
  edge.attr = testing::TensorAttrSpec{kFloat32Type, std::move(shape), {}};
  edge.dispatch_stride_axis = axis;
  return edge;
}

// Inputs x (strided along axis 0), y and z; output out (strided).
VariantSpec StridedVariant(int32_t stride) {
  VariantSpec variant;
  variant.dispatch_stride = stride;
  variant.inputs = {Edge("x", {stride, 2}, 0), Edge("y", {1}), Edge("z", {1})};
  variant.outputs = {Edge("out", {stride, 2}, 0)};
  return variant;
}

class DispatchTest : public testing::IrTest {
 protected:
  absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> Load(
      std::vector<VariantSpec> variants) {
    ExecutableSpec executable;
    executable.name = "net";
    executable.target = testing::TargetSpec{"test", "cpu", 0};
    executable.variants = std::move(variants);
    testing::PipelineSpec pipeline;
    pipeline.name = "pipeline";
    pipeline.executables = {executable};
    return testing::LoadExecutableSet(&driver_, pipeline);
  }

  Value* Input(std::vector<int> dims, DataType type = kFloat32) {
    auto value = allocator_.Allocate(TensorAttr(type, MakeShape(dims)));
    EXPECT_TRUE(value.ok()) << value.status();
    return *value;
  }

  // A buffer the driver's queues may dispatch on.
  std::shared_ptr<Buffer> DispatchBuffer(size_t length) {
    auto buffer = driver_.allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kMapping |
            BufferUsage::kDispatch,
        length);
    EXPECT_TRUE(buffer.ok()) << buffer.status();
    return *buffer;
  }

  Value* TruePredicate() {
    ScalarValue true_value;
    true_value.type = kBool;
    true_value.value[0] = 1;
    auto command = ConstantCommand::Append(
        &block_, TensorAttr(kBool, Shape()), true_value);
    EXPECT_TRUE(command.ok()) << command.status();
    return (*command)->outputs()[0];
  }

  testing::TestDriver driver_;
  const DevicePlacement placement_ = DevicePlacement::FromString("test");
};

TEST_F(DispatchTest, ChoosesTheVariantByStride) {
  ASSERT_OK_AND_ASSIGN(
      auto set,
      Load({StridedVariant(64), StridedVariant(128), StridedVariant(256)}));
  struct Case {
    int width;
    int variant;
    int output_rows;
  };
  for (const Case& c : {Case{100, 0, 64}, Case{200, 1, 128}, Case{40, 0, 64},
                        Case{300, 2, 256}}) {
    ASSERT_OK_AND_ASSIGN(
        DispatchCommand * dispatch,
        DispatchCommand::Append(&block_, set, nullptr,
                                {Input({c.width, 2}), Input({1}), Input({1})},
                                placement_));
    EXPECT_EQ(dispatch->variant_index(), c.variant) << c.width;
    EXPECT_EQ(dispatch->outputs()[0]->attr().shape[0], c.output_rows);
    EXPECT_EQ(dispatch->queue(), driver_.dispatch_queues()[0]);
    EXPECT_EQ(dispatch->placement().ToString(), "test");
    EXPECT_EQ(dispatch->buffer_usage(), BufferUsage::kDispatch);
  }
}

TEST_F(DispatchTest, RefusesInputsTheExecutableDoesNotTake) {
  ASSERT_OK_AND_ASSIGN(auto set, Load({StridedVariant(64)}));
  EXPECT_THAT(DispatchCommand::Append(&block_, set, nullptr,
                                      {Input({64, 2}), Input({1})}, placement_),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Executable requires 3 inputs but only 2 were "
                       "provided"));
  EXPECT_THAT(
      DispatchCommand::Append(&block_, set, nullptr,
                              {Input({64, 2}), Input({1}, kInt32), Input({1})},
                              placement_),
      StatusIs(absl::StatusCode::kInvalidArgument,
               ::testing::AllOf(
                   StartsWith("Tensors differ in data type; "),
                   HasSubstr("; Input y attributes do not match the "
                             "expectations of the executable"))));

  ScalarValue false_value;
  false_value.type = kBool;
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * constant_false,
      ConstantCommand::Append(&block_, TensorAttr(kBool, Shape()),
                              false_value));
  const std::string predication_message =
      "Executable set net does not support predication but a non-constant "
      "predicate value was specified during dispatch";
  for (Value* predicate : {constant_false->outputs()[0],
                           Input({}, kBool)}) {
    EXPECT_THAT(
        DispatchCommand::Append(&block_, set, predicate,
                                {Input({64, 2}), Input({1}), Input({1})},
                                placement_),
        StatusIs(absl::StatusCode::kInvalidArgument, predication_message));
  }
  // Only the constant made above is in the block.
  EXPECT_EQ(block_.commands().size(), 1u);
}

TEST_F(DispatchTest, RefusesAVariantWithoutTheSetsEdges) {
  VariantSpec short_variant = StridedVariant(128);
  short_variant.inputs.pop_back();
  ASSERT_OK_AND_ASSIGN(auto set, Load({StridedVariant(64), short_variant}));
  EXPECT_THAT(DispatchCommand::Append(&block_, set, nullptr,
                                      {Input({128, 2}), Input({1}), Input({1})},
                                      placement_),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Executable set net variant 1 does not match the set's "
                       "edges"));
  EXPECT_TRUE(block_.commands().empty());
}

TEST_F(DispatchTest, DropsAConstantTruePredicate) {
  ASSERT_OK_AND_ASSIGN(auto set, Load({StridedVariant(64)}));
  Value* predicate = TruePredicate();
  ASSERT_EQ(block_.commands().size(), 1u);
  ASSERT_OK_AND_ASSIGN(
      DispatchCommand * dispatch,
      DispatchCommand::Append(&block_, set, predicate,
                              {Input({64, 2}), Input({1}), Input({1})},
                              placement_));
  ASSERT_EQ(block_.commands().size(), 1u);
  EXPECT_EQ(block_.commands().front(), dispatch);
  EXPECT_EQ(dispatch->inputs().size(), 3);
  EXPECT_FALSE(dispatch->predicated());

  std::string json;
  VANTRx_strings::OStringStream out(&json);
  dispatch->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, HasSubstr("\"isPredicated\": false, \"executableSet\": "));
  EXPECT_THAT(dispatch->DebugStringShort(), HasSubstr("dispatch(net.0, %v"));
  EXPECT_THAT(dispatch->DebugString(), HasSubstr("   in[y]: "));
  EXPECT_THAT(dispatch->DebugString(), HasSubstr("  out[out]: "));
}

TEST_F(DispatchTest, EvaluationRunsTheExecutable) {
  driver_.RegisterKernel(
      "net", 0,
      [](absl::Span<const BufferBinding> inputs,
         absl::Span<const BufferBinding> outputs) -> absl::Status {
        std::vector<float> data(8);
        RETURN_IF_ERROR(inputs[0].buffer->ReadData(0, data.data(), 32));
        for (float& x : data) x *= 2.0f;
        return outputs[0].buffer->WriteData(0, data.data(), 32);
      });
  ASSERT_OK_AND_ASSIGN(auto set, Load({StridedVariant(4)}));
  Value* x = Input({4, 2});
  Value* y = Input({1});
  Value* z = Input({1});
  ASSERT_OK_AND_ASSIGN(
      DispatchCommand * dispatch,
      DispatchCommand::Append(&block_, set, nullptr, {x, y, z}, placement_));
  const std::vector<float> data = {1, 2, 3, 4, 5, 6, 7, 8};
  std::shared_ptr<Buffer> x_buffer = DispatchBuffer(32);
  ASSERT_OK(x_buffer->WriteData(0, data.data(), 32));
  ASSERT_OK(x->MakeBuffer(x_buffer));
  ASSERT_OK(y->MakeBuffer(DispatchBuffer(4)));
  ASSERT_OK(z->MakeBuffer(DispatchBuffer(4)));
  ASSERT_OK(dispatch->outputs()[0]->MakeBuffer(DispatchBuffer(32)));

  ResourceSet resources;
  EvaluationContext context{&resources};
  ASSERT_OK(block_.Evaluate(&context));
  EXPECT_EQ(driver_.dispatch_count(), 1);
  EXPECT_THAT(ReadAll<float>(dispatch->outputs()[0]->buffer().get()),
              ElementsAre(2, 4, 6, 8, 10, 12, 14, 16));
  // Four buffers and the executable set stay alive with the submission.
  EXPECT_EQ(resources.resources.size(), 5u);
  const long references = set.use_count();
  set.reset();
  EXPECT_GE(references, 3);
}

// Counts copies and refuses one within a single buffer.
class CountingQueue : public testing::InlineHostQueue {
 public:
  CountingQueue() : InlineHostQueue("q0") {}
  absl::Status CopyBuffer(Buffer* source, uint64_t source_offset,
                          Buffer* target, uint64_t target_offset,
                          uint64_t length) override {
    ++copy_count;
    return InlineHostQueue::CopyBuffer(source, source_offset, target,
                                       target_offset, length);
  }
  int copy_count = 0;
};

class PrintTest : public testing::IrTest {
 protected:
  // Evaluates a print of `value` and returns what it wrote.
  std::string Print(PrintDisplayMode mode, std::string message, Value* value,
                    bool share_buffer = false) {
    auto print = PrintCommand::Append(&block_, mode, message, value);
    EXPECT_TRUE(print.ok()) << print.status();
    Value* output = (*print)->outputs()[0];
    EXPECT_OK(output->MakeBuffer(
        share_buffer ? value->buffer()
                     : HostBuffer(value->buffer()->byte_length())));
    ::testing::internal::CaptureStderr();
    EXPECT_OK((*print)->Evaluate(&queue_));
    return ::testing::internal::GetCapturedStderr();
  }

  CountingQueue queue_;
};

TEST_F(PrintTest, MessageOnly) {
  Value* value = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({2})),
                                      {1.5f, -2.0f});
  EXPECT_EQ(Print(1, "Stepping inference: ", value), "Stepping inference: \n");
  EXPECT_EQ(queue_.copy_count, 1);
  EXPECT_EQ(Print(1, "", value), "");
  EXPECT_EQ(queue_.copy_count, 2);
  EXPECT_THAT(queue_.synchronize_reasons,
              ElementsAre("PrintCommand", "PrintCommand"));
}

TEST_F(PrintTest, ValueLinesByMode) {
  Value* value = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({2})),
                                      {1.5f, -2.0f});
  const std::string description = Print(2, "ignored", value);
  EXPECT_THAT(description, StartsWith("float32 [2] "));
  EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), 1);

  const std::string labelled = Print(3, "step", value);
  EXPECT_THAT(labelled, StartsWith("step float32 [2] "));
  EXPECT_EQ(std::count(labelled.begin(), labelled.end(), '\n'), 2);

  const std::string unquantized = Print(7, "", value);
  EXPECT_EQ(std::count(unquantized.begin(), unquantized.end(), '\n'), 2);

  Value* quantized = ValueWithData<uint8_t>(
      TensorAttr(kUint8, MakeShape({2}), QuantizationParams(10, 0.5)),
      {10, 14});
  const std::string both = Print(7, "", quantized);
  EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 3) << both;
  EXPECT_THAT(both, StartsWith("uint8 [2] "));
}

TEST_F(PrintTest, SharedBufferIsNotCopied) {
  Value* value = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({2})),
                                      {1.5f, -2.0f});
  EXPECT_EQ(Print(1, "shared", value, /*share_buffer=*/true), "shared\n");
  EXPECT_EQ(queue_.copy_count, 0);
}

TEST_F(PrintTest, JsonEscapesTheMessage) {
  Value* value = ValueWithData<float>(TensorAttr(kFloat32, MakeShape({1})),
                                      {1.0f});
  ASSERT_OK_AND_ASSIGN(PrintCommand * print,
                       PrintCommand::Append(&block_, 1, "a\"b\\c", value));
  EXPECT_EQ(print->buffer_usage(),
            BufferUsage::kTransfer | BufferUsage::kMapping);
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  print->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, HasSubstr("\"printDisplayMode\": 1, \"message\": "
                              "\"a\\\"b\\\\c\", "));
}

class EventCommandsTest : public testing::IrTest {
 protected:
  DeviceQueue* queue() { return driver_.dispatch_queues()[0]; }

  testing::TestDriver driver_;
};

TEST_F(EventCommandsTest, SignalSignalsEveryEvent) {
  auto first = make_ref<Event>("first");
  auto second = make_ref<Event>("second");
  ASSERT_OK_AND_ASSIGN(SignalEventsCommand * signal,
                       SignalEventsCommand::Append(&block_, {first, second}));
  signal->set_queue(queue());
  EXPECT_THAT(signal->DebugStringShort(),
              HasSubstr("signal_events(, first, second)"));
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  signal->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, HasSubstr("\"debugName\": \"first\" }, {\"id\": "));

  ResourceSet resources;
  EvaluationContext context{&resources};
  ASSERT_OK(block_.Evaluate(&context));
  EXPECT_EQ(resources.waitables.size(), 2u);
  for (const auto& event : {first, second}) {
    WaitHandle handle = event->OnSignal();
    WaitHandle* handles[] = {&handle};
    EXPECT_OK(WaitHandle::WaitAll(handles, absl::InfinitePast()));
  }
}

TEST_F(EventCommandsTest, WaitWithZeroTimeout) {
  auto signalled = make_ref<Event>("signalled");
  ASSERT_OK(queue()->SignalEvent(signalled.get()));
  ASSERT_OK_AND_ASSIGN(
      WaitEventsCommand * ready,
      WaitEventsCommand::Append(&block_, {signalled}, absl::ZeroDuration()));
  EXPECT_OK(ready->Evaluate(queue()));

  // Queued for signalling on another queue, not signalled yet.
  auto pending = make_ref<Event>("pending");
  pending->set_live();
  ASSERT_OK_AND_ASSIGN(
      WaitEventsCommand * waiting,
      WaitEventsCommand::Append(&block_, {pending}, absl::ZeroDuration()));
  EXPECT_THAT(waiting->Evaluate(queue()),
              StatusIs(absl::StatusCode::kDeadlineExceeded));

  // Each event gets the whole timeout; the first failure stops the waits.
  auto late = make_ref<Event>("late");
  late->set_live();
  ASSERT_OK_AND_ASSIGN(
      WaitEventsCommand * bounded,
      WaitEventsCommand::Append(&block_, {signalled, late},
                                absl::Milliseconds(20)));
  const absl::Time start = absl::Now();
  EXPECT_THAT(bounded->Evaluate(queue()),
              StatusIs(absl::StatusCode::kDeadlineExceeded));
  EXPECT_GE(absl::Now() - start, absl::Milliseconds(20));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
