// Buffers: byte ranges of memory that tensors, constants and executable
// inputs and outputs live in. The public operations check memory type,
// access, usage and range, then call the unchecked operations each kind of
// buffer supplies.

#ifndef WORDFERRY_DEVICE_INFERENCE_BUFFER_H_
#define WORDFERRY_DEVICE_INFERENCE_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/scalar_value.h"

namespace VANTRx_strings {
class OStringStream;
}  // namespace VANTRx_strings

namespace wordferry {
namespace device {
namespace inference {

#define WORDFERRY_BITFIELD_OPERATORS(T)                                      \
  inline constexpr T operator|(T a, T b) {                                   \
    return static_cast<T>(static_cast<uint32_t>(a) |                         \
                          static_cast<uint32_t>(b));                         \
  }                                                                          \
  inline constexpr T operator&(T a, T b) {                                   \
    return static_cast<T>(static_cast<uint32_t>(a) &                         \
                          static_cast<uint32_t>(b));                         \
  }                                                                          \
  inline constexpr T operator~(T a) {                                        \
    return static_cast<T>(~static_cast<uint32_t>(a));                        \
  }                                                                          \
  inline T& operator|=(T& a, T b) { return a = a | b; }                      \
  inline T& operator&=(T& a, T b) { return a = a & b; }                      \
  /* Whether every bit of `bits` is set in `value`. */                       \
  inline constexpr bool AllBitsSet(T value, T bits) {                        \
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(bits)) ==   \
           static_cast<uint32_t>(bits);                                      \
  }                                                                          \
  inline constexpr bool AnyBitSet(T value, T bits) {                         \
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(bits)) != 0; \
  }

enum class MemoryType : uint32_t {
  kNone = 0,
  kTransient = 1,
  kHostVisible = 2,
  kHostCoherent = 4,
  kHostCached = 8,
  kDeviceVisible = 16,
  kHostLocal = 6,
  kDeviceLocal = 48,
};
WORDFERRY_BITFIELD_OPERATORS(MemoryType)

enum class MemoryAccess : uint32_t {
  kNone = 0,
  kRead = 1,
  kWrite = 2,
  kDiscard = 4,
  kDiscardWrite = 6,
  kAll = 7,
};
WORDFERRY_BITFIELD_OPERATORS(MemoryAccess)

enum class BufferUsage : uint32_t {
  kNone = 0,
  kConstant = 1,
  kTransfer = 2,
  kMapping = 4,
  kDispatch = 8,
  kAll = 14,  // kConstant is not part of kAll
};
WORDFERRY_BITFIELD_OPERATORS(BufferUsage)

#undef WORDFERRY_BITFIELD_OPERATORS

std::string MemoryTypeString(MemoryType memory_type);
std::string MemoryAccessString(MemoryAccess access);
std::string BufferUsageString(BufferUsage usage);

// As a length: to the end of the range. As an allocation size: not known.
constexpr uint64_t kWholeBuffer = ~uint64_t{0};

enum class BufferOverlap {
  kNoOverlap = 0,
  kPartialOverlap = 1,
  kSameRange = 2,
};

// Anything a resource set keeps alive for the commands that use it.
class Resource {
 public:
  virtual ~Resource() = default;
};

class Allocator;
class Buffer;

// Stops the process when a scoped mapping cannot be unmapped.
void CheckUnmapped(const absl::Status& status);

// One host mapping of a buffer range; unmaps when destroyed or reset.
template <typename T>
class MappedMemory {
 public:
  MappedMemory() = default;
  MappedMemory(MemoryAccess access, std::shared_ptr<Buffer> buffer,
               uint64_t byte_offset, uint64_t byte_length, void* data)
      : access_(access),
        buffer_(std::move(buffer)),
        byte_offset_(byte_offset),
        byte_length_(byte_length),
        element_count_(byte_length / sizeof(T)),
        data_(static_cast<T*>(data)) {}
  MappedMemory(MappedMemory&& other) noexcept { *this = std::move(other); }
  MappedMemory& operator=(MappedMemory&& other) noexcept {
    if (this != &other) {
      reset();
      access_ = other.access_;
      buffer_ = std::move(other.buffer_);
      byte_offset_ = other.byte_offset_;
      byte_length_ = other.byte_length_;
      element_count_ = other.element_count_;
      data_ = other.data_;
      other.Clear();
    }
    return *this;
  }
  MappedMemory(const MappedMemory&) = delete;
  MappedMemory& operator=(const MappedMemory&) = delete;
  ~MappedMemory() { reset(); }

  // Null unless the mapping was made for reading.
  const T* data() const {
    return AnyBitSet(access_, MemoryAccess::kRead) ? data_ : nullptr;
  }
  // Null unless the mapping was made for writing.
  T* mutable_data() {
    return AnyBitSet(access_, MemoryAccess::kWrite) ? data_ : nullptr;
  }
  size_t size() const { return element_count_; }
  uint64_t byte_offset() const { return byte_offset_; }
  uint64_t byte_length() const { return byte_length_; }

