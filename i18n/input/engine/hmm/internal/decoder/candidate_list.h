// The conversion candidates of one input range, best first: whole-path
// candidates from the Viterbi decoder's best paths and single-state
// candidates from the state lattice, merged by text, sorted by the
// configured ranking strategy, pruned by count limits, promoted, with emoji
// moved next to their words and annotations attached.
//
// Candidates point into the state lattice and into path vectors the list
// owns, so the list is valid until the next decoding pass changes the
// lattice; the engine refills it after every pass. Texts, word sequences,
// segments and tokens are computed on demand and cached per candidate.
// Used on the engine's thread; everything but the candidates, their caches
// and the path vectors is borrowed.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_LIST_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_LIST_H_

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate_score_comparator.h"
#include "i18n/input/engine/hmm/internal/decoder/scored_state_path_vector.h"
#include "i18n/input/engine/hmm/internal/decoder/segment.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class AnnotationDictionary;
class DictionaryInterface;
class GenerationModelInterface;
class LatticeBestPathToEndRecorder;
class LstmModel;
class StateCompatibleFilterInterface;
class ViterbiDecoder;
class ZevozaraDataModelInterface;

class CandidateList {
 public:
  using Range = lib::lattice::Range;
  using Path = ScoredStatePathVector::Path;
  using StrategyScorer = CandidateStrategyScorer;
  using RankingScorer = CandidateRankingScorer;

  // Nothing is owned; the Viterbi decoder and the generation model may be
  // null.
  CandidateList(const DecodingStateLattice* state_lattice,
                LatticeBestPathToEndRecorder* best_path_to_end_recorder,
                StateCompatibleFilterInterface* state_compatible_filter,
                const ViterbiDecoder* viterbi_decoder,
                const TokenBuilder* token_builder,
                const SegmentBuilder* segment_builder,
                const GenerationModelInterface* generation_model);
  CandidateList(const CandidateList&) = delete;
  CandidateList& operator=(const CandidateList&) = delete;
  ~CandidateList();

  // Empties the list and its caches; settings, limits, separator rules and
  // the optional models stay.
  void Reset();
  void ResetDecoderSetting(const proto::DecoderSetting& setting);
  void AddCandidatesCountLimits(int dictionary_index, int limit);
  void AddCandidatesSeparator(int previous_language, int next_language,
                              const std::string& separator);
  void ClearCandidatesCountLimits() { count_limits_.clear(); }
  void ClearCandidatesSeparators() { separator_rules_.clear(); }

  // Optional models, borrowed; null switches their step off.
  void set_zevozara(const ZevozaraDataModelInterface* zevozara) {
    zevozara_ = zevozara;
  }
  void set_emoji_dictionary(const DictionaryInterface* dictionary) {
    emoji_dictionary_ = dictionary;
  }
  void set_annotation_dictionary(const AnnotationDictionary* dictionary) {
    annotation_dictionary_ = dictionary;
  }
  void set_rerank_model(const LstmModel* model) { rerank_model_ = model; }

  // Builds the list for the range; true when a candidate remains. A range
  // ending past the state lattice gives false and leaves the list as it
  // was.
  bool FillCandidateList(const Range& range);

  // Whether `a` ranks before `b` under the configured strategy.
  bool CompareCandidate(const Candidate& a, const Candidate& b);
  bool CompareCandidate(const Candidate& a, const Candidate& b,
                        bool prefer_single_word_path,
                        bool prefer_viterbi_candidates);
  bool SwapCandidate(int i, int j);
  void HighlightCandidate(int i) { highlighted_index_ = i; }
  // The first candidate with exactly this text, or -1.
  int FindCandidate(absl::string_view text);
  // Moves the candidate spelling the selected text of the range first;
  // false when no candidate spells it.
  bool BoostSelectedCandidateInRange(const Range& range);

  // The scorers of the configured strategy for the last fill range.
  StrategyScorer CreateStrategyScorer(bool prefer_single_word_path,
                                      bool prefer_viterbi_candidates) const;
  RankingScorer CreateRankingScorer() const;

