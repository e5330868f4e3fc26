#include "wordferry/device/inference/optimizer/identity_simplification_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/ir/bitcast_command.h"
#include "wordferry/device/inference/ir/cast_command.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/split_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class IdentitySimplificationTest : public testing::OptimizerTest {
 protected:
  IdentitySimplificationTest() {
    absl::SetVLogLevel("identity_simplification_pass", 2);
  }
  ~IdentitySimplificationTest() override {
    absl::SetVLogLevel("identity_simplification_pass", 0);
  }

  // A store reading `value`, so that it has a reader.
  StoreCommand* Read(Value* value) {
    auto store = StoreCommand::Append(&block_, value, HostBuffer(64), 0,
                                      value->attr().shape.rank() == 0 ? 4 : 16);
    EXPECT_TRUE(store.ok()) << store.status();
    return *store;
  }
  std::vector<std::string> Run() {
    TakeLog();
    EXPECT_OK(BlockPass::Apply<IdentitySimplificationPass>(&block_));
    return TakeLog();
  }
};

TEST_F(IdentitySimplificationTest, IdentityReadersReadItsInput) {
  Value* x = NewValue({4});
  Value* y = (*IdentityCommand::Append(&block_, x))->outputs()[0];
  Value* z = (*IdentityCommand::Append(&block_, y))->outputs()[0];
  StoreCommand* first = Read(y);
  StoreCommand* second = Read(z);
  std::vector<std::string> log = Run();
  EXPECT_THAT(Kinds(), ElementsAre("store", "store"));
  EXPECT_EQ(first->inputs()[0], x);
  EXPECT_EQ(second->inputs()[0], x);
  EXPECT_THAT(log, Contains(HasSubstr("Simplifying pass-through ")));
}

TEST_F(IdentitySimplificationTest, ConversionsThatChangeNothingAreRemoved) {
  Value* x = NewValue({4});
  Value* same_cast =
      (*CastCommand::Append(&block_, x, kFloat32, QuantizationParams()))
          ->outputs()[0];
  Value* int_cast =
      (*CastCommand::Append(&block_, x, kInt32, QuantizationParams()))
          ->outputs()[0];
  Value* same_reshape =
      (*ReshapeCommand::Append(&block_, x, testing::MakeShape({4})))
          ->outputs()[0];
  Value* new_reshape =
      (*ReshapeCommand::Append(&block_, x, testing::MakeShape({2, 2})))
          ->outputs()[0];
  Value* bytes = NewValue({16}, kUint8);
  Value* bitcast =
      (*BitcastCommand::Append(
           &block_, bytes,
           TensorAttr(kUint8, bytes->attr().shape, QuantizationParams(0, 0.25))))
          ->outputs()[0];
  Value* one = (*ConcatCommand::Append(&block_, {x}, 0))->outputs()[0];
  Value* two = (*ConcatCommand::Append(&block_, {x, x}, 0))->outputs()[0];
  for (Value* value : {same_cast, int_cast, same_reshape, new_reshape,
                       bitcast, one, two}) {
    Read(value);
  }
  Run();
  // Bitcasts stay: their readers rely on the attributes they give.
  EXPECT_THAT(Kinds(), ElementsAre("cast", "reshape", "bitcast", "concat",
                                   "store", "store", "store", "store", "store",
                                   "store", "store"));
}

TEST_F(IdentitySimplificationTest, SplitConcatPassThrough) {
  Value* x = NewValue({4, 2});
  SplitCommand* split = *SplitCommand::Append(&block_, x, {1, 3}, 0);
  Value* a = split->outputs()[0];
  Value* b = split->outputs()[1];
  Value* joined = (*ConcatCommand::Append(&block_, {a, b}, 0))->outputs()[0];
  Value* swapped = (*ConcatCommand::Append(&block_, {b, a}, 0))->outputs()[0];
  StoreCommand* reader = Read(joined);
  StoreCommand* other = Read(swapped);
  std::vector<std::string> log = Run();
  EXPECT_EQ(reader->inputs()[0], x);
  EXPECT_EQ(other->inputs()[0], swapped);
  EXPECT_THAT(Kinds(), ElementsAre("split", "concat", "store", "store"));
  EXPECT_THAT(log, Contains(HasSubstr(
                       "Simplifying split->concat pass-through of ")));
}

TEST_F(IdentitySimplificationTest, CrossQueueIdentityStays) {
  Value* x = ValueWithData<float>(TensorAttr(kFloat32, testing::MakeShape({4})),
                                  {1, 2, 3, 4});
  IdentityCommand* identity = *IdentityCommand::Append(&block_, x);
  Value* y = identity->outputs()[0];
  auto device_buffer = device_.allocator()->Allocate(
      MemoryType::kDeviceLocal, BufferUsage::kDispatch | BufferUsage::kTransfer,
      16);
  ASSERT_OK(device_buffer.status());
  ASSERT_OK(y->MakeBuffer(*device_buffer));
  DispatchCommand* dispatch = Dispatch(&device_, y, device_dispatch());
  std::vector<std::string> log = Run();
  EXPECT_EQ(dispatch->inputs()[0], y);
  EXPECT_THAT(Kinds(), ElementsAre("identity", "dispatch"));
  EXPECT_THAT(log, ElementsAre(HasSubstr("as the identity introduces a "
                                         "cross-queue copy")));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
