#include "base/ktrace.h"

#include <string>

#include "absl/flags/flag.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace ktrace {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KtraceTest, PackRpcid) {
  EXPECT_EQ(PackRpcidTo16(0x123456789), 0x6789u);
}

TEST(KtraceTest, PackAndUnpackSizes) {
  struct Case {
    uint32_t size, packed, unpacked;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0x5FFF, 0x5FFF, 0x5FFF},
                        Case{0x6000, 0x7400, 0x6000},
                        Case{100000, 0x84A0, 98464},
                        Case{0xFFFFFFFF, 0xFFFF, 0xF00000FF}}) {
    EXPECT_EQ(PackSizeTo16(c.size), c.packed) << c.size;
    EXPECT_EQ(UnPackSizeFrom16(c.packed), c.unpacked) << c.size;
  }
  // Packed large sizes never look like unpacked small ones.
  for (uint32_t size = 0x6000; size < 0x200000; size += 0x1357) {
    EXPECT_GE(PackSizeTo16(size), 0x7000u) << size;
  }
}

TEST(KtraceTest, NameHashes) {
  EXPECT_EQ(PackNameTo16(""), 0u);
  EXPECT_EQ(PackNameTo16("a"), 0x61u);
  EXPECT_EQ(PackNameTo16("ab"), 0xC42u);
}

TEST(KtraceTest, EachNewHashIsReportedOnce) {
  // On by default, so the first call clears the map; set here so that the
  // test does not depend on running first.
  absl::SetFlag(&FLAGS_rpc_add_ktrace_clear_once, true);
  ::testing::internal::CaptureStderr();
  const uint32_t h = PackNameTo16("ab");
  std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(out, HasSubstr("PackNameTo16=clear once\n"));
  EXPECT_THAT(out, HasSubstr("PackNameTo16 " + std::to_string(h) + ";ab\n"));
  EXPECT_FALSE(absl::GetFlag(FLAGS_rpc_add_ktrace_clear_once));

  ::testing::internal::CaptureStderr();
  PackNameTo16("ab");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  // Setting every bit silences new names too.
  absl::SetFlag(&FLAGS_rpc_add_ktrace_set_once, true);
  ::testing::internal::CaptureStderr();
  PackNameTo16("never shown");
  out = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(out, HasSubstr("PackNameTo16=set once\n"));
  EXPECT_THAT(out, Not(HasSubstr("never shown")));
  EXPECT_FALSE(absl::GetFlag(FLAGS_rpc_add_ktrace_set_once));
}

TEST(KtraceTest, AnnotationsFlagIsMirrored) {
  EXPECT_FALSE(internal::rpc_add_ktrace_annotations);
  absl::SetFlag(&FLAGS_rpc_add_ktrace_annotations, true);
  EXPECT_TRUE(internal::rpc_add_ktrace_annotations);
  absl::SetFlag(&FLAGS_rpc_add_ktrace_annotations, false);
}

}  // namespace
}  // namespace ktrace
}  // namespace base
