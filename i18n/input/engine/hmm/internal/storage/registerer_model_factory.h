// Creation by name over a registry of factories without arguments and its
// alias registry: a registered name is created directly, an alias through
// the name it stands for.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_REGISTERER_MODEL_FACTORY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_REGISTERER_MODEL_FACTORY_H_

#include <string>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace storage_utils {

template <typename Interface, typename Registerer, typename AliasRegisterer>
class RegistererModelFactory {
 public:
  // A new, empty object owned by the caller; null when `name` is neither a
  // registered name nor an alias of one.
  static Interface* CreateByTypeName(absl::string_view name) {
    typename Registerer::Creator* const creator = FindCreator(name);
    return creator == nullptr ? nullptr : creator->Run();
  }

  static bool IsValidTypeName(absl::string_view name) {
    return FindCreator(name) != nullptr;
  }

 private:
  static typename Registerer::Creator* FindCreator(absl::string_view name) {
    const util_registration::internal::Registry* const registry =
        util_registration::internal::GetRegistry<
            typename Registerer::Creator>();
    if (registry->Contains(name)) return CreatorOf(*registry, name);
    const util_registration::internal::AliasRegistry* const aliases =
        util_registration::internal::GetAliasRegistry<
            typename AliasRegisterer::Interface>();
    if (!aliases->Contains(name)) return nullptr;
    const std::string& target = aliases->Lookup(name);
    if (!registry->Contains(target)) return nullptr;
    return CreatorOf(*registry, target);
  }

  // The registry of Registerer::Creator holds nothing but such creators.
  static typename Registerer::Creator* CreatorOf(
      const util_registration::internal::Registry& registry,
      absl::string_view name) {
    return static_cast<typename Registerer::Creator*>(
        registry.Lookup(name).object);
  }
};

using DataModelFactory =
    RegistererModelFactory<hmm::DataModelInterface,
                           hmm::DataModelInterfaceRegisterer,
                           hmm::DataModelInterfaceAliasRegisterer>;

}  // namespace storage_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_REGISTERER_MODEL_FACTORY_H_
