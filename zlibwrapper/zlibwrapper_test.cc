#include "zlibwrapper/zlibwrapper.h"

#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

ABSL_DECLARE_FLAG(bool, flexible_with_gzip_footer);

namespace {

const Bytef* AsBytes(const std::string& s) {
  return reinterpret_cast<const Bytef*>(s.data());
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // Half random, half repetitive, so that deflate has something to do.
  for (size_t i = 0; i < n; ++i) {
    s[i] = (i / 64) % 2 ? static_cast<char>(rng()) : "abcab"[i % 5];
  }
  return s;
}

// zlib's own decoder: window bits 15 + 16 reads gzip, 15 zlib, -15 raw.
bool ZlibInflate(const std::string& compressed, int window_bits,
                 std::string* out) {
  z_stream stream = {};
  if (inflateInit2(&stream, window_bits) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(AsBytes(compressed));
  stream.avail_in = compressed.size();
  out->clear();
  int err = Z_OK;
  char buffer[4096];
  while (err == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    err = inflate(&stream, Z_NO_FLUSH);
    out->append(buffer, sizeof(buffer) - stream.avail_out);
  }
  const bool ok = err == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return ok;
}

// zlib's own gzip writer, with a header naming a file when asked.
std::string ZlibGzip(const std::string& data, bool with_name) {
  z_stream stream = {};
  EXPECT_EQ(
      deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
      Z_OK);
  gz_header header = {};
  char name[] = "file.txt";
  char comment[] = "a comment";
  Bytef extra[] = {'A', 'B', 2, 0, 'x', 'y'};
  if (with_name) {
    header.name = reinterpret_cast<Bytef*>(name);
    header.comment = reinterpret_cast<Bytef*>(comment);
    header.extra = extra;
    header.extra_len = sizeof(extra);
    header.hcrc = 1;
    EXPECT_EQ(deflateSetHeader(&stream, &header), Z_OK);
  }
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = const_cast<Bytef*>(AsBytes(data));
  stream.avail_in = data.size();
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = out.size();
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string CompressWhole(ZLib* zlib, const std::string& data) {
  std::string out(data.size() + data.size() / 10 + 100, '\0');
  uLongf n = out.size();
  EXPECT_EQ(zlib->Compress(reinterpret_cast<Bytef*>(&out[0]), &n, AsBytes(data),
                           data.size()),
            Z_OK);
  out.resize(n);
  return out;
}

std::string CompressInChunks(ZLib* zlib, const std::string& data,
                             size_t chunk) {
  std::string out;
  std::vector<Bytef> buffer(chunk + chunk / 10 + 100);
  for (size_t i = 0; i < data.size(); i += chunk) {
    const size_t n = std::min(chunk, data.size() - i);
    uLongf written = buffer.size();
    EXPECT_EQ(
        zlib->CompressChunk(buffer.data(), &written, AsBytes(data) + i, n),
        Z_OK);
    out.append(reinterpret_cast<char*>(buffer.data()), written);
  }
  uLongf written = buffer.size();
  EXPECT_EQ(zlib->CompressChunkDone(buffer.data(), &written), Z_OK);
  out.append(reinterpret_cast<char*>(buffer.data()), written);
  return out;
}

// Decompresses one shot into room for `capacity` bytes.
int UncompressWhole(ZLib* zlib, const std::string& compressed, size_t capacity,
                    std::string* out) {
  out->assign(capacity, '\0');
  uLongf n = capacity;
  const int err = zlib->Uncompress(reinterpret_cast<Bytef*>(&(*out)[0]), &n,
                                   AsBytes(compressed), compressed.size());
  out->resize(err == Z_OK ? n : 0);
  return err;
}

// Feeds `piece` bytes per UncompressChunk call; false at the first error.
bool UncompressInPieces(ZLib* zlib, const std::string& compressed, size_t piece,
                        std::string* out) {
  out->clear();
  std::vector<Bytef> buffer(1 << 16);
  for (size_t i = 0; i < compressed.size(); i += piece) {
    uLongf n = buffer.size();
    const size_t len = std::min(piece, compressed.size() - i);
    if (zlib->UncompressChunk(buffer.data(), &n, AsBytes(compressed) + i,
                              len) != Z_OK) {
      return false;
    }
    out->append(reinterpret_cast<char*>(buffer.data()), n);
  }
  return zlib->UncompressChunkDone();
}

TEST(ZLibTest, GzipOfEmptyInputIsHeaderEndBlockAndZeroFooter) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  const std::string gz = CompressWhole(&zlib, "");
  const std::string expected(
      "\x1f\x8b\x08\0\0\0\0\0\x02\xff"
      "\x03\x00"
      "\0\0\0\0\0\0\0\0",
      20);
  EXPECT_EQ(gz, expected);
  std::string back;
  EXPECT_TRUE(ZlibInflate(gz, 15 + 16, &back));
  EXPECT_EQ(back, "");
  // And through chunks.
  EXPECT_EQ(CompressInChunks(&zlib, "", 1), expected);
}

TEST(ZLibTest, GzipModeIsReadByZlibAndReadsZlibsGzip) {
  const std::string data = RandomBytes(100000, 1);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  std::string back;
  ASSERT_TRUE(ZlibInflate(CompressWhole(&zlib, data), 15 + 16, &back));
  EXPECT_EQ(back, data);
  for (size_t chunk : {1000, 4096, 65536}) {
    ASSERT_TRUE(
        ZlibInflate(CompressInChunks(&zlib, data, chunk), 15 + 16, &back));
    EXPECT_EQ(back, data) << chunk;
  }

  for (bool with_name : {false, true}) {
    const std::string gz = ZlibGzip(data, with_name);
    EXPECT_EQ(UncompressWhole(&zlib, gz, data.size(), &back), Z_OK);
    EXPECT_EQ(back, data);
    ASSERT_TRUE(UncompressInPieces(&zlib, gz, 1, &back)) << with_name;
    EXPECT_EQ(back, data);
    ASSERT_TRUE(UncompressInPieces(&zlib, gz, 777, &back)) << with_name;
    EXPECT_EQ(back, data);
  }
}

TEST(ZLibTest, ZlibAndRawModesRoundTripAndMatchZlib) {
  const std::string data = RandomBytes(20000, 2);
  for (bool raw : {false, true}) {
    ZLib zlib;
    zlib.SetNoHeaderMode(raw);
    const std::string whole = CompressWhole(&zlib, data);
    std::string back;
    ASSERT_TRUE(ZlibInflate(whole, raw ? -15 : 15, &back)) << raw;
    EXPECT_EQ(back, data);
    ASSERT_TRUE(ZlibInflate(CompressInChunks(&zlib, data, 3000), raw ? -15 : 15,
                            &back));
    EXPECT_EQ(back, data);
    // The same object again, several times.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(UncompressWhole(&zlib, whole, data.size(), &back), Z_OK);
      EXPECT_EQ(back, data);
      ASSERT_TRUE(UncompressInPieces(&zlib, whole, 1000, &back));
      EXPECT_EQ(back, data);
    }
  }
}

TEST(ZLibTest, PresetDictionaryRoundTripsInZlibMode) {
  const std::string dictionary = "the quick brown fox jumps over the lazy dog";
  const std::string data = "the lazy dog and the quick brown fox";
  ZLib zlib;
  zlib.SetDictionary(dictionary.data(), dictionary.size());
  const std::string compressed = CompressWhole(&zlib, data);
  std::string back;
  EXPECT_EQ(UncompressWhole(&zlib, compressed, 1000, &back), Z_OK);
  EXPECT_EQ(back, data);

  ZLib without;
  EXPECT_EQ(UncompressWhole(&without, compressed, 1000, &back), Z_NEED_DICT);
}

TEST(ZLibTest, CompressChunkDoneNeedsRoomForTheFooter) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  EXPECT_EQ(zlib.MinFooterSize(), 10);
  Bytef out[64];
  uLongf n = 9;
  EXPECT_EQ(zlib.CompressChunkDone(out, &n), Z_BUF_ERROR);
  EXPECT_EQ(n, 0);
  // Nothing was lost: with room the stream ends properly.
  n = sizeof(out);
  EXPECT_EQ(zlib.CompressChunkDone(out, &n), Z_OK);
  EXPECT_EQ(n, 20);

