// Where the translator gets its embedded (inference-runtime) models from.
// The embedded model registers its factory here; each call makes one model
// instance with a scheduler of its own. With nothing registered, creation
// fails with UNIMPLEMENTED.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_API_EMBEDDED_MODEL_FACTORY_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_API_EMBEDDED_MODEL_FACTORY_H_

#include <functional>
#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/status/statusor.h"
#include "translating/offline/translator/base/mt_model.h"
#include "wordferry/device/mt/embedded/file_handle.h"
#include "wordferry/device/mt/embedded/translation_model.pb.h"

namespace translating {
namespace offline {
namespace translator {

using EmbeddedModelFactory =
    std::function<absl::StatusOr<std::unique_ptr<base::MTModel>>(
        const wordferry::device::mt::embedded::TranslationModelSpec& spec,
        const absl::flat_hash_map<
            std::string,
            std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>>&
            files)>;

// Replaces the registered factory; an empty one unregisters it.
void SetEmbeddedModelFactory(EmbeddedModelFactory factory);

// One new embedded model, or UNIMPLEMENTED when no factory is registered.
absl::StatusOr<std::unique_ptr<base::MTModel>> CreateEmbeddedModel(
    const wordferry::device::mt::embedded::TranslationModelSpec& spec,
    const absl::flat_hash_map<
        std::string,
        std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>>&
        files);

}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_API_EMBEDDED_MODEL_FACTORY_H_
