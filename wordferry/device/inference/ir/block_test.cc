#include "wordferry/device/inference/ir/block.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_macros.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/ir/constant_command.h"
#include "wordferry/device/inference/ir/discard_command.h"
#include "wordferry/device/inference/ir/identity_command.h"
#include "wordferry/device/inference/ir/ir_test_util.h"
#include "wordferry/device/inference/ir/store_command.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::util::testing::StatusIs;
using testing::MakeShape;

// A command of two inputs and two outputs that does nothing.
class PairCommand : public Command {
 public:
  PairCommand(Block* block, int32_t ordinal, int input_count,
              int output_count)
      : Command(block, ordinal, kConcat, input_count, output_count) {}
  absl::Status Evaluate(DeviceQueue* queue) const override {
    return absl::OkStatus();
  }
};

class BlockTest : public testing::IrTest {
 protected:
  Value* NewValue() {
    auto value = allocator_.Allocate(TensorAttr(kFloat32, Shape()));
    EXPECT_TRUE(value.ok());
    return *value;
  }
  // An identity of a fresh undefined value.
  IdentityCommand* NewIdentity() {
    auto command = IdentityCommand::Append(&block_, NewValue());
    EXPECT_TRUE(command.ok());
    return *command;
  }
  std::vector<Command*> Commands() {
    std::vector<Command*> commands;
    for (Command* command : block_.commands()) commands.push_back(command);
    return commands;
  }
  std::vector<int> Ordinals() {
    std::vector<int> ordinals;
    for (Command* command : block_.commands()) {
      ordinals.push_back(command->ordinal());
    }
    return ordinals;
  }
};

TEST_F(BlockTest, CommandDebugTexts) {
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * constant,
      ConstantCommand::Append(&block_, TensorAttr(kFloat32, Shape()),
                              ScalarValue(kFloat32, {}, 0.5f)));
  EXPECT_EQ(constant->DebugStringShort(),
            "(    ) %c0.f32 = constant(0.5) //NO-OP//");
  IdentityCommand* identity = NewIdentity();
  testing::InlineHostQueue queue("q0");
  identity->set_queue(&queue);
  EXPECT_EQ(identity->DebugStringShort(), "[  q0] %v2.f32 = identity(%v1.f32)");
  EXPECT_THAT(identity->DebugStringLong(),
              StartsWith("[  q0] %v2.f32 = identity(%v1.f32)\n"
                         "   in[0]: %v1.f32 {float32 []}\n"
                         "  out[0]: %v2.f32 {float32 []}\n"));
  testing::InlineHostQueue long_name("queue5");
  identity->set_queue(&long_name);
  EXPECT_THAT(identity->DebugStringShort(), StartsWith("[queue5] "));
  identity->set_queue(nullptr);
  DevicePlacement placement;
  placement.driver = "tf";
  placement.queue = -2;
  identity->set_placement(placement);
  EXPECT_THAT(identity->DebugStringShort(), StartsWith("(tf:t) %v2"));

  // Two outputs are parenthesised; none leaves the kind name first.
  ASSERT_OK_AND_ASSIGN(PairCommand * pair,
                       block_.AppendCommand<PairCommand>(2, 2));
  pair->set_input(0, NewValue());
  pair->set_input(1, identity->outputs()[0]);
  pair->set_output(0, NewValue());
  pair->set_output(1, NewValue());
  EXPECT_EQ(pair->DebugStringShort(),
            "(    ) (%v4.f32, %v5.f32) = concat(%v3.f32, %v2.f32)");
  ASSERT_OK_AND_ASSIGN(DiscardCommand * discard,
                       DiscardCommand::Append(&block_, HostBuffer(4)));
  EXPECT_THAT(discard->DebugStringShort(), StartsWith("(    ) discard("));
  EXPECT_THAT(discard->DebugStringShort(), EndsWith(") //NO-OP//"));

  std::string json;
  VANTRx_strings::OStringStream out(&json);
  pair->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, StartsWith("{\"inputs\": [3, 2], \"outputs\": [{"));
  EXPECT_THAT(json, HasSubstr("}], \"id\": \""));
  EXPECT_THAT(json, EndsWith("\"type\": \"concat\", \"sideEffects\": true}"));
  json.clear();
  identity->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, EndsWith("\"devicePlacement\": \"tf:t\"}"));
  json.clear();
  constant->SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, EndsWith("\"type\": \"constant\"}"));
}

TEST_F(BlockTest, TypeNames) {
  const std::vector<std::string> names = {
      "load",    "store",  "discard", "constant", "identity",
      "bitcast", "cast",   "reshape", "gather",   "scatter_update",
      "concat",  "split",  "stack",   "unstack",  "dispatch",
      "print",   "signal_events", "wait_events"};
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    EXPECT_EQ(Command::TypeToString(static_cast<Command::Type>(i)), names[i]);
  }
}

