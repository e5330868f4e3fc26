// The text of one URL component and the arena that holds it.
//
// Buffers are allocated at their worst-case size and shrunk afterwards;
// while a buffer is the arena's latest allocation that happens in place.
#ifndef WEBUTIL_URL_BUFFER_H_
#define WEBUTIL_URL_BUFFER_H_

#include <cstddef>
#include <memory>

#include "absl/strings/string_view.h"
#include "base/arena.h"

namespace webutil_url {

// `size` excludes the terminating NUL, `capacity` includes it. An empty
// buffer points at its arena's shared empty string with capacity 1.
struct Buffer {
  char* data;
  size_t size;
  size_t capacity;
};

namespace internal {
// Owns the first block; a base so that it exists before the arena uses it.
struct FirstBlock {
  explicit FirstBlock(size_t size) : bytes(new char[size]) {}
  std::unique_ptr<char[]> bytes;
};
}  // namespace internal

// One URL's arena; not thread-safe.
class Arena : private internal::FirstBlock, public UnsafeArena {
 public:
  explicit Arena(size_t first_block_size);
  ~Arena() override;

  using UnsafeArena::Alloc;

  // Gives `buffer` capacity `n`: in place when it is the latest allocation,
  // else (growing only) n fresh bytes without the old text. A shrink that
  // cannot happen in place keeps the capacity. Returns the data pointer.
  char* Alloc(size_t n, Buffer* buffer);
  // Capacity `n` in place; false when that is not possible.
  bool Shrink(size_t n, Buffer* buffer);
  // Size 0; the bytes go back to the arena when they can.
  void Clear(Buffer* buffer);
  // `text` (which may lie in the buffer) as the buffer's content; nothing
  // happens when `text` starts at the buffer's data.
  char* CopyString(absl::string_view text, Buffer* buffer);

  char* empty_string() const { return empty_string_; }

 private:
  char* empty_string_;
};

}  // namespace webutil_url

#endif  // WEBUTIL_URL_BUFFER_H_
