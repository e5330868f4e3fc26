// The hash family of approximate tables: h(x) = ((a·x + b) mod 2^64) mod p,
// without the last reduction when p is 0. Loading and evaluating a record
// serve the queries; parameter and prime selection serve the building side.
#ifndef NLP_APPROX_MAP_PUBLIC_UNIVERSAL_HASH_H_
#define NLP_APPROX_MAP_PUBLIC_UNIVERSAL_HASH_H_

#include <cstdint>

class RandomBase;

namespace nlp {
namespace approx_map {
class InputReader;
}  // namespace approx_map

class UniversalHash {
 public:
  // 2^64 - 59, the largest prime below 2^64.
  static constexpr uint64_t kLargePrime = 18446744073709551557ull;

  UniversalHash() = default;
  UniversalHash(uint64_t a, uint64_t b, uint64_t p) : a_(a), b_(b), p_(p) {}

  uint64_t operator()(uint64_t x) const {
    const uint64_t t = a_ * x + b_;
    return p_ == 0 ? t : t % p_;
  }

  // How far past g the three-way positions reach.
  static constexpr uint32_t kThreeWayWindow = 65535;

  // The three positions of the single three-way hash: with
  // t = a·key + b (mod 2^64), g = (t >> 32) mod p, then g plus each of the
  // two low 16-bit halves of t, modulo 2^32. All lie in the window of
  // 65,536 positions from g on (or wrap below 65,536).
  struct ThreeWayPositions {
    uint64_t first;
    uint32_t second;
    uint32_t third;
  };
  ThreeWayPositions ThreeWay(uint64_t key) const {
    const uint64_t t = a_ * key + b_;
    const uint64_t g = p_ == 0 ? (t >> 32) : (t >> 32) % p_;
    return {g, static_cast<uint32_t>(g + ((t >> 16) & 0xFFFF)),
            static_cast<uint32_t>(g + (t & 0xFFFF))};
  }

  // Reads a, b, p (little-endian uint64 each) and the filler over 24 bytes;
  // false on a short read. Fatal without a reader.
  bool Load(approx_map::InputReader* reader, int padding_factor);

  // Draws an odd multiplier below p (0 when p is 1) and an offset below p.
  // Fatal without a generator or with p = 0.
  bool PickRandomParameters(RandomBase* rnd);

  // Trial division; 1 counts as prime.
  static bool IsPrime(uint64_t x);
  // The smallest prime >= n (0 gives 1); fatal above kLargePrime.
  static uint64_t GetNextPrime(uint64_t n);
  // The largest odd prime <= n, or 1; fatal for 0.
  static uint64_t GetPreviousPrime(uint64_t n);

  uint64_t a() const { return a_; }
  uint64_t b() const { return b_; }
  uint64_t p() const { return p_; }
  void set_p(uint64_t p) { p_ = p; }

 private:
  uint64_t a_ = 0;
  uint64_t b_ = 0;
  uint64_t p_ = 0;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_UNIVERSAL_HASH_H_
