#include "i18n/input/engine/hmm/internal/decoder/confident_state_decoder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

using EntryData = GenerationModelInterface::EntryData;

constexpr float kConfidentPathWordScore = -80.0f;
constexpr uint64_t kNoDataSource = 0x3FFF;
constexpr uint32_t kStateDataSourceMarkBit = 1u << 25;
// Personal-dictionary entries never make the confident reading.
constexpr uint32_t kPersonalDataSourceBit = 1u << 4;

bool IsCleanEntry(const EntryData& entry) {
  return (entry.flags & EntryData::kNotForCorrectedPaths) == 0;
}

}  // namespace

ConfidentStateDecoder::ConfidentStateDecoder(
    const TokenLattice& token_lattice, GenerationModelInterface* model,
    const SeparatorManager& separators,
    const TokenSelectionManager& token_selection,
    const TokenBuilder* token_builder,
    LatticeBestPathFromStartRecorder* from_start,
    LatticeBestPathToEndRecorder* to_end, LatticeBestPathToEndRecorder*,
    uint32_t, uint32_t, float, float, float, bool, TokenPathBuckets* buckets,
    DecodingStateLattice* state_lattice,
    const proto::SubStateDecoderSetting& setting)
    : token_lattice_(token_lattice),
      separators_(separators),
      token_selection_(token_selection),
      token_builder_(token_builder),
      from_start_(from_start),
      to_end_(to_end),
      buckets_(buckets),
      state_lattice_(state_lattice),
      setting_(setting),
      iterator_type_(setting.generation_model_iterator_type()) {
  allowed_languages_.insert(setting_.token_language().begin(),
                            setting_.token_language().end());
  if (model != nullptr) SetGenerationModel(model);
  path_score_.assign(1, 0.0f);
  rank_score_.assign(1, 0.0f);
  best_edge_.assign(1, kInvalidIndex);
  anchors_.push_back(0);
}

int ConfidentStateDecoder::GetPrimaryDataSource(const DecodingState& state) {
  const uint64_t source = state.entry_id & kNoDataSource;
  return source == kNoDataSource ? -1 : static_cast<int>(source);
}

proto::CandidateStatus_Type ConfidentStateDecoder::GetCandidateType(
    const DecodingState&) {
  return proto::CandidateStatus::CONFIDENT_TOKEN_PATH;
}

void ConfidentStateDecoder::DecodeFromPostViterbi(int, int* changed_vertex) {
  if (changed_vertex != nullptr) *changed_vertex = lib::lattice::kMaxVertexIndex;
}

void ConfidentStateDecoder::SetGenerationModel(
    GenerationModelInterface* model) {
  model_ = model;
  if (model_ != nullptr) {
    word_iterator_ = model_->GetTokenIterator(DictionaryInterface::kExactMatch);
    const GenerationModelInterface::BFSIteratorOptions options;
    if (iterator_type_ == proto::SubStateDecoderSetting::TOKEN_ITERATOR) {
      bfs_iterator_ = model_->GetBFSTokenIterator(options);
    } else if (iterator_type_ == proto::SubStateDecoderSetting::WORD_ITERATOR) {
      bfs_iterator_ = model_->GetBFSWordIterator(options);
    } else {
      LOG(ERROR) << "Unknown iterator type : " << iterator_type_;
    }
  }
  model_changed_ = true;
}

void ConfidentStateDecoder::ResizeBestPaths(int size) {
  best_edge_.resize(size, kInvalidIndex);
  path_score_.resize(size, 0.0f);
  rank_score_.resize(size, 0.0f);
  initial_count_.resize(size, kMaxInitialCount);
}

void ConfidentStateDecoder::ResetDecodedResult(int vertex) {
  vertex = std::max(vertex, 1);
  if (setting_.incremental_decoding()) {
    while (!anchors_.empty() && anchors_.back() >= vertex) anchors_.pop_back();
    if (anchors_.empty()) anchors_.push_back(0);
  }
  ResizeBestPaths(vertex);
  if (bfs_iterator_ != nullptr) bfs_iterator_->ResetFrom(vertex);
}

void ConfidentStateDecoder::ResetFrom(int vertex) {
  ResetDecodedResult(vertex);
  if (!setting_.incremental_decoding()) return;
  const int first = anchors_.back() + 1;
  if (bfs_iterator_ != nullptr) bfs_iterator_->ResetFrom(first);
  for (int u = first; u < vertex; ++u) DecodeVertex(u, true);
}

void ConfidentStateDecoder::DecodeVertex(int vertex, bool redo) {
  ResetDecodedResult(vertex);
  if (vertex >= 2 && model_changed_) {
    LOG(WARNING) << "Must decode from start vertex if generation model is "
                 << "reset, " << vertex;
    return;
  }
  model_changed_ = false;
  if (vertex <= 0) return;
  Enumerate(vertex, redo);
  UpdateBestConfidentStates(vertex, redo);
}

