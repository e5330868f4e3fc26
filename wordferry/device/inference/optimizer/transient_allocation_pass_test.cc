#include "wordferry/device/inference/optimizer/transient_allocation_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/scatter_update_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/optimizer/constant_allocation_pass.h"
#include "wordferry/device/inference/optimizer/device_placement_pass.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::util::testing::StatusIs;

constexpr uint32_t kAlias = TransientAllocationPass::kAliasBuffers;
constexpr uint32_t kArena = TransientAllocationPass::kUseArena;

class TransientAllocationPassTest : public testing::OptimizerTest {
 protected:
  Value* HostValue(int floats, float first = 0) {
    std::vector<float> data(floats);
    for (int i = 0; i < floats; ++i) data[i] = first + i;
    return ValueWithData<float>(
        TensorAttr(kFloat32, testing::MakeShape({floats})), data);
  }

  // A value made by a command that cannot alias its inputs.
  Value* Joined(float first) {
    Value* parts[] = {HostValue(2, first), HostValue(2, first + 2)};
    return (*ConcatCommand::Append(&block_, parts, 0))->outputs()[0];
  }

  Value* Identity(Value* input) {
    return (*IdentityCommand::Append(&block_, input))->outputs()[0];
  }

  Command* Store(Value* value, std::shared_ptr<Buffer> target) {
    return *StoreCommand::Append(&block_, value, target, 0,
                                 target->byte_length());
  }

  // scatter_update(data, [2], [50]) -> stored into `target`.
  Command* ScatterRowTwo(Value* data, std::shared_ptr<Buffer> target) {
    const std::vector<int32_t> rows = {2};
    Value* indices =
        (*ConstantCommand::Append(&block_,
                                  TensorAttr(kInt32, testing::MakeShape({1})),
                                  ArrayValue(absl::MakeConstSpan(rows))))
            ->outputs()[0];
    Command* scatter =
        *ScatterUpdateCommand::Append(&block_, data, indices, HostValue(1, 50));
    Store(scatter->outputs()[0], std::move(target));
    return scatter;
  }

  absl::Status Allocate(uint32_t options) {
    TransientAllocationPass pass(options);
    return pass.Run(&block_);
  }

  absl::Status Evaluate() {
    ResourceSet resources;
    EvaluationContext context{&resources};
    return block_.Evaluate(&context);
  }

  int CountLog(absl::string_view prefix) {
    int count = 0;
    for (const std::string& line : TakeLog()) {
      if (absl::StartsWith(line, prefix)) ++count;
    }
    return count;
  }
};

TEST_F(TransientAllocationPassTest, WithoutOptionsEveryValueGetsItsOwnBuffer) {
  Value* a = Identity(HostValue(4));
  Value* b = Identity(a);
  std::shared_ptr<Buffer> target = HostBuffer(16);
  Store(b, target);
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(0));
  ASSERT_THAT(block_.deferred_buffers(), SizeIs(2));
  EXPECT_EQ(a->buffer(), block_.deferred_buffers()[0]);
  EXPECT_EQ(b->buffer(), block_.deferred_buffers()[1]);
  EXPECT_EQ(a->buffer()->memory_type() & MemoryType::kTransient,
            MemoryType::kTransient);
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(target.get()), ElementsAre(0, 1, 2, 3));
}

