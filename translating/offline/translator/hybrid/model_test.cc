#include "translating/offline/translator/hybrid/model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/tflite/interpreter.h"
#include "platform/tflite/schema_generated.h"
#include "platform/tflite/writer/copy_networks.h"
#include "translating/offline/translator/hybrid/decoder.h"
#include "translating/offline/translator/hybrid/encoder.h"
#include "translating/offline/translator/hybrid/tensor_util.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/mt/embedded/batch.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating {
namespace offline {
namespace translator {
namespace hybrid {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::tflite::copy_networks::Variant;
using ::util::testing::StatusIs;
using ::testing::Not;
using ::wordferry::device::mt::embedded::Batch;
using ::wordferry::device::mt::embedded::DecodedSequence;
using ::wordferry::device::mt::embedded::StringFileHandle;

using Results = std::vector<std::vector<DecodedSequence>>;

HybridModelParams Params(bool batch_major) {
  HybridModelParams params;
  (*params.mutable_tflite_model_paths())["encoder_0"] = "enc.tflite";
  (*params.mutable_tflite_model_paths())["decoder_init_0"] = "init.tflite";
  (*params.mutable_tflite_model_paths())["decoder_step_0"] = "step.tflite";
  DecoderParams* decoder = params.mutable_decoder_params();
  decoder->set_max_length_multiplier(2);
  auto* search = decoder->mutable_beam_search_params();
  search->set_num_hyps_per_beam(2);
  search->set_start_id(1);
  search->set_eos_id(2);
  search->set_masked_end_id(-1);
  search->set_eos_score_margin(1.0f);
  params.mutable_inference_params()->set_batch_major(batch_major);
  return params;
}

struct Networks {
  Variant encoder;
  Variant init;
  Variant step;
};

Networks TimeMajor() {
  Networks networks;
  networks.encoder.time_major = true;
  networks.init.time_major = true;
  networks.step.time_major = true;
  return networks;
}

FileMap Files(const Networks& networks = Networks()) {
  namespace cn = ::tflite::copy_networks;
  return {{"enc.tflite", StringFileHandle::Create(cn::EncoderModel(networks.encoder))},
          {"init.tflite", StringFileHandle::Create(cn::DecoderInitModel(networks.init))},
          {"step.tflite", StringFileHandle::Create(cn::DecoderStepModel(networks.step))}};
}

Batch MakeBatch(int sequence_length_ub, int batch_size_ub,
                const std::vector<std::vector<int32_t>>& sentences,
                bool time_major = false) {
  Batch batch(sequence_length_ub, batch_size_ub, /*reverse=*/false, time_major);
  for (const auto& ids : sentences) {
    EXPECT_TRUE(batch.AddSequence(std::vector<std::string>(ids.size(), "w"), ids));
  }
  return batch;
}

std::vector<std::vector<float>> Diagonal(int n) {
  std::vector<std::vector<float>> rows(n, std::vector<float>(n, 0.0f));
  for (int i = 0; i < n; ++i) rows[i][i] = 1.0f;
  return rows;
}

// Coverage term alone: the copy networks are all but certain of every
// token, and each source position gets one full attention.
float CopyScore(int source_length) {
  return 0.2f * source_length * std::log(0.5f);
}

void ExpectCopies(const Results& results) {
  ASSERT_THAT(results, SizeIs(2));
  ASSERT_THAT(results[0], Not(IsEmpty()));
  ASSERT_THAT(results[1], Not(IsEmpty()));
  EXPECT_THAT(results[0][0].ids, ElementsAre(6, 4, 7, 2));
  EXPECT_THAT(results[1][0].ids, ElementsAre(5, 2));
  EXPECT_THAT(results[0][0].atten_probs, ElementsAreArray(Diagonal(4)));
  EXPECT_THAT(results[1][0].atten_probs, ElementsAreArray(Diagonal(2)));
  EXPECT_NEAR(results[0][0].score, CopyScore(4), 1e-3);
  EXPECT_NEAR(results[0][0].score, -0.5545, 1e-3);
  EXPECT_NEAR(results[1][0].score, CopyScore(2), 1e-3);
}

TEST(HybridModelTest, TranslatesThroughTheCopyNetworks) {
  auto model = Model::Create(Files(), Params(/*batch_major=*/true));
  ASSERT_OK(model.status());
  Results results;
  ASSERT_OK((*model)->Run(MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}}), &results));
  ExpectCopies(results);
}

