// Arrays of numbers stored as little-endian bytes inside model messages.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_LITTLE_ENDIAN_DATA_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_LITTLE_ENDIAN_DATA_H_

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "nlp/kelp/components/common/mobile/lite_logging.h"

namespace nlp_kelp {
namespace mobile {

// Replaces `out` by the `n` elements that `bytes` holds; false after an
// error when its length is not n * sizeof(T). `out` is then emptied rather
// than filled with the n zeros the message announces: n comes from the same
// untrusted message, and the caller discards what it decoded.
template <typename T>
bool FillVectorFromDataBytesInLittleEndian(const std::string& bytes, int n,
                                           std::vector<T>* out) {
  static_assert(std::is_unsigned<T>::value, "unsigned integers only");
  const uint64_t expected = static_cast<uint64_t>(n < 0 ? 0 : n) * sizeof(T);
  if (n < 0 || bytes.size() != expected) {
    KELPM_LOG(ERROR) << "Wrong number of bytes: actual " << bytes.size()
                     << " vs expected " << n
                     << " elements of sizeof(element) = " << sizeof(T)
                     << " bytes each ; will fill vector with zeros";
    out->clear();
    return false;
  }
  out->resize(n);
  for (int i = 0; i < n; ++i) {
    T value = 0;
    for (size_t b = 0; b < sizeof(T); ++b) {
      value |= static_cast<T>(
          static_cast<T>(static_cast<uint8_t>(bytes[i * sizeof(T) + b]))
          << (8 * b));
    }
    (*out)[i] = value;
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_LITTLE_ENDIAN_DATA_H_
