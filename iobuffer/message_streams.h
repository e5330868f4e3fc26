// Protocol-buffer messages parsed straight from the blocks of a DataBuffer
// or the unread bytes of an IOBuffer, and serialised straight into them,
// without gathering the bytes into one string first.
//
//   IOBuffer buffer(1024, 16, 0);
//   proto2::bridge::OutputToIOBuffer(&buffer, request);
//   ...
//   if (!proto2::bridge::ParseFromIOBuffer(&buffer, &reply)) ...
//
// Counts pass through the stream interfaces as 32-bit values: the parse
// functions refuse (return false, parsing nothing) a remainder of 2 GiB or
// more.
#ifndef IOBUFFER_MESSAGE_STREAMS_H_
#define IOBUFFER_MESSAGE_STREAMS_H_

#include <cstdint>

#include "absl/base/config.h"
#include "google/protobuf/io/zero_copy_stream.h"

class DataBuffer;
class DataPositionBase;
class IOBuffer;

namespace absl {
ABSL_NAMESPACE_BEGIN
class Cord;
ABSL_NAMESPACE_END
}  // namespace absl

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace VANTRx_strings {
class ByteSink;
}  // namespace VANTRx_strings

namespace proto2 {
namespace bridge {

// Parse `msg` from every byte from `pos` to the end of its buffer; `pos`
// ends after the bytes the parser consumed (after all of them when they
// were contiguous), whether or not the parse succeeded.
bool ParseFromDataBuffer(DataPositionBase* pos,
                         google::protobuf::MessageLite* msg);
// Without the required-field check.
bool ParsePartialFromDataBuffer(DataPositionBase* pos,
                                google::protobuf::MessageLite* msg);
// The message may refer to the buffer's bytes.
bool ParseFromDataBufferWithAliasing(DataPositionBase* pos,
                                     google::protobuf::MessageLite* msg);
// Merges into `msg` instead of replacing it.
bool MergeFromDataBuffer(DataPositionBase* pos,
                         google::protobuf::MessageLite* msg);

// The same from an IOBuffer's unread bytes; what the parser consumed is
// consumed and released, whether or not it succeeded.
bool ParseFromIOBuffer(IOBuffer* buffer, google::protobuf::MessageLite* msg);
bool ParsePartialFromIOBuffer(IOBuffer* buffer,
                              google::protobuf::MessageLite* msg);
bool MergeFromIOBuffer(IOBuffer* buffer, google::protobuf::MessageLite* msg);

// Append the serialised message (without / with the required-field check
// skipped) to the buffer.
bool OutputToIOBuffer(IOBuffer* buffer, const google::protobuf::MessageLite& msg);
bool OutputPartialToIOBuffer(IOBuffer* buffer,
                             const google::protobuf::MessageLite& msg);

// Reads a DataBuffer from a position (not owned), which it advances past
// the bytes the reader used; the last run handed out by Next counts as
// used once the stream is destroyed or read again.
class DataBufferInputStream : public google::protobuf::io::ZeroCopyInputStream {
 public:
  explicit DataBufferInputStream(DataPositionBase* position);
  ~DataBufferInputStream() override;

  DataBufferInputStream(const DataBufferInputStream&) = delete;
  DataBufferInputStream& operator=(const DataBufferInputStream&) = delete;

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  // False, at the end of the buffer, when fewer than `count` bytes are left.
  bool Skip(int count) override;
  int64_t ByteCount() const override;
  virtual bool AllowsAliasing() const { return true; }
  // Appends the next `count` bytes to `cord`, sharing large runs; false
  // when fewer were left (those are appended).
  virtual bool ReadCord(absl::Cord* cord, int count);
  virtual bool CopyToByteSink(VANTRx_strings::ByteSink* sink, int count);

 private:
  // Advances the position past the run handed out last.
  void CompletePendingRead();

  DataPositionBase* position_;
  int64_t start_offset_;
  int pending_ = 0;
};

// Appends to a DataBuffer (not owned), handing out the room of its blocks.
class DataBufferOutputStream
    : public google::protobuf::io::ZeroCopyOutputStream {
 public:
  explicit DataBufferOutputStream(DataBuffer* buffer);
  ~DataBufferOutputStream() override = default;

  DataBufferOutputStream(const DataBufferOutputStream&) = delete;
  DataBufferOutputStream& operator=(const DataBufferOutputStream&) = delete;

  bool Next(void** data, int* size) override;
  void BackUp(int count) override;
  int64_t ByteCount() const override;
  // More than 64 bytes are referenced, not copied.
  bool WriteAliasedRaw(const void* data, int size) override;
  bool AllowsAliasing() const override { return true; }
  // Large Cords are shared chunk by chunk, small ones copied.
  virtual bool WriteCord(const absl::Cord& cord);
  // Gives back `unused` bytes of the last run and returns the buffer.
  virtual DataBuffer* InternalGetDestinationDataBuffer(int unused, int);

 private:
  DataBuffer* buffer_;
  int64_t start_length_;
};

}  // namespace bridge
}  // namespace proto2

#endif  // IOBUFFER_MESSAGE_STREAMS_H_
