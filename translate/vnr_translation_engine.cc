#include "translate/vnr_translation_engine.h"

#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/log/log.h"
#include "absl/synchronization/mutex.h"

namespace {

namespace service = ::translating::offline::service;

absl::Mutex factory_mutex(absl::kConstInit);
VNRTranslationEngineFactory& RegisteredFactory() ABSL_EXCLUSIVE_LOCKS_REQUIRED(factory_mutex) {
  static auto* factory = new VNRTranslationEngineFactory;
  return *factory;
}
VNRTranslationEngineFactory& TestFactory() ABSL_EXCLUSIVE_LOCKS_REQUIRED(factory_mutex) {
  static auto* factory = new VNRTranslationEngineFactory;
  return *factory;
}

class UnavailableEngine : public VNRTranslationEngine {
 public:
  int LoadDictionary(const service::DictSpec&) override { return Refuse(); }
  int LoadDictionaryBridged(const service::DictSpec&, const service::DictSpec&) override {
    return Refuse();
  }
  service::TranslateResponse DoTranslate(const service::TranslateRequest&) override {
    service::TranslateResponse response;
    response.set_result(service::RESULT_ERROR_NOT_READY);
    return response;
  }

 private:
  static int Refuse() {
    LOG(ERROR) << "No translation engine is registered; packages cannot be loaded.";
    return VNRTranslationEngineUnavailableResult;
  }
};

}  // namespace

void VNRRegisterTranslationEngineFactory(VNRTranslationEngineFactory factory) {
  absl::MutexLock lock(&factory_mutex);
  RegisteredFactory() = std::move(factory);
}

VNRTranslationEngineFactory VNRSetTranslationEngineFactoryForTesting(
    VNRTranslationEngineFactory factory) {
  absl::MutexLock lock(&factory_mutex);
  return std::exchange(TestFactory(), std::move(factory));
}

std::unique_ptr<VNRTranslationEngine> VNRCreateTranslationEngine() {
  VNRTranslationEngineFactory factory;
  {
    absl::MutexLock lock(&factory_mutex);
    factory = TestFactory() ? TestFactory() : RegisteredFactory();
  }
  std::unique_ptr<VNRTranslationEngine> engine;
  if (factory) engine = factory();
  if (engine == nullptr) engine = std::make_unique<UnavailableEngine>();
  return engine;
}
