// A decoder-step-shaped submission (feed loads, a state gather, one
// dispatch, fetch stores) through the command buffer at optimisation levels
// 0 and 3, beside the same copies and dispatch issued straight on the queue.

#include <memory>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "benchmark/benchmark.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/command_buffer.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/fence.h"
#include "wordferry/device/inference/optimizer/step_pipeline_test_util.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr int kWidth = 64;
constexpr int kFeeds = 16;
constexpr int kStates = 8;

struct Setup {
  Setup() {
    resolver.Register(&driver);
    testing::StepPipelineOptions options;
    options.strides = {1};
    options.width = kWidth;
    set = *testing::LoadStepPipeline(&driver, options);
    for (int i = 0; i < kFeeds; ++i) {
      feeds.push_back(Host(kWidth * 4));
      fetches.push_back(Host(kWidth * 4));
    }
    weights = Host(kWidth * 4);
    row = Host(kWidth * 4);
    states = Host(kStates * kWidth * 4);
    state = Host(kWidth * 4);
    y = Host(kWidth * 4);
    h = Host(kWidth * 4);
  }

  std::shared_ptr<Buffer> Host(size_t length) {
    std::vector<float> data(length / 4, 0.25f);
    auto buffer = *driver.allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kMapping | BufferUsage::kDispatch,
        length);
    buffer->WriteData(0, data.data(), length).IgnoreError();
    return buffer;
  }

  testing::TestDriver driver;
  DevicePlacementResolver resolver;
  std::shared_ptr<DeviceExecutableSet> set;
  std::vector<std::shared_ptr<Buffer>> feeds, fetches;
  std::shared_ptr<Buffer> weights, row, states, state, y, h;
};

Setup& GetSetup() {
  static Setup* setup = new Setup;
  return *setup;
}

TensorAttr Row() {
  const int dims[] = {1, kWidth};
  return TensorAttr(kFloat32, Shape(dims, 2));
}
TensorAttr Vector() {
  const int dims[] = {kWidth};
  return TensorAttr(kFloat32, Shape(dims, 1));
}

void RecordAndEvaluate(Setup& setup, benchmark::State& bench) {
  CommandBuffer buffer(&setup.resolver);
  auto encoder = std::make_unique<CommandEncoder>();
  for (int i = 0; i < kFeeds; ++i) {
    TensorRef feed = *encoder->Load(Row(), setup.feeds[i], 0);
    encoder->Store(feed, setup.fetches[i], 0).IgnoreError();
  }
  const int states_dims[] = {kStates, kWidth};
  TensorRef table = *encoder->Load(
      TensorAttr(kFloat32, Shape(states_dims, 2)), setup.states, 0);
  TensorRef gathered = *encoder->Gather(table, std::vector<int>{3}, 0);
  TensorRef state = *encoder->Reshape(gathered, Vector().shape);
  TensorRef weights = *encoder->Load(Vector(), setup.weights, 0);
  TensorRef row = *encoder->Load(Row(), setup.row, 0);
  std::vector<TensorRef> out =
      *encoder->Dispatch(setup.set, std::vector<TensorRef>{weights, row, state},
                         DevicePlacement::FromString("test"));
  encoder->Store(out[0], setup.y, 0).IgnoreError();
  encoder->Store(out[1], setup.h, 0).IgnoreError();
  buffer.Merge(std::move(encoder)).IgnoreError();
  ref_ptr<Fence> fence = make_ref<Fence>("bench");
  absl::Status status = buffer.Evaluate(fence.get());
  if (!status.ok()) {
    bench.SkipWithError(status.ToString().c_str());
    return;
  }
  WaitHandle handle = fence->OnNotify();
  handle.TryWait().IgnoreError();
}

void BM_CommandBuffer(benchmark::State& bench) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_command_buffer_opt, static_cast<int>(bench.range(0)));
  Setup& setup = GetSetup();
  for (auto _ : bench) RecordAndEvaluate(setup, bench);
}
BENCHMARK(BM_CommandBuffer)->Arg(0)->Arg(3);

// The reference: the same copies and dispatch straight on the queue, into
// buffers allocated once.
void BM_DirectQueue(benchmark::State& bench) {
  Setup& setup = GetSetup();
  DeviceQueue* queue = setup.driver.dispatch_queues()[0];
  DeviceExecutable* executable =
      *setup.set->Find(DevicePlacement::FromString("test"));
  std::vector<std::shared_ptr<Buffer>> staging;
  for (int i = 0; i < kFeeds; ++i) staging.push_back(setup.Host(kWidth * 4));
  std::shared_ptr<Buffer> state = setup.Host(kWidth * 4);
  std::shared_ptr<Buffer> y = setup.Host(kWidth * 4);
  std::shared_ptr<Buffer> h = setup.Host(kWidth * 4);
  const BufferBinding inputs[] = {{setup.weights.get(), Vector()},
                                  {setup.row.get(), Row()},
                                  {state.get(), Vector()}};
  const BufferBinding outputs[] = {{y.get(), Row()}, {h.get(), Vector()}};
  for (auto _ : bench) {
    for (int i = 0; i < kFeeds; ++i) {
      queue->CopyBuffer(setup.feeds[i].get(), 0, staging[i].get(), 0,
                        kWidth * 4).IgnoreError();
      queue->CopyBuffer(staging[i].get(), 0, setup.fetches[i].get(), 0,
                        kWidth * 4).IgnoreError();
    }
    queue->CopyBuffer(setup.states.get(), 3 * kWidth * 4, state.get(), 0,
                      kWidth * 4).IgnoreError();
    DeviceQueue::DispatchRequest request;
    request.executable = executable;
    request.inputs = inputs;
    request.outputs = outputs;
    absl::Status status = queue->Dispatch(request);
    if (!status.ok()) {
      bench.SkipWithError(status.ToString().c_str());
      break;
    }
    queue->CopyBuffer(y.get(), 0, setup.y.get(), 0, kWidth * 4).IgnoreError();
    queue->CopyBuffer(h.get(), 0, setup.h.get(), 0, kWidth * 4).IgnoreError();
  }
}
BENCHMARK(BM_DirectQueue);

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
