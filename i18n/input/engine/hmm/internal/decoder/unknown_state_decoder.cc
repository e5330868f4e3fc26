#include "i18n/input/engine/hmm/internal/decoder/unknown_state_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/state_decoder_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr float kUnknownTokenScore = -80.0f;
constexpr uint16_t kUnknownStateFlags = kStateInViterbiPass |
                                        kStateExactMatch | kStateAnnotatable |
                                        kStateAllEdgesSelected;

}  // namespace

UnknownStateDecoder::UnknownStateDecoder(
    const TokenLattice& token_lattice, const SeparatorManager& separators,
    const TokenSelectionManager& token_selection,
    const TokenBuilder* token_builder,
    LatticeBestPathFromStartRecorder* from_start,
    LatticeBestPathToEndRecorder* to_end, TokenPathBuckets* buckets,
    DecodingStateLattice* state_lattice,
    const proto::SubStateDecoderSetting& setting)
    : token_lattice_(token_lattice),
      separators_(separators),
      token_selection_(token_selection),
      token_builder_(token_builder),
      from_start_(from_start),
      to_end_(to_end),
      state_lattice_(state_lattice),
      buckets_(buckets),
      setting_(setting),
      allowed_languages_(setting.token_language().begin(),
                         setting.token_language().end()) {}

proto::CandidateStatus_Type UnknownStateDecoder::GetCandidateType(
    const DecodingState&) {
  return proto::CandidateStatus::UNKNOWN_STATE_CANDIDATE;
}

void UnknownStateDecoder::DecodeFromPostViterbi(int, int* changed_vertex) {
  if (changed_vertex != nullptr) *changed_vertex = lib::lattice::kMaxVertexIndex;
}

void UnknownStateDecoder::DecodeVertexPreViterbi(int vertex) {
  if (vertex < 0 || vertex >= token_lattice_.vertex_count()) return;
  const int barrier = HardSeparatorBarrier(separators_, vertex);
  const TokenLattice::InEdges* edges =
      token_lattice_.in_edges(static_cast<int16_t>(vertex));
  for (uint32_t k = 0; edges != nullptr && k < edges->size(); ++k) {
    const TokenEdge& edge = edges->elements()[k];
    if (!token_utils::IsUnknown(edge.token.token_id) ||
        (!allowed_languages_.empty() &&
         allowed_languages_.count(edge.token.language) == 0) ||
        !token_selection_.IsTokenEdgeCompatible(edge) ||
        edge.start_vertex < barrier || !IsStorableTokenPathIndex(k)) {
      continue;
    }
    const short index = static_cast<short>(k);
    const int32_t offset = SaveTokenPath(vertex, &index, &index + 1, buckets_);
    if (offset < 0) continue;
    DecodingState state;
    state.entry_id = 1;
    state.provider = this;
    state.flags = kUnknownStateFlags;
    state.lm_word_id = 1;
    state.extra_payload = 0;
    state.token_path = MakeTokenPath(offset, 1);
    state.start_vertex = edge.start_vertex;
    state.end_vertex = static_cast<int16_t>(vertex);
    state.path_score = state.word_score = state.score = kUnknownTokenScore;
    state.hmm_score_bias = 0;
    state.data_source_mask = 0;
    AddStateAndRecord(state, kUnknownTokenScore, state_lattice_, from_start_,
                      to_end_);
  }
}

bool UnknownStateDecoder::GetWord(int32_t offset, int length, int end_vertex,
                                  std::string* word) const {
  std::vector<const TokenEdge*> edges;
  if (token_builder_ == nullptr ||
      !GetTokenPathEdges(*buckets_, token_lattice_, end_vertex, offset, length,
                         &edges)) {
    return false;
  }
  word->clear();
  for (const TokenEdge* edge : edges) {
    Token token;
    token_builder_->GetTokenFromTokenEdge(*edge, &token);
    word->insert(0, token.GetString(true));
  }
  return true;
}

bool UnknownStateDecoder::GetWord(const DecodingState& state,
                                  std::string* word) {
  return GetWord(TokenPathOffset(state.token_path),
                 TokenPathLength(state.token_path), state.end_vertex, word);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
