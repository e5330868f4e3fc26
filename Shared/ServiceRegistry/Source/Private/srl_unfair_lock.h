// The registry's lock: non-recursive, and able to check that the calling
// thread holds it.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_UNFAIR_LOCK_H_
#define SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_UNFAIR_LOCK_H_

#include <atomic>
#include <mutex>
#include <thread>

class VANTRx_SRLUnfairLock {
 public:
  VANTRx_SRLUnfairLock() = default;
  VANTRx_SRLUnfairLock(const VANTRx_SRLUnfairLock&) = delete;
  VANTRx_SRLUnfairLock& operator=(const VANTRx_SRLUnfairLock&) = delete;

  void lock() {
    mutex_.lock();
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void unlock() {
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  // Stops the process when the calling thread does not hold the lock.
  void AssertOwned() const;

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};

#endif  // SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_UNFAIR_LOCK_H_
