#include "Shared/ServiceRegistry/Source/srl_registry.h"

#include <atomic>
#include <iterator>
#include <thread>

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_testing.h"
#include "Shared/ServiceRegistry/Source/Private/srl_memoizing_scope.h"
#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "Shared/ServiceRegistry/Source/Private/srl_unfair_lock.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "Shared/ServiceRegistry/Source/srl_generated_apis.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;

// RtThing conforms to RtService; RtPlainThing to nothing.
constexpr platform::ComponentProtocol kRtService{"RtService"};
constexpr const platform::ComponentProtocol* kRtServiceOnly[] = {&kRtService, nullptr};
constexpr platform::ClassDescriptor kRtThingClass{"RtThing", nullptr, kRtServiceOnly};
constexpr platform::ClassDescriptor kRtPlainThingClass{"RtPlainThing"};
const platform::ProtocolRegistration kRtServiceRegistration(kRtService);
const platform::ClassRegistration kRtThingRegistration(kRtThingClass);
const platform::ClassRegistration kRtPlainThingRegistration(kRtPlainThingClass);

std::atomic<int> rt_factory_calls{0};

class RtThing : public platform::TypedObject {
 public:
  explicit RtThing(SRLScopeTagSet tags) : tags(std::move(tags)) {}
  const platform::ClassDescriptor& objectClass() const override { return kRtThingClass; }
  const SRLScopeTagSet tags;
};

SRLServiceInstance RtMakeThing(SRLScopeTagSet tags) {
  ++rt_factory_calls;
  return std::make_shared<RtThing>(std::move(tags));
}
SRLServiceInstance RtMakeNothing(SRLScopeTagSet) {
  ++rt_factory_calls;
  return nullptr;
}

// A token cache of both kinds, for the flag library's APIs.
const platform::ComponentProtocol* const kRtTokenCacheInterfaces[] = {
    &SRLGenerated_FQWDeviceTokenCacheService_API_Protocol(),
    &SRLGenerated_FQWUserTokenCacheService_API_Protocol(), nullptr};
constexpr platform::ClassDescriptor kRtTokenCacheClass{"RtTokenCache", nullptr,
                                                      kRtTokenCacheInterfaces};
const platform::ClassRegistration kRtTokenCacheRegistration(kRtTokenCacheClass);

class RtTokenCache : public platform::TypedObject,
                     public FQWDeviceTokenCacheService,
                     public FQWUserTokenCacheService {
 public:
  const platform::ClassDescriptor& objectClass() const override {
    return kRtTokenCacheClass;
  }
  void setLatestToken(std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens>,
                      const std::string&) override {}
  std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens> tokenForPackage(
      const std::string&) override {
    return nullptr;
  }
};
SRLServiceInstance RtMakeTokenCache(SRLScopeTagSet) {
  return std::make_shared<RtTokenCache>();
}

constexpr _SRLAPIRegistrationData RtApi(const char* identifier, uint16_t length,
                                        SRLScopeType scope, bool multi = false) {
  return {identifier, {"RtService", nullptr}, length, scope, kSRLTypeKindNames,
          static_cast<uint8_t>(multi ? 1 : 0)};
}
constexpr _SRLImplementationRegistrationData RtImpl(const char* class_name,
                                                    SRLFactoryFunction factory,
                                                    SRLScopeType scope,
                                                    uint8_t lifetime,
                                                    bool has_configuration = false) {
  return {"RtImpl",  class_name, class_name,          factory, scope, kSRLTypeKindNames,
          kSRLTypeKindNames, lifetime, has_configuration, 0};
}

constexpr _SRLAPIRegistrationData kRtEmptyApi = RtApi("RtEmpty_API", 11, 0);
constexpr _SRLAPIRegistrationData kRtMultiApi = RtApi("RtMulti_API", 11, 0, true);
constexpr _SRLAPIRegistrationData kRtNarrowApi = RtApi("RtNarrow_API", 12, 0);
constexpr _SRLAPIRegistrationData kRtSingleApi = RtApi("RtSingle_API", 12, 0);
constexpr _SRLAPIRegistrationData kRtAccountApi = RtApi("RtAccount_API", 13, 1);
constexpr _SRLAPIRegistrationData kRtPerCallApi = RtApi("RtPerCall_API", 13, 0);
constexpr _SRLAPIRegistrationData kRtBadClassApi = RtApi("RtBadClass_API", 14, 0);
constexpr _SRLAPIRegistrationData kRtNilSingleApi = RtApi("RtNilSingle_API", 15, 0);
constexpr _SRLAPIRegistrationData kRtConfiguredApi = RtApi("RtConfigured_API", 16, 0);
constexpr _SRLAPIRegistrationData kRtUnlistedApi = RtApi("RtUnlisted_API", 14, 0);
constexpr _SRLAPIRegistrationData kRtMultiUnlistedApi =
    RtApi("RtMultiUnlisted_API", 19, 0, true);

