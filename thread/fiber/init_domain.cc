#include "thread/fiber/init_domain.h"

#include <errno.h>
#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "absl/base/internal/sysinfo.h"
#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "base/once.h"
#include "base/scheduling/domain.h"
#include "thread/fiber/ordered_scheduler.h"
#include "thread/fiber/pthread_domain.h"

ABSL_FLAG(int32_t, fibers_default_domain_concurrency, -1, "");
ABSL_FLAG(bool, fibers_increase_thread_rlimit, true, "");
// Their kinds never exist here, so nothing depends on these.
ABSL_FLAG(bool, fibers_use_futex_domain, false, "");
ABSL_FLAG(bool, fibers_experimental_use_swg_domain, false, "");
ABSL_FLAG(bool, fibers_use_pthread_compatibility_mode, false, "");

namespace thread {
namespace {

constexpr rlim_t kWantedProcessLimit = 131072;

std::atomic<uint32_t> init_domain_once{0};
base::scheduling::Domain* default_domain = nullptr;
base::scheduling::Scheduler* default_root_scheduler = nullptr;

std::atomic<int (*)()> cpu_count_for_testing{nullptr};

int CpuCount() {
  int (*fn)() = cpu_count_for_testing.load(std::memory_order_acquire);
  return fn != nullptr ? fn() : absl::base_internal::NumCPUs();
}

void RaiseProcessLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_NPROC, &limit) != 0) {
    LOG(ERROR) << "Unexpected getrlimit() failure: " << strerror(errno);
    return;
  }
  if (limit.rlim_cur < kWantedProcessLimit && limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = std::min(limit.rlim_max, kWantedProcessLimit);
    if (setrlimit(RLIMIT_NPROC, &limit) != 0) {
      LOG(ERROR) << "Unexpected setrlimit() failure: " << strerror(errno);
    }
  }
}

void InitDefaultDomain() {
  if (absl::GetFlag(FLAGS_fibers_increase_thread_rlimit)) RaiseProcessLimit();
  default_domain = CreateCustomDomain(CreateCustomDomainOptions());
  default_root_scheduler = NewRootFIFOScheduler(default_domain);
}

void InitDefaultDomainOnce() {
  if (init_domain_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&init_domain_once,
                                              &InitDefaultDomain);
  }
}

}  // namespace

base::scheduling::Domain* DefaultDomain() {
  InitDefaultDomainOnce();
  return default_domain;
}

base::scheduling::Scheduler* DefaultDomainRootScheduler() {
  InitDefaultDomainOnce();
  return default_root_scheduler;
}

base::scheduling::Domain* CreateCustomDomain(
    const CreateCustomDomainOptions& options) {
  int32_t concurrency = options.concurrency;
  if (concurrency < 0) {
    concurrency = absl::GetFlag(FLAGS_fibers_default_domain_concurrency);
  }
  if (concurrency < 0) {
    const int n = CpuCount();
    concurrency = n + n / 10;
  }
  const bool compatibility =
      absl::GetFlag(FLAGS_fibers_use_pthread_compatibility_mode);
  std::string kind;
  base::scheduling::Domain* (*factory)(absl::string_view, int);
  if (FutexDomainAvailable() && absl::GetFlag(FLAGS_fibers_use_futex_domain)) {
    kind = "futex";
    factory = &NewFutexDomain;
  } else if (SwgDomainAvailable() &&
             absl::GetFlag(FLAGS_fibers_experimental_use_swg_domain)) {
    kind = "swg";
    factory = &NewSwgDomain;
  } else if (SwitchToDomainAvailable() && !compatibility) {
    kind = "switchto";
    factory = &NewSwitchToDomain;
  } else if (FutexDomainAvailable() && !compatibility) {
    kind = "futex";
    factory = &NewFutexDomain;
  } else {
    kind = "pthread";
    factory = &NewPthreadDomain;
  }
  const std::string name = options.name.empty() ? "default" : options.name;
  const std::string prefix = absl::StrCat(kind, "-", name);
  LOG(INFO) << "Fiber init: default domain = " << kind
            << ", concurrency = " << concurrency << ", prefix = " << prefix;
  return factory(prefix, concurrency);
}

base::scheduling::Domain* NewPthreadDomain(absl::string_view name,
                                           int concurrency) {
  return new internal::PthreadDomain(name, concurrency);
}

bool FutexDomainAvailable() { return false; }
bool SwgDomainAvailable() { return false; }
bool SwitchToDomainAvailable() { return false; }

base::scheduling::Domain* NewFutexDomain(absl::string_view, int) {
  return nullptr;
}
base::scheduling::Domain* NewSwgDomain(absl::string_view, int) {
  return nullptr;
}
base::scheduling::Domain* NewSwitchToDomain(absl::string_view, int) {
  return nullptr;
}

namespace internal {

void SetCpuCountForTesting(int (*cpu_count)()) {
  cpu_count_for_testing.store(cpu_count, std::memory_order_release);
}

}  // namespace internal
}  // namespace thread
