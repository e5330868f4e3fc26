#include "translating/offline/translator/api/embedded_model_factory.h"

#include <utility>

#include "absl/synchronization/mutex.h"
#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace translator {
namespace {

absl::Mutex& FactoryMutex() {
  static absl::Mutex* mutex = new absl::Mutex();
  return *mutex;
}

EmbeddedModelFactory& Factory() {
  static EmbeddedModelFactory* factory = new EmbeddedModelFactory();
  return *factory;
}

}  // namespace

void SetEmbeddedModelFactory(EmbeddedModelFactory factory) {
  absl::MutexLock lock(&FactoryMutex());
  Factory() = std::move(factory);
}

absl::StatusOr<std::unique_ptr<base::MTModel>> CreateEmbeddedModel(
    const wordferry::device::mt::embedded::TranslationModelSpec& spec,
    const absl::flat_hash_map<
        std::string,
        std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>>&
        files) {
  EmbeddedModelFactory factory;
  {
    absl::MutexLock lock(&FactoryMutex());
    factory = Factory();
  }
  if (!factory) {
    return util::UnimplementedErrorBuilder()
           << "The embedded model (wnmtv2::Model) is not available in this "
              "build";
  }
  return factory(spec, files);
}

}  // namespace translator
}  // namespace offline
}  // namespace translating
