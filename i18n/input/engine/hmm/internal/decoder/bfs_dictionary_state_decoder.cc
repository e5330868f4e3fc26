#include "i18n/input/engine/hmm/internal/decoder/bfs_dictionary_state_decoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/decoder/bfs_path_policies.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

using EntryData = GenerationModelInterface::EntryData;

constexpr char kLatinPathBasedStatePrunerName[] = "LatinPathBasedStatePruner";

// Twice the setting's count, kept within int32; a negative result keeps
// completions out of the per-vertex list.
int32_t CompletionTopN(int32_t max_completions) {
  const int64_t doubled = int64_t{2} * max_completions;
  return static_cast<int32_t>(
      std::clamp<int64_t>(doubled, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()));
}

bool IsHardSeparator(const SeparatorManager& separators, int vertex) {
  return separators.separator_at(vertex) >= WORD_SEPARATOR;
}

}  // namespace

BFSDictionaryStateDecoder::Params
BFSDictionaryStateDecoder::Params::FromSettings(
    const proto::SubStateDecoderSetting& setting,
    const proto::DecoderSetting& decoder_setting) {
  Params params;
  params.completion_top_n =
      CompletionTopN(decoder_setting.max_completion_candidates());
  params.initial_penalty = decoder_setting.dictionary_path_score_offset();
  params.score_offset = decoder_setting.state_score_offset();
  params.prune_threshold = decoder_setting.path_score_beam();
  params.completion_penalty = setting.completion_score_offset();
  params.iterator_type = setting.generation_model_iterator_type();
  params.accept_expanded = setting.accept_expanded_tokens();
  params.start_at_separator = decoder_setting.words_end_at_separators_only();
  params.token_boundary_rule = decoder_setting.segment_by_viterbi();
  params.skip_token_boundary_rule = decoder_setting.bfs_dictionary_flag_3();
  params.use_lazy_arbiter = decoder_setting.token_decoding_only();
  params.lazy_arbiter_shift = decoder_setting.use_word_boundary_tags();
  params.pinyin_initial_level =
      decoder_setting.pinyin_initial_optimization_level();
  params.max_entries = decoder_setting.max_state_lattice_in_edges();
  return params;
}

BFSDictionaryStateDecoder::BFSDictionaryStateDecoder(
    const TokenLattice& token_lattice, GenerationModelInterface* model,
    const SeparatorManager& separators,
    const TokenSelectionManager& token_selection,
    const StateSelectionManager& state_selection,
    LatticeBestPathFromStartRecorder* from_start,
    LatticeBestPathToEndRecorder* to_end, TokenPathBuckets* buckets,
    DecodingStateLattice* state_lattice,
    const proto::SubStateDecoderSetting& setting,
    const proto::DecoderSetting& decoder_setting)
    : BFSDictionaryStateDecoder(token_lattice, model, separators,
                                token_selection, state_selection, from_start,
                                to_end, buckets, state_lattice, setting,
                                Params::FromSettings(setting, decoder_setting)) {
}

