// Matrix, element-wise, softmax, reduction and quantisation kernels run
// through the interpreter on single-operator models, against naive
// double-precision references.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"
#include "platform/tflite/model_summary.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/test_util.h"
#include "platform/tflite/writer/model_writer.h"

namespace tflite {
namespace ops {
namespace builtin {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::tflite::testing::CapturingReporter;

// One operator over writer-made tensors, built with the builtin resolver.
class OpModel {
 public:
  flatbuffers::FlatBufferBuilder& fbb() { return writer_.builder(); }

  int Input(TensorType type, std::vector<int> shape,
            const ModelWriter::Quantization* q = nullptr) {
    const int t = writer_.AddTensor(type, shape, "in" + std::to_string(n_++),
                                    "", q);
    inputs_.push_back(t);
    return t;
  }
  int Const(TensorType type, std::vector<int> shape, std::string data,
            const ModelWriter::Quantization* q = nullptr) {
    return writer_.AddTensor(type, shape, "c" + std::to_string(n_++), data, q);
  }
  int Output(TensorType type, std::vector<int> shape = {1},
             const ModelWriter::Quantization* q = nullptr) {
    const int t = writer_.AddTensor(type, shape, "out" + std::to_string(n_++),
                                    "", q);
    outputs_.push_back(t);
    return t;
  }
  void Op(BuiltinOperator op, std::vector<int> in, std::vector<int> out,
          BuiltinOptions type = BuiltinOptions_NONE,
          flatbuffers::Offset<void> options = 0, int version = 1) {
    writer_.AddBuiltinOperator(op, in, out, type, options, version);
  }

  // Builds and allocates.
  TfLiteStatus Build() {
    writer_.SetInputs(inputs_);
    writer_.SetOutputs(outputs_);
    bytes_ = writer_.Finish();
    model_ = FlatBufferModel::BuildFromBuffer(bytes_.data(), bytes_.size(),
                                              &reporter_);
    if (model_ == nullptr ||
        InterpreterBuilder(*model_, resolver_)(&interpreter_) != kTfLiteOk) {
      return kTfLiteError;
    }
    return interpreter_->AllocateTensors();
  }
  TfLiteStatus Invoke() { return interpreter_->Invoke(); }
  Interpreter& interpreter() { return *interpreter_; }
  const std::vector<std::string>& reports() const { return reporter_.reports; }
  std::string AllReports() const {
    std::string all;
    for (const auto& r : reporter_.reports) all += r + "\n";
    return all;
  }

  template <typename T>
  void Set(int t, const std::vector<T>& values) {
    TfLiteTensor* tensor = interpreter_->tensor(t);
    ASSERT_EQ(tensor->bytes, values.size() * sizeof(T));
    std::memcpy(tensor->data.raw, values.data(), tensor->bytes);
  }
  template <typename T>
  std::vector<T> Get(int t) {
    const TfLiteTensor* tensor = interpreter_->tensor(t);
    const T* p = reinterpret_cast<const T*>(tensor->data.raw_const);
    return std::vector<T>(p, p + NumElements(tensor));
  }
  std::vector<int> Shape(int t) {
    const TfLiteIntArray* dims = interpreter_->tensor(t)->dims;
    return std::vector<int>(dims->data, dims->data + dims->size);
  }

 private:
  ModelWriter writer_;
  BuiltinOpResolver resolver_;
  CapturingReporter reporter_;
  std::string bytes_;
  std::unique_ptr<FlatBufferModel> model_;
  std::unique_ptr<Interpreter> interpreter_;
  std::vector<int> inputs_, outputs_;
  int n_ = 0;
};

// Deterministic values in [-2, 2).
std::vector<float> Values(int64_t n, uint32_t seed) {
  std::vector<float> v(n);
  uint32_t s = seed * 2654435761u + 1;
  for (auto& x : v) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<float>((s >> 8) % 4000) / 1000.0f - 2.0f;
  }
  return v;
}

int64_t Count(const std::vector<int>& shape) {
  int64_t n = 1;
  for (int d : shape) n *= d;
  return n;
}

void ExpectNear(const std::vector<float>& got, const std::vector<double>& want,
                double rel = 1e-5) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << i;
      continue;
    }
    if (std::isinf(want[i])) {
      EXPECT_EQ(got[i], want[i]) << i;
      continue;
    }
    EXPECT_NEAR(got[i], want[i], rel * std::max(1.0, std::fabs(want[i])))
        << "element " << i;
  }
}

// Row-major strides of a shape.
std::vector<int64_t> Strides(const std::vector<int>& shape) {
  std::vector<int64_t> s(shape.size(), 1);
  for (int d = static_cast<int>(shape.size()) - 2; d >= 0; --d) {
    s[d] = s[d + 1] * shape[d + 1];
  }
  return s;
}

// Index into `shape` (right-aligned, broadcast) of the multi-index `idx` of
// a higher-rank output.
int64_t BroadcastIndex(const std::vector<int>& shape,
                       const std::vector<int>& idx) {
  const std::vector<int64_t> s = Strides(shape);
  int64_t at = 0;
  const size_t off = idx.size() - shape.size();
  for (size_t d = 0; d < shape.size(); ++d) {
    if (shape[d] != 1) at += idx[off + d] * s[d];
  }
  return at;
}

std::vector<int> Unravel(int64_t i, const std::vector<int>& shape) {
  std::vector<int> idx(shape.size());
  for (int d = static_cast<int>(shape.size()) - 1; d >= 0; --d) {
    idx[d] = static_cast<int>(i % shape[d]);
    i /= shape[d];
  }
  return idx;
}

// ------------------------------------------------------------ FULLY_CONNECTED

