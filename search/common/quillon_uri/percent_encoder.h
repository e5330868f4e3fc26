// Percent-encoding over a set of byte values, and the decoding that undoes
// it. The four encoders below are the URI components' sets.
#ifndef SEARCH_COMMON_QUILLON_URI_PERCENT_ENCODER_H_
#define SEARCH_COMMON_QUILLON_URI_PERCENT_ENCODER_H_

#include <cstdint>
#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace search_common {

class PercentEncoder {
 public:
  // Encodes every byte value except ASCII letters, digits and the bytes of
  // `unencoded`.
  constexpr explicit PercentEncoder(const char* unencoded) : bits_{} {
    for (int b = 0; b < 256; ++b) {
      if (!IsAlnum(b) && !Contains(unencoded, b)) {
        bits_[b / 64] |= uint64_t{1} << (b % 64);
      }
    }
  }

  // Bytes of the set as "%XX" (upper-case hexadecimal), the others as they
  // are.
  std::string Encode(absl::string_view bytes) const;
  bool NeedsEncoding(absl::string_view bytes) const;
  // Encodes into `buffer` (even when nothing needs it) and returns it.
  absl::string_view ForceEncodeWithBuffer(absl::string_view bytes,
                                          std::string* buffer) const;
  // `bytes` itself when nothing needs encoding, else ForceEncodeWithBuffer.
  absl::string_view EncodeWithBuffer(absl::string_view bytes,
                                     std::string* buffer) const;

  // Turns every "%XX" back into its byte; any byte may result. Fails with
  // INVALID_ARGUMENT on a "%" without two hexadecimal digits.
  static absl::StatusOr<std::string> Decode(absl::string_view text);
  static bool NeedsDecoding(absl::string_view text);
  static absl::StatusOr<absl::string_view> ForceDecodeWithBuffer(
      absl::string_view text, std::string* buffer);
  // `text` itself when it holds no "%", else ForceDecodeWithBuffer.
  static absl::StatusOr<absl::string_view> DecodeWithBuffer(
      absl::string_view text, std::string* buffer);

  bool Encodes(unsigned char byte) const {
    return (bits_[byte / 64] >> (byte % 64)) & 1;
  }

 private:
  static constexpr bool IsAlnum(int b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           (b >= '0' && b <= '9');
  }
  static constexpr bool Contains(const char* s, int b) {
    for (; *s != '\0'; ++s) {
      if (static_cast<unsigned char>(*s) == b) return true;
    }
    return false;
  }

  uint64_t bits_[4];
};

// Each leaves ASCII letters and digits and the listed characters unencoded.
inline constexpr PercentEncoder kAuthorityEncoder(".");
inline constexpr PercentEncoder kPathSegmentEncoder("-.:_~@");
inline constexpr PercentEncoder kQueryEncoder("");
inline constexpr PercentEncoder kFragmentEncoder("!$&'()*+,-./:;=?_~@");

}  // namespace search_common

#endif  // SEARCH_COMMON_QUILLON_URI_PERCENT_ENCODER_H_
