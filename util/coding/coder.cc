#include "util/coding/coder.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"

Encoder::Encoder(Encoder&& other) noexcept
    : buf_(std::exchange(other.buf_, nullptr)),
      limit_(std::exchange(other.limit_, nullptr)),
      underlying_(std::exchange(other.underlying_, nullptr)),
      orig_(std::exchange(other.orig_, nullptr)) {}

Encoder& Encoder::operator=(Encoder&& other) noexcept {
  if (this == &other) return *this;
  DeleteBuffer(underlying_);
  buf_ = std::exchange(other.buf_, nullptr);
  limit_ = std::exchange(other.limit_, nullptr);
  underlying_ = std::exchange(other.underlying_, nullptr);
  orig_ = std::exchange(other.orig_, nullptr);
  return *this;
}

Encoder::~Encoder() {
  CHECK(buf_ <= limit_);
  DeleteBuffer(underlying_);
}

unsigned char* Encoder::NewBuffer(size_t n, size_t* usable_size) {
  // The system allocator reports no larger usable size: it is n.
  *usable_size = n;
  return new unsigned char[n];
}

void Encoder::DeleteBuffer(unsigned char* buffer) { delete[] buffer; }

void Encoder::EnsureSlowPath(size_t n) {
  CHECK(ensure_allowed());
  const size_t current = length();
  size_t capacity;
  unsigned char* grown =
      NewBuffer(std::max(2 * current, current + n), &capacity);
  if (current > 0) memcpy(grown, orig_, current);
  DeleteBuffer(underlying_);
  underlying_ = grown;
  orig_ = grown;
  buf_ = grown + current;
  limit_ = grown + capacity;
  CHECK(avail() >= n);
}

void Encoder::Resize(size_t n) {
  CHECK(length() >= n);
  buf_ = orig_ + n;
}
