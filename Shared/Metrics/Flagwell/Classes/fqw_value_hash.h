// Hash helpers of the flag library's value types.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_VALUE_HASH_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_VALUE_HASH_H_

#include <cstddef>
#include <functional>
#include <string>

#include "absl/types/optional.h"

// h = 31 × h + next.
inline size_t FQWHashStep(size_t h, size_t next) { return 31 * h + next; }

inline size_t FQWOptionalStringHash(const absl::optional<std::string>& text) {
  return text ? std::hash<std::string>()(*text) : 0;
}

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_VALUE_HASH_H_
