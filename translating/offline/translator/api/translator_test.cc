#include "translating/offline/translator/api/translator.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "platform/sentencepiece/sentencepiece_testing.h"
#include "platform/tflite/writer/copy_networks.h"
#include "strings/escaping.h"
#include "thread/threadpool.h"
#include "translating/offline/translator/api/embedded_model_factory.h"
#include "translating/offline/translator/api/translator_testing.h"
#include "translating/offline/translator/base/mt_model.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating {
namespace offline {
namespace translator {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::Not;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

using ::wordferry::device::mt::embedded::StringFileHandle;
using FileMap = Translator::FileMap;
using PrePostProcessorSpec = Translator::PrePostProcessorSpec;
using TranslationModelSpec = Translator::TranslationModelSpec;

using Matrix = std::vector<std::vector<float>>;

constexpr char kBow[] = "\xE2\x96\x81";  // ▁
constexpr char kUnk[] = "\xE2\x96\x85";  // ▅

// Built once: serialising twice need not give the same bytes.
const std::string& WordPieceModel() {
  static const std::string* const bytes = [] {
    nlp::WordPieceModelBuilder model;
    model.Basics({kBow, kUnk, "a", "b", "c"});
    model.Merge(kBow, "a");
    model.Merge(kBow, "b");
    model.Merge(kBow, "c");
    return new std::string(model.Serialized());
  }();
  return *bytes;
}

// Ids: <s> 0, <unk> 1, </s> 2, ▁a 3, ▁b 4, ▁c 5, x 6, y 7. The copy networks
// turn 3, 4, 5 into 4, 5, 6.
std::string Vocab() {
  return absl::StrCat("<s>\n<unk>\n</s>\n", kBow, "a\n", kBow, "b\n", kBow,
                      "c\nx\ny\n");
}

FileMap Files() {
  namespace cn = ::tflite::copy_networks;
  return {{"enc.tflite", StringFileHandle::Create(cn::EncoderModel())},
          {"init.tflite", StringFileHandle::Create(cn::DecoderInitModel())},
          {"step.tflite", StringFileHandle::Create(cn::DecoderStepModel())},
          {"wpm.pb", StringFileHandle::Create(WordPieceModel())},
          {"vocab.txt", StringFileHandle::Create(Vocab())}};
}

void SetWpm(wordferry::device::ops::WpmProcessorParams* params) {
  params->set_model_file("wpm.pb");
  params->set_vocab_file("vocab.txt");
}

// A dynamically sized hybrid model over the copy networks.
TranslationModelSpec HybridSpec() { return testing::HybridCopyModelSpec(); }

// An embedded model spec, served by whatever the test registers.
TranslationModelSpec EmbeddedSpec() {
  TranslationModelSpec spec;
  spec.add_source_languages("en");
  spec.add_target_languages("de");
  auto* params = spec.mutable_model_params();
  params->set_max_sequence_length(50);
  params->set_max_batch_size(1);
  SetWpm(params->mutable_source_wpm_params());
  SetWpm(params->mutable_target_wpm_params());
  return spec;
}

PrePostProcessorSpec PppSpec() {
  PrePostProcessorSpec spec;
  spec.add_source_languages("en");
  spec.add_target_languages("de");
  return spec;
}

absl::StatusOr<std::unique_ptr<Translator>> CreateHybrid(
    TranslationModelSpec model = HybridSpec(),
    PrePostProcessorSpec ppp = PppSpec(), int num_threads = 1) {
  return Translator::Create(std::move(model), std::move(ppp), Files(), "",
                            num_threads);
}

// Copies source ids to target ids, attention diagonal; records which model
// instance ran which batch.
class ScriptedModel : public base::MTModel {
 public:
  struct Log {
    absl::Mutex mutex;
    std::vector<std::pair<int, std::string>> runs;  // (model, first token)
    std::string fail_on;  // a batch starting with this token fails
  };
  ScriptedModel(int index, Log* log) : index_(index), log_(log) {}

