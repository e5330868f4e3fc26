#include "util/random/mt_random.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/log/check.h"

namespace {

constexpr int kShift = 397;
constexpr uint32_t kTwist = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

}  // namespace

MTRandom::MTRandom() {
  uint8_t buffer[128] = {};
  const int n = WeakSeed(buffer, sizeof(buffer));
  const int num_words = (n + 3) / 4;
  uint32_t words[32];
  for (int i = 0; i < num_words; ++i) {
    words[i] = absl::little_endian::Load32(buffer + 4 * i);
  }
  InitArray(words, num_words);
}

MTRandom::MTRandom(uint32_t seed) { Reset(seed); }

MTRandom::MTRandom(absl::string_view seed_str) { Reset(seed_str); }

MTRandom::MTRandom(const uint32_t* words, int num_words) {
  Reset(words, num_words);
}

MTRandom::MTRandom(const MTContext& context) : context_(context) {}

MTRandom::~MTRandom() { explicit_bzero(&context_, sizeof(context_)); }

void MTRandom::Clear() { context_ = MTContext(); }

void MTRandom::Reset(uint32_t seed) {
  Clear();
  InitSeed(seed);
}

void MTRandom::Reset(absl::string_view seed_str) {
  CHECK(seed_str.length() > 0)
      << ": MTRandom can not be initialized with an empty string";
  Clear();
  std::vector<uint32_t> words((seed_str.size() + 3) / 4, 0);
  for (size_t i = 0; i < seed_str.size(); ++i) {
    words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(seed_str[i]))
                    << (8 * (i % 4));
  }
  InitArray(words.data(), static_cast<int>(words.size()));
}

void MTRandom::Reset(const uint32_t* words, int num_words) {
  CHECK(num_words == kMTNumWords)
      << ": MTRandom must be initialized with a buffer of size "
      << kMTNumWords;
  Clear();
  InitRaw(words, num_words);
}

void MTRandom::InitSeed(uint32_t seed) {
  uint32_t* state = context_.state;
  state[0] = seed;
  for (int i = 1; i < kMTNumWords; ++i) {
    state[i] = 1664525u * (state[i - 1] ^ (state[i - 1] >> 30)) +
               static_cast<uint32_t>(i);
  }
  context_.index = kMTNumWords;
  context_.byte_buffer = 0;
}

void MTRandom::InitArray(const uint32_t* seed, int seed_length) {
  CHECK(seed_length > 0);
  uint32_t* state = context_.state;
  state[0] = 19650218u;
  for (int i = 1; i < kMTNumWords; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) +
               static_cast<uint32_t>(i);
  }
  int i = 1;
  int j = 0;
  for (int k = std::max(kMTNumWords, seed_length); k > 0; --k) {
    state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) +
               seed[j] + static_cast<uint32_t>(j);
    if (++i >= kMTNumWords) {
      state[0] = state[kMTNumWords - 1];
      i = 1;
    }
    if (++j >= seed_length) j = 0;
  }
  for (int k = kMTNumWords - 1; k > 0; --k) {
    state[i] =
        (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) -
        static_cast<uint32_t>(i);
    if (++i >= kMTNumWords) {
      state[0] = state[kMTNumWords - 1];
      i = 1;
    }
  }
  state[0] = 0x80000000u;
  context_.index = kMTNumWords;
  context_.byte_buffer = 0;
}

void MTRandom::InitRaw(const uint32_t* words, int num_words) {
  CHECK(num_words == kMTNumWords) << ": InitRaw num_words mismatch.";
  std::copy(words, words + kMTNumWords, context_.state);
  context_.index = kMTNumWords;
}

void MTRandom::Regenerate() {
  uint32_t* state = context_.state;
  for (int k = 0; k < kMTNumWords; ++k) {
    const uint32_t y =
        (state[k] & kUpperMask) | (state[(k + 1) % kMTNumWords] & kLowerMask);
    state[k] = state[(k + kShift) % kMTNumWords] ^ (y >> 1) ^
               ((y & 1u) ? kTwist : 0u);
  }
  context_.index = 0;
}

uint32_t MTRandom::Rand32() {
  if (context_.index >= kMTNumWords) Regenerate();
  uint32_t y = context_.state[context_.index++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= (y >> 18);
  return y;
}

uint64_t MTRandom::Rand64() {
  const uint64_t high = Rand32();
  return (high << 32) | Rand32();
}

uint8_t MTRandom::Rand8() {
  if (context_.unused_bytes > 0) {
    context_.byte_buffer >>= 8;
    --context_.unused_bytes;
  } else {
    context_.byte_buffer = Rand32();
    context_.unused_bytes = 3;
  }
  return static_cast<uint8_t>(context_.byte_buffer);
}

uint16_t MTRandom::Rand16() {
  const uint16_t high = Rand8();
  return static_cast<uint16_t>((high << 8) | Rand8());
}

std::unique_ptr<RandomBase> MTRandom::Clone() const {
  return std::make_unique<MTRandom>(context_);
}
