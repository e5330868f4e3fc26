#include "i18n/input/engine/hmm/internal/decoder/dictionary_state_decoder.h"

#include <limits>
#include <utility>

#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

using EntryData = GenerationModelInterface::EntryData;

void TokenLatticeMatcherDelegate::CachedPathInfo::resize(size_t n) {
  stubs.resize(n);
  cumulative_scores.resize(n);
  has_initial.resize(n);
  has_corrected.resize(n);
  edge_indices.resize(n);
}

void TokenLatticeMatcherDelegate::OnEnumerateStart() { cache_.clear(); }

bool TokenLatticeMatcherDelegate::CachePath(
    const TokenPathMatcher::Path& path) {
  // Equal earlier indices imply equal vertices, so the indices suffice.
  size_t same = 0;
  while (same < path.size() && same < cache_.size() &&
         path[same].index == cache_.stubs[same].index) {
    ++same;
  }
  cache_.resize(same);
  const TokenLattice& lattice = decoder_->token_lattice_;
  for (size_t depth = same; depth < path.size(); ++depth) {
    const TokenEdge* edge = InEdgeAt(lattice, path[depth]);
    // A state keeps its path as 16-bit in-edge indices.
    if (edge == nullptr ||
        path[depth].index > std::numeric_limits<short>::max()) {
      cache_.resize(depth);
      return false;
    }
    const bool first = depth == 0;
    cache_.stubs.push_back(path[depth]);
    cache_.cumulative_scores.push_back(
        (first ? 0.0f : cache_.cumulative_scores.back()) + edge->score);
    cache_.has_initial.push_back((!first && cache_.has_initial.back()) ||
                                 token_utils::IsInitial(edge->oid.token_id));
    cache_.has_corrected.push_back((!first && cache_.has_corrected.back()) ||
                                   edge->IsCorrected());
    cache_.edge_indices.push_back(static_cast<short>(path[depth].index));
  }
  return true;
}

bool TokenLatticeMatcherDelegate::OnPathMatched(
    GenerationModelInterface::TokenIterator* match,
    const TokenPathMatcher::Path& path) {
  if (path.empty() || match == nullptr) return true;
  const TokenEdge* first_edge = InEdgeAt(decoder_->token_lattice_, path.back());
  if (first_edge == nullptr) return true;
  const int start = first_edge->start_vertex;
  const int end = path.front().vertex;

  // The state lattice must lead from vertex 0 to the path's start.
  const DecodingStateLattice& states = *decoder_->state_lattice_;
  if (start > 0 && (start > states.vertex_count() ||
                    !states.bitmaps().IsReachable(0, start))) {
    return true;
  }
  if (decoder_->start_at_separator_ &&
      decoder_->separators_.separator_at(start) < WORD_SEPARATOR) {
    return true;
  }
  if (!CachePath(path)) return true;
  decoder_->AddStates(match, cache_, start, end);
  return true;
}

DictionaryStateDecoder::DictionaryStateDecoder(
    const TokenLattice& token_lattice,
    const GenerationModelInterface* generation_model,
    const SeparatorManager& separators,
    const TokenSelectionManager& token_selections,
    LatticeBestPathFromStartRecorder* from_start_recorder,
    LatticeBestPathToEndRecorder* to_end_recorder, int32_t max_expanded_tokens,
    float initial_penalty, float score_offset, float prune_threshold,
    bool start_at_separator, TokenPathBuckets* token_path_buckets,
    DecodingStateLattice* state_lattice)
    : token_lattice_(token_lattice),
      generation_model_(generation_model),
      separators_(separators),
      token_selections_(token_selections),
      from_start_recorder_(from_start_recorder),
      to_end_recorder_(to_end_recorder),
      state_lattice_(state_lattice),
      token_path_buckets_(token_path_buckets),
      max_expanded_tokens_(max_expanded_tokens),
      initial_penalty_(initial_penalty),
      score_offset_(score_offset),
      prune_threshold_(prune_threshold),
      start_at_separator_(start_at_separator),
      arbiter_(std::make_unique<StateArbiter>(
          generation_model, separators, token_selections, max_expanded_tokens,
          prune_threshold)),
      delegate_(std::make_unique<TokenLatticeMatcherDelegate>(this)),
      matcher_(std::make_unique<TokenPathMatcher>(
          token_lattice, delegate_.get(), arbiter_.get())) {}

DictionaryStateDecoder::~DictionaryStateDecoder() = default;

