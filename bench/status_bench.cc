// The success path of status-returning code must cost nothing beyond the
// test; errors and disabled log lines should stay cheap. Beside each, what
// a user writes without the macros and builders: plain absl::Status with
// the test written out and the message joined by StrCat, and a log line
// behind a test of a global level.
#include <atomic>
#include <iostream>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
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

absl::Status SucceedPlain(int value) {
  if (value < 0) return absl::InvalidArgumentError(absl::StrCat("negative ", value));
  return absl::OkStatus();
}

absl::Status ChainPlain(int value) {
  absl::Status status = SucceedPlain(value);
  if (!status.ok()) {
    return absl::Status(status.code(),
                        absl::StrCat(status.message(), "; in Chain"));
  }
  return absl::OkStatus();
}

void BM_OkPathPlainStatus(benchmark::State& state) {
  int value = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(ChainPlain(value));
  }
}
BENCHMARK(BM_OkPathPlainStatus);

void BM_ErrorPathPlainStatus(benchmark::State& state) {
  int value = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(ChainPlain(value));
  }
}
BENCHMARK(BM_ErrorPathPlainStatus);

void BM_DisabledVlog(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    VLOG(3) << "value " << ++value;
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_DisabledVlog);

// A level another thread may change, read as a logging macro reads it.
std::atomic<int> plain_log_level{0};

void BM_DisabledPlainLevelTest(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    if (plain_log_level.load(std::memory_order_relaxed) >= 3) {
      std::clog << "value " << ++value << "\n";
    }
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_DisabledPlainLevelTest);

}  // namespace
