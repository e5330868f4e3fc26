#include "i18n/input/engine/hmm/internal/decoder/state_decoder.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/decoder/auto_completion_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/bfs_dictionary_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/confident_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/dictionary_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/t13n_dictionary_state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/unknown_state_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

StateDecoder::StateDecoder(const TokenLattice& token_lattice,
                           GenerationModelInterface* decoding_model,
                           GenerationModelInterface* prediction_model,
                           const SeparatorManager& separators,
                           const ViterbiDecoder* viterbi_decoder,
                           const TokenSelectionManager& token_selection,
                           LatticeBestPathFromStartRecorder* from_start,
                           LatticeBestPathToEndRecorder* to_end,
                           LatticeBestPathToEndRecorder* second_to_end)
    : token_lattice_(token_lattice),
      decoding_model_(decoding_model),
      prediction_model_(prediction_model),
      separators_(separators),
      viterbi_decoder_(viterbi_decoder),
      token_selection_(token_selection),
      from_start_(from_start),
      to_end_(to_end),
      second_to_end_(second_to_end) {}

StateDecoder::~StateDecoder() { DestroySubDecoders(); }

void StateDecoder::DestroySubDecoders() {
  while (!sub_decoders_.empty()) sub_decoders_.pop_back();
}

void StateDecoder::ResetDecoderSetting(const proto::DecoderSetting& setting) {
  setting_ = setting;
  // The capacity comes with a model package: kept within bounds.
  const int32_t capacity = std::clamp(setting_.max_state_lattice_in_edges(), 0,
                                      kMaxStatesPerVertex);
  state_lattice_ = DecodingStateLattice(static_cast<uint32_t>(capacity));
  CreateStateDecoders(setting_);
}

void StateDecoder::CreateStateDecoders(const proto::DecoderSetting& setting) {
  DestroySubDecoders();
  for (const proto::SubStateDecoderSetting& sub :
       setting.sub_state_decoder_setting()) {
    std::unique_ptr<StateDecoderBase> decoder = CreateSubStateDecoder(sub);
    if (decoder != nullptr) sub_decoders_.push_back(std::move(decoder));
  }
  if (token_dictionary_ == nullptr) return;
  for (const auto& decoder : sub_decoders_) {
    decoder->SetTokenDictionary(token_dictionary_);
  }
}

std::unique_ptr<StateDecoderBase> StateDecoder::CreateSubStateDecoder(
    const proto::SubStateDecoderSetting& sub) {
  switch (sub.type()) {
    case proto::SubStateDecoderSetting::AUTO_COMPLETION_STATE_DECODER:
      return std::make_unique<AutoCompletionStateDecoder>(
          token_lattice_, prediction_model_, viterbi_decoder_, from_start_,
          to_end_, setting_.state_score_offset(), sub.min_prefix_length(),
          sub.max_prefix_count(), setting_.max_completion_candidates(),
          sub.completion_length_weight(), sub.completion_score_offset(),
          &buckets_, &state_lattice_);
    case proto::SubStateDecoderSetting::BFS_DICTIONARY_STATE_DECODER:
      if (state_selection_ == nullptr) {
        LOG(ERROR) << "No state selection manager for the breadth-first "
                      "dictionary state decoder.";
        return nullptr;
      }
      return std::make_unique<BFSDictionaryStateDecoder>(
          token_lattice_, decoding_model_, separators_, token_selection_,
          *state_selection_, from_start_, to_end_, &buckets_, &state_lattice_,
          sub, setting_);
    case proto::SubStateDecoderSetting::DICTIONARY_STATE_DECODER:
      return CreateDictionaryStateDecoder<DictionaryStateDecoder>();
    case proto::SubStateDecoderSetting::T13N_DICTIONARY_STATE_DECODER:
      return CreateDictionaryStateDecoder<T13nDictionaryStateDecoder>();
    case proto::SubStateDecoderSetting::CONFIDENT_STATE_DECODER:
      return std::make_unique<ConfidentStateDecoder>(
          token_lattice_, decoding_model_, separators_, token_selection_,
          token_builder_, from_start_, to_end_, second_to_end_,
          static_cast<uint32_t>(setting_.max_inexact_tokens_per_path()),
          static_cast<uint32_t>(setting_.max_states_per_vertex()),
          setting_.dictionary_path_score_offset(),
          setting_.state_score_offset(), setting_.path_score_beam(),
          setting_.words_end_at_separators_only(), &buckets_, &state_lattice_,
          sub);
    case proto::SubStateDecoderSetting::UNKNOWN_STATE_DECODER:
      return std::make_unique<UnknownStateDecoder>(
          token_lattice_, separators_, token_selection_, token_builder_,
          from_start_, to_end_, &buckets_, &state_lattice_, sub);
    default:
      LOG(ERROR) << "Unknown decoder type : " << static_cast<int>(sub.type());
      return nullptr;
  }
}

