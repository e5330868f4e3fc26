// The 32-bit Mersenne twister MT19937 behind the RandomBase interface.
// Sequences are reproducible from a seed; the single-word seeding uses the
// multiplier 1664525 (not the reference 1812433253), array seeding is the
// reference init_by_array.
#ifndef UTIL_RANDOM_MT_RANDOM_H_
#define UTIL_RANDOM_MT_RANDOM_H_

#include <cstdint>
#include <memory>

#include "absl/strings/string_view.h"
#include "util/random/random_base.h"

class MTRandom : public RandomBase {
 public:
  static constexpr int kMTNumWords = 624;

  // The whole generator state.
  struct MTContext {
    uint8_t unused_bytes = 0;  // bytes of byte_buffer Rand8 still owes
    int32_t index = kMTNumWords;  // next word to temper; 624: regenerate
    uint32_t byte_buffer = 0;
    uint32_t state[kMTNumWords] = {};
  };

  // Seeded from WeakSeed.
  MTRandom();
  explicit MTRandom(uint32_t seed);
  // The text's bytes as little-endian words; fatal when empty.
  explicit MTRandom(absl::string_view seed_str);
  // The raw state; fatal unless num_words is 624.
  MTRandom(const uint32_t* words, int num_words);
  explicit MTRandom(const MTContext& context);
  ~MTRandom() override;

  void Reset(uint32_t seed);
  void Reset(absl::string_view seed_str);
  void Reset(const uint32_t* words, int num_words);

  // The seeding rules; each leaves the byte draws fresh.
  void InitSeed(uint32_t seed);
  void InitArray(const uint32_t* seed, int seed_length);
  void InitRaw(const uint32_t* words, int num_words);

  const MTContext& context() const { return context_; }

  std::unique_ptr<RandomBase> Clone() const override;
  uint8_t Rand8() override;
  uint16_t Rand16() override;
  uint32_t Rand32() override;
  uint64_t Rand64() override;

 private:
  void Regenerate();
  void Clear();

  MTContext context_;
};

#endif  // UTIL_RANDOM_MT_RANDOM_H_
