// The process-wide default scheduling domain and the choice of a domain's
// kind. Only the pthread kind exists here; the futex, "swg" and "switchto"
// kinds are reported unavailable.
#ifndef THREAD_FIBER_INIT_DOMAIN_H_
#define THREAD_FIBER_INIT_DOMAIN_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(int32_t, fibers_default_domain_concurrency);
ABSL_DECLARE_FLAG(bool, fibers_increase_thread_rlimit);
ABSL_DECLARE_FLAG(bool, fibers_use_futex_domain);
ABSL_DECLARE_FLAG(bool, fibers_experimental_use_swg_domain);
ABSL_DECLARE_FLAG(bool, fibers_use_pthread_compatibility_mode);

namespace base {
namespace scheduling {
class Domain;
class Scheduler;
}  // namespace scheduling
}  // namespace base

namespace thread {

struct CreateCustomDomainOptions {
  // Empty means "default".
  std::string name;
  // Negative means the process default.
  int32_t concurrency = -1;
};

// Created on first use, with a root FIFO scheduler; never destroyed.
// Raises the process-count soft limit first when
// fibers_increase_thread_rlimit is set.
base::scheduling::Domain* DefaultDomain();
// The default domain's root scheduler.
base::scheduling::Scheduler* DefaultDomainRootScheduler();

base::scheduling::Domain* CreateCustomDomain(
    const CreateCustomDomainOptions& options);

base::scheduling::Domain* NewPthreadDomain(absl::string_view name,
                                           int concurrency);

bool FutexDomainAvailable();
bool SwgDomainAvailable();
bool SwitchToDomainAvailable();
// Null: these kinds do not exist here.
base::scheduling::Domain* NewFutexDomain(absl::string_view name,
                                         int concurrency);
base::scheduling::Domain* NewSwgDomain(absl::string_view name,
                                       int concurrency);
base::scheduling::Domain* NewSwitchToDomain(absl::string_view name,
                                            int concurrency);

namespace internal {

// The CPU count that a negative concurrency is derived from; tests replace
// it. Null restores Abseil's count.
void SetCpuCountForTesting(int (*cpu_count)());

}  // namespace internal
}  // namespace thread

#endif  // THREAD_FIBER_INIT_DOMAIN_H_
