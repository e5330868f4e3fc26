#include "Shared/ServiceRegistry/Source/Entities/InstanceType/srl_instance_type.h"

#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Base <- Conforming (declares Speaker); Base <- Plain; Loner declares
// Speaker.
constexpr platform::ComponentProtocol kItSpeaker{"ItSpeaker"};
constexpr platform::ComponentProtocol kItOther{"ItOther"};
constexpr const platform::ComponentProtocol* kItSpeakerOnly[] = {&kItSpeaker,
                                                                 nullptr};
constexpr platform::ClassDescriptor kItBase{"ItBase"};
constexpr platform::ClassDescriptor kItConforming{"ItConforming", &kItBase,
                                                  kItSpeakerOnly};
constexpr platform::ClassDescriptor kItPlain{"ItPlain", &kItBase};
constexpr platform::ClassDescriptor kItLoner{"ItLoner", nullptr, kItSpeakerOnly};

TEST(InstanceTypeTest, SupertypeTests) {
  SRLReportCapture reports;
  auto class_type = VANTRx_SRLMakeInstanceTypeContainer(&kItBase, nullptr);
  auto protocol_type = VANTRx_SRLMakeInstanceTypeContainer(nullptr, &kItSpeaker);
  auto both = VANTRx_SRLMakeInstanceTypeContainer(&kItBase, &kItSpeaker);
  ASSERT_NE(class_type, nullptr);
  ASSERT_NE(protocol_type, nullptr);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(class_type->description(), "ItBase");
  EXPECT_EQ(protocol_type->description(), "id<ItSpeaker>");
  EXPECT_EQ(both->description(), "ItBase<ItSpeaker>");

  struct Case {
    const platform::ClassDescriptor* cls;
    bool by_class, by_protocol, by_both;
  };
  for (const Case& c : {Case{&kItConforming, true, true, true},
                        Case{&kItPlain, true, false, false},
                        Case{&kItLoner, false, true, false},
                        Case{&kItBase, true, false, false}}) {
    EXPECT_EQ(class_type->doesRepresentSupertypeOfClass(*c.cls), c.by_class) << c.cls->name;
    EXPECT_EQ(protocol_type->doesRepresentSupertypeOfClass(*c.cls), c.by_protocol)
        << c.cls->name;
    EXPECT_EQ(both->doesRepresentSupertypeOfClass(*c.cls), c.by_both) << c.cls->name;
  }
  EXPECT_THAT(reports.Take(), IsEmpty());
}

TEST(InstanceTypeTest, EqualityAndHash) {
  auto both = VANTRx_SRLClassProtocolType::initWithClass(&kItBase, &kItSpeaker);
  auto same = VANTRx_SRLClassProtocolType::initWithClass(&kItBase, &kItSpeaker);
  auto other = VANTRx_SRLClassProtocolType::initWithClass(&kItBase, &kItOther);
  EXPECT_TRUE(both->isEqual(same.get()));
  EXPECT_EQ(both->hash(), same->hash());
  EXPECT_FALSE(both->isEqual(other.get()));
  auto protocol_type = VANTRx_SRLProtocolType::initWithProtocol(&kItSpeaker);
  EXPECT_EQ(protocol_type->hash(), std::hash<std::string>()("ItSpeaker"));
  EXPECT_EQ(both->hash(), protocol_type->hash() * 41 +
                              VANTRx_SRLClassType::initWithClass(&kItBase)->hash());
  // Different type classes are never equal.
  EXPECT_FALSE(protocol_type->isEqual(both.get()));
  EXPECT_FALSE(VANTRx_SRLClassType::initWithClass(&kItBase)->isEqual(both.get()));
}

TEST(InstanceTypeTest, MissingPartsAreReported) {
  SRLReportCapture reports;
  EXPECT_EQ(VANTRx_SRLMakeInstanceTypeContainer(nullptr, nullptr), nullptr);
  EXPECT_EQ(VANTRx_SRLClassType::initWithClass(nullptr), nullptr);
  EXPECT_EQ(VANTRx_SRLProtocolType::initWithProtocol(nullptr), nullptr);
  EXPECT_EQ(VANTRx_SRLClassProtocolType::initWithClass(&kItBase, nullptr), nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("Either instanceClass or instanceProtocol must be provided.",
                          "SRLClassType's concreteClass must not be nil.",
                          "SRLProtocolType's concreteProtocol must not be nil.",
                          "concreteClass and concreteProtocol must be provided."));
}

}  // namespace
