#include "wordferry/device/mt/embedded/model.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/command_buffer.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/inference/tensor.h"
#include "wordferry/device/mt/embedded/decoder.h"
#include "wordferry/device/mt/embedded/embedded_copy_model.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;
using testing::CopyModelOptions;
using testing::CopyModelPipelineFiles;
using testing::CopyModelSpec;
using testing::CopyModelTranslate;
using Results = std::vector<std::vector<DecodedSequence>>;

std::shared_ptr<inference::Scheduler> NewScheduler() {
  translating::offline::translator::wnmtv2::RegisterTfliteDriver(1);
  return std::make_shared<inference::Scheduler>();
}

ModelFileMap Files(const CopyModelOptions& options) {
  ModelFileMap files;
  for (auto& [name, bytes] : CopyModelPipelineFiles(options)) {
    files[name] = StringFileHandle::Create(std::move(bytes));
  }
  return files;
}

absl::StatusOr<std::unique_ptr<Model>> CreateModel(
    const CopyModelOptions& options) {
  return Model::Create(NewScheduler(), CopyModelSpec(options), Files(options));
}

absl::StatusOr<std::unique_ptr<Model>> CreateModel(
    const TranslationModelSpec& spec, const CopyModelOptions& options) {
  return Model::Create(NewScheduler(), spec, Files(options));
}

// As the translator builds batches for the embedded model: time-major,
// reversed unless the model keeps the source order.
Batch MakeBatch(const CopyModelOptions& options,
                const std::vector<std::vector<int32_t>>& sequences,
                int batch_size_ub = -1) {
  Batch batch(options.max_sequence_length,
              batch_size_ub < 0 ? options.max_batch_size : batch_size_ub,
              /*reverse=*/!options.keep_source_order, /*time_major=*/true);
  for (const std::vector<int32_t>& ids : sequences) {
    EXPECT_TRUE(batch.AddSequence(std::vector<std::string>(ids.size(), "w"), ids));
  }
  return batch;
}

std::vector<int32_t> Translated(std::vector<int32_t> ids) {
  for (int32_t& id : ids) id = CopyModelTranslate(id);
  return ids;
}

// The stored order of a source: all ids but the last reversed.
std::vector<int32_t> Stored(std::vector<int32_t> ids, bool keep_source_order) {
  if (!keep_source_order && ids.size() > 1) {
    std::reverse(ids.begin(), ids.end() - 1);
  }
  return ids;
}

class OptLevelTest : public ::testing::Test {
 protected:
  ~OptLevelTest() override {
    absl::SetFlag(&FLAGS_command_buffer_opt, saved_);
  }
  const int32_t saved_ = absl::GetFlag(FLAGS_command_buffer_opt);
};

TEST_F(OptLevelTest, CopyModelEmitsThePermutedSourceAtEveryLevel) {
  const std::vector<std::vector<int32_t>> sources = {{3, 4, 5, 2}, {7, 6, 2}};
  for (const bool keep_source_order : {true, false}) {
    SCOPED_TRACE(keep_source_order);
    CopyModelOptions options;
    options.keep_source_order = keep_source_order;
    std::vector<float> level0_scores;
    for (int level = 0; level <= 3; ++level) {
      SCOPED_TRACE(level);
      absl::SetFlag(&FLAGS_command_buffer_opt, level);
      auto model = CreateModel(options);
      ASSERT_OK(model.status());
      Results out;
      ASSERT_OK((*model)->Run(MakeBatch(options, sources), &out));
      ASSERT_EQ(out.size(), 2u);
      std::vector<float> scores;
      for (size_t s = 0; s < sources.size(); ++s) {
        ASSERT_FALSE(out[s].empty());
        EXPECT_THAT(out[s][0].ids,
                    ElementsAreArray(Translated(
                        Stored(sources[s], keep_source_order))));
        ASSERT_EQ(out[s][0].atten_probs.size(), out[s][0].ids.size());
        for (const DecodedSequence& sequence : out[s]) {
          scores.push_back(sequence.score);
        }
      }
      if (level == 0) {
        level0_scores = scores;
      } else {
        EXPECT_EQ(scores, level0_scores);
      }
    }
  }
}

