// A read of ThreadLocal<int> against the compiler's own thread_local, once a
// thread has its value; and a thread's first access (clone and table entry)
// against constructing the value.
#include <cstdint>
#include <memory>

#include "benchmark/benchmark.h"
#include "thread/thread_local.h"

namespace {

ThreadLocal<int64_t>* const var = new ThreadLocal<int64_t>;
thread_local int64_t native = 0;

void BM_ThreadLocalGet(benchmark::State& state) {
  var->set(1);
  int64_t sum = 0;
  for (auto _ : state) {
    sum += var->get();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ThreadLocalGet)->Threads(1)->Threads(4);

void BM_NativeThreadLocalGet(benchmark::State& state) {
  native = 1;
  int64_t sum = 0;
  for (auto _ : state) {
    sum += native;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NativeThreadLocalGet)->Threads(1)->Threads(4);

// A fresh variable per iteration: the first access takes the slow path.
void BM_ThreadLocalFirstAccess(benchmark::State& state) {
  for (auto _ : state) {
    ThreadLocal<int64_t> fresh;
    benchmark::DoNotOptimize(fresh.pointer());
  }
}
BENCHMARK(BM_ThreadLocalFirstAccess);

void BM_PlainAllocation(benchmark::State& state) {
  for (auto _ : state) {
    auto value = std::make_unique<int64_t>();
    benchmark::DoNotOptimize(value.get());
  }
}
BENCHMARK(BM_PlainAllocation);

}  // namespace
