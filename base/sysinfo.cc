#include "base/sysinfo.h"

#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "absl/base/attributes.h"
#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"
#include "absl/base/internal/strerror.h"
#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"

namespace {
void CopyProcfsPrefix();
}  // namespace

ABSL_FLAG(std::string, procfs_prefix, "",
          "Prefix of the /proc file system; nothing reads it on this "
          "platform")
    .OnUpdate(&CopyProcfsPrefix);

namespace {

// Logs `message` at ERROR through Abseil's internal log hook on the first
// three calls counted by `counter`.
void ReportFirstThree(std::atomic<int>* counter, const std::string& message) {
  if (counter->fetch_add(1, std::memory_order_relaxed) < 3) {
    ABSL_INTERNAL_LOG(ERROR, message);
  }
}

#define LW_OS_NOT_SUPPORTED(name)                           \
  do {                                                      \
    static std::atomic<int> report_count{0};                \
    ReportFirstThree(&report_count, name ": OS not supported"); \
  } while (false)

int64_t NowSeconds() { return static_cast<int64_t>(time(nullptr)); }

// The start time: the module's load time until StartUpWallTimer publishes
// the recorded one.
std::atomic<absl::Time*> start_up_time{nullptr};
const absl::Time* const module_load_time = new absl::Time(absl::Now());

int SystemGetPriority() { return getpriority(PRIO_PROCESS, 0); }
std::atomic<base::sysinfo_internal::GetPriorityFunction> get_priority{
    &SystemGetPriority};

// The procfs_prefix value, copied by the flag's update callback.
ABSL_CONST_INIT absl::base_internal::SpinLock procfs_prefix_lock(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
std::string* procfs_prefix_copy = nullptr;

void CopyProcfsPrefix() {
  const std::string value = absl::GetFlag(FLAGS_procfs_prefix);
  absl::base_internal::SpinLockHolder holder(&procfs_prefix_lock);
  if (procfs_prefix_copy == nullptr) {
    if (value.empty()) return;
    procfs_prefix_copy = new std::string;
  }
  *procfs_prefix_copy = value;
}

bool ReadSmallFile(const char* path, std::string* contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *contents = text.str();
  return true;
}

}  // namespace

namespace base {

absl::Duration CPUUsageClock(clockid_t clock) {
  timespec ts;
  if (clock_gettime(clock, &ts) != 0) {
    if (errno != EINVAL) {
      ABSL_RAW_LOG(ERROR, "Got bad error code from clock_gettime: %d", errno);
    }
    return absl::ZeroDuration();
  }
  return absl::DurationFromTimespec(ts);
}

absl::Duration CPUUsage() { return CPUUsageClock(CLOCK_PROCESS_CPUTIME_ID); }
absl::Duration ThreadCPUUsage() {
  return CPUUsageClock(CLOCK_THREAD_CPUTIME_ID);
}

absl::Duration CPUUsage(pid_t pid) {
  ABSL_RAW_LOG(ERROR, "OS not supported");
  return absl::ZeroDuration();
}

absl::Duration ReapedCPUUsage() {
  ABSL_RAW_LOG(ERROR, "OS not supported");
  return absl::ZeroDuration();
}

absl::Time ProcessStartTime() {
  ABSL_RAW_LOG(ERROR, "OS not supported");
  return absl::InfinitePast();
}

namespace internal {

void StartUpWallTimer() {
  // Published once and never freed: readers may hold the old cell.
  start_up_time.store(new absl::Time(absl::Now()), std::memory_order_release);
}

}  // namespace internal

namespace sysinfo_internal {

GetPriorityFunction SetGetPriorityForTesting(GetPriorityFunction function) {
  return get_priority.exchange(function == nullptr ? &SystemGetPriority
                                                   : function);
}

bool ParseBootTime(absl::string_view proc_stat, int64_t* seconds) {
  for (absl::string_view line : absl::StrSplit(proc_stat, '\n')) {
    if (!absl::ConsumePrefix(&line, "btime ")) continue;
    return absl::SimpleAtoi(line, seconds);
  }
  return false;
}

bool StatusShowsTracer(absl::string_view status) {
  constexpr absl::string_view kTracer = "TracerPid:\t";
  const size_t found = status.find(kTracer);
  if (found == absl::string_view::npos) return false;
  return status.substr(found + kTracer.size(), 2) != "0\n";
}

}  // namespace sysinfo_internal

}  // namespace base

int64_t PhysicalMem() {
  static absl::Mutex mutex(absl::kConstInit);
  static bool known = false;
  static int64_t physical_mem = 0;
  absl::MutexLock lock(&mutex);
  if (!known) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    physical_mem = pages > 0 && page_size > 0
                       ? static_cast<int64_t>(pages) * page_size
                       : 0;
    known = true;
  }
  return physical_mem;
}

