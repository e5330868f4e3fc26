// The block compressor: a fast LZ77 compressor with a light entropy stage.
//
// Compressed form: a byte k (0 to 4) and the data length N in k
// little-endian bytes, then one block per 65536 bytes of data (the last
// shorter). A block holds its command count (16 bits), its commands as bit
// codes (literal runs and copies reaching at most 65536 bytes back, into
// the previous block too), a 32-bit literal mask, and its literal bytes,
// raw (mask 0) or in a 6/8/10-bit prefix code whose table follows the mask.
//
// Decoders never read or write outside their buffers and refuse, before
// allocating, a length that the input cannot produce. Compression output
// is deterministic.
#ifndef UTIL_COMPRESSION_BRIOKO_INTERNAL_BRIOKO_H_
#define UTIL_COMPRESSION_BRIOKO_INTERNAL_BRIOKO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "util/compression/compressor.h"

namespace util {
namespace compression {

// A process-wide compressor that any thread may use (never destroyed).
Compressor* BriokoCompressor();
// A new compressor for one thread at a time, owned by the caller.
Compressor* NewBriokoCompressor();

namespace brioko {

constexpr size_t kBlockSize = 65536;

// (n / 65536) * 81978 + ((((n % 65536) * 10 + 63) >> 3) & 0x3FFF8) + 75.
size_t MaxCompressedLength(size_t n);
size_t MaxCompressedCommandsSize(size_t n);
size_t MaxCompressedContentSize(size_t n);

// Writes the header for the source's Available() bytes; returns its size.
size_t EncodeLength(VANTRx_strings::ByteSource* source,
                    VANTRx_strings::ByteSink* sink);

// Appends the command words of a copy: words of length 64 while more than
// 67 bytes remain, then the rest.
void EmitCopyForTesting(uint32_t distance, uint32_t length,
                        uint32_t* commands, size_t* count);

// The matcher of one block size (at most 65536): its literal and command
// buffers and its hash table of 16-bit block offsets.
class LZ77 {
 public:
  explicit LZ77(size_t n);
  LZ77(const LZ77&) = delete;
  LZ77& operator=(const LZ77&) = delete;

  size_t block_size() const { return size_; }
  // Zeroes the hash table with the width for blocks of `n` bytes.
  void ResetHashTable(size_t n);

  // Turns a block of `n` bytes into literal bytes and command words, which
  // point into this matcher's buffers. `previous` is the 65536 bytes before
  // the block, or null for the first block.
  void CompressFragment(const char* block, size_t n, const char* previous,
                        const char** literals, size_t* literal_count,
                        const uint32_t** commands, size_t* command_count);

 private:
  const size_t size_;
  std::unique_ptr<char[]> literals_;
  std::unique_ptr<uint32_t[]> commands_;
  std::unique_ptr<uint16_t[]> hash_table_;
  int hash_bits_ = 8;
};

class Brioko : public Compressor {
 public:
  class CompressorState;
  class DecompressorState;

  Brioko();
  Brioko(const Brioko&) = delete;
  Brioko& operator=(const Brioko&) = delete;
  ~Brioko() override;

  size_t Compress(const absl::string_view& input, std::string* out) override;
  bool Uncompress(const absl::string_view& input, std::string* out) override;
  size_t CompressStream(VANTRx_strings::ByteSource* source,
                        VANTRx_strings::ByteSink* sink) override;
  bool UncompressStream(VANTRx_strings::ByteSource* source,
                        VANTRx_strings::ByteSink* sink) override;
  size_t MaxCompressedLength(size_t n) override;
  bool GetUncompressedLength(const absl::string_view& input,
                             size_t* result) override;
  bool GetUncompressedLengthStream(VANTRx_strings::ByteSource* source,
                                   size_t* result) override;

  // Compresses into `out`, which holds MaxCompressedLength(input.size())
  // bytes; returns the bytes written.
  size_t RawCompress(absl::string_view input, char* out);
  // Decodes the compressed form in [input, input + size) into exactly
  // `out_size` bytes at `out` (the length GetUncompressedLength gives).
  bool RawUncompress(const char* input, size_t size, char* out,
                     size_t out_size);

 private:
  CompressorState* compressor_state();
  DecompressorState* decompressor_state();

  std::unique_ptr<CompressorState> compressor_state_;
  std::unique_ptr<DecompressorState> decompressor_state_;
};

// The same interface without state: every call uses a fresh Brioko, so any
// number of threads may share one adaptor.
class BriokoAdaptor : public Compressor {
 public:
  size_t Compress(const absl::string_view& input, std::string* out) override;
  bool Uncompress(const absl::string_view& input, std::string* out) override;
  size_t CompressStream(VANTRx_strings::ByteSource* source,
                        VANTRx_strings::ByteSink* sink) override;
  bool UncompressStream(VANTRx_strings::ByteSource* source,
                        VANTRx_strings::ByteSink* sink) override;
  size_t MaxCompressedLength(size_t n) override;
  bool GetUncompressedLength(const absl::string_view& input,
                             size_t* result) override;
  bool GetUncompressedLengthStream(VANTRx_strings::ByteSource* source,
                                   size_t* result) override;
};

}  // namespace brioko
}  // namespace compression
}  // namespace util

#endif  // UTIL_COMPRESSION_BRIOKO_INTERNAL_BRIOKO_H_
