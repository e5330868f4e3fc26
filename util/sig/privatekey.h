// Private keys of the signature library: sign (SHA-1 digests unless another
// engine is set) and make embedded-message signatures, whose message the
// public key recovers. A private key verifies as well.
#ifndef UTIL_SIG_PRIVATEKEY_H_
#define UTIL_SIG_PRIVATEKEY_H_

#include <string>

#include "absl/strings/string_view.h"
#include "util/sig/publickey.h"

class PrivateKey : public PublicKey {
 public:
  using PasswordCallback = int (*)(char*, int, int, void*);

  // PEM private key text; the callback supplies a password when needed.
  PrivateKey(absl::string_view pem, PasswordCallback password_callback);
  // Takes ownership; `pkey` must not be null.
  explicit PrivateKey(EVP_PKEY* pkey);

  // Signs a copy of the running digest.
  bool Sign(std::string* signature) const;
  bool Sign(absl::string_view data, std::string* signature) const;

  // An RSA signature whose block carries the message (1 to 32767 bytes).
  // Messages that do not fit the block's short form need
  // allow_embed_overflow.
  bool SignAndEmbedMessage(absl::string_view message, std::string* out) const;

  bool allow_embed_overflow = false;

 private:
  bool SignDigest(EVP_MD_CTX* digest, std::string* signature) const;
};

#endif  // UTIL_SIG_PRIVATEKEY_H_
