#include "wordferry/device/inference/command_buffer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/fence.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/optimizer/optimizer_test_util.h"
#include "wordferry/device/inference/optimizer/step_pipeline_test_util.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using util::testing::StatusIs;

class CommandBufferTest : public testing::OptimizerTest {
 protected:
  CommandBufferTest() { absl::SetVLogLevel("command_buffer", 2); }
  ~CommandBufferTest() override { absl::SetVLogLevel("command_buffer", 0); }

  std::shared_ptr<Buffer> Feed(const std::vector<float>& data) {
    std::shared_ptr<Buffer> buffer = HostBuffer(data.size() * 4);
    EXPECT_OK(buffer->WriteData(0, data.data(), data.size() * 4));
    return buffer;
  }
  std::shared_ptr<Buffer> Result(size_t length) {
    std::shared_ptr<Buffer> buffer = HostBuffer(length);
    std::vector<uint8_t> junk(length, 0xEE);
    EXPECT_OK(buffer->WriteData(0, junk.data(), length));
    results_.push_back(buffer);
    return buffer;
  }
  static TensorAttr Float(std::vector<int> dims) {
    return TensorAttr(kFloat32, testing::MakeShape(dims));
  }

  // Evaluates and waits on the fence; the evaluation's status.
  absl::Status EvaluateAndWait(CommandBuffer* buffer) {
    ref_ptr<Fence> fence = make_ref<Fence>("test");
    absl::Status status = buffer->Evaluate(fence.get());
    if (status.ok()) {
      WaitHandle handle = fence->OnNotify();
      absl::StatusOr<bool> done = handle.TryWait();
      EXPECT_TRUE(done.ok() && *done) << done.status();
    }
    return status;
  }

  std::vector<std::vector<uint8_t>> ResultBytes() {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& buffer : results_) {
      std::vector<uint8_t> data(buffer->byte_length());
      EXPECT_OK(buffer->ReadData(0, data.data(), data.size()));
      bytes.push_back(data);
    }
    return bytes;
  }
  template <typename T>
  std::vector<T> Read(size_t index) {
    return ReadAll<T>(results_[index].get());
  }

  std::vector<std::shared_ptr<Buffer>> results_;
};

TEST_F(CommandBufferTest, LevelZeroRunsOnlyPlacementAllocationAndTransfers) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_command_buffer_opt, 0);
  CommandBuffer buffer(&resolver_);
  auto encoder = std::make_unique<CommandEncoder>();
  TensorRef loaded = *encoder->Load(Float({2}), Feed({1, 2}), 0);
  std::shared_ptr<Buffer> result = Result(8);
  ASSERT_OK(encoder->Store(loaded, result, 0));
  ASSERT_OK(buffer.Merge(std::move(encoder)));
  TakeLog();
  ::testing::internal::CaptureStderr();
  ASSERT_OK(EvaluateAndWait(&buffer));
  const std::string dumps = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> log = TakeLog();
  EXPECT_THAT(Read<float>(0), ElementsAre(1, 2));
  std::vector<std::string> applied, skipped;
  for (const std::string& line : log) {
    if (line.rfind("Applying pass ", 0) == 0) applied.push_back(line);
    if (line.rfind("Skipping pass ", 0) == 0) skipped.push_back(line);
  }
  EXPECT_THAT(applied,
              ElementsAre("Applying pass DevicePlacementPass to commands...",
                          "Applying pass ConstantAllocationPass to commands...",
                          "Applying pass TransientAllocationPass to commands...",
                          "Applying pass CrossQueueTransferInsertionPass to "
                          "commands..."));
  EXPECT_EQ(skipped.size(), 10u);
  EXPECT_THAT(skipped, Contains("Skipping pass ConstantPropagationPass as it "
                                "requires at least --command_buffer_opt=1"));
  EXPECT_THAT(skipped, Contains("Skipping pass CommandFusionPass as it "
                                "requires at least --command_buffer_opt=2"));
  EXPECT_THAT(dumps, HasSubstr("Completed pass DevicePlacementPass:\n"));
  EXPECT_THAT(dumps, HasSubstr("Evaluating command buffer:\n"));
}

