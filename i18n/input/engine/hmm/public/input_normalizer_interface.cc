#include "i18n/input/engine/hmm/public/input_normalizer_interface.h"

#include <memory>

namespace i18n_input {
namespace engine {
namespace hmm {

std::unique_ptr<InputNormalizerInterface> CreateInputNormalizer(
    absl::string_view name) {
  const util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<
          InputNormalizerInterfaceRegisterer::Creator>();
  // Lookup of an unknown name is fatal.
  if (!registry->Contains(name)) return nullptr;
  auto* const creator =
      static_cast<InputNormalizerInterfaceRegisterer::Creator*>(
          registry->Lookup(name).object);
  return std::unique_ptr<InputNormalizerInterface>(creator->Run());
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
