#include "wordferry/device/inference/optimizer/device_placement_pass.h"

#include <memory>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/concat_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/signal_events_command.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::util::testing::StatusIs;

constexpr char kAlongsideHostConsumer[] =
    "Placed command alongside consumer on driver host queue host:0: ";

class DevicePlacementPassTest : public testing::OptimizerTest {
 protected:
  // load (host memory) -> identity -> reshape -> dispatch on `queue`.
  struct Chain {
    Command* load;
    Command* identity;
    Command* reshape;
    Command* dispatch;
  };
  Chain BuildChain(testing::TestDriver* driver, DeviceQueue* queue) {
    Chain chain;
    chain.load = *LoadCommand::Append(
        &block_, TensorAttr(kFloat32, testing::MakeShape({4})),
        IrTest::HostBuffer(16), 0);
    chain.identity =
        *IdentityCommand::Append(&block_, chain.load->outputs()[0]);
    chain.reshape = *ReshapeCommand::Append(
        &block_, chain.identity->outputs()[0], testing::MakeShape({4}));
    chain.dispatch = Dispatch(driver, chain.reshape->outputs()[0], queue);
    return chain;
  }
};

TEST_F(DevicePlacementPassTest, ChainFollowsItsDispatch) {
  Chain chain = BuildChain(&host_, host_dispatch());
  DevicePlacementPass pass(&resolver_);
  ASSERT_OK(pass.Run(&block_));
  for (Command* command : {chain.load, chain.identity, chain.reshape}) {
    EXPECT_EQ(command->queue(), host_dispatch()) << command->DebugString();
  }
  EXPECT_THAT(
      TakeLog(),
      ElementsAre(
          AllOf(StartsWith(kAlongsideHostConsumer), HasSubstr("reshape")),
          AllOf(StartsWith(kAlongsideHostConsumer), HasSubstr("identity")),
          AllOf(StartsWith(kAlongsideHostConsumer), HasSubstr("load"))));
}

TEST_F(DevicePlacementPassTest, DispatchQueueWithoutTransferUsesTransferQueue) {
  Chain chain = BuildChain(&device_, device_dispatch());
  DevicePlacementPass pass(&resolver_);
  ASSERT_OK(pass.Run(&block_));
  for (Command* command : {chain.load, chain.identity, chain.reshape}) {
    EXPECT_EQ(command->queue(), device_transfer()) << command->DebugString();
  }
  EXPECT_EQ(chain.dispatch->queue(), device_dispatch());
}

TEST_F(DevicePlacementPassTest, DeviceLocalLoadGoesToItsDriver) {
  std::shared_ptr<Buffer> buffer = *device_.allocator()->Allocate(
      MemoryType::kDeviceLocal, BufferUsage::kTransfer, 16);
  Command* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({4})), buffer, 0);
  Dispatch(&host_, load->outputs()[0], host_dispatch());
  DevicePlacementPass pass(&resolver_);
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(load->queue(), device_transfer());
  EXPECT_THAT(TakeLog(), ElementsAre(StartsWith(
                             "Placed device-local load/store to driver device "
                             "queue device:t: ")));
}

// Loads of two drivers' device memory, alternating: each goes to its own
// driver, however the one before it was resolved.
TEST_F(DevicePlacementPassTest, DeviceLocalLoadsOfTwoDriversAlternate) {
  testing::TestDriver other(DeviceOptions());
  resolver_.Register(&other);
  std::vector<Command*> loads;
  for (testing::TestDriver* driver : {&device_, &other, &other, &device_}) {
    std::shared_ptr<Buffer> buffer = *driver->allocator()->Allocate(
        MemoryType::kDeviceLocal, BufferUsage::kTransfer, 16);
    loads.push_back(*LoadCommand::Append(
        &block_, TensorAttr(kFloat32, testing::MakeShape({4})), buffer, 0));
    Dispatch(&host_, loads.back()->outputs()[0], host_dispatch());
  }
  DevicePlacementPass pass(&resolver_);
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(loads[0]->queue(), device_transfer());
  EXPECT_EQ(loads[1]->queue(), other.transfer_queue());
  EXPECT_EQ(loads[2]->queue(), other.transfer_queue());
  EXPECT_EQ(loads[3]->queue(), device_transfer());
}

TEST_F(DevicePlacementPassTest, FirstPlacedProducerWins) {
  Command* a = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({1})), HostBuffer(4),
      0);
  Command* b = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({1})), HostBuffer(4),
      0);
  a->set_queue(host_transfer());
  b->set_queue(host_dispatch());
  Command* concat = *ConcatCommand::Append(
      &block_, {b->outputs()[0], a->outputs()[0]}, 0);
  DevicePlacementPass pass(&resolver_);
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(concat->queue(), host_dispatch());
  EXPECT_THAT(TakeLog(), ElementsAre(StartsWith(
                             "Placed command alongside producer on driver "
                             "host queue host:0: ")));
}

TEST_F(DevicePlacementPassTest, LoneSignalIsDefaulted) {
  for (bool device_first : {false, true}) {
    UnsafeArena arena(4096);
    ValueAllocator allocator(&arena);
    Block block(&arena, &allocator, 0);
    DevicePlacementResolver resolver;
    resolver.Register(device_first ? static_cast<DeviceDriver*>(&device_)
                                   : &host_);
    Command* signal = *SignalEventsCommand::Append(
        &block, {make_ref<Event>("e")});
    signal->set_placement(DevicePlacement::FromString("other:t"));
    DevicePlacementPass pass(&resolver);
    ASSERT_OK(pass.Run(&block));
    EXPECT_EQ(signal->queue(),
              device_first ? device_transfer() : host_dispatch());
    EXPECT_EQ(signal->placement().ToString(), DevicePlacement().ToString());
    EXPECT_THAT(TakeLog(),
                ElementsAre(StartsWith("Defaulted placement of command to "
                                       "driver ")));
  }
}

TEST_F(DevicePlacementPassTest, PlacedBlockIsLeftAlone) {
  Command* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({1})), HostBuffer(4),
      0);
  load->set_queue(host_transfer());
  DevicePlacementPass pass(&resolver_);
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(load->queue(), host_transfer());
  EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(DevicePlacementPassTest, NoDriversFails) {
  DevicePlacementResolver empty;
  Command* signal =
      *SignalEventsCommand::Append(&block_, {make_ref<Event>("e")});
  DevicePlacementPass pass(&empty);
  EXPECT_THAT(pass.Run(&block_),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "No drivers have been registered; unable to resolve "
                       "placement"));
  EXPECT_EQ(signal->queue(), nullptr);
  // The pass link is free again after the failure.
  EXPECT_EQ(signal->pass_link.next, nullptr);
  EXPECT_EQ(signal->pass_link.prev, nullptr);
}

TEST_F(DevicePlacementPassTest, UnplacedDispatchAborts) {
  Chain chain = BuildChain(&host_, host_dispatch());
  chain.dispatch->set_queue(nullptr);
  DevicePlacementPass pass(&resolver_);
  EXPECT_DEATH(pass.TryPlacement(chain.dispatch).IgnoreError(),
               "DevicePlacementPass requires that all dispatch commands have "
               "been placed; unplaced command: ");
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
