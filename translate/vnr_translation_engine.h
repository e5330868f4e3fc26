// The translator's view of the package engine: the three operations it
// calls, behind a factory so that the layers above can run on any engine.
// The production engine owns one DictionaryManager and registers its factory
// at load time; with nothing registered every load fails with
// VNRTranslationEngineUnavailableResult.
#ifndef TRANSLATE_VNR_TRANSLATION_ENGINE_H_
#define TRANSLATE_VNR_TRANSLATION_ENGINE_H_

#include <functional>
#include <memory>

#include "service_messages/dict_spec.pb.h"
#include "service_messages/translate.pb.h"

// The load result of the engine made while no factory is registered: not a
// result the package engine gives, so it reads as an internal model error.
inline constexpr int VNRTranslationEngineUnavailableResult = -1;

class VNRTranslationEngine {
 public:
  virtual ~VNRTranslationEngine() = default;
  // 0 is success; 1 and 8 mean missing package files; others are failures.
  virtual int LoadDictionary(const translating::offline::service::DictSpec& spec) = 0;
  // The pair through English: the spec into English, then the one out of it.
  virtual int LoadDictionaryBridged(const translating::offline::service::DictSpec& intoEnglish,
                                    const translating::offline::service::DictSpec& outOfEnglish) = 0;
  virtual translating::offline::service::TranslateResponse DoTranslate(
      const translating::offline::service::TranslateRequest& request) = 0;
};

using VNRTranslationEngineFactory = std::function<std::unique_ptr<VNRTranslationEngine>()>;

// Called once by the production engine's registration.
void VNRRegisterTranslationEngineFactory(VNRTranslationEngineFactory factory);
// Tests only: replaces the factory (an empty one restores the registered
// factory); returns the replacement it displaced.
VNRTranslationEngineFactory VNRSetTranslationEngineFactoryForTesting(
    VNRTranslationEngineFactory factory);
// A new engine from the test factory, else the registered one, else an
// engine that refuses every load.
std::unique_ptr<VNRTranslationEngine> VNRCreateTranslationEngine();

// The production engine over the package engine's DictionaryManager; the
// library registers it as the factory when it loads.
std::unique_ptr<VNRTranslationEngine> VNRCreateDictionaryTranslationEngine();

#endif  // TRANSLATE_VNR_TRANSLATION_ENGINE_H_
