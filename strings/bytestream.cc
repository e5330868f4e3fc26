#include "strings/bytestream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/log/check.h"
#include "absl/log/log.h"

namespace VANTRx_strings {
namespace {

// The argument checks shared by the GetAppendBuffer implementations.
void CheckAppendBufferArguments(size_t min_capacity, size_t scratch_capacity) {
  ABSL_RAW_CHECK(min_capacity >= 1, "an append buffer holds at least a byte");
  ABSL_RAW_CHECK(scratch_capacity >= min_capacity,
                 "the scratch buffer is smaller than the minimum capacity");
}

}  // namespace

void ByteSink::AppendExternalMemory(absl::string_view data, void* arg,
                                    void (*deleter)(void*)) {
  Append(data.data(), data.size());
  deleter(arg);
}

size_t ByteSink::MinAppendExternalMemoryLength() const {
  return std::numeric_limits<size_t>::max();
}

char* ByteSink::GetAppendBuffer(size_t min_capacity,
                                size_t desired_capacity_hint, char* scratch,
                                size_t scratch_capacity,
                                size_t* allocated_size) {
  CheckAppendBufferArguments(min_capacity, scratch_capacity);
  *allocated_size = scratch_capacity;
  return scratch;
}

size_t ByteSource::CopyTo(ByteSink* sink, size_t n) {
  size_t copied = 0;
  while (copied < n) {
    absl::string_view fragment = Peek();
    if (fragment.empty()) {
      LOG(ERROR) << "ByteSource::CopyTo() overran input.";
      break;
    }
    const size_t k = std::min(fragment.size(), n - copied);
    sink->Append(fragment.data(), k);
    Skip(k);
    copied += k;
  }
  return copied;
}

void UncheckedArrayByteSink::Append(const char* bytes, size_t n) {
  if (bytes != dest_) std::memcpy(dest_, bytes, n);
  dest_ += n;
}

char* UncheckedArrayByteSink::GetAppendBuffer(size_t min_capacity,
                                              size_t desired_capacity_hint,
                                              char* scratch,
                                              size_t scratch_capacity,
                                              size_t* allocated_size) {
  CheckAppendBufferArguments(min_capacity, scratch_capacity);
  *allocated_size = std::max(min_capacity, desired_capacity_hint);
  return dest_;
}

void CheckedArrayByteSink::Append(const char* bytes, size_t n) {
  const size_t room = capacity_ - size_;
  if (n > room) {
    n = room;
    overflowed_ = true;
  }
  if (bytes != outbuf_ + size_) std::memcpy(outbuf_ + size_, bytes, n);
  size_ += n;
}

char* CheckedArrayByteSink::GetAppendBuffer(size_t min_capacity,
                                            size_t desired_capacity_hint,
                                            char* scratch,
                                            size_t scratch_capacity,
                                            size_t* allocated_size) {
  CheckAppendBufferArguments(min_capacity, scratch_capacity);
  const size_t room = capacity_ - size_;
  if (room >= min_capacity) {
    *allocated_size = room;
    return outbuf_ + size_;
  }
  *allocated_size = scratch_capacity;
  return scratch;
}

GrowingArrayByteSink::GrowingArrayByteSink(size_t estimated_size)
    : capacity_(estimated_size), buf_(new char[estimated_size]()) {}

GrowingArrayByteSink::~GrowingArrayByteSink() { delete[] buf_; }

void GrowingArrayByteSink::Expand(size_t amount) {
  const size_t new_capacity = std::max(capacity_ + amount, (3 * capacity_) / 2);
  char* bigger = new char[new_capacity]();
  if (size_ > 0) std::memcpy(bigger, buf_, size_);
  delete[] buf_;
  buf_ = bigger;
  capacity_ = new_capacity;
}

void GrowingArrayByteSink::Append(const char* bytes, size_t n) {
  const size_t room = capacity_ - size_;
  if (room < n) Expand(n - room);
  if (n > 0 && bytes != buf_ + size_) std::memcpy(buf_ + size_, bytes, n);
  size_ += n;
}

char* GrowingArrayByteSink::GetAppendBuffer(size_t min_capacity,
                                            size_t desired_capacity_hint,
                                            char* scratch,
                                            size_t scratch_capacity,
                                            size_t* allocated_size) {
  CheckAppendBufferArguments(min_capacity, scratch_capacity);
  const size_t room = capacity_ - size_;
  if (room < min_capacity) {
    Expand(std::max(min_capacity, desired_capacity_hint) - room);
  }
  *allocated_size = capacity_ - size_;
  return buf_ + size_;
}

void GrowingArrayByteSink::ShrinkToFit() {
  if (capacity_ <= 256 || size_ >= (3 * capacity_) / 4) return;
  char* exact = new char[size_];
  std::memcpy(exact, buf_, size_);
  delete[] buf_;
  buf_ = exact;
  capacity_ = size_;
}

char* GrowingArrayByteSink::GetBuffer(size_t* nbytes) {
  ShrinkToFit();
  char* buffer = buf_;
  *nbytes = size_;
  buf_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  return buffer;
}

StringByteSink::~StringByteSink() { DropPendingBuffer(); }

void StringByteSink::DropPendingBuffer() {
  if (pending_offset_ == kNoBuffer) return;
  dest_->resize(pending_offset_);
  pending_offset_ = kNoBuffer;
}

void StringByteSink::Append(const char* bytes, size_t n) {
  if (pending_offset_ != kNoBuffer) {
    const char* buffer = dest_->data() + pending_offset_;
    if (bytes == buffer) {
      // The caller filled the buffer in place: keep what it wrote.
      DCHECK_LE(n, dest_->size() - pending_offset_);
      dest_->resize(pending_offset_ + n);
      pending_offset_ = kNoBuffer;
      return;
    }
    if (bytes >= dest_->data() && bytes < dest_->data() + dest_->size()) {
      // The bytes lie in the room about to be trimmed away.
      const std::string copy(bytes, n);
      DropPendingBuffer();
      dest_->append(copy);
      return;
    }
    DropPendingBuffer();
  }
  dest_->append(bytes, n);
}

char* StringByteSink::GetAppendBuffer(size_t min_capacity,
                                      size_t desired_capacity_hint,
                                      char* scratch, size_t scratch_capacity,
                                      size_t* allocated_size) {
  DropPendingBuffer();
  const size_t size = dest_->size();
  const size_t needed = size + std::max(min_capacity, desired_capacity_hint);
  if (dest_->capacity() < needed) {
    dest_->reserve(std::max(needed, 2 * dest_->capacity()));
  }
  // std::string has no resize that leaves new bytes alone, so the room is
  // made part of the string until Append commits the part that was used.
  dest_->resize(dest_->capacity());
  pending_offset_ = size;
  *allocated_size = dest_->size() - size;
  return &(*dest_)[size];
}

size_t LimitByteSource::Available() const {
  return std::min(limit_, source_->Available());
}

absl::string_view LimitByteSource::Peek() {
  absl::string_view fragment = source_->Peek();
  if (fragment.size() > limit_) fragment.remove_suffix(fragment.size() - limit_);
  return fragment;
}

void LimitByteSource::Skip(size_t n) {
  source_->Skip(n);
  limit_ -= n;
}

size_t LimitByteSource::CopyTo(ByteSink* sink, size_t n) {
  // Never read past the limit, whatever the underlying source holds.
  if (n > limit_) {
    LOG(ERROR) << "ByteSource::CopyTo() overran input.";
    n = limit_;
  }
  const size_t copied = source_->CopyTo(sink, n);
  limit_ -= copied;
  return copied;
}

}  // namespace VANTRx_strings
