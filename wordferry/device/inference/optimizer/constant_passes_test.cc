#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/gather_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/constant_allocation_pass.h"
#include "wordferry/device/inference/optimizer/constant_propagation_pass.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"
#include "wordferry/device/inference/optimizer/transient_allocation_pass.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::util::testing::StatusIs;

class ConstantPassesTest : public testing::OptimizerTest {
 protected:
  Value* FloatConstant(std::vector<int> dims) {
    std::vector<float> data(testing::MakeShape(dims).element_count());
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
    auto command = ConstantCommand::Append(
        &block_, TensorAttr(kFloat32, testing::MakeShape(dims)),
        ArrayValue(absl::MakeConstSpan(data)));
    EXPECT_TRUE(command.ok()) << command.status();
    return (*command)->outputs()[0];
  }

  Value* Indices(std::vector<int> dims, std::vector<int32_t> data) {
    auto command = ConstantCommand::Append(
        &block_, TensorAttr(kInt32, testing::MakeShape(dims)),
        ArrayValue(absl::MakeConstSpan(data)));
    EXPECT_TRUE(command.ok()) << command.status();
    return (*command)->outputs()[0];
  }

  // Places everything on the host dispatch queue, allocates and evaluates.
  void Evaluate() {
    PlaceAll(host_dispatch());
    TransientAllocationPass allocation(0);
    ASSERT_OK(allocation.Run(&block_));
    ResourceSet resources;
    EvaluationContext context{&resources};
    ASSERT_OK(block_.Evaluate(&context));
  }
};

TEST_F(ConstantPassesTest, GatherOfConstantBecomesLoadsAndConcat) {
  Value* params = FloatConstant({5, 3});
  Value* indices = Indices({2}, {4, 0});
  GatherCommand* gather = *GatherCommand::Append(&block_, params, indices, 0);
  std::shared_ptr<Buffer> target = HostBuffer(24);
  ASSERT_OK(StoreCommand::Append(&block_, gather->outputs()[0], target, 0, 24)
                .status());
  ConstantPropagationPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_THAT(Kinds(), ElementsAre("constant", "constant", "load", "load",
                                   "concat", "store"));
  std::vector<Command*> commands(block_.commands().begin(),
                                 block_.commands().end());
  for (int i : {2, 3}) {
    const auto* load = static_cast<LoadCommand*>(commands[i]);
    EXPECT_EQ(load->outputs()[0]->attr().shape.rank(), 2);
    EXPECT_EQ(load->outputs()[0]->attr().shape[0], 1);
    EXPECT_EQ(load->outputs()[0]->attr().shape[1], 3);
    EXPECT_EQ(load->buffer()->byte_offset(), i == 2 ? 48u : 0u);
  }
  EXPECT_EQ(commands[5]->inputs()[0], commands[4]->outputs()[0]);
  EXPECT_THAT(TakeLog(), ElementsAre(StartsWith("Resolved constant gather ")));
  Evaluate();
  EXPECT_THAT(ReadAll<float>(target.get()), ElementsAre(12, 13, 14, 0, 1, 2));
}

TEST_F(ConstantPassesTest, ParamsLoadedFromATensorAreResolved) {
  std::vector<float> data(15);
  for (size_t i = 0; i < data.size(); ++i) data[i] = 100.0f + i;
  std::shared_ptr<Buffer> tensor = HostBuffer(60);
  ASSERT_OK(tensor->WriteData(0, data.data(), 60));
  LoadCommand* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({5, 3})), tensor, 0);
  Value* indices = Indices({3}, {1, 1, 3});
  GatherCommand* gather =
      *GatherCommand::Append(&block_, load->outputs()[0], indices, 0);
  std::shared_ptr<Buffer> target = HostBuffer(36);
  ASSERT_OK(StoreCommand::Append(&block_, gather->outputs()[0], target, 0, 36)
                .status());
  ConstantPropagationPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_THAT(Kinds(), ElementsAre("load", "constant", "load", "load", "load",
                                   "concat", "store"));
  Evaluate();
  EXPECT_THAT(ReadAll<float>(target.get()),
              ElementsAre(103, 104, 105, 103, 104, 105, 109, 110, 111));
}