  ZLib plain;
  EXPECT_EQ(plain.MinFooterSize(), 2);
}

TEST(ZLibTest, CompressAtMostContinuesWhereTheRoomRanOut) {
  const std::string data = RandomBytes(50000, 3);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  std::string gz;
  Bytef buffer[1000];
  const Bytef* next = AsBytes(data);
  uLong left = data.size();
  int calls = 0;
  for (;;) {
    uLongf n = sizeof(buffer);
    uLong unconsumed = left;
    const int err = zlib.CompressAtMost(buffer, &n, next, &unconsumed);
    ASSERT_TRUE(err == Z_OK || err == Z_BUF_ERROR) << err;
    gz.append(reinterpret_cast<char*>(buffer), n);
    next += left - unconsumed;
    left = unconsumed;
    ++calls;
    if (err == Z_OK && left == 0) break;
  }
  EXPECT_GT(calls, 5);
  uLongf n = sizeof(buffer);
  ASSERT_EQ(zlib.CompressChunkDone(buffer, &n), Z_OK);
  gz.append(reinterpret_cast<char*>(buffer), n);
  std::string back;
  ASSERT_TRUE(ZlibInflate(gz, 15 + 16, &back));
  EXPECT_EQ(back, data);
}

TEST(ZLibTest, EmptyChunksDoNotBreakTheStream) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  std::string gz;
  Bytef buffer[256];
  for (const std::string piece : {"abc", "", "", "def", ""}) {
    uLongf n = sizeof(buffer);
    ASSERT_EQ(zlib.CompressChunk(buffer, &n, AsBytes(piece), piece.size()),
              Z_OK);
    gz.append(reinterpret_cast<char*>(buffer), n);
  }
  uLongf n = sizeof(buffer);
  ASSERT_EQ(zlib.CompressChunkDone(buffer, &n), Z_OK);
  gz.append(reinterpret_cast<char*>(buffer), n);
  std::string back;
  ASSERT_TRUE(ZlibInflate(gz, 15 + 16, &back));
  EXPECT_EQ(back, "abcdef");

  // Empty pieces while decompressing, too.
  std::string out;
  for (size_t i = 0; i <= gz.size(); ++i) {
    uLongf m = sizeof(buffer);
    ASSERT_EQ(zlib.UncompressChunk(buffer, &m, AsBytes(gz) + i, 0), Z_OK);
    EXPECT_EQ(m, 0);
    if (i == gz.size()) break;
    m = sizeof(buffer);
    ASSERT_EQ(zlib.UncompressChunk(buffer, &m, AsBytes(gz) + i, 1), Z_OK);
    out.append(reinterpret_cast<char*>(buffer), m);
  }
  EXPECT_TRUE(zlib.UncompressChunkDone());
  EXPECT_EQ(out, "abcdef");
}

