// The success path of status-returning code must cost nothing beyond the
// test; errors and disabled log lines should stay cheap.
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "benchmark/benchmark.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace {

absl::Status Succeed(int value) {
  if (value < 0) return util::InvalidArgumentErrorBuilder() << "negative " << value;
  return absl::OkStatus();
}

absl::Status Chain(int value) {
  RETURN_IF_ERROR(Succeed(value)) << "in Chain";
  return absl::OkStatus();
}

void BM_OkPath(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(Chain(value));
  }
}
BENCHMARK(BM_OkPath);

void BM_ErrorPath(benchmark::State& state) {
  int value = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(Chain(value));
  }
}
BENCHMARK(BM_ErrorPath);

void BM_DisabledVlog(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    VLOG(3) << "value " << ++value;
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_DisabledVlog);

}  // namespace
