// The interface of the general-purpose compressors: whole buffers and byte
// streams, with the bound on the compressed size and the length stored in
// the compressed form.
#ifndef UTIL_COMPRESSION_COMPRESSOR_H_
#define UTIL_COMPRESSION_COMPRESSOR_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

namespace VANTRx_strings {
class ByteSink;
class ByteSource;
}  // namespace VANTRx_strings

namespace util {
namespace compression {

class Compressor {
 public:
  virtual ~Compressor();

  // Replaces *out with the compressed form; returns its size.
  virtual size_t Compress(const absl::string_view& input,
                          std::string* out) = 0;
  // Replaces *out with the data; false for data that is not a valid
  // compressed form.
  virtual bool Uncompress(const absl::string_view& input,
                          std::string* out) = 0;
  // Compresses all of `source` into `sink`; returns the bytes written.
  virtual size_t CompressStream(VANTRx_strings::ByteSource* source,
                                VANTRx_strings::ByteSink* sink) = 0;
  virtual bool UncompressStream(VANTRx_strings::ByteSource* source,
                                VANTRx_strings::ByteSink* sink) = 0;
  // The largest compressed size of `n` bytes.
  virtual size_t MaxCompressedLength(size_t n) = 0;
  // The data length that a compressed form states.
  virtual bool GetUncompressedLength(const absl::string_view& input,
                                     size_t* result) = 0;
  // The same from a stream, consuming the bytes that state it.
  virtual bool GetUncompressedLengthStream(VANTRx_strings::ByteSource* source,
                                           size_t* result) = 0;
};

}  // namespace compression
}  // namespace util

#endif  // UTIL_COMPRESSION_COMPRESSOR_H_
