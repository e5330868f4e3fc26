#include "base/absl_switch_flags/absl_switch_flags.h"

#include <cstdlib>

#include "absl/container/internal/hashtablez_sampler.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/internal/cord_internal.h"
#include "gtest/gtest.h"
#include "strings/cord_reader.h"

namespace {

TEST(AbslSwitchFlagsTest, DeadlockDetectionDefaultFromTheEnvironment) {
  // Each case in a fresh process, whose flag default reads the environment
  // at load.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* value;  // null: unset
    int expected;
  } kCases[] = {{nullptr, 2}, {"x", 2}, {"0", 0}, {"1", 1}, {"7", 7}};
  for (const auto& c : kCases) {
    if (c.value == nullptr) {
      unsetenv("QUILLON_SYNCH_DEADLOCK_DETECTION");
    } else {
      setenv("QUILLON_SYNCH_DEADLOCK_DETECTION", c.value, 1);
    }
    EXPECT_EXIT(exit(absl::GetFlag(FLAGS_synch_deadlock_detection)),
                testing::ExitedWithCode(c.expected), "")
        << (c.value ? c.value : "unset");
  }
  unsetenv("QUILLON_SYNCH_DEADLOCK_DETECTION");
}

TEST(AbslSwitchFlagsTest, DeadlockDetectionModes) {
  EXPECT_EQ(absl_quillon::DeadlockDetectionMode(-5), absl::OnDeadlockCycle::kIgnore);
  EXPECT_EQ(absl_quillon::DeadlockDetectionMode(0), absl::OnDeadlockCycle::kIgnore);
  EXPECT_EQ(absl_quillon::DeadlockDetectionMode(1), absl::OnDeadlockCycle::kReport);
  EXPECT_EQ(absl_quillon::DeadlockDetectionMode(2), absl::OnDeadlockCycle::kAbort);
  EXPECT_EQ(absl_quillon::DeadlockDetectionMode(7), absl::OnDeadlockCycle::kAbort);
}

TEST(AbslSwitchFlagsTest, CordSwitches) {
  absl::FlagSaver saver;
  EXPECT_EQ(VANTRx_strings::CordCopySharingThreshold(), 512);
  absl::SetFlag(&FLAGS_copy_sharing_threshold, 100);
  EXPECT_EQ(VANTRx_strings::CordCopySharingThreshold(), 100);
  absl::SetFlag(&FLAGS_cord_enable_ring_buffer, true);
  EXPECT_TRUE(absl::cord_internal::cord_ring_buffer_enabled.load());
  absl::SetFlag(&FLAGS_cord_shallow_subcords, true);
  EXPECT_TRUE(absl::cord_internal::shallow_subcords_enabled.load());
  absl::SetFlag(&FLAGS_cord_enable_ring_buffer, false);
  absl::SetFlag(&FLAGS_cord_shallow_subcords, false);
  absl::SetFlag(&FLAGS_copy_sharing_threshold, 512);
  EXPECT_EQ(VANTRx_strings::CordCopySharingThreshold(), 512);
  // Retired names are accepted and ignored.
  absl::CommandLineFlag* retired = absl::FindCommandLineFlag("cord_enable_btree");
  ASSERT_NE(retired, nullptr);
  EXPECT_TRUE(retired->IsRetired());
}

TEST(AbslSwitchFlagsTest, HashtablezBindingsBothWays) {
  absl::FlagSaver saver;
  using namespace absl::container_internal;  // NOLINT
  // Flag to library.
  absl::SetFlag(&FLAGS_hashtablez_sample_parameter, 333);
  EXPECT_EQ(GetHashtablezSampleParameter(), 333);
  absl::SetFlag(&FLAGS_hashtablez_max_samples, 4444);
  EXPECT_EQ(GetHashtablezMaxSamples(), 4444);
  // Library to flag, once the listener is installed.
  absl_quillon::InitFlags();
  SetHashtablezSampleParameter(77);
  SetHashtablezMaxSamples(88);
  SetHashtablezEnabled(false);
  EXPECT_EQ(absl::GetFlag(FLAGS_hashtablez_sample_parameter), 77);
  EXPECT_EQ(absl::GetFlag(FLAGS_hashtablez_max_samples), 88);
  EXPECT_FALSE(absl::GetFlag(FLAGS_hashtablez_sample_enabled));
  SetHashtablezEnabled(true);
  EXPECT_TRUE(absl::GetFlag(FLAGS_hashtablez_sample_enabled));
  SetHashtablezSampleParameter(1 << 10);
  SetHashtablezMaxSamples(1 << 20);
}

}  // namespace
