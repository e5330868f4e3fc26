#include "i18n/input/engine/hmm/internal/decoder/candidate_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate_score_comparator.h"
#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/zevozara_data_model_interface.h"
#include "i18n/input/engine/hmm/internal/storage/annotation_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "util/utf8/internal/unicodetext.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// The bit that bars a word from corrected paths also marks offensive words.
constexpr uint32_t kPornographicEntryFlag =
    GenerationModelInterface::EntryData::kNotForCorrectedPaths;
constexpr int32_t kUnknownTokenLanguage = 26;
constexpr int kCountLimitMinCandidates = 15;
constexpr int kMaxLoggedCandidates = 100;

proto::CandidateStatus_Type ProviderTypeOf(const DecodingState& state) {
  return state.provider == nullptr ? proto::CandidateStatus::STATE
                                   : state.provider->GetCandidateType(state);
}

int CodePoints(const std::string& text) {
  UnicodeText unicode;
  unicode.PointToUTF8(text.data(), static_cast<int>(text.size()));
  return unicode.size();
}

using IteratorOwner = std::unique_ptr<
    DictionaryInterface::Iterator,
    GenerationModelInterface::Destroyer<DictionaryInterface::Iterator>>;

}  // namespace

CandidateList::CandidateList(
    const DecodingStateLattice* state_lattice,
    LatticeBestPathToEndRecorder* best_path_to_end_recorder,
    StateCompatibleFilterInterface* state_compatible_filter,
    const ViterbiDecoder* viterbi_decoder, const TokenBuilder* token_builder,
    const SegmentBuilder* segment_builder,
    const GenerationModelInterface* generation_model)
    : state_lattice_(state_lattice),
      best_path_to_end_recorder_(best_path_to_end_recorder),
      state_compatible_filter_(state_compatible_filter),
      viterbi_decoder_(viterbi_decoder),
      token_builder_(token_builder),
      segment_builder_(segment_builder),
      generation_model_(generation_model) {
  Reset();
}

CandidateList::~CandidateList() = default;

void CandidateList::Reset() {
  path_vectors_.clear();
  fingerprint_index_.clear();
  duplicated_indices_.clear();
  token_cache_.clear();
  candidates_.clear();
  segments_cache_.clear();
  range_ = Range{0, 0};
  highlighted_index_ = 0;
}

void CandidateList::ResetDecoderSetting(const proto::DecoderSetting& setting) {
  decoder_setting_ = setting;
  scorer_settings_ = CandidateScorerSettingsOf(setting);
  Settings& s = settings_;
  s.max_candidate_count = setting.max_candidate_count();
  s.keep_duplicated_candidates = setting.keep_duplicates_across_ranges();
  s.allow_compatible_overlap = setting.admit_states_before_selection();
  s.max_multi_char_word_candidates =
      setting.max_multi_character_word_candidates();
  s.prefer_single_word_path = setting.prefer_single_state_viterbi();
  s.max_multi_word_viterbi_candidates = setting.max_viterbi_candidates();
  s.max_completion_candidates = setting.max_completion_candidates();
  s.allow_partial_range_candidates = setting.accept_partial_range_paths();
  s.mark_full_match_single_token = setting.mark_full_match_single_token();
  // 0 stands for no threshold.
  s.full_match_single_token_min_score =
      setting.full_match_single_token_min_score() == 0.0f
          ? std::numeric_limits<float>::lowest()
          : setting.full_match_single_token_min_score();
  s.candidate_highlight_strategy = setting.candidate_highlight_strategy();
  s.confidence_promotion_threshold = setting.confidence_promotion_threshold();
  s.max_oov_viterbi_candidates = setting.max_oov_candidates();
  s.keep_emoji_in_place = setting.emoji_arrangement_flag();
  s.prefer_viterbi_candidates = setting.strategy_boost_viterbi();
  s.promote_higher_score_over_token_path =
      setting.promote_over_confident_candidate();
  s.rerank_viterbi_candidates = setting.rerank_viterbi_candidates();
  if (setting.has_suggestion_setting()) {
    const proto::SuggestionSetting& suggestion = setting.suggestion_setting();
    s.strategy_ranked_count = suggestion.strategy_sorted_count();
    s.max_non_confident_state_candidates =
        suggestion.max_non_confident_candidates();
    s.max_initial_expansion_candidates =
        suggestion.max_initial_expansion_candidates();
  }
}

void CandidateList::AddCandidatesCountLimits(int dictionary_index, int limit) {
  if (dictionary_index < 0) return;
  if (count_limits_.size() <= static_cast<size_t>(dictionary_index)) {
    count_limits_.resize(dictionary_index + 1, INT_MAX);
  }
  count_limits_[dictionary_index] = static_cast<uint32_t>(limit);
}

void CandidateList::AddCandidatesSeparator(int previous_language,
                                           int next_language,
                                           const std::string& separator) {
  separator_rules_[{previous_language, next_language}] = separator;
}

bool CandidateList::FillCandidateList(const Range& range) {
  if (range.end >= state_lattice_->vertex_count()) return false;
  Reset();
  range_ = range;
  if (viterbi_decoder_ != nullptr) FillViterbiCandidates(range);
  if (settings_.rerank_viterbi_candidates) RerankViterbiCandidates();
  TwiddleCandidates();
  FillCandidatesFromStateLattice(range);
  if (scorer_settings_.cangjie_strategy) {
    for (Candidate& candidate : candidates_) {
      GetAndCacheCandidateString(&candidate);
    }
  }
  SortCandidateListInternal(
      CreateStrategyScorer(settings_.prefer_single_word_path,
                           settings_.prefer_viterbi_candidates),
      CreateRankingScorer());
  MaybeRemoveNonConfidentPornViterbiCandidates();
  PruneViterbiCandidates();
  if (!count_limits_.empty()) PruneCandidatesByCountLimits();
  PruneMultiCharacterWordNonViterbiCandidates();
  PruneCompletionCandidates();
  PruneNonConfidentAndInitialExpansionCandidates();
  SwapUserDictionaryCandidate();
  if (settings_.max_candidate_count > 0 &&
      GetCandidateCount() > settings_.max_candidate_count) {
    RemoveCandidatesUnless([this, kept = 0](Candidate&) mutable {
      return kept++ < settings_.max_candidate_count;
    });
  }
  ResetHighlightCandidate(range);
  PromoteByConfidence();
  PromoteByScore();
  SwapExactInputCandidate();
  AdjustEmojiLocationInCandidateList();
  MaybeFillAnnotation();
  return !candidates_.empty();
}

