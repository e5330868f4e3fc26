#include "iobuffer/message_streams.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "google/protobuf/message_lite.h"
#include "google/protobuf/stubs/stringpiece.h"
#include "iobuffer/data_buffer.h"
#include "iobuffer/iobuffer.h"
#include "strings/cord_byte_sink.h"
#include "strings/cord_reader.h"

namespace proto2 {
namespace bridge {
namespace {

using google::protobuf::MessageLite;

// Cords up to this size go through Next like any other bytes; larger ones
// share their memory.
constexpr int kCordCopyLimit = 511;

// The stream interfaces' own handling of Cords, which this runtime's
// streams lack: bytes are copied through Next and BackUp.
bool ReadCordThroughNext(google::protobuf::io::ZeroCopyInputStream* input,
                         absl::Cord* cord, int count) {
  if (count < 0) return false;
  const void* data;
  int size;
  while (count > 0 && input->Next(&data, &size)) {
    const int k = std::min(size, count);
    cord->Append(absl::string_view(static_cast<const char*>(data), k));
    if (size > k) input->BackUp(size - k);
    count -= k;
  }
  return count == 0;
}

bool WriteCordThroughNext(google::protobuf::io::ZeroCopyOutputStream* output,
                          const absl::Cord& cord) {
  void* data = nullptr;
  int size = 0;
  for (absl::string_view chunk : cord.Chunks()) {
    while (!chunk.empty()) {
      if (size == 0 && !output->Next(&data, &size)) return false;
      const int k = std::min<size_t>(size, chunk.size());
      std::memcpy(data, chunk.data(), k);
      data = static_cast<char*>(data) + k;
      size -= k;
      chunk.remove_prefix(k);
    }
  }
  if (size > 0) output->BackUp(size);
  return true;
}

// The runtime's parse entry for the given flags, over all bytes from `pos`
// on: one string view when they are contiguous, else a bounded stream.
template <MessageLite::ParseFlags kFlags>
bool ParseWithFlags(DataPositionBase* pos, MessageLite* msg) {
  const int64_t left = pos->Available();
  // A bounded parse takes a 32-bit limit.
  if (left > INT_MAX) return false;
  const absl::string_view run = pos->PeekFast();
  if (static_cast<int64_t>(run.size()) == left) {
    pos->Skip(left);
    return msg->ParseFrom<kFlags>(
        google::protobuf::StringPiece(run.data(), run.size()));
  }
  DataBufferInputStream stream(pos);
  return msg->ParseFrom<kFlags>(google::protobuf::internal::BoundedZCIS{
      &stream, static_cast<int>(left)});
}

template <MessageLite::ParseFlags kFlags>
bool ParseIOBufferWithFlags(IOBuffer* buffer, MessageLite* msg) {
  DataPosition pos(buffer->read_position());
  const bool parsed = ParseWithFlags<kFlags>(&pos, msg);
  buffer->SetReadPosition(pos);
  return parsed;
}

}  // namespace

bool ParseFromDataBuffer(DataPositionBase* pos, MessageLite* msg) {
  return ParseWithFlags<MessageLite::kParse>(pos, msg);
}

bool ParsePartialFromDataBuffer(DataPositionBase* pos, MessageLite* msg) {
  return ParseWithFlags<MessageLite::kParsePartial>(pos, msg);
}

bool ParseFromDataBufferWithAliasing(DataPositionBase* pos, MessageLite* msg) {
  return ParseWithFlags<MessageLite::kParseWithAliasing>(pos, msg);
}

bool MergeFromDataBuffer(DataPositionBase* pos, MessageLite* msg) {
  return ParseWithFlags<MessageLite::kMerge>(pos, msg);
}

bool ParseFromIOBuffer(IOBuffer* buffer, MessageLite* msg) {
  return ParseIOBufferWithFlags<MessageLite::kParse>(buffer, msg);
}

bool ParsePartialFromIOBuffer(IOBuffer* buffer, MessageLite* msg) {
  return ParseIOBufferWithFlags<MessageLite::kParsePartial>(buffer, msg);
}

bool MergeFromIOBuffer(IOBuffer* buffer, MessageLite* msg) {
  return ParseIOBufferWithFlags<MessageLite::kMerge>(buffer, msg);
}

bool OutputToIOBuffer(IOBuffer* buffer, const MessageLite& msg) {
  DataBufferOutputStream stream(buffer->buffer());
  return msg.SerializeToZeroCopyStream(&stream);
}

bool OutputPartialToIOBuffer(IOBuffer* buffer, const MessageLite& msg) {
  DataBufferOutputStream stream(buffer->buffer());
  return msg.SerializePartialToZeroCopyStream(&stream);
}

// Input.

DataBufferInputStream::DataBufferInputStream(DataPositionBase* position)
    : position_(position), start_offset_(position->offset()) {}

DataBufferInputStream::~DataBufferInputStream() { CompletePendingRead(); }

void DataBufferInputStream::CompletePendingRead() {
  if (pending_ > 0) position_->Skip(pending_);
  pending_ = 0;
}

bool DataBufferInputStream::Next(const void** data, int* size) {
  CompletePendingRead();
  const absl::string_view run = position_->PeekFast();
  pending_ = static_cast<int>(std::min<size_t>(run.size(), INT_MAX));
  *data = run.data();
  *size = pending_;
  return pending_ > 0;
}

void DataBufferInputStream::BackUp(int count) {
  pending_ -= std::min(std::max(count, 0), pending_);
  CompletePendingRead();
}

bool DataBufferInputStream::Skip(int count) {
  CompletePendingRead();
  if (count < 0) return false;
  const size_t left = position_->Available();
  if (static_cast<size_t>(count) > left) {
    position_->Skip(left);
    return false;
  }
  position_->Skip(count);
  return true;
}

int64_t DataBufferInputStream::ByteCount() const {
  return position_->offset() - start_offset_ + pending_;
}

bool DataBufferInputStream::ReadCord(absl::Cord* cord, int count) {
  if (count <= kCordCopyLimit) return ReadCordThroughNext(this, cord, count);
  VANTRx_CordByteSink sink(cord);
  return CopyToByteSink(&sink, count);
}

bool DataBufferInputStream::CopyToByteSink(VANTRx_strings::ByteSink* sink,
                                           int count) {
  CompletePendingRead();
  if (count < 0) return false;
  const size_t k = std::min<size_t>(count, position_->Available());
  position_->CopyTo(sink, k);
  return k == static_cast<size_t>(count);
}

// Output.

DataBufferOutputStream::DataBufferOutputStream(DataBuffer* buffer)
    : buffer_(buffer), start_length_(buffer->length()) {}

bool DataBufferOutputStream::Next(void** data, int* size) {
  int64_t room;
  char* p = buffer_->InternalEnsureRoom(&room);
  room = std::min<int64_t>(room, INT_MAX);
  buffer_->AppendN(room);
  *data = p;
  *size = static_cast<int>(room);
  return true;
}

void DataBufferOutputStream::BackUp(int count) { buffer_->RemoveLast(count); }

int64_t DataBufferOutputStream::ByteCount() const {
  return buffer_->length() - start_length_;
}

bool DataBufferOutputStream::WriteAliasedRaw(const void* data, int size) {
  buffer_->AppendRawBlock(static_cast<const char*>(data), size);
  return true;
}

bool DataBufferOutputStream::WriteCord(const absl::Cord& cord) {
  if (cord.size() <= static_cast<size_t>(kCordCopyLimit)) {
    return WriteCordThroughNext(this, cord);
  }
  VANTRx_CordReader reader(cord);
  reader.CopyTo(buffer_, cord.size());
  return true;
}

DataBuffer* DataBufferOutputStream::InternalGetDestinationDataBuffer(int unused,
                                                                     int) {
  if (unused > 0) buffer_->RemoveLast(unused);
  return buffer_;
}

}  // namespace bridge
}  // namespace proto2
