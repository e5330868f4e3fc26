#include "i18n/input/engine/hmm/internal/decoder/token_decoder_testing.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/token_dict_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace decoder_testing {
namespace {

constexpr uint64_t kUnknownTokenBit = uint64_t{1} << 28;

TokenDecoderBase* NewTestTokenDecoder(
    const InputLattice* input_lattice, const SeparatorManager* separators,
    LatticeBestPathToEndRecorder* input_recorder,
    LatticeBestPathToEndRecorder* token_recorder,
    const proto::TokenDecoderSetting& setting) {
  return new TestTokenDecoder(input_lattice, token_recorder, setting);
}

const auto kTestTokenDecoderRegistration = RegisterTokenDecoder(
    kTestTokenDecoderName, __FILE__, NewPermanentCallback(&NewTestTokenDecoder));

}  // namespace

TestTokenDecoder::TestTokenDecoder(const InputLattice* input_lattice,
                                   LatticeBestPathToEndRecorder* token_recorder,
                                   const proto::TokenDecoderSetting& setting)
    : input_lattice_(input_lattice),
      token_recorder_(token_recorder),
      setting_(setting),
      token_lattice_(kMaxInEdges) {}

int TestTokenDecoder::DecodeFrom(int vertex) {
  if (vertex < 0) vertex = 0;
  ResetFrom(vertex);
  for (int end = vertex; end < input_lattice_->vertex_count(); ++end) {
    const InputLattice::InEdges* in_edges = input_lattice_->in_edges(end);
    if (in_edges == nullptr) continue;
    for (uint64_t i = 0; i < in_edges->size(); ++i) {
      const InputEdge& input = in_edges->elements()[i];
      TokenEdge edge;
      edge.start_vertex = input.start_vertex;
      edge.end_vertex = input.end_vertex;
      edge.score = input.score;
      edge.ranking_score = input.score;
      edge.token = TokenOf(input);
      edge.oid = edge.token;
      edge.input_unit_count = 1;
      if (input.confident) edge.flags |= kTokenEdgeConfident;
      if (token_lattice_.AddEdge(edge) && token_recorder_ != nullptr) {
        token_recorder_->AddEdge(edge);
      }
    }
  }
  return vertex;
}

void TestTokenDecoder::ResetFrom(int vertex) {
  token_lattice_.ResetFrom(static_cast<int16_t>(vertex));
  if (token_recorder_ != nullptr) token_recorder_->ResetFrom(vertex);
}

TestTokenDecoder::Iterator TestTokenDecoder::GetIterator(
    const TokenEdge& edge) const {
  // Paths of one in-edge index each, into the input edges kept per vertex.
  static const auto* const kInEdgeIndices = [] {
    auto* indices = new std::vector<short>(kMaxInEdges);
    std::iota(indices->begin(), indices->end(), 0);
    return indices;
  }();
  const InputLattice::InEdges* in_edges =
      input_lattice_->in_edges(edge.end_vertex);
  if (in_edges == nullptr) return Iterator();
  const uint64_t count =
      std::min<uint64_t>(in_edges->size(), kInEdgeIndices->size());
  for (uint64_t i = 0; i < count; ++i) {
    const InputEdge& input = in_edges->elements()[i];
    if (input.start_vertex == edge.start_vertex && input.score == edge.score) {
      const short* const index = kInEdgeIndices->data() + i;
      return Iterator(edge.end_vertex, index, index + 1, input_lattice_);
    }
  }
  return Iterator();
}

TokenValue TestTokenDecoder::TokenOf(const InputEdge& edge) const {
  TokenValue value;
  if (token_dictionary_ != nullptr) {
    TokenDictionaryIterator* const iterator = token_dictionary_->GetIterator();
    const bool found =
        iterator != nullptr &&
        token_dict_utils::GetTokenValue(iterator, edge.input_string,
                                        edge.language, /*is_source=*/true,
                                        &value);
    if (iterator != nullptr) iterator->Destroy();
    if (found) return value;
  }
  value = TokenValue();
  value.encoded_string = edge.input_string;
  value.token_id = kUnknownTokenBit;
  return value;
}

}  // namespace decoder_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
