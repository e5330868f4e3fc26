// Fixed-width big-endian encodings of numbers whose byte-wise order equals
// the numeric order, for keys in sorted stores. The bytes are a storage
// format. Reverse forms sort larger values first.
#ifndef STRINGS_SERIALIZE_H_
#define STRINGS_SERIALIZE_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

// Integer decoders require a key of exactly 4 or 8 bytes (fatal otherwise).
void OrderedStringFromInt32(int32_t v, std::string* out);
std::string Int32ToOrderedString(int32_t v);
int32_t OrderedStringToInt32(absl::string_view key);

void OrderedStringFromInt64(int64_t v, std::string* out);
std::string Int64ToOrderedString(int64_t v);
int64_t OrderedStringToInt64(absl::string_view key);

void ReverseOrderedStringFromInt32(int32_t v, std::string* out);
std::string Int32ToReverseOrderedString(int32_t v);
int32_t ReverseOrderedStringToInt32(absl::string_view key);

void ReverseOrderedStringFromInt64(int64_t v, std::string* out);
std::string Int64ToReverseOrderedString(int64_t v);
int64_t ReverseOrderedStringToInt64(absl::string_view key);

// +0.0 and -0.0 share one key, which decodes to +0.0. Decoders need at least
// 8 (4) bytes and read only those.
void KeyFromDouble(double x, std::string* out);
std::string DoubleToKey(double x);
double KeyToDouble(absl::string_view key);

void KeyFromFloat(float x, std::string* out);
std::string FloatToKey(float x);
float KeyToFloat(absl::string_view key);

#endif  // STRINGS_SERIALIZE_H_