TEST_F(CommandBufferTest, TransientAllocationOptionsFollowTheLevel) {
  for (int level : {2, 3}) {
    absl::FlagSaver saver;
    absl::SetFlag(&FLAGS_command_buffer_opt, level);
    CommandBuffer buffer(&resolver_);
    auto encoder = std::make_unique<CommandEncoder>();
    TensorRef a = *encoder->Load(Float({4}), Feed({1, 2, 3, 4}), 0);
    TensorRef b = *encoder->Cast(a, kInt32);
    TensorRef c = *encoder->Cast(b, kFloat32);
    TensorRef d = *encoder->Reshape(c, testing::MakeShape({2, 2}));
    ASSERT_OK(encoder->Store(d, HostBuffer(16), 0));
    Block* block = encoder->block();
    ASSERT_OK(buffer.Merge(std::move(encoder)));
    ASSERT_OK(buffer.OptimizeBlock(block));
    if (level == 2) {
      EXPECT_GT(block->deferred_buffers().size(), 1u);
    } else {
      EXPECT_EQ(block->deferred_buffers().size(), 1u);
    }
  }
}

TEST_F(CommandBufferTest, ValidationBeforeThePassesRunsNoPass) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_command_buffer_validation, true);
  CommandBuffer buffer(&resolver_);
  auto encoder = std::make_unique<CommandEncoder>();
  TensorRef a = *encoder->Load(Float({2}), Feed({1, 2}), 0);
  TensorRef b = *encoder->Identity(a);
  TensorRef c = *encoder->Identity(b);
  ASSERT_OK(encoder->Store(c, HostBuffer(8), 0));
  Block* block = encoder->block();
  // The reader of b now comes before b's definition.
  ASSERT_OK(block->MoveCommandBefore(b.value()->definition(),
                                     c.value()->definition()));
  ASSERT_OK(buffer.Merge(std::move(encoder)));
  TakeLog();
  absl::Status status = EvaluateAndWait(&buffer);
  EXPECT_THAT(status.message(),
              HasSubstr("Validation failed on unoptimized input buffer"));
  EXPECT_THAT(TakeLog(), Not(Contains(HasSubstr("Applying pass "))));
}

TEST_F(CommandBufferTest, FailingPassStopsThePipeline) {
  CommandBuffer buffer(&resolver_);
  auto encoder = std::make_unique<CommandEncoder>();
  // A value that nothing defines and that has no buffer.
  Value* orphan = *encoder->block()->value_allocator()->Allocate(Float({2}));
  TensorRef copy = *encoder->Identity(TensorRef(orphan));
  ASSERT_OK(encoder->Store(copy, HostBuffer(8), 0));
  ASSERT_OK(buffer.Merge(std::move(encoder)));
  TakeLog();
  absl::Status status = EvaluateAndWait(&buffer);
  EXPECT_FALSE(status.ok());
  EXPECT_THAT(std::string(status.message()),
              ::testing::EndsWith(
                  "Optimization pass TransientAllocationPass failed"));
  EXPECT_THAT(TakeLog(), Not(Contains(HasSubstr(
                             "Applying pass CrossQueueTransferInsertionPass"))));
}

TEST_F(CommandBufferTest, PendingEncodersCombineInArrivalOrder) {
  CommandBuffer buffer(&resolver_);
  std::vector<Block*> blocks;
  std::vector<Command*> firsts;
  for (int i = 0; i < 3; ++i) {
    auto encoder = std::make_unique<CommandEncoder>();
    TensorRef a = *encoder->Load(Float({1}), Feed({1.0f * i}), 0);
    ASSERT_OK(encoder->Store(a, Result(4), 0));
    blocks.push_back(encoder->block());
    firsts.push_back(encoder->block()->commands().front());
    ASSERT_OK(buffer.Merge(std::move(encoder)));
  }
  absl::StatusOr<Block*> combined = buffer.CombinePendingBlocks();
  ASSERT_OK(combined.status());
  EXPECT_EQ(*combined, blocks[0]);
  std::vector<Command*> loads;
  for (Command* command : (*combined)->commands()) {
    if (command->type() == Command::kLoad) loads.push_back(command);
  }
  EXPECT_THAT(loads, ElementsAre(firsts[0], firsts[1], firsts[2]));
  ref_ptr<Fence> fence = make_ref<Fence>("combined");
  ASSERT_OK(buffer.EvaluateBlock(*combined, fence.get()));
  WaitHandle handle = fence->OnNotify();
  absl::StatusOr<bool> done = handle.TryWait();
  ASSERT_TRUE(done.ok() && *done);
  EXPECT_THAT(Read<float>(0), ElementsAre(0));
  EXPECT_THAT(Read<float>(2), ElementsAre(2));
}

