// Owned byte regions with a window that can shrink from either end, optional
// page locking and zero-copy hand-over to absl::Cord. The concrete classes
// differ only in where the bytes come from and how they are released.
#ifndef STRINGS_MEMBLOCK_H_
#define STRINGS_MEMBLOCK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/cord.h"

// How many release units one madvise (munmap) call may cover when a mapped
// block is given back; 0 means one call for the whole region.
ABSL_DECLARE_FLAG(uint64_t, mmappedmemblock_madvdontneed_pages_per_call);
ABSL_DECLARE_FLAG(uint64_t, mmappedmemblock_munmap_pages_per_call);

namespace VANTRx_strings {

class MemBlock {
 public:
  struct Stats {
    int64_t kind;  // always -1
    size_t bytes;  // allocated length plus the block object
  };

  // A block of `size` bytes; sizes whose block object and bytes fit one
  // allocator size class come in a single allocation.
  static std::unique_ptr<MemBlock> New(size_t size);

  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;
  virtual ~MemBlock() = default;

  // Locks the region's pages in RAM from its start, `chunk` bytes per mlock
  // call (0: all at once), up to `limit` bytes (negative: the whole region).
  // With `allow_partial`, running out of lockable memory shrinks the calls
  // and keeps what was locked; the result then tells whether anything is.
  virtual bool MLockGeneral(bool allow_partial, size_t chunk, int64_t limit);
  virtual void MUnlock();
  virtual Stats GetStats() const;

  char* data() const { return data_; }
  size_t length() const { return length_; }
  char* orig_data() const { return orig_data_; }

  // Shrink the visible window; n must not exceed length().
  void DiscardPrefix(size_t n);
  void DiscardSuffix(size_t n);

 protected:
  MemBlock(char* data, size_t length)
      : data_(data), length_(length), orig_data_(data), orig_length_(length) {}

  size_t orig_length() const { return orig_length_; }

 private:
  char* data_;
  size_t length_;
  char* orig_data_;
  size_t orig_length_;
  size_t locked_ = 0;
};

// Bytes from new[].
class NewedMemBlock : public MemBlock {
 public:
  explicit NewedMemBlock(size_t size) : MemBlock(new char[size], size) {}
  // Adopts an array allocated with new[].
  NewedMemBlock(char* data, size_t size) : MemBlock(data, size) {}
  ~NewedMemBlock() override;
};

// Bytes from malloc.
class MallocedMemBlock : public MemBlock {
 public:
  explicit MallocedMemBlock(size_t size);
  // Adopts memory allocated with malloc.
  MallocedMemBlock(void* data, size_t size)
      : MemBlock(static_cast<char*>(data), size) {}
  ~MallocedMemBlock() override;
};

// Bytes aligned to `alignment` (a power of two, or 0). Running out of
// memory is fatal.
class AlignedMemBlock : public MemBlock {
 public:
  AlignedMemBlock(size_t size, size_t alignment);
  ~AlignedMemBlock() override;
};

// The bytes of a heap string, which the block owns.
class StringDataMemBlock : public MemBlock {
 public:
  explicit StringDataMemBlock(std::string* s)
      : MemBlock(s->data(), s->size()), string_(s) {}
  ~StringDataMemBlock() override;

 private:
  std::string* string_;
};

// An existing memory mapping, given back with madvise and munmap in stages
// (see the flags above) when the block is destroyed.
class MMappedMemBlock : public MemBlock {
 public:
  MMappedMemBlock(void* address, size_t length);
  ~MMappedMemBlock() override;

  // Bytes of all live mapped blocks.
  static uint64_t TotalMappedBytes();
};

// Memory owned elsewhere; destroying the block releases nothing.
class NoCleanupMemBlock : public MemBlock {
 public:
  NoCleanupMemBlock(const void* data, size_t length)
      : MemBlock(static_cast<char*>(const_cast<void*>(data)), length) {}
};

// A cord over the block's window that destroys the block when the cord lets
// go of the bytes; nothing is copied.
absl::Cord CordFromMemBlock(std::unique_ptr<const MemBlock> block);

// Releasers for external memory handed to byte sinks; each accepts null.
void NoopReleaser(void* arg);
void DeleteMemBlock(void* block);  // a MemBlock*
void DeleteString(void* s);        // a std::string*
void DeleteCharArray(void* array);  // from new[]

}  // namespace VANTRx_strings

#endif  // STRINGS_MEMBLOCK_H_
