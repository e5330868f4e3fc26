// The census identifier that operation contexts carry, and the equality of
// credential tickets. The legacy File::Open (declared in file/base/file.h)
// is defined here as well.
#ifndef FILE_BASE_FILE_INTERNAL_H_
#define FILE_BASE_FILE_INTERNAL_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace slimseal {

class SlimSeal;

// Equal texts (an absent one reads as empty) and equal byte lists, element
// by element in order; unrecognised fields play no part. The bytes are
// compared in constant time.
bool IsEqual(const SlimSeal& a, const SlimSeal& b);

}  // namespace slimseal

namespace stats_census {

// A census identifier: three parts, the first two each followed by '+', in
// one buffer with 16-bit offsets. Length 0, or exactly "++", is empty.
class CID {
 public:
  CID() = default;
  CID(const CID&) = delete;
  CID& operator=(const CID&) = delete;
  ~CID();

  // An empty source frees the buffer and zeroes everything; otherwise the
  // bytes go into a buffer of our own, a new one unless the one we own
  // holds enough.
  void CopyFrom(const CID& other);

  // Owns a new buffer holding a, "+", b, "+" and c. The 16-bit lengths
  // saturate: beyond 0x7FFF bytes only what fits is kept.
  void Build(absl::string_view a, absl::string_view b, absl::string_view c);
  // Recomputes the offsets from the buffer: one past the first and second
  // '+', the whole length where there is none.
  void FindOffsets();
  bool Empty() const;
  std::string DebugString() const;

  char* data = nullptr;
  // Non-negative: `data` is ours and holds this many bytes. Negative:
  // borrowed, or none.
  int16_t we_own_data = -1;
  int16_t isolation_offset = 0;  // start of the second part
  int16_t service_offset = 0;    // start of the third part
  int16_t total_length = 0;
};

}  // namespace stats_census

#endif  // FILE_BASE_FILE_INTERNAL_H_