void CandidateList::MaybeMarkFullMatchSingleToken(const Range& range,
                                                  const Path& path,
                                                  Candidate* candidate) const {
  if (!settings_.mark_full_match_single_token) return;
  if (candidate->GetEndVertexIndex() - range.start > 3 ||
      candidate->ranking_score() >
          settings_.full_match_single_token_min_score) {
    candidate->set_full_match_single_token(
        token_builder_->ContainsSingleNonPrefixMatchedToken(range.start,
                                                            path));
  }
}

void CandidateList::FillViterbiCandidates(const Range& range) {
  std::vector<ViterbiDecoder::Path> paths;
  viterbi_decoder_->GetBestPaths(range.end, &paths);
  if (scorer_settings_.word_separator_mode && range.end >= 2) {
    std::vector<ViterbiDecoder::Path> earlier;
    viterbi_decoder_->GetBestPaths(range.end - 1, &earlier);
    for (ViterbiDecoder::Path& path : earlier) {
      // Leave out the secondary decoder's paths.
      if (path.mark != 1) paths.push_back(std::move(path));
    }
  }
  for (const ViterbiDecoder::Path& path : paths) {
    if (path.states.empty()) continue;
    const DecodingState* last = path.states.back();
    const bool ends_as_completion =
        scorer_settings_.word_separator_mode && last->end_vertex == range.end - 1 &&
        last->provider != nullptr &&
        last->provider->GetCandidateType(*last) ==
            proto::CandidateStatus::AUTO_COMPLETION;
    if (!settings_.allow_partial_range_candidates &&
        last->end_vertex != range.end && !ends_as_completion) {
      continue;
    }
    const auto first = std::find_if(
        path.states.begin(), path.states.end(),
        [&range](const DecodingState* s) { return s->end_vertex > range.start; });
    if (first == path.states.end()) continue;
    const DecodingState* s = *first;
    if (settings_.allow_compatible_overlap) {
      if (s->start_vertex < range.start &&
          !state_compatible_filter_->IsStateCompatible(*s)) {
        continue;
      }
    } else if (s->start_vertex != range.start) {
      continue;
    }
    const Path candidate_path(first, path.states.end());
    path_vectors_.push_back(std::make_unique<ScoredStatePathVector>());
    Candidate candidate(path_vectors_.back().get());
    candidate.AddViterbiStatePath(candidate_path, path.score, path.mark == 1);
    MaybeMarkFullMatchSingleToken(range, candidate_path, &candidate);
    if (!AddCandidate(candidate, path.score)) path_vectors_.pop_back();
  }
}

void CandidateList::RerankViterbiCandidates() {
  if (rerank_model_ == nullptr || !rerank_model_->Initialized() ||
      candidates_.size() < 2) {
    return;
  }
  for (Candidate& candidate : candidates_) {
    if (candidate.IsViterbiCandidate()) {
      InitializeViterbiCandidateCachedStringAndSequence(&candidate);
    }
    if (candidate.cached_sequence().empty()) continue;
    const std::pair<float, bool> score =
        rerank_model_->EvaluateSequence(candidate.cached_sequence());
    if (score.second) candidate.set_ranking_score(score.first);
  }
}

void CandidateList::TwiddleCandidates() {
  if (zevozara_ == nullptr || candidates_.empty()) return;
  for (Candidate& candidate : candidates_) GetAndCacheCandidateString(&candidate);
  std::vector<Token> tokens;
  GetTokensFromCandidate(candidates_[0], &tokens);
  std::string input;
  for (const Token& token : tokens) input += token.GetString(true);
  zevozara_->TwiddleCandidates(input, this);
  // It may have moved, added or removed candidates: the state candidates
  // still to come are merged through an index of the list as it now is.
  ReindexCandidates();
}

void CandidateList::ReindexCandidates() {
  fingerprint_index_.clear();
  duplicated_indices_.clear();
  for (int i = 0; i < GetCandidateCount(); ++i) {
    std::vector<int>& indices =
        fingerprint_index_[GetCandidateFingerPrint(&candidates_[i])];
    for (const int j : indices) {
      if (GetAndCacheCandidateString(&candidates_[j]) ==
          GetAndCacheCandidateString(&candidates_[i])) {
        duplicated_indices_.insert(j);
        duplicated_indices_.insert(i);
      }
    }
    indices.push_back(i);
  }
}

void CandidateList::FillCandidatesFromStateLattice(const Range& range) {
  const int completion_end =
      scorer_settings_.word_separator_mode ? range.end - 1 : range.end;
  const int first_end = settings_.allow_partial_range_candidates
                            ? range.start + 1
                            : completion_end;
  for (int end = first_end; end <= range.end; ++end) {
    if (state_lattice_->GetMinStartVertex(static_cast<int16_t>(end)) >
        range.start) {
      continue;
    }
    if (range.end != 0 &&
        !state_lattice_->IsReachable(static_cast<int16_t>(end),
                                     static_cast<int16_t>(range.end))) {
      continue;
    }
    const DecodingStateLattice::InEdges* states =
        state_lattice_->in_edges(static_cast<int16_t>(end));
    if (states == nullptr) continue;
    for (uint64_t k = 0; k < states->size(); ++k) {
      const DecodingState& state = states->elements()[k];
      const proto::CandidateStatus_Type type = ProviderTypeOf(state);
      if (type == proto::CandidateStatus::AUTO_COMPLETION) {
        if (state.end_vertex != completion_end) continue;
      } else if (!settings_.allow_partial_range_candidates &&
                 state.end_vertex != range.end) {
        continue;
      }
      if (state.start_vertex != range.start &&
          !(state.start_vertex < range.start &&
            settings_.allow_compatible_overlap &&
            state_compatible_filter_->IsStateCompatible(state))) {
        continue;
      }
      Candidate candidate(type, &state);
      MaybeMarkFullMatchSingleToken(range, Path{&state}, &candidate);
      AddCandidate(candidate, 0.0f);
    }
  }
}