struct FcCase {
  std::vector<int> input;
  bool bias;
  bool keep_num_dims;
  ActivationFunctionType activation;
  std::vector<int> expected_shape;
};

TEST(FullyConnectedTest, AgreesWithNaiveLoops) {
  const int units = 4, in = 3;
  for (const FcCase& c : std::vector<FcCase>{
           {{2, 2, 3}, true, false, ActivationFunctionType_NONE, {4, 4}},
           {{2, 2, 3}, false, false, ActivationFunctionType_NONE, {4, 4}},
           {{2, 2, 3}, true, true, ActivationFunctionType_NONE, {2, 2, 4}},
           {{2, 2, 3}, false, true, ActivationFunctionType_RELU, {2, 2, 4}},
           {{1, 6}, true, false, ActivationFunctionType_RELU, {2, 4}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + " bias " +
                 std::to_string(c.bias) + " keep " +
                 std::to_string(c.keep_num_dims));
    const std::vector<float> x = Values(Count(c.input), 1);
    const std::vector<float> w = Values(units * in, 2);
    const std::vector<float> b = Values(units, 3);
    OpModel m;
    const int xi = m.Input(TensorType_FLOAT32, c.input);
    const int wi = m.Const(TensorType_FLOAT32, {units, in}, ModelWriter::Bytes(w));
    const int bi =
        c.bias ? m.Const(TensorType_FLOAT32, {units}, ModelWriter::Bytes(b)) : -1;
    const int yi = m.Output(TensorType_FLOAT32);
    m.Op(BuiltinOperator_FULLY_CONNECTED, {xi, wi, bi}, {yi},
         BuiltinOptions_FullyConnectedOptions,
         CreateFullyConnectedOptions(m.fbb(), c.activation,
                                     FullyConnectedOptionsWeightsFormat_DEFAULT,
                                     c.keep_num_dims)
             .Union());
    ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
    m.Set(xi, x);
    ASSERT_EQ(m.Invoke(), kTfLiteOk) << m.AllReports();
    EXPECT_EQ(m.Shape(yi), c.expected_shape);
    const int64_t batches = Count(c.input) / in;
    std::vector<double> want;
    for (int64_t r = 0; r < batches; ++r) {
      for (int u = 0; u < units; ++u) {
        double acc = c.bias ? b[u] : 0.0;
        for (int k = 0; k < in; ++k) acc += double(x[r * in + k]) * w[u * in + k];
        if (c.activation == ActivationFunctionType_RELU) acc = std::max(acc, 0.0);
        want.push_back(acc);
      }
    }
    ExpectNear(m.Get<float>(yi), want);
  }
}

// --------------------------------------------------------------- BATCH_MATMUL

struct BmmCase {
  std::vector<int> x, y;
  bool adj_x, adj_y;
  std::vector<int> expected;
};

TEST(BatchMatMulTest, AgreesWithNaiveLoops) {
  for (const BmmCase& c : std::vector<BmmCase>{
           {{3, 4}, {4, 2}, false, false, {3, 2}},
           {{2, 4, 3}, {2, 4, 5}, true, false, {2, 3, 5}},
           {{2, 3, 4}, {2, 5, 4}, false, true, {2, 3, 5}},
           {{4, 3}, {1, 2, 5, 4}, true, true, {1, 2, 3, 5}},
           {{2, 1, 3, 4}, {5, 4, 2}, false, false, {2, 5, 3, 2}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.x) + " x " +
                 ::testing::PrintToString(c.y));
    const std::vector<float> x = Values(Count(c.x), 4);
    const std::vector<float> y = Values(Count(c.y), 5);
    OpModel m;
    const int xi = m.Input(TensorType_FLOAT32, c.x);
    const int yi = m.Input(TensorType_FLOAT32, c.y);
    const int oi = m.Output(TensorType_FLOAT32);
    m.Op(BuiltinOperator_BATCH_MATMUL, {xi, yi}, {oi},
         BuiltinOptions_BatchMatMulOptions,
         CreateBatchMatMulOptions(m.fbb(), c.adj_x, c.adj_y).Union());
    ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
    m.Set(xi, x);
    m.Set(yi, y);
    ASSERT_EQ(m.Invoke(), kTfLiteOk) << m.AllReports();
    ASSERT_EQ(m.Shape(oi), c.expected);
    const int rank = static_cast<int>(c.expected.size());
    const int M = c.expected[rank - 2], N = c.expected[rank - 1];
    const int K = c.adj_x ? c.x[c.x.size() - 2] : c.x.back();
    const std::vector<int> xb(c.x.begin(), c.x.end() - 2);
    const std::vector<int> yb(c.y.begin(), c.y.end() - 2);
    std::vector<double> want;
    for (int64_t o = 0; o < Count(c.expected); ++o) {
      const std::vector<int> idx = Unravel(o, c.expected);
      const std::vector<int> batch(idx.begin(), idx.end() - 2);
      const int64_t xo = BroadcastIndex(xb, batch) * M * K;
      const int64_t yo = BroadcastIndex(yb, batch) * K * N;
      const int i = idx[rank - 2], j = idx[rank - 1];
      double acc = 0;
      for (int k = 0; k < K; ++k) {
        const float xv = c.adj_x ? x[xo + k * M + i] : x[xo + i * K + k];
        const float yv = c.adj_y ? y[yo + j * K + k] : y[yo + k * N + j];
        acc += double(xv) * yv;
      }
      want.push_back(acc);
    }
    ExpectNear(m.Get<float>(oi), want);
  }
}

// ------------------------------------------------------------------- binary

struct BinaryCase {
  BuiltinOperator op;
  std::vector<int> a, b, expected;
  std::function<double(double, double)> f;
};

TEST(BinaryTest, BroadcastsAndAgreesWithNaiveLoops) {
  auto add = [](double a, double b) { return a + b; };
  auto mul = [](double a, double b) { return a * b; };
  for (const BinaryCase& c : std::vector<BinaryCase>{
           {BuiltinOperator_ADD, {2, 3}, {3}, {2, 3}, add},
           {BuiltinOperator_MUL, {2, 1, 4}, {3, 1}, {2, 3, 4}, mul},
           {BuiltinOperator_ADD, {}, {2, 2}, {2, 2}, add},
           {BuiltinOperator_SUB, {2, 3}, {}, {2, 3},
            [](double a, double b) { return a - b; }},
           {BuiltinOperator_DIV, {1, 2, 1, 1, 2, 3}, {2, 1, 3}, {1, 2, 1, 2, 2, 3},
            [](double a, double b) { return a / b; }},
           {BuiltinOperator_SQUARED_DIFFERENCE, {4, 1}, {1, 5}, {4, 5},
            [](double a, double b) { return (a - b) * (a - b); }},
           {BuiltinOperator_MAXIMUM, {3, 2}, {2}, {3, 2},
            [](double a, double b) { return std::max(a, b); }},
           {BuiltinOperator_MINIMUM, {3, 2}, {3, 1}, {3, 2},
            [](double a, double b) { return std::min(a, b); }},
       }) {
    SCOPED_TRACE(std::string(EnumNameBuiltinOperator(c.op)) + " " +
                 ::testing::PrintToString(c.a) + " " +
                 ::testing::PrintToString(c.b));
    const std::vector<float> a = Values(Count(c.a), 6);
    const std::vector<float> b = Values(Count(c.b), 7);
    OpModel m;
    const int ai = m.Input(TensorType_FLOAT32, c.a);
    const int bi = m.Input(TensorType_FLOAT32, c.b);
    const int oi = m.Output(TensorType_FLOAT32);
    m.Op(c.op, {ai, bi}, {oi});
    ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
    m.Set(ai, a);
    m.Set(bi, b);
    ASSERT_EQ(m.Invoke(), kTfLiteOk) << m.AllReports();
    ASSERT_EQ(m.Shape(oi), c.expected);
    std::vector<double> want;
    for (int64_t o = 0; o < Count(c.expected); ++o) {
      const std::vector<int> idx = Unravel(o, c.expected);
      want.push_back(c.f(a[BroadcastIndex(c.a, idx)], b[BroadcastIndex(c.b, idx)]));
    }
    ExpectNear(m.Get<float>(oi), want);
  }
}

TEST(BinaryTest, FusedActivationAndFloatDivisionByZero) {
  OpModel m;
  const int a = m.Input(TensorType_FLOAT32, {4});
  const int b = m.Input(TensorType_FLOAT32, {4});
  const int o = m.Output(TensorType_FLOAT32);
  m.Op(BuiltinOperator_DIV, {a, b}, {o}, BuiltinOptions_DivOptions,
       CreateDivOptions(m.fbb(), ActivationFunctionType_RELU6).Union());
  ASSERT_EQ(m.Build(), kTfLiteOk);
  m.Set<float>(a, {1, -1, 3, 0});
  m.Set<float>(b, {0, 0, 2, 0});
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  const std::vector<float> out = m.Get<float>(o);
  EXPECT_EQ(out[0], 6.0f);  // +inf clamped
  EXPECT_EQ(out[1], 0.0f);  // -inf clamped
  EXPECT_EQ(out[2], 1.5f);
  EXPECT_TRUE(std::isnan(out[3]));
}

TEST(BinaryTest, Int32ArithmeticTruncatesAndDivisionByZeroFails) {
  OpModel m;
  const int a = m.Input(TensorType_INT32, {5});
  const int b = m.Input(TensorType_INT32, {5});
  const int d = m.Output(TensorType_INT32);
  const int s = m.Output(TensorType_INT32);
  m.Op(BuiltinOperator_DIV, {a, b}, {d});
  m.Op(BuiltinOperator_ADD, {a, b}, {s}, BuiltinOptions_AddOptions,
       CreateAddOptions(m.fbb(), ActivationFunctionType_RELU).Union());
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set<int32_t>(a, {7, -7, 7, INT32_MIN, 5});
  m.Set<int32_t>(b, {2, 2, -2, -1, -9});
  ASSERT_EQ(m.Invoke(), kTfLiteOk) << m.AllReports();
  EXPECT_THAT(m.Get<int32_t>(d), ElementsAre(3, -3, -3, INT32_MIN, 0));
  EXPECT_THAT(m.Get<int32_t>(s), ElementsAre(9, 0, 5, INT32_MAX, 0));
  m.Set<int32_t>(b, {2, 0, 1, 1, 1});
  EXPECT_EQ(m.Invoke(), kTfLiteError);
  EXPECT_THAT(m.AllReports(), HasSubstr("DIV: division by zero"));
}

// -------------------------------------------------------------------- unary

struct UnaryCase {
  BuiltinOperator op;
  std::function<double(double)> f;
  bool positive_only = false;
  BuiltinOptions options_type = BuiltinOptions_NONE;
  bool approximate = false;
};

TEST(UnaryTest, EveryKernelAgreesWithDoubleReference) {
  const double kSqrt2OverPi = std::sqrt(2.0 / M_PI);
  for (const UnaryCase& c : std::vector<UnaryCase>{
           {BuiltinOperator_RSQRT, [](double x) { return 1 / std::sqrt(x); }, true},
           {BuiltinOperator_SQRT, [](double x) { return std::sqrt(x); }, true},
           {BuiltinOperator_EXP, [](double x) { return std::exp(x); }},
           {BuiltinOperator_LOG, [](double x) { return std::log(x); }, true},
           {BuiltinOperator_TANH, [](double x) { return std::tanh(x); }},
           {BuiltinOperator_LOGISTIC, [](double x) { return 1 / (1 + std::exp(-x)); }},
           {BuiltinOperator_RELU, [](double x) { return std::max(x, 0.0); }},
           {BuiltinOperator_NEG, [](double x) { return -x; }},
           {BuiltinOperator_SIN, [](double x) { return std::sin(x); }},
           {BuiltinOperator_COS, [](double x) { return std::cos(x); }},
           {BuiltinOperator_GELU,
            [](double x) { return 0.5 * x * (1 + std::erf(x / std::sqrt(2.0))); },
            false, BuiltinOptions_GeluOptions, false},
           {BuiltinOperator_GELU,
            [&](double x) {
              return 0.5 * x *
                     (1 + std::tanh(kSqrt2OverPi * (x + 0.044715 * x * x * x)));
            },
            false, BuiltinOptions_GeluOptions, true},
       }) {
    SCOPED_TRACE(EnumNameBuiltinOperator(c.op));
    std::vector<float> x = Values(24, 8);
    if (c.positive_only) {
      for (float& v : x) v = std::fabs(v) + 0.01f;
    }
    OpModel m;
    const int xi = m.Input(TensorType_FLOAT32, {2, 3, 4});
    const int yi = m.Output(TensorType_FLOAT32);
    flatbuffers::Offset<void> options = 0;
    if (c.options_type == BuiltinOptions_GeluOptions) {
      options = CreateGeluOptions(m.fbb(), c.approximate).Union();
    }
    m.Op(c.op, {xi}, {yi}, c.options_type, options);
    ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
    m.Set(xi, x);
    ASSERT_EQ(m.Invoke(), kTfLiteOk);
    EXPECT_EQ(m.Shape(yi), std::vector<int>({2, 3, 4}));
    std::vector<double> want;
    for (float v : x) want.push_back(c.f(v));
    ExpectNear(m.Get<float>(yi), want);
  }
}

// ------------------------------------------------------------------ softmax

TEST(SoftmaxTest, BetaOneAndZeroAndLogSoftmax) {
  const std::vector<float> x = Values(12, 9);
  for (float beta : {1.0f, 0.0f}) {
    SCOPED_TRACE(beta);
    OpModel m;
    const int xi = m.Input(TensorType_FLOAT32, {3, 4});
    const int yi = m.Output(TensorType_FLOAT32);
    m.Op(BuiltinOperator_SOFTMAX, {xi}, {yi}, BuiltinOptions_SoftmaxOptions,
         CreateSoftmaxOptions(m.fbb(), beta).Union());
    ASSERT_EQ(m.Build(), kTfLiteOk);
    m.Set(xi, x);
    ASSERT_EQ(m.Invoke(), kTfLiteOk);
    std::vector<double> want;
    for (int r = 0; r < 3; ++r) {
      double sum = 0;
      for (int i = 0; i < 4; ++i) sum += std::exp(beta * double(x[r * 4 + i]));
      for (int i = 0; i < 4; ++i) want.push_back(std::exp(beta * double(x[r * 4 + i])) / sum);
    }
    ExpectNear(m.Get<float>(yi), want);
  }
  OpModel m;
  const int xi = m.Input(TensorType_FLOAT32, {3, 4});
  const int yi = m.Output(TensorType_FLOAT32);
  m.Op(BuiltinOperator_LOG_SOFTMAX, {xi}, {yi});
  ASSERT_EQ(m.Build(), kTfLiteOk);
  m.Set(xi, x);
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  std::vector<double> want;
  for (int r = 0; r < 3; ++r) {
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += std::exp(double(x[r * 4 + i]));
    for (int i = 0; i < 4; ++i) want.push_back(x[r * 4 + i] - std::log(sum));
  }
  ExpectNear(m.Get<float>(yi), want);
}

// --------------------------------------------------------------- reductions

struct ReduceCase {
  BuiltinOperator op;
  bool keep_dims;
  std::vector<int> expected_shape;
};

TEST(ReduceTest, AxesNegativeAndRepeatedWithAndWithoutKeepDims) {
  // Input [2,3,4], axes {-1, 1, 1}: reduce dims 1 and 2.
  const std::vector<float> x = Values(24, 10);
  for (const ReduceCase& c : std::vector<ReduceCase>{
           {BuiltinOperator_MEAN, true, {2, 1, 1}},
           {BuiltinOperator_SUM, false, {2}},
           {BuiltinOperator_REDUCE_MAX, true, {2, 1, 1}},
           {BuiltinOperator_REDUCE_MAX, false, {2}},
       }) {
    SCOPED_TRACE(std::string(EnumNameBuiltinOperator(c.op)) +
                 (c.keep_dims ? " keep" : ""));
    OpModel m;
    const int xi = m.Input(TensorType_FLOAT32, {2, 3, 4});
    const int ai = m.Const(TensorType_INT32, {3},
                           ModelWriter::Bytes<int32_t>({-1, 1, 1}));
    const int yi = m.Output(TensorType_FLOAT32);
    m.Op(c.op, {xi, ai}, {yi}, BuiltinOptions_ReducerOptions,
         CreateReducerOptions(m.fbb(), c.keep_dims).Union());
    ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
    m.Set(xi, x);
    ASSERT_EQ(m.Invoke(), kTfLiteOk);
    EXPECT_EQ(m.Shape(yi), c.expected_shape);
    std::vector<double> want;
    for (int b = 0; b < 2; ++b) {
      double sum = 0, max = -INFINITY;
      for (int i = 0; i < 12; ++i) {
        sum += x[b * 12 + i];
        max = std::max(max, double(x[b * 12 + i]));
      }
      want.push_back(c.op == BuiltinOperator_MEAN  ? sum / 12
                     : c.op == BuiltinOperator_SUM ? sum
                                                   : max);
    }
    ExpectNear(m.Get<float>(yi), want);
  }
}

TEST(ReduceTest, Int32SumAndMaxAndAxesKnownOnlyAtInvoke) {
  OpModel m;
  const int xi = m.Input(TensorType_INT32, {2, 3});
  const int ai = m.Input(TensorType_INT32, {1});
  const int si = m.Output(TensorType_INT32);
  const int mi = m.Output(TensorType_INT32);
  m.Op(BuiltinOperator_SUM, {xi, ai}, {si});
  m.Op(BuiltinOperator_REDUCE_MAX, {xi, ai}, {mi});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set<int32_t>(xi, {1, -2, 3, -4, 5, -6});
  m.Set<int32_t>(ai, {0});
  ASSERT_EQ(m.Invoke(), kTfLiteOk) << m.AllReports();
  EXPECT_EQ(m.Shape(si), std::vector<int>({3}));
  EXPECT_THAT(m.Get<int32_t>(si), ElementsAre(-3, 3, -3));
  EXPECT_THAT(m.Get<int32_t>(mi), ElementsAre(1, 5, 3));
  m.Set<int32_t>(ai, {-1});
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  EXPECT_THAT(m.Get<int32_t>(si), ElementsAre(2, -5));
  m.Set<int32_t>(ai, {2});
  EXPECT_EQ(m.Invoke(), kTfLiteError);
  EXPECT_THAT(m.AllReports(), HasSubstr("SUM: axis 2 is outside the rank 2"));
}

// ------------------------------------------------------------- quantisation

ModelWriter::Quantization PerTensor(float scale, int64_t zero_point) {
  ModelWriter::Quantization q;
  q.scale = {scale};
  q.zero_point = {zero_point};
  return q;
}

TEST(QuantizeTest, Uint8RoundsHalvesAwayAndSaturates) {
  const ModelWriter::Quantization q = PerTensor(0.5f, 128);
  OpModel m;
  const int x = m.Input(TensorType_FLOAT32, {6});
  const int y = m.Output(TensorType_UINT8, {6}, &q);
  const int back = m.Output(TensorType_FLOAT32);
  m.Op(BuiltinOperator_QUANTIZE, {x}, {y});
  m.Op(BuiltinOperator_DEQUANTIZE, {y}, {back});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set<float>(x, {1.25f, -1000.0f, 1000.0f, NAN, -64.0f, 63.5f});
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  EXPECT_THAT(m.Get<uint8_t>(y), ElementsAre(131, 0, 255, 0, 0, 255));
  EXPECT_THAT(m.Get<float>(back),
              ElementsAre(1.5f, -64.0f, 63.5f, -64.0f, -64.0f, 63.5f));
}

TEST(QuantizeTest, RequantisesBetweenQuantisedTensors) {
  // The device layer's example: uint8 (zp 10, scale 0.5) 14 -> (zp 0, 0.25) 8.
  const ModelWriter::Quantization in_q = PerTensor(0.5f, 10);
  const ModelWriter::Quantization out_q = PerTensor(0.25f, 0);
  const ModelWriter::Quantization i16_q = PerTensor(1.0f, 0);
  OpModel m;
  const int x = m.Input(TensorType_UINT8, {3}, &in_q);
  const int y = m.Output(TensorType_UINT8, {3}, &out_q);
  const int z = m.Output(TensorType_INT8, {3}, &i16_q);
  m.Op(BuiltinOperator_QUANTIZE, {x}, {y});
  m.Op(BuiltinOperator_QUANTIZE, {x}, {z});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set<uint8_t>(x, {14, 0, 255});
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  EXPECT_THAT(m.Get<uint8_t>(y), ElementsAre(8, 0, 255));
  EXPECT_THAT(m.Get<int8_t>(z), ElementsAre(2, -5, 123));
}

TEST(DequantizeTest, Float16ConstantsAndPerAxisInt8) {
  ModelWriter::Quantization per_axis;
  per_axis.scale = {0.5f, 0.25f};
  per_axis.zero_point = {0, 0};
  per_axis.quantized_dimension = 0;
  OpModel m;
  // 1.0, -2.5, 65504 and the smallest subnormal as binary16.
  const int h = m.Const(TensorType_FLOAT16, {4},
                        ModelWriter::Bytes<uint16_t>({0x3c00, 0xc100, 0x7bff, 0x0001}));
  const int w = m.Const(TensorType_INT8, {2, 3},
                        ModelWriter::Bytes<int8_t>({2, -4, 6, 4, -8, 127}),
                        &per_axis);
  const int hf = m.Output(TensorType_FLOAT32);
  const int wf = m.Output(TensorType_FLOAT32);
  m.Op(BuiltinOperator_DEQUANTIZE, {h}, {hf}, BuiltinOptions_NONE, 0, 2);
  m.Op(BuiltinOperator_DEQUANTIZE, {w}, {wf});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  EXPECT_THAT(m.Get<float>(hf),
              ElementsAre(1.0f, -2.5f, 65504.0f, std::ldexp(1.0f, -24)));
  EXPECT_THAT(m.Get<float>(wf), ElementsAre(1.0f, -2.0f, 3.0f, 1.0f, -2.0f, 31.75f));
}

// Reference of a quantised operator: dequantise, compute in double,
// requantise with halves away from zero and saturation.
template <typename T>
T Requantize(double real, float scale, int32_t zero_point) {
  const double v = std::round(real / scale) + zero_point;
  return static_cast<T>(std::min<double>(std::numeric_limits<T>::max(),
                                         std::max<double>(std::numeric_limits<T>::min(), v)));
}

template <typename T>
void ExpectWithinOne(const std::vector<T>& got, const std::vector<T>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(std::abs(int(got[i]) - int(want[i])), 1) << "element " << i;
  }
}

