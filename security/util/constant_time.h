// Comparison whose running time does not depend on where the inputs differ,
// for checking received authentication codes.
#ifndef SECURITY_UTIL_CONSTANT_TIME_H_
#define SECURITY_UTIL_CONSTANT_TIME_H_

#include <cstddef>

namespace security {

class ConstantTime {
 public:
  // False at once when the lengths differ; otherwise every byte is visited.
  static bool AreEqualArrays(const void* a, size_t a_len, const void* b,
                             size_t b_len);
};

}  // namespace security

#endif  // SECURITY_UTIL_CONSTANT_TIME_H_