TEST(HybridModelTest, TimeMajorNetworksTranslateAlike) {
  auto model = Model::Create(Files(TimeMajor()), Params(/*batch_major=*/false));
  ASSERT_OK(model.status());
  Results results;
  ASSERT_OK((*model)->Run(MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}}), &results));
  ExpectCopies(results);
}

TEST(HybridModelTest, OneEntryPerSentenceAcrossChangingBounds) {
  auto model = Model::Create(Files(), Params(/*batch_major=*/true));
  ASSERT_OK(model.status());
  Results results;
  const Batch batch = MakeBatch(5, 4, {{3, 2}, {7, 7, 2}, {6, 2}});
  ASSERT_OK((*model)->Run(batch, &results));
  ASSERT_THAT(results, SizeIs(3));
  EXPECT_THAT(results[0][0].ids, ElementsAre(4, 2));
  EXPECT_THAT(results[1][0].ids, ElementsAre(3, 3, 2));
  EXPECT_THAT(results[2][0].ids, ElementsAre(7, 2));
  // Equal bounds again, then others: each run stands on its own.
  ASSERT_OK((*model)->Run(batch, &results));
  ASSERT_OK((*model)->Run(MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}}), &results));
  ASSERT_THAT(results, SizeIs(8));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(results[3 + i][0].ids, results[i][0].ids);
  ExpectCopies(Results(results.begin() + 6, results.end()));
}

TEST(HybridModelTest, SupportedShapesAreExact) {
  HybridModelParams params = Params(/*batch_major=*/true);
  for (int size : {1, 4, 8}) params.mutable_inference_params()->add_batch_sizes(size);
  for (int length : {16, 32}) {
    params.mutable_inference_params()->add_sequence_lengths(length);
  }
  auto model = Model::Create(Files(), params);
  ASSERT_OK(model.status());
  EXPECT_TRUE((*model)->IsSupportedBatchAndSeqLen(4, 32));
  Results results;
  ASSERT_OK((*model)->Run(MakeBatch(32, 4, {{3, 2}}), &results));
  EXPECT_THAT(results, SizeIs(1));
  EXPECT_THAT(
      (*model)->Run(MakeBatch(32, 3, {{3, 2}}), &results),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("IsSupportedBatchAndSeqLen(batch_size, sequence_length) "
                         "Batch size of 3 and sequence length of 32is not "
                         "supported by this model.")));
  EXPECT_THAT((*model)->Run(MakeBatch(20, 4, {{3, 2}}), &results),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("Batch size of 4 and sequence length of 20is")));
  EXPECT_THAT(results, SizeIs(1));

  auto any = Model::Create(Files(), Params(/*batch_major=*/true));
  ASSERT_OK(any.status());
  EXPECT_TRUE((*any)->IsSupportedBatchAndSeqLen(3, 20));
  EXPECT_TRUE((*any)->IsSupportedBatchAndSeqLen(1000, 1));
}

TEST(HybridModelTest, RefusesTimeMajorBatches) {
  auto model = Model::Create(Files(), Params(/*batch_major=*/true));
  ASSERT_OK(model.status());
  Results results;
  EXPECT_THAT((*model)->Run(MakeBatch(4, 2, {{3, 2}}, /*time_major=*/true), &results),
              StatusIs(absl::StatusCode::kInternal,
                       "The batches should be batch major for hybrid models"));
  EXPECT_THAT(results, IsEmpty());
}