BFSDictionaryStateDecoder::BFSDictionaryStateDecoder(
    const TokenLattice& token_lattice, GenerationModelInterface* model,
    const SeparatorManager& separators,
    const TokenSelectionManager& token_selection,
    const StateSelectionManager& state_selection,
    LatticeBestPathFromStartRecorder* from_start,
    LatticeBestPathToEndRecorder* to_end, TokenPathBuckets* buckets,
    DecodingStateLattice* state_lattice,
    const proto::SubStateDecoderSetting& setting, const Params& params)
    : token_lattice_(token_lattice),
      separators_(separators),
      token_selection_(token_selection),
      state_selection_(state_selection),
      from_start_(from_start),
      to_end_(to_end),
      buckets_(buckets),
      state_lattice_(state_lattice),
      params_(params),
      prefix_mode_(setting.lookup_type() == proto::SubStateDecoderSetting::PREFIX),
      start_at_separator_(params.start_at_separator),
      strict_initial_mode_(params.pinyin_initial_level ==
                           proto::DecoderSetting::HIGH_OPTIMIZATION),
      initial_mode_(params.pinyin_initial_level ==
                        proto::DecoderSetting::MODERATE_OPTIMIZATION ||
                    params.pinyin_initial_level ==
                        proto::DecoderSetting::HIGH_OPTIMIZATION),
      prefix_length_type_(setting.prefix_length_type()),
      completion_states_(std::max(params.completion_top_n, 0)),
      setting_(setting),
      span_top_n_(setting.max_states_per_span()) {
  if (prefix_mode_) {
    options_.lookup_type = DictionaryInterface::kPrefixMatch;
    options_.trie_search_option_1 = setting.min_prefix_length();
    const float ratio = setting.confident_token_ratio();
    if (ratio != 0) {
      if (params_.use_lazy_arbiter) {
        arbiter_ = std::make_unique<LazyDecodingPathArbiter>(
            token_lattice_, ratio, params_.lazy_arbiter_shift);
      } else {
        arbiter_ =
            std::make_unique<NormalDecodingPathArbiter>(token_lattice_, ratio);
      }
    }
  }
  if (initial_mode_) {
    arbiter_ = std::make_unique<PinyinInitialPathArbiter>(std::move(arbiter_));
  }
  options_.trie_pointer_option = arbiter_.get();
  if (setting.has_wildcard()) {
    options_.trie_search_option_2 = setting.wildcard();
    options_.trie_search_option_3 = setting.first_label();
    options_.trie_search_option_4 = setting.last_label();
  }
  if (setting.record_best_paths()) {
    options_.non_exact_match_penalty = params_.completion_penalty;
    options_.best_path_recorder = from_start_;
    options_.max_entries = params_.max_entries;
  }
  allowed_languages_.insert(setting.token_language().begin(),
                            setting.token_language().end());
  if (model != nullptr) SetGenerationModel(model);
  if (setting.has_path_pruner_name()) {
    if (setting.path_pruner_name() == kLatinPathBasedStatePrunerName) {
      state_pruner_ = std::make_unique<LatinPathBasedStatePruner>();
    } else {
      LOG(ERROR) << "Invalid path based pruning arbiter name: "
                 << setting.path_pruner_name();
    }
  }
  if (setting.has_words_end_at_separators_only()) {
    start_at_separator_ = setting.words_end_at_separators_only();
  }
  removed_strings_.assign(setting.removed_substring().begin(),
                          setting.removed_substring().end());
}

// The iterator may hold the arbiter and this factory until it goes.
BFSDictionaryStateDecoder::~BFSDictionaryStateDecoder() { iterator_.reset(); }

bool BFSDictionaryStateDecoder::GetWord(const DecodingState& state,
                                        std::string* word) {
  if (model_ == nullptr || !model_->GetWord(state.entry_id, word)) {
    return false;
  }
  for (const std::string& removed : removed_strings_) {
    if (removed.empty()) continue;
    for (size_t at = word->find(removed); at != std::string::npos;
         at = word->find(removed, at)) {
      word->erase(at, removed.size());
    }
  }
  return true;
}

bool BFSDictionaryStateDecoder::GetWordFingerprint(const DecodingState& state,
                                                   uint16_t* fingerprint) {
  return model_ != nullptr &&
         model_->GetWordFingerprint(state.entry_id, fingerprint);
}

int BFSDictionaryStateDecoder::GetPrimaryDataSource(
    const DecodingState& state) {
  return model_ == nullptr ? -1 : model_->GetPrimarySourceIndex(state.entry_id);
}

proto::CandidateStatus_Type BFSDictionaryStateDecoder::GetCandidateType(
    const DecodingState& state) {
  return (state.flags & kStateExactMatch)
             ? proto::CandidateStatus::STATE
             : proto::CandidateStatus::AUTO_COMPLETION;
}