TEST(ZLibTest, BytesAfterTheGzipStream) {
  const std::string data = RandomBytes(3000, 4);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  const std::string gz = CompressWhole(&zlib, data);
  const std::string stream = gz.substr(0, gz.size() - 8);
  std::string back;
  // Footer plus one byte, or more.
  EXPECT_EQ(UncompressWhole(&zlib, gz + "x", data.size(), &back), Z_DATA_ERROR);
  EXPECT_EQ(UncompressWhole(&zlib, gz + "xxxxxxxx", data.size(), &back),
            Z_DATA_ERROR);
  EXPECT_FALSE(UncompressInPieces(&zlib, gz + "x", 1, &back));
  EXPECT_FALSE(UncompressInPieces(&zlib, gz + "xyz", 5, &back));
  // Up to 8 bytes are the footer, which must be right.
  EXPECT_EQ(UncompressWhole(&zlib, gz, data.size(), &back), Z_OK);
  std::string wrong = gz;
  wrong[wrong.size() - 1] ^= 1;  // the size
  EXPECT_EQ(UncompressWhole(&zlib, wrong, data.size(), &back), Z_DATA_ERROR);
  EXPECT_FALSE(UncompressInPieces(&zlib, wrong, 100, &back));
  wrong = gz;
  wrong[wrong.size() - 8] ^= 1;  // the CRC
  EXPECT_FALSE(UncompressInPieces(&zlib, wrong, 100, &back));
  // A short footer.
  EXPECT_FALSE(
      UncompressInPieces(&zlib, gz.substr(0, gz.size() - 3), 100, &back));
  EXPECT_FALSE(UncompressInPieces(&zlib, stream, 100, &back));
  // A cut stream.
  EXPECT_NE(
      UncompressWhole(&zlib, gz.substr(0, gz.size() / 2), data.size(), &back),
      Z_OK);
  EXPECT_FALSE(
      UncompressInPieces(&zlib, gz.substr(0, gz.size() / 2), 100, &back));
  // And the object still works.
  EXPECT_EQ(UncompressWhole(&zlib, gz, data.size(), &back), Z_OK);
  EXPECT_EQ(back, data);

  absl::SetFlag(&FLAGS_flexible_with_gzip_footer, true);
  EXPECT_TRUE(UncompressInPieces(&zlib, wrong, 100, &back));
  EXPECT_TRUE(UncompressInPieces(&zlib, gz + "trailing garbage", 100, &back));
  absl::SetFlag(&FLAGS_flexible_with_gzip_footer, false);
}

