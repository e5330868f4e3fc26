#include "translating/offline/translator/api/translator.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/blocking_counter.h"
#include "nlp/nmt/data/public/language_util.h"
#include "strings/escaping.h"
#include "thread/threadpool.h"
#include "translating/offline/prepostprocessor/prepostprocessor.h"
#include "translating/offline/prepostprocessor/spm_processor.h"
#include "translating/offline/prepostprocessor/wpm_processor.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/stashbox/file_handle.h"
#include "translating/offline/stashbox/package_path.h"
#include "translating/offline/translator/api/embedded_model_factory.h"
#include "translating/offline/translator/base/mt_model.h"
#include "translating/offline/translator/hybrid/model.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {
namespace translator {
namespace {

// A model output that breaks what the alignment relies on.
util::StatusBuilder BrokenModelOutput() {
  return util::InternalErrorBuilder() << "Check failed: ";
}

using prepostprocessor::PrePostProcessor;
using prepostprocessor::SentencePieceModelParams;
using prepostprocessor::SpmProcessor;
using prepostprocessor::WpmProcessor;
using wordferry::device::ops::WpmProcessorParams;

constexpr char kNoModelChoice[] =
    "One of model_params or hybrid_model_params should be set.";

bool HasSentencePieceSides(const hybrid::HybridModelParams& params) {
  return params.has_source_spm_params() && params.has_target_spm_params();
}

// True only for a hybrid model that lists no supported sizes at all.
bool IsDynamicSize(const Translator::TranslationModelSpec& spec) {
  if (!spec.has_hybrid_model_params()) return false;
  const hybrid::InferenceParams& inference =
      spec.hybrid_model_params().inference_params();
  return inference.batch_sizes().empty() &&
         inference.sequence_lengths().empty();
}

const WpmProcessorParams& SourceWpmParams(
    const Translator::TranslationModelSpec& spec) {
  if (spec.has_model_params()) return spec.model_params().source_wpm_params();
  if (spec.hybrid_model_params().has_source_wpm_params()) {
    return spec.hybrid_model_params().source_wpm_params();
  }
  return WpmProcessorParams::default_instance();
}

const WpmProcessorParams& TargetWpmParams(
    const Translator::TranslationModelSpec& spec) {
  if (spec.has_model_params()) return spec.model_params().target_wpm_params();
  if (spec.hybrid_model_params().has_target_wpm_params()) {
    return spec.hybrid_model_params().target_wpm_params();
  }
  return WpmProcessorParams::default_instance();
}

// The names of the package files a model description needs, in the order
// they are opened.
std::vector<std::string> PackageFileNames(
    const Translator::TranslationModelSpec& spec) {
  std::vector<std::string> names;
  auto add_wpm = [&names, &spec]() {
    for (const WpmProcessorParams* params :
         {&SourceWpmParams(spec), &TargetWpmParams(spec)}) {
      names.push_back(params->model_file());
      names.push_back(params->vocab_file());
    }
  };
  if (spec.has_model_params()) {
    for (const auto& ref : spec.pipeline_refs()) names.push_back(ref.file());
    add_wpm();
  } else {
    const hybrid::HybridModelParams& params = spec.hybrid_model_params();
    for (const auto& [key, file] : params.tflite_model_paths()) {
      names.push_back(file);
    }
    if (HasSentencePieceSides(params)) {
      names.push_back(params.source_spm_params().model_file());
      names.push_back(params.target_spm_params().model_file());
    } else {
      add_wpm();
    }
  }
  return names;
}

absl::StatusOr<std::unique_ptr<SpmProcessor>> CreateSpmProcessor(
    const Translator::FileMap& files, const SentencePieceModelParams& params) {
  auto it = files.find(params.model_file());
  if (it == files.end()) {
    return util::NotFoundErrorBuilder()
           << "Failed to find file handle for the file." << params.model_file();
  }
  return SpmProcessor::Create(params, it->second);
}

}  // namespace

absl::StatusOr<std::unique_ptr<Translator>> Translator::Create(
    TranslationModelSpec model_spec,
    PrePostProcessorSpec pre_post_processor_spec, absl::string_view model_dir,
    absl::string_view nmt_rapid_response_rules, int num_threads) {
  if (!model_spec.has_model_params() && !model_spec.has_hybrid_model_params()) {
    return util::InvalidArgumentErrorBuilder() << kNoModelChoice;
  }
  // Names come from the package: all must stay inside the directory before
  // any file is opened.
  const std::vector<std::string> names = PackageFileNames(model_spec);
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const std::string& name : names) {
    ASSIGN_OR_RETURN(paths.emplace_back(),
                     stashbox::JoinPackageFilePath(model_dir, name));
  }
  FileMap files;
  for (size_t i = 0; i < names.size(); ++i) {
    // A later equal name replaces the earlier handle.
    ASSIGN_OR_RETURN(files[names[i]], stashbox::FileHandle::Create(paths[i]));
  }
  return Create(std::move(model_spec), std::move(pre_post_processor_spec),
                std::move(files), nmt_rapid_response_rules, num_threads);
}