TEST_F(CommandBufferTest, EmptyBlockNotifiesTheFenceOnTheDefaultQueue) {
  CommandBuffer buffer(&resolver_);
  ASSERT_OK(buffer.Merge(std::make_unique<CommandEncoder>()));
  ASSERT_OK(EvaluateAndWait(&buffer));
  // One-shot: nothing pending any more, and the fence is left alone.
  ref_ptr<Fence> untouched = make_ref<Fence>("untouched");
  ASSERT_OK(buffer.Evaluate(untouched.get()));
  EXPECT_FALSE(untouched->is_bound());

  DevicePlacementResolver empty;
  CommandBuffer unresolvable(&empty);
  ASSERT_OK(unresolvable.Merge(std::make_unique<CommandEncoder>()));
  ref_ptr<Fence> fence = make_ref<Fence>("none");
  EXPECT_THAT(unresolvable.Evaluate(fence.get()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "No drivers have been registered; unable to resolve "
                       "placement"));
}

TEST_F(CommandBufferTest, FenceKeepsUsedBuffersUntilWaitedOn) {
  CommandBuffer buffer(&resolver_);
  auto encoder = std::make_unique<CommandEncoder>();
  std::shared_ptr<Buffer> feed = Feed({5, 6});
  std::weak_ptr<Buffer> watched = feed;
  TensorRef a = *encoder->Load(Float({2}), std::move(feed), 0);
  ASSERT_OK(encoder->Store(a, Result(8), 0));
  ASSERT_OK(buffer.Merge(std::move(encoder)));
  ref_ptr<Fence> fence = make_ref<Fence>("keeps");
  ASSERT_OK(buffer.Evaluate(fence.get()));
  EXPECT_FALSE(watched.expired());
  WaitHandle handle = fence->OnNotify();
  absl::StatusOr<bool> done = handle.TryWait();
  ASSERT_TRUE(done.ok() && *done);
  EXPECT_TRUE(watched.expired());
  EXPECT_THAT(Read<float>(0), ElementsAre(5, 6));
}

// One submission touching every level-1 and level-2 rewrite; its results
// must not depend on the level.
class CommandBufferLevelsTest : public CommandBufferTest {
 protected:
  void Record(CommandBuffer* buffer) {
    std::vector<float> rows(12);
    for (int i = 0; i < 12; ++i) rows[i] = static_cast<float>(i);
    std::shared_ptr<Buffer> feed = Feed(rows);

    auto first = std::make_unique<CommandEncoder>();
    TensorRef x = *first->Load(Float({6, 2}), feed, 0);
    TensorRef x_again = *first->Load(Float({6, 2}), feed, 0);
    // Constant gather.
    std::vector<float> table(15);
    for (int i = 0; i < 15; ++i) table[i] = 0.5f * i;
    TensorRef params =
        *first->Constant(Float({5, 3}), ArrayValue(absl::MakeConstSpan(table)));
    ASSERT_OK(first->Store(*first->Gather(params, {4, 0}, 0), Result(24), 0));
    // Split and concat chains.
    std::vector<TensorRef> halves = *first->Split(x, {2, 4}, 0);
    std::vector<TensorRef> quarters = *first->Split(halves[1], {1, 3}, 0);
    ASSERT_OK(first->Store(
        *first->Concat({halves[0], quarters[0], quarters[1]}, 0), Result(48),
        0));
    ASSERT_OK(first->Store(*first->Concat({quarters[1], halves[0]}, 0),
                           Result(40), 0));
    std::vector<TensorRef> leading = *first->Split(x_again, {2, 1}, 0);
    std::vector<TensorRef> first_row = *first->Split(leading[0], std::vector<int>{1}, 0);
    ASSERT_OK(first->Store(first_row[0], Result(8), 0));
    ASSERT_OK(first->Store(leading[1], Result(8), 0));
    // Duplicate casts.
    TensorRef as_int = *first->Cast(x_again, kInt32);
    TensorRef as_int_again = *first->Cast(x_again, kInt32);
    ASSERT_OK(first->Store(as_int, Result(48), 0));
    ASSERT_OK(first->Store(as_int_again, Result(48), 0));
    // Redundant stores and loads, one read reinterpreting the bytes.
    std::shared_ptr<Buffer> scratch = HostBuffer(48);
    ASSERT_OK(first->Store(x, scratch, 0));
    ASSERT_OK(first->Store(x_again, scratch, 0));
    ASSERT_OK(first->Store(*first->Load(Float({12}), scratch, 0), Result(48),
                           0));
    std::shared_ptr<Buffer> int_scratch = HostBuffer(48);
    ASSERT_OK(first->Store(as_int, int_scratch, 0));
    ASSERT_OK(first->Store(*first->Load(Float({6, 2}), int_scratch, 0),
                           Result(48), 0));
    // A bitcast that only changes the scale, read by a cast.
    std::vector<uint8_t> quantized = {2, 4, 6, 8};
    std::shared_ptr<Buffer> quantized_feed = HostBuffer(4);
    ASSERT_OK(quantized_feed->WriteData(0, quantized.data(), 4));
    TensorRef q = *first->Load(
        TensorAttr(kUint8, testing::MakeShape({4}), QuantizationParams(0, 0.5)),
        quantized_feed, 0);
    TensorRef requantized =
        *first->Bitcast(q, kUint8, QuantizationParams(0, 0.25));
    ASSERT_OK(first->Store(*first->Cast(requantized, kFloat32), Result(16), 0));
    ASSERT_OK(buffer->Merge(std::move(first)));

    // A coalescible chain of three steps.
    auto second = std::make_unique<CommandEncoder>();
    std::vector<float> w = {0.5f, 2.0f};
    TensorRef weights =
        *second->Constant(Float({2}), ArrayValue(absl::MakeConstSpan(w)));
    TensorRef state = *second->Load(Float({2}), Feed({1, -1}), 0);
    std::shared_ptr<Buffer> inputs = Feed({1, 2, 3, 4, 5, 6});
    std::shared_ptr<Buffer> outputs = Result(24);
    for (int step = 0; step < 3; ++step) {
      TensorRef row = *second->Load(Float({1, 2}), inputs, step * 8);
      std::vector<TensorRef> out =
          *second->Dispatch(set_, std::vector<TensorRef>{weights, row, state},
                            DevicePlacement::FromString("host"));
      ASSERT_OK(second->Store(out[0], outputs, step * 8));
      state = out[1];
    }
    ASSERT_OK(second->Store(state, Result(8), 0));
    ASSERT_OK(buffer->Merge(std::move(second)));

    // Concats of concats.
    auto third = std::make_unique<CommandEncoder>();
    TensorRef a = *third->Load(Float({2, 1}), Feed({1, 2}), 0);
    TensorRef b = *third->Load(Float({2, 1}), Feed({3, 4}), 0);
    TensorRef u = *third->Load(Float({2, 1}), Feed({5, 6}), 0);
    TensorRef inner = *third->Concat({a, b}, 1);
    ASSERT_OK(third->Store(*third->Concat({u, inner, u}, 1), Result(32), 0));
    ASSERT_OK(buffer->Merge(std::move(third)));
  }