bool ConfidentStateDecoder::IsEligible(const TokenEdge& edge, int barrier,
                                       bool redo) const {
  const uint64_t id = edge.token.token_id;
  if (token_utils::IsNotJoinable(id) || token_utils::IsUnknown(id)) {
    return false;
  }
  if (!allowed_languages_.empty() &&
      allowed_languages_.count(edge.token.language) == 0) {
    return false;
  }
  if (!token_selection_.IsTokenEdgeCompatible(edge)) return false;
  if (edge.start_vertex < barrier) return false;
  if (setting_.incremental_decoding() && redo &&
      (anchors_.empty() || edge.start_vertex < anchors_.back())) {
    return false;
  }
  return true;
}

void ConfidentStateDecoder::Enumerate(int vertex, bool redo) {
  if (vertex >= token_lattice_.vertex_count()) return;
  if (static_cast<int>(best_edge_.size()) <= vertex) ResizeBestPaths(vertex + 1);
  best_edge_[vertex] = kInvalidIndex;
  const int barrier = HardSeparatorBarrier(separators_, vertex);
  const TokenLattice::InEdges* edges =
      token_lattice_.in_edges(static_cast<int16_t>(vertex));
  if (edges == nullptr) return;
  const uint32_t kept = static_cast<uint32_t>(edges->size());
  bool confident_only = false;
  for (uint32_t j = 0; j < kept; ++j) {
    confident_only |= edges->elements()[j].IsConfident();
  }
  for (uint32_t j = 0; j < kept; ++j) {
    const TokenEdge& edge = edges->elements()[j];
    if (confident_only && !edge.IsConfident()) continue;
    if (!IsEligible(edge, barrier, redo)) continue;
    const int start = edge.start_vertex;
    if (setting_.use_token_path_fallback()) {
      std::string word;
      const int from = start;
      if ((setting_.input_string_as_word() || HasWord(edge, &word)) &&
          (start == 0 || best_edge_[from] != kInvalidIndex)) {
        const float rank = edge.ranking_score + rank_score_[from];
        const int32_t initials =
            initial_count_[from] + (token_utils::IsInitial(edge.oid.token_id) ? 1 : 0);
        if (best_edge_[vertex] == kInvalidIndex ||
            initials < initial_count_[vertex] ||
            (initials == initial_count_[vertex] && rank > rank_score_[vertex])) {
          best_edge_[vertex] = static_cast<int32_t>(j);
          path_score_[vertex] = path_score_[from] + edge.score;
          rank_score_[vertex] = rank;
          initial_count_[vertex] = initials;
        }
      }
    }
    if (!setting_.use_dictionary_states()) break;
    if (bfs_iterator_ == nullptr) continue;
    BFSIteratorInput input;
    input.start_vertex = start;
    input.end_vertex = vertex;
    input.weight = edge.score;
    input.query = edge.token.encoded_string;
    input.input_length = 0;
    input.edge_index = static_cast<int32_t>(j);
    input.can_start_word = start == barrier;
    input.can_append = input.can_continue =
        !token_utils::IsNotJoinable(edge.token.token_id);
    input.property_bits = 0;
    const int category =
        iterator_type_ == proto::SubStateDecoderSetting::WORD_ITERATOR
            ? -1
            : token_utils::GetCategory(edge.token.token_id);
    bfs_iterator_->Add(category, input);
  }
}

void ConfidentStateDecoder::UpdateBestConfidentStates(int vertex, bool redo) {
  DecodingState state;
  if (!UpdateBestStateFromDict(vertex, &state) &&
      !(setting_.use_token_path_fallback() &&
        UpdateBestStateFromTokenPath(vertex, &state))) {
    return;
  }
  if (redo) {
    DecodingState* existing =
        FirstConfidentTokenPathState(state_lattice_, vertex);
    if (existing != nullptr) *existing = state;
    return;
  }
  AddStateAndRecord(state, kConfidentPathWordScore, state_lattice_,
                    from_start_, to_end_);
}

const TokenEdge* ConfidentStateDecoder::TokenEdgeOf(
    const lib::lattice::EdgeStub& stub) const {
  return KeptTokenEdge(token_lattice_, stub.vertex, stub.index);
}

