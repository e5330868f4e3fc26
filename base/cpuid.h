// A process-wide description of the processor: vendor, family and model,
// core and hardware-thread counts, address widths, cache geometry and
// feature bits. On x86-64 the fields come from the identification
// instruction; elsewhere the record keeps its defaults ("Non-x86 Processor",
// -1, features clear) apart from the core count.
#ifndef BASE_CPUID_H_
#define BASE_CPUID_H_

#include <cstdint>
#include <string>

namespace base {

// Feature numbers. 0-31 are bits 0-31 of ECX of leaf 1; 32-43 are the bits
// 0-11 of the second feature word, gathered from EDX of leaf 1 and EBX of
// leaf 7 as listed. Any other number names no feature.
enum CPUFeature : int {
  kCPUFeatureSSE3 = 0,
  kCPUFeaturePCLMULQDQ = 1,
  kCPUFeatureDTES64 = 2,
  kCPUFeatureMONITOR = 3,
  kCPUFeatureDSCPL = 4,
  kCPUFeatureVMX = 5,
  kCPUFeatureSMX = 6,
  kCPUFeatureEST = 7,
  kCPUFeatureTM2 = 8,
  kCPUFeatureSSSE3 = 9,
  kCPUFeatureCNXTID = 10,
  kCPUFeatureSDBG = 11,
  kCPUFeatureFMA = 12,
  kCPUFeatureCX16 = 13,
  kCPUFeatureXTPR = 14,
  kCPUFeaturePDCM = 15,
  kCPUFeatureReserved16 = 16,
  kCPUFeaturePCID = 17,
  kCPUFeatureDCA = 18,
  kCPUFeatureSSE4_1 = 19,
  kCPUFeatureSSE4_2 = 20,
  kCPUFeatureX2APIC = 21,
  kCPUFeatureMOVBE = 22,
  kCPUFeaturePOPCNT = 23,
  kCPUFeatureTSCDeadline = 24,
  kCPUFeatureAES = 25,
  kCPUFeatureXSAVE = 26,
  kCPUFeatureOSXSAVE = 27,
  kCPUFeatureAVX = 28,
  kCPUFeatureF16C = 29,
  kCPUFeatureRDRAND = 30,
  kCPUFeatureHypervisor = 31,
  kCPUFeatureFPU = 32,      // leaf 1 EDX bit 0
  kCPUFeatureTSC = 33,      // leaf 1 EDX bit 4
  kCPUFeatureCMOV = 34,     // leaf 1 EDX bit 15
  kCPUFeatureMMX = 35,      // leaf 1 EDX bit 23
  kCPUFeatureSSE = 36,      // leaf 1 EDX bit 25
  kCPUFeatureSSE2 = 37,     // leaf 1 EDX bit 26
  kCPUFeatureHTT = 38,      // leaf 1 EDX bit 28
  kCPUFeatureBMI1 = 39,     // leaf 7 EBX bit 3
  kCPUFeatureAVX2 = 40,     // leaf 7 EBX bit 5
  kCPUFeatureBMI2 = 41,     // leaf 7 EBX bit 8
  kCPUFeatureERMS = 42,     // leaf 7 EBX bit 9
  kCPUFeatureAVX512F = 43,  // leaf 7 EBX bit 16
};

class CPUIDInfo {
 public:
  static constexpr int kIntel = 1;
  static constexpr int kAMD = 2;
  static constexpr int kIBM = 10;

  // The defaults of a processor without an identification instruction.
  CPUIDInfo();

  // Creates the process-wide record; a second call is fatal.
  static void Initialize();

  // False for numbers outside 0-43.
  bool TestFeature(CPUFeature feature) const;

  // The full and the compact summary of this record.
  std::string Summary() const;
  std::string CompactSummary() const;

  std::string brand;
  std::string vendor_id;
  int32_t vendor = 0;
  int32_t cpuid_available = 0;
  int32_t family = -1;
  int32_t model = -1;
  int32_t stepping = -1;
  int32_t extended_family = -1;
  int32_t extended_model = -1;
  int32_t cores = 0;
  int32_t cores_per_package = 1;
  int32_t threads_per_core = 1;
  int32_t max_leaf = 0;
  int32_t physical_bits = 0;
  int32_t virtual_bits = 0;
  int32_t l1_size_kb = -1;
  int32_t l1_line_size = -1;
  int32_t l1_assoc = -1;
  int32_t l2_size_kb = -1;
  int32_t l2_line_size = -1;
  int32_t l2_assoc = -1;
  int32_t l3_size_kb = -1;
  int32_t l3_line_size = -1;
  int32_t l3_assoc = -1;
  // The summary prints the first six that are not empty.
  std::string descriptions[7];
  int32_t reserved = 0;
  uint32_t features = 0;
  uint16_t extended_features = 0;  // low 12 bits only
};

// The process-wide record, created on first use.
const CPUIDInfo* GetCPUIDInfo();

std::string CPUVendorIDString();
bool IsIntelCPU();
bool IsAMDCPU();
bool IsIBMCPU();
bool IsHyperthreadingOn();
int NumContextsPerCPU();
int NumCPUCores();
int NumPhysicalPackages();
int NumImplementedPhysicalBits();
int NumImplementedVirtualBits();
int L1CacheSize();
int L1CacheLineSize();
int L1CacheAssoc();
int L2CacheSize();
int L2CacheLineSize();
int L2CacheAssoc();
int L3CacheSize();
int L3CacheLineSize();
int L3CacheAssoc();
int CPUFamilyNumber();
int CPUModelNumber();
std::string CPUIDInfoString();
std::string CompactCPUIDInfoString();

// The CPU the calling thread runs on: 0 with at most one core, else what
// the kernel reports (0 when it cannot say).
int CPUCoreId();
int SlowCPUCoreId();
int CPULogicalId();

}  // namespace base

#endif  // BASE_CPUID_H_
