#include "i18n/input/transliteration/api/decoder_wrapper_interface.h"

#include <string>

#include "absl/log/log.h"

namespace i18n_input {
namespace transliteration {

absl::string_view DecoderWrapperName(proto::TransliteratorType type) {
  switch (type) {
    case proto::HMM_DECODER:
      return "HmmDecoderWrapper";
    case proto::DUAL_DECODER:
      return "DualDecoderWrapper";
    default:
      // No finite-state wrapper exists.
      return "";
  }
}

std::unique_ptr<DecoderWrapperInterface> DecoderWrapperInterface::Create(
    const proto::TransliteratorConfig& config,
    const ContentProviderInterface* provider) {
  const absl::string_view name = DecoderWrapperName(config.type());
  if (name.empty()) {
    LOG(ERROR) << "Fail to find the decoder wrapper type name for the type: "
               << static_cast<int>(config.type());
    return nullptr;
  }
  util_registration::internal::Registry* const registry =
      util_registration::internal::GetRegistry<
          DecoderWrapperRegisterer::Creator>();
  if (!registry->Contains(name)) {
    LOG(ERROR) << "There is no decoder wrapper registered with name : " << name
               << ".";
    return nullptr;
  }
  auto* creator = static_cast<DecoderWrapperRegisterer::Creator*>(
      registry->Lookup(name).object);
  return std::unique_ptr<DecoderWrapperInterface>(creator->Run(provider));
}

}  // namespace transliteration
}  // namespace i18n_input