int64_t MaxVMArea() {
  const uint64_t page_size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  uint64_t result = 0;
  for (uint64_t step = uint64_t{1} << 62; step >= page_size; step >>= 1) {
    const uint64_t length = result + step;
    void* mapping = mmap(nullptr, length, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping != MAP_FAILED) {
      munmap(mapping, length);
      result = length;
    }
  }
  LOG(INFO) << "Max VM Area = " << result;
  return static_cast<int64_t>(result);
}

std::string DescribeErr(int err) {
  return absl::StrCat(absl::base_internal::StrError(err), " [", err, "]");
}

int64_t BootTime() {
  static std::atomic<int> report_count{0};
  std::string stat;
  int64_t seconds = 0;
  errno = 0;
  if (ReadSmallFile("/proc/stat", &stat) &&
      base::sysinfo_internal::ParseBootTime(stat, &seconds)) {
    return seconds;
  }
  ReportFirstThree(&report_count,
                   "BootTime(): sysctl kern.boottime failed: " +
                       DescribeErr(errno));
  return 0;
}

int Nice() {
  static std::atomic<int> report_count{0};
  errno = 0;
  const int priority = get_priority.load()();
  if (priority != -1 || errno == 0) return priority;
  ReportFirstThree(&report_count,
                   "Nice(): getpriority(): " + DescribeErr(errno));
  return INT_MIN + 1;
}

absl::Time GetInitQuillonTime() {
  if (const absl::Time* recorded =
          start_up_time.load(std::memory_order_acquire)) {
    return *recorded;
  }
  // Only a static initialiser running before this module's could see it
  // unset.
  return module_load_time != nullptr ? *module_load_time : absl::Now();
}

absl::Duration GetUptime() { return absl::Now() - GetInitQuillonTime(); }

bool IsDebuggerAttached() {
  const int fd = open("/proc/self/status", O_RDONLY);
  if (fd == -1) return false;
  char buffer[151];
  const ssize_t length = read(fd, buffer, 150);
  bool attached = false;
  if (length > 0) {
    // The last byte read is dropped.
    attached = base::sysinfo_internal::StatusShowsTracer(
        absl::string_view(buffer, static_cast<size_t>(length - 1)));
  }
  close(fd);
  return attached;
}

bool HasPosixThreads() { return true; }

int64_t NonKernelMem64() { return 0; }

int64_t VirtualProcessSize() {
  LW_OS_NOT_SUPPORTED("VirtualProcessSize()");
  return 0;
}

int64_t VirtualProcessSizeForExport() {
  static absl::Mutex mutex(absl::kConstInit);
  static int64_t last_measured = 0;
  absl::MutexLock lock(&mutex);
  const int64_t now = NowSeconds();
  if (now - last_measured >= 300) {
    last_measured = now;
    VirtualProcessSize();
  }
  return 0;
}

bool GetMemoryStats(pid_t pid, base::MemoryStats* stats) {
  LW_OS_NOT_SUPPORTED("GetMemoryStats()");
  return false;
}

bool GetMemoryStatsForExport(base::MemoryStats* stats, int t) {
  if (NowSeconds() < t) {
    *stats = base::MemoryStats();
    return true;
  }
  GetMemoryStats(getpid(), stats);
  return false;
}

int GetProcessThreadCount(pid_t pid) {
  LW_OS_NOT_SUPPORTED("GetProcessThreadCount()");
  return -1;
}

double SystemLoadAverageForTimeRange(int range) {
  LW_OS_NOT_SUPPORTED("SystemLoadAverageForTimeRange()");
  return 0.0;
}

double SystemLoadAverage() { return SystemLoadAverageForTimeRange(0); }

int64_t FreeMem() {
  LW_OS_NOT_SUPPORTED("FreeMem()");
  return -1;
}

int64_t MemoryUsage(pid_t pid) {
  LW_OS_NOT_SUPPORTED("MemoryUsage()");
  return -1;
}

int64_t MemoryUsageForExport() {
  static absl::Mutex mutex(absl::kConstInit);
  static bool measured = false;
  static int64_t last_measured = 0;
  static int64_t usage = -1;
  absl::MutexLock lock(&mutex);
  const int64_t now = NowSeconds();
  if (!measured || now - last_measured >= 300) {
    measured = true;
    last_measured = now;
    usage = MemoryUsage(getpid());
  }
  return usage;
}

int64_t UncachedMemoryUsageForExport() { return MemoryUsage(getpid()); }

int64_t VirtualMemorySize(pid_t pid) {
  LW_OS_NOT_SUPPORTED("VirtualMemorySize()");
  return -1;
}

int CommandLine(pid_t pid, char* buffer, int size) {
  LW_OS_NOT_SUPPORTED("CommandLine()");
  return 0;
}

bool ProcessList(std::vector<pid_t>* processes) {
  LW_OS_NOT_SUPPORTED("ProcessList");
  return false;
}

pid_t ProcessGroup(pid_t pid) {
  LW_OS_NOT_SUPPORTED("ProcessGroup()");
  return 0;
}

pid_t ProcessParent(pid_t pid) {
  LW_OS_NOT_SUPPORTED("ProcessParent()");
  return 0;
}

