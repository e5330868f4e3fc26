#include "nlp/kelp/mobile/simple_ptoa.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace nlp_kelp::mobile {
namespace {

TEST(SimplePtoaTest, LowerCaseHexWithoutPrefix) {
  EXPECT_EQ(SimplePtoa(nullptr), "0");
  EXPECT_EQ(SimplePtoa(reinterpret_cast<const void*>(uintptr_t{0xABC0})),
            "abc0");
  EXPECT_EQ(SimplePtoa(reinterpret_cast<const void*>(uintptr_t{0x10})), "10");
}

}  // namespace
}  // namespace nlp_kelp::mobile