  std::vector<std::vector<uint8_t>> RunAtLevel(int level) {
    absl::FlagSaver saver;
    absl::SetFlag(&FLAGS_command_buffer_opt, level);
    results_.clear();
    CommandBuffer buffer(&resolver_);
    Record(&buffer);
    EXPECT_OK(EvaluateAndWait(&buffer));
    return ResultBytes();
  }

  std::shared_ptr<DeviceExecutableSet> set_ =
      *testing::LoadStepPipeline(&host_, {});
};

TEST_F(CommandBufferLevelsTest, EveryLevelGivesTheSameBytes) {
  const std::vector<std::vector<uint8_t>> reference = RunAtLevel(0);
  EXPECT_THAT(Read<float>(0), ElementsAre(6, 6.5, 7, 0, 0.5, 1));
  EXPECT_THAT(Read<float>(3), ElementsAre(0, 1));
  EXPECT_THAT(Read<float>(4), ElementsAre(4, 5));
  EXPECT_THAT(Read<int32_t>(5),
              ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_THAT(Read<float>(7),
              ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_THAT(Read<float>(9), ElementsAre(0.5, 1, 1.5, 2));
  // h = h * w + x per step from h = (1, -1), w = (0.5, 2).
  EXPECT_THAT(Read<float>(10), ElementsAre(1.5, 0, 3.75, 4, 6.875, 14));
  EXPECT_THAT(Read<float>(11), ElementsAre(6.875, 14));
  EXPECT_THAT(Read<float>(12), ElementsAre(5, 1, 3, 5, 6, 2, 4, 6));
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(RunAtLevel(level), reference);
  }
}

TEST_F(CommandBufferLevelsTest, DispatchesAreCoalescedFromLevelTwo) {
  for (int level : {1, 2}) {
    absl::FlagSaver saver;
    absl::SetFlag(&FLAGS_command_buffer_opt, level);
    results_.clear();
    const int before = host_.dispatch_count();
    CommandBuffer buffer(&resolver_);
    Record(&buffer);
    ASSERT_OK(EvaluateAndWait(&buffer));
    // Three steps over strides {1, 2}: one stride-2 dispatch and one single.
    EXPECT_EQ(host_.dispatch_count() - before, level == 1 ? 3 : 2);
  }
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
