// The records that carry sentences through the neural path. Each stage of
// the translator writes its output into its own member of a
// TranslateInstance and leaves the earlier ones alone, so one record holds
// the whole history of a sentence and can be rendered for diagnostics.
//
//   TranslationResult result;
//   result.source_language = "de";
//   result.translate_instances.emplace_back().raw_query = "Hallo.";
//   LOG(INFO) << result.DebugString();
//
// Alignment matrices have one row per source token of
// `preprocessor_output_tokens` and at least one entry per target token of
// the list they belong to.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_BASE_TRANSLATE_INSTANCE_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_BASE_TRANSLATE_INSTANCE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace translating {
namespace offline {
namespace translator {
namespace base {

struct TranslateInstance {
  // The segment's raw text as the preprocessor gave it.
  std::string raw_query;
  // The segment's surface text split at spaces, or its SentencePiece pieces.
  std::vector<std::string> preprocessor_output_tokens;
  std::vector<std::string> tokenizer_output_tokens;
  // Source sub-word ids given to the model.
  std::vector<int32_t> tokenizer_output_ids;
  // Per source word, the index of its first piece in tokenizer_output_ids.
  std::vector<int32_t> tokenizer_output_offsets;
  // Target ids of the best hypothesis.
  std::vector<int32_t> model_output_ids;
  // One row per decoded target id, one column per source id.
  std::vector<std::vector<float>> model_output_attention_prob;
  std::vector<std::string> model_output_tokens;
  // Target words after detokenisation and unknown-token replacement.
  std::vector<std::string> detokenizer_output_tokens;
  // Per target word, the index of its first piece in model_output_ids.
  std::vector<int32_t> detokenizer_output_offsets;
  // Source tokens × detokenized target tokens.
  std::vector<std::vector<float>> detokenizer_output_alignment_prob;
  // Target words after the rapid-response rules; empty when none applied.
  std::vector<std::string> rapid_response_output_tokens;
  std::vector<std::vector<float>> rapid_response_output_alignment_prob;
  // The final text before postprocessing.
  std::string translation_before_postprocess;

  // Every filled stage, one labelled line each, alignments as tables; the
  // last line has no newline.
  std::string DebugString() const;
};

struct TranslationResult {
  // Both exactly as the caller passed them.
  std::string source_language;
  std::string target_language;
  // The postprocessed translation of the whole text.
  std::string full_translation;
  // One per preprocessed segment, in segment order.
  std::vector<TranslateInstance> translate_instances;

  std::string DebugString() const;
};

}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_BASE_TRANSLATE_INSTANCE_H_
