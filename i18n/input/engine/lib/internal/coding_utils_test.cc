#include "i18n/input/engine/lib/internal/coding_utils.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace {

using ::testing::ElementsAreArray;

TEST(CodingUtilsTest, DecodeUint32sFromString) {
  struct Case {
    std::string text;
    bool ok;
    std::vector<uint32_t> values;
  };
  const Case cases[] = {
      {"", true, {}},
      {"\x96\x01", true, {150}},
      {"\xFF\xFF\xFF\xFF\x0F", true, {4294967295u}},
      {std::string("\x00\x7F\x80\x01", 4), true, {0, 127, 128}},
      {"\xFF\xFF\xFF\xFF\x10", false, {}},
      {"\x80", false, {}},
      {"\x05\x80", false, {}},
      {"\x80\x80\x80\x80\x80\x01", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint32_t> values = {99};
    EXPECT_EQ(coding_utils::DecodeUint32sFromString(c.text, &values), c.ok);
    if (c.ok) {
      EXPECT_THAT(values, ElementsAreArray(c.values));
    }
    EXPECT_EQ(coding_utils::DecodeUint32sFromString(c.text, nullptr), c.ok);
  }
}

TEST(CodingUtilsTest, DecodeUint32FromStringAdvancesOrLeavesAlone) {
  const std::string text("\x96\x01\x05\x96", 4);
  int32_t position = 0;
  uint32_t value = 0;
  ASSERT_TRUE(coding_utils::DecodeUint32FromString(text, &position, &value));
  EXPECT_EQ(position, 2);
  EXPECT_EQ(value, 150u);
  ASSERT_TRUE(coding_utils::DecodeUint32FromString(text, &position, &value));
  EXPECT_EQ(position, 3);
  EXPECT_EQ(value, 5u);
  // The text ends inside a varint, at or past its end, before its start.
  for (int32_t start : {3, 4, 100, -1}) {
    position = start;
    value = 7;
    EXPECT_FALSE(coding_utils::DecodeUint32FromString(text, &position, &value));
    EXPECT_EQ(position, start);
    EXPECT_EQ(value, 7u);
  }
  position = 0;
  EXPECT_FALSE(coding_utils::DecodeUint32FromString("\x96", &position, &value));
  EXPECT_EQ(position, 0);
  EXPECT_EQ(value, 7u);
}

}  // namespace
}  // namespace engine
}  // namespace i18n_input
