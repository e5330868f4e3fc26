#include "base/cpuid.h"

#include <sched.h>

#include <cstring>

#include "absl/base/call_once.h"
#include "absl/base/internal/sysinfo.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define LW_HAVE_CPUID 1
#endif

ABSL_FLAG(bool, use_slow_cpuid, false, "Unused");

namespace base {
namespace {

CPUIDInfo* cpuid = nullptr;
absl::once_flag cpuid_once;

#ifdef LW_HAVE_CPUID

struct Registers {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Registers Query(unsigned leaf, unsigned subleaf = 0) {
  Registers r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

void AppendRegister(unsigned value, std::string* text) {
  char bytes[4];
  memcpy(bytes, &value, 4);
  text->append(bytes, 4);
}

unsigned Bit(unsigned word, int bit) { return (word >> bit) & 1u; }

// Fills the cache fields from a deterministic cache-parameters leaf (4 on
// Intel, 0x8000001D on AMD).
void ReadCacheLeaf(unsigned leaf, CPUIDInfo* info) {
  for (unsigned index = 0; index < 16; ++index) {
    const Registers r = Query(leaf, index);
    const unsigned type = r.eax & 0x1f;
    if (type == 0) break;
    if (type == 2) continue;  // instruction cache
    const unsigned level = (r.eax >> 5) & 0x7;
    const int ways = static_cast<int>((r.ebx >> 22) + 1);
    const int partitions = static_cast<int>(((r.ebx >> 12) & 0x3ff) + 1);
    const int line = static_cast<int>((r.ebx & 0xfff) + 1);
    const int64_t sets = static_cast<int64_t>(r.ecx) + 1;
    const int size_kb =
        static_cast<int>(ways * partitions * line * sets / 1024);
    int32_t* fields[3];
    switch (level) {
      case 1:
        fields[0] = &info->l1_size_kb;
        fields[1] = &info->l1_line_size;
        fields[2] = &info->l1_assoc;
        break;
      case 2:
        fields[0] = &info->l2_size_kb;
        fields[1] = &info->l2_line_size;
        fields[2] = &info->l2_assoc;
        break;
      case 3:
        fields[0] = &info->l3_size_kb;
        fields[1] = &info->l3_line_size;
        fields[2] = &info->l3_assoc;
        break;
      default:
        continue;
    }
    *fields[0] = size_kb;
    *fields[1] = line;
    *fields[2] = ways;
  }
}

void ReadIdentification(CPUIDInfo* info) {
  const Registers leaf0 = Query(0);
  info->cpuid_available = 1;
  info->max_leaf = static_cast<int32_t>(leaf0.eax);
  std::string vendor;
  AppendRegister(leaf0.ebx, &vendor);
  AppendRegister(leaf0.edx, &vendor);
  AppendRegister(leaf0.ecx, &vendor);
  info->vendor_id = vendor;
  if (vendor == "GenuineIntel") {
    info->vendor = CPUIDInfo::kIntel;
  } else if (vendor == "AuthenticAMD") {
    info->vendor = CPUIDInfo::kAMD;
  }

  if (leaf0.eax >= 1) {
    const Registers leaf1 = Query(1);
    const int base_family = static_cast<int>((leaf1.eax >> 8) & 0xf);
    const int base_model = static_cast<int>((leaf1.eax >> 4) & 0xf);
    info->stepping = static_cast<int32_t>(leaf1.eax & 0xf);
    info->extended_family = static_cast<int32_t>((leaf1.eax >> 20) & 0xff);
    info->extended_model = static_cast<int32_t>((leaf1.eax >> 16) & 0xf);
    info->family = base_family == 0xf ? base_family + info->extended_family
                                      : base_family;
    info->model = base_family == 0x6 || base_family == 0xf
                      ? (info->extended_model << 4) + base_model
                      : base_model;
    info->features = leaf1.ecx;
    uint16_t second = static_cast<uint16_t>(
        Bit(leaf1.edx, 0) << 0 | Bit(leaf1.edx, 4) << 1 |
        Bit(leaf1.edx, 15) << 2 | Bit(leaf1.edx, 23) << 3 |
        Bit(leaf1.edx, 25) << 4 | Bit(leaf1.edx, 26) << 5 |
        Bit(leaf1.edx, 28) << 6);
    if (leaf0.eax >= 7) {
      const Registers leaf7 = Query(7);
      second |= static_cast<uint16_t>(
          Bit(leaf7.ebx, 3) << 7 | Bit(leaf7.ebx, 5) << 8 |
          Bit(leaf7.ebx, 8) << 9 | Bit(leaf7.ebx, 9) << 10 |
          Bit(leaf7.ebx, 16) << 11);
    }
    info->extended_features = second;
  }

  // Hardware threads per core: the SMT level of the topology leaf.
  if (leaf0.eax >= 0xb) {
    const Registers topology = Query(0xb, 0);
    if (((topology.ecx >> 8) & 0xff) == 1 && (topology.ebx & 0xffff) > 0) {
      info->threads_per_core = static_cast<int32_t>(topology.ebx & 0xffff);
    }
  }

  const unsigned max_extended = Query(0x80000000).eax;
  if (max_extended >= 0x80000004) {
    std::string brand;
    for (unsigned leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
      const Registers r = Query(leaf);
      AppendRegister(r.eax, &brand);
      AppendRegister(r.ebx, &brand);
      AppendRegister(r.ecx, &brand);
      AppendRegister(r.edx, &brand);
    }
    brand.resize(strnlen(brand.data(), brand.size()));
    info->brand = std::string(absl::StripAsciiWhitespace(brand));
  }
  if (max_extended >= 0x80000008) {
    const Registers widths = Query(0x80000008);
    info->physical_bits = static_cast<int32_t>(widths.eax & 0xff);
    info->virtual_bits = static_cast<int32_t>((widths.eax >> 8) & 0xff);
  }

  if (info->vendor == CPUIDInfo::kIntel && leaf0.eax >= 4) {
    ReadCacheLeaf(4, info);
  } else if (info->vendor == CPUIDInfo::kAMD && max_extended >= 0x8000001d &&
             Bit(Query(0x80000001).ecx, 22)) {
    ReadCacheLeaf(0x8000001d, info);
  }
}

#endif  // LW_HAVE_CPUID

const CPUIDInfo& Info() { return *GetCPUIDInfo(); }

}  // namespace

CPUIDInfo::CPUIDInfo() : brand("Non-x86 Processor") {}

void CPUIDInfo::Initialize() {
  CHECK(cpuid == nullptr) << "Initialize" " ran more than once";
  auto* info = new CPUIDInfo;
#ifdef LW_HAVE_CPUID
  ReadIdentification(info);
#endif
  const int cpus = absl::base_internal::NumCPUs();
  info->cores = cpus;
  if (cpus > 1 && info->threads_per_core >= 1) {
    info->cores = cpus / info->threads_per_core;
  }
  cpuid = info;
}

bool CPUIDInfo::TestFeature(CPUFeature feature) const {
  const int number = static_cast<int>(feature);
  if (number >= 0 && number < 32) return (features >> number) & 1u;
  if (number >= 32 && number < 44) {
    return (extended_features >> (number - 32)) & 1u;
  }
  return false;
}

std::string CPUIDInfo::Summary() const {
  std::string text = absl::StrCat(
      brand, "\nfamily: ", family, " model: ", model, " stepping: ", stepping,
      "\nimplemented physical bits: ", physical_bits,
      "\nimplemented virtual bits: ", virtual_bits, "\n");
  for (int i = 0; i < 6; ++i) {
    if (!descriptions[i].empty()) absl::StrAppend(&text, descriptions[i], "\n");
  }
  return text;
}

std::string CPUIDInfo::CompactSummary() const {
  if (!cpuid_available) return "";
  std::string text = brand;
  if (cores > 1) absl::StrAppend(&text, " (", cores, " cores)");
  auto append_line_size = [&text](int line_size) {
    if (line_size != 64) absl::StrAppend(&text, "/", line_size, "B");
  };
  if (l1_size_kb != -1) {
    absl::StrAppend(&text, " dL1:", l1_size_kb, "KB");
    append_line_size(l1_line_size);
  }
  if (l2_size_kb != -1) {
    absl::StrAppend(&text, " dL2:", l2_size_kb, "KB");
    append_line_size(l2_line_size);
  }
  if (l3_size_kb != -1) {
    absl::StrAppend(&text, " dL3:", l3_size_kb / 1024, "MB");
    append_line_size(l3_line_size);
  }
  return text;
}

const CPUIDInfo* GetCPUIDInfo() {
  absl::call_once(cpuid_once, &CPUIDInfo::Initialize);
  return cpuid;
}

std::string CPUVendorIDString() { return Info().vendor_id; }
bool IsIntelCPU() { return Info().vendor == CPUIDInfo::kIntel; }
bool IsAMDCPU() { return Info().vendor == CPUIDInfo::kAMD; }
bool IsIBMCPU() { return Info().vendor == CPUIDInfo::kIBM; }
bool IsHyperthreadingOn() { return Info().threads_per_core > 1; }
int NumContextsPerCPU() { return Info().threads_per_core; }
int NumCPUCores() { return Info().cores; }
int NumPhysicalPackages() {
  const CPUIDInfo& info = Info();
  return info.cores_per_package == 0 ? 0
                                     : info.cores / info.cores_per_package;
}
int NumImplementedPhysicalBits() { return Info().physical_bits; }
int NumImplementedVirtualBits() { return Info().virtual_bits; }
int L1CacheSize() { return Info().l1_size_kb; }
int L1CacheLineSize() { return Info().l1_line_size; }
int L1CacheAssoc() { return Info().l1_assoc; }
int L2CacheSize() { return Info().l2_size_kb; }
int L2CacheLineSize() { return Info().l2_line_size; }
int L2CacheAssoc() { return Info().l2_assoc; }
int L3CacheSize() { return Info().l3_size_kb; }
int L3CacheLineSize() { return Info().l3_line_size; }
int L3CacheAssoc() { return Info().l3_assoc; }
int CPUFamilyNumber() { return Info().family; }
int CPUModelNumber() { return Info().model; }
std::string CPUIDInfoString() { return Info().Summary(); }
std::string CompactCPUIDInfoString() { return Info().CompactSummary(); }

int SlowCPUCoreId() {
  if (Info().cores <= 1) return 0;
  const int cpu = sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

int CPUCoreId() { return SlowCPUCoreId(); }

int CPULogicalId() {
  const int cpu = sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

}  // namespace base
