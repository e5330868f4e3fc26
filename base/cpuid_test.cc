#include "base/cpuid.h"

#include "absl/base/internal/sysinfo.h"
#include "gtest/gtest.h"

namespace base {
namespace {

TEST(CPUIDInfoTest, NonX86RecordSummaries) {
  CPUIDInfo info;
  EXPECT_EQ(info.Summary(),
            "Non-x86 Processor\nfamily: -1 model: -1 stepping: -1\n"
            "implemented physical bits: 0\nimplemented virtual bits: 0\n");
  EXPECT_EQ(info.CompactSummary(), "");
  for (int feature = -1; feature <= 44; ++feature) {
    EXPECT_FALSE(info.TestFeature(static_cast<CPUFeature>(feature)));
  }
  info.descriptions[0] = "first";
  info.descriptions[5] = "sixth";
  info.descriptions[6] = "seventh is never printed";
  EXPECT_EQ(info.Summary(),
            "Non-x86 Processor\nfamily: -1 model: -1 stepping: -1\n"
            "implemented physical bits: 0\nimplemented virtual bits: 0\n"
            "first\nsixth\n");
}

TEST(CPUIDInfoTest, CompactSummaryOfAnIdentifiedRecord) {
  CPUIDInfo info;
  info.cpuid_available = 1;
  info.brand = "Chip";
  info.cores = 1;
  EXPECT_EQ(info.CompactSummary(), "Chip");
  info.cores = 8;
  info.l1_size_kb = 32;
  info.l1_line_size = 64;
  info.l2_size_kb = 1024;
  info.l2_line_size = 128;
  info.l3_size_kb = 32768;
  info.l3_line_size = 64;
  EXPECT_EQ(info.CompactSummary(),
            "Chip (8 cores) dL1:32KB dL2:1024KB/128B dL3:32MB");
}

TEST(CPUIDInfoTest, FeatureBits) {
  CPUIDInfo info;
  info.features = 1u << kCPUFeatureAVX;
  info.extended_features = 0xf000 | (1u << (kCPUFeatureAVX2 - 32));
  EXPECT_TRUE(info.TestFeature(kCPUFeatureAVX));
  EXPECT_TRUE(info.TestFeature(kCPUFeatureAVX2));
  EXPECT_FALSE(info.TestFeature(kCPUFeatureSSE3));
  // The top four bits of the second word are no features.
  EXPECT_FALSE(info.TestFeature(static_cast<CPUFeature>(44)));
  EXPECT_FALSE(info.TestFeature(static_cast<CPUFeature>(47)));
  EXPECT_FALSE(info.TestFeature(static_cast<CPUFeature>(-1)));
}

TEST(CPUIDInfoTest, ProcessRecord) {
  const int cpus = absl::base_internal::NumCPUs();
  EXPECT_GE(NumContextsPerCPU(), 1);
  EXPECT_EQ(NumCPUCores(),
            cpus > 1 ? cpus / NumContextsPerCPU() : cpus);
  EXPECT_EQ(IsHyperthreadingOn(), NumContextsPerCPU() > 1);
  EXPECT_EQ(NumPhysicalPackages(), NumCPUCores());
  EXPECT_EQ(CPUIDInfoString(), GetCPUIDInfo()->Summary());
  EXPECT_EQ(CompactCPUIDInfoString(), GetCPUIDInfo()->CompactSummary());
  EXPECT_GE(CPUCoreId(), 0);
  EXPECT_LT(CPUCoreId(), cpus);
  EXPECT_FALSE(IsIBMCPU());
#if defined(__x86_64__)
  const std::string vendor = CPUVendorIDString();
  EXPECT_EQ(vendor.size(), 12u);
  EXPECT_EQ(IsIntelCPU(), vendor == "GenuineIntel");
  EXPECT_EQ(IsAMDCPU(), vendor == "AuthenticAMD");
  EXPECT_GT(CPUFamilyNumber(), 0);
  EXPECT_GE(CPUModelNumber(), 0);
  EXPECT_GT(NumImplementedVirtualBits(), 0);
  EXPECT_NE(CompactCPUIDInfoString(), "");
  // Every x86-64 processor has SSE2.
  EXPECT_TRUE(GetCPUIDInfo()->TestFeature(kCPUFeatureSSE2));
  if (L1CacheSize() != -1) {
    EXPECT_GT(L1CacheLineSize(), 0);
    EXPECT_GT(L1CacheAssoc(), 0);
  }
#else
  EXPECT_EQ(CPUVendorIDString(), "");
  EXPECT_EQ(L1CacheSize(), -1);
  EXPECT_EQ(L3CacheAssoc(), -1);
  EXPECT_EQ(CompactCPUIDInfoString(), "");
#endif
}

TEST(CPUIDInfoDeathTest, InitializeOnlyOnce) {
  EXPECT_DEATH(
      {
        GetCPUIDInfo();
        CPUIDInfo::Initialize();
      },
      "Initialize ran more than once");
}

}  // namespace
}  // namespace base
