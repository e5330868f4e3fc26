#include "wordferry/device/inference/command_encoder.h"

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Key;
using ::testing::UnorderedElementsAre;
using ::util::testing::StatusIs;
using testing::MakeShape;

std::unique_ptr<Tensor> FloatTensor(std::vector<int> dims, float first = 0) {
  auto tensor = Tensor::Allocate(kFloat32, MakeShape(dims));
  EXPECT_TRUE(tensor.ok()) << tensor.status();
  std::vector<float> data((*tensor)->attributes().shape.element_count());
  std::iota(data.begin(), data.end(), first);
  EXPECT_TRUE((*tensor)
                  ->buffer()
                  ->WriteData(0, data.data(), data.size() * sizeof(float))
                  .ok());
  return *std::move(tensor);
}

template <typename T>
std::vector<T> Contents(const Tensor& tensor) {
  std::vector<T> data(tensor.buffer()->byte_length() / sizeof(T));
  EXPECT_TRUE(tensor.buffer()
                  ->ReadData(0, data.data(), tensor.buffer()->byte_length())
                  .ok());
  return data;
}

Command* LastCommand(const CommandEncoder& encoder) {
  return encoder.block()->commands().back();
}

int CountCommands(const CommandEncoder& encoder, Command::Type type) {
  int count = 0;
  for (Command* command : encoder.block()->commands()) {
    if (command->type() == type) ++count;
  }
  return count;
}

class CommandEncoderTest : public ::testing::Test {
 protected:
  // Binds every value without a buffer to a fresh host buffer, places every
  // command on the inline queue and evaluates the block.
  absl::Status Evaluate() {
    for (Command* command : encoder_.block()->commands()) {
      command->set_queue(&queue_);
      for (int i = 0; i < command->outputs().size(); ++i) {
        Value* value = command->outputs()[i];
        if (value->buffer() != nullptr) continue;
        auto buffer = Allocator::host_local()->Allocate(
            MemoryType::kHostLocal,
            BufferUsage::kTransfer | BufferUsage::kMapping,
            value->attr().shape.element_count() *
                DataTypeSize(value->attr().data_type));
        if (!buffer.ok()) return buffer.status();
        RETURN_IF_ERROR(value->MakeBuffer(*buffer));
      }
    }
    ResourceSet resources;
    EvaluationContext context{&resources};
    return encoder_.block()->Evaluate(&context);
  }

  CommandEncoder encoder_;
  testing::InlineHostQueue queue_{"q0"};
};

TEST_F(CommandEncoderTest, LoadWithIndicesReadsASubTensor) {
  std::unique_ptr<Tensor> tensor = FloatTensor({4, 3});
  ASSERT_OK_AND_ASSIGN(TensorRef row, encoder_.Load(*tensor, {2}));
  EXPECT_EQ(row.attr().shape.DebugString(), "[1,3]");
  auto* load = static_cast<LoadCommand*>(LastCommand(encoder_));
  EXPECT_EQ(load->buffer()->byte_offset(), 24u);
  EXPECT_EQ(load->buffer()->byte_length(), 12u);
  EXPECT_THAT(encoder_.Load(*tensor, {4}),
              StatusIs(absl::StatusCode::kInvalidArgument));

  std::unique_ptr<Tensor> target = FloatTensor({4, 3}, 100);
  ASSERT_OK(encoder_.Copy(*tensor, {2}, *target, {0}));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(Contents<float>(*target),
              ElementsAre(6, 7, 8, 103, 104, 105, 106, 107, 108, 109, 110,
                          111));
}