uint16_t CandidateList::GetCandidateFingerPrint(Candidate* candidate) {
  const DecodingState* state = candidate->GetDecodingState();
  uint16_t fingerprint = 0;
  if (!candidate->IsViterbiCandidate() && state != nullptr &&
      state->start_vertex == range_.start &&
      state->GetWordFingerprint(&fingerprint)) {
    return fingerprint;
  }
  return dictionary_utils::ValueFingerprint(
      GetAndCacheCandidateString(candidate));
}

bool CandidateList::AddCandidate(const Candidate& added, float score) {
  Candidate candidate = added;
  const uint16_t fingerprint = GetCandidateFingerPrint(&candidate);
  const auto found = fingerprint_index_.find(fingerprint);
  if (found == fingerprint_index_.end()) {
    SaveCandidate(candidate, fingerprint);
    return true;
  }
  const std::string& text = GetAndCacheCandidateString(&candidate);
  std::vector<int> duplicates;
  // A copy: replacing candidates does not change the index.
  const std::vector<int> indices = found->second;
  for (const int index : indices) {
    Candidate& old = candidates_[index];
    if (old.IsViterbiCandidate() && !candidate.IsViterbiCandidate()) {
      for (const Path& path : old.GetStatePaths()->paths()) {
        if (path.size() == 1 && path[0] == candidate.GetDecodingState()) {
          return false;
        }
      }
    }
    if (GetAndCacheCandidateString(&old) != text) continue;
    const int old_priority = old.GetPriority();
    const int new_priority = candidate.GetPriority();
    const uint32_t mask = old.data_source_mask() | candidate.data_source_mask();
    if (old.GetEndVertexIndex() == candidate.GetEndVertexIndex()) {
      if (old_priority > new_priority) {
        if (IsTokenPathCandidateType(old.type()) && !old.dictionary_word()) {
          old.set_dictionary_word(candidate.dictionary_word());
        }
        old.set_data_source_mask(mask);
        return false;
      }
      if (old_priority < new_priority) {
        const bool old_dictionary_word = old.dictionary_word();
        ReplaceCandidate(candidate, mask, &old);
        if (IsTokenPathCandidateType(candidate.type()) && !candidate.dictionary_word()) {
          old.set_dictionary_word(old_dictionary_word);
        }
        return true;
      }
      return MergeCandidate(candidate, score, &old);
    }
    if (settings_.keep_duplicated_candidates) {
      duplicates.push_back(index);
      continue;
    }
    if (old_priority > new_priority) {
      old.set_data_source_mask(mask);
      return false;
    }
    if (old_priority < new_priority) {
      ReplaceCandidate(candidate, mask, &old);
      return true;
    }
    if (!CompareCandidate(candidate, old)) return false;
    VLOG(1) << "duplicate candidate found :" << text << "old range ["
            << old.GetStartVertexIndex() << ", " << old.GetEndVertexIndex()
            << "] new range [" << candidate.GetStartVertexIndex() << ", "
            << candidate.GetEndVertexIndex() << "]";
    ReplaceCandidate(candidate, mask, &old);
    VLOG(1) << "After replacement:"
            << "range [" << old.GetStartVertexIndex() << ", "
            << old.GetEndVertexIndex() << "]";
    return true;
  }
  if (!duplicates.empty()) {
    duplicated_indices_.insert(duplicates.begin(), duplicates.end());
    duplicated_indices_.insert(GetCandidateCount());
  }
  SaveCandidate(candidate, fingerprint);
  return true;
}

void CandidateList::SaveCandidate(const Candidate& candidate,
                                  uint16_t fingerprint) {
  candidates_.push_back(candidate);
  fingerprint_index_[fingerprint].push_back(GetCandidateCount() - 1);
}

void CandidateList::ReplaceCandidate(const Candidate& candidate, uint32_t mask,
                                     Candidate* old) const {
  *old = candidate;
  old->set_data_source_mask(mask);
}

bool CandidateList::MergeCandidate(const Candidate& candidate, float score,
                                   Candidate* old) {
  if (old->IsViterbiCandidate()) {
    if (candidate.IsViterbiCandidate()) {
      old->AddViterbiStatePath(candidate.GetStatePaths()->paths().front(),
                               score, IsTokenPathCandidateType(candidate.type()));
    } else {
      old->AddDecodingState(*candidate.GetDecodingState());
    }
    old->set_data_source_mask(old->data_source_mask() |
                              candidate.data_source_mask());
    return false;
  }
  if (candidate.ranking_score() > old->ranking_score()) {
    const uint32_t mask = old->data_source_mask() | candidate.data_source_mask();
    ReplaceCandidate(candidate, mask, old);
    return true;
  }
  old->set_data_source_mask(old->data_source_mask() |
                            candidate.data_source_mask());
  return false;
}

const std::string& CandidateList::GetAndCacheCandidateString(
    Candidate* candidate) {
  if (!candidate->cached_string().empty()) return candidate->cached_string();
  if (candidate->IsViterbiCandidate()) {
    InitializeViterbiCandidateCachedStringAndSequence(candidate);
  } else if (candidate->GetDecodingState() != nullptr) {
    candidate->set_cached_string(state_compatible_filter_->GetStateCompatibleString(
        *candidate->GetDecodingState()));
  }
  return candidate->cached_string();
}