std::string ProcessExePath(pid_t pid) {
  LW_OS_NOT_SUPPORTED("ProcessExePath()");
  return "";
}

pid_t ThreadGroup(pid_t pid) {
  LW_OS_NOT_SUPPORTED("ThreadGroup()");
  return 0;
}

std::string ProcessName(pid_t pid) {
  LW_OS_NOT_SUPPORTED("ProcessName()");
  return "";
}

bool ProcessPageFaults(pid_t pid, int64_t* minor, int64_t* major,
                       int64_t* child_minor, int64_t* child_major) {
  LW_OS_NOT_SUPPORTED("ProcessPageFaults()");
  return false;
}

int NumOpenFDs() {
  LW_OS_NOT_SUPPORTED("NumOpenFDs");
  return -1;
}

double GetIdleTime() {
  static absl::once_flag once;
  static double idle_time_base = 0;
  absl::call_once(once, [] { idle_time_base = -1.0; });
  return idle_time_base;
}

// ProcMapsIterator

ProcMapsIterator::ProcMapsIterator(pid_t pid) { Init(pid, nullptr); }

ProcMapsIterator::ProcMapsIterator(pid_t pid, Buffer* buffer) {
  Init(pid, buffer);
}

ProcMapsIterator::~ProcMapsIterator() { delete dynamic_buffer_; }

void ProcMapsIterator::Init(pid_t pid, Buffer* buffer) {
  pid_ = pid;
  delete dynamic_buffer_;
  dynamic_buffer_ = nullptr;
  if (buffer == nullptr) buffer = dynamic_buffer_ = new Buffer;
  ibuf_ = stext_ = etext_ = nextline_ = buffer->buf_;
  ebuf_ = buffer->buf_ + Buffer::kBufSize - 1;

  images_.clear();
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* images = static_cast<std::vector<Image>*>(data);
        Image image;
        image.path = info->dlpi_name == nullptr ? "" : info->dlpi_name;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          if (header.p_type != PT_LOAD) continue;
          image.segments.push_back(
              {static_cast<uint64_t>(info->dlpi_addr + header.p_vaddr),
               static_cast<uint64_t>(header.p_memsz),
               static_cast<uint64_t>(header.p_offset)});
        }
        images->push_back(std::move(image));
        return 0;
      },
      &images_);
  // The loader lists the main program first, without a name.
  if (!images_.empty() && images_.front().path.empty()) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0) images_.front().path.assign(path, length);
  }
  current_image_ = static_cast<int>(images_.size()) - 1;
  current_segment_ = -1;
}

bool ProcMapsIterator::Next(uint64_t* start, uint64_t* end, char** flags,
                            uint64_t* offset, int64_t* inode,
                            char** filename) {
  return NextExt(start, end, flags, offset, inode, filename, nullptr);
}

bool ProcMapsIterator::NextExt(uint64_t* start, uint64_t* end, char** flags,
                               uint64_t* offset, int64_t* inode,
                               char** filename, uint64_t* dev) {
  while (current_image_ >= 0) {
    const Image& image = images_[current_image_];
    if (current_segment_ < 0) {
      current_segment_ = static_cast<int>(image.segments.size());
    }
    if (--current_segment_ >= 0) {
      const Segment& segment = image.segments[current_segment_];
      if (start != nullptr) *start = segment.address;
      if (end != nullptr) *end = segment.address + segment.size;
      if (flags != nullptr) *flags = flags_;
      if (offset != nullptr) *offset = segment.offset;
      if (inode != nullptr) *inode = 0;
      if (filename != nullptr) {
        filename_ = image.path;
        *filename = filename_.data();
      }
      if (dev != nullptr) *dev = 0;
      return true;
    }
    --current_image_;
    current_segment_ = -1;
  }
  return false;
}

int ProcMapsIterator::FormatLine(char* buffer, int size, uint64_t start,
                                 uint64_t end, const char* flags,
                                 uint64_t offset, int64_t inode,
                                 const char* filename, uint64_t dev) {
  static constexpr char kExpected[4] = {'r', 'w', 'x', 'p'};
  char shown[4];
  int position = 0;
  if (flags != nullptr) {
    for (; position < 4; ++position) {
      const char c = flags[position];
      shown[position] = c == kExpected[position] ? c : '-';
      if (c == '\0') {
        ++position;
        break;
      }
    }
  }
  if (position < 4) {
    for (; position < 3; ++position) shown[position] = '-';
    shown[3] = 'p';
  }
  if (buffer == nullptr || size <= 0) return 0;
  const int length = absl::SNPrintF(
      buffer, static_cast<size_t>(size),
      "%08x-%08x %c%c%c%c %08x %02x:%02x %-11d %s\n", start, end, shown[0],
      shown[1], shown[2], shown[3], offset, dev / 256, dev % 256, inode,
      filename == nullptr ? "" : filename);
  return length >= 0 && length < size ? length : 0;
}
