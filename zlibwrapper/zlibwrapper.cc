#include "zlibwrapper/zlibwrapper.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "absl/strings/string_view.h"
#include "zlibwrapper/gzipheader.h"

ABSL_FLAG(bool, flexible_with_gzip_footer, false,
          "Accept a missing, short or wrong gzip footer and ignore data "
          "after it.");

namespace {

// No flags, modification time 0, extra flags 2, operating system unknown.
constexpr Bytef kGzipHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 2, 0xff};
constexpr int kGzipFooterSize = 8;

bool FitsIn32Bits(uLong n) { return n <= std::numeric_limits<uInt>::max(); }

void PutLittleEndian32(uint32_t value, Bytef* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<Bytef>(value >> (8 * i));
}

uint32_t GetLittleEndian32(const Bytef* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 |
         static_cast<uint32_t>(in[3]) << 24;
}

// Up to 20 bytes, escaped, for diagnostics.
std::string Excerpt(const Bytef* data, uLong length) {
  return absl::CHexEscape(absl::string_view(reinterpret_cast<const char*>(data),
                                            std::min<uLong>(length, 20)));
}

}  // namespace

bool ZLib::Settings::operator==(const Settings& other) const {
  return dictionary == other.dictionary &&
         dictionary_length == other.dictionary_length &&
         compression_level == other.compression_level &&
         window_bits == other.window_bits && mem_level == other.mem_level &&
         no_header_mode == other.no_header_mode;
}

ZLib::ZLib() : gzip_header_(new GZipHeader) {
  std::memset(&deflate_stream_, 0, sizeof(deflate_stream_));
  std::memset(&inflate_stream_, 0, sizeof(inflate_stream_));
  Reinit();
}

ZLib::~ZLib() {
  EndDeflateStream();
  EndInflateStream();
}

void ZLib::SetNoHeaderMode(bool no_header_mode) {
  settings_.no_header_mode = no_header_mode;
  if (no_header_mode == deflate_settings_.no_header_mode) {
    Reset();
  } else {
    EndDeflateStream();
    EndInflateStream();
    Reset();
  }
  CheckValidParams();
}

void ZLib::SetGzipHeaderMode() {
  gzip_header_mode_ = true;
  SetNoHeaderMode(true);
}

void ZLib::SetDictionary(const char* dictionary, unsigned dictionary_length) {
  settings_.dictionary = reinterpret_cast<const Bytef*>(dictionary);
  settings_.dictionary_length = dictionary_length;
  CheckValidParams();
}

void ZLib::SetDontHideStreamEnd() { dont_hide_stream_end_ = true; }

void ZLib::CheckValidParams() const {
  if (settings_.dictionary != nullptr &&
      (settings_.no_header_mode || gzip_header_mode_)) {
    LOG(FATAL)
        << "Incompatible params: require zlib headers with preset dictionary";
  }
}

void ZLib::Reinit() {
  settings_ = Settings();
  gzip_header_mode_ = false;
  dont_hide_stream_end_ = false;
  if (deflate_initialized_ && deflateReset(&deflate_stream_) != Z_OK) {
    EndDeflateStream();
  }
  if (inflate_initialized_ &&
      inflateReset2(&inflate_stream_, settings_.window_bits) != Z_OK) {
    EndInflateStream();
  }
  crc_ = 0;
  uncompressed_size_ = 0;
  gzip_footer_bytes_ = -1;
  Reset();
}

void ZLib::Reset() {
  first_chunk_ = true;
  gzip_header_->Reset();
}

int ZLib::MinFooterSize() const { return gzip_header_mode_ ? 10 : 2; }

// ---------------------------------------------------------------------------
// Compression

void ZLib::EndDeflateStream() {
  if (deflate_initialized_) deflateEnd(&deflate_stream_);
  deflate_initialized_ = false;
}

