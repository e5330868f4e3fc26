// Text form of bit sets: the names of the table entries whose bits are all
// set (in table order, each clearing its bits), then any remaining bits as
// lower-case hex followed by "h", joined by "|". Zero is the empty string.

#ifndef WORDFERRY_DEVICE_BASE_BITFIELD_H_
#define WORDFERRY_DEVICE_BASE_BITFIELD_H_

#include <cstdint>
#include <ios>
#include <string>
#include <utility>

#include "absl/types/span.h"
#include "strings/ostringstream.h"

namespace wordferry {
namespace device {

template <typename T>
using BitfieldNames = absl::Span<const std::pair<T, const char*>>;

template <typename T>
void FormatBitfieldValue(VANTRx_strings::OStringStream* out, T value,
                         BitfieldNames<T> names) {
  uint64_t remaining = static_cast<uint64_t>(value);
  bool written = false;
  for (const auto& entry : names) {
    const uint64_t mask = static_cast<uint64_t>(entry.first);
    if (mask != 0 && (remaining & mask) == mask) {
      if (written) *out << "|";
      *out << entry.second;
      written = true;
      remaining &= ~mask;
    }
  }
  if (remaining != 0) {
    if (written) *out << "|";
    *out << std::hex << remaining << std::dec << "h";
  }
}

template <typename T>
std::string FormatBitfieldValue(T value, BitfieldNames<T> names) {
  std::string text;
  VANTRx_strings::OStringStream out(&text);
  FormatBitfieldValue(&out, value, names);
  return text;
}

}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_BASE_BITFIELD_H_