absl::StatusOr<std::unique_ptr<Translator>> Translator::Create(
    TranslationModelSpec model_spec,
    PrePostProcessorSpec pre_post_processor_spec, FileMap file_handles,
    absl::string_view nmt_rapid_response_rules, int num_threads) {
  const bool hybrid = model_spec.has_hybrid_model_params();
  if (!hybrid && !model_spec.has_model_params()) {
    return util::InvalidArgumentErrorBuilder() << kNoModelChoice;
  }
  if (hybrid) {
    hybrid::ProcessInferenceParams(
        model_spec.mutable_hybrid_model_params()->mutable_inference_params());
  }

  bool sentence_piece = false;
  std::string source_model_file;
  if (hybrid && model_spec.hybrid_model_params().has_source_spm_params()) {
    sentence_piece = true;
    source_model_file =
        model_spec.hybrid_model_params().source_spm_params().model_file();
  } else {
    source_model_file = SourceWpmParams(model_spec).model_file();
  }

  int max_length = 72;
  if (hybrid) {
    const hybrid::InferenceParams& inference =
        model_spec.hybrid_model_params().inference_params();
    max_length =
        IsDynamicSize(model_spec) || inference.sequence_lengths().empty()
            ? inference.max_sequence_length()
            : *inference.sequence_lengths().rbegin();
  } else {
    max_length = model_spec.model_params().max_sequence_length();
  }
  // The generated splitters get one less than this as their budget.
  if (max_length < 2) {
    return util::InvalidArgumentErrorBuilder()
           << "The model's maximum sequence length must be at least 2: "
           << max_length;
  }

  auto source_model = file_handles.find(source_model_file);
  if (source_model == file_handles.end()) {
    return util::NotFoundErrorBuilder()
           << "Failed to find file handle for the file." << source_model_file;
  }
  const std::string model_bytes(
      static_cast<const char*>(source_model->second->data()),
      source_model->second->length());
  std::string model_base32;
  CHECK(VANTRx_strings::Base32Escape(model_bytes, &model_base32))
      << "strings::Base32Escape(wpm_pb_str, &wpm_pb_base32_str)";

  std::vector<std::string> inner_components;
  inner_components.push_back(absl::StrCat(
      sentence_piece ? "PreprocSentencePieceModel/"
                       "subsentence_splitter_tokenizer:mode=annotate:"
                       "serialized_model=#BINDATA#"
                     : "PreprocWordPieceModelMobile/"
                       "subsentence_splitter_tokenizer:mode=annotate:"
                       "model_pb_base32_str=#BINDATA#",
      model_base32.size(), ":", model_base32));
  for (const std::string& component :
       pre_post_processor_spec.preproc_components()) {
    // Quoted inside the splitter's own specification below.
    inner_components.push_back(
        absl::StrReplaceAll(component, {{"\"", "\"\""}}));
  }
  const std::string epp = absl::StrJoin(inner_components, ",");
  for (PrePostProcessorSpec::Config& config :
       *pre_post_processor_spec.mutable_configs()) {
    const std::string todo =
        absl::StrCat(absl::StrJoin(config.preproc_source_todos(), ":"),
                     ":subsentence_splitter_tokenizer");
    const std::string name = absl::StrFormat(
        "subsplit_%s_%s", config.source_language(), config.target_language());
    pre_post_processor_spec.add_preproc_components(absl::StrCat(
        "PreprocSubSentenceSplitter/", name, ":epp_components=\"", epp,
        "\":max_length=", max_length - 1, ":todo=\"", todo, "\""));
    auto* todos = config.mutable_preproc_source_todos();
    todos->Add(std::string(name));
    std::rotate(todos->rbegin(), todos->rbegin() + 1, todos->rend());
  }

  auto translator = std::make_unique<Translator>(
      std::move(model_spec), std::move(pre_post_processor_spec),
      std::move(file_handles), nmt_rapid_response_rules, num_threads);
  RETURN_IF_ERROR(translator->Load());
  return translator;
}

