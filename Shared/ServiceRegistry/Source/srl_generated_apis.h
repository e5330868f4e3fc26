// The program's own service API records: each names an interface (the
// identifier without "_API") and no class.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_SRL_GENERATED_APIS_H_
#define SHARED_SERVICEREGISTRY_SOURCE_SRL_GENERATED_APIS_H_

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_registration_data.h"

// Multi-bound; the usage-log library's global log transformers.
extern const _SRLAPIRegistrationData
    VANTRx_SRLGenerated_TQHTallyhubGlobalLogTransformer_API;
extern const _SRLAPIRegistrationData VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API;
// Account scope: looked up with the account identifier as its tag.
extern const _SRLAPIRegistrationData VANTRx_SRLGenerated_FQWUserTokenCacheService_API;
extern const _SRLAPIRegistrationData VANTRx_SRLGenerated_FQWHermeticOverridesService_API;

#endif  // SHARED_SERVICEREGISTRY_SOURCE_SRL_GENERATED_APIS_H_
