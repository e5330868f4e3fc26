#include "nlp/kelp/components/common/mobile/hash.h"

namespace nlp_kelp {
namespace mobile {
namespace utils {

uint32_t Hash32(const char* data, size_t n, uint32_t seed) {
  constexpr uint32_t m = 0x5bd1e995;
  constexpr int r = 24;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  uint32_t h = seed ^ static_cast<uint32_t>(n);
  while (n >= 4) {
    uint32_t k = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                 uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    bytes += 4;
    n -= 4;
  }
  switch (n) {
    case 3:
      h ^= uint32_t{bytes[2]} << 16;
      [[fallthrough]];
    case 2:
      h ^= uint32_t{bytes[1]} << 8;
      [[fallthrough]];
    case 1:
      h ^= uint32_t{bytes[0]};
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

}  // namespace utils
}  // namespace mobile
}  // namespace nlp_kelp