constexpr _SRLImplementationRegistrationData kRtMultiA = RtImpl("RtThing", &RtMakeThing, 0, 1);
// Differs from kRtMultiA by its configuration (factories do not count).
constexpr _SRLImplementationRegistrationData kRtMultiNil =
    RtImpl("RtThing", &RtMakeNothing, 0, 1, true);
constexpr _SRLImplementationRegistrationData kRtWide = RtImpl("RtThing", &RtMakeThing, 1, 0);
constexpr _SRLImplementationRegistrationData kRtFirst = RtImpl("RtThing", &RtMakeThing, 0, 0);
constexpr _SRLImplementationRegistrationData kRtSecond = RtImpl("RtThing", &RtMakeThing, 0, 1);
constexpr _SRLImplementationRegistrationData kRtPerAccount =
    RtImpl("RtThing", &RtMakeThing, 1, 0);
constexpr _SRLImplementationRegistrationData kRtPerCall = RtImpl("RtThing", &RtMakeThing, 0, 1);
constexpr _SRLImplementationRegistrationData kRtPlain =
    RtImpl("RtPlainThing", &RtMakeThing, 0, 1);
constexpr _SRLImplementationRegistrationData kRtNilSingle =
    RtImpl("RtThing", &RtMakeNothing, 0, 0);
constexpr _SRLImplementationRegistrationData kRtConfigured =
    RtImpl("RtThing", &RtMakeThing, 0, 0, true);
// The user cache needs the account only; the device cache nothing.
constexpr _SRLImplementationRegistrationData kRtUserCache{
    "RtUserCache", "RtTokenCache", {}, &RtMakeTokenCache, 1, kSRLTypeKindNames, 0, 0, 0, 0};
constexpr _SRLImplementationRegistrationData kRtDeviceCache{
    "RtDeviceCache", "RtTokenCache", {}, &RtMakeTokenCache, 0, kSRLTypeKindNames, 0, 0, 0, 0};

const _SRLImplementationRegistrationData* const kRtNone[] = {nullptr};
const _SRLImplementationRegistrationData* const kRtMultiImpls[] = {&kRtMultiA, &kRtMultiNil,
                                                                   &kRtMultiA, nullptr};
const _SRLImplementationRegistrationData* const kRtNarrowImpls[] = {&kRtWide, nullptr};
const _SRLImplementationRegistrationData* const kRtSingleImpls[] = {&kRtFirst, &kRtSecond,
                                                                    nullptr};
const _SRLImplementationRegistrationData* const kRtAccountImpls[] = {&kRtPerAccount,
                                                                     nullptr};
const _SRLImplementationRegistrationData* const kRtPerCallImpls[] = {&kRtPerCall, nullptr};
const _SRLImplementationRegistrationData* const kRtBadClassImpls[] = {&kRtPlain, nullptr};
const _SRLImplementationRegistrationData* const kRtNilSingleImpls[] = {&kRtNilSingle,
                                                                       nullptr};
const _SRLImplementationRegistrationData* const kRtConfiguredImpls[] = {&kRtConfigured,
                                                                        nullptr};
const _SRLImplementationRegistrationData* const kRtUserCacheImpls[] = {&kRtUserCache,
                                                                       nullptr};
const _SRLImplementationRegistrationData* const kRtDeviceCacheImpls[] = {&kRtDeviceCache,
                                                                         nullptr};

// Sorted by identifier length, then bytes.
const _SRLBindingRegistrationData kRtBindings[] = {
    {&kRtEmptyApi, kRtNone},
    {&kRtMultiApi, kRtMultiImpls},
    {&kRtNarrowApi, kRtNarrowImpls},
    {&kRtSingleApi, kRtSingleImpls},
    {&kRtAccountApi, kRtAccountImpls},
    {&kRtPerCallApi, kRtPerCallImpls},
    {&kRtBadClassApi, kRtBadClassImpls},
    {&kRtNilSingleApi, kRtNilSingleImpls},
    {&kRtConfiguredApi, kRtConfiguredImpls},
    {&VANTRx_SRLGenerated_FQWUserTokenCacheService_API, kRtUserCacheImpls},
    {&VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API, kRtDeviceCacheImpls},
};