TEST(HybridTest, FullyConnectedEqualsFloatKernelOnDequantisedWeights) {
  ModelWriter::Quantization per_channel;
  per_channel.scale = {0.02f, 0.03f, 0.01f};
  per_channel.zero_point = {0, 0, 0};
  const ModelWriter::Quantization per_tensor = PerTensor(0.015f, 0);
  const std::vector<int8_t> w = {10, -20, 30, 127, -128, 5, 0, 64, -64, 1, 2, 3};
  const std::vector<float> bias = {0.5f, -0.25f, 1.0f};
  for (const ModelWriter::Quantization* q :
       std::vector<const ModelWriter::Quantization*>{&per_channel, &per_tensor}) {
    SCOPED_TRACE(q->scale.size());
    OpModel m;
    const int x = m.Input(TensorType_FLOAT32, {2, 4});
    const int wi = m.Const(TensorType_INT8, {3, 4}, ModelWriter::Bytes(w), q);
    const int bi = m.Const(TensorType_FLOAT32, {3}, ModelWriter::Bytes(bias));
    const int y = m.Output(TensorType_FLOAT32);
    m.Op(BuiltinOperator_FULLY_CONNECTED, {x, wi, bi}, {y},
         BuiltinOptions_FullyConnectedOptions,
         CreateFullyConnectedOptions(m.fbb(), ActivationFunctionType_NONE,
                                     FullyConnectedOptionsWeightsFormat_DEFAULT,
                                     false, true)
             .Union());
    ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
    const std::vector<float> xv = Values(8, 11);
    m.Set(x, xv);
    ASSERT_EQ(m.Invoke(), kTfLiteOk);
    std::vector<double> want;
    for (int b = 0; b < 2; ++b) {
      for (int u = 0; u < 3; ++u) {
        double acc = bias[u];
        const float scale = q->scale.size() == 1 ? q->scale[0] : q->scale[u];
        for (int k = 0; k < 4; ++k) {
          acc += double(xv[b * 4 + k]) * float(scale * w[u * 4 + k]);
        }
        want.push_back(acc);
      }
    }
    ExpectNear(m.Get<float>(y), want);
  }
}