TEST(HybridModelTest, RefusesParamsThatCannotDecode) {
  struct Case {
    const char* what;
    void (*change)(HybridModelParams*);
    const char* field;
  };
  const Case cases[] = {
      {"no hypotheses",
       [](HybridModelParams* p) {
         p->mutable_decoder_params()->mutable_beam_search_params()->set_num_hyps_per_beam(0);
       },
       "num_hyps_per_beam"},
      {"no step bound",
       [](HybridModelParams* p) { p->mutable_decoder_params()->clear_target_seq_len_param(); },
       "max_length"},
      {"zero max_length",
       [](HybridModelParams* p) { p->mutable_decoder_params()->set_max_length(0); },
       "max_length"},
      {"negative multiplier",
       [](HybridModelParams* p) { p->mutable_decoder_params()->set_max_length_multiplier(-1); },
       "max_length_multiplier"},
      {"nothing can finish",
       [](HybridModelParams* p) {
         p->mutable_decoder_params()->mutable_beam_search_params()->set_eos_score_margin(0);
       },
       "eos_score_margin"},
      {"language model weight",
       [](HybridModelParams* p) {
         p->mutable_decoder_params()->mutable_beam_search_params()->set_lm_weight(0.5f);
       },
       "lm_weight"},
      {"zero sequence length",
       [](HybridModelParams* p) { p->mutable_inference_params()->add_sequence_lengths(0); },
       "sequence_lengths"},
      {"negative batch size",
       [](HybridModelParams* p) { p->mutable_inference_params()->add_batch_sizes(-4); },
       "batch_sizes"},
      {"fixed shapes without a length",
       [](HybridModelParams* p) {
         p->mutable_inference_params()->set_dynamic_shapes(false);
         ProcessInferenceParams(p->mutable_inference_params());
       },
       "sequence_lengths"},
  };
  for (const Case& c : cases) {
    HybridModelParams params = Params(/*batch_major=*/true);
    c.change(&params);
    EXPECT_THAT(Model::Create(Files(), params).status(),
                StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(c.field)))
        << c.what;
  }
}

TEST(HybridModelTest, CreationErrors) {
  struct Case {
    const char* what;
    Networks networks;
    bool batch_major;
    absl::StatusCode code;
    const char* message;
  };
  std::vector<Case> cases;
  {
    Case c{"signature missing", {}, true, absl::StatusCode::kInternal,
           "The interpreter does not have a signature definition named: encoder_0"};
    c.networks.encoder.signature_key = "encoder_1";
    cases.push_back(c);
  }
  {
    Case c{"encoder input missing", {}, true, absl::StatusCode::kInternal,
           "Could not find feeds:src_paddings:00. in map: feeds:src_ids:00=0"};
    c.networks.encoder.omit_inputs = {"feeds:src_paddings:00"};
    cases.push_back(c);
  }
  {
    Case c{"float ids", {}, true, absl::StatusCode::kInvalidArgument,
           "feeds:src_ids:00"};
    c.networks.encoder.replace_inputs["feeds:src_ids:00"] = {tflite::TensorType_FLOAT32,
                                                            {1, 4}};
    cases.push_back(c);
  }
  {
    Case c{"encoder paddings missing", {}, false, absl::StatusCode::kInternal,
           "Could not find fetches:src_enc_paddings:00. in map: "
           "fetches:src_encs:00="};
    cases.push_back(c);
  }
  {
    Case c = {"source contexts missing", TimeMajor(), false,
              absl::StatusCode::kInternal,
              "Could not find atten_init:source_contexts:00. in map: "};
    c.networks.init.omit_outputs = {"atten_init:source_contexts:00"};
    cases.push_back(c);
  }
  {
    Case c{"state output missing", {}, true, absl::StatusCode::kInternal,
           "Could not find beam_state:rnn_state_0_c:00. in map: "
           "beam_state:atten_context:00="};
    c.networks.step.omit_outputs = {"beam_state:rnn_state_0_c:00"};
    cases.push_back(c);
  }
  {
    Case c{"extra state output missing", {}, true, absl::StatusCode::kInternal,
           "Could not find beam_state:zz:00. in map: "};
    c.networks.step.extra_states = {"beam_state:zz:00"};
    c.networks.step.omit_outputs = {"beam_state:zz:00"};
    cases.push_back(c);
  }
  {
    Case c{"no decoder state to size", {}, true, absl::StatusCode::kInternal,
           "Could not find beam_state:rnn_state_0_c:00. in map: "
           "atten_init:source_contexts:00="};
    c.networks.step.omit_inputs = {"beam_state:rnn_state_0_c:00"};
    cases.push_back(c);
  }
  {
    Case c{"decoder state of rank 3", {}, true, absl::StatusCode::kInternal,
           "dims->size == 2"};
    c.networks.step.replace_inputs["beam_state:rnn_state_0_c:00"] = {
        tflite::TensorType_FLOAT32, {1, 1, 1}};
    cases.push_back(c);
  }
  {
    Case c{"int step paddings", {}, true, absl::StatusCode::kInvalidArgument,
           "atten_init:source_padding:00"};
    c.networks.step.replace_inputs["atten_init:source_padding:00"] = {
        tflite::TensorType_INT32, {1, 4}};
    cases.push_back(c);
  }
  {
    Case c{"float step ids", {}, true, absl::StatusCode::kInvalidArgument,
           "feeds:step_ids:00"};
    c.networks.step.replace_inputs["feeds:step_ids:00"] = {tflite::TensorType_FLOAT32,
                                                          {1, 1}};
    cases.push_back(c);
  }
  {
    Case c{"step signature missing", {}, true, absl::StatusCode::kInternal,
           "The interpreter does not have a signature definition named: "
           "decoder_step_0"};
    c.networks.step.signature_key = "decoder_step_1";
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    EXPECT_THAT(Model::Create(Files(c.networks), Params(c.batch_major)).status(),
                StatusIs(c.code, HasSubstr(c.message)))
        << c.what;
  }
  // Batch-major models need no source contexts from the initial network.
  Networks batch_major;
  batch_major.init.omit_outputs = {"atten_init:source_contexts:00"};
  EXPECT_OK(Model::Create(Files(batch_major), Params(true)).status());
}

