#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/token_feature_type.pb.h"
#include "tech/file/schema_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

TEST(TokenFeatureTypeTest, EnumerationTable) {
  const std::vector<wire_hex_testing::EnumName> names = {
      {0, "UNKNOWN"},
      {1, "INITIAL_TOKEN"},
      {2, "SPATIAL_CORRECTION_TOKEN"},
      {3, "MISORDER_CORRECTION_TOKEN"},
      {4, "MISSING_CORRECTION_TOKN"},
      {5, "REDUNDANCY_CORRECTION_TOKEN"},
      {6, "REPLACEMENT_CORRECTION_TOKEN"},
      {7, "FUZZY_CORRECTION_TOKEN"},
  };
  wire_hex_testing::ExpectEnumTable<TokenFeatureType>(
      names, &TokenFeatureType_IsValid,
      &TokenFeatureType_Name<TokenFeatureType>, &TokenFeatureType_Parse, -2,
      9);

  TokenFeatureType parsed;
  EXPECT_FALSE(TokenFeatureType_Parse("MISSING_CORRECTION_TOKEN", &parsed));
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