TEST(HybridTest, BatchMatMulWithConstantInt8SecondOperand) {
  const ModelWriter::Quantization q = PerTensor(0.125f, 0);
  const std::vector<int8_t> yv = {1, -2, 3, -4, 5, -6};
  OpModel m;
  const int x = m.Input(TensorType_FLOAT32, {2, 1, 3});
  const int y = m.Const(TensorType_INT8, {3, 2}, ModelWriter::Bytes(yv), &q);
  const int o = m.Output(TensorType_FLOAT32);
  m.Op(BuiltinOperator_BATCH_MATMUL, {x, y}, {o});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set<float>(x, {1, 2, 3, -1, 0, 1});
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  EXPECT_EQ(m.Shape(o), std::vector<int>({2, 1, 2}));
  // y = [[0.125,-0.25],[0.375,-0.5],[0.625,-0.75]]
  ExpectNear(m.Get<float>(o), {2.75, -3.5, 0.5, -0.5});
}

TEST(QuantizedTest, Uint8FullyConnectedMatchesFloatReference) {
  const ModelWriter::Quantization in_q = PerTensor(0.05f, 120);
  const ModelWriter::Quantization w_q = PerTensor(0.02f, 130);
  const ModelWriter::Quantization b_q = PerTensor(0.05f * 0.02f, 0);
  const ModelWriter::Quantization out_q = PerTensor(0.04f, 100);
  const std::vector<uint8_t> w = {0, 50, 100, 150, 200, 250, 255, 128, 129, 7, 90, 180};
  const std::vector<int32_t> bias = {500, -700, 1200};
  const std::vector<uint8_t> xv = {0, 60, 120, 255, 30, 200, 110, 140};
  OpModel m;
  const int x = m.Input(TensorType_UINT8, {2, 4}, &in_q);
  const int wi = m.Const(TensorType_UINT8, {3, 4}, ModelWriter::Bytes(w), &w_q);
  const int bi = m.Const(TensorType_INT32, {3}, ModelWriter::Bytes(bias), &b_q);
  const int y = m.Output(TensorType_UINT8, {2, 3}, &out_q);
  m.Op(BuiltinOperator_FULLY_CONNECTED, {x, wi, bi}, {y},
       BuiltinOptions_FullyConnectedOptions,
       CreateFullyConnectedOptions(m.fbb(), ActivationFunctionType_RELU).Union());
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set(x, xv);
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  std::vector<uint8_t> want;
  for (int b = 0; b < 2; ++b) {
    for (int u = 0; u < 3; ++u) {
      double acc = bias[u] * (0.05 * 0.02);
      for (int k = 0; k < 4; ++k) {
        acc += (0.05 * (xv[b * 4 + k] - 120)) * (0.02 * (w[u * 4 + k] - 130));
      }
      want.push_back(Requantize<uint8_t>(std::max(acc, 0.0), 0.04f, 100));
    }
  }
  ExpectWithinOne(m.Get<uint8_t>(y), want);
}