bool DictionaryStateDecoder::GetWord(const DecodingState& state,
                                     std::string* word) {
  return generation_model_ != nullptr &&
         generation_model_->GetWord(state.entry_id, word);
}

bool DictionaryStateDecoder::GetWordFingerprint(const DecodingState& state,
                                                uint16_t* fingerprint) {
  return generation_model_ != nullptr &&
         generation_model_->GetWordFingerprint(state.entry_id, fingerprint);
}

int DictionaryStateDecoder::GetPrimaryDataSource(const DecodingState& state) {
  return generation_model_ == nullptr
             ? -1
             : generation_model_->GetPrimarySourceIndex(state.entry_id);
}

proto::CandidateStatus_Type DictionaryStateDecoder::GetCandidateType(
    const DecodingState& state) {
  return proto::CandidateStatus::STATE;
}

void DictionaryStateDecoder::DecodeVertexPreViterbi(int vertex) {
  ResetFrom(vertex);
  matcher_->Enumerate(vertex);
}

void DictionaryStateDecoder::DecodeFromPostViterbi(int vertex,
                                                   int* changed_vertex) {
  if (changed_vertex != nullptr)
    *changed_vertex = lib::lattice::kMaxVertexIndex;
}

void DictionaryStateDecoder::SetGenerationModel(
    GenerationModelInterface* model) {
  generation_model_ = model;
  auto arbiter =
      std::make_unique<StateArbiter>(model, separators_, token_selections_,
                                     max_expanded_tokens_, prune_threshold_);
  matcher_ = std::make_unique<TokenPathMatcher>(token_lattice_, delegate_.get(),
                                                arbiter.get());
  arbiter_ = std::move(arbiter);
}

void DictionaryStateDecoder::AddStates(
    GenerationModelInterface::TokenIterator* match,
    const TokenLatticeMatcherDelegate::CachedPathInfo& cache, int start_vertex,
    int end_vertex) {
  const float path_score = cache.cumulative_scores.back() +
                           (cache.has_initial.back() ? initial_penalty_ : 0.0f);
  const bool corrected = cache.has_corrected.back();
  const short* indices = cache.edge_indices.data();
  const int index_count = static_cast<int>(cache.edge_indices.size());
  // The path is stored even when no entry becomes a state.
  const int32_t offset = SaveTokenPath(
      end_vertex, indices, indices + index_count, token_path_buckets_);
  // A path the token path field cannot describe gives no state.
  if (offset < 0) return;
  const float best_from_start =
      from_start_recorder_ == nullptr
          ? LatticeBestPathFromStartRecorder::kMinScore
          : from_start_recorder_->GetBestScoreFromStart(start_vertex);

  for (; !match->Done(); match->Next()) {
    EntryData entry;
    if (!match->GetEntryData(&entry)) continue;
    if (corrected && (entry.flags & EntryData::kNotForCorrectedPaths)) continue;

    DecodingState state;
    state.entry_id = entry.entry_id;
    state.provider = this;
    uint16_t flags = 0;
    if (entry.single_source) flags |= kStateSingleDataSource;
    if (entry.user_score != EntryData::kInvalidScore) {
      flags |= kStateHasAlternativeScore;
    }
    flags |=
        (entry.flags & EntryData::kEmoji) ? kStateEmoji : kStateInViterbiPass;
    if (entry.exact_match) flags |= kStateExactMatch;
    if (entry.full_words) flags |= kStateFullWord;
    if (corrected) flags |= kStateCorrectedToken;
    if (entry.flags & EntryData::kAnnotatable) flags |= kStateAnnotatable;
    state.flags = flags;
    state.lm_word_id = entry.lm_word_id;
    state.extra_payload = static_cast<uint32_t>(entry.extra_payload);
    state.token_path = MakeTokenPath(offset, index_count);
    state.start_vertex = static_cast<int16_t>(start_vertex);
    state.end_vertex = static_cast<int16_t>(end_vertex);
    state.path_score = path_score + entry.key_score;
    state.word_score = entry.word_score;
    state.score =
        best_from_start + state.path_score + state.word_score + score_offset_;
    state.hmm_score_bias = 0;
    state.data_source_mask = entry.data_source_mask;
    state_lattice_->AddEdge(state);

    const ScoredEdge scored = {
        state.start_vertex, state.end_vertex,
        state.path_score + state.word_score + score_offset_};
    if (from_start_recorder_ != nullptr) from_start_recorder_->AddEdge(scored);
    if (to_end_recorder_ != nullptr) to_end_recorder_->AddEdge(scored);
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
