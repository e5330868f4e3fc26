// Compares states with the words of the selected state path, caching the
// selected text per range start.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_COMPATIBLE_FILTER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_COMPATIBLE_FILTER_H_

#include <map>
#include <string>

#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter_interface.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class StateSelectionManager;

class StateCompatibleFilter : public StateCompatibleFilterInterface {
 public:
  using Range = lib::lattice::Range;

  // Ranks ranges by their start only: one cached text per start vertex.
  struct SimpleRangeComparator {
    bool operator()(const Range& a, const Range& b) const {
      return a.start < b.start;
    }
  };

  // Without a selection manager every state is incompatible.
  explicit StateCompatibleFilter(const StateSelectionManager* selection_manager);

  // Forgets the cached selected texts.
  void Reset() { range_strings_.clear(); }

  bool IsStateCompatible(const DecodingState& state, bool exact) override;
  bool IsStateCompatible(const DecodingState& state) override {
    return IsStateCompatible(state, false);
  }
  std::string GetStateCompatibleString(const DecodingState& state) override;
  void SetIgnoreOverlappedRangeString(bool ignore) override {
    ignore_overlap_ = ignore;
  }
  std::string GetSelectedCompatibleStringInRange(const Range& range) override;

 private:
  // The words of the selected state path of the range, joined; empty when
  // there is none or a word cannot be had. Cached by start vertex.
  const std::string& GetSelectedRangeString(const Range& range);

  bool ignore_overlap_ = false;
  const StateSelectionManager* const selection_manager_;
  std::map<Range, std::string, SimpleRangeComparator> range_strings_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_COMPATIBLE_FILTER_H_
