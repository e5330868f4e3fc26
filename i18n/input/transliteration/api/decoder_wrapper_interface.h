// The bridge between the transliterator factory and one kind of decoder.
// Wrappers are created by name from a registry that each wrapper's source
// file fills during static initialisation:
//
//   REGISTER_DECODER_WRAPPER(HmmDecoderWrapper, "HmmDecoderWrapper");
//
// The wrapper's library must be linked whole (ALWAYSLINK).
#ifndef I18N_INPUT_TRANSLITERATION_API_DECODER_WRAPPER_INTERFACE_H_
#define I18N_INPUT_TRANSLITERATION_API_DECODER_WRAPPER_INTERFACE_H_

#include <memory>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace transliteration {

class ContentProviderInterface;
class TransliteratorInterface;

class DecoderWrapperInterface {
 public:
  virtual ~DecoderWrapperInterface() = default;

  // Loads the model of `config`; false, logged, when it cannot be loaded.
  virtual bool AppendModel(const proto::TransliteratorConfig& config) = 0;
  // A transliterator over the wrapper's models, or null. It must not
  // outlive the wrapper.
  virtual std::unique_ptr<TransliteratorInterface> CreateTransliterator(
      absl::string_view source_language, absl::string_view target_language) = 0;

  // The registered wrapper of `config.type()`, reading its files from
  // `provider` (not owned, may be null: the files are then read from
  // directories); null, logged, when the type has no registered wrapper.
  static std::unique_ptr<DecoderWrapperInterface> Create(
      const proto::TransliteratorConfig& config,
      const ContentProviderInterface* provider);
};

// The wrapper name of a type; empty for a type without one.
absl::string_view DecoderWrapperName(proto::TransliteratorType type);

struct DecoderWrapperRegisterer {
  // Returns a wrapper the caller owns.
  using Creator = ResultCallback1<DecoderWrapperInterface*,
                                  const ContentProviderInterface*>;
};

// The registered creator of `Wrapper`.
template <typename Wrapper>
DecoderWrapperInterface* NewDecoderWrapper(
    const ContentProviderInterface* provider) {
  return new Wrapper(provider);
}

}  // namespace transliteration
}  // namespace i18n_input

#define REGISTER_DECODER_WRAPPER_CONCAT_(a, b) a##b
#define REGISTER_DECODER_WRAPPER_TOKEN_(line) \
  REGISTER_DECODER_WRAPPER_CONCAT_(kDecoderWrapperRegistration, line)
#define REGISTER_DECODER_WRAPPER(Wrapper, name)                       \
  static const ::util_registration::internal::StaticRegistrationToken \
  REGISTER_DECODER_WRAPPER_TOKEN_(__LINE__) =                         \
      ::util_registration::internal::RegisterStatically<              \
          ::i18n_input::transliteration::DecoderWrapperRegisterer>(   \
          name, __FILE__,                                             \
          NewPermanentCallback(                                       \
              &::i18n_input::transliteration::NewDecoderWrapper<Wrapper>))

#endif  // I18N_INPUT_TRANSLITERATION_API_DECODER_WRAPPER_INTERFACE_H_
