#include "util/hash/hasher.h"

#include <algorithm>
#include <cstring>

#include "absl/base/internal/raw_logging.h"
#include "util/hash/hash.h"
#include "util/hash/mix.h"

namespace {

// The shared body of both hashers; `Inner` is the inner unit hash of the
// width.
template <typename Word, uint32_t kBlock,
          Word (*Inner)(const char*, size_t, Word)>
void AddBytes(const char* s, uint32_t len, Word& a, Word& b, Word& c,
              char* buffer, uint32_t& buffered) {
  while (len > 0) {
    const uint32_t n = std::min(len, kBlock - buffered);
    std::memcpy(buffer + buffered, s, n);
    buffered += n;
    s += n;
    len -= n;
    if (buffered == kBlock) {
      a = Inner(buffer, kBlock, c);
      util_hash_internal::Mix(a, b, c);
      buffered = 0;
    }
  }
}

}  // namespace

void VANTRx_Hasher32::Reset(uint32_t seed) {
  a_ = b_ = util_hash_internal::kMix32Init;
  c_ = seed;
  buffered_ = 0;
  total_ = 0;
  done_ = false;
}

void VANTRx_Hasher32::AddString(const char* s, uint32_t len) {
  ABSL_RAW_CHECK(!done_, "Can not call AddString after Result.");
  total_ += len;
  AddBytes<uint32_t, kBlock,
           VANTRx_Hash32StringWithSeedReferenceImplementation>(
      s, len, a_, b_, c_, buffer_, buffered_);
}

uint32_t VANTRx_Hasher32::Result() {
  if (buffered_ > 0) {
    a_ = VANTRx_Hash32StringWithSeedReferenceImplementation(buffer_, buffered_,
                                                            c_);
    util_hash_internal::Mix(a_, b_, c_);
    buffered_ = 0;
  }
  done_ = true;
  return c_;
}

uint32_t VANTRx_Hasher32::ResultNonReserved() {
  const uint32_t result = Result();
  return result == 0xFFFFFFFFu ? 0xFFFFFFFEu : result;
}

void VANTRx_Hasher64::Reset(uint64_t seed) {
  a_ = b_ = util_hash_internal::kMix64Init;
  c_ = seed;
  buffered_ = 0;
  total_ = 0;
  done_ = false;
}

void VANTRx_Hasher64::AddString(const char* s, uint32_t len) {
  ABSL_RAW_CHECK(!done_, "Can not call AddString after Result.");
  total_ += len;
  AddBytes<uint64_t, kBlock,
           VANTRx_Hash64StringWithSeedReferenceImplementation>(
      s, len, a_, b_, c_, buffer_, buffered_);
}

uint64_t VANTRx_Hasher64::Result() {
  if (buffered_ > 0) {
    a_ = VANTRx_Hash64StringWithSeedReferenceImplementation(buffer_, buffered_,
                                                            c_);
    util_hash_internal::Mix(a_, b_, c_);
    buffered_ = 0;
  }
  done_ = true;
  return c_;
}
