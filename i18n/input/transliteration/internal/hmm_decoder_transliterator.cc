#include "i18n/input/transliteration/internal/hmm_decoder_transliterator.h"

#include <algorithm>
#include <utility>

#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"

namespace i18n_input {
namespace transliteration {
namespace {

// With this input type the engine takes one input's text as the whole
// string, word by word and character by character.
constexpr engine::hmm::InputType kWholeTextInputType = 4;

}  // namespace

HmmDecoderTransliterator::HmmDecoderTransliterator(
    std::unique_ptr<engine::hmm::HmmEngineInterface> engine)
    : engine_(std::move(engine)) {}

void HmmDecoderTransliterator::Decode(absl::string_view text) {
  engine_->Reset();
  engine::hmm::ScoredInput input;
  input.text = std::string(text);
  const int end = engine_->Append({input}, kWholeTextInputType);
  engine::hmm::HmmEngineInterface::Range range;
  range.start = 0;
  range.end = end;
  engine_->FillCandidateList(range);
}

std::string HmmDecoderTransliterator::Transliterate(absl::string_view text) {
  Decode(text);
  if (engine_->GetCandidateCount() == 0) return "";
  return engine_->GetCandidateString(0);
}

std::vector<Result> HmmDecoderTransliterator::Transliterate(
    absl::string_view text, int count) {
  std::vector<Result> results;
  if (count < 0) return results;
  Decode(text);
  const int n = std::min(count, engine_->GetCandidateCount());
  for (int i = 0; i < n; ++i) {
    results.push_back(
        {engine_->GetCandidateString(i), engine_->GetCandidateRankingScore(i)});
  }
  return results;
}

}  // namespace transliteration
}  // namespace i18n_input
