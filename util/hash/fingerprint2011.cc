#include "util/hash/fingerprint2011.h"

#include <cstring>
#include <utility>

#include "absl/base/internal/endian.h"
#include "absl/types/optional.h"
#include "strings/cord_reader.h"
#include "util/hash/murmur.h"

namespace {

constexpr uint64_t k0 = 0xA5B85C5E198ED849ULL;
constexpr uint64_t k1 = 0x8D58AC26AFE12E47ULL;
constexpr uint64_t k2 = 0xC47B6E9E3A970ED3ULL;
constexpr uint64_t kMul = 0x9DDFEA08EB382D69ULL;
constexpr uint64_t kShortSeed = 0xEC9B9EE68CF8F8DDULL;
constexpr size_t kChunk = 64;

inline uint64_t Fetch64(const char* p) {
  return absl::little_endian::Load64(p);
}

// Rotates right; `shift` is never 0 here.
inline uint64_t Rotate(uint64_t x, int shift) {
  return (x >> shift) | (x << (64 - shift));
}

inline uint64_t ShiftMix(uint64_t x) { return x ^ (x >> 47); }

inline uint64_t G(uint64_t u, uint64_t v) {
  uint64_t t = (u + v) * kMul;
  t = (v ^ t ^ (t >> 46)) * kMul;
  t ^= t >> 47;
  return t * kMul;
}

inline std::pair<uint64_t, uint64_t> Weak(const char* p, uint64_t a,
                                          uint64_t b) {
  const uint64_t w = Fetch64(p), x = Fetch64(p + 8), y = Fetch64(p + 16),
                 z = Fetch64(p + 24);
  a += w;
  b = Rotate(b + a + z, 51);
  const uint64_t c = a;
  a += x + y;
  b += Rotate(a, 23);
  return {a + z, b + c};
}

// 33 to 64 bytes.
uint64_t Mid(const char* s, size_t n) {
  uint64_t z = Fetch64(s + 24);
  uint64_t a = Fetch64(s) + (n + Fetch64(s + n - 16)) * k0;
  uint64_t b = Rotate(a + z, 52);
  uint64_t c = Rotate(a, 37);
  a += Fetch64(s + 8);
  c += Rotate(a, 7);
  a += Fetch64(s + 16);
  const uint64_t vf = a + z;
  const uint64_t vs = b + Rotate(a, 31) + c;

  a = Fetch64(s + 16) + Fetch64(s + n - 32);
  z = Fetch64(s + n - 8);
  b = Rotate(a + z, 52);
  c = Rotate(a, 37);
  a += Fetch64(s + n - 24);
  c += Rotate(a, 7);
  a += Fetch64(s + n - 16);
  const uint64_t wf = a + z;
  const uint64_t ws = b + Rotate(a, 31) + c;

  const uint64_t r = ShiftMix((vf + ws) * k2 + (wf + vs) * k0);
  return ShiftMix(r * k0 + vs) * k2;
}

// More than 64 bytes. `tail` holds the last 64 bytes and `first` the first
// word; `next_chunk()` yields the 64-byte chunks from the start in turn.
template <typename NextChunk>
uint64_t Long(size_t n, uint64_t first, const char* tail,
              NextChunk&& next_chunk) {
  // Offsets from the end are taken inside `tail`: n - k is tail + 64 - k.
  std::pair<uint64_t, uint64_t> v = Weak(tail, n, Fetch64(tail + 48) ^ k1);
  std::pair<uint64_t, uint64_t> w = Weak(tail + 32, n * k1, k0);
  uint64_t z = ShiftMix(v.second) * k1 + (Fetch64(tail + 8) ^ k0);
  uint64_t x = Rotate(z + first, 39) * k1;
  uint64_t y = Rotate(Fetch64(tail + 48) ^ k1, 33) * k1;
  for (size_t chunks = (n - 1) / kChunk; chunks > 0; --chunks) {
    const char* p = next_chunk();
    uint64_t nx = Rotate(x + y + v.first + Fetch64(p + 16), 37) * k1;
    const uint64_t ny = (Rotate(y + v.second + Fetch64(p + 48), 42) * k1) ^
                        v.first;
    const uint64_t nz = Rotate(z ^ w.first, 33);
    nx ^= w.second;
    v = Weak(p, v.second * k1, nx + w.first);
    w = Weak(p + 32, nz + w.second, ny);
    x = nz;
    y = ny;
    z = nx;
  }
  return G(G(w.second, v.second) + x,
           G(w.first, v.first) + ShiftMix(y) * k1 + z);
}

// Never 0 or 1: those become the two largest values.
inline uint64_t Finish(uint64_t u, uint64_t a, uint64_t v) {
  const uint64_t r = G(u, a + v);
  return r > 1 ? r : r - 2;
}

}  // namespace

uint64_t Fingerprint2011(const char* s, size_t n) {
  const uint64_t u = n >= 8 ? Fetch64(s) : k0;
  const uint64_t v = n > 8 ? Fetch64(s + n - 8) : k0;
  uint64_t a;
  if (n <= 32) {
    a = VANTRx_util_hash::MurmurHash64WithSeed(s, n, kShortSeed);
  } else if (n <= 64) {
    a = Mid(s, n);
  } else {
    const char* chunk = s;
    a = Long(n, u, s + n - kChunk, [&chunk] {
      const char* p = chunk;
      chunk += kChunk;
      return p;
    });
  }
  return Finish(u, a, v);
}

uint64_t Fingerprint2011(const absl::Cord& cord) {
  const size_t n = cord.size();
  if (n <= kChunk) {
    if (absl::optional<absl::string_view> flat = cord.TryFlat()) {
      return Fingerprint2011(flat->data(), flat->size());
    }
    char bytes[kChunk];
    VANTRx_CordReader(cord).ReadN(n, bytes);
    return Fingerprint2011(bytes, n);
  }
  VANTRx_CordReader reader(cord);
  char head[8];
  reader.ReadN(sizeof(head), head);
  const uint64_t first = Fetch64(head);
  char tail[kChunk];
  reader.Reset(cord);
  reader.Skip(n - kChunk);
  reader.ReadN(kChunk, tail);

  reader.Reset(cord);
  char chunk[kChunk];
  const uint64_t a = Long(n, first, tail, [&reader, &chunk]() -> const char* {
    // Chunks inside one cord fragment are read in place.
    const absl::string_view fragment = reader.Peek();
    if (fragment.size() >= kChunk) {
      reader.Skip(kChunk);
      return fragment.data();
    }
    reader.ReadN(kChunk, chunk);
    return chunk;
  });
  return Finish(first, a, Fetch64(tail + kChunk - 8));
}
