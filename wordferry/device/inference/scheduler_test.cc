#include "wordferry/device/inference/scheduler.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using util::testing::IsOkAndHolds;
using util::testing::StatusIs;

constexpr char kDriverName[] = "scheduler_test";
constexpr int kOne[] = {1};

// A scheduler over one test driver whose executable "tag" copies its float
// input to its output and logs the value, or fails when the value is < 0.
class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    auto manager = std::make_shared<DeviceManager>();
    testing::TestDriverOptions options;
    options.name = kDriverName;
    auto driver = std::make_unique<testing::TestDriver>(options);
    driver_ = driver.get();
    EXPECT_OK(manager->RegisterDevice(std::move(driver)));
    driver_->RegisterKernel(
        "tag", 0,
        [this](absl::Span<const BufferBinding> inputs,
               absl::Span<const BufferBinding> outputs) -> absl::Status {
          float value = 0;
          RETURN_IF_ERROR(inputs[0].buffer->ReadData(0, &value, 4));
          if (value < 0) return absl::DataLossError("negative tag");
          absl::MutexLock lock(&mutex_);
          calls_.push_back(value);
          return outputs[0].buffer->WriteData(0, &value, 4);
        });
    scheduler_ = std::make_unique<Scheduler>(std::move(manager));
    testing::EdgeSpec in;
    in.name = "x";
    in.attr = testing::TensorAttrSpec{kFloat32, std::vector<int32_t>{1}, {}};
    testing::EdgeSpec out = in;
    out.name = "y";
    testing::VariantSpec variant;
    variant.inputs = {in};
    variant.outputs = {out};
    testing::ExecutableSpec executable;
    executable.name = "tag";
    executable.target = testing::TargetSpec{kDriverName, "", 0};
    executable.variants = {variant};
    testing::PipelineSpec pipeline;
    pipeline.name = "tag";
    pipeline.executables = {executable};
    auto set = testing::LoadExecutableSet(driver_, pipeline);
    EXPECT_OK(set.status());
    set_ = *std::move(set);
  }

  std::shared_ptr<Buffer> NewBuffer(float value) {
    auto buffer = driver_->allocator()->Allocate(
        MemoryType::kHostLocal | MemoryType::kDeviceVisible, BufferUsage::kAll,
        4);
    EXPECT_OK(buffer.status());
    EXPECT_OK((*buffer)->WriteData(0, &value, 4));
    return *std::move(buffer);
  }
  static float Read(Buffer* buffer) {
    float value = 0;
    EXPECT_OK(buffer->ReadData(0, &value, 4));
    return value;
  }

  // Dispatches "tag" over `value` and stores the result into `result`.
  std::unique_ptr<CommandEncoder> TagEncoder(float value,
                                             std::shared_ptr<Buffer> result) {
    auto encoder = std::make_unique<CommandEncoder>();
    const TensorAttr attr(kFloat32, Shape(kOne, 1));
    auto loaded = encoder->Load(attr, NewBuffer(value), 0);
    EXPECT_OK(loaded.status());
    auto outputs = encoder->Dispatch(set_, {*loaded},
                                     DevicePlacement::FromString(kDriverName));
    EXPECT_OK(outputs.status());
    EXPECT_OK(encoder->Store((*outputs)[0], std::move(result), 0));
    return encoder;
  }

  std::vector<float> Calls() {
    absl::MutexLock lock(&mutex_);
    return calls_;
  }

  testing::TestDriver* driver_ = nullptr;
  std::shared_ptr<DeviceExecutableSet> set_;
  absl::Mutex mutex_;
  std::vector<float> calls_;
  // Destroyed first: it waits for idle.
  std::unique_ptr<Scheduler> scheduler_;
};

TEST_F(SchedulerTest, EmptyEncoderIsSignalledAtOnceAndChangesNothing) {
  ASSERT_OK_AND_ASSIGN(
      WaitHandle handle,
      scheduler_->Submit(Scheduler::kDeferred,
                         std::make_unique<CommandEncoder>()));
  EXPECT_THAT(handle.TryWait(), IsOkAndHolds(true));
  // Nothing pending: a flush evaluates nothing, the scheduler is idle.
  EXPECT_OK(scheduler_->Flush());
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
  EXPECT_EQ(driver_->dispatch_count(), 0);
}