// At the first chunk: a reset stream when the settings still match, else a
// new one.
int ZLib::PrepareDeflateStream() {
  if (deflate_initialized_ && (!(settings_ == deflate_settings_) ||
                               deflateReset(&deflate_stream_) != Z_OK)) {
    EndDeflateStream();
  }
  if (!deflate_initialized_) {
    const int window_bits = settings_.no_header_mode ? -settings_.window_bits
                                                     : settings_.window_bits;
    const int err =
        deflateInit2(&deflate_stream_, settings_.compression_level, Z_DEFLATED,
                     window_bits, settings_.mem_level, Z_DEFAULT_STRATEGY);
    if (err != Z_OK) return err;
    deflate_settings_ = settings_;
    deflate_initialized_ = true;
  }
  return Z_OK;
}

int ZLib::CompressAtMostOrAll(Bytef* dest, uLongf* dest_len,
                              const Bytef* source, uLong* source_len,
                              int flush_mode) {
  if (!FitsIn32Bits(*dest_len) || !FitsIn32Bits(*source_len)) {
    return Z_BUF_ERROR;
  }
  const uLong capacity = *dest_len;
  const uLong input = *source_len;
  if (first_chunk_) {
    int err = PrepareDeflateStream();
    if (err != Z_OK) return err;
  }
  deflate_stream_.next_in = const_cast<Bytef*>(source);
  deflate_stream_.avail_in = static_cast<uInt>(input);
  deflate_stream_.next_out = dest;
  deflate_stream_.avail_out = static_cast<uInt>(capacity);
  if (first_chunk_) {
    if (gzip_header_mode_) {
      if (capacity <= sizeof(kGzipHeader)) return Z_BUF_ERROR;
      std::memcpy(dest, kGzipHeader, sizeof(kGzipHeader));
      deflate_stream_.next_out += sizeof(kGzipHeader);
      deflate_stream_.avail_out -= sizeof(kGzipHeader);
      crc_ = crc32(0, Z_NULL, 0);
    }
    if (settings_.dictionary != nullptr) {
      const int err = deflateSetDictionary(
          &deflate_stream_, settings_.dictionary, settings_.dictionary_length);
      if (err != Z_OK) return err;
    }
    uncompressed_size_ = 0;
    first_chunk_ = false;
  }

  int err = deflate(&deflate_stream_, flush_mode);
  *source_len = deflate_stream_.avail_in;
  if (err == Z_STREAM_END && deflate_stream_.avail_in > 0) return Z_BUF_ERROR;
  if (err != Z_OK && err != Z_STREAM_END && err != Z_BUF_ERROR) {
    EndDeflateStream();
    Reset();
    return err;
  }
  if (err == Z_OK || err == Z_BUF_ERROR) {
    // Z_BUF_ERROR with room left only says there was nothing to do (an
    // empty chunk after a flush): that is not an error.
    err = deflate_stream_.avail_out == 0 ? Z_BUF_ERROR : Z_OK;
  }
  const uLong consumed = input - deflate_stream_.avail_in;
  uncompressed_size_ += consumed;
  // crc32 of a null buffer is the initial value, not a no-op.
  if (gzip_header_mode_ && consumed > 0) crc_ = crc32(crc_, source, consumed);
  *dest_len = capacity - deflate_stream_.avail_out;
  return err == Z_STREAM_END ? Z_OK : err;
}

int ZLib::CompressChunkOrAll(Bytef* dest, uLongf* dest_len, const Bytef* source,
                             uLong source_len, int flush_mode) {
  const int err =
      CompressAtMostOrAll(dest, dest_len, source, &source_len, flush_mode);
  if (err == Z_BUF_ERROR) {
    // A retry with more room starts over.
    EndDeflateStream();
    Reset();
  }
  return err;
}

int ZLib::AppendGzipFooter(Bytef* dest, uLongf* dest_len, uLongf capacity) {
  if (capacity - *dest_len < kGzipFooterSize) return Z_BUF_ERROR;
  PutLittleEndian32(static_cast<uint32_t>(crc_), dest + *dest_len);
  PutLittleEndian32(static_cast<uint32_t>(uncompressed_size_),
                    dest + *dest_len + 4);
  *dest_len += kGzipFooterSize;
  return Z_OK;
}