TEST_F(ConstantPassesTest, ComputedParamsAreLeftAlone) {
  Value* input = FloatConstant({4});
  DispatchCommand* dispatch = Dispatch(&host_, input, host_dispatch());
  Value* indices = Indices({1}, {2});
  ASSERT_OK(
      GatherCommand::Append(&block_, dispatch->outputs()[0], indices, 0)
          .status());
  absl::SetVLogLevel("constant_propagation_pass", 1);
  const std::string before = block_.DebugString();
  ConstantPropagationPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(block_.DebugString(), before);
  std::vector<std::string> log = TakeLog();
  ASSERT_THAT(log, ElementsAre(StartsWith("Unable to resolve constant gather ")));
  EXPECT_THAT(log[0], HasSubstr(" as the params are non-constant"));
}

TEST_F(ConstantPassesTest, GathersThatLoadsCannotReproduceAreLeftAlone) {
  struct Case {
    std::vector<int> indices_dims;
    std::vector<int32_t> indices;
    int axis;
  };
  for (const Case& c : {Case{{2}, {0, 2}, 1}, Case{{2, 2}, {0, 1, 1, 0}, 0},
                        Case{{1}, {5}, 0}, Case{{1}, {-1}, 0}}) {
    UnsafeArena arena(8192);
    ValueAllocator allocator(&arena);
    Block block(&arena, &allocator, 0);
    std::vector<float> data(15, 1.0f);
    Value* params = (*ConstantCommand::Append(
                         &block, TensorAttr(kFloat32, testing::MakeShape({5, 3})),
                         ArrayValue(absl::MakeConstSpan(data))))
                        ->outputs()[0];
    Value* indices =
        (*ConstantCommand::Append(
             &block, TensorAttr(kInt32, testing::MakeShape(c.indices_dims)),
             ArrayValue(absl::MakeConstSpan(c.indices))))
            ->outputs()[0];
    ASSERT_OK(GatherCommand::Append(&block, params, indices, c.axis).status());
    const std::string before = block.DebugString();
    ConstantPropagationPass pass;
    ASSERT_OK(pass.Run(&block));
    EXPECT_EQ(block.DebugString(), before) << c.axis;
  }
}

TEST_F(ConstantPassesTest, StoreIntoLoadedTensorBeforeGatherBlocksRewrite) {
  std::shared_ptr<Buffer> tensor = HostBuffer(60);
  LoadCommand* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({5, 3})), tensor, 0);
  Value* update = FloatConstant({5, 3});
  ASSERT_OK(StoreCommand::Append(&block_, update, tensor, 0, 60).status());
  ASSERT_OK(GatherCommand::Append(&block_, load->outputs()[0],
                                  Indices({1}, {0}), 0)
                .status());
  ConstantPropagationPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_THAT(Kinds(), ElementsAre("load", "constant", "store", "constant",
                                   "gather"));
}

TEST_F(ConstantPassesTest, UnplacedConstantFails) {
  Value* value = FloatConstant({2});
  ConstantAllocationPass pass;
  EXPECT_THAT(
      pass.Run(&block_),
      StatusIs(absl::StatusCode::kFailedPrecondition,
               StartsWith("ConstantAllocationPass requires that all commands "
                          "have been placed prior to running; command is "
                          "missing placement: ")));
  EXPECT_NE(value->buffer(), nullptr);
}

TEST_F(ConstantPassesTest, HostConstantIsCopiedOntoTheDeviceOnce) {
  Value* value = FloatConstant({4});
  Dispatch(&device_, value, device_dispatch());
  block_.commands().front()->set_queue(device_transfer());
  std::shared_ptr<Buffer> host_copy = value->buffer();
  ConstantAllocationPass pass;
  ASSERT_OK(pass.Run(&block_));
  ASSERT_NE(value->buffer(), host_copy);
  EXPECT_EQ(value->buffer()->allocated_buffer()->allocator(),
            device_.allocator());
  EXPECT_THAT(ReadAll<float>(value->buffer().get()), ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(TakeLog(),
              ElementsAre(StartsWith("Reallocated constant buffer from ")));
  std::shared_ptr<Buffer> device_copy = value->buffer();
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(value->buffer(), device_copy);
  EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(ConstantPassesTest, UsableConstantIsKept) {
  Value* value = FloatConstant({4});
  Dispatch(&host_, value, host_dispatch());
  PlaceAll(host_dispatch());
  std::shared_ptr<Buffer> buffer = *host_.allocator()->Allocate(
      MemoryType::kDeviceVisible,
      BufferUsage::kConstant | BufferUsage::kDispatch, 16);
  ASSERT_OK(value->MakeBuffer(buffer));
  ConstantAllocationPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(value->buffer(), buffer);
  EXPECT_THAT(TakeLog(), IsEmpty());
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
