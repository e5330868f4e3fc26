// The flag library's optional services, which a host may bind in the
// service registry: experiment-token caches for the device and per account,
// and hermetic overrides of flag configurations. With nothing bound the
// injectors answer nothing, without a report.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_FQW_SERVICE_INJECTIONS_H_
#define SHARED_SERVICEREGISTRY_SOURCE_FQW_SERVICE_INJECTIONS_H_

#include <memory>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"
#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"
#include "platform/components/component_protocol.h"
#include "platform/errors/error.h"
#include "platform_utilities/kzp_log_message.h"

class FQWTokenCacheService {
 public:
  virtual ~FQWTokenCacheService() = default;
  virtual void setLatestToken(
      std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens> tokens,
      const std::string& package) = 0;
  // Nothing when none is cached.
  virtual std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens> tokenForPackage(
      const std::string& package) = 0;
};

// One for the whole device.
class FQWDeviceTokenCacheService : public virtual FQWTokenCacheService {};
// One per account.
class FQWUserTokenCacheService : public virtual FQWTokenCacheService {};

class FQWHermeticOverridesService {
 public:
  virtual ~FQWHermeticOverridesService() = default;
  // The overridden configuration, or nothing with *error set.
  virtual std::shared_ptr<const VANTRx_FQWFlagwellConfiguration>
  configWithHermeticOverrides(
      std::shared_ptr<const VANTRx_FQWFlagwellConfiguration> configuration,
      const std::string& package, platform::ErrorPtr* error) = 0;
};

// The interfaces, as the run-time names them; an implementation's class
// descriptor lists the one it conforms to.
extern const platform::ComponentProtocol kFQWTokenCacheServiceProtocol;
const platform::ComponentProtocol& SRLGenerated_FQWDeviceTokenCacheService_API_Protocol();
const platform::ComponentProtocol& SRLGenerated_FQWUserTokenCacheService_API_Protocol();
const platform::ComponentProtocol& SRLGenerated_FQWHermeticOverridesService_API_Protocol();

std::shared_ptr<FQWDeviceTokenCacheService> VANTRx_InjectOptionalFQWDeviceTokenCacheService();
bool VANTRx_HasFQWDeviceTokenCacheService();
// Without an account identifier: reported, nothing (the registry is not
// asked).
std::shared_ptr<FQWUserTokenCacheService> VANTRx_InjectOptionalFQWUserTokenCacheService(
    const std::shared_ptr<const SRLAccountID>& accountID);
bool VANTRx_HasFQWUserTokenCacheService();
std::shared_ptr<FQWHermeticOverridesService>
VANTRx_InjectOptionalFQWHermeticOverridesService();
bool VANTRx_HasFQWHermeticOverridesService();

// The flag library's log metadata (component "com.quillon.flagwell"), one
// object for the process.
VANTRx_KZPLogMetadata::Ptr VANTRx_FQWStandardKZPLogMetadata();

#endif  // SHARED_SERVICEREGISTRY_SOURCE_FQW_SERVICE_INJECTIONS_H_