TEST(QuantizedTest, Int8FullyConnectedWithPerChannelWeights) {
  const ModelWriter::Quantization in_q = PerTensor(0.1f, -10);
  ModelWriter::Quantization w_q;
  w_q.scale = {0.01f, 0.02f};
  w_q.zero_point = {0, 0};
  const ModelWriter::Quantization out_q = PerTensor(0.05f, 5);
  const std::vector<int8_t> w = {127, -128, 3, 64, -1, -50};
  const std::vector<int32_t> bias = {100, -300};
  const std::vector<int8_t> xv = {-128, 0, 127, 20, -20, 90};
  OpModel m;
  const int x = m.Input(TensorType_INT8, {2, 3}, &in_q);
  const int wi = m.Const(TensorType_INT8, {2, 3}, ModelWriter::Bytes(w), &w_q);
  const int bi = m.Const(TensorType_INT32, {2}, ModelWriter::Bytes(bias));
  const int y = m.Output(TensorType_INT8, {2, 2}, &out_q);
  m.Op(BuiltinOperator_FULLY_CONNECTED, {x, wi, bi}, {y});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set(x, xv);
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  std::vector<int8_t> want;
  for (int b = 0; b < 2; ++b) {
    for (int u = 0; u < 2; ++u) {
      const double ws = w_q.scale[u];
      double acc = bias[u] * 0.1 * ws;
      for (int k = 0; k < 3; ++k) {
        acc += (0.1 * (xv[b * 3 + k] + 10)) * (ws * w[u * 3 + k]);
      }
      want.push_back(Requantize<int8_t>(acc, 0.05f, 5));
    }
  }
  ExpectWithinOne(m.Get<int8_t>(y), want);
}