template <typename Decoder>
std::unique_ptr<StateDecoderBase> StateDecoder::CreateDictionaryStateDecoder() {
  return std::make_unique<Decoder>(
      token_lattice_, decoding_model_, separators_, token_selection_,
      from_start_, to_end_, setting_.max_inexact_tokens_per_path(),
      setting_.dictionary_path_score_offset(), setting_.state_score_offset(),
      setting_.path_score_beam(), setting_.words_end_at_separators_only(),
      &buckets_, &state_lattice_);
}

void StateDecoder::SetGenerationModel(GenerationModelInterface* model) {
  decoding_model_ = model;
  for (const auto& decoder : sub_decoders_) decoder->SetGenerationModel(model);
}

void StateDecoder::SetTokenDictionary(TokenDictionaryInterface* dictionary) {
  token_dictionary_ = dictionary;
  for (const auto& decoder : sub_decoders_) {
    decoder->SetTokenDictionary(dictionary);
  }
}

void StateDecoder::ResetFrom(int vertex) {
  if (vertex >= 0 && vertex < state_lattice_.vertex_count()) {
    state_lattice_.ResetFrom(static_cast<int16_t>(vertex));
    buckets_.resize(vertex);
  }
  for (const auto& decoder : sub_decoders_) decoder->ResetFrom(vertex);
}

void StateDecoder::DecodeFromPreViterbi(int from_vertex) {
  from_vertex = std::max(from_vertex, 0);
  if (from_vertex < state_lattice_.vertex_count()) {
    state_lattice_.ResetFrom(static_cast<int16_t>(from_vertex));
    buckets_.resize(from_vertex);
  }
  const int last = token_lattice_.last_vertex();
  for (int v = from_vertex; v <= last; ++v) {
    for (const auto& decoder : sub_decoders_) decoder->DecodeVertexPreViterbi(v);
  }
  ReorderStatesFrom(from_vertex);
}

void StateDecoder::DecodeFromPostViterbi(int from_vertex, int* changed_from) {
  int changed = lib::lattice::kMaxVertexIndex;
  for (const auto& decoder : sub_decoders_) {
    int decoder_changed = lib::lattice::kMaxVertexIndex;
    decoder->DecodeFromPostViterbi(from_vertex, &decoder_changed);
    changed = std::min(changed, decoder_changed);
  }
  if (changed_from != nullptr) *changed_from = changed;
  ReorderStatesFrom(changed);
}

void StateDecoder::ReorderStatesFrom(int from_vertex) {
  const int32_t top = setting_.max_states_per_vertex();
  if (top <= 0) return;
  const int32_t bound = std::min(state_lattice_.vertex_count(),
                                 token_lattice_.vertex_count());
  for (int i = std::max(from_vertex, 0); i < bound; ++i) {
    const DecodingStateLattice::InEdges* states =
        state_lattice_.in_edges(static_cast<int16_t>(i));
    if (states == nullptr || states->empty()) continue;
    state_lattice_.ExtractTopInEdges(static_cast<int16_t>(i),
                                     static_cast<uint64_t>(top));
  }
}

bool StateDecoder::Compact(const lib::lattice::Range& range) {
  if (range.end != state_lattice_.last_vertex()) return false;
  state_lattice_.Compact(range.start, range.end);
  return true;
}

StateDecoder::Iterator StateDecoder::GetIterator(
    const DecodingState& state) const {
  const short* path = GetTokenPath(buckets_, state);
  if (path == nullptr) return Iterator();
  return Iterator(state.end_vertex, path,
                  path + TokenPathLength(state.token_path), &token_lattice_);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