void BFSDictionaryStateDecoder::DecodeVertexPreViterbi(int vertex) {
  ResetFrom(vertex);
  if (iterator_ == nullptr) return;
  Enumerate(vertex);
  AddNewStates(vertex);
}

void BFSDictionaryStateDecoder::DecodeFromPostViterbi(int,
                                                      int* changed_vertex) {
  if (changed_vertex != nullptr) *changed_vertex = lib::lattice::kMaxVertexIndex;
}

void BFSDictionaryStateDecoder::ResetFrom(int vertex) {
  if (iterator_ != nullptr) iterator_->ResetFrom(vertex);
}

void BFSDictionaryStateDecoder::SetGenerationModel(
    GenerationModelInterface* model) {
  model_ = model;
  if (model_ == nullptr) return;
  if (params_.iterator_type == proto::SubStateDecoderSetting::TOKEN_ITERATOR) {
    iterator_ = model_->GetBFSTokenIterator(options_);
  } else if (params_.iterator_type ==
             proto::SubStateDecoderSetting::WORD_ITERATOR) {
    iterator_ = model_->GetBFSWordIterator(options_);
  }
  if (iterator_ != nullptr) iterator_->SetPrunerFactory(this);
}

BFSPrunerInterface* BFSDictionaryStateDecoder::CreatePruner() {
  if (params_.prune_threshold == 0) return nullptr;
  return new BFSPathPruner(params_.prune_threshold);
}

void BFSDictionaryStateDecoder::Enumerate(int vertex) {
  const int32_t selected_end = state_selection_.GetSelectedRange().end;
  if (vertex < 0 || vertex >= token_lattice_.vertex_count()) return;
  const TokenLattice::InEdges* edges =
      token_lattice_.in_edges(static_cast<int16_t>(vertex));
  if (edges == nullptr) return;
  for (uint32_t i = 0; i < edges->size(); ++i) {
    const TokenEdge& edge = edges->elements()[i];
    const uint64_t id = edge.token.token_id;
    const bool selected = token_selection_.IsTokenEdgeSelected(edge);
    const bool initial = token_utils::IsInitial(id);
    if (!params_.accept_expanded && !edge.IsConfident() &&
        id != edge.oid.token_id) {
      continue;
    }
    if (initial_mode_ && !selected && !edge.IsConfident() && initial) continue;
    if (!allowed_languages_.empty() &&
        allowed_languages_.count(edge.token.language) == 0) {
      continue;
    }
    if (!token_selection_.IsTokenEdgeCompatible(edge)) continue;

    const int start = edge.start_vertex;
    BFSIteratorInput input;
    input.start_vertex = start;
    input.end_vertex = vertex;
    input.weight = edge.score;
    input.query = edge.token.encoded_string;
    input.edge_index = static_cast<int32_t>(i);
    if (start == 0) {
      input.can_start_word = true;
    } else if (start < 0 || start > state_lattice_->vertex_count()) {
      input.can_start_word = false;
    } else {
      input.can_start_word =
          state_lattice_->IsReachable(0, static_cast<int16_t>(start));
    }
    if (strict_initial_mode_ && !selected && start > selected_end && initial) {
      input.can_start_word = false;
    }
    if (prefix_mode_) {
      switch (prefix_length_type_) {
        case proto::SubStateDecoderSetting::TOKEN_COUNT:
          input.input_length = 1;
          break;
        case proto::SubStateDecoderSetting::INPUT_UNIT_COUNT:
          input.input_length = edge.input_unit_count;
          break;
        case proto::SubStateDecoderSetting::ENCODING_STRING_LENGTH:
          input.input_length =
              static_cast<int32_t>(edge.token.encoded_string.size());
          break;
      }
    }
    const bool hard_start = IsHardSeparator(separators_, start);
    if (start_at_separator_) {
      if (start != 0 && !hard_start) input.can_start_word = false;
    } else if (params_.token_boundary_rule &&
               !params_.skip_token_boundary_rule && start != 0 &&
               token_utils::IsSingleTargetCharacter(id) && !hard_start) {
      input.can_start_word = false;
    }
    const bool joinable = !token_utils::IsNotJoinable(id);
    input.can_append = joinable && !hard_start;
    input.can_continue = joinable;
    input.property_bits =
        (initial || token_utils::IsInitial(edge.oid.token_id)) ? 1 : 0;
    const int category =
        params_.iterator_type == proto::SubStateDecoderSetting::WORD_ITERATOR
            ? -1
            : token_utils::GetCategory(id);
    iterator_->Add(category, input);
  }
}

