// The language-model and distortion features of the phrase-based decoder.
// OFFLINE_LM scores the target words of every option with a compact n-gram
// model held in memory (borrowed, never freed) and keeps a hypothesis's
// history as one dense state number; OFFLINE_DISTORTION charges for
// reordering, keeping the coverage near the reordering frontier in its
// state.
#ifndef NLP_CORVIN_MOBILE_OFFLINE_FEATURE_FUNCTIONS_H_
#define NLP_CORVIN_MOBILE_OFFLINE_FEATURE_FUNCTIONS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "absl/hash/hash.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/corvin/mt/feature_function.h"

class OfflineLMApproxMap;

namespace corvin_mt {

struct TrgPhrase;

// Word-id sequences numbered 0, 1, 2, ... in order of first appearance.
class NgramCache {
 public:
  // The sequence's number, added when new.
  void NgramToState(const std::vector<uint32_t>& ngram, uint64_t* state);
  // False for a number never given.
  bool StateToNgram(uint64_t state, std::vector<uint32_t>* ngram) const;
  // The sequence of a number given, else null; valid until `Clear`.
  const std::vector<uint32_t>* Ngram(uint64_t state) const {
    return state < state_to_ngram_.size() ? state_to_ngram_[state] : nullptr;
  }
  void Clear();

 private:
  // Node-based: the numbers point at the keys.
  std::unordered_map<std::vector<uint32_t>, uint64_t,
                     absl::Hash<std::vector<uint32_t>>>
      ngram_to_state_;
  std::vector<const std::vector<uint32_t>*> state_to_ngram_;
};

class OfflineLM : public FeatureFunction {
 public:
  static constexpr char ff_name_[] = "OFFLINE_LM";

  struct OfflineLMSetup {
    const OfflineLMApproxMap* lm = nullptr;  // borrowed
    int32_t ngram_order = 0;
  };

  // One setup per target language, from the first configuration entry of
  // that language; each entry names its model by address. Bad entries are
  // fatal.
  explicit OfflineLM(const FFSpec_FF& ff_spec);
  ~OfflineLM() override;

  // Selects the setup of the chart's target language (fatal when none).
  void Preset(const void* chart) override;
  // Word ids of every option of the chart; the history of the sentence
  // start.
  void Reset(const void* chart, uint64_t* states) override;
  // [log probability, backed-off words, unknown words].
  FFScores GetFFScores(const uint64_t* old_states, const void* edge,
                       FFSpec_Mode mode, uint64_t* new_states) const override;
  int GetValueSize() const override { return 3; }
  std::string GetFFName() const override { return ff_name_; }
  int GetNumStates() const override { return 1; }
  int GetCategory() const override { return 0; }

  const std::map<i18n::languages::Language, OfflineLMSetup>& setups() const {
    return setups_;
  }

 private:
  std::map<i18n::languages::Language, OfflineLMSetup> setups_;
  const OfflineLMSetup* setup_ = nullptr;
  std::unordered_map<const TrgPhrase*, std::vector<uint32_t>> word_ids_;
  std::unique_ptr<NgramCache> ngram_cache_;
  // The words of the step being scored and the history they leave, kept
  // between calls so that scoring allocates nothing once they have grown.
  mutable std::vector<uint32_t> words_;
  mutable std::vector<uint32_t> history_;
};

// State: bits 0-15 the end of the last phrase (E), 16-31 the first open
// position (F), 32-63 which of the 32 positions from F on are covered (W).
class OfflineDistortionPenalty : public FeatureFunction {
 public:
  static constexpr char ff_name_[] = "OFFLINE_DISTORTION";

  using FeatureFunction::FeatureFunction;

  void Reset(const void* chart, uint64_t* states) override { *states = 0; }
  FFScores GetFFScores(const uint64_t* old_states, const void* edge,
                       FFSpec_Mode mode, uint64_t* new_states) const override;
  std::string GetFFName() const override { return ff_name_; }
  int GetNumStates() const override { return 1; }
  int GetCategory() const override { return 0; }

  // The state after placing begin..end. Covered positions beyond the
  // window's 32 are not kept.
  uint64_t NewState(uint32_t window, uint16_t first_open, uint16_t begin,
                    uint16_t end) const;
};

}  // namespace corvin_mt

#endif  // NLP_CORVIN_MOBILE_OFFLINE_FEATURE_FUNCTIONS_H_
