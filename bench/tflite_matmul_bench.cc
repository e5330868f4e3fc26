// Single-operator FULLY_CONNECTED and BATCH_MATMUL models run through the
// interpreter's Invoke, beside a plain Eigen GEMM on the same shapes and data.
#include <Eigen/Core>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/writer/model_writer.h"

namespace {

using RowMatrix =
    Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

std::vector<float> Random(size_t n) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = dist(rng);
  return v;
}

struct Loaded {
  std::string bytes;
  std::unique_ptr<tflite::FlatBufferModel> model;
  std::unique_ptr<tflite::Interpreter> interpreter;
};

// FULLY_CONNECTED of a [batch, in] input against constant [units, in] weights.
std::unique_ptr<Loaded> FullyConnectedModel(int batch, int in, int units,
                                            const std::vector<float>& weights) {
  tflite::ModelWriter writer;
  const int x = writer.AddTensor(tflite::TensorType_FLOAT32, {batch, in}, "x");
  const int w = writer.AddTensor(tflite::TensorType_FLOAT32, {units, in}, "w",
                                 tflite::ModelWriter::Bytes(weights));
  const int y = writer.AddTensor(tflite::TensorType_FLOAT32, {batch, units}, "y");
  writer.AddBuiltinOperator(tflite::BuiltinOperator_FULLY_CONNECTED, {x, w}, {y});
  writer.SetInputs({x});
  writer.SetOutputs({y});
  auto loaded = std::make_unique<Loaded>();
  loaded->bytes = writer.Finish();
  loaded->model = tflite::FlatBufferModel::BuildFromBuffer(
      loaded->bytes.data(), loaded->bytes.size());
  tflite::ops::builtin::BuiltinOpResolver resolver;
  tflite::InterpreterBuilder(*loaded->model, resolver)(&loaded->interpreter);
  loaded->interpreter->AllocateTensors();
  return loaded;
}

std::unique_ptr<Loaded> BatchMatMulModel(const std::vector<int>& xs,
                                         const std::vector<int>& ys) {
  tflite::ModelWriter writer;
  const int x = writer.AddTensor(tflite::TensorType_FLOAT32, xs, "x");
  const int y = writer.AddTensor(tflite::TensorType_FLOAT32, ys, "y");
  const int o = writer.AddTensor(tflite::TensorType_FLOAT32, {1}, "o");
  writer.AddBuiltinOperator(tflite::BuiltinOperator_BATCH_MATMUL, {x, y}, {o});
  writer.SetInputs({x, y});
  writer.SetOutputs({o});
  auto loaded = std::make_unique<Loaded>();
  loaded->bytes = writer.Finish();
  loaded->model = tflite::FlatBufferModel::BuildFromBuffer(
      loaded->bytes.data(), loaded->bytes.size());
  tflite::ops::builtin::BuiltinOpResolver resolver;
  tflite::InterpreterBuilder(*loaded->model, resolver)(&loaded->interpreter);
  loaded->interpreter->AllocateTensors();
  return loaded;
}

void Fill(TfLiteTensor* t, const std::vector<float>& v) {
  std::copy(v.begin(), v.end(), t->data.f);
}

// Args: batch, in, units.
void BM_FullyConnectedInvoke(benchmark::State& state) {
  const int batch = state.range(0), in = state.range(1), units = state.range(2);
  auto loaded = FullyConnectedModel(batch, in, units,
                                    Random(static_cast<size_t>(units) * in));
  Fill(loaded->interpreter->tensor(0), Random(static_cast<size_t>(batch) * in));
  for (auto _ : state) {
    if (loaded->interpreter->Invoke() != kTfLiteOk) {
      state.SkipWithError("Invoke failed");
    }
    benchmark::DoNotOptimize(loaded->interpreter->tensor(2)->data.f[0]);
  }
  state.SetItemsProcessed(state.iterations() * 2 * batch * in * units);
}

void BM_FullyConnectedEigen(benchmark::State& state) {
  const int batch = state.range(0), in = state.range(1), units = state.range(2);
  const std::vector<float> w = Random(static_cast<size_t>(units) * in);
  const std::vector<float> x = Random(static_cast<size_t>(batch) * in);
  std::vector<float> y(static_cast<size_t>(batch) * units);
  Eigen::Map<const RowMatrix> xm(x.data(), batch, in);
  Eigen::Map<const RowMatrix> wm(w.data(), units, in);
  Eigen::Map<RowMatrix> ym(y.data(), batch, units);
  for (auto _ : state) {
    ym.noalias() = xm * wm.transpose();
    benchmark::DoNotOptimize(y.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * batch * in * units);
}

// Args: batch, m, k, n.
void BM_BatchMatMulInvoke(benchmark::State& state) {
  const int b = state.range(0), m = state.range(1), k = state.range(2),
            n = state.range(3);
  auto loaded = BatchMatMulModel({b, m, k}, {b, k, n});
  Fill(loaded->interpreter->tensor(0), Random(static_cast<size_t>(b) * m * k));
  Fill(loaded->interpreter->tensor(1), Random(static_cast<size_t>(b) * k * n));
  for (auto _ : state) {
    if (loaded->interpreter->Invoke() != kTfLiteOk) {
      state.SkipWithError("Invoke failed");
    }
    benchmark::DoNotOptimize(loaded->interpreter->tensor(2)->data.f[0]);
  }
  state.SetItemsProcessed(state.iterations() * 2 * b * m * k * n);
}

void BM_BatchMatMulEigen(benchmark::State& state) {
  const int b = state.range(0), m = state.range(1), k = state.range(2),
            n = state.range(3);
  const std::vector<float> x = Random(static_cast<size_t>(b) * m * k);
  const std::vector<float> y = Random(static_cast<size_t>(b) * k * n);
  std::vector<float> o(static_cast<size_t>(b) * m * n);
  for (auto _ : state) {
    for (int i = 0; i < b; ++i) {
      Eigen::Map<const RowMatrix> xm(x.data() + i * m * k, m, k);
      Eigen::Map<const RowMatrix> ym(y.data() + i * k * n, k, n);
      Eigen::Map<RowMatrix> om(o.data() + i * m * n, m, n);
      om.noalias() = xm * ym;
    }
    benchmark::DoNotOptimize(o.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * b * m * k * n);
}

void FullyConnectedShapes(benchmark::internal::Benchmark* b) {
  b->Args({1, 512, 2048})->Args({64, 512, 2048})->Args({16, 512, 8000});
}
void BatchMatMulShapes(benchmark::internal::Benchmark* b) {
  b->Args({8, 32, 64, 32})->Args({8, 64, 64, 64});
}

BENCHMARK(BM_FullyConnectedInvoke)->Apply(FullyConnectedShapes);
BENCHMARK(BM_FullyConnectedEigen)->Apply(FullyConnectedShapes);
BENCHMARK(BM_BatchMatMulInvoke)->Apply(BatchMatMulShapes);
BENCHMARK(BM_BatchMatMulEigen)->Apply(BatchMatMulShapes);

}  // namespace
