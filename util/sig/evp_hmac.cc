#include "util/sig/evp_hmac.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "absl/log/check.h"

namespace util_sig_internal {
namespace {

EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* const mac = [] {
    EVP_MAC* fetched = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    CHECK(fetched != nullptr) << "libcrypto has no HMAC";
    return fetched;
  }();
  return mac;
}

}  // namespace

EvpHmac::EvpHmac(const char* digest)
    : digest_(digest), ctx_(EVP_MAC_CTX_new(HmacAlgorithm())) {
  CHECK(ctx_ != nullptr) << "out of memory for an HMAC context";
}

EvpHmac::~EvpHmac() { EVP_MAC_CTX_free(ctx_); }

void EvpHmac::Init(const void* key, size_t len) {
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, &digest_[0], 0),
      OSSL_PARAM_construct_end()};
  // libcrypto wants a key pointer even for an empty key.
  static const unsigned char kEmpty[1] = {0};
  EVP_MAC_init(ctx_, len > 0 ? static_cast<const unsigned char*>(key) : kEmpty,
               len, params);
}

void EvpHmac::Update(const void* data, size_t len) {
  EVP_MAC_update(ctx_, static_cast<const unsigned char*>(data), len);
}

unsigned EvpHmac::Final(unsigned char* out, size_t size) {
  size_t written = 0;
  if (EVP_MAC_final(ctx_, out, &written, size) != 1) return 0;
  return static_cast<unsigned>(written);
}

}  // namespace util_sig_internal
