#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_testing.h"
#include "Shared/ServiceRegistry/Source/Private/srl_report_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

SRLScopeTagPtr Tag(const char* name) { return SRLTestTag::Make(name); }

TEST(ScopeTagSetTest, MakersFillSlotsInOrderAndRefuseMissingTags) {
  SRLReportCapture reports;
  auto a = Tag("A"), b = Tag("B");
  SRLScopeTagSet two = VANTRx_SRLScopeTagSetCreateWithTwoTags(a, b);
  EXPECT_EQ(VANTRx_SRLScopeTagSetGetCount(two), 2u);
  EXPECT_EQ(VANTRx_SRLScopeTagSetTagForIndex(two, 1), b);
  EXPECT_THAT(reports.Take(), IsEmpty());

  // A missing second tag gives the empty set, not a one-tag set.
  SRLScopeTagSet missing = VANTRx_SRLScopeTagSetCreateWithTwoTags(a, nullptr);
  EXPECT_EQ(VANTRx_SRLScopeTagSetGetCount(missing), 0u);
  EXPECT_THAT(reports.Take(), ElementsAre("Scope tag must not be nil!"));

  SRLScopeTags five = {a, b, Tag("C"), Tag("D"), Tag("E")};
  EXPECT_EQ(VANTRx_SRLScopeTagSetGetCount(VANTRx_SRLScopeTagSetCreateWithTags(five)), 0u);
  EXPECT_THAT(reports.Take(),
              ElementsAre("SRLScopeTagSet only supports up to 4 tags, but received 5."));
  five.pop_back();
  SRLScopeTagSet four = VANTRx_SRLScopeTagSetCreateWithTags(five);
  EXPECT_EQ(VANTRx_SRLScopeTagSetGetCount(four), 4u);
  EXPECT_EQ(VANTRx_SRLScopeTagSetMakeArray(four), five);
  EXPECT_TRUE(VANTRx_SRLScopeTagSetIsEqual(
      four, VANTRx_SRLScopeTagSetCreateWithFourTags(five[0], five[1], five[2], five[3])));
  EXPECT_THAT(reports.Take(), IsEmpty());

  EXPECT_EQ(VANTRx_SRLScopeTagSetTagForIndex(two, 2), nullptr);
  EXPECT_EQ(VANTRx_SRLScopeTagSetCFRefTypeForIndex(four, 4), nullptr);
  EXPECT_THAT(reports.Take(), ElementsAre("Tags' index out of bounds.",
                                          "Tags' index out of bounds."));
}

TEST(ScopeTagSetTest, EqualityHashAndContainment) {
  SRLReportCapture reports;
  auto a = Tag("A"), b = Tag("B");
  const SRLScopeTagSet ab = VANTRx_SRLScopeTagSetCreateWithTwoTags(a, b);
  // Equal tags that are different objects (with different hashes) are equal.
  const SRLScopeTagSet ab_again = VANTRx_SRLScopeTagSetCreateWithTwoTags(
      SRLTestTag::Make("A", 1), SRLTestTag::Make("B", 1));
  EXPECT_TRUE(VANTRx_SRLScopeTagSetIsEqual(ab, ab_again));
  EXPECT_FALSE(VANTRx_SRLScopeTagSetIsEqual(ab, VANTRx_SRLScopeTagSetCreateWithTwoTags(b, a)));
  EXPECT_FALSE(VANTRx_SRLScopeTagSetIsEqual(VANTRx_SRLScopeTagSetCreateWithOneTag(a), ab));
  EXPECT_FALSE(VANTRx_SRLScopeTagSetIsEqual(ab, VANTRx_SRLScopeTagSetCreateWithOneTag(a)));
  EXPECT_TRUE(VANTRx_SRLScopeTagSetIsEqual(VANTRx_SRLScopeTagSetCreateWithZeroTags(),
                                           SRLScopeTagSet()));

  EXPECT_EQ(VANTRx_SRLScopeTagSetHash(SRLScopeTagSet()), 2147483647u);
  EXPECT_EQ(VANTRx_SRLScopeTagSetHash(ab),
            (2147483647ull * 41 + a->hash()) * 41 + b->hash());
  EXPECT_NE(VANTRx_SRLScopeTagSetHash(ab),
            VANTRx_SRLScopeTagSetHash(VANTRx_SRLScopeTagSetCreateWithTwoTags(b, a)));

  EXPECT_TRUE(VANTRx_SRLScopeTagSetContainsTag(ab, *Tag("B")));
  EXPECT_FALSE(VANTRx_SRLScopeTagSetContainsTag(ab, *Tag("C")));
  // The same name in another tag class is another tag.
  EXPECT_FALSE(VANTRx_SRLScopeTagSetContainsTag(ab, SRLTestAccountID("A")));
  // Immutable tags copy as themselves.
  EXPECT_EQ(a->copy(), a);
  EXPECT_EQ(SRLTestAccountID("A").copy(), nullptr);
  EXPECT_THAT(reports.Take(), IsEmpty());
}

