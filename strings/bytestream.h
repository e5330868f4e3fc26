// Byte sinks and byte sources: small interfaces through which bytes move
// without the mover caring where they come from or go to.
//
//   VANTRx_strings::ArrayByteSource source("hello world");
//   std::string out;
//   VANTRx_strings::StringByteSink sink(&out);
//   source.CopyTo(&sink, 5);   // out == "hello"
#ifndef STRINGS_BYTESTREAM_H_
#define STRINGS_BYTESTREAM_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {

// The identity of a concrete sink class: ids are equal exactly when they name
// the same class. The default id names no class.
class TypeId {
 public:
  constexpr TypeId() = default;

  template <typename T>
  static TypeId For() {
    static const char token = 0;
    return TypeId(&token);
  }

  bool operator==(const TypeId& other) const { return id_ == other.id_; }
  bool operator!=(const TypeId& other) const { return id_ != other.id_; }

 private:
  explicit constexpr TypeId(const void* id) : id_(id) {}

  const void* id_ = nullptr;
};

// Something bytes are appended to.
class ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() {}

  virtual void Append(const char* bytes, size_t n) = 0;

  // Appends `data`, whose memory stays valid until `deleter(arg)` runs. The
  // base copies the bytes and calls the deleter at once; sinks that can
  // adopt memory keep it instead.
  virtual void AppendExternalMemory(absl::string_view data, void* arg,
                                    void (*deleter)(void*));

  // The smallest fragment worth handing over as external memory; the largest
  // size_t means "never".
  virtual size_t MinAppendExternalMemoryLength() const;

  // Returns a buffer of at least `min_capacity` bytes (its size in
  // `*allocated_size`) for the caller to fill and then pass to Append. The
  // base hands back `scratch`; sinks with memory of their own hand that out
  // and recognise it again in Append, saving a copy.
  virtual char* GetAppendBuffer(size_t min_capacity,
                                size_t desired_capacity_hint, char* scratch,
                                size_t scratch_capacity,
                                size_t* allocated_size);

  virtual void Flush() {}

  virtual TypeId GetTypeId() const { return TypeId(); }
};

// Something bytes are read from in fragments.
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() {}

  // Bytes left to read.
  virtual size_t Available() const = 0;
  // The next contiguous fragment; empty only when nothing is left.
  virtual absl::string_view Peek() = 0;
  // Consumes `n` bytes; `n` must not exceed Available().
  virtual void Skip(size_t n) = 0;

  // Appends the next `n` bytes to `sink` and consumes them. Returns the
  // number of bytes copied, which is less than `n` (and logged) only when the
  // source ran dry.
  virtual size_t CopyTo(ByteSink* sink, size_t n);
};

// Writes to a caller's array without any bound check: the caller guarantees
// room.
class UncheckedArrayByteSink : public ByteSink {
 public:
  explicit UncheckedArrayByteSink(char* dest) : dest_(dest) {}

  void Append(const char* bytes, size_t n) override;
  char* GetAppendBuffer(size_t min_capacity, size_t desired_capacity_hint,
                        char* scratch, size_t scratch_capacity,
                        size_t* allocated_size) override;

  // The next byte to be written.
  char* CurrentDestination() const { return dest_; }

 private:
  char* dest_;
};

// Writes to a caller's array of fixed capacity; bytes beyond it are dropped
// and flagged.
class CheckedArrayByteSink : public ByteSink {
 public:
  CheckedArrayByteSink(char* outbuf, size_t capacity)
      : outbuf_(outbuf), capacity_(capacity) {}

  void Append(const char* bytes, size_t n) override;
  char* GetAppendBuffer(size_t min_capacity, size_t desired_capacity_hint,
                        char* scratch, size_t scratch_capacity,
                        size_t* allocated_size) override;

  size_t NumberOfBytesWritten() const { return size_; }
  bool Overflowed() const { return overflowed_; }

 private:
  char* outbuf_;
  const size_t capacity_;
  size_t size_ = 0;
  bool overflowed_ = false;
};

// Collects the bytes in a buffer of its own that grows by half at a time and
// is handed out by GetBuffer.
class GrowingArrayByteSink : public ByteSink {
 public:
  explicit GrowingArrayByteSink(size_t estimated_size);
  ~GrowingArrayByteSink() override;

  void Append(const char* bytes, size_t n) override;
  char* GetAppendBuffer(size_t min_capacity, size_t desired_capacity_hint,
                        char* scratch, size_t scratch_capacity,
                        size_t* allocated_size) override;

  // Gives the buffer (release with delete[]) and its byte count to the
  // caller; the sink is empty afterwards.
  char* GetBuffer(size_t* nbytes);
  // Trims a large buffer that is less than three quarters full.
  void ShrinkToFit();

 private:
  void Expand(size_t amount);

  size_t capacity_;
  char* buf_;
  size_t size_ = 0;
};

// Appends to a caller's string.
//
// A buffer from GetAppendBuffer lies in the string itself, which holds the
// handed-out room until the Append that commits it (or the sink's end)
// trims the string back.
class StringByteSink : public ByteSink {
 public:
  explicit StringByteSink(std::string* dest) : dest_(dest) {}
  ~StringByteSink() override;

  void Append(const char* bytes, size_t n) override;
  char* GetAppendBuffer(size_t min_capacity, size_t desired_capacity_hint,
                        char* scratch, size_t scratch_capacity,
                        size_t* allocated_size) override;

 private:
  // Trims the string back to its size before the pending buffer.
  void DropPendingBuffer();

  static constexpr size_t kNoBuffer = static_cast<size_t>(-1);

  std::string* dest_;
  // Offset of the buffer handed out by GetAppendBuffer, or kNoBuffer.
  size_t pending_offset_ = kNoBuffer;
};

// Discards everything.
class NullByteSink : public ByteSink {
 public:
  NullByteSink() = default;
  void Append(const char* bytes, size_t n) override {}
};

// Reads a caller's bytes, which must outlive the source.
class ArrayByteSource : public ByteSource {
 public:
  explicit ArrayByteSource(absl::string_view input) : input_(input) {}

  size_t Available() const override { return input_.size(); }
  absl::string_view Peek() override { return input_; }
  void Skip(size_t n) override { input_.remove_prefix(n); }

 private:
  absl::string_view input_;
};

// Reads at most `limit` bytes of another source (not owned).
class LimitByteSource : public ByteSource {
 public:
  LimitByteSource(ByteSource* source, size_t limit)
      : source_(source), limit_(limit) {}

  size_t Available() const override;
  absl::string_view Peek() override;
  void Skip(size_t n) override;
  // Keeps the underlying source's own copy path.
  size_t CopyTo(ByteSink* sink, size_t n) override;

 private:
  ByteSource* source_;
  size_t limit_;
};

}  // namespace VANTRx_strings

#endif  // STRINGS_BYTESTREAM_H_
