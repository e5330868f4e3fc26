#include "nlp/kelp/mobile/simple_ptoa.h"

#include <cstdint>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"

namespace nlp_kelp::mobile {

std::string SimplePtoa(const void* p) {
  return absl::StrCat(absl::Hex(reinterpret_cast<uintptr_t>(p)));
}

namespace {

// The value of a hex digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(absl::string_view text, uint64_t* value) {
  text = absl::StripAsciiWhitespace(text);
  if (absl::StartsWith(text, "0x") || absl::StartsWith(text, "0X")) {
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t result = 0;
  for (const char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || result >> 60 != 0) return false;
    result = result << 4 | digit;
  }
  *value = result;
  return true;
}

}  // namespace

bool SimpleAtop(absl::string_view text, void** out) {
  if (out == nullptr) return false;
  uint64_t value;
  if (!ParseHex(text, &value)) {
    LOG(ERROR) << "Unable to parse " << text << " as a radix 16 uint64";
    return false;
  }
  *out = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
  return true;
}

}  // namespace nlp_kelp::mobile
