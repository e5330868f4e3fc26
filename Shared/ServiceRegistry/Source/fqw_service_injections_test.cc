#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"

#include <unistd.h>

#include <iterator>

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_testing.h"
#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "Shared/ServiceRegistry/Source/srl_generated_apis.h"
#include "Shared/ServiceRegistry/Source/srl_parameter_checks.h"
#include "Shared/ServiceRegistry/Source/srl_registry.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/type_registry/type_registry.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(ServiceInjectionsTest, WithoutModuleEverythingAnswersNothingSilently) {
  SRLReportCapture reports;
  EXPECT_EQ(VANTRx_InjectOptionalFQWDeviceTokenCacheService(), nullptr);
  EXPECT_EQ(VANTRx_InjectOptionalFQWUserTokenCacheService(SRLTestAccountID::Make("a@x")),
            nullptr);
  EXPECT_EQ(VANTRx_InjectOptionalFQWHermeticOverridesService(), nullptr);
  EXPECT_FALSE(VANTRx_HasFQWDeviceTokenCacheService());
  EXPECT_FALSE(VANTRx_HasFQWUserTokenCacheService());
  EXPECT_FALSE(VANTRx_HasFQWHermeticOverridesService());
  EXPECT_THAT(VANTRx_SRLRegistrySharedInstanceForProviders()->internalMultiBoundService(
                  &VANTRx_SRLGenerated_TQHTallyhubGlobalLogTransformer_API, SRLScopeTagSet()),
              testing::Optional(IsEmpty()));
  EXPECT_EQ(reports.count(), 0);

  EXPECT_EQ(VANTRx_SRLRegistry::sharedInstance().internalService(
                &VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API, SRLScopeTagSet()),
            nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("A service injector was called prior to service bindings being "
                          "registered. Service injectors may not be called prior to "
                          "`main()`.\n\nService: FQWDeviceTokenCacheService_API"));
}

TEST(ServiceInjectionsTest, ParameterChecks) {
  SRLReportCapture reports;
  EXPECT_EQ(VANTRx_InjectOptionalFQWUserTokenCacheService(nullptr), nullptr);
  EXPECT_FALSE(VANTRx_SRLAssertStringIsNotEmpty(absl::string_view("")));
  EXPECT_FALSE(VANTRx_SRLAssertStringIsNotEmpty(absl::nullopt));
  EXPECT_TRUE(VANTRx_SRLAssertStringIsNotEmpty(absl::string_view("x")));
  int object = 0;
  EXPECT_TRUE(VANTRx_SRLAssertParameterIsNotNil(&object));
  const char kEmpty[] =
      "Strings provided to Service Registry provider/injector functions must not be the "
      "empty string or nil!";
  EXPECT_THAT(reports.Take(),
              ElementsAre("Parameters provided to Service Registry provider/injector "
                          "functions must not be nil!",
                          kEmpty, kEmpty));
}

TEST(ServiceInjectionsTest, StandardLogMetadataIsOneObject) {
  VANTRx_KZPLogMetadata::Ptr metadata = VANTRx_FQWStandardKZPLogMetadata();
  EXPECT_EQ(VANTRx_FQWStandardKZPLogMetadata(), metadata);
  EXPECT_EQ(metadata->component(), "com.quillon.flagwell");
}

TEST(ServiceInjectionsTest, RegistersTheServiceInterfaces) {
  EXPECT_THAT(platform::RegisteredProtocolNames(),
              testing::IsSupersetOf({"FQWDeviceTokenCacheService", "FQWHermeticOverridesService",
                                     "FQWTokenCacheService", "FQWUserTokenCacheService",
                                     "SRLAccountID", "SRLScopeTag"}));
  EXPECT_THAT(platform::RegisteredClassNames(),
              testing::Contains("VANTRx_SRLScopeTagSetCodableWrapper"));
  EXPECT_EQ(&SRLGenerated_FQWUserTokenCacheService_API_Protocol(),
            platform::ProtocolNamed("FQWUserTokenCacheService"));
  EXPECT_TRUE(platform::ProtocolConformsToProtocol(
      SRLGenerated_FQWDeviceTokenCacheService_API_Protocol(), kFQWTokenCacheServiceProtocol));
}

// A user token cache per account, bound by a host's module.
const platform::ComponentProtocol* const kSiUserCacheInterfaces[] = {
    &SRLGenerated_FQWUserTokenCacheService_API_Protocol(), nullptr};
constexpr platform::ClassDescriptor kSiUserCacheClass{"SiUserCache", nullptr,
                                                     kSiUserCacheInterfaces};
const platform::ClassRegistration kSiUserCacheRegistration(kSiUserCacheClass);

class SiUserCache : public platform::TypedObject, public FQWUserTokenCacheService {
 public:
  const platform::ClassDescriptor& objectClass() const override { return kSiUserCacheClass; }
  void setLatestToken(std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens>,
                      const std::string&) override {}
  std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens> tokenForPackage(
      const std::string&) override {
    return nullptr;
  }
};
SRLServiceInstance SiMakeUserCache(SRLScopeTagSet) { return std::make_shared<SiUserCache>(); }
constexpr _SRLImplementationRegistrationData kSiUserCacheImpl{
    "SiUserCache", "SiUserCache", {}, &SiMakeUserCache, 1, kSRLTypeKindNames, 0, 0, 0, 0};
const _SRLImplementationRegistrationData* const kSiUserCacheImpls[] = {&kSiUserCacheImpl,
                                                                       nullptr};
const _SRLBindingRegistrationData kSiBindings[] = {
    {&VANTRx_SRLGenerated_FQWUserTokenCacheService_API, kSiUserCacheImpls}};
const _SRLBindingsRegistrationData kSiModule{std::begin(kSiBindings), std::end(kSiBindings),
                                             nullptr, nullptr};

// The shared registry takes one module per process: this runs in a child.
TEST(ServiceInjectionsDeathTest, HostModuleServesOneCachePerAccount) {
  EXPECT_EXIT(
      {
        VANTRx_SRLRegistry::sharedInstance().internalRegisterBindings(&kSiModule);
        auto a = VANTRx_InjectOptionalFQWUserTokenCacheService(SRLTestAccountID::Make("a"));
        auto a_again =
            VANTRx_InjectOptionalFQWUserTokenCacheService(SRLTestAccountID::Make("a"));
        auto b = VANTRx_InjectOptionalFQWUserTokenCacheService(SRLTestAccountID::Make("b"));
        const bool ok = a != nullptr && a == a_again && b != nullptr && b != a &&
                        VANTRx_HasFQWUserTokenCacheService() &&
                        !VANTRx_HasFQWDeviceTokenCacheService() &&
                        VANTRx_InjectOptionalFQWDeviceTokenCacheService() == nullptr;
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