TEST_F(CommandEncoderTest, BitcastToTheSameAttributesIsAnIdentity) {
  std::unique_ptr<Tensor> tensor = FloatTensor({4});
  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*tensor));
  ASSERT_OK_AND_ASSIGN(TensorRef same, encoder_.Bitcast(ref, kFloat32));
  EXPECT_EQ(LastCommand(encoder_)->type(), Command::kIdentity);
  EXPECT_EQ(same.value(), LastCommand(encoder_)->outputs()[0]);
  ASSERT_OK_AND_ASSIGN(TensorRef ints, encoder_.Bitcast(ref, kInt32));
  EXPECT_EQ(LastCommand(encoder_)->type(), Command::kBitcast);
  EXPECT_EQ(ints.attr().data_type, kInt32);
  EXPECT_THAT(encoder_.Bitcast(ref, kUint8),
              StatusIs(absl::StatusCode::kInvalidArgument));
}

TEST_F(CommandEncoderTest, ExpandDims) {
  std::unique_ptr<Tensor> tensor = FloatTensor({2, 3});
  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*tensor));
  ASSERT_OK_AND_ASSIGN(TensorRef expanded, encoder_.ExpandDims(ref, -1));
  EXPECT_EQ(expanded.attr().shape.DebugString(), "[2,1,3]");
  EXPECT_THAT(encoder_.ExpandDims(ref, 2),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       EndsWith("ExpandDims axis=2 is out of bounds")));

  std::unique_ptr<Tensor> rank6 = FloatTensor({1, 1, 1, 1, 1, 2});
  ASSERT_OK_AND_ASSIGN(TensorRef full, encoder_.Load(*rank6));
  EXPECT_THAT(encoder_.ExpandDims(full, 0),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Max rank of 6 exceeded"));
}

TEST_F(CommandEncoderTest, SplitIntoEqualParts) {
  std::unique_ptr<Tensor> tensor = FloatTensor({2, 6});
  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*tensor));
  const std::string message =
      "Split num_splits must divide evenly into the split axis; input "
      "shape=[2,6] axis=1, shape[axis]=6";
  for (int num_splits : {4, 0, -3}) {
    EXPECT_THAT(encoder_.Split(ref, num_splits, 1),
                StatusIs(absl::StatusCode::kInvalidArgument, message))
        << num_splits;
  }
  // Only axis 0 can be split.
  EXPECT_THAT(encoder_.Split(ref, 3, -1),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Split currently only supports axis 0"));
  ASSERT_OK_AND_ASSIGN(std::vector<TensorRef> halves, encoder_.Split(ref, 2, 0));
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[1].attr().shape.DebugString(), "[1,6]");
}

TEST_F(CommandEncoderTest, ZerosCoverTheWholeTensor) {
  auto target = Tensor::Allocate(kFloat32, MakeShape({4, 4}));
  ASSERT_OK(target.status());
  ASSERT_OK((*target)->buffer()->Fill(0, 64, ScalarValue(kFloat32, {}, 3.0f)));
  ASSERT_OK_AND_ASSIGN(TensorRef zeros,
                       encoder_.Zeros(TensorAttr(kFloat32, MakeShape({4, 4}))));
  EXPECT_EQ(zeros->buffer()->byte_length(), 64u);
  ASSERT_OK(encoder_.Store(zeros, **target));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(Contents<uint8_t>(**target), Each(0));
  EXPECT_EQ(Contents<uint8_t>(**target).size(), 64u);

  ASSERT_OK_AND_ASSIGN(TensorRef scalar,
                       encoder_.Zeros(TensorAttr(kInt32, MakeShape({1}))));
  EXPECT_EQ(scalar.attr().data_type, kInt32);
  ASSERT_OK_AND_ASSIGN(int32_t value, scalar->AsScalar<int32_t>());
  EXPECT_EQ(value, 0);
  ASSERT_OK_AND_ASSIGN(TensorRef like, encoder_.ZerosLike(zeros));
  EXPECT_EQ(like.value(), zeros.value());
}

TEST_F(CommandEncoderTest, StoreOfAScalarFillsTheBuffer) {
  std::unique_ptr<Tensor> target = FloatTensor({3});
  ASSERT_OK_AND_ASSIGN(
      TensorRef two, encoder_.Constant(TensorAttr(kFloat32, Shape()),
                                       ScalarValue(kFloat32, {}, 2.0f)));
  ASSERT_OK(encoder_.Store(two, target->buffer(), 0));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(Contents<float>(*target), ElementsAre(2, 2, 2));
  ASSERT_OK(encoder_.StoreZeros(*target));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(Contents<float>(*target), ElementsAre(0, 0, 0));
}