Translator::Translator(TranslationModelSpec model_spec,
                       PrePostProcessorSpec pre_post_processor_spec,
                       FileMap file_handles,
                       absl::string_view nmt_rapid_response_rules,
                       int num_threads)
    : model_spec_(std::move(model_spec)),
      pre_post_processor_spec_(std::move(pre_post_processor_spec)),
      file_handles_(std::move(file_handles)),
      nmt_rapid_response_rules_(nmt_rapid_response_rules),
      num_threads_(std::max(num_threads, 1)) {}

Translator::~Translator() {
  while (!models_.empty()) models_.pop_back();
  pre_post_processor_.reset();
  source_wpm_processor_.reset();
  target_wpm_processor_.reset();
  nmt_rapid_response_.reset();
  thread_pool_.reset();
}

bool Translator::UsesSentencePiece() const {
  return IsHybrid() && HasSentencePieceSides(model_spec_.hybrid_model_params());
}

absl::Status Translator::Load() {
  absl::MutexLock lock(&mutex_);
  if (model_spec_.has_metadata()) {
    const auto& date = model_spec_.metadata().build_date();
    LOG(INFO) << "Loading NMT model: " << model_spec_.metadata().model_name()
              << ", built on "
              << absl::StrFormat("%04d%02d%02d", date.year(), date.month(),
                                 date.day());
  }
  if (num_threads_ > 1) {
    thread_pool_ = std::make_unique<ThreadPool>("translate", num_threads_);
    thread_pool_->StartWorkers();
  }
  if (!IsHybrid() && !model_spec_.has_model_params()) {
    return util::InvalidArgumentErrorBuilder() << kNoModelChoice;
  }
  models_.resize(num_threads_);
  for (std::unique_ptr<base::MTModel>& model : models_) {
    if (IsHybrid()) {
      ASSIGN_OR_RETURN(
          model, hybrid::Model::Create(file_handles_,
                                       model_spec_.hybrid_model_params()));
    } else {
      // The embedded model's factory gives each instance its own scheduler.
      ASSIGN_OR_RETURN(model, CreateEmbeddedModel(model_spec_, file_handles_));
    }
  }
  RETURN_IF_ERROR(LoadSupportedLanguages());
  RETURN_IF_ERROR(LoadPrePostProcessor());
  const bool word_piece = !UsesSentencePiece();
  RETURN_IF_ERROR(word_piece ? LoadWpmProcessors() : LoadSpmProcessors());
  RETURN_IF_ERROR(LoadNMTRapidResponse(word_piece));
  return LoadBatchSpec();
}

