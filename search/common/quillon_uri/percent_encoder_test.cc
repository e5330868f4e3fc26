#include "search/common/quillon_uri/percent_encoder.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace search_common {
namespace {

using ::testing::HasSubstr;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

int CountUnencoded(const PercentEncoder& encoder) {
  int count = 0;
  for (int b = 0; b < 256; ++b) count += !encoder.Encodes(b);
  return count;
}

TEST(PercentEncoderTest, EncoderSets) {
  EXPECT_EQ(CountUnencoded(kAuthorityEncoder), 63);
  EXPECT_EQ(CountUnencoded(kPathSegmentEncoder), 68);
  EXPECT_EQ(CountUnencoded(kQueryEncoder), 62);
  EXPECT_EQ(CountUnencoded(kFragmentEncoder), 81);
  // The fragment encoder escapes exactly these printable characters.
  std::string escaped;
  for (int b = 0x20; b < 0x7F; ++b) {
    if (kFragmentEncoder.Encodes(b)) escaped.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(escaped, " \"#%<>[\\]^`{|}");
}

TEST(PercentEncoderTest, Encode) {
  EXPECT_EQ(kPathSegmentEncoder.Encode("a b/c#1"), "a%20b%2Fc%231");
  EXPECT_EQ(kPathSegmentEncoder.Encode("A-z.0:_~@"), "A-z.0:_~@");
  EXPECT_EQ(kQueryEncoder.Encode("a-b"), "a%2Db");
  EXPECT_EQ(kAuthorityEncoder.Encode(std::string("\0\xff", 2)), "%00%FF");
  EXPECT_FALSE(kQueryEncoder.NeedsEncoding("abc123"));
  EXPECT_TRUE(kQueryEncoder.NeedsEncoding("a.b"));

  std::string buffer = "left over";
  const absl::string_view plain = "abc";
  EXPECT_EQ(kQueryEncoder.EncodeWithBuffer(plain, &buffer).data(),
            plain.data());
  EXPECT_EQ(kQueryEncoder.ForceEncodeWithBuffer(plain, &buffer), "abc");
  EXPECT_EQ(kQueryEncoder.EncodeWithBuffer("a b", &buffer), "a%20b");
  EXPECT_EQ(buffer, "a%20b");
}

TEST(PercentEncoderTest, Decode) {
  EXPECT_THAT(PercentEncoder::Decode("a%20b%2fc%2F"), IsOkAndHolds("a b/c/"));
  EXPECT_THAT(PercentEncoder::Decode("a+b"), IsOkAndHolds("a+b"));
  EXPECT_THAT(PercentEncoder::Decode("%00%ff"),
              IsOkAndHolds(std::string("\0\xff", 2)));
  EXPECT_THAT(PercentEncoder::Decode("a%2"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Expected two hexadecimal characters after percent "
                       "sign: a%2"));
  EXPECT_THAT(PercentEncoder::Decode("%"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("Expected two hexadecimal")));
  EXPECT_THAT(PercentEncoder::Decode("\x01%zz"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Invalid hexadecimal digits after percent sign: "
                       "\\x01%zz"));

  std::string buffer;
  const absl::string_view plain = "abc";
  ASSERT_OK_AND_ASSIGN(absl::string_view same,
                       PercentEncoder::DecodeWithBuffer(plain, &buffer));
  EXPECT_EQ(same.data(), plain.data());
  EXPECT_THAT(PercentEncoder::DecodeWithBuffer("%41", &buffer),
              IsOkAndHolds("A"));
}

}  // namespace
}  // namespace search_common
