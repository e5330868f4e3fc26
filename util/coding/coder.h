// A byte buffer with a write position (Encoder), written into a caller's
// memory or into a growable buffer of its own, and its reading counterpart
// (Decoder). Integers are little-endian.
//
//   Encoder e;                  // grows as needed
//   e.Ensure(8);
//   e.put32(magic);
//   e.put32(count);
#ifndef UTIL_CODING_CODER_H_
#define UTIL_CODING_CODER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "absl/base/internal/endian.h"
#include "util/coding/varint.h"

class Encoder {
 public:
  // Owns a buffer, allocated on first need.
  Encoder() = default;
  // Writes into the caller's `len` bytes at `dest`; never grows.
  Encoder(void* dest, size_t len)
      : buf_(static_cast<unsigned char*>(dest)),
        limit_(buf_ + len),
        orig_(buf_) {}
  Encoder(Encoder&& other) noexcept;
  Encoder& operator=(Encoder&& other) noexcept;
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder();

  size_t length() const { return buf_ - orig_; }
  size_t avail() const { return limit_ - buf_; }
  const char* base() const { return reinterpret_cast<const char*>(orig_); }

  // Makes room for n more bytes; only an encoder that owns its buffer (or
  // has none yet) may grow.
  void Ensure(size_t n) {
    if (avail() < n) EnsureSlowPath(n);
  }
  void EnsureSlowPath(size_t n);
  // Cuts the written bytes to n (n at most the length).
  void Resize(size_t n);
  bool ensure_allowed() const { return orig_ == nullptr || underlying_ != nullptr; }

  // The writers need room made by Ensure first.
  void put8(uint8_t v) { *buf_++ = v; }
  void put16(uint16_t v) {
    absl::little_endian::Store16(buf_, v);
    buf_ += 2;
  }
  void put32(uint32_t v) {
    absl::little_endian::Store32(buf_, v);
    buf_ += 4;
  }
  void put64(uint64_t v) {
    absl::little_endian::Store64(buf_, v);
    buf_ += 8;
  }
  void putn(const void* src, size_t n) {
    if (n > 0) memcpy(buf_, src, n);
    buf_ += n;
  }
  void put_varint32(uint32_t v) {
    buf_ = reinterpret_cast<unsigned char*>(
        Varint::Encode32(reinterpret_cast<char*>(buf_), v));
  }
  void put_varint64(uint64_t v) {
    buf_ = reinterpret_cast<unsigned char*>(
        Varint::Encode64(reinterpret_cast<char*>(buf_), v));
  }

  static int varint32_length(uint32_t v) { return Varint::Length32(v); }
  static int varint64_length(uint64_t v) { return Varint::Length64(v); }

  // The buffer of an owning encoder; its usable size may exceed n.
  static unsigned char* NewBuffer(size_t n, size_t* usable_size);
  static void DeleteBuffer(unsigned char* buffer);

 private:
  unsigned char* buf_ = nullptr;         // write position
  unsigned char* limit_ = nullptr;       // end of the writable area
  unsigned char* underlying_ = nullptr;  // owned buffer, or null
  unsigned char* orig_ = nullptr;        // start of the area
};

class Decoder {
 public:
  Decoder(const void* data, size_t len)
      : buf_(static_cast<const unsigned char*>(data)),
        orig_(buf_),
        limit_(buf_ + len) {}

  size_t avail() const { return limit_ - buf_; }
  size_t pos() const { return buf_ - orig_; }
  const unsigned char* ptr() const { return buf_; }

  // The readers need avail() bytes checked first.
  uint8_t get8() { return *buf_++; }
  uint32_t get32() {
    const uint32_t v = absl::little_endian::Load32(buf_);
    buf_ += 4;
    return v;
  }
  void getn(void* dest, size_t n) {
    if (n > 0) memcpy(dest, buf_, n);
    buf_ += n;
  }
  void skip(size_t n) { buf_ += n; }

 private:
  const unsigned char* buf_;
  const unsigned char* orig_;
  const unsigned char* limit_;
};

#endif  // UTIL_CODING_CODER_H_
