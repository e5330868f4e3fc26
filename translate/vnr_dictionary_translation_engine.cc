// The production translation engine: one package-engine DictionaryManager
// per translator, registered as the engine factory when the library loads.
#include <memory>

#include "translate/vnr_translation_engine.h"
#include "translating/native_app/dictionary/dictionarymanager.h"

namespace {

namespace service = ::translating::offline::service;

class DictionaryTranslationEngine : public VNRTranslationEngine {
 public:
  int LoadDictionary(const service::DictSpec& spec) override {
    return manager_.LoadDictionary(spec);
  }
  int LoadDictionaryBridged(const service::DictSpec& intoEnglish,
                            const service::DictSpec& outOfEnglish) override {
    return manager_.LoadDictionaryBridged(intoEnglish, outOfEnglish);
  }
  service::TranslateResponse DoTranslate(const service::TranslateRequest& request) override {
    return manager_.DoTranslate(request);
  }

 private:
  translating::native_app::mergeddict::DictionaryManager manager_;
};

}  // namespace

std::unique_ptr<VNRTranslationEngine> VNRCreateDictionaryTranslationEngine() {
  return std::make_unique<DictionaryTranslationEngine>();
}

namespace {

const bool dictionary_engine_registered = [] {
  VNRRegisterTranslationEngineFactory(VNRCreateDictionaryTranslationEngine);
  return true;
}();

}  // namespace
