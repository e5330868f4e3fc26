// One conversion candidate: a Viterbi candidate over a set of best state
// paths (types 1, 6 and 9) or a state candidate over one decoding state
// (every other type), with the text and summary flags and scores the
// candidate lists rank it by. A candidate points to its paths or state and
// must not outlive them.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/scored_state_path_vector.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

using CandidateType = proto::CandidateStatus_Type;

// Types 1, 6 and 9 hold state paths.
bool IsViterbiCandidateType(CandidateType type);
// Types 7 and 9 come from confident token paths.
bool IsTokenPathCandidateType(CandidateType type);
// Types 4 and 6 complete the typed input.
bool IsCompletionCandidateType(CandidateType type);
// Exactly one UTF-8 character: the byte length its first byte announces.
bool IsSingleCharacterText(absl::string_view text);

class Candidate {
 public:
  using Path = ScoredStatePathVector::Path;

  // A Viterbi candidate without paths and with the lowest ranking score.
  Candidate();
  // A state candidate of type STATE.
  explicit Candidate(const DecodingState* state);
  Candidate(CandidateType type, const DecodingState* state);
  // A Viterbi candidate over the paths (not owned), summarised from them.
  explicit Candidate(ScoredStatePathVector* state_paths);

  // Add a path to a Viterbi candidate and update the summary; a confident
  // token path makes it type 9 unless the path ends in a completion.
  void AddViterbiStatePath(const Path& path, float score,
                           bool from_confident_token_path);
  void AddDecodingState(const DecodingState& state);
  // Type 6 when every path ends in an auto-completion state, else 1; also
  // `corrected`, `emoji_annotatable` and `all_edges_selected`.
  void UpdateViterbiCandidateType();

  bool IsViterbiCandidate() const { return IsViterbiCandidateType(type_); }
  int GetStartVertexIndex() const;
  int GetEndVertexIndex() const;
  // One further for a completion when `completion_reaches_next_vertex`.
  int GetActualEndVertexIndex(bool completion_reaches_next_vertex) const;
  ScoredStatePathVector* GetStatePaths() const;
  const DecodingState* GetDecodingState() const;
  static bool IsEndWithAutoCompletionState(const Path& path);
  bool IsFromSingleDataSource(bool allow_multi_state_paths) const;
  // -1 for a Viterbi candidate with no one-state path.
  int GetPrimaryDataSource() const;
  bool IsFromUserDictionary() const;
  // Out of vocabulary: no whole dictionary word covers it.
  bool IsOOVCandidate() const;
  // 4096 for confident token paths; 256 more without corrections,
  // completion or initials.
  int GetPriority() const;
  bool ContainsInitialToken() const;
  // The low 32 bits of the first state's entry id.
  uint32_t GetFingerprint() const;
  // The first state of the first path, or the candidate's state; null
  // without one.
  const DecodingState* GetFirstState() const;

  const std::string& cached_string() const { return cached_string_; }
  void set_cached_string(absl::string_view text) {
    cached_string_ = std::string(text);
  }
  const std::vector<std::string>& cached_sequence() const {
    return cached_sequence_;
  }
  std::vector<std::string>* mutable_cached_sequence() {
    return &cached_sequence_;
  }
  CandidateType type() const { return type_; }
  void set_type(CandidateType type) { type_ = type; }
  uint32_t data_source_mask() const { return data_source_mask_; }
  // The candidate list merges the masks and flags of candidates of one text.
  void set_data_source_mask(uint32_t mask) { data_source_mask_ = mask; }
  float ranking_score() const { return ranking_score_; }
  void set_ranking_score(float score) { ranking_score_ = score; }
  float channel_score_bias() const { return channel_score_bias_; }
  void set_channel_score_bias(float bias) { channel_score_bias_ = bias; }
  int32_t min_path_length() const { return min_path_length_; }
  const std::string& annotation() const { return annotation_; }
  void set_annotation(absl::string_view text) {
    annotation_ = std::string(text);
  }
  bool full_match_single_token() const { return full_match_single_token_; }
  void set_full_match_single_token(bool value) {
    full_match_single_token_ = value;
  }
  bool corrected() const { return corrected_; }
  bool dictionary_word() const { return dictionary_word_; }
  void set_dictionary_word(bool value) { dictionary_word_ = value; }
  bool emoji() const { return emoji_; }
  bool emoji_annotatable() const { return emoji_annotatable_; }
  bool all_edges_selected() const { return all_edges_selected_; }

 private:
  // The paths of a Viterbi candidate; empty otherwise.
  const std::vector<Path>& Paths() const;

  std::string cached_string_;
  std::vector<std::string> cached_sequence_;
  CandidateType type_ = proto::CandidateStatus::VITERBI;
  uint32_t data_source_mask_ = 0;
  const DecodingState* state_ = nullptr;
  ScoredStatePathVector* state_paths_ = nullptr;
  float ranking_score_;
  float channel_score_bias_ = 0;
  int32_t min_path_length_;
  std::string annotation_;
  bool full_match_single_token_ = false;
  bool corrected_ = false;
  bool dictionary_word_ = false;
  bool emoji_ = false;
  bool emoji_annotatable_ = false;
  bool all_edges_selected_ = false;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_H_