TEST(ScopeTagSetTest, MaskingKeepsTheTagsOfTheImplementationKinds) {
  SRLReportCapture reports;
  auto a = Tag("A"), b = Tag("B");
  const SRLScopeTagSet ab = VANTRx_SRLScopeTagSetCreateWithTwoTags(a, b);
  struct Case {
    SRLScopeType impl;
    SRLScopeTags expected;
  };
  for (const Case& c : {Case{0b100, {b}}, Case{0b001, {a}}, Case{0b101, {a, b}},
                        Case{0, {}}}) {
    EXPECT_EQ(VANTRx_SRLScopeTagSetMakeArray(
                  VANTRx_SRLScopeTagSetMaskingWithScopes(ab, 0b101, c.impl)),
              c.expected)
        << c.impl;
  }
  EXPECT_THAT(reports.Take(), IsEmpty());

  EXPECT_EQ(VANTRx_SRLScopeTagSetGetCount(VANTRx_SRLScopeTagSetMaskingWithScopes(
                VANTRx_SRLScopeTagSetCreateWithOneTag(a), 0b11, 0b01)),
            0u);
  EXPECT_THAT(reports.Take(), ElementsAre("The tag set must contain all API scope tags."));
  EXPECT_EQ(VANTRx_SRLScopeTagSetGetCount(
                VANTRx_SRLScopeTagSetMaskingWithScopes(ab, 0b101, 0b010)),
            0u);
  EXPECT_THAT(reports.Take(),
              ElementsAre("The API scope must be a superset of the implementation's scope"));
}

TEST(ScopeTagSetTest, WrapperArchivesItsTags) {
  SRLReportCapture reports;
  auto wrapper = VANTRx_SRLScopeTagSetCodableWrapper::initWithTagSet(
      VANTRx_SRLScopeTagSetCreateWithTwoTags(Tag("A"),
                                             SRLTestAccountID::Make("user@x")));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->description(),
            "VANTRx_SRLScopeTagSetCodableWrapper<tags: (\n    A,\n    user@x\n)>");
  EXPECT_TRUE(VANTRx_SRLScopeTagSetCodableWrapper::supportsSecureCoding());
  EXPECT_TRUE(VANTRx_SRLScopeTagSetCodableWrapper::isPassedByValueOverRemoteBridge());

  platform::KeyedArchiver archiver;
  archiver.encodeObject("wrapper", *wrapper);
  ASSERT_EQ(archiver.fields().at("wrapper").fields().count("kTagsID"), 1u);
  absl::StatusOr<std::string> bytes = platform::ArchiveToBytes(archiver.fields());
  ASSERT_TRUE(bytes.ok());
  absl::StatusOr<platform::ArchiveFields> read = platform::ArchiveFromBytes(*bytes);
  ASSERT_TRUE(read.ok());
  platform::KeyedUnarchiver unarchiver(*read);
  const platform::ClassDescriptor* const classes[] = {
      &VANTRx_SRLScopeTagSetCodableWrapper::kClass};
  auto decoded = std::dynamic_pointer_cast<VANTRx_SRLScopeTagSetCodableWrapper>(
      unarchiver.decodeObjectOfClasses("wrapper", classes));
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(decoded->isEqual(wrapper.get()));
  EXPECT_EQ(decoded->hash(), VANTRx_SRLScopeTagSetHash(
                                 VANTRx_SRLScopeTagSetCreateWithTags(wrapper->tags())));
  EXPECT_EQ(decoded->copy(), decoded);
  EXPECT_THAT(reports.Take(), IsEmpty());

  // Without the key there is no wrapper.
  platform::ArchiveFields empty;
  platform::KeyedUnarchiver without_tags(empty);
  EXPECT_EQ(VANTRx_SRLScopeTagSetCodableWrapper::initWithCoder(without_tags), nullptr);
  EXPECT_THAT(reports.Take(),
              ElementsAre("SRLScopeTagSetCodableWrapper requires non-nil tags."));

  // A tag of a class that is no scope tag is refused.
  platform::ArchiveFields foreign{
      {"kTagsID", platform::ArchiveValue::Array({platform::ArchiveValue::Object(
                      "VANTRx_SRLScopeTagSetCodableWrapper", {})})}};
  platform::KeyedUnarchiver foreign_tags(foreign);
  EXPECT_EQ(VANTRx_SRLScopeTagSetCodableWrapper::initWithCoder(foreign_tags), nullptr);
  EXPECT_FALSE(foreign_tags.error().ok());
  EXPECT_THAT(reports.Take(),
              ElementsAre("SRLScopeTagSetCodableWrapper requires non-nil tags."));
}

}  // namespace
