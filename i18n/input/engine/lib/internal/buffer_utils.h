// The framing every stored model of the input engine shares: little-endian
// length headers (4 bytes before strings and type names, 8 before
// sub-chunks) and zero padding after each item to a multiple of the
// alignment, counted from the item's own length.
//
// Readers take a buffer, its size and a position they advance; what remains
// is size - position (nothing when the position is at or past the size).
// A failed read leaves the position unchanged, except where noted. The
// string readers append to the string they are given. Alignments run from 1
// to 8; others are refused.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_BUFFER_UTILS_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_BUFFER_UTILS_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {

class MemoryChunk;
class StoragePersisterInterface;

namespace buffer_utils {

// Longest type name a name header may carry.
inline constexpr uint32_t kMaxTypeNameLength = 128;

// The bytes an item of `n` bytes takes with its padding (alignment 1 to 8).
inline constexpr uint64_t PaddedSize(uint64_t n, uint64_t alignment) {
  return n + (alignment - n % alignment) % alignment;
}

bool ReadFromPtr(const void* buffer, uint64_t size, uint64_t n,
                 uint64_t* position, void* destination);
// Then skips the padding of `n`, which need not be present.
bool ReadFromPtrAligned(const void* buffer, uint64_t size, uint64_t n,
                        uint64_t alignment, uint64_t* position,
                        void* destination);
bool ReadStringFromPtrWithLengthHeader(const void* buffer, uint64_t size,
                                       uint64_t* position, std::string* out);
// Then skips the padding of 4 + n, which need not be present.
bool ReadStringFromPtrWithLengthHeaderAligned(const void* buffer,
                                              uint64_t size,
                                              uint64_t alignment,
                                              uint64_t* position,
                                              std::string* out);
// At most 128 bytes, all 7-bit ASCII, with the padding present. A name with
// another byte empties `out`.
bool ReadTypeNameFromPtrWithLengthHeaderAligned(const void* buffer,
                                                uint64_t size,
                                                uint64_t alignment,
                                                uint64_t* position,
                                                std::string* out);
bool WriteToPtr(const void* source, uint64_t n, uint64_t size,
                uint64_t* position, void* buffer);

bool PersistAligned(const void* data, uint64_t n, uint64_t alignment,
                    StoragePersisterInterface* persister);
bool PersistStringAligned(absl::string_view text, uint64_t alignment,
                          StoragePersisterInterface* persister);

// `out` becomes the window of `n` bytes at the position (an empty chunk
// when `n` is 0).
bool GetSubMemoryChunk(const MemoryChunk& chunk, uint64_t n,
                       uint64_t* position, MemoryChunk* out);
bool GetSubMemoryChunkAligned(const MemoryChunk& chunk, uint64_t n,
                              uint64_t alignment, uint64_t* position,
                              MemoryChunk* out);
bool PersistMemoryChunkAligned(const MemoryChunk& chunk, uint64_t alignment,
                               StoragePersisterInterface* persister);
bool PersistMemoryChunkWith8BytesLengthHeaderAligned(
    const MemoryChunk& chunk, uint64_t alignment,
    StoragePersisterInterface* persister);
// When the bytes announced by the header are missing, the position has
// already moved past the header.
bool GetSubMemoryChunkWithLengthHeaderAligned(const MemoryChunk& chunk,
                                              uint64_t alignment,
                                              uint64_t* position,
                                              MemoryChunk* out);

namespace internal {
// Appends the zero padding that follows an item of `n` bytes.
bool AppendPadding(uint64_t n, uint64_t alignment,
                   StoragePersisterInterface* persister);
}  // namespace internal

}  // namespace buffer_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_BUFFER_UTILS_H_
