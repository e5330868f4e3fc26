#include "strings/serialize.h"

#include <cstring>

#include "absl/log/check.h"

namespace {

using ui32 = uint32_t;
using ui64 = uint64_t;

constexpr ui32 kSign32 = 0x80000000u;
constexpr ui64 kSign64 = 0x8000000000000000ull;

void Put32(ui32 u, std::string* out) {
  out->resize(sizeof(ui32));
  for (int i = 0; i < 4; ++i) (*out)[i] = static_cast<char>(u >> (24 - 8 * i));
}

void Put64(ui64 u, std::string* out) {
  out->resize(sizeof(ui64));
  for (int i = 0; i < 8; ++i) (*out)[i] = static_cast<char>(u >> (56 - 8 * i));
}

ui32 Get32(absl::string_view key) {
  ui32 u = 0;
  for (int i = 0; i < 4; ++i) u = (u << 8) | static_cast<unsigned char>(key[i]);
  return u;
}

ui64 Get64(absl::string_view key) {
  ui64 u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | static_cast<unsigned char>(key[i]);
  return u;
}

ui32 Ordered32(absl::string_view key) {
  CHECK(key.size() == sizeof(ui32));
  return Get32(key) ^ kSign32;
}

ui64 Ordered64(absl::string_view key) {
  CHECK(key.size() == sizeof(ui64));
  return Get64(key) ^ kSign64;
}

}  // namespace

void OrderedStringFromInt32(int32_t v, std::string* out) {
  Put32(static_cast<ui32>(v) ^ kSign32, out);
}
std::string Int32ToOrderedString(int32_t v) {
  std::string s;
  OrderedStringFromInt32(v, &s);
  return s;
}
int32_t OrderedStringToInt32(absl::string_view key) {
  return static_cast<int32_t>(Ordered32(key));
}

void OrderedStringFromInt64(int64_t v, std::string* out) {
  Put64(static_cast<ui64>(v) ^ kSign64, out);
}
std::string Int64ToOrderedString(int64_t v) {
  std::string s;
  OrderedStringFromInt64(v, &s);
  return s;
}
int64_t OrderedStringToInt64(absl::string_view key) {
  return static_cast<int64_t>(Ordered64(key));
}

void ReverseOrderedStringFromInt32(int32_t v, std::string* out) {
  OrderedStringFromInt32(~v, out);
}
std::string Int32ToReverseOrderedString(int32_t v) {
  std::string s;
  ReverseOrderedStringFromInt32(v, &s);
  return s;
}
int32_t ReverseOrderedStringToInt32(absl::string_view key) {
  return ~OrderedStringToInt32(key);
}

void ReverseOrderedStringFromInt64(int64_t v, std::string* out) {
  OrderedStringFromInt64(~v, out);
}
std::string Int64ToReverseOrderedString(int64_t v) {
  std::string s;
  ReverseOrderedStringFromInt64(v, &s);
  return s;
}
int64_t ReverseOrderedStringToInt64(absl::string_view key) {
  return ~OrderedStringToInt64(key);
}

void KeyFromDouble(double x, std::string* out) {
  ui64 b;
  std::memcpy(&b, &x, sizeof(b));
  Put64((b & kSign64) == 0 ? b ^ kSign64 : ~b + 1, out);
}
std::string DoubleToKey(double x) {
  std::string s;
  KeyFromDouble(x, &s);
  return s;
}
double KeyToDouble(absl::string_view key) {
  CHECK(key.size() >= sizeof(ui64));
  const ui64 u = Get64(key);
  const ui64 b = (u & kSign64) != 0 ? u ^ kSign64 : ~u + 1;
  double x;
  std::memcpy(&x, &b, sizeof(x));
  return x;
}

void KeyFromFloat(float x, std::string* out) {
  ui32 b;
  std::memcpy(&b, &x, sizeof(b));
  Put32((b & kSign32) == 0 ? b ^ kSign32 : ~b + 1, out);
}
std::string FloatToKey(float x) {
  std::string s;
  KeyFromFloat(x, &s);
  return s;
}
float KeyToFloat(absl::string_view key) {
  CHECK(key.size() >= sizeof(ui32));
  const ui32 u = Get32(key);
  const ui32 b = (u & kSign32) != 0 ? u ^ kSign32 : ~u + 1;
  float x;
  std::memcpy(&x, &b, sizeof(x));
  return x;
}