  // Every row decodes to "▁a </s>", attending to every source id.
  absl::Status Run(
      const wordferry::device::mt::embedded::Batch& batch,
      std::vector<
          std::vector<wordferry::device::mt::embedded::DecodedSequence>>* out)
      override {
    const std::string first =
        batch.tokens().empty() || batch.tokens()[0].empty()
            ? ""
            : batch.tokens()[0][0];
    {
      absl::MutexLock lock(&log_->mutex);
      log_->runs.push_back({index_, first});
    }
    if (first == log_->fail_on) return absl::DataLossError("scripted failure");
    for (int row = 0; row < batch.size(); ++row) {
      wordferry::device::mt::embedded::DecodedSequence hypothesis;
      hypothesis.ids = {3, 2};
      hypothesis.atten_probs.assign(
          2, std::vector<float>(batch.lengths()[row], 1.0f));
      out->push_back({std::move(hypothesis)});
    }
    return absl::OkStatus();
  }

 private:
  const int index_;
  Log* const log_;
};

}  // namespace

class TranslatorTestPeer {
 public:
  static absl::StatusOr<base::TranslationResult> PreprocessAndTokenize(
      Translator& translator, absl::string_view text) {
    return translator.PreprocessAndTokenize("en", "de", text);
  }
  static absl::Status DetokenizeAndRapidResponse(
      Translator& translator, base::TranslateInstance* instance) {
    return translator.DetokenizeAndRapidResponse(instance);
  }
  static void PostProcess(Translator& translator,
                          base::TranslationResult& result) {
    translator.PostProcess("", result);
  }
  static absl::Status TranslateOneBatch(
      Translator& translator,
      const std::vector<base::TranslateInstance*>& batch) {
    return translator.TranslateOneBatch(0, batch);
  }
};

namespace {

class ScriptedModels {
 public:
  ScriptedModels() {
    SetEmbeddedModelFactory(
        [this](
            const TranslationModelSpec&,
            const FileMap&) -> absl::StatusOr<std::unique_ptr<base::MTModel>> {
          return std::make_unique<ScriptedModel>(created_++, &log_);
        });
  }
  ~ScriptedModels() { SetEmbeddedModelFactory(nullptr); }
  ScriptedModel::Log& log() { return log_; }
  int created() const { return created_; }