void CandidateList::InitializeViterbiCandidateCachedStringAndSequence(
    Candidate* candidate) {
  std::string text;
  std::vector<std::string> words;
  const ScoredStatePathVector* paths = candidate->GetStatePaths();
  if (paths != nullptr && !paths->paths().empty()) {
    InitializeStatePathStringAndSequence(paths->paths().front(), &text, &words);
  }
  candidate->set_cached_string(text);
  *candidate->mutable_cached_sequence() = std::move(words);
}

void CandidateList::InitializeStatePathStringAndSequence(
    const Path& path, std::string* text, std::vector<std::string>* words) {
  text->clear();
  words->clear();
  int32_t previous = kUnknownTokenLanguage;
  for (const DecodingState* state : path) {
    const std::string word =
        state_compatible_filter_->GetStateCompatibleString(*state);
    if (!separator_rules_.empty()) {
      std::vector<Token> tokens;
      token_builder_->GetTokensFromDecodingState(*state, &tokens);
      int32_t next = kUnknownTokenLanguage;
      if (ProviderTypeOf(*state) ==
          proto::CandidateStatus::UNKNOWN_STATE_CANDIDATE) {
        next = 0;
      } else if (!tokens.empty()) {
        next = tokens.front().language;
      }
      const auto rule = separator_rules_.find({previous, next});
      if (rule != separator_rules_.end()) text->append(rule->second);
      if (!tokens.empty()) previous = tokens.back().language;
    }
    text->append(word);
    words->push_back(word);
  }
}

bool CandidateList::CompareCandidate(const Candidate& a, const Candidate& b) {
  return CompareCandidate(a, b, settings_.prefer_single_word_path,
                          settings_.prefer_viterbi_candidates);
}

bool CandidateList::CompareCandidate(const Candidate& a, const Candidate& b,
                                     bool prefer_single_word_path,
                                     bool prefer_viterbi_candidates) {
  if (scorer_settings_.cangjie_strategy) {
    // The Cangjie scorers read the cached texts.
    GetAndCacheCandidateString(const_cast<Candidate*>(&a));
    GetAndCacheCandidateString(const_cast<Candidate*>(&b));
  }
  const CandidateScoreComparator<StrategyScorer, RankingScorer> comparator(
      CreateStrategyScorer(prefer_single_word_path, prefer_viterbi_candidates),
      CreateRankingScorer());
  return comparator(a, b);
}

CandidateList::StrategyScorer CandidateList::CreateStrategyScorer(
    bool prefer_single_word_path, bool prefer_viterbi_candidates) const {
  return hmm::CreateStrategyScorer(scorer_settings_, range_,
                                   prefer_single_word_path,
                                   prefer_viterbi_candidates);
}

CandidateList::RankingScorer CandidateList::CreateRankingScorer() const {
  return hmm::CreateRankingScorer(scorer_settings_, range_,
                                  best_path_to_end_recorder_);
}

void CandidateList::SortCandidateListInternal(const StrategyScorer& strategy,
                                              const RankingScorer& ranking) {
  std::stable_sort(
      candidates_.begin(), candidates_.end(),
      CandidateScoreComparator<StrategyScorer, RankingScorer>(strategy,
                                                              ranking));
  const int ranked = settings_.strategy_ranked_count;
  if (ranked >= 0 && ranked < GetCandidateCount()) {
    std::stable_sort(
        candidates_.begin() + ranked, candidates_.end(),
        CandidateScoreComparator<EmptyStrategyScore, RankingScorer>(
            EmptyStrategyScore(), ranking));
  }
  DropCandidateCaches();
}

void CandidateList::RemoveCandidatesUnless(
    const std::function<bool(Candidate&)>& keep) {
  std::vector<Candidate> kept;
  kept.reserve(candidates_.size());
  for (Candidate& candidate : candidates_) {
    if (keep(candidate)) kept.push_back(std::move(candidate));
  }
  if (kept.size() == candidates_.size()) {
    candidates_ = std::move(kept);
    return;
  }
  candidates_ = std::move(kept);
  DropCandidateCaches();
}

void CandidateList::DropCandidateCaches() {
  segments_cache_.clear();
  token_cache_.clear();
}

void CandidateList::MaybeRemoveNonConfidentPornViterbiCandidates() {
  if (generation_model_ == nullptr || candidates_.empty()) return;
  GenerationModelInterface::WordIteratorPtr iterator =
      generation_model_->GetWordIterator(DictionaryInterface::kExactMatch);
  if (iterator == nullptr) return;
  std::vector<bool> flagged(candidates_.size(), false);
  for (size_t i = 0; i < candidates_.size(); ++i) {
    Candidate& candidate = candidates_[i];
    if (!candidate.IsViterbiCandidate() || candidate.dictionary_word()) {
      continue;
    }
    iterator->Reset();
    if (!iterator->PushWord(GetAndCacheCandidateString(&candidate)) ||
        iterator->Done()) {
      continue;
    }
    GenerationModelInterface::EntryData entry;
    iterator->GetEntryData(&entry);
    flagged[i] = (entry.flags & kPornographicEntryFlag) != 0;
  }
  const auto first = std::find(flagged.begin(), flagged.end(), true);
  if (first == flagged.end()) return;
  // A list of nothing but flagged candidates keeps its first.
  const bool keep_first = first == flagged.begin() &&
                          std::all_of(flagged.begin(), flagged.end(),
                                      [](bool f) { return f; });
  size_t index = 0;
  RemoveCandidatesUnless([&](Candidate&) {
    const size_t i = index++;
    return !flagged[i] || (keep_first && i == 0);
  });
}

