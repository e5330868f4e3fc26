#include "platform/tflite/writer/copy_networks.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernel_util.h"
#include "platform/tflite/kernels/op_util.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"
#include "platform/tflite/schema_generated.h"

namespace tflite {
namespace copy_networks {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Float stand-ins for the arithmetic kernels the step networks use, added
// only where the builtin resolver has none yet.
namespace stand_in {

using ops::builtin::BroadcastIndices;
using ops::builtin::BroadcastShapes;
using ops::builtin::GetDims;
using ops::builtin::ResizeOutput;

template <bool kMul>
TfLiteStatus BinaryPrepare(TfLiteContext* context, TfLiteNode* node) {
  std::vector<int> dims;
  TF_LITE_ENSURE(context, BroadcastShapes({GetDims(GetInput(context, node, 0)),
                                           GetDims(GetInput(context, node, 1))},
                                          &dims));
  return ResizeOutput(context, GetOutput(context, node, 0), dims);
}
template <bool kMul>
TfLiteStatus BinaryEval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* a = GetInput(context, node, 0);
  const TfLiteTensor* b = GetInput(context, node, 1);
  TfLiteTensor* out = GetOutput(context, node, 0);
  const auto ia = BroadcastIndices(GetDims(a), GetDims(out));
  const auto ib = BroadcastIndices(GetDims(b), GetDims(out));
  for (size_t i = 0; i < ia.size(); ++i) {
    out->data.f[i] = kMul ? a->data.f[ia[i]] * b->data.f[ib[i]]
                          : a->data.f[ia[i]] + b->data.f[ib[i]];
  }
  return kTfLiteOk;
}

// Sums over one axis.
int SumAxis(TfLiteContext* context, TfLiteNode* node) {
  const int axis = GetInput(context, node, 1)->data.i32[0];
  return axis < 0 ? axis + NumDimensions(GetInput(context, node, 0)) : axis;
}
TfLiteStatus SumPrepare(TfLiteContext* context, TfLiteNode* node) {
  std::vector<int> dims = GetDims(GetInput(context, node, 0));
  const auto* params = static_cast<const TfLiteReducerParams*>(node->builtin_data);
  const int axis = SumAxis(context, node);
  if (params->keep_dims) {
    dims[axis] = 1;
  } else {
    dims.erase(dims.begin() + axis);
  }
  return ResizeOutput(context, GetOutput(context, node, 0), dims);
}
TfLiteStatus SumEval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* in = GetInput(context, node, 0);
  const std::vector<int> dims = GetDims(in);
  const int axis = SumAxis(context, node);
  int64_t outer = 1, inner = 1;
  for (int d = 0; d < axis; ++d) outer *= dims[d];
  for (size_t d = axis + 1; d < dims.size(); ++d) inner *= dims[d];
  float* out = GetOutput(context, node, 0)->data.f;
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t i = 0; i < inner; ++i) {
      float sum = 0;
      for (int k = 0; k < dims[axis]; ++k) sum += in->data.f[(o * dims[axis] + k) * inner + i];
      out[o * inner + i] = sum;
    }
  }
  return kTfLiteOk;
}

TfLiteStatus FullyConnectedPrepare(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* in = GetInput(context, node, 0);
  const TfLiteTensor* w = GetInput(context, node, 1);
  return ResizeOutput(context, GetOutput(context, node, 0),
                      {in->dims->data[0], w->dims->data[0]});
}
TfLiteStatus FullyConnectedEval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* in = GetInput(context, node, 0);
  const TfLiteTensor* w = GetInput(context, node, 1);
  TfLiteTensor* out = GetOutput(context, node, 0);
  const int rows = in->dims->data[0], depth = in->dims->data[1];
  const int units = w->dims->data[0];
  for (int r = 0; r < rows; ++r) {
    for (int u = 0; u < units; ++u) {
      float sum = 0;
      for (int k = 0; k < depth; ++k) sum += in->data.f[r * depth + k] * w->data.f[u * depth + k];
      out->data.f[r * units + u] = sum;
    }
  }
  return kTfLiteOk;
}

