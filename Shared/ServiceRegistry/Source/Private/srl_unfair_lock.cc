#include "Shared/ServiceRegistry/Source/Private/srl_unfair_lock.h"

#include "absl/log/check.h"

void VANTRx_SRLUnfairLock::AssertOwned() const {
  CHECK(owner_.load(std::memory_order_relaxed) == std::this_thread::get_id())
      << "the registry lock is not held by this thread";
}
