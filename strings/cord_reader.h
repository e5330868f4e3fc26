// Reads an absl::Cord front to back as a byte source, sharing the cord's
// memory instead of copying wherever a transfer is large enough.
//
//   VANTRx_CordReader reader(cord);
//   uint32_t tag;
//   if (!reader.Read32(&tag)) ...
//   absl::Cord body = reader.ReadCord(reader.Available());
#ifndef STRINGS_CORD_READER_H_
#define STRINGS_CORD_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "strings/bytestream.h"
#include "strings/cord_byte_sink.h"

namespace VANTRx_strings {

// Transfers of at least this many bytes share cord memory instead of
// copying (512 by default). This Abseil release has no such switch of its
// own; the `copy_sharing_threshold` runtime flag writes here.
int32_t CordCopySharingThreshold();
void SetCordCopySharingThreshold(int32_t threshold);

}  // namespace VANTRx_strings

class VANTRx_CordReader : public VANTRx_strings::ByteSource {
 public:
  // `cord` is not owned; it must outlive the reader and stay unchanged while
  // it is read.
  explicit VANTRx_CordReader(const absl::Cord& cord) { ResetInternal(&cord); }

  // Starts reading `cord` from its first byte.
  void Reset(const absl::Cord& cord) { ResetInternal(&cord); }
  void ResetInternal(const absl::Cord* cord);

  size_t Available() const override { return available_; }
  absl::string_view Peek() override;
  // Skipping past the end silently exhausts the reader.
  void Skip(size_t n) override;
  // Shares cord memory for transfers of at least the copy-sharing threshold.
  size_t CopyTo(VANTRx_strings::ByteSink* sink, size_t n) override;

  // Stores the unread rest of the current chunk and consumes it; false at
  // the end.
  bool ReadFragment(absl::string_view* fragment);

  // Copies the next `n` bytes (at most Available()) to `dest`.
  void ReadN(size_t n, char* dest) {
    const absl::string_view chunk = Peek();
    if (n <= chunk.size()) {
      std::memcpy(dest, chunk.data(), n);
      Skip(n);
    } else {
      ReadNSlowPath(n, dest);
    }
  }

  // Read the next 4 (8) bytes in host order; false, consuming nothing, when
  // fewer are left.
  bool Read32(uint32_t* value) {
    const absl::string_view chunk = Peek();
    if (chunk.size() >= sizeof(*value)) {
      std::memcpy(value, chunk.data(), sizeof(*value));
      Skip(sizeof(*value));
      return true;
    }
    return Read32SlowPath(value);
  }
  bool Read64(uint64_t* value);

  // The next `n` bytes as a cord sharing the source's memory (short reads
  // are copied). Reading past the end is logged and clipped.
  absl::Cord ReadCord(size_t n);

 private:
  void ReadNSlowPath(size_t n, char* dest);
  bool Read32SlowPath(uint32_t* value);
  size_t CopyToCord(VANTRx_CordByteSink* sink, size_t n);
  size_t CopyToWithSharing(VANTRx_strings::ByteSink* sink, size_t n);

  const absl::Cord* cord_ = nullptr;
  absl::Cord::CharIterator position_;
  size_t available_ = 0;
};

#endif  // STRINGS_CORD_READER_H_