bool BFSDictionaryStateDecoder::BuildTokenPathInfo(uint64_t path_id,
                                                   TokenPathInfo* info) const {
  if (!iterator_->GetReversedLatticeEdgePath(path_id, &info->edges)) {
    LOG(ERROR) << "Can't get the reversed lattice edge path";
    return false;
  }
  if (info->edges.empty()) return false;
  const TokenEdge* first = KeptTokenEdge(
      token_lattice_, info->edges.back().vertex, info->edges.back().index);
  if (first == nullptr) return false;
  info->start_vertex = first->start_vertex;
  if (!iterator_->GetPathWeight(path_id, &info->weight)) {
    LOG(ERROR) << "Can't get weight of new reversed lattice edge path";
    return false;
  }
  info->has_initial = info->has_corrected = info->has_unselected = false;
  info->correction_count = info->input_unit_count = 0;
  info->pruned = false;
  for (const lib::lattice::EdgeStub& stub : info->edges) {
    const TokenEdge* edge = KeptTokenEdge(token_lattice_, stub.vertex,
                                          stub.index);
    if (edge == nullptr) return false;
    info->has_initial |= token_utils::IsInitial(edge->oid.token_id);
    info->has_corrected |= edge->IsCorrected();
    if (!info->has_unselected) {
      info->has_unselected = !edge->IsConfident() &&
                             !token_selection_.IsTokenEdgeSelected(*edge);
    }
    info->input_unit_count += edge->input_unit_count;
    info->correction_count += edge->correction_count;
  }
  if (state_pruner_ != nullptr) info->pruned = state_pruner_->ShouldPrune(*info);
  return true;
}

void BFSDictionaryStateDecoder::AddNewStates(int vertex) {
  iterator_->PrepareEntries(vertex);
  completion_states_ = StateList(std::max(params_.completion_top_n, 0));
  span_states_.clear();
  const int barrier = HardSeparatorBarrier(separators_, vertex);
  TokenPathInfo path;
  bool has_path = false;
  uint64_t path_id = 0;
  int32_t offset = -1;
  float best_from_start = 0;
  for (; !iterator_->Done(); iterator_->Next()) {
    EntryData entry;
    if (!iterator_->GetEntryData(&entry)) {
      LOG(ERROR) << "Can't get the entry data.";
      continue;
    }
    if (!has_path || entry.path_id != path_id) {
      has_path = BuildTokenPathInfo(entry.path_id, &path);
      if (!has_path) {
        LOG(ERROR) << "Update token path info fail.";
        continue;
      }
      path_id = entry.path_id;
      std::vector<short> indices;
      bool storable = true;
      for (const lib::lattice::EdgeStub& stub : path.edges) {
        storable &= IsStorableTokenPathIndex(stub.index);
        indices.push_back(static_cast<short>(stub.index));
      }
      offset = storable ? SaveTokenPath(vertex, indices.data(),
                                        indices.data() + indices.size(),
                                        buckets_)
                        : -1;
      best_from_start =
          from_start_ == nullptr
              ? 0.0f
              : from_start_->GetBestScoreFromStart(path.start_vertex);
    }
    // A path the token path storage refuses has no state.
    if (offset < 0 || path.pruned) continue;
    if (!params_.token_boundary_rule && entry.full_words &&
        path.start_vertex > 0 &&
        !IsHardSeparator(separators_, path.start_vertex)) {
      continue;
    }
    if (path.start_vertex < barrier) continue;
    AddState(entry, path, offset, vertex, best_from_start);
  }
  const auto add_kept = [this](const StateList& list) {
    for (uint64_t i = 0; i < list.size(); ++i) {
      state_lattice_->AddEdge(list.elements()[i]);
    }
  };
  add_kept(completion_states_);
  for (const auto& [length, list] : span_states_) add_kept(list);
}

