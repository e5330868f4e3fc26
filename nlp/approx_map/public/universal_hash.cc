#include "nlp/approx_map/public/universal_hash.h"

#include <cmath>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/approx_map/public/input_reader.h"
#include "util/random/random_base.h"

namespace nlp {

bool UniversalHash::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  return approx_map::ReadLittleEndian(reader, &a_) &&
         approx_map::ReadLittleEndian(reader, &b_) &&
         approx_map::ReadLittleEndian(reader, &p_) &&
         approx_map::SkipPadding(reader, 3 * sizeof(uint64_t), padding_factor);
}

bool UniversalHash::PickRandomParameters(RandomBase* rnd) {
  CHECK(rnd);
  if (p_ == 1) {
    a_ = 0;
  } else {
    CHECK(p_ > 0);
    a_ = (rnd->Rand64() % (p_ - 1)) | 1;
  }
  b_ = rnd->Rand64() % p_;
  return true;
}

bool UniversalHash::IsPrime(uint64_t x) {
  if (x == 1 || x == 2 || x == 3 || x == kLargePrime) return true;
  if (x > kLargePrime || x % 2 == 0 || x % 3 == 0) return false;
  if (x > (uint64_t{1} << 50)) LOG(WARNING) << "This primality test will be slow.";
  const uint64_t root = static_cast<uint64_t>(std::ceil(std::sqrt(static_cast<double>(x))));
  if (root < 5) return true;
  uint64_t step = 2;
  for (uint64_t d = 5; d <= root; d += step, step = 6 - step) {
    if (x % d == 0) return false;
  }
  return true;
}

uint64_t UniversalHash::GetNextPrime(uint64_t n) {
  CHECK(n <= kLargePrime);
  if (n < 4) return n == 0 ? 1 : n;
  uint64_t x = n | 1;
  while (!IsPrime(x)) x += 2;
  return x;
}

uint64_t UniversalHash::GetPreviousPrime(uint64_t n) {
  CHECK(n > 0);
  uint64_t x = (n % 2 == 1) ? n : n - 1;
  while (!IsPrime(x)) x -= 2;
  return x;
}

}  // namespace nlp