absl::Status Translator::LoadSupportedLanguages() {
  for (const std::string& code : pre_post_processor_spec_.source_languages()) {
    if (!supported_source_languages_
             .insert(nlp::nmt::data::NormalizeLanguageCode(code))
             .second) {
      return util::InvalidArgumentErrorBuilder()
             << "Duplicate source language code in prepostprocessor spec: "
             << code;
    }
  }
  for (const std::string& code : pre_post_processor_spec_.target_languages()) {
    if (!supported_target_languages_
             .insert(nlp::nmt::data::NormalizeLanguageCode(code))
             .second) {
      return util::InvalidArgumentErrorBuilder()
             << "Duplicate target language code in prepostprocessor spec: "
             << code;
    }
  }
  if (static_cast<size_t>(model_spec_.source_languages_size()) !=
      supported_source_languages_.size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Source languages in model spec do not match prepostprocessor "
              "spec.";
  }
  if (static_cast<size_t>(model_spec_.target_languages_size()) !=
      supported_target_languages_.size()) {
    return util::InvalidArgumentErrorBuilder()
           << "Target languages in model spec do not match prepostprocessor "
              "spec.";
  }
  for (const std::string& code : model_spec_.source_languages()) {
    if (!supported_source_languages_.count(
            nlp::nmt::data::NormalizeLanguageCode(code))) {
      return util::InvalidArgumentErrorBuilder()
             << "Unsupported source locale: " << code;
    }
  }
  for (const std::string& code : model_spec_.target_languages()) {
    if (!supported_target_languages_.count(
            nlp::nmt::data::NormalizeLanguageCode(code))) {
      return util::InvalidArgumentErrorBuilder()
             << "Unsupported target locale: " << code;
    }
  }
  return absl::OkStatus();
}

absl::Status Translator::LoadPrePostProcessor() {
  ASSIGN_OR_RETURN(pre_post_processor_,
                   PrePostProcessor::Create(pre_post_processor_spec_));
  return absl::OkStatus();
}

absl::Status Translator::LoadSpmProcessors() {
  if (!IsHybrid()) {
    return util::InternalErrorBuilder()
           << "Sentencepiece model is only supported in hybrid model.";
  }
  const hybrid::HybridModelParams& params = model_spec_.hybrid_model_params();
  ASSIGN_OR_RETURN(
      source_spm_processor_,
      CreateSpmProcessor(file_handles_, params.source_spm_params()));
  ASSIGN_OR_RETURN(
      target_spm_processor_,
      CreateSpmProcessor(file_handles_, params.target_spm_params()));
  return absl::OkStatus();
}

absl::Status Translator::LoadWpmProcessors() {
  auto source = std::make_shared<WpmProcessor>();
  RETURN_IF_ERROR(source->Load(SourceWpmParams(model_spec_), file_handles_));
  source_wpm_processor_ = std::move(source);
  auto target = std::make_shared<WpmProcessor>();
  RETURN_IF_ERROR(target->Load(TargetWpmParams(model_spec_), file_handles_));
  target_wpm_processor_ = std::move(target);
  return absl::OkStatus();
}

absl::Status Translator::LoadNMTRapidResponse(bool word_piece) {
  if (nmt_rapid_response_rules_.empty()) return absl::OkStatus();
  ASSIGN_OR_RETURN(
      nmt_rapid_response_,
      NMTRapidResponse::Create(nmt_rapid_response_rules_, word_piece));
  return absl::OkStatus();
}

absl::Status Translator::LoadBatchSpec() {
  batch_spec_.bucket_length_ubs = {10, 14, 19, 26, 36, 50, 70, 98, 137};
  if (IsHybrid()) {
    const hybrid::InferenceParams& inference =
        model_spec_.hybrid_model_params().inference_params();
    for (int32_t size : inference.batch_sizes()) {
      if (size < 1) {
        return util::InvalidArgumentErrorBuilder()
               << "Supported batch sizes must be at least 1: " << size;
      }
    }
    for (int32_t length : inference.sequence_lengths()) {
      if (length < 1) {
        return util::InvalidArgumentErrorBuilder()
               << "Supported sequence lengths must be at least 1: " << length;
      }
    }
    batch_spec_.batch_size_ub = inference.batch_sizes().empty()
                                    ? inference.max_batch_size()
                                    : *inference.batch_sizes().rbegin();
    batch_spec_.length_ub = inference.sequence_lengths().empty()
                                ? inference.max_sequence_length()
                                : *inference.sequence_lengths().rbegin();
  } else {
    batch_spec_.length_ub = model_spec_.model_params().max_sequence_length();
    batch_spec_.batch_size_ub = model_spec_.model_params().max_batch_size();
  }
  // A dispatcher or batch built from a zero bound would stop the process.
  return base::CheckBatchDispatcherSpec(batch_spec_);
}