void CandidateList::PruneViterbiCandidates() {
  int seen = 0;
  int oov = 0;
  RemoveCandidatesUnless([&](Candidate& candidate) {
    if (!candidate.IsViterbiCandidate()) return true;
    bool keep = true;
    if (seen >= settings_.max_multi_word_viterbi_candidates &&
        candidate.min_path_length() > 1) {
      keep = false;
    } else if (settings_.max_oov_viterbi_candidates >= 0 &&
               candidate.IsOOVCandidate()) {
      keep = oov < settings_.max_oov_viterbi_candidates;
      ++oov;
    }
    ++seen;
    return keep;
  });
}

void CandidateList::PruneCandidatesByCountLimits() {
  if (GetCandidateCount() <= kCountLimitMinCandidates) return;
  std::vector<uint32_t> counts(count_limits_.size(), 0);
  RemoveCandidatesUnless([&](Candidate& candidate) {
    const int source = candidate.GetPrimaryDataSource();
    if (source < 0 || static_cast<size_t>(source) >= count_limits_.size()) {
      return true;
    }
    if (counts[source] >= count_limits_[source]) return false;
    ++counts[source];
    return true;
  });
}

void CandidateList::PruneMultiCharacterWordNonViterbiCandidates() {
  const int limit = settings_.max_multi_char_word_candidates;
  if (limit < 0 || limit >= GetCandidateCount()) return;
  int kept = 0;
  RemoveCandidatesUnless([&](Candidate& candidate) {
    if (candidate.IsViterbiCandidate() || IsSingleCharCandidate(candidate)) {
      return true;
    }
    return kept++ < limit;
  });
}

void CandidateList::PruneCompletionCandidates() {
  const int limit = settings_.max_completion_candidates;
  if (limit < 0 || limit >= GetCandidateCount()) return;
  int kept = 0;
  RemoveCandidatesUnless([&](Candidate& candidate) {
    if (!IsCompletionCandidateType(candidate.type())) return true;
    return kept++ < limit;
  });
}

void CandidateList::PruneNonConfidentAndInitialExpansionCandidates() {
  const auto plain_state_with = [](const Candidate& candidate, uint16_t flag,
                                   bool set) {
    const DecodingState* state = candidate.GetDecodingState();
    return candidate.type() == proto::CandidateStatus::STATE &&
           state != nullptr && ((state->flags & flag) != 0) == set;
  };
  const int non_confident = settings_.max_non_confident_state_candidates;
  if (non_confident >= 0 && non_confident < GetCandidateCount()) {
    int kept = 0;
    RemoveCandidatesUnless([&](Candidate& candidate) {
      if (!plain_state_with(candidate, kStateAllEdgesSelected, false)) {
        return true;
      }
      return kept++ < non_confident;
    });
  }
  const int expansions = settings_.max_initial_expansion_candidates;
  if (expansions >= 0 && expansions < GetCandidateCount()) {
    int kept = 0;
    RemoveCandidatesUnless([&](Candidate& candidate) {
      if (!plain_state_with(candidate, kStateUsesInitial, true) ||
          IsSingleCharCandidate(candidate)) {
        return true;
      }
      return kept++ < expansions;
    });
  }
}

void CandidateList::SwapUserDictionaryCandidate() {
  if (candidates_.size() < 2 || candidates_[0].IsFromUserDictionary() ||
      !candidates_[1].IsFromUserDictionary()) {
    return;
  }
  if (CompareCandidate(candidates_[1], candidates_[0], false, false)) {
    SwapCandidate(0, 1);
  }
}

void CandidateList::ResetHighlightCandidate(const Range& range) {
  if (settings_.candidate_highlight_strategy !=
          proto::DecoderSetting::DEFAULT_HIGHLIGHT_HIGHEST_NORMALIZED_SCORE ||
      candidates_.size() < 2) {
    return;
  }
  const Candidate& second = candidates_[1];
  const DecodingState* reference = nullptr;
  if (!second.IsViterbiCandidate()) {
    reference = second.GetDecodingState();
  } else {
    for (const Path& path : second.GetStatePaths()->paths()) {
      if (path.size() == 1 && (path[0]->flags & kStateFullWord) != 0) {
        reference = path[0];
      }
    }
  }
  if (reference == nullptr || candidates_[0].dictionary_word()) return;
  const float min_word_score =
      decoder_setting_.suggestion_setting().highlight_score_threshold();
  if (!(reference->word_score > min_word_score)) return;
  const CandidateScoreComparator<FullRangeFirstStrategyScore,
                                 GetBestPathUnigramScore>
      comparator(FullRangeFirstStrategyScore(
                     range, settings_.prefer_single_word_path,
                     settings_.prefer_viterbi_candidates,
                     scorer_settings_.boost_non_completion_candidates, false,
                     scorer_settings_.word_separator_mode,
                     scorer_settings_.full_range_boost_token_path_only),
                 GetBestPathUnigramScore(best_path_to_end_recorder_,
                                         scorer_settings_.word_separator_mode));
  if (comparator(candidates_[1], candidates_[0])) highlighted_index_ = 1;
}

int CandidateList::FirstNonTokenPathCandidate() const {
  for (int i = 1; i < GetCandidateCount(); ++i) {
    if (!IsTokenPathCandidateType(candidates_[i].type())) return i;
  }
  return -1;
}

void CandidateList::MoveCandidateToFront(int n) {
  for (int i = n; i > 0; --i) SwapCandidate(i - 1, i);
}

void CandidateList::PromoteByConfidence() {
  if (!(settings_.confidence_promotion_threshold < 0.0f) ||
      candidates_.size() < 2 || !IsTokenPathCandidateType(candidates_[0].type()) ||
      candidates_[0].dictionary_word()) {
    return;
  }
  const int n = FirstNonTokenPathCandidate();
  if (n < 0) return;
  if (IsCompletionCandidateType(candidates_[n].type())) {
    const int input_length = GetInputLength(n);
    const int text_length = CodePoints(GetAndCacheCandidateString(&candidates_[n]));
    if (input_length <= 4 &&
        std::abs(text_length - input_length) > 0.5 * input_length) {
      return;
    }
  }
  if (candidates_[n].IsOOVCandidate()) return;
  if (GetConfidenceLevel(n) > settings_.confidence_promotion_threshold) {
    MoveCandidateToFront(n);
  }
}