TEST_F(SchedulerTest, DeferredSubmissionsRunTogetherWhenOneIsWaitedOn) {
  auto first = NewBuffer(0);
  auto second = NewBuffer(0);
  ASSERT_OK_AND_ASSIGN(WaitHandle a,
                       scheduler_->Submit(Scheduler::kDeferred,
                                          TagEncoder(1, first)));
  ASSERT_OK_AND_ASSIGN(WaitHandle b,
                       scheduler_->Submit(Scheduler::kDeferred,
                                          TagEncoder(2, second)));
  EXPECT_THAT(Calls(), IsEmpty());
  // Pending submissions do not make the scheduler busy.
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
  WaitHandle* handles[] = {&a};
  ASSERT_OK(WaitHandle::WaitAll(handles, absl::InfiniteFuture()));
  EXPECT_THAT(Calls(), ElementsAre(1, 2));
  // Both shared one fence: the second is complete without another flush.
  EXPECT_THAT(b.TryWait(), IsOkAndHolds(true));
  EXPECT_EQ(Read(first.get()), 1);
  EXPECT_EQ(Read(second.get()), 2);
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
}

TEST_F(SchedulerTest, ImmediateSubmissionFlushesEarlierDeferredOnes) {
  ASSERT_OK_AND_ASSIGN(WaitHandle a,
                       scheduler_->Submit(Scheduler::kDeferred,
                                          TagEncoder(1, NewBuffer(0))));
  ASSERT_OK_AND_ASSIGN(WaitHandle b,
                       scheduler_->Submit(Scheduler::kImmediate,
                                          TagEncoder(2, NewBuffer(0))));
  EXPECT_THAT(Calls(), ElementsAre(1, 2));
  EXPECT_THAT(a.TryWait(), IsOkAndHolds(true));
  EXPECT_THAT(b.TryWait(), IsOkAndHolds(true));
}

TEST_F(SchedulerTest, ExecuteReturnsAfterTheCommandsRan) {
  auto result = NewBuffer(0);
  ASSERT_OK(scheduler_->Execute(TagEncoder(7, result)));
  EXPECT_EQ(Read(result.get()), 7);
  EXPECT_THAT(Calls(), ElementsAre(7));
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
}

TEST_F(SchedulerTest, FailedEvaluationIsReturnedAndLeavesTheSchedulerIdle) {
  EXPECT_THAT(scheduler_->Execute(TagEncoder(-1, NewBuffer(0))),
              StatusIs(absl::StatusCode::kDataLoss));
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
  // The scheduler keeps working.
  ASSERT_OK(scheduler_->Execute(TagEncoder(3, NewBuffer(0))));
  EXPECT_THAT(Calls(), ElementsAre(3));
}

TEST_F(SchedulerTest, WaitIdleCountsOnlyFlushedUnobservedSubmissions) {
  ASSERT_OK_AND_ASSIGN(WaitHandle deferred,
                       scheduler_->Submit(Scheduler::kDeferred,
                                          TagEncoder(1, NewBuffer(0))));
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
  ASSERT_OK(scheduler_->Flush());
  EXPECT_THAT(
      scheduler_->WaitIdle(absl::Now() + absl::Milliseconds(50)),
      StatusIs(absl::StatusCode::kDeadlineExceeded,
               "Deadline expired waiting for idle"));
  EXPECT_THAT(deferred.TryWait(), IsOkAndHolds(true));
  EXPECT_OK(scheduler_->WaitIdle(absl::InfinitePast()));
}

TEST(SchedulerCreateTest, UnknownDeviceTypeIsNotFound) {
  const std::vector<std::string> types = {"nosuch"};
  EXPECT_THAT(Scheduler::CreateForDeviceTypes(types),
              StatusIs(absl::StatusCode::kNotFound,
                       "Driver factory not registered: nosuch"));
}

TEST(SchedulerCreateTest, DriversComeFromTheRegistryInOrder) {
  static const bool registered = [] {
    testing::TestDriverOptions options;
    options.name = "scheduler_test_registered";
    return DeviceDriverRegistry::Get()
        ->Register("scheduler_test_registered",
                   testing::TestDriver::Factory(options))
        .ok();
  }();
  ASSERT_TRUE(registered);
  ASSERT_OK_AND_ASSIGN(Target target,
                       Target::FromParts("scheduler_test_registered", "",
                                         kFloat));
  const std::vector<Target> targets = {target};
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<Scheduler> scheduler,
                       Scheduler::CreateForTargets(targets));
  EXPECT_OK(scheduler->device_manager()->ResolvePlacement(
      DevicePlacement::FromString("scheduler_test_registered")));
  // A default-constructed scheduler starts without drivers.
  Scheduler empty;
  EXPECT_FALSE(empty.device_manager()
                   ->ResolvePlacement(DevicePlacement::FromString(
                       "scheduler_test_registered"))
                   .ok());
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