TEST_F(BlockTest, BlockDebugTextsAndJson) {
  IdentityCommand* first = NewIdentity();
  ASSERT_OK(ConstantCommand::Append(&block_, TensorAttr(kInt32, Shape()),
                                    ScalarValue(kInt32, {}, 1))
                .status());
  ASSERT_OK(DiscardCommand::Append(&block_, HostBuffer(4)).status());
  ASSERT_OK(ConstantCommand::Append(&block_, TensorAttr(kInt32, Shape()),
                                    ScalarValue(kInt32, {}, 2))
                .status());
  IdentityCommand* last = NewIdentity();
  EXPECT_EQ(block_.DebugStringShort(),
            "block0:\n  " + first->DebugStringShort() + "...\n  " +
                last->DebugStringShort());
  EXPECT_THAT(block_.DebugString(),
              StartsWith("block0:\n" + first->DebugString()));
  EXPECT_THAT(block_.DebugString(), EndsWith(last->DebugString()));

  std::string json;
  VANTRx_strings::OStringStream out(&json);
  block_.SerializeDebugJson(&out);
  out.flush();
  EXPECT_THAT(json, StartsWith("{\"commands\": [\n{"));
  EXPECT_THAT(json, EndsWith("}]}"));
  EXPECT_THAT(json, HasSubstr("},\n{"));
}

TEST_F(BlockTest, MovesAndOrder) {
  IdentityCommand* a = NewIdentity();
  IdentityCommand* b = NewIdentity();
  IdentityCommand* c = NewIdentity();
  EXPECT_THAT(block_.MoveCommandBefore(b, b),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Attempting to insert a command before itself"));
  // Already following: nothing happens and the block stays clean.
  ASSERT_OK(block_.MoveCommandAfter(a, b));
  EXPECT_FALSE(block_.dirty());
  EXPECT_THAT(Commands(), ElementsAre(a, b, c));

  // A null position puts the command last; order questions renumber.
  ASSERT_OK(block_.MoveCommandBefore(nullptr, a));
  EXPECT_TRUE(block_.dirty());
  EXPECT_THAT(Commands(), ElementsAre(b, c, a));
  EXPECT_EQ(block_.CompareCommandOrder(c, a), -1);
  EXPECT_EQ(block_.CompareCommandOrder(a, b), 1);
  EXPECT_EQ(block_.CompareCommandOrder(a, a), 0);
  EXPECT_FALSE(block_.dirty());
  EXPECT_THAT(Ordinals(), ElementsAre(0, 1, 2));

  ASSERT_OK(block_.MoveCommandAfter(b, a));
  EXPECT_THAT(Commands(), ElementsAre(b, a, c));

  // A position in another block is refused.
  Block other(&arena_, &allocator_, 1);
  ASSERT_OK_AND_ASSIGN(IdentityCommand * foreign,
                       IdentityCommand::Append(&other, NewValue()));
  EXPECT_THAT(block_.MoveCommandBefore(foreign, a),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "position is not within the block"));
}

TEST_F(BlockTest, RenumberInRange) {
  std::vector<IdentityCommand*> commands;
  for (int i = 0; i < 4; ++i) commands.push_back(NewIdentity());
  // Numbers first..last, then goes on while the rest would collide.
  block_.RenumberCommandsInRange(5, commands[0], commands[1]);
  EXPECT_THAT(Ordinals(), ElementsAre(5, 6, 7, 8));
  // Stops when the command after `last` is already higher.
  block_.RenumberCommandsInRange(0, commands[0], commands[1]);
  EXPECT_THAT(Ordinals(), ElementsAre(0, 1, 7, 8));
  // Without a first, numbering starts at the front.
  block_.RenumberCommandsInRange(3, nullptr, commands[1]);
  EXPECT_THAT(Ordinals(), ElementsAre(3, 4, 7, 8));
  // A range of one command is left alone.
  block_.RenumberCommandsInRange(9, commands[2], commands[2]);
  EXPECT_THAT(Ordinals(), ElementsAre(3, 4, 7, 8));
}

