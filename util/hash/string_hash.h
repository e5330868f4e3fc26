// Hash and equality functors over string bytes for hash tables keyed by
// strings; both accept std::string and absl::string_view alike.
#ifndef UTIL_HASH_STRING_HASH_H_
#define UTIL_HASH_STRING_HASH_H_

#include <cstddef>

#include "absl/strings/string_view.h"
#include "util/hash/city.h"

namespace VANTRx_util_hash {

struct StringHash {
  using is_transparent = void;
  size_t operator()(absl::string_view s) const {
    return CityHash64(s.data(), s.size());
  }
};

struct StringEq {
  using is_transparent = void;
  bool operator()(absl::string_view a, absl::string_view b) const {
    return a == b;
  }
};

}  // namespace VANTRx_util_hash

#endif  // UTIL_HASH_STRING_HASH_H_
