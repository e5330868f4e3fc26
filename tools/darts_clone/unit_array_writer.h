// Lays out the unit array of a darts-clone double array
// (i18n/input/engine/hmm/internal/storage/darts.h) for a set of keys with
// values. Used by build-time programs and tests; readers never build.
#ifndef TOOLS_DARTS_CLONE_UNIT_ARRAY_WRITER_H_
#define TOOLS_DARTS_CLONE_UNIT_ARRAY_WRITER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"

namespace darts_clone {

struct KeyValue {
  std::string key;  // no NUL bytes
  int32_t value;    // 0 or more
};

// The units (a multiple of 256) of a double array holding exactly these
// keys, in any order. Fails on a duplicate key, a key holding a NUL byte or
// a negative value.
absl::StatusOr<std::vector<uint32_t>> BuildUnitArray(
    std::vector<KeyValue> entries);

// The units as little-endian bytes, the stored form.
std::string UnitsToBytes(const std::vector<uint32_t>& units);

}  // namespace darts_clone

#endif  // TOOLS_DARTS_CLONE_UNIT_ARRAY_WRITER_H_
