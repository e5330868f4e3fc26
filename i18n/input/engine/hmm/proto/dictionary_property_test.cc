#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace internal {
namespace proto {
namespace {

using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

TEST(DictionaryPropertyTest, ReversedByDefault) {
  DictionaryPropertyProto property;
  EXPECT_TRUE(property.token_string_reversed());
  EXPECT_FALSE(property.has_token_string_reversed());
  EXPECT_EQ(SerializedHex(property), "");

  ASSERT_TRUE(ParseHex("08 00", &property));
  EXPECT_FALSE(property.token_string_reversed());
  EXPECT_EQ(property.ByteSizeLong(), 2u);
  property.Clear();
  EXPECT_TRUE(property.token_string_reversed());

  ASSERT_TRUE(ParseHex("08 02", &property));
  EXPECT_TRUE(property.token_string_reversed());
  EXPECT_EQ(SerializedHex(property), "08 01");

  // Other records are kept after the field.
  ASSERT_TRUE(ParseHex("12 01 61 08 00", &property));
  EXPECT_EQ(SerializedHex(property), "08 00 12 01 61");
}

TEST(DictionaryPropertyTest, TypeNameAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {DictionaryPropertyProto::default_instance(),
       "i18n_input.engine.hmm.internal.proto.DictionaryPropertyProto"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