TEST(ModelTest, AttentionRowsComeBackInSourceOrder) {
  for (const bool keep_source_order : {true, false}) {
    CopyModelOptions options;
    options.max_sequence_length = 3;
    options.keep_source_order = keep_source_order;
    options.attention_row = {0.1f, 0.2f, 0.7f};
    auto model = CreateModel(options);
    ASSERT_OK(model.status());
    Results out;
    ASSERT_OK((*model)->Run(MakeBatch(options, {{3, 4, 2}}), &out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_FALSE(out[0].empty());
    ASSERT_FALSE(out[0][0].atten_probs.empty());
    for (const std::vector<float>& row : out[0][0].atten_probs) {
      if (keep_source_order) {
        EXPECT_THAT(row, ElementsAre(0.1f, 0.2f, 0.7f));
      } else {
        EXPECT_THAT(row, ElementsAre(0.2f, 0.1f, 0.7f));
      }
    }
  }
}

TEST(ModelTest, BatchShapes) {
  CopyModelOptions options;
  auto model = CreateModel(options);
  ASSERT_OK(model.status());

  const Results sentinel = {{DecodedSequence()}};
  Results out = sentinel;
  EXPECT_THAT((*model)->Run(MakeBatch(options, {{3, 2}}, /*batch_size_ub=*/3),
                            &out),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Max batch size does not match: 3 in batch but 2 in "
                       "model."));
  EXPECT_EQ(out.size(), 1u);
  ASSERT_OK((*model)->Run(MakeBatch(options, {}), &out));
  EXPECT_EQ(out.size(), 1u);

  // Two sentences in four slots: the empty slots give nothing back.
  CopyModelOptions four = options;
  four.max_batch_size = 4;
  auto wide = CreateModel(four);
  ASSERT_OK(wide.status());
  ASSERT_OK((*wide)->Run(MakeBatch(four, {{3, 2}, {4, 4, 2}}), &out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_THAT(out[0][0].ids, ElementsAre(4, 2));
  EXPECT_THAT(out[1][0].ids, ElementsAre(5, 5, 2));
  // The model stays usable after a failed run.
  EXPECT_FALSE((*wide)->Run(MakeBatch(four, {{3, 2}}, 2), &out).ok());
  ASSERT_OK((*wide)->Run(MakeBatch(four, {{6, 2}}), &out));
  EXPECT_THAT(out[0][0].ids, ElementsAre(7, 2));
}

TEST(ModelTest, MissingPipelineRefsAreNotFound) {
  for (const char* missing : {"encoder_embed_ids_0", "decoder_init_0",
                              "decoder_step_0"}) {
    CopyModelOptions options;
    TranslationModelSpec spec = CopyModelSpec(options);
    TranslationModelSpec without = spec;
    without.clear_pipeline_refs();
    for (const inference::PipelineRef& ref : spec.pipeline_refs()) {
      if (ref.name() != missing) *without.add_pipeline_refs() = ref;
    }
    EXPECT_THAT(CreateModel(without, options).status(),
                StatusIs(absl::StatusCode::kNotFound,
                         std::string("Unable to find a pipeline ref for '") +
                             missing + "'"));
  }
}

TEST(ModelTest, DescriptionsThatWouldBreakARunAreRefused) {
  struct Case {
    const char* name;
    void (*change)(TranslationModelParams*);
    const char* message;
  };
  const Case cases[] = {
      {"more layers than pipelines",
       [](TranslationModelParams* p) {
         p->mutable_encoder_params()->set_num_layers(1);
       },
       "needs 2 layer pipelines"},
      {"negative layers",
       [](TranslationModelParams* p) {
         p->mutable_encoder_params()->set_num_layers(-1);
       },
       "num_layers"},
      {"beam batch size",
       [](TranslationModelParams* p) {
         p->mutable_beam_search_params()->set_batch_size(3);
       },
       "Beam search batch_size 3 does not match max_batch_size 2"},
      {"negative multiplier",
       [](TranslationModelParams* p) {
         p->mutable_decoder_params()->set_max_length_multiplier(-1);
       },
       "max_length_multiplier"},
      {"huge multiplier",
       [](TranslationModelParams* p) {
         p->mutable_decoder_params()->set_max_length_multiplier(1 << 30);
       },
       "too large"},
      {"no batch",
       [](TranslationModelParams* p) { p->set_max_batch_size(0); },
       "max_batch_size"},
      {"no length",
       [](TranslationModelParams* p) { p->set_max_sequence_length(0); },
       "max_sequence_length"},
      {"no hypotheses",
       [](TranslationModelParams* p) {
         p->mutable_beam_search_params()->set_num_hyps_per_beam(0);
       },
       "num_hyps_per_beam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyModelOptions options;
    TranslationModelSpec spec = CopyModelSpec(options);
    c.change(spec.mutable_model_params());
    EXPECT_THAT(CreateModel(spec, options).status(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr(c.message)));
  }
}

TEST(ModelTest, NoStepsOrNoEndGiveEmptyHypothesisLists) {
  CopyModelOptions no_steps;
  no_steps.max_length_multiplier = 0;
  CopyModelOptions no_end;
  no_end.eos_score_margin = 0;
  for (const CopyModelOptions& options : {no_steps, no_end}) {
    auto model = CreateModel(options);
    ASSERT_OK(model.status());
    Results out;
    ASSERT_OK((*model)->Run(MakeBatch(options, {{3, 2}, {4, 2}}), &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_THAT(out[0], IsEmpty());
    EXPECT_THAT(out[1], IsEmpty());
  }
}

TEST(ModelTest, StepTensorsAreNeededOnlyWhenAStepRuns) {
  // A step-embedding pipeline with neither "step_ids" nor "embs".
  for (const int multiplier : {0, 2}) {
    SCOPED_TRACE(multiplier);
    CopyModelOptions options;
    options.max_length_multiplier = multiplier;
    TranslationModelSpec spec = CopyModelSpec(options);
    for (inference::PipelineRef& ref : *spec.mutable_pipeline_refs()) {
      if (ref.name() == "decoder_step_embed_ids_0") {
        ref.set_file("encoder_embed_ids_0.wfp");
      }
    }
    auto model = CreateModel(spec, options);
    ASSERT_OK(model.status());
    Results out;
    const absl::Status status =
        (*model)->Run(MakeBatch(options, {{3, 2}}), &out);
    if (multiplier == 0) {
      ASSERT_OK(status);
      ASSERT_EQ(out.size(), 1u);
      EXPECT_THAT(out[0], IsEmpty());
    } else {
      EXPECT_THAT(status,
                  StatusIs(absl::StatusCode::kNotFound,
                           HasSubstr("Feed tensor 'step_ids' not found")));
      EXPECT_THAT(out, IsEmpty());
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ModelTest, DirectoryFormLoadsTheBuiltModel) {
  for (const char* name : {"copy", "copy_reversed"}) {
    const std::string dir =
        std::string(LW_EMBEDDED_COPY_MODEL_DIR) + "/" + name;
    TranslationModelSpec spec;
    ASSERT_TRUE(spec.ParseFromString(ReadFile(dir + "/translation_model.pb")));
    auto model = Model::Create(NewScheduler(), spec, dir);
    ASSERT_OK(model.status());
    CopyModelOptions options;
    options.keep_source_order = spec.model_params().keep_source_order();
    Results out;
    ASSERT_OK((*model)->Run(MakeBatch(options, {{5, 6, 7, 2}}), &out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_THAT(out[0][0].ids,
                ElementsAreArray(Translated(
                    Stored({5, 6, 7, 2}, options.keep_source_order))));
  }
}

TEST(ModelTest, DirectoryFormRefusesNamesOutsideTheDirectory) {
  CopyModelOptions options;
  for (const char* file : {"../decoder_step_0.wfp", "/tmp/decoder_step_0.wfp"}) {
    TranslationModelSpec spec = CopyModelSpec(options);
    for (inference::PipelineRef& ref : *spec.mutable_pipeline_refs()) {
      if (ref.name() == "encoder_embed_ids_0") ref.set_file(file);
    }
    EXPECT_THAT(Model::Create(NewScheduler(), spec,
                              std::string(LW_EMBEDDED_COPY_MODEL_DIR) + "/copy")
                    .status(),
                StatusIs(absl::StatusCode::kInvalidArgument));
  }
}

TEST(ModelTest, MissingFileOfARefIsNotFound) {
  CopyModelOptions options;
  const ModelFileMap all = Files(options);
  ModelFileMap one_missing = all;
  one_missing.erase("decoder_init_0.wfp");
  // A half that finds none of its files is not sent to the disk either.
  ModelFileMap no_decoder;
  for (const auto& [name, handle] : all) {
    if (name.rfind("decoder_", 0) != 0) no_decoder[name] = handle;
  }
  const struct {
    ModelFileMap files;
    const char* missing;
  } cases[] = {{one_missing, "decoder_init_0"},
               {no_decoder, "decoder_init_0"},
               {{}, "encoder_embed_ids_0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    EXPECT_THAT(
        Model::Create(NewScheduler(), CopyModelSpec(options), c.files).status(),
        StatusIs(absl::StatusCode::kNotFound,
                 std::string("Unable to find a pipeline ref for '") +
                     c.missing + "'"));
  }
}

TEST(DecoderTest, ProjectedEncodingsTensor) {
  CopyModelOptions options;
  auto decoder =
      Decoder::Create(NewScheduler(), CopyModelSpec(options), Files(options));
  ASSERT_OK(decoder.status());
  auto attr = (*decoder)->DescribeProjectedEncodingsTensor();
  ASSERT_OK(attr.status());
  EXPECT_EQ(attr->data_type, inference::kFloat32);
  const int count = options.max_sequence_length * options.max_batch_size *
                    testing::kCopyModelDim;
  EXPECT_EQ(attr->shape.element_count(), count);
  std::vector<float> values(count, 0.5f);
  auto tensor = (*decoder)->CreateProjectedEncodingsTensor(values);
  ASSERT_OK(tensor.status());
  std::vector<float> back;
  ASSERT_OK((*tensor)->ReadDequantized(&back, 0));
  EXPECT_EQ(back, values);
  values.pop_back();
  EXPECT_FALSE((*decoder)->CreateProjectedEncodingsTensor(values).ok());
}

}  // namespace
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
