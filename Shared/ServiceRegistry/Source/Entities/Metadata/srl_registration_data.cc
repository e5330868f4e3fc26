#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_registration_data.h"

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"

absl::string_view StringFromStaticString(const char* text) {
  return text == nullptr ? absl::string_view() : absl::string_view(text);
}

const platform::ClassDescriptor* ClassFromStaticString(const char* text) {
  return text == nullptr ? nullptr : platform::ClassNamed(text);
}

SRLInstanceType::Ptr VANTRx_SRLAPIRegistrationDataInstanceType(
    const _SRLAPIRegistrationData* api) {
  if (api == nullptr) return nullptr;
  switch (api->kind) {
    case kSRLTypeKindNames: {
      const platform::ComponentProtocol* protocol =
          api->type.names.protocolName == nullptr
              ? nullptr
              : platform::ProtocolNamed(api->type.names.protocolName);
      return VANTRx_SRLMakeInstanceTypeContainer(
          ClassFromStaticString(api->type.names.className), protocol);
    }
    case kSRLTypeKindFunction:
      return api->type.function == nullptr ? nullptr : api->type.function(api);
    case kSRLTypeKindUnknown:
      SRL_REPORT_AND_ABORT("APIs cannot be of an unknown type");
    default:
      return nullptr;
  }
}

SRLInstanceType::Ptr VANTRx_SRLImplementationRegistrationDataInstanceType(
    const _SRLImplementationRegistrationData* impl) {
  if (impl == nullptr) return nullptr;
  switch (impl->instanceTypeKind) {
    case kSRLTypeKindNames:
      return VANTRx_SRLClassType::initWithClass(
          ClassFromStaticString(impl->instanceType.className));
    case kSRLTypeKindFunction:
      return impl->instanceType.function == nullptr
                 ? nullptr
                 : impl->instanceType.function(impl);
    default:
      return nullptr;
  }
}

SRLInstanceType::Ptr VANTRx_SRLImplementationRegistrationDataConfigInstanceType(
    const _SRLImplementationRegistrationData* impl) {
  if (impl == nullptr || !impl->hasConfiguration) return nullptr;
  switch (impl->configurationTypeKind) {
    case kSRLTypeKindNames:
      return VANTRx_SRLClassType::initWithClass(
          ClassFromStaticString(impl->configurationType.className));
    case kSRLTypeKindFunction:
      return impl->configurationType.function == nullptr
                 ? nullptr
                 : impl->configurationType.function(impl);
    case kSRLTypeKindUnknown:
      SRL_REPORT_AND_ABORT("Configurations cannot be of an unknown type");
    default:
      return nullptr;
  }
}
