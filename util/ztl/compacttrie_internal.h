// Helpers of the compact-trie reader.
#ifndef UTIL_ZTL_COMPACTTRIE_INTERNAL_H_
#define UTIL_ZTL_COMPACTTRIE_INTERNAL_H_

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "absl/strings/string_view.h"
#include "strings/bytestream.h"

namespace ztl {
namespace compacttrie_internal {

// Copies exactly n bytes from `source` to `dest`; false when the source
// runs dry first (what was copied stays consumed).
inline bool ReadBytes(VANTRx_strings::ByteSource* source, void* dest,
                      size_t n) {
  char* out = static_cast<char*>(dest);
  while (n > 0) {
    const absl::string_view piece = source->Peek();
    const size_t take = std::min({piece.size(), source->Available(), n});
    if (take == 0) return false;
    std::memcpy(out, piece.data(), take);
    source->Skip(take);
    out += take;
    n -= take;
  }
  return true;
}

}  // namespace compacttrie_internal
}  // namespace ztl

#endif  // UTIL_ZTL_COMPACTTRIE_INTERNAL_H_