void CandidateList::PromoteByScore() {
  if (!settings_.promote_higher_score_over_token_path ||
      candidates_.size() < 2 || !IsTokenPathCandidateType(candidates_[0].type()) ||
      !candidates_[0].dictionary_word()) {
    return;
  }
  const int n = FirstNonTokenPathCandidate();
  if (n < 0 || candidates_[n].IsOOVCandidate()) return;
  if (candidates_[n].ranking_score() > candidates_[0].ranking_score()) {
    MoveCandidateToFront(n);
  }
}

void CandidateList::SwapExactInputCandidate() {
  if (candidates_.size() < 2 || !IsTokenPathCandidateType(candidates_[1].type()) ||
      !candidates_[1].dictionary_word()) {
    return;
  }
  if (GetCandidateString(0) != GetInputString(0) &&
      GetCandidateString(1) == GetInputString(1)) {
    SwapCandidate(0, 1);
  }
}

bool CandidateList::SwapCandidate(int i, int j) {
  const int count = GetCandidateCount();
  if (i < 0 || j < 0 || i >= count || j >= count) return false;
  if (!segments_cache_.empty()) {
    if (segments_cache_.size() < static_cast<size_t>(count)) {
      segments_cache_.resize(count);
    }
    std::swap(segments_cache_[i], segments_cache_[j]);
  }
  // The tokens follow their candidates as the segments do.
  auto token_i = token_cache_.extract(i);
  auto token_j = token_cache_.extract(j);
  if (!token_i.empty()) {
    token_i.key() = j;
    token_cache_.insert(std::move(token_i));
  }
  if (!token_j.empty()) {
    token_j.key() = i;
    token_cache_.insert(std::move(token_j));
  }
  std::swap(candidates_[i], candidates_[j]);
  return true;
}

int CandidateList::FindCandidate(absl::string_view text) {
  for (int i = 0; i < GetCandidateCount(); ++i) {
    if (GetAndCacheCandidateString(&candidates_[i]) == text) return i;
  }
  return -1;
}

bool CandidateList::BoostSelectedCandidateInRange(const Range& range) {
  const std::string text =
      state_compatible_filter_->GetSelectedCompatibleStringInRange(range);
  if (text.empty()) return false;
  const int i = FindCandidate(text);
  if (i < 0) return false;
  if (i > 0) {
    std::rotate(candidates_.begin(), candidates_.begin() + i,
                candidates_.begin() + i + 1);
    DropCandidateCaches();
  }
  return true;
}

const std::string& CandidateList::GetCandidateString(int i) {
  return GetAndCacheCandidateString(&candidates_[i]);
}

const std::vector<std::string>& CandidateList::GetAndCacheCandidateSequence(
    Candidate* candidate) {
  if (candidate->IsViterbiCandidate()) {
    InitializeViterbiCandidateCachedStringAndSequence(candidate);
  }
  return candidate->cached_sequence();
}

int CandidateList::GetCandidateType(int i) const {
  return candidates_[i].emoji() ? proto::CandidateStatus::EMODJI_CANDIDATE
                                : candidates_[i].type();
}

CandidateList::Range CandidateList::GetCandidateRange(int i) const {
  return Range{range_.start,
               std::min(range_.end, candidates_[i].GetEndVertexIndex())};
}

void CandidateList::GetCandidateDetailedScore(int i, float* path_score,
                                              float* word_score) const {
  *path_score = 0.0f;
  *word_score = 0.0f;
  const Candidate& candidate = candidates_[i];
  if (candidate.IsViterbiCandidate()) {
    const ScoredStatePathVector* paths = candidate.GetStatePaths();
    if (paths == nullptr || paths->paths().empty()) return;
    for (const DecodingState* state : paths->paths().front()) {
      *path_score += state->path_score;
      *word_score += state->word_score;
    }
  } else if (candidate.GetDecodingState() != nullptr) {
    *path_score = candidate.GetDecodingState()->path_score;
    *word_score = candidate.GetDecodingState()->word_score;
  }
}

float CandidateList::GetCandidateChannelScore(int i) const {
  float path_score;
  float word_score;
  GetCandidateDetailedScore(i, &path_score, &word_score);
  return candidates_[i].IsViterbiCandidate()
             ? path_score + candidates_[i].channel_score_bias()
             : path_score;
}

float CandidateList::GetCandidateWordScore(int i) const {
  float path_score;
  float word_score;
  GetCandidateDetailedScore(i, &path_score, &word_score);
  return word_score;
}

float CandidateList::GetConfidenceLevel(int i) {
  float path_i;
  float word_i;
  float path_0;
  float word_0;
  GetCandidateDetailedScore(i, &path_i, &word_i);
  GetCandidateDetailedScore(0, &path_0, &word_0);
  float expected;
  if (candidates_[0].dictionary_word()) {
    expected = word_0;
  } else {
    const double length = GetInputLength(0);
    // An empty input expects infinitely much.
    expected = static_cast<float>(5.52 / length - 1.2 * length - 19.0);
  }
  return std::min(0.0f, path_i + word_i - path_0 - expected);
}

std::string CandidateList::GetInputString(int i) {
  std::string input;
  const int segments = GetCandidateSegmentCount(i);
  for (int j = 0; j < segments; ++j) {
    for (const Token& token : segments_cache_[i][j].tokens()) {
      for (const InputUnit& unit : token.input_units) {
        input += unit.GetString(false);
      }
    }
  }
  return input;
}

int CandidateList::GetInputLength(int i) {
  int length = 0;
  const int segments = GetCandidateSegmentCount(i);
  for (int j = 0; j < segments; ++j) {
    for (const Token& token : segments_cache_[i][j].tokens()) {
      for (const InputUnit& unit : token.input_units) {
        length += CodePoints(unit.GetString(true));
      }
    }
  }
  return length;
}

