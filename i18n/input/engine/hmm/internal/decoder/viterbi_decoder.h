// The engine's Viterbi decoder: a main decoder over every state, and
// optionally a secondary one over the exact-match states whose token path
// has no unselected edge, whose paths come first.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_VITERBI_DECODER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_VITERBI_DECODER_H_

#include <memory>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class ViterbiDecoder : public lib::viterbi::ViterbiDecoder<DecodingState> {
 public:
  using Base = lib::viterbi::ViterbiDecoder<DecodingState>;
  using Delegate = lib::viterbi::ViterbiDecoderDelegate<DecodingState>;
  using Options = lib::viterbi::ViterbiDecoderOptions;
  using Path = lib::viterbi::Path<DecodingState>;

  // The main decoder with (options, delegate); a secondary decoder of
  // `secondary_size` paths with the same delegate and otherwise the same
  // options, or none for a size of 0.
  void Initialize(const Options& options, Delegate* delegate,
                  int secondary_size);
  // The main decoder only; drops the secondary one.
  void Initialize(const Options& options, Delegate* delegate) override;
  void RefreshData() override;
  void ResetFrom(int vertex) override;
  void AddState(int start, int end, const DecodingState* state) override;
  void FinishAddState(int vertex) override;
  // The secondary decoder's paths first (mark 1), then the main's (mark 0).
  void AppendBestPaths(int vertex, std::vector<Path>* paths) const override;
  bool HasBestPathEndAt(int vertex) const override;

 private:
  std::unique_ptr<Base> secondary_;
  Base main_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_VITERBI_DECODER_H_
