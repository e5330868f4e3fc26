// Public keys of the signature library: load from PEM or DER text, verify
// signatures (SHA-1 digests unless another engine is set), recover a message
// embedded in a signature, export and describe the key.
//
//   PublicKey key(pem_text);
//   if (key.IsValid() && key.Verify(data, signature)) ...
//
// An unreadable key leaves IsValid() false; operations then return false,
// 0 or an error status.
#ifndef UTIL_SIG_PUBLICKEY_H_
#define UTIL_SIG_PUBLICKEY_H_

#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"

class PublicKey {
 public:
  static const char kKeyTypeRsa[];        // "PK_RSA"
  static const char kKeyTypeDh[];         // "PK_DH"
  static const char kKeyTypeDsa[];        // "PK_DSA"
  static const char kKeyTypeEc[];         // "PK_EC"
  static const char kKeyTypeUndefined[];  // "PK_undefined"

  PublicKey();
  // PEM public key text, else DER.
  explicit PublicKey(absl::string_view text);
  // Takes ownership.
  explicit PublicKey(EVP_PKEY* key);
  PublicKey(PublicKey&& other) noexcept;
  PublicKey& operator=(PublicKey&& other) noexcept;
  PublicKey(const PublicKey&) = delete;
  PublicKey& operator=(const PublicKey&) = delete;
  virtual ~PublicKey();

  virtual bool IsValid() const;

  // The running digest, for streamed signing and verification.
  void Reset();
  void SetNonDefaultDigestEngine(const EVP_MD* engine);
  void Update(const void* data, size_t len);

  // Against a copy of the running digest, which continues unchanged.
  bool Verify(absl::string_view signature) const;
  bool Verify(absl::string_view data, absl::string_view signature) const;
  bool VerifyCord(const absl::Cord& data, absl::string_view signature) const;

  // The message of an embedded-message signature (RSA keys of at least 512
  // bits). On a failed check `out` is "VERIFICATION FAILURE", or unchanged
  // when the signature's layout is already wrong.
  bool VerifyAndRecoverMessage(absl::string_view signature,
                               std::string* out) const;

  // The 20-byte SHA-1 of the PEM public key text; fatal without a key.
  std::string GetID() const;
  bool GetPublicKeyString(std::string* pem) const;
  bool GetPublicKeyBinaryString(std::string* der) const;

  // Modulus bytes of an RSA key, else 0.
  int RawSize() const;
  EVP_PKEY* get_evp_pkey() const { return key_; }
  // libcrypto's key id (6 RSA, 28 DH, 116 DSA, 408 EC); 0 without a key.
  int get_evp_pkey_type() const;
  std::string get_public_key_type() const;
  absl::StatusOr<std::string> get_rsa_exponent_hex() const;
  absl::StatusOr<std::string> get_rsa_modulus_hex() const;
  int get_rsa_key_size_in_bits() const;

  // Montgomery constants of the RSA modulus for a word-wise verifier:
  // -N^-1 mod 2^32, then per 32-bit word (least significant first) the word
  // of R^2 mod N and the word of N minus it. Returns the count needed
  // (2 * (modulus bytes / 4) + 1) when `values` is null, 0 when `count` is
  // too small or the key is not RSA.
  int PrecomputedArrayInitializer(uint32_t* values, int count) const;

  // libcrypto's printed form of the key.
  std::string ToString() const;

 protected:
  // The digest engine in effect (SHA-1 unless set).
  const EVP_MD* Engine() const;
  // A fresh context with the engine, fed `data`.
  EVP_MD_CTX* DigestOf(absl::string_view data) const;

  EVP_PKEY* key_ = nullptr;
  const EVP_MD* digest_engine_ = nullptr;
  EVP_MD_CTX* ctx_ = nullptr;

 private:
  bool VerifyDigest(EVP_MD_CTX* digest, absl::string_view signature) const;
};

#endif  // UTIL_SIG_PUBLICKEY_H_