int ZLib::Compress(Bytef* dest, uLongf* dest_len, const Bytef* source,
                   uLong source_len) {
  const uLongf capacity = *dest_len;
  const int err =
      CompressChunkOrAll(dest, dest_len, source, source_len, Z_FINISH);
  if (err != Z_OK) return err;
  Reset();
  return gzip_header_mode_ ? AppendGzipFooter(dest, dest_len, capacity) : Z_OK;
}

int ZLib::CompressChunk(Bytef* dest, uLongf* dest_len, const Bytef* source,
                        uLong source_len) {
  return CompressChunkOrAll(dest, dest_len, source, source_len, Z_SYNC_FLUSH);
}

int ZLib::CompressAtMost(Bytef* dest, uLongf* dest_len, const Bytef* source,
                         uLong* source_len) {
  return CompressAtMostOrAll(dest, dest_len, source, source_len, Z_SYNC_FLUSH);
}

int ZLib::CompressChunkDone(Bytef* dest, uLongf* dest_len) {
  if (*dest_len < static_cast<uLongf>(MinFooterSize())) {
    *dest_len = 0;
    return Z_BUF_ERROR;
  }
  const uLongf capacity = *dest_len;
  const int err = CompressChunkOrAll(dest, dest_len, nullptr, 0, Z_FINISH);
  if (err != Z_OK) return err;
  Reset();
  return gzip_header_mode_ ? AppendGzipFooter(dest, dest_len, capacity) : Z_OK;
}

// ---------------------------------------------------------------------------
// Decompression

void ZLib::EndInflateStream() {
  if (inflate_initialized_) inflateEnd(&inflate_stream_);
  inflate_initialized_ = false;
}

int ZLib::PrepareInflateStream(uLong source_len) {
  const int window_bits =
      settings_.no_header_mode ? -settings_.window_bits : settings_.window_bits;
  if (inflate_initialized_ &&
      inflateReset2(&inflate_stream_, window_bits) != Z_OK) {
    EndInflateStream();
  }
  if (!inflate_initialized_) {
    inflate_stream_.next_in = Z_NULL;
    inflate_stream_.avail_in = 0;
    const int err = inflateInit2(&inflate_stream_, window_bits);
    if (err != Z_OK) {
      LOG(WARNING) << "ZLib: UncompressInit: Error: " << err
                   << "SourceLen: " << source_len;
      return err;
    }
    inflate_initialized_ = true;
  }
  return Z_OK;
}

int ZLib::TakeFooterBytes(const Bytef* source, uLong* source_len) {
  const int held = std::max(gzip_footer_bytes_, 0);
  const bool flexible = absl::GetFlag(FLAGS_flexible_with_gzip_footer);
  if (held + *source_len > kGzipFooterSize && !flexible) {
    if (gzip_footer_bytes_ < 0) {
      VLOG(1) << "UncompressChunkOrAll: Received some extra data, bytes "
                 "total: "
              << *source_len << " bytes: " << Excerpt(source, *source_len);
    } else {
      VLOG(1) << "UncompressChunkOrAll: Received "
              << held + *source_len - kGzipFooterSize
              << " extra bytes after gzip footer: "
              << Excerpt(source, *source_len);
    }
    Reset();
    return Z_DATA_ERROR;
  }
  const uLong taken = std::min<uLong>(*source_len, kGzipFooterSize - held);
  std::memcpy(gzip_footer_ + held, source, taken);
  gzip_footer_bytes_ = held + static_cast<int>(taken);
  *source_len -= taken;
  return Z_OK;
}

