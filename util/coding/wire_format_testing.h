// Hand-built protocol-buffer wire bytes, for tests that check how messages
// read fields they were given in a chosen encoding.
#ifndef UTIL_CODING_WIRE_FORMAT_TESTING_H_
#define UTIL_CODING_WIRE_FORMAT_TESTING_H_

#include <cstdint>
#include <string>

#include "util/coding/varint.h"

namespace wire_format_testing {

inline std::string Varint(uint64_t value) {
  std::string bytes;
  ::Varint::Append64(&bytes, value);
  return bytes;
}

inline std::string Tag(uint32_t field, int wire_type) {
  return Varint((static_cast<uint64_t>(field) << 3) | wire_type);
}

inline std::string VarintField(uint32_t field, uint64_t value) {
  return Tag(field, 0) + Varint(value);
}

inline std::string LengthDelimited(uint32_t field, const std::string& payload) {
  return Tag(field, 2) + Varint(payload.size()) + payload;
}

}  // namespace wire_format_testing

#endif  // UTIL_CODING_WIRE_FORMAT_TESTING_H_
