// Block arenas: bump allocation from a list of memory blocks. Nothing is
// freed one by one (except the most recent allocation); Reset or
// destruction releases everything at once.
//
//   UnsafeArena arena(32768);
//   char* text = arena.Alloc(n);
//   Foo* foo = new (arena.GetMemory(sizeof(Foo), alignof(Foo))) Foo;
//   base::DeleteInArena(&arena, foo);
#ifndef BASE_ARENA_H_
#define BASE_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/base/optimization.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

class BaseArena {
 public:
  // A block the arena holds. Blocks of alignment 16 or less come from the
  // plain allocator, others from the aligned one.
  struct AllocatedBlock {
    char* mem;
    size_t size;
    size_t alignment;
  };

  static constexpr int kDefaultAlignment = 8;

  BaseArena(const BaseArena&) = delete;
  BaseArena& operator=(const BaseArena&) = delete;
  virtual ~BaseArena();

  // Frees every block but the first and makes all of it reusable.
  virtual void Reset();

  virtual char* SlowAlloc(size_t size) = 0;
  virtual void SlowFree(void* memory, size_t size) = 0;
  virtual char* SlowRealloc(char* memory, size_t old_size,
                            size_t new_size) = 0;

  virtual BaseArena* arena() { return this; }

  // `size` bytes aligned to `alignment` (a power of two, at most 1 MiB
  // including the page alignment of page-aligned arenas); null for size 0.
  void* GetMemory(size_t size, size_t alignment) {
    if (ABSL_PREDICT_TRUE(size > 0 && alignment == 1 && size <= remaining_)) {
      remaining_ -= size;
      last_alloc_ = freestart_;
      freestart_ += size;
      return last_alloc_;
    }
    return GetMemoryFallback(size, alignment);
  }

  size_t block_size() const { return block_size_; }
  // The total size of the blocks held.
  size_t bytes_allocated() const { return bytes_allocated_; }
  int block_count() const;
  // Block `index`: the first 16 sit in a table, the rest in overflow_blocks_.
  const AllocatedBlock* IndexToBlock(int64_t index) const;

 protected:
  // `first_block` (may be null) stays the caller's and is used as block 0
  // with `orig_block_size` bytes; page-aligned arenas need it page-aligned.
  BaseArena(char* first_block, size_t orig_block_size, bool align_to_page);

  void* GetMemoryFallback(size_t size, size_t alignment);
  // Grows or shrinks the most recent allocation in place when it is
  // `last_alloc` and the current block has room.
  bool AdjustLastAlloc(void* last_alloc, size_t new_size);
  // Gives back the most recent allocation when it ends at the next free
  // byte; does nothing otherwise.
  void ReturnMemory(void* memory, size_t size);
  char* ReallocInPlaceOrGrow(char* memory, size_t old_size, size_t new_size);

 private:
  static constexpr int kFirstBlocks = 16;

  void MakeNewBlock(size_t alignment);
  AllocatedBlock* AllocNewBlock(size_t size, size_t alignment);
  bool SatisfyAlignment(size_t alignment);
  void FreeBlocks();

  size_t bytes_allocated_ = 0;
  size_t remaining_ = 0;
  size_t block_size_;
  char* freestart_ = nullptr;
  char* last_alloc_ = nullptr;
  std::vector<AllocatedBlock>* overflow_blocks_ = nullptr;
  const bool first_block_externally_owned_;
  const bool page_aligned_;
  uint8_t blocks_alloced_ = 1;
  AllocatedBlock first_blocks_[kFirstBlocks];
};

// An arena for one thread at a time.
class UnsafeArena : public BaseArena {
 public:
  explicit UnsafeArena(size_t block_size)
      : BaseArena(nullptr, block_size, false) {}
  UnsafeArena(size_t block_size, bool align_to_page)
      : BaseArena(nullptr, block_size, align_to_page) {}
  UnsafeArena(char* first_block, size_t block_size)
      : BaseArena(first_block, block_size, false) {}
  UnsafeArena(char* first_block, size_t block_size, bool align_to_page)
      : BaseArena(first_block, block_size, align_to_page) {}

  char* Alloc(size_t size) { return static_cast<char*>(GetMemory(size, 1)); }
  // In place when possible; otherwise new memory with the old bytes copied
  // (a shrink keeps the old memory).
  char* Realloc(char* memory, size_t old_size, size_t new_size) {
    return ReallocInPlaceOrGrow(memory, old_size, new_size);
  }
  void Free(void* memory, size_t size) { ReturnMemory(memory, size); }

  char* SlowAlloc(size_t size) override { return Alloc(size); }
  void SlowFree(void* memory, size_t size) override { Free(memory, size); }
  char* SlowRealloc(char* memory, size_t old_size, size_t new_size) override {
    return Realloc(memory, old_size, new_size);
  }
};

// An arena whose operations are serialised on a mutex.
class SafeArena : public BaseArena {
 public:
  explicit SafeArena(size_t block_size)
      : BaseArena(nullptr, block_size, false) {}
  SafeArena(char* first_block, size_t block_size)
      : BaseArena(first_block, block_size, false) {}

  void Reset() override ABSL_LOCKS_EXCLUDED(mutex_);
  char* Alloc(size_t size) ABSL_LOCKS_EXCLUDED(mutex_);
  char* Realloc(char* memory, size_t old_size, size_t new_size)
      ABSL_LOCKS_EXCLUDED(mutex_);
  void Free(void* memory, size_t size) ABSL_LOCKS_EXCLUDED(mutex_);

  char* SlowAlloc(size_t size) override { return Alloc(size); }
  void SlowFree(void* memory, size_t size) override { Free(memory, size); }
  char* SlowRealloc(char* memory, size_t old_size, size_t new_size) override {
    return Realloc(memory, old_size, new_size);
  }

 private:
  absl::Mutex mutex_;
};

namespace base {

// Destroys an object that lives in `arena` and gives its bytes back when it
// was the arena's most recent allocation.
template <typename T>
void DeleteInArena(UnsafeArena* arena, T* object) {
  if (object == nullptr) return;
  object->~T();
  arena->Free(object, sizeof(T));
}

}  // namespace base

#endif  // BASE_ARENA_H_