TfLiteStatus LogSoftmaxPrepare(TfLiteContext* context, TfLiteNode* node) {
  return ResizeOutput(context, GetOutput(context, node, 0),
                      GetDims(GetInput(context, node, 0)));
}
TfLiteStatus LogSoftmaxEval(TfLiteContext* context, TfLiteNode* node) {
  const TfLiteTensor* in = GetInput(context, node, 0);
  TfLiteTensor* out = GetOutput(context, node, 0);
  const int depth = in->dims->data[in->dims->size - 1];
  const int64_t rows = NumElements(in) / depth;
  for (int64_t r = 0; r < rows; ++r) {
    const float* x = in->data.f + r * depth;
    const float max = *std::max_element(x, x + depth);
    double sum = 0;
    for (int k = 0; k < depth; ++k) sum += std::exp(x[k] - max);
    for (int k = 0; k < depth; ++k) {
      out->data.f[r * depth + k] = x[k] - max - static_cast<float>(std::log(sum));
    }
  }
  return kTfLiteOk;
}

class Resolver : public ops::builtin::BuiltinOpResolver {
 public:
  Resolver() {
    Add(BuiltinOperator_ADD, BinaryPrepare<false>, BinaryEval<false>);
    Add(BuiltinOperator_MUL, BinaryPrepare<true>, BinaryEval<true>);
    Add(BuiltinOperator_SUM, SumPrepare, SumEval);
    Add(BuiltinOperator_FULLY_CONNECTED, FullyConnectedPrepare, FullyConnectedEval);
    Add(BuiltinOperator_LOG_SOFTMAX, LogSoftmaxPrepare, LogSoftmaxEval);
  }

 private:
  void Add(BuiltinOperator op, TfLiteStatus (*prepare)(TfLiteContext*, TfLiteNode*),
           TfLiteStatus (*invoke)(TfLiteContext*, TfLiteNode*)) {
    if (FindOp(op, 1) != nullptr) return;
    registrations_.push_back(ops::builtin::MakeRegistration(prepare, invoke));
    AddBuiltin(op, &registrations_.back());
  }
  std::deque<TfLiteRegistration> registrations_;
};

}  // namespace stand_in

// A network run through its one signature.
class Network {
 public:
  Network(std::string bytes, const char* key) : bytes_(std::move(bytes)), key_(key) {
    model_ = FlatBufferModel::VerifyAndBuildFromBuffer(bytes_.data(), bytes_.size());
    if (model_ == nullptr) return;
    stand_in::Resolver resolver;
    InterpreterBuilder(*model_, resolver)(&interpreter_);
  }
  bool ok() const { return interpreter_ != nullptr; }
  Interpreter& interpreter() { return *interpreter_; }

  TfLiteTensor* Input(const char* name) {
    return interpreter_->input_tensor_by_signature(name, key_);
  }
  const TfLiteTensor* Output(const char* name) {
    return interpreter_->output_tensor_by_signature(name, key_);
  }
  bool Resize(const char* name, const std::vector<int>& dims) {
    return interpreter_->ResizeInputTensor(
               interpreter_->signature_inputs(key_).at(name), dims) == kTfLiteOk;
  }
  template <typename T>
  void Set(const char* name, const std::vector<T>& values) {
    TfLiteTensor* t = Input(name);
    ASSERT_EQ(t->bytes, values.size() * sizeof(T)) << name;
    std::memcpy(t->data.raw, values.data(), t->bytes);
  }
  void CopyInto(const char* name, const TfLiteTensor* from) {
    TfLiteTensor* t = Input(name);
    ASSERT_EQ(t->bytes, from->bytes) << name;
    std::memcpy(t->data.raw, from->data.raw_const, t->bytes);
  }
  template <typename T>
  std::vector<T> Get(const char* name) {
    const TfLiteTensor* t = Output(name);
    std::vector<T> out(t->bytes / sizeof(T));
    std::memcpy(out.data(), t->data.raw_const, t->bytes);
    return out;
  }
  std::vector<int> Shape(const char* name) {
    const TfLiteTensor* t = Output(name);
    return std::vector<int>(t->dims->data, t->dims->data + t->dims->size);
  }