TEST(ZLibTest, GzipHeaderCutAcrossChunksIsContinued) {
  const std::string data = "some data to compress, some data to compress";
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  const std::string gz = ZlibGzip(data, /*with_name=*/true);
  Bytef buffer[256];
  uLongf n = sizeof(buffer);
  ASSERT_EQ(zlib.UncompressChunk(buffer, &n, AsBytes(gz), 5), Z_OK);
  EXPECT_EQ(n, 0);
  n = sizeof(buffer);
  ASSERT_EQ(zlib.UncompressChunk(buffer, &n, AsBytes(gz) + 5, gz.size() - 5),
            Z_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), data);
  EXPECT_TRUE(zlib.UncompressChunkDone());
}

TEST(ZLibTest, NotGzipDataIsRefusedInGzipMode) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  std::string back;
  EXPECT_EQ(UncompressWhole(&zlib, "plain text, not gzip", 100, &back),
            Z_DATA_ERROR);
  // A header alone is not a stream.
  EXPECT_EQ(
      UncompressWhole(&zlib, ZlibGzip("", false).substr(0, 10), 100, &back),
      Z_DATA_ERROR);
  EXPECT_FALSE(zlib.UncompressChunkDone());
}

TEST(ZLibTest, DontHideStreamEnd) {
  ZLib zlib;
  const std::string compressed = CompressWhole(&zlib, "data");
  zlib.SetDontHideStreamEnd();
  std::string back;
  EXPECT_EQ(UncompressWhole(&zlib, compressed, 100, &back), Z_STREAM_END);
  zlib.Reinit();
  EXPECT_EQ(UncompressWhole(&zlib, compressed, 100, &back), Z_OK);
  EXPECT_EQ(back, "data");
}