bool CandidateList::IsSingleCharCandidate(const Candidate& candidate) {
  const std::string& text =
      GetAndCacheCandidateString(const_cast<Candidate*>(&candidate));
  return IsSingleCharacterText(text);
}

void CandidateList::BuildSegmentsForCandidate(int i) {
  if (segments_cache_.size() < candidates_.size()) {
    segments_cache_.resize(candidates_.size());
  }
  std::vector<Segment>& segments = segments_cache_[i];
  if (!segments.empty()) return;
  const Candidate& candidate = candidates_[i];
  if (candidate.IsViterbiCandidate()) {
    const ScoredStatePathVector* paths = candidate.GetStatePaths();
    if (paths == nullptr || paths->paths().empty()) return;
    for (const DecodingState* state : paths->paths().front()) {
      segments.emplace_back();
      segment_builder_->GetSegmentFromDecodingState(*state, &segments.back());
    }
  } else if (candidate.GetDecodingState() != nullptr) {
    segments.emplace_back();
    segment_builder_->GetSegmentFromDecodingState(*candidate.GetDecodingState(),
                                                  &segments.back());
  }
}

int CandidateList::GetCandidateSegmentCount(int i) {
  BuildSegmentsForCandidate(i);
  return static_cast<int>(segments_cache_[i].size());
}

const Segment* CandidateList::GetCandidateSegment(int i, int j) {
  BuildSegmentsForCandidate(i);
  const std::vector<Segment>& segments = segments_cache_[i];
  if (j < 0 || static_cast<size_t>(j) >= segments.size()) return nullptr;
  return &segments[j];
}

void CandidateList::GetTokensFromCandidate(const Candidate& candidate,
                                           std::vector<Token>* tokens) const {
  if (candidate.IsViterbiCandidate()) {
    const ScoredStatePathVector* paths = candidate.GetStatePaths();
    if (paths != nullptr && !paths->paths().empty()) {
      for (const DecodingState* state : paths->paths().front()) {
        token_builder_->GetTokensFromDecodingState(*state, tokens);
      }
    }
  } else if (candidate.GetDecodingState() != nullptr) {
    token_builder_->GetTokensFromDecodingState(*candidate.GetDecodingState(),
                                               tokens);
  }
  const auto first = std::find_if(
      tokens->begin(), tokens->end(),
      [this](const Token& token) { return token.range.start == range_.start; });
  if (first != tokens->end()) tokens->erase(tokens->begin(), first);
}

int CandidateList::GetCandidateTokenCount(int i) {
  auto found = token_cache_.find(i);
  if (found == token_cache_.end()) {
    found = token_cache_.emplace(i, std::vector<Token>()).first;
    GetTokensFromCandidate(candidates_[i], &found->second);
  }
  return static_cast<int>(found->second.size());
}

const Token* CandidateList::GetCandidateToken(int i, int j) {
  if (j < 0 || j >= GetCandidateTokenCount(i)) return nullptr;
  return &token_cache_[i][j];
}

void CandidateList::AdjustEmojiLocationInCandidateList() {
  if (emoji_dictionary_ == nullptr || candidates_.empty()) return;
  absl::flat_hash_map<std::string, int> emoji_index;
  BuildEmojiToIndexMap(&emoji_index);
  std::map<int, int> word_to_emoji;
  std::set<std::string> matched;
  BuildAnnotationToEmojiMap(emoji_index, &word_to_emoji, &matched);
  std::map<int, int> target_slots;
  if (!word_to_emoji.empty()) {
    target_slots = CalculateNewIndexOfEmojiAnnotation(word_to_emoji);
  }
  std::vector<Candidate> new_list(candidates_.size());
  std::vector<bool> filled(candidates_.size(), false);
  std::vector<bool> consumed(candidates_.size(), false);
  FillEmojiCandidates(target_slots, &new_list, &filled, &consumed);
  MarkUnMatchedEmojiCandidate(emoji_index, matched, &consumed);
  FillNonEmojiCandidates(consumed, &new_list, &filled);
}

void CandidateList::BuildEmojiToIndexMap(
    absl::flat_hash_map<std::string, int>* emoji_index) {
  for (int i = 0; i < GetCandidateCount(); ++i) {
    if (!candidates_[i].emoji()) continue;
    emoji_index->emplace(GetAndCacheCandidateString(&candidates_[i]), i);
  }
}

void CandidateList::BuildAnnotationToEmojiMap(
    const absl::flat_hash_map<std::string, int>& emoji_index,
    std::map<int, int>* word_to_emoji, std::set<std::string>* matched) {
  IteratorOwner iterator(
      emoji_dictionary_->GetKeyIterator(DictionaryInterface::kExactMatch));
  if (iterator == nullptr) return;
  for (int i = 0; i < GetCandidateCount(); ++i) {
    if (!candidates_[i].emoji_annotatable()) continue;
    if (iterator->Push(GetAndCacheCandidateString(&candidates_[i])) &&
        !iterator->Done()) {
      // The word takes the first of its emoji that is listed and free.
      for (; !iterator->Done(); iterator->Next()) {
        std::string value;
        if (!iterator->GetValue(&value)) continue;
        const auto found = emoji_index.find(value);
        if (found == emoji_index.end() || matched->count(value) != 0) {
          continue;
        }
        if (found->second != i + 1) (*word_to_emoji)[i] = found->second;
        matched->insert(value);
        break;
      }
    }
    iterator->Reset();
  }
}