TEST_F(BlockTest, ReplaceEraseAndRewire) {
  Value* a = NewValue();
  Value* b = NewValue();
  ASSERT_OK_AND_ASSIGN(PairCommand * pair,
                       block_.AppendCommand<PairCommand>(2, 2));
  pair->set_input(0, a);
  pair->set_input(1, a);
  EXPECT_EQ(a->uses().size(), 2);
  ASSERT_OK(block_.ReplaceValueUsage(a, b));
  EXPECT_EQ(pair->inputs()[0], b);
  EXPECT_EQ(pair->inputs()[1], b);
  EXPECT_TRUE(a->uses().empty());
  EXPECT_EQ(b->uses().size(), 2);

  ASSERT_OK_AND_ASSIGN(StoreCommand * store,
                       StoreCommand::Append(&block_, b, HostBuffer(4), 0, 4));
  ASSERT_OK(block_.EraseCommandIfUnused(store));
  IdentityCommand* used = NewIdentity();
  ASSERT_OK_AND_ASSIGN(IdentityCommand * reader,
                       IdentityCommand::Append(&block_, used->outputs()[0]));
  ASSERT_OK(block_.EraseCommandIfUnused(used));
  EXPECT_THAT(Commands(), ElementsAre(pair, store, used, reader));
  Value* unused_output = reader->outputs()[0];
  ASSERT_OK(block_.EraseCommandIfUnused(reader));
  EXPECT_THAT(Commands(), ElementsAre(pair, store, used));
  // Erasing detached both ends.
  EXPECT_TRUE(used->outputs()[0]->uses().empty());
  EXPECT_EQ(unused_output->definition(), nullptr);

  // The replacement takes the old command's place and ordinal.
  ASSERT_OK_AND_ASSIGN(IdentityCommand * replacement,
                       IdentityCommand::Append(&block_, b));
  const int old_ordinal = store->ordinal();
  ASSERT_OK(block_.ReplaceCommand(store, replacement));
  EXPECT_THAT(Commands(), ElementsAre(pair, replacement, used));
  EXPECT_EQ(replacement->ordinal(), old_ordinal);
  EXPECT_FALSE(block_.dirty());
}

TEST_F(BlockTest, EraseOfAnotherBlocksCommandStops) {
  Block other(&arena_, &allocator_, 1);
  ASSERT_OK_AND_ASSIGN(IdentityCommand * foreign,
                       IdentityCommand::Append(&other, NewValue()));
  EXPECT_DEATH(block_.EraseCommand(foreign).IgnoreError(),
               "Command is not within the block");
}

TEST_F(BlockTest, ValidateOrderAndDefinitions) {
  // Equal ordinals on consecutive commands pass.
  IdentityCommand* first = NewIdentity();
  Block other(&arena_, &allocator_, 1);
  ASSERT_OK_AND_ASSIGN(IdentityCommand * moved,
                       IdentityCommand::Append(&other, first->outputs()[0]));
  ASSERT_OK(block_.MoveCommandBeforeAndDirty(nullptr, moved));
  EXPECT_THAT(Ordinals(), ElementsAre(0, 0));
  // `first` reads a value nothing defines.
  EXPECT_THAT(block_.Validate(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Command input is used before it is defined; input: "
                       "%v0.f32, command:\n" +
                           first->DebugStringLong()));
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * constant,
      ConstantCommand::Append(&block_, TensorAttr(kFloat32, Shape()),
                              ScalarValue(kFloat32, {}, 1.0f)));
  first->set_input(0, constant->outputs()[0]);
  // Defined later than read.
  EXPECT_THAT(block_.Validate(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       HasSubstr("input: %c3.f32, command:\n")));
  ASSERT_OK(block_.MoveCommandBefore(first, constant));
  ASSERT_OK(block_.Validate());

  // A decrease is refused.
  ASSERT_OK_AND_ASSIGN(
      IdentityCommand * late,
      IdentityCommand::Append(&block_, constant->outputs()[0]));
  ASSERT_OK(block_.MoveCommandBeforeAndDirty(first, late));
  EXPECT_THAT(block_.Validate(),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       StartsWith("Command is out of order; last_ordinal=3 "
                                  "but command has 1:\n")));
}

TEST_F(BlockTest, ConnectionsAndDependencies) {
  Value* source = NewValue();
  ASSERT_OK_AND_ASSIGN(IdentityCommand * first,
                       IdentityCommand::Append(&block_, source));
  ASSERT_OK_AND_ASSIGN(
      IdentityCommand * second,
      IdentityCommand::Append(&block_, first->outputs()[0]));
  Value* end = second->outputs()[0];
  EXPECT_TRUE(Block::AreValuesConnected(source, end));
  EXPECT_TRUE(Block::AreValuesTriviallyConnected(source, end));
  EXPECT_TRUE(Block::AreValuesConnected(end, end));
  EXPECT_FALSE(Block::AreValuesConnected(end, source));
  EXPECT_TRUE(block_.HasDependency(source, second));
  EXPECT_FALSE(block_.HasDependency(end, first));
  EXPECT_FALSE(block_.HasDependency(first->outputs()[0], first));

  // A second reader: no longer a single use.
  ASSERT_OK(IdentityCommand::Append(&block_, source).status());
  EXPECT_FALSE(Block::AreValuesTriviallyConnected(source, end));
  EXPECT_TRUE(Block::AreValuesConnected(source, end));
}

