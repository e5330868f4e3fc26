#include "nlp/pagelight/decoder/offline_decoder_base.h"

#include <cstddef>
#include <cstdint>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "nlp/pagelight/nmt_decoder/word_piece_preprocessor.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "nlp/preproc/internal/preproc_utilities.h"

void OfflineDecoderBase::InitDecoder() {
  nlp::legacy_postproc::PostProcessorSelector::
      GetSingletonPostProcessorSelector();
}

std::string OfflineDecoderBase::Preprocess(
    const nlp::ExtendedPreprocessor* preprocessor,
    i18n::languages::Language language, absl::string_view todo,
    absl::string_view text) {
  VLOG(1) << "PREPROC_TODO: " << todo;
  nlp::ExtendedPreprocOptions preproc_options(language);
  preproc_options.sanitize = true;
  CHECK(preprocessor != nullptr) << "preprocessor";
  std::vector<nlp::Segment> segments;
  const absl::Status status =
      preprocessor->PreprocessUsingText(preproc_options, todo, text, &segments);
  if (!status.ok()) {
    LOG(ERROR) << "Preprocessing with todo \"" << todo
               << "\" failed; the sentence goes on unprocessed: " << status;
    return std::string(text);
  }
  std::string surface = nlp::PreprocUtilities::GetSurfaceText(segments);
  VLOG(1) << "PREPROC_TEXT: " << surface;
  return surface;
}

std::string OfflineDecoderBase::UndoWPMSegment(absl::string_view pieces_text) {
  return nlp::WordPiecePreprocessor::UndoSegmentation(pieces_text);
}

std::string OfflineDecoderBase::UndoWPMSegment(
    const std::vector<std::string>& pieces) {
  return nlp::WordPiecePreprocessor::UndoSegmentation(pieces);
}

absl::Status OfflineDecoderBase::UndoWPMSegmentWithAlign(
    const std::vector<std::string>& source_before,
    const translating::offline::DecodeOut& target_before,
    std::vector<std::string>* source_after,
    translating::offline::DecodeOut* target_after) {
  std::vector<int32_t> source_span;
  std::vector<int32_t> target_span;
  source_after->clear();
  target_after->tokens.clear();
  nlp::WordPiecePreprocessor::UndoSegmentation(source_before, source_after,
                                               &source_span);
  nlp::WordPiecePreprocessor::UndoSegmentation(
      target_before.tokens, &target_after->tokens, &target_span);
  if (source_span.size() != source_after->size()) {
    return absl::InternalError(
        "Check failed: source_span.size() == source_after->size()");
  }
  if (target_span.size() != target_after->tokens.size()) {
    return absl::InternalError(
        "Check failed: target_span.size() == target_after->tokens.size()");
  }
  if (source_before.size() > target_before.align_prob.size()) {
    return absl::InternalError(absl::StrCat(
        "Check failed: source_before.size() <= "
        "target_before.align_prob.size() (",
        source_before.size(), " vs. ", target_before.align_prob.size(), ")"));
  }
  const size_t num_target_pieces = target_before.tokens.size();
  // Every row read must cover the target pieces.
  for (size_t k = 0; k < source_before.size(); ++k) {
    if (target_before.align_prob[k].size() < num_target_pieces) {
      return absl::InternalError(absl::StrCat(
          "alignment row ", k, " has ", target_before.align_prob[k].size(),
          " entries for ", num_target_pieces, " target pieces"));
    }
  }
  target_after->align_prob.clear();
  const size_t num_words = source_after->size();
  const size_t num_target_words = target_after->tokens.size();
  for (size_t i = 0; i < num_words; ++i) {
    std::vector<float>& row = target_after->align_prob.emplace_back(
        num_target_words, 0.0f);
    const size_t row_start = source_span[i];
    const size_t row_end =
        i + 1 < num_words ? source_span[i + 1] : source_before.size();
    for (size_t j = 0; j < num_target_words; ++j) {
      const size_t col_start = target_span[j];
      const size_t col_end =
          j + 1 < num_target_words ? target_span[j + 1] : num_target_pieces;
      if (col_end <= col_start) {
        return absl::InternalError(absl::StrCat(
            "Check failed: col_end > col_start (", col_end, " vs. ",
            col_start, ")"));
      }
      float sum = 0;
      for (size_t k = row_start; k < row_end; ++k) {
        for (size_t l = col_start; l < col_end; ++l) {
          sum += target_before.align_prob[k][l];
        }
      }
      row[j] = sum / static_cast<float>(col_end - col_start);
    }
  }
  return absl::OkStatus();
}

std::string OfflineDecoderBase::Postprocess(
    i18n::languages::Language language, absl::string_view source_sentence,
    absl::string_view translation) {
  if (language == i18n::languages::UNKNOWN_LANGUAGE) {
    return std::string(translation);
  }
  PreProcText out;
  nlp::legacy_postproc::PostProcessorSelector::
      GetSingletonPostProcessorSelector()
          ->PostProcessString(language, translation, source_sentence,
                              /*keep_initial_case=*/false,
                              /*case_hint=*/false, &out);
  return out.GetRawString();
}