TEST(QuantizedTest, AddAndLogisticMatchFloatReference) {
  const ModelWriter::Quantization a_q = PerTensor(0.1f, 3);
  const ModelWriter::Quantization b_q = PerTensor(0.07f, -5);
  const ModelWriter::Quantization s_q = PerTensor(0.15f, 0);
  const ModelWriter::Quantization l_q = PerTensor(1.0f / 256, -128);
  const std::vector<int8_t> av = {-128, -50, 0, 3, 60, 127};
  const std::vector<int8_t> bv = {100, -100, 7};
  OpModel m;
  const int a = m.Input(TensorType_INT8, {2, 3}, &a_q);
  const int b = m.Input(TensorType_INT8, {3}, &b_q);
  const int s = m.Output(TensorType_INT8, {2, 3}, &s_q);
  const int l = m.Output(TensorType_INT8, {2, 3}, &l_q);
  m.Op(BuiltinOperator_ADD, {a, b}, {s}, BuiltinOptions_AddOptions,
       CreateAddOptions(m.fbb(), ActivationFunctionType_RELU_N1_TO_1).Union());
  m.Op(BuiltinOperator_LOGISTIC, {a}, {l});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set(a, av);
  m.Set(b, bv);
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  std::vector<int8_t> want_s, want_l;
  for (int i = 0; i < 6; ++i) {
    const double x = 0.1 * (av[i] - 3);
    const double y = 0.07 * (bv[i % 3] + 5);
    want_s.push_back(Requantize<int8_t>(std::min(1.0, std::max(-1.0, x + y)), 0.15f, 0));
    want_l.push_back(Requantize<int8_t>(1 / (1 + std::exp(-x)), 1.0f / 256, -128));
  }
  ExpectWithinOne(m.Get<int8_t>(s), want_s);
  ExpectWithinOne(m.Get<int8_t>(l), want_l);
}

