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

namespace {

// The type an implementation record gives by name or by function; an
// unknown kind stops the process when `unknown_message` is given, else
// gives nothing.
SRLInstanceType::Ptr ImplementationRecordType(
    const _SRLImplementationRegistrationData* impl, uint8_t kind,
    const SRLImplementationInstanceType& type, const char* unknown_message) {
  switch (kind) {
    case kSRLTypeKindNames:
      return VANTRx_SRLClassType::initWithClass(ClassFromStaticString(type.className));
    case kSRLTypeKindFunction:
      return type.function == nullptr ? nullptr : type.function(impl);
    case kSRLTypeKindUnknown:
      if (unknown_message != nullptr) SRL_REPORT_AND_ABORT(unknown_message);
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

SRLInstanceType::Ptr VANTRx_SRLImplementationRegistrationDataInstanceType(
    const _SRLImplementationRegistrationData* impl) {
  if (impl == nullptr) return nullptr;
  return ImplementationRecordType(impl, impl->instanceTypeKind, impl->instanceType,
                                  nullptr);
}

SRLInstanceType::Ptr VANTRx_SRLImplementationRegistrationDataConfigInstanceType(
    const _SRLImplementationRegistrationData* impl) {
  if (impl == nullptr || !impl->hasConfiguration) return nullptr;
  return ImplementationRecordType(impl, impl->configurationTypeKind,
                                  impl->configurationType,
                                  "Configurations cannot be of an unknown type");
}