 private:
  ScriptedModel::Log log_;
  int created_ = 0;
};

class AlignmentTest : public ::testing::Test {
 protected:
  // The alignment uses no translator state.
  Translator translator_{TranslationModelSpec(), PrePostProcessorSpec(),
                         FileMap(), "", 1};
};

TEST_F(AlignmentTest, SumsSourcePiecesAndAveragesTargetPieces) {
  // 3 target steps (the last one end-of-sentence) by 4 source ids (the last
  // one end-of-sentence).
  const Matrix attention = {{0.1f, 0.2f, 0.3f, 0.4f},
                            {0.5f, 0.6f, 0.7f, 0.8f},
                            {0.9f, 1.0f, 1.1f, 1.2f}};
  Matrix alignment;
  ASSERT_TRUE(
      translator_.InduceTokenAlignment({0, 2}, {0, 1}, attention, &alignment)
          .ok());
  ASSERT_EQ(alignment.size(), 2u);
  EXPECT_THAT(alignment[0],
              ElementsAre(FloatEq(0.1f + 0.2f), FloatEq(0.5f + 0.6f)));
  EXPECT_THAT(alignment[1], ElementsAre(FloatEq(0.3f), FloatEq(0.7f)));

  // One target word of two pieces: the mean over its rows.
  ASSERT_TRUE(
      translator_.InduceTokenAlignment({0}, {0}, attention, &alignment).ok());
  EXPECT_THAT(alignment, ElementsAre(ElementsAre(FloatEq(
                             (0.1f + 0.2f + 0.3f + 0.5f + 0.6f + 0.7f) / 2))));
}

TEST_F(AlignmentTest, EndOfSentenceColumnEndsTheRows) {
  const Matrix attention = {{1, 2, 3}, {4, 5, 6}};
  Matrix alignment;
  ASSERT_TRUE(
      translator_.InduceTokenAlignment({0, 2}, {0}, attention, &alignment)
          .ok());
  EXPECT_THAT(alignment, ElementsAre(ElementsAre(FloatEq(3))));
}

TEST_F(AlignmentTest, EmptyOffsetsLeaveTheOutput) {
  Matrix alignment = {{7}};
  ASSERT_TRUE(
      translator_.InduceTokenAlignment({}, {0}, {{1, 2}}, &alignment).ok());
  ASSERT_TRUE(
      translator_.InduceTokenAlignment({0}, {}, {{1, 2}}, &alignment).ok());
  EXPECT_THAT(alignment, ElementsAre(ElementsAre(7)));
}

TEST_F(AlignmentTest, BrokenModelOutputIsAnInternalError) {
  struct Case {
    std::vector<int> source_offsets, target_offsets;
    Matrix attention;
    std::string message;
  };
  const Case cases[] = {
      {{0}, {0}, {}, "!atten_probs_from_decoded_seq.empty()"},
      {{0}, {0}, {{1, 2, 3}, {1, 2}}, "atten_probs_from_decoded_seq[0].size()"},
      {{1, 1}, {0}, {{1, 2, 3}, {1, 2, 3}}, "col_end > col_start"},
      {{0}, {1, 0}, {{1, 2}, {1, 2}, {1, 2}}, "row_end > row_start"},
      {{0}, {0, 7}, {{1, 2}, {1, 2}, {1, 2}}, "outside the attention matrix"},
      {{-2}, {0}, {{1, 2}, {1, 2}}, "outside the attention matrix"},
      {{0}, {-1}, {{1, 2}, {1, 2}}, "outside the attention matrix"},
  };
  for (const Case& c : cases) {
    Matrix alignment;
    EXPECT_THAT(
        translator_.InduceTokenAlignment(c.source_offsets, c.target_offsets,
                                         c.attention, &alignment),
        StatusIs(absl::StatusCode::kInternal, HasSubstr(c.message)))
        << c.message;
  }
}

TEST_F(AlignmentTest, PieceAlignmentTransposesWithoutEndOfSentence) {
  Matrix alignment;
  ASSERT_TRUE(
      translator_
          .InducePieceAlignment({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, &alignment)
          .ok());
  EXPECT_THAT(alignment, ElementsAre(ElementsAre(1, 4), ElementsAre(2, 5)));
  EXPECT_THAT(
      translator_.InducePieceAlignment({}, &alignment),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("!instance->model_output_attention_prob.empty()")));
  EXPECT_THAT(
      translator_.InducePieceAlignment({{}}, &alignment),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("!instance->model_output_attention_prob[0].empty()")));
  EXPECT_THAT(
      translator_.InducePieceAlignment({{1, 2, 3}, {4}, {7, 8, 9}}, &alignment),
      StatusIs(absl::StatusCode::kInternal));
}

TEST_F(AlignmentTest, UnknownTokensTakeTheBestSourceToken) {
  const std::vector<std::string> source = {"Haus", "Katze", "Hund"};
  const std::vector<std::string> target = {"the", "x<unk>y", "<unk>"};
  // Column 1: rows 1 and 2 tie, the earlier wins. Column 2: all zero.
  const Matrix alignment = {
      {0.9f, 0.1f, 0.0f}, {0.0f, 0.4f, 0.0f}, {0.0f, 0.4f, 0.0f}};
  std::vector<std::string> output;
  EXPECT_THAT(translator_.ReplaceUnkTokens(source, target, alignment, &output),
              IsOkAndHolds(true));
  EXPECT_THAT(output, ElementsAre("the", "Katze", ""));

  EXPECT_THAT(translator_.ReplaceUnkTokens(source, {"a", "b"}, {}, &output),
              IsOkAndHolds(false));
  EXPECT_THAT(output, ElementsAre("a", "b"));

  EXPECT_THAT(translator_.ReplaceUnkTokens(source, {"<unk>"}, {}, &output),
              IsOkAndHolds(true));
  EXPECT_THAT(output, ElementsAre(""));
}

TEST_F(AlignmentTest, ReplaceUnkTokensReadsOnlyExistingEntries) {
  // Row 0 is too short for target position 1 and gives no vote there.
  std::vector<std::string> output;
  EXPECT_THAT(translator_.ReplaceUnkTokens({"a", "b"}, {"x", "<unk>"},
                                           {{5.0f}, {0.0f, 0.5f}}, &output),
              IsOkAndHolds(true));
  EXPECT_THAT(output, ElementsAre("x", "b"));

  EXPECT_THAT(
      translator_.ReplaceUnkTokens({"a"}, {"<unk>"}, {{1}, {1}}, &output),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("source_tokens.size() >= alignment_probs.size()")));
}

