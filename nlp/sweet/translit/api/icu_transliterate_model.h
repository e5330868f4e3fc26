// The rule-based engine, "ICUTransliterateModel": one ICU transliterator
// built from the language's ICU ID, after the built-in rule sets have been
// registered with ICU (once per process).
#ifndef NLP_SWEET_TRANSLIT_API_ICU_TRANSLITERATE_MODEL_H_
#define NLP_SWEET_TRANSLIT_API_ICU_TRANSLITERATE_MODEL_H_

#include <atomic>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"

namespace i18n_translit {
class Transliteration;
}  // namespace i18n_translit

namespace translit {
namespace api {

// Set by the module initializer "CheckQuillonInitdone" when the process
// initialisation runs; atomic because a host may run that on another thread.
extern std::atomic<bool> kInitQuillonDone;

class ICUTransliterateModel : public TranslitModelInterface {
 public:
  // `config.model_spec` is the ICU transliterator ID; the model files are
  // ignored. The first construction runs the process initialisation when
  // the host has not, and registers the built-in rule sets.
  ICUTransliterateModel(absl::string_view language,
                        const TranslitModelConfig& config,
                        absl::string_view rules);
  ~ICUTransliterateModel() override;

  std::string ApplyModel(const std::string& piece) const override;

  // Registers the built-in rule sets with ICU, once per process.
  static void Init();

 private:
  std::unique_ptr<i18n_translit::Transliteration> icu_transliteration_;
};

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_ICU_TRANSLITERATE_MODEL_H_
