#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "keyboard/decoder/key_personalization.pb.h"
#include "tech/file/wire_hex_testing.h"

namespace keyboard {
namespace decoder {
namespace {

using ::testing::ElementsAre;
using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

using PerClusterParams = KeyPersonalizationParams::PerClusterParams;

TEST(KeyPersonalizationTest, ClusterNeedsItsRequiredInteger) {
  PerClusterParams cluster;
  EXPECT_FALSE(cluster.IsInitialized());
  // The serialiser writes a partial message as it is.
  EXPECT_EQ(cluster.SerializePartialAsString(), "");
  cluster.set_int_1(0);
  EXPECT_TRUE(cluster.IsInitialized());
  EXPECT_EQ(SerializedHex(cluster), "08 00");

  EXPECT_FALSE(cluster.ParseFromString(""));
  EXPECT_TRUE(cluster.ParsePartialFromString(""));
  EXPECT_FALSE(cluster.has_int_1());
}

TEST(KeyPersonalizationTest, ParamsNeedEveryClusterInitialised) {
  KeyPersonalizationParams params;
  params.add_per_key_params();
  EXPECT_TRUE(params.IsInitialized());
  params.add_per_cluster_params()->set_int_1(1);
  EXPECT_TRUE(params.IsInitialized());
  params.add_per_cluster_params()->add_ints_2(5);
  EXPECT_FALSE(params.IsInitialized());

  // Key entries {}, clusters {int_1 1} and {ints_2 5}.
  const std::string bytes = params.SerializePartialAsString();
  EXPECT_EQ(wire_hex_testing::Hex(bytes), "12 00 1A 02 08 01 1A 02 10 05");
  KeyPersonalizationParams parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes));
  EXPECT_TRUE(parsed.ParsePartialFromString(bytes));
  EXPECT_EQ(parsed.per_cluster_params_size(), 2);
  params.mutable_per_cluster_params(1)->set_int_1(2);
  EXPECT_TRUE(parsed.ParseFromString(params.SerializeAsString()));
}

TEST(KeyPersonalizationTest, ClusterIntegersAreWrittenUnpacked) {
  PerClusterParams cluster;
  cluster.add_ints_2(1);
  cluster.add_ints_2(2);
  EXPECT_EQ(cluster.SerializePartialAsString(), Bytes("10 01 10 02"));

  PerClusterParams parsed;
  ASSERT_TRUE(parsed.ParsePartialFromString(Bytes("12 02 01 02")));
  EXPECT_THAT(parsed.ints_2(), ElementsAre(1, 2));
  EXPECT_EQ(parsed.SerializePartialAsString(), Bytes("10 01 10 02"));

  // int_1, then the list, then the Gaussian, whatever the wire order.
  ASSERT_TRUE(ParseHex("1A 02 30 07 10 03 08 04 12 01 05", &parsed));
  EXPECT_THAT(parsed.ints_2(), ElementsAre(3, 5));
  EXPECT_EQ(SerializedHex(parsed), "08 04 10 03 10 05 1A 02 30 07");
}

TEST(KeyPersonalizationTest, GaussianAndKeyFieldByteForms) {
  KeyPersonalizationParams::PerKeyParams key;
  key.set_int_1(-1);
  EXPECT_EQ(SerializedHex(key), std::string("08 ") + kMinusOneVarintHex);
  key.Clear();
  key.set_int_2(3);
  key.mutable_gaussian()->set_float_5(1.0f);
  key.mutable_gaussian()->set_int_6(2);
  EXPECT_EQ(SerializedHex(key), "10 03 1A 07 2D 00 00 80 3F 30 02");

  KeyPersonalizationParams params;
  params.mutable_all_keys()->set_float_1(1.0f);
  EXPECT_EQ(SerializedHex(params), "0A 05 0D 00 00 80 3F");
}

}  // namespace
}  // namespace decoder
}  // namespace keyboard
