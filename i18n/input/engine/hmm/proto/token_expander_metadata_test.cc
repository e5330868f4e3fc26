#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/token_expander_metadata.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::wire_hex_testing::Field;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::ScalarField;
using ::wire_hex_testing::SerializedHex;

std::vector<ScalarField> TokenExpanderMetaDataFields(
    const TokenExpanderMetaData& m) {
  return {
      Field("expansion_type", 1, m.has_expansion_type(), m.expansion_type(),
            UNDEFINED),
      Field("category", 2, m.has_category(), m.category(), 0),
      Field("language_id", 3, m.has_language_id(), m.language_id(), 0),
      Field("pass_through_unmapped", 4, m.has_pass_through_unmapped(),
            m.pass_through_unmapped(), false),
  };
}

TEST(TokenExpanderMetaDataTest, FieldsTypeNameAndEnumeration) {
  wire_hex_testing::ExpectScalarFieldTable(&TokenExpanderMetaDataFields);
  wire_hex_testing::ExpectTypeNamesAndRecordHandling(
      {{TokenExpanderMetaData::default_instance(),
        "i18n_input.engine.hmm.proto.TokenExpanderMetaData"}});
  wire_hex_testing::ExpectEnumTable<TokenExpansionType>(
      {{0, "UNDEFINED"},
       {1, "INITIAL"},
       {2, "FUZZY"},
       {3, "RECONVERSION"},
       {4, "REVERSE_INITIAL"}},
      &TokenExpansionType_IsValid, &TokenExpansionType_Name<TokenExpansionType>,
      &TokenExpansionType_Parse, -2, 8);
}

TEST(TokenExpanderMetaDataTest, UndefinedTypeIsKeptAsUnknownRecord) {
  TokenExpanderMetaData metadata;
  ASSERT_TRUE(ParseHex("08 05 18 09", &metadata));
  EXPECT_FALSE(metadata.has_expansion_type());
  EXPECT_EQ(metadata.expansion_type(), UNDEFINED);
  EXPECT_EQ(metadata.language_id(), 9);
  EXPECT_EQ(SerializedHex(metadata), "18 09 08 05");
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
