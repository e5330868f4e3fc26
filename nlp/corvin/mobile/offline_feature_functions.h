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
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#include "absl/types/span.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/corvin/mt/feature_function.h"

class OfflineLMApproxMap;

namespace corvin_mt {

struct TrgPhrase;

// Word-id sequences numbered 0, 1, 2, ... in order of first appearance.
// The words of all sequences lie end to end in one array that `Clear`
// empties but keeps, so that a decoder numbering thousands of histories per
// sentence allocates nothing once the array has grown.
class NgramCache {
 public:
  NgramCache() : states_(0, ByWords{this}, ByWords{this}) {}
  NgramCache(const NgramCache&) = delete;
  NgramCache& operator=(const NgramCache&) = delete;

  // The sequence's number, added when new.
  void NgramToState(absl::Span<const uint32_t> ngram, uint64_t* state);
  // False for a number never given.
  bool StateToNgram(uint64_t state, std::vector<uint32_t>* ngram) const {
    absl::Span<const uint32_t> words;
    if (!Ngram(state, &words)) return false;
    ngram->assign(words.begin(), words.end());
    return true;
  }
  // The sequence of a number given; false for a number never given. The
  // words stay valid until the next `NgramToState` or `Clear`.
  bool Ngram(uint64_t state, absl::Span<const uint32_t>* ngram) const {
    if (state + 1 >= starts_.size()) return false;
    *ngram = Words(static_cast<uint32_t>(state));
    return true;
  }
  void Clear();

 private:
  // Hashes and compares numbers by the words they stand for, and words as
  // themselves, so that the set of numbers is searched by words.
  struct ByWords {
    using is_transparent = void;
    const NgramCache* cache;
    size_t operator()(uint32_t state) const { return (*this)(cache->Words(state)); }
    size_t operator()(absl::Span<const uint32_t> words) const {
      return absl::Hash<absl::Span<const uint32_t>>()(words);
    }
    bool operator()(uint32_t a, uint32_t b) const { return a == b; }
    bool operator()(uint32_t a, absl::Span<const uint32_t> b) const {
      return cache->Words(a) == b;
    }
    bool operator()(absl::Span<const uint32_t> a, uint32_t b) const {
      return a == cache->Words(b);
    }
  };

  absl::Span<const uint32_t> Words(uint32_t state) const {
    return absl::MakeConstSpan(words_).subspan(starts_[state],
                                               starts_[state + 1] - starts_[state]);
  }

  // Sequence n's words are words_[starts_[n], starts_[n + 1]); they are
  // stored before n enters the set, which hashes n by them.
  std::vector<uint32_t> words_;
  std::vector<uint32_t> starts_ = {0};
  absl::flat_hash_set<uint32_t, ByWords, ByWords> states_;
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
  // The word ids of each option of the chart: option_words_[begin, end).
  absl::flat_hash_map<const TrgPhrase*, std::pair<uint32_t, uint32_t>> option_spans_;
  std::vector<uint32_t> option_words_;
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
