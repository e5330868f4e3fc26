// Pieces shared by the signer and the verifier of embedded-message
// signatures.
#ifndef UTIL_SIG_EMBED_INTERNAL_H_
#define UTIL_SIG_EMBED_INTERNAL_H_

#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace util_sig_internal {

inline constexpr int kTagSize = 16;

// The block's first bytes hold the message length; the short form takes at
// most this many and leaves room for the random bytes and the tag.
inline constexpr int kShortFormMaxLength = 127;
inline constexpr int kMaxMessageLength = 32768;  // exclusive

// Modulus bytes of an RSA key; -1 when the key holds no RSA parameters.
int RsaModulusBytes(const EVP_PKEY* key);

void Md5(const uint8_t* data, size_t len, uint8_t out[kTagSize]);
void HmacMd5(const uint8_t key[kTagSize], absl::string_view data,
             uint8_t out[kTagSize]);

// AES-128 in OFB mode with a zero IV: one key stream across calls.
class OfbStream {
 public:
  explicit OfbStream(const uint8_t key[kTagSize]);
  OfbStream(const OfbStream&) = delete;
  OfbStream& operator=(const OfbStream&) = delete;
  ~OfbStream();
  // In place.
  void Apply(uint8_t* data, size_t len);

 private:
  EVP_CIPHER_CTX* ctx_;
};

// Raw RSA (no padding) on exactly modulus-size bytes; false when libcrypto
// refuses (wrong length, value not below the modulus).
bool RsaRaw(EVP_PKEY* key, bool private_operation, const uint8_t* in,
            size_t in_len, uint8_t* out, size_t out_len);

}  // namespace util_sig_internal

#endif  // UTIL_SIG_EMBED_INTERNAL_H_