// A network declaring a 1 GiB tensor: within one interpreter's default
// limit, but the model's three networks share that limit.
TEST(HybridModelTest, NetworksShareTheMemoryLimit) {
  Networks networks;
  networks.init.replace_inputs["feeds:src_enc_paddings:00"] = {
      tflite::TensorType_FLOAT32, {16384, 16384}};
  absl::CaptureLogSink capture;
  EXPECT_THAT(Model::Create(Files(networks), Params(true)).status(),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("Could not allocate tensors")));
  EXPECT_THAT(capture.Messages(),
              Contains(AllOf(HasSubstr("needs 1073741824 bytes"),
                             HasSubstr("memory limit of 715827882 bytes"))));
}

TEST(HybridModelTest, CreationErrorsOfParamsAndFiles) {
  HybridModelParams quellix = Params(true);
  quellix.mutable_inference_params()->mutable_quellix_params();
  EXPECT_THAT(Model::Create(Files(), quellix).status(),
              StatusIs(absl::StatusCode::kUnavailable,
                       "Binary built without QuellIX delegate."));

  HybridModelParams threads = Params(true);
  threads.mutable_inference_params()->set_num_threads(-2);
  EXPECT_THAT(Model::Create(Files(), threads).status(),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("interpreter->SetNumThreads(inference_params."
                                 "num_threads()) == kTfLiteOk")));
  for (int count : {-1, 0, 3}) {
    threads.mutable_inference_params()->set_num_threads(count);
    EXPECT_OK(Model::Create(Files(), threads).status()) << count;
  }

  HybridModelParams no_path = Params(true);
  no_path.mutable_tflite_model_paths()->erase("encoder_0");
  EXPECT_THAT(Model::Create(Files(), no_path).status(),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not find the path to encoder_0"));
  no_path = Params(true);
  no_path.mutable_tflite_model_paths()->erase("decoder_step_0");
  EXPECT_THAT(Model::Create(Files(), no_path).status(),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not find the path to decoder_step_0"));

  FileMap files = Files();
  files.erase("init.tflite");
  EXPECT_THAT(Model::Create(files, Params(true)).status(),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not find the uri of init.tflite"));
  files = Files();
  files.erase("enc.tflite");
  EXPECT_THAT(Model::Create(files, Params(true)).status(),
              StatusIs(absl::StatusCode::kInternal,
                       "Could not find uri corresponding to file enc.tflite"));

  files = Files();
  files["enc.tflite"] = StringFileHandle::Create("not a model");
  EXPECT_THAT(Model::Create(files, Params(true)).status(),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("enc_model != nullptr Could not read the "
                                 "FlatBufferModel from buffer.")));
  files = Files();
  files["step.tflite"] = StringFileHandle::Create(std::string(64, 'x'));
  EXPECT_THAT(Model::Create(files, Params(true)).status(),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("model_fb != nullptr Could not read the "
                                 "FlatBufferModel from buffer")));
}