  // Readers; the engine keeps 0 <= i < GetCandidateCount().
  int GetCandidateCount() const { return static_cast<int>(candidates_.size()); }
  const std::string& GetCandidateString(int i);
  const std::vector<std::string>& GetAndCacheCandidateSequence(
      Candidate* candidate);
  int GetCandidateType(int i) const;
  Range GetCandidateRange(int i) const;
  const std::string& GetCandidateAnnotation(int i) const {
    return candidates_[i].annotation();
  }
  float GetCandidateRankingScore(int i) const {
    return candidates_[i].ranking_score();
  }
  float GetCandidateChannelScore(int i) const;
  float GetCandidateWordScore(int i) const;
  void GetCandidateDetailedScore(int i, float* path_score,
                                 float* word_score) const;
  // Never positive: how far the candidate's score falls behind what
  // candidate 0 is expected to reach.
  float GetConfidenceLevel(int i);
  // Code points of the confident input under the candidate's segments.
  int GetInputLength(int i);
  // The typed input under the candidate's segments.
  std::string GetInputString(int i);
  int GetCandidateSegmentCount(int i);
  const Segment* GetCandidateSegment(int i, int j);
  int GetCandidateTokenCount(int i);
  // Null for a token index past the candidate's tokens.
  const Token* GetCandidateToken(int i, int j);
  bool IsCandidateCorrected(int i) const {
    return candidates_[i].corrected();
  }
  bool IsCandidateDuplicated(int i) const {
    return duplicated_indices_.count(i) != 0;
  }
  // Whether the text (cached first) is exactly one UTF-8 character.
  bool IsSingleCharCandidate(const Candidate& candidate);
  static bool IsEndWithAutoCompletionState(const Path& path) {
    return Candidate::IsEndWithAutoCompletionState(path);
  }

  uint32_t highlighted_index() const { return highlighted_index_; }
  const Range& range() const { return range_; }
  const std::vector<Candidate>& candidates() const { return candidates_; }
  // For the zevozara, which may rearrange the list.
  std::vector<Candidate>* mutable_candidates() {
    DropCandidateCaches();
    return &candidates_;
  }

  void DebugLogCandidateList(int verbosity, const Range& range);
  void DebugLogStateLattice(int verbosity) const;

 private:
  // The cached settings other than the scorers', initially as before any
  // decoder setting.
  struct Settings {
    int32_t max_candidate_count = 0;
    bool keep_duplicated_candidates = false;
    bool allow_compatible_overlap = false;
    int32_t max_multi_char_word_candidates = 0;
    bool prefer_single_word_path = false;
    int32_t max_multi_word_viterbi_candidates = 0;
    int32_t max_completion_candidates = -1;
    bool allow_partial_range_candidates = false;
    bool mark_full_match_single_token = false;
    float full_match_single_token_min_score = 0.0f;
    int32_t candidate_highlight_strategy = 0;
    float confidence_promotion_threshold = 0.0f;
    int32_t max_oov_viterbi_candidates = -1;
    bool keep_emoji_in_place = false;
    bool prefer_viterbi_candidates = false;
    bool promote_higher_score_over_token_path = false;
    bool rerank_viterbi_candidates = false;
    int32_t strategy_ranked_count = 5;
    int32_t max_non_confident_state_candidates = 5;
    int32_t max_initial_expansion_candidates = 10;
  };