std::atomic<int> rt_configuration_calls{0};
SRLConfigurationFactoryMap RtConfigurationFactories() {
  return {{&kRtConfigured, [] {
             ++rt_configuration_calls;
             return std::make_shared<RtThing>(SRLScopeTagSet());
           }}};
}

const _SRLBindingsRegistrationData kRtModule{std::begin(kRtBindings), std::end(kRtBindings),
                                             &RtConfigurationFactories, nullptr};

class RegistryTest : public testing::Test {
 protected:
  RegistryTest() : registry_(VANTRx_SRLRegistry::initPrivate()) {
    registry_->internalRegisterBindings(&kRtModule);
  }
  SRLReportCapture reports_;
  std::unique_ptr<VANTRx_SRLRegistry> registry_;
};

TEST(RegistryWithoutModuleTest, AnswersNothing) {
  SRLReportCapture reports;
  auto registry = VANTRx_SRLRegistry::initPrivate();
  EXPECT_EQ(registry->internalOptionalService(&kRtSingleApi, SRLScopeTagSet()), nullptr);
  EXPECT_THAT(registry->internalMultiBoundService(&kRtMultiApi, SRLScopeTagSet()),
              testing::Optional(IsEmpty()));
  EXPECT_FALSE(registry->internalHasImplementationForService(&kRtSingleApi));
  EXPECT_EQ(registry->apiIdentifierFromString(absl::string_view("RtSingle_API")), nullptr);
  EXPECT_THAT(reports.Take(), IsEmpty());
  EXPECT_EQ(registry->internalService(&kRtSingleApi, SRLScopeTagSet()), nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("A service injector was called prior to service bindings being "
                          "registered. Service injectors may not be called prior to "
                          "`main()`.\n\nService: RtSingle_API"));
}

TEST_F(RegistryTest, SingleBoundLookUpsAndTheirReports) {
  auto first = registry_->internalService(&kRtSingleApi, SRLScopeTagSet());
  ASSERT_NE(first, nullptr);
  std::vector<std::string> reports = reports_.Take();
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_THAT(reports[0],
              MatchesRegex("Service API is already registered\nService API: RtSingle_API\n"
                           "Existing binding implementation: VANTRx_SRLImplementation<0x[0-9a-f]+, "
                           "instanceType: RtThing, lifetime: 0, scopeType: 0, configuration: "
                           "None>\nNew binding implementation: "
                           "VANTRx_SRLImplementation<0x[0-9a-f]+, instanceType: RtThing, "
                           "lifetime: 1, scopeType: 0, configuration: None>"));
  // The first (memoized) binding stays.
  EXPECT_EQ(registry_->internalService(&kRtSingleApi, SRLScopeTagSet()), first);
  EXPECT_TRUE(registry_->internalHasImplementationForService(&kRtSingleApi));

  // A scope outside the API's: not bound.
  EXPECT_EQ(registry_->internalService(&kRtNarrowApi, SRLScopeTagSet()), nullptr);
  EXPECT_THAT(reports_.Take(),
              ElementsAre(MatchesRegex("Cannot bind a implementation to APIs that require a "
                                       "superset of scopes:\nImplementation: "
                                       "VANTRx_SRLImplementation<.*>,\nService API: "
                                       "RtNarrow_API"),
                          "No binding was found for required, single-bound service: "
                          "RtNarrow_API"));
  // A class not of the API's type: not bound.
  EXPECT_EQ(registry_->internalOptionalService(&kRtBadClassApi, SRLScopeTagSet()), nullptr);
  EXPECT_THAT(reports_.Take(),
              ElementsAre("Implementation RtPlainThing should conform to id<RtService>"));

  // Listed with no implementations: bound to nothing, silently for optional
  // look-ups.
  EXPECT_EQ(registry_->internalOptionalService(&kRtEmptyApi, SRLScopeTagSet()), nullptr);
  EXPECT_FALSE(registry_->internalHasImplementationForService(&kRtEmptyApi));
  EXPECT_THAT(registry_->description(), testing::HasSubstr("RtEmpty_API = <null>;"));
  EXPECT_EQ(registry_->internalService(&kRtUnlistedApi, SRLScopeTagSet()), nullptr);
  EXPECT_THAT(reports_.Take(),
              ElementsAre("No binding was found for required, single-bound service: "
                          "RtUnlisted_API"));

  // A factory that gives nothing: reported for required look-ups only.
  EXPECT_EQ(registry_->internalService(&kRtNilSingleApi, SRLScopeTagSet()), nullptr);
  EXPECT_EQ(registry_->internalOptionalService(&kRtNilSingleApi, SRLScopeTagSet()), nullptr);
  EXPECT_THAT(reports_.Take(),
              ElementsAre(MatchesRegex("Implementation of RtThing, bound to required "
                                       "service RtNilSingle_API, returned nil.\n"
                                       "Implementation metadata: VANTRx_SRLImplementation<.*>")));

  EXPECT_EQ(registry_->internalService(nullptr, SRLScopeTagSet()), nullptr);
  EXPECT_FALSE(registry_->internalHasImplementationForService(nullptr));
  EXPECT_THAT(reports_.Take(), ElementsAre("|apiIdentifier| cannot be nil!",
                                           "|apiIdentifier| cannot be nil!"));
}