bool ConfidentStateDecoder::BuildPathInfo(uint64_t path_id,
                                          PathInfo* info) const {
  if (!bfs_iterator_->GetReversedLatticeEdgePath(path_id, &info->edges) ||
      info->edges.empty()) {
    LOG(ERROR) << "Can't get the reversed lattice edge path";
    return false;
  }
  if (!bfs_iterator_->GetPathWeight(path_id, &info->weight)) {
    LOG(ERROR) << "Can't get weight of new reversed lattice edge path";
    return false;
  }
  info->has_initial = false;
  info->lacks_single_target = false;
  for (const lib::lattice::EdgeStub& stub : info->edges) {
    const TokenEdge* edge = TokenEdgeOf(stub);
    if (edge == nullptr) return false;
    info->has_initial |= token_utils::IsInitial(edge->token.token_id);
    info->lacks_single_target |=
        !token_utils::IsSingleTargetCharacter(edge->token.token_id);
    info->start_vertex = edge->start_vertex;
  }
  return true;
}

int32_t ConfidentStateDecoder::SaveIndices(int vertex,
                                           const std::vector<short>& indices) {
  return SaveTokenPath(vertex, indices.data(), indices.data() + indices.size(),
                       buckets_);
}

uint64_t ConfidentStateDecoder::NextEntryId(int source) {
  const uint64_t n = state_counter_++;
  constexpr uint64_t kCounterModulus = (uint64_t{1} << 50) - 1;
  return ((n % kCounterModulus) + 1) * (uint64_t{1} << 14) +
         (static_cast<uint64_t>(source) & kNoDataSource);
}

bool ConfidentStateDecoder::UpdateBestStateFromDict(int vertex,
                                                    DecodingState* state) {
  if (!setting_.use_dictionary_states() || bfs_iterator_ == nullptr ||
      model_ == nullptr) {
    return false;
  }
  bfs_iterator_->PrepareEntries(vertex);
  if (bfs_iterator_->Done()) return false;
  const int barrier = HardSeparatorBarrier(separators_, vertex);
  GenerationModelInterface::EntryData chosen;
  PathInfo chosen_path;
  bool has_chosen = false;
  bool chosen_clean = false;
  float chosen_score = 0;
  PathInfo path;
  bool has_path = false;
  uint64_t path_id = 0;
  for (; !bfs_iterator_->Done(); bfs_iterator_->Next()) {
    GenerationModelInterface::EntryData entry;
    if (!bfs_iterator_->GetEntryData(&entry)) {
      LOG(ERROR) << "Can't get the entry data.";
      continue;
    }
    const bool clean = IsCleanEntry(entry);
    if (chosen_clean && !clean) continue;
    if (entry.data_source_mask & kPersonalDataSourceBit) continue;
    if (!has_path || entry.path_id != path_id) {
      has_path = BuildPathInfo(entry.path_id, &path);
      if (!has_path) {
        LOG(ERROR) << "Update token path info fail.";
        continue;
      }
      path_id = entry.path_id;
    }
    if (path.start_vertex != barrier) continue;
    const float score = entry.key_score + path.weight + entry.word_score;
    if (!has_chosen || score > chosen_score || (!chosen_clean && clean)) {
      chosen = entry;
      chosen_path = path;
      chosen_score = score;
      chosen_clean = clean;
      has_chosen = true;
    }
  }
  if (!has_chosen) return false;

  std::vector<short> indices;
  if (setting_.incremental_decoding()) anchors_.clear();
  for (const lib::lattice::EdgeStub& stub : chosen_path.edges) {
    if (!IsStorableTokenPathIndex(stub.index)) return false;
    indices.push_back(static_cast<short>(stub.index));
    if (setting_.incremental_decoding()) {
      anchors_.push_front(TokenEdgeOf(stub)->start_vertex);
    }
  }
  const int32_t offset = SaveIndices(vertex, indices);
  if (offset < 0) return false;
  *state = DecodingState();
  state->entry_id =
      NextEntryId(model_->GetPrimarySourceIndex(chosen.entry_id));
  state->provider = this;
  uint16_t flags = kStateAllEdgesSelected;
  if (chosen.user_score != GenerationModelInterface::EntryData::kInvalidScore) {
    flags |= kStateHasAlternativeScore;
  }
  if (chosen.flags & EntryData::kEmoji) flags |= kStateEmoji;
  if (chosen.flags & EntryData::kAnnotatable) flags |= kStateAnnotatable;
  if (chosen.single_source) flags |= kStateSingleDataSource;
  if (chosen.exact_match) flags |= kStateExactMatch;
  if (chosen.full_words) flags |= kStateFullWord;
  if ((chosen.flags & EntryData::kEmoji) == 0 &&
      !chosen_path.lacks_single_target) {
    flags |= kStateInViterbiPass;
  }
  state->flags = flags;
  state->lm_word_id = chosen.lm_word_id;
  state->extra_payload = static_cast<uint32_t>(chosen.extra_payload);
  state->token_path = MakeTokenPath(offset, static_cast<int>(indices.size()));
  state->start_vertex = static_cast<int16_t>(chosen_path.start_vertex);
  state->end_vertex = static_cast<int16_t>(vertex);
  state->score = chosen_score;
  state->word_score = chosen.word_score;
  state->path_score = chosen_score - chosen.word_score;
  state->data_source_mask = chosen.data_source_mask | kStateDataSourceMarkBit;
  return true;
}

