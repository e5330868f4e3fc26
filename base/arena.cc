#include "base/arena.h"

#include <unistd.h>

#include <cstring>
#include <new>
#include <numeric>

#include "absl/log/check.h"

namespace {

// The system page size, read once.
size_t PageSize() {
  static const size_t page_size = static_cast<size_t>(getpagesize());
  return page_size;
}

size_t RoundUp(size_t size, size_t multiple) {
  return (size + multiple - 1) / multiple * multiple;
}

void ReleaseBlock(const BaseArena::AllocatedBlock& block) {
  if (block.alignment <= 16) {
    ::operator delete(block.mem);
  } else {
    ::operator delete(block.mem, std::align_val_t(block.alignment));
  }
}

}  // namespace

BaseArena::BaseArena(char* first_block, size_t orig_block_size,
                     bool align_to_page)
    : block_size_(orig_block_size),
      first_block_externally_owned_(first_block != nullptr),
      page_aligned_(align_to_page) {
  CHECK(block_size_ > static_cast<size_t>(kDefaultAlignment))
      << "orig_block_size = " << orig_block_size;
  const size_t kPageSize = PageSize();
  if (page_aligned_) {
    CHECK(kPageSize > 0 && 0 == (kPageSize & (kPageSize - 1)))
        << "kPageSize[ " << kPageSize << "] is not "
        << "correctly initialized: not a power of 2.";
  }
  if (first_block != nullptr) {
    CHECK(!page_aligned_ ||
          (reinterpret_cast<uintptr_t>(first_block) & (kPageSize - 1)) == 0);
    first_blocks_[0] = {first_block, block_size_, 0};
  } else {
    if (page_aligned_) {
      CHECK((block_size_ & (kPageSize - 1)) == 0U)
          << "A page-aligned arena needs a block size that is a multiple of "
             "the page size "
          << kPageSize << "; got " << block_size_ << ".";
    }
    blocks_alloced_ = 0;  // AllocNewBlock records block 0
    AllocNewBlock(block_size_, page_aligned_ ? kPageSize : 0);
  }
  Reset();
}

BaseArena::~BaseArena() {
  FreeBlocks();
  if (!first_block_externally_owned_) ReleaseBlock(first_blocks_[0]);
}

void BaseArena::Reset() {
  FreeBlocks();
  freestart_ = first_blocks_[0].mem;
  remaining_ = first_blocks_[0].size;
  last_alloc_ = nullptr;
  bytes_allocated_ = block_size_;
  CHECK(SatisfyAlignment(kDefaultAlignment));
}

void BaseArena::FreeBlocks() {
  for (int i = 1; i < blocks_alloced_; ++i) ReleaseBlock(first_blocks_[i]);
  blocks_alloced_ = 1;
  if (overflow_blocks_ != nullptr) {
    for (const AllocatedBlock& block : *overflow_blocks_) ReleaseBlock(block);
    delete overflow_blocks_;
    overflow_blocks_ = nullptr;
  }
}

bool BaseArena::SatisfyAlignment(size_t alignment) {
  const size_t overage =
      reinterpret_cast<uintptr_t>(freestart_) & (alignment - 1);
  if (overage > 0) {
    const size_t waste = alignment - overage;
    if (waste >= remaining_) return false;
    freestart_ += waste;
    remaining_ -= waste;
  }
  return true;
}

void BaseArena::MakeNewBlock(size_t alignment) {
  AllocatedBlock* block = AllocNewBlock(block_size_, alignment);
  freestart_ = block->mem;
  remaining_ = block->size;
  CHECK(SatisfyAlignment(alignment));
}

BaseArena::AllocatedBlock* BaseArena::AllocNewBlock(size_t size,
                                                    size_t alignment) {
  AllocatedBlock* block;
  if (blocks_alloced_ < kFirstBlocks) {
    block = &first_blocks_[blocks_alloced_++];
  } else {
    if (overflow_blocks_ == nullptr) {
      overflow_blocks_ = new std::vector<AllocatedBlock>;
    }
    overflow_blocks_->resize(overflow_blocks_->size() + 1);
    block = &overflow_blocks_->back();
  }

  const size_t kPageSize = PageSize();
  size_t adjusted_alignment;
  if (page_aligned_) {
    adjusted_alignment = std::lcm(alignment > 0 ? alignment : 1, kPageSize);
  } else if (alignment <= 1) {
    adjusted_alignment = 1;
  } else if (alignment == static_cast<size_t>(kDefaultAlignment)) {
    adjusted_alignment = kDefaultAlignment;
  } else {
    adjusted_alignment = std::lcm(alignment, size_t{kDefaultAlignment});
  }
  CHECK(adjusted_alignment <= 1U << 20)
      << "Alignment on boundaries greater than 1MB not supported.";

  if (adjusted_alignment <= 16) {
    block->mem = static_cast<char*>(::operator new(size));
  } else {
    if (adjusted_alignment < size) size = RoundUp(size, adjusted_alignment);
    if (page_aligned_) size = RoundUp(size, kPageSize);
    block->mem = static_cast<char*>(
        ::operator new(size, std::align_val_t(adjusted_alignment)));
  }
  block->size = size;
  block->alignment = adjusted_alignment;
  bytes_allocated_ += size;
  return block;
}

