#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "keyboard/decoder/keyboard_layout.pb.h"
#include "tech/file/wire_hex_testing.h"

namespace keyboard {
namespace decoder {
namespace {

using ::testing::ElementsAre;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

std::vector<int> KeyCodes(
    const google::protobuf::RepeatedPtrField<Key>& keys) {
  std::vector<int> codes;
  for (const Key& key : keys) codes.push_back(key.code());
  return codes;
}

TEST(KeyboardLayoutTest, EmptyInputParsesToNothingPresent) {
  KeyboardLayout layout;
  ASSERT_TRUE(ParseHex("", &layout));
  EXPECT_FALSE(layout.has_default_key_width());
  EXPECT_EQ(layout.keys_size(), 0);
  EXPECT_EQ(SerializedHex(layout), "");

  Key key;
  ASSERT_TRUE(ParseHex("", &key));
  EXPECT_FALSE(key.has_width());
  EXPECT_EQ(key.width(), 0.0f);
  EXPECT_EQ(SerializedHex(key), "");
}

TEST(KeyboardLayoutTest, UndefinedFieldEightIsWrittenAfterFieldNine) {
  // code 97, field 8 = 5, text_9 "a".
  Key key;
  ASSERT_TRUE(ParseHex("08 61 40 05 4A 01 61", &key));
  EXPECT_EQ(key.code(), 97);
  EXPECT_EQ(key.text_9(), "a");
  EXPECT_EQ(SerializedHex(key), "08 61 4A 01 61 40 05");
}

TEST(KeyboardLayoutTest, InterleavedKeyListsKeepWireOrder) {
  // keys {1}, keys_12 {2}, keys {3}, keys_12 {4}.
  KeyboardLayout layout;
  ASSERT_TRUE(ParseHex("2A 02 08 01 62 02 08 02 2A 02 08 03 62 02 08 04",
                       &layout));
  EXPECT_THAT(KeyCodes(layout.keys()), ElementsAre(1, 3));
  EXPECT_THAT(KeyCodes(layout.keys_12()), ElementsAre(2, 4));
  EXPECT_EQ(SerializedHex(layout),
            "2A 02 08 01 2A 02 08 03 62 02 08 02 62 02 08 04");
}

TEST(KeyboardLayoutTest, ScalarByteForms) {
  Key key;
  key.set_code(-1);
  EXPECT_EQ(SerializedHex(key), std::string("08 ") + kMinusOneVarintHex);

  // Any non-zero varint is true, written back as 1.
  ASSERT_TRUE(ParseHex("38 02", &key));
  EXPECT_TRUE(key.has_excluded());
  EXPECT_TRUE(key.excluded());
  EXPECT_EQ(SerializedHex(key), "38 01");

  key.Clear();
  key.set_x(1.5f);
  EXPECT_EQ(SerializedHex(key), "15 00 00 C0 3F");

  KeyboardLayoutRequest request;
  request.set_int64_2(-1);
  EXPECT_EQ(SerializedHex(request), std::string("10 ") + kMinusOneVarintHex);
}

TEST(KeyboardLayoutTest, RequestWithoutLayoutReadsAnEmptyOne) {
  KeyboardLayoutRequest request;
  request.set_int64_2(7);
  EXPECT_FALSE(request.has_layout());
  EXPECT_EQ(request.layout().keys_size(), 0);
  EXPECT_FALSE(request.layout().has_horizontal_dpi());
  EXPECT_EQ(SerializedHex(request), "10 07");

  // Present but empty: a record of length 0.
  request.mutable_layout();
  EXPECT_EQ(SerializedHex(request), "0A 00 10 07");
}

TEST(KeyboardLayoutTest, LayoutMetTwiceIsMerged) {
  KeyboardLayoutRequest request;
  // layout {default_key_width 1.0, keys {code 1}}, then layout {keys {code
  // 2}}.
  ASSERT_TRUE(ParseHex("0A 09 0D 00 00 80 3F 2A 02 08 01 0A 04 2A 02 08 02",
                       &request));
  EXPECT_EQ(request.layout().default_key_width(), 1.0f);
  EXPECT_THAT(KeyCodes(request.layout().keys()), ElementsAre(1, 2));
}

TEST(KeyboardLayoutTest, ListsOfStringsAndRules) {
  KeyboardLayout layout;
  DynamicKey* dynamic_key = layout.add_dynamic_keys();
  dynamic_key->add_texts_2("a");
  dynamic_key->add_texts_2("b");
  dynamic_key->add_texts_3("c");
  layout.add_dynamic_rules()->set_text_3("d");
  EXPECT_EQ(SerializedHex(layout),
            "32 09 12 01 61 12 01 62 1A 01 63 3A 03 1A 01 64");
}

}  // namespace
}  // namespace decoder
}  // namespace keyboard
