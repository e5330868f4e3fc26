// Rewrites the engine's input before decoding (for example Korean text as
// romanised sound tokens). Normalisers hold no data; the engine creates one
// by class name from the registry below. Each normaliser's source file
// registers its class once:
//
//   const auto kRoundNormalizerRegistration =
//       RegisterInputNormalizer<RoundNormalizer>("RoundNormalizer", __FILE__);
//
// and the library holding it is linked whole (ALWAYSLINK).
#ifndef I18N_INPUT_ENGINE_HMM_PUBLIC_INPUT_NORMALIZER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_PUBLIC_INPUT_NORMALIZER_INTERFACE_H_

#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class InputNormalizerInterface {
 public:
  virtual ~InputNormalizerInterface() = default;
  virtual std::string NormalizeInput(const std::string& input) const = 0;
};

// Factories of normalisers, keyed by class name; each creator is a
// repeatable callback.
struct InputNormalizerInterfaceRegisterer {
  using Creator = ResultCallback<InputNormalizerInterface*>;
};

namespace input_normalizer_registration_internal {
template <typename Normalizer>
InputNormalizerInterface* NewInputNormalizer() {
  return new Normalizer();
}
}  // namespace input_normalizer_registration_internal

// Registers `Normalizer` under `name` from `file` (__FILE__).
template <typename Normalizer>
util_registration::internal::StaticRegistrationToken RegisterInputNormalizer(
    absl::string_view name, absl::string_view file) {
  return util_registration::internal::RegisterStatically<
      InputNormalizerInterfaceRegisterer>(
      name, file,
      NewPermanentCallback(&input_normalizer_registration_internal::
                               NewInputNormalizer<Normalizer>));
}

// A new normaliser of the registered class; null for a name nothing
// registered.
std::unique_ptr<InputNormalizerInterface> CreateInputNormalizer(
    absl::string_view name);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_PUBLIC_INPUT_NORMALIZER_INTERFACE_H_
