// A byte string stored as a chain of blocks. Appends fill the last block and
// add blocks that grow from a starting size to a maximum; whole blocks move
// between buffers without copying, and large runs of a block are shared
// (with other buffers, Cords or any byte sink) through a reference-counted
// block memory instead of being copied.
//
// Readers hold positions into a buffer. A TrackingDataPosition is registered
// with its buffer, which keeps it on the same byte through every removal,
// swap and move; a plain DataPosition is only valid until the buffer next
// loses bytes.
//
//   DataBuffer buffer(1024, 16, 0);
//   buffer.Append("hello world", 11);
//   DataPosition pos(&buffer);
//   std::string word;
//   pos.ReadToString(&word, 5);       // "hello"
//   buffer.RemoveBefore(pos);         // " world" is left
//
// A buffer and its positions are used by one thread at a time; blocks shared
// with others carry atomic counts and may be released on any thread.
#ifndef IOBUFFER_DATA_BUFFER_H_
#define IOBUFFER_DATA_BUFFER_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "absl/strings/string_view.h"
#include "strings/bytestream.h"

class DataBuffer;
class DataPositionBase;
class TrackingDataPosition;
class IOBuffer;
namespace proto2 {
namespace bridge {
class DataBufferOutputStream;
}  // namespace bridge
}  // namespace proto2

// A run of a block at least this share of the block's capacity (in percent)
// is shared rather than copied when it moves to another buffer or sink.
inline constexpr int64_t databuffer_copy_threshold_percent = 75;

// One block of a chain: a memory region [start, limit) holding the data
// [begin, end).
struct DataBufferBlock {
  // The count of the records that share one block memory; absent while the
  // memory has a single user.
  class BlockReference {
   public:
    BlockReference() = default;
    BlockReference(const BlockReference&) = delete;
    BlockReference& operator=(const BlockReference&) = delete;

    bool has_count() const {
      return count_.load(std::memory_order_acquire) != nullptr;
    }
    // Shares `source`'s count, creating it (at 2) when `source` has none.
    void Ref(const BlockReference* source);
    // Drops this reference; true when it was the last user (or had no
    // count), so that the memory is to be given back.
    bool Unref();

   private:
    mutable std::atomic<std::atomic<int64_t>*> count_{nullptr};
  };

  // Release of memory that the buffer allocated: frees the start of the
  // record passed as argument.
  static void ReleaseMemory(void* record);
  // Release of a caller's memory referenced by AppendRawBlock: nothing.
  static void ReleaseRaw(void* unused);

  int64_t length() const { return end - begin; }
  int64_t capacity() const { return limit - start; }
  int64_t room() const { return limit - end; }
  int64_t headroom() const { return begin - start; }
  // Owned, never-shared memory: appends and prepends may write into it.
  bool writable() const {
    return (release == nullptr || release == &ReleaseMemory) &&
           !reference.has_count();
  }
  // Whether a run of `n` bytes of this block is shared rather than copied.
  bool ShouldShare(int64_t n) const {
    return release != &ReleaseRaw &&
           n >= capacity() * databuffer_copy_threshold_percent / 100;
  }
  // Makes this record a second user of `source`'s memory over [p, p + n).
  void InitAlias(const DataBufferBlock* source, const char* p, int64_t n);
  // "[Length: <data bytes> Real length: <capacity>]"
  std::string DebugString() const;

  char* begin = nullptr;
  char* end = nullptr;
  char* start = nullptr;
  char* limit = nullptr;
  // None for an ordinary block of the buffer (start is freed).
  void (*release)(void*) = nullptr;
  void* release_arg = nullptr;
  BlockReference reference;
  DataBufferBlock* next = nullptr;
};