TEST(ZLibTest, UncompressGzipAndAllocate) {
  const std::string data = RandomBytes(5000, 5);
  ZLib zlib;
  Bytef* out = reinterpret_cast<Bytef*>(1);
  uLongf max = 1 << 20;
  const std::string gz = ZlibGzip(data, false);
  EXPECT_EQ(zlib.UncompressGzipAndAllocate(&out, &max, AsBytes(gz), gz.size()),
            Z_VERSION_ERROR);
  EXPECT_EQ(out, nullptr);

  zlib.SetGzipHeaderMode();
  ASSERT_EQ(zlib.UncompressGzipAndAllocate(&out, &max, AsBytes(gz), gz.size()),
            Z_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(max, data.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), max), data);
  std::free(out);

  max = data.size() - 1;
  EXPECT_EQ(zlib.UncompressGzipAndAllocate(&out, &max, AsBytes(gz), gz.size()),
            Z_MEM_ERROR);
  EXPECT_EQ(out, nullptr);
  const std::string not_gzip = "not gzip at all \xff\xff\xff\x7f";
  max = 1000;
  EXPECT_EQ(zlib.UncompressGzipAndAllocate(&out, &max, AsBytes(not_gzip),
                                           not_gzip.size()),
            Z_DATA_ERROR);
  // A lying size field fails the footer check; nothing is returned.
  std::string lying = gz;
  lying[lying.size() - 4] ^= 1;
  max = 1 << 20;
  EXPECT_EQ(
      zlib.UncompressGzipAndAllocate(&out, &max, AsBytes(lying), lying.size()),
      Z_DATA_ERROR);
  EXPECT_EQ(out, nullptr);
}

TEST(ZLibTest, GzipUncompressedLengthAndHeaderProbe) {
  const std::string four = "\x01\x02\x03\x04";
  EXPECT_EQ(ZLib::GzipUncompressedLength(AsBytes(four), 4), 0);
  const std::string five = "x\x01\x02\x03\x04";
  EXPECT_EQ(ZLib::GzipUncompressedLength(AsBytes(five), 5), 0x04030201u);
  const std::string gz = ZlibGzip("abc", true);
  EXPECT_TRUE(ZLib::HasGzipHeader(gz.data(), gz.size()));
  EXPECT_FALSE(ZLib::HasGzipHeader(gz.data(), 12));
  EXPECT_FALSE(ZLib::HasGzipHeader("abc", 3));
}

TEST(ZLibTest, ModesSwitchOnOneObject) {
  const std::string data = RandomBytes(4000, 6);
  ZLib zlib;
  const std::string zlib_form = CompressWhole(&zlib, data);
  zlib.SetGzipHeaderMode();
  const std::string gzip_form = CompressWhole(&zlib, data);
  std::string back;
  EXPECT_EQ(UncompressWhole(&zlib, gzip_form, data.size(), &back), Z_OK);
  EXPECT_EQ(UncompressWhole(&zlib, zlib_form, data.size(), &back),
            Z_DATA_ERROR);
  zlib.Reinit();
  EXPECT_EQ(CompressWhole(&zlib, data), zlib_form);
  EXPECT_EQ(UncompressWhole(&zlib, zlib_form, data.size(), &back), Z_OK);
  EXPECT_EQ(back, data);
}

TEST(ZLibDeathTest, DictionaryNeedsZlibHeaders) {
  const char dictionary[] = "dictionary";
  EXPECT_DEATH(
      {
        ZLib zlib;
        zlib.SetDictionary(dictionary, sizeof(dictionary));
        zlib.SetGzipHeaderMode();
      },
      "Incompatible params: require zlib headers with preset dictionary");
  EXPECT_DEATH(
      {
        ZLib zlib;
        zlib.SetNoHeaderMode(true);
        zlib.SetDictionary(dictionary, sizeof(dictionary));
      },
      "Incompatible params: require zlib headers with preset dictionary");
}

}  // namespace
