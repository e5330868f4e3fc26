// The base of every loadable piece of input-engine data (language models,
// word tables, dictionaries, token expanders, filters): created empty by its
// class name through the data-model registry, then loaded in place from a
// memory chunk or, where a class supports it, from a file.
//
// Each model source file registers its class once, with its aliases, under a
// file-local token whose name is unique in its library (unity builds):
//
//   const auto kWordIdTableRegistration =
//       RegisterDataModel<WordIDTable>("WordIDTable", {"WordIDTable"},
//                                      __FILE__);
//
// and the library holding it is linked whole (ALWAYSLINK).
#ifndef I18N_INPUT_ENGINE_HMM_PUBLIC_DATA_MODEL_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_PUBLIC_DATA_MODEL_INTERFACE_H_

#include <cstddef>
#include <initializer_list>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {

class MemoryChunk;

namespace hmm {

class DataModelInterface {
 public:
  virtual ~DataModelInterface() = default;

  // `load_option` is a serialized LoadOption message, empty when there is
  // none. The model keeps the chunk, or windows of it, for its lifetime and
  // returns the number of bytes it occupies.
  virtual absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option);
  virtual absl::Status LoadFromFile(const std::string& path,
                                    const std::string& load_option);
};

// Factories of empty models, keyed by class name. The registry keeps each
// creator as a repeatable callback: one name creates any number of models.
struct DataModelInterfaceRegisterer {
  using Creator = ResultCallback<DataModelInterface*>;
};

// Alternative names of registered data-model class names.
struct DataModelInterfaceAliasRegisterer {
  using Interface = DataModelInterface;
};

namespace data_model_registration_internal {
template <typename Model>
DataModelInterface* NewDataModel() {
  return new Model();
}
}  // namespace data_model_registration_internal

// Registers `Model` under `name` and each alias, from `file` (__FILE__).
template <typename Model>
util_registration::internal::StaticRegistrationToken RegisterDataModel(
    absl::string_view name, std::initializer_list<absl::string_view> aliases,
    absl::string_view file) {
  const util_registration::internal::StaticRegistrationToken token =
      util_registration::internal::RegisterStatically<
          DataModelInterfaceRegisterer>(
          name, file,
          NewPermanentCallback(
              &data_model_registration_internal::NewDataModel<Model>));
  util_registration::internal::AliasRegistry* const alias_registry =
      util_registration::internal::GetAliasRegistry<
          DataModelInterfaceAliasRegisterer::Interface>();
  for (const absl::string_view alias : aliases) {
    alias_registry->Insert(alias, name, file);
  }
  return token;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_PUBLIC_DATA_MODEL_INTERFACE_H_
