// Loads the transliteration models of a configuration, one per (source
// language, target language, type), through the decoder wrappers of their
// types, and hands out transliterators for a language pair.
//
//   auto factory = TransliteratorFactory::Create(config, nullptr);
//   auto transliterator = factory->CreateTransliterator(options);
//   std::string best = transliterator->Transliterate("text");
//
// Transliterators must be destroyed before their factory.
#ifndef I18N_INPUT_TRANSLITERATION_API_TRANSLITERATOR_FACTORY_H_
#define I18N_INPUT_TRANSLITERATION_API_TRANSLITERATOR_FACTORY_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/transliteration/api/content_provider_interface.h"
#include "i18n/input/transliteration/api/decoder_wrapper_interface.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"
#include "i18n/input/transliteration/api/transliterator_interface.h"

namespace i18n_input {
namespace transliteration {

class TransliteratorFactory {
 public:
  TransliteratorFactory(const TransliteratorFactory&) = delete;
  TransliteratorFactory& operator=(const TransliteratorFactory&) = delete;
  ~TransliteratorFactory();

  // Loads the models of `config`, their files read from `provider` when it
  // is given (the factory owns it) and from their directories otherwise.
  // Null, logged, when a type has no wrapper; a model that fails to load is
  // skipped.
  static std::unique_ptr<TransliteratorFactory> Create(
      proto::TransliteratorFactoryConfig config,
      std::unique_ptr<ContentProviderInterface> provider);
  // The configuration read from a binary file of the file library.
  static std::unique_ptr<TransliteratorFactory> Create(absl::string_view path);

  // A transliterator of the pair's first loaded model of the wanted type
  // (of any type for UNKNOWN); null, logged, when there is none.
  std::unique_ptr<TransliteratorInterface> CreateTransliterator(
      const proto::TransliteratorOptions& options);

 private:
  using LanguagePair = std::pair<std::string, std::string>;
  using TypedWrapper =
      std::pair<proto::TransliteratorType, DecoderWrapperInterface*>;

  TransliteratorFactory() = default;

  bool LoadModels(const proto::TransliteratorFactoryConfig& config,
                  std::unique_ptr<ContentProviderInterface> provider);

  // Declared first so that it goes last: the wrappers' data refers to the
  // provider's bytes.
  std::unique_ptr<ContentProviderInterface> content_provider_;
  std::map<proto::TransliteratorType, std::unique_ptr<DecoderWrapperInterface>>
      decoder_wrappers_;
  // Per pair, the loaded models in load order.
  std::map<LanguagePair, std::vector<TypedWrapper>> models_;
};

}  // namespace transliteration
}  // namespace i18n_input

#endif  // I18N_INPUT_TRANSLITERATION_API_TRANSLITERATOR_FACTORY_H_
