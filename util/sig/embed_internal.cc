#include "util/sig/embed_internal.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

#include "absl/log/check.h"
#include "util/sig/evp_hmac.h"

namespace util_sig_internal {

int RsaModulusBytes(const EVP_PKEY* key) {
  if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return -1;
  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1) return -1;
  int bytes = BN_num_bytes(n);
  BN_free(n);
  return bytes;
}

void Md5(const uint8_t* data, size_t len, uint8_t out[kTagSize]) {
  unsigned int out_len = 0;
  EVP_Digest(data, len, out, &out_len, EVP_md5(), nullptr);
}

void HmacMd5(const uint8_t key[kTagSize], absl::string_view data,
             uint8_t out[kTagSize]) {
  EvpHmac hmac("MD5");
  hmac.Init(key, kTagSize);
  hmac.Update(data.data(), data.size());
  hmac.Final(out, kTagSize);
}

OfbStream::OfbStream(const uint8_t key[kTagSize]) : ctx_(EVP_CIPHER_CTX_new()) {
  static const uint8_t kZeroIv[16] = {};
  const bool cipher_ready =
      ctx_ != nullptr &&
      EVP_EncryptInit_ex(ctx_, EVP_aes_128_ofb(), nullptr, key, kZeroIv) == 1;
  CHECK(cipher_ready);
}

OfbStream::~OfbStream() { EVP_CIPHER_CTX_free(ctx_); }

void OfbStream::Apply(uint8_t* data, size_t len) {
  // OFB is a stream mode: output length equals input length, and the key
  // stream continues across calls.
  int out_len = 0;
  if (len > 0) EVP_EncryptUpdate(ctx_, data, &out_len, data, static_cast<int>(len));
}

bool RsaRaw(EVP_PKEY* key, bool private_operation, const uint8_t* in,
            size_t in_len, uint8_t* out, size_t out_len) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new(key, nullptr), &EVP_PKEY_CTX_free);
  if (ctx == nullptr) return false;
  const int init = private_operation ? EVP_PKEY_decrypt_init(ctx.get())
                                     : EVP_PKEY_encrypt_init(ctx.get());
  if (init != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1) {
    return false;
  }
  size_t written = out_len;
  const int result =
      private_operation
          ? EVP_PKEY_decrypt(ctx.get(), out, &written, in, in_len)
          : EVP_PKEY_encrypt(ctx.get(), out, &written, in, in_len);
  return result == 1 && written == out_len;
}

}  // namespace util_sig_internal
