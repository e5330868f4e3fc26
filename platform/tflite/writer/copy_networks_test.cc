#include "platform/tflite/writer/copy_networks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/interpreter_builder.h"
#include "platform/tflite/kernels/register.h"
#include "platform/tflite/model.h"

namespace tflite {
namespace copy_networks {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A network run through its one signature.
class Network {
 public:
  Network(std::string bytes, const char* key) : bytes_(std::move(bytes)), key_(key) {
    model_ = FlatBufferModel::VerifyAndBuildFromBuffer(bytes_.data(), bytes_.size());
    if (model_ == nullptr) return;
    ops::builtin::BuiltinOpResolver resolver;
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
