// Per-thread storage: every thread gets one block of pointer-sized slots, and
// each per-thread variable of the program owns one slot, named by a key word.
//
// The calling thread's block is found without a platform call on the common
// path: a process-wide table maps stack pages to the block of the thread that
// owns the page. Only on a table miss is the platform's thread key consulted.
// At thread exit the slot destructors run, the thread's table entries are
// purged and the block is freed.
//
// Declaring a variable (in a .cc file):
//   PER_THREAD_VARIABLE(MyState, my_state);
//   ThreadLocal_my_state().pointer();    // creates the object on first use
//   ThreadLocal_my_state::Query();       // null when absent; never allocates
#ifndef BASE_PER_THREAD_H_
#define BASE_PER_THREAD_H_

#include <atomic>
#include <cstdint>
#include <utility>

#include "absl/base/attributes.h"
#include "absl/base/const_init.h"
#include "absl/debugging/leak_check.h"

class PerThread {
 public:
  static constexpr int kPerThreadSlots = 512;
  static constexpr int kPerThreadBytes = kPerThreadSlots * sizeof(void*);

  // Maps one stack page to the block of the thread owning it. `page` 0 is
  // empty; 1 marks an entry being written or purged.
  struct CacheEntry {
    std::atomic<int64_t> page;
    std::atomic<void*> data;
  };
  static constexpr int kCacheEntries = 4096;  // 1024 buckets of 4 entries

  // Hands out a slot for `*key` unless another thread already did; callers
  // test `*key` for 0 first. Afterwards `*key` holds the slot's byte offset.
  // Dies with "too many PerThread keys in use" once all slots are taken.
  static void AllocateInternal(std::atomic<int>* key,
                               void (*destructor)(void*));

  // The calling thread's block, created zero-filled when `create` is true;
  // null when `create` is false and the thread has none yet.
  ABSL_ATTRIBUTE_ALWAYS_INLINE static void* Data(bool create) {
    const uintptr_t address =
        reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const int64_t page = static_cast<int64_t>(address) >> 12;
    const uint32_t offset = (static_cast<uint32_t>(address >> 12) +
                             static_cast<uint32_t>(address >> 17)) &
                            0xFFC0;
    CacheEntry* bucket = reinterpret_cast<CacheEntry*>(
        reinterpret_cast<char*>(per_thread_cache) + offset);
    if (bucket[0].page.load(std::memory_order_relaxed) == page) {
      return bucket[0].data.load(std::memory_order_relaxed);
    }
    if (bucket[1].page.load(std::memory_order_relaxed) == page) {
      return bucket[1].data.load(std::memory_order_relaxed);
    }
    return DataSlowPathNonTLS(create, 2, page, bucket);
  }

  // The slot of `key` (a non-zero key word) in `block`.
  static void** Slot(void* block, int key) {
    return reinterpret_cast<void**>(static_cast<char*>(block) + key);
  }

  // The lookup behind Data() when the first `first_entry` entries of
  // `bucket` did not match `page`.
  static void* DataSlowPathNonTLS(bool create, int first_entry, int64_t page,
                                  CacheEntry* bucket);

  // Alternative slow path over the static block per_thread_data: writes the
  // block's own address into its first word and stores it under the
  // platform key for the calling thread. Returns the block. Nothing calls
  // it; thread exit clears that first word and keeps the block.
  static void* DataSlowPathTLS();

  // Creates the platform key on first call.
  struct ModuleInit {
    ModuleInit() { Init(); }
    static void Init();
  };

  // Thread exit: runs the slot destructors, purges the thread's table
  // entries and frees the block.
  static void KeyDest(void** block);

  // Creating accessor of a per-thread object of type T: a T made from
  // `args` (value-initialised without) on first use, destroyed by
  // `destructor` at thread exit.
  template <typename T, typename... Args>
  static T* GetOrCreate(std::atomic<int>* key, void (*destructor)(void*),
                        Args&&... args) {
    if (key->load(std::memory_order_acquire) == 0) {
      AllocateInternal(key, destructor);
    }
    void** slot = Slot(Data(true), key->load(std::memory_order_relaxed));
    if (*slot == nullptr) {
      *slot = absl::IgnoreLeak(new T(std::forward<Args>(args)...));
    }
    return static_cast<T*>(*slot);
  }

  // Query accessor: the object, or null when the variable has no slot yet or
  // the thread has no block or no object. Never allocates.
  template <typename T>
  static T* Query(const std::atomic<int>* key) {
    const int k = key->load(std::memory_order_acquire);
    if (k == 0) return nullptr;
    void* block = Data(false);
    if (block == nullptr) return nullptr;
    return static_cast<T*>(*Slot(block, k));
  }

  // Stack-page table: 1024 buckets of 4 entries.
  static CacheEntry per_thread_cache[kCacheEntries];

  // The static block of DataSlowPathTLS.
  static void* per_thread_data[kPerThreadSlots];

 private:
  static ModuleInit module_init;
};

// Declares the per-thread variable `name` of type `Type`: its key word
// `s_key_<name>` and the accessor type `ThreadLocal_<name>`.
#define PER_THREAD_VARIABLE(Type, name)                                    \
  ABSL_CONST_INIT std::atomic<int> s_key_##name{0};                        \
  struct ThreadLocal_##name {                                              \
    Type* pointer() {                                                      \
      return ::PerThread::GetOrCreate<Type>(&s_key_##name, &Destructor);   \
    }                                                                      \
    static Type* Query() { return ::PerThread::Query<Type>(&s_key_##name); } \
    static void Destructor(void* p) { delete static_cast<Type*>(p); }      \
  }

#endif  // BASE_PER_THREAD_H_
