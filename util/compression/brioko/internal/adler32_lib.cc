#include "util/compression/brioko/internal/adler32_lib.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "absl/log/check.h"
#include "absl/log/log.h"

namespace {

constexpr uint32_t BASE = 65521;

}  // namespace

uint32_t ZlibAdler(uint32_t adler, const char* data, size_t len) {
  constexpr size_t kMaxPiece = size_t{1} << 31;
  const auto* bytes = reinterpret_cast<const Bytef*>(data);
  while (len > 0) {
    const size_t n = std::min(len, kMaxPiece);
    adler = static_cast<uint32_t>(adler32(adler, bytes, static_cast<uInt>(n)));
    bytes += n;
    len -= n;
  }
  return adler;
}

uint32_t Adler32Bytes(uint32_t adler, uint8_t byte, uint64_t count) {
  const uint64_t low = adler & 0xFFFF;
  const uint64_t high = adler >> 16;
  const uint64_t c = count % BASE;
  const uint64_t new_low = (low + c * byte) % BASE;
  const uint64_t triangle = (c * (c + 1) / 2) % BASE;
  const uint64_t new_high =
      (high + (low * c) % BASE + (byte * triangle) % BASE) % BASE;
  return static_cast<uint32_t>((new_high << 16) | new_low);
}

uint32_t CombineAdlerChecksums(uint32_t first, uint32_t second,
                               uint64_t second_length) {
  const uint32_t first_low = first & 0xFFFF;
  const uint32_t first_high = first >> 16;
  const uint32_t second_low = second & 0xFFFF;
  const uint32_t second_high = second >> 16;
  CHECK(first_low < BASE);
  CHECK(first_high < BASE);
  CHECK(second_low < BASE);
  CHECK(second_high < BASE);
  // z_off_t may be narrower than the length; only its residue matters.
  return static_cast<uint32_t>(
      adler32_combine(first, second, static_cast<z_off_t>(second_length % BASE)));
}

uint32_t adler32_sse2(uint32_t adler, const char* data, size_t len) {
  LOG(FATAL) << "adler32_sse2 is not available on this processor";
  return adler;
}

uint32_t Adler32Ssse3(uint32_t adler, const char* data, size_t len) {
  LOG(FATAL) << "Adler32Ssse3 is not available on this processor";
  return adler;
}

uint32_t Adler32Altivec(uint32_t adler, const char* data, size_t len) {
  LOG(FATAL) << "Adler32Altivec is not available on this processor";
  return adler;
}

bool UseAdler32Ssse3() { return false; }
bool UseAdler32Altivec() { return false; }
