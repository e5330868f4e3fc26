#include "nlp/kelp/mobile/simple_ptoa.h"

#include <cstdint>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace nlp_kelp::mobile {
namespace {

TEST(SimplePtoaTest, LowerCaseHexWithoutPrefix) {
  EXPECT_EQ(SimplePtoa(nullptr), "0");
  EXPECT_EQ(SimplePtoa(reinterpret_cast<const void*>(uintptr_t{0xABC0})),
            "abc0");
  EXPECT_EQ(SimplePtoa(reinterpret_cast<const void*>(uintptr_t{0x10})), "10");
}

TEST(SimplePtoaTest, ReadsBackWhatItWrites) {
  EXPECT_EQ(SimplePtoa(reinterpret_cast<const void*>(uintptr_t{0x1f0})),
            "1f0");
  int object;
  const void* addresses[] = {nullptr, &object, &addresses,
                             reinterpret_cast<const void*>(~uintptr_t{0})};
  for (const void* address : addresses) {
    void* read = &object;
    ASSERT_TRUE(SimpleAtop(SimplePtoa(address), &read));
    EXPECT_EQ(read, address);
  }
}

TEST(SimpleAtopTest, AcceptsHexOfEitherCaseWithPrefixAndBlanks) {
  for (const char* text : {"1F0", "1f0", "0x1f0", "0X1F0", " 1f0 ", "\t1f0\n"}) {
    void* read = nullptr;
    EXPECT_TRUE(SimpleAtop(text, &read)) << text;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(read), 0x1f0u) << text;
  }
}

TEST(SimpleAtopTest, RefusesAnythingElse) {
  int object;
  for (const char* text :
       {"1g0", "-1", "+1", "10000000000000000", "", "0x", "1 0", "0x-1"}) {
    absl::CaptureLogSink capture;
    void* read = &object;
    EXPECT_FALSE(SimpleAtop(text, &read)) << text;
    EXPECT_EQ(read, &object) << text;
    EXPECT_THAT(capture.Messages(),
                ::testing::ElementsAre(absl::StrCat(
                    "Unable to parse ", text, " as a radix 16 uint64")));
  }
  EXPECT_FALSE(SimpleAtop("1f0", nullptr));
  // The largest address still fits.
  void* read = nullptr;
  EXPECT_TRUE(SimpleAtop("ffffffffffffffff", &read));
}

}  // namespace
}  // namespace nlp_kelp::mobile
