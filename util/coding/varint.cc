#include "util/coding/varint.h"

namespace {

using uint128 = unsigned __int128;

template <typename T>
char* EncodeVarint(char* p, T v) {
  uint8_t* b = reinterpret_cast<uint8_t*>(p);
  while (v >= 128) {
    *b++ = static_cast<uint8_t>(v) | 128;
    v >>= 7;
  }
  *b++ = static_cast<uint8_t>(v);
  return reinterpret_cast<char*>(b);
}

// Decodes at most `max_bytes` bytes, never reading at or past `limit` (when
// not null). The last possible byte must not exceed `last_max`, which keeps
// the value inside T.
template <typename T>
const char* DecodeVarint(const char* p, const char* limit, int max_bytes,
                         uint8_t last_max, T* v) {
  T result = 0;
  for (int i = 0; i < max_bytes; ++i) {
    if (limit != nullptr && i >= limit - p) return nullptr;
    uint8_t b = static_cast<uint8_t>(p[i]);
    if (i == max_bytes - 1) {
      if (b > last_max) return nullptr;
      *v = result | (static_cast<T>(b) << (7 * i));
      return p + i + 1;
    }
    result |= static_cast<T>(b & 127) << (7 * i);
    if (b < 128) {
      *v = result;
      return p + i + 1;
    }
  }
  return nullptr;
}

// Finds the first byte of the value that ends just before `end`: at most
// `max_bytes` bytes, none of them before `begin`.
const char* FindVarintStart(const char* end, const char* begin,
                            int max_bytes) {
  if (end <= begin || (static_cast<uint8_t>(end[-1]) & 128) != 0) {
    return nullptr;
  }
  const char* p = end - 1;
  while (p > begin && (static_cast<uint8_t>(p[-1]) & 128) != 0) {
    --p;
    if (end - p > max_bytes) return nullptr;
  }
  return p;
}

template <typename T, typename N>
N Interleave(T x, T y) {
  N n = 0;
  for (int shift = 0; (x | y) != 0; shift += 8) {
    n |= static_cast<N>((x & 0x0F) | ((y & 0x0F) << 4)) << shift;
    x >>= 4;
    y >>= 4;
  }
  return n;
}

template <typename T, typename N>
void Deinterleave(N n, T* x, T* y) {
  T rx = 0, ry = 0;
  for (int shift = 0; n != 0; shift += 4) {
    rx |= static_cast<T>(n & 0x0F) << shift;
    ry |= static_cast<T>((n >> 4) & 0x0F) << shift;
    n >>= 8;
  }
  *x = rx;
  *y = ry;
}

}  // namespace

char* Varint::Encode32(char* p, uint32_t v) { return EncodeVarint(p, v); }
char* Varint::Encode64(char* p, uint64_t v) { return EncodeVarint(p, v); }

void Varint::Append32Slow(std::string* s, uint32_t v) {
  size_t old_size = s->size();
  s->resize(old_size + Length32(v));
  Encode32(&(*s)[old_size], v);
}

void Varint::Append64Slow(std::string* s, uint64_t v) {
  size_t old_size = s->size();
  s->resize(old_size + Length64(v));
  Encode64(&(*s)[old_size], v);
}

const char* Varint::Parse32Fallback(const char* p, uint32_t* v) {
  return DecodeVarint(p, nullptr, kMax32, 0x0F, v);
}

const char* Varint::Parse64Fallback(const char* p, uint64_t* v) {
  return DecodeVarint(p, nullptr, kMax64, 1, v);
}

const char* Varint::Parse32WithLimit(const char* p, const char* limit,
                                     uint32_t* v) {
  if (limit - p >= kMax32) return Parse32(p, v);
  return DecodeVarint(p, limit, kMax32, 0x0F, v);
}

const char* Varint::Parse64WithLimit(const char* p, const char* limit,
                                     uint64_t* v) {
  if (limit - p >= kMax64) return Parse64(p, v);
  return DecodeVarint(p, limit, kMax64, 1, v);
}

const char* Varint::Parse32BackwardSlow(const char* end, const char* begin,
                                        uint32_t* v) {
  const char* p = FindVarintStart(end, begin, kMax32);
  if (p == nullptr || Parse32(p, v) == nullptr) return nullptr;
  return p;
}

const char* Varint::Parse64BackwardSlow(const char* end, const char* begin,
                                        uint64_t* v) {
  const char* p = FindVarintStart(end, begin, kMax64);
  if (p == nullptr || Parse64(p, v) == nullptr) return nullptr;
  return p;
}

const char* Varint::Skip32BackwardSlow(const char* end, const char* begin) {
  return FindVarintStart(end, begin, kMax32);
}

const char* Varint::Skip64BackwardSlow(const char* end, const char* begin) {
  return FindVarintStart(end, begin, kMax64);
}

void Varint::EncodeTwo32Values(std::string* s, uint32_t x, uint32_t y) {
  util::coding::TwoValuesVarint::Encode32(s, x, y);
}

namespace util {
namespace coding {

void TwoValuesVarint::Encode32(std::string* s, uint32_t x, uint32_t y) {
  Varint::Append64(s, Interleave<uint32_t, uint64_t>(x, y));
}

void TwoValuesVarint::Encode64(std::string* s, uint64_t x, uint64_t y) {
  char buf[19];
  char* end = EncodeVarint(buf, Interleave<uint64_t, uint128>(x, y));
  s->append(buf, end - buf);
}

const char* TwoValuesVarint::Decode32Slow(const char* p, uint32_t* x,
                                          uint32_t* y) {
  return Decode32WithLimit(p, nullptr, x, y);
}

const char* TwoValuesVarint::Decode64Slow(const char* p, uint64_t* x,
                                          uint64_t* y) {
  return Decode64WithLimit(p, nullptr, x, y);
}

const char* TwoValuesVarint::Decode32WithLimit(const char* p,
                                               const char* limit, uint32_t* x,
                                               uint32_t* y) {
  uint64_t n;
  const char* end = DecodeVarint(p, limit, 10, 1, &n);
  if (end != nullptr) Deinterleave(n, x, y);
  return end;
}

const char* TwoValuesVarint::Decode64WithLimit(const char* p,
                                               const char* limit, uint64_t* x,
                                               uint64_t* y) {
  uint128 n;
  const char* end = DecodeVarint(p, limit, 19, 3, &n);
  if (end != nullptr) Deinterleave(n, x, y);
  return end;
}

}  // namespace coding
}  // namespace util