std::map<int, int> CandidateList::CalculateNewIndexOfEmojiAnnotation(
    const std::map<int, int>& word_to_emoji) const {
  std::map<int, int> target_slots;
  int k = 0;
  for (const auto& [word, emoji] : word_to_emoji) {
    int slot;
    if (settings_.keep_emoji_in_place) {
      // No emoji leaves its place: the word moves down by the copies put
      // before it.
      slot = word + k;
    } else {
      int moved_before = 0;
      for (const auto& [other_word, other_emoji] : word_to_emoji) {
        if (other_emoji < word) ++moved_before;
      }
      slot = k + word - moved_before;
    }
    target_slots[slot] = emoji;
    ++k;
  }
  return target_slots;
}

void CandidateList::FillEmojiCandidates(const std::map<int, int>& target_slots,
                                        std::vector<Candidate>* new_list,
                                        std::vector<bool>* filled,
                                        std::vector<bool>* consumed) const {
  for (const auto& [word_slot, emoji] : target_slots) {
    const size_t slot = static_cast<size_t>(word_slot) + 1;
    if (slot >= new_list->size()) continue;
    (*new_list)[slot] = candidates_[emoji];
    (*filled)[slot] = true;
    if (!settings_.keep_emoji_in_place) (*consumed)[emoji] = true;
  }
}

void CandidateList::MarkUnMatchedEmojiCandidate(
    const absl::flat_hash_map<std::string, int>& emoji_index,
    const std::set<std::string>& matched, std::vector<bool>* consumed) const {
  if (settings_.keep_emoji_in_place || matched.size() >= emoji_index.size()) {
    return;
  }
  for (const auto& [text, index] : emoji_index) {
    if (matched.count(text) == 0) (*consumed)[index] = true;
  }
}

void CandidateList::FillNonEmojiCandidates(const std::vector<bool>& consumed,
                                           std::vector<Candidate>* new_list,
                                           std::vector<bool>* filled) {
  const bool reordered =
      std::find(filled->begin(), filled->end(), true) != filled->end() ||
      std::find(consumed.begin(), consumed.end(), true) != consumed.end();
  if (!reordered) return;
  size_t slot = 0;
  for (size_t old = 0; old < candidates_.size(); ++old) {
    if (consumed[old]) continue;
    while (slot < new_list->size() && (*filled)[slot]) ++slot;
    if (slot == new_list->size()) break;
    (*new_list)[slot] = std::move(candidates_[old]);
    (*filled)[slot] = true;
  }
  const size_t length = static_cast<size_t>(
      std::find(filled->begin() + std::min(slot, filled->size()),
                filled->end(), false) -
      filled->begin());
  new_list->resize(length);
  candidates_ = std::move(*new_list);
  DropCandidateCaches();
}

void CandidateList::MaybeFillAnnotation() {
  if (annotation_dictionary_ == nullptr || candidates_.empty()) return;
  for (Candidate& candidate : candidates_) {
    const absl::optional<std::string> annotation =
        annotation_dictionary_->LookUp(GetAndCacheCandidateString(&candidate));
    if (annotation.has_value()) candidate.set_annotation(*annotation);
  }
}

void CandidateList::DebugLogCandidateList(int verbosity, const Range& range) {
  if (!VLOG_IS_ON(verbosity)) return;
  const int shown = std::min(GetCandidateCount(), kMaxLoggedCandidates);
  VLOG(verbosity) << ">>>>>>>> Candidate List >>>>>>>>";
  VLOG(verbosity) << "Abbreviations:";
  VLOG(verbosity) << " rs: ranking score";
  VLOG(verbosity) << " fmst: boosted since 'full match single token'";
  VLOG(verbosity) << absl::StrFormat(
      "Candidate List range:[%d - %d], size:%u (top %d shown)", range.start,
      range.end, static_cast<unsigned>(candidates_.size()), shown);
  for (int i = 0; i < shown; ++i) {
    Candidate& candidate = candidates_[i];
    const std::string& text = GetAndCacheCandidateString(&candidate);
    const char* fmst = candidate.full_match_single_token() ? "Y" : "N";
    if (candidate.IsViterbiCandidate()) {
      VLOG(verbosity) << absl::StrFormat("[%3d] %s rs:%8.4f fmst: %s %s", i,
                                         "V", candidate.ranking_score(), fmst,
                                         text);
      const ScoredStatePathVector* paths = candidate.GetStatePaths();
      if (paths == nullptr) continue;
      for (size_t p = 0; p < paths->paths().size(); ++p) {
        VLOG(verbosity) << absl::StrFormat("      viterbi path [%d]:",
                                           static_cast<int>(p));
        for (const DecodingState* state : paths->paths()[p]) {
          VLOG(verbosity) << "        " << state->DebugString();
        }
      }
    } else {
      const DecodingState* state = candidate.GetDecodingState();
      VLOG(verbosity) << absl::StrFormat(
          "[%3d] %s rs:%8.4f fmst: %s %s %s", i, "S", candidate.ranking_score(),
          fmst, text, state != nullptr ? state->DebugString() : std::string());
    }
  }
  VLOG(verbosity) << "<<<<<<<< Candidate List <<<<<<<<";
}

void CandidateList::DebugLogStateLattice(int verbosity) const {
  if (!VLOG_IS_ON(verbosity)) return;
  VLOG(verbosity) << ">>>>>>>> State Lattice >>>>>>>>";
  for (int vertex = 0; vertex < state_lattice_->vertex_count(); ++vertex) {
    const DecodingStateLattice::InEdges* states =
        state_lattice_->in_edges(static_cast<int16_t>(vertex));
    const uint64_t size = states == nullptr ? 0 : states->size();
    VLOG(verbosity) << absl::StrFormat("state lattice at end vertex %d, size: %u",
                                       vertex, static_cast<unsigned>(size));
    for (uint64_t k = 0; k < size; ++k) {
      const DecodingState& state = states->elements()[k];
      std::string word;
      state.GetWord(&word);
      VLOG(verbosity) << absl::StrFormat("[%3d] %s %s", static_cast<int>(k),
                                         word, state.DebugString());
    }
  }
  VLOG(verbosity) << "<<<<<<<< State Lattice <<<<<<<<";
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
