// Incremental forms of the seeded hashes: the bytes may arrive in pieces of
// any size and the result equals the one-shot hash of their concatenation.
//
//   VANTRx_Hasher32 hasher;
//   hasher.Reset(seed);
//   hasher.AddString("a", 1);
//   hasher.AddString("bc", 2);
//   uint32_t h = hasher.Result();   // == VANTRx_Hash32StringWithSeed("abc", 3, seed)
#ifndef UTIL_HASH_HASHER_H_
#define UTIL_HASH_HASHER_H_

#include <cstddef>
#include <cstdint>

// Usable only after Reset. AddString after Result is fatal until the next
// Reset.
class VANTRx_Hasher32 {
 public:
  void Reset(uint32_t seed);
  void AddString(const char* s, uint32_t len);
  // May be called again; returns the same value.
  uint32_t Result();
  // Result, with 0xFFFFFFFF replaced by 0xFFFFFFFE.
  uint32_t ResultNonReserved();

 private:
  static constexpr uint32_t kBlock = 12;

  uint32_t a_, b_, c_;
  char buffer_[kBlock];
  uint32_t buffered_;
  uint32_t total_;
  bool done_;
};

class VANTRx_Hasher64 {
 public:
  void Reset(uint64_t seed);
  void AddString(const char* s, uint32_t len);
  uint64_t Result();

 private:
  static constexpr uint32_t kBlock = 24;

  uint64_t a_, b_, c_;
  char buffer_[kBlock];
  uint32_t buffered_;
  uint64_t total_;
  bool done_;
};

#endif  // UTIL_HASH_HASHER_H_