class DataBuffer : public VANTRx_strings::ByteSink {
 public:
  // max_block_size: largest ordinary block (at least 128); prepend_headroom:
  // free bytes in front of the first block an empty buffer allocates;
  // block_size: the first ordinary block's size when in (0, maximum),
  // else the maximum.
  DataBuffer(int max_block_size, int prepend_headroom, int block_size);
  ~DataBuffer() override;

  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // ByteSink.
  void Append(const char* p, size_t n) override {
    DataBufferBlock* last = last_;
    if (last != nullptr && last->writable() &&
        static_cast<size_t>(last->room()) >= n) {
      if (n > 0 && p != last->end) std::copy(p, p + n, last->end);
      last->end += n;
    } else if (n > 0) {
      InternalAppendFallback(p, n);
    } else {
      return;
    }
    length_ += n;
    FixEmptyPositions();
  }
  // Links a block over `data`; `release(arg)` runs when the last user of
  // the bytes goes (at once for empty data).
  void AppendExternalMemory(absl::string_view data, void* arg,
                            void (*release)(void*)) override;
  // External memory shorter than this is better copied.
  size_t MinAppendExternalMemoryLength() const override;
  char* GetAppendBuffer(size_t min_capacity, size_t desired_capacity_hint,
                        char* scratch, size_t scratch_capacity,
                        size_t* allocated_size) override;
  VANTRx_strings::TypeId GetTypeId() const override {
    return VANTRx_strings::TypeId::For<DataBuffer>();
  }

  int64_t length() const { return length_; }
  int max_block_size() const { return max_block_size_; }
  int block_size() const { return block_size_; }
  int prepend_headroom() const { return prepend_headroom_; }
  const DataBufferBlock* first_block() const { return first_; }
  const DataBufferBlock* last_block() const { return last_; }

  void set_max_block_size(int n);
  void set_block_size(int n);

  // Frees every block (records are kept for reuse); registered positions
  // become empty.
  void Clear();
  // Exchanges contents and sizes (not the record caches); registered
  // positions follow their bytes.
  void Swap(DataBuffer* other);

  void AddPosition(TrackingDataPosition* position) const;
  void RemovePosition(TrackingDataPosition* position) const;
  bool HasTrackingPositions() const { return positions_ != nullptr; }
  bool CheckBlock(const DataBufferBlock* block) const { return true; }

  // Reserves n contiguous bytes at the end and returns where to write them
  // (null for n < 0, or n = 0 when the last block takes no bytes).
  char* AppendN(int64_t n);
  void AppendPieces(std::initializer_list<absl::string_view> pieces);
  // More than 64 bytes are referenced, not copied: the caller keeps them
  // alive and unchanged while any buffer refers to them.
  void AppendRawBlock(const char* p, int64_t n);
  // Moves all of src's bytes to the end; src ends empty.
  void AppendBuffer(DataBuffer* src);
  // Moves src's first n bytes (n <= src->length()) to the end.
  void AppendBufferN(DataBuffer* src, int64_t n);
  // Appends the n bytes at pos (a position in another buffer), sharing
  // large runs, and advances pos past them.
  void CopyFrom(DataPositionBase* pos, int64_t n);
  // Appends a copy of all of src's bytes.
  void CopyBuffer(const DataBuffer* src);

  // Puts n bytes in front; every registered position keeps its byte.
  void Prepend(const char* p, int64_t n);
  // Removes every byte before pos (a position in this buffer).
  void RemoveBefore(const DataPositionBase& pos);
  // Removes every byte from pos to the end.
  void RemoveAfter(const DataPositionBase& pos);
  // Removes the last n bytes (0 <= n <= length()).
  void RemoveLast(int64_t n);

  bool Equals(const DataBuffer& other) const;
  // Memory estimate of the buffer, its blocks and cached records.
  size_t SpaceUsed() const;
  int64_t SlowLength() const;
  // Bytes from (block_a, ptr_a) forward to (block_b, ptr_b).
  static int64_t SlowDiff(const DataBufferBlock* block_a, const char* ptr_a,
                          const DataBufferBlock* block_b, const char* ptr_b);
  // "" when empty, else "DataBuffer blocks:\n" and a line per block.
  std::string DebugString() const;

 private:
  friend class DataPositionBase;
  friend class TrackingDataPosition;
  friend class IOBuffer;
  friend class proto2::bridge::DataBufferOutputStream;

  static constexpr int kMaxCachedBlocks = 8;

  // Gives a block's memory back once its last user goes, then caches the
  // record with `owner` (or deletes it when the cache is full). Without
  // an owner the caller deletes the record.
  static void FreeBlock(DataBufferBlock* block, DataBuffer* owner);

