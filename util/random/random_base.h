// A seedable pseudo-random generator: raw 8/16/32/64-bit draws, the draws
// derived from them, and weak seeds collected from the machine.
#ifndef UTIL_RANDOM_RANDOM_BASE_H_
#define UTIL_RANDOM_RANDOM_BASE_H_

#include <cstdint>
#include <memory>
#include <string>

class RandomBase {
 public:
  RandomBase() = default;
  RandomBase(const RandomBase&) = delete;
  RandomBase& operator=(const RandomBase&) = delete;
  virtual ~RandomBase();

  // A new generator that continues this one's sequence.
  virtual std::unique_ptr<RandomBase> Clone() const = 0;
  virtual uint8_t Rand8() = 0;
  virtual uint16_t Rand16() = 0;
  virtual uint32_t Rand32() = 0;
  virtual uint64_t Rand64() = 0;

  // desired_len bytes, each from Rand8. Fatal for a negative length.
  virtual std::string RandString(int desired_len);
  // In [0, n) without modulo bias; 0 for n = 0 (after one draw). Fatal for
  // negative n.
  virtual int UnbiasedUniform(int n);
  virtual uint64_t UnbiasedUniform64(uint64_t n);
  // In [0, 1), from 23 and 52 random bits.
  virtual float RandFloat();
  virtual double RandDouble();
  // Rand32 mod n (n taken as unsigned), with modulo bias; 0 for n = 0.
  virtual int Uniform(int n);
  virtual uint32_t operator()() { return Rand32(); }
  virtual int operator()(int n) { return Uniform(n); }

  // Exponentially distributed with mean 1.
  double RandExponential();

  // Fills buffer[0, length) from the front with a process-wide counter, the
  // cycle counter, the time and the host name, as far as each fits, and
  // returns the number of bytes filled. Weak: only differs between calls.
  static int WeakSeed(uint8_t* buffer, int length);
  // The bytes of WeakSeed(buffer, 1024) hashed into 32 bits.
  static uint32_t WeakSeed32();
  // The bytes WeakSeed(buffer, length) filled.
  static std::string WeakSeed(int length);
};

#endif  // UTIL_RANDOM_RANDOM_BASE_H_