TEST_F(RegistryTest, MultiBoundLookUps) {
  const int calls_before = rt_factory_calls.load();
  auto instances = registry_->internalMultiBoundService(&kRtMultiApi, SRLScopeTagSet());
  // One record listed twice is bound once; the one giving nothing is skipped.
  ASSERT_THAT(instances, testing::Optional(SizeIs(1)));
  EXPECT_EQ(rt_factory_calls.load() - calls_before, 2);
  EXPECT_THAT(reports_.Take(),
              ElementsAre(MatchesRegex("Implementation of RtThing, bound to multi-bound "
                                       "service RtMulti_API, returned nil.\n.*")));
  EXPECT_FALSE(registry_->internalHasImplementationForService(&kRtMultiApi));
  EXPECT_THAT(registry_->internalMultiBoundService(&kRtMultiUnlistedApi, SRLScopeTagSet()),
              testing::Optional(IsEmpty()));
  // Binding of the wrong kind.
  registry_->internalRegisterServiceAPI(
      &kRtMultiUnlistedApi,
      VANTRx_SRLImplementation::initWithInstanceType(nullptr, 1, 0, nullptr, nullptr));
  EXPECT_THAT(reports_.Take(), IsEmpty());
  registry_->internalRegisterImplementationForSingleboundAPI(
      VANTRx_SRLImplementation::initWithInstanceType(nullptr, 1, 0, nullptr, nullptr),
      &kRtMultiApi, false);
  EXPECT_THAT(reports_.Take(), ElementsAre("Incorrect binding type for RtMulti_API"));
}