TEST_F(TransientAllocationPassTest, ArenaReusesRangesAfterLastUse) {
  for (bool overlapping : {false, true}) {
    block_.~Block();
    new (&block_) Block(&arena_, &allocator_, 0);
    Value* first = Identity(HostValue(25));  // 100 bytes
    std::shared_ptr<Buffer> first_target = HostBuffer(100);
    Command* first_store = Store(first, first_target);
    Value* second = Identity(HostValue(75, 10));  // 300 bytes
    if (overlapping) {
      ASSERT_OK(block_.MoveCommandBefore(first_store,
                                         second->definition()));
    }
    std::shared_ptr<Buffer> second_target = HostBuffer(300);
    Store(second, second_target);
    PlaceAll(host_dispatch());
    ASSERT_OK(Allocate(kArena));
    ASSERT_THAT(block_.deferred_buffers(), SizeIs(1));
    EXPECT_EQ(first->buffer()->byte_offset(), 0u);
    EXPECT_EQ(second->buffer()->byte_offset(), overlapping ? 256u : 0u);
    EXPECT_EQ(block_.deferred_buffers()[0]->byte_length(),
              overlapping ? 768u : 512u);
    ASSERT_OK(Evaluate());
    EXPECT_EQ(ReadAll<float>(first_target.get())[24], 24);
    EXPECT_EQ(ReadAll<float>(second_target.get())[74], 84);
  }
}

TEST_F(TransientAllocationPassTest, PassThroughAliasesAtLastUseOnly) {
  Value* a = Identity(HostValue(4));
  Value* b = Identity(a);  // a's last use
  Store(b, HostBuffer(16));
  Value* c = Identity(HostValue(4));
  Value* d = Identity(c);  // c is read again below
  Store(c, HostBuffer(16));
  Store(d, HostBuffer(16));
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(kAlias | kArena));
  EXPECT_EQ(b->buffer(), a->buffer());
  EXPECT_NE(d->buffer(), c->buffer());
  EXPECT_FALSE(Value::AreBuffersIdentical(c, d));
  EXPECT_THAT(TakeLog(), Contains(StartsWith("Aliasing pass-through command ")));
}

TEST_F(TransientAllocationPassTest, StoredValueIsMadeInTheStoreTarget) {
  std::shared_ptr<Buffer> target = HostBuffer(16);
  Value* a = Joined(5);
  Store(a, target);
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(kAlias));
  EXPECT_EQ(a->buffer(), target);
  EXPECT_THAT(TakeLog(),
              Contains(StartsWith("Aliasing output buffer ")));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(target.get()), ElementsAre(5, 6, 7, 8));
}

TEST_F(TransientAllocationPassTest, InterveningLoadPreventsStoreAliasing) {
  std::shared_ptr<Buffer> target = HostBuffer(16);
  const std::vector<float> old_data = {1, 2, 3, 4};
  ASSERT_OK(target->WriteData(0, old_data.data(), 16));
  Value* a = Joined(5);
  Command* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({2})),
      Buffer::Subspan(target, 8, 8).value(), 0);
  std::shared_ptr<Buffer> saved = HostBuffer(8);
  Store(load->outputs()[0], saved);
  Store(a, target);
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(kAlias | kArena));
  EXPECT_NE(a->buffer(), target);
  std::vector<std::string> log = TakeLog();
  EXPECT_THAT(log, Contains(AllOf(StartsWith("Unable to alias output buffer "),
                                  HasSubstr(" as there exists an intervening "
                                            "load"))));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(saved.get()), ElementsAre(3, 4));
  EXPECT_THAT(ReadAll<float>(target.get()), ElementsAre(5, 6, 7, 8));
}

TEST_F(TransientAllocationPassTest, UnusableInputIsCopiedOnceForItsQueue) {
  Value* x = HostValue(4, 1);
  auto device_buffer = [this] {
    return *device_.allocator()->Allocate(
        MemoryType::kDeviceLocal,
        BufferUsage::kTransfer | BufferUsage::kMapping, 16);
  };
  std::shared_ptr<Buffer> first = device_buffer();
  std::shared_ptr<Buffer> second = device_buffer();
  Command* first_store = Store(x, first);
  Command* second_store = Store(x, second);
  PlaceAll(device_transfer());
  ASSERT_OK(Allocate(kAlias | kArena));
  std::vector<Command*> commands(block_.commands().begin(),
                                 block_.commands().end());
  ASSERT_THAT(commands, SizeIs(3));
  Command* copy = commands[0];
  EXPECT_EQ(copy->type(), Command::kIdentity);
  EXPECT_EQ(copy->queue(), device_transfer());
  EXPECT_EQ(copy->inputs()[0], x);
  EXPECT_EQ(first_store->inputs()[0], copy->outputs()[0]);
  EXPECT_EQ(second_store->inputs()[0], copy->outputs()[0]);
  std::vector<std::string> log = TakeLog();
  EXPECT_THAT(log, Contains(StartsWith(
                       "Reserved transient buffer for input allocation "
                       "requiring cross-queue copy: ")));
  EXPECT_THAT(log, Contains(StartsWith("Also replacing future use of ")));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(first.get()), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(ReadAll<float>(second.get()), ElementsAre(1, 2, 3, 4));
}

