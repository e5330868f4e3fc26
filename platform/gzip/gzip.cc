#include "platform/gzip/gzip.h"

#include <zlib.h>

#include <climits>

namespace platform {
namespace {

// 15-bit window with the gzip wrapper.
constexpr int kGzipWindowBits = 15 + 16;

absl::optional<std::string> Fail(ErrorPtr* error, int result, const char* what) {
  if (error != nullptr) {
    *error = Error::WithDescription(kGzipErrorDomain, result, what);
  }
  return absl::nullopt;
}

}  // namespace

absl::optional<std::string> GzipCompress(absl::string_view data, ErrorPtr* error) {
  if (data.size() > UINT_MAX / 2) return Fail(error, Z_BUF_ERROR, "Input too large");
  z_stream stream{};
  int result = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                            Z_DEFAULT_STRATEGY);
  if (result != Z_OK) return Fail(error, result, "Cannot start compression");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return Fail(error, result, "Compression failed");
  return out;
}

absl::optional<std::string> GzipDecompress(absl::string_view data, ErrorPtr* error,
                                           size_t max_size) {
  if (data.size() > UINT_MAX / 2) return Fail(error, Z_BUF_ERROR, "Input too large");
  z_stream stream{};
  int result = inflateInit2(&stream, kGzipWindowBits);
  if (result != Z_OK) return Fail(error, result, "Cannot start decompression");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buffer[16384];
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    out.append(buffer, sizeof(buffer) - stream.avail_out);
    if (out.size() > max_size) {
      result = Z_MEM_ERROR;
      break;
    }
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      result = Z_BUF_ERROR;
      break;
    }
  } while (result != Z_STREAM_END);
  bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) return Fail(error, result == Z_STREAM_END ? Z_DATA_ERROR : result,
                          "Not a whole gzip stream");
  return out;
}

}  // namespace platform
