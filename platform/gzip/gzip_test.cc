#include "platform/gzip/gzip.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(GzipTest, RoundTripsAndRefusesDamagedStreams) {
  std::string text(100000, 'a');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>(i);
  for (const std::string& input : {std::string(), std::string("x"), text}) {
    platform::ErrorPtr error;
    absl::optional<std::string> packed = platform::GzipCompress(input, &error);
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
    absl::optional<std::string> unpacked = platform::GzipDecompress(*packed, &error);
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, input);

    // Truncated, trailing bytes, not gzip at all.
    for (const std::string& bad :
         {packed->substr(0, packed->size() - 1), *packed + "z", input + "plain"}) {
      platform::ErrorPtr bad_error;
      EXPECT_FALSE(platform::GzipDecompress(bad, &bad_error).has_value());
      ASSERT_NE(bad_error, nullptr);
      EXPECT_EQ(bad_error->domain(), platform::kGzipErrorDomain);
    }
  }
  platform::ErrorPtr error;
  EXPECT_FALSE(platform::GzipDecompress(*platform::GzipCompress(text, nullptr), &error, 1000));
  EXPECT_NE(error, nullptr);
}

}  // namespace
