#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/ir/cast_command.h"
#include "wordferry/device/inference/ir/discard_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/load_command.h"
#include "wordferry/device/inference/ir/reshape_command.h"
#include "wordferry/device/inference/ir/signal_events_command.h"
#include "wordferry/device/inference/ir/store_command.h"
#include "wordferry/device/inference/ir/wait_events_command.h"
#include "wordferry/device/inference/optimizer/cross_queue_transfer_insertion_pass.h"
#include "wordferry/device/inference/optimizer/dead_command_elimination_pass.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"
#include "wordferry/device/inference/optimizer/transient_allocation_pass.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class CrossQueueTest : public testing::OptimizerTest {
 protected:
  // A store of a fresh 4-float host value into `target`, on `queue`.
  Command* Store(DeviceQueue* queue, std::shared_ptr<Buffer> target,
                 float fill) {
    Value* value = ValueWithData<float>(
        TensorAttr(kFloat32, testing::MakeShape({4})),
        std::vector<float>(4, fill));
    Command* store = *StoreCommand::Append(&block_, value, target, 0, 16);
    store->set_queue(queue);
    return store;
  }

  // "kind@queue" of every command in order.
  std::vector<std::string> Layout() {
    std::vector<std::string> layout;
    for (Command* command : block_.commands()) {
      std::string text(Command::TypeToString(command->type()));
      text += "@" + command->queue()->name();
      if (command->type() == Command::kSignalEvents) {
        text += ":" + static_cast<SignalEventsCommand*>(command)
                          ->events()[0]->DebugString();
      } else if (command->type() == Command::kWaitEvents) {
        text += ":" + static_cast<WaitEventsCommand*>(command)
                          ->events()[0]->DebugString();
      }
      layout.push_back(text);
    }
    return layout;
  }
};

TEST_F(CrossQueueTest, QueueSwitchesGetEvents) {
  std::shared_ptr<Buffer> target = HostBuffer(64);
  std::shared_ptr<Buffer> a = Buffer::Subspan(target, 0, 16).value();
  Store(host_transfer(), a, 1);
  Store(host_transfer(), Buffer::Subspan(target, 16, 16).value(), 2);
  Store(host_dispatch(), Buffer::Subspan(target, 32, 16).value(), 3);
  Store(host_transfer(), Buffer::Subspan(target, 48, 16).value(), 4);
  CrossQueueTransferInsertionPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_THAT(Layout(),
              ElementsAre("store@host:t", "store@host:t",
                          "signal_events@host:t:e0", "wait_events@host:0:e0",
                          "store@host:0", "signal_events@host:0:e1",
                          "wait_events@host:t:e1", "store@host:t"));
  EXPECT_THAT(TakeLog(),
              ElementsAre("Inserting cross-queue sync point host:t => host:0",
                          "Inserting cross-queue sync point host:0 => host:t"));
  ResourceSet resources;
  EvaluationContext context{&resources};
  ASSERT_OK(block_.Evaluate(&context));
  EXPECT_THAT(ReadAll<float>(target.get()),
              ElementsAre(1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4));
}

TEST_F(CrossQueueTest, NoSwitchNoSyncPoint) {
  std::shared_ptr<Buffer> target = HostBuffer(16);
  // The first command starts the walk even without side effects.
  Value* value = ValueWithData<float>(
      TensorAttr(kFloat32, testing::MakeShape({4})), {1, 2, 3, 4});
  Command* reshape =
      *ReshapeCommand::Append(&block_, value, testing::MakeShape({2, 2}));
  reshape->set_queue(host_dispatch());
  Store(host_dispatch(), target, 1);
  Command* identity = *IdentityCommand::Append(&block_, value);
  ASSERT_OK(identity->outputs()[0]->MakeBuffer(value->buffer()));
  identity->set_queue(host_transfer());
  ASSERT_FALSE(identity->HasSideEffects());
  Store(host_dispatch(), target, 2);
  const std::string before = block_.DebugString();
  CrossQueueTransferInsertionPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(block_.DebugString(), before);
  EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(CrossQueueTest, BufferCopyElisionChangesNothing) {
  Store(host_transfer(), HostBuffer(16), 1);
  Store(host_dispatch(), HostBuffer(16), 1);
  const std::string before = block_.DebugString();
  BufferCopyElisionPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_EQ(block_.DebugString(), before);
}

using DeadCommandTest = CrossQueueTest;

TEST_F(DeadCommandTest, UnreadChainIsRemovedInOneRun) {
  Command* load = *LoadCommand::Append(
      &block_, TensorAttr(kFloat32, testing::MakeShape({4})), HostBuffer(16),
      0);
  Command* cast = *CastCommand::Append(&block_, load->outputs()[0], kFloat32,
                                       QuantizationParams());
  Dispatch(&host_, cast->outputs()[0], host_dispatch());
  DeadCommandEliminationPass pass;
  ASSERT_OK(pass.Run(&block_));
  EXPECT_TRUE(block_.commands().empty());
  EXPECT_THAT(TakeLog(),
              ElementsAre(StartsWith("Removing unused command: "),
                          StartsWith("Removing unused command: "),
                          StartsWith("Removing unused command: ")));
}

TEST_F(DeadCommandTest, CommandsWithOutsideEffectsStay) {
  ref_ptr<Event> event = make_ref<Event>("e");
  Store(host_transfer(), HostBuffer(16), 1);
  ASSERT_OK(SignalEventsCommand::Append(&block_, {event}).status());
  ASSERT_OK(WaitEventsCommand::Append(&block_, {event}, absl::ZeroDuration())
                .status());
  ASSERT_OK(DiscardCommand::Append(&block_, HostBuffer(16)).status());
  DeadCommandEliminationPass pass;
  ASSERT_OK(pass.Run(&block_));
  std::vector<std::string> kinds;
  for (Command* command : block_.commands()) {
    kinds.emplace_back(Command::TypeToString(command->type()));
  }
  EXPECT_THAT(kinds, ElementsAre("store", "signal_events", "wait_events"));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