TEST_F(BlockTest, MoveUsageTreeAfter) {
  Value* source = NewValue();
  ASSERT_OK_AND_ASSIGN(IdentityCommand * producer,
                       IdentityCommand::Append(&block_, source));
  ASSERT_OK_AND_ASSIGN(
      IdentityCommand * reader,
      IdentityCommand::Append(&block_, producer->outputs()[0]));
  ASSERT_OK_AND_ASSIGN(
      IdentityCommand * reader_of_reader,
      IdentityCommand::Append(&block_, reader->outputs()[0]));
  IdentityCommand* anchor = NewIdentity();
  ASSERT_OK(block_.MoveUsageTreeAfter(anchor, producer->outputs()[0]));
  EXPECT_THAT(Commands(),
              ElementsAre(producer, anchor, reader, reader_of_reader));
  EXPECT_THAT(Ordinals(), ElementsAre(0, 3, 4, 5));
  EXPECT_EQ(block_.CompareCommandOrder(anchor, reader), -1);
  EXPECT_EQ(block_.CompareCommandOrder(reader, reader_of_reader), -1);
}

TEST_F(BlockTest, MergeFrom) {
  IdentityCommand* mine = NewIdentity();
  Block other(&arena_, &allocator_, 1);
  ASSERT_OK_AND_ASSIGN(IdentityCommand * theirs,
                       IdentityCommand::Append(&other, NewValue()));
  auto deferred = std::make_shared<DeferredBuffer>(
      Allocator::host_local(), MemoryType::kHostLocal, MemoryAccess::kAll,
      BufferUsage::kTransfer, 4);
  ASSERT_OK(other.AttachDeferredBuffers({deferred}));
  ASSERT_OK(block_.MergeFrom(&other));
  EXPECT_THAT(Commands(), ElementsAre(mine, theirs));
  EXPECT_EQ(theirs->block(), &block_);
  EXPECT_TRUE(other.commands().empty());
  EXPECT_TRUE(other.deferred_buffers().empty());
  EXPECT_THAT(block_.deferred_buffers(), ElementsAre(deferred));
  EXPECT_TRUE(block_.dirty());
  ASSERT_OK(block_.Validate().code() == absl::StatusCode::kFailedPrecondition
                ? absl::OkStatus()
                : absl::InternalError("undefined inputs must fail"));
  EXPECT_THAT(Ordinals(), ElementsAre(0, 1));
}

TEST_F(BlockTest, EvaluationNeedsPlacement) {
  IdentityCommand* command = NewIdentity();
  ResourceSet resources;
  EvaluationContext context{&resources};
  EXPECT_THAT(block_.Evaluate(&context),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Command has not yet been placed; no target device "
                       "queue\n" +
                           command->DebugStringLong()));
}

TEST_F(BlockTest, DeferredBuffersAreBoundBeforeCommandsRun) {
  auto deferred = std::make_shared<DeferredBuffer>(
      Allocator::host_local(), MemoryType::kHostLocal, MemoryAccess::kAll,
      BufferUsage::kTransfer | BufferUsage::kMapping, 8);
  ASSERT_OK_AND_ASSIGN(
      ConstantCommand * constant,
      ConstantCommand::Append(&block_, TensorAttr(kInt32, Shape()),
                              ScalarValue(kInt32, {}, 7)));
  ASSERT_OK(StoreCommand::Append(&block_, constant->outputs()[0], deferred, 0,
                                 8)
                .status());
  ASSERT_OK(block_.AttachDeferredBuffers({deferred}));
  testing::InlineHostQueue queue("q0");
  PlaceAll(&queue);
  {
    ResourceSet resources;
    EvaluationContext context{&resources};
    ASSERT_OK(block_.Evaluate(&context));
    EXPECT_THAT(ReadAll<int32_t>(deferred.get()), ElementsAre(7, 7));
  }
}

// Erases every side-effect free command.
class DropNoOpsPass : public BlockPass {
 public:
  absl::Status Run(Block* block) override {
    std::vector<Command*> no_ops;
    for (Command* command : block->commands()) {
      if (!command->HasSideEffects()) no_ops.push_back(command);
    }
    for (Command* command : no_ops) {
      RETURN_IF_ERROR(block->EraseCommand(command));
    }
    return absl::OkStatus();
  }
};

TEST_F(BlockTest, PassesApplyToABlock) {
  IdentityCommand* kept = NewIdentity();
  ASSERT_OK(DiscardCommand::Append(&block_, HostBuffer(4)).status());
  ASSERT_OK(BlockPass::Apply<DropNoOpsPass>(&block_));
  EXPECT_THAT(Commands(), ElementsAre(kept));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