 private:
  std::string bytes_;
  const char* key_;
  std::unique_ptr<FlatBufferModel> model_;
  std::unique_ptr<Interpreter> interpreter_;
};

TEST(CopyNetworksTest, EncoderEmbedsIdsOneHot) {
  Network encoder(EncoderModel(), "encoder_0");
  ASSERT_TRUE(encoder.ok());
  ASSERT_TRUE(encoder.Resize("feeds:src_ids:00", {1, 3}));
  ASSERT_TRUE(encoder.Resize("feeds:src_paddings:00", {1, 3}));
  ASSERT_EQ(encoder.interpreter().AllocateTensors(), kTfLiteOk);
  encoder.Set<int32_t>("feeds:src_ids:00", {7, 0, 3});
  encoder.Set<float>("feeds:src_paddings:00", {0, 1, 0});
  ASSERT_EQ(encoder.interpreter().Invoke(), kTfLiteOk);
  EXPECT_THAT(encoder.Shape("fetches:src_encs:00"), ElementsAre(1, 3, 8));
  std::vector<float> want(24, 0.0f);
  want[7] = want[8 + 2] = want[16 + 3] = 1.0f;
  EXPECT_EQ(encoder.Get<float>("fetches:src_encs:00"), want);
}

// Runs the three networks as the hybrid decoder does, greedily, keeping
// every row's parent.
class CopyDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(encoder_.ok() && init_.ok() && step_.ok())
        << "an operator of the copy networks has no kernel";
  }

  // Encodes and initialises B slots of length S with H rows each.
  void Start(int b, int s, int h, const std::vector<int32_t>& ids) {
    const int r = b * h;
    ASSERT_TRUE(encoder_.Resize("feeds:src_ids:00", {b, s}));
    ASSERT_TRUE(encoder_.Resize("feeds:src_paddings:00", {b, s}));
    ASSERT_EQ(encoder_.interpreter().AllocateTensors(), kTfLiteOk);
    encoder_.Set<int32_t>("feeds:src_ids:00", ids);
    std::vector<float> paddings;
    for (int32_t id : ids) paddings.push_back(id == 0 ? 1.0f : 0.0f);
    encoder_.Set<float>("feeds:src_paddings:00", paddings);
    ASSERT_EQ(encoder_.interpreter().Invoke(), kTfLiteOk);
    const TfLiteTensor* encs = encoder_.Output("fetches:src_encs:00");

    ASSERT_TRUE(init_.Resize("feeds:num_hyps:00", {r}));
    ASSERT_TRUE(init_.Resize("feeds:src_encs:00", {b, s, kModelDim}));
    ASSERT_TRUE(init_.Resize("feeds:src_enc_paddings:00", {b, s}));
    ASSERT_EQ(init_.interpreter().AllocateTensors(), kTfLiteOk);
    init_.CopyInto("feeds:src_encs:00", encs);
    init_.Set<float>("feeds:src_enc_paddings:00", paddings);
    ASSERT_EQ(init_.interpreter().Invoke(), kTfLiteOk);
    EXPECT_THAT(init_.Shape("atten_init:source_vecs:00"), ElementsAre(b, s, 1));
    EXPECT_THAT(init_.Shape("beam_state:atten_context:00"),
                ElementsAre(r, kModelDim));

    ASSERT_TRUE(step_.Resize("atten_init:source_contexts:00", {b, s, kModelDim}));
    ASSERT_TRUE(step_.Resize("feeds:step_ids:00", {r, 1}));
    ASSERT_TRUE(step_.Resize("atten_init:source_padding:00", {b, s}));
    ASSERT_TRUE(step_.Resize("atten_init:source_vecs:00", {b, s, 1}));
    ASSERT_TRUE(step_.Resize("beam_state:atten_context:00", {r, kModelDim}));
    ASSERT_TRUE(step_.Resize("beam_state:rnn_state_0_c:00", {r, 1}));
    ASSERT_EQ(step_.interpreter().AllocateTensors(), kTfLiteOk);
    step_.Set<float>("beam_state:rnn_state_0_c:00", std::vector<float>(r, 0.0f));
    step_.CopyInto("atten_init:source_contexts:00", encs);
    step_.CopyInto("atten_init:source_vecs:00",
                   init_.Output("atten_init:source_vecs:00"));
    step_.CopyInto("beam_state:atten_context:00",
                   init_.Output("beam_state:atten_context:00"));
    step_.Set<float>("atten_init:source_padding:00", paddings);
    next_ids_.assign(r, 1);
  }

  // One step: returns every row's arg-max id.
  std::vector<int> Step() {
    step_.Set<int32_t>("feeds:step_ids:00", next_ids_);
    EXPECT_EQ(step_.interpreter().Invoke(), kTfLiteOk);
    const std::vector<float> log_probs = step_.Get<float>("fetches:log_probs:00");
    std::vector<int> best;
    for (size_t row = 0; row < next_ids_.size(); ++row) {
      auto begin = log_probs.begin() + row * kVocabularySize;
      best.push_back(std::max_element(begin, begin + kVocabularySize) - begin);
    }
    next_ids_.assign(best.begin(), best.end());
    step_.CopyInto("beam_state:rnn_state_0_c:00",
                   step_.Output("beam_state:rnn_state_0_c:00"));
    step_.CopyInto("beam_state:atten_context:00",
                   step_.Output("beam_state:atten_context:00"));
    return best;
  }

  Network encoder_{EncoderModel(), "encoder_0"};
  Network init_{DecoderInitModel(), "decoder_init_0"};
  Network step_{DecoderStepModel(), "decoder_step_0"};
  std::vector<int32_t> next_ids_;
};