TEST_F(CommandEncoderTest, ConstantOfATensor) {
  std::unique_ptr<Tensor> plain = FloatTensor({2});
  absl::SetVLogLevel("command_encoder", 1);
  absl::CaptureLogSink capture;
  ASSERT_OK_AND_ASSIGN(TensorRef copied, encoder_.Constant(*plain));
  absl::SetVLogLevel("command_encoder", 0);
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("Non-constant buffer provided to a Constant "
                                 "command; copying! ")));
  auto* load = static_cast<LoadCommand*>(LastCommand(encoder_));
  EXPECT_NE(load->buffer()->allocated_buffer(), plain->buffer().get());
  EXPECT_TRUE(AnyBitSet(load->buffer()->usage(), BufferUsage::kConstant));
  EXPECT_EQ(copied.attr().shape.DebugString(), "[2]");

  ASSERT_OK_AND_ASSIGN(
      std::shared_ptr<Buffer> constant_buffer,
      Allocator::host_local()->Allocate(
          MemoryType::kHostLocal,
          BufferUsage::kConstant | BufferUsage::kTransfer |
              BufferUsage::kMapping,
          8));
  Tensor constant("weights", TensorAttr(kFloat32, MakeShape({2})),
                  constant_buffer);
  ASSERT_OK(encoder_.Constant(constant).status());
  load = static_cast<LoadCommand*>(LastCommand(encoder_));
  EXPECT_EQ(load->buffer()->allocated_buffer(),
            constant_buffer->allocated_buffer());
}

TEST_F(CommandEncoderTest, RecordsAndEvaluatesRestructuring) {
  std::unique_ptr<Tensor> data = FloatTensor({4, 2});
  std::unique_ptr<Tensor> target = FloatTensor({3, 2});
  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*data));
  ASSERT_OK_AND_ASSIGN(TensorRef picked, encoder_.Gather(ref, std::vector<int>{3, 1}, 0));
  ASSERT_OK_AND_ASSIGN(TensorRef first, encoder_.Gather(ref, std::vector<int>{0}, 0));
  const TensorRef parts[] = {first, picked};
  ASSERT_OK_AND_ASSIGN(TensorRef joined, encoder_.Concat(parts, 0));
  ASSERT_OK_AND_ASSIGN(TensorRef updated,
                       encoder_.ScatterUpdate(joined, std::vector<int>{1}, first));
  ASSERT_OK(encoder_.Store(updated, *target));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(Contents<float>(*target), ElementsAre(0, 1, 0, 1, 2, 3));
  EXPECT_THAT(encoder_.DebugStringShort(), HasSubstr("scatter_update("));

  ASSERT_OK_AND_ASSIGN(TensorRef stacked,
                       encoder_.Stack(absl::MakeConstSpan(&first, 1), 0));
  EXPECT_EQ(stacked.attr().shape.DebugString(), "[1,1,2]");
  ASSERT_OK_AND_ASSIGN(std::vector<TensorRef> rows, encoder_.Unstack(ref, 0));
  EXPECT_EQ(rows.size(), 4u);
}

constexpr uint8_t kFloat32Type = 8;

testing::EdgeSpec Edge(std::string name) {
  testing::EdgeSpec edge;
  edge.name = std::move(name);
  edge.attr = testing::TensorAttrSpec{kFloat32Type, std::vector<int32_t>{2}, {}};
  return edge;
}

class EncoderDispatchTest : public CommandEncoderTest {
 protected:
  void SetUp() override {
    testing::VariantSpec variant;
    variant.inputs = {Edge("d"), Edge("e")};
    variant.outputs = {Edge("sum"), Edge("sum"), Edge("copy")};
    testing::ExecutableSpec executable;
    executable.name = "adder";
    executable.target = testing::TargetSpec{"test", "cpu", 0};
    executable.variants = {variant};
    testing::PipelineSpec pipeline;
    pipeline.executables = {executable};
    ASSERT_OK_AND_ASSIGN(set_, testing::LoadExecutableSet(&driver_, pipeline));
    input_ = FloatTensor({2});
  }

