#include "nlp/pagelight/decoder/offline_decoder_base.h"

#include <cstddef>
#include <cstdint>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "nlp/pagelight/nmt_decoder/word_piece_preprocessor.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "nlp/preproc/internal/preproc_utilities.h"

void OfflineDecoderBase::InitDecoder() {
  nlp::legacy_postproc::PostProcessorSelector::
      GetSingletonPostProcessorSelector();
}

namespace {

// Runs the todo over the text into `*segments`; false (logged) if refused.
bool RunPreprocessor(const nlp::ExtendedPreprocessor* preprocessor,
                     i18n::languages::Language language, absl::string_view todo,
                     absl::string_view text,
                     std::vector<nlp::Segment>* segments) {
  VLOG(1) << "PREPROC_TODO: " << todo;
  nlp::ExtendedPreprocOptions preproc_options(language);
  preproc_options.sanitize = true;
  CHECK(preprocessor != nullptr) << "preprocessor";
  const absl::Status status =
      preprocessor->PreprocessReusingSegments(preproc_options, todo, text, segments);
  if (!status.ok()) {
    LOG(ERROR) << "Preprocessing with todo \"" << todo
               << "\" failed; the sentence goes on unprocessed: " << status;
    return false;
  }
  return true;
}

// The tokens' byte spans in the segment's text when each token is one word
// of the surface text, in the segment's order, at ascending bytes; empty
// otherwise.
std::vector<std::pair<int, int>> TokenSpans(
    const nlp::Segment& segment, const std::vector<std::string>& words,
    size_t source_size) {
  using nlp::PreprocUtilities;
  if (static_cast<size_t>(segment.tokens_size()) != words.size()) return {};
  std::vector<std::pair<int, int>> spans;
  spans.reserve(words.size());
  int previous_end = 0;
  for (int i = 0; i < segment.tokens_size(); ++i) {
    const nlp::Token& token = segment.tokens(i);
    const std::pair<int, int> span = PreprocUtilities::GetByteOffsets(token);
    if (token.surface() != words[i] ||
        !PreprocUtilities::HasAnnotation(
            token, nlp::TokenAnnotation::BEGIN_AND_END_BYTES) ||
        PreprocUtilities::GetPosition(i, token,
                                      nlp::TokenAnnotation::REORDERING) != i ||
        span.first < previous_end || span.second < span.first ||
        static_cast<size_t>(span.second) > source_size) {
      return {};
    }
    spans.push_back(span);
    previous_end = span.second;
  }
  return spans;
}

}  // namespace

std::string OfflineDecoderBase::Preprocess(
    const nlp::ExtendedPreprocessor* preprocessor,
    i18n::languages::Language language, absl::string_view todo,
    absl::string_view text) {
  std::vector<nlp::Segment> segments;
  if (!RunPreprocessor(preprocessor, language, todo, text, &segments)) {
    return std::string(text);
  }
  std::string surface = nlp::PreprocUtilities::GetSurfaceText(segments);
  VLOG(1) << "PREPROC_TEXT: " << surface;
  return surface;
}

OfflineDecoderBase::SourceTokens OfflineDecoderBase::PreprocessWithSource(
    const nlp::ExtendedPreprocessor* preprocessor,
    i18n::languages::Language language, absl::string_view todo,
    absl::string_view text, std::vector<nlp::Segment>* segments) {
  SourceTokens result;
  std::vector<nlp::Segment> own_segments;
  if (segments == nullptr) segments = &own_segments;
  if (!RunPreprocessor(preprocessor, language, todo, text, segments)) {
    result.tokens = absl::StrSplit(text, absl::ByAnyChar(" \t"),
                                   absl::SkipEmpty());
    return result;
  }
  const std::string surface = nlp::PreprocUtilities::GetSurfaceText(*segments);
  VLOG(1) << "PREPROC_TEXT: " << surface;
  result.tokens =
      absl::StrSplit(surface, absl::ByAnyChar(" \t"), absl::SkipEmpty());
  if (segments->size() == 1) {
    result.source = nlp::PreprocUtilities::GetRawText((*segments)[0]);
    result.spans =
        TokenSpans((*segments)[0], result.tokens, result.source.size());
  }
  return result;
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

std::string OfflineDecoderBase::PostprocessPieces(
    i18n::languages::Language language, absl::string_view source_sentence,
    const std::vector<TranslationPiece>& pieces) {
  std::string joined;
  for (const TranslationPiece& piece : pieces) {
    if (!joined.empty()) joined.push_back(' ');
    joined += piece.text;
  }
  PreProcText out;
  const TextUnit* unit = nullptr;
  if (language != i18n::languages::UNKNOWN_LANGUAGE) {
    nlp::legacy_postproc::PostProcessorSelector::
        GetSingletonPostProcessorSelector()
            ->PostProcessString(language, joined, source_sentence,
                                /*keep_initial_case=*/false,
                                /*case_hint=*/false, &out);
    // The pieces are the post-processor's words only while it kept them
    // one for one.
    if (out.NUnits() != 1 || out.GetUnit(0)->NTokens() !=
                                 static_cast<int>(pieces.size())) {
      return out.GetRawString();
    }
    unit = out.GetUnit(0);
  }
  // As TextUnit::GetRawString joins, but with the pieces' own texts and
  // gaps where they have them.
  std::string text;
  bool previous_attaches = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TranslationPiece& piece = pieces[i];
    const ::Token* token =
        unit != nullptr ? unit->GetConstToken(static_cast<int>(i)) : nullptr;
    const std::string& word = piece.written.has_value() ? *piece.written
                              : token != nullptr        ? token->raw
                                                        : piece.text;
    const bool attaches = previous_attaches;
    previous_attaches = token != nullptr && token->attach_to_next_token;
    if (word.empty()) continue;
    if (!text.empty()) {
      if (piece.gap_before.has_value()) {
        text += *piece.gap_before;
      } else if (token == nullptr || (token->space_before && !attaches)) {
        text.push_back(' ');
      }
      if (token != nullptr && token->zero_width_space_before && !attaches &&
          !piece.gap_before.has_value()) {
        text += "\u200B";
      }
    }
    text += word;
  }
  return text;
}
