#include "Shared/Metrics/Tallyhub/Classes/kzp_account_id.h"

#include <memory>

#include "gtest/gtest.h"
#include "platform/keyed_archive/keyed_archive.h"

namespace {

const platform::ClassDescriptor* const kAccountIDClasses[] = {
    &VANTRx_KZPVessaAccountID::kClass, &VANTRx_KZPNoAccountID::kClass};

std::shared_ptr<platform::TypedObject> DecodeAccountFromFields(
    const platform::ArchiveFields& fields, absl::Status* error) {
  platform::KeyedUnarchiver decoder(fields);
  auto object = decoder.decodeObjectOfClasses("id", kAccountIDClasses);
  *error = decoder.error();
  return object;
}

std::shared_ptr<platform::TypedObject> RoundTripAccount(
    const platform::CodableObject& id) {
  platform::KeyedArchiver coder;
  coder.encodeObject("id", id);
  absl::StatusOr<std::string> bytes = platform::ArchiveToBytes(coder.fields());
  EXPECT_TRUE(bytes.ok());
  absl::StatusOr<platform::ArchiveFields> fields =
      platform::ArchiveFromBytes(*bytes);
  EXPECT_TRUE(fields.ok());
  absl::Status error;
  auto object = DecodeAccountFromFields(*fields, &error);
  EXPECT_TRUE(error.ok()) << error;
  return object;
}

TEST(KZPAccountIDTest, VessaIdsCompareByTheirIdText) {
  auto a = VANTRx_KZPVessaAccountID::accountIDWithVessaID("123");
  auto b = VANTRx_KZPVessaAccountID::accountIDWithVessaID("123");
  auto c = VANTRx_KZPVessaAccountID::accountIDWithVessaID("124");
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_EQ(a->hash(), std::hash<std::string>()("123") + 2657);
  EXPECT_FALSE(a->isEqual(*c));
  EXPECT_FALSE(a->isEqual(*VANTRx_KZPNoAccountID::sharedInstance()));
  EXPECT_EQ(a->identifier(), "123");
  EXPECT_EQ(a->description(), "VESSA AccountID: 123");
  EXPECT_EQ(a->copy().get(), a.get());
  EXPECT_TRUE(KZPAccountID::isObjectProxyValueType());
  EXPECT_TRUE(platform::ClassConformsToProtocol(VANTRx_KZPVessaAccountID::kClass,
                                                kSRLAccountIDProtocol));
}

TEST(KZPAccountIDTest, NoAccountIsOneSharedInstance) {
  auto none = VANTRx_KZPNoAccountID::sharedInstance();
  EXPECT_EQ(none.get(), VANTRx_KZPNoAccountID::sharedInstance().get());
  EXPECT_EQ(none->identifier(), "NO_ACCOUNT");
  EXPECT_EQ(none->hash(), 6389u);
  EXPECT_EQ(none->description(), "NoAccount AccountID");
  EXPECT_TRUE(none->isEqual(*none));
  EXPECT_FALSE(
      none->isEqual(*VANTRx_KZPVessaAccountID::accountIDWithVessaID("NO_ACCOUNT")));
  EXPECT_EQ(RoundTripAccount(*none).get(), none.get());
}

TEST(KZPAccountIDTest, ArchivesUnderTheCurrentKeyAndReadsTheOldOne) {
  auto id = VANTRx_KZPVessaAccountID::accountIDWithVessaID("987");
  platform::KeyedArchiver coder;
  id->encodeWithCoder(coder);
  ASSERT_EQ(coder.fields().count("kKZPVessaAccountIDKey"), 1u);
  auto decoded = std::dynamic_pointer_cast<VANTRx_KZPVessaAccountID>(
      RoundTripAccount(*id));
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(decoded->isEqual(*id));

  // The old key wins when both are present.
  platform::ArchiveFields both{
      {"vessaid", platform::ArchiveValue::Text("old")},
      {"kKZPVessaAccountIDKey", platform::ArchiveValue::Text("new")}};
  platform::ArchiveFields outer{
      {"id", platform::ArchiveValue::Object("VANTRx_KZPVessaAccountID", both)}};
  absl::Status error;
  auto old = std::dynamic_pointer_cast<VANTRx_KZPVessaAccountID>(
      DecodeAccountFromFields(outer, &error));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->vessaID(), "old");

  // Without an id text (or with a number in its place) there is no account.
  platform::ArchiveFields bad{
      {"vessaid", platform::ArchiveValue::Integer(5)}};
  platform::ArchiveFields bad_outer{
      {"id", platform::ArchiveValue::Object("VANTRx_KZPVessaAccountID", bad)}};
  EXPECT_EQ(DecodeAccountFromFields(bad_outer, &error), nullptr);
  EXPECT_FALSE(error.ok());
}

}  // namespace