void* BaseArena::GetMemoryFallback(size_t size, size_t alignment) {
  if (size == 0) return nullptr;
  CHECK(alignment > 0 && 0 == (alignment & (alignment - 1)));

  // Large requests get a block of their own, so that they never waste the
  // tail of the current block.
  if (block_size_ == 0 || size > block_size_ / 4) {
    return AllocNewBlock(size, alignment)->mem;
  }

  const size_t overage =
      reinterpret_cast<uintptr_t>(freestart_) & (alignment - 1);
  if (overage > 0) {
    const size_t waste = alignment - overage;
    if (waste >= remaining_) {
      MakeNewBlock(alignment);
    } else {
      freestart_ += waste;
      remaining_ -= waste;
      if (remaining_ < size) MakeNewBlock(alignment);
    }
  } else if (remaining_ < size) {
    MakeNewBlock(alignment);
  }

  CHECK_LE(size, remaining_);
  remaining_ -= size;
  last_alloc_ = freestart_;
  freestart_ += size;
  return last_alloc_;
}

bool BaseArena::AdjustLastAlloc(void* last_alloc, size_t new_size) {
  if (last_alloc == nullptr || last_alloc != last_alloc_) return false;
  char* const block_end = freestart_ + remaining_;
  if (new_size > static_cast<size_t>(block_end - last_alloc_)) return false;
  freestart_ = last_alloc_ + new_size;
  remaining_ = block_end - freestart_;
  return true;
}

void BaseArena::ReturnMemory(void* memory, size_t size) {
  if (memory == nullptr || memory != last_alloc_) return;
  if (static_cast<size_t>(freestart_ - last_alloc_) != size) return;
  remaining_ += size;
  freestart_ = last_alloc_;
}

char* BaseArena::ReallocInPlaceOrGrow(char* memory, size_t old_size,
                                      size_t new_size) {
  if (AdjustLastAlloc(memory, new_size)) return memory;
  if (old_size >= new_size) return memory;
  char* resized = static_cast<char*>(GetMemory(new_size, 1));
  if (old_size > 0) std::memcpy(resized, memory, old_size);
  return resized;
}

int BaseArena::block_count() const {
  return blocks_alloced_ +
         (overflow_blocks_ != nullptr ? static_cast<int>(overflow_blocks_->size())
                                      : 0);
}

const BaseArena::AllocatedBlock* BaseArena::IndexToBlock(int64_t index) const {
  if (index < kFirstBlocks) return &first_blocks_[index];
  CHECK(overflow_blocks_ != nullptr);
  const int64_t index_in_overflow_blocks = index - kFirstBlocks;
  CHECK(static_cast<size_t>(index_in_overflow_blocks) <
        overflow_blocks_->size());
  return &(*overflow_blocks_)[index_in_overflow_blocks];
}

void SafeArena::Reset() {
  absl::MutexLock lock(&mutex_);
  BaseArena::Reset();
}

char* SafeArena::Alloc(size_t size) {
  absl::MutexLock lock(&mutex_);
  return static_cast<char*>(GetMemory(size, 1));
}

char* SafeArena::Realloc(char* memory, size_t old_size, size_t new_size) {
  char* resized;
  {
    absl::MutexLock lock(&mutex_);
    if (AdjustLastAlloc(memory, new_size)) return memory;
    if (old_size >= new_size) return memory;
    resized = static_cast<char*>(GetMemory(new_size, 1));
  }
  if (old_size > 0) std::memcpy(resized, memory, old_size);
  return resized;
}

void SafeArena::Free(void* memory, size_t size) {
  absl::MutexLock lock(&mutex_);
  ReturnMemory(memory, size);
}
