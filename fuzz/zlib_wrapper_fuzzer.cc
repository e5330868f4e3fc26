// Gzip and zlib data from outside through the zlib wrapper, in both header
// modes: one-shot and chunked decompression (in pieces the input chooses)
// agree when both succeed, the allocating gzip reader never returns more
// than its maximum, outputs stay inside their buffers, and compressing the
// input, whole and in chunks, reads back.
// The first byte chooses the piece sizes; the rest is the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "zlibwrapper/zlibwrapper.h"

namespace {

constexpr uLong kMaxOutput = 1 << 16;
constexpr uLong kSmallMaximum = 4096;

const Bytef* Bytes(absl::string_view s) {
  return reinterpret_cast<const Bytef*>(s.data());
}

// Piece sizes in turn: three chosen by the first byte, one of them empty.
size_t PieceSize(uint8_t choice, size_t turn) {
  const size_t sizes[4] = {1u + choice % 7u, 0, 1u + (choice >> 3) * 13u, 4096};
  return sizes[turn % 4];
}

// Uncompress into room for kMaxOutput bytes.
int OneShot(ZLib* zlib, absl::string_view data, std::string* out) {
  static Bytef* const buffer = new Bytef[kMaxOutput];
  uLongf n = kMaxOutput;
  const int err = zlib->Uncompress(buffer, &n, Bytes(data), data.size());
  CHECK_LE(n, kMaxOutput);
  out->assign(reinterpret_cast<const char*>(buffer), err == Z_OK ? n : 0);
  return err;
}

bool Chunked(ZLib* zlib, absl::string_view data, uint8_t choice,
             std::string* out) {
  out->clear();
  static std::vector<Bytef>& buffer = *new std::vector<Bytef>(kMaxOutput);
  size_t turn = 0;
  for (size_t i = 0; i < data.size();) {
    const size_t len = std::min(PieceSize(choice, turn++), data.size() - i);
    uLongf n = buffer.size();
    const int err =
        zlib->UncompressChunk(buffer.data(), &n, Bytes(data) + i, len);
    if (err != Z_OK) return false;
    CHECK_LE(n, buffer.size());
    out->append(reinterpret_cast<const char*>(buffer.data()), n);
    if (out->size() > kMaxOutput) {
      zlib->Reset();
      return false;
    }
    i += len;
  }
  return zlib->UncompressChunkDone();
}

std::string CompressWhole(ZLib* zlib, absl::string_view data) {
  std::string out(data.size() + data.size() / 8 + 64, '\0');
  uLongf n = out.size();
  CHECK_EQ(zlib->Compress(reinterpret_cast<Bytef*>(&out[0]), &n, Bytes(data),
                          data.size()),
           Z_OK);
  out.resize(n);
  return out;
}

std::string CompressChunked(ZLib* zlib, absl::string_view data,
                            uint8_t choice) {
  std::string out;
  std::vector<Bytef> buffer(4096 + 4096 / 8 + 64);
  size_t turn = 0;
  for (size_t i = 0; i < data.size();) {
    const size_t len = std::min(PieceSize(choice, turn++), data.size() - i);
    uLongf n = buffer.size();
    CHECK_EQ(zlib->CompressChunk(buffer.data(), &n, Bytes(data) + i, len),
             Z_OK);
    out.append(reinterpret_cast<const char*>(buffer.data()), n);
    i += len;
  }
  uLongf n = buffer.size();
  CHECK_EQ(zlib->CompressChunkDone(buffer.data(), &n), Z_OK);
  out.append(reinterpret_cast<const char*>(buffer.data()), n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = bytes[0];
  const absl::string_view input(reinterpret_cast<const char*>(bytes) + 1,
                                size - 1);
  // Objects reused across inputs: whatever an input left behind, Reinit
  // must start afresh (and the streams are not re-allocated per case).
  static ZLib* const reused[2] = {new ZLib, new ZLib};
  for (bool gzip : {false, true}) {
    ZLib& zlib = *reused[gzip];
    zlib.Reinit();
    if (gzip) zlib.SetGzipHeaderMode();

    std::string whole;
    const int whole_err = OneShot(&zlib, input, &whole);
    std::string pieces;
    const bool pieces_ok = Chunked(&zlib, input, choice, &pieces);
    if (whole_err == Z_OK && pieces_ok) CHECK(whole == pieces);

    Bytef* allocated = nullptr;
    uLongf max = kSmallMaximum;
    const int allocate_err = zlib.UncompressGzipAndAllocate(
        &allocated, &max, Bytes(input), input.size());
    if (!gzip) {
      CHECK_EQ(allocate_err, Z_VERSION_ERROR);
    } else if (allocate_err == Z_OK) {
      CHECK(allocated != nullptr);
      CHECK_LE(max, kSmallMaximum);
      CHECK_EQ(max, ZLib::GzipUncompressedLength(Bytes(input), input.size()));
      if (whole_err == Z_OK) {
        CHECK(absl::string_view(reinterpret_cast<char*>(allocated), max) ==
              whole);
      }
      std::free(allocated);
    } else {
      CHECK(allocated == nullptr);
    }

    // The data itself, compressed and read back by the same object.
    std::string back;
    CHECK_EQ(OneShot(&zlib, CompressWhole(&zlib, input), &back), Z_OK);
    CHECK(back == input);
    CHECK_EQ(OneShot(&zlib, CompressChunked(&zlib, input, choice), &back),
             Z_OK);
    CHECK(back == input);
  }
  return 0;
}