void BFSDictionaryStateDecoder::AddState(const EntryData& entry,
                                         const TokenPathInfo& path,
                                         int32_t offset, int vertex,
                                         float best_from_start) {
  const bool barred = entry.flags & EntryData::kNotForCorrectedPaths;
  float path_score = entry.key_score + path.weight;
  if (!entry.exact_match) {
    if (barred) return;
    path_score += params_.completion_penalty;
  }
  if ((path.has_corrected || path.has_unselected) && barred) return;
  uint16_t flags = 0;
  if (path.has_initial) {
    path_score += params_.initial_penalty;
    flags |= kStateUsesInitial;
  }
  if (entry.single_source) flags |= kStateSingleDataSource;
  if (entry.user_score != EntryData::kInvalidScore) {
    flags |= kStateHasAlternativeScore;
  }
  if (entry.dictionary_mark && (entry.flags & EntryData::kEmoji) == 0) {
    flags |= kStateInViterbiPass;
  }
  if (entry.exact_match) flags |= kStateExactMatch;
  if (entry.full_words) flags |= kStateFullWord;
  if (path.has_corrected) flags |= kStateCorrectedToken;
  if (entry.flags & EntryData::kEmoji) flags |= kStateEmoji;
  if (entry.flags & EntryData::kAnnotatable) flags |= kStateAnnotatable;
  if (!path.has_unselected) flags |= kStateAllEdgesSelected;

  DecodingState state;
  state.entry_id = entry.entry_id;
  state.provider = this;
  state.flags = flags;
  state.lm_word_id = entry.lm_word_id;
  state.extra_payload = static_cast<uint32_t>(entry.extra_payload);
  state.token_path =
      MakeTokenPath(offset, static_cast<int>(path.edges.size()));
  state.start_vertex = static_cast<int16_t>(path.start_vertex);
  state.end_vertex = static_cast<int16_t>(vertex);
  state.path_score = path_score;
  state.word_score = entry.word_score;
  state.score =
      path_score + entry.word_score + best_from_start + params_.score_offset;
  state.hmm_score_bias = 0;
  state.data_source_mask = entry.data_source_mask;

  if (!entry.exact_match && params_.completion_top_n >= 0) {
    completion_states_.push(state);
  } else if (path.edges.size() >= 2 && path.has_initial && span_top_n_ >= 1) {
    const int32_t span = state.end_vertex - state.start_vertex;
    auto list = span_states_.find(span);
    if (list == span_states_.end()) {
      list = span_states_.emplace(span, StateList(span_top_n_)).first;
    }
    list->second.push(state);
  } else {
    state_lattice_->AddEdge(state);
  }
  RecordStateSpan(state.start_vertex, state.end_vertex,
                  path_score + entry.word_score + params_.score_offset,
                  from_start_, to_end_);
}

bool LatinPathBasedStatePruner::ShouldPrune(
    const BFSDictionaryStateDecoder::TokenPathInfo& info) const {
  const int32_t units = info.input_unit_count;
  const int32_t corrections = info.correction_count;
  if (units == 1) return corrections > 0;
  if (units > 4) return corrections > 2;
  return corrections > 1;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
