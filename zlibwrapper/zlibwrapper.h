// ZLib: one reusable object for deflate compression and decompression over
// zlib, in one shot or in chunks, with an optional preset dictionary and a
// gzip mode in which the object writes and checks the gzip header and
// footer itself around a raw deflate stream.
//
//   ZLib zlib;
//   zlib.SetGzipHeaderMode();
//   uLongf n = sizeof(out);
//   if (zlib.Compress(out, &n, in, in_len) != Z_OK) ...
//
// Results are zlib's codes (Z_OK, Z_BUF_ERROR, Z_DATA_ERROR, ...). Lengths
// passed by pointer are the capacity on input and the bytes written on
// output. One object serves one thread at a time, and carries one
// compression or decompression at a time: the first call of an operation
// starts it, the done call (a one-shot call, or any error) ends it.
#ifndef ZLIBWRAPPER_ZLIBWRAPPER_H_
#define ZLIBWRAPPER_ZLIBWRAPPER_H_

#include <zlib.h>

#include <cstdint>
#include <memory>

class GZipHeader;

class ZLib {
 public:
  ZLib();
  ZLib(const ZLib&) = delete;
  ZLib& operator=(const ZLib&) = delete;
  ~ZLib();

  // Settings. Each applies to the next operation.
  // Raw deflate without the zlib header and trailer.
  void SetNoHeaderMode(bool no_header_mode);
  // Gzip header and footer around raw deflate (implies no-header mode).
  void SetGzipHeaderMode();
  // A preset dictionary, borrowed: it must outlive its use. Needs the zlib
  // header, so it cannot be combined with the two modes above (fatal).
  void SetDictionary(const char* dictionary, unsigned dictionary_length);
  // Decompression returns Z_STREAM_END instead of Z_OK at the stream's end.
  void SetDontHideStreamEnd();

  // Back to the default settings, ready for a new operation.
  void Reinit();
  // Abandons the operation under way; the settings stay.
  void Reset();

  // Room CompressChunkDone needs at least.
  int MinFooterSize() const;

  // Compression.
  int Compress(Bytef* dest, uLongf* dest_len, const Bytef* source,
               uLong source_len);
  // One chunk; all of it must fit into dest.
  int CompressChunk(Bytef* dest, uLongf* dest_len, const Bytef* source,
                    uLong source_len);
  // As much as fits; *source_len returns the input not consumed. Z_BUF_ERROR
  // when the room ran out: call again with the rest and more room.
  int CompressAtMost(Bytef* dest, uLongf* dest_len, const Bytef* source,
                     uLong* source_len);
  // Ends the stream (and writes the gzip footer).
  int CompressChunkDone(Bytef* dest, uLongf* dest_len);

  // Decompression.
  int Uncompress(Bytef* dest, uLongf* dest_len, const Bytef* source,
                 uLong source_len);
  int UncompressChunk(Bytef* dest, uLongf* dest_len, const Bytef* source,
                      uLong source_len);
  int UncompressAtMost(Bytef* dest, uLongf* dest_len, const Bytef* source,
                       uLong* source_len);
  // Whether the stream under way ended cleanly (with a valid gzip footer
  // in gzip mode). Ends the operation either way.
  bool UncompressChunkDone();

  bool IsGzipFooterComplete() const;
  bool IsGzipFooterValid() const;

  // The size field of a gzip footer: the last 4 bytes, little-endian; 0
  // for 4 bytes or fewer.
  static uLong GzipUncompressedLength(const Bytef* source, uLong length);
  static bool HasGzipHeader(const char* source, int length);

  // Gzip mode only (Z_VERSION_ERROR otherwise). Decompresses into a new
  // buffer of the size the footer records, when that is at most *dest_len;
  // *dest_len returns the size. The caller frees *dest with free().
  int UncompressGzipAndAllocate(Bytef** dest, uLongf* dest_len,
                                const Bytef* source, uLong source_len);

 private:
  struct Settings {
    const Bytef* dictionary = nullptr;
    uInt dictionary_length = 0;
    int compression_level = Z_DEFAULT_COMPRESSION;
    int window_bits = MAX_WBITS;
    int mem_level = 8;
    bool no_header_mode = false;

    bool operator==(const Settings& other) const;
  };

  void CheckValidParams() const;
  int CompressAtMostOrAll(Bytef* dest, uLongf* dest_len, const Bytef* source,
                          uLong* source_len, int flush_mode);
  int CompressChunkOrAll(Bytef* dest, uLongf* dest_len, const Bytef* source,
                         uLong source_len, int flush_mode);
  int PrepareDeflateStream();
  void EndDeflateStream();
  // Appends the gzip footer after *dest_len bytes of a `capacity`-byte dest.
  int AppendGzipFooter(Bytef* dest, uLongf* dest_len, uLongf capacity);

  int UncompressAtMostOrAll(Bytef* dest, uLongf* dest_len, const Bytef* source,
                            uLong* source_len, int flush_mode);
  int UncompressChunkOrAll(Bytef* dest, uLongf* dest_len, const Bytef* source,
                           uLong source_len, int flush_mode);
  int PrepareInflateStream(uLong source_len);
  void EndInflateStream();
  // Takes trailing bytes after the deflate stream as (part of) the footer.
  int TakeFooterBytes(const Bytef* source, uLong* source_len);

  Settings settings_;
  bool gzip_header_mode_ = false;
  bool dont_hide_stream_end_ = false;
  // What the deflate stream was created with.
  Settings deflate_settings_;

  z_stream deflate_stream_;
  bool deflate_initialized_ = false;
  z_stream inflate_stream_;
  bool inflate_initialized_ = false;

  uLong crc_ = 0;
  uint64_t uncompressed_size_ = 0;
  std::unique_ptr<GZipHeader> gzip_header_;
  Bytef gzip_footer_[8];
  int gzip_footer_bytes_ = -1;  // -1: the stream has not ended
  bool first_chunk_ = true;
};

#endif  // ZLIBWRAPPER_ZLIBWRAPPER_H_