int ZLib::UncompressAtMostOrAll(Bytef* dest, uLongf* dest_len,
                                const Bytef* source, uLong* source_len,
                                int flush_mode) {
  if (first_chunk_) {
    gzip_footer_bytes_ = -1;
    if (gzip_header_mode_) {
      // The header may come in pieces: until it is complete, every chunk
      // is header.
      const char* data = reinterpret_cast<const char*>(source);
      uLong left = *source_len;
      GZipHeader::Status status = GZipHeader::INCOMPLETE_HEADER;
      const char* header_end = nullptr;
      while (status == GZipHeader::INCOMPLETE_HEADER && left > 0) {
        const int piece = static_cast<int>(std::min<uLong>(left, INT_MAX));
        status = gzip_header_->ReadMore(data, piece, &header_end);
        data += piece;
        left -= piece;
      }
      switch (status) {
        case GZipHeader::INCOMPLETE_HEADER:
          *dest_len = 0;
          *source_len = 0;
          return Z_OK;
        case GZipHeader::INVALID_HEADER:
          Reset();
          return Z_DATA_ERROR;
        case GZipHeader::COMPLETE_HEADER: {
          const uLong header_bytes =
              header_end - reinterpret_cast<const char*>(source);
          source += header_bytes;
          *source_len -= header_bytes;
          crc_ = crc32(0, Z_NULL, 0);
          break;
        }
        default:
          LOG(FATAL) << "Unexpected gzip header parsing result: " << status;
      }
    }
  } else if (gzip_footer_bytes_ >= 0) {
    // The deflate stream has ended: what follows is footer.
    *dest_len = 0;
    return TakeFooterBytes(source, source_len);
  }

  if (!FitsIn32Bits(*dest_len) || !FitsIn32Bits(*source_len)) {
    return Z_BUF_ERROR;
  }
  const uLong capacity = *dest_len;
  const uLong input = *source_len;
  if (first_chunk_) {
    const int err = PrepareInflateStream(input);
    if (err != Z_OK) return err;
    first_chunk_ = false;
    if (input == 0) {
      *dest_len = 0;
      return Z_OK;
    }
  }

  inflate_stream_.next_in = const_cast<Bytef*>(source);
  inflate_stream_.avail_in = static_cast<uInt>(input);
  inflate_stream_.next_out = dest;
  inflate_stream_.avail_out = static_cast<uInt>(capacity);
  int err = inflate(&inflate_stream_, flush_mode);
  if (err == Z_NEED_DICT && settings_.dictionary != nullptr) {
    err = inflateSetDictionary(&inflate_stream_, settings_.dictionary,
                               settings_.dictionary_length);
    if (err != Z_OK) {
      LOG(WARNING) << "UncompressChunkOrAll: failed in inflateSetDictionary : "
                   << err;
      EndInflateStream();
      Reset();
      return err;
    }
    err = inflate(&inflate_stream_, flush_mode);
  }
  const uLong consumed = input - inflate_stream_.avail_in;
  CHECK(source + consumed <= source + input);
  *source_len = inflate_stream_.avail_in;
  const uLong written = capacity - inflate_stream_.avail_out;

  switch (err) {
    case Z_BUF_ERROR:
      // Without Z_FINISH it only says that nothing could be done (an empty
      // chunk): not an error while there is room.
      if (flush_mode != Z_FINISH && *source_len == 0 &&
          inflate_stream_.avail_out > 0) {
        err = Z_OK;
      }
      break;
    case Z_OK:
      if (*source_len > 0 && inflate_stream_.avail_out == 0) {
        err = Z_BUF_ERROR;
      }
      break;
    case Z_STREAM_END: {
      const int footer_err = TakeFooterBytes(source + consumed, source_len);
      if (footer_err != Z_OK) {
        EndInflateStream();
        return footer_err;
      }
      err = dont_hide_stream_end_ ? Z_STREAM_END : Z_OK;
      break;
    }
    default:
      VLOG(1) << "UncompressChunkOrAll: Error: " << err
              << " avail_out: " << inflate_stream_.avail_out;
      EndInflateStream();
      Reset();
      return err;
  }

  uncompressed_size_ = inflate_stream_.total_out;
  *dest_len = written;
  if (gzip_header_mode_ && written > 0) crc_ = crc32(crc_, dest, written);
  return err;
}

