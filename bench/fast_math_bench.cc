// The input engine's table-driven base-2 logarithm and exponent against the
// math library's, float and double, over the same inputs.
#include <cmath>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/input/engine/lib/internal/fast_math.h"

namespace {

using ::i18n_input::engine::FastMathDInstance;
using ::i18n_input::engine::FastMathInstance;

constexpr int kInputs = 4096;

// Positive arguments over many octaves, for the logarithms.
template <typename T>
std::vector<T> LogInputs() {
  std::vector<T> inputs;
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(static_cast<T>(std::ldexp(1.0 + (i % 997) / 997.0,
                                               i % 40 - 20)));
  }
  return inputs;
}

// Scores in log space, for the exponents.
template <typename T>
std::vector<T> ExpInputs() {
  std::vector<T> inputs;
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(static_cast<T>(-30.0 + 60.0 * i / kInputs));
  }
  return inputs;
}

template <typename T, typename F>
void RunOver(benchmark::State& state, const std::vector<T>& inputs, F f) {
  for (auto _ : state) {
    T sum = 0;
    for (T x : inputs) sum += f(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * inputs.size());
}

void BM_FastLog2Float(benchmark::State& state) {
  RunOver(state, LogInputs<float>(),
          [](float x) { return FastMathInstance.FastLog2(x); });
}
void BM_StdLog2Float(benchmark::State& state) {
  RunOver(state, LogInputs<float>(), [](float x) { return std::log2(x); });
}
void BM_FastExp2Float(benchmark::State& state) {
  RunOver(state, ExpInputs<float>(),
          [](float x) { return FastMathInstance.FastExp2(x); });
}
void BM_StdExp2Float(benchmark::State& state) {
  RunOver(state, ExpInputs<float>(), [](float x) { return std::exp2(x); });
}
void BM_FastLog2Double(benchmark::State& state) {
  RunOver(state, LogInputs<double>(),
          [](double x) { return FastMathDInstance.FastLog2(x); });
}
void BM_StdLog2Double(benchmark::State& state) {
  RunOver(state, LogInputs<double>(), [](double x) { return std::log2(x); });
}
void BM_FastExp2Double(benchmark::State& state) {
  RunOver(state, ExpInputs<double>(),
          [](double x) { return FastMathDInstance.FastExp2(x); });
}
void BM_StdExp2Double(benchmark::State& state) {
  RunOver(state, ExpInputs<double>(), [](double x) { return std::exp2(x); });
}

BENCHMARK(BM_FastLog2Float);
BENCHMARK(BM_StdLog2Float);
BENCHMARK(BM_FastExp2Float);
BENCHMARK(BM_StdExp2Float);
BENCHMARK(BM_FastLog2Double);
BENCHMARK(BM_StdLog2Double);
BENCHMARK(BM_FastExp2Double);
BENCHMARK(BM_StdExp2Double);

}  // namespace