  void FillViterbiCandidates(const Range& range);
  void RerankViterbiCandidates();
  void TwiddleCandidates();
  // Rebuilds the fingerprint index and the duplicate marks from the list.
  void ReindexCandidates();
  void FillCandidatesFromStateLattice(const Range& range);
  // Sets the flag when the rule asks for it.
  void MaybeMarkFullMatchSingleToken(const Range& range, const Path& path,
                                     Candidate* candidate) const;
  uint16_t GetCandidateFingerPrint(Candidate* candidate);
  bool AddCandidate(const Candidate& candidate, float score);
  void SaveCandidate(const Candidate& candidate, uint16_t fingerprint);
  bool MergeCandidate(const Candidate& candidate, float score, Candidate* old);
  void ReplaceCandidate(const Candidate& candidate, uint32_t mask,
                        Candidate* old) const;
  const std::string& GetAndCacheCandidateString(Candidate* candidate);
  void InitializeViterbiCandidateCachedStringAndSequence(Candidate* candidate);
  void InitializeStatePathStringAndSequence(const Path& path,
                                            std::string* text,
                                            std::vector<std::string>* words);
  void SortCandidateListInternal(const StrategyScorer& strategy,
                                 const RankingScorer& ranking);
  void MaybeRemoveNonConfidentPornViterbiCandidates();
  void PruneViterbiCandidates();
  void PruneCandidatesByCountLimits();
  void PruneMultiCharacterWordNonViterbiCandidates();
  void PruneCompletionCandidates();
  void PruneNonConfidentAndInitialExpansionCandidates();
  void SwapUserDictionaryCandidate();
  void ResetHighlightCandidate(const Range& range);
  void PromoteByConfidence();
  void PromoteByScore();
  void SwapExactInputCandidate();
  // Moves candidate n first by exchanges with its predecessors.
  void MoveCandidateToFront(int n);
  // The index of the first candidate after 0 that is no token path, or -1.
  int FirstNonTokenPathCandidate() const;
  // Keeps the candidates `keep` says yes to, in order.
  void RemoveCandidatesUnless(const std::function<bool(Candidate&)>& keep);
  // Segments and tokens cached by index no longer match after a reorder
  // that does not go through SwapCandidate.
  void DropCandidateCaches();

  // Emoji placement and annotations.
  void AdjustEmojiLocationInCandidateList();
  void BuildEmojiToIndexMap(absl::flat_hash_map<std::string, int>* emoji_index);
  void BuildAnnotationToEmojiMap(
      const absl::flat_hash_map<std::string, int>& emoji_index,
      std::map<int, int>* word_to_emoji, std::set<std::string>* matched);
  std::map<int, int> CalculateNewIndexOfEmojiAnnotation(
      const std::map<int, int>& word_to_emoji) const;
  void FillEmojiCandidates(const std::map<int, int>& target_slots,
                           std::vector<Candidate>* new_list,
                           std::vector<bool>* filled,
                           std::vector<bool>* consumed) const;
  void MarkUnMatchedEmojiCandidate(
      const absl::flat_hash_map<std::string, int>& emoji_index,
      const std::set<std::string>& matched, std::vector<bool>* consumed) const;
  void FillNonEmojiCandidates(const std::vector<bool>& consumed,
                              std::vector<Candidate>* new_list,
                              std::vector<bool>* filled);
  void MaybeFillAnnotation();

  void BuildSegmentsForCandidate(int i);
  void GetTokensFromCandidate(const Candidate& candidate,
                              std::vector<Token>* tokens) const;

  std::vector<Candidate> candidates_;
  // Indices of the candidates of each fingerprint, in the order added.
  absl::flat_hash_map<uint16_t, std::vector<int>> fingerprint_index_;
  std::set<int> duplicated_indices_;
  Range range_;
  std::map<int, std::vector<Token>> token_cache_;
  const DecodingStateLattice* const state_lattice_;
  LatticeBestPathToEndRecorder* const best_path_to_end_recorder_;
  StateCompatibleFilterInterface* const state_compatible_filter_;
  const ViterbiDecoder* const viterbi_decoder_;
  const TokenBuilder* const token_builder_;
  const ZevozaraDataModelInterface* zevozara_ = nullptr;
  const DictionaryInterface* emoji_dictionary_ = nullptr;
  const AnnotationDictionary* annotation_dictionary_ = nullptr;
  std::vector<std::unique_ptr<ScoredStatePathVector>> path_vectors_;
  uint32_t highlighted_index_ = 0;
  Settings settings_;
  // By dictionary index; INT_MAX where never set.
  std::vector<uint32_t> count_limits_;
  std::map<std::pair<int32_t, int32_t>, std::string> separator_rules_;
  std::vector<std::vector<Segment>> segments_cache_;
  const SegmentBuilder* const segment_builder_;
  const GenerationModelInterface* const generation_model_;
  proto::DecoderSetting decoder_setting_;
  // The scorers' part of the settings.
  CandidateScorerSettings scorer_settings_;
  const LstmModel* rerank_model_ = nullptr;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_LIST_H_
