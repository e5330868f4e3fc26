#include "translating/offline/translator/wnmtv2/model.h"

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "translating/offline/translator/api/translator.h"
#include "translating/offline/translator/wnmtv2/tflite_driver_register.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/scheduler.h"
#include "wordferry/device/mt/embedded/embedded_copy_model.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating::offline::translator::wnmtv2 {
namespace {

namespace embedded = ::wordferry::device::mt::embedded;
using ::testing::ElementsAre;
using embedded::testing::CopyModelOptions;
using Results = std::vector<std::vector<embedded::DecodedSequence>>;

constexpr char kBow[] = "\xE2\x96\x81";  // ▁
constexpr char kUnk[] = "\xE2\x96\x85";  // ▅

std::shared_ptr<wordferry::device::inference::Scheduler> NewScheduler() {
  RegisterTfliteDriver(1);
  return std::make_shared<wordferry::device::inference::Scheduler>();
}

embedded::ModelFileMap PipelineFiles(const CopyModelOptions& options) {
  embedded::ModelFileMap files;
  for (auto& [name, bytes] : embedded::testing::CopyModelPipelineFiles(options)) {
    files[name] = embedded::StringFileHandle::Create(std::move(bytes));
  }
  return files;
}

embedded::Batch MakeBatch(int batch_size_ub,
                          const std::vector<std::vector<int32_t>>& sequences) {
  CopyModelOptions options;
  embedded::Batch batch(options.max_sequence_length, batch_size_ub,
                        /*reverse=*/false, /*time_major=*/true);
  for (const auto& ids : sequences) {
    EXPECT_TRUE(
        batch.AddSequence(std::vector<std::string>(ids.size(), "w"), ids));
  }
  return batch;
}

bool SameResults(const Results& a, const Results& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t j = 0; j < a[i].size(); ++j) {
      if (a[i][j].score != b[i][j].score || a[i][j].ids != b[i][j].ids ||
          a[i][j].atten_probs != b[i][j].atten_probs) {
        return false;
      }
    }
  }
  return true;
}

TEST(Wnmtv2ModelTest, RunsAsTheEmbeddedModelDoes) {
  CopyModelOptions options;
  const auto spec = embedded::testing::CopyModelSpec(options);
  auto adapted = Model::Create(NewScheduler(), spec, PipelineFiles(options));
  ASSERT_OK(adapted.status());
  auto direct =
      embedded::Model::Create(NewScheduler(), spec, PipelineFiles(options));
  ASSERT_OK(direct.status());
  for (int batch_size_ub : {2, 3}) {
    SCOPED_TRACE(batch_size_ub);
    const embedded::Batch batch = MakeBatch(batch_size_ub, {{3, 4, 2}, {5, 2}});
    Results through_interface, straight;
    const absl::Status interface_status =
        (*adapted)->Run(batch, &through_interface);
    const absl::Status direct_status = (*direct)->Run(batch, &straight);
    EXPECT_EQ(interface_status, direct_status);
    EXPECT_TRUE(SameResults(through_interface, straight));
  }
}

TEST(Wnmtv2ModelTest, CreationErrorsPassThrough) {
  CopyModelOptions options;
  auto spec = embedded::testing::CopyModelSpec(options);
  spec.mutable_model_params()->mutable_beam_search_params()->set_batch_size(3);
  EXPECT_THAT(Model::Create(NewScheduler(), spec, PipelineFiles(options))
                  .status(),
              ::util::testing::StatusIs(absl::StatusCode::kInvalidArgument));
}

// The files of a package over the copy model: ids <s> 0, <unk> 1, </s> 2,
// ▁a 3, ▁b 4, ▁c 5, x 6, y 7.
Translator::FileMap PackageFiles(const CopyModelOptions& options) {
  nlp::WordPieceModelBuilder wpm;
  wpm.Basics({kBow, kUnk, "a", "b", "c"});
  wpm.Merge(kBow, "a");
  wpm.Merge(kBow, "b");
  wpm.Merge(kBow, "c");
  Translator::FileMap files = PipelineFiles(options);
  files["wpm.pb"] = embedded::StringFileHandle::Create(wpm.Serialized());
  files["vocab.txt"] = embedded::StringFileHandle::Create(absl::StrCat(
      "<s>\n<unk>\n</s>\n", kBow, "a\n", kBow, "b\n", kBow, "c\nx\ny\n"));
  return files;
}

TEST(Wnmtv2ModelTest, TranslatorLoadsOneModelPerThreadAndTranslates) {
  RegisterTfliteDriver(1);
  CopyModelOptions options;
  options.max_sequence_length = 10;
  Translator::TranslationModelSpec spec =
      embedded::testing::CopyModelSpec(options);
  spec.add_source_languages("en");
  spec.add_target_languages("de");
  for (auto* wpm : {spec.mutable_model_params()->mutable_source_wpm_params(),
                    spec.mutable_model_params()->mutable_target_wpm_params()}) {
    wpm->set_model_file("wpm.pb");
    wpm->set_vocab_file("vocab.txt");
  }
  Translator::PrePostProcessorSpec ppp;
  ppp.add_source_languages("en");
  ppp.add_target_languages("de");
  ppp.add_preproc_components("PreprocTestSplitter/split");
  ppp.add_configs()->add_preproc_source_todos("split");
  auto translator = Translator::Create(spec, ppp, PackageFiles(options), "",
                                       /*num_threads=*/2);
  ASSERT_OK(translator.status());
  EXPECT_EQ((*translator)->num_models(), 2);

  auto results = (*translator)->Translate("en", "de", {"a b", "c", "b a"});
  ASSERT_OK(results.status());
  ASSERT_EQ(results->size(), 3u);
  const auto& first = (*results)[0].translate_instances;
  ASSERT_EQ(first.size(), 1u);
  EXPECT_THAT(first[0].tokenizer_output_ids, ElementsAre(3, 4, 2));
  EXPECT_THAT(first[0].model_output_ids, ElementsAre(4, 5, 2));
  EXPECT_EQ(first[0].translation_before_postprocess, "b c");
  EXPECT_EQ((*results)[1].translate_instances[0].translation_before_postprocess,
            "x");
  EXPECT_EQ((*results)[2].translate_instances[0].translation_before_postprocess,
            "c b");
}

}  // namespace
}  // namespace translating::offline::translator::wnmtv2
