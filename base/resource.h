// Memory policies applied once at start-up: the address-space cap, a cap
// relative to physical memory, and locking executable and build-id pages
// into memory through a replaceable wrapper.
#ifndef BASE_RESOURCE_H_
#define BASE_RESOURCE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(int32_t, virtual_memory_limit_mb);
ABSL_DECLARE_FLAG(std::string, mlock_style);

// Caps the address space at `fraction` (at least 0.01) of physical memory,
// lowered by up to 15% by process id when `randomize`; the setrlimit result.
int LimitPhysicalMemory(double fraction, bool randomize);
// The soft address-space limit; 0 when it cannot be read.
uint64_t GetPhysicalMemoryLimit();

namespace base {

class MLockWrapper {
 public:
  virtual ~MLockWrapper();
  // 0 on success; non-zero with errno set on failure.
  virtual int MLock(void* address, size_t length) = 0;
  virtual void UnusedKeyMethod();
};

// Calls mlock.
class MLockWrapperImpl : public MLockWrapper {
 public:
  int MLock(void* address, size_t length) override;
};

// Both lock every file-backed mapping of the process; false with the
// reason in *error (or the error log when null) on the first failure.
bool LockHotExecutablePages(std::string* error);
bool LockAllExecutablePages(std::string* error);
// Locks the registered build-id sections.
void LockBuildID();

class MlockOnTmpfs {
 public:
  static void MlockAllowOnTmpfs(bool allow);  // accepted and ignored
};

namespace internal {

// Applies --virtual_memory_limit_mb; a limit the system refuses is fatal.
void InitResourceLimits();

// The factor LimitPhysicalMemory applies for a process id.
double PhysicalMemoryFactor(pid_t pid, bool randomize);
// The limit in bytes for a physical memory size, with the warnings when it
// had to be cut to 2 GiB.
int64_t PhysicalMemoryLimit(int64_t physical_memory, double fraction,
                            double factor);

enum class MappingType { kExecutableHot, kExecutableAll };

// One mapping as the mapping iterator reports it.
struct Mapping {
  uint64_t start;
  uint64_t end;
  std::string flags;
  std::string filename;
};

// Every mapping of the process, from the segment iterator.
std::vector<Mapping> ProcessMappings();

// The type is ignored: every eligible mapping is locked.
bool LockPages(MappingType type, MLockWrapper* wrapper, std::string* error);
// Locks the mappings named by a file path that are not inaccessible, each
// from the start of its first page.
bool LockMappings(const std::vector<Mapping>& mappings, MLockWrapper* wrapper,
                  std::string* error);
bool LockBuildIDPages(MLockWrapper* wrapper, std::string* error);

}  // namespace internal
}  // namespace base

#endif  // BASE_RESOURCE_H_
