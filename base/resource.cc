#include "base/resource.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "base/quillon_initializer.h"
#include "base/section_classification.h"
#include "base/sysinfo.h"

ABSL_FLAG(int32_t, virtual_memory_limit_mb, 0, "");
ABSL_FLAG(std::string, mlock_style, "", "");

namespace {

constexpr int64_t kMaxRlimitBytes = 2147483648LL;

bool Silent() { return absl::GetFlag(FLAGS_silent_init); }

void Report(const std::string& message, std::string* error) {
  if (error != nullptr) {
    *error = message;
  } else {
    LOG(ERROR).AtLocation("base/resource", __LINE__) << message;
  }
}

uintptr_t AlignDown(uintptr_t value, uintptr_t page) {
  return value / page * page;
}

uintptr_t AlignUp(uintptr_t value, uintptr_t page) {
  return (value + page - 1) / page * page;
}

}  // namespace

int LimitPhysicalMemory(double fraction, bool randomize) {
  CHECK(fraction >= 0.01);
  const double factor =
      base::internal::PhysicalMemoryFactor(getpid(), randomize);
  const int64_t limit =
      base::internal::PhysicalMemoryLimit(PhysicalMem(), fraction, factor);
  struct rlimit r;
  r.rlim_cur = static_cast<rlim_t>(limit);
  r.rlim_max = static_cast<rlim_t>(limit);
  return setrlimit(RLIMIT_AS, &r);
}

uint64_t GetPhysicalMemoryLimit() {
  struct rlimit r;
  if (getrlimit(RLIMIT_AS, &r) != 0) return 0;
  return r.rlim_cur;
}

namespace base {

MLockWrapper::~MLockWrapper() = default;

void MLockWrapper::UnusedKeyMethod() {}

int MLockWrapperImpl::MLock(void* address, size_t length) {
  return mlock(address, length);
}

bool LockHotExecutablePages(std::string* error) {
  MLockWrapperImpl wrapper;
  return internal::LockPages(internal::MappingType::kExecutableHot, &wrapper,
                             error);
}

bool LockAllExecutablePages(std::string* error) {
  MLockWrapperImpl wrapper;
  return internal::LockPages(internal::MappingType::kExecutableAll, &wrapper,
                             error);
}

void LockBuildID() {
  MLockWrapperImpl wrapper;
  internal::LockBuildIDPages(&wrapper, nullptr);
}

void MlockOnTmpfs::MlockAllowOnTmpfs(bool) {}

namespace internal {

void InitResourceLimits() {
  const int32_t memory_limit = absl::GetFlag(FLAGS_virtual_memory_limit_mb);
  if (memory_limit <= 0) return;
  CHECK(memory_limit > 0);
  const int64_t bytes = static_cast<int64_t>(memory_limit) << 20;
  struct rlimit r;
  r.rlim_cur = static_cast<rlim_t>(bytes);
  r.rlim_max = static_cast<rlim_t>(bytes);
  CHECK(setrlimit(RLIMIT_AS, &r) == 0)
      << ": cannot set virtual memory limit to " << bytes
      << " bytes: " << strerror(errno);
  if (!Silent()) {
    LOG(INFO).AtLocation("base/resource", __LINE__)
        << "Virtual memory limit is " << bytes << " bytes";
  }
}

double PhysicalMemoryFactor(pid_t pid, bool randomize) {
  if (!randomize) return 1.0;
  switch (pid % 4) {
    case 1:
      return 0.95;
    case 2:
      return 0.9;
    case 3:
      return 0.85;
    default:
      return 1.0;
  }
}

int64_t PhysicalMemoryLimit(int64_t physical_memory, double fraction,
                            double factor) {
  int64_t limit = static_cast<int64_t>(static_cast<double>(physical_memory) *
                                       fraction * factor);
  if (limit >= kMaxRlimitBytes) {
    LOG(WARNING).AtLocation("base/resource", __LINE__)
        << "Memory limit requested (" << limit
        << ") exceed the maximum possible (due rlimit structure). ";
    const int64_t capped = static_cast<int64_t>(factor * 2147483647.0);
    LOG(WARNING).AtLocation("base/resource", __LINE__)
        << "Enforcing limit of " << capped << " instead.";
    limit = capped;
  }
  return limit;
}

std::vector<Mapping> ProcessMappings() {
  std::vector<Mapping> mappings;
  ProcMapsIterator::Buffer buffer;
  ProcMapsIterator it(0, &buffer);
  uint64_t start = 0;
  uint64_t end = 0;
  char* flags = nullptr;
  char* filename = nullptr;
  while (it.Next(&start, &end, &flags, nullptr, nullptr, &filename)) {
    mappings.push_back({start, end, flags == nullptr ? "" : flags,
                        filename == nullptr ? "" : filename});
  }
  return mappings;
}

bool LockPages(MappingType, MLockWrapper* wrapper, std::string* error) {
  ProcMapsIterator::Buffer buffer;
  ProcMapsIterator it(0, &buffer);
  if (!it.Valid()) {
    Report("Invalid ProcMapsIterator; can't mlock anything", error);
    return false;
  }
  return LockMappings(ProcessMappings(), wrapper, error);
}

bool LockMappings(const std::vector<Mapping>& mappings, MLockWrapper* wrapper,
                  std::string* error) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  int64_t total = 0;
  int calls = 0;
  for (const Mapping& mapping : mappings) {
    if (mapping.filename.empty() || mapping.filename[0] != '/') continue;
    if (mapping.flags.compare(0, 4, "---p") == 0) continue;
    const uintptr_t start = AlignDown(mapping.start, page);
    const size_t length = mapping.end - start;
    void* address = reinterpret_cast<void*>(start);
    ++calls;
    if (wrapper->MLock(address, length) != 0) {
      const int error_number = errno;
      char text[256];
      snprintf(text, sizeof(text), "Could not lock page starting at %p: %s [%d]",
               address, strerror(error_number), error_number);
      Report(text, error);
      return false;
    }
    total += static_cast<int64_t>(length);
  }
  if (!Silent()) {
    LOG(INFO).AtLocation("base/resource", __LINE__)
        << "mlock()-ed " << total << " bytes using " << calls << " syscalls.";
  }
  return true;
}

bool LockBuildIDPages(MLockWrapper* wrapper, std::string* error) {
  using classification::Section;
  const std::vector<Section> sections = classification::SortAndCoalesce(
      classification::GetSections(classification::kBuildId));
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  std::vector<Section> ranges;
  for (const Section& section : sections) {
    const uintptr_t start = AlignDown(section.start, page);
    const uintptr_t end = AlignUp(section.end, page);
    if (ranges.empty() || start > ranges.back().end) {
      ranges.push_back({start, end, 0});
    } else {
      ranges.back().end = std::max(ranges.back().end, end);
    }
  }
  int64_t total = 0;
  int calls = 0;
  for (const Section& range : ranges) {
    void* address = reinterpret_cast<void*>(range.start);
    const size_t length = range.end - range.start;
    ++calls;
    if (wrapper->MLock(address, length) != 0) {
      const int error_number = errno;
      char text[256];
      snprintf(text, sizeof(text),
               "Could not lock 0x%lx bytes starting at %p: %s [%d]",
               static_cast<unsigned long>(length), address,
               strerror(error_number), error_number);
      Report(text, error);
      return false;
    }
    total += static_cast<int64_t>(length);
  }
  if (!Silent()) {
    LOG(INFO).AtLocation("base/resource", __LINE__)
        << "mlock()-ed " << total << " bytes for BuildID, using " << calls
        << " syscalls.";
  }
  return true;
}

}  // namespace internal
}  // namespace base
