#include "util/hash/city.h"

#include <utility>

#include "util/hash/farmhash_families.h"

namespace VANTRx_util_hash {
namespace {

// Mixed into every result so that the values differ from plain farmhash.
constexpr uint64_t kSalt = 0x5B;

absl::uint128 FarmHash128(const char* s, size_t len, absl::uint128 seed) {
  const std::pair<uint64_t, uint64_t> h = farmhashcc::CityHash128WithSeed(
      s, len, {absl::Uint128Low64(seed), absl::Uint128High64(seed)});
  return absl::MakeUint128(h.second, h.first);
}

}  // namespace

uint32_t CityHash32(const char* s, size_t len) {
  return farmhashmk::Hash32(s, len) ^ static_cast<uint32_t>(kSalt);
}

uint32_t CityHash32WithSeed(const char* s, size_t len, uint32_t seed) {
  return farmhashmk::Hash32WithSeed(s, len, seed - static_cast<uint32_t>(kSalt));
}

uint64_t CityHash64(const char* s, size_t len) {
  return farmhashxo::Hash64(s, len) ^ kSalt;
}

uint64_t CityHash64WithSeed(const char* s, size_t len, uint64_t seed) {
  return farmhashna::Hash64WithSeed(s, len, seed + kSalt);
}

uint64_t CityHash64WithSeeds(const char* s, size_t len, uint64_t seed0,
                             uint64_t seed1) {
  return farmhashna::Hash64WithSeeds(s, len, seed0, seed1 + kSalt);
}

absl::uint128 CityHash128(const char* s, size_t len) {
  return FarmHash128(s, len, absl::MakeUint128(6, 555));
}

absl::uint128 CityHash128WithSeed(const char* s, size_t len,
                                  absl::uint128 seed) {
  return FarmHash128(s, len, seed);
}

}  // namespace VANTRx_util_hash
