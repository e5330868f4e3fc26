// The byte reader that approximate-map loaders take, its in-memory form, and
// the padding rule of approximate-map containers: after a block of n bytes
// the writer puts filler up to the next multiple of the padding factor.
#ifndef NLP_APPROX_MAP_PUBLIC_INPUT_READER_H_
#define NLP_APPROX_MAP_PUBLIC_INPUT_READER_H_

#include <cstdint>
#include <string>

#include "absl/base/internal/endian.h"

namespace nlp {
namespace approx_map {

class InputReader {
 public:
  virtual ~InputReader() = default;

  // Copies the next n bytes to dst and moves on; false, consuming nothing,
  // when fewer than n bytes remain.
  virtual bool Read(void* dst, uint64_t n) = 0;
  // The same into *out, replacing its content.
  virtual bool ReadToString(std::string* out, uint64_t n) = 0;
  virtual uint64_t GetNumAvailableBytes() const = 0;
  virtual uint64_t GetNumLoadedBytes() const = 0;
  // Skips n bytes; false, consuming nothing and logging nothing, when fewer
  // remain.
  virtual bool Advance(uint64_t n) = 0;
  // Whether loaded arrays may point into the reader's memory.
  virtual bool SupportUseDataInPlace() const = 0;
  // The next unread byte.
  virtual const char* GetCurrent() const = 0;
};

// Reads a memory block that the caller keeps alive and unchanged.
class MemReader : public InputReader {
 public:
  MemReader(const void* data, uint64_t size)
      : current_(static_cast<const char*>(data)), available_(size) {}

  bool Read(void* dst, uint64_t n) override;
  bool ReadToString(std::string* out, uint64_t n) override;
  uint64_t GetNumAvailableBytes() const override { return available_; }
  uint64_t GetNumLoadedBytes() const override { return loaded_; }
  bool Advance(uint64_t n) override;
  bool SupportUseDataInPlace() const override { return true; }
  const char* GetCurrent() const override { return current_; }

 private:
  void Consume(uint64_t n) {
    current_ += n;
    available_ -= n;
    loaded_ += n;
  }

  const char* current_;
  uint64_t available_;
  uint64_t loaded_ = 0;
};

// Filler bytes after a block of block_bytes bytes.
inline uint64_t PaddingBytes(uint64_t block_bytes, int padding_factor) {
  const uint64_t factor = static_cast<uint64_t>(padding_factor);
  const uint64_t modulo_bytes = block_bytes % factor;
  return modulo_bytes == 0 ? 0 : factor - modulo_bytes;
}

// Skips the filler after a block of block_bytes bytes. A padding factor
// below 1 is refused with a warning.
bool SkipPadding(InputReader* reader, uint64_t block_bytes, int padding_factor);

// Reads a little-endian integer.
template <typename T>
bool ReadLittleEndian(InputReader* reader, T* value) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8, "32 or 64 bits");
  char bytes[sizeof(T)];
  if (!reader->Read(bytes, sizeof(T))) return false;
  if (sizeof(T) == 4) {
    *value = static_cast<T>(absl::little_endian::Load32(bytes));
  } else {
    *value = static_cast<T>(absl::little_endian::Load64(bytes));
  }
  return true;
}

// Appends a little-endian integer (the writers' side of ReadLittleEndian).
template <typename T>
void AppendLittleEndian(T value, std::string* out) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8, "32 or 64 bits");
  char bytes[sizeof(T)];
  if (sizeof(T) == 4) {
    absl::little_endian::Store32(bytes, static_cast<uint32_t>(value));
  } else {
    absl::little_endian::Store64(bytes, static_cast<uint64_t>(value));
  }
  out->append(bytes, sizeof(T));
}

// Whether count items of item_bytes bytes each can still be read; logs like
// a short read when not. Counts read from a block pass here before anything
// is allocated for them.
bool CountFits(const InputReader& reader, uint64_t count, uint64_t item_bytes);

}  // namespace approx_map
}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_INPUT_READER_H_