TEST_F(CopyDecodeTest, TranslatesEachSourceIdThenEnds) {
  ASSERT_NO_FATAL_FAILURE(Start(1, 4, 1, {3, 4, 5, 2}));
  const int want[] = {4, 5, 6, 2};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    EXPECT_THAT(Step(), ElementsAre(want[t]));
    std::vector<float> row(4, 0.0f);
    row[t] = 1.0f;
    EXPECT_EQ(step_.Get<float>("fetches:atten_probs:00"), row);
    EXPECT_THAT(step_.Get<float>("beam_state:rnn_state_0_c:00"),
                ElementsAre(t + 1.0f));
    // Log-probabilities: the chosen id holds almost everything.
    EXPECT_NEAR(step_.Get<float>("fetches:log_probs:00")[want[t]], 0.0f, 1e-6);
  }
}

TEST_F(CopyDecodeTest, ResizedToTwoSlotsAndFourRows) {
  ASSERT_NO_FATAL_FAILURE(Start(1, 4, 1, {3, 4, 5, 2}));
  ASSERT_NO_FATAL_FAILURE(Start(2, 4, 2, {3, 4, 2, 0, 7, 3, 2, 0}));
  EXPECT_THAT(Step(), ElementsAre(4, 3, 4, 3));
  EXPECT_THAT(step_.Get<float>("fetches:atten_probs:00"),
              ElementsAreArray({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_THAT(Step(), ElementsAre(5, 4, 5, 4));
  EXPECT_THAT(Step(), ElementsAre(2, 2, 2, 2));
}

}  // namespace
}  // namespace copy_networks
}  // namespace tflite