  void reset();

 private:
  void Clear() {
    access_ = MemoryAccess::kNone;
    buffer_ = nullptr;
    byte_offset_ = byte_length_ = 0;
    element_count_ = 0;
    data_ = nullptr;
  }

  MemoryAccess access_ = MemoryAccess::kNone;
  std::shared_ptr<Buffer> buffer_;
  uint64_t byte_offset_ = 0;
  uint64_t byte_length_ = 0;
  size_t element_count_ = 0;
  T* data_ = nullptr;
};

class Buffer : public Resource, public std::enable_shared_from_this<Buffer> {
 public:
  // Handed through to the buffer kinds; the scoped mapping passes kScoped.
  enum class MappingMode : int { kScoped = 0 };

  ~Buffer() override = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // The buffer whose storage this one uses, followed to the root.
  Buffer* allocated_buffer() const;
  Allocator* allocator() const { return allocator_; }
  MemoryType memory_type() const { return memory_type_; }
  MemoryAccess allowed_access() const { return allowed_access_; }
  BufferUsage usage() const { return usage_; }
  uint64_t allocation_size() const { return allocation_size_; }
  uint64_t byte_offset() const { return byte_offset_; }
  uint64_t byte_length() const { return byte_length_; }
  // The name given, else one made from the buffer's number and memory
  // type when asked for: buffers are made on every submission, their names
  // read only in messages.
  std::string debug_name() const;
  void set_debug_name(std::string debug_name) {
    debug_name_ = std::move(debug_name);
    has_debug_name_ = true;
  }
  const std::shared_ptr<Buffer>& parent_buffer() const {
    return parent_buffer_;
  }

  // Resolves (offset, length) within this buffer to a root-relative offset
  // and a length; `out_length` may be null (then kWholeBuffer is refused).
  absl::Status CalculateRange(uint64_t offset, uint64_t length,
                              uint64_t* out_offset,
                              uint64_t* out_length = nullptr) const;
  static absl::Status CalculateRange(uint64_t base_offset, uint64_t max_length,
                                     uint64_t offset, uint64_t length,
                                     uint64_t* out_offset,
                                     uint64_t* out_length);
  static absl::Status CalculateLocalRange(uint64_t max_length, uint64_t offset,
                                          uint64_t length,
                                          uint64_t* out_offset,
                                          uint64_t* out_length);

  static BufferOverlap TestOverlap(Buffer* a, uint64_t a_offset,
                                   uint64_t a_length, Buffer* b,
                                   uint64_t b_offset, uint64_t b_length);
  static bool DoesOverlap(Buffer* a, uint64_t a_offset, uint64_t a_length,
                          Buffer* b, uint64_t b_offset, uint64_t b_length);

  // A window on `buffer`; windows of windows refer to the root.
  static absl::StatusOr<std::shared_ptr<Buffer>> Subspan(
      std::shared_ptr<Buffer> buffer, uint64_t offset, uint64_t length);

  absl::Status Fill(uint64_t offset, uint64_t length, ScalarValue value);
  absl::Status ReadData(uint64_t source_offset, void* data,
                        uint64_t data_length);
  absl::Status WriteData(uint64_t target_offset, const void* data,
                         uint64_t data_length);
  absl::Status CopyData(uint64_t target_offset, Buffer* source_buffer,
                        uint64_t source_offset, uint64_t data_length);
  // Offset and length are read relative to this buffer and written back
  // root-relative and resolved, for the matching unmap.
  absl::Status MapMemory(MappingMode mode, MemoryAccess access,
                         uint64_t* byte_offset, uint64_t* byte_length,
                         void** out_data);
  absl::Status UnmapMemory(uint64_t byte_offset, uint64_t byte_length,
                           void* data);
  absl::Status InvalidateMappedMemory(uint64_t byte_offset,
                                      uint64_t byte_length);
  absl::Status FlushMappedMemory(uint64_t byte_offset, uint64_t byte_length);

  template <typename T>
  absl::StatusOr<MappedMemory<T>> MapMemory(MemoryAccess access,
                                            uint64_t byte_offset,
                                            uint64_t byte_length) {
    void* data = nullptr;
    RETURN_IF_ERROR(MapMemory(MappingMode::kScoped, access, &byte_offset,
                              &byte_length, &data));
    return MappedMemory<T>(access, shared_from_this(), byte_offset,
                           byte_length, data);
  }

  absl::Status ValidateCompatibleMemoryType(MemoryType memory_type) const;
  absl::Status ValidateAccess(MemoryAccess access) const;
  absl::Status ValidateUsage(BufferUsage usage) const;

  std::string DebugString() const;
  std::string DebugStringShort() const;
  void SerializeDebugJson(VANTRx_strings::OStringStream* out);