TEST(TranslatorCreateTest, NeedsAModelChoice) {
  TranslationModelSpec spec = HybridSpec();
  spec.clear_hybrid_model_params();
  const std::string message =
      "One of model_params or hybrid_model_params should be set.";
  // The directory does not exist: nothing is opened before the check.
  EXPECT_THAT(
      Translator::Create(spec, PppSpec(), "/nonexistent/model/dir", "", 1),
      StatusIs(absl::StatusCode::kInvalidArgument, message));
  EXPECT_THAT(Translator::Create(spec, PppSpec(), Files(), "", 1),
              StatusIs(absl::StatusCode::kInvalidArgument, message));
}

TEST(TranslatorCreateTest, PackageFileNamesStayInsideTheDirectory) {
  TranslationModelSpec spec = HybridSpec();
  (*spec.mutable_hybrid_model_params()
        ->mutable_tflite_model_paths())["encoder_0"] = "../enc.tflite";
  EXPECT_THAT(
      Translator::Create(spec, PppSpec(), "/nonexistent/model/dir", "", 1),
      StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("enc.tflite")));
  TranslationModelSpec embedded = EmbeddedSpec();
  embedded.add_pipeline_refs()->set_file("/etc/passwd");
  EXPECT_THAT(
      Translator::Create(embedded, PppSpec(), "/nonexistent/model/dir", "", 1),
      StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("/etc/passwd")));
  // Names that pass the check are opened: a missing one fails to open.
  EXPECT_THAT(Translator::Create(HybridSpec(), PppSpec(),
                                 "/nonexistent/model/dir", "", 1),
              Not(StatusIs(absl::StatusCode::kInvalidArgument)));
}

TEST(TranslatorCreateTest, MissingSourceSubWordModel) {
  FileMap files = Files();
  files.erase("wpm.pb");
  EXPECT_THAT(Translator::Create(HybridSpec(), PppSpec(), files, "", 1),
              StatusIs(absl::StatusCode::kNotFound,
                       "Failed to find file handle for the file.wpm.pb"));
}

TEST(TranslatorCreateTest, LanguageConflicts) {
  PrePostProcessorSpec duplicate = PppSpec();
  duplicate.add_source_languages("EN");
  EXPECT_THAT(
      CreateHybrid(HybridSpec(), duplicate),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Duplicate source language code in prepostprocessor spec: EN"));
  PrePostProcessorSpec duplicate_target = PppSpec();
  duplicate_target.add_target_languages("de");
  EXPECT_THAT(
      CreateHybrid(HybridSpec(), duplicate_target),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Duplicate target language code in prepostprocessor spec: de"));

  TranslationModelSpec more = HybridSpec();
  more.add_source_languages("en");
  EXPECT_THAT(CreateHybrid(more),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Source languages in model spec do not match "
                       "prepostprocessor spec."));
  TranslationModelSpec other = HybridSpec();
  other.set_target_languages(0, "fr");
  EXPECT_THAT(CreateHybrid(other), StatusIs(absl::StatusCode::kInvalidArgument,
                                            "Unsupported target locale: fr"));
}

TEST(TranslatorCreateTest, ThreadsGiveModelsAndAPool) {
  auto single = CreateHybrid(HybridSpec(), PppSpec(), /*num_threads=*/0);
  ASSERT_TRUE(single.ok()) << single.status();
  EXPECT_EQ((*single)->num_models(), 1);
  EXPECT_EQ((*single)->thread_pool(), nullptr);

  auto two = CreateHybrid(HybridSpec(), PppSpec(), /*num_threads=*/2);
  ASSERT_TRUE(two.ok()) << two.status();
  EXPECT_EQ((*two)->num_models(), 2);
  ASSERT_NE((*two)->thread_pool(), nullptr);
  EXPECT_EQ((*two)->thread_pool()->num_threads(), 2);
  EXPECT_EQ((*two)->thread_pool()->thread_name_prefix(), "translate");
  EXPECT_THAT((*two)->batch_spec().bucket_length_ubs,
              ElementsAre(10, 14, 19, 26, 36, 50, 70, 98, 137));
  EXPECT_EQ((*two)->batch_spec().length_ub, 50);
  EXPECT_EQ((*two)->batch_spec().batch_size_ub, 8);
}

TEST(TranslatorCreateTest, ConfigsGainASubSentenceSplitter) {
  PrePostProcessorSpec ppp = PppSpec();
  ppp.add_preproc_components("PreprocTestTagger/tag:tag=\"q\"");
  auto* config = ppp.add_configs();
  config->set_source_language("en");
  config->set_target_language("de");
  config->add_preproc_source_todos("tag");
  auto translator = CreateHybrid(HybridSpec(), ppp);
  ASSERT_TRUE(translator.ok()) << translator.status();

  std::string base32;
  ASSERT_TRUE(VANTRx_strings::Base32Escape(WordPieceModel(), &base32));
  const PrePostProcessorSpec& done = (*translator)->pre_post_processor_spec();
  ASSERT_EQ(done.preproc_components_size(), 2);
  EXPECT_EQ(done.preproc_components(1),
            absl::StrCat("PreprocSubSentenceSplitter/subsplit_en_de:"
                         "epp_components=\"PreprocWordPieceModelMobile/"
                         "subsentence_splitter_tokenizer:mode=annotate:"
                         "model_pb_base32_str=#BINDATA#",
                         base32.size(), ":", base32,
                         ",PreprocTestTagger/tag:tag=\"\"q\"\"\":max_length=49:"
                         "todo=\"tag:subsentence_splitter_tokenizer\""));
  EXPECT_THAT(done.configs(0).preproc_source_todos(),
              ElementsAre("subsplit_en_de", "tag"));
}

TEST(TranslatorCreateTest, RefusesBoundsThatWouldStopTheProcess) {
  TranslationModelSpec no_length = HybridSpec();
  no_length.mutable_hybrid_model_params()
      ->mutable_inference_params()
      ->set_max_sequence_length(0);
  EXPECT_THAT(CreateHybrid(no_length),
              StatusIs(absl::StatusCode::kInvalidArgument));
  TranslationModelSpec no_batch = HybridSpec();
  no_batch.mutable_hybrid_model_params()
      ->mutable_inference_params()
      ->set_max_batch_size(0);
  EXPECT_THAT(CreateHybrid(no_batch),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("batch_size_ub_ > 0")));
}