// Bindings made while other threads look services up: each look-up sees a
// whole binding (the thread sanitizer reports the race otherwise).
TEST_F(RegistryTest, BindingWhileAnotherThreadLooksUp) {
  constexpr int kRounds = 500;
  std::thread reader([this] {
    for (int i = 0; i < kRounds; ++i) {
      registry_->internalHasImplementationForService(&kRtUnlistedApi);
      registry_->internalMultiBoundService(&kRtMultiUnlistedApi, SRLScopeTagSet());
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    registry_->internalRegisterImplementationForSingleboundAPI(
        VANTRx_SRLImplementation::initWithInstanceType(nullptr, 1, 0, nullptr, nullptr),
        &kRtUnlistedApi, /*allowOverridingExistingBinding=*/true);
    registry_->internalRegisterServiceAPI(
        &kRtMultiUnlistedApi,
        VANTRx_SRLImplementation::initWithInstanceType(nullptr, 1, 0, &RtMakeThing, nullptr));
  }
  reader.join();
  EXPECT_TRUE(registry_->internalHasImplementationForService(&kRtUnlistedApi));
  EXPECT_THAT(registry_->internalMultiBoundService(&kRtMultiUnlistedApi, SRLScopeTagSet()),
              testing::Optional(SizeIs(1)));
  // Without an API record nothing is bound.
  registry_->internalRegisterImplementationForMultiboundAPI(
      VANTRx_SRLImplementation::initWithInstanceType(nullptr, 1, 0, nullptr, nullptr), nullptr);
  EXPECT_THAT(reports_.Take(), ElementsAre("apiData cannot be nil!"));
}

TEST_F(RegistryTest, FlagLibraryApisAreFoundInLengthOrder) {
  const auto account_a = SRLTestAccountID::Make("a@x");
  const auto account_b = SRLTestAccountID::Make("b@x");
  auto user_a = registry_->internalOptionalService(
      &VANTRx_SRLGenerated_FQWUserTokenCacheService_API,
      VANTRx_SRLScopeTagSetCreateWithOneTag(account_a));
  ASSERT_NE(user_a, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<FQWUserTokenCacheService>(user_a), nullptr);
  EXPECT_EQ(registry_->internalOptionalService(
                &VANTRx_SRLGenerated_FQWUserTokenCacheService_API,
                VANTRx_SRLScopeTagSetCreateWithOneTag(SRLTestAccountID::Make("a@x"))),
            user_a);
  EXPECT_NE(registry_->internalOptionalService(
                &VANTRx_SRLGenerated_FQWUserTokenCacheService_API,
                VANTRx_SRLScopeTagSetCreateWithOneTag(account_b)),
            user_a);
  EXPECT_NE(registry_->internalOptionalService(
                &VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API, SRLScopeTagSet()),
            nullptr);
  EXPECT_EQ(registry_->apiIdentifierFromString(absl::string_view("FQWDeviceTokenCacheService_API")),
            &VANTRx_SRLGenerated_FQWDeviceTokenCacheService_API);
  EXPECT_EQ(registry_->registrationDataForAPI(&kRtUnlistedApi), nullptr);
  {
    std::lock_guard<VANTRx_SRLUnfairLock> lock(*registry_->lock());
    EXPECT_EQ(registry_->apiIdentifierForProtocol(
                  SRLGenerated_FQWUserTokenCacheService_API_Protocol()),
              &VANTRx_SRLGenerated_FQWUserTokenCacheService_API);
  }
  EXPECT_THAT(reports_.Take(), IsEmpty());
  registry_->removeScopeWithAccountID(account_a);
  registry_->removeScopeWithAccountID(account_b);
}

TEST_F(RegistryTest, LifetimesAndScopes) {
  const auto a = SRLTestAccountID::Make("lifetimes-a@x");
  const auto b = SRLTestAccountID::Make("lifetimes-b@x");
  auto for_a = [&] {
    return registry_->internalService(&kRtAccountApi, VANTRx_SRLScopeTagSetCreateWithOneTag(a));
  };
  auto first = for_a();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(for_a(), first);
  EXPECT_NE(registry_->internalService(&kRtAccountApi, VANTRx_SRLScopeTagSetCreateWithOneTag(b)),
            first);
  // The factory sees the masked tags.
  EXPECT_TRUE(VANTRx_SRLScopeTagSetIsEqual(std::static_pointer_cast<RtThing>(first)->tags,
                                           VANTRx_SRLScopeTagSetCreateWithOneTag(a)));

  auto per_call = registry_->internalService(&kRtPerCallApi, SRLScopeTagSet());
  EXPECT_NE(registry_->internalService(&kRtPerCallApi, SRLScopeTagSet()), per_call);

  // A copy has the same bindings; its instances come from the shared scopes.
  std::unique_ptr<VANTRx_SRLRegistry> copy = registry_->mutableCopy();
  EXPECT_EQ(copy->internalService(&kRtAccountApi, VANTRx_SRLScopeTagSetCreateWithOneTag(a)),
            first);

  const int configurations_before = rt_configuration_calls.load();
  auto config = registry_->internalImplementationConfigForIdentifier(&kRtConfigured);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(registry_->internalImplementationConfigForIdentifier(&kRtConfigured), config);
  EXPECT_EQ(rt_configuration_calls.load() - configurations_before, 1);
  EXPECT_EQ(registry_->internalImplementationConfigForIdentifier(&kRtFirst), nullptr);
  EXPECT_THAT(reports_.Take(), IsEmpty());

  VANTRx_SRLRegistry::sharedInstance().removeScopeWithAccountID(a);
  auto after_removal = for_a();
  ASSERT_NE(after_removal, nullptr);
  EXPECT_NE(after_removal, first);
  VANTRx_SRLRegistry::sharedInstance().removeScopeWithAccountID(a);
  VANTRx_SRLRegistry::sharedInstance().removeScopeWithAccountID(b);
}

class RtDelegate : public SRLScopeLifecycleDelegate {
 public:
  void didRemoveScopesWithTag(
      const SRLScopeTagPtr& tag,
      const std::vector<std::weak_ptr<platform::TypedObject>>* serviceInstances) override {
    tags.push_back(tag);
    instance_counts.push_back(serviceInstances == nullptr ? -1
                                                          : static_cast<int>(serviceInstances->size()));
  }
  std::vector<SRLScopeTagPtr> tags;
  std::vector<int> instance_counts;
};

TEST(RegistryScopesTest, RemovingATagRemovesEveryScopeHoldingIt) {
  SRLReportCapture reports;
  auto registry = VANTRx_SRLRegistry::initPrivate();
  auto delegate = std::make_shared<RtDelegate>();
  registry->setScopeLifecycleDelegate(delegate);
  const auto a = SRLTestTag::Make("A"), b = SRLTestTag::Make("B"), c = SRLTestTag::Make("C");
  auto ab = registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(a, b));
  auto ca = registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(c, a));
  auto bc = registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(b, c));
  auto empty = registry->scopeWithTags(SRLScopeTagSet());
  EXPECT_EQ(registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(
                SRLTestTag::Make("A"), SRLTestTag::Make("B"))),
            ab);
  EXPECT_NE(empty, ab);
  auto held = ab->instanceForIdentifier(&kRtFirst, [] { return RtMakeThing(SRLScopeTagSet()); });
  ca->instanceForIdentifier(&kRtFirst, [] { return RtMakeThing(SRLScopeTagSet()); });

  registry->removeScopesWithTag(SRLTestTag::Make("A"));
  EXPECT_NE(registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(a, b)), ab);
  EXPECT_NE(registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(c, a)), ca);
  EXPECT_EQ(registry->scopeWithTags(VANTRx_SRLScopeTagSetCreateWithTwoTags(b, c)), bc);
  ASSERT_THAT(delegate->instance_counts, ElementsAre(2));

  registry->removeScopesWithTag(SRLTestTag::Make("Z"));
  EXPECT_THAT(delegate->instance_counts, ElementsAre(2, 0));
  registry->removeScopesWithTag(nullptr);
  EXPECT_THAT(reports.Take(), ElementsAre("tag cannot be nil!"));
  EXPECT_THAT(delegate->instance_counts, SizeIs(2));
}

