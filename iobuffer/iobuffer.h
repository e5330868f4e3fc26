// A byte queue: bytes are appended at the end and consumed from a read
// position at the front. Consumed bytes are released only by the operations
// that say so (AppendIOBuffer and AppendIOBufferN on their source,
// ReadContiguous, SetReadPosition, WriteFD; Clear releases everything), so
// that the pointer handed out by the last read stays valid until then.
// Whole blocks move between buffers, and from strings, memory blocks and
// Cords, without copying; descriptors are read and written with vectored
// system calls straight from and into the blocks.
//
//   IOBuffer buffer(1024, 16, 0);
//   buffer.AppendRawBlock("header:body", 11);
//   const char* header = buffer.ReadContiguous(7);   // "header:"
//   std::string rest = buffer.ToString();            // "body"
//
// One thread at a time uses a buffer.
#ifndef IOBUFFER_IOBUFFER_H_
#define IOBUFFER_IOBUFFER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/base/config.h"
#include "absl/strings/string_view.h"
#include "iobuffer/data_buffer.h"

namespace absl {
ABSL_NAMESPACE_BEGIN
class Cord;
ABSL_NAMESPACE_END
}  // namespace absl

namespace VANTRx_strings {
class MemBlock;
}  // namespace VANTRx_strings

class IOBuffer {
 public:
  // The arguments of DataBuffer: maximum block size, prepend headroom and
  // first block size.
  IOBuffer(int max_block_size, int prepend_headroom, int block_size);
  ~IOBuffer();

  IOBuffer(const IOBuffer&) = delete;
  IOBuffer& operator=(const IOBuffer&) = delete;

  // Releases every byte and clears the pending line feed.
  void Clear();
  // Exchanges contents, read positions and pending line feeds.
  void Swap(IOBuffer& other);
  std::string DebugString() const;

  // Unread bytes.
  int64_t UnreadBytes() const {
    return buffer_.length() - read_position_.offset();
  }
  bool IsEmpty() const { return UnreadBytes() == 0; }
  int max_block_size() const { return buffer_.max_block_size(); }
  // The storage, for code that appends to it directly (and then calls
  // SnarfLineFeed while a line feed is pending).
  DataBuffer* buffer() { return &buffer_; }
  const DataBuffer* buffer() const { return &buffer_; }
  // The first unread byte. Callers that advance it release the bytes before
  // it with buffer()->RemoveBefore(read_position()).
  const TrackingDataPosition& read_position() const { return read_position_; }
  TrackingDataPosition* mutable_read_position() { return &read_position_; }

  // While set, a line feed that arrives next at the read position is
  // swallowed (see SnarfLineFeed).
  bool pending_line_feed() const { return pending_line_feed_; }
  void set_pending_line_feed(bool pending) { pending_line_feed_ = pending; }

  // Appending. Every append but AppendN ends with SnarfLineFeed.

  // Reserves n contiguous bytes at the end and returns where to write them.
  char* AppendN(int64_t n) { return buffer_.AppendN(n); }
  // More than 64 bytes are referenced: the caller keeps them alive and
  // unchanged while any buffer refers to them.
  void AppendRawBlock(const char* p, int64_t n);
  // Copies the bytes.
  void Append(absl::string_view text) {
    buffer_.Append(text.data(), text.size());
    SnarfLineFeed();
  }
  // Lets absl::Format write into the buffer: absl::Format(&buffer, ...).
  friend void AbslFormatFlush(IOBuffer* buffer, absl::string_view text) {
    buffer->Append(text);
  }
  // `release(arg)` runs when the last reference to the bytes goes.
  void AppendExternalMemory(absl::string_view data, void* arg,
                            void (*release)(void*));
  size_t MinAppendExternalMemoryLength() const {
    return buffer_.MinAppendExternalMemoryLength();
  }
  // Takes ownership of `block` and appends its bytes without copying.
  void AppendMemBlock(VANTRx_strings::MemBlock* block);
  // Adopts s's bytes without copying; s is left empty.
  void AppendStringDestructive(std::string* s);
  // Shares the Cord's large chunks and copies small ones.
  void AppendCord(const absl::Cord& cord);
  // Moves src's unread bytes here; src ends empty.
  void AppendIOBuffer(IOBuffer* src);
  // Moves src's next n unread bytes here (n <= src->UnreadBytes()).
  void AppendIOBufferN(IOBuffer* src, int64_t n);
  // Copies src's unread bytes (its next n) without changing src.
  void AppendIOBufferNonDestructive(const IOBuffer& src);
  void AppendIOBufferNonDestructiveN(const IOBuffer& src, int64_t n);

  // Reading and consuming.

  // n contiguous unread bytes (in place, or gathered into a scratch string),
  // consumed; null when fewer are unread. Valid until the next operation
  // that releases consumed bytes.
  const char* ReadContiguous(int64_t n);
  // Moves the read position forward to p (a position in this buffer) and
  // releases the bytes before it.
  void SetReadPosition(const DataPositionBase& p);
  // With a line feed pending and a byte unread: clears the flag and consumes
  // that byte when it is "\n".
  void SnarfLineFeed();
  // The unread bytes; nothing is consumed.
  std::string ToString() const;
  absl::Cord ToCord() const;
  // Keeps only the next n unread bytes; false, changing nothing, when fewer
  // are unread.
  bool TruncateToLength(int64_t n);

  // Reads up to n bytes from fd (several reads until n arrived or a read
  // returns 0 or less) and appends them. Returns the count, or the read's
  // result (0 at end of file, -1 with errno) when nothing arrived; -1 for
  // n < 0.
  int64_t ReadFD(int fd, int64_t n);
  // Writes up to n unread bytes to fd and consumes them. Returns the count,
  // or the write's result when nothing was written; -1 for n < 0.
  int64_t WriteFD(int fd, int64_t n);

 private:
  // Empties the scratch string, releasing a large one.
  void ResetScratch();

  DataBuffer buffer_;
  TrackingDataPosition read_position_;
  std::string scratch_;
  bool pending_line_feed_ = false;
};

#endif  // IOBUFFER_IOBUFFER_H_
