// A transliterator over one input engine: each text is decoded afresh as a
// single input string and the engine's candidates are the results.
#ifndef I18N_INPUT_TRANSLITERATION_INTERNAL_HMM_DECODER_TRANSLITERATOR_H_
#define I18N_INPUT_TRANSLITERATION_INTERNAL_HMM_DECODER_TRANSLITERATOR_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_interface.h"
#include "i18n/input/transliteration/api/transliterator_interface.h"

namespace i18n_input {
namespace transliteration {

class HmmDecoderTransliterator : public TransliteratorInterface {
 public:
  explicit HmmDecoderTransliterator(
      std::unique_ptr<engine::hmm::HmmEngineInterface> engine);

  std::string Transliterate(absl::string_view text) override;
  std::vector<Result> Transliterate(absl::string_view text, int count) override;
  // The engine's answer: false without a token decoder.
  bool CanDecode() const override {
    return engine_ != nullptr && engine_->CanDecode();
  }

 private:
  // Drops the engine's earlier input and builds the candidates of `text`.
  void Decode(absl::string_view text);

  const std::unique_ptr<engine::hmm::HmmEngineInterface> engine_;
};

}  // namespace transliteration
}  // namespace i18n_input

#endif  // I18N_INPUT_TRANSLITERATION_INTERNAL_HMM_DECODER_TRANSLITERATOR_H_