absl::StatusOr<std::vector<base::TranslationResult>> Translator::Translate(
    absl::string_view source_language, absl::string_view target_language,
    absl::Span<const absl::string_view> texts) {
  if (!supported_source_languages_.count(
          nlp::nmt::data::NormalizeLanguageCode(source_language))) {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported source language: " << source_language;
  }
  if (!supported_target_languages_.count(
          nlp::nmt::data::NormalizeLanguageCode(target_language))) {
    return util::InvalidArgumentErrorBuilder()
           << "Unsupported target language: " << target_language;
  }
  std::vector<base::TranslationResult> results;
  results.reserve(texts.size());
  for (absl::string_view text : texts) {
    ASSIGN_OR_RETURN(
        results.emplace_back(),
        PreprocessAndTokenize(source_language, target_language, text));
  }
  std::vector<base::TranslateInstance*> instances;
  for (base::TranslationResult& result : results) {
    for (base::TranslateInstance& instance : result.translate_instances) {
      instances.push_back(&instance);
    }
  }

  base::BatchDispatcher<base::TranslateInstance*> dispatcher(batch_spec_);
  for (base::TranslateInstance* instance : instances) {
    if (instance->preprocessor_output_tokens.empty() ||
        instance->tokenizer_output_ids.empty()) {
      continue;
    }
    // Nothing but the end of the sentence: nothing to translate.
    if (source_spm_processor_ != nullptr &&
        instance->tokenizer_output_ids.size() == 1 &&
        instance->tokenizer_output_ids[0] == source_spm_processor_->EosId()) {
      continue;
    }
    dispatcher.AddElement(
        static_cast<int>(instance->tokenizer_output_ids.size()), instance);
  }
  const std::vector<std::vector<base::TranslateInstance*>> batches =
      dispatcher.DispatchAll();

  if (num_threads_ == 1) {
    for (const auto& batch : batches) {
      VLOG(1) << "Translating a batch on model 0 with size: " << batch.size();
      RETURN_IF_ERROR(TranslateOneBatch(0, batch));
    }
  } else {
    // Model m runs batches m, m + n, ...; each task stops at its first
    // failure and the lowest-numbered failed batch is reported.
    std::vector<absl::Status> task_errors(num_threads_);
    std::vector<size_t> failed_batch(num_threads_, batches.size());
    absl::BlockingCounter counter(num_threads_);
    for (int m = 0; m < num_threads_; ++m) {
      thread_pool_->Schedule(
          [this, m, &batches, &task_errors, &failed_batch, &counter] {
            for (size_t i = m; i < batches.size(); i += num_threads_) {
              VLOG(1) << "Translating a batch on model " << m
                      << " with size: " << batches[i].size();
              absl::Status status = TranslateOneBatch(m, batches[i]);
              if (!status.ok()) {
                task_errors[m] = std::move(status);
                failed_batch[m] = i;
                break;
              }
            }
            counter.DecrementCount();
          });
    }
    counter.Wait();
    int first_failed = -1;
    for (int m = 0; m < num_threads_; ++m) {
      if (failed_batch[m] == batches.size()) continue;
      if (first_failed < 0 || failed_batch[m] < failed_batch[first_failed]) {
        first_failed = m;
      }
    }
    if (first_failed >= 0) return task_errors[first_failed];
  }

  for (base::TranslateInstance* instance : instances) {
    RETURN_IF_ERROR(DetokenizeAndRapidResponse(instance));
  }
  for (size_t j = 0; j < results.size(); ++j) PostProcess(texts[j], results[j]);
  return results;
}

