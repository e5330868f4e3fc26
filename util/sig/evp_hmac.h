// HMAC over libcrypto's EVP MAC interface, for the library's signers.
#ifndef UTIL_SIG_EVP_HMAC_H_
#define UTIL_SIG_EVP_HMAC_H_

#include <openssl/types.h>

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

namespace util_sig_internal {

class EvpHmac {
 public:
  // `digest` is libcrypto's name for it ("SHA1", "MD5").
  explicit EvpHmac(const char* digest);
  EvpHmac(const EvpHmac&) = delete;
  EvpHmac& operator=(const EvpHmac&) = delete;
  ~EvpHmac();

  void Init(const void* key, size_t len);
  void Update(const void* data, size_t len);
  // Writes the code into `out` (at most `size` bytes); returns its length.
  unsigned Final(unsigned char* out, size_t size);

 private:
  std::string digest_;
  EVP_MAC_CTX* ctx_;
};

}  // namespace util_sig_internal

#endif  // UTIL_SIG_EVP_HMAC_H_