TEST(HybridModelTest, ModelOwnsItsFiles) {
  FileMap files = Files();
  auto model = Model::Create(files, Params(true));
  ASSERT_OK(model.status());
  std::weak_ptr<const wordferry::device::mt::embedded::FileHandle> step =
      files["step.tflite"];
  files.clear();
  EXPECT_FALSE(step.expired());
  Results results;
  ASSERT_OK((*model)->Run(MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}}), &results));
  ExpectCopies(results);
  model->reset();
  EXPECT_TRUE(step.expired());
}

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "hybrid_model_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
    for (const auto& [name, file] : Files()) {
      std::ofstream out(dir_ + "/" + name, std::ios::binary);
      out.write(static_cast<const char*>(file->data()), file->length());
    }
  }
  void TearDown() override {
    for (const char* name : {"enc.tflite", "init.tflite", "step.tflite"}) {
      std::remove((dir_ + "/" + name).c_str());
    }
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(DirectoryTest, ReadsTheNetworksFromTheDirectory) {
  auto model = Model::Create(dir_, Params(true));
  ASSERT_OK(model.status());
  Results results;
  ASSERT_OK((*model)->Run(MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}}), &results));
  ExpectCopies(results);
  EXPECT_OK(Encoder::Create(dir_, Params(true), nullptr).status());
  EXPECT_OK(Decoder::Create(dir_, Params(true), nullptr).status());
}

TEST_F(DirectoryTest, RefusesNamesOutsideTheDirectory) {
  HybridModelParams params = Params(true);
  (*params.mutable_tflite_model_paths())["decoder_init_0"] = "../init.tflite";
  EXPECT_THAT(Model::Create(dir_, params).status(),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(Decoder::Create(dir_, params, nullptr).status(),
              StatusIs(absl::StatusCode::kInvalidArgument));
  (*params.mutable_tflite_model_paths())["encoder_0"] = "/etc/passwd";
  EXPECT_THAT(Encoder::Create(dir_, params, nullptr).status(),
              StatusIs(absl::StatusCode::kInvalidArgument));

  params = Params(true);
  (*params.mutable_tflite_model_paths())["encoder_0"] = "missing.tflite";
  EXPECT_THAT(Encoder::Create(dir_, params, nullptr).status(),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("Could not read the FlatBufferModel at " + dir_)));
  EXPECT_FALSE(Model::Create(dir_, params).ok());
}

// Decoder pieces on their own.
class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Networks networks;
    networks.step.extra_states = {"beam_state:rnn_state_1_c:00"};
    files_ = Files(networks);
    auto encoder = Encoder::Create(files_, Params(true), nullptr);
    ASSERT_OK(encoder.status());
    encoder_ = std::move(*encoder);
    auto decoder = Decoder::Create(files_, Params(true), nullptr);
    ASSERT_OK(decoder.status());
    decoder_ = std::move(*decoder);
  }
  FileMap files_;
  std::unique_ptr<Encoder> encoder_;
  std::unique_ptr<Decoder> decoder_;
};

TEST_F(DecoderTest, ReadsDimensionsAndStates) {
  EXPECT_EQ(decoder_->encoder_model_dim(), 8);
  EXPECT_EQ(decoder_->decoder_model_dim(), 1);
  EXPECT_THAT(decoder_->state_names(),
              ElementsAre("beam_state:atten_context:00",
                          "beam_state:rnn_state_0_c:00",
                          "beam_state:rnn_state_1_c:00"));
}

