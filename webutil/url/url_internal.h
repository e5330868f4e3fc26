// Helpers the URL sources share.
#ifndef WEBUTIL_URL_URL_INTERNAL_H_
#define WEBUTIL_URL_URL_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace webutil_url {
namespace internal {

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline constexpr char kUpperHex[] = "0123456789ABCDEF";

// Scratch bytes: on the stack up to 256, else on the heap.
class ScratchBuffer {
 public:
  explicit ScratchBuffer(size_t size)
      : data_(size <= sizeof(stack_) ? stack_ : Heap(size)) {}
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  char* data() { return data_; }

 private:
  char* Heap(size_t size) {
    heap_.reset(new char[size]);
    return heap_.get();
  }

  char stack_[256];
  std::unique_ptr<char[]> heap_;
  char* data_;
};

// The '%' at `p` under an action table: a valid escape is decoded (code 7),
// kept upper-cased, or kept and the URL made invalid (code 4, through
// `*valid`); a bare '%' before two hex digits (or escapes of hex digits
// that the table decodes) becomes "%25" so no new escape forms later.
// Writes to *out and returns the next input position.
const char* HandlePercent(const char* p, const char* end,
                          const uint8_t* table, char** out, bool* valid);

}  // namespace internal
}  // namespace webutil_url

#endif  // WEBUTIL_URL_URL_INTERNAL_H_
