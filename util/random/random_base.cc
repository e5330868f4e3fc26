#include "util/random/random_base.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "absl/base/internal/cycleclock.h"
#include "absl/base/internal/endian.h"
#include "absl/log/check.h"
#include "absl/time/clock.h"
#include "util/hash/mix.h"

namespace {

// Makes concurrent weak seeds of one process differ.
std::atomic<uint32_t> weak_seed_counter{0};

}  // namespace

RandomBase::~RandomBase() = default;

std::string RandomBase::RandString(int desired_len) {
  CHECK(desired_len >= 0);
  std::string result(desired_len, '\0');
  for (char& c : result) c = static_cast<char>(Rand8());
  return result;
}

int RandomBase::UnbiasedUniform(int n) {
  CHECK(0 <= n);
  const uint32_t un = static_cast<uint32_t>(n);
  if (un == 0) {
    Rand32();
    return 0;
  }
  if ((un & (un - 1)) == 0) return static_cast<int>(Rand32() & (un - 1));
  const uint32_t threshold = 0xFFFFFFFFu % un;
  uint32_t r;
  do {
    r = Rand32();
  } while (r <= threshold);
  return static_cast<int>(r % un);
}

uint64_t RandomBase::UnbiasedUniform64(uint64_t n) {
  if (n == 0) {
    Rand64();
    return 0;
  }
  if ((n & (n - 1)) == 0) return Rand64() & (n - 1);
  const uint64_t threshold = ~uint64_t{0} % n;
  uint64_t r;
  do {
    r = Rand64();
  } while (r <= threshold);
  return r % n;
}

float RandomBase::RandFloat() {
  const uint32_t bits = 0x3F800000u | (Rand32() & 0x7FFFFFu);
  float f;
  std::memcpy(&f, &bits, sizeof(f));
  return f - 1.0f;
}

double RandomBase::RandDouble() {
  const uint64_t r1 = Rand32();
  const uint64_t r2 = Rand32();
  const uint64_t bits = 0x3FF0000000000000ull | ((r1 & 0xFFFFFull) << 32) | r2;
  double d;
  std::memcpy(&d, &bits, sizeof(d));
  return d - 1.0;
}

int RandomBase::Uniform(int n) {
  const uint32_t r = Rand32();
  const uint32_t un = static_cast<uint32_t>(n);
  return un == 0 ? 0 : static_cast<int>(r % un);
}

double RandomBase::RandExponential() { return -std::log1p(-RandDouble()); }

int RandomBase::WeakSeed(uint8_t* buffer, int length) {
  int filled = 0;
  if (length >= 2) {
    const uint16_t count = static_cast<uint16_t>(
        weak_seed_counter.fetch_add(1, std::memory_order_relaxed));
    absl::little_endian::Store16(buffer, count);
    filled = 2;
  }
  if (length - filled >= 8) {
    absl::little_endian::Store64(
        buffer + filled,
        static_cast<uint64_t>(absl::base_internal::CycleClock::Now()));
    filled += 8;
  }
  if (length > filled) {
    uint8_t now[8];
    absl::little_endian::Store64(now,
                                 static_cast<uint64_t>(absl::GetCurrentTimeNanos()));
    const int n = std::min(8, length - filled);
    std::memcpy(buffer + filled, now, n);
    filled += n;
  }
  if (length > filled) {
    // The name counts when it fits the rest with its terminating zero.
    char name[256];
    const size_t room = static_cast<size_t>(length - filled);
    if (gethostname(name, sizeof(name)) == 0) {
      const size_t size = strnlen(name, sizeof(name));
      if (size < room && size < sizeof(name)) {
        std::memcpy(buffer + filled, name, size);
        filled += static_cast<int>(size);
      }
    }
  }
  return filled;
}

uint32_t RandomBase::WeakSeed32() {
  constexpr int kBufferSize = 1036;
  uint8_t buffer[kBufferSize] = {};
  const int n = WeakSeed(buffer, 1024);
  const int remaining = kBufferSize - n;
  CHECK(remaining > static_cast<int>(3 * sizeof(uint32_t)));
  std::memset(buffer + n, 0, 3 * sizeof(uint32_t));
  // Bob Jenkins' lookup2 hash over the filled bytes.
  uint32_t a = absl::little_endian::Load32(buffer);
  uint32_t b = absl::little_endian::Load32(buffer + 4);
  uint32_t c = 0;
  for (int offset = 8; offset < n; offset += 12) {
    util_hash_internal::Mix(a, b, c);
    a += absl::little_endian::Load32(buffer + offset);
    b += absl::little_endian::Load32(buffer + offset + 4);
    c += absl::little_endian::Load32(buffer + offset + 8);
  }
  c += static_cast<uint32_t>(n);
  util_hash_internal::Mix(a, b, c);
  return c;
}

std::string RandomBase::WeakSeed(int length) {
  if (length <= 0) return std::string();
  std::string bytes(length, '\0');
  bytes.resize(WeakSeed(reinterpret_cast<uint8_t*>(bytes.data()), length));
  return bytes;
}