int ZLib::UncompressChunkOrAll(Bytef* dest, uLongf* dest_len,
                               const Bytef* source, uLong source_len,
                               int flush_mode) {
  const int err =
      UncompressAtMostOrAll(dest, dest_len, source, &source_len, flush_mode);
  if (err == Z_BUF_ERROR) {
    EndInflateStream();
    Reset();
  }
  return err;
}

int ZLib::Uncompress(Bytef* dest, uLongf* dest_len, const Bytef* source,
                     uLong source_len) {
  const int err =
      UncompressChunkOrAll(dest, dest_len, source, source_len, Z_FINISH);
  if (err != Z_OK && err != Z_STREAM_END) {
    Reset();
    return err;
  }
  if (!UncompressChunkDone()) return Z_DATA_ERROR;
  return err;
}

int ZLib::UncompressChunk(Bytef* dest, uLongf* dest_len, const Bytef* source,
                          uLong source_len) {
  return UncompressChunkOrAll(dest, dest_len, source, source_len, Z_SYNC_FLUSH);
}

int ZLib::UncompressAtMost(Bytef* dest, uLongf* dest_len, const Bytef* source,
                           uLong* source_len) {
  return UncompressAtMostOrAll(dest, dest_len, source, source_len,
                               Z_SYNC_FLUSH);
}

bool ZLib::UncompressChunkDone() {
  if (first_chunk_ || !inflate_initialized_) {
    Reset();
    return false;
  }
  Bytef unused = 0;
  uLongf no_room = 0;
  uLong no_input = 0;
  const int err =
      UncompressAtMostOrAll(&unused, &no_room, &unused, &no_input, Z_FINISH);
  Reset();
  if (err != Z_OK && err != Z_STREAM_END) return false;
  if (absl::GetFlag(FLAGS_flexible_with_gzip_footer)) return true;
  if (gzip_footer_bytes_ != -1 && gzip_footer_bytes_ != 0 &&
      gzip_footer_bytes_ != kGzipFooterSize) {
    return false;
  }
  return !gzip_header_mode_ || IsGzipFooterValid();
}

bool ZLib::IsGzipFooterComplete() const {
  return gzip_footer_bytes_ == kGzipFooterSize;
}

bool ZLib::IsGzipFooterValid() const {
  if (!IsGzipFooterComplete()) return false;
  return GetLittleEndian32(gzip_footer_) == static_cast<uint32_t>(crc_) &&
         GetLittleEndian32(gzip_footer_ + 4) ==
             static_cast<uint32_t>(uncompressed_size_);
}

uLong ZLib::GzipUncompressedLength(const Bytef* source, uLong length) {
  return length > 4 ? GetLittleEndian32(source + length - 4) : 0;
}

bool ZLib::HasGzipHeader(const char* source, int length) {
  GZipHeader header;
  const char* header_end = nullptr;
  return header.ReadMore(source, length, &header_end) ==
         GZipHeader::COMPLETE_HEADER;
}

int ZLib::UncompressGzipAndAllocate(Bytef** dest, uLongf* dest_len,
                                    const Bytef* source, uLong source_len) {
  *dest = nullptr;
  if (!gzip_header_mode_) return Z_VERSION_ERROR;
  const uLong size = GzipUncompressedLength(source, source_len);
  if (size > *dest_len) {
    if (!HasGzipHeader(
            reinterpret_cast<const char*>(source),
            static_cast<int>(std::min<uLong>(source_len, INT_MAX)))) {
      VLOG(1) << "Attempted to un-gzip data that is not gzipped.";
      return Z_DATA_ERROR;
    }
    VLOG(1) << "Uncompressed size " << size << " exceeds maximum expected size "
            << *dest_len;
    return Z_MEM_ERROR;
  }
  *dest_len = size;
  // malloc(0) may return null; one byte keeps "null" meaning failure.
  *dest = static_cast<Bytef*>(std::malloc(size > 0 ? size : 1));
  if (*dest == nullptr) return Z_MEM_ERROR;
  const int err = Uncompress(*dest, dest_len, source, source_len);
  if (err != Z_OK) {
    std::free(*dest);
    *dest = nullptr;
  }
  return err;
}
