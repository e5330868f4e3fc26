#include "nlp/corvin/base/thumbprint.h"

#include "absl/base/internal/endian.h"

namespace corvin {
namespace base {

uint64_t Thumbprint(const void* data, size_t len, int seed) {
  constexpr uint32_t m = 0x5bd1e995;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint32_t h1 = static_cast<uint32_t>(len) ^ static_cast<uint32_t>(seed);
  uint32_t h2 = 0;

  const size_t words = len / 4;
  for (size_t i = 0; i < words; ++i) {
    uint32_t k = absl::little_endian::Load32(bytes + 4 * i);
    k *= m;
    k ^= k >> 24;
    k *= m;
    if (i % 2 == 0) {
      h1 = (h1 * m) ^ k;
    } else {
      h2 = (h2 * m) ^ k;
    }
  }

  const unsigned char* tail = bytes + 4 * words;
  switch (len % 4) {
    case 3:
      h2 ^= static_cast<uint32_t>(tail[2]) << 16;
      [[fallthrough]];
    case 2:
      h2 ^= static_cast<uint32_t>(tail[1]) << 8;
      [[fallthrough]];
    case 1:
      h2 ^= tail[0];
      h2 *= m;
  }

  // Three steps only: h2 is not mixed again after the last change of h1.
  h1 ^= h2 >> 18;
  h1 *= m;
  h2 ^= h1 >> 22;
  h2 *= m;
  h1 ^= h2 >> 17;
  h1 *= m;
  return static_cast<uint64_t>(h1) << 32 | h2;
}

}  // namespace base
}  // namespace corvin
