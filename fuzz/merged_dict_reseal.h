// Mutated merged dictionary files rarely keep their checksums, so most would
// stop at the first check: the fuzzers store them again before checking.
#ifndef FUZZ_MERGED_DICT_RESEAL_H_
#define FUZZ_MERGED_DICT_RESEAL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"

namespace lw_fuzz {

inline uint32_t Load32(const std::string& s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

inline void Store32(std::string* s, size_t at, uint32_t v) {
  std::memcpy(&(*s)[at], &v, 4);
}

// Stores each segment's checksum over the chain as far as it holds
// together, then the file's.
inline void Reseal(std::string* file) {
  namespace md = ::translating::native_app::mergeddict;
  if (file->size() < md::kFileHeaderSize) return;
  const uint32_t length = Load32(*file, 8);
  if (length > file->size() || length % 4 != 0 ||
      length < md::kFileHeaderSize) {
    return;
  }
  size_t offset = md::kFileHeaderSize;
  for (int n = 0; n < md::kMaxSegments && offset + 16 <= length; ++n) {
    const uint32_t segment_length = Load32(*file, offset + 8);
    if (segment_length < 16 || segment_length % 4 != 0 ||
        segment_length > length - offset) {
      break;
    }
    Store32(file, offset + 12, 0);
    Store32(file, offset + 12,
            md::CreateChecksum(file->data() + offset, segment_length));
    offset += segment_length;
  }
  Store32(file, 12, 0);
  Store32(file, 12, md::CreateChecksum(file->data(), length));
}

}  // namespace lw_fuzz

#endif  // FUZZ_MERGED_DICT_RESEAL_H_
