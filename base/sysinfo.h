// What the process can learn about itself and the machine: memory sizes,
// boot and start times, CPU time, priority, debugger presence and the mapped
// segments of the loaded images.
//
// Queries this platform layer does not answer return a fixed failure value
// and log "<Function>(): OS not supported" at ERROR on their first three
// calls only; callers test for those values.
#ifndef BASE_SYSINFO_H_
#define BASE_SYSINFO_H_

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/time/time.h"

namespace base {

// Five counters of a process's memory; only ever zeroed here.
struct MemoryStats {
  int64_t vsize = 0;
  int64_t rss = 0;
  int64_t shared = 0;
  int64_t text = 0;
  int64_t data = 0;
};

// CPU time of the process and of the calling thread.
absl::Duration CPUUsage();
absl::Duration ThreadCPUUsage();
// The reading of `clock`; zero (and a raw log line unless errno is EINVAL)
// when clock_gettime fails.
absl::Duration CPUUsageClock(clockid_t clock);
// Not supported: zero duration, raw "OS not supported" on every call.
absl::Duration CPUUsage(pid_t pid);
absl::Duration ReapedCPUUsage();
// Not supported: the infinite past, raw "OS not supported" on every call.
absl::Time ProcessStartTime();

namespace internal {
// Records absl::Now() as the process start time; process initialisation
// calls it once, early.
void StartUpWallTimer();
}  // namespace internal

namespace sysinfo_internal {
// The priority call behind Nice(), replaceable by tests. Returns the old one.
using GetPriorityFunction = int (*)();
GetPriorityFunction SetGetPriorityForTesting(GetPriorityFunction function);

// The "btime" value of a /proc/stat text; false when there is none.
bool ParseBootTime(absl::string_view proc_stat, int64_t* seconds);
// Whether a /proc/self/status text names a tracer: "TracerPid:\t" followed
// by anything but "0\n".
bool StatusShowsTracer(absl::string_view status);
}  // namespace sysinfo_internal

}  // namespace base

// Physical memory in bytes, read once and cached; 0 when unknown.
int64_t PhysicalMem();
// The largest read-only private anonymous mapping the process can reserve.
int64_t MaxVMArea();
// Boot time in Unix seconds; 0 when it cannot be read.
int64_t BootTime();
// The error text, " [", the number and "]".
std::string DescribeErr(int err);
// The process priority; -2147483647 when getpriority fails.
int Nice();

// The start time recorded by base::internal::StartUpWallTimer, or the time
// this module was loaded when that has not run yet.
absl::Time GetInitQuillonTime();
// absl::Now() minus GetInitQuillonTime().
absl::Duration GetUptime();

// Whether /proc/self/status names a tracer; false when it cannot be read.
bool IsDebuggerAttached();
bool HasPosixThreads();

// Fixed answers.
int64_t NonKernelMem64();
int64_t VirtualProcessSize();
int64_t VirtualProcessSizeForExport();
bool GetMemoryStats(pid_t pid, base::MemoryStats* stats);
bool GetMemoryStatsForExport(base::MemoryStats* stats, int t);
int GetProcessThreadCount(pid_t pid);
double SystemLoadAverageForTimeRange(int range);
double SystemLoadAverage();
int64_t FreeMem();
int64_t MemoryUsage(pid_t pid);
int64_t MemoryUsageForExport();
int64_t UncachedMemoryUsageForExport();
int64_t VirtualMemorySize(pid_t pid);
int CommandLine(pid_t pid, char* buffer, int size);
bool ProcessList(std::vector<pid_t>* processes);
pid_t ProcessGroup(pid_t pid);
pid_t ProcessParent(pid_t pid);
std::string ProcessExePath(pid_t pid);
pid_t ThreadGroup(pid_t pid);
std::string ProcessName(pid_t pid);
bool ProcessPageFaults(pid_t pid, int64_t* minor, int64_t* major,
                       int64_t* child_minor, int64_t* child_major);
int NumOpenFDs();
double GetIdleTime();

// The mapped segments of the own process, one per loadable segment of every
// loaded image: images from the last loaded to the first, segments from the
// last to the first. Flags are always "r-xp", inode and device 0.
class ProcMapsIterator {
 public:
  struct Buffer {
    static constexpr int kBufSize = 2048;
    char buf_[kBufSize];
  };

  // The process id is recorded; the calling process is always listed.
  explicit ProcMapsIterator(pid_t pid);
  // Uses the caller's buffer (not owned) when non-null.
  ProcMapsIterator(pid_t pid, Buffer* buffer);
  ProcMapsIterator(const ProcMapsIterator&) = delete;
  ProcMapsIterator& operator=(const ProcMapsIterator&) = delete;
  ~ProcMapsIterator();

  void Init(pid_t pid, Buffer* buffer);
  bool Valid() const { return true; }

  // Any output may be null. False after the last segment.
  bool Next(uint64_t* start, uint64_t* end, char** flags, uint64_t* offset,
            int64_t* inode, char** filename);
  bool NextExt(uint64_t* start, uint64_t* end, char** flags, uint64_t* offset,
               int64_t* inode, char** filename, uint64_t* dev);

  // One /proc/pid/maps line, "%08x-%08x %c%c%c%c %08x %02x:%02x %-11d %s\n";
  // its length, or 0 when it does not fit in `size` bytes.
  static int FormatLine(char* buffer, int size, uint64_t start, uint64_t end,
                        const char* flags, uint64_t offset, int64_t inode,
                        const char* filename, uint64_t dev);

 private:
  struct Segment {
    uint64_t address;
    uint64_t size;
    uint64_t offset;
  };
  struct Image {
    std::string path;
    std::vector<Segment> segments;
  };

  // Text-buffer pointers: unused on this platform.
  char* ibuf_ = nullptr;
  char* stext_ = nullptr;
  char* etext_ = nullptr;
  char* nextline_ = nullptr;
  char* ebuf_ = nullptr;
  int current_image_ = -1;
  int current_segment_ = -1;
  pid_t pid_ = 0;
  Buffer* dynamic_buffer_ = nullptr;

  std::vector<Image> images_;
  // The outputs of the last Next point into these.
  char flags_[5] = "r-xp";
  std::string filename_;
};

#endif  // BASE_SYSINFO_H_
