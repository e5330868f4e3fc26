// A 32-bit lock for very short critical sections. A thread that cannot take
// it spins briefly, then yields the processor between attempts, so a holder
// that was descheduled gets to run instead of being starved by spinners.

#ifndef UTIL_CACHE_SPIN_LOCK_H_
#define UTIL_CACHE_SPIN_LOCK_H_

#include <atomic>
#include <cstdint>
#include <thread>

namespace util {
namespace cache {

class SpinLock {
 public:
  SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void Lock() {
    for (int spins = 0;; ++spins) {
      if (state_.load(std::memory_order_relaxed) == 0 &&
          state_.exchange(1, std::memory_order_acquire) == 0) {
        return;
      }
      if (spins >= kSpinsBeforeYield) std::this_thread::yield();
    }
  }

  void Unlock() { state_.store(0, std::memory_order_release); }

 private:
  static constexpr int kSpinsBeforeYield = 64;

  std::atomic<uint32_t> state_{0};
};

// Holds a SpinLock for the life of the object.
class SpinLockHolder {
 public:
  explicit SpinLockHolder(SpinLock* lock) : lock_(lock) { lock_->Lock(); }
  ~SpinLockHolder() { lock_->Unlock(); }
  SpinLockHolder(const SpinLockHolder&) = delete;
  SpinLockHolder& operator=(const SpinLockHolder&) = delete;

 private:
  SpinLock* lock_;
};

}  // namespace cache
}  // namespace util

#endif  // UTIL_CACHE_SPIN_LOCK_H_