absl::StatusOr<base::TranslationResult> Translator::PreprocessAndTokenize(
    absl::string_view source_language, absl::string_view target_language,
    absl::string_view text) {
  ASSIGN_OR_RETURN(
      const std::vector<prepostprocessor::PreProcessorOutput> outputs,
      pre_post_processor_->Preprocess(source_language, target_language, text));
  base::TranslationResult result;
  result.source_language = std::string(source_language);
  result.target_language = std::string(target_language);
  result.translate_instances.reserve(outputs.size());
  for (const prepostprocessor::PreProcessorOutput& output : outputs) {
    base::TranslateInstance& instance =
        result.translate_instances.emplace_back();
    instance.raw_query = output.raw_text;
    std::vector<std::string> tokens =
        absl::StrSplit(output.surface_text, ' ', absl::SkipEmpty());
    instance.preprocessor_output_tokens = std::move(tokens);
  }
  for (base::TranslateInstance& instance : result.translate_instances) {
    if (source_spm_processor_ == nullptr) {
      RETURN_IF_ERROR(source_wpm_processor_->ConvertTokensToSequence(
          instance.preprocessor_output_tokens, &instance.tokenizer_output_ids,
          &instance.tokenizer_output_offsets));
    } else {
      ASSIGN_OR_RETURN(SpmProcessor::EncodeOutput encoded,
                       source_spm_processor_->Encode(absl::StrJoin(
                           instance.preprocessor_output_tokens, " ")));
      instance.preprocessor_output_tokens = std::move(encoded.pieces);
      instance.tokenizer_output_ids = std::move(encoded.ids);
    }
  }
  return result;
}

absl::Status Translator::TranslateOneBatch(
    int model_index, const std::vector<base::TranslateInstance*>& batch) {
  if (batch.empty()) return absl::OkStatus();
  const int count = static_cast<int>(batch.size());
  int longest = 0;
  for (const base::TranslateInstance* instance : batch) {
    longest = std::max(longest,
                       static_cast<int>(instance->tokenizer_output_ids.size()));
  }
  int max_length = 0;
  int capacity = 0;
  bool reverse = false;
  bool time_major = false;
  if (!IsHybrid()) {
    const auto& params = model_spec_.model_params();
    max_length = params.max_sequence_length();
    capacity = params.max_batch_size();
    reverse = !params.keep_source_order();
    time_major = true;
  } else if (IsDynamicSize(model_spec_)) {
    max_length = longest;
    capacity = count;
  } else {
    const hybrid::InferenceParams& inference =
        model_spec_.hybrid_model_params().inference_params();
    // A list left empty stands for its single maximum, as in the batching
    // limits.
    std::vector<int32_t> sizes(inference.batch_sizes().begin(),
                               inference.batch_sizes().end());
    if (sizes.empty()) sizes.push_back(inference.max_batch_size());
    std::vector<int32_t> lengths(inference.sequence_lengths().begin(),
                                 inference.sequence_lengths().end());
    if (lengths.empty()) lengths.push_back(inference.max_sequence_length());
    const auto size = std::lower_bound(sizes.begin(), sizes.end(), count);
    if (size == sizes.end()) {
      return util::InternalErrorBuilder()
             << "The number of instances is greater than the maximum batch "
                "size.\n"
             << "instances size: " << count
             << "maximum_batch_size: " << sizes.back();
    }
    capacity = *size;
    const auto length =
        std::lower_bound(lengths.begin(), lengths.end(), longest);
    max_length = length == lengths.end() ? lengths.back() : *length;
  }

  wordferry::device::mt::embedded::Batch model_batch(max_length, capacity,
                                                     reverse, time_major);
  for (const base::TranslateInstance* instance : batch) {
    if (!model_batch.AddSequence(instance->preprocessor_output_tokens,
                                 instance->tokenizer_output_ids)) {
      return util::InternalErrorBuilder()
             << "Number of input does not match batch size: " << count << " vs "
             << capacity << "; Or invalid input: " << instance->DebugString();
    }
  }
  std::vector<std::vector<wordferry::device::mt::embedded::DecodedSequence>>
      decoded;
  RETURN_IF_ERROR(models_[model_index]->Run(model_batch, &decoded));
  if (decoded.size() != batch.size()) {
    return util::InternalErrorBuilder()
           << "Number of translations do not match the number of input.";
  }
  for (size_t i = 0; i < batch.size(); ++i) {
    if (decoded[i].empty()) continue;
    batch[i]->model_output_ids = std::move(decoded[i][0].ids);
    batch[i]->model_output_attention_prob =
        std::move(decoded[i][0].atten_probs);
  }
  return absl::OkStatus();
}