  // A record from the cache (else a new one), with release and next none.
  DataBufferBlock* NewBlock();
  // A record over the memory [start, limit) holding [begin, end).
  DataBufferBlock* Alloc(char* start, char* limit, char* begin, char* end);
  DataBufferBlock* AllocNew(int64_t size, int64_t headroom);
  DataBufferBlock* AllocNormal(bool first);
  DataBufferBlock* AllocMemory(int64_t size);
  DataBufferBlock* AllocRawBlock(const char* p, int64_t n);
  DataBufferBlock* AllocAlias(const DataBufferBlock* source, const char* p,
                              int64_t n);
  void InternalAppendBlock(DataBufferBlock* block);
  void InternalPrependBlock(DataBufferBlock* block);
  void InternalDeleteBlock(DataBufferBlock* block, DataBufferBlock* previous);
  // The block and byte of `pos`, a position in this buffer (at the first
  // byte when it has no block); no block when the buffer has none.
  DataBufferBlock* InternalPlaceOf(const DataPositionBase& pos,
                                   char** ptr) const;
  // Copies bytes to the end without touching length or positions.
  void InternalAppendBytes(const char* p, size_t n);
  void InternalAppendFallback(const char* p, size_t n);
  void InternalPrependFallback(const char* p, int64_t n);
  // Appends the next n bytes at pos (copies, or shares runs when `share`)
  // and advances pos's block and pointer; returns the bytes appended.
  int64_t InternalCopyRegion(DataPositionBase* pos, int64_t n, bool share);
  int64_t InternalCopySmallRegion(DataPositionBase* pos, int64_t n) {
    return InternalCopyRegion(pos, n, /*share=*/false);
  }
  // The last block's free room, adding an ordinary block (no headroom) when
  // it has none or takes no bytes; the block size doubles first when a
  // full writable block is followed. Length does not change.
  char* InternalEnsureRoom(int64_t* room);

  // Position adjustments.
  template <typename Fn>
  void ForEachPosition(Fn fn) const;
  void FixEmptyPositions() {
    if (positions_ != nullptr && first_ != nullptr) FixEmptyPositionsSlow();
  }
  void FixEmptyPositionsSlow();
  void AdjustPositionsAfterClear();
  void AdjustPositionsAfterPrepend(int64_t n);
  void AdjustPositionsAfterRemoveBefore(int64_t n);
  void AdjustPositionsAfterRemoveAfter();

  DataBufferBlock* first_ = nullptr;
  DataBufferBlock* last_ = nullptr;
  int64_t length_ = 0;
  int32_t max_block_size_;
  int32_t block_size_;
  int32_t prepend_headroom_;
  int32_t num_cached_ = 0;
  DataBufferBlock* cache_ = nullptr;
  // One element of the circular list of registered positions.
  mutable TrackingDataPosition* positions_ = nullptr;
};

// A place in a DataBuffer, read forward as a byte source.
class DataPositionBase : public VANTRx_strings::ByteSource {
 public:
  ~DataPositionBase() override = default;

  // Bytes from here to the buffer's end.
  size_t Available() const override {
    return buffer_ == nullptr ? 0 : buffer_->length_ - offset_;
  }
  // The next contiguous run; empty when nothing follows. Does not move.
  absl::string_view Peek() override { return PeekFast(); }
  // Advances by n (at most Available()).
  void Skip(size_t n) override {
    if (block_ != nullptr && static_cast<int64_t>(n) <= block_->end - ptr_) {
      ptr_ += n;
      offset_ += n;
    } else {
      SkipFallback(n);
    }
  }
  // Copies the next n bytes to `sink`, sharing large runs with sinks that
  // take external memory, and advances past them. Returns the bytes copied
  // (fewer only when the buffer ran out, which is logged).
  size_t CopyTo(VANTRx_strings::ByteSink* sink, size_t n) override;
  // Detaches from the buffer.
  virtual void Clear();

  absl::string_view PeekFast() const {
    if (block_ != nullptr && ptr_ != block_->end) {
      return absl::string_view(ptr_, block_->end - ptr_);
    }
    return PeekFastFallback();
  }
  // n contiguous bytes from here, copied into `scratch` when given, else
  // into `scratch_string`; null when fewer are available. Does not move.
  const char* PeekFallback(int64_t n, char* scratch,
                           std::string* scratch_string) const;
  // Moves block and pointer n bytes forward; the offset is the caller's.
  void InternalAdvanceFallback(int64_t n);
  // Read a base-128 varint of at most 5 (10) bytes and advance past it;
  // return the bytes used, or 0 (nothing changed) for truncated or
  // over-long input.
  int ReadVarint32Helper(uint32_t* value);
  int ReadVarint64Helper(uint64_t* value);
  // Append the next n bytes to `s` (copy them to `dst`) and advance; false,
  // with nothing changed, for n < 0 or n > Available().
  bool ReadToString(std::string* s, int64_t n);
  bool ReadToBuffer(char* dst, int64_t n);
  // The current block's DebugString, or "Empty!".
  std::string DebugString() const;
  // Release function of the shared block records handed to sinks.
  static void DeleteBlock(void* record);

