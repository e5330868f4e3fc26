// The 64-bit fingerprint from which the phrase decoder derives word ids.
// Model data depends on its exact values: never change them.
#ifndef NLP_CORVIN_BASE_THUMBPRINT_H_
#define NLP_CORVIN_BASE_THUMBPRINT_H_

#include <cstddef>
#include <cstdint>

namespace corvin {
namespace base {

// The fingerprint of `len` bytes at `data` (any alignment) under `seed`.
uint64_t Thumbprint(const void* data, size_t len, int seed);

}  // namespace base
}  // namespace corvin

#endif  // NLP_CORVIN_BASE_THUMBPRINT_H_