absl::Status Translator::DetokenizeAndRapidResponse(
    base::TranslateInstance* instance) {
  if (instance->model_output_ids.empty()) {
    instance->translation_before_postprocess = instance->raw_query;
    return absl::OkStatus();
  }
  if (target_spm_processor_ == nullptr) {
    RETURN_IF_ERROR(target_wpm_processor_->ConvertSequenceToTokens(
        instance->model_output_ids, &instance->detokenizer_output_tokens,
        &instance->detokenizer_output_offsets));
    RETURN_IF_ERROR(
        InduceTokenAlignment(instance->tokenizer_output_offsets,
                             instance->detokenizer_output_offsets,
                             instance->model_output_attention_prob,
                             &instance->detokenizer_output_alignment_prob));
  } else {
    ASSIGN_OR_RETURN(instance->detokenizer_output_tokens,
                     target_spm_processor_->Decode(instance->model_output_ids));
    RETURN_IF_ERROR(
        InducePieceAlignment(instance->model_output_attention_prob,
                             &instance->detokenizer_output_alignment_prob));
  }
  std::vector<std::string> replaced;
  ASSIGN_OR_RETURN(
      const bool has_replacement,
      ReplaceUnkTokens(instance->preprocessor_output_tokens,
                       instance->detokenizer_output_tokens,
                       instance->detokenizer_output_alignment_prob, &replaced));
  if (has_replacement)
    instance->detokenizer_output_tokens = std::move(replaced);
  const absl::string_view separator =
      target_spm_processor_ != nullptr ? "" : " ";
  if (nmt_rapid_response_ != nullptr &&
      nmt_rapid_response_->ApplyRules(instance)) {
    instance->translation_before_postprocess =
        absl::StrJoin(instance->rapid_response_output_tokens, separator);
  } else {
    instance->translation_before_postprocess =
        absl::StrJoin(instance->detokenizer_output_tokens, separator);
  }
  return absl::OkStatus();
}

void Translator::PostProcess(absl::string_view source_text,
                             base::TranslationResult& result) {
  std::string joined;
  for (const base::TranslateInstance& instance : result.translate_instances) {
    if (!joined.empty()) joined += " ";
    joined += instance.translation_before_postprocess;
  }
  result.full_translation = pre_post_processor_->Postprocess(
      result.source_language, result.target_language, source_text, joined);
}