bool ConfidentStateDecoder::UpdateBestStateFromTokenPath(int vertex,
                                                         DecodingState* state) {
  if (vertex >= static_cast<int>(best_edge_.size()) ||
      best_edge_[vertex] == kInvalidIndex) {
    return false;
  }
  const int barrier = HardSeparatorBarrier(separators_, vertex);
  if (setting_.incremental_decoding()) anchors_.clear();
  std::vector<short> indices;
  bool lacks_single_target = false;
  for (int at = vertex; at > barrier;) {
    if (at >= static_cast<int>(best_edge_.size()) ||
        best_edge_[at] == kInvalidIndex) {
      return false;
    }
    const TokenEdge* edge = KeptTokenEdge(token_lattice_, at, best_edge_[at]);
    if (edge == nullptr || indices.size() > kMaxTokenPathLength ||
        !IsStorableTokenPathIndex(best_edge_[at])) {
      return false;
    }
    indices.push_back(static_cast<short>(best_edge_[at]));
    lacks_single_target |= !token_utils::IsSingleTargetCharacter(edge->token.token_id);
    at = edge->start_vertex;
    if (setting_.incremental_decoding()) anchors_.push_front(at);
  }
  const int32_t offset = SaveIndices(vertex, indices);
  if (offset < 0) return false;
  *state = DecodingState();
  state->entry_id = NextEntryId(kNoDataSource);
  state->provider = this;
  state->flags = (lacks_single_target && !setting_.token_path_state_mark())
                     ? 0x308
                     : 0x30C;
  state->lm_word_id = 0;
  state->extra_payload = 0;
  state->token_path = MakeTokenPath(offset, static_cast<int>(indices.size()));
  state->start_vertex = static_cast<int16_t>(barrier);
  state->end_vertex = static_cast<int16_t>(vertex);
  state->path_score = path_score_[vertex];
  state->word_score = kConfidentPathWordScore;
  state->score = path_score_[vertex] + kConfidentPathWordScore;
  state->data_source_mask = kStateDataSourceMarkBit;
  return true;
}

bool ConfidentStateDecoder::HasWord(const TokenEdge& edge, std::string* word) {
  if (word_iterator_ == nullptr) return false;
  word_iterator_->Reset();
  if (!word_iterator_->PushTokenString(token_utils::GetCategory(edge.token.token_id),
                                       edge.token.encoded_string) ||
      word_iterator_->Done()) {
    return false;
  }
  return word_iterator_->GetWord(word);
}

bool ConfidentStateDecoder::GetWord(const DecodingState& state,
                                    std::string* word) {
  std::vector<const TokenEdge*> edges;
  if (!GetTokenPathEdges(*buckets_, token_lattice_, state, &edges)) {
    return false;
  }
  if (setting_.use_dictionary_states() && word_iterator_ != nullptr &&
      !edges.empty()) {
    const int category = token_utils::GetCategory(edges.front()->token.token_id);
    bool same_category = true;
    std::string key;
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
      same_category &= token_utils::GetCategory((*it)->token.token_id) == category;
      key += (*it)->token.encoded_string;
    }
    word_iterator_->Reset();
    if (same_category && !key.empty() &&
        word_iterator_->PushTokenString(category, key)) {
      bool found = false;
      float best = 0;
      std::string best_word;
      for (; !word_iterator_->Done(); word_iterator_->Next()) {
        GenerationModelInterface::EntryData entry;
        if (!word_iterator_->GetEntryData(&entry) ||
            (entry.data_source_mask & kPersonalDataSourceBit)) {
          continue;
        }
        std::string candidate;
        if ((!found || entry.word_score > best) &&
            word_iterator_->GetWord(&candidate)) {
          best = entry.word_score;
          best_word = std::move(candidate);
          found = true;
        }
      }
      if (found) {
        *word = std::move(best_word);
        return true;
      }
    }
  }
  if (setting_.input_string_as_word()) {
    if (token_dictionary_ == nullptr || token_builder_ == nullptr) return false;
    std::string text;
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
      Token token;
      token_builder_->GetTokenFromTokenEdge(**it, &token);
      text += token.GetString(true);
    }
    *word = std::move(text);
    return true;
  }
  std::string text;
  for (const TokenEdge* edge : edges) {
    std::string token_word;
    if (!HasWord(*edge, &token_word)) return false;
    text.insert(0, token_word);
  }
  if (!edges.empty()) *word = std::move(text);
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
