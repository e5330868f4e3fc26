#include "Shared/ServiceRegistry/Source/srl_generated_apis.h"

const _SRLAPIRegistrationData VANTRx_SRLGenerated_TQHTallyhubGlobalLogTransformer_API{
    "TQHTallyhubGlobalLogTransformer_API",
    {"TQHTallyhubGlobalLogTransformer", nullptr},
    35,
    0,
    kSRLTypeKindNames,
    1};
const _SRLAPIRegistrationData VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API{
    "FQWDeviceTokenCacheService_API",
    {"FQWDeviceTokenCacheService", nullptr},
    30,
    0,
    kSRLTypeKindNames,
    0};
const _SRLAPIRegistrationData VANTRx_SRLGenerated_FQWUserTokenCacheService_API{
    "FQWUserTokenCacheService_API",
    {"FQWUserTokenCacheService", nullptr},
    28,
    kSRLScopeTypeAccount,
    kSRLTypeKindNames,
    0};
const _SRLAPIRegistrationData VANTRx_SRLGenerated_FQWHermeticOverridesService_API{
    "FQWHermeticOverridesService_API",
    {"FQWHermeticOverridesService", nullptr},
    31,
    0,
    kSRLTypeKindNames,
    0};
