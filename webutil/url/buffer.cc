#include "webutil/url/buffer.h"

#include <cstring>

#include "absl/log/log.h"

namespace webutil_url {

Arena::Arena(size_t first_block_size)
    : internal::FirstBlock(first_block_size),
      UnsafeArena(bytes.get(), first_block_size) {
  empty_string_ = UnsafeArena::Alloc(1);
  *empty_string_ = '\0';
  // A byte never used, so the shared empty string is never the latest
  // allocation and no buffer grows into it.
  UnsafeArena::Alloc(1);
}

Arena::~Arena() = default;

char* Arena::Alloc(size_t n, Buffer* buffer) {
  if (n == buffer->capacity) return buffer->data;
  const bool resized = AdjustLastAlloc(buffer->data, n);
  if (n < buffer->capacity) {
    if (resized) buffer->capacity = n;
    return buffer->data;
  }
  if (!resized) buffer->data = UnsafeArena::Alloc(n);
  buffer->capacity = n;
  return buffer->data;
}

bool Arena::Shrink(size_t n, Buffer* buffer) {
  if (n == buffer->capacity) return true;
  if (n > buffer->capacity) {
    LOG(ERROR) << "size " << n << " alloc " << buffer->capacity;
    if (!AdjustLastAlloc(buffer->data, n)) {
      LOG(ERROR) << "old size " << buffer->capacity << " new size " << n
                 << " ptr " << static_cast<const void*>(buffer->data);
      return false;
    }
    buffer->capacity = n;
    return true;
  }
  if (!AdjustLastAlloc(buffer->data, n)) return false;
  buffer->capacity = n;
  return true;
}

void Arena::Clear(Buffer* buffer) {
  if (buffer->data != empty_string_ && AdjustLastAlloc(buffer->data, 0)) {
    buffer->data = empty_string_;
    buffer->capacity = 1;
  } else {
    buffer->data[0] = '\0';
  }
  buffer->size = 0;
}

char* Arena::CopyString(absl::string_view text, Buffer* buffer) {
  if (text.data() == buffer->data) return buffer->data;
  if (text.empty()) {
    Clear(buffer);
    return buffer->data;
  }
  Alloc(text.size() + 1, buffer);
  // The text may lie in the buffer's old bytes.
  std::memmove(buffer->data, text.data(), text.size());
  buffer->data[text.size()] = '\0';
  buffer->size = text.size();
  return buffer->data;
}

}  // namespace webutil_url
