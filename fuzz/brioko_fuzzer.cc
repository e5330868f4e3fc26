// Block-compressed data taken from file names: both decoders agree, never
// produce more than the input can encode, and compression round-trips.
// The first byte chooses the piece sizes of the stream source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "strings/bytestream.h"
#include "util/compression/brioko/internal/brioko.h"

namespace {

// Hands out its bytes in pieces of three sizes in turn.
class PieceSource : public VANTRx_strings::ByteSource {
 public:
  PieceSource(absl::string_view data, uint8_t choice)
      : data_(data),
        sizes_{1 + choice % 5u, 1 + (choice / 5u) % 64, 4096} {}
  size_t Available() const override { return data_.size(); }
  absl::string_view Peek() override {
    return data_.substr(0, sizes_[turn_ % 3]);
  }
  void Skip(size_t n) override {
    data_.remove_prefix(n);
    ++turn_;
  }

 private:
  absl::string_view data_;
  const size_t sizes_[3];
  size_t turn_ = 0;
};

// No buffers of its own: the decoder writes into blocks it allocates.
class StringSink : public VANTRx_strings::ByteSink {
 public:
  void Append(const char* bytes, size_t n) override { data.append(bytes, n); }
  std::string data;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = bytes[0];
  const absl::string_view input(reinterpret_cast<const char*>(bytes) + 1,
                                size - 1);
  util::compression::brioko::Brioko brioko;

  size_t length = 0;
  const bool has_length = brioko.GetUncompressedLength(input, &length);
  PieceSource header_source(input, choice);
  size_t stream_length = 0;
  const bool has_stream_length =
      brioko.GetUncompressedLengthStream(&header_source, &stream_length);
  CHECK_EQ(has_length, has_stream_length);
  if (has_length) CHECK_EQ(length, stream_length);

  std::string out;
  const bool ok = brioko.Uncompress(input, &out);
  if (ok) {
    CHECK(has_length);
    CHECK_EQ(out.size(), length);
    // Every block of at most 65536 bytes takes at least 14 input bytes.
    const size_t body = input.size() - 1 - static_cast<uint8_t>(input[0]);
    CHECK_LE(out.size(), (body + 13) / 14 * 65536);
  }
  PieceSource source(input, choice);
  StringSink sink;
  const bool stream_ok = brioko.UncompressStream(&source, &sink);
  if (ok && stream_ok) CHECK(sink.data == out);

  std::string compressed;
  const size_t compressed_size = brioko.Compress(input, &compressed);
  CHECK_EQ(compressed_size, compressed.size());
  CHECK_LE(compressed.size(), brioko.MaxCompressedLength(input.size()));
  std::string back;
  CHECK(brioko.Uncompress(compressed, &back));
  CHECK(back == input);
  PieceSource plain(input, choice);
  StringSink streamed;
  CHECK_EQ(brioko.CompressStream(&plain, &streamed), compressed.size());
  CHECK(streamed.data == compressed);
  return 0;
}
