// Base32, Base32Hex, Base64 lengths and hexadecimal of untrusted text:
// decoders never write past their buffers, what decodes re-encodes to a
// text that decodes to the same bytes, and lengths never overflow.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "strings/escaping.h"

namespace s = VANTRx_strings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const long len = static_cast<long>(text.size());

  // The buffer forms write inside the exact size they are given.
  for (long room : {0L, len / 2, len}) {
    std::vector<char> buffer(room);
    const long n = s::Base32Unescape(text.data(), len, buffer.data(), room);
    CHECK(n >= -1 && n <= room) << n;
  }

  std::string decoded = "garbage";
  if (s::Base32Unescape(text, &decoded)) {
    std::string encoded;
    s::Base32Escape(decoded, &encoded);
    std::string again;
    CHECK(s::Base32Unescape(encoded, &again));
    CHECK_EQ(again, decoded);
    // The buffer form agrees.
    std::vector<char> buffer(decoded.size() + 1);
    CHECK_EQ(s::Base32Unescape(text.data(), len, buffer.data(),
                               static_cast<long>(buffer.size())),
             static_cast<long>(decoded.size()));
    CHECK_EQ(std::string(buffer.data(), decoded.size()), decoded);
    // Nothing follows padding, and padding completes a group of 8.
    const size_t pad = text.find('=');
    if (pad != std::string::npos) {
      CHECK_EQ(text.find_first_not_of('=', pad), std::string::npos);
      CHECK_EQ(text.size() % 8, 0u);
    }
  } else {
    CHECK(decoded.empty());
  }
  decoded = "garbage";
  if (s::Base32HexUnescape(text, &decoded)) {
    std::string encoded;
    s::Base32HexEscape(decoded, &encoded);
    std::string again;
    CHECK(s::Base32HexUnescape(encoded, &again));
    CHECK_EQ(again, decoded);
  } else {
    CHECK(decoded.empty());
  }

  // Any byte string encodes and decodes back.
  std::string encoded;
  s::Base32Escape(text, &encoded);
  CHECK_EQ(encoded.size(), s::CalculateBase32EscapedLen(text.size()));
  std::string back;
  CHECK(s::Base32Unescape(encoded, &back));
  CHECK_EQ(back, text);
  s::WebSafeBase64EscapeWithPadding(text, &encoded);
  CHECK_EQ(encoded.size(), s::CalculateBase64EscapedLen(len));
  CHECK(absl::WebSafeBase64Unescape(encoded, &back));
  CHECK_EQ(back, text);
  s::LegacyBase64EscapeWithoutPadding(text, &encoded);
  CHECK_EQ(encoded.size(), s::CalculateBase64EscapedLen(len, false));

  // Lengths from the input's first eight bytes, as a stored length would be.
  long stored = 0;
  std::memcpy(&stored, text.data(), std::min(sizeof(stored), text.size()));
  const long negated = stored == LONG_MIN ? LONG_MAX : -stored;
  for (const long n : {stored, negated, stored / 7, LONG_MIN, LONG_MAX}) {
    for (const bool padding : {true, false}) {
      const size_t result = s::CalculateBase64EscapedLen(n, padding);
      CHECK_LE(result, 2147483647u);
      if (n <= 0) CHECK_EQ(result, 0u);
    }
  }

  // Hexadecimal.
  const std::string hex = s::b2a_hex(text.data(), len);
  CHECK_EQ(hex.size(), text.size() * 2);
  std::string bytes;
  CHECK(s::ByteStringFromAscii(hex, &bytes));
  CHECK_EQ(bytes, text);
  s::ByteStringFromAscii(text, &bytes);
  return 0;
}