TEST_F(TransientAllocationPassTest, OutputReadOnAnotherQueueFallsBackToHost) {
  testing::TestDriverOptions options;
  options.name = "gpu";
  options.device_local = true;
  options.host_visible_device_memory = false;
  testing::TestDriver gpu(options);
  Value* x = HostValue(4);
  Command* identity = *IdentityCommand::Append(&block_, x);
  Store(identity->outputs()[0], HostBuffer(16));
  PlaceAll(host_transfer());
  identity->set_queue(gpu.transfer_queue());
  ASSERT_OK(Allocate(0));
  Value* output = identity->outputs()[0];
  EXPECT_EQ(output->buffer()->memory_type() &
                (MemoryType::kTransient | MemoryType::kHostLocal |
                 MemoryType::kDeviceVisible),
            MemoryType::kTransient | MemoryType::kHostLocal |
                MemoryType::kDeviceVisible);
  EXPECT_THAT(TakeLog(), Contains("Unable to allocate transient buffer on the "
                                  "device, falling back to host memory"));
}

TEST_F(TransientAllocationPassTest, LastUseDiscardsOnce) {
  Value* t = Identity(HostValue(4));
  Command* concat = *ConcatCommand::Append(&block_, {t, t}, 0);
  Store(concat->outputs()[0], HostBuffer(32));
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(kArena));
  EXPECT_EQ(CountLog("Discarded transient buffer after last use "), 2);
}

TEST_F(TransientAllocationPassTest, InputSharingTheOutputBufferIsKept) {
  Value* a = Identity(HostValue(4));
  Value* b = Identity(a);
  Value* c = Identity(HostValue(4));
  Command* concat = *ConcatCommand::Append(&block_, {b, c}, 0);
  Store(concat->outputs()[0], HostBuffer(32));
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(kAlias | kArena));
  ASSERT_EQ(b->buffer(), a->buffer());
  std::vector<std::string> log = TakeLog();
  int discards_of_a = 0;
  for (const std::string& line : log) {
    if (absl::StartsWith(line, "Discarded transient buffer after last use " +
                                   a->DebugStringShort())) {
      ++discards_of_a;
    }
  }
  EXPECT_EQ(discards_of_a, 0);
}

TEST_F(TransientAllocationPassTest, UnplacedCommandFailsAndAttachesNothing) {
  Value* a = Identity(HostValue(4));
  Identity(a);
  block_.commands().front()->set_queue(host_dispatch());
  EXPECT_THAT(Allocate(kArena),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       StartsWith("TransientAllocationPass requires that all "
                                  "commands have been placed prior to "
                                  "running; command is missing placement: ")));
  EXPECT_THAT(block_.deferred_buffers(), IsEmpty());
}

TEST_F(TransientAllocationPassTest, InputWithoutBufferFails) {
  Value* loose = NewValue({4});
  Identity(loose);
  PlaceAll(host_dispatch());
  EXPECT_THAT(Allocate(kAlias | kArena),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "TransientAllocationPass requires that every input has "
                       "a buffer; input without buffer: " +
                           loose->DebugStringShort()));
  EXPECT_THAT(block_.deferred_buffers(), IsEmpty());
}

