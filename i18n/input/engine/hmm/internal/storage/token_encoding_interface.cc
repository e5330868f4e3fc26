#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"

#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

TokenEncodingInterface* TokenEncodingFactory::CreateByTypeName(
    absl::string_view name) {
  const util_registration::internal::Registry* registry =
      util_registration::internal::GetRegistry<
          TokenEncodingInterfaceRegisterer::Creator>();
  // Names come from settings and files.
  if (!registry->Contains(name)) return nullptr;
  auto* creator = static_cast<TokenEncodingInterfaceRegisterer::Creator*>(
      registry->Lookup(name).object);
  return creator->Run();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