TEST(RegistryDeathTest, SecondModuleStopsTheProcess) {
  auto registry = VANTRx_SRLRegistry::initPrivate();
  registry->internalRegisterBindings(&kRtModule);
  EXPECT_DEATH(registry->internalRegisterBindings(&kRtModule),
               "Trying to register bindings module data twice. This is likely caused by "
               "loading multiple bindings modules in the same app or test.");
}

TEST(RegistryTdTest, StringKeyedLookUps) {
  SRLReportCapture reports;
  auto registry = VANTRx_SRLRegistry::initPrivate();
  registry->internalRegisterBindings(&kRtModule);
  auto tags = VANTRx_SRLScopeTagSetCodableWrapper::initWithTagSet(SRLScopeTagSet());
  EXPECT_NE(registry->td_internalService("RtPerCall_API", tags.get()), nullptr);
  EXPECT_TRUE(registry->td_internalHasImplementationForService("RtPerCall_API"));
  EXPECT_THAT(registry->td_internalMultiBoundService("RtNope_API", tags.get()),
              testing::Optional(IsEmpty()));
  EXPECT_EQ(registry->td_internalOptionalService("RtNope_API", tags.get()), nullptr);
  EXPECT_THAT(reports.Take(), IsEmpty());
  EXPECT_EQ(registry->td_internalMultiBoundService("RtMulti_API", nullptr), absl::nullopt);
  EXPECT_EQ(registry->td_internalService("RtNope_API", tags.get()), nullptr);
  EXPECT_FALSE(registry->td_internalHasImplementationForService("RtNope_API"));
  EXPECT_EQ(registry->apiIdentifierFromString(absl::nullopt), nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("Missing tag set for service:\nRtMulti_API.", "Unknown API RtNope_API",
                          "Unknown API RtNope_API", "apiIdentifierString must not be nil"));
}

}  // namespace