  testing::TestDriver driver_;
  std::shared_ptr<DeviceExecutableSet> set_;
  std::unique_ptr<Tensor> input_;
  const DevicePlacement placement_ = DevicePlacement::FromString("test");
};

TEST_F(EncoderDispatchTest, MapFormNamesInputsAndOutputsByEdge) {
  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*input_));
  EXPECT_THAT(encoder_.Dispatch(set_, {{"d", ref}}, placement_),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Executable set adder required input e not provided"));
  ASSERT_OK_AND_ASSIGN(
      CommandEncoder::TensorRefMap outputs,
      encoder_.Dispatch(set_, {{"d", ref}, {"e", ref}, {"unused", ref}},
                        placement_));
  EXPECT_THAT(outputs, UnorderedElementsAre(Key("sum"), Key("copy")));
  Command* dispatch = LastCommand(encoder_);
  ASSERT_EQ(dispatch->type(), Command::kDispatch);
  // The first of two outputs with one name wins.
  EXPECT_EQ(outputs.at("sum").value(), dispatch->outputs()[0]);
  EXPECT_EQ(outputs.at("copy").value(), dispatch->outputs()[2]);
}

TEST_F(EncoderDispatchTest, UnconditionalDispatchesShareOnePredicate) {
  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*input_));
  ScalarValue true_value;
  true_value.type = kBool;
  true_value.value[0] = 1;
  ASSERT_OK_AND_ASSIGN(
      TensorRef predicate,
      encoder_.Constant(TensorAttr(kBool, Shape()), true_value));
  // Something else reads the true constant, so dispatches keep it.
  ASSERT_OK(encoder_.Identity(predicate).status());
  const TensorRef inputs[] = {ref, ref};
  ASSERT_OK(encoder_.Dispatch(set_, inputs, placement_).status());
  ASSERT_OK(encoder_.Dispatch(set_, inputs, placement_).status());
  EXPECT_EQ(CountCommands(encoder_, Command::kConstant), 1);
  EXPECT_EQ(CountCommands(encoder_, Command::kDispatch), 2);

  // Without another reader the constant disappears with each dispatch.
  CommandEncoder alone;
  ASSERT_OK_AND_ASSIGN(TensorRef other, alone.Load(*input_));
  const TensorRef other_inputs[] = {other, other};
  ASSERT_OK(alone.Dispatch(set_, other_inputs, placement_).status());
  ASSERT_OK(alone.Dispatch(set_, other_inputs, placement_).status());
  EXPECT_EQ(CountCommands(alone, Command::kConstant), 0);
}

TEST_F(EncoderDispatchTest, EventsAndPrintsArePlacedAsAsked) {
  DeviceQueue* queue = driver_.dispatch_queues()[0];
  ASSERT_OK(encoder_.SignalEvents({make_ref<Event>("a")}, queue));
  EXPECT_EQ(LastCommand(encoder_)->type(), Command::kSignalEvents);
  EXPECT_EQ(LastCommand(encoder_)->queue(), queue);
  ASSERT_OK(encoder_.WaitEvents({make_ref<Event>("b")}, absl::Seconds(1),
                                driver_.transfer_queue()));
  EXPECT_EQ(LastCommand(encoder_)->queue(), driver_.transfer_queue());

  ASSERT_OK_AND_ASSIGN(TensorRef ref, encoder_.Load(*input_));
  ASSERT_OK_AND_ASSIGN(TensorRef printed, encoder_.Print(1, "label", ref));
  EXPECT_EQ(LastCommand(encoder_)->type(), Command::kPrint);
  EXPECT_NE(printed.value(), ref.value());
  EXPECT_TRUE(TensorAttr::Equal(printed.attr(), ref.attr()));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
