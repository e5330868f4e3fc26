#include "iobuffer/iobuffer.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "strings/cord_byte_sink.h"
#include "strings/cord_reader.h"
#include "strings/memblock.h"

namespace {

// ReadFD offers a read at most this many block rooms at once.
constexpr int kMaxReadVectors = 4;
// WriteFD hands a write at most this many runs at once.
constexpr int kMaxWriteVectors = 16;
// A scratch string of this capacity or more is released when emptied.
constexpr size_t kScratchReleaseCapacity = 512;

// Descriptor transfers refuse negative lengths.
bool ValidLength(int64_t n) {
  if (n >= 0) return true;
  LOG(ERROR) << "Invalid length: " << n;
  return false;
}

}  // namespace

IOBuffer::IOBuffer(int max_block_size, int prepend_headroom, int block_size)
    : buffer_(max_block_size, prepend_headroom, block_size),
      read_position_(&buffer_) {}

IOBuffer::~IOBuffer() = default;

void IOBuffer::ResetScratch() {
  if (scratch_.capacity() >= kScratchReleaseCapacity) {
    std::string().swap(scratch_);
  } else {
    scratch_.clear();
  }
}

void IOBuffer::Clear() {
  buffer_.Clear();
  pending_line_feed_ = false;
  ResetScratch();
}

void IOBuffer::Swap(IOBuffer& other) {
  if (&other == this) return;
  buffer_.Swap(&other.buffer_);
  read_position_.Swap(&other.read_position_);
  std::swap(pending_line_feed_, other.pending_line_feed_);
}

std::string IOBuffer::DebugString() const {
  return absl::StrCat("Current block:\n  ", read_position_.DebugString(),
                      "\nAll blocks:\n  ", buffer_.DebugString());
}

// Appending.

void IOBuffer::AppendRawBlock(const char* p, int64_t n) {
  buffer_.AppendRawBlock(p, n);
  SnarfLineFeed();
}

void IOBuffer::AppendExternalMemory(absl::string_view data, void* arg,
                                    void (*release)(void*)) {
  buffer_.AppendExternalMemory(data, arg, release);
  SnarfLineFeed();
}

void IOBuffer::AppendMemBlock(VANTRx_strings::MemBlock* block) {
  if (block != nullptr) {
    buffer_.AppendExternalMemory(
        absl::string_view(block->data(), block->length()), block,
        &VANTRx_strings::DeleteMemBlock);
  }
  SnarfLineFeed();
}

void IOBuffer::AppendStringDestructive(std::string* s) {
  auto* owned = new std::string(std::move(*s));
  s->clear();
  AppendMemBlock(new VANTRx_strings::StringDataMemBlock(owned));
}

void IOBuffer::AppendCord(const absl::Cord& cord) {
  VANTRx_CordReader reader(cord);
  reader.CopyTo(&buffer_, cord.size());
  SnarfLineFeed();
}

void IOBuffer::AppendIOBuffer(IOBuffer* src) {
  CHECK(src != this);
  src->buffer_.RemoveBefore(src->read_position_);
  buffer_.AppendBuffer(&src->buffer_);
  SnarfLineFeed();
}

void IOBuffer::AppendIOBufferN(IOBuffer* src, int64_t n) {
  CHECK(src != this);
  src->buffer_.RemoveBefore(src->read_position_);
  if (n == 0) return;
  // Leaves src's read position at its new start.
  buffer_.AppendBufferN(&src->buffer_, n);
  SnarfLineFeed();
}

void IOBuffer::AppendIOBufferNonDestructive(const IOBuffer& src) {
  AppendIOBufferNonDestructiveN(src, src.UnreadBytes());
}

void IOBuffer::AppendIOBufferNonDestructiveN(const IOBuffer& src, int64_t n) {
  CHECK(&src != this);
  DataPosition pos(src.read_position_);
  buffer_.CopyFrom(&pos, n);
  SnarfLineFeed();
}

// Reading and consuming.

