// Recycled memory for objects of a few fixed sizes that one owner makes
// and drops at a high rate (the hypotheses and groups of a beam search):
// a freed block waits on the free list of its size for the next object of
// that size instead of going back to the heap. Not thread-safe: the owner
// and everything holding its blocks run on one thread at a time.
//
//   BlockPool* pool = BlockPool::New();
//   auto group = std::allocate_shared<Group>(PoolAllocator<Group>(pool));
//   ...
//   pool->Release();  // instead of delete; blocks still out stay valid
#ifndef NLP_CORVIN_BASE_BLOCK_POOL_H_
#define NLP_CORVIN_BASE_BLOCK_POOL_H_

#include <cstddef>
#include <new>
#include <vector>

namespace corvin_base {

class BlockPool {
 public:
  static BlockPool* New() { return new BlockPool; }

  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  void* Allocate(size_t bytes) {
    ++out_;
    FreeBlock*& head = FreeListOf(bytes);
    if (head == nullptr) {
      return ::operator new(bytes < sizeof(FreeBlock) ? sizeof(FreeBlock)
                                                      : bytes);
    }
    FreeBlock* block = head;
    head = block->next;
    return block;
  }

  // `bytes` as given to the `Allocate` that returned `block`.
  void Deallocate(void* block, size_t bytes) {
    --out_;
    if (released_) {
      ::operator delete(block);
      if (out_ == 0) delete this;
      return;
    }
    FreeBlock*& head = FreeListOf(bytes);
    head = new (block) FreeBlock{head};
  }

  // Ends the owner's use: the pool goes now, or with the last block out.
  void Release() {
    released_ = true;
    if (out_ == 0) delete this;
  }

  // Blocks handed out and not yet given back.
  size_t out() const { return out_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    size_t bytes;
    FreeBlock* head;
  };

  BlockPool() = default;
  ~BlockPool() {
    for (FreeBlock*& head : small_) FreeAll(&head);
    for (SizeClass& size_class : classes_) FreeAll(&size_class.head);
  }

  static void FreeAll(FreeBlock** head) {
    while (*head != nullptr) {
      FreeBlock* block = *head;
      *head = block->next;
      ::operator delete(block);
    }
  }

  // Small sizes, in steps of a word, are found by their size; the rare
  // larger ones by a search of the few there are.
  FreeBlock*& FreeListOf(size_t bytes) {
    if (bytes % kStep == 0 && bytes / kStep < kSmallSteps) return small_[bytes / kStep];
    for (SizeClass& size_class : classes_) {
      if (size_class.bytes == bytes) return size_class.head;
    }
    classes_.push_back({bytes, nullptr});
    return classes_.back().head;
  }

  static constexpr size_t kStep = sizeof(void*);
  static constexpr size_t kSmallSteps = 129;  // up to 1 KiB
  FreeBlock* small_[kSmallSteps] = {};
  std::vector<SizeClass> classes_;
  size_t out_ = 0;
  bool released_ = false;
};

// A standard allocator over a pool, for containers, `std::allocate_shared`
// and the control blocks of `std::shared_ptr`; without a pool it takes
// from the heap.
template <typename T>
class PoolAllocator {
 public:
  using value_type = T;

  explicit PoolAllocator(BlockPool* pool = nullptr) : pool_(pool) {}
  template <typename U>
  PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool()) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    return static_cast<T*>(pool_ != nullptr ? pool_->Allocate(bytes)
                                            : ::operator new(bytes));
  }
  void deallocate(T* p, size_t n) {
    if (pool_ != nullptr) {
      pool_->Deallocate(p, n * sizeof(T));
    } else {
      ::operator delete(p);
    }
  }

  BlockPool* pool() const { return pool_; }

  template <typename U>
  bool operator==(const PoolAllocator<U>& other) const {
    return pool_ == other.pool();
  }
  template <typename U>
  bool operator!=(const PoolAllocator<U>& other) const {
    return pool_ != other.pool();
  }

 private:
  BlockPool* pool_;
};

}  // namespace corvin_base

#endif  // NLP_CORVIN_BASE_BLOCK_POOL_H_