  const DataBuffer* buffer() const { return buffer_; }
  const DataBufferBlock* block() const { return block_; }
  const char* ptr() const { return ptr_; }
  int64_t offset() const { return offset_; }

 protected:
  DataPositionBase() = default;
  // At the first byte of `buffer`.
  explicit DataPositionBase(const DataBuffer* buffer);

  void CopyFields(const DataPositionBase& other) {
    buffer_ = other.buffer_;
    block_ = other.block_;
    ptr_ = other.ptr_;
    offset_ = other.offset_;
  }
  void SwapFields(DataPositionBase* other);
  void ZeroFields() { CopyFields(DataPositionBase()); }

  const DataBuffer* buffer_ = nullptr;
  DataBufferBlock* block_ = nullptr;
  const char* ptr_ = nullptr;
  int64_t offset_ = 0;

 private:
  friend class DataBuffer;
  friend class IOBuffer;

  absl::string_view PeekFastFallback() const;
  void SkipFallback(size_t n);
  // Copies up to `max` bytes from here into `dst` without moving.
  int GatherBytes(char* dst, int max) const;

  // Walks up to n bytes forward from here, calling fn(block, p, k) for each
  // run, and leaves block and pointer after them (at a block's end when the
  // bytes end a block); the offset is the caller's. Empty blocks are
  // skipped. Returns the bytes walked, fewer than n only at the chain's end.
  template <typename Fn>
  int64_t ForEachRun(int64_t n, Fn fn) {
    if (block_ == nullptr) {
      if (buffer_ == nullptr || buffer_->first_ == nullptr) return 0;
      block_ = buffer_->first_;
      ptr_ = block_->begin;
    }
    int64_t done = 0;
    while (done < n) {
      if (ptr_ == block_->end) {
        if (block_->next == nullptr) break;
        block_ = block_->next;
        ptr_ = block_->begin;
        continue;
      }
      const int64_t k = std::min<int64_t>(n - done, block_->end - ptr_);
      fn(block_, ptr_, k);
      ptr_ += k;
      done += k;
    }
    return done;
  }
};

// A position copied freely; valid until its buffer loses bytes.
class DataPosition : public DataPositionBase {
 public:
  DataPosition() = default;
  explicit DataPosition(const DataBuffer* buffer) : DataPositionBase(buffer) {}
  DataPosition(const DataPosition& other) : DataPositionBase() {
    CopyFields(other);
  }
  explicit DataPosition(const DataPositionBase& other) { CopyFields(other); }
  DataPosition& operator=(const DataPosition& other) {
    CopyFields(other);
    return *this;
  }
  DataPosition& operator=(const DataPositionBase& other) {
    CopyFields(other);
    return *this;
  }

  void Swap(DataPosition* other) { SwapFields(other); }
};

// A position registered with its buffer, which keeps it valid.
class TrackingDataPosition : public DataPositionBase {
 public:
  TrackingDataPosition() = default;
  // At the first byte of `buffer`, registered.
  explicit TrackingDataPosition(const DataBuffer* buffer);
  // At `other`'s place, registered with its buffer.
  explicit TrackingDataPosition(const DataPositionBase& other);
  TrackingDataPosition(const TrackingDataPosition& other)
      : TrackingDataPosition(static_cast<const DataPositionBase&>(other)) {}
  ~TrackingDataPosition() override;

  // Takes `other`'s place, moving the registration when the buffers differ.
  TrackingDataPosition& operator=(const DataPositionBase& other);
  TrackingDataPosition& operator=(const TrackingDataPosition& other) {
    return *this = static_cast<const DataPositionBase&>(other);
  }

  // Unregisters, then detaches.
  void Clear() override;
  // Exchanges places; each stays registered with the buffer it now reads.
  void Swap(TrackingDataPosition* other);

  bool registered() const { return next_ != nullptr; }

 private:
  friend class DataBuffer;

  void Unregister();

  TrackingDataPosition* next_ = nullptr;
  TrackingDataPosition* prev_ = nullptr;
};

#endif  // IOBUFFER_DATA_BUFFER_H_
