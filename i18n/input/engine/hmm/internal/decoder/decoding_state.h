// One word hypothesis of the state lattice. Everything about the word
// itself is asked of the decoder that made the state (its provider).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DECODING_STATE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DECODING_STATE_H_

#include <cstdint>
#include <string>

namespace i18n_input {
namespace engine {
namespace hmm {

class StateInfoProviderInterface;

// Bits of DecodingState::flags.
enum DecodingStateFlag : uint16_t {
  kStateSingleDataSource = 0x001,
  kStateHasAlternativeScore = 0x002,  // its score is not kInvalidScore
  kStateInViterbiPass = 0x004,
  kStateExactMatch = 0x008,
  kStateFullWord = 0x010,        // the entry's boundary flag
  kStateCorrectedToken = 0x020,  // the token path holds a corrected token
  kStateJoint = 0x040,           // made by the skippable Viterbi decoder
  kStateEmoji = 0x080,
  kStateAnnotatable = 0x100,
  kStateAllEdgesSelected = 0x200,  // no unselected edge in the token path
  kStateUsesInitial = 0x400,
};

struct DecodingState {
  uint64_t entry_id = ~uint64_t{0};  // all ones: no generation-model entry
  StateInfoProviderInterface* provider = nullptr;
  uint16_t flags = 0;
  int32_t lm_word_id = 0;
  uint32_t extra_payload = 0;
  // Low 24 bits: offset of the token path in the end vertex's pool; high
  // 8 bits: its number of in-edge indices (token_path.h).
  uint32_t token_path = 0;
  int16_t start_vertex = 0;
  int16_t end_vertex = 0;
  float path_score = 0;
  float word_score = 0;
  float score = 0;
  float hmm_score_bias = 0;
  uint32_t data_source_mask = 0;

  // These ask the provider; without one they answer false.
  bool GetWord(std::string* word) const;
  bool GetWordFingerprint(uint16_t* fingerprint) const;
  bool IsAutoCompletion() const;
  std::string DebugString() const;
};

// Made as the confident reading of the input (candidate type 7).
bool IsConfidentTokenPath(const DecodingState& state);

// True when a ranks before b: a confident token path (candidate type 7)
// before any other state, otherwise the higher score.
struct DecodingStateScoreComparator {
  bool operator()(const DecodingState& a, const DecodingState& b) const;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_DECODING_STATE_H_
