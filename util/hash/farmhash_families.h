// Functions of the farmhash sub-families that libfarmhash exports but
// whose declarations its farmhash.h leaves out. The signatures match the
// library's symbols, which are built with a std::pair for 128-bit values
// (first = low 64 bits).
#ifndef UTIL_HASH_FARMHASH_FAMILIES_H_
#define UTIL_HASH_FARMHASH_FAMILIES_H_

#include <cstddef>
#include <cstdint>
#include <utility>

namespace farmhashxo {
uint64_t Hash64(const char* s, size_t len);
}  // namespace farmhashxo

namespace farmhashna {
uint64_t Hash64(const char* s, size_t len);
uint64_t Hash64WithSeed(const char* s, size_t len, uint64_t seed);
uint64_t Hash64WithSeeds(const char* s, size_t len, uint64_t seed0,
                         uint64_t seed1);
}  // namespace farmhashna

namespace farmhashmk {
uint32_t Hash32(const char* s, size_t len);
uint32_t Hash32WithSeed(const char* s, size_t len, uint32_t seed);
}  // namespace farmhashmk

namespace farmhashcc {
std::pair<uint64_t, uint64_t> CityHash128WithSeed(
    const char* s, size_t len, std::pair<uint64_t, uint64_t> seed);
}  // namespace farmhashcc

#endif  // UTIL_HASH_FARMHASH_FAMILIES_H_
