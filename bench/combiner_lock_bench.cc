// ExecuteLocked of a short section against the same section under
// absl::Mutex, alone and with contending threads.
#include <cstdint>

#include "absl/synchronization/mutex.h"
#include "benchmark/benchmark.h"
#include "thread/fiber/scheduler_types.h"

namespace {

struct Shared {
  thread::internal::CombinerLock combiner;
  absl::Mutex mu;
  int64_t counter = 0;
};

Shared* shared = new Shared;

long Section(void* arg) {
  auto* s = static_cast<Shared*>(arg);
  return ++s->counter;
}

void BM_CombinerLock(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(shared->combiner.ExecuteLocked(&Section, shared));
  }
}
BENCHMARK(BM_CombinerLock)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_AbslMutex(benchmark::State& state) {
  for (auto _ : state) {
    absl::MutexLock l(&shared->mu);
    benchmark::DoNotOptimize(Section(shared));
  }
}
BENCHMARK(BM_AbslMutex)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
