// The toolkit's string hash for hashed features. Models were trained with
// it, so its values must not change.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_HASH_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_HASH_H_

#include <cstddef>
#include <cstdint>

namespace nlp_kelp {
namespace mobile {
namespace utils {

// 32-bit MurmurHash2 of `n` bytes at `data`.
uint32_t Hash32(const char* data, size_t n, uint32_t seed);

}  // namespace utils
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_HASH_H_
