// The Korean and Chinese engine, "HMMTransliterateModel": the input engine's
// HMM decoder reads each piece with the language's model (the scheme files
// "setting_scheme.jpg", optionally "data_scheme.jpg", and the data files the
// data scheme lists) and its best candidate is the romanisation. A model
// that cannot be loaded leaves the engine without a decoder: every piece
// then comes back unchanged. Such an engine, or one whose input engine has
// no token decoder, cannot transliterate, and its creator refuses it.
#ifndef NLP_SWEET_TRANSLIT_API_HMM_TRANSLITERATE_MODEL_H_
#define NLP_SWEET_TRANSLIT_API_HMM_TRANSLITERATE_MODEL_H_

#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"
#include "i18n/input/transliteration/api/transliterator_factory.h"
#include "i18n/input/transliteration/api/transliterator_interface.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"

namespace translit {
namespace api {

inline constexpr char kHMMEngineName[] = "HMMTransliterateModel";
inline constexpr char kHMMDataSchemeFileName[] = "data_scheme.jpg";
inline constexpr char kHMMSettingSchemeFileName[] = "setting_scheme.jpg";
inline constexpr char kHMMTargetLanguage[] = "en";

class HMMTransliterateModel : public TranslitModelInterface {
 public:
  // The model comes from the directory `config.model_spec`, or from the
  // handles `config.model_files` when the spec is empty.
  HMMTransliterateModel(absl::string_view language,
                        const TranslitModelConfig& config,
                        absl::string_view rules);
  ~HMMTransliterateModel() override;

  // The decoder's best candidate, or the piece itself without one.
  // Resets the decoder: one thread at a time.
  std::string ApplyModel(const std::string& piece) const override;

  // What the engine configures its factory with (exposed for tests).
  static i18n_input::transliteration::proto::TransliteratorFactoryConfig
  FactoryConfig(absl::string_view language, const TranslitModelConfig& config);

  bool has_transliterator() const { return transliterator_ != nullptr; }
  // A transliterator whose input engine can decode.
  bool CanTransliterate() const override {
    return transliterator_ != nullptr && transliterator_->CanDecode();
  }

 private:
  // Declared first so that it goes last: the transliterator's engine
  // refers to the factory's data.
  std::unique_ptr<i18n_input::transliteration::TransliteratorFactory> factory_;
  std::unique_ptr<i18n_input::transliteration::TransliteratorInterface>
      transliterator_;
};

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_HMM_TRANSLITERATE_MODEL_H_
