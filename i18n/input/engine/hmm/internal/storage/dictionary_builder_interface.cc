#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"

#include <memory>

namespace i18n_input {
namespace engine {
namespace hmm {

DictionaryBuilderInterface::KeySetOptions::KeySetOptions() {
  for (int byte = 1; byte <= 255; ++byte) {
    alphabet.push_back(static_cast<uint8_t>(byte));
  }
}

DictionaryBuilderInterface::Options::Options()
    : entry_compare_func(&DictionaryBuilderInterface::DefaultEntryCompareFunc) {
}

bool DictionaryBuilderInterface::DefaultEntryCompareFunc(const Entry& a,
                                                         const Entry& b) {
  // string_view compares bytes as unsigned char.
  const int by_key = a.key.compare(b.key);
  if (by_key != 0) return by_key < 0;
  return a.value < b.value;
}

DictionaryBuilderInterface*
DictionaryBuilderFactory::CreateBuilderByDictionaryName(
    const std::string& dictionary_name) {
  // The registries' lookups stop the process on unknown names, so each is
  // asked first.
  const util_registration::internal::AliasRegistry* const aliases =
      util_registration::internal::GetAliasRegistry<
          DictionaryBuilderInterfaceAliasRegisterer::Interface>();
  if (!aliases->Contains(dictionary_name)) return nullptr;
  const std::string& builder_name = aliases->Lookup(dictionary_name);
  const util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<
          DictionaryBuilderInterfaceRegisterer::Creator>();
  if (!registry->Contains(builder_name)) return nullptr;
  // This registry holds nothing but builder creators.
  auto* const creator =
      static_cast<DictionaryBuilderInterfaceRegisterer::Creator*>(
          registry->Lookup(builder_name).object);
  return creator->Run();
}

namespace dictionary_builder_utils {

DictionaryInterface* BuildDictionary(
    const std::string& dictionary_name,
    const DictionaryBuilderInterface::Options& options,
    std::vector<DictionaryBuilderInterface::Entry>* entries) {
  std::unique_ptr<DictionaryBuilderInterface> builder(
      DictionaryBuilderFactory::CreateBuilderByDictionaryName(dictionary_name));
  if (builder == nullptr) return nullptr;
  return builder->Build(options, entries);
}

}  // namespace dictionary_builder_utils

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