const char* IOBuffer::ReadContiguous(int64_t n) {
  if (n < 0 || n > UnreadBytes()) return nullptr;
  const absl::string_view run = read_position_.PeekFast();
  const char* result;
  if (n == 0) {
    result = scratch_.data();  // any valid address
  } else if (static_cast<int64_t>(run.size()) >= n) {
    result = run.data();
  } else {
    result = read_position_.PeekFallback(n, nullptr, &scratch_);
  }
  // Frees no block that holds the bytes returned in place.
  buffer_.RemoveBefore(read_position_);
  read_position_.Skip(n);
  return result;
}

void IOBuffer::SetReadPosition(const DataPositionBase& p) {
  CHECK(p.buffer() == &buffer_);
  read_position_ = p;
  buffer_.RemoveBefore(read_position_);
}

void IOBuffer::SnarfLineFeed() {
  if (!pending_line_feed_ || UnreadBytes() < 1) return;
  pending_line_feed_ = false;
  const absl::string_view run = read_position_.PeekFast();
  if (!run.empty() && run[0] == '\n') read_position_.Skip(1);
}

std::string IOBuffer::ToString() const {
  DataPosition pos(read_position_);
  std::string out;
  pos.ReadToString(&out, UnreadBytes());
  return out;
}

absl::Cord IOBuffer::ToCord() const {
  absl::Cord cord;
  VANTRx_CordByteSink sink(&cord);
  DataPosition pos(read_position_);
  pos.CopyTo(&sink, UnreadBytes());
  return cord;
}

bool IOBuffer::TruncateToLength(int64_t n) {
  if (n < 0 || n > UnreadBytes()) return false;
  DataPosition end(read_position_);
  end.Skip(n);
  buffer_.RemoveAfter(end);
  return true;
}

// Descriptors.

int64_t IOBuffer::ReadFD(int fd, int64_t n) {
  if (!ValidLength(n)) return -1;
  int64_t total = 0;
  int width = 1;
  while (n > 0) {
    struct iovec vectors[kMaxReadVectors];
    int count = 0;
    int64_t reserved = 0;
    while (count < width && reserved < n) {
      int64_t room;
      char* p = buffer_.InternalEnsureRoom(&room);
      const int64_t k = std::min(room, n - reserved);
      buffer_.AppendN(k);
      vectors[count].iov_base = p;
      vectors[count].iov_len = k;
      ++count;
      reserved += k;
    }
    const ssize_t result = count == 1
                               ? read(fd, vectors[0].iov_base, reserved)
                               : readv(fd, vectors, count);
    const int saved_errno = errno;
    if (result <= 0) {
      buffer_.RemoveLast(reserved);
      if (total == 0) total = result;
      errno = saved_errno;
      break;
    }
    if (result < reserved) {
      buffer_.RemoveLast(reserved - result);
      width = 1;
    } else {
      width = std::min(width + 1, kMaxReadVectors);
    }
    total += result;
    n -= result;
  }
  SnarfLineFeed();
  return total;
}

int64_t IOBuffer::WriteFD(int fd, int64_t n) {
  if (!ValidLength(n)) return -1;
  int64_t total = 0;
  int saved_errno = errno;
  while (n >= 1) {
    struct iovec vectors[kMaxWriteVectors];
    int count = 0;
    int64_t gathered = 0;
    DataPosition walker(read_position_);
    while (count < kMaxWriteVectors && gathered < n) {
      const absl::string_view run = walker.PeekFast();
      if (run.empty()) break;
      const int64_t k = std::min<int64_t>(run.size(), n - gathered);
      vectors[count].iov_base = const_cast<char*>(run.data());
      vectors[count].iov_len = k;
      ++count;
      gathered += k;
      walker.Skip(k);
    }
    if (count == 0) break;
    const ssize_t result = count == 1
                               ? write(fd, vectors[0].iov_base, gathered)
                               : writev(fd, vectors, count);
    saved_errno = errno;
    if (result <= 0) {
      if (total == 0) total = result;
      break;
    }
    read_position_.Skip(result);
    total += result;
    n -= result;
  }
  if (UnreadBytes() == 0) {
    buffer_.Clear();
    ResetScratch();
  }
  buffer_.RemoveBefore(read_position_);
  errno = saved_errno;
  return total;
}