TEST(TranslatorCreateTest, EmbeddedModelNeedsItsFactory) {
  EXPECT_THAT(
      Translator::Create(EmbeddedSpec(), PppSpec(), Files(), "", 1),
      StatusIs(absl::StatusCode::kUnimplemented, HasSubstr("embedded")));
  ScriptedModels models;
  auto translator =
      Translator::Create(EmbeddedSpec(), PppSpec(), Files(), "", 2);
  ASSERT_TRUE(translator.ok()) << translator.status();
  EXPECT_EQ(models.created(), 2);
}

TEST(TranslatorCreateTest, BadRulesFailTheLoad) {
  EXPECT_THAT(Translator::Create(HybridSpec(), PppSpec(), Files(),
                                 std::string("\xff\xff\xff", 3), 1),
              Not(StatusIs(absl::StatusCode::kOk)));
}

TEST(TranslatorTranslateTest, EndToEndThroughTheCopyModel) {
  PrePostProcessorSpec ppp = PppSpec();
  ppp.add_preproc_components("PreprocTestSplitter/split");
  ppp.add_configs()->add_preproc_source_todos("split");  // the default config
  auto translator = CreateHybrid(HybridSpec(), ppp);
  ASSERT_TRUE(translator.ok()) << translator.status();
  const std::vector<absl::string_view> texts = {"a b", " ", "c"};
  auto results = (*translator)->Translate("en", "de", texts);
  ASSERT_TRUE(results.ok()) << results.status();
  ASSERT_EQ(results->size(), 3u);

  const base::TranslationResult& first = (*results)[0];
  EXPECT_EQ(first.source_language, "en");
  ASSERT_EQ(first.translate_instances.size(), 1u);
  const base::TranslateInstance& instance = first.translate_instances[0];
  EXPECT_EQ(instance.translation_before_postprocess, "b c");
  EXPECT_THAT(instance.tokenizer_output_ids, ElementsAre(3, 4, 2));
  EXPECT_THAT(instance.model_output_ids, ElementsAre(4, 5, 2));
  const std::string debug = instance.DebugString();
  EXPECT_THAT(debug, HasSubstr("Query ids (after tokenizer): 3 4 2\n"));
  EXPECT_THAT(debug, HasSubstr("Translation ids: 4 5 2\n"));
  EXPECT_THAT(debug, HasSubstr("Translation (after detokenizer): b c\n"));
  EXPECT_THAT(debug,
              HasSubstr("Alignment probability:\n\tb\tc\na\t1\t0\nb\t0\t1\n"));
  EXPECT_FALSE(first.full_translation.empty());

  // A segment without tokens is not sent to the model and comes back raw.
  ASSERT_EQ((*results)[1].translate_instances.size(), 1u);
  EXPECT_TRUE((*results)[1].translate_instances[0].model_output_ids.empty());
  EXPECT_EQ((*results)[1].translate_instances[0].translation_before_postprocess,
            " ");
  ASSERT_EQ((*results)[2].translate_instances.size(), 1u);
  EXPECT_EQ((*results)[2].translate_instances[0].translation_before_postprocess,
            "x");
}

