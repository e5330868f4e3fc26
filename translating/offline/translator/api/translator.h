// The neural translator of one language-pair package: made from the
// package's model description, pre/post-processing specification, model
// files and rapid-response rules, and fully loaded by Create.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<Translator> translator,
//                    Translator::Create(model_spec, ppp_spec, model_dir,
//                                       rules, /*num_threads=*/1));
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_API_TRANSLATOR_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_API_TRANSLATOR_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "translating/offline/prepostprocessor/prepostprocessor_spec.pb.h"
#include "translating/offline/translator/base/batch_dispatcher.h"
#include "translating/offline/translator/base/translate_instance.h"
#include "wordferry/device/mt/embedded/file_handle.h"
#include "wordferry/device/mt/embedded/translation_model.pb.h"

class ThreadPool;

namespace translating {
namespace offline {
class NMTRapidResponse;
namespace prepostprocessor {
class PrePostProcessor;
class SpmProcessor;
class WpmProcessor;
}  // namespace prepostprocessor
namespace translator {
namespace base {
class MTModel;
}  // namespace base

class Translator {
 public:
  using FileHandle = wordferry::device::mt::embedded::FileHandle;
  using FileMap =
      absl::flat_hash_map<std::string, std::shared_ptr<const FileHandle>>;
  using TranslationModelSpec =
      wordferry::device::mt::embedded::TranslationModelSpec;
  using PrePostProcessorSpec = prepostprocessor::PrePostProcessorSpec;

  // Opens the package files below `model_dir` (every name is checked to
  // stay inside it before anything is opened), then as the map form.
  static absl::StatusOr<std::unique_ptr<Translator>> Create(
      TranslationModelSpec model_spec,
      PrePostProcessorSpec pre_post_processor_spec, absl::string_view model_dir,
      absl::string_view nmt_rapid_response_rules, int num_threads);
  // Completes a copy of the pre/post-processor spec with one sub-sentence
  // splitter per config, then constructs and loads the translator.
  static absl::StatusOr<std::unique_ptr<Translator>> Create(
      TranslationModelSpec model_spec,
      PrePostProcessorSpec pre_post_processor_spec, FileMap file_handles,
      absl::string_view nmt_rapid_response_rules, int num_threads);

  // Copies everything; used by Create only.
  Translator(TranslationModelSpec model_spec,
             PrePostProcessorSpec pre_post_processor_spec, FileMap file_handles,
             absl::string_view nmt_rapid_response_rules, int num_threads);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // Builds the models (one per thread), the thread pool, the language sets,
  // the pre/post-processor, the sub-word processors, the rules and the
  // batching limits.
  absl::Status Load();

  // One result per text, in input order: each text preprocessed into
  // segments, the segments batched by length and run on the models (on the
  // pool when there are several), detokenised, aligned, repaired and
  // post-processed. A failed batch fails the call; no partial results.
  absl::StatusOr<std::vector<base::TranslationResult>> Translate(
      absl::string_view source_language, absl::string_view target_language,
      absl::Span<const absl::string_view> texts);

  const PrePostProcessorSpec& pre_post_processor_spec() const {
    return pre_post_processor_spec_;
  }
  const base::BatchDispatcherSpec& batch_spec() const { return batch_spec_; }
  int num_threads() const { return num_threads_; }
  int num_models() const { return static_cast<int>(models_.size()); }
  // Null with a single thread.
  const ThreadPool* thread_pool() const { return thread_pool_.get(); }

  // Word alignment from sub-word attention: one row per source word whose
  // first piece lies before the end-of-sentence column, one entry per target
  // word, each the mean over the target word's pieces of the attention they
  // give to the source word's pieces. With either offset list empty the
  // output is left as it was. The attention comes from a model, so an empty
  // or ragged matrix and offsets outside it are INTERNAL errors.
  absl::Status InduceTokenAlignment(
      const std::vector<int>& source_offsets,
      const std::vector<int>& target_offsets,
      const std::vector<std::vector<float>>& attention,
      std::vector<std::vector<float>>* alignment) const;

  // The SentencePiece alignment: the attention transposed (source pieces by
  // target pieces), the end-of-sentence row and column dropped.
  absl::Status InducePieceAlignment(
      const std::vector<std::vector<float>>& attention,
      std::vector<std::vector<float>>* alignment) const;

  // Copies the target tokens into `output`, replacing each token that holds
  // "<unk>" by the source token with the largest positive alignment to it
  // (the earlier on a tie), or by "" when there is none. Holds true when a
  // token was replaced; INTERNAL when the alignment has more rows than there
  // are source tokens.
  absl::StatusOr<bool> ReplaceUnkTokens(
      const std::vector<std::string>& source_tokens,
      const std::vector<std::string>& target_tokens,
      const std::vector<std::vector<float>>& alignment,
      std::vector<std::string>* output) const;

 private:
  friend class TranslatorTestPeer;

  absl::StatusOr<base::TranslationResult> PreprocessAndTokenize(
      absl::string_view source_language, absl::string_view target_language,
      absl::string_view text);
  absl::Status TranslateOneBatch(
      int model_index, const std::vector<base::TranslateInstance*>& batch);
  absl::Status DetokenizeAndRapidResponse(base::TranslateInstance* instance);
  void PostProcess(absl::string_view source_text,
                   base::TranslationResult& result);

  bool IsHybrid() const { return model_spec_.has_hybrid_model_params(); }
  // Hybrid with SentencePiece on both sides.
  bool UsesSentencePiece() const;

  absl::Status LoadSupportedLanguages();
  absl::Status LoadPrePostProcessor();
  absl::Status LoadSpmProcessors();
  absl::Status LoadWpmProcessors();
  absl::Status LoadNMTRapidResponse(bool word_piece);
  absl::Status LoadBatchSpec();

  TranslationModelSpec model_spec_;
  PrePostProcessorSpec pre_post_processor_spec_;
  FileMap file_handles_;
  std::string nmt_rapid_response_rules_;
  base::BatchDispatcherSpec batch_spec_;
  absl::Mutex mutex_;
  std::set<std::string> supported_source_languages_;
  std::set<std::string> supported_target_languages_;
  std::unique_ptr<prepostprocessor::PrePostProcessor> pre_post_processor_;
  std::shared_ptr<prepostprocessor::WpmProcessor> source_wpm_processor_;
  std::shared_ptr<prepostprocessor::WpmProcessor> target_wpm_processor_;
  std::unique_ptr<prepostprocessor::SpmProcessor> source_spm_processor_;
  std::unique_ptr<prepostprocessor::SpmProcessor> target_spm_processor_;
  int32_t num_threads_;
  std::vector<std::unique_ptr<base::MTModel>> models_;
  std::unique_ptr<ThreadPool> thread_pool_;
  std::unique_ptr<NMTRapidResponse> nmt_rapid_response_;
};

}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_API_TRANSLATOR_H_
