// A cheap handle to one contiguous byte region: a memory map, a heap buffer
// or a window into another chunk. Handles share one reference-counted Impl;
// reading never copies, and the first write through a shared, windowed or
// read-only mapped region makes a private heap copy first.
//
//   MemoryChunk file = storage_utils::CreateMemoryChunkFromFileNameByMMap(p);
//   MemoryChunk header = file.GetSubChunk(0, 16);  // a window, no copy
//   char* bytes = header.GetBasePointer();         // now a private copy
//
// Handles sharing an Impl may be copied and dropped on any thread; a single
// handle belongs to one thread at a time.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_MEMORY_CHUNK_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_MEMORY_CHUNK_H_

#include <atomic>
#include <cstdint>

namespace i18n_input {
namespace engine {

class MMap;

class MemoryChunk {
 public:
  class Impl;

  // An empty chunk without an Impl.
  MemoryChunk();
  // Takes ownership of `map`; a null or empty map gives an empty Impl.
  explicit MemoryChunk(MMap* map);
  MemoryChunk(const MemoryChunk& other);
  MemoryChunk& operator=(const MemoryChunk& other);
  ~MemoryChunk();

  // A window of `length` bytes at `offset`; empty (no Impl) when this chunk
  // has none, `length` is 0 or the range does not lie inside the chunk.
  MemoryChunk GetSubChunk(uint64_t offset, uint64_t length) const;
  // The same window in `out`, reusing its Impl where it can; false with
  // `out` unchanged where the other form gives an empty chunk.
  bool GetSubChunk(uint64_t offset, uint64_t length, MemoryChunk* out) const;

  // Never copies; null without an Impl.
  const char* GetConstBasePointer() const;
  // After copy-on-write; null without an Impl, for an empty Impl or when
  // the copy cannot be allocated.
  char* GetBasePointer();
  uint64_t GetSize() const;

  // Exactly `size` bytes: the common prefix is kept and new bytes read as
  // zero. False on allocation failure, with the chunk unchanged.
  bool Resize(uint64_t size);
  // As Resize, with the allocation rounded up to a power of two.
  bool ResizeAlignedByPower2(uint64_t size);

  // Drops the reference; the chunk is left without an Impl.
  void Free();
  void SetZeroMemory();

 private:
  // Adopts `impl` without adding a reference.
  explicit MemoryChunk(Impl* impl);

  bool ResizeInternal(uint64_t size, bool aligned_by_power2);

  Impl* impl_;
};

// Shared state of the handles. At most one of parent and map is set; with
// neither, a non-null base pointer is a heap buffer owned by this Impl.
class MemoryChunk::Impl {
 public:
  Impl();
  // Takes ownership of `map`.
  explicit Impl(MMap* map);
  // A window of `length` bytes at `offset` of `parent`; references it.
  Impl(Impl* parent, uint64_t offset, uint64_t length);
  ~Impl();

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Releases the region (parent reference, map or heap buffer); the
  // reference count is left alone.
  void Free();
  void Ref();
  // Frees and deletes this Impl when the last reference goes.
  void Unref();
  int32_t GetRef() const;

  // Copies windows and read-only maps to the heap first.
  char* GetBasePointer();
  const char* GetConstBasePointer() const { return base_pointer_; }
  uint64_t GetSize() const { return size_; }

  // Moves the first min(size, `size`) bytes to a new heap buffer of `size`
  // bytes, zero-filled beyond; releases the map or parent.
  bool CopyOnWrite(uint64_t size);
  bool Resize(uint64_t size, bool aligned_by_power2, bool zero_fill);
  // A heap copy of the region, or null.
  Impl* Clone() const;
  Impl* GetSubChunkImpl(uint64_t offset, uint64_t length);
  bool GetSubChunkImpl(uint64_t offset, uint64_t length, Impl** out);

 private:
  // Releases the parent reference, the map or the heap buffer.
  void ReleaseRegion();

  Impl* parent_ = nullptr;
  char* base_pointer_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  std::atomic<int32_t> ref_count_{1};
  MMap* map_ = nullptr;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_MEMORY_CHUNK_H_
