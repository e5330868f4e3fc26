#include "base/per_thread.h"

#include <pthread.h>

#include <cstring>

#include "absl/base/config.h"
#include "absl/base/internal/low_level_alloc.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"

#ifdef ABSL_HAVE_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Guards next_free_key and the destructor table. Kernel-only scheduling: the
// holder only does a few stores or copies the table.
ABSL_CONST_INIT absl::base_internal::SpinLock key_lock(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
// Slot 0 is never handed out, so a key word of 0 always means "no slot".
int next_free_key = 1;
void (*destructors[PerThread::kPerThreadSlots])(void*);

// Under it each thread stores its block; 0 means not created yet.
pthread_key_t per_thread_key = 0;
std::atomic<bool> per_thread_key_created{false};

constexpr int kMaxDestructorPasses = 4;

bool SetSlowPathTLS(void* data) {
  return pthread_setspecific(per_thread_key, data) == 0;
}

// Blocks come from mmap'ed memory, which the leak checker does not scan: it
// is told to, so that objects held only by a live thread's slots (the main
// thread's, at exit) are not reported.
void* AllocateBlock() {
  void* block =
      absl::base_internal::LowLevelAlloc::Alloc(PerThread::kPerThreadBytes);
  memset(block, 0, PerThread::kPerThreadBytes);
#ifdef ABSL_HAVE_LEAK_SANITIZER
  __lsan_register_root_region(block, PerThread::kPerThreadBytes);
#endif
  return block;
}

void FreeBlock(void* block) {
#ifdef ABSL_HAVE_LEAK_SANITIZER
  __lsan_unregister_root_region(block, PerThread::kPerThreadBytes);
#endif
  absl::base_internal::LowLevelAlloc::Free(block);
}

}  // namespace

PerThread::CacheEntry PerThread::per_thread_cache[PerThread::kCacheEntries];
void* PerThread::per_thread_data[PerThread::kPerThreadSlots];
PerThread::ModuleInit PerThread::module_init;

void PerThread::ModuleInit::Init() {
  if (per_thread_key_created.load(std::memory_order_acquire)) return;
  absl::base_internal::SpinLockHolder lock(&key_lock);
  // A key of 0 reads as "not created", so such a key is skipped.
  while (per_thread_key == 0) {
    ABSL_RAW_CHECK(pthread_key_create(&per_thread_key, [](void *v) { PerThread::KeyDest(reinterpret_cast<void **>(v)); }) == 0, "");  // NOLINT
  }
  per_thread_key_created.store(true, std::memory_order_release);
}

void PerThread::AllocateInternal(std::atomic<int>* key,
                                 void (*destructor)(void*)) {
  absl::base_internal::SpinLockHolder lock(&key_lock);
  if (key->load(std::memory_order_relaxed) != 0) return;
  ABSL_RAW_CHECK(next_free_key < kPerThreadSlots,
                 "too many PerThread keys in use");
  destructors[next_free_key] = destructor;
  key->store(next_free_key * static_cast<int>(sizeof(void*)),
             std::memory_order_release);
  ++next_free_key;
}

void* PerThread::DataSlowPathNonTLS(bool create, int first_entry,
                                    int64_t page, CacheEntry* bucket) {
  for (int i = first_entry; i < 4; ++i) {
    if (bucket[i].page.load(std::memory_order_relaxed) == page) {
      return bucket[i].data.load(std::memory_order_relaxed);
    }
  }
  ModuleInit::Init();
  CacheEntry* empty = nullptr;
  for (int i = 0; i < 4; ++i) {
    if (bucket[i].page.load(std::memory_order_relaxed) == 0) {
      empty = &bucket[i];
      break;
    }
  }
  void* data = pthread_getspecific(per_thread_key);
  if (data == nullptr && create) {
    data = AllocateBlock();
    ABSL_RAW_CHECK(SetSlowPathTLS(data), "");
  }
  const int64_t sp = page;
  ABSL_RAW_CHECK(sp != 1, "PerThread can't tolerate using page frame 1 in a stack");
  if (empty != nullptr && data != nullptr) {
    int64_t expected = 0;
    if (empty->page.compare_exchange_strong(expected, 1,
                                            std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
      empty->data.store(data, std::memory_order_relaxed);
      empty->page.store(page, std::memory_order_release);
    }
  }
  return data;
}

void* PerThread::DataSlowPathTLS() {
  per_thread_data[0] = per_thread_data;
  ModuleInit::Init();
  ABSL_RAW_CHECK(SetSlowPathTLS(per_thread_data), "");
  return per_thread_data;
}

void PerThread::KeyDest(void** block) {
  if (block == nullptr) return;
  // Keys allocated while the destructors run are not seen by this teardown.
  void (*snapshot[kPerThreadSlots])(void*);
  {
    absl::base_internal::SpinLockHolder lock(&key_lock);
    memcpy(snapshot, destructors, sizeof(snapshot));
  }
  // The platform cleared the key before calling us; destructors that use
  // other per-thread variables must still find the block.
  pthread_setspecific(per_thread_key, block);
  bool ran = true;
  for (int pass = 0; ran && pass < kMaxDestructorPasses; ++pass) {
    ran = false;
    for (int i = 0; i < kPerThreadSlots; ++i) {
      void* value = block[i];
      if (value != nullptr && snapshot[i] != nullptr) {
        block[i] = nullptr;
        snapshot[i](value);
        ran = true;
      }
    }
  }
  pthread_setspecific(per_thread_key, nullptr);
  // A later thread on the same stack memory must never reach the freed block.
  for (CacheEntry& entry : per_thread_cache) {
    if (entry.data.load(std::memory_order_relaxed) == block) {
      std::atomic_thread_fence(std::memory_order_acquire);
      entry.page.store(1, std::memory_order_relaxed);
      entry.data.store(nullptr, std::memory_order_relaxed);
      entry.page.store(0, std::memory_order_release);
    }
  }
  // The static block is not the allocator's to take back.
  if (block == per_thread_data) {
    per_thread_data[0] = nullptr;
    return;
  }
  FreeBlock(block);
}