TEST(TranslatorTranslateTest, UnsupportedLanguagesFailFirst) {
  auto translator = CreateHybrid();
  ASSERT_TRUE(translator.ok()) << translator.status();
  const std::vector<absl::string_view> texts = {"a"};
  EXPECT_THAT((*translator)->Translate("xx", "de", texts),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported source language: xx"));
  EXPECT_THAT((*translator)->Translate("en", "fr", texts),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported target language: fr"));
}

TEST(TranslatorTranslateTest, BatchesGoToModelsInTurn) {
  ScriptedModels models;
  auto translator =
      Translator::Create(EmbeddedSpec(), PppSpec(), Files(), "", 2);
  ASSERT_TRUE(translator.ok()) << translator.status();
  const std::vector<absl::string_view> texts = {"a", "b", "c", "aa", "bb"};
  auto results = (*translator)->Translate("en", "de", texts);
  ASSERT_TRUE(results.ok()) << results.status();
  auto runs = models.log().runs;
  std::sort(runs.begin(), runs.end());
  EXPECT_THAT(runs, ElementsAre(std::make_pair(0, std::string("a")),
                                std::make_pair(0, std::string("bb")),
                                std::make_pair(0, std::string("c")),
                                std::make_pair(1, std::string("aa")),
                                std::make_pair(1, std::string("b"))));
  for (const auto& result : *results) {
    EXPECT_EQ(result.translate_instances[0].translation_before_postprocess,
              "a");
  }
}

TEST(TranslatorTranslateTest, AFailedBatchFailsTheCall) {
  for (int threads : {1, 2}) {
    ScriptedModels models;
    models.log().fail_on = "c";
    auto translator =
        Translator::Create(EmbeddedSpec(), PppSpec(), Files(), "", threads);
    ASSERT_TRUE(translator.ok()) << translator.status();
    const std::vector<absl::string_view> texts = {"a", "b", "c", "aa", "bb"};
    EXPECT_THAT((*translator)->Translate("en", "de", texts),
                StatusIs(absl::StatusCode::kDataLoss, "scripted failure"))
        << threads;
  }
}

TEST(TranslatorTranslateTest, HybridBatchShapes) {
  TranslationModelSpec spec = HybridSpec();
  auto* inference =
      spec.mutable_hybrid_model_params()->mutable_inference_params();
  inference->set_dynamic_shapes(false);
  for (int size : {8, 1, 4}) inference->add_batch_sizes(size);
  for (int length : {16, 8}) inference->add_sequence_lengths(length);
  auto translator = CreateHybrid(spec);
  ASSERT_TRUE(translator.ok()) << translator.status();

  std::vector<base::TranslateInstance> instances(9);
  std::vector<base::TranslateInstance*> batch;
  for (base::TranslateInstance& instance : instances) {
    instance.preprocessor_output_tokens = {"a"};
    instance.tokenizer_output_ids = {3, 2};
    batch.push_back(&instance);
  }
  // Three instances run in a batch of four, which the model supports.
  EXPECT_TRUE(TranslatorTestPeer::TranslateOneBatch(
                  **translator, {batch.begin(), batch.begin() + 3})
                  .ok());
  EXPECT_THAT(instances[2].model_output_ids, ElementsAre(4, 2));
  EXPECT_THAT(TranslatorTestPeer::TranslateOneBatch(**translator, batch),
              StatusIs(absl::StatusCode::kInternal,
                       "The number of instances is greater than the maximum "
                       "batch size.\ninstances size: 9maximum_batch_size: 8"));
}

TEST(TranslatorTranslateTest, ResultWithoutInstances) {
  auto translator = CreateHybrid();
  ASSERT_TRUE(translator.ok()) << translator.status();
  base::TranslationResult result;
  result.source_language = "en";
  result.target_language = "de";
  TranslatorTestPeer::PostProcess(**translator, result);
  EXPECT_EQ(result.full_translation, "");
}

TEST(TranslatorTranslateTest, SentencePiecePath) {
  SKIP_WITHOUT_SENTENCEPIECE();
  std::string spm_model;
  {
    std::ifstream in(LW_TEST_SPM_MODEL, std::ios::binary);
    ASSERT_TRUE(in.good());
    spm_model.assign(std::istreambuf_iterator<char>(in), {});
  }
  TranslationModelSpec spec = HybridSpec();
  auto* params = spec.mutable_hybrid_model_params();
  params->mutable_source_spm_params()->set_model_file("spm.model");
  params->mutable_target_spm_params()->set_model_file("spm.model");
  FileMap files = Files();
  files["spm.model"] = StringFileHandle::Create(spm_model);
  auto translator = Translator::Create(spec, PppSpec(), files, "", 1);
  ASSERT_TRUE(translator.ok()) << translator.status();

  auto result =
      TranslatorTestPeer::PreprocessAndTokenize(**translator, "hello world");
  ASSERT_TRUE(result.ok()) << result.status();
  base::TranslateInstance& instance = result->translate_instances[0];
  const size_t n = instance.tokenizer_output_ids.size();
  ASSERT_GE(n, 3u);
  ASSERT_EQ(instance.preprocessor_output_tokens.size(), n);
  EXPECT_TRUE(instance.tokenizer_output_offsets.empty());
  // The model echoes the pieces, the first one as the unknown id, each
  // attending to its own source piece.
  instance.model_output_ids.assign(instance.tokenizer_output_ids.begin(),
                                   instance.tokenizer_output_ids.end());
  instance.model_output_ids[0] = 0;
  instance.model_output_attention_prob.assign(n, std::vector<float>(n, 0.0f));
  for (size_t i = 0; i < n; ++i) instance.model_output_attention_prob[i][i] = 1;
  ASSERT_TRUE(
      TranslatorTestPeer::DetokenizeAndRapidResponse(**translator, &instance)
          .ok());
  EXPECT_EQ(instance.detokenizer_output_alignment_prob.size(), n - 1);
  EXPECT_EQ(instance.detokenizer_output_tokens[0],
            instance.preprocessor_output_tokens[0]);
  EXPECT_EQ(instance.translation_before_postprocess,
            absl::StrJoin(instance.detokenizer_output_tokens, ""));

  instance.model_output_attention_prob.clear();
  EXPECT_THAT(
      TranslatorTestPeer::DetokenizeAndRapidResponse(**translator, &instance),
      StatusIs(absl::StatusCode::kInternal,
               HasSubstr("!instance->model_output_attention_prob.empty()")));
}

TEST(TranslatorTranslateTest, HybridBatchShapesWithOneListEmpty) {
  // Only sequence lengths listed: the batch-size list stands for the single
  // maximum instead of being read past its end.
  TranslationModelSpec spec = HybridSpec();
  auto* inference =
      spec.mutable_hybrid_model_params()->mutable_inference_params();
  for (int length : {8, 16}) inference->add_sequence_lengths(length);
  auto translator = CreateHybrid(spec);
  ASSERT_TRUE(translator.ok()) << translator.status();
  std::vector<base::TranslateInstance> instances(9);
  std::vector<base::TranslateInstance*> batch;
  for (base::TranslateInstance& instance : instances) {
    instance.preprocessor_output_tokens = {"a"};
    instance.tokenizer_output_ids = {3, 2};
    batch.push_back(&instance);
  }
  EXPECT_TRUE(TranslatorTestPeer::TranslateOneBatch(
                  **translator, {batch.begin(), batch.begin() + 3})
                  .ok());
  EXPECT_THAT(TranslatorTestPeer::TranslateOneBatch(**translator, batch),
              StatusIs(absl::StatusCode::kInternal,
                       HasSubstr("instances size: 9maximum_batch_size: 8")));
}

}  // namespace
}  // namespace translator
}  // namespace offline
}  // namespace translating
