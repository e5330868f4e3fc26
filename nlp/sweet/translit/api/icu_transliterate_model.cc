#include "nlp/sweet/translit/api/icu_transliterate_model.h"

#include <string>

#include "absl/base/call_once.h"
#include "base/init_quillon.h"
#include "base/quillon_initializer.h"
#include "i18n/translit/icu_translit_rule_loader.h"
#include "i18n/translit/icu_transliteration.h"
#include "nlp/sweet/translit/api/translit_model_front.h"

namespace translit {
namespace api {

std::atomic<bool> kInitQuillonDone{false};

}  // namespace api
}  // namespace translit

REGISTER_MODULE_INITIALIZER(CheckQuillonInitdone,
                            { translit::api::kInitQuillonDone = true; });

namespace translit {
namespace api {
namespace {

// One guard for the process initialisation and the rule loading, so that
// two engines built at once initialise the process once.
void InitProcessOnce() {
  static absl::once_flag once;
  absl::call_once(once, [] {
    if (!kInitQuillonDone) {
      int argc = 1;
      char name[] = "icu_translit_model";
      char* args[] = {name, nullptr};
      char** argv = args;
      InitQuillon("icu_translit_model", &argc, &argv, true);
    }
    ICUTransliterateModel::Init();
  });
}

}  // namespace

ICUTransliterateModel::ICUTransliterateModel(
    absl::string_view language, const TranslitModelConfig& config,
    absl::string_view rules)
    : TranslitModelInterface(language, config, rules) {
  // Bad override rules refuse the engine before anything is loaded.
  if (!init_status().ok()) return;
  InitProcessOnce();
  // The front keeps the ID in a string of its own: NUL-terminated.
  icu_transliteration_ =
      i18n_translit::CreateICUInstance(std::string(config.model_spec).c_str());
}

ICUTransliterateModel::~ICUTransliterateModel() = default;

std::string ICUTransliterateModel::ApplyModel(const std::string& piece) const {
  if (icu_transliteration_ == nullptr) return std::string();
  return icu_transliteration_->Transliterate(piece);
}

void ICUTransliterateModel::Init() {
  static absl::once_flag once;
  absl::call_once(once, [] {
    for (const char* name : i18n_translit::kLoadedRuleSets) {
      i18n_translit::ICUTranslitRuleLoader::load(name);
    }
  });
}

REGISTER_TRANSLIT_MODEL(ICUTransliterateModel, kICUEngineName);

}  // namespace api
}  // namespace translit
