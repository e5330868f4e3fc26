#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"

#include "Shared/ServiceRegistry/Source/srl_generated_apis.h"
#include "Shared/ServiceRegistry/Source/srl_parameter_checks.h"
#include "Shared/ServiceRegistry/Source/srl_registry.h"
#include "platform/type_registry/type_registry.h"

const platform::ComponentProtocol kFQWTokenCacheServiceProtocol{"FQWTokenCacheService"};

namespace {

const platform::ComponentProtocol* const kTokenCacheInherits[] = {
    &kFQWTokenCacheServiceProtocol, nullptr};
const platform::ComponentProtocol kDeviceTokenCacheProtocol{"FQWDeviceTokenCacheService",
                                                            kTokenCacheInherits};
const platform::ComponentProtocol kUserTokenCacheProtocol{"FQWUserTokenCacheService",
                                                          kTokenCacheInherits};
const platform::ComponentProtocol kHermeticOverridesProtocol{
    "FQWHermeticOverridesService"};

const platform::ProtocolRegistration kTokenCacheRegistration(
    kFQWTokenCacheServiceProtocol);
const platform::ProtocolRegistration kDeviceTokenCacheRegistration(
    kDeviceTokenCacheProtocol);
const platform::ProtocolRegistration kUserTokenCacheRegistration(kUserTokenCacheProtocol);
const platform::ProtocolRegistration kHermeticOverridesRegistration(
    kHermeticOverridesProtocol);

template <typename Service>
std::shared_ptr<Service> InjectOptional(const _SRLAPIRegistrationData& api,
                                        const SRLScopeTagSet& tags) {
  return std::dynamic_pointer_cast<Service>(
      VANTRx_SRLRegistrySharedInstanceForProviders()->internalOptionalService(&api,
                                                                              tags));
}

bool Has(const _SRLAPIRegistrationData& api) {
  return VANTRx_SRLRegistrySharedInstanceForProviders()
      ->internalHasImplementationForService(&api);
}

}  // namespace

const platform::ComponentProtocol& SRLGenerated_FQWDeviceTokenCacheService_API_Protocol() {
  return kDeviceTokenCacheProtocol;
}

const platform::ComponentProtocol& SRLGenerated_FQWUserTokenCacheService_API_Protocol() {
  return kUserTokenCacheProtocol;
}

const platform::ComponentProtocol& SRLGenerated_FQWHermeticOverridesService_API_Protocol() {
  return kHermeticOverridesProtocol;
}

std::shared_ptr<FQWDeviceTokenCacheService> VANTRx_InjectOptionalFQWDeviceTokenCacheService() {
  return InjectOptional<FQWDeviceTokenCacheService>(
      VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API,
      VANTRx_SRLScopeTagSetCreateWithZeroTags());
}

bool VANTRx_HasFQWDeviceTokenCacheService() {
  return Has(VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API);
}

std::shared_ptr<FQWUserTokenCacheService> VANTRx_InjectOptionalFQWUserTokenCacheService(
    const std::shared_ptr<const SRLAccountID>& accountID) {
  if (!VANTRx_SRLAssertParameterIsNotNil(accountID.get())) return nullptr;
  return InjectOptional<FQWUserTokenCacheService>(
      VANTRx_SRLGenerated_FQWUserTokenCacheService_API,
      VANTRx_SRLScopeTagSetCreateWithOneTag(accountID));
}

bool VANTRx_HasFQWUserTokenCacheService() {
  return Has(VANTRx_SRLGenerated_FQWUserTokenCacheService_API);
}

std::shared_ptr<FQWHermeticOverridesService>
VANTRx_InjectOptionalFQWHermeticOverridesService() {
  return InjectOptional<FQWHermeticOverridesService>(
      VANTRx_SRLGenerated_FQWHermeticOverridesService_API,
      VANTRx_SRLScopeTagSetCreateWithZeroTags());
}

bool VANTRx_HasFQWHermeticOverridesService() {
  return Has(VANTRx_SRLGenerated_FQWHermeticOverridesService_API);
}

VANTRx_KZPLogMetadata::Ptr VANTRx_FQWStandardKZPLogMetadata() {
  static const VANTRx_KZPLogMetadata::Ptr* const metadata =
      new VANTRx_KZPLogMetadata::Ptr(
          VANTRx_KZPLogMetadata::metadataWithComponent("com.quillon.flagwell"));
  return *metadata;
}
