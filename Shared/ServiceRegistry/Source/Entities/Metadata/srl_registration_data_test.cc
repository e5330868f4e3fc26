#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_registration_data.h"

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_implementation.h"
#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr platform::ComponentProtocol kRdGreeter{"RdGreeter"};
constexpr const platform::ComponentProtocol* kRdGreeterOnly[] = {&kRdGreeter,
                                                                 nullptr};
constexpr platform::ClassDescriptor kRdGreeterBase{"RdGreeterBase"};
constexpr platform::ClassDescriptor kRdHello{"RdHello", &kRdGreeterBase,
                                             kRdGreeterOnly};
const platform::ProtocolRegistration kRdGreeterRegistration(kRdGreeter);
const platform::ClassRegistration kRdGreeterBaseRegistration(kRdGreeterBase);
const platform::ClassRegistration kRdHelloRegistration(kRdHello);

SRLInstanceType::Ptr RdTypeFunction(const _SRLAPIRegistrationData*) {
  return VANTRx_SRLClassType::initWithClass(&kRdHello);
}

constexpr _SRLAPIRegistrationData kRdProtocolApi{
    "RdGreeter_API", {"RdGreeter", nullptr}, 13, 0, kSRLTypeKindNames, 0};
constexpr _SRLAPIRegistrationData kRdBothApi{
    "RdGreeter_API", {"RdGreeter", "RdGreeterBase"}, 13, 0, kSRLTypeKindNames, 0};
constexpr _SRLAPIRegistrationData kRdFunctionApi{
    "RdHello_API", {&RdTypeFunction}, 11, 0, kSRLTypeKindFunction, 0};
constexpr _SRLAPIRegistrationData kRdUnknownApi{
    "RdUnknown_API", {}, 13, 0, kSRLTypeKindUnknown, 0};
constexpr _SRLAPIRegistrationData kRdNoTypeApi{"RdNoType_API", {}, 12, 0, 3, 0};

constexpr _SRLImplementationRegistrationData kRdHelloImpl{
    "RdHello", "RdHello", "RdHello", nullptr, 1, kSRLTypeKindNames,
    kSRLTypeKindNames, 0, 0, 0};
constexpr _SRLImplementationRegistrationData kRdMissingImpl{
    "RdMissing", "RdMissingClass", {}, nullptr, 0, kSRLTypeKindNames, 0, 0, 0, 0};
constexpr _SRLImplementationRegistrationData kRdUnknownConfigImpl{
    "RdHello", "RdHello", {}, nullptr, 0, kSRLTypeKindNames, kSRLTypeKindUnknown,
    0, 1, 0};

TEST(RegistrationDataTest, InstanceTypesOfRecords) {
  SRLReportCapture reports;
  auto protocol_type = VANTRx_SRLAPIRegistrationDataInstanceType(&kRdProtocolApi);
  ASSERT_NE(protocol_type, nullptr);
  EXPECT_EQ(protocol_type->description(), "id<RdGreeter>");
  auto both = VANTRx_SRLAPIRegistrationDataInstanceType(&kRdBothApi);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->description(), "RdGreeterBase<RdGreeter>");
  EXPECT_TRUE(both->doesRepresentSupertypeOfClass(kRdHello));
  EXPECT_FALSE(both->doesRepresentSupertypeOfClass(kRdGreeterBase));
  EXPECT_EQ(VANTRx_SRLAPIRegistrationDataInstanceType(&kRdFunctionApi)->description(),
            "RdHello");
  EXPECT_EQ(VANTRx_SRLAPIRegistrationDataInstanceType(&kRdNoTypeApi), nullptr);
  EXPECT_EQ(VANTRx_SRLImplementationRegistrationDataInstanceType(&kRdHelloImpl)
                ->description(),
            "RdHello");
  // No configuration flag: no configuration type, whatever the record names.
  EXPECT_EQ(VANTRx_SRLImplementationRegistrationDataConfigInstanceType(&kRdHelloImpl),
            nullptr);
  EXPECT_THAT(reports.Take(), IsEmpty());

  EXPECT_EQ(VANTRx_SRLImplementationRegistrationDataInstanceType(&kRdMissingImpl),
            nullptr);
  EXPECT_THAT(reports.Take(), ElementsAre("SRLClassType's concreteClass must not be nil."));
  EXPECT_EQ(StringFromStaticString(kRdHelloImpl.name).data(), kRdHelloImpl.name);
  EXPECT_EQ(ClassFromStaticString("RdHello"), &kRdHello);
}

TEST(RegistrationDataDeathTest, UnknownKindsStopTheProcess) {
  EXPECT_DEATH(VANTRx_SRLAPIRegistrationDataInstanceType(&kRdUnknownApi), "");
  EXPECT_DEATH(VANTRx_SRLImplementationRegistrationDataConfigInstanceType(
                   &kRdUnknownConfigImpl),
               "");
}

TEST(ImplementationTest, EqualityIgnoresTheFactory) {
  auto type = VANTRx_SRLImplementationRegistrationDataInstanceType(&kRdHelloImpl);
  auto config = VANTRx_SRLImplementationConfiguration::initWithConfigurationInstanceType(
      type, true);
  auto a = VANTRx_SRLImplementation::initWithInstanceType(
      type, 0, 1, [](const SRLScopeTagSet&) { return nullptr; }, config);
  auto b = VANTRx_SRLImplementation::initWithInstanceType(
      VANTRx_SRLImplementationRegistrationDataInstanceType(&kRdHelloImpl), 0, 1,
      nullptr,
      VANTRx_SRLImplementationConfiguration::initWithConfigurationInstanceType(type,
                                                                              true));
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_EQ(a->hash(), 1 * 41 + 0 * 1681 + type->hash() * 68921 + config->hash());
  EXPECT_EQ(config->hash(), type->hash() * 41 + 1);
  EXPECT_EQ(config->description(),
            "VANTRx_SRLImplementationConfiguration<instanceType: RdHello, required: 1>");

  auto without_config = VANTRx_SRLImplementation::initWithInstanceType(type, 1, 0,
                                                                       nullptr, nullptr);
  EXPECT_FALSE(a->isEqual(without_config.get()));
  EXPECT_THAT(without_config->description(),
              testing::MatchesRegex("VANTRx_SRLImplementation<0x[0-9a-f]+, instanceType: "
                                    "RdHello, lifetime: 1, scopeType: 0, "
                                    "configuration: None>"));
  SRLReportCapture reports;
  EXPECT_EQ(VANTRx_SRLImplementationConfiguration::initWithConfigurationInstanceType(
                nullptr, false),
            nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("SRLImplementationConfiguration requires a non-nil instanceType."));
}

}  // namespace