absl::Status Translator::InduceTokenAlignment(
    const std::vector<int>& source_offsets,
    const std::vector<int>& target_offsets,
    const std::vector<std::vector<float>>& attention,
    std::vector<std::vector<float>>* alignment) const {
  if (source_offsets.empty() || target_offsets.empty()) return absl::OkStatus();
  if (attention.empty())
    return BrokenModelOutput() << "!atten_probs_from_decoded_seq.empty()";
  for (size_t i = 1; i < attention.size(); ++i) {
    if (attention[0].size() != attention[i].size())
      return BrokenModelOutput() << "atten_probs_from_decoded_seq[0].size() == "
                                    "atten_probs_from_decoded_seq[i].size()";
  }
  // The end-of-sentence row and column are never part of a word.
  const int last_col = static_cast<int>(attention[0].size()) - 1;
  const int last_row = static_cast<int>(attention.size()) - 1;
  std::vector<std::vector<float>> rows;
  for (size_t i = 0; i < source_offsets.size(); ++i) {
    const int col_start = source_offsets[i];
    if (col_start >= last_col) break;
    int col_end =
        i + 1 < source_offsets.size() ? source_offsets[i + 1] : last_col;
    col_end = std::min(col_end, last_col);
    if (col_end <= col_start)
      return BrokenModelOutput() << "col_end > col_start";
    if (col_start < 0)
      return BrokenModelOutput() << "source offset " << col_start
                                 << " lies outside the attention matrix";
    std::vector<float> row(target_offsets.size(), 0.0f);
    for (size_t j = 0; j < target_offsets.size(); ++j) {
      const int row_start = target_offsets[j];
      const int row_end =
          j + 1 < target_offsets.size() ? target_offsets[j + 1] : last_row;
      if (row_end <= row_start)
        return BrokenModelOutput() << "row_end > row_start";
      if (row_start < 0 || row_end > last_row + 1)
        return BrokenModelOutput()
               << "target offsets " << row_start << ".." << row_end
               << " lie outside the attention matrix of " << last_row + 1
               << " rows";
      float sum = 0.0f;
      for (int k = row_start; k < row_end; ++k) {
        for (int l = col_start; l < col_end; ++l) sum += attention[k][l];
      }
      row[j] = sum / static_cast<float>(row_end - row_start);
    }
    rows.push_back(std::move(row));
  }
  *alignment = std::move(rows);
  return absl::OkStatus();
}

absl::Status Translator::InducePieceAlignment(
    const std::vector<std::vector<float>>& attention,
    std::vector<std::vector<float>>* alignment) const {
  if (attention.empty())
    return BrokenModelOutput()
           << "!instance->model_output_attention_prob.empty()";
  if (attention[0].empty())
    return BrokenModelOutput()
           << "!instance->model_output_attention_prob[0].empty()";
  const size_t rows = attention.size() - 1;
  const size_t cols = attention[0].size() - 1;
  for (size_t i = 1; i < rows; ++i) {
    if (attention[i].size() < cols)
      return BrokenModelOutput()
             << "attention row " << i << " is shorter than row 0";
  }
  std::vector<std::vector<float>> out(cols, std::vector<float>(rows));
  for (size_t i = 0; i < rows; ++i) {
    for (size_t j = 0; j < cols; ++j) out[j][i] = attention[i][j];
  }
  *alignment = std::move(out);
  return absl::OkStatus();
}

absl::StatusOr<bool> Translator::ReplaceUnkTokens(
    const std::vector<std::string>& source_tokens,
    const std::vector<std::string>& target_tokens,
    const std::vector<std::vector<float>>& alignment,
    std::vector<std::string>* output) const {
  if (source_tokens.size() < alignment.size())
    return BrokenModelOutput()
           << "source_tokens.size() >= alignment_probs.size()";
  *output = target_tokens;
  bool replaced = false;
  for (size_t i = 0; i < target_tokens.size(); ++i) {
    if (!absl::StrContains(target_tokens[i], "<unk>")) continue;
    int best = -1;
    float maximum = 0.0f;
    for (size_t j = 0; j < alignment.size(); ++j) {
      // A row too short for this target position gives no vote.
      if (i >= alignment[j].size()) continue;
      if (alignment[j][i] > maximum) {
        maximum = alignment[j][i];
        best = static_cast<int>(j);
      }
    }
    (*output)[i] = best >= 0 ? source_tokens[best] : std::string();
    replaced = true;
  }
  return replaced;
}

}  // namespace translator
}  // namespace offline
}  // namespace translating