TEST(QuantizedTest, SoftmaxAndMeanOnUint8) {
  const ModelWriter::Quantization in_q = PerTensor(0.2f, 128);
  const ModelWriter::Quantization sm_q = PerTensor(1.0f / 256, 0);
  const ModelWriter::Quantization mean_q = PerTensor(0.1f, 128);
  const std::vector<uint8_t> xv = {100, 128, 140, 255, 0, 60};
  OpModel m;
  const int x = m.Input(TensorType_UINT8, {2, 3}, &in_q);
  const int axes = m.Const(TensorType_INT32, {1}, ModelWriter::Bytes<int32_t>({1}));
  const int sm = m.Output(TensorType_UINT8, {2, 3}, &sm_q);
  const int mean = m.Output(TensorType_UINT8, {2}, &mean_q);
  m.Op(BuiltinOperator_SOFTMAX, {x}, {sm}, BuiltinOptions_SoftmaxOptions,
       CreateSoftmaxOptions(m.fbb(), 1.0f).Union());
  m.Op(BuiltinOperator_MEAN, {x, axes}, {mean});
  ASSERT_EQ(m.Build(), kTfLiteOk) << m.AllReports();
  m.Set(x, xv);
  ASSERT_EQ(m.Invoke(), kTfLiteOk);
  std::vector<uint8_t> want_sm, want_mean;
  for (int r = 0; r < 2; ++r) {
    double sum = 0, total = 0;
    for (int i = 0; i < 3; ++i) {
      const double v = 0.2 * (xv[r * 3 + i] - 128);
      sum += std::exp(v);
      total += v;
    }
    for (int i = 0; i < 3; ++i) {
      want_sm.push_back(Requantize<uint8_t>(
          std::exp(0.2 * (xv[r * 3 + i] - 128)) / sum, 1.0f / 256, 0));
    }
    want_mean.push_back(Requantize<uint8_t>(total / 3, 0.1f, 128));
  }
  ExpectWithinOne(m.Get<uint8_t>(sm), want_sm);
  ExpectWithinOne(m.Get<uint8_t>(mean), want_mean);
}

// ----------------------------------------------------------------- bad input

struct BadModelCase {
  std::string name;
  std::function<void(OpModel&)> make;
  std::string report;
};