TEST_F(DecoderTest, ShuffleCopiesParentRowsOfEveryState) {
  const Batch batch = MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}});
  auto encoded = encoder_->Run(batch);
  ASSERT_OK(encoded.status());
  Results results;
  ASSERT_OK(decoder_->Run(batch, *encoded->encodings,
                          absl::MakeConstSpan(batch.padding()), &results));
  ExpectCopies(results);

  tflite::Interpreter* step = decoder_->step_interpreter();
  const auto& outputs = step->signature_outputs("decoder_step_0");
  constexpr int kRows = 4;
  for (const std::string& name : decoder_->state_names()) {
    TfLiteTensor* out = step->tensor(outputs.at(name));
    ASSERT_EQ(out->type, kTfLiteFloat32);
    const int width = name == "beam_state:atten_context:00" ? 8 : 1;
    ASSERT_EQ(out->bytes, sizeof(float) * kRows * width) << name;
    for (int i = 0; i < kRows * width; ++i) out->data.f[i] = 100.0f * (i / width) + i;
  }
  ASSERT_OK(decoder_->ShuffleAndCopyStates({1, 1, 0, 3}));
  for (const std::string& name : decoder_->state_names()) {
    const TfLiteTensor* in = step->input_tensor_by_signature(name.c_str(), "decoder_step_0");
    const TfLiteTensor* out = step->tensor(outputs.at(name));
    const int width = name == "beam_state:atten_context:00" ? 8 : 1;
    const std::vector<float> input(in->data.f, in->data.f + kRows * width);
    auto row = [&](int r) {
      return std::vector<float>(out->data.f + r * width, out->data.f + (r + 1) * width);
    };
    EXPECT_EQ(std::vector<float>(input.begin(), input.begin() + width), row(1)) << name;
    EXPECT_EQ(std::vector<float>(input.begin() + width, input.begin() + 2 * width),
              row(1))
        << name;
    EXPECT_EQ(std::vector<float>(input.begin() + 2 * width, input.begin() + 3 * width),
              row(0))
        << name;
  }
  EXPECT_THAT(decoder_->ShuffleAndCopyStates({1, 4, 0, 0}),
              StatusIs(absl::StatusCode::kInvalidArgument));
  ASSERT_OK(decoder_->ResetStates());
  const TfLiteTensor* context =
      step->input_tensor_by_signature("beam_state:atten_context:00", "decoder_step_0");
  EXPECT_THAT(std::vector<float>(context->data.f, context->data.f + kRows * 8),
              ::testing::Each(0.0f));
}

TEST_F(DecoderTest, RefusesPaddingsOfTheWrongSize) {
  const Batch batch = MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}});
  auto encoded = encoder_->Run(batch);
  ASSERT_OK(encoded.status());
  Results results;
  const std::vector<float> short_paddings(7, 0.0f);
  EXPECT_THAT(decoder_->Run(batch, *encoded->encodings, short_paddings, &results),
              StatusIs(absl::StatusCode::kInvalidArgument));
  // Encodings of another batch do not fit this one's inputs.
  const Batch wider = MakeBatch(5, 2, {{5, 3, 6, 2}, {4, 2}});
  EXPECT_THAT(decoder_->Run(wider, *encoded->encodings,
                            absl::MakeConstSpan(wider.padding()), &results),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("src_tensor dim: [2, 4, 8]\n"
                                 "dest_tensor dim: [2, 5, 8]")));
  EXPECT_THAT(results, IsEmpty());
  // Still usable.
  ASSERT_OK(decoder_->Run(batch, *encoded->encodings,
                          absl::MakeConstSpan(batch.padding()), &results));
  ExpectCopies(results);
}

TEST_F(DecoderTest, StepBoundOfTheParams) {
  HybridModelParams params = Params(true);
  params.mutable_decoder_params()->set_max_length(2);
  auto decoder = Decoder::Create(files_, params, nullptr);
  ASSERT_OK(decoder.status());
  const Batch batch = MakeBatch(4, 2, {{5, 3, 6, 2}, {4, 2}});
  auto encoded = encoder_->Run(batch);
  ASSERT_OK(encoded.status());
  Results results;
  ASSERT_OK((*decoder)->Run(batch, *encoded->encodings,
                            absl::MakeConstSpan(batch.padding()), &results));
  ASSERT_THAT(results, SizeIs(2));
  EXPECT_THAT(results[0], IsEmpty());  // needs 4 steps
  ASSERT_THAT(results[1], Not(IsEmpty()));
  EXPECT_THAT(results[1][0].ids, ElementsAre(5, 2));
}