  // On the process-wide host allocator. A refused request is logged and
  // gives null.
  static std::shared_ptr<Buffer> Allocate(MemoryType memory_type,
                                          BufferUsage usage,
                                          size_t allocation_size);
  static std::shared_ptr<Buffer> AllocateCopy(BufferUsage usage,
                                              const void* data,
                                              size_t data_length);
  static std::shared_ptr<Buffer> AllocateCopy(BufferUsage usage,
                                              MemoryAccess allowed_access,
                                              const void* data,
                                              size_t data_length);
  static std::shared_ptr<Buffer> Wrap(MemoryType memory_type,
                                      BufferUsage usage, const void* data,
                                      size_t data_length);
  static std::shared_ptr<Buffer> WrapMutable(MemoryType memory_type,
                                             MemoryAccess allowed_access,
                                             BufferUsage usage, void* data,
                                             size_t data_length);

 protected:
  Buffer(Allocator* allocator, MemoryType memory_type,
         MemoryAccess allowed_access, BufferUsage usage,
         uint64_t allocation_size, uint64_t byte_offset,
         uint64_t byte_length);

  // Offsets are root-relative and already validated, except the source
  // offset of CopyDataImpl, which is relative to the source buffer.
  virtual absl::Status FillImpl(uint64_t byte_offset, uint64_t byte_length,
                                ScalarValue value) = 0;
  virtual absl::Status ReadDataImpl(uint64_t source_offset, void* data,
                                    uint64_t data_length) = 0;
  virtual absl::Status WriteDataImpl(uint64_t target_offset, const void* data,
                                     uint64_t data_length) = 0;
  virtual absl::Status CopyDataImpl(uint64_t target_offset,
                                    Buffer* source_buffer,
                                    uint64_t source_offset,
                                    uint64_t data_length) = 0;
  virtual absl::Status MapMemoryImpl(MappingMode mode, MemoryAccess access,
                                     uint64_t byte_offset,
                                     uint64_t byte_length,
                                     void** out_data) = 0;
  virtual absl::Status UnmapMemoryImpl(uint64_t byte_offset,
                                       uint64_t byte_length, void* data) = 0;
  virtual absl::Status InvalidateMappedMemoryImpl(uint64_t byte_offset,
                                                  uint64_t byte_length) = 0;
  virtual absl::Status FlushMappedMemoryImpl(uint64_t byte_offset,
                                             uint64_t byte_length) = 0;

  // The copy operations of allocators narrow the access after writing.
  friend class Allocator;
  friend class SubspanBuffer;
  friend class DeferredBuffer;

  Buffer* allocated_buffer_;
  Allocator* allocator_;
  MemoryType memory_type_;
  MemoryAccess allowed_access_;
  BufferUsage usage_;
  uint64_t allocation_size_;
  uint64_t byte_offset_;
  uint64_t byte_length_;
  uint64_t debug_id_;
  bool has_debug_name_ = false;
  std::string debug_name_;
  std::shared_ptr<Buffer> parent_buffer_;
};

template <typename T>
void MappedMemory<T>::reset() {
  if (buffer_ == nullptr) return;
  absl::Status status = buffer_->UnmapMemory(byte_offset_, byte_length_,
                                             static_cast<void*>(data_));
  CheckUnmapped(status);
  Clear();
}

// A window on another buffer; every operation goes to the parent.
class SubspanBuffer : public Buffer {
 public:
  SubspanBuffer(std::shared_ptr<Buffer> parent, uint64_t byte_offset,
                uint64_t byte_length);

 protected:
  // A window with its own usage and access instead of the parent's.
  SubspanBuffer(std::shared_ptr<Buffer> parent, BufferUsage usage,
                MemoryAccess access, uint64_t byte_offset,
                uint64_t byte_length);

  absl::Status FillImpl(uint64_t byte_offset, uint64_t byte_length,
                        ScalarValue value) override;
  absl::Status ReadDataImpl(uint64_t source_offset, void* data,
                            uint64_t data_length) override;
  absl::Status WriteDataImpl(uint64_t target_offset, const void* data,
                             uint64_t data_length) override;
  absl::Status CopyDataImpl(uint64_t target_offset, Buffer* source_buffer,
                            uint64_t source_offset,
                            uint64_t data_length) override;
  absl::Status MapMemoryImpl(MappingMode mode, MemoryAccess access,
                             uint64_t byte_offset, uint64_t byte_length,
                             void** out_data) override;
  absl::Status UnmapMemoryImpl(uint64_t byte_offset, uint64_t byte_length,
                               void* data) override;
  absl::Status InvalidateMappedMemoryImpl(uint64_t byte_offset,
                                          uint64_t byte_length) override;
  absl::Status FlushMappedMemoryImpl(uint64_t byte_offset,
                                     uint64_t byte_length) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_BUFFER_H_