TEST(BadInputTest, ShapeAndFormatErrorsFailAtAllocateTensorsWithAReport) {
  const std::string f6 = ModelWriter::Bytes<float>(std::vector<float>(20));
  for (const BadModelCase& c : std::vector<BadModelCase>{
           {"fc inner size",
            [&](OpModel& m) {
              const int x = m.Input(TensorType_FLOAT32, {2, 3});
              const int w = m.Const(TensorType_FLOAT32, {4, 5}, f6);
              m.Op(BuiltinOperator_FULLY_CONNECTED, {x, w},
                   {m.Output(TensorType_FLOAT32)});
            },
            "FULLY_CONNECTED: weights [4,5] dimension 1 differs from the "
            "inner size of input [2,3]"},
           {"fc shuffled",
            [&](OpModel& m) {
              const int x = m.Input(TensorType_UINT8, {1, 16});
              const int w = m.Input(TensorType_UINT8, {4, 16});
              m.Op(BuiltinOperator_FULLY_CONNECTED, {x, w},
                   {m.Output(TensorType_UINT8)},
                   BuiltinOptions_FullyConnectedOptions,
                   CreateFullyConnectedOptions(
                       m.fbb(), ActivationFunctionType_NONE,
                       FullyConnectedOptionsWeightsFormat_SHUFFLED4x16INT8)
                       .Union());
            },
            "FULLY_CONNECTED: weights_format SHUFFLED4x16INT8 is not "
            "supported"},
           {"bmm k",
            [&](OpModel& m) {
              const int x = m.Input(TensorType_FLOAT32, {2, 3, 4});
              const int y = m.Input(TensorType_FLOAT32, {2, 5, 2});
              m.Op(BuiltinOperator_BATCH_MATMUL, {x, y},
                   {m.Output(TensorType_FLOAT32)});
            },
            "BATCH_MATMUL: operands [2,3,4] and [2,5,2] (adj_x 0, adj_y 0) "
            "differ in inner dimension or do not broadcast"},
           {"bmm batch",
            [&](OpModel& m) {
              const int x = m.Input(TensorType_FLOAT32, {2, 3, 4});
              const int y = m.Input(TensorType_FLOAT32, {3, 4, 2});
              m.Op(BuiltinOperator_BATCH_MATMUL, {x, y},
                   {m.Output(TensorType_FLOAT32)});
            },
            "do not broadcast"},
           {"bmm rank",
            [&](OpModel& m) {
              const int x = m.Input(TensorType_FLOAT32, {1, 1, 1, 1, 2, 3});
              const int y = m.Input(TensorType_FLOAT32, {3, 2});
              m.Op(BuiltinOperator_BATCH_MATMUL, {x, y},
                   {m.Output(TensorType_FLOAT32)});
            },
            "BATCH_MATMUL: operand ranks must be 2 to 5, got [1,1,1,1,2,3] "
            "and [3,2]"},
           {"add broadcast",
            [&](OpModel& m) {
              const int a = m.Input(TensorType_FLOAT32, {2, 3});
              const int b = m.Input(TensorType_FLOAT32, {4});
              m.Op(BuiltinOperator_ADD, {a, b}, {m.Output(TensorType_FLOAT32)});
            },
            "ADD: operands [2,3] and [4] do not broadcast"},
           {"add rank",
            [&](OpModel& m) {
              const int a = m.Input(TensorType_FLOAT32, {1, 1, 1, 1, 1, 1, 2});
              const int b = m.Input(TensorType_FLOAT32, {2});
              m.Op(BuiltinOperator_ADD, {a, b}, {m.Output(TensorType_FLOAT32)});
            },
            "exceed rank 6"},
           {"mean axis",
            [&](OpModel& m) {
              const int x = m.Input(TensorType_FLOAT32, {2, 3});
              const int axes =
                  m.Const(TensorType_INT32, {1}, ModelWriter::Bytes<int32_t>({5}));
              m.Op(BuiltinOperator_MEAN, {x, axes}, {m.Output(TensorType_FLOAT32)});
            },
            "MEAN: axis 5 is outside the rank 2 of input [2,3]"},
           {"int32 squared difference",
            [&](OpModel& m) {
              const int a = m.Input(TensorType_INT32, {2});
              m.Op(BuiltinOperator_SQUARED_DIFFERENCE, {a, a},
                   {m.Output(TensorType_INT32)});
            },
            "SQUARED_DIFFERENCE: unsupported types"},
           {"quantize per axis",
            [&](OpModel& m) {
              ModelWriter::Quantization q;
              q.scale = {0.5f, 0.5f};
              q.zero_point = {0, 0};
              const int x = m.Input(TensorType_FLOAT32, {2});
              m.Op(BuiltinOperator_QUANTIZE, {x},
                   {m.Output(TensorType_INT8, {2}, &q)});
            },
            "QUANTIZE: unsupported types"},
       }) {
    SCOPED_TRACE(c.name);
    OpModel m;
    c.make(m);
    EXPECT_EQ(m.Build(), kTfLiteError);
    EXPECT_THAT(m.AllReports(), HasSubstr(c.report));
  }
}

// -------------------------------------------------------------- real model

TEST(FixtureTest, BuiltinResolverLacksOnlyTheConvolutionFamily) {
  const std::string bytes = tflite::testing::ReadFile(
      tflite::testing::TestDataPath("selfie_segmentation.tflite"));
  auto model = FlatBufferModel::BuildFromBuffer(bytes.data(), bytes.size());
  ASSERT_NE(model, nullptr);
  BuiltinOpResolver resolver;
  const absl::Status status = CheckModelOperators(*model, resolver);
  EXPECT_EQ(status.code(), absl::StatusCode::kUnimplemented);
  EXPECT_EQ(status.message(),
            "Operators not supported: CONV_2D version 1, HARD_SWISH version 1, "
            "DEPTHWISE_CONV_2D version 1, AVERAGE_POOL_2D version 1, "
            "RESIZE_BILINEAR version 1, custom Convolution2DTransposeBias "
            "version 1");
}

}  // namespace
}  // namespace builtin
}  // namespace ops
}  // namespace tflite