// The scatter's data lives in memory the caller owns, either bound to the
// value or read in place by a load: updating in place would write into it.
TEST_F(TransientAllocationPassTest, ScatterLeavesACallersBufferUnchanged) {
  Value* bound = HostValue(4, 1);
  std::shared_ptr<Buffer> fed = HostBuffer(16);
  const std::vector<float> fed_data = {1, 2, 3, 4};
  ASSERT_OK(fed->WriteData(0, fed_data.data(), 16));
  Value* loaded = (*LoadCommand::Append(
                       &block_, TensorAttr(kFloat32, testing::MakeShape({4})),
                       fed, 0))
                      ->outputs()[0];
  std::shared_ptr<Buffer> from_bound = HostBuffer(16);
  std::shared_ptr<Buffer> from_loaded = HostBuffer(16);
  ScatterRowTwo(bound, from_bound);
  ScatterRowTwo(loaded, from_loaded);
  PlaceAll(host_dispatch());
  ASSERT_OK(BlockPass::Apply<ConstantAllocationPass>(&block_));
  ASSERT_OK(Allocate(kAlias | kArena));
  ASSERT_EQ(loaded->buffer(), fed);
  EXPECT_THAT(TakeLog(),
              Not(Contains(StartsWith("Aliasing scatter command "))));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(bound->buffer().get()), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(ReadAll<float>(fed.get()), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(ReadAll<float>(from_bound.get()), ElementsAre(1, 2, 50, 4));
  EXPECT_THAT(ReadAll<float>(from_loaded.get()), ElementsAre(1, 2, 50, 4));
}

TEST_F(TransientAllocationPassTest, ScatterUpdatesItsOwnTransientInPlace) {
  Value* data = Joined(5);
  std::shared_ptr<Buffer> target = HostBuffer(16);
  Command* scatter = ScatterRowTwo(data, target);
  PlaceAll(host_dispatch());
  ASSERT_OK(BlockPass::Apply<ConstantAllocationPass>(&block_));
  ASSERT_OK(Allocate(kAlias | kArena));
  EXPECT_EQ(scatter->outputs()[0]->buffer(), data->buffer());
  EXPECT_THAT(TakeLog(), Contains(StartsWith("Aliasing scatter command ")));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(target.get()), ElementsAre(5, 6, 50, 8));
}

// load B -> a; store x -> B; identity(a) -> c; store c -> D must leave B's
// old bytes in D.
TEST_F(TransientAllocationPassTest, StoreIntoLoadedBufferDoesNotReachLoad) {
  std::shared_ptr<Buffer> b = HostBuffer(16);
  const std::vector<float> old_data = {1, 2, 3, 4};
  ASSERT_OK(b->WriteData(0, old_data.data(), 16));
  std::shared_ptr<Buffer> d = HostBuffer(16);
  Command* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({4})), b, 0);
  Store(HostValue(4, 9), b);
  Value* c = Identity(load->outputs()[0]);
  Store(c, d);
  DevicePlacementPass placement(&resolver_);
  ASSERT_OK(placement.Run(&block_));
  ASSERT_OK(Allocate(kAlias | kArena));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(d.get()), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(ReadAll<float>(b.get()), ElementsAre(9, 10, 11, 12));
}

// f -> v; g reads a value loaded from T; store v -> T: v must not be made in
// T while the loaded value is still to be read.
TEST_F(TransientAllocationPassTest, StoreTargetHoldingALiveValueIsNotReused) {
  std::shared_ptr<Buffer> t = HostBuffer(16);
  const std::vector<float> old_data = {1, 2, 3, 4};
  ASSERT_OK(t->WriteData(0, old_data.data(), 16));
  std::shared_ptr<Buffer> saved = HostBuffer(16);
  Command* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({4})), t, 0);
  Value* v = Joined(9);
  Store(load->outputs()[0], saved);
  Store(v, t);
  PlaceAll(host_dispatch());
  ASSERT_OK(Allocate(kAlias | kArena));
  ASSERT_OK(Evaluate());
  EXPECT_THAT(ReadAll<float>(saved.get()), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(ReadAll<float>(t.get()), ElementsAre(9, 10, 11, 12));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