// A standalone tensor over its own memory.
class OwnedTensor {
 public:
  OwnedTensor(TfLiteType type, std::vector<int> shape) : tensor_() {
    tensor_.type = type;
    tensor_.dims = TfLiteIntArrayCreate(static_cast<int>(shape.size()));
    size_t count = 1;
    for (size_t i = 0; i < shape.size(); ++i) {
      tensor_.dims->data[i] = shape[i];
      count *= shape[i];
    }
    storage_.assign(count * 4, 0);
    tensor_.bytes = storage_.size();
    tensor_.data.raw = storage_.data();
  }
  ~OwnedTensor() { TfLiteIntArrayFree(tensor_.dims); }
  TfLiteTensor* get() { return &tensor_; }

 private:
  TfLiteTensor tensor_;
  std::vector<char> storage_;
};

TEST(CopyTensorTest, NeedsEqualTypesAndShapes) {
  OwnedTensor source(kTfLiteFloat32, {2, 5, 8});
  for (int i = 0; i < 80; ++i) source.get()->data.f[i] = i;
  OwnedTensor wider(kTfLiteFloat32, {2, 6, 8});
  EXPECT_THAT(internal::CopyTensor(*source.get(), wider.get()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "The src and dest tensor have different dimensions.\n"
                       "src_tensor dim: [2, 5, 8]\n"
                       "dest_tensor dim: [2, 6, 8]"));
  OwnedTensor flat(kTfLiteFloat32, {10, 8});
  EXPECT_THAT(internal::CopyTensor(*source.get(), flat.get()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "The src and dest tensor have different dimensions"));
  OwnedTensor ints(kTfLiteInt32, {2, 5, 8});
  EXPECT_THAT(internal::CopyTensor(*source.get(), ints.get()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "The src and dest tensor have difference shapes. Source "
                       "type: 1 Dest type: 2"));
  OwnedTensor same(kTfLiteFloat32, {2, 5, 8});
  ASSERT_OK(internal::CopyTensor(*source.get(), same.get()));
  EXPECT_EQ(same.get()->data.f[79], 79.0f);
}

TEST(ContainsOrErrorTest, ListsTheMapInNameOrder) {
  EXPECT_OK(internal::ContainsOrError({{"a", 1}}, "a"));
  EXPECT_THAT(internal::ContainsOrError({{"b", 2}, {"a", 7}}, "c"),
              StatusIs(absl::StatusCode::kInternal, "Could not find c. in map: a=7\nb=2"));
}

TEST(ProcessInferenceParamsTest, PinsSortsAndReleases) {
  InferenceParams params;
  for (int size : {8, 1, 4, 4}) params.add_batch_sizes(size);
  params.set_release_dynamic_tensors(false);
  ProcessInferenceParams(&params);
  EXPECT_THAT(params.batch_sizes(), ElementsAre(1, 4, 4, 8));
  EXPECT_TRUE(params.has_release_dynamic_tensors());
  EXPECT_TRUE(params.release_dynamic_tensors());

  InferenceParams fixed;
  fixed.set_dynamic_shapes(false);
  fixed.set_max_batch_size(2);
  fixed.set_max_sequence_length(50);
  ProcessInferenceParams(&fixed);
  EXPECT_THAT(fixed.batch_sizes(), ElementsAre(2));
  EXPECT_THAT(fixed.sequence_lengths(), ElementsAre(50));
  const std::string once = fixed.SerializeAsString();
  ProcessInferenceParams(&fixed);
  EXPECT_EQ(fixed.SerializeAsString(), once);

  InferenceParams defaults;
  defaults.set_dynamic_shapes(false);
  ProcessInferenceParams(&defaults);
  EXPECT_THAT(defaults.batch_sizes(), ElementsAre(1));
  EXPECT_THAT(defaults.sequence_lengths(), ElementsAre(0));

  InferenceParams dynamic;
  dynamic.set_max_batch_size(2);
  ProcessInferenceParams(&dynamic);
  EXPECT_THAT(dynamic.batch_sizes(), IsEmpty());
  EXPECT_THAT(dynamic.sequence_lengths(), IsEmpty());

  InferenceParams one_list;
  one_list.set_dynamic_shapes(false);
  one_list.add_batch_sizes(3);
  ProcessInferenceParams(&one_list);
  EXPECT_THAT(one_list.batch_sizes(), ElementsAre(3));
  EXPECT_THAT(one_list.sequence_lengths(), IsEmpty());
}

}  // namespace
}  // namespace hybrid
}  // namespace translator
}  // namespace offline
}  // namespace translating
